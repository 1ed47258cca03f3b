#pragma once
// The general input data screen: second step of a new record. Yes and No run
// ValidateGeneralInput and go on to the outside earnings screen (Yes) or the
// pay period screen (No); Back returns to the identification screen until
// one of them has passed. Hidden, not unloaded, when left.

#include "app/UiCForm.h"

#include <QDate>
#include <QWidget>

struct UiContext;
class QLineEdit;
class QPushButton;

class frmGeneralInputData : public QWidget
{
    Q_OBJECT
public:
    explicit frmGeneralInputData(UiContext& ctx);

    // The identification screen's Forward has shown this screen: the four
    // identification boxes show the record, and Back is enabled.
    void shownByIdentification();
    // The outside earnings screen's Back has shown this screen again.
    void shownByOutsideEarnings();

    void cmdYes_Click();
    void cmdNo_Click();
    void cmdBack2_Click();
    void cmdCalendar_Click();
    void cmdCalendar2_Click();
    void cmdCalendar3_Click();
    void cmdHelp_Click();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    bool validate();
    void goOn(const QString& next);
    // A stop date beyond the rate table's reach is warned about once.
    void warnStopDate();

    UiContext& m_ctx;
    CForm m_form;
    QLineEdit* lblSSN = nullptr;
    QLineEdit* lblSSNID = nullptr;
    QLineEdit* lblIdentifyName = nullptr;
    QLineEdit* lblMidName = nullptr;
    QLineEdit* txtDaysInPayPeriod = nullptr;
    QLineEdit* txtDaysBetween = nullptr;
    QLineEdit* txtCalendar1 = nullptr;
    QLineEdit* txtCalendar2 = nullptr;
    QLineEdit* txtCalendar3 = nullptr;
    QLineEdit* txtPaymentDate = nullptr;
    QPushButton* cmdBack2 = nullptr;
    QDate m_warnedStopDate;
};
