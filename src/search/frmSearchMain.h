#pragma once
// The search choice screen: search by name or by SSN, or back to the main
// menu. Shown by the main menu's "View or Edit an Existing Record" and
// "Preview or Print a Report for a Record"; the search screen that opens
// unloads it, and so does the main menu's activation.

#include "app/UiCForm.h"

#include <QWidget>

struct UiContext;

class frmSearchMain : public QWidget
{
    Q_OBJECT
public:
    explicit frmSearchMain(UiContext& ctx);

    void cmdSearchbyName_Click();
    void cmdSearchbySSN_Click();
    void BacktoMain_Click();
    void cmdHelp_Click();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    UiContext& m_ctx;
    CForm m_form;
};
