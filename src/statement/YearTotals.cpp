#include "statement/YearTotals.h"

#include "core/text/Numbers.h"

#include <algorithm>
#include <map>

qint64 toCents(double amount)
{
    QString t = formatMask(amount, QStringLiteral("0.00"));
    const bool negative = t.startsWith(QLatin1Char('-'));
    t.remove(QLatin1Char('-')).remove(QLatin1Char('.'));
    const qint64 c = t.toLongLong();
    return negative ? -c : c;
}

QString centsText(qint64 cents, bool thousands)
{
    const bool negative = cents < 0;
    const qint64 whole = (negative ? -cents : cents) / 100;
    const qint64 part = (negative ? -cents : cents) % 100;
    const QString plain = (negative ? QStringLiteral("-") : QString()) + QString::number(whole) + QLatin1Char('.')
        + QStringLiteral("%1").arg(part, 2, 10, QLatin1Char('0'));
    return thousands ? moneyBoxText(plain) : plain;
}

YearTotals ComputeYearTotals(const StoredRecord& record)
{
    YearTotals out;
    std::map<int, std::array<double, 4>> sums;
    std::map<int, int> counts;
    std::array<double, 4> all {};
    for (const StoredPeriod& p : record.periods) {
        const int y = p.payDate.isValid() ? p.payDate.year() : 0;
        const std::array<double, 4> v { p.a, p.b, p.c, p.d };
        auto& s = sums[y];
        for (int k = 0; k < 4; ++k) {
            s[k] += v[k];
            all[k] += v[k];
        }
        ++counts[y];
    }
    for (const auto& [year, s] : sums) {
        YearFigures f;
        f.year = year;
        f.periods = counts[year];
        for (int k = 0; k < 4; ++k)
            f.cents[k] = toCents(s[k]);
        out.years.push_back(f);
    }
    out.total.periods = int(record.periods.size());
    for (int k = 0; k < 4; ++k) {
        out.total.cents[k] = toCents(all[k]);
        qint64 sum = 0;
        for (const YearFigures& f : out.years)
            sum += f.cents[k];
        // Hand out the cents the roundings lost (or took too many of), one to
        // each year in the order of how far its rounding moved it.
        qint64 missing = out.total.cents[k] - sum;
        if (missing == 0)
            continue;
        std::vector<size_t> order(out.years.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        auto cut = [&](size_t i) { return sums[out.years[i].year][k] * 100.0 - double(out.years[i].cents[k]); };
        std::stable_sort(order.begin(), order.end(),
            [&](size_t x, size_t y) { return missing > 0 ? cut(x) > cut(y) : cut(x) < cut(y); });
        for (size_t i = 0; missing != 0 && !order.empty(); i = (i + 1) % order.size()) {
            const qint64 step = missing > 0 ? 1 : -1;
            out.years[order[i]].cents[k] += step;
            missing -= step;
        }
    }
    out.interestCents = toCents(record.interest());
    out.totalOwedCents = toCents(record.totalOwed());
    return out;
}

YearTotalsTable YearTotalsText(const YearTotals& t)
{
    YearTotalsTable out;
    out.heading = QStringLiteral("Back Pay by Calendar Year of the Pay Date");
    out.captions = { QStringLiteral("Year"), QStringLiteral("Pay Periods"), QStringLiteral("A Total Gross Paid"),
        QStringLiteral("B Corrected Total Gross"), QStringLiteral("C Gross Back Pay"),
        QStringLiteral("D Adjusted Back Pay") };
    for (const YearFigures& f : t.years) {
        QStringList row { f.year ? QString::number(f.year) : QStringLiteral("(no pay date)"),
            QString::number(f.periods) };
        for (qint64 c : f.cents)
            row << centsText(c);
        out.rows.push_back(row);
    }
    out.totals = { QStringLiteral("All years"), QString::number(t.total.periods) };
    for (qint64 c : t.total.cents)
        out.totals << centsText(c);
    out.note = QStringLiteral("Interest of %1 is not wages: it is one figure, reported for the year in which "
                              "it is paid, and is not divided among the years above.")
                   .arg(centsText(t.interestCents));
    return out;
}

QString YearTotalsPlainText(const YearTotalsTable& t)
{
    std::vector<QStringList> lines { t.captions };
    lines.insert(lines.end(), t.rows.begin(), t.rows.end());
    lines.push_back(t.totals);
    std::vector<int> width(t.captions.size(), 0);
    for (const QStringList& l : lines)
        for (int i = 0; i < l.size() && i < int(width.size()); ++i)
            width[i] = std::max(width[i], int(l[i].size()));
    QStringList out { t.heading };
    for (const QStringList& l : lines) {
        QStringList cells;
        for (int i = 0; i < int(width.size()); ++i)
            cells << (i == 0 ? l.value(i).leftJustified(width[i]) : l.value(i).rightJustified(width[i]));
        out << cells.join(QStringLiteral("  ")).trimmed();
    }
    out << t.note;
    return out.join(QLatin1Char('\n'));
}
