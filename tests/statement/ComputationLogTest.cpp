// The log of computations: the table reaches older database files when they
// are opened, entries come back as written, and a record's history outlives
// the record.
#include "statement/ComputationLog.h"
#include "app/Clock.h"
#include "ui/UiRecordHistory.h"
#include "support/HangGuard.h"
#include "support/TestDb.h"
#include "store/RateRows.h"

#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

// The shipped schema as it was before the log table: every statement that
// names [Computation Log] left out.
QString olderSchema()
{
    // The cut is purely textual: the shipped schema is split at every semicolon, so one inside a
    // string literal or a trigger body would break a statement in two. A CREATE INDEX on the log
    // goes as well, since it has to name the table.
    QStringList kept;
    for (const QString& stmt : Database::shippedSchema().split(QLatin1Char(';')))
        if (!stmt.contains(QStringLiteral("[Computation Log]")))
            kept << stmt;
    return kept.join(QLatin1Char(';'));
}

// Asks SQLite's own catalogue, so it works on SQLite files only. The names come back sorted, which
// lets a test compare the whole list and notice a table too many as well as one missing.
QStringList tables(Database& db)
{
    QStringList t;
    for (const QVariantList& r :
        db.rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")))
        t << r[0].toString();
    return t;
}

TEST(ComputationLog, AnOlderFileGainsTheLogTableOnOpenAndKeepsItsRecords)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.mdb"));
    // Two rates go in with the older schema; the check of LoadRateTable further down expects both
    // to be there after the upgrade.
    Database::createFile(path, olderSchema(), ratesEightSeven());
    {
        // Written by hand so that nothing but the raw file is involved.
        QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("older"));
        raw.setDatabaseName(path);
        ASSERT_TRUE(raw.open());
        QSqlQuery q(raw);
        // Proves the starting point. If the log table were already in the file, the check after
        // opening would pass without any upgrade having happened.
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'Computation Log'")));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), 0);
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO [Back Pay] ([SSN],[SSNId],[Pay Period],[Total Owed]) "
                                          "VALUES ('123-45-6789','A',1,501.25)")));
        // Ends the query so that it holds nothing open when the connection closes on the next
        // line.
        q.finish();
        raw.close();
    }
    // Has to come after the inner block: Qt wants no QSqlDatabase or QSqlQuery of a connection
    // left alive when the connection is removed, and `raw` and `q` end with that block.
    QSqlDatabase::removeDatabase(QStringLiteral("older"));

    // The step under test: nothing but this constructor runs between the hand-made file and the
    // check for the new table.
    Database db(path);
    EXPECT_TRUE(tables(db).contains(QStringLiteral("Computation Log"))) << tables(db).join(',').toStdString();
    const auto kept = db.rows(QStringLiteral("SELECT [SSN],[SSNId],[Total Owed] FROM [Back Pay]"));
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0][2].toDouble(), 501.25);
    EXPECT_EQ(LoadRateTable(db).size(), 2u);
    // SQLite also lists here the index it makes by itself for a UNIQUE constraint, so adding such
    // a constraint to the log table would change the count of one expected below.
    const auto index = db.rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ?"),
        { QStringLiteral("Computation Log") });
    EXPECT_EQ(index.size(), 1u);
    // That the table exists is not enough: an entry written and read back shows that its columns
    // fit the code too.
    AppendLogEntry(db, MakeLogEntry(LogAction::Recalculated, QStringLiteral("123-45-6789"), QStringLiteral("A")));
    EXPECT_EQ(RecordHistory(db, QStringLiteral("123-45-6789"), QStringLiteral("A")).size(), 1u);
}

TEST(ComputationLog, AFileOfAnotherProgramIsLeftAlone)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("other.db"));
    {
        QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        raw.setDatabaseName(path);
        ASSERT_TRUE(raw.open());
        QSqlQuery q(raw);
        // A table this program does not know, and none that it does: opening such a file must not
        // add the log to it.
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE notes (body TEXT)")));
        raw.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
    Database db(path);
    // The complete list is compared, so any table added on opening fails the test, not just the
    // log.
    EXPECT_EQ(tables(db), QStringList({ "notes" }));
}

// Gives each test its own database. A test that depends on the time pins the clock itself; the
// fixture only undoes it.
class Log : public ::testing::Test
{
protected:
    // The clock is shared by the whole process. googletest calls this even when an ASSERT ended
    // the test early, so a pinned time does not reach the next test.
    void TearDown() override { Clock::setNow(QDateTime()); }
    TestDb t { ratesEightSeven() };
    const QString ssn = QStringLiteral("123-45-6789");
};

