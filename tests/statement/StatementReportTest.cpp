// The computation statement and the Summary's year totals, checked on the
// prepared document against the stored rows of the record.
#include "ComputedRecord.h"
#include "app/Clock.h"
#include "core/text/DateText.h"
#include "core/text/Numbers.h"
#include "reports/ReportEngine.h"
#include "reports/ReportFixture.h"
#include "reports/ReportRoad.h"
#include "statement/ComputationLog.h"
#include "statement/RecordCsv.h"
#include "store/BackPayRows.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace reportfixture;

namespace
{

// The blocks between the heading `title` and the next heading.
std::vector<ReportBlock> section(const ReportDocument& d, const QString& title)
{
    std::vector<ReportBlock> out;
    // Blocks ahead of the first heading are skipped, as no section is open yet.
    bool in = false;
    for (const ReportBlock& b : d.blocks) {
        // A heading opens or closes the section and is itself left out. Should the same title
        // occur twice, the blocks under both are gathered.
        if (b.kind == ReportBlock::Heading) {
            in = b.text == title;
            continue;
        }
        if (in)
            out.push_back(b);
    }
    return out;
}

// Gives amounts in the form the reports print, 1000 as "1,000.00", so stored numbers can be
// compared with the document's text.
QString money(double v)
{
    return formatMask(v, QStringLiteral("#,##0.00"));
}

// GoogleTest builds a new fixture object for each test, so the changes one test makes to the rows
// or the log do not reach the next.
class Statement : public ::testing::Test
{
protected:
    void SetUp() override
    {
        addRecords(t.db());
        // Pins today's date, which the statement prints as its preparation date while no
        // computation is logged.
        Clock::setToday(QDate(2024, 5, 17));
    }
    void TearDown() override
    {
        // The clock is shared by the whole process and outlives the fixture. Without this reset
        // the fixed date and time would carry over into later tests.
        Clock::setToday(QDate());
        Clock::setNow(QDateTime());
    }

    // Finds the run by template name and not by position, so it serves both the Statement and the
    // Summary. If no run matches, an empty document comes back and the caller's checks on its
    // contents fail.
    ReportDocument prepare(const QString& templateName, const QString& code)
    {
        ReportDocument doc;
        ReportEngine engine(t.path());
        for (const ReportRun& r : RecordReportRuns(kSsn, code))
            if (r.templateName == templateName) {
                engine.setTemplateFile(QDir(templatesDir()).filePath(r.templateName));
                engine.setSelectionFormula(r.formula);
                doc = engine.prepare();
            }
        return doc;
    }

