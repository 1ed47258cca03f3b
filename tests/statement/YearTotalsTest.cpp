// Calendar-year totals: each period counts in the year of its pay date, and
// the years add up to the record's totals to the cent.
#include "statement/YearTotals.h"

#include <gtest/gtest.h>

namespace
{

StoredPeriod period(const QDate& payDate, double a, double b, double d)
{
    StoredPeriod p;
    p.payDate = payDate;
    p.a = a;
    p.b = b;
    p.c = b - a;
    p.d = d;
    return p;
}

qint64 sumOfYears(const YearTotals& t, int k)
{
    qint64 s = 0;
    for (const YearFigures& f : t.years)
        s += f.cents[k];
    return s;
}

TEST(YearTotals, PeriodsCountInTheYearOfTheirPayDate)
{
    StoredRecord r;
    // The second period ends in December but is paid in January: next year.
    r.periods = { period(QDate(1998, 12, 11), 1000, 1500, 500), period(QDate(1999, 1, 8), 1000, 1250.25, 250.25),
        period(QDate(1999, 1, 22), 0, 99.99, 99.99) };
    r.periods.back().cumIntOwed = 12.345;
    r.periods.back().totalOwed = 862.585;
    const YearTotals t = ComputeYearTotals(r);
    ASSERT_EQ(t.years.size(), 2u);
    EXPECT_EQ(t.years[0].year, 1998);
    EXPECT_EQ(t.years[0].periods, 1);
    EXPECT_EQ(t.years[0].cents, (std::array<qint64, 4> { 100000, 150000, 50000, 50000 }));
    EXPECT_EQ(t.years[1].year, 1999);
    EXPECT_EQ(t.years[1].periods, 2);
    EXPECT_EQ(t.years[1].cents, (std::array<qint64, 4> { 100000, 135024, 35024, 35024 }));
    EXPECT_EQ(t.total.periods, 3);
    EXPECT_EQ(t.total.cents, (std::array<qint64, 4> { 200000, 285024, 85024, 85024 }));
    // Interest is one figure (half away from zero), never split by year.
    EXPECT_EQ(t.interestCents, 1235);
    EXPECT_EQ(t.totalOwedCents, 86259);

    const YearTotalsTable text = YearTotalsText(t);
    ASSERT_EQ(text.rows.size(), 2u);
    EXPECT_EQ(text.rows[1], QStringList({ "1999", "2", "1,000.00", "1,350.24", "350.24", "350.24" }));
    EXPECT_EQ(text.totals, QStringList({ "All years", "3", "2,000.00", "2,850.24", "850.24", "850.24" }));
    EXPECT_TRUE(text.note.contains(QStringLiteral("12.35"))) << text.note.toStdString();
    EXPECT_TRUE(text.note.contains(QStringLiteral("year in which it is paid")));
}

TEST(YearTotals, YearsAddUpToTheTotalsEvenWhenTheirOwnRoundingsWouldNot)
{
    struct Case {
        const char* name;
        std::vector<double> d; // one period a year, 1998 on
        qint64 total;
    };
    // D after a factor carries fractions of a cent: rounding each year on its
    // own would make 0.03 of a 0.015 total, or 0.00 of a 0.02 one.
    const Case cases[] = {
        { "three half cents", { 0.005, 0.005, 0.005 }, 2 },
        { "just under half cents", { 0.0049, 0.0049, 0.0049, 0.0049, 0.0049 }, 2 },
        { "negative corrections", { -0.005, -0.005, -0.005 }, -2 },
        { "plain cents", { 10.10, 20.20, 30.30 }, 6060 },
        { "factor of two thirds", { 333.3333333, 333.3333333, 333.3333334 }, 100000 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoredRecord r;
        for (size_t i = 0; i < c.d.size(); ++i)
            r.periods.push_back(period(QDate(1998 + int(i), 6, 1), 0, 0, c.d[i]));
        const YearTotals t = ComputeYearTotals(r);
        EXPECT_EQ(t.total.cents[3], c.total);
        EXPECT_EQ(sumOfYears(t, 3), t.total.cents[3]);
        // No year moves more than a cent from its own rounding.
        for (size_t i = 0; i < t.years.size(); ++i)
            EXPECT_LE(std::abs(t.years[i].cents[3] - toCents(c.d[i])), 1) << t.years[i].year;
    }
}

TEST(YearTotals, CentsTextAndAnEmptyRecord)
{
    EXPECT_EQ(centsText(123456789).toStdString(), "1,234,567.89");
    EXPECT_EQ(centsText(-5).toStdString(), "-0.05");
    EXPECT_EQ(centsText(100000, false).toStdString(), "1000.00");
    EXPECT_EQ(toCents(1.005), 101); // half away from zero on 15 digits, as the masks round
    EXPECT_EQ(toCents(-2.675), -268);
    const YearTotals t = ComputeYearTotals(StoredRecord());
    EXPECT_TRUE(t.years.empty());
    EXPECT_EQ(t.total.periods, 0);
    EXPECT_EQ(YearTotalsText(t).totals.value(2).toStdString(), "0.00");
}

} // namespace
