#include "reports/ReportSections.h"

#include "app/Clock.h"
#include "core/text/DateText.h"
#include "core/text/Numbers.h"
#include "core/engine/PaymentDate.h"
#include "core/rates/RateTable.h"
#include "reports/ReportError.h"
#include "statement/ComputationLog.h"
#include "statement/FactorTotals.h"
#include "statement/StatementSteps.h"
#include "statement/StoredRecord.h"
#include "statement/YearTotals.h"
#include "store/Database.h"
#include "store/RateRows.h"

#include <QSettings>
#include <QSqlQuery>
#include <map>

namespace
{

const QString kMoney = QStringLiteral("#,##0.00");

QString money(double v)
{
    return formatMask(v, kMoney);
}

ReportColumn column(const QString& caption, ReportAlign align, double width)
{
    ReportColumn c;
    c.field = caption;
    c.caption = caption;
    c.align = align;
    c.width = width;
    return c;
}

ReportBlock block(ReportBlock::Kind kind, const QString& text)
{
    ReportBlock b;
    b.kind = kind;
    b.text = text;
    return b;
}

ReportBlock tableBlock(ReportTable t)
{
    ReportBlock b;
    b.kind = ReportBlock::Table;
    b.table = std::move(t);
    return b;
}

// The value of the formula's term on `field` (SSN or SSNId).
QString termValue(const SelectionFormula& f, const QString& field)
{
    for (const FormulaTerm& t : f.terms)
        if (t.field.compare(field, Qt::CaseInsensitive) == 0)
            return t.value;
    return QString();
}

class SectionBuilder
{
public:
    SectionBuilder(Database& db, const SelectionFormula& f, std::vector<ReportBlock>& out, bool fromReportRows)
        : m_db(db)
        , m_out(out)
        , m_fromReportRows(fromReportRows)
    {
        m_ssn = termValue(f, QStringLiteral("SSN"));
        m_code = termValue(f, QStringLiteral("SSNId"));
    }

    void build(const ReportSection& s)
    {
        if (s.kind == QLatin1String("record"))
            recordPart();
        else if (s.kind == QLatin1String("periods"))
            periods();
        else if (s.kind == QLatin1String("rates"))
            rates();
        else if (s.kind == QLatin1String("totals"))
            totals();
        else if (s.kind == QLatin1String("years"))
            years();
        else if (s.kind == QLatin1String("preparation"))
            preparation();
        else if (s.kind == QLatin1String("signatures"))
            for (const QString& label : s.lines)
                m_out.push_back(block(ReportBlock::Signature, label));
    }

private:
    // The record's accrual steps as stored, read once.
    const RecordSteps& recordSteps()
    {
        if (!m_steps)
            m_steps = ReplayRecordSteps(m_db, record(), LoadRateTable(m_db));
        return *m_steps;
    }

    const StoredRecord& record()
    {
        if (!m_record) {
            if (m_ssn.isEmpty() || m_code.isEmpty())
                throw ReportError(QStringLiteral("This report needs a selection formula on SSN and SSNId"));
            m_record = ReadStoredRecord(m_db, m_ssn, m_code);
        }
        return *m_record;
    }

    void line(const QString& text) { m_out.push_back(block(ReportBlock::Paragraph, text)); }

    void recordPart()
    {
        const StoredRecord& r = record();
        if (r.empty()) {
            line(QStringLiteral("The record has no pay periods."));
            return;
        }
        line(QStringLiteral("Pay period length: %1 days. Pay date: %2 days after the end of each period.")
                 .arg(r.payPeriodDays())
                 .arg(r.payDateLag()));
        line(QStringLiteral("Interest accrues to the interest stop date, %1.").arg(dateMasked(r.stopDate)));
        const std::vector<LogEntry> history = RecordHistory(m_db, m_ssn, m_code);
        line(FactorStatementLine(r.factor, RecordedFactorTotals(history, r.factor)));
        paymentDate(r.stopDate, PaymentDateOf(history));
    }

