#include "payperiods/RecordRoads.h"

#include "common/DateText.h"
#include "payperiods/BackPayCalc.h"
#include "store/Database.h"

#include <QJsonArray>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Messages shown since `from`.
std::vector<Message> since(const ScriptedPrompter* sp, size_t from)
{
    if (!sp)
        return {};
    return std::vector<Message>(sp->messages.begin() + std::min(from, sp->messages.size()), sp->messages.end());
}

size_t messageCount(Prompter& p)
{
    auto* sp = dynamic_cast<ScriptedPrompter*>(&p);
    return sp ? sp->messages.size() : 0;
}

[[noreturn]] void refuse(Prompter& p, size_t from)
{
    throw RoadRefused{since(dynamic_cast<ScriptedPrompter*>(&p), from)};
}

// A missing rate that the road went on without (a pay period left without
// results) leaves the record incomplete: the road is abandoned.
void failOnMissingRate(Prompter& p, size_t from)
{
    for (const Message& m : since(dynamic_cast<ScriptedPrompter*>(&p), from))
        if (m.title == Msg::IncompleteRateTitle && m.text == Msg::M1)
            throw MissingRateAbort{m.text};
}

void leave(AppState& s, BackPayCalc& calc, Prompter& p, size_t from)
{
    if (calc.returnToMainMenu() != BackPayCalc::Exit::Left)
        refuse(p, from);
    ResetAppState(s, [&] { calc.unload(); });
}

void openForEdit(AppState& s, Prompter& p, BackPayCalc& calc, const QString& ssn, const QString& code, size_t from)
{
    ResetAppState(s);
    s.PrintMode = false;
    s.NewRecordMode = false;
    s.CurrentName.clear();
    s.CurrentSSN.clear();
    s.CurrentSSNId.clear();
    calc.load();
    if (!calc.openRecord(ssn, code))
        refuse(p, from);
    calc.activate();
}

}  // namespace

QString RunNewRecord(AppState& s, Prompter& p, const NewRecordCase& c)
{
    const size_t from = messageCount(p);
    Database db(s.DatabasePath);
    Transaction t(db);
    // A piece of work starts from the main menu, after the last one was reset.
    ResetAppState(s);
    s.CurrentPayPeriod = 0;
    s.NewRecordMode = true;
    s.PayScreenInitialised = false;
    if (!IdentificationForward(s, p, c.id))
        refuse(p, from);
    if (!ValidateGeneralInput(s, p, c.general))
        refuse(p, from);
    BackPayCalc calc(s, p);
    if (c.hasOutsideEarnings)
        TakeOutsideEarningsFactor(s, OutsideEarningsFactorText(c.totalGrossBackPayOwed, c.totalOutsideEarnings));
    calc.load();
    calc.activate();
    if (c.hasOutsideEarnings)
        calc.applyOutsideEarningsFactor();
    const QString code = s.CurrentSSNId;
    for (size_t i = 0; i < c.periods.size(); ++i) {
        calc.keyTyped();
        calc.setField(4, c.periods[i].first);
        calc.leaveAmount(4);
        calc.keyTyped();
        calc.setField(5, c.periods[i].second);
        calc.leaveAmount(5);
        bool ok = i + 1 < c.periods.size() ? calc.addNewPayPeriod() : calc.finalPayPeriod();
        if (!ok)
            refuse(p, from);
    }
    if (c.periods.empty())
        refuse(p, from);
    leave(s, calc, p, from);
    failOnMissingRate(p, from);
    t.commit();
    return code;
}

void RunRecalc(AppState& s, Prompter& p, const QString& ssn, const QString& code, std::optional<QDate> stopDate)
{
    const size_t from = messageCount(p);
    Database db(s.DatabasePath);
    Transaction t(db);
    BackPayCalc calc(s, p);
    openForEdit(s, p, calc, ssn, code, from);
    if (stopDate) {
        calc.moveLast();
        if (auto* sp = dynamic_cast<ScriptedPrompter*>(&p))
            sp->dates.push_back(*stopDate);
        if (!calc.accrualDate())
            refuse(p, from);
    }
    if (!calc.finalPayPeriod())
        refuse(p, from);
    leave(s, calc, p, from);
    t.commit();
}

void RunFactor(AppState& s, Prompter& p, const QString& ssn, const QString& code, const QString& gross,
               const QString& outside)
{
    const size_t from = messageCount(p);
    Database db(s.DatabasePath);
    Transaction t(db);
    BackPayCalc calc(s, p);
    openForEdit(s, p, calc, ssn, code, from);
    calc.moveFirst();
    if (!calc.cmdBackEnabled)
        refuse(p, from);
    TakeOutsideEarningsFactor(s, OutsideEarningsFactorText(gross, outside));
    calc.activate();
    calc.applyOutsideEarningsFactor();
    leave(s, calc, p, from);
    t.commit();
}

void RunDelete(AppState& s, Prompter& p, const QString& ssn, const QString& code)
{
    const size_t from = messageCount(p);
    Database db(s.DatabasePath);
    Transaction t(db);
    BackPayCalc calc(s, p);
    openForEdit(s, p, calc, ssn, code, from);
    if (calc.deleteRecord() != BackPayCalc::Exit::Left)
        refuse(p, from);
    ResetAppState(s, [&] { calc.unload(); });
    t.commit();
}

bool RecordExists(const QString& databasePath, const QString& ssn, const QString& code)
{
    Database db(databasePath);
    auto r = db.rows(QStringLiteral("SELECT count(*) FROM [Back Pay] WHERE [SSN]=? AND [SSNId]=?"), {ssn, code});
    return !r.empty() && r[0][0].toInt() > 0;
}

namespace {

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
            const QDate d = v.typeId() == QMetaType::QString ? fromIso(v.toString()) : QDate();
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

}  // namespace

QJsonObject RecordJson(const QString& databasePath, const QString& ssn, const QString& code,
                       const std::vector<Message>& messages)
{
    Database db(databasePath);
    QJsonObject o;
    o.insert(QStringLiteral("ssn"), ssn);
    o.insert(QStringLiteral("code"), code);
    QStringList bp;
    for (const ColumnSpec& c : BackPayColumns())
        bp << QLatin1Char('[') + c.name + QLatin1Char(']');
    o.insert(QStringLiteral("backPay"),
             tableRows(db,
                       QStringLiteral("SELECT ") + bp.join(QLatin1Char(','))
                           + QStringLiteral(" FROM [Back Pay] WHERE [SSN]=? AND [SSNId]=? ORDER BY [Pay Period],rowid"),
                       {ssn, code}));
    o.insert(QStringLiteral("report"),
             tableRows(db,
                       QStringLiteral("SELECT [SSN],[SSNId],[lastfirstname],[mName],[Agency],[Pay Period],[Starts],"
                                      "[Ends],[Pay Date],[Tot Gross Paid],[Corrected Tot Gross],[Gross Back Pay Owed],"
                                      "[Cum Act Gross],[Adj Gross Back Pay],[Int Rate],[Cum Int Owed],[Leap Yr],"
                                      "[No Days Per Pay Period],[Day Back Pay Stops],[Pay Factor],[Total Owed],"
                                      "[BackPay],[Cum Gross Back Pay Owed],[No Days Calc],[GrossBackPay],[Note] "
                                      "FROM [Report] WHERE [SSN]=? AND [SSNId]=? ORDER BY rowid"),
                       {ssn, code}));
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
