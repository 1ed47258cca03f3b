#pragma once
// The outside earnings screen: two totals give the outside earnings factor.
// Forward hands it to the pay period screen (opening it the first time in a
// new record; in edit mode writing it, with the adjusted gross back pay, into
// every row of the record). Reached from the general input data screen (Yes)
// or from the pay period screen's "<< Back" in edit mode, where its own Back
// is disabled. Hidden, not unloaded, when left.

#include "app/UiCForm.h"

#include <QWidget>

struct UiContext;
class QLineEdit;
class QPushButton;

class frmOutsideEarnings : public QWidget
{
    Q_OBJECT
public:
    explicit frmOutsideEarnings(UiContext& ctx);

    // The pay period screen's "<< Back" (edit mode) shows this screen.
    void shownByPayPeriodScreen();

    void cmdForward_Click();
    void cmdBack_Click();
    void cmdHelp_Click();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void entryChanged();

    UiContext& m_ctx;
    CForm m_form;
    QLineEdit* txtTotalGrossBackPayOwed = nullptr;
    QLineEdit* txtTotalOutsideEarnings = nullptr;
    QLineEdit* txtOutsideEarningsFactor = nullptr;
    QPushButton* cmdBack = nullptr;
};
