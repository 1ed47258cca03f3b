#include "payperiods/BackPayCalc.h"

#include "common/DateText.h"
#include "common/Numbers.h"
#include "common/QuoteSql.h"
#include "app/Clock.h"

#include <QSqlQuery>
#include <cmath>

namespace Msg {
const QString IncompleteRateTitle = QStringLiteral("Incomplete Interest Rate Table");
const QString M1 = QStringLiteral(
    "There is no Interest rate in the table covering dates specified!  Update Interest Rates before continuing.");
const QString M2 = QStringLiteral(
    "There is no Interest rate in the table covering dates specified! Enter the interest rate in the Interest Rates table.");
const QString M3 = QStringLiteral(
    "There is no Interest rate in the table covering dates specified!  Return to the main table and Update Interest Rates.");
}  // namespace Msg

namespace {

const QString kMask9 = QStringLiteral("###0.00#######");
const QString kMaskInterest = QStringLiteral("#,###0.#########");
const QString kFactorMask = QStringLiteral("#0.000000000");

const QString kCancelCaption = QStringLiteral("Cancel && &Return to Main Menu");
const QString kSaveCaption = QStringLiteral("Save && &Return to Main Menu");
const QString kSaveCaptionAfterNew = QStringLiteral("Save && Return to Main Menu");
const QString kFinalCaption = QStringLiteral("This is Final Pay Period ");
const QString kRecalcCaption = QStringLiteral("Recalculate Interest");

// The busy pointer for the length of a scope (the prompter counts nested
// calls, so every true needs its false).
struct Busy {
    Prompter& p;
    explicit Busy(Prompter& pr) : p(pr) { p.setBusy(true); }
    ~Busy() { p.setBusy(false); }
};

double round9(double v)
{
    return roundViaMask(v, kMask9);
}

// "The whole part of DailyRate x 36501, as text."
QString rateIndicator(double dailyRate)
{
    return QString::number(qint64(std::floor(dailyRate * 36501.0)));
}

// A number in a field: the locale reading (thousands allowed); a text that is
// not a number as a whole counts as its leading number.
double fieldNumber(const QString& t)
{
    if (auto v = readLocaleNumber(t))
        return *v;
    return readLeadingNumber(StripCommas(t));
}

QString displayText(const QVariant& v, ColType type)
{
    if (!v.isValid() || v.isNull())
        return QString();
    switch (type) {
    case ColType::Real:
        return plainNumber(v.toDouble());
    case ColType::Integer:
        return QString::number(v.toLongLong());
    case ColType::Date:
        return datePlain(v.toDate());
    case ColType::Flag:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case ColType::Text:
        return v.toString();
    }
    return v.toString();
}

QVariant storedValue(const QString& text, const ColumnSpec& col)
{
    QString t = text.trimmed();
    switch (col.type) {
    case ColType::Text:
        return text;
    case ColType::Real: {
        if (t.isEmpty())
            return QVariant();
        auto v = readLocaleNumber(t);
        if (!v)
            throw DbError(QStringLiteral("Data type conversion error: \"%1\" cannot be stored in [%2]").arg(text, col.name));
        return *v;
    }
    case ColType::Integer:
    case ColType::Flag: {
        if (t.isEmpty())
            return QVariant();
        auto v = readLocaleNumber(t);
        if (!v || std::fabs(*v) > 2147483647.0)
            throw DbError(QStringLiteral("Data type conversion error: \"%1\" cannot be stored in [%2]").arg(text, col.name));
        return qint64(std::nearbyint(*v));
    }
    case ColType::Date: {
        if (t.isEmpty())
            return QVariant();
        auto d = readDate(t);
        if (!d)
            throw DbError(QStringLiteral("Data type conversion error: \"%1\" cannot be stored in [%2]").arg(text, col.name));
        return *d;
    }
    }
    return text;
}

PayPeriodRow formatRow(const RowSet& rs, int r)
{
    using namespace BackPayCol;
    static const QString money = QStringLiteral("#,##0.00#######");
    auto num = [&](int c, const QString& mask) {
        QVariant v = rs.stored(r, c);
        return v.isValid() && !v.isNull() ? formatMask(v.toDouble(), mask) : QString();
    };
    auto date = [&](int c) { return dateMasked(rs.stored(r, c).toDate()); };
    PayPeriodRow row;
    QVariant pp = rs.stored(r, PayPeriod);
    row[0] = pp.isValid() && !pp.isNull() ? QString::number(pp.toLongLong()) : QString();
    row[1] = date(Starts);
    row[2] = date(Ends);
    row[3] = date(PayDate);
    row[4] = num(TotGrossPaid, money);
    row[5] = num(CorrectedTotGross, money);
    row[6] = num(GrossBackPayOwed, money);
    row[7] = num(AdjGrossBackPay, money);
    row[8] = num(IntRate, money);
    row[9] = num(CumAdjGross, kMask9);
    row[10] = num(CumIntOwed, money);
    row[11] = num(TotalOwed, money);
    return row;
}

}  // namespace

const std::array<int, 18> kFieldColumn = {
    BackPayCol::PayPeriod,        BackPayCol::Starts,           BackPayCol::Ends,
    BackPayCol::PayDate,          BackPayCol::TotGrossPaid,     BackPayCol::CorrectedTotGross,
    BackPayCol::GrossBackPayOwed, BackPayCol::AdjGrossBackPay,  BackPayCol::IntRate,
    BackPayCol::CumIntOwed,       BackPayCol::LeapYr,           BackPayCol::DayBackPayStops,
    BackPayCol::NoDaysPerPayPeriod, BackPayCol::MName,          BackPayCol::Agency,
    BackPayCol::Note,             BackPayCol::TotalOwed,        BackPayCol::CumAdjGross};

const std::vector<ColumnSpec>& BackPayColumns()
{
    static const std::vector<ColumnSpec> cols{
        {QStringLiteral("SSN"), ColType::Text},
        {QStringLiteral("LastFirstName"), ColType::Text},
        {QStringLiteral("Pay Period"), ColType::Integer},
        {QStringLiteral("Starts"), ColType::Date},
        {QStringLiteral("Ends"), ColType::Date},
        {QStringLiteral("Pay Date"), ColType::Date},
        {QStringLiteral("Tot Gross Paid"), ColType::Real},
        {QStringLiteral("Corrected Tot Gross"), ColType::Real},
        {QStringLiteral("Gross Back Pay Owed"), ColType::Real},
        {QStringLiteral("Adj Gross Back Pay"), ColType::Real},
        {QStringLiteral("Int Rate"), ColType::Real},
        {QStringLiteral("Cum Int Owed"), ColType::Real},
        {QStringLiteral("Leap Yr"), ColType::Integer},
        {QStringLiteral("No Days Per Pay Period"), ColType::Integer},
        {QStringLiteral("Day Back Pay Stops"), ColType::Date},
        {QStringLiteral("Pay Factor"), ColType::Real},
        {QStringLiteral("MName"), ColType::Text},
        {QStringLiteral("Agency"), ColType::Text},
        {QStringLiteral("Note"), ColType::Text},
        {QStringLiteral("SSNId"), ColType::Text},
        {QStringLiteral("Cum Adj Gross"), ColType::Real},
        {QStringLiteral("Total Owed"), ColType::Real},
    };
    return cols;
}

