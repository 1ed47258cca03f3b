// The command line and the group settlement store a new record through the
// record service in one go; the pay period screen stores it period by period
// as the clerk ends each one, with its own checks, messages and row writes,
// and the record engine's figures. Many generated records go both ways, each
// into a database of its own; the outcomes (code, refusal messages, missing
// rate) and every stored value of [Back Pay] and [Report], with its type,
// must be the same.

#include "SettlementFixture.h"
#include "app/Prompter.h"
#include "core/text/Numbers.h"
#include "payperiods/RecordRoads.h"
#include "setup/RecordSetup.h"
#include "payperiods/RefusalText.h"
#include "support/TestDb.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>
#include <random>

namespace
{

// Quarterly rates 1996 to 2001 (leap years flagged), ending with the first
// quarter of 2002. The first quarter's rate is 0: a period paid then has no
// rate.
QString quarterlyRates()
{
    QString csv;
    const int rates[] = { 9, 8, 8, 7, 7, 8, 9, 9, 8, 7, 6, 8 };
    int k = 0;
    for (int year = 1996; year <= 2002; ++year)
        for (int month = 1; month <= (year == 2002 ? 1 : 10); month += 3) {
            const bool leap = QDate::isLeapYear(year);
            csv += QStringLiteral("%1/01/%2,%3,%4\n")
                       .arg(month, 2, 10, QLatin1Char('0'))
                       .arg(year)
                       .arg(leap ? 1 : 0)
                       .arg(k == 0 ? 0 : rates[k % 12]);
            ++k;
        }
    return csv;
}

class Maker
{
public:
    explicit Maker(unsigned seed)
        : m_rand(seed)
    {
    }

    int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rand); }
    bool chance(int percent) { return between(1, 100) <= percent; }

    QString amount()
    {
        switch (between(0, 19)) {
        case 0:
            return QString();
        case 1:
            return QStringLiteral("0");
        case 2:
            return QStringLiteral("1,234.56");
        case 3:
            return QStringLiteral("12.345"); // more than cents: rounded when the box is left
        case 4:
            return QStringLiteral("0.005");
        case 5:
            return QStringLiteral("123456.125");
        default: {
            const int cents = between(0, 800000);
            return QStringLiteral("%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0'));
        }
        }
    }

    NewRecordCase record(int n)
    {
        NewRecordCase k;
        // A few SSNs again and again: later records of one take codes B, C, ...
        const int who = between(1, 60);
        k.id.ssn
            = QStringLiteral("%1-%2-%3").arg(100 + who).arg(10 + who % 90).arg(1000 + who * 7, 4, 10, QLatin1Char('0'));
        k.id.first = QStringLiteral("First%1").arg(n);
        k.id.middle = chance(50) ? QStringLiteral("Q") : QString();
        k.id.last = chance(10) ? QStringLiteral("O'Brien") : QStringLiteral("Last%1").arg(who);
        k.id.agency = chance(20) ? QString() : QStringLiteral("Agency %1").arg(who % 5);
        k.id.notes = chance(50) ? QString() : QStringLiteral("grievance %1, \"class\" member's").arg(n);
        const int days = std::vector<int> { 14, 14, 7, 28, 10 }[size_t(between(0, 4))];
        const int lag = between(1, 12);
        const QDate first = QDate(1996, 1, 1).addDays(between(0, 365 * 5));
        const int periods = chance(5) ? 1 : between(2, 40);
        k.general.daysInPayPeriod = QString::number(days);
        k.general.daysBetween = QString::number(lag);
        k.general.firstPeriodStart = first.toString(QStringLiteral("MM/dd/yyyy"));
        k.general.lastPeriodStart = first.addDays(qint64(periods - 1) * days).toString(QStringLiteral("MM/dd/yyyy"));
        const QDate lastPay = first.addDays(qint64(periods) * days - 1 + lag);
        const QDate stop = chance(5) ? lastPay : lastPay.addDays(between(1, 500));
        k.general.interestStopDate = stop.toString(QStringLiteral("MM/dd/yyyy"));
        if (chance(35)) {
            k.hasOutsideEarnings = true;
            const int gross = between(1000, 200000);
            k.totalGrossBackPayOwed = QString::number(gross);
            k.totalOutsideEarnings
                = QString::number(between(0, gross)) + (chance(30) ? QStringLiteral(".37") : QString());
        }
        // The file may hold one period more or fewer than the dates give.
        const int typed = chance(4) ? periods + (chance(50) ? 1 : -1) : periods;
        // Now and then one period of B below A (D would be negative), a B that
        // is no number, or amounts adding up past the record's limit.
        const int odd = chance(12) ? between(0, typed - 1) : -1;
        const int oddKind = between(0, 2);
        for (int i = 0; i < typed; ++i) {
            QString a = amount();
            QString b = amount();
            if (readLocaleNumber(b).value_or(0) < readLocaleNumber(a).value_or(0))
                std::swap(a, b);
            if (i == odd && oddKind == 0)
                std::swap(a, b);
            if (i == odd && oddKind == 1)
                b = QStringLiteral("abc");
            if (i == odd && oddKind == 2)
                b = QStringLiteral("999999999.99");
            k.periods.push_back({ a, b });
        }
        return k;
    }

private:
    std::mt19937 m_rand;
};

