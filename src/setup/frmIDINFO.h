#pragma once
// The identification screen: first step of a new record. Forward checks the
// entries (IdentificationForward), works out the record's code and opens the
// general input data screen; Back ends the piece of work, offering to save a
// begun pay period first. Hidden, not unloaded, when Forward leaves it, so
// that Back from the general input data screen finds every entry.

#include "app/UiCForm.h"

#include <QWidget>

struct UiContext;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class frmIDINFO : public QWidget
{
    Q_OBJECT
public:
    explicit frmIDINFO(UiContext& ctx);

    void cmdForward1_Click();
    void cmdBack1_Click();
    // Never visible; run by Back only.
    void cmdSave_Click();
    void cmdHelp_Click();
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
    QLineEdit* txtSSN = nullptr;
    QLineEdit* lblIdentification = nullptr;
    QLineEdit* txtFName = nullptr;
    QLineEdit* txtMName = nullptr;
    QLineEdit* txtLName = nullptr;
    QLineEdit* txtAgency = nullptr;
    QPlainTextEdit* txtSpecialNotes = nullptr;
    QPushButton* cmdSave = nullptr;
};
