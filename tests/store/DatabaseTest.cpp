// The database: opening, creating, parameters, transactions and the write
// hook, on an SQLite file and (where both engines share the behaviour) on the
// test run's PostgreSQL server.

#include "store/Database.h"
#include "support/TestDb.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <cstring>
#include <gtest/gtest.h>

namespace
{

void insertRate(Database& db, const QString& iso, double rate)
{
    db.exec(QStringLiteral("INSERT INTO [Interest Rate] ([Effective Date],[Leap Year],[Interest Rate]) VALUES (?,?,?)"),
        { iso, 0, rate });
}

// Installs a write hook for the length of a test and removes it afterwards.
struct HookGuard {
    explicit HookGuard(std::function<void(const QString&)> f) { Database::writeHook() = std::move(f); }
    ~HookGuard() { Database::writeHook() = nullptr; }
};

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class DatabaseEngines : public EngineTest
{
};

} // namespace

QM_ON_BOTH_ENGINES(DatabaseEngines);

TEST_P(DatabaseEngines, OpensAnExistingDatabase)
{
    TestDb t(ratesEightSeven(), engine());
    Database db(t.path());
    auto r = db.rows(QStringLiteral("SELECT [Effective Date],[Interest Rate] FROM [Interest Rate] ORDER BY 1"));
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0][0].toString(), QStringLiteral("1998-01-01"));
    EXPECT_EQ(r[1][1].toDouble(), 7.0);
}

TEST(DatabaseOpen, MissingFileIsAnErrorAndIsNotCreated)
{
    QTemporaryDir dir;
    const QString paths[]
        = { dir.filePath(QStringLiteral("kest.mdb")), dir.filePath(QStringLiteral("no-such-folder/kest.mdb")) };
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        try {
            Database db(path);
            ADD_FAILURE() << "opened a missing file";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.msg.contains(QStringLiteral("unable to open database file"))) << e.msg.toStdString();
        }
        EXPECT_FALSE(QFile::exists(path));
    }
}

TEST(DatabaseOpen, NonDatabaseFileIsAnErrorAndIsLeftAlone)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kest.mdb"));
    const QByteArray text = QByteArray("Standard Jet DB? No, just a text file that is long enough.\n").repeated(40);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    try {
        Database db(path);
        ADD_FAILURE() << "opened a file that is not a database";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.msg.contains(QStringLiteral("file is not a database"))) << e.msg.toStdString();
    }
    EXPECT_EQ(readAll(path), text);
    // A failed open leaves nothing behind that would stop a later good open.
    QFile::remove(path);
    Database::createFile(path, Database::shippedSchema(), ratesEightSeven());
    Database db(path);
    EXPECT_EQ(db.rows(QStringLiteral("SELECT count(*) FROM [Interest Rate]"))[0][0].toInt(), 2);
}

TEST(DatabaseCreate, RefusesAnExistingFile)
{
    TestDb t(ratesEightSeven());
    const QByteArray before = readAll(t.path());
    EXPECT_THROW(Database::createFile(t.path(), Database::shippedSchema(), QString()), DbError);
    EXPECT_EQ(readAll(t.path()), before);
}

TEST(DatabaseCreate, BadInputLeavesNoFile)
{
    const struct {
        const char* why;
        QString schema;
        QString rates;
    } cases[] = {
        { "date not month/day/year", Database::shippedSchema(), QStringLiteral("1998-01-01,0,8\n") },
        { "no such day", Database::shippedSchema(), QStringLiteral("02/30/1998,0,8\n") },
        { "rate not a number", Database::shippedSchema(), QStringLiteral("01/01/1998,0,eight\n") },
        { "leap flag not 0 or 1", Database::shippedSchema(), QStringLiteral("01/01/1998,2,8\n") },
        { "too few fields", Database::shippedSchema(), QStringLiteral("01/01/1998,8\n") },
        { "bad line after good ones", Database::shippedSchema(), ratesEightSeven() + QStringLiteral("junk\n") },
        { "schema rejected", QStringLiteral("CREATE TABLE ("), ratesEightSeven() },
        { "schema without the rate table", QStringLiteral("CREATE TABLE x (a);"), ratesEightSeven() },
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kest.mdb"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_THROW(Database::createFile(path, c.schema, c.rates), DbError);
        EXPECT_FALSE(QFile::exists(path));
        EXPECT_FALSE(QFile::exists(path + QStringLiteral(".part")));
    }
}

