#pragma once
// A fresh database made from the shipped schema with a rate table chosen by
// the test: a file in a temporary folder (SQLite), or a database of its own on
// the test run's PostgreSQL server, dropped again at the end.

#include "store/Database.h"

#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// The test run's PostgreSQL server, as a URI of its maintenance database
// (environment QM_TEST_POSTGRES, set by CTest for the programs that run on both
// engines); empty when the run has none.
QString testServerUri();
// The URI of another database on the same server.
QString testServerUri(const QString& dbName);

// Runs a statement (CREATE/DROP DATABASE) on the server's maintenance database.
void testServerCommand(const QString& sql);

class TestDb
{
public:
    // `ratesCsv`: lines "MM/DD/YYYY,LEAP,RATE" (no header needed); empty: no rates.
    // A PostgreSQL database needs the test run's server: without one the
    // database is an SQLite file and unavailable() is true, so that a fixture
    // holding a TestDb can still be built and its SetUp skip the test.
    explicit TestDb(const QString& ratesCsv = QString(), SqlEngine engine = SqlEngine::SQLite);
    ~TestDb();
    TestDb(const TestDb&) = delete;
    TestDb& operator=(const TestDb&) = delete;

    // The file path, or the URI of the server database.
    QString path() const { return m_path; }
    QString dir() const { return m_dir.path(); }
    SqlEngine engine() const { return m_engine; }
    bool unavailable() const { return m_unavailable; }
    Database& db() { return *m_db; }
    // Counts rows of a table, optionally with a WHERE clause and parameters.
    int count(const QString& table, const QString& where = QString(), const QVariantList& params = {});
    // The same count through a connection of its own: what the database holds,
    // not what this process's connection has pending.
    int committedCount(const QString& table);

private:
    QTemporaryDir m_dir;
    QString m_path;
    QString m_serverDb;
    SqlEngine m_engine;
    bool m_unavailable = false;
    std::unique_ptr<Database> m_db;
};

// Waits until no session holds an edit lock (an advisory lock) in the server
// database at `location`. A session's locks go when the server has seen its
// client go, a moment after the client closed it; a test that takes a lock
// again, or runs a command that needs it, waits for that first. False (and a
// test failure) at the hang guard.
bool editLocksGone(const QString& location);

// The two-rate table used by many tests: 01/01/1998 8%, 04/01/1998 7%.
QString ratesEightSeven();

// Tests that run once on each engine: TEST_P(Fixture, ...) with a fixture
// derived from EngineTest, and QM_ON_BOTH_ENGINES(Fixture) once.
class EngineTest : public ::testing::TestWithParam<SqlEngine>
{
protected:
    void SetUp() override
    {
        if (GetParam() == SqlEngine::PostgreSQL && testServerUri().isEmpty())
            GTEST_SKIP() << "no PostgreSQL server for this run (QM_TEST_POSTGRES); CTest starts one";
    }
    SqlEngine engine() const { return GetParam(); }
    bool onServer() const { return GetParam() == SqlEngine::PostgreSQL; }
};

std::string engineName(const ::testing::TestParamInfo<SqlEngine>& info);
// Names the engine in test output.
void PrintTo(SqlEngine engine, std::ostream* os);

#define QM_ON_BOTH_ENGINES(Fixture)                                                                                    \
    INSTANTIATE_TEST_SUITE_P(Engines, Fixture, ::testing::Values(SqlEngine::SQLite, SqlEngine::PostgreSQL), engineName)
