/*
 * Lets the user edit the office's name and stores it through OfficeSettings. The box starts with
 * the stored name, and nothing is written until OK, which checks the text, stores it and only then
 * closes the dialog. A refusal or a failed write is told through the Prompter and leaves the
 * dialog open.
 */
#include "ui/OptionsDialog.h"

#include "app/OfficeSettings.h"
#include "app/Prompter.h"
#include "common/WriteError.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

OptionsDialog::OptionsDialog(Prompter& prompter, QWidget* parent)
    : QDialog(parent)
    , m_prompter(prompter)
{
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(QStringLiteral("Options"));

    officeNameBox = new QLineEdit(OfficeSettings::OfficeName(), this);
    officeNameBox->setObjectName(QStringLiteral("txtOfficeName"));
    officeNameBox->setMaxLength(OfficeSettings::MaxNameLength);
    officeNameBox->setMinimumWidth(360);
    officeNameBox->setPlaceholderText(QStringLiteral("Quillmark"));
    auto* label = new QLabel(QStringLiteral("&Office name:"), this);
    // The buddy makes the label's mnemonic work: Alt+O puts the focus in the name box.
    label->setBuddy(officeNameBox);
    auto* note = new QLabel(QStringLiteral("The first line of the heading of the main menu and of every report. "
                                           "Left empty, the heading is the program's name."),
        this);
    note->setWordWrap(true);

    auto* form = new QFormLayout;
    form->addRow(label, officeNameBox);
    form->addRow(QString(), note);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("cmdOK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cmdCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &OptionsDialog::okClicked);
    // Cancel goes straight to reject, so an edited name is dropped without being checked or
    // stored.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

void OptionsDialog::okClicked()
{
    const QString name = officeNameBox->text();
    // An empty result means the name may be stored; otherwise the text itself is the message
    // shown.
    const QString problem = OfficeSettings::NameProblem(name);
    if (!problem.isEmpty()) {
        m_prompter.message(problem, QStringLiteral("Invalid Entry"), MsgIcon::Warning, MsgButtons::Ok);
        officeNameBox->setFocus();
        return;
    }
    try {
        OfficeSettings::SetOfficeName(name);
    } catch (const WriteError& e) {
        m_prompter.message(e.text(), WriteErrorTitle, MsgIcon::Critical, MsgButtons::Ok);
        // The typed name stays in the box, so OK can be tried again.
        return;
    }
    accept();
}
