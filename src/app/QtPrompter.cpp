#include "app/QtPrompter.h"

#include "app/frmCalendar.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QProcess>

namespace
{

QMessageBox::Icon toQt(MsgIcon i)
{
    switch (i) {
    case MsgIcon::Information:
        return QMessageBox::Information;
    case MsgIcon::Warning:
        return QMessageBox::Warning;
    case MsgIcon::Critical:
        return QMessageBox::Critical;
    case MsgIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

MsgAnswer QtPrompter::message(const Message& m)
{
    const QString title = m.title.isEmpty() ? QStringLiteral("Quillmark") : m.title;
    QMessageBox box(toQt(m.icon), title, m.text, QMessageBox::NoButton, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    QMessageBox::StandardButton fallback = QMessageBox::Ok;
    switch (m.buttons) {
    case MsgButtons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        box.setDefaultButton(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Ok);
        break;
    case MsgButtons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Cancel);
        fallback = QMessageBox::Cancel;
        break;
    case MsgButtons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
        fallback = QMessageBox::No;
        break;
    case MsgButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::Cancel);
        fallback = QMessageBox::Cancel;
        break;
    }
    // A box asked while the busy pointer shows gets the normal pointer.
    const bool busy = m_busyDepth > 0;
    if (busy)
        QApplication::setOverrideCursor(Qt::ArrowCursor);
    box.exec();
    if (busy)
        QApplication::restoreOverrideCursor();
    QMessageBox::StandardButton b = box.standardButton(box.clickedButton());
    if (b == QMessageBox::NoButton)
        b = fallback;
    switch (b) {
    case QMessageBox::Cancel:
        return MsgAnswer::Cancel;
    case QMessageBox::Yes:
        return MsgAnswer::Yes;
    case QMessageBox::No:
        return MsgAnswer::No;
    default:
        return MsgAnswer::Ok;
    }
}

QDate QtPrompter::pickDate(const QDate& date)
{
    QDate picked = date;
    frmCalendar picker(picked, QApplication::activeWindow());
    picker.exec();
    return picked;
}

void QtPrompter::showRateScreen()
{
    if (rateScreenHook)
        rateScreenHook();
}

QString QtPrompter::openFile(const QString& filter, const QString& title)
{
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), title, QString(), filter);
}

QString QtPrompter::saveFile(const QString& filter, const QString& title)
{
    return QFileDialog::getSaveFileName(
        QApplication::activeWindow(), title, QString(), filter, nullptr, QFileDialog::DontConfirmOverwrite);
}

bool QtPrompter::startProgram(const QString& program, const QStringList& args)
{
    return QProcess::startDetached(program, args);
}

void QtPrompter::setBusy(bool busy)
{
    if (busy) {
        ++m_busyDepth;
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (m_busyDepth > 0) {
        --m_busyDepth;
        QApplication::restoreOverrideCursor();
    }
}

void QtPrompter::beep()
{
    QApplication::beep();
}