// ---------------------------------------------------------------------------
// State kept to undo a failed action.

struct BackPayCalc::Snapshot {
    AppState state;
    std::array<QString, 18> fields;
    QString factor, ssn, ssnId, name, mid, beginDate, endDate;
    std::array<bool, 18> dirty;
    bool factorDirty, labelsDirty;
    bool accrual, back, next, dateButtons, navigator, idSave, amountsChanged, deleted;
    QString finalCaption, rtnCaption;
    QDate periodStart;
    bool newRow;
    int pos;

    explicit Snapshot(BackPayCalc& c)
    {
        // The two large tables are not copied: the rate table is only replaced
        // by a reload, and the pay period rows are rebuilt from the database.
        RateTable rates = std::move(c.s.RateTable);
        PayPeriodRows rows = std::move(c.s.PayPeriodRows);
        state = c.s;
        c.s.RateTable = std::move(rates);
        c.s.PayPeriodRows = std::move(rows);
        fields = c.txtBackPayCalc;
        factor = c.txtOutsideEarningsFactor;
        ssn = c.lblSSN;
        ssnId = c.lblSSNID;
        name = c.lblIdentifyName;
        mid = c.lblMidName;
        beginDate = c.lblBeginDate;
        endDate = c.lblEndDate;
        dirty = c.m_dirty;
        factorDirty = c.m_factorDirty;
        labelsDirty = c.m_labelsDirty;
        accrual = c.cmdAccrualEnabled;
        back = c.cmdBackEnabled;
        next = c.cmdNextPayPeriodEnabled;
        dateButtons = c.dateButtonsEnabled;
        navigator = c.navigatorVisible;
        idSave = c.identificationSaveEnabled;
        amountsChanged = c.AmountsChanged;
        deleted = c.deleted;
        finalCaption = c.cmdFinalPayPeriodCaption;
        rtnCaption = c.cmdRtnMainMenuCaption;
        periodStart = c.PeriodStartDate;
        newRow = c.m_rows && c.m_rows->isNewRow();
        pos = c.m_rows ? c.m_rows->position() : -1;
    }

    void restore(BackPayCalc& c)
    {
        c.s = state;
        // Rates entered on the rate screen during the action went back with it.
        LoadRateTableInto(c.s);
        c.s.ResetInProgress = true;
        if (c.m_rows) {
            c.m_rows->requery(RowSet::Requery::Reload);
            if (newRow)
                c.m_rows->beginNew();
            else if (pos >= 0 && pos < c.m_rows->count())
                c.m_rows->moveTo(pos);
            c.LoadPayPeriodRowsFull();
        }
        c.s.ResetInProgress = state.ResetInProgress;
        c.txtBackPayCalc = fields;
        c.txtOutsideEarningsFactor = factor;
        c.lblSSN = ssn;
        c.lblSSNID = ssnId;
        c.lblIdentifyName = name;
        c.lblMidName = mid;
        c.lblBeginDate = beginDate;
        c.lblEndDate = endDate;
        c.m_dirty = dirty;
        c.m_factorDirty = factorDirty;
        c.m_labelsDirty = labelsDirty;
        c.cmdAccrualEnabled = accrual;
        c.cmdBackEnabled = back;
        c.cmdNextPayPeriodEnabled = next;
        c.dateButtonsEnabled = dateButtons;
        c.navigatorVisible = navigator;
        c.identificationSaveEnabled = idSave;
        c.AmountsChanged = amountsChanged;
        c.deleted = deleted;
        c.cmdFinalPayPeriodCaption = finalCaption;
        c.cmdRtnMainMenuCaption = rtnCaption;
        c.PeriodStartDate = periodStart;
    }
};

template <class F>
bool BackPayCalc::action(F&& body)
{
    Snapshot snap(*this);
    try {
        Transaction t(*m_db);
        bool r = body();
        t.commit();
        changed();
        return r;
    } catch (...) {
        try {
            snap.restore(*this);
        } catch (...) {
        }
        changed();
        throw;
    }
}

// ---------------------------------------------------------------------------

BackPayCalc::BackPayCalc(AppState& state, Prompter& prompter) : s(state), m_prompter(prompter) {}

BackPayCalc::~BackPayCalc() = default;

void BackPayCalc::changed()
{
    if (onChanged)
        onChanged();
}

int BackPayCalc::position() const
{
    return m_rows ? m_rows->position() : -1;
}

int BackPayCalc::rowCount() const
{
    return m_rows ? m_rows->count() : 0;
}

double BackPayCalc::num(int i) const
{
    return fieldNumber(txtBackPayCalc[i]);
}

QDate BackPayCalc::dateOf(int i) const
{
    auto d = readDate(txtBackPayCalc[i]);
    return d ? *d : QDate();
}

void BackPayCalc::set(int i, const QString& t)
{
    if (txtBackPayCalc[i] == t)
        return;
    txtBackPayCalc[i] = t;
    m_dirty[i] = true;
    if (!s.ResetInProgress)
        runChangeRules(i);
}

void BackPayCalc::setField(int i, const QString& text)
{
    set(i, text);
    changed();
}

void BackPayCalc::runChangeRules(int i)
{
    // Each rule may change C or D, which runs the rules again; texts that do
    // not change raise nothing, so this settles after two more rounds.
    if (++m_changeDepth > 8) {
        --m_changeDepth;
        return;
    }
    s.TotalGrossPaid = float(readLeadingNumber(f(4)));
    s.CorrectedTotalGross = float(readLeadingNumber(f(5)));
    s.GrossBackPayOwed = float(readLeadingNumber(f(6)));
    s.AdjustedGrossBackPay = float(readLeadingNumber(f(7)));
    if (i == 1) {
        if (auto d = readDate(f(1)))
            PeriodStartDate = *d;
    }
    set(6, formatMask(readLeadingNumber(f(5)) - readLeadingNumber(f(4)), kMask9));
    if (!txtOutsideEarningsFactor.isEmpty()) {
        double c = readLeadingNumber(f(6));
        double fac = readLeadingNumber(txtOutsideEarningsFactor);
        set(7, formatMask(c - fac * c, kMask9));
    }
    --m_changeDepth;
}

