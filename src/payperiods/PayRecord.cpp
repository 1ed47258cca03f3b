/*
 * Turns stored column values into text and back. FormatPeriodRow builds a whole grid row with
 * fixed masks, while DisplayText and StoredValue are the two directions for a single box, chosen
 * by column type. A missing value becomes empty text, and blank text becomes a missing value again
 * except in Text columns.
 */
#include "payperiods/PayRecord.h"

#include "core/text/DateText.h"
#include "core/text/Numbers.h"
#include "core/engine/AccrualEngine.h"

#include <cmath>

PayPeriodRow FormatPeriodRow(const RowSet& rs, int r)
{
    using namespace BackPayCol;
    static const QString money = QStringLiteral("#,##0.00#######");
    // A missing amount leaves its cell empty, so it stays distinct from a stored zero, which the
    // mask shows as 0.00.
    auto num = [&](int c, const QString& mask) {
        QVariant v = rs.stored(r, c);
        return v.isValid() && !v.isNull() ? formatMask(v.toDouble(), mask) : QString();
    };
    auto date = [&](int c) { return dateMasked(rs.stored(r, c).toDate()); };
    PayPeriodRow row;
    QVariant pp = rs.stored(r, PayPeriod);
    // The number is held to the 16-bit range, so a stored 40000 shows as 32767.
    row[0]
        = pp.isValid() && !pp.isNull() ? QString::number(Accrual::clampToInt(pp.toDouble(), -32768, 32767)) : QString();
    row[1] = date(Starts);
    row[2] = date(Ends);
    row[3] = date(PayDate);
    row[4] = num(TotGrossPaid, money);
    row[5] = num(CorrectedTotGross, money);
    row[6] = num(GrossBackPayOwed, money);
    row[7] = num(AdjGrossBackPay, money);
    row[8] = num(IntRate, money);
    row[9] = num(CumAdjGross, money);
    row[10] = num(CumIntOwed, money);
    row[11] = num(TotalOwed, money);
    return row;
}

QString DisplayText(const QVariant& v, ColType type)
{
    if (!v.isValid() || v.isNull())
        return QString();
    switch (type) {
    case ColType::Real:
        return plainNumber(v.toDouble());
    case ColType::Integer:
        return QString::number(Accrual::clampToInt(v.toDouble(), -2147483648LL, 2147483647LL));
    case ColType::Date:
        return datePlain(v.toDate());
    case ColType::Flag:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case ColType::Text:
        return v.toString();
    }
    return v.toString();
}

QVariant StoredValue(const QString& text, const ColumnSpec& col)
{
    const QString t = text.trimmed();
    // Only builds the error; each caller throws it. It quotes the text as typed, not the trimmed
    // copy.
    auto refuse = [&] {
        return DbError(
            QStringLiteral("Data type conversion error: \"%1\" cannot be stored in [%2]").arg(text, col.name));
    };
    switch (col.type) {
    case ColType::Text:
        // Returned untrimmed, and blank text stays a text value; the other types turn blank into
        // an invalid QVariant.
        return text;
    case ColType::Real: {
        if (t.isEmpty())
            return QVariant();
        auto v = readLocaleNumber(t);
        if (!v || !std::isfinite(*v))
            throw refuse();
        return *v;
    }
    case ColType::Integer:
    case ColType::Flag: {
        if (t.isEmpty())
            return QVariant();
        auto v = readLocaleNumber(t);
        // The range is checked before rounding, so 2147483647.4 is refused rather than rounded
        // down.
        if (!v || !std::isfinite(*v) || std::fabs(*v) > 2147483647.0)
            throw refuse();
        // Under the default rounding mode halves go to the even number: 2.5 gives 2 and 3.5 gives
        // 4. A Flag keeps the number typed, and DisplayText reduces it to 1 or 0.
        return qint64(std::nearbyint(*v));
    }
    case ColType::Date: {
        if (t.isEmpty())
            return QVariant();
        auto d = readDate(t);
        if (!d)
            throw refuse();
        return *d;
    }
    }
    return text;
}
