#include "payperiods/RecordRoads.h"

#include "core/text/DateText.h"
#include "payperiods/BackPayCalc.h"
#include "core/text/Numbers.h"
#include "statement/ComputationLog.h"
#include "store/Database.h"
#include "store/RateRows.h"
#include "common/QuoteSql.h"

#include <QJsonArray>
#include <QSqlQuery>
#include <QSqlRecord>

namespace
{

// The road's door to the user: every message passes to the caller's prompter
// and is kept, so that a refusal can say why; the date picker answers with
// the road's own date when it has one.
class RoadPrompter : public Prompter
{
public:
    explicit RoadPrompter(Prompter& inner)
        : m_inner(inner)
    {
    }
    MsgAnswer message(const Message& m) override
    {
        messages.push_back(m);
        return m_inner.message(m);
    }
    QDate pickDate(const QDate& date) override
    {
        if (pickedDate) {
            const QDate d = *pickedDate;
            pickedDate.reset();
            return d;
        }
        return m_inner.pickDate(date);
    }
    void showRateScreen() override { m_inner.showRateScreen(); }
    QString openFile(const QString& filter, const QString& title = QString()) override
    {
        return m_inner.openFile(filter, title);
    }
    QString saveFile(const QString& filter, const QString& title) override { return m_inner.saveFile(filter, title); }
    bool startProgram(const QString& program, const QStringList& args) override
    {
        return m_inner.startProgram(program, args);
    }
    void setBusy(bool busy) override { m_inner.setBusy(busy); }
    void beep() override { m_inner.beep(); }

    [[noreturn]] void refuse() const { throw RoadRefused { messages, std::nullopt }; }

    std::vector<Message> messages;
    std::optional<QDate> pickedDate;

private:
    Prompter& m_inner;
};

void leave(AppState& s, BackPayCalc& calc, RoadPrompter& p)
{
    if (calc.returnToMainMenu() != BackPayCalc::Exit::Left)
        p.refuse();
    ResetAppState(s, [&] { calc.unload(); });
}

void openForEdit(AppState& s, RoadPrompter& p, BackPayCalc& calc, const QString& ssn, const QString& code)
{
    ResetAppState(s);
    s.PrintMode = false;
    s.NewRecordMode = false;
    s.CurrentName.clear();
    s.CurrentSSN.clear();
    s.CurrentSSNId.clear();
    calc.load();
    if (!calc.openRecord(ssn, code))
        p.refuse();
    calc.activate();
}

} // namespace

namespace
{

// A new record's identification and general input, as far as the pay period
// screen's first activation. False when refused.
bool startNewRecord(AppState& s, RoadPrompter& p, const NewRecordCase& c)
{
    // A piece of work starts from the main menu, after the last one was reset.
    ResetAppState(s);
    s.CurrentPayPeriod = 0;
    s.NewRecordMode = true;
    s.PayScreenInitialised = false;
    if (!IdentificationForward(s, p, c.id))
        return false;
    // A stop date without a rate, when it is the only refusal, is a missing
    // rate rather than a bad entry.
    std::optional<QDate> missingRate;
    if (!ValidateGeneralInput(s, p, c.general, nullptr, &missingRate)) {
        if (missingRate)
            throw RoadRefused { p.messages, *missingRate };
        return false;
    }
    if (c.periods.empty())
        return false;
    if (c.hasOutsideEarnings)
        TakeOutsideEarnings(s, c.totalGrossBackPayOwed, c.totalOutsideEarnings);
    return true;
}

} // namespace

