// The outside earnings factor's two totals: recorded in the history by every
// road that sets the factor, and shown on the statement from there.
#include "statement/FactorTotals.h"
#include "ComputedRecord.h"
#include "reports/ReportEngine.h"
#include "reports/ReportFixture.h"
#include "reports/ReportRoad.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace reportfixture;

namespace
{

// Checks the pair of totals, gross back pay owed and outside earnings, whose quotient (outside
// divided by gross) is a record's factor. Two tests hand made-up histories and totals straight to
// the functions that read and log the pair. The last test runs a computation, the factor command
// and a batch import on one database, and reads the history and the statement's sentence after
// each. Its steps build on one another: the factor command expects the totals the computation
// left, and the final check empties the log the earlier ones read.
const QString kCode = QStringLiteral("A");

// The statement's sentence on the factor (the third line of the computation).
QString statementFactorLine(const QString& dbPath, const QString& ssn)
{
    // The selection formula is taken by position, from the fourth run of RecordReportRuns, and
    // paired with the Statement template. A change in the order of those runs would select by the
    // wrong formula here.
    ReportEngine engine(dbPath);
    engine.setTemplateFile(QDir(templatesDir()).filePath(QStringLiteral("Statement.rpt")));
    engine.setSelectionFormula(RecordReportRuns(ssn, kCode)[3].formula);
    for (const ReportBlock& b : engine.prepare().blocks)
        if (b.text.startsWith(QStringLiteral("Outside earnings factor: ")))
            return b.text;
    // With no such sentence the caller compares a null string with the expected text, so the check
    // fails there and nothing crashes.
    return QString();
}

// Keeps the entry's own order, so the expected lists below must name gross before outside. The
// filter is needed because entries carry other fields too, such as the changed factor itself.
std::vector<FieldChange> totalsChanges(const LogEntry& e)
{
    std::vector<FieldChange> out;
    for (const FieldChange& c : e.changes)
        if (c.field == FactorGrossField() || c.field == FactorOutsideField())
            out.push_back(c);
    return out;
}

LogEntry entry(LogAction action, std::vector<FieldChange> changes)
{
    LogEntry e = MakeLogEntry(action, kSsn, kCode);
    e.changes = std::move(changes);
    return e;
}

TEST(FactorTotals, TheNewestRecordedTotalsOfTheRecordThatGiveItsFactor)
{
    // The history holds the totals as formatted text, so the lookup has to turn "2,100.00" back
    // into 2100 before it can compare anything.
    const FieldChange gross { FactorGrossField(), QString(), QStringLiteral("2,100.00") };
    const FieldChange outside { FactorOutsideField(), QString(), QStringLiteral("210.00") };
    const FieldChange outsideLater { FactorOutsideField(), QStringLiteral("210.00"), QStringLiteral("420.00") };
    const LogEntry created = entry(LogAction::Created, { gross, outside });
    const LogEntry recalc = entry(LogAction::Recalculated, {});
    const std::optional<FactorTotals> first = FactorTotals { 2100, 210 };
    // Histories run from oldest to newest. A pair counts when outside / gross gives the factor
    // passed in: 210 / 2100 = 0.1, and after the later change 420 / 2100 = 0.2. With a factor of
    // 0.25 the same 210 and 2100 are refused, since something else must have set it. In the last
    // case the pair before the deletion would give exactly 0.1, yet none is expected.
    const struct {
        const char* why;
        std::vector<LogEntry> history;
        double factor;
        std::optional<FactorTotals> expected;
    } cases[] = {
        { "set at creation", { created, recalc }, 0.1, first },
        { "one total changed since: the other comes from the older entry",
            { created, recalc, entry(LogAction::FactorChanged, { outsideLater }) }, 0.2, FactorTotals { 2100, 420 } },
        { "imported by a group settlement", { entry(LogAction::ImportedBySettlement, { gross, outside }) }, 0.1,
            first },
        { "factor set since by a road that did not record them", { created, entry(LogAction::FactorChanged, {}) }, 0.25,
            std::nullopt },
        { "an older record: nothing recorded", { recalc, recalc }, 0.1, std::nullopt },
        { "half a pair is no pair", { entry(LogAction::Created, { gross }) }, 0.1, std::nullopt },
        { "the totals of an earlier record of the same code are not this one's",
            { created, entry(LogAction::Deleted, {}),
                entry(LogAction::Created, { { FactorOutsideField(), "", "0" } }) },
            0.1, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(RecordedFactorTotals(c.history, c.factor), c.expected);
    }
}

TEST(FactorTotals, OnlyTotalsThatGiveTheFactorAreLoggedAndOnlyThoseThatChanged)
{
    // 600 / 3000 = 0.2, so the pair is refused for a factor of 0.25 and logged for 0.2.
    const std::optional<FactorTotals> entered = FactorTotals { 3000, 600 };
    EXPECT_TRUE(FactorTotalsChanges(std::nullopt, entered, 0.25).empty());
    EXPECT_TRUE(FactorTotalsChanges(std::nullopt, std::nullopt, 0.2).empty());
    EXPECT_EQ(FactorTotalsChanges(std::nullopt, entered, 0.2),
        (std::vector<FieldChange> { { FactorGrossField(), "", "3,000.00" }, { FactorOutsideField(), "", "600.00" } }));
    // Gross stays at 3000, so the one change logged is outside earnings, from 300 to 600.
    EXPECT_EQ(FactorTotalsChanges(FactorTotals { 3000, 300 }, entered, 0.2),
        (std::vector<FieldChange> { { FactorOutsideField(), "300.00", "600.00" } }));
    // Totals typed that are no numbers give none.
    EXPECT_EQ(ReadFactorTotals(QStringLiteral("3,000.50"), QStringLiteral(" 600 ")), (FactorTotals { 3000.5, 600 }));
    EXPECT_FALSE(ReadFactorTotals(QStringLiteral("3000"), QStringLiteral("600x")));
    EXPECT_FALSE(ReadFactorTotals(QString(), QStringLiteral("600")));
}

TEST(FactorTotals, EveryRoadThatSetsTheFactorRecordsItsTotalsAndTheStatementShowsTheLatest)
{
    TestDb t(ratesEightSeven());
    const QString db = t.path();
    // 210 / 2100 gives the factor 0.10 that the statement is expected to show.
    computed::Run r = computed::compute(db,
        R"({"ssn": "123-45-6789", "first": "Pat", "last": "Doe", "daysPerPayPeriod": "14", "payDateLag": "6",
        "firstPeriodStart": "12/21/1997", "lastPeriodStart": "01/04/1998", "interestStopDate": "03/31/1998",
        "outsideEarnings": {"totalGrossBackPayOwed": "2100", "totalOutsideEarnings": "210"},
        "periods": [{"A": "1000", "B": "1500"}, {"A": "1000", "B": "1600"}]})");
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    std::vector<LogEntry> h = RecordHistory(t.db(), kSsn, kCode);
    // Guards the call to front() below, which is undefined on an empty vector.
    ASSERT_FALSE(h.empty());
    EXPECT_EQ(totalsChanges(h.front()),
        (std::vector<FieldChange> { { FactorGrossField(), "", "2,100.00" }, { FactorOutsideField(), "", "210.00" } }));
    EXPECT_EQ(statementFactorLine(db, kSsn).toStdString(),
        "Outside earnings factor: 0.10 (total gross back pay owed 2,100.00, total outside earnings 210.00).");

    // The gross total is typed with a thousands separator and must still read as 3000, giving 600
    // / 3000 = 0.20.
    r = computed::cli({ "--db", db, "factor", kSsn, kCode, "3,000", "600" });
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    h = RecordHistory(t.db(), kSsn, kCode);
    // Looked up by action because the command also recalculates, so its factor entry is not the
    // last one in the history. Entries hold the action as text, hence LogActionText.
    const auto changed = std::find_if(
        h.begin(), h.end(), [](const LogEntry& e) { return e.action == LogActionText(LogAction::FactorChanged); });
    ASSERT_NE(changed, h.end());
    EXPECT_EQ(totalsChanges(*changed),
        (std::vector<FieldChange> {
            { FactorGrossField(), "2,100.00", "3,000.00" }, { FactorOutsideField(), "210.00", "600.00" } }));
    EXPECT_EQ(statementFactorLine(db, kSsn).toStdString(),
        "Outside earnings factor: 0.20 (total gross back pay owed 3,000.00, total outside earnings 600.00).");

    // A group settlement's record carries the totals of its file's columns.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("settlement.csv"));
    {
        // The inner scope closes the file, which flushes it to disk before the batch command reads
        // it.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The gross total is quoted because it contains a comma. 300.1 / 1200.5 = 0.249979175 to
        // nine places, a factor that does not come out even.
        f.write("SSN,First,Middle,Last,Agency,Notes,DaysPerPayPeriod,PayDateLag,FirstPeriodStart,LastPeriodStart,"
                "InterestStopDate,TotalGrossBackPayOwed,TotalOutsideEarnings,PayPeriod,A,B\n"
                "987-65-4321,Ann,,Lee,,,14,6,12/21/1997,12/21/1997,03/31/1998,\"1,200.50\",300.1,1,0,500\n");
    }
    r = computed::cli({ "--db", db, "batch", file });
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString ann = QStringLiteral("987-65-4321");
    h = RecordHistory(t.db(), ann, kCode);
    // The import leaves a single entry, so the totals must be in that one.
    ASSERT_EQ(h.size(), 1u);
    EXPECT_EQ(totalsChanges(h.front()),
        (std::vector<FieldChange> { { FactorGrossField(), "", "1,200.50" }, { FactorOutsideField(), "", "300.10" } }));
    EXPECT_EQ(statementFactorLine(db, ann).toStdString(),
        "Outside earnings factor: 0.249979175 (total gross back pay owed 1,200.50, total outside earnings 300.10).");

    // A record whose history holds no totals (made before they were
    // recorded) shows the factor and says so; no figures are made up.
    t.db().exec(QStringLiteral("DELETE FROM [Computation Log]"));
    // The factor still reads 0.20 with the log empty, so it comes from the record and not from the
    // history.
    EXPECT_EQ(statementFactorLine(db, kSsn).toStdString(),
        "Outside earnings factor: 0.20; the two totals it was worked out from (total gross back pay owed and total "
        "outside earnings) were not recorded for this record.");
}

} // namespace