TEST_F(Log, EntriesComeBackAsWrittenInOrderPerRecord)
{
    // The 250 ms are there on purpose: the entry's time is compared in full below, so a log that
    // kept whole seconds would fail.
    Clock::setNow(QDateTime(QDate(2024, 5, 17), QTime(9, 30, 15, 250), Qt::UTC));
    LogEntry a = MakeLogEntry(LogAction::Created, ssn, QStringLiteral("A"));
    a.totalOwedAfter = 1001.92;
    a.ratesFingerprint = RatesFingerprint(LoadRateTable(t.db()));
    a.changes = { { QStringLiteral("Pay Periods"), QString(), QStringLiteral("2") } };
    a.user = QStringLiteral("jdoe");
    const LogEntry storedA = AppendLogEntry(t.db(), a);
    // Placed between two entries of A. One counter shared by all records would number A's entries
    // 1, 3, 4 instead of 1, 2, 3.
    AppendLogEntry(t.db(), MakeLogEntry(LogAction::Created, ssn, QStringLiteral("B")));
    LogEntry s = MakeLogEntry(LogAction::StopDateChanged, ssn, QStringLiteral("A"));
    // Apostrophe, double quotes, comma and an empty new value in one list: the characters most
    // likely to be damaged when the changes are packed into storage and unpacked again.
    s.changes = { { QStringLiteral("Day Back Pay Stops"), QStringLiteral("03/31/1999"), QStringLiteral("06/30/1999") },
        { QStringLiteral("Note"), QStringLiteral("it's \"quoted\", too"), QString() } };
    s.totalOwedBefore = 1001.92;
    // More decimals than cents, so that the exact comparison below catches a total rounded on its
    // way into the log. Only the text form may round it, to 1,003.07.
    s.totalOwedAfter = 1003.072867;
    AppendLogEntry(t.db(), s);
    AppendLogEntry(t.db(), MakeLogEntry(LogAction::Deleted, ssn, QStringLiteral("A")));

    const std::vector<LogEntry> h = RecordHistory(t.db(), ssn, QStringLiteral("A"));
    ASSERT_EQ(h.size(), 3u);
    EXPECT_EQ(storedA.entry, 1);
    EXPECT_EQ(h[0].entry, 1);
    EXPECT_EQ(h[1].entry, 2); // numbered within the record: B's entry does not count
    EXPECT_EQ(h[2].entry, 3);
    EXPECT_EQ(h[0].action.toStdString(), "created");
    EXPECT_EQ(h[0].when, QDateTime(QDate(2024, 5, 17), QTime(9, 30, 15, 250), Qt::UTC));
    EXPECT_EQ(h[0].user.toStdString(), "jdoe");
    EXPECT_EQ(h[0].version.toStdString(), QUILLMARK_VERSION);
    // An entry without a total before must come back with none, not with 0, which would read as a
    // real amount.
    EXPECT_FALSE(h[0].totalOwedBefore.has_value());
    EXPECT_EQ(h[0].totalOwedAfter, std::optional<double>(1001.92));
    EXPECT_EQ(h[0].ratesFingerprint, a.ratesFingerprint);
    EXPECT_EQ(h[0].changes, a.changes);
    EXPECT_EQ(h[1].action.toStdString(), "stop date changed");
    EXPECT_EQ(h[1].changes, s.changes);
    EXPECT_EQ(h[1].totalOwedAfter, std::optional<double>(1003.072867));
    // The test sets no user on this entry, so the name must have been filled in on the way to the
    // log.
    EXPECT_FALSE(h[1].user.isEmpty());
    EXPECT_EQ(h[2].action.toStdString(), "deleted");

    // The statement cites the last entry that computed the figures.
    const auto last = LastComputationEntry(t.db(), ssn, QStringLiteral("A"));
    ASSERT_TRUE(last.has_value());
    // Entry 3 is newer, but a deletion computes no figures, so the search passes over it to the
    // stop date change.
    EXPECT_EQ(last->entry, 2);
    EXPECT_FALSE(LastComputationEntry(t.db(), ssn, QStringLiteral("C")).has_value());

    const QString line = LogEntryText(h[1]);
    // The text form stops at the minute: the stored 09:30:15.250 shows as 09:30.
    EXPECT_TRUE(line.startsWith(QStringLiteral("2024-05-17 09:30 UTC  "))) << line.toStdString();
    EXPECT_TRUE(line.contains(QStringLiteral("stop date changed  Total Owed 1,001.92 -> 1,003.07")))
        << line.toStdString();
    EXPECT_TRUE(line.contains(QStringLiteral("Day Back Pay Stops: 03/31/1999 -> 06/30/1999"))) << line.toStdString();
}

