#pragma once
// Tools > Options...: the settings of this workstation's user. The office's
// name heads the main menu and every report (empty: the program's name).

#include <QDialog>

class Prompter;
class QLineEdit;

class OptionsDialog : public QDialog
{
    Q_OBJECT
public:
    OptionsDialog(Prompter& prompter, QWidget* parent = nullptr);

    // OK: checks the entries and stores them; the dialog closes only when
    // they were stored.
    void okClicked();

    QLineEdit* officeNameBox = nullptr;

private:
    Prompter& m_prompter;
};