void BackPayCalc::setFactorBox(const QString& text)
{
    if (txtOutsideEarningsFactor != text) {
        txtOutsideEarningsFactor = text;
        m_factorDirty = true;
        if (!s.ResetInProgress) {
            double c = readLeadingNumber(f(6));
            double fac = readLeadingNumber(text);
            set(7, plainNumber(c - fac * c));
            s.OutsideEarningsFactor = fac;
        }
    }
    changed();
}

void BackPayCalc::leaveAmount(int i)
{
    if (i != 4 && i != 5)
        return;
    const QString& t = txtBackPayCalc[i];
    set(i, t.isEmpty() ? QStringLiteral("0.00") : formatTextMask(t, QStringLiteral("0.00")));
    changed();
}

// ---------------------------------------------------------------------------
// Binding between the bound texts and the current row.

void BackPayCalc::loadTextsFromRow()
{
    const auto& cols = BackPayColumns();
    for (int i = 0; i < 18; ++i)
        txtBackPayCalc[i] = displayText(m_rows->value(kFieldColumn[i]), cols[kFieldColumn[i]].type);
    txtOutsideEarningsFactor = displayText(m_rows->value(BackPayCol::PayFactor), ColType::Real);
    lblSSN = m_rows->value(BackPayCol::SSN).toString();
    lblSSNID = m_rows->value(BackPayCol::SSNId).toString();
    lblIdentifyName = m_rows->value(BackPayCol::LastFirstName).toString();
    lblMidName = m_rows->value(BackPayCol::MName).toString();
    m_dirty.fill(false);
    m_factorDirty = false;
    m_labelsDirty = false;
}

void BackPayCalc::flush()
{
    if (!m_rows || !m_rows->hasCurrent())
        return;
    const auto& cols = BackPayColumns();
    for (int i = 0; i < 18; ++i) {
        if (m_dirty[i])
            m_rows->setValue(kFieldColumn[i], storedValue(txtBackPayCalc[i], cols[kFieldColumn[i]]));
    }
    if (m_factorDirty)
        m_rows->setValue(BackPayCol::PayFactor, storedValue(txtOutsideEarningsFactor, cols[BackPayCol::PayFactor]));
    if (m_labelsDirty) {
        m_rows->setValue(BackPayCol::SSN, lblSSN);
        m_rows->setValue(BackPayCol::SSNId, lblSSNID);
        m_rows->setValue(BackPayCol::LastFirstName, lblIdentifyName);
        m_rows->setValue(BackPayCol::MName, lblMidName);
    }
    m_dirty.fill(false);
    m_factorDirty = false;
    m_labelsDirty = false;
}

void BackPayCalc::writeRow()
{
    flush();
    m_rows->write();
}

void BackPayCalc::requeryCached()
{
    m_rows->requery(RowSet::Requery::Cached);
}

void BackPayCalc::reposition()
{
    loadTextsFromRow();
    if (s.ResetInProgress)
        return;
    int pos = m_rows->position();
    if (!s.NewRecordMode)
        cmdBackEnabled = pos == 0;
    ShowFinalAccrualDates(pos != m_rows->count() - 1);
    set(4, formatTextMask(f(4), QStringLiteral("0.00")));
    set(5, formatTextMask(f(5), QStringLiteral("0.00")));
    changed();
}

void BackPayCalc::moveFirst()
{
    flush();
    m_rows->moveFirst();
    changed();
}

void BackPayCalc::movePrevious()
{
    flush();
    m_rows->movePrevious();
    changed();
}

void BackPayCalc::moveNext()
{
    flush();
    m_rows->moveNext();
    changed();
}

void BackPayCalc::moveLast()
{
    flush();
    m_rows->moveLast();
    changed();
}

// ---------------------------------------------------------------------------
// PayPeriodRows

void BackPayCalc::LoadPayPeriodRowsFull()
{
    s.PayPeriodRows.clear();
    int n = m_rows->count();
    s.PayPeriodRows.reserve(n);
    for (int r = 0; r < n; ++r)
        s.PayPeriodRows.push_back(formatRow(*m_rows, r));
    s.PayPeriodRowCount = n;
    if (onRowsChanged)
        onRowsChanged(-1);
}

void BackPayCalc::LoadPayPeriodRows()
{
    // The snapshot follows every row this object writes (rebuildRow), so it
    // only needs a full rebuild after the rows were read again.
    if (int(s.PayPeriodRows.size()) != m_rows->count())
        LoadPayPeriodRowsFull();
    if (m_rows->count() > 0)
        m_rows->moveFirst();
    else
        m_rows->requery(RowSet::Requery::Cached);
}

void BackPayCalc::rebuildRow(int row)
{
    if (row < 0 || row >= m_rows->count())
        return;
    if (row == int(s.PayPeriodRows.size()))
        s.PayPeriodRows.push_back(formatRow(*m_rows, row));
    else if (row < int(s.PayPeriodRows.size()))
        s.PayPeriodRows[row] = formatRow(*m_rows, row);
    else
        return;
    s.PayPeriodRowCount = int(s.PayPeriodRows.size());
    if (onRowsChanged)
        onRowsChanged(row);
}

// ---------------------------------------------------------------------------
// Load and activation

void BackPayCalc::load()
{
    m_db = std::make_unique<Database>(s.DatabasePath);
    m_rows = std::make_unique<RowSet>(*m_db, QStringLiteral("Back Pay"), BackPayColumns());
    m_rows->onReposition = [this] { reposition(); };
    m_rows->onRowWritten = [this](int row) { rebuildRow(row); };
    s.ResetInProgress = true;
    // The row set starts empty: a new record begins its first row at once, and
    // a found record sets its own selection.
    m_rows->setSource(QStringLiteral("0"), {}, QString());
    m_rows->requery();
    s.PayPeriodRows.clear();
    s.PayPeriodRowCount = 0;
    cmdAccrualEnabled = false;
    cmdBackEnabled = false;
    lblBeginDate.clear();
    lblEndDate.clear();
    dateButtonsEnabled = true;
    cmdFinalPayPeriodCaption = kFinalCaption;
    if (s.NewRecordMode) {
        cmdNextPayPeriodEnabled = true;
        navigatorVisible = false;
        s.RecordUnsaved = true;
        cmdRtnMainMenuCaption = kCancelCaption;
    } else {
        cmdFinalPayPeriodCaption = kRecalcCaption;
        cmdNextPayPeriodEnabled = false;
        navigatorVisible = true;
        cmdRtnMainMenuCaption = kSaveCaption;
        s.ResetInProgress = false;
    }
    AmountsChanged = false;
    changed();
}

