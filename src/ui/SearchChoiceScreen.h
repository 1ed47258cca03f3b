#pragma once
// The search choice screen: search by name or by SSN, or back to the main
// menu. Shown by the main menu's "View or Edit an Existing Record" and
// "Preview or Print a Report for a Record"; the search screen that opens
// unloads it, and so does the main menu's activation.

#include "ui/UiCForm.h"

#include <QWidget>

struct UiContext;

class SearchChoiceScreen : public QWidget
{
    Q_OBJECT
public:
    explicit SearchChoiceScreen(UiContext& ctx);

    void searchByNameClicked();
    void searchBySsnClicked();
    void BacktoMain_Click();
    void helpClicked();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    UiContext& m_ctx;
    CForm m_form;
};
