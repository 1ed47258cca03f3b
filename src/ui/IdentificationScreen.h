#pragma once
// The identification screen: first step of a new record. Forward checks the
// entries (IdentificationForward), works out the record's code and opens the
// general input data screen; Back ends the piece of work, offering to save a
// begun pay period first. Hidden, not unloaded, when Forward leaves it, so
// that Back from the general input data screen finds every entry.

#include "ui/UiCForm.h"

#include <QWidget>

struct UiContext;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class IdentificationScreen : public QWidget
{
    Q_OBJECT
public:
    explicit IdentificationScreen(UiContext& ctx);

    void forward1Clicked();
    void back1Clicked();
    // Never visible; run by Back only.
    void saveClicked();
    void helpClicked();
    // The pay period screen enables the hidden Save once it has begun the
    // record's first pay period.
    void setSaveEnabled(bool enabled);

protected:
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void formActivate();

    UiContext& m_ctx;
    CForm m_form;
    QLineEdit* ssnEntryBox = nullptr;
    QLineEdit* identificationLabel = nullptr;
    QLineEdit* firstNameBox = nullptr;
    QLineEdit* middleNameBox = nullptr;
    QLineEdit* lastNameBox = nullptr;
    QLineEdit* agencyBox = nullptr;
    QPlainTextEdit* specialNotesBox = nullptr;
    QPushButton* saveButton = nullptr;
};
