// A record of 780 fourteen-day pay periods (30 years) with a rate change every
// quarter: building it through the pay period screen's new-record road and
// through the road of quillmark-cli compute, recalculating it, and a baseline
// that only inserts the same rows into SQLite in one transaction.
//
// With QM_BENCH_POSTGRES set to the URI of a server's maintenance database
// (postgresql://user@/postgres?host=/socket/folder), every benchmark runs on a
// fresh database of that server instead, the baseline included.

#include "app/AppState.h"
#include "app/Prompter.h"
#include "core/text/DateText.h"
#include "payperiods/RecordRoads.h"
#include "store/Database.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QTemporaryDir>
#include <QUrl>
#include <QUuid>
#include <benchmark/benchmark.h>

namespace {

constexpr int kPeriods = 780;
const QDate kFirst(1990, 1, 7);

QString rateCsv()
{
    QString csv;
    int i = 0;
    for (QDate d(1989, 10, 1); d <= QDate(2021, 1, 1); d = d.addMonths(3), ++i)
        csv += QStringLiteral("%1,%2,%3\n").arg(dateMasked(d)).arg(QDate::isLeapYear(d.year()) ? 1 : 0).arg(5 + i % 5);
    return csv;
}

NewRecordCase bigCase()
{
    NewRecordCase c;
    c.id = {QStringLiteral("123-45-6789"), QStringLiteral("Pat"), QString(), QStringLiteral("Long"),
            QStringLiteral("Agency"), QString()};
    c.general = {QStringLiteral("14"), QStringLiteral("5"), dateMasked(kFirst),
                 dateMasked(kFirst.addDays(14 * (kPeriods - 1))), dateMasked(kFirst.addDays(14 * kPeriods + 30))};
    for (int i = 0; i < kPeriods; ++i)
        c.periods.emplace_back(QStringLiteral("1000"), QString::number(1500 + i % 7));
    return c;
}

struct Fixture {
    QTemporaryDir dir;
    QString path;
    QString serverDb;
    AppState s;
    Fixture()
    {
        const QString server = qEnvironmentVariable("QM_BENCH_POSTGRES");
        if (server.isEmpty()) {
            path = dir.filePath(QStringLiteral("kest.mdb"));
            Database::createFile(path, Database::shippedSchema(), rateCsv());
        } else {
            serverDb = QStringLiteral("qm_bench_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
            Database(server, Database::Connection::Own).command(QStringLiteral("CREATE DATABASE ") + serverDb);
            QUrl url(server);
            url.setPath(QLatin1Char('/') + serverDb);
            path = url.toString();
            Database::createFile(path, Database::shippedSchema(SqlEngine::PostgreSQL), rateCsv());
        }
        s.FirstEffectiveDate = QDate(1987, 12, 22);
        s.DatabasePath = path;
        LoadRateTableInto(s);
    }
    ~Fixture()
    {
        if (!serverDb.isEmpty())
            Database(qEnvironmentVariable("QM_BENCH_POSTGRES"), Database::Connection::Own)
                .command(QStringLiteral("DROP DATABASE ") + serverDb + QStringLiteral(" WITH (FORCE)"));
    }
};

// A stored row of a table with the SSN changed, and the statement that
// inserts it: the baseline stores rows like the record's own.
std::pair<QString, QVariantList> copyOfRow(Database& db, const QString& table)
{
    QStringList cols, marks;
    for (const QString& c : db.columnNames(table)) {
        cols << QLatin1Char('[') + c + QLatin1Char(']');
        marks << QStringLiteral("?");
    }
    QVariantList row = db.rows(QStringLiteral("SELECT ") + cols.join(QLatin1Char(',')) + QStringLiteral(" FROM [") + table
        + QStringLiteral("] ORDER BY rowid LIMIT 1"))[0];
    row[0] = QStringLiteral("999-99-9999");
    return { QStringLiteral("INSERT INTO [") + table + QStringLiteral("] (") + cols.join(QLatin1Char(','))
            + QStringLiteral(") VALUES (") + marks.join(QLatin1Char(',')) + QLatin1Char(')'),
        row };
}

// A new record built by `road` on a fresh database each time.
template <class Road> void timeNewRecord(benchmark::State& state, Road road)
{
    NewRecordCase c = bigCase();
    for (auto _ : state) {
        state.PauseTiming();
        Fixture f;
        ScriptedPrompter p;
        state.ResumeTiming();
        road(f.s, p, c);
    }
    state.SetItemsProcessed(state.iterations() * kPeriods);
}

// The pay period screen's road, period by period.
void BM_BuildRecord(benchmark::State& state)
{
    timeNewRecord(state, [](AppState& s, Prompter& p, const NewRecordCase& c) { RunNewRecord(s, p, c); });
}

// The road of quillmark-cli compute: the record engine and the record
// service, no screen.
void BM_Compute(benchmark::State& state)
{
    timeNewRecord(state, [](AppState& s, Prompter&, const NewRecordCase& c) {
        Database db(s.DatabasePath);
        const auto checked = CheckNewRecord(c, s.RateTable, &db);
        const NewRecordInput& e = std::get<NewRecordInput>(checked);
        RecordService(db).create(e.id, e.setup, e.periods, s.RateTable, e.totals);
    });
}

void BM_Recalculate(benchmark::State& state)
{
    Fixture f;
    ScriptedPrompter p;
    RunNewRecord(f.s, p, bigCase());
    for (auto _ : state)
        RunRecalc(f.s, p, QStringLiteral("123-45-6789"), QStringLiteral("A"), std::nullopt);
    state.SetItemsProcessed(state.iterations() * kPeriods);
}

// The same number of [Back Pay] and [Report] rows as the record holds,
// inserted in one transaction with prepared statements.
void BM_BaselineInsert(benchmark::State& state)
{
    Fixture f;
    int reportRows;
    std::pair<QString, QVariantList> backPay, report;
    {
        ScriptedPrompter p;
        RunNewRecord(f.s, p, bigCase());
        Database db(f.path);
        reportRows = db.rows(QStringLiteral("SELECT count(*) FROM [Report]"))[0][0].toInt();
        backPay = copyOfRow(db, QStringLiteral("Back Pay"));
        report = copyOfRow(db, QStringLiteral("Report"));
    }
    state.counters["report_rows"] = reportRows;
    const QString& bpSql = backPay.first;
    const QVariantList& bp = backPay.second;
    const QString& rpSql = report.first;
    const QVariantList& rp = report.second;
    for (auto _ : state) {
        Database db(f.path);
        Transaction t(db);
        for (int i = 0; i < kPeriods; ++i)
            db.exec(bpSql, bp);
        for (int i = 0; i < reportRows; ++i)
            db.exec(rpSql, rp);
        t.commit();
        state.PauseTiming();
        db.exec(QStringLiteral("DELETE FROM [Back Pay] WHERE [SSN]='999-99-9999'"));
        db.exec(QStringLiteral("DELETE FROM [Report] WHERE [SSN]='999-99-9999'"));
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(BM_BaselineInsert)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildRecord)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Compute)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_Recalculate)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
