#pragma once
// Which bound values Qt's SQL drivers send as NULL: a null or invalid
// QVariant, and a null text, byte array, date, time or date and time. The
// program's own ways of binding follow them.

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QVariant>

inline bool IsBoundNull(const QVariant& v)
{
    if (v.isNull())
        return true;
    switch (v.typeId()) {
    case QMetaType::QString:
        return static_cast<const QString*>(v.constData())->isNull();
    case QMetaType::QByteArray:
        return static_cast<const QByteArray*>(v.constData())->isNull();
    case QMetaType::QDate:
        return !v.toDate().isValid();
    case QMetaType::QTime:
        return !v.toTime().isValid();
    case QMetaType::QDateTime:
        return !v.toDateTime().isValid();
    default:
        return false;
    }
}