TEST_F(Log, AnActionsEntryTakesTotalOwedAfterFromTheRecordAsLeft)
{
    // A record without rows has no total, which is kept apart from a total of zero.
    EXPECT_FALSE(StoredTotalOwed(t.db(), ssn, QStringLiteral("A")).has_value());
    // Period 2 is inserted before period 1. Taking the row inserted last would give 1 x 100.25 =
    // 100.25; taking the highest pay period gives 2 x 100.25 = 200.50, the value expected below.
    for (int p : { 2, 1 })
        t.db().exec(QStringLiteral("INSERT INTO [Back Pay] ([SSN],[SSNId],[Pay Period],[Total Owed]) VALUES (?,?,?,?)"),
            { ssn, QStringLiteral("A"), p, p * 100.25 });
    const RateTable rates = LoadRateTable(t.db());
    // The total before (150.0) is handed in by the caller, because by now the rows hold only the
    // state after the action; the total after is read from those rows.
    const LogEntry e = LogRecordAction(t.db(), LogAction::Recalculated, ssn, QStringLiteral("A"), 150.0,
        { { QStringLiteral("Day Back Pay Stops"), QStringLiteral("03/31/1999"), QStringLiteral("06/30/1999") } },
        &rates);
    EXPECT_EQ(e.totalOwedAfter, std::optional<double>(200.5)); // the last period's row
    EXPECT_EQ(e.ratesFingerprint, RatesFingerprint(rates));
    // Record B has no rows and no rate table is passed, as after a delete, so both the total after
    // and the fingerprint stay empty.
    const LogEntry d = LogRecordAction(t.db(), LogAction::Deleted, ssn, QStringLiteral("B"), std::nullopt, {}, nullptr);
    EXPECT_FALSE(d.totalOwedAfter.has_value());
    EXPECT_TRUE(d.ratesFingerprint.isEmpty());
    ASSERT_EQ(RecordHistory(t.db(), ssn, QStringLiteral("A")).size(), 1u);
    EXPECT_EQ(RecordHistory(t.db(), ssn, QStringLiteral("A"))[0].totalOwedBefore, std::optional<double>(150.0));
}

TEST_F(Log, AnEntryIsPartOfTheActionsTransaction)
{
    {
        // Leaving the block without a commit rolls back. This holds only while AppendLogEntry
        // writes through the same connection and does not commit by itself.
        Transaction tx(t.db());
        AppendLogEntry(t.db(), MakeLogEntry(LogAction::Recalculated, ssn, QStringLiteral("A")));
        // No commit: the action failed, and its entry goes with it.
    }
    EXPECT_TRUE(RecordHistory(t.db(), ssn, QStringLiteral("A")).empty());
}

TEST(RatesFingerprint, ChangesWithEveryPartOfTheTable)
{
    const RateTable base = { { QDate(1998, 1, 1), false, 8 }, { QDate(1998, 4, 1), false, 7 } };
    // Each copy differs from the base in one part only, so a failure below points to the part the
    // fingerprint leaves out.
    RateTable otherRate = base, otherFlag = base, otherDate = base, shorter = base;
    otherRate[1].annualRate = 7.5;
    otherFlag[1].leapYear = true;
    otherDate[1].effectiveDate = QDate(1998, 4, 2);
    shorter.pop_back();
    const QString f = RatesFingerprint(base);
    EXPECT_EQ(f.size(), 64);
    // A separate copy with equal contents must give the same text, since fingerprints are stored
    // and compared with ones computed later.
    EXPECT_EQ(RatesFingerprint(RateTable(base)), f);
    for (const RateTable* r : { &otherRate, &otherFlag, &otherDate, &shorter })
        EXPECT_NE(RatesFingerprint(*r), f);
}

TEST(CliHistory, ListsTheRecordsEntriesAndRefusesARecordWithout)
{
    TestDb t(ratesEightSeven());
    for (LogAction a : { LogAction::Created, LogAction::FactorChanged })
        AppendLogEntry(t.db(), MakeLogEntry(a, QStringLiteral("123-45-6789"), QStringLiteral("A")));
    QProcess p;
    // The number is typed without dashes and the id in lower case, yet the entries are stored
    // under 123-45-6789 and A: the command has to normalise both before it looks them up.
    p.start(QStringLiteral(QM_CLI_PATH),
        { QStringLiteral("--db"), t.path(), QStringLiteral("history"), QStringLiteral("123456789"),
            QStringLiteral("a") });
    ASSERT_TRUE(finished(p));
    // Without trimmed() the newline at the end would add an empty last element and the count of
    // two would not hold.
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(QLatin1Char('\n'));
    EXPECT_EQ(p.exitCode(), 0);
    ASSERT_EQ(lines.size(), 2) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("  created"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].contains(QStringLiteral("  factor changed"))) << lines[1].toStdString();

    // The same QProcess may be started again because the first run has finished; the exit code and
    // output read below belong to the second run.
    p.start(QStringLiteral(QM_CLI_PATH),
        { QStringLiteral("--db"), t.path(), QStringLiteral("history"), QStringLiteral("123-45-6789"),
            QStringLiteral("B") });
    ASSERT_TRUE(finished(p));
    EXPECT_EQ(p.exitCode(), 2);
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError()).contains(QStringLiteral("no history")));
}

