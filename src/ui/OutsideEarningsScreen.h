#pragma once
// The outside earnings screen: two totals give the outside earnings factor.
// Forward hands it to the pay period screen (opening it the first time in a
// new record; in edit mode writing it, with the adjusted gross back pay, into
// every row of the record). Reached from the general input data screen (Yes)
// or from the pay period screen's "<< Back" in edit mode, where its own Back
// is disabled. Hidden, not unloaded, when left.

#include "ui/UiCForm.h"

#include <QWidget>

struct UiContext;
class QLineEdit;
class QPushButton;

class OutsideEarningsScreen : public QWidget
{
    Q_OBJECT
public:
    explicit OutsideEarningsScreen(UiContext& ctx);

    // The pay period screen's "<< Back" (edit mode) shows this screen.
    void shownByPayPeriodScreen();

    // Forward's check of the two totals: false (after the message, with the
    // focus on the box at fault) when one is no amount.
    bool totalsAccepted();
    void forwardClicked();
    void backClicked();
    void helpClicked();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void entryChanged();
    // A total left by the clerk shown as amounts are, thousands separated
    // with two decimals, when that leaves the factor as it is.
    void showAsMoney(QLineEdit* total);

    UiContext& m_ctx;
    CForm m_form;
    QLineEdit* totalGrossBackPayOwedBox = nullptr;
    QLineEdit* totalOutsideEarningsBox = nullptr;
    QLineEdit* outsideEarningsFactorBox = nullptr;
    QPushButton* backButton = nullptr;
};