void BackPayCalc::activate()
{
    if (s.NewRecordMode && !s.PayScreenInitialised)
        action([this] {
            beginFirstPayPeriod();
            return true;
        });
    runActivationSteps();
    changed();
}

void BackPayCalc::beginFirstPayPeriod()
{
    m_rows->beginNew();
    loadTextsFromRow();
    identificationSaveEnabled = true;
    s.CumulativeAmounts[1] = 0;
    lblIdentifyName = s.CurrentName;
    lblMidName = s.CurrentMiddleName;
    m_labelsDirty = true;
    set(1, dateMasked(s.FirstPeriodStart));
    QDate ends = s.FirstPeriodStart.addDays(s.DaysPerPayPeriod - 1);
    set(2, dateMasked(ends));
    set(3, dateMasked(ends.addDays(s.PayDateLag)));
    set(11, dateMasked(s.InterestStopDate));
    set(12, QString::number(s.DaysPerPayPeriod));
    set(13, s.CurrentMiddleName);
    set(14, s.CurrentAgency);
    set(15, s.CurrentNotes);
    lblSSNID = s.CurrentSSNId;
    txtOutsideEarningsFactor = formatMask(s.OutsideEarningsFactor, kFactorMask);
    m_factorDirty = true;
    if (auto d = readDate(f(1)))
        PeriodStartDate = *d;
    lblSSN = s.CurrentSSN;
    if (s.CurrentPayPeriod == 0)
        s.CurrentPayPeriod = 1;
    set(0, QString::number(s.CurrentPayPeriod));
    writeRow();
    m_rows->setSource(QStringLiteral("[SSN]=? AND [SSNId]=?"), {s.CurrentSSN, s.CurrentSSNId},
                      QStringLiteral("[Pay Period]"));
    m_rows->requery(RowSet::Requery::Reload);
    LoadPayPeriodRowsFull();
    LoadPayPeriodRows();
    s.ReportNeedsReset = true;
    m_rows->moveLast();
    s.ResetInProgress = false;
}

// ---------------------------------------------------------------------------
// Entry checks shared by Add New Pay Period and This is Final Pay Period.

bool BackPayCalc::checkEntries(bool finalButton)
{
    bool result = true;
    for (int i = 0; i < 4; ++i) {
        if (f(i).trimmed().isEmpty()) {
            MsgAnswer a = m_prompter.message(
                QStringLiteral("All date fields must be completed before adding a new pay period."),
                QStringLiteral("Incomplete Entry"), MsgIcon::Warning, MsgButtons::OkCancel);
            if (a == MsgAnswer::Cancel)
                return false;
            result = false;
        }
    }
    if (readLeadingNumber(f(7)) < 0) {
        m_prompter.message(QStringLiteral("Adjusted Gross Pay can not be less than 0.  Please check your entries!"),
                           QStringLiteral("Invalid Entry"), MsgIcon::Warning, MsgButtons::Ok);
        result = false;
    }
    if (!finalButton) {
        if (s.CurrentPayPeriod == s.ExpectedPeriodCount) {
            m_prompter.message(
                QStringLiteral("Based upon the entries in the General Input Data Screen there are only ")
                    + QString::number(s.ExpectedPeriodCount)
                    + QStringLiteral(" pay periods!  You are attempting to exceed this amount.  Please check your "
                                     "entries to insure accuracy.  If entries are correct you should select the ")
                    + QLatin1Char('"') + QStringLiteral("This is Final Pay Period") + QLatin1Char('"')
                    + QStringLiteral(" button! "),
                QStringLiteral("Invalid Entry"), MsgIcon::Warning, MsgButtons::Ok);
            result = false;
        }
    } else if (s.CurrentPayPeriod < s.ExpectedPeriodCount) {
        m_prompter.message(QStringLiteral("Based upon the entries in the General Input Data Screen there are ")
                               + QString::number(s.ExpectedPeriodCount) + QStringLiteral(" pay periods.  You have only entered ")
                               + QString::number(m_rows->count())
                               + QStringLiteral(" pay period!  Please enter all pay periods before selecting the Final "
                                                "Pay Period button."),
                           QStringLiteral("Invalid Entry"), MsgIcon::Warning, MsgButtons::Ok);
        result = false;
    }
    // The amount columns hold numbers: a text that is not one is refused here
    // rather than stored as something else.
    if (result) {
        for (int i : {4, 5}) {
            const QString t = f(i).trimmed();
            if (!t.isEmpty() && !readLocaleNumber(t)) {
                m_prompter.message(QStringLiteral("The pay amounts A and B must be numbers.  Please check your entries!"),
                                   QStringLiteral("Invalid Entry"), MsgIcon::Warning, MsgButtons::Ok);
                return false;
            }
        }
    }
    return result;
}

void BackPayCalc::runActivationSteps()
{
    s.PayScreenInitialised = true;
    s.PayScreenOpened = true;
    AmountsChanged = false;
    if (m_rows && m_rows->hasCurrent()) {
        set(4, formatTextMask(f(4), QStringLiteral("0.00")));
        set(5, formatTextMask(f(5), QStringLiteral("0.00")));
    }
}

bool BackPayCalc::addNewPayPeriod()
{
    Busy busy(m_prompter);
    if (!checkEntries(false)) {
        changed();
        return false;
    }
    return action([this] {
        s.ResetInProgress = true;
        writeRow();
        LoadPayPeriodRows();
        m_rows->moveLast();
        CalcInterest();
        runActivationSteps();
        s.RecordUnsaved = true;
        flush();
        m_rows->beginNew();
        loadTextsFromRow();
        s.CurrentPayPeriod = int16_t(s.CurrentPayPeriod + 1);
        lblIdentifyName = s.CurrentName;
        lblMidName = s.CurrentMiddleName;
        lblSSN = s.CurrentSSN;
        m_labelsDirty = true;
        PeriodStartDate = PeriodStartDate.addDays(s.DaysPerPayPeriod);
        set(0, QString::number(s.CurrentPayPeriod));
        set(1, dateMasked(PeriodStartDate));
        QDate ends = PeriodStartDate.addDays(s.DaysPerPayPeriod - 1);
        set(2, dateMasked(ends));
        set(3, dateMasked(ends.addDays(s.PayDateLag)));
        const QString amountMask = QStringLiteral("##0.00#######");
        set(4, formatMask(s.TotalGrossPaid, amountMask));
        set(5, formatMask(s.CorrectedTotalGross, amountMask));
        set(6, formatMask(s.GrossBackPayOwed, amountMask));
        set(7, formatMask(s.AdjustedGrossBackPay, amountMask));
        set(11, dateMasked(s.InterestStopDate));
        set(12, QString::number(s.DaysPerPayPeriod));
        set(13, s.CurrentMiddleName);
        set(14, s.CurrentAgency);
        set(15, s.CurrentNotes);
        lblSSNID = s.CurrentSSNId;
        txtOutsideEarningsFactor = formatMask(s.OutsideEarningsFactor, kFactorMask);
        m_factorDirty = true;
        s.ResetInProgress = false;
        return true;
    });
}

