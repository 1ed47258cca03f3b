#include "cli/Cli.h"
#include "common/DateText.h"
#include "common/Numbers.h"
#include "rates/RateTable.h"
#include "store/Database.h"

#include <QFile>
#include <QSqlQuery>

namespace cli {

namespace {

QDate needDate(const QString& text)
{
    auto d = readDate(text);
    if (!d)
        throw UsageError(QStringLiteral("not a date (MM/DD/YYYY): ") + text);
    return *d;
}

}  // namespace

int cmdInit(Context& c)
{
    QString rates = Database::shippedRates();
    if (c.args.size() == 2 && c.args[0] == QLatin1String("--rates")) {
        QFile f(c.args[1]);
        if (!f.open(QIODevice::ReadOnly))
            throw DbError(QStringLiteral("cannot read %1: %2").arg(c.args[1], f.errorString()));
        rates = QString::fromUtf8(f.readAll());
    } else if (!c.args.isEmpty()) {
        throw UsageError(QStringLiteral("usage: init [--rates CSV]"));
    }
    const SqlDialect& dialect = SqlDialect::forLocation(c.dbPath);
    if (!dialect.isServer() && QFile::exists(c.dbPath))
        throw UsageError(QStringLiteral("refusing to overwrite existing file ") + c.dbPath);
    Database::createFile(c.dbPath, Database::shippedSchema(dialect.engine()), rates);
    return Ok;
}

int cmdRatesList(Context& c)
{
    if (!c.args.isEmpty())
        throw UsageError(QStringLiteral("usage: rates list"));
    Database db(c.dbPath);
    for (const RateEntry& e : LoadRateTable(db))
        printOut(QStringLiteral("%1,%2,%3").arg(dateMasked(e.effectiveDate)).arg(e.leapYear ? 1 : 0).arg(plainNumber(e.annualRate)));
    return Ok;
}

int cmdRatesSet(Context& c)
{
    QStringList a = c.args;
    int leap = -1;
    int li = a.indexOf(QStringLiteral("--leap"));
    if (li >= 0) {
        if (li + 1 >= a.size() || (a[li + 1] != QLatin1String("0") && a[li + 1] != QLatin1String("1")))
            throw UsageError(QStringLiteral("--leap takes 0 or 1"));
        leap = a[li + 1].toInt();
        a.remove(li, 2);
    }
    if (a.size() != 2)
        throw UsageError(QStringLiteral("usage: rates set DATE RATE [--leap 0|1]"));
    QDate d = needDate(a[0]);
    auto rate = readLocaleNumber(a[1]);
    if (!rate || *rate < 0)
        throw UsageError(QStringLiteral("not a rate: ") + a[1]);
    Database db(c.dbPath);
    Transaction t(db);
    auto existing = db.rows(QStringLiteral("SELECT rowid FROM [Interest Rate] WHERE [Effective Date]=?"), {dateIso(d)});
    if (existing.empty()) {
        if (leap < 0)
            leap = QDate::isLeapYear(d.year()) ? 1 : 0;
        db.exec(QStringLiteral("INSERT INTO [Interest Rate] ([Effective Date],[Leap Year],[Interest Rate]) VALUES (?,?,?)"),
                {dateIso(d), leap, *rate});
    } else if (leap < 0) {
        db.exec(QStringLiteral("UPDATE [Interest Rate] SET [Interest Rate]=? WHERE [Effective Date]=?"), {*rate, dateIso(d)});
    } else {
        db.exec(QStringLiteral("UPDATE [Interest Rate] SET [Interest Rate]=?,[Leap Year]=? WHERE [Effective Date]=?"),
                {*rate, leap, dateIso(d)});
    }
    t.commit();
    return Ok;
}

int cmdRateLookup(Context& c)
{
    if (c.args.size() != 1)
        throw UsageError(QStringLiteral("usage: rate-lookup DATE"));
    QDate d = needDate(c.args[0]);
    Database db(c.dbPath);
    RateTable t = LoadRateTable(db);
    bool leap = false;
    double daily = LookUpDailyRate(t, d, leap);
    int next = DaysToNextRateChange(t, d);
    printOut(QStringLiteral("daily=%1 leap=%2 next=%3").arg(formatMask(daily, QStringLiteral("0.000000000"))).arg(leap ? 1 : 0).arg(next));
    return Ok;
}

}  // namespace cli