TEST_P(DatabaseEngines, LoadsTheRatesWithOrWithoutHeader)
{
    TestDb t(
        QStringLiteral("Effective Date,Leap Year,Interest Rate\r\n04/01/1998,0,7\r\n1/1/1988,1,10\r\n\r\n"), engine());
    Database& db = t.db();
    auto r = db.rows(QStringLiteral("SELECT [Effective Date],[Leap Year],[Interest Rate] FROM [Interest Rate] "
                                    "ORDER BY [Effective Date]"));
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0][0].toString(), QStringLiteral("1988-01-01"));
    EXPECT_EQ(r[0][1].toInt(), 1);
    EXPECT_EQ(r[0][2].toDouble(), 10.0);
    EXPECT_EQ(r[1][0].toString(), QStringLiteral("1998-04-01"));
    // The shipped database carries the shipped rates.
    auto shipped = db.rows(QStringLiteral("SELECT count(*) FROM [Back Pay]"));
    EXPECT_EQ(shipped[0][0].toInt(), 0);
}

// Every text column of the three tables carries an apostrophe through a
// statement and back, both as a stored value and as a selection value.
TEST_P(DatabaseEngines, ApostrophesInEveryTextColumn)
{
    TestDb t(QString(), engine());
    Database& db = t.db();
    // SQLite keeps dates as text; the server has a type of its own for them.
    const QString columnTypes = onServer()
        ? QStringLiteral("SELECT column_name, data_type FROM information_schema.columns "
                         "WHERE table_name = ? ORDER BY ordinal_position")
        : QStringLiteral("SELECT name, type FROM pragma_table_info(?)");
    const QString tables[] = { QStringLiteral("Back Pay"), QStringLiteral("Interest Rate"), QStringLiteral("Report") };
    const QString value = QStringLiteral("O'Brien, Mary ''Kate'' ; DROP TABLE [Report]; --'");
    int columnsChecked = 0;
    for (const QString& table : tables) {
        SCOPED_TRACE(table.toStdString());
        QStringList textCols;
        for (const auto& col : db.rows(columnTypes, { table }))
            if (col[1].toString().compare(QStringLiteral("TEXT"), Qt::CaseInsensitive) == 0)
                textCols << col[0].toString();
        if (onServer() && table == QLatin1String("Interest Rate")) {
            EXPECT_TRUE(textCols.isEmpty());
            continue;
        }
        ASSERT_FALSE(textCols.isEmpty());
        QStringList names, marks;
        QVariantList params;
        for (const QString& c : textCols) {
            names << QLatin1Char('[') + c + QLatin1Char(']');
            marks << QStringLiteral("?");
            params << value;
        }
        EXPECT_EQ(db.exec(QStringLiteral("INSERT INTO [") + table + QStringLiteral("] (") + names.join(QLatin1Char(','))
                          + QStringLiteral(") VALUES (") + marks.join(QLatin1Char(',')) + QLatin1Char(')'),
                      params),
            1);
        for (const QString& c : textCols) {
            SCOPED_TRACE(c.toStdString());
            auto r = db.rows(QStringLiteral("SELECT [") + c + QStringLiteral("] FROM [") + table
                    + QStringLiteral("] WHERE [") + c + QStringLiteral("] = ?"),
                { value });
            ASSERT_EQ(r.size(), 1u);
            EXPECT_EQ(r[0][0].toString(), value);
            ++columnsChecked;
        }
        EXPECT_EQ(db.exec(QStringLiteral("UPDATE [") + table + QStringLiteral("] SET [") + textCols[0]
                          + QStringLiteral("] = ? WHERE [") + textCols[0] + QStringLiteral("] = ?"),
                      { QStringLiteral("O'Neil"), value }),
            1);
        EXPECT_EQ(db.exec(QStringLiteral("DELETE FROM [") + table + QStringLiteral("] WHERE [") + textCols[0]
                          + QStringLiteral("] = ?"),
                      { QStringLiteral("O'Neil") }),
            1);
    }
    // SSN, LastFirstName, MName, Agency, Note, SSNId, and on SQLite the dates
    // Starts, Ends, Pay Date, Day Back Pay Stops; Effective Date; the same
    // six and four of Report.
    EXPECT_EQ(columnsChecked, onServer() ? 6 + 0 + 6 : 10 + 1 + 10);
    EXPECT_EQ(t.count(QStringLiteral("Report")), 0);
}

