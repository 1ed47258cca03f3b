/*
 * Adds an export action to a report preview and, when it is triggered, asks for a path, opens the
 * database and writes the record as CSV. The action keeps its own copies of the database path, SSN
 * and code, but only a reference to the dialog. The dialog is also the connection's context, so
 * the connection ends with it.
 */
#include "ui/UiRecordExport.h"

#include "statement/RecordCsv.h"
#include "store/Database.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QToolBar>

std::function<QString(QWidget*, const QString&)>& ExportFileChooser()
{
    // One object for the whole program: what is assigned through the returned reference holds for
    // later exports until it is replaced.
    static std::function<QString(QWidget*, const QString&)> chooser;
    return chooser;
}

void AddExportAction(QPrintPreviewDialog& dialog, const QString& databasePath, const QString& ssn, const QString& code)
{
    QToolBar* bar = dialog.findChild<QToolBar*>();
    if (!bar)
        return;
    bar->addSeparator();
    QAction* action = bar->addAction(ExportMsg::action());
    action->setObjectName(QStringLiteral("exportCsv"));
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    // In the preview's File menu too, before Page Setup.
    if (auto* file = dialog.findChild<QMenu*>(QStringLiteral("fileMenu"))) {
        // Stays null when the menu has no page setup entry; insertAction() then appends the action
        // at the end.
        QAction* before = nullptr;
        for (QAction* a : file->actions())
            if (a->objectName() == QStringLiteral("pageSetupAction"))
                before = a;
        file->insertAction(before, action);
    }
    QObject::connect(action, &QAction::triggered, &dialog,
        [&dialog, databasePath, ssn, code] { ExportRecordWithDialog(&dialog, databasePath, ssn, code); });
}

QString ExportRecordWithDialog(QWidget* parent, const QString& databasePath, const QString& ssn, const QString& code)
{
    const QString start = QDir::home().filePath(ExportMsg::defaultName(ssn, code));
    const QString path = ExportFileChooser()
        ? ExportFileChooser()(parent, start)
        : QFileDialog::getSaveFileName(parent, ExportMsg::title(), start, ExportMsg::fileFilter());
    if (path.isEmpty())
        return QString();
    try {
        // Local to the try block, so it is destroyed before a handler opens its message box.
        Database db(databasePath);
        WriteRecordCsv(db, ssn, code, path);
        return path;
    } catch (const ExportError& e) {
        QMessageBox::warning(parent, ExportMsg::title(), e.msg);
    } catch (const DbError& e) {
        QMessageBox::warning(parent, ExportMsg::title(), e.msg);
    }
    return QString();
}
