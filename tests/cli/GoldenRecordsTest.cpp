// The golden record: a fixed sequence of quillmark-cli commands on a fresh
// database (a few hundred generated records through compute, recalc with and
// without a new stop date, factor, delete and group settlement files, with
// refusals, missing rates and repeats among them), and every stored row of
// [Back Pay], [Report] and [Computation Log] afterwards, must give exactly the
// text of tests/golden/records.golden: each command's arguments, exit status,
// stdout and stderr, and each stored value (doubles to the last bit).
//
// The database starts with the rate table of tests/golden/rates.csv (the
// shipped table as it stood when the file was written). The file records
// what the program stores today; it is the net under any reworking of the
// computations. When a change of stored values is intended, run the test once
// with QM_GOLDEN_WRITE=1 to write the file again (from the SQLite run), and
// review the difference in version control.
//
// Left out because they vary from run to run: the log's [Logged At], [OS User]
// and [Program Version]; in the commands' output the temporary folder and the
// database location (shown as <dir> and <db>) and the batch's own run time
// ("in T s").
//
// The cases come from a small integer generator with a fixed seed (no
// standard library distributions, whose output may differ between library
// versions); amounts are made in whole cents and written as text.

#include "CliSupport.h"
#include "support/TestDb.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <tuple>

namespace
{

const QString kGoldenPath = QStringLiteral(QM_SOURCE_DIR "/tests/golden/records.golden");
// The rate table of the run: the shipped one as it was when the golden file
// was written, kept beside it, so that a newly published quarter in the
// shipped table does not change what the sequence stores.
const QString kRatesPath = QStringLiteral(QM_SOURCE_DIR "/tests/golden/rates.csv");

// ---------------------------------------------------------------------------
// The generator

// splitmix64: the same numbers on every platform and library.
class Rng
{
public:
    explicit Rng(std::uint64_t seed)
        : m_state(seed)
    {
    }
    std::uint64_t next()
    {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // lo..hi inclusive (the tiny modulo bias does not matter here)
    qint64 between(qint64 lo, qint64 hi) { return lo + qint64(next() % std::uint64_t(hi - lo + 1)); }
    bool chance(int percent) { return between(1, 100) <= percent; }
    template <class T> const T& pick(const std::vector<T>& v) { return v[size_t(between(0, qint64(v.size()) - 1))]; }

private:
    std::uint64_t m_state;
};

QString mdy(const QDate& d)
{
    return d.toString(QStringLiteral("MM/dd/yyyy"));
}

// An amount of whole cents as a clerk might type it.
enum class AmountStyle { Plain, Thousands, Short, ExtraDigit };

QString centsText(qint64 cents, AmountStyle style, int extraDigit = 0)
{
    const qint64 whole = cents / 100, frac = cents % 100;
    switch (style) {
    case AmountStyle::Plain:
        return QStringLiteral("%1.%2").arg(whole).arg(frac, 2, 10, QLatin1Char('0'));
    case AmountStyle::Thousands: {
        QString w = QString::number(whole);
        for (qsizetype at = w.size() - 3; at > 0; at -= 3)
            w.insert(at, QLatin1Char(','));
        return w + QLatin1Char('.') + QStringLiteral("%1").arg(frac, 2, 10, QLatin1Char('0'));
    }
    case AmountStyle::Short:
        if (frac == 0)
            return QString::number(whole);
        if (frac % 10 == 0)
            return QStringLiteral("%1.%2").arg(whole).arg(frac / 10);
        return QStringLiteral("%1.%2").arg(whole).arg(frac, 2, 10, QLatin1Char('0'));
    case AmountStyle::ExtraDigit: // a third decimal: rounded when the box is left
        return QStringLiteral("%1.%2%3").arg(whole).arg(frac, 2, 10, QLatin1Char('0')).arg(extraDigit);
    }
    return QString();
}

// One new record as entered: every entry as text, as the case file or the
// settlement file gives it.
struct Case {
    QString id;
    QString kind; // "generated", or what is odd about it
    QString ssn, first, middle, last, agency, notes;
    bool hasMiddle = true, hasAgency = true, hasNotes = true; // absent from the case file when false
    QString days, lag, firstStart, lastStart, stop;
    bool outside = false;
    QString gross, outsideAmount;
    std::vector<std::pair<QString, QString>> periods;
    bool amountsAsNumbers = false; // A and B as JSON numbers
    bool dropSsnKey = false; // the case file lacks "ssn"
    // As generated: the later commands choose their stop dates from these.
    QDate firstDate, lastPayDate, stopDate;

    QString describe() const
    {
        QStringList ab;
        for (const auto& p : periods)
            ab << p.first + QLatin1Char('/') + p.second;
        return QStringLiteral("case %1 [%2]: ssn=%3 name=%4|%5|%6 agency=%7 notes=%8 days=%9 lag=%10 periods=%11..%12 "
                              "stop=%13 outside=%14 AB(%15)=%16")
            .arg(id, kind, dropSsnKey ? QStringLiteral("(none)") : ssn, last, first,
                hasMiddle ? middle : QStringLiteral("(none)"), hasAgency ? agency : QStringLiteral("(none)"),
                hasNotes ? QString(notes).replace(QLatin1Char('\n'), QStringLiteral("\\n")) : QStringLiteral("(none)"),
                days)
            .arg(lag, firstStart, lastStart, stop,
                outside ? gross + QLatin1Char('/') + outsideAmount : QStringLiteral("no"))
            .arg(periods.size())
            .arg(ab.join(QLatin1Char(' ')));
    }

