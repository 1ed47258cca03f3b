/*
 * Turns dates and pairs of A and B amounts into a new-record case, runs it through RunNewRecord on
 * a test database and reads the stored rows back as JSON. The Engine fixture keeps one database,
 * one application state and one scripted prompter: compute() works with the state and prompter,
 * while backPay() and report() open the record by database path on each call. A state must hold
 * the database path before its rate table is loaded; engineState() and reset() both keep that
 * order.
 */
#pragma once
// A fresh database with a small rate table, and new-record cases, for the
// tests of the computations and the record roads.

#include "app/AppState.h"
#include "app/Prompter.h"
#include "core/text/DateText.h"
#include "payperiods/BackPayCalc.h"
#include "payperiods/RecordRoads.h"
#include "setup/RecordSetup.h"
#include "support/TestDb.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

struct Amounts {
    QString a, b;
};

inline NewRecordCase makeCase(const QString& first, const QString& last, const QString& stop,
    std::vector<Amounts> periods, const QString& days = QStringLiteral("14"), const QString& lag = QStringLiteral("5"))
{
    NewRecordCase c;
    // The apostrophes in the last name and the note take a quote character through the storing of
    // each case.
    c.id = { QStringLiteral("123-45-6789"), QStringLiteral("John"), QStringLiteral("Q"), QStringLiteral("O'Brien"),
        QStringLiteral("Agency"), QStringLiteral("it's noted") };
    c.general.daysInPayPeriod = days;
    c.general.daysBetween = lag;
    c.general.firstPeriodStart = first;
    c.general.lastPeriodStart = last;
    c.general.interestStopDate = stop;
    for (const Amounts& p : periods)
        c.periods.emplace_back(p.a, p.b);
    return c;
}

// A state on the test database: its rate table loaded.
inline AppState engineState(const TestDb& db)
{
    AppState s;
    s.FirstEffectiveDate = QDate(1987, 12, 22);
    s.DatabasePath = db.path();
    LoadRateTableInto(s);
    return s;
}

// The rate of the quarter that begins on `isoDate`, as the rate screen stores it.
inline void setRate(TestDb& db, const char* isoDate, double rate)
{
    db.db().exec("UPDATE [Interest Rate] SET [Interest Rate]=? WHERE [Effective Date]=?",
        { rate, QString::fromLatin1(isoDate) });
}

class Engine : public ::testing::Test
{
protected:
    explicit Engine(const QString& rates = ratesEightSeven())
        : db(rates)
    {
        reset();
    }
    void reset()
    {
        // Renews the state only: rows already in db and messages already in p stay.
        s = AppState();
        s.FirstEffectiveDate = QDate(1987, 12, 22);
        s.DatabasePath = db.path();
        LoadRateTableInto(s);
    }
    QString compute(const NewRecordCase& c) { return RunNewRecord(s, p, c); }
    QJsonArray backPay(const QString& code = QStringLiteral("A"))
    {
        return RecordJson(db.path(), QStringLiteral("123-45-6789"), code, {})[QStringLiteral("backPay")].toArray();
    }
    QJsonArray report(const QString& code = QStringLiteral("A"))
    {
        return RecordJson(db.path(), QStringLiteral("123-45-6789"), code, {})[QStringLiteral("report")].toArray();
    }
    static double num(const QJsonValue& row, const char* col) { return row.toObject()[QLatin1String(col)].toDouble(); }
    static QString str(const QJsonValue& row, const char* col) { return row.toObject()[QLatin1String(col)].toString(); }

    // Declared before s and p, so the database exists when the constructor calls reset(), which
    // reads its path.
    TestDb db;
    AppState s;
    ScriptedPrompter p;
};