TEST_F(Log, TheHistoryWindowListsTheEntriesOldestFirst)
{
    Clock::setNow(QDateTime(QDate(2024, 5, 17), QTime(9, 30), Qt::UTC));
    LogEntry a = MakeLogEntry(LogAction::FactorChanged, ssn, QStringLiteral("A"));
    a.changes = { { QStringLiteral("Pay Factor"), QStringLiteral("1"), QStringLiteral("0.75") } };
    a.totalOwedBefore = 1000;
    a.totalOwedAfter = 750.5;
    // Computed with the rate table of today, then with one since replaced.
    const RateTable today = LoadRateTable(t.db());
    // today.back() is called further down, which is undefined on an empty table, so the test must
    // stop here in that case.
    ASSERT_FALSE(today.empty());
    a.ratesFingerprint = RatesFingerprint(today);
    LogEntry older = MakeLogEntry(LogAction::Recalculated, ssn, QStringLiteral("A"));
    // Matches no current table. Only the first 16 of its 32 characters appear in the window's
    // text.
    older.ratesFingerprint = QStringLiteral("0123456789abcdef0123456789abcdef");
    AppendLogEntry(t.db(), MakeLogEntry(LogAction::Created, ssn, QStringLiteral("A")));
    AppendLogEntry(t.db(), a);
    AppendLogEntry(t.db(), older);
    std::unique_ptr<QDialog> w(MakeRecordHistoryWindow(nullptr, t.path(), ssn, QStringLiteral("A")));
    EXPECT_EQ(w->windowTitle().toStdString(), "History of 123-45-6789 A");
    auto* table = w->findChild<QTableWidget*>(QStringLiteral("historyTable"));
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rowCount(), 3);
    EXPECT_EQ(table->item(0, 3)->text().toStdString(), "created");
    EXPECT_EQ(table->item(1, 0)->text().toStdString(), "2024-05-17 09:30 UTC");
    EXPECT_EQ(table->item(1, 3)->text().toStdString(), "factor changed");
    EXPECT_EQ(table->item(1, 4)->text().toStdString(), "1,000.00");
    EXPECT_EQ(table->item(1, 5)->text().toStdString(), "750.50");
    EXPECT_EQ(table->item(1, 7)->text().toStdString(), "Pay Factor: 1 -> 0.75");
    // The rates in words; an entry that computed nothing names none.
    EXPECT_EQ(table->item(0, 6)->text(), QString());
    // The expected words are built from the loaded table, so other rates in the fixture would not
    // break this line.
    EXPECT_EQ(table->item(1, 6)->text(),
        QStringLiteral("%1 quarters, through %2").arg(today.size()).arg(today.back().effectiveDate.toString("MM/dd/yyyy")));
    EXPECT_EQ(table->item(2, 6)->text().toStdString(), "an earlier rate table (0123456789abcdef)");
    // A row in full: in every cell's description and tool tip, and in the
    // pane below the table when the row is the current one.
    const QString full = table->item(1, 0)->data(Qt::AccessibleDescriptionRole).toString();
    EXPECT_TRUE(full.contains(QStringLiteral("Action: factor changed\n"))) << full.toStdString();
    EXPECT_TRUE(full.endsWith(QStringLiteral("Changes:\n  Pay Factor: 1 -> 0.75"))) << full.toStdString();
    EXPECT_EQ(table->item(1, 7)->toolTip(), full);
    auto* detail = w->findChild<QPlainTextEdit*>(QStringLiteral("txtDetail"));
    ASSERT_NE(detail, nullptr);
    EXPECT_TRUE(detail->toPlainText().contains(QStringLiteral("an earlier rate table"))); // the last row at first
    // Changing the current cell must refill the pane at once, through the table's signals; the
    // window is never shown and no event loop runs here.
    table->setCurrentCell(1, 3);
    EXPECT_EQ(detail->toPlainText(), full);
    EXPECT_TRUE(detail->isReadOnly());
    // Read-only text must still be reachable with the Tab key, or the details could not be read
    // from the keyboard.
    EXPECT_NE(detail->focusPolicy() & Qt::TabFocus, 0);
    EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("lblNoHistory")), nullptr);

    // A record without history still gets a window, with a label that says so instead of an error.
    std::unique_ptr<QDialog> none(MakeRecordHistoryWindow(nullptr, t.path(), ssn, QStringLiteral("Q")));
    auto* label = none->findChild<QLabel*>(QStringLiteral("lblNoHistory"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text().toStdString(), "No change of this record has been logged.");
}

} // namespace