    QByteArray json() const
    {
        QJsonObject o;
        if (!dropSsnKey)
            o[QStringLiteral("ssn")] = ssn;
        o[QStringLiteral("first")] = first;
        if (hasMiddle)
            o[QStringLiteral("middle")] = middle;
        o[QStringLiteral("last")] = last;
        if (hasAgency)
            o[QStringLiteral("agency")] = agency;
        if (hasNotes)
            o[QStringLiteral("notes")] = notes;
        o[QStringLiteral("daysPerPayPeriod")] = days;
        o[QStringLiteral("payDateLag")] = lag;
        o[QStringLiteral("firstPeriodStart")] = firstStart;
        o[QStringLiteral("lastPeriodStart")] = lastStart;
        o[QStringLiteral("interestStopDate")] = stop;
        if (outside)
            o[QStringLiteral("outsideEarnings")] = QJsonObject { { QStringLiteral("totalGrossBackPayOwed"), gross },
                { QStringLiteral("totalOutsideEarnings"), outsideAmount } };
        QJsonArray ps;
        for (const auto& p : periods) {
            if (amountsAsNumbers)
                ps.append(QJsonObject {
                    { QStringLiteral("A"), p.first.toDouble() }, { QStringLiteral("B"), p.second.toDouble() } });
            else
                ps.append(QJsonObject { { QStringLiteral("A"), p.first }, { QStringLiteral("B"), p.second } });
        }
        o[QStringLiteral("periods")] = ps;
        return QJsonDocument(o).toJson(QJsonDocument::Compact);
    }
};

// What can be odd about a generated record. Each is placed a few times among
// the plain ones; the program decides what becomes of it.
enum class Odd {
    None,
    LagZero,
    DaysZero,
    AmountNotNumber,
    AmountNegative,
    AmountTooLarge,
    BBelowA, // D would be negative
    OutsideAboveGross, // factor above 1: D negative
    FactorOneBBelowA, // factor exactly 1 and C negative: D is 0
    OneMorePeriod,
    OneFewerPeriod,
    NotMultipleOfDays,
    FirstAfterLast,
    StopBeyondTable,
    PayDatesBeyondTable, // stop before the pay dates, which have no rate
    BeforeTable, // pay dates before the table's first effective date
    NoFirstName,
    NoLastName,
    StopNotDate,
    HugeOnePeriod, // 999,999,999.99 paid on the last pay date
    AmountsAddUpTooLarge,
    EmptyAmount,
    JsonNumbers,
    JsonNoSsn,
    JsonNoPeriods,
    StopBeforeFirstPeriod,
};

QString oddName(Odd o)
{
    static const std::map<Odd, const char*> names { { Odd::None, "generated" }, { Odd::LagZero, "lag 0" },
        { Odd::DaysZero, "days 0" }, { Odd::AmountNotNumber, "amount not a number" },
        { Odd::AmountNegative, "negative amount" }, { Odd::AmountTooLarge, "amount too large" },
        { Odd::BBelowA, "B below A" }, { Odd::OutsideAboveGross, "outside earnings above gross" },
        { Odd::FactorOneBBelowA, "factor 1, B below A" }, { Odd::OneMorePeriod, "one period more than the dates" },
        { Odd::OneFewerPeriod, "one period fewer than the dates" },
        { Odd::NotMultipleOfDays, "last start not a multiple of days" },
        { Odd::FirstAfterLast, "first start after last start" }, { Odd::StopBeyondTable, "stop beyond the table" },
        { Odd::PayDatesBeyondTable, "pay dates beyond the table" }, { Odd::BeforeTable, "before the table" },
        { Odd::NoFirstName, "no first name" }, { Odd::NoLastName, "no last name" },
        { Odd::StopNotDate, "stop not a date" }, { Odd::HugeOnePeriod, "largest amount" },
        { Odd::AmountsAddUpTooLarge, "amounts add up too large" }, { Odd::EmptyAmount, "empty amount" },
        { Odd::JsonNumbers, "amounts as JSON numbers" }, { Odd::JsonNoSsn, "case file without ssn" },
        { Odd::JsonNoPeriods, "case file with no periods" },
        { Odd::StopBeforeFirstPeriod, "stop before the first period" } };
    return QString::fromLatin1(names.at(o));
}

const QDate kTableEnd(2026, 12, 31); // the shipped table's last day with a rate

class Generator
{
public:
    explicit Generator(std::uint64_t seed)
        : r(seed)
    {
    }

    // `n` numbers the SSN (unique per n); `periodsHint` > 0 asks for a long record.
    Case make(const QString& id, int n, Odd odd, int periodsHint = 0)
    {
        Case c;
        c.id = id;
        c.kind = oddName(odd) + (periodsHint > 0 ? QStringLiteral(", long") : QString());
        c.ssn = QString::asprintf("%03d-%02d-%04d", 201 + n / 90, 10 + n % 90, 1000 + n);
        if (r.chance(4))
            c.ssn.remove(QLatin1Char('-')); // nine digits, as some files give it
        c.first = r.pick(firsts);
        c.last = r.pick(lasts);
        c.hasMiddle = !r.chance(30);
        c.middle = r.chance(50) ? QStringLiteral("Q") : QString();
        c.hasAgency = !r.chance(15);
        c.agency = r.pick(agencies);
        c.hasNotes = !r.chance(30);
        c.notes = r.pick(notes);

        const int days = int(r.pick(std::vector<int> { 14, 14, 14, 14, 7, 7, 26, 28, 30, 31, 29, 10, 15, 1 }));
        const int lag = int(r.between(1, 14));
        const int size = int(r.between(1, 100));
        int count = periodsHint > 0 ? periodsHint
            : size <= 70            ? int(r.between(1, 10))
            : size <= 92            ? int(r.between(11, 30))
                                    : int(r.between(31, 60));
        if (days == 1)
            count = std::min(count, 20);
        // First period start: mostly 1990..2025, some in the table's first years.
        QDate first = r.chance(12)
            ? QDate(1987, 10, 1).addDays(r.between(0, 820))
            : QDate(1990, 1, 1).addDays(r.between(0, QDate(1990, 1, 1).daysTo(QDate(2025, 6, 30))));
        // The record ends, with room for a stop date, inside the table.
        auto lastPayOf = [&](const QDate& f) { return f.addDays(qint64(count) * days - 1 + lag); };
        while (lastPayOf(first) > kTableEnd.addDays(-10))
            first = first.addDays(-365);
        const QDate lastPay = lastPayOf(first);
        QDate stop;
        const int s = int(r.between(1, 100));
        if (s <= 55)
            stop = lastPay.addDays(r.between(1, 400));
        else if (s <= 65)
            stop = lastPay.addDays(r.between(400, 3000));
        else if (s <= 77)
            stop = lastPay;
        else if (s <= 86)
            stop = lastPay.addDays(1);
        else if (s <= 94)
            stop = lastPay.addDays(-1);
        else
            stop = first.addDays(-r.between(1, 60));
        if (stop > kTableEnd)
            stop = kTableEnd.addDays(-r.between(0, 5));

        // Outside earnings: both totals, or neither.
        if (r.chance(35)) {
            c.outside = true;
            const qint64 gross = r.between(10000, 20000000);
            const int o = int(r.between(1, 10));
            const qint64 out = o == 1 ? 0 : o == 2 ? gross / 2 : r.between(1, gross - 1);
            c.gross = centsText(gross, r.chance(30) ? AmountStyle::Thousands : AmountStyle::Short);
            c.outsideAmount = o == 1 && r.chance(50) ? QStringLiteral("0") : centsText(out, AmountStyle::Plain);
        }

        // A and B: A about a base salary, B above it; now and then equal, or zero.
        const qint64 base = r.between(30000, 450000);
        for (int i = 0; i < count; ++i) {
            qint64 a = std::max<qint64>(0, base + r.between(-5000, 5000));
            qint64 b = a + r.between(0, 150000);
            const int k = int(r.between(1, 100));
            if (k <= 6)
                b = a; // C = 0
            else if (k <= 10)
                a = 0; // nothing paid
            else if (k <= 12)
                a = b = 0;
            c.periods.emplace_back(amount(a), amount(b));
        }

        c.days = QString::number(days);
        c.lag = QString::number(lag);
        QDate lastStart = first.addDays(qint64(count - 1) * days);
        applyOdd(c, odd, first, lastStart, stop); // sets c.lastPayDate
        c.firstStart = dateText(first);
        c.lastStart = dateText(lastStart);
        c.stop = c.stop.isEmpty() ? dateText(stop) : c.stop;
        c.firstDate = first;
        c.stopDate = stop;
        return c;
    }

