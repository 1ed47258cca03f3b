// The pay period screen logic: the binding of the boxes to the current row,
// the change rules, the moves, the first period of a new record and Add New
// Pay Period. The other buttons are in BackPayActions.cpp, the computations
// in BackPayAccrual.cpp.

#include "payperiods/BackPayCalc.h"

#include "core/engine/Rounding.h"
#include "core/text/DateText.h"
#include "core/text/Numbers.h"

namespace Msg
{
const QString IncompleteRateTitle = QStringLiteral("Incomplete Interest Rate Table");
const QString NoRateUpdateBeforeContinuing = QStringLiteral(
    "There is no Interest rate in the table covering dates specified!  Update Interest Rates before continuing.");
const QString NoRateEnterInRateTable
    = QStringLiteral("There is no Interest rate in the table covering dates specified! Enter the interest "
                     "rate in the Interest Rates table.");
const QString NoRateReturnToMainTable
    = QStringLiteral("There is no Interest rate in the table covering dates specified!  Return to the "
                     "main table and Update Interest Rates.");
const QString InvalidEntryTitle = QStringLiteral("Invalid Entry");
const QString AmountsNotNumbers
    = QStringLiteral("The pay amounts A and B must be numbers.  Please check your entries!");
const QString AmountsNegative
    = QStringLiteral("The pay amounts A and B can not be less than 0.  Please check your entries!");
const QString AmountsTooLarge
    = QStringLiteral("The pay amounts A and B can not be more than 999,999,999.99.  Please check your entries!");
} // namespace Msg

namespace BackPayText
{
// The captions are more than text: returnToMainMenu compares the button's caption with
// CancelCaption to choose between deleting the record and saving it. The doubled ampersand shows
// as one, the single one marks the access key.
const QString CancelCaption = QStringLiteral("Cancel && &Return to Main Menu");
const QString SaveCaption = QStringLiteral("Save && &Return to Main Menu");
const QString SaveCaptionAfterNew = QStringLiteral("Save && &Return to Main Menu");
const QString FinalCaption = QStringLiteral("This is &Final Pay Period ");
const QString RecalcCaption = QStringLiteral("Recalculate &Interest");
const QString NineDecimalMask = QStringLiteral("###0.00#######");
const QString FactorMask = QStringLiteral("#0.000000000");
const QString CentsMask = QStringLiteral("0.00");
} // namespace BackPayText

QString LeftAmountText(const QString& typed)
{
    // Text that is no number comes back as typed, so the entry checks can still refuse it and the
    // clerk sees what was entered. A number such as 12.5 becomes 12.50.
    const AmountEntry amount = ReadAmountEntry(typed);
    return amount.number ? formatMask(Rounding::roundToCents(amount.value), BackPayText::CentsMask) : typed;
}

// Indexed by box number, so the order must match the Box values. Loading and flushing both go
// through this table; a swapped pair would read and write the wrong columns.
const std::array<int, Box::Count> kFieldColumn
    = { BackPayCol::PayPeriod, BackPayCol::Starts, BackPayCol::Ends, BackPayCol::PayDate, BackPayCol::TotGrossPaid,
          BackPayCol::CorrectedTotGross, BackPayCol::GrossBackPayOwed, BackPayCol::AdjGrossBackPay, BackPayCol::IntRate,
          BackPayCol::CumIntOwed, BackPayCol::LeapYr, BackPayCol::DayBackPayStops, BackPayCol::NoDaysPerPayPeriod,
          BackPayCol::MName, BackPayCol::Agency, BackPayCol::Note, BackPayCol::TotalOwed, BackPayCol::CumAdjGross };

BackPayCalc::BackPayCalc(AppState& state, Prompter& prompter)
    : s(state)
    , m_prompter(prompter)
{
}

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

QDate BackPayCalc::dateOf(int i) const
{
    // Text that can't be read as a date gives a null QDate.
    auto d = readDate(boxText[i]);
    return d ? *d : QDate();
}

// ---------------------------------------------------------------------------
// Boxes and change rules

void BackPayCalc::set(int i, const QString& t)
{
    // The same text still counts as an entry when the box only showed a rounded value. With 10.126
    // stored and 10.13 shown, setting 10.13 marks the box dirty, and the next flush stores 10.13.
    if (boxText[i] == t && !m_bind.shownRounded[i])
        return;
    boxText[i] = t;
    m_bind.dirty[i] = true;
    m_bind.shownRounded[i] = false;
    // While ResetInProgress is set, texts are filled in without recomputing C and D.
    if (!s.ResetInProgress)
        runChangeRules(i);
}