// ---------------------------------------------------------------------------
// Interest accrual

namespace {

// Days of accrual from `start`: one pay period, or up to and including the
// stop date when the period would run past it (strictly later, or on or
// after it when `capOnOrAfter`). Never negative.
int accrualDays(const QDate& start, int periodDays, const QDate& stop, bool capOnOrAfter)
{
    QDate end = start.addDays(periodDays);
    bool cap = capOnOrAfter ? end >= stop : end > stop;
    qint64 days = cap ? start.daysTo(stop) + 1 : periodDays;
    if (days < 0)
        days = 0;
    return int(qMin<qint64>(days, qint64(32767)));
}

double growth(double dailyRate, int days)
{
    return round9(std::pow(1.0 + dailyRate, double(days)));
}

}  // namespace

int16_t BackPayCalc::nextChange(const QDate& d)
{
    int16_t n = DaysToNextRateChange(s.RateTable, d);
    if (n == 0 && !s.RateTable.empty()) {
        // No later effective date: the rate in force runs to the end of the
        // last rate period (three months after its effective date). A date
        // past that has no rate at all and is caught by the lookup.
        qint64 k = d.daysTo(s.RateTable.back().effectiveDate.addMonths(3));
        n = int16_t(k <= 0 ? 0 : qMin<qint64>(k, qint64(32767)));
    }
    return n;
}

double BackPayCalc::lookUp(const QDate& d)
{
    s.DailyRate = LookUpDailyRate(s.RateTable, d, s.RateLeapYear);
    set(10, s.RateLeapYear ? QStringLiteral("1") : QStringLiteral("0"));
    return s.DailyRate;
}

void BackPayCalc::showRateScreenAndReload(const QString& text)
{
    m_prompter.message(text, Msg::IncompleteRateTitle, MsgIcon::Warning, MsgButtons::Ok);
    m_prompter.showRateScreen();
    LoadRateTableInto(s);
}

bool BackPayCalc::takeNextStep(const QDate& at, int& remaining, int& stepDays, int16_t& next)
{
    lookUp(at);
    next = nextChange(at);
    if (remaining == 0) {
        remaining = -1;  // the step just done was the last
        return true;
    }
    if (s.DailyRate == 0)
        return false;
    if (next < remaining) {
        stepDays = next;
        remaining -= next;
    } else {
        stepDays = remaining;
        remaining = 0;
    }
    return true;
}

void BackPayCalc::lookUpUntilFound(const QDate& d)
{
    while (lookUp(d) == 0)
        showRateScreenAndReload(Msg::M3);
}

// The steps shared by CalcInterest and ReCalcInterest once the first rate is
// known: one step, or one step per rate period with D added before each step
// and taken off after it.
void BackPayCalc::accrue(double T, double D, const QDate& start, int days, int16_t next, bool recalc)
{
    const float cum0 = s.CumulativeAmounts[0];
    if (next >= days) {
        double factor = growth(s.DailyRate, days);
        T = round9((T + D) * factor);
        double interest = T - double(cum0);
        set(9, formatMask(interest, kMaskInterest));
        set(17, formatMask(cum0, kMask9));
        set(16, formatMask(T, kMask9));
        set(12, QString::number(days));
        WriteReportRow();
        return;
    }
    const double savedD = num(7);
    const QDate savedPayDate = dateOf(3);
    QDate stepStart = start;
    int stepDays = next;
    int remaining = days - next;
    bool first = true;
    while (remaining >= 0) {
        double factor = growth(s.DailyRate, stepDays);
        T = round9((T + D) * factor);
        double interest = T - double(cum0);
        set(9, formatMask(interest, kMaskInterest));
        set(17, formatMask(cum0, kMask9));
        set(16, formatMask(T, kMask9));
        const QString kept = QString::number(qint64(std::nearbyint(num(12))));
        set(12, QString::number(stepDays));
        set(8, rateIndicator(s.DailyRate));
        if (recalc)
            set(3, datePlain(stepStart));
        if (first) {
            set(7, plainNumber(savedD));
            first = false;
        } else {
            set(7, QStringLiteral("0"));
        }
        WriteReportRow();
        if (recalc)
            set(7, QStringLiteral("0"));
        set(12, kept);
        T = T - D;
        stepStart = stepStart.addDays(next);
        set(3, datePlain(stepStart));
        for (;;) {
            const QDate at = (recalc && remaining == 0) ? s.InterestStopDate : stepStart;
            if (takeNextStep(at, remaining, stepDays, next))
                break;
            showRateScreenAndReload(recalc ? Msg::M3 : Msg::M2);
        }
    }
    set(3, datePlain(savedPayDate));
    set(7, plainNumber(savedD));
}

void BackPayCalc::CalcInterest()
{
    const PayPeriodRows& R = s.PayPeriodRows;
    if (R.empty())
        return;
    double T = 0;
    s.CumulativeAmounts[0] = 0;
    int n;
    if (m_rows->count() < 2) {
        n = 0;
        s.CumulativeAmounts[0] = float(ReadAmount(R[0][7]));
        s.CumulativeAmounts[1] = float(ReadAmount(R[0][6]));
    } else {
        n = m_rows->count() - 1;
        T = ReadAmount(R[n - 1][11]);
        s.CumulativeAmounts[0] = float(ReadAmount(R[n - 1][9]) + ReadAmount(R[n][7]));
        s.CumulativeAmounts[1] = float(double(s.CumulativeAmounts[1]) + ReadAmount(R[n][6]));
    }
    const QDate payDate = readDate(R[n][3]).value_or(QDate());
    const double D = ReadAmount(R[n][7]);
    const int days = accrualDays(payDate, s.DaysPerPayPeriod, s.InterestStopDate, false);
    lookUp(payDate);
    if (s.DailyRate == 0) {
        m_prompter.message(Msg::M1, Msg::IncompleteRateTitle, MsgIcon::Warning, MsgButtons::Ok);
        return;
    }
    set(8, rateIndicator(s.DailyRate));
    accrue(T, D, payDate, days, nextChange(payDate), false);
    writeRow();
    requeryCached();
    LoadPayPeriodRows();
}