TEST_P(DatabaseEngines, ExceptionMidwayLeavesNoTrace)
{
    TestDb t(QString(), engine());
    Database& db = t.db();
    try {
        Transaction tr(db);
        insertRate(db, QStringLiteral("1998-01-01"), 8);
        insertRate(db, QStringLiteral("1998-04-01"), 7);
        db.exec(QStringLiteral("UPDATE [Interest Rate] SET [Interest Rate] = 9"));
        db.exec(QStringLiteral("DELETE FROM [Interest Rate] WHERE [Interest Rate] = 9 AND [Effective Date] = ?"),
            { QStringLiteral("1998-04-01") });
        EXPECT_EQ(t.count(QStringLiteral("Interest Rate")), 1); // visible inside the action
        EXPECT_EQ(t.committedCount(QStringLiteral("Interest Rate")), 0); // not yet in the file
        throw std::runtime_error("fails in the middle");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(t.count(QStringLiteral("Interest Rate")), 0);
    EXPECT_EQ(t.committedCount(QStringLiteral("Interest Rate")), 0);

    // The connection goes on working, and a committed action reaches the file.
    {
        Transaction tr(db);
        insertRate(db, QStringLiteral("1998-01-01"), 8);
        tr.commit();
    }
    EXPECT_EQ(t.committedCount(QStringLiteral("Interest Rate")), 1);
}

TEST_P(DatabaseEngines, WritesOutsideATransactionAreKept)
{
    TestDb t(QString(), engine());
    insertRate(t.db(), QStringLiteral("1998-01-01"), 8);
    EXPECT_EQ(t.committedCount(QStringLiteral("Interest Rate")), 1);
}

TEST_P(DatabaseEngines, NestedActionsCommitOrRollBackAsOne)
{
    enum Inner { InnerCommits, InnerRollsBack };
    enum Outer { OuterCommits, OuterRollsBack };
    const struct {
        Inner inner;
        Outer outer;
        bool commitThrows;
        int rowsAfter;
    } cases[] = {
        { InnerCommits, OuterCommits, false, 2 },
        { InnerCommits, OuterRollsBack, false, 0 },
        { InnerRollsBack, OuterCommits, true, 0 },
        { InnerRollsBack, OuterRollsBack, false, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "inner " << (c.inner == InnerCommits ? "commits" : "rolls back")
                                          << ", outer " << (c.outer == OuterCommits ? "commits" : "rolls back"));
        TestDb t(QString(), engine());
        // The inner action works through a second handle on the same file, as a
        // routine that opens the database itself would.
        Database& outerDb = t.db();
        {
            Transaction outer(outerDb);
            insertRate(outerDb, QStringLiteral("1998-01-01"), 8);
            {
                Database innerDb(t.path());
                Transaction inner(innerDb);
                EXPECT_TRUE(innerDb.inTransaction());
                insertRate(innerDb, QStringLiteral("1998-04-01"), 7);
                if (c.inner == InnerCommits)
                    inner.commit();
            }
            EXPECT_TRUE(outerDb.inTransaction());
            EXPECT_EQ(t.committedCount(QStringLiteral("Interest Rate")), 0);
            if (c.outer == OuterCommits) {
                if (c.commitThrows)
                    EXPECT_THROW(outer.commit(), DbError);
                else
                    EXPECT_NO_THROW(outer.commit());
            }
        }
        EXPECT_FALSE(outerDb.inTransaction());
        EXPECT_EQ(t.committedCount(QStringLiteral("Interest Rate")), c.rowsAfter);
        EXPECT_EQ(t.count(QStringLiteral("Interest Rate")), c.rowsAfter);
    }
}

TEST_P(DatabaseEngines, InjectedWriteFailureRollsTheActionBack)
{
    TestDb t(QString(), engine());
    Database& db = t.db();
    int writes = 0;
    QStringList seen;
    HookGuard hook([&](const QString& sql) {
        seen << sql;
        if (++writes == 3)
            throw DbError(QStringLiteral("disk I/O error"));
    });
    try {
        Transaction tr(db);
        insertRate(db, QStringLiteral("1998-01-01"), 8);
        EXPECT_EQ(db.rows(QStringLiteral("SELECT count(*) FROM [Interest Rate]"))[0][0].toInt(), 1);
        insertRate(db, QStringLiteral("1998-04-01"), 7);
        insertRate(db, QStringLiteral("1998-07-01"), 7);
        ADD_FAILURE() << "the third write was not stopped";
        tr.commit();
    } catch (const DbError& e) {
        EXPECT_EQ(e.msg, QStringLiteral("disk I/O error"));
    }
    EXPECT_EQ(writes, 3); // reads do not reach the hook
    EXPECT_EQ(seen.size(), 3);
    EXPECT_TRUE(seen.front().startsWith(QStringLiteral("INSERT")));
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(t.count(QStringLiteral("Interest Rate")), 0);
    EXPECT_EQ(t.committedCount(QStringLiteral("Interest Rate")), 0);
}

TEST_P(DatabaseEngines, RejectedStatementCarriesTheEngineText)
{
    TestDb t(QString(), engine());
    const QString expected
        = onServer() ? QStringLiteral("relation \"No Such Table\" does not exist") : QStringLiteral("no such table");
    try {
        t.db().exec(QStringLiteral("INSERT INTO [No Such Table] (a) VALUES (?)"), { 1 });
        ADD_FAILURE() << "statement accepted";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.msg.contains(expected)) << e.msg.toStdString();
    }
    // The connection is still usable, also after a statement rejected inside
    // an action (the server refuses everything after it until the rollback).
    insertRate(t.db(), QStringLiteral("1998-01-01"), 8);
    try {
        Transaction tr(t.db());
        insertRate(t.db(), QStringLiteral("1998-04-01"), 7);
        t.db().exec(QStringLiteral("UPDATE [Interest Rate] SET [No Such Column] = ?"), { 1 });
        tr.commit();
        ADD_FAILURE() << "statement accepted";
    } catch (const DbError&) {
    }
    EXPECT_EQ(t.count(QStringLiteral("Interest Rate")), 1);
    insertRate(t.db(), QStringLiteral("1998-07-01"), 6);
    EXPECT_EQ(t.committedCount(QStringLiteral("Interest Rate")), 2);
}