void BackPayCalc::setField(int i, const QString& text)
{
    if (i < 0 || i >= Box::Count)
        return;
    // A record open for viewing only keeps its texts: the screen shows them again.
    if (!viewOnly)
        set(i, text);
    changed();
}

void BackPayCalc::showRounded(int box)
{
    // Changes the text without marking the box dirty, so looking at a row doesn't alter it. A box
    // that is already dirty doesn't get the shownRounded mark: its rounded text is what flush will
    // store.
    const QString t = formatTextMask(shown(box), BackPayText::CentsMask);
    if (t == shown(box))
        return;
    boxText[box] = t;
    if (!m_bind.dirty[box])
        m_bind.shownRounded[box] = true;
}

double BackPayCalc::amountOf(int box) const
{
    // A box rounded for display stands for the stored value.
    if (m_bind.shownRounded[box] && m_rows && m_rows->hasCurrent())
        return m_rows->value(kFieldColumn[box]).toDouble();
    return readLeadingNumber(shown(box));
}

// The change rules of the record engine: C := B - A, and with a factor D :=
// C - factor x C, both to nine decimals, shown with the nine-decimal mask.
void BackPayCalc::runChangeRules(int i)
{
    // The set calls below come back here for C and D; the flag stops that recursion.
    if (m_inRules)
        return;
    m_inRules = true;
    if (i == Box::Starts) {
        if (auto d = readDate(shown(Box::Starts)))
            PeriodStartDate = *d;
    }
    // C and D are worked out again whichever box changed, so a C typed by hand gives way to B - A.
    // With A 100, B 150 and a factor of 0.2, C is 50 and D is 50 - 0.2 x 50 = 40.
    const ChangeRules r
        = ApplyChangeRulesTo(amountOf(Box::A), amountOf(Box::B), readLeadingNumber(outsideEarningsFactorBox));
    set(Box::C, formatMask(r.c, BackPayText::NineDecimalMask));
    // Without a factor text D keeps what it holds; an empty box is not treated as a factor of 0
    // here.
    if (!outsideEarningsFactorBox.isEmpty())
        set(Box::D, formatMask(r.d, BackPayText::NineDecimalMask));
    m_inRules = false;
}

void BackPayCalc::setFactorBox(const QString& text)
{
    if (outsideEarningsFactorBox != text && !viewOnly) {
        outsideEarningsFactorBox = text;
        m_bind.factorDirty = true;
        // During a reset the text is only marked for storing; the factor in the state and the
        // amounts stay as they are.
        if (!s.ResetInProgress) {
            s.OutsideEarningsFactor = readLeadingNumber(text);
            runChangeRules(Box::D);
        }
    }
    changed();
}

void BackPayCalc::leaveAmount(int i)
{
    if ((i != Box::A && i != Box::B) || viewOnly)
        return;
    // A box that only shows its stored value rounded was not typed into.
    if (m_bind.shownRounded[i])
        return;
    set(i, LeftAmountText(boxText[i]));
    changed();
}

// ---------------------------------------------------------------------------
// Binding between the bound texts and the current row.

void BackPayCalc::loadTextsFromRow()
{
    // The texts are assigned directly, not through set, so showing a row neither runs the change
    // rules nor marks anything dirty.
    const auto& cols = BackPayColumns();
    for (int i = 0; i < Box::Count; ++i)
        boxText[i] = DisplayText(m_rows->value(kFieldColumn[i]), cols[kFieldColumn[i]].type);
    outsideEarningsFactorBox = DisplayText(m_rows->value(BackPayCol::PayFactor), ColType::Real);
    ssnShownLabel = m_rows->value(BackPayCol::SSN).toString();
    ssnIdLabel = m_rows->value(BackPayCol::SSNId).toString();
    identifyNameLabel = m_rows->value(BackPayCol::LastFirstName).toString();
    middleNameLabel = m_rows->value(BackPayCol::MName).toString();
    // A fresh binding drops all dirty marks. Edits of the row shown before must have been flushed
    // by now, or they are lost.
    m_bind = Binding();
}

