#include "store/RecordRepository.h"

#include "common/QuoteSql.h"
#include "core/text/DateText.h"
#include "store/BackPayRows.h"
#include "store/RecordCodes.h"
#include "store/RowSet.h"

namespace
{

// A text box of a new row: an empty text leaves the column without a value.
QVariant boxText(const QString& text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// One [Report] row: `st` holds the record's texts; the period's and the
// step's figures are filled in here.
QVariantList stepValues(ReportStep& st, const PeriodFigures& p, const AccrualStep& step)
{
    st.stopDate = p.stopDate;
    st.payPeriod = p.payPeriod;
    st.starts = p.starts;
    st.ends = p.ends;
    st.payDate = step.start;
    st.a = p.a;
    st.b = p.b;
    st.c = p.c;
    st.d = step.d;
    st.cumAdjGross = step.cumAdjGross;
    st.dailyRate = step.dailyRate;
    st.cumIntOwed = step.cumIntOwed;
    st.leapYear = step.leapYear;
    st.days = step.days;
    st.payFactor = step.payFactor;
    st.totalOwed = step.totalOwed;
    st.backPay = step.backPay;
    st.grossBackPay = step.grossBackPay;
    return ReportRows::values(st);
}

} // namespace

QString RecordRepository::claimCode(const QString& ssn)
{
    return ClaimSSNId(m_db, ssn);
}

void RecordRepository::insertNew(
    const RecordIdentity& id, const RecordSetup& setup, const ComputedRecord& record, Database::Wait lastRows)
{
    using namespace BackPayCol;
    RowSet rows(m_db, QStringLiteral("Back Pay"), BackPayColumns());
    // The record's notes are kept in [Back Pay] as the identification screen
    // hands them on, apostrophes doubled; [Report] has them as typed.
    const QString quotedNotes = QuoteSql(id.notes);
    const QVariant agency = boxText(id.agency);
    const QVariant note = boxText(quotedNotes);
    const QVariant stopDate = setup.stopDate;
    std::vector<QVariantList> backPay;
    backPay.reserve(record.periods.size());
    for (const PeriodFigures& p : record.periods) {
        QVariantList row(BackPayCol::Count);
        row[SSN] = id.ssn;
        row[LastFirstName] = id.name;
        row[PayPeriod] = qint64(p.payPeriod);
        row[Starts] = p.starts;
        row[Ends] = p.ends;
        row[PayDate] = p.payDate;
        row[TotGrossPaid] = p.a;
        row[CorrectedTotGross] = p.b;
        row[GrossBackPayOwed] = p.c;
        row[AdjGrossBackPay] = p.d;
        row[IntRate] = p.intRate;
        row[CumIntOwed] = p.cumIntOwed;
        row[LeapYr] = qint64(p.leapYear ? 1 : 0);
        row[NoDaysPerPayPeriod] = qint64(p.days);
        row[DayBackPayStops] = stopDate;
        row[PayFactor] = p.payFactor;
        row[MName] = id.middleName;
        row[Agency] = agency;
        row[Note] = note;
        row[SSNId] = id.code;
        row[CumAdjGross] = p.cumAdjGross;
        row[TotalOwed] = p.totalOwed;
        backPay.push_back(rows.insertValues(row));
    }
    std::vector<QVariantList> report;
    report.reserve(record.steps.size());
    ReportStep st;
    st.ssn = id.ssn;
    st.code = id.code;
    st.name = id.name;
    st.middleName = id.middleName;
    st.agency = agency.toString().trimmed();
    st.note = UnquoteSql(note.toString().trimmed());
    for (const AccrualStep& step : record.steps)
        report.push_back(stepValues(st, record.periods[size_t(step.period)], step));
    ReportRows::clear(m_db, id.ssn, id.code);
    m_db.insertRows(rows.insertSql(), backPay);
    m_db.insertRows(ReportRows::insertSql(), report, lastRows);
}

std::unique_ptr<RowSet> RecordRepository::rowsOf(const QString& ssn, const QString& code)
{
    auto rows = std::make_unique<RowSet>(m_db, QStringLiteral("Back Pay"), BackPayColumns());
    rows->setSource(QStringLiteral("[SSN]=? AND [SSNId]=?"), { ssn, code }, QStringLiteral("[Pay Period]"));
    rows->requery(RowSet::Requery::Reload);
    return rows;
}

StoredRecordRows RecordRepository::read(const QString& ssn, const QString& code)
{
    return readRows(*rowsOf(ssn, code));
}

StoredRecordRows RecordRepository::readRows(const RowSet& rows)
{
    StoredRecordRows out;
    const int n = rows.count();
    out.periods.reserve(size_t(n));
    for (int r = 0; r < n; ++r) {
        const Period p = PeriodAt(rows, r);
        PeriodFigures f;
        f.payPeriod = p.payPeriod;
        f.starts = p.starts;
        f.ends = p.ends;
        f.payDate = p.payDate;
        f.stopDate = p.stopDate;
        f.a = p.a;
        f.b = p.b;
        f.c = p.c;
        f.d = p.d;
        f.payFactor = rows.stored(r, BackPayCol::PayFactor).toDouble();
        f.cumAdjGross = p.cumAdjGross;
        f.cumIntOwed = p.cumIntOwed;
        f.totalOwed = p.totalOwed;
        f.days = p.days;
        out.periods.push_back(f);
        out.agencies.push_back(p.agency);
        out.notes.push_back(p.note);
        if (r == 0) {
            out.name = rows.stored(r, BackPayCol::LastFirstName).toString();
            out.middleName = rows.stored(r, BackPayCol::MName).toString();
        }
    }
    return out;
}

void RecordRepository::writePeriodFigures(RowSet& rows, const PeriodFigures& p)
{
    PeriodResult res;
    res.intRate = p.intRate;
    res.leapYear = p.leapYear;
    res.cumIntOwed = p.cumIntOwed;
    res.totalOwed = p.totalOwed;
    res.cumAdjGross = p.cumAdjGross;
    res.days = p.days;
    SetPeriodResult(rows, res);
    rows.write();
}

void RecordRepository::writeFigures(RowSet& rows, const ComputedRecord& record)
{
    const int n = qMin(rows.count(), int(record.periods.size()));
    for (int r = 0; r < n; ++r) {
        rows.moveTo(r);
        writePeriodFigures(rows, record.periods[size_t(r)]);
    }
}

void RecordRepository::writeFactor(RowSet& rows, const std::vector<PeriodFigures>& periods)
{
    const int n = qMin(rows.count(), int(periods.size()));
    for (int r = 0; r < n; ++r) {
        rows.moveTo(r);
        rows.setValue(BackPayCol::PayFactor, periods[size_t(r)].payFactor);
        rows.setValue(BackPayCol::AdjGrossBackPay, periods[size_t(r)].d);
        rows.write();
    }
}

void RecordRepository::writeRecalculated(
    const RecordIdentity& id, const StoredRecordRows& stored, const ComputedRecord& record)
{
    writeFigures(*rowsOf(id.ssn, id.code), record);
    RecordIdentity named = id;
    named.name = stored.name;
    named.middleName = stored.middleName;
    replaceSteps(named, stored, record);
}

namespace
{

// The [Report] rows of the steps of `record` (of pay period `period` only,
// unless -1): each repeats the name of `id` and its period's agency and note
// as stored.
std::vector<QVariantList> reportRows(
    const RecordIdentity& id, const StoredRecordRows& stored, const ComputedRecord& record, int period)
{
    std::vector<QVariantList> report;
    report.reserve(record.steps.size());
    ReportStep st;
    st.ssn = id.ssn;
    st.code = id.code;
    st.name = id.name;
    st.middleName = id.middleName;
    for (const AccrualStep& step : record.steps) {
        if (period >= 0 && step.period != period)
            continue;
        const size_t i = size_t(step.period);
        st.agency = stored.agencies[i].trimmed();
        st.note = UnquoteSql(stored.notes[i].trimmed());
        report.push_back(stepValues(st, record.periods[i], step));
    }
    return report;
}

} // namespace

void RecordRepository::replaceSteps(
    const RecordIdentity& id, const StoredRecordRows& stored, const ComputedRecord& record)
{
    const std::vector<QVariantList> report = reportRows(id, stored, record, -1);
    ReportRows::clear(m_db, id.ssn, id.code);
    m_db.insertRows(ReportRows::insertSql(), report);
}

void RecordRepository::addSteps(
    const RecordIdentity& id, const StoredRecordRows& stored, const ComputedRecord& record, int period, bool first)
{
    const std::vector<QVariantList> report = reportRows(id, stored, record, period);
    if (first)
        ReportRows::clear(m_db, id.ssn, id.code);
    m_db.insertRows(ReportRows::insertSql(), report);
}

void RecordRepository::setStopDate(const QString& ssn, const QString& code, const QDate& stop)
{
    m_db.exec(QStringLiteral("UPDATE [Back Pay] SET [Day Back Pay Stops]=? WHERE [SSN]=? AND [SSNId]=?"),
        { dateIso(stop), ssn, code });
}

void RecordRepository::setFactor(const QString& ssn, const QString& code, const std::vector<PeriodFigures>& periods)
{
    const auto rows = rowsOf(ssn, code);
    const int n = qMin(rows->count(), int(periods.size()));
    for (int r = 0; r < n; ++r) {
        rows->moveTo(r);
        rows->setValue(BackPayCol::PayFactor, periods[size_t(r)].payFactor);
        rows->setValue(BackPayCol::AdjGrossBackPay, periods[size_t(r)].d);
        rows->write();
    }
}

bool RecordRepository::hasOtherFactor(const QString& ssn, const QString& code, double factor)
{
    return !m_db.rows(
                    QStringLiteral("SELECT 1 FROM [Back Pay] WHERE [SSN]=? AND [SSNId]=? AND [Pay Factor]<>? LIMIT 1"),
                    { ssn, code, factor })
                .empty();
}

void RecordRepository::remove(const QString& ssn, const QString& code)
{
    ReportRows::clear(m_db, ssn, code);
    m_db.exec(QStringLiteral("DELETE FROM [Back Pay] WHERE [SSN]=? AND [SSNId]=?"), { ssn, code });
}

bool RecordRepository::exists(const QString& ssn, const QString& code)
{
    return !m_db.rows(QStringLiteral("SELECT 1 FROM [Back Pay] WHERE [SSN]=? AND [SSNId]=? LIMIT 1"), { ssn, code })
                .empty();
}

void RecordRepository::setAmounts(
    const QString& ssn, const QString& code, int period, double a, double b, double c, double d)
{
    m_db.exec(QStringLiteral("UPDATE [Back Pay] SET [Tot Gross Paid]=?,[Corrected Tot Gross]=?,"
                             "[Gross Back Pay Owed]=?,[Adj Gross Back Pay]=? WHERE [SSN]=? AND [SSNId]=? "
                             "AND [Pay Period]=?"),
        { a, b, c, d, ssn, code, period });
}
