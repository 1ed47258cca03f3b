#pragma once
// The help menu: six documents opened in the browser, and Close Help, which
// brings back the screen that asked for help (HelpCaller). Not modal; the
// caller sets HelpCaller and shows it through the screen registry.

#include "ui/UiCForm.h"

#include <QWidget>

struct UiContext;
class QPushButton;

class HelpMenuScreen : public QWidget
{
    Q_OBJECT
public:
    explicit HelpMenuScreen(UiContext& ctx);

protected:
    void closeEvent(QCloseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void closeClicked();

    UiContext& m_ctx;
    CForm m_form;
};
