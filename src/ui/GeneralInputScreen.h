#pragma once
// The general input data screen: second step of a new record. Yes and No run
// ValidateGeneralInput and go on to the outside earnings screen (Yes) or the
// pay period screen (No); Back returns to the identification screen until
// one of them has passed. Hidden, not unloaded, when left.

#include "ui/UiCForm.h"

#include <QDate>
#include <QWidget>

struct UiContext;
class QLineEdit;
class QPushButton;

class GeneralInputScreen : public QWidget
{
    Q_OBJECT
public:
    explicit GeneralInputScreen(UiContext& ctx);

    // The identification screen's Forward has shown this screen: the four
    // identification boxes show the record, and Back is enabled.
    void shownByIdentification();
    // The outside earnings screen's Back has shown this screen again.
    void shownByOutsideEarnings();

    void yesClicked();
    void noClicked();
    void back2Clicked();
    void firstPeriodCalendarClicked();
    void lastPeriodCalendarClicked();
    void stopDateCalendarClicked();
    void helpClicked();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    bool validate();
    void goOn(const QString& next);
    // A stop date beyond the rate table's reach is warned about once.
    void warnStopDate();

    UiContext& m_ctx;
    CForm m_form;
    QLineEdit* ssnShownLabel = nullptr;
    QLineEdit* ssnIdLabel = nullptr;
    QLineEdit* identifyNameLabel = nullptr;
    QLineEdit* middleNameLabel = nullptr;
    QLineEdit* daysInPayPeriodBox = nullptr;
    QLineEdit* daysBetweenBox = nullptr;
    QLineEdit* firstPeriodStartBox = nullptr;
    QLineEdit* lastPeriodStartBox = nullptr;
    QLineEdit* stopDateBox = nullptr;
    QLineEdit* paymentDateBox = nullptr;
    QPushButton* back2Button = nullptr;
    QDate m_warnedStopDate;
};
