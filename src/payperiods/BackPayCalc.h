#pragma once
// The logic of the pay period screen (frmCalculationBackPay), toolkit-free.
//
// It holds the screen's one updatable row set over [Back Pay], the texts of
// the bound boxes of the current row (txtBackPayCalc 0..17, the factor box,
// the four identification labels), the E row, the control states of both
// modes, and every action of the screen: the first pay period of a new
// record, amount entry with its change rules, Add New Pay Period, This is
// Final Pay Period / Recalculate Interest, Accrual Date, the return, delete
// and back buttons, and the interest computations behind them (CalcInterest,
// ReCalcInterest, PrepareFinalAccrual, CalcFinalAccrual, WriteReportRow).
//
// The screen mirrors the texts and states (onChanged) and forwards events.
// Each action that writes runs in one transaction: when it fails, the
// database, the row set and the application state are as before it.

#include "app/AppState.h"
#include "app/Prompter.h"
#include "store/Database.h"
#include "store/RowSet.h"

#include <QDate>
#include <QString>
#include <array>
#include <functional>
#include <memory>

// Positions of the 22 columns of the row set.
namespace BackPayCol {
enum {
    SSN = 0, LastFirstName, PayPeriod, Starts, Ends, PayDate, TotGrossPaid, CorrectedTotGross,
    GrossBackPayOwed, AdjGrossBackPay, IntRate, CumIntOwed, LeapYr, NoDaysPerPayPeriod,
    DayBackPayStops, PayFactor, MName, Agency, Note, SSNId, CumAdjGross, TotalOwed, Count
};
}

// Column of each bound box txtBackPayCalc(0..17).
extern const std::array<int, 18> kFieldColumn;
// The 22 columns of [Back Pay] in row set order, with their types.
const std::vector<ColumnSpec>& BackPayColumns();

class BackPayCalc {
public:
    BackPayCalc(AppState& state, Prompter& prompter);
    ~BackPayCalc();

    // ---- what the screen mirrors -------------------------------------------
    std::array<QString, 18> txtBackPayCalc;
    QString txtOutsideEarningsFactor;
    QString lblSSN, lblSSNID, lblIdentifyName, lblMidName;
    QString lblBeginDate, lblEndDate;
    bool cmdAccrualEnabled = false;
    bool cmdBackEnabled = false;
    bool cmdNextPayPeriodEnabled = true;
    bool dateButtonsEnabled = true;      // cmdBeginDate, cmdEndDate, cmdPayDate
    bool navigatorVisible = false;       // Data1 "Review Records"
    QString cmdFinalPayPeriodCaption;
    QString cmdRtnMainMenuCaption;
    bool identificationSaveEnabled = false;  // frmIDINFO's hidden Save
    QDate PeriodStartDate;
    bool AmountsChanged = false;
    bool deleted = false;                // the record was deleted: nothing more is written

    // Called after every change of a text or state the screen shows.
    std::function<void()> onChanged;
    // Called after PayPeriodRows changed (rows from `first` on, or all when -1).
    std::function<void(int first)> onRowsChanged;

    // ---- screen events -------------------------------------------------------
    // Form_Load (mode from NewRecordMode). Opens the database at DatabasePath.
    void load();
    // The activation steps (Form_Activate).
    void activate();
    // A text typed or put into box i (0..17) of txtBackPayCalc: a pending
    // change of the current row; runs the change rules unless ResetInProgress.
    void setField(int i, const QString& text);
    void setFactorBox(const QString& text);
    // A key typed into an amount box or the factor box.
    void keyTyped() { AmountsChanged = true; }
    // LostFocus of A (4) or B (5): "0.00" formatting.
    void leaveAmount(int i);

    // Navigator (edit mode): the current row moves; pending changes are written.
    void moveFirst();
    void movePrevious();
    void moveNext();
    void moveLast();
    int position() const;
    int rowCount() const;

    // Buttons. Each returns when the action is over.
    bool addNewPayPeriod();             // "Add New Pay Period"
    bool finalPayPeriod();              // "This is Final Pay Period " / "Recalculate Interest"
    bool accrualDate();                 // "&Accrual Date"
    enum class Exit { Stayed, Left };
    Exit returnToMainMenu();            // cmdRtnMainMenu and the close box
    Exit deleteRecord();                // "Delete Record"
    // Unloads: writes what is pending unless the record was deleted.
    void unload();

    // The search's edit road: loads the record's rows in edit mode. False
    // (with the "No Record" message) when it has none.
    bool openRecord(const QString& ssn, const QString& code);

    // Outside earnings Forward: writes the factor into the factor box and, in
    // edit mode, Pay Factor and Adj Gross Back Pay into every row.
    void applyOutsideEarningsFactor();

    // Written by the identification screen's Save (its Back button).
    void saveFromIdentification();

    // ---- computations (public operations of the screen) --------------------
    void CalcInterest();
    void ReCalcInterest(int p);
    void PrepareFinalAccrual();
    void CalcFinalAccrual();
    void ShowFinalAccrualDates(bool notLast);
    void WriteReportRow();
    // Rebuilds PayPeriodRows from the row set; the first row becomes current.
    void LoadPayPeriodRows();

    bool isLoaded() const { return m_rows != nullptr; }
    RowSet* rowSet() { return m_rows.get(); }

private:
    struct Snapshot;
    template <class F> bool action(F&& body);
    void beginFirstPayPeriod();
    void runActivationSteps();
    void accrue(double T, double D, const QDate& start, int days, int16_t next, bool recalc);
    void showRateScreenAndReload(const QString& text);
    // The rate of the next step of a split accrual, looked up at `at`: sets
    // the step's days and what remains (remaining -1 after the last step).
    // False when no rate covers the date.
    bool takeNextStep(const QDate& at, int& remaining, int& stepDays, int16_t& next);
    void LoadPayPeriodRowsFull();
    void runChangeRules(int i);
    void loadTextsFromRow();
    void flush();                 // bound texts -> pending values of the row set
    void writeRow();              // flush + write
    void requeryCached();
    void rebuildRow(int row);
    void appendOrRebuildWritten(int row);
    void reposition();
    void changed();
    int16_t nextChange(const QDate& d);
    double lookUp(const QDate& d);
    void lookUpUntilFound(const QDate& d);
    QString f(int i) const { return txtBackPayCalc[i]; }
    void set(int i, const QString& t);
    double num(int i) const;
    QDate dateOf(int i) const;
    bool checkEntries(bool finalButton);

    AppState& s;
    Prompter& m_prompter;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<RowSet> m_rows;
    std::array<bool, 18> m_dirty{};
    bool m_factorDirty = false;
    bool m_labelsDirty = false;
    int m_changeDepth = 0;
};

// Message texts shared with the screens and tests.
namespace Msg {
extern const QString IncompleteRateTitle;
extern const QString M1, M2, M3;
}
