#pragma once
// The About box: the system's title, version, seal and credit, beside the main
// menu (not modal) until OK. Always opens centred.

#include "ui/UiCForm.h"

#include <QDialog>

class QLabel;
class QPushButton;

class AboutBox : public QDialog
{
    Q_OBJECT
public:
    explicit AboutBox(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QLabel* productLabel = nullptr; // titleLabel(0)
    QLabel* versionLabel = nullptr; // titleLabel(1)
    QLabel* warningLabel = nullptr;
    QPushButton* okButton = nullptr;
    CForm m_form;
};