    Rng r;

private:
    QString amount(qint64 cents)
    {
        const int k = int(r.between(1, 100));
        const AmountStyle st = k <= 60 ? AmountStyle::Plain
            : k <= 75                  ? AmountStyle::Thousands
            : k <= 95                  ? AmountStyle::Short
                                       : AmountStyle::ExtraDigit;
        return centsText(cents, st, int(r.between(1, 9)));
    }

    // Dates mostly as MM/DD/YYYY; now and then m/d/yyyy or m/d/yy.
    QString dateText(const QDate& d)
    {
        const int k = int(r.between(1, 100));
        if (k <= 5)
            return d.toString(QStringLiteral("M/d/yyyy"));
        if (k <= 8 && d.year() >= 1930 && d.year() <= 2029)
            return d.toString(QStringLiteral("M/d/yy"));
        return mdy(d);
    }

    void applyOdd(Case& c, Odd odd, QDate& first, QDate& lastStart, QDate& stop)
    {
        const int days = c.days.toInt();
        const size_t at = size_t(r.between(0, qint64(c.periods.size()) - 1));
        auto& p = c.periods[at];
        switch (odd) {
        case Odd::None:
            break;
        case Odd::LagZero:
            c.lag = QStringLiteral("0");
            break;
        case Odd::DaysZero:
            c.days = QStringLiteral("0");
            break;
        case Odd::AmountNotNumber:
            p.second = r.chance(50) ? QStringLiteral("abc") : QStringLiteral("1.2.3");
            break;
        case Odd::AmountNegative:
            p.first = QStringLiteral("-5.00");
            break;
        case Odd::AmountTooLarge:
            p.second = QStringLiteral("1000000000.00");
            break;
        case Odd::BBelowA:
            c.outside = false;
            p = { QStringLiteral("2500.00"), QStringLiteral("2499.99") };
            break;
        case Odd::OutsideAboveGross:
            c.outside = true;
            c.gross = QStringLiteral("10000");
            c.outsideAmount = QStringLiteral("12500.50");
            p = { QStringLiteral("1000.00"), QStringLiteral("1800.00") };
            break;
        case Odd::FactorOneBBelowA:
            c.outside = true;
            c.gross = QStringLiteral("4321.09");
            c.outsideAmount = QStringLiteral("4321.09");
            p = { QStringLiteral("1800.00"), QStringLiteral("1000.00") };
            break;
        case Odd::OneMorePeriod:
            c.periods.push_back(c.periods.back());
            break;
        case Odd::OneFewerPeriod:
            if (c.periods.size() > 1)
                c.periods.pop_back();
            else
                lastStart = lastStart.addDays(days); // the dates give two
            break;
        case Odd::NotMultipleOfDays:
            lastStart = lastStart.addDays(3);
            break;
        case Odd::FirstAfterLast:
            first = lastStart.addDays(days);
            break;
        case Odd::StopBeyondTable:
            stop = kTableEnd.addDays(r.between(1, 60));
            break;
        case Odd::PayDatesBeyondTable:
            first = QDate(2026, 12, 1).addDays(r.between(0, 20));
            c.periods.resize(2);
            lastStart = first.addDays(days);
            stop = QDate(2026, 12, 31);
            c.lag = QStringLiteral("14");
            if (c.days == QLatin1String("1"))
                c.days = QStringLiteral("14"), lastStart = first.addDays(14);
            break;
        case Odd::BeforeTable:
            first = QDate(1985, 3, 1).addDays(r.between(0, 700));
            c.periods.resize(std::min<size_t>(c.periods.size(), 6));
            lastStart = first.addDays(qint64(c.periods.size() - 1) * days);
            stop = first.addDays(qint64(c.periods.size()) * days + 900);
            break;
        case Odd::NoFirstName:
            c.first = QString();
            break;
        case Odd::NoLastName:
            c.last = QStringLiteral("  ");
            break;
        case Odd::StopNotDate:
            c.stop = QStringLiteral("02/30/2001");
            break;
        case Odd::HugeOnePeriod:
            c.outside = false;
            c.periods = { { QStringLiteral("0"), QStringLiteral("999999999.99") } };
            lastStart = first;
            stop = first.addDays(days - 1 + c.lag.toInt());
            break;
        case Odd::AmountsAddUpTooLarge:
            c.outside = false;
            c.periods.resize(std::max<size_t>(c.periods.size(), 2));
            lastStart = first.addDays(qint64(c.periods.size() - 1) * days);
            c.periods[0] = { QStringLiteral("0"), QStringLiteral("600000000.00") };
            c.periods[1] = { QStringLiteral("0"), QStringLiteral("600000000.00") };
            break;
        case Odd::EmptyAmount:
            p.first = QString();
            break;
        case Odd::JsonNumbers:
            c.amountsAsNumbers = true;
            for (auto& q : c.periods) {
                q.first = QString::number(readAmount(q.first), 'g', 15);
                q.second = QString::number(readAmount(q.second), 'g', 15);
            }
            break;
        case Odd::JsonNoSsn:
            c.dropSsnKey = true;
            break;
        case Odd::JsonNoPeriods:
            c.periods.clear();
            break;
        case Odd::StopBeforeFirstPeriod:
            stop = first.addDays(-r.between(1, 400));
            break;
        }
        c.lastPayDate = lastStart.addDays(days - 1 + c.lag.toInt());
    }

