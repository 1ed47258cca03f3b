#pragma once
// The help menu: six documents opened in the browser, and Close Help, which
// brings back the screen that asked for help (HelpCaller). Not modal; the
// caller sets HelpCaller and shows it through the screen registry.

#include "app/UiCForm.h"

#include <QWidget>

struct UiContext;
class QPushButton;

class frmHelp : public QWidget
{
    Q_OBJECT
public:
    explicit frmHelp(UiContext& ctx);

protected:
    void closeEvent(QCloseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void cmdClose_Click();

    UiContext& m_ctx;
    CForm m_form;
};