    TestDb t { ratesEightSeven() };
};

TEST_F(Statement, EveryFigureEqualsTheStoredRows)
{
    const ReportDocument doc = prepare(QStringLiteral("Statement.rpt"), QStringLiteral("A"));
    EXPECT_EQ(doc.title().toStdString(), "Statement of the Back Pay Interest Computation");

    // The columns are read by position below: 1 to 3 are the dates, 4 to 7 the amounts A to D, and
    // 8 to 10 the running totals. Changing the SELECT means changing those indexes.
    const auto rows
        = t.db().rows(QStringLiteral("SELECT [Pay Period],[Starts],[Ends],[Pay Date],[Tot Gross Paid],[Corrected Tot "
                                     "Gross],[Gross Back Pay Owed],"
                                     "[Adj Gross Back Pay],[Cum Adj Gross],[Cum Int Owed],[Total Owed] FROM [Back Pay] "
                                     "WHERE [SSN] = ? AND [SSNId] = 'A' ORDER BY [Pay Period]"),
            { kSsn });
    ASSERT_EQ(rows.size(), 3u);
    // The period lines and their amounts; the accrual steps between them are
    // checked on a computed record below.
    std::vector<ReportBlock> periods;
    for (const ReportBlock& b : section(doc, QStringLiteral("Pay Periods")))
        if (b.text.startsWith(QStringLiteral("Pay period ")) || b.text.startsWith(QStringLiteral("A total gross")))
            periods.push_back(b);
    // Two blocks for each stored row: the period line of row i is at 2 * i and its amounts follow
    // at 2 * i + 1.
    ASSERT_EQ(periods.size(), 2 * rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        const QVariantList& r = rows[i];
        // Dates are stored as ISO text and printed in the masked form, so they are converted
        // before comparing.
        auto date = [&](int c) { return dateMasked(fromIso(r[c].toString())); };
        EXPECT_EQ(periods[2 * i].text,
            QStringLiteral("Pay period %1: %2 through %3, pay date %4.").arg(r[0].toInt()).arg(date(1), date(2), date(3)));
        EXPECT_EQ(periods[2 * i + 1].kind, ReportBlock::Indented);
        EXPECT_EQ(periods[2 * i + 1].text,
            QStringLiteral("A total gross paid %1; B corrected total gross %2; C gross back pay (B - A) %3; "
                           "D adjusted back pay %4.")
                .arg(money(r[4].toDouble()), money(r[5].toDouble()), money(r[6].toDouble()), money(r[7].toDouble())));
    }

    const std::vector<ReportBlock> totals = section(doc, QStringLiteral("Totals"));
    ASSERT_EQ(totals.size(), 2u);
    EXPECT_TRUE(totals[1].text.startsWith(QStringLiteral("The total owed is the gross amount before deductions.")));
    // The cumulative columns of the last period already hold the record's totals, so nothing is
    // added up here.
    const QVariantList& last = rows.back();
    // value(1) gives an empty string when the cell is missing, so a short row fails the comparison
    // and is not read out of range.
    EXPECT_EQ(totals[0].table.rows[0].value(1), money(last[8].toDouble()));
    EXPECT_EQ(totals[0].table.rows[1].value(1), money(last[9].toDouble()));
    EXPECT_EQ(totals[0].table.totals, QStringList({ "Total owed", money(last[10].toDouble()) }));

    // The two quarters the accrual from 03/27/1998 to 03/31/1999 runs through.
    const std::vector<ReportBlock> rates = section(doc, QStringLiteral("Interest Rates Used"));
    // The rates come as one table block; the check stops here because the next line reads its
    // rows.
    ASSERT_EQ(rates.size(), 1u);
    EXPECT_EQ(rates[0].table.rows,
        std::vector<QStringList>({ { "01/01/1998", "8%", "No (365 days)" }, { "04/01/1998", "7%", "No (365 days)" } }));

    const std::vector<ReportBlock> record = section(doc, QStringLiteral("The Computation"));
    ASSERT_EQ(record.size(), 4u);
    EXPECT_TRUE(record[3].text.startsWith(QStringLiteral("No payment date is recorded for this record.")));
    EXPECT_EQ(
        record[0].text.toStdString(), "Pay period length: 14 days. Pay date: 6 days after the end of each period.");
    EXPECT_EQ(record[1].text.toStdString(), "Interest accrues to the interest stop date, 03/31/1999.");

    const std::vector<ReportBlock> rules = section(doc, QStringLiteral("Rules Applied"));
    QStringList cited;
    // Takes the text before the first colon, which is the citation; the wording of the rule after
    // it is not checked.
    for (const ReportBlock& b : rules)
        cited << b.text.section(QLatin1Char(':'), 0, 0);
    // Order counts as well as content, so a rule added to the statement or moved within it has to
    // be changed here too.
    EXPECT_EQ(cited,
        QStringList(
            { "5 U.S.C. 5596(b)(2)", "5 CFR 550.805", "5 CFR 550.806", "26 U.S.C. 6621(a)(1)", "5 U.S.C. 5596(b)(2)(B)(iii)", "5 CFR 550.806(a)(2)" }));

    const std::vector<ReportBlock> signatures = section(doc, QStringLiteral("Signatures"));
    ASSERT_EQ(signatures.size(), 2u);
    EXPECT_EQ(signatures[0].kind, ReportBlock::Signature);
    EXPECT_EQ(signatures[0].text.toStdString(), "Prepared by");
    EXPECT_EQ(signatures[1].text.toStdString(), "Reviewed by");
}

TEST_F(Statement, YearsOnTheStatementAndTheSummaryAddUpToTheRecordsTotals)
{
    // Record A's periods are all paid in 1998; move one into 1999 so that two
    // years show.
    t.db().exec(
        QStringLiteral("UPDATE [Back Pay] SET [Pay Date] = '1999-01-08' WHERE [SSNId] = 'A' AND [Pay Period] = 2"));
    // The Summary takes its years from the accrual steps, as its totals.
    t.db().exec(
        QStringLiteral("UPDATE [Report] SET [Pay Date] = '1999-01-08' WHERE [SSNId] = 'A' AND [Pay Period] = 2"));
    // Both reports must show the same table although they draw on different tables, which is why
    // the pay date was moved in both.
    for (const QString& name : { QStringLiteral("Statement.rpt"), QStringLiteral("Summary.rpt") }) {
        SCOPED_TRACE(name.toStdString());
        const ReportDocument doc = prepare(name, QStringLiteral("A"));
        const std::vector<ReportBlock> years
            = section(doc, QStringLiteral("Back Pay by Calendar Year of the Pay Date"));
        // The section holds the table first and then the sentence on interest, read below as
        // years[1].
        ASSERT_EQ(years.size(), 2u);
        const ReportTable& table = years[0].table;
        ASSERT_EQ(table.rows.size(), 2u);
        // The cells are the year, the number of periods and then A, B, C and D. For 1998, B - A is
        // 2,734.50 - 2,234.50 = 500.00; with the 500.00 of 1999 that makes the 1,000.00 of all
        // years.
        EXPECT_EQ(table.rows[0], QStringList({ "1998", "2", "2,234.50", "2,734.50", "500.00", "500.00" }));
        EXPECT_EQ(table.rows[1], QStringList({ "1999", "1", "1,000.00", "1,500.00", "500.00", "500.00" }));
        EXPECT_EQ(table.totals, QStringList({ "All years", "3", "3,234.50", "4,234.50", "1,000.00", "1,000.00" }));
        // D of all years is the record's adjusted back pay as its last row holds it.
        EXPECT_EQ(table.totals.value(5), money(1000));
        // The interest is the one the report's own totals give: the
        // statement's from [Back Pay], the Summary's top block from [Report].
        QString interest = QStringLiteral("3.07");
        // A document whose summary has no Interest line keeps the 3.07 set above.
        for (const ReportValueLine& l : doc.summary)
            if (l.label == QLatin1String("Interest"))
                interest = l.value;
        EXPECT_TRUE(years[1].text.startsWith(QStringLiteral("Interest of ") + interest + QStringLiteral(" is not wages")))
            << years[1].text.toStdString();
    }
}

TEST_F(Statement, PreparationNamesThePreparerVersionAndTheLastComputation)
{
    {
        // First the statement of a record with an empty log, inside its own scope so that doc and
        // prep can be declared again after the entries are added.
        const ReportDocument doc = prepare(QStringLiteral("Statement.rpt"), QStringLiteral("A"));
        const std::vector<ReportBlock> prep = section(doc, QStringLiteral("Preparation"));
        ASSERT_EQ(prep.size(), 4u);
        EXPECT_TRUE(prep[0].text.startsWith(QStringLiteral("Prepared by: ")));
        // The name depends on where the test runs, so it is enough that something follows the
        // label.
        EXPECT_GT(prep[0].text.size(), QStringLiteral("Prepared by: ").size());
        EXPECT_EQ(prep[1].text.toStdString(), "Prepared on: 05/17/2024"); // no computation logged: today
        // The version macro must expand to a string literal, since it is joined to the text before
        // it at compile time.
        EXPECT_EQ(prep[2].text.toStdString(), "Program version: " QUILLMARK_VERSION);
        EXPECT_EQ(prep[3].text.toStdString(), "No computation of this record has been logged.");
    }
    // Set before the entries are made, so that they carry this time. It differs from the day
    // pinned in SetUp, which shows which of the two the statement prints.
    Clock::setNow(QDateTime(QDate(2024, 3, 1), QTime(14, 5), Qt::UTC));
    LogEntry e = MakeLogEntry(LogAction::Recalculated, kSsn, QStringLiteral("A"));
    e.totalOwedBefore = 1001.92;
    e.totalOwedAfter = 1003.072867;
    // The returned entry is kept because the expected sentence is worded from it further down.
    const LogEntry stored = AppendLogEntry(t.db(), e);
    // A later entry for record B. The statement of record A has to pass over it and still name the
    // action on A.
    AppendLogEntry(t.db(), MakeLogEntry(LogAction::Recalculated, kSsn, QStringLiteral("B")));
    const ReportDocument doc = prepare(QStringLiteral("Statement.rpt"), QStringLiteral("A"));
    const std::vector<ReportBlock> prep = section(doc, QStringLiteral("Preparation"));
    ASSERT_EQ(prep.size(), 4u);
    // With a computation logged the date is the entry's, 03/01/2024, and no longer the 05/17/2024
    // pinned as today.
    EXPECT_EQ(prep[1].text.toStdString(), "Prepared on: 03/01/2024");
    EXPECT_EQ(prep[3].text, QStringLiteral("Last action: ") + LastActionText(stored));
    EXPECT_TRUE(prep[3].text.startsWith(QStringLiteral("Last action: Recalculated on 03/01/2024 by ")));
}

// Two periods computed by the program itself. Period 1 (paid 03/20/1998)
// accrues 14 days across the 04/01/1998 rate change; the final period runs
// from 04/03/1998 to the stop date.
computed::Run computeSplitCase(const QString& path)
{
    // The first period starts 03/01, ends 03/14 and is paid six days later, on 03/20. Its 14 days
    // of interest then split into 12 at 8% (03/20 through 03/31) and 2 at 7% (04/01 and 04/02).
    return computed::compute(path,
        R"({"ssn": "123-45-6789", "first": "Pat", "last": "Doe", "daysPerPayPeriod": "14", "payDateLag": "6",
        "firstPeriodStart": "03/01/1998", "lastPeriodStart": "03/15/1998", "interestStopDate": "06/30/1998",
        "periods": [{"A": "1000", "B": "2009.23"}, {"A": "1000", "B": "1500"}]})");
}