    static double readAmount(const QString& t) { return QString(t).remove(QLatin1Char(',')).toDouble(); }

    const std::vector<QString> firsts { QStringLiteral("Ann"), QStringLiteral("Bo"), QStringLiteral("Carmen"),
        QStringLiteral("Dmitri"), QStringLiteral("Eve"), QStringLiteral("Fran\u00e7ois"), QStringLiteral("Grace"),
        QStringLiteral("Hiro"), QStringLiteral("Jo Ann"), QStringLiteral("Kate") };
    const std::vector<QString> lasts { QStringLiteral("O'Brien"), QStringLiteral("D'Angelo"), QStringLiteral("Smith"),
        QStringLiteral("Lee-Park"), QStringLiteral("Mu\u00f1oz"), QStringLiteral("Nguyen"),
        QStringLiteral("van der Berg"), QStringLiteral("O'Neil-Ma"), QStringLiteral("Ng"), QStringLiteral("Okafor") };
    const std::vector<QString> agencies { QStringLiteral("Treasury"), QStringLiteral("Dept. of Veterans' Affairs"),
        QStringLiteral("GSA, Region 3"), QStringLiteral(""), QStringLiteral("Agency \"7\""),
        QStringLiteral("Bureau of Land Management") };
    const std::vector<QString> notes { QStringLiteral("Grievance 42; it's settled"), QStringLiteral(""),
        QStringLiteral("MSPB No. DC-0752-98-0123-I-1"), QStringLiteral("class member, \"group B\""),
        QStringLiteral("arbitrator's award | 50%"), QStringLiteral("two lines\nof notes"),
        QStringLiteral("reinstated 03/01/2001") };
};

// The settlement file's layout, one line per employee and period.
QString csvField(const QString& t)
{
    if (!t.contains(QLatin1Char(',')) && !t.contains(QLatin1Char('"')) && !t.contains(QLatin1Char('\n')))
        return t;
    return QLatin1Char('"') + QString(t).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

const QString kCsvHeader = QStringLiteral("SSN,First,Middle,Last,Agency,Notes,DaysPerPayPeriod,PayDateLag,"
                                          "FirstPeriodStart,LastPeriodStart,InterestStopDate,TotalGrossBackPayOwed,"
                                          "TotalOutsideEarnings,PayPeriod,A,B");

QString csvLines(const Case& c)
{
    QString out;
    for (size_t i = 0; i < c.periods.size(); ++i) {
        const QStringList f { c.ssn, c.first, c.middle, c.last, c.agency, c.notes, c.days, c.lag, c.firstStart,
            c.lastStart, c.stop, c.outside ? c.gross : QString(), c.outside ? c.outsideAmount : QString(),
            QString::number(i + 1), c.periods[i].first, c.periods[i].second };
        QStringList q;
        for (const QString& t : f)
            q << csvField(t);
        out += q.join(QLatin1Char(',')) + QLatin1Char('\n');
    }
    return out;
}

// ---------------------------------------------------------------------------
// Stored rows as text

// Shortest text that reads back as the same double, bit for bit ("-0" for a
// negative zero); hexadecimal should the shortest text ever not read back.
QString exactDouble(double v)
{
    const QString t = QString::number(v, 'g', QLocale::FloatingPointShortest);
    bool ok = false;
    const double back = t.toDouble(&ok);
    if (ok && std::memcmp(&back, &v, sizeof v) == 0)
        return t;
    return QString::asprintf("%a", v);
}

QString cellText(const QVariant& v)
{
    if (v.isNull())
        return QStringLiteral("NULL");
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return exactDouble(v.toDouble());
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate);
    default:
        break;
    }
    QString t = v.toString();
    t.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    t.replace(QLatin1Char('|'), QStringLiteral("\\|"));
    t.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    t.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    return t;
}

using RecordKey = std::pair<QString, QString>; // SSN, code

// Every row of the three tables, in an order both engines give alike (sorted
// here, not by the database's collation): [Back Pay] by SSN, code, pay period;
// [Report] by SSN, code and the order written; the log by SSN, code, entry.
// `only`: the records to show; empty: all.
QStringList dumpRecords(const QString& location, const std::set<RecordKey>& only = {})
{
    static const QStringList leftOut { QStringLiteral("Logged At"), QStringLiteral("OS User"),
        QStringLiteral("Program Version") };
    struct TableDump {
        const char* name;
        const char* tag;
        const char* thirdKey; // sorts within a record; then the row's order of writing
    };
    const TableDump tables[]
        = { { "Back Pay", "BP", "Pay Period" }, { "Report", "RP", nullptr }, { "Computation Log", "LG", "Entry" } };
    Database db(location, Database::Connection::Own);
    QStringList out;
    for (const TableDump& t : tables) {
        const QString table = QString::fromLatin1(t.name);
        QStringList cols;
        for (const QString& c : db.columnNames(table))
            if (!leftOut.contains(c))
                cols << c;
        out << QStringLiteral("-- [%1] %2").arg(table, cols.join(QLatin1Char('|')));
        QStringList select;
        for (const QString& c : cols)
            select << QLatin1Char('[') + c + QLatin1Char(']');
        const int ssnAt = int(cols.indexOf(QStringLiteral("SSN")));
        const int codeAt = int(cols.indexOf(QStringLiteral("SSNId")));
        const int thirdAt = t.thirdKey ? int(cols.indexOf(QString::fromLatin1(t.thirdKey))) : -1;
        struct Row {
            QString ssn, code;
            qint64 third, rowid;
            QString text;
        };
        std::vector<Row> rows;
        const QString sql = QStringLiteral("SELECT rowid,") + select.join(QLatin1Char(',')) + QStringLiteral(" FROM [")
            + table + QLatin1Char(']');
        for (const QVariantList& r : db.rows(sql)) {
            Row row;
            row.rowid = r[0].toLongLong();
            row.ssn = r[1 + ssnAt].toString();
            row.code = r[1 + codeAt].toString();
            if (!only.empty() && !only.count({ row.ssn, row.code }))
                continue;
            row.third = thirdAt >= 0 ? r[1 + thirdAt].toLongLong() : 0;
            QStringList vals;
            for (int i = 1; i < r.size(); ++i)
                vals << cellText(r[i]);
            row.text = QString::fromLatin1(t.tag) + QLatin1Char(' ') + vals.join(QLatin1Char('|'));
            rows.push_back(std::move(row));
        }
        std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
            return std::tie(a.ssn, a.code, a.third, a.rowid) < std::tie(b.ssn, b.code, b.third, b.rowid);
        });
        for (const Row& r : rows)
            out << r.text;
    }
    return out;
}

