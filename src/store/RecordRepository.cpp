#include "store/RecordRepository.h"

#include "common/QuoteSql.h"
#include "core/engine/Rounding.h"
#include "core/text/DateText.h"
#include "payperiods/PayRecord.h"
#include "setup/RecordSetup.h"
#include "statement/ComputationLog.h"
#include "store/RowSet.h"

namespace
{

// A text box of a new row: an empty text leaves the column without a value.
QVariant boxText(const QString& text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

} // namespace

QString RecordRepository::claimCode(const QString& ssn)
{
    return ClaimSSNId(m_db, ssn);
}

std::vector<double> RecordRepository::grossBackPay(const QString& ssn, const QString& code)
{
    std::vector<double> out;
    for (const auto& r : m_db.rows(QStringLiteral("SELECT [Gross Back Pay Owed] FROM [Back Pay] WHERE [SSN]=? AND "
                                                  "[SSNId]=? ORDER BY [Pay Period], rowid"),
             { ssn, code }))
        out.push_back(r[0].toDouble());
    return out;
}

std::optional<double> RecordRepository::totalOwed(const QString& ssn, const QString& code)
{
    return StoredTotalOwed(m_db, ssn, code);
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
    st.stopDate = setup.stopDate;
    for (const AccrualStep& step : record.steps) {
        const PeriodFigures& p = record.periods[size_t(step.period)];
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
        report.push_back(ReportRows::values(st));
    }
    ReportRows::clear(m_db, id.ssn, id.code);
    m_db.insertRows(rows.insertSql(), backPay);
    m_db.insertRows(ReportRows::insertSql(), report, lastRows);
}