// The statement of record A as the report road prepares it.
ReportDocument statementOf(const QString& path)
{
    // Depends on the Statement being the fourth run of RecordReportRuns, as the formula is taken
    // by position.
    ReportEngine engine(path);
    engine.setTemplateFile(QDir(templatesDir()).filePath(QStringLiteral("Statement.rpt")));
    engine.setSelectionFormula(RecordReportRuns(kSsn, QStringLiteral("A"))[3].formula);
    return engine.prepare();
}

// A record computed by the program itself: every step the statement and the
// export put into words is the stored report row of that step.
TEST(StatementSteps, EveryStepEqualsItsStoredReportRow)
{
    TestDb t(ratesEightSeven());
    const computed::Run r = computeSplitCase(t.path());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();

    // Ordered by rowid, the order in which the steps were stored. The pay period alone would not
    // settle the order of the two steps within period 1.
    const auto stored = t.db().rows(QStringLiteral("SELECT [Pay Period],[Pay Date],[No Days Per Pay Period],[Int Rate],"
                                                   "[Leap Yr],[Total Owed] FROM [Report] WHERE [SSN] = ? "
                                                   "AND [SSNId] = 'A' ORDER BY rowid"),
        { kSsn });
    // Two steps for the split period and at least one for the final period.
    ASSERT_GE(stored.size(), 3u);
    std::vector<QString> sentences;
    for (const ReportBlock& b : section(statementOf(t.path()), QStringLiteral("Pay Periods"))) {
        // The rate table has not been touched since the computation, so no notice of a change may
        // appear.
        EXPECT_FALSE(b.text.contains(QStringLiteral("has changed"))) << b.text.toStdString();
        if (b.text.startsWith(QStringLiteral("Interest from ")))
            sentences.push_back(b.text);
    }
    // The loop below indexes both lists with the same i, so their lengths must agree first.
    ASSERT_EQ(sentences.size(), stored.size());
    const QString csv = QString::fromUtf8(RecordCsv(t.db(), kSsn, QStringLiteral("A")));
    const QStringList csvLines = csv.split(QStringLiteral("\r\n"));
    // The steps begin two lines below this one, after the section title and the line of column
    // names.
    const int stepsAt = int(csvLines.indexOf(QStringLiteral("Accrual Steps")));
    // indexOf gives -1 for a missing title, and the rows would then be taken from the top of the
    // file.
    ASSERT_GE(stepsAt, 0);
    // A placeholder that is not compared with anything: the first pass skips the check on the
    // opening balance.
    double before = -1;
    for (size_t i = 0; i < stored.size(); ++i) {
        SCOPED_TRACE(sentences[i].toStdString());
        const QDate start = fromIso(stored[i][1].toString());
        const int days = stored[i][2].toInt();
        const QString rate = formatMask(stored[i][3].toDouble(), QStringLiteral("0.000000000"));
        const QString after = formatMask(stored[i][5].toDouble(), QStringLiteral("#,##0.00"));
        // Both dates are included, hence days - 1: 12 days from 03/20 end on 03/31. The two dates
        // fill %1 and %2 in one call, and the day count then fills %3.
        EXPECT_TRUE(sentences[i].startsWith(QStringLiteral("Interest from %1 through %2 (%3 days) at ")
                                                .arg(dateMasked(start), dateMasked(start.addDays(days - 1)))
                                                .arg(days)));
        // The stored rate is the daily one, printed to nine places; a nonzero leap year flag means
        // a year of 366 days.
        EXPECT_TRUE(sentences[i].contains(
            QStringLiteral("(daily rate %1, %2-day year)").arg(rate).arg(stored[i][4].toInt() ? 366 : 365)));
        EXPECT_TRUE(sentences[i].endsWith(QStringLiteral(" becomes %1.").arg(after)));
        // The CSV row of the step: the same figures, plain.
        const QStringList cells = csvLines.value(stepsAt + 2 + int(i)).split(QLatin1Char(','));
        // A row past the end of the file comes back as an empty string and splits into one cell,
        // so this stops the test before the cells are read.
        ASSERT_EQ(cells.size(), 13);
        EXPECT_EQ(cells[0].toInt(), stored[i][0].toInt());
        EXPECT_EQ(cells[3], dateIso(start));
        EXPECT_EQ(cells[6].toInt(), days);
        EXPECT_EQ(formatMask(cells[8].toDouble(), QStringLiteral("0.000000000")), rate);
        // Compared without thousands separators, because a comma inside a number would break the
        // split into cells.
        EXPECT_EQ(formatMask(cells[12].toDouble(), QStringLiteral("0.00")),
            formatMask(stored[i][5].toDouble(), QStringLiteral("0.00")));
        // Within a period the next step starts from this one's balance.
        if (i > 0 && stored[i][0] == stored[i - 1][0]) {
            // Cell 11 is the balance the step starts from and cell 12 the one it ends with. The
            // first step of a new period is left out, as this rule holds within a period.
            EXPECT_EQ(cells[11].toDouble(), before);
        }
        before = cells[12].toDouble();
    }
    // The split: two steps of period 1, at 8% and then at 7%.
    ASSERT_GE(sentences.size(), 2u);
    // Steps 0 and 1 must both belong to period 1, or the two rates checked next would not show a
    // split.
    EXPECT_EQ(stored[0][0].toInt(), 1);
    EXPECT_EQ(stored[1][0].toInt(), 1);
    EXPECT_TRUE(sentences[0].contains(QStringLiteral(" at 8% a year"))) << sentences[0].toStdString();
    EXPECT_TRUE(sentences[1].contains(QStringLiteral(" at 7% a year"))) << sentences[1].toStdString();
}

