#pragma once
// Driving the interest rate screen as a user does: its controls by name,
// typing, clicks, the flag toggled with the space bar, and the stored table
// as text.

#include "store/Database.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <string>

class RateScreenDriver : public ::testing::Test
{
protected:
    template <class T> static T* child(QWidget& w, const char* name)
    {
        T* c = w.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    static QString caption(QWidget& w) { return child<QLabel>(w, "Data1Caption")->text(); }
    static QString rateText(QWidget& w) { return child<QLineEdit>(w, "txtFields1")->text(); }
    static QString dateText(QWidget& w) { return child<QLineEdit>(w, "txtFields0")->text(); }
    static void type(QWidget& w, const char* field, const QString& text)
    {
        auto* box = child<QLineEdit>(w, field);
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
    }
    static void click(QWidget& w, const char* button)
    {
        QTest::mouseClick(child<QAbstractButton>(w, button), Qt::LeftButton);
    }
    static void toggle(QWidget& w, const char* box)
    {
        auto* b = child<QAbstractButton>(w, box);
        b->setFocus();
        QTest::keyClick(b, Qt::Key_Space);
    }
    // The whole table as "date|flag|rate" rows, in the order given.
    static std::string tableText(Database& db, const char* orderBy)
    {
        QStringList out;
        for (const QVariantList& r :
            db.rows(QStringLiteral("SELECT [Effective Date],[Leap Year],[Interest Rate] FROM [Interest Rate] ORDER BY ")
                + QLatin1String(orderBy)))
            out << r[0].toString() + QLatin1Char('|') + r[1].toString() + QLatin1Char('|') + r[2].toString();
        return out.join(QLatin1Char(' ')).toStdString();
    }
};