QString RunNewRecord(AppState& s, Prompter& prompter, const NewRecordCase& c)
{
    RoadPrompter p(prompter);
    Database db(s.DatabasePath);
    // The rates in force when this piece of work starts.
    Transaction t(db);
    LoadRateTableInto(s);
    if (!startNewRecord(s, p, c))
        p.refuse();
    BackPayCalc calc(s, p);
    calc.keepsGrid = false;
    calc.load();
    calc.activate();
    if (c.hasOutsideEarnings)
        calc.applyOutsideEarningsFactor();
    const QString code = s.CurrentSSNId;
    for (size_t i = 0; i < c.periods.size(); ++i) {
        calc.keyTyped();
        calc.setField(Box::A, c.periods[i].first);
        calc.leaveAmount(Box::A);
        calc.keyTyped();
        calc.setField(Box::B, c.periods[i].second);
        calc.leaveAmount(Box::B);
        bool ok = i + 1 < c.periods.size() ? calc.addNewPayPeriod() : calc.finalPayPeriod();
        if (!ok)
            p.refuse();
    }
    leave(s, calc, p);
    t.commit();
    return code;
}

void RunRecalc(AppState& s, Prompter& prompter, const QString& ssn, const QString& code, std::optional<QDate> stopDate)
{
    RoadPrompter p(prompter);
    Database db(s.DatabasePath);
    Transaction t(db);
    LoadRateTableInto(s); // the rates in force when this piece of work starts
    BackPayCalc calc(s, p);
    calc.keepsGrid = false;
    openForEdit(s, p, calc, ssn, code);
    if (stopDate) {
        calc.moveLast();
        p.pickedDate = *stopDate;
        if (!calc.accrualDate())
            p.refuse();
    }
    if (!calc.finalPayPeriod())
        p.refuse();
    leave(s, calc, p);
    t.commit();
}

void RunFactor(AppState& s, Prompter& prompter, const QString& ssn, const QString& code, const QString& gross,
    const QString& outside)
{
    RoadPrompter p(prompter);
    Database db(s.DatabasePath);
    Transaction t(db);
    LoadRateTableInto(s); // the rates in force when this piece of work starts
    BackPayCalc calc(s, p);
    calc.keepsGrid = false;
    openForEdit(s, p, calc, ssn, code);
    calc.moveFirst();
    if (!calc.backButtonEnabled)
        p.refuse();
    TakeOutsideEarnings(s, gross, outside);
    calc.activate();
    calc.applyOutsideEarningsFactor();
    leave(s, calc, p);
    t.commit();
}

void RunDelete(AppState& s, Prompter& prompter, const QString& ssn, const QString& code)
{
    RoadPrompter p(prompter);
    Database db(s.DatabasePath);
    Transaction t(db);
    LoadRateTableInto(s); // the rates in force when this piece of work starts
    BackPayCalc calc(s, p);
    calc.keepsGrid = false;
    openForEdit(s, p, calc, ssn, code);
    if (calc.deleteRecord() != BackPayCalc::Exit::Left)
        p.refuse();
    ResetAppState(s, [&] { calc.unload(); });
    t.commit();
}

bool RecordExists(const QString& databasePath, const QString& ssn, const QString& code)
{
    Database db(databasePath);
    auto r = db.rows(QStringLiteral("SELECT count(*) FROM [Back Pay] WHERE [SSN]=? AND [SSNId]=?"), { ssn, code });
    return !r.empty() && r[0][0].toInt() > 0;
}

namespace
{

QJsonArray tableRows(Database& db, const QString& sql, const QVariantList& params)
{
    QJsonArray out;
    db.forEach(sql, params, [&](const QSqlQuery& q) {
        QSqlRecord rec = q.record();
        QJsonObject o;
        for (int i = 0; i < rec.count(); ++i) {
            const QString name = rec.fieldName(i);
            const QVariant v = q.value(i);
            if (v.isNull()) {
                o.insert(name, QJsonValue::Null);
                continue;
            }
            const QDate d = v.typeId() == QMetaType::QDate ? v.toDate()
                : v.typeId() == QMetaType::QString         ? fromIso(v.toString())
                                                           : QDate();
            const bool dateColumn = name == QLatin1String("Starts") || name == QLatin1String("Ends")
                || name == QLatin1String("Pay Date") || name == QLatin1String("Day Back Pay Stops");
            if (dateColumn && d.isValid())
                o.insert(name, dateMasked(d));
            else if (v.typeId() == QMetaType::Double)
                o.insert(name, v.toDouble());
            else if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
                o.insert(name, v.toLongLong());
            else
                o.insert(name, v.toString());
        }
        out.append(o);
    });
    return out;
}

} // namespace