void BackPayCalc::ReCalcInterest(int p)
{
    Busy busy(m_prompter);
    const PayPeriodRows& R = s.PayPeriodRows;
    if (p < 0 || p >= int(R.size()))
        return;
    double T = 0;
    s.CumulativeAmounts[0] = 0;
    if (p == 0) {
        s.CumulativeAmounts[0] = float(ReadAmount(R[0][7]));
        s.CumulativeAmounts[1] = float(ReadAmount(R[0][6]));
    } else {
        T = ReadAmount(R[p - 1][11]);
        s.CumulativeAmounts[0] = float(ReadAmount(R[p - 1][9]) + ReadAmount(R[p][7]));
        s.CumulativeAmounts[1] = float(double(s.CumulativeAmounts[1]) + ReadAmount(R[p][6]));
    }
    const double D = ReadAmount(R[p][7]);
    const bool last = p == int(R.size()) - 1;
    const QDate start = last ? readDate(R[p][2]).value_or(QDate()).addDays(s.PayDateLag)
                             : readDate(R[p][3]).value_or(QDate());
    const int days = accrualDays(start, s.DaysPerPayPeriod, s.InterestStopDate, false);
    lookUpUntilFound(start);
    set(8, rateIndicator(s.DailyRate));
    accrue(T, D, start, days, nextChange(start), true);
    writeRow();
    requeryCached();
    LoadPayPeriodRows();
}

void BackPayCalc::PrepareFinalAccrual()
{
    const QDate lastPay = dateOf(3);
    qint64 k = lastPay == s.InterestStopDate ? 0 : lastPay.daysTo(s.InterestStopDate) + 1;
    if (k < 0)
        k = 0;
    s.DaysPerPayPeriod = int16_t(qMin<qint64>(k, qint64(32767)));
    s.AdjustedGrossBackPay = 0;
    for (const PayPeriodRow& r : s.PayPeriodRows)
        s.AdjustedGrossBackPay = float(double(s.AdjustedGrossBackPay) + readLocaleNumber(r[7]).value_or(0));
    CalcFinalAccrual();
}

void BackPayCalc::CalcFinalAccrual()
{
    const PayPeriodRows& R = s.PayPeriodRows;
    if (R.empty())
        return;
    bool first = true;
    const double totalAdj = double(s.AdjustedGrossBackPay);
    s.AdjustedGrossBackPay = 0;
    const QDate start = dateOf(3);
    const int days = accrualDays(start, s.DaysPerPayPeriod, s.InterestStopDate, true);
    lookUpUntilFound(start);
    set(8, rateIndicator(s.DailyRate));
    int16_t next = nextChange(start);
    const int lastRow = int(R.size()) - 1;
    double T = ReadAmount(R[lastRow][7]);
    if (lastRow >= 1)
        T += ReadAmount(R[lastRow - 1][11]);

    if (next >= days) {
        T = round9(T * growth(s.DailyRate, days));
        double interest = T - totalAdj;
        set(9, formatMask(interest, kMaskInterest));
        set(17, plainNumber(totalAdj));
        set(16, plainNumber(T));
        set(12, QString::number(days));
        s.CumulativeAmounts[1] = float(double(s.CumulativeAmounts[1]) + num(6));
        set(3, datePlain(start));
        WriteReportRow();
    } else {
        const QDate savedPayDate = dateOf(3);
        double savedD = 0;
        QDate stepStart = start;
        int stepDays = next;
        int remaining = days - next;
        while (remaining >= 0) {
            T = round9(T * growth(s.DailyRate, stepDays));
            set(17, plainNumber(totalAdj));
            double interest = T - totalAdj;
            set(9, formatMask(interest, kMaskInterest));
            set(16, plainNumber(T));
            if (first) {
                writeRow();
                requeryCached();
                m_rows->moveLast();
                set(12, QString::number(stepDays));
                s.CumulativeAmounts[1] = float(double(s.CumulativeAmounts[1]) + num(6));
                WriteReportRow();
                set(12, QString::number(s.DaysPerPayPeriod));
                savedD = num(7);
                set(7, QStringLiteral("0"));
                first = false;
            } else {
                const QString kept = QString::number(qint64(std::nearbyint(num(12))));
                set(12, QString::number(stepDays));
                WriteReportRow();
                set(12, kept);
            }
            stepStart = stepStart.addDays(next);
            if (remaining != 0) {
                set(3, datePlain(stepStart));
            } else {
                set(3, datePlain(s.InterestStopDate));
                stepStart = s.InterestStopDate;
            }
            for (;;) {
                const bool found = takeNextStep(stepStart, remaining, stepDays, next);
                set(8, rateIndicator(s.DailyRate));
                if (remaining < 0)
                    set(3, datePlain(s.InterestStopDate));
                if (found)
                    break;
                showRateScreenAndReload(Msg::M3);
            }
        }
        set(3, datePlain(savedPayDate));
        set(7, plainNumber(savedD));
    }
    writeRow();
    requeryCached();
    LoadPayPeriodRows();
    m_rows->moveLast();
}

void BackPayCalc::ShowFinalAccrualDates(bool notLast)
{
    if (notLast) {
        lblBeginDate.clear();
        lblEndDate.clear();
        cmdAccrualEnabled = false;
        return;
    }
    auto masked = [](const QString& t) {
        auto d = readDate(t);
        return d ? dateMasked(*d) : t;
    };
    lblBeginDate = masked(f(3));
    lblEndDate = masked(f(11));
    cmdAccrualEnabled = true;
}