QString refusedText(const std::vector<Message>& messages)
{
    QString why = QStringLiteral("refused:");
    for (const Message& m : messages)
        why += QLatin1Char(' ') + m.title + QStringLiteral(": ") + m.text;
    return why;
}

// The road's outcome in words: the code, or why it stored nothing. `service`:
// through the record service; otherwise the pay period screen's road.
QString outcome(const QString& dbPath, const NewRecordCase& k, bool service)
{
    AppState s = stateFor(dbPath);
    ScriptedPrompter p;
    try {
        if (!service)
            return QStringLiteral("code ") + RunNewRecord(s, p, k);
        Database db(dbPath);
        const auto checked = CheckNewRecord(k, s.RateTable, &db);
        if (const auto* no = std::get_if<SetupRefused>(&checked)) {
            std::vector<Message> messages;
            for (const SetupRefusal& r : no->refusals)
                messages.push_back(SetupRefusalMessage(r));
            return refusedText(messages);
        }
        const NewRecordInput& e = std::get<NewRecordInput>(checked);
        const CreateOutcome out = RecordService(db).create(e.id, e.setup, e.periods, s.RateTable, e.totals);
        if (const auto* no = std::get_if<Refused>(&out)) {
            std::vector<Message> messages;
            for (const Refusal& r : no->refusals)
                messages.push_back(RefusalMessage(r));
            return refusedText(messages);
        }
        if (const auto* gap = std::get_if<MissingRate>(&out))
            return QStringLiteral("missing rate: ") + MissingRateMessage(*gap).text;
        return QStringLiteral("code ") + std::get<CreatedRecord>(out).code;
    } catch (const RoadRefused& r) {
        return refusedText(r.messages);
    } catch (const MissingRateAbort& m) {
        return QStringLiteral("missing rate: ") + m.text;
    }
}

// Every row of `table` in the order written: each value with its stored type.
std::vector<QString> storedRows(const QString& path, const QString& table)
{
    std::vector<QString> out;
    const QString name = QStringLiteral("compare-") + path;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        EXPECT_TRUE(db.open());
        QSqlQuery cols(db);
        EXPECT_TRUE(cols.exec(QStringLiteral("SELECT * FROM [%1] LIMIT 0").arg(table)));
        const QSqlRecord rec = cols.record();
        QString select;
        for (int i = 0; i < rec.count(); ++i)
            select
                += QStringLiteral("%1typeof([%2]), [%2]").arg(i ? QStringLiteral(", ") : QString(), rec.fieldName(i));
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT %1 FROM [%2] ORDER BY rowid").arg(select, table)));
        while (q.next()) {
            QString row;
            for (int i = 0; i < rec.count(); ++i) {
                const QString type = q.value(2 * i).toString();
                const QVariant v = q.value(2 * i + 1);
                // A double with 17 significant digits: every bit of it.
                row += type + QLatin1Char(':')
                    + (type == QLatin1String("real") ? QString::number(v.toDouble(), 'g', 17) : v.toString())
                    + QStringLiteral(" | ");
            }
            out.push_back(row);
        }
    }
    QSqlDatabase::removeDatabase(name);
    return out;
}

} // namespace

TEST(RecordService, StoresWhatTheScreensStoreForEveryGeneratedRecord)
{
    TestDb direct(quarterlyRates());
    TestDb screens(quarterlyRates());
    Maker make(20261215);
    int stored = 0, refused = 0, missingRate = 0;
    for (int n = 0; n < 400; ++n) {
        const NewRecordCase k = make.record(n);
        const QString a = outcome(direct.path(), k, true);
        const QString b = outcome(screens.path(), k, false);
        ASSERT_EQ(a.toStdString(), b.toStdString()) << "record " << n;
        stored += a.startsWith(QLatin1String("code"));
        refused += a.startsWith(QLatin1String("refused"));
        missingRate += a.startsWith(QLatin1String("missing rate"));
    }
    // The generated records reach every ending, so each comparison above
    // covers something.
    EXPECT_GT(stored, 200);
    EXPECT_GT(refused, 20);
    EXPECT_GT(missingRate, 5);

    // Stored values: every column, its type and every digit (a double with
    // 17 significant digits), in the order written.
    for (const char* table : { "Back Pay", "Report" }) {
        SCOPED_TRACE(table);
        const std::vector<QString> x = storedRows(direct.path(), QString::fromLatin1(table));
        const std::vector<QString> y = storedRows(screens.path(), QString::fromLatin1(table));
        ASSERT_EQ(x.size(), y.size());
        EXPECT_GT(x.size(), 3000u);
        for (size_t i = 0; i < x.size(); ++i)
            ASSERT_EQ(x[i].toStdString(), y[i].toStdString()) << "row " << i;
    }
}