TEST_P(DatabaseEngines, ReaderThatThrowsLeavesNoStatementRunning)
{
    TestDb t(ratesEightSeven(), engine());
    Database& db = t.db();
    EXPECT_THROW(db.forEach(QStringLiteral("SELECT [Effective Date] FROM [Interest Rate]"), {},
                     [](const QSqlQuery&) { throw DbError(QStringLiteral("stop")); }),
        DbError);
    // A statement left running would block VACUUM and any writer of another
    // connection on SQLite, and keep the server's connection busy.
    if (!onServer()) {
        EXPECT_NO_THROW(db.exec(QStringLiteral("VACUUM")));
    }
    insertRate(db, QStringLiteral("1999-01-01"), 6);
    EXPECT_EQ(db.rows(QStringLiteral("SELECT count(*) FROM [Interest Rate]"))[0][0].toInt(), 3);
}

// A writer that finds another session holding what it needs gets DbBusy (so
// that the action can be tried again), not a plain failure.
TEST_P(DatabaseEngines, AWriterHeldUpByAnotherSessionIsBusy)
{
    TestDb t(ratesEightSeven(), engine());
    Database first(t.path(), Database::Connection::Own);
    Database second(t.path(), Database::Connection::Own);
    Transaction holds(first);
    first.exec(QStringLiteral("UPDATE [Interest Rate] SET [Interest Rate] = 9"));
    try {
        if (onServer()) {
            Transaction waits(second);
            second.rows(QStringLiteral("SELECT 1 FROM [Interest Rate] FOR UPDATE NOWAIT"));
        } else {
            Transaction waits(second); // waits out the busy timeout
        }
        ADD_FAILURE() << "not held up";
    } catch (const DbBusy& e) {
        EXPECT_FALSE(e.msg.isEmpty());
    }
    holds.commit();
    Transaction now(second);
    second.exec(QStringLiteral("UPDATE [Interest Rate] SET [Interest Rate] = 6"));
    now.commit();
    EXPECT_EQ(t.committedCount(QStringLiteral("Interest Rate")), 2);
}