void BackPayCalc::WriteReportRow()
{
    if (s.ReportNeedsReset)
        m_db->exec(QStringLiteral("DELETE FROM [Report] WHERE [SSN]=? AND [SSNId]=?"), {s.CurrentSSN, s.CurrentSSNId});
    s.ReportNeedsReset = false;
    auto date = [&](int i) -> QVariant {
        QDate d = dateOf(i);
        return d.isValid() ? QVariant(dateIso(d)) : QVariant();
    };
    auto masked = [](double v, const QString& mask) { return readLeadingNumber(StripCommas(formatMask(v, mask))); };
    const QString cents = QStringLiteral("##0.00");
    QVariantList v{
        s.CurrentSSN,
        s.CurrentSSNId,
        s.CurrentName,
        s.CurrentMiddleName,
        f(14).trimmed(),
        qint64(std::nearbyint(num(0))),
        date(1),
        date(2),
        date(3),
        num(4),
        num(5),
        num(6),
        num(17),
        num(7),
        masked(s.DailyRate, kFactorMask),
        masked(num(9), QStringLiteral("##0.00000000000")),
        qint64(std::nearbyint(num(10))),
        qint64(std::nearbyint(num(12))),
        s.InterestStopDate.isValid() ? QVariant(dateIso(s.InterestStopDate)) : QVariant(),
        readLeadingNumber(plainNumber(s.OutsideEarningsFactor)),
        masked(num(16), cents),
        masked(num(17), cents),
        masked(num(17), cents),
        qint64(std::nearbyint(num(12))),
        readLeadingNumber(plainNumber(s.CumulativeAmounts[1])),
        UnquoteSql(f(15).trimmed()),
    };
    m_db->exec(QStringLiteral(
                   "INSERT INTO [Report] ([SSN],[SSNId],[lastfirstname],[mName],[Agency],[Pay Period],[Starts],[Ends],"
                   "[Pay Date],[Tot Gross Paid],[Corrected Tot Gross],[Gross Back Pay Owed],[Cum Act Gross],"
                   "[Adj Gross Back Pay],[Int Rate],[Cum Int Owed],[Leap Yr],[No Days Per Pay Period],"
                   "[Day Back Pay Stops],[Pay Factor],[Total Owed],[BackPay],[Cum Gross Back Pay Owed],[No Days Calc],"
                   "[GrossBackPay],[Note]) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
               v);
}

// ---------------------------------------------------------------------------
// Final pay period, recalculation, accrual date

bool BackPayCalc::finalPayPeriod()
{
    Busy busy(m_prompter);
    if (!checkEntries(true)) {
        changed();
        return false;
    }
    const bool newMode = s.NewRecordMode;
    return action([&] {
        s.ResetInProgress = true;
        writeRow();
        requeryCached();
        LoadPayPeriodRows();
        if (newMode) {
            m_rows->moveLast();
            PrepareFinalAccrual();
            m_prompter.message(
                QStringLiteral(
                    "You have completed data entry for this back pay interest computation record.  The next screen is "
                    "an Edit Screen.  You will be able to view data entered for all pay periods.  You will also be able "
                    "to change the dollar amounts entered for any pay period and to change the date on which interest "
                    "stops accruing.  (Remember that the interest payment must be issued within 30 days after the "
                    "interest accrual ending date; otherwise, interest must be recomputed based on a new ending date "
                    "that meets the 30-day requirement.)  You may also change the outside earnings factor by clicking "
                    "on the Back button.  No other edits, such as adding or deleting pay periods or changing pay "
                    "period dates, are permitted.  Be sure to click on the Recalculate Interest button after making "
                    "any changes.  When finished, click on the Save & Return to Main Menu button.  For additional "
                    "information on how to use the Edit Screen, see Help -- On-Line User Documentation."),
                QStringLiteral("Reminder"), MsgIcon::None, MsgButtons::Ok);
        } else {
            s.CumulativeAmounts[1] = 0;
            s.ReportNeedsReset = true;
            if (s.PayDateLag == 0 && m_rows->count() > 0) {
                QDate ends = m_rows->stored(0, BackPayCol::Ends).toDate();
                QDate pay = m_rows->stored(0, BackPayCol::PayDate).toDate();
                s.PayDateLag = int16_t(qBound<qint64>(qint64(-32768), ends.daysTo(pay), qint64(32767)));
            }
            const int n = m_rows->count();
            for (int i = 0; i < n; ++i) {
                flush();
                m_rows->moveTo(i);
                s.CurrentPayPeriod = int16_t(readLeadingNumber(f(0)));
                s.TotalGrossPaid = float(readLeadingNumber(f(4)));
                s.CorrectedTotalGross = float(readLeadingNumber(f(5)));
                s.GrossBackPayOwed = float(readLeadingNumber(f(6)));
                s.AdjustedGrossBackPay = float(readLeadingNumber(f(7)));
                qint64 count = i == n - 1 ? dateOf(3).daysTo(dateOf(11)) + 1 : dateOf(1).daysTo(dateOf(2)) + 1;
                s.DaysPerPayPeriod = int16_t(qBound<qint64>(qint64(-32768), count, qint64(32767)));
                set(12, QString::number(s.DaysPerPayPeriod));
                s.InterestStopDate = dateOf(11);
                s.OutsideEarningsFactor = readLeadingNumber(txtOutsideEarningsFactor);
                ReCalcInterest(i);
            }
            m_prompter.message(
                QStringLiteral("Remember that the interest payment must be issued within 30 calendar days of the "
                               "interest accrual ending date; otherwise, interest must be recomputed based on a new "
                               "ending date that meets the 30-day requirement.   Be sure to click on the Recalculate "
                               "Interest button after making any changes.  When finished, click on the Save & Return "
                               "to Main Menu button."),
                QStringLiteral("Reminder"), MsgIcon::None, MsgButtons::Ok);
        }
        if (newMode) {
            cmdBackEnabled = true;
            cmdFinalPayPeriodCaption = kRecalcCaption;
            cmdNextPayPeriodEnabled = false;
            navigatorVisible = true;
            dateButtonsEnabled = false;
        }
        AmountsChanged = false;
        LoadPayPeriodRows();
        ShowFinalAccrualDates(m_rows->count() != 1);
        runActivationSteps();
        set(6, formatTextMask(f(6), QStringLiteral("0.00")));
        set(7, formatTextMask(f(7), QStringLiteral("0.00")));
        cmdRtnMainMenuCaption = kSaveCaptionAfterNew;
        s.NewRecordMode = false;
        s.ResetInProgress = false;
        return true;
    });
}

bool BackPayCalc::accrualDate()
{
    const QString previous = lblEndDate;
    for (;;) {
        auto shown = readDate(lblEndDate);
        s.CalendarDate = shown ? *shown : Clock::today();
        s.CalendarDate = m_prompter.pickDate(s.CalendarDate);
        lblEndDate = dateMasked(s.CalendarDate);
        changed();
        s.DailyRate = LookUpDailyRate(s.RateTable, s.CalendarDate, s.RateLeapYear);
        if (s.DailyRate == 0) {
            m_prompter.message(Msg::M1, Msg::IncompleteRateTitle, MsgIcon::Warning, MsgButtons::Ok);
            return false;
        }
        if (s.CalendarDate >= s.FirstEffectiveDate)
            break;
        m_prompter.message(QStringLiteral("The Begin Date must be later than ") + datePlain(s.FirstEffectiveDate)
                               + QStringLiteral("!"),
                           QStringLiteral("Invalid Selection"), MsgIcon::None, MsgButtons::Ok);
        auto prev = readDate(previous);
        lblEndDate = prev ? datePlain(*prev) : previous;
        changed();
    }
    return action([&] {
        s.ResetInProgress = true;
        flush();
        m_rows->moveLast();
        s.InterestStopDate = readDate(lblEndDate).value_or(QDate());
        set(11, datePlain(s.InterestStopDate));
        s.DaysPerPayPeriod = int16_t(qBound<qint64>(qint64(-32768), dateOf(1).daysTo(s.InterestStopDate), qint64(32767)));
        set(12, QString::number(s.DaysPerPayPeriod));
        m_db->exec(QStringLiteral("UPDATE [Back Pay] SET [Day Back Pay Stops]=? WHERE [SSN]=? AND [SSNId]=?"),
                   {dateIso(s.InterestStopDate), s.CurrentSSN, s.CurrentSSNId});
        m_rows->requery(RowSet::Requery::Reload);
        m_rows->moveLast();
        s.ResetInProgress = false;
        return true;
    });
}

// ---------------------------------------------------------------------------
// Ways out

BackPayCalc::Exit BackPayCalc::returnToMainMenu()
{
    if (s.ResetInProgress)
        return Exit::Left;
    const bool cancelRole = cmdRtnMainMenuCaption.contains(QStringLiteral("Cancel"));
    if (!cancelRole) {
        if (s.RecordUnsaved)
            action([this] {
                writeRow();
                return true;
            });
        if (AmountsChanged) {
            MsgAnswer a = m_prompter.message(
                QStringLiteral("You have made a change but have not recalculated.  Do you want to recalculate?. "),
                QStringLiteral("Warning"), MsgIcon::Warning, MsgButtons::YesNoCancel);
            if (a == MsgAnswer::Cancel)
                return Exit::Stayed;
            if (a == MsgAnswer::Yes)
                finalPayPeriod();
        }
        return Exit::Left;
    }
    MsgAnswer a = m_prompter.message(QStringLiteral("You are about to delete this record.  Do you want to continue?. "),
                                     QStringLiteral("Warning"), MsgIcon::Warning, MsgButtons::YesNo);
    if (a != MsgAnswer::Yes)
        return Exit::Stayed;
    action([this] {
        m_db->exec(QStringLiteral("DELETE FROM [Report] WHERE [SSN]=? AND [SSNId]=?"), {s.CurrentSSN, s.CurrentSSNId});
        m_db->exec(QStringLiteral("DELETE FROM [Back Pay] WHERE [SSN]=? AND [SSNId]=?"), {s.CurrentSSN, s.CurrentSSNId});
        m_rows->discardPending();
        m_dirty.fill(false);
        m_factorDirty = m_labelsDirty = false;
        deleted = true;
        return true;
    });
    s.ResetInProgress = true;
    return Exit::Left;
}

BackPayCalc::Exit BackPayCalc::deleteRecord()
{
    MsgAnswer a = m_prompter.message(
        QStringLiteral("This record will be permanently deleted.  Are you sure you want to continue?"),
        QStringLiteral("Delete Record"), MsgIcon::Warning, MsgButtons::YesNo);
    if (a != MsgAnswer::Yes)
        return Exit::Stayed;
    action([this] {
        m_db->exec(QStringLiteral("DELETE FROM [Back Pay] WHERE [SSN]=? AND [SSNId]=?"), {s.CurrentSSN, s.CurrentSSNId});
        m_db->exec(QStringLiteral("DELETE FROM [Report] WHERE [SSN]=? AND [SSNId]=?"), {s.CurrentSSN, s.CurrentSSNId});
        m_rows->discardPending();
        m_dirty.fill(false);
        m_factorDirty = m_labelsDirty = false;
        deleted = true;
        return true;
    });
    return Exit::Left;
}

void BackPayCalc::unload()
{
    if (!m_rows)
        return;
    if (!deleted && m_rows->hasCurrent()) {
        action([this] {
            flush();
            m_rows->write();
            return true;
        });
    }
    m_rows.reset();
    m_db.reset();
}

void BackPayCalc::saveFromIdentification()
{
    if (!s.RecordUnsaved || !m_rows)
        return;
    action([this] {
        writeRow();
        return true;
    });
    s.RecordUnsaved = false;
}

bool BackPayCalc::openRecord(const QString& ssn, const QString& code)
{
    if (!m_rows)
        load();
    s.CurrentSSN = ssn;
    s.CurrentSSNId = code;
    m_rows->setSource(QStringLiteral("[SSN]=? AND [SSNId]=?"), {ssn, code}, QStringLiteral("[Pay Period]"));
    s.ResetInProgress = true;
    m_rows->requery(RowSet::Requery::Reload);
    s.CurrentName = lblIdentifyName;
    s.CurrentMiddleName = lblMidName;
    if (m_rows->count() == 0) {
        s.ResetInProgress = false;
        m_prompter.message(QStringLiteral("No Records for this combination of SSN and Code!"), QStringLiteral("No Record"),
                           MsgIcon::Information, MsgButtons::Ok);
        changed();
        return false;
    }
    LoadPayPeriodRowsFull();
    LoadPayPeriodRows();
    s.ResetInProgress = false;
    cmdAccrualEnabled = false;
    changed();
    return true;
}

void BackPayCalc::applyOutsideEarningsFactor()
{
    if (s.PayScreenOpened)
        setFactorBox(formatMask(s.OutsideEarningsFactor, kFactorMask));
    if (s.NewRecordMode || !m_rows)
        return;
    action([this] {
        s.ResetInProgress = true;
        flush();
        const int n = m_rows->count();
        for (int r = 0; r < n; ++r) {
            m_rows->moveTo(r);
            double g = m_rows->value(BackPayCol::GrossBackPayOwed).toDouble();
            m_rows->setValue(BackPayCol::PayFactor, s.OutsideEarningsFactor);
            m_rows->setValue(BackPayCol::AdjGrossBackPay, g - g * s.OutsideEarningsFactor);
            m_rows->write();
        }
        m_rows->moveFirst();
        s.ResetInProgress = false;
        return true;
    });
}