QJsonObject RecordJson(
    const QString& databasePath, const QString& ssn, const QString& code, const std::vector<Message>& messages)
{
    // [Back Pay] and [Report] of one moment, whatever another workstation
    // stores meanwhile.
    ReadSnapshot snapshot(databasePath);
    Database& db = snapshot.db();
    QJsonObject o;
    o.insert(QStringLiteral("ssn"), ssn);
    o.insert(QStringLiteral("code"), code);
    QStringList bp;
    for (const ColumnSpec& c : BackPayColumns())
        bp << QLatin1Char('[') + c.name + QLatin1Char(']');
    QJsonArray backPay = tableRows(db,
        QStringLiteral("SELECT ") + bp.join(QLatin1Char(','))
            + QStringLiteral(" FROM [Back Pay] WHERE [SSN]=? AND [SSNId]=? ORDER BY [Pay Period],rowid"),
        { ssn, code });
    // [Int Rate] and [Leap Yr] keep the rate of the lookup that ended the
    // period's accrual; beside them, the rate in force on the pay date. The
    // note is shown as typed ([Back Pay] keeps its apostrophes doubled).
    const RateTable rates = LoadRateTable(db);
    for (qsizetype i = 0; i < backPay.size(); ++i) {
        QJsonObject row = backPay[i].toObject();
        const auto payDate = readDate(row.value(QStringLiteral("Pay Date")).toString());
        const auto inForce = payDate ? RateEntryInForce(rates, *payDate) : std::nullopt;
        row.insert(QStringLiteral("Rate On Pay Date"), inForce ? QJsonValue(inForce->annualRate) : QJsonValue());
        row.insert(QStringLiteral("Leap Year On Pay Date"), inForce ? QJsonValue(inForce->leapYear) : QJsonValue());
        if (row.value(QStringLiteral("Note")).isString())
            row.insert(QStringLiteral("Note"), UnquoteSql(row.value(QStringLiteral("Note")).toString()));
        backPay[i] = row;
    }
    o.insert(QStringLiteral("backPay"), backPay);
    o.insert(QStringLiteral("report"),
        tableRows(db,
            QStringLiteral("SELECT [SSN],[SSNId],[lastfirstname],[mName],[Agency],[Pay Period],[Starts],"
                           "[Ends],[Pay Date],[Tot Gross Paid],[Corrected Tot Gross],[Gross Back Pay Owed],"
                           "[Cum Act Gross],[Adj Gross Back Pay],[Int Rate],[Cum Int Owed],[Leap Yr],"
                           "[No Days Per Pay Period],[Day Back Pay Stops],[Pay Factor],[Total Owed],"
                           "[BackPay],[Cum Gross Back Pay Owed],[No Days Calc],[GrossBackPay],[Note] "
                           "FROM [Report] WHERE [SSN]=? AND [SSNId]=? ORDER BY rowid"),
            { ssn, code }));
    // False when the record was changed after its last computation.
    const std::optional<QDate> since = NotRecalculatedSince(RecordHistory(db, ssn, code));
    o.insert(QStringLiteral("recalculated"), !since.has_value());
    if (since)
        o.insert(QStringLiteral("notRecalculatedSince"), dateMasked(*since));
    QJsonArray msgs;
    for (const Message& m : messages) {
        QJsonObject mo;
        mo.insert(QStringLiteral("title"), m.title);
        mo.insert(QStringLiteral("text"), m.text);
        msgs.append(mo);
    }
    o.insert(QStringLiteral("messages"), msgs);
    return o;
}