    // 5 CFR 550.806(a)(2): the accrual ends no more than 30 days before the
    // interest is paid.
    void paymentDate(const QDate& stop, const std::optional<QDate>& payment)
    {
        if (!stop.isValid())
            return;
        if (!payment) {
            line(QStringLiteral("No payment date is recorded for this record. The interest must be paid no more "
                                "than 30 days after the interest stop date, that is by %1 (5 CFR 550.806(a)(2)).")
                     .arg(dateMasked(stop.addDays(kMaxDaysStopBeforePayment))));
            return;
        }
        const PaymentDateCheck c = CheckPaymentDate(stop, *payment);
        line(QStringLiteral("Payment date: %1. The interest is paid in calendar year %2.")
                 .arg(dateMasked(*payment))
                 .arg(c.paymentYear));
        switch (c.result) {
        case PaymentDateCheck::Result::Within:
            line(QStringLiteral("The interest stop date is %1 %2 before the payment date: within the 30 days that "
                                "5 CFR 550.806(a)(2) allows.")
                     .arg(c.daysBefore)
                     .arg(c.daysBefore == 1 ? QStringLiteral("day") : QStringLiteral("days")));
            break;
        case PaymentDateCheck::Result::StopTooEarly:
            m_out.push_back(block(ReportBlock::Boxed,
                QStringLiteral("The interest stop date, %1, is %2 days before the payment date, %3: 5 CFR "
                               "550.806(a)(2) allows no more than 30. Move the stop date to a date from %4 to %3 "
                               "and recalculate before the interest is paid.")
                    .arg(dateMasked(stop))
                    .arg(c.daysBefore)
                    .arg(dateMasked(*payment), dateMasked(c.earliestStop))));
            break;
        case PaymentDateCheck::Result::StopAfterPayment:
            m_out.push_back(block(ReportBlock::Boxed,
                QStringLiteral("The interest stop date, %1, is after the payment date, %2: interest is counted for "
                               "days after it is paid. Move the stop date to a date from %3 to %2 and recalculate.")
                    .arg(dateMasked(stop), dateMasked(*payment), dateMasked(c.earliestStop))));
            break;
        }
    }

    void periods()
    {
        const RecordSteps& steps = recordSteps();
        std::map<int, const PeriodSteps*> stepsOf;
        for (const PeriodSteps& ps : steps.periods)
            stepsOf[ps.period] = &ps;
        for (const StoredPeriod& p : record().periods) {
            line(QStringLiteral("Pay period %1: %2 through %3, pay date %4.")
                     .arg(p.period)
                     .arg(dateMasked(p.starts), dateMasked(p.ends), dateMasked(p.payDate)));
            m_out.push_back(block(ReportBlock::Indented,
                QStringLiteral("A total gross paid %1; B corrected total gross %2; C gross back pay (B - A) %3; "
                               "D adjusted back pay %4.")
                    .arg(money(p.a), money(p.b), money(p.c), money(p.d))));
            if (auto it = stepsOf.find(p.period); it != stepsOf.end())
                for (const StepFigures& f : it->second->steps)
                    m_out.push_back(block(ReportBlock::Indented, StepSentence(f) + QLatin1Char('.')));
        }
        if (steps.ratesChanged)
            line(QStringLiteral("The interest rate table has changed since this computation: the steps above are "
                                "those of the computation, at the rates it used. Recalculate the record to bring "
                                "its figures up to date with the table."));
        if (!steps.matchesStored)
            line(QStringLiteral("The stored accrual steps do not add up to the stored totals. Recalculate the record "
                                "before its figures are signed."));
    }

    void rates()
    {
        const StoredRecord& r = record();
        if (r.empty())
            return;
        const QDate from = r.periods.front().payDate;
        const QDate to = r.stopDate.isValid() ? r.stopDate : r.periods.back().payDate;
        ReportTable t;
        t.columns = { column(QStringLiteral("Effective Date"), ReportAlign::Center, 10),
            column(QStringLiteral("Annual Rate"), ReportAlign::Right, 8),
            column(QStringLiteral("Leap Year"), ReportAlign::Center, 6) };
        // A quarter's rate counts when the quarter overlaps the accrual; where
        // the computation used another rate than the table has now (or a
        // quarter the table has lost), the rate it used.
        const RateTable table = LoadRateTable(m_db);
        std::map<QDate, RateEntry> used;
        for (const PeriodSteps& ps : recordSteps().periods)
            for (const StepFigures& f : ps.steps) {
                if (TableGivesStepRate(table, f.start, f.dailyRate, f.leapYear))
                    continue;
                const QDate quarter(f.start.year(), (f.start.month() - 1) / 3 * 3 + 1, 1);
                used[quarter] = RateEntry { quarter, f.leapYear, f.annualRate };
            }
        std::map<QDate, RateEntry> shown = used;
        for (const RateEntry& e : table)
            if (e.effectiveDate.addMonths(3) > from && e.effectiveDate <= to)
                shown.emplace(e.effectiveDate, e);
        for (const auto& [date, e] : shown)
            t.rows.push_back({ dateMasked(e.effectiveDate), plainNumber(e.annualRate) + QStringLiteral("%"),
                e.leapYear ? QStringLiteral("Yes (366 days)") : QStringLiteral("No (365 days)") });
        m_out.push_back(tableBlock(t));
    }