// ---------------------------------------------------------------------------
// The sequence

class Sequence
{
public:
    Sequence(const QString& db, const QString& dir)
        : m_db(db)
        , m_dir(dir)
    {
    }

    // Runs a command and records it; returns its run.
    CliRun run(const QStringList& args)
    {
        const CliRun r = runCli(QStringList { QStringLiteral("--db"), m_db } + args);
        ++commands;
        lines << QStringLiteral("$ ") + normalise(args.join(QLatin1Char(' ')));
        lines << QStringLiteral("exit %1").arg(r.exitCode);
        for (const QString& l : normalise(r.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            lines << QStringLiteral("out| ") + l;
        for (const QString& l : normalise(r.err).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            lines << QStringLiteral("err| ") + l;
        return r;
    }

    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = QDir(m_dir).filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            ADD_FAILURE() << "cannot write " << path.toStdString();
        return path;
    }

    QString readFile(const QString& name)
    {
        QFile f(QDir(m_dir).filePath(name));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("(no file)");
    }

    void section(const QString& title) { lines << QStringLiteral("== ") + title; }

    void dump(const QString& title, const std::set<RecordKey>& only = {})
    {
        section(title);
        lines << dumpRecords(m_db, only);
    }

    QStringList lines;
    int commands = 0;

private:
    QString normalise(QString t) const
    {
        static const QRegularExpression took(QStringLiteral(" in [0-9.]+ s\\b"));
        t.replace(m_db, QStringLiteral("<db>"));
        t.replace(m_dir, QStringLiteral("<dir>"));
        t.replace(took, QStringLiteral(" in T s"));
        t.remove(QLatin1Char('\r'));
        return t;
    }
    QString m_db, m_dir;
};

struct Stored {
    int caseIndex;
    QString ssn, code;
};

QString masked(const QString& ssn)
{
    return ssn.size() == 9 ? ssn.left(3) + QLatin1Char('-') + ssn.mid(3, 2) + QLatin1Char('-') + ssn.mid(5) : ssn;
}

// The whole sequence on the database at `db`; the lines of the golden file.
QStringList runSequence(const QString& db, const QString& dir, std::ostream& timing)
{
    QElapsedTimer clock;
    clock.start();
    Sequence seq(db, dir);
    seq.lines << QStringLiteral("# Quillmark golden records: written by tests/cli/GoldenRecordsTest.cpp "
                                "(QM_GOLDEN_WRITE=1 writes it again); every line is compared.");

    // 1. compute: plain records and, every eighth, one with something odd.
    const std::vector<Odd> odds { Odd::LagZero, Odd::AmountNotNumber, Odd::AmountNegative, Odd::AmountTooLarge,
        Odd::BBelowA, Odd::OutsideAboveGross, Odd::FactorOneBBelowA, Odd::OneMorePeriod, Odd::OneFewerPeriod,
        Odd::NotMultipleOfDays, Odd::FirstAfterLast, Odd::StopBeyondTable, Odd::PayDatesBeyondTable, Odd::BeforeTable,
        Odd::NoFirstName, Odd::NoLastName, Odd::StopNotDate, Odd::HugeOnePeriod, Odd::AmountsAddUpTooLarge,
        Odd::EmptyAmount, Odd::JsonNumbers, Odd::JsonNoSsn, Odd::JsonNoPeriods, Odd::StopBeforeFirstPeriod,
        Odd::DaysZero };
    Generator gen(0x51CA7E5D0C0FFEEull);
    std::vector<Case> cases;
    const int kCases = 200;
    for (int i = 0; i < kCases; ++i) {
        const QString id = QStringLiteral("c%1").arg(i, 3, 10, QLatin1Char('0'));
        const Odd odd = i % 8 == 5 ? odds[size_t(i / 8) % odds.size()] : Odd::None;
        const int longOne = i % 100 == 33 ? int(gen.r.between(200, 240)) : 0;
        // Some records go to an SSN used before: codes B, C, ...
        int n = i;
        if (i > 10 && gen.r.chance(12))
            n = int(gen.r.between(0, i - 1));
        Case c = gen.make(id, n, odd, longOne);
        cases.push_back(c);
    }
    seq.section(QStringLiteral("compute"));
    std::vector<Stored> stored;
    static const QRegularExpression computed(QStringLiteral("^computed SSN (\\S+) code ([A-Z]):"));
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        seq.lines << c.describe();
        const QString file = seq.writeFile(c.id + QStringLiteral(".json"), c.json());
        const CliRun r = seq.run({ QStringLiteral("compute"), file });
        const auto m = computed.match(r.out);
        if (r.exitCode == 0 && m.hasMatch())
            stored.push_back({ int(i), m.captured(1), m.captured(2) });
    }
    timing << "compute: " << cases.size() << " cases, " << clock.elapsed() / 1000.0 << " s\n";

    // 2. The records the later commands change, as compute left them.
    Rng pick(20260101);
    std::vector<Stored> order = stored;
    for (size_t i = order.size(); i > 1; --i) // Fisher-Yates
        std::swap(order[i - 1], order[size_t(pick.between(0, qint64(i) - 1))]);
    size_t next = 0;
    auto take = [&](size_t n) {
        std::vector<Stored> out;
        for (size_t k = 0; k < n && next < order.size(); ++k)
            out.push_back(order[next++]);
        return out;
    };
    const auto recalcPlain = take(20);
    const auto stopLater = take(12);
    const auto stopEarlier = take(6);
    const auto stopEqual = take(4);
    const auto stopDayBefore = take(3);
    // Before the first period (the latest first period of the five, after
    // 12/22/1987), beyond the table, before 12/22/1987, not a date, the
    // table's last day.
    auto stopOdd = take(5);
    if (!stopOdd.empty())
        std::swap(
            stopOdd.front(), *std::max_element(stopOdd.begin(), stopOdd.end(), [&](const Stored& a, const Stored& b) {
                return cases[size_t(a.caseIndex)].firstDate < cases[size_t(b.caseIndex)].firstDate;
            }));
    const auto factorValid = take(12);
    const auto factorOdd = take(8); // D negative, factor 1, no outside earnings, not numbers
    const auto deleted = take(8);
    std::set<RecordKey> changedLater;
    for (size_t k = 0; k < next; ++k)
        changedLater.insert({ order[k].ssn, order[k].code });
    seq.dump(QStringLiteral("after compute: the records changed below"), changedLater);

    // 3. recalc, stop dates, factor, delete.
    seq.section(QStringLiteral("recalc"));
    for (const Stored& s : recalcPlain)
        seq.run({ QStringLiteral("recalc"), s.ssn, s.code });
    for (size_t k = 0; k < 5 && k < recalcPlain.size(); ++k) // a second recalculation changes nothing
        seq.run({ QStringLiteral("recalc"), recalcPlain[k].ssn, recalcPlain[k].code });

    seq.section(QStringLiteral("recalc --stop-date"));
    auto recalcTo = [&](const Stored& s, const QString& date) {
        seq.run({ QStringLiteral("recalc"), s.ssn, s.code, QStringLiteral("--stop-date"), date });
    };
    for (const Stored& s : stopLater) {
        const Case& c = cases[size_t(s.caseIndex)];
        QDate d = std::max(c.stopDate, c.lastPayDate).addDays(pick.between(1, 900));
        recalcTo(s, mdy(std::min(d, kTableEnd)));
    }
    for (const Stored& s : stopEarlier) {
        const Case& c = cases[size_t(s.caseIndex)];
        const qint64 room = c.lastPayDate.daysTo(c.stopDate);
        recalcTo(s, mdy(room > 1 ? c.lastPayDate.addDays(pick.between(1, room - 1)) : c.lastPayDate.addDays(-20)));
    }
    for (const Stored& s : stopEqual)
        recalcTo(s, mdy(cases[size_t(s.caseIndex)].lastPayDate));
    for (const Stored& s : stopDayBefore)
        recalcTo(s, mdy(cases[size_t(s.caseIndex)].lastPayDate.addDays(-1)));
    if (stopOdd.size() == 5) {
        recalcTo(stopOdd[0], mdy(cases[size_t(stopOdd[0].caseIndex)].firstDate.addDays(-30)));
        recalcTo(stopOdd[1], mdy(kTableEnd.addDays(1)));
        recalcTo(stopOdd[2], QStringLiteral("06/01/1987"));
        recalcTo(stopOdd[3], QStringLiteral("13/45/2000"));
        recalcTo(stopOdd[4], mdy(kTableEnd));
    }
    // A plain recalculation after a new stop date.
    const std::vector<Stored>* again[] = { &stopLater, &stopEqual, &stopOdd };
    for (const std::vector<Stored>* group : again)
        if (!group->empty())
            seq.run({ QStringLiteral("recalc"), group->front().ssn, group->front().code });

    seq.section(QStringLiteral("factor"));
    for (const Stored& s : factorValid) {
        const qint64 gross = pick.between(10000, 30000000);
        const qint64 out = pick.chance(20) ? gross / 3 : pick.between(1, gross);
        seq.run({ QStringLiteral("factor"), s.ssn, s.code, centsText(gross, AmountStyle::Short),
            centsText(out, pick.chance(30) ? AmountStyle::Thousands : AmountStyle::Plain) });
    }
    const QStringList oddTotals[] = { { QStringLiteral("3000"), QStringLiteral("4000") },
        { QStringLiteral("1000.01"), QStringLiteral("1000.02") }, { QStringLiteral("2500"), QStringLiteral("2500") },
        { QStringLiteral("0"), QStringLiteral("0") }, { QStringLiteral("5000"), QStringLiteral("0") },
        { QStringLiteral("abc"), QStringLiteral("5") }, { QStringLiteral("3000"), QStringLiteral("-5") },
        { QStringLiteral("12,345.67"), QStringLiteral("1,234.56") } };
    for (size_t k = 0; k < factorOdd.size(); ++k)
        seq.run({ QStringLiteral("factor"), factorOdd[k].ssn, factorOdd[k].code, oddTotals[k % 8][0],
            oddTotals[k % 8][1] });
    for (size_t k = 0; k < 3 && k < factorValid.size(); ++k) // recalculated after the factor changed
        seq.run({ QStringLiteral("recalc"), factorValid[k].ssn, factorValid[k].code });
    if (!factorOdd.empty())
        seq.run({ QStringLiteral("recalc"), factorOdd[0].ssn, factorOdd[0].code });

    seq.section(QStringLiteral("delete"));
    for (const Stored& s : deleted)
        seq.run({ QStringLiteral("delete"), s.ssn, s.code });
    if (!deleted.empty()) {
        // Gone: the commands on it are refused; a new record of the SSN takes
        // the first free code.
        const Stored& s = deleted.front();
        seq.run({ QStringLiteral("recalc"), s.ssn, s.code });
        seq.run({ QStringLiteral("factor"), s.ssn, s.code, QStringLiteral("100"), QStringLiteral("10") });
        seq.run({ QStringLiteral("delete"), s.ssn, s.code });
        seq.run({ QStringLiteral("show"), s.ssn, s.code });
        const Case& again = cases[size_t(s.caseIndex)];
        seq.lines << QStringLiteral("again: ") + again.id;
        seq.run({ QStringLiteral("compute"), QDir(dir).filePath(again.id + QStringLiteral(".json")) });
    }
    seq.run({ QStringLiteral("recalc"), QStringLiteral("999-99-9999"), QStringLiteral("A") });
    seq.run({ QStringLiteral("factor"), QStringLiteral("999999999"), QStringLiteral("B"), QStringLiteral("1"),
        QStringLiteral("1") });
    seq.run({ QStringLiteral("recalc"), QStringLiteral("12-34"), QStringLiteral("A") });
    seq.run({ QStringLiteral("delete"), QStringLiteral("999-99-9999"), QStringLiteral("AB") });

    // What `show` prints (the record, and its year totals) for two short
    // records left as computed.
    seq.section(QStringLiteral("show"));
    std::vector<Stored> shown;
    for (size_t k = next; k < order.size() && shown.size() < 2; ++k)
        if (cases[size_t(order[k].caseIndex)].periods.size() <= 6)
            shown.push_back(order[k]);
    for (size_t k = 0; k < shown.size(); ++k) {
        QStringList args { QStringLiteral("show"), shown[k].ssn, shown[k].code };
        if (k == 0)
            args << QStringLiteral("--years");
        seq.run(args);
    }
    timing << "recalc, factor, delete: " << clock.elapsed() / 1000.0 << " s\n";

    // 4. Group settlements.
    seq.section(QStringLiteral("batch"));
    const std::vector<Odd> batchOdds { Odd::BBelowA, Odd::OutsideAboveGross, Odd::FactorOneBBelowA, Odd::OneMorePeriod,
        Odd::OneFewerPeriod, Odd::NotMultipleOfDays, Odd::LagZero, Odd::NoFirstName, Odd::StopBeyondTable,
        Odd::PayDatesBeyondTable, Odd::AmountsAddUpTooLarge, Odd::AmountNegative, Odd::AmountTooLarge, Odd::BeforeTable,
        Odd::FirstAfterLast, Odd::HugeOnePeriod, Odd::StopBeforeFirstPeriod, Odd::DaysZero };
    Generator bgen(0xBA7C4F11E5ull);
    std::vector<Case> group;
    QString csv = kCsvHeader + QLatin1Char('\n');
    const int kEmployees = 220;
    for (int i = 0; i < kEmployees; ++i) {
        const QString id = QStringLiteral("e%1").arg(i, 3, 10, QLatin1Char('0'));
        const Odd odd = i % 10 == 7 ? batchOdds[size_t(i / 10) % batchOdds.size()] : Odd::None;
        const int longOne = i % 100 == 45 ? int(bgen.r.between(200, 260)) : 0;
        Case c = bgen.make(id, 2000 + i, odd, longOne);
        // The file gives every text; a case file's absent keys are empty cells.
        c.hasMiddle = c.hasAgency = c.hasNotes = true;
        group.push_back(c);
        seq.lines << c.describe();
        csv += csvLines(c);
    }
    const QString batch1 = seq.writeFile(QStringLiteral("group1.csv"), csv.toUtf8());
    seq.run({ QStringLiteral("batch"), batch1, QStringLiteral("--summary"),
        QDir(dir).filePath(QStringLiteral("summary1.csv")) });
    for (const QString& l :
        seq.readFile(QStringLiteral("summary1.csv")).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        seq.lines << QStringLiteral("summary| ") + l;

    // Repeats: employees of the first file again (the same entries: already
    // imported; one amount changed: a new code), records made by compute
    // again (the same entries, and changed ones), and new employees.
    QString csv2 = kCsvHeader + QLatin1Char('\n');
    auto add2 = [&](Case c, const QString& why) {
        c.kind = why;
        c.hasMiddle = c.hasAgency = c.hasNotes = true;
        seq.lines << c.describe();
        csv2 += csvLines(c);
    };
    for (int i = 0; i < kEmployees && i < 120; i += 12)
        add2(group[size_t(i)], QStringLiteral("same as ") + group[size_t(i)].id);
    for (int i = 5; i < kEmployees && i < 120; i += 24) {
        Case c = group[size_t(i)];
        c.periods.front().second = centsText(
            qint64(std::llround(QString(c.periods.front().second).remove(QLatin1Char(',')).toDouble() * 100)) + 1,
            AmountStyle::Plain);
        c.first = QStringLiteral("Renamed");
        add2(c, QStringLiteral("B plus a cent of ") + group[size_t(i)].id);
    }
    int fromCompute = 0;
    for (size_t k = next + 2; k < order.size() && fromCompute < 8; ++k, ++fromCompute) {
        Case c = cases[size_t(order[k].caseIndex)];
        c.ssn = masked(c.ssn);
        if (c.amountsAsNumbers || c.dropSsnKey)
            continue;
        if (fromCompute % 2 == 1)
            c.stop = mdy(std::min(c.stopDate.addDays(31), kTableEnd));
        add2(c,
            (fromCompute % 2 == 1 ? QStringLiteral("new stop date for ") : QStringLiteral("same as "))
                + cases[size_t(order[k].caseIndex)].id + QStringLiteral(" ") + order[k].code);
    }
    for (int i = 0; i < 6; ++i)
        add2(bgen.make(QStringLiteral("f%1").arg(i), 3000 + i, Odd::None), QStringLiteral("new"));
    const QString batch2 = seq.writeFile(QStringLiteral("group2.csv"), csv2.toUtf8());
    seq.run({ QStringLiteral("batch"), batch2, QStringLiteral("--summary"),
        QDir(dir).filePath(QStringLiteral("summary2.csv")) });
    for (const QString& l :
        seq.readFile(QStringLiteral("summary2.csv")).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        seq.lines << QStringLiteral("summary| ") + l;
    seq.run({ QStringLiteral("batch"), batch2, QStringLiteral("--allow-repeat") });

    // Files with a fault: refused whole, nothing stored.
    const QString one = csvLines(group[0]), two = csvLines(group[1]);
    const QString oneFirst = one.section(QLatin1Char('\n'), 0, 0) + QLatin1Char('\n');
    Case noA = group[0];
    noA.periods.front().first = QString();
    const QString emptyA = csvLines(noA).section(QLatin1Char('\n'), 0, 0) + QLatin1Char('\n');
    const std::vector<std::pair<QString, QString>> faulty {
        { QStringLiteral("bad-repeat.csv"), kCsvHeader + QLatin1Char('\n') + one + two + oneFirst },
        { QStringLiteral("bad-header.csv"),
            QString(kCsvHeader).replace(QStringLiteral("Notes"), QStringLiteral("Remarks")) + QLatin1Char('\n') + one },
        { QStringLiteral("bad-empty-a.csv"), kCsvHeader + QLatin1Char('\n') + two + emptyA },
        { QStringLiteral("bad-columns.csv"), kCsvHeader + QLatin1Char('\n') + two + QStringLiteral("1,2,3\n") },
        { QStringLiteral("bad-header-only.csv"), kCsvHeader + QLatin1Char('\n') },
    };
    for (const auto& [name, text] : faulty)
        seq.run({ QStringLiteral("batch"), seq.writeFile(name, text.toUtf8()) });
    timing << "batch: " << clock.elapsed() / 1000.0 << " s\n";

    // 5. The rate table changes: a quarter's rate corrected, then two records
    // recalculated (already shown above as computed); the next quarter
    // published, then records that lacked a rate computed again.
    seq.section(QStringLiteral("rates changed"));
    if (recalcPlain.size() >= 7) {
        const QDate d = cases[size_t(recalcPlain[5].caseIndex)].firstDate;
        const QDate quarter(d.year(), (d.month() - 1) / 3 * 3 + 1, 1);
        seq.run({ QStringLiteral("rates"), QStringLiteral("set"), mdy(quarter), QStringLiteral("6.25") });
        seq.run({ QStringLiteral("recalc"), recalcPlain[5].ssn, recalcPlain[5].code });
        seq.run({ QStringLiteral("recalc"), recalcPlain[6].ssn, recalcPlain[6].code });
    }
    seq.run({ QStringLiteral("rates"), QStringLiteral("set"), mdy(kTableEnd.addDays(1)), QStringLiteral("7") });
    for (const Odd odd : { Odd::StopBeyondTable, Odd::PayDatesBeyondTable })
        for (const Case& c : cases)
            if (c.kind.startsWith(oddName(odd))) {
                seq.lines << QStringLiteral("again: ") + c.id;
                seq.run({ QStringLiteral("compute"), QDir(dir).filePath(c.id + QStringLiteral(".json")) });
                break;
            }

    seq.dump(QStringLiteral("at the end: every record"));
    timing << "dump: " << clock.elapsed() / 1000.0 << " s, " << seq.commands << " commands\n";
    return seq.lines;
}

// ---------------------------------------------------------------------------
// The comparison

QStringList readGolden()
{
    QFile f(kGoldenPath);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The first lines that differ, with the section and command they belong to,
// a little context and how many more there are; empty when alike.
std::string firstDifference(const QStringList& golden, const QStringList& actual)
{
    const qsizetype n = std::max(golden.size(), actual.size());
    qsizetype first = -1, count = 0;
    for (qsizetype i = 0; i < n; ++i)
        if (golden.value(i, QStringLiteral("(end of file)")) != actual.value(i, QStringLiteral("(end of output)"))) {
            if (first < 0)
                first = i;
            ++count;
        }
    if (first < 0)
        return {};
    // The section and the generated case the line belongs to.
    QString where;
    for (qsizetype i = std::min(first, golden.size() - 1); i >= 0; --i) {
        if (where.isEmpty() && golden[i].startsWith(QLatin1String("case ")))
            where = QStringLiteral("\n  case: ") + golden[i].left(200);
        if (golden[i].startsWith(QLatin1String("== "))) {
            where = golden[i] + where;
            break;
        }
    }
    QString msg = QStringLiteral("line %1 of %2 differs first (%3 lines differ by position; golden has %4, this "
                                 "run %5)\n  section: %6\n")
                      .arg(first + 1)
                      .arg(kGoldenPath)
                      .arg(count)
                      .arg(golden.size())
                      .arg(actual.size())
                      .arg(where);
    for (qsizetype i = std::max<qsizetype>(0, first - 2); i < first; ++i)
        msg += QStringLiteral("    %1\n").arg(golden[i].left(400));
    for (qsizetype i = first; i < std::min(n, first + 3); ++i) {
        const QString g = golden.value(i, QStringLiteral("(end of file)"));
        const QString a = actual.value(i, QStringLiteral("(end of output)"));
        if (g == a) {
            msg += QStringLiteral("    %1\n").arg(g.left(400));
            continue;
        }
        msg += QStringLiteral("  - %1\n  + %2\n").arg(g.left(400), a.left(400));
        // Where in a row of values they part, named by the table's header.
        if (!g.startsWith(QLatin1String("BP ")) && !g.startsWith(QLatin1String("RP "))
            && !g.startsWith(QLatin1String("LG ")))
            continue;
        QStringList names;
        for (qsizetype h = i; h >= 0; --h)
            if (golden.value(h).startsWith(QLatin1String("-- ["))) {
                names = golden[h].section(QLatin1Char(']'), 1).trimmed().split(QLatin1Char('|'));
                break;
            }
        static const QRegularExpression bar(QStringLiteral("(?<!\\\\)\\|"));
        const QStringList gv = g.mid(3).split(bar), av = a.mid(3).split(bar);
        for (qsizetype k = 0; k < std::min(gv.size(), av.size()); ++k)
            if (gv[k] != av[k]) {
                msg += QStringLiteral("    [%1]: %2 -> %3\n")
                           .arg(names.value(k, QString::number(k + 1)), gv[k].left(120), av[k].left(120));
                break;
            }
    }
    return msg.toStdString();
}

class GoldenRecords : public EngineTest
{
};

} // namespace

QM_ON_BOTH_ENGINES(GoldenRecords);

TEST_P(GoldenRecords, EveryRoadStoresWhatTheGoldenFileHolds)
{
    const bool write = qEnvironmentVariable("QM_GOLDEN_WRITE") == QLatin1String("1");
    if (write && onServer())
        GTEST_SKIP() << "QM_GOLDEN_WRITE: the golden file is written from the SQLite run only";
    QStringList golden;
    if (!write) {
        golden = readGolden();
        ASSERT_FALSE(golden.isEmpty()) << "no golden file at " << kGoldenPath.toStdString()
                                       << "; QM_GOLDEN_WRITE=1 writes it";
    }
    QFile rates(kRatesPath);
    ASSERT_TRUE(rates.open(QIODevice::ReadOnly)) << kRatesPath.toStdString();
    TestDb db(QString::fromUtf8(rates.readAll()), engine());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QStringList actual = runSequence(db.path(), dir.path(), std::cout);

    if (write) {
        QDir().mkpath(QFileInfo(kGoldenPath).path());
        QSaveFile f(kGoldenPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << kGoldenPath.toStdString();
        f.write((actual.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        ASSERT_TRUE(f.commit()) << kGoldenPath.toStdString();
        std::cout << "QM_GOLDEN_WRITE: wrote " << actual.size() << " lines to " << kGoldenPath.toStdString() << "\n";
        return;
    }
    const std::string diff = firstDifference(golden, actual);
    if (!diff.empty()) {
        // The whole output beside the test program, for a diff by hand.
        const QString keep
            = QDir(QCoreApplication::applicationDirPath())
                  .filePath(QStringLiteral("golden-actual-%1.txt")
                                .arg(onServer() ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite")));
        QFile f(keep);
        if (f.open(QIODevice::WriteOnly))
            f.write((actual.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        FAIL() << diff << "this run's whole output: " << keep.toStdString();
    }
}
