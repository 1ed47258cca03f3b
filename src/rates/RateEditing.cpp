#include "rates/RateEditing.h"

#include "core/text/DateText.h"
#include "core/text/Numbers.h"
#include "rates/RateCoverage.h"
#include "store/Database.h"
#include "store/RowSet.h"

#include <algorithm>
#include <cmath>

namespace RateScreen
{

std::vector<ColumnSpec> Columns()
{
    return { { QStringLiteral("Effective Date"), ColType::Date }, { QStringLiteral("Leap Year"), ColType::Flag },
        { QStringLiteral("Interest Rate"), ColType::Real } };
}

QString RecordCaption(const RowSet& rows)
{
    int n = rows.hasCurrent() ? rows.position() + 1 : 0;
    return QStringLiteral("Record: ") + QString::number(n);
}

int FirstZeroRateRow(const RowSet& rows)
{
    for (int i = 0; i < rows.count(); ++i) {
        QVariant v = rows.stored(i, InterestRate);
        if (v.isValid() && !v.isNull() && v.toDouble() == 0)
            return i;
    }
    return -1;
}

QString FieldText(Field f, const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    switch (f) {
    case EffectiveDate:
        return dateMasked(value.toDate());
    case LeapYear:
        return value.toBool() ? QStringLiteral("Yes") : QStringLiteral("No");
    case InterestRate:
        return plainNumber(value.toDouble());
    }
    return value.toString();
}

QString GridText(Field f, const QVariant& value)
{
    // A row without a flag shows it unset, as the check box does.
    if (f == LeapYear)
        return FieldText(f, value.isNull() ? QVariant(false) : value);
    return FieldText(f, value);
}

const QStringList& GridCaptions()
{
    static const QStringList c { QStringLiteral("Effective Date"), QStringLiteral("Leap Year"),
        QStringLiteral("Interest Rate") };
    return c;
}

QVariant ValueFromText(Field f, const QString& text)
{
    if (text.trimmed().isEmpty())
        return QVariant();
    auto refuse = [&](const QString& why, const QString& column) {
        return DbError(QStringLiteral("Data type conversion error: \"%1\" %2 and cannot be stored in [%3]")
                           .arg(text, why, column));
    };
    switch (f) {
    case EffectiveDate: {
        auto d = readDate(text);
        if (!d)
            throw refuse(QStringLiteral("is not a date (MM/DD/YYYY)"), QStringLiteral("Effective Date"));
        return *d;
    }
    case InterestRate: {
        auto n = readLocaleNumber(text);
        if (!n || !std::isfinite(*n))
            throw refuse(QStringLiteral("is not a number"), QStringLiteral("Interest Rate"));
        return *n;
    }
    case LeapYear: {
        QString t = text.trimmed().toLower();
        if (t == QLatin1String("1") || t == QLatin1String("yes") || t == QLatin1String("true")
            || t == QLatin1String("-1"))
            return true;
        if (t == QLatin1String("0") || t == QLatin1String("no") || t == QLatin1String("false"))
            return false;
        throw refuse(QStringLiteral("is not yes or no"), QStringLiteral("Leap Year"));
    }
    }
    return QVariant();
}

QString DataErrorText(const QString& message)
{
    return QStringLiteral("Data error event hit err:") + message;
}

QStringList SaveEdits(RowSet& rows, Edits& edits)
{
    QStringList errors;
    if (edits.empty() || !rows.hasCurrent())
        return errors;
    Edits left;
    bool any = false;
    auto take = [&](Field f, std::optional<QString>& typed, std::optional<QString>& keep) {
        if (!typed)
            return;
        try {
            rows.setValue(f, ValueFromText(f, *typed));
            any = true;
        } catch (const DbError& e) {
            errors << e.msg;
            keep = typed;
        }
    };
    take(EffectiveDate, edits.effectiveDate, left.effectiveDate);
    if (edits.leapYear) {
        rows.setValue(LeapYear, *edits.leapYear);
        any = true;
    }
    take(InterestRate, edits.interestRate, left.interestRate);
    if (any) {
        try {
            rows.write();
        } catch (const DbError& e) {
            // Nothing of the row was stored: every edit is still to be made.
            rows.discardPending();
            errors << e.msg;
            return errors;
        }
    }
    edits = left;
    return errors;
}

namespace
{

RateTable StoredRows(const RowSet& rows)
{
    RateTable t;
    for (int i = 0; i < rows.count(); ++i) {
        RateEntry e;
        e.effectiveDate = rows.stored(i, EffectiveDate).toDate();
        if (!e.effectiveDate.isValid())
            continue;
        e.leapYear = rows.stored(i, LeapYear).toBool();
        e.annualRate = rows.stored(i, InterestRate).toDouble();
        t.push_back(e);
    }
    return t;
}

} // namespace

RateCheck::Findings CheckEdits(const RowSet& rows, const Edits& edits)
{
    RateCheck::Findings out;
    if (edits.empty() || !rows.hasCurrent())
        return out;
    RateCheck::Proposed row;
    row.checkRate = false;
    if (edits.interestRate && !edits.interestRate->trimmed().isEmpty()) {
        RateCheck::RateReading r = RateCheck::ReadRate(*edits.interestRate);
        if (r.refusal)
            out.push_back(*r.refusal);
        else if (r.value) {
            row.rate = *r.value;
            row.checkRate = true;
        }
    }
    row.date = rows.value(EffectiveDate).toDate();
    row.checkDate = false;
    if (edits.effectiveDate) {
        auto d = readDate(*edits.effectiveDate);
        row.date = d ? *d : QDate();
        row.checkDate = d.has_value();
    }
    row.leapYear = edits.leapYear ? *edits.leapYear : rows.value(LeapYear).toBool();
    row.checkLeap = edits.effectiveDate || edits.leapYear;
    for (int i = 0; row.checkDate && i < rows.count(); ++i)
        if (i != rows.position() && rows.stored(i, EffectiveDate).toDate() == row.date)
            row.dateTaken = true;
    const RateCheck::Findings more = RateCheck::Check(row);
    out.insert(out.end(), more.begin(), more.end());
    std::stable_partition(out.begin(), out.end(), [](const RateCheck::Finding& f) { return f.refusal; });
    return out;
}

void AddQuarter(RowSet& rows, const QDate& today)
{
    const RateEntry e = RateCoverage::NextQuarter(StoredRows(rows), today);
    rows.beginNew();
    rows.setValue(EffectiveDate, e.effectiveDate);
    rows.setValue(LeapYear, e.leapYear);
    rows.setValue(InterestRate, e.annualRate);
    try {
        rows.write();
    } catch (const DbError&) {
        rows.discardPending();
        rows.moveLast();
        throw;
    }
    rows.moveTo(rows.count() - 1);
}

QString AddQuarterQuestion(const RowSet& rows, const QDate& today)
{
    const RateEntry e = RateCoverage::NextQuarter(StoredRows(rows), today);
    return QStringLiteral("This is the last row. Add a row for the next quarter, beginning %1?")
        .arg(dateMasked(e.effectiveDate));
}

} // namespace RateScreen