void BackPayCalc::flush()
{
    // Moves the edits into the current row of the row set; writeRow follows this with the row
    // set's own write.
    if (!m_rows || !m_rows->hasCurrent())
        return;
    const auto& cols = BackPayColumns();
    for (int i = 0; i < Box::Count; ++i) {
        // Only dirty boxes are stored. A box that is merely shown rounded is skipped, so its
        // stored decimals survive.
        if (m_bind.dirty[i])
            m_rows->setValue(kFieldColumn[i], StoredValue(boxText[i], cols[kFieldColumn[i]]));
    }
    if (m_bind.factorDirty)
        m_rows->setValue(BackPayCol::PayFactor, StoredValue(outsideEarningsFactorBox, cols[BackPayCol::PayFactor]));
    // The middle name is also one of the boxes. The labels are written after them, so when both
    // are dirty the label's text stays.
    if (m_bind.labelsDirty) {
        m_rows->setValue(BackPayCol::SSN, ssnShownLabel);
        m_rows->setValue(BackPayCol::SSNId, ssnIdLabel);
        m_rows->setValue(BackPayCol::LastFirstName, identifyNameLabel);
        m_rows->setValue(BackPayCol::MName, middleNameLabel);
    }
    // shownRounded is not cleared: those boxes still show a rounded text, and amountOf must go on
    // reading the stored value for them.
    m_bind.dirty.fill(false);
    m_bind.factorDirty = false;
    m_bind.labelsDirty = false;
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
    // This has to come first, because it resets the binding in which showRounded then marks A and
    // B.
    loadTextsFromRow();
    if (s.ResetInProgress)
        return;
    int pos = m_rows->position();
    if (!s.NewRecordMode)
        backButtonEnabled = pos == 0;
    // Positions count from 0, so with three rows position 2 is the last period, the one that shows
    // the accrual dates.
    ShowFinalAccrualDates(pos != m_rows->count() - 1);
    showRounded(Box::A);
    showRounded(Box::B);
    changed();
}

void BackPayCalc::moveFirst()
{
    // The checks run before the write, and the move comes last, so a refused entry or a failed
    // write leaves the clerk on the same row. The other three moves keep this order.
    if (!amountsAccepted() || !periodAccepted() || !writeEdits(false))
        return;
    m_rows->moveFirst();
    changed();
}

void BackPayCalc::movePrevious()
{
    if (!amountsAccepted() || !periodAccepted() || !writeEdits(false))
        return;
    m_rows->movePrevious();
    changed();
}

void BackPayCalc::moveNext()
{
    if (!amountsAccepted() || !periodAccepted() || !writeEdits(false))
        return;
    m_rows->moveNext();
    changed();
}

void BackPayCalc::moveLast()
{
    if (!amountsAccepted() || !periodAccepted() || !writeEdits(false))
        return;
    m_rows->moveLast();
    changed();
}

void BackPayCalc::ShowFinalAccrualDates(bool notLast)
{
    if (notLast) {
        beginDateLabel.clear();
        endDateLabel.clear();
        accrualButtonEnabled = false;
        return;
    }
    beginDateLabel = maskedDateText(shown(Box::PayDate));
    // This label is also input: accrualDate starts its date choice from it, and storeAccrualDate
    // reads the new stop date back out of it.
    endDateLabel = maskedDateText(shown(Box::StopDate));
    accrualButtonEnabled = true;
}

// ---------------------------------------------------------------------------
// PayPeriodRows

void BackPayCalc::LoadPayPeriodRowsFull()
{
    // Emptied even when no grid is kept, so no rows of an earlier record remain.
    s.PayPeriodRows.clear();
    if (!keepsGrid)
        return;
    int n = m_rows->count();
    s.PayPeriodRows.reserve(n);
    for (int r = 0; r < n; ++r)
        s.PayPeriodRows.push_back(FormatPeriodRow(*m_rows, r));
    // Here -1 stands for the whole list; rebuildRow passes the number of a single row instead.
    if (onRowsChanged)
        onRowsChanged(-1);
}

void BackPayCalc::LoadPayPeriodRows()
{
    // The snapshot follows every row this object writes (rebuildRow), so it
    // only needs a full rebuild after the rows were read again.
    if (keepsGrid && int(s.PayPeriodRows.size()) != m_rows->count())
        LoadPayPeriodRowsFull();
    // Loading leaves the row set on the first period. A caller that needs another row has to move
    // again, as accrueLatestPeriod does after a final period.
    if (m_rows->count() > 0)
        m_rows->moveFirst();
    else
        m_rows->requery(RowSet::Requery::Cached);
}

void BackPayCalc::rebuildRow(int row)
{
    if (!keepsGrid || row < 0 || row >= m_rows->count())
        return;
    // The list may grow by one row at its end but never with a gap. With three rows held, row 3 is
    // appended, row 2 is replaced, and row 5 is left for a full rebuild.
    if (row == int(s.PayPeriodRows.size()))
        s.PayPeriodRows.push_back(FormatPeriodRow(*m_rows, row));
    else if (row < int(s.PayPeriodRows.size()))
        s.PayPeriodRows[row] = FormatPeriodRow(*m_rows, row);
    else
        return;
    if (onRowsChanged)
        onRowsChanged(row);
}