// Rows given in one go store exactly what the same rows store one statement
// at a time: texts with the characters that end a value or a row, accents
// and NULLs; doubles to their last bit, the smallest and largest among them,
// and a negative zero (stored as zero, as one statement stores it); whole
// numbers; dates; a flag given as true or false.
TEST_P(DatabaseEngines, InsertRowsStoresWhatExecStores)
{
    TestDb t(QString(), engine());
    const QString sql = QStringLiteral("INSERT INTO [Back Pay] ([SSN],[SSNId],[LastFirstName],[Pay Period],[Starts],"
                                       "[Tot Gross Paid],[Cum Int Owed],[Note],[Leap Yr]) VALUES (?,?,?,?,?,?,?,?,?)");
    const QString texts[] = { QStringLiteral("O'Brien, Seán"), QStringLiteral("tab\there"),
        QStringLiteral("line\nbreak\r\nend"), QStringLiteral("back\\slash \\N \\."), QStringLiteral("\\"),
        QStringLiteral("日本 – “quotes”"), QString(), QStringLiteral("") };
    const double numbers[] = { 0.1, 1.0 / 3, -0.0, 5e-324, 2.2250738585072014e-308, 1.7976931348623157e308,
        -123456789.98765432, 1e21, 0.30000000000000004 };
    std::vector<QVariantList> rows;
    for (int i = 0; i < 40; ++i) {
        const QString& text = texts[size_t(i) % std::size(texts)];
        rows.push_back({ QString(), QString(), text, qint64(i - 20),
            i % 5 == 0 ? QVariant() : QVariant(QDate(1999, 12, 31).addDays(i).toString(Qt::ISODate)),
            numbers[size_t(i) % std::size(numbers)], i % 3 == 0 ? QVariant() : QVariant(-numbers[size_t(i) % 4]),
            texts[size_t(i + 3) % std::size(texts)], i % 2 == 0 });
    }
    {
        Transaction tr(t.db());
        std::vector<QVariantList> one = rows, many = rows;
        for (QVariantList& r : one) {
            r[0] = QStringLiteral("111-11-1111");
            t.db().exec(sql, r);
        }
        for (QVariantList& r : many)
            r[0] = QStringLiteral("222-22-2222");
        t.db().insertRows(sql, many);
        tr.commit();
    }
    auto read = [&](const char* ssn) {
        return t.db().rows(
            QStringLiteral("SELECT [LastFirstName],[Pay Period],[Starts],[Tot Gross Paid],"
                           "[Cum Int Owed],[Note],[Leap Yr] FROM [Back Pay] WHERE [SSN]=? ORDER BY rowid"),
            { QString::fromLatin1(ssn) });
    };
    const auto a = read("111-11-1111");
    const auto b = read("222-22-2222");
    ASSERT_EQ(a.size(), rows.size());
    ASSERT_EQ(b.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        for (int c = 0; c < a[i].size(); ++c) {
            SCOPED_TRACE(testing::Message() << "row " << i << ", column " << c);
            EXPECT_EQ(a[i][c].isNull(), b[i][c].isNull());
            if (c == 3 || c == 4) {
                const double x = a[i][c].toDouble(), y = b[i][c].toDouble();
                EXPECT_EQ(std::memcmp(&x, &y, sizeof x), 0) << x << " " << y;
            } else {
                EXPECT_EQ(a[i][c].toString().toStdString(), b[i][c].toString().toStdString());
            }
        }
    }
    // The values themselves came back, not only the same ones both ways.
    EXPECT_EQ(b[1][0].toString(), QStringLiteral("tab\there"));
    EXPECT_EQ(b[5][0].toString(), QStringLiteral("日本 – “quotes”"));
    EXPECT_TRUE(b[6][0].isNull());
    EXPECT_EQ(b[7][0].toString(), QStringLiteral(""));
    EXPECT_FALSE(b[7][0].isNull());
    EXPECT_EQ(b[3][3].toDouble(), 5e-324);
}

