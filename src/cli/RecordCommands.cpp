// compute, show, recalc, factor, delete.
//
// The commands that write print one line on what they stored (the record,
// its number of pay periods, its interest and total owed); with --print they
// print the whole record as `show` does instead. Messages the road showed
// go to stderr in the one-line form, so stdout stays one line.

#include "app/Prompter.h"
#include "setup/RecordSetup.h"
#include "store/RateRows.h"
#include "cli/Cli.h"
#include "store/RecordLock.h"
#include "core/engine/PaymentDate.h"
#include "core/text/DateText.h"
#include "core/text/Numbers.h"
#include "payperiods/RecordRoads.h"
#include "payperiods/RefusalText.h"
#include "services/RecordService.h"
#include "statement/FactorTotals.h"
#include "statement/StoredRecord.h"
#include "store/RecordRepository.h"
#include "store/Database.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace cli
{

namespace
{

// The earliest stop date the screens accept (the program's first effective
// date).
const QDate kFirstEffectiveDate(1987, 12, 22);

// The SSN as the masked entry field yields it: nine digits with two hyphens.
// Nine bare digits are taken as typed into the mask.
QString normaliseSsn(const QString& text)
{
    static const QRegularExpression nine(QStringLiteral("^\\d{9}$"));
    QString t = text.trimmed();
    if (nine.match(t).hasMatch())
        return t.left(3) + QLatin1Char('-') + t.mid(3, 2) + QLatin1Char('-') + t.mid(5);
    return t;
}

}  // namespace

QString needSsn(const QString& text)
{
    static const QRegularExpression masked(QStringLiteral("^\\d{3}-\\d{2}-\\d{4}$"));
    QString s = normaliseSsn(text);
    if (!masked.match(s).hasMatch())
        throw UsageError(QStringLiteral("not an SSN (123-45-6789 or nine digits): ") + text);
    return s;
}

QString needCode(const QString& text)
{
    if (text.size() != 1 || !text[0].isLetter())
        throw UsageError(QStringLiteral("not a one-letter code: ") + text);
    return text.toUpper();
}

namespace {

void printRecord(const Context& c, const QString& ssn, const QString& code, const std::vector<Message>& msgs)
{
    QJsonDocument doc(RecordJson(c.dbPath, ssn, code, msgs));
    printOut(QString::fromUtf8(doc.toJson(QJsonDocument::Indented)).trimmed());
}

// Removes `flag` from the arguments; true when it was there.
bool takeFlag(QStringList& args, const QString& flag)
{
    return args.removeAll(flag) > 0;
}

QString amount(const QVariant& v)
{
    return formatMask(v.toDouble(), QStringLiteral("#,##0.00"));
}

// "computed SSN 123-45-6789 code A: 26 pay periods, interest 1,234.56,
// total owed 45,678.90"; the totals are those of the last pay period.
void printSummary(
    const Context& c, const QString& done, const QString& ssn, const QString& code, const std::vector<Message>& msgs)
{
    for (const Message& m : msgs)
        printErr((m.title.isEmpty() ? QStringLiteral("Quillmark") : m.title) + QStringLiteral(": ") + m.text);
    Database db(c.dbPath);
    const auto count
        = db.rows(QStringLiteral("SELECT count(*) FROM [Back Pay] WHERE [SSN]=? AND [SSNId]=?"), { ssn, code });
    const auto last = db.rows(QStringLiteral("SELECT [Cum Int Owed],[Total Owed] FROM [Back Pay] WHERE [SSN]=? "
                                             "AND [SSNId]=? ORDER BY [Pay Period] DESC LIMIT 1"),
        { ssn, code });
    const int n = count.empty() ? 0 : count[0].value(0).toInt();
    QString line = QStringLiteral("%1 SSN %2 code %3: %4 pay period%5")
                       .arg(done, ssn, code)
                       .arg(n)
                       .arg(n == 1 ? QString() : QStringLiteral("s"));
    if (!last.empty())
        line += QStringLiteral(", interest %1, total owed %2").arg(amount(last[0].value(0)), amount(last[0].value(1)));
    printOut(line);
}

// The record (--print) or the one-line summary.
void printResult(const Context& c, bool print, const QString& done, const QString& ssn, const QString& code,
    const std::vector<Message>& msgs)
{
    if (print)
        printRecord(c, ssn, code, msgs);
    else
        printSummary(c, done, ssn, code, msgs);
}

// "TITLE: TEXT", the application's title when the box has none.
QString messageLine(const Message& m)
{
    return (m.title.isEmpty() ? QStringLiteral("Quillmark") : m.title) + QStringLiteral(": ") + m.text;
}

// Refused by the rules: each refusal's message, exit 2; a stop date without
// a rate is a missing rate (exit 3).
int refusedBy(const std::vector<Refusal>& refusals, bool namePeriod = false)
{
    for (const Refusal& r : refusals)
        if (r.rule == Rule::NoRateAtStopDate && !r.values.empty())
            return noRateFor(QDate::fromJulianDay(r.values[0]));
    for (const Refusal& r : refusals) {
        printErr(messageLine(RefusalMessage(r)));
        // A stored record's refusal names the period at fault.
        const QString period = namePeriod ? RefusalPeriodText(r) : QString();
        if (!period.isEmpty())
            printErr(period);
    }
    return BadInput;
}

// Refused by the rules, worded for a case file: the number of pay periods
// as the file gives them and as its dates call for ("case file: periods: 5
// given, 6 due from 01/07/2024 to 03/17/2024"), and a period's amounts with
// the period named after the message.
int caseRefusedBy(const std::vector<Refusal>& refusals, const NewRecordInput& e)
{
    for (const Refusal& r : refusals) {
        if (r.rule == Rule::TooFewPeriods || r.rule == Rule::TooManyPeriods) {
            printErr(QStringLiteral("case file: periods: %1 given, %2 due from %3 to %4")
                         .arg(e.periods.size())
                         .arg(e.setup.expectedPeriods)
                         .arg(dateMasked(e.setup.firstPeriodStart), dateMasked(e.setup.lastPeriodStart)));
            continue;
        }
        printErr(messageLine(RefusalMessage(r)));
        const QString period = RefusalPeriodText(r, QStringLiteral("period"));
        if (!period.isEmpty())
            printErr(QStringLiteral("case file: ") + period);
    }
    return BadInput;
}

QString recordName(const QString& ssn, const QString& code)
{
    return QStringLiteral("SSN %1 code %2").arg(ssn, code);
}

// A record deleted meanwhile (exit 1), or the edit lock lost before the
// change was stored (exit 4): nothing was stored.
int goneText(const QString& ssn, const QString& code)
{
    printErr(QStringLiteral("The record %1 was deleted on another workstation; nothing was stored.")
                 .arg(recordName(ssn, code)));
    return DbFailure;
}

int lockLostText(const QString& ssn, const QString& code)
{
    printErr(QStringLiteral("The edit lock of the record %1 was lost (its session with the database server ended) "
                            "before the change was stored; nothing was stored. Run the command again.")
                 .arg(recordName(ssn, code)));
    return RecordInUse;
}

// Done, or the exit of a write that stored nothing.
int notWritten(WriteStatus w, const QString& ssn, const QString& code)
{
    switch (w) {
    case WriteStatus::Gone:
        return goneText(ssn, code);
    case WriteStatus::LockLost:
        return lockLostText(ssn, code);
    case WriteStatus::Done:
    case WriteStatus::Unchanged:
        break;
    }
    return Ok;
}

// The exit status of a change that stored nothing (after its messages), or
// 0 when it was stored.
int notChanged(const ChangeOutcome& out, const QString& ssn, const QString& code)
{
    if (const auto* no = std::get_if<Refused>(&out))
        return refusedBy(no->refusals, true);
    if (const auto* gap = std::get_if<::MissingRate>(&out))
        return noRateFor(gap->date);
    if (std::holds_alternative<RecordGone>(out))
        return goneText(ssn, code);
    if (std::holds_alternative<EditLockLost>(out))
        return lockLostText(ssn, code);
    return Ok;
}

// Refused by the set-up rules: each refusal's message (exit 2), or a stop
// date without a rate (exit 3).
int setupRefused(const SetupRefused& r)
{
    if (r.noRateAt)
        return noRateFor(*r.noRateAt);
    for (const SetupRefusal& refusal : r.refusals)
        printErr(messageLine(SetupRefusalMessage(refusal)));
    if (r.refusals.empty())
        printErr(QStringLiteral("the action was refused"));
    return BadInput;
}

}  // namespace

int noRateFor(const QDate& d)
{
    printErr(QStringLiteral("no interest rate for ") + dateMasked(d));
    return MissingRate;
}

void needRecord(const Context& c, const QString& ssn, const QString& code)
{
    if (!RecordExists(c.dbPath, ssn, code))
        throw UsageError(QStringLiteral("no record for SSN %1 code %2").arg(ssn, code));
}

namespace
{

// Takes "--payment-date DATE" out of the arguments.
std::optional<QDate> takePaymentDate(QStringList& a)
{
    const int i = a.indexOf(QStringLiteral("--payment-date"));
    if (i < 0)
        return std::nullopt;
    if (i + 1 >= a.size())
        throw UsageError(QStringLiteral("--payment-date needs a date"));
    const auto d = readDate(a[i + 1]);
    if (!d)
        throw UsageError(QStringLiteral("not a date (MM/DD/YYYY): ") + a[i + 1]);
    a.remove(i, 2);
    return d;
}

// Records the payment date and says when the stop date is not within the 30
// days before it.
int keepPaymentDate(
    const Context& c, const QString& ssn, const QString& code, const QDate& payment, RecordLock* lock = nullptr)
{
    Database db(c.dbPath);
    RecordService service(db);
    service.guardWith(lock);
    if (const int exit = notWritten(service.setPaymentDate(ssn, code, payment), ssn, code))
        return exit;
    const StoredRecord r = ReadStoredRecord(db, ssn, code);
    if (!r.stopDate.isValid())
        return Ok;
    const PaymentDateCheck check = CheckPaymentDate(r.stopDate, payment);
    if (check.result == PaymentDateCheck::Result::StopTooEarly)
        printErr(QStringLiteral("warning: the interest stop date %1 is %2 days before the payment date %3, more than "
                                "the 30 days 5 CFR 550.806(a)(2) allows; move it with: recalc %4 %5 --stop-date %6")
                     .arg(dateMasked(r.stopDate))
                     .arg(check.daysBefore)
                     .arg(dateMasked(payment), ssn, code, dateMasked(check.earliestStop)));
    else if (check.result == PaymentDateCheck::Result::StopAfterPayment)
        printErr(QStringLiteral("warning: the interest stop date %1 is after the payment date %2")
                     .arg(dateMasked(r.stopDate), dateMasked(payment)));
    return Ok;
}

// The case file's rules, the same as data/case-file.schema.json's: each
// refusal names the key (a period's key with the period's number) and the
// rule it breaks.
class CaseReader
{
public:
    explicit CaseReader(QString where)
        : m_where(std::move(where))
    {
    }
    // A period's object: "period N: " (its text made only for a refusal).
    explicit CaseReader(int period)
        : m_period(period)
    {
    }

    // Refuses a key the object does not know.
    void onlyKeys(const QJsonObject& o, const QStringList& known) const
    {
        for (auto it = o.begin(); it != o.end(); ++it) {
            if (!known.contains(it.key()))
                fail(QStringLiteral("unknown key \"%1\" (the keys are %2)")
                         .arg(it.key(), known.join(QStringLiteral(", "))));
        }
    }

    // A text; a number too where `numberToo` (amounts, day counts).
    QString text(const QJsonObject& o, const QString& key, bool required, bool numberToo = false) const
    {
        const QJsonValue v = o.value(key);
        if (v.isString())
            return v.toString();
        if (numberToo && v.isDouble())
            return QString::number(v.toDouble(), 'g', 15);
        if (v.isUndefined() || v.isNull()) {
            if (required)
                fail(QStringLiteral("missing \"%1\"").arg(key));
            return QString();
        }
        fail(
            QStringLiteral("\"%1\" must be a text%2").arg(key, numberToo ? QStringLiteral(" or a number") : QString()));
    }

    [[noreturn]] void fail(const QString& what) const
    {
        const QString where = m_period > 0 ? QStringLiteral("period %1: ").arg(m_period) : m_where;
        throw UsageError(QStringLiteral("case file: ") + where + what);
    }

private:
    QString m_where; // "" or "outsideEarnings: "
    int m_period = 0; // a period's number, or 0
};

// An outside earnings total, an amount like A and B: a number from 0 to
// 999,999,999.99 (empty: 0). The rule it breaks, if any.
std::optional<QString> totalRefusal(const QString& text)
{
    const std::optional<Rule> rule = AmountRule(ReadAmountEntry(text));
    if (!rule)
        return std::nullopt;
    switch (*rule) {
    case Rule::AmountNegative:
        return QStringLiteral("is less than 0");
    case Rule::AmountTooLarge:
        return QStringLiteral("is more than 999,999,999.99");
    default:
        return QStringLiteral("is not an amount (such as 12,345.67)");
    }
}

const QStringList kCaseKeys { QStringLiteral("ssn"), QStringLiteral("first"), QStringLiteral("middle"),
    QStringLiteral("last"), QStringLiteral("agency"), QStringLiteral("notes"), QStringLiteral("daysPerPayPeriod"),
    QStringLiteral("payDateLag"), QStringLiteral("firstPeriodStart"), QStringLiteral("lastPeriodStart"),
    QStringLiteral("interestStopDate"), QStringLiteral("outsideEarnings"), QStringLiteral("periods") };

} // namespace

NewRecordCase parseCase(const QByteArray& json, const QString& name)
{
    QJsonParseError err;
    QJsonDocument doc = QJsonDocument::fromJson(json, &err);
    if (doc.isNull() || !doc.isObject())
        throw UsageError(QStringLiteral("%1: not a JSON object (%2)").arg(name, err.errorString()));
    const QJsonObject o = doc.object();
    const CaseReader top { QString() };
    top.onlyKeys(o, kCaseKeys);
    NewRecordCase k;
    // The identification screen's rule: nine digits, as 123-45-6789 or bare.
    const QString ssn = top.text(o, QStringLiteral("ssn"), true);
    k.id.ssn = normaliseSsn(ssn);
    static const QRegularExpression masked(QStringLiteral("^\\d{3}-\\d{2}-\\d{4}$"));
    if (!masked.match(k.id.ssn).hasMatch())
        top.fail(QStringLiteral("\"ssn\" must be nine digits, 123-45-6789 or 123456789, not \"%1\"").arg(ssn));
    k.id.first = top.text(o, QStringLiteral("first"), true);
    k.id.middle = top.text(o, QStringLiteral("middle"), false);
    k.id.last = top.text(o, QStringLiteral("last"), true);
    k.id.agency = top.text(o, QStringLiteral("agency"), false);
    k.id.notes = top.text(o, QStringLiteral("notes"), false);
    k.general.daysInPayPeriod = top.text(o, QStringLiteral("daysPerPayPeriod"), true, true);
    k.general.daysBetween = top.text(o, QStringLiteral("payDateLag"), true, true);
    k.general.firstPeriodStart = top.text(o, QStringLiteral("firstPeriodStart"), true);
    k.general.lastPeriodStart = top.text(o, QStringLiteral("lastPeriodStart"), true);
    k.general.interestStopDate = top.text(o, QStringLiteral("interestStopDate"), true);
    const QJsonValue oe = o.value(QStringLiteral("outsideEarnings"));
    if (oe.isObject()) {
        const CaseReader in { QStringLiteral("outsideEarnings: ") };
        const QStringList keys { QStringLiteral("totalGrossBackPayOwed"), QStringLiteral("totalOutsideEarnings") };
        in.onlyKeys(oe.toObject(), keys);
        k.hasOutsideEarnings = true;
        k.totalGrossBackPayOwed = in.text(oe.toObject(), keys[0], true, true);
        k.totalOutsideEarnings = in.text(oe.toObject(), keys[1], true, true);
        for (const auto& [key, text] : { std::pair { keys[0], k.totalGrossBackPayOwed },
                 std::pair { keys[1], k.totalOutsideEarnings } }) {
            if (const std::optional<QString> no = totalRefusal(text))
                in.fail(QStringLiteral("\"%1\" %2: \"%3\"").arg(key, *no, text));
        }
    } else if (!oe.isUndefined() && !oe.isNull()) {
        top.fail(QStringLiteral("\"outsideEarnings\" must be an object"));
    }
    const QJsonValue periods = o.value(QStringLiteral("periods"));
    if (periods.isUndefined() || periods.isNull())
        top.fail(QStringLiteral("missing \"periods\""));
    if (!periods.isArray() || periods.toArray().isEmpty())
        top.fail(QStringLiteral("\"periods\" must be a non-empty array"));
    int number = 0;
    const QStringList keys { QStringLiteral("A"), QStringLiteral("B") };
    const QJsonArray all = periods.toArray();
    k.periods.reserve(size_t(all.size()));
    for (const QJsonValue& pv : all) {
        const CaseReader in { ++number };
        if (!pv.isObject())
            in.fail(QStringLiteral("must be an object with \"A\" and \"B\""));
        const QJsonObject po = pv.toObject();
        in.onlyKeys(po, keys);
        k.periods.emplace_back(in.text(po, keys[0], true, true), in.text(po, keys[1], true, true));
    }
    return k;
}

int cmdCompute(Context& c)
{
    QStringList a = c.args;
    const bool print = takeFlag(a, QStringLiteral("--print"));
    const std::optional<QDate> payment = takePaymentDate(a);
    if (a.size() != 1)
        throw ArgumentError(QStringLiteral("usage: compute CASE.json [--payment-date MM/DD/YYYY] [--print]"));
    QFile f(a[0]);
    if (!f.open(QIODevice::ReadOnly))
        throw InputFileError(QStringLiteral("cannot read %1: %2").arg(a[0], f.errorString()));
    const NewRecordCase k = parseCase(f.readAll(), a[0]);
    Database db(c.dbPath);
    const RateTable rates = LoadRateTable(db);
    const auto checked = CheckNewRecord(k, rates, &db);
    if (const auto* no = std::get_if<SetupRefused>(&checked))
        return setupRefused(*no);
    const NewRecordInput& e = std::get<NewRecordInput>(checked);
    const QString ssn = k.id.ssn;
    const CreateOutcome out = RecordService(db).create(e.id, e.setup, e.periods, rates, e.totals);
    if (const auto* no = std::get_if<Refused>(&out))
        return caseRefusedBy(no->refusals, e);
    if (const auto* gap = std::get_if<::MissingRate>(&out))
        return noRateFor(gap->date);
    if (payment) {
        if (const int exit = keepPaymentDate(c, ssn, std::get<CreatedRecord>(out).code, *payment))
            return exit;
    }
    printResult(c, print, QStringLiteral("computed"), ssn, std::get<CreatedRecord>(out).code, {});
    return Ok;
}

int cmdShow(Context& c)
{
    QStringList a = c.args;
    const bool years = a.removeAll(QStringLiteral("--years")) > 0;
    if (a.size() != 2)
        throw ArgumentError(QStringLiteral("usage: show SSN CODE [--years]"));
    QString ssn = needSsn(a[0]), code = needCode(a[1]);
    // All that is shown comes from one moment of the database.
    ReadSnapshot snapshot(c.dbPath);
    needRecord(c, ssn, code);
    if (years)
        printYears(c, ssn, code);
    else
        printRecord(c, ssn, code, {});
    return Ok;
}

namespace {

// The record's edit lock for the length of the command; null (after the
// message) when another workstation is editing the record.
std::unique_ptr<RecordLock> editLock(const Context& c, const QString& ssn, const QString& code)
{
    LockHolder holder;
    auto lock = RecordLock::take(c.dbPath, ssn, code, &holder);
    if (!lock)
        printErr(RecordLock::editedElsewhereText(holder));
    return lock;
}

}  // namespace

int cmdPaymentDate(Context& c)
{
    QStringList a = c.args;
    const bool clear = takeFlag(a, QStringLiteral("--clear"));
    if (a.size() != (clear ? 2 : 3))
        throw ArgumentError(QStringLiteral("usage: payment-date SSN CODE MM/DD/YYYY | payment-date SSN CODE --clear"));
    QString ssn = needSsn(a[0]), code = needCode(a[1]);
    std::optional<QDate> d;
    if (!clear) {
        d = readDate(a[2]);
        if (!d)
            throw UsageError(QStringLiteral("not a date (MM/DD/YYYY): ") + a[2]);
    }
    needRecord(c, ssn, code);
    const auto lock = editLock(c, ssn, code);
    if (!lock)
        return RecordInUse;
    if (d) {
        if (const int exit = keepPaymentDate(c, ssn, code, *d, lock.get()))
            return exit;
        printOut(QStringLiteral("payment date of SSN %1 code %2: %3").arg(ssn, code, dateMasked(*d)));
    } else {
        Database db(c.dbPath);
        RecordService service(db);
        service.guardWith(lock.get());
        if (const int exit = notWritten(service.setPaymentDate(ssn, code, std::nullopt), ssn, code))
            return exit;
        printOut(QStringLiteral("payment date of SSN %1 code %2 cleared").arg(ssn, code));
    }
    return Ok;
}

int cmdRecalc(Context& c)
{
    QStringList a = c.args;
    const bool print = takeFlag(a, QStringLiteral("--print"));
    const std::optional<QDate> payment = takePaymentDate(a);
    std::optional<QDate> stop;
    int si = a.indexOf(QStringLiteral("--stop-date"));
    if (si >= 0) {
        if (si + 1 >= a.size())
            throw ArgumentError(QStringLiteral("--stop-date needs a date"));
        auto d = readDate(a[si + 1]);
        if (!d)
            throw UsageError(QStringLiteral("not a date (MM/DD/YYYY): ") + a[si + 1]);
        stop = *d;
        a.remove(si, 2);
    }
    if (a.size() != 2)
        throw ArgumentError(QStringLiteral(
            "usage: recalc SSN CODE [--stop-date MM/DD/YYYY] [--payment-date MM/DD/YYYY] [--print]"));
    QString ssn = needSsn(a[0]), code = needCode(a[1]);
    needRecord(c, ssn, code);
    const auto lock = editLock(c, ssn, code);
    if (!lock)
        return RecordInUse;
    Database db(c.dbPath);
    RecordService service(db);
    service.guardWith(lock.get());
    const ChangeOutcome out = service.recalculate(ssn, code, stop, LoadRateTable(db), kFirstEffectiveDate);
    if (const int exit = notChanged(out, ssn, code))
        return exit;
    if (payment) {
        if (const int exit = keepPaymentDate(c, ssn, code, *payment, lock.get()))
            return exit;
    }
    printResult(c, print, QStringLiteral("recalculated"), ssn, code, {});
    return Ok;
}

int cmdFactor(Context& c)
{
    QStringList a = c.args;
    const bool print = takeFlag(a, QStringLiteral("--print"));
    if (a.size() != 4)
        throw ArgumentError(QStringLiteral("usage: factor SSN CODE GROSS OUTSIDE [--print]"));
    QString ssn = needSsn(a[0]), code = needCode(a[1]);
    // The two totals are amounts, refused as the case file refuses them.
    for (const auto& [name, text] : { std::pair { QStringLiteral("GROSS (the total gross back pay owed)"), a[2] },
             std::pair { QStringLiteral("OUTSIDE (the total outside earnings)"), a[3] } }) {
        if (const std::optional<QString> no = totalRefusal(text))
            throw UsageError(QStringLiteral("factor: %1 %2: \"%3\"").arg(name, *no, text));
    }
    needRecord(c, ssn, code);
    const auto lock = editLock(c, ssn, code);
    if (!lock)
        return RecordInUse;
    Database db(c.dbPath);
    const double factor = readLeadingNumber(OutsideEarningsFactorText(a[2], a[3]));
    RecordService service(db);
    service.guardWith(lock.get());
    const ChangeOutcome out = service.changeFactor(ssn, code, factor, ReadFactorTotals(a[2], a[3]), LoadRateTable(db));
    if (const int exit = notChanged(out, ssn, code))
        return exit;
    printResult(c, print, QStringLiteral("factor changed for"), ssn, code, {});
    return Ok;
}

int cmdDelete(Context& c)
{
    if (c.args.size() != 2)
        throw ArgumentError(QStringLiteral("usage: delete SSN CODE"));
    QString ssn = needSsn(c.args[0]), code = needCode(c.args[1]);
    needRecord(c, ssn, code);
    const auto lock = editLock(c, ssn, code);
    if (!lock)
        return RecordInUse;
    Database db(c.dbPath);
    RecordService service(db);
    service.guardWith(lock.get());
    const RecordService::Removed removed = service.remove(ssn, code);
    if (const int exit = notWritten(removed.status, ssn, code))
        return exit;
    const int n = removed.periods;
    printOut(QStringLiteral("deleted SSN %1 code %2: %3 pay period%4")
                 .arg(ssn, code)
                 .arg(n)
                 .arg(n == 1 ? QString() : QStringLiteral("s")));
    return Ok;
}

} // namespace cli
