#pragma once
// The About box: the system's title, version, seal and credit, beside the main
// menu (not modal) until OK. Always opens centred.

#include "app/UiCForm.h"

#include <QDialog>

class QLabel;
class QPushButton;

class frmAbout : public QDialog
{
    Q_OBJECT
public:
    explicit frmAbout(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QLabel* lblTitle0 = nullptr; // lblTitle(0)
    QLabel* lblTitle1 = nullptr; // lblTitle(1)
    QLabel* lblWarning = nullptr;
    QPushButton* cmdOK = nullptr;
    CForm m_form;
};
