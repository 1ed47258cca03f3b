#pragma once
// The main menu: the three roads of work, help, the rate screen and Exit; the
// Help and Tools menus. Loaded once at start-up and kept for the whole run;
// hidden while a piece of work runs. It cannot be closed except by Exit,
// which ends the work, compacts the database and ends the program.

#include "ui/UiCForm.h"

#include <QMainWindow>

struct UiContext;
class QLabel;
class QPushButton;

class MainMenuScreen : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainMenuScreen(UiContext& ctx);

    // The Exit button's work: ResetAppState, unload of the main menu (its
    // placement saved, the database compacted), then the end of the program.
    void exitClicked();
    // The status line's account of how far the rate table reaches, from the
    // rate table in memory.
    void refreshRateCoverage();
    // Shows the open database on the status line.
    void showDatabaseStatus();
    // Shows the office's name from the settings atop the titles (none: the
    // line is left out).
    void showOfficeName();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    UiContext& m_ctx;
    CForm m_form;
    bool m_exiting = false;
    QLabel* rateCoverageLabel = nullptr;
    QLabel* m_databaseStatus = nullptr;
    QLabel* m_officeName = nullptr;
};