// Rows sent to go in behind the program's back: a failure among them is
// told by whatever comes next, and undoes what it must.
TEST_P(DatabaseEngines, RowsGoingInBehindTellTheirFailureNext)
{
    TestDb t(QString(), engine());
    const QString sql
        = QStringLiteral("INSERT INTO [Interest Rate] ([Effective Date],[Leap Year],[Interest Rate]) VALUES (?,?,?)");
    const std::vector<QVariantList> good { { QStringLiteral("2001-01-01"), qint64(0), 7.0 },
        { QStringLiteral("2001-04-01"), qint64(0), 8.0 } };
    // A rate that is no number: SQLite keeps the text, the server refuses it.
    const std::vector<QVariantList> bad { { QStringLiteral("2002-01-01"), qint64(0), QStringLiteral("seven") } };
    const bool server = engine() == SqlEngine::PostgreSQL;

    // Stored when all goes well, by the commit that follows.
    {
        Transaction tr(t.db());
        t.db().insertRows(sql, good, Database::Wait::Behind);
        tr.commit();
    }
    EXPECT_EQ(t.committedCount(QStringLiteral("Interest Rate")), 2);

    if (!server)
        return;
    // The next statement tells the failure; the action is rolled back whole.
    {
        Transaction tr(t.db());
        insertRate(t.db(), QStringLiteral("2003-01-01"), 5.0);
        t.db().insertRows(sql, bad, Database::Wait::Behind);
        try {
            t.db().rows(QStringLiteral("SELECT count(*) FROM [Interest Rate]"));
            ADD_FAILURE() << "the failed rows went unnoticed";
        } catch (const DbError& e) {
            EXPECT_NE(e.msg.indexOf(QStringLiteral("seven")), -1) << e.msg.toStdString();
        }
        EXPECT_THROW(tr.commit(), DbError);
    }
    EXPECT_EQ(t.committedCount(QStringLiteral("Interest Rate")), 2);

    // A commit right after them: refused, nothing of the action stored.
    {
        Transaction tr(t.db());
        insertRate(t.db(), QStringLiteral("2003-01-01"), 5.0);
        t.db().insertRows(sql, bad, Database::Wait::Behind);
        EXPECT_THROW(tr.commit(), DbError);
    }
    EXPECT_EQ(t.committedCount(QStringLiteral("Interest Rate")), 2);

    // Inside a part: its end tells the failure and undoes the part alone;
    // the rest of the action is stored.
    {
        Transaction tr(t.db());
        insertRate(t.db(), QStringLiteral("2003-01-01"), 5.0);
        {
            Savepoint part(t.db());
            insertRate(t.db(), QStringLiteral("2004-01-01"), 4.0);
            t.db().insertRows(sql, bad, Database::Wait::Behind);
            EXPECT_THROW(part.release(), DbError);
        }
        insertRate(t.db(), QStringLiteral("2005-01-01"), 3.0);
        tr.commit();
    }
    const auto dates = t.db().rows(QStringLiteral("SELECT [Effective Date] FROM [Interest Rate] ORDER BY 1"));
    ASSERT_EQ(dates.size(), 4u);
    EXPECT_EQ(dates[2][0].toDate(), QDate(2003, 1, 1));
    EXPECT_EQ(dates[3][0].toDate(), QDate(2005, 1, 1));
}

// Many rows in one go: every row stored, in the order given, with the values
// as exec stores them (on the server several statements of many rows each).
TEST_P(DatabaseEngines, InsertRowsStoresEveryRowInOrder)
{
    TestDb t(QString(), engine());
    const QString sql
        = QStringLiteral("INSERT INTO [Interest Rate] ([Effective Date],[Leap Year],[Interest Rate]) VALUES (?,?,?)");
    std::vector<QVariantList> rows;
    for (int i = 0; i < 9000; ++i)
        rows.push_back({ QDate(1990, 1, 1).addDays(i).toString(Qt::ISODate), qint64(i % 2), 1.0 / (i + 3) });
    {
        Transaction tr(t.db());
        t.db().insertRows(sql, rows);
        t.db().insertRows(sql, {});
        tr.commit();
    }
    const auto stored = t.db().rows(
        QStringLiteral("SELECT [Effective Date],[Leap Year],[Interest Rate] FROM [Interest Rate] ORDER BY rowid"));
    ASSERT_EQ(stored.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        ASSERT_EQ(stored[i][0].toString(), rows[i][0].toString()) << i;
        ASSERT_EQ(stored[i][1].toLongLong(), rows[i][1].toLongLong()) << i;
        ASSERT_EQ(stored[i][2].toDouble(), rows[i][2].toDouble()) << i;
    }
}