// A rate corrected after the computation changes none of the steps the
// statement and the export show: each stays at the rate it was computed with,
// and both say that the table has changed since.
TEST(StatementSteps, ARateCorrectedSinceLeavesTheStepsAsComputed)
{
    TestDb t(ratesEightSeven());
    const computed::Run r = computeSplitCase(t.path());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // What the statement and the CSV export show at one moment, kept apart from the notices of a
    // changed table so that the steps can be compared as they stand.
    struct Shown {
        std::vector<QString> steps;
        QStringList rates;
        bool toldChanged = false;
        QStringList csvSteps;
        bool csvToldChanged = false;
    };
    // Prepares the statement and the export afresh at each call and does not recompute the record,
    // so a difference between two calls can come only from the rate table.
    auto shown = [&] {
        Shown out;
        const ReportDocument doc = statementOf(t.path());
        for (const ReportBlock& b : section(doc, QStringLiteral("Pay Periods"))) {
            if (b.text.startsWith(QStringLiteral("Interest from ")))
                out.steps.push_back(b.text);
            // One notice anywhere in the section is enough, and later blocks without it do not
            // clear the flag.
            out.toldChanged = out.toldChanged || b.text.contains(QStringLiteral("has changed since"));
        }
        for (const ReportBlock& b : section(doc, QStringLiteral("Interest Rates Used")))
            for (const QStringList& row : b.table.rows)
                out.rates << row.join(QLatin1Char(' '));
        const QStringList csv = QString::fromUtf8(RecordCsv(t.db(), kSsn, QStringLiteral("A"))).split(QStringLiteral("\r\n"));
        // Starts below the title and the column names and stops at the blank line that ends the
        // section.
        for (int i = int(csv.indexOf(QStringLiteral("Accrual Steps"))) + 2; i < csv.size() && !csv[i].isEmpty(); ++i) {
            // The notice stands among the step rows. Left in csvSteps, it would make the lists
            // differ even though no step had changed.
            if (csv[i].contains(QStringLiteral("has changed since")))
                out.csvToldChanged = true;
            else
                out.csvSteps << csv[i];
        }
        return out;
    };
    const Shown before = shown();
    // Without this the comparisons after the correction could pass on two empty lists.
    ASSERT_GE(before.steps.size(), 3u);
    EXPECT_FALSE(before.toldChanged);
    EXPECT_FALSE(before.csvToldChanged);
    EXPECT_EQ(before.rates, QStringList({ "01/01/1998 8% No (365 days)", "04/01/1998 7% No (365 days)" }));

    // The second quarter's rate corrected from 7 to 9 per cent, 366-day year.
    StoreRateTable(t.db(), { { QDate(1998, 1, 1), false, 8 }, { QDate(1998, 4, 1), true, 9 } });
    const Shown after = shown();
    // The whole sentences are compared, so dates, day counts, rates and balances must all be those
    // of the computation.
    EXPECT_EQ(after.steps, before.steps);
    EXPECT_EQ(after.csvSteps, before.csvSteps);
    EXPECT_TRUE(after.toldChanged);
    EXPECT_TRUE(after.csvToldChanged);
    // The table of rates also keeps 7% and 365 days for the second quarter, though the stored
    // table now holds 9% and 366.
    EXPECT_EQ(after.rates, before.rates);
}

} // namespace