    void totals()
    {
        const StoredRecord& r = record();
        ReportTable t;
        t.columns = { column(QString(), ReportAlign::Left, 30), column(QString(), ReportAlign::Right, 12) };
        t.rows = { { QStringLiteral("Back pay (adjusted gross back pay)"), money(r.adjustedBackPay()) },
            { QStringLiteral("Interest"), money(r.interest()) } };
        t.totals = { QStringLiteral("Total owed"), money(r.totalOwed()) };
        m_out.push_back(tableBlock(t));
        line(QStringLiteral("The total owed is the gross amount before deductions. Taxes, retirement, health and "
                            "life insurance, TSP and any erroneous payments are deducted after the interest is "
                            "computed (5 CFR 550.805(e), 550.806(c))."));
    }

    // The record as its accrual steps ([Report]) hold it: the amounts and pay
    // date of each period's first step, the totals of its last. A report
    // made from [Report] takes its year table from the same rows as its
    // other figures, even when the amounts were changed since.
    StoredRecord stepsRecord()
    {
        StoredRecord r;
        r.ssn = m_ssn;
        r.code = m_code;
        m_db.forEach(QStringLiteral("SELECT [Pay Period],[Pay Date],[Tot Gross Paid],[Corrected Tot Gross],"
                                    "[Gross Back Pay Owed],[Adj Gross Back Pay],[Cum Int Owed],[Total Owed],"
                                    "[Cum Act Gross] FROM [Report] WHERE [SSN] = ? AND [SSNId] = ? ORDER BY rowid"),
            { m_ssn, m_code }, [&](const QSqlQuery& q) {
                const int period = q.value(0).toInt();
                if (r.periods.empty() || r.periods.back().period != period) {
                    StoredPeriod p;
                    p.period = period;
                    p.payDate = fromIso(q.value(1).toString());
                    p.a = q.value(2).toDouble();
                    p.b = q.value(3).toDouble();
                    p.c = q.value(4).toDouble();
                    p.d = q.value(5).toDouble();
                    r.periods.push_back(p);
                }
                r.periods.back().cumIntOwed = q.value(6).toDouble();
                r.periods.back().totalOwed = q.value(7).toDouble();
                r.periods.back().cumAdjGross = q.value(8).toDouble();
            });
        return r;
    }

    void years()
    {
        const YearTotalsTable text
            = YearTotalsText(ComputeYearTotals(m_fromReportRows ? stepsRecord() : record()));
        ReportTable t;
        for (int i = 0; i < text.captions.size(); ++i)
            t.columns.push_back(
                column(text.captions[i], i == 0 ? ReportAlign::Left : ReportAlign::Right, i < 2 ? 6 : 10));
        t.rows = text.rows;
        t.totals = text.totals;
        m_out.push_back(tableBlock(t));
        line(text.note);
    }

    void preparation()
    {
        const std::optional<LogEntry> last = LastComputationEntry(m_db, m_ssn, m_code);
        line(QStringLiteral("Prepared by: ") + StatementPreparer());
        line(QStringLiteral("Prepared on: ") + dateMasked(last ? last->when.toUTC().date() : Clock::today()));
        line(QStringLiteral("Program version: ") + ProgramVersion());
        line(last ? QStringLiteral("Last action: ") + LastActionText(*last)
                  : QStringLiteral("No computation of this record has been logged."));
    }

    Database& m_db;
    std::vector<ReportBlock>& m_out;
    QString m_ssn, m_code;
    std::optional<StoredRecord> m_record;
    std::optional<RecordSteps> m_steps;
    bool m_fromReportRows = false;
};

} // namespace

QString StatementPreparer()
{
    QSettings settings(QStringLiteral("Quillmark"), QStringLiteral("Quillmark"));
    const QString name = settings.value(QStringLiteral("Statement/PreparedBy")).toString().trimmed();
    return name.isEmpty() ? OperatingSystemUserName() : name;
}

QString StatementSsn(const QString& ssn)
{
    QSettings settings(QStringLiteral("Quillmark"), QStringLiteral("Quillmark"));
    if (settings.value(QStringLiteral("Statement/ShowFullSsn"), false).toBool())
        return ssn;
    QString digits;
    for (const QChar c : ssn)
        if (c.isDigit())
            digits += c;
    return QStringLiteral("XXX-XX-") + (digits.size() >= 4 ? digits.right(4) : QStringLiteral("????"));
}

void appendReportSections(Database& db, const ReportTemplate& t, const SelectionFormula& formula,
    const std::function<QString(const QString&)>& evaluate, ReportDocument& doc)
{
    SectionBuilder builder(db, formula, doc.blocks, t.table.compare(QLatin1String("Report"), Qt::CaseInsensitive) == 0);
    for (const ReportSection& s : t.sections) {
        if (!s.heading.isEmpty())
            doc.blocks.push_back(block(ReportBlock::Heading, s.heading));
        if (s.kind == QLatin1String("text")) {
            for (const QString& l : s.lines)
                doc.blocks.push_back(block(ReportBlock::Paragraph, evaluate(l)));
            continue;
        }
        builder.build(s);
    }
}
