#pragma once
// The Prompter of the desktop program: real message boxes, the calendar
// picker (frmCalendar), the rate screen through a hook, the file-open dialog,
// detached program starts and the busy pointer.

#include "app/Prompter.h"

#include <functional>

class QWidget;

class QtPrompter : public Prompter
{
public:
    // A message box over the active window. An empty title shows "Quillmark".
    MsgAnswer message(const Message& m) override;
    using Prompter::message;
    // frmCalendar, modal, opening on `date`.
    QDate pickDate(const QDate& date) override;
    // Runs the rate screen hook; without one, nothing happens.
    void showRateScreen() override;
    // QFileDialog; empty when cancelled.
    QString openFile(const QString& filter, const QString& title = QString()) override;
    QString saveFile(const QString& filter, const QString& title) override;
    // QProcess::startDetached with an argument list; no shell.
    bool startProgram(const QString& program, const QStringList& args) override;
    // The hourglass pointer (nested calls balance).
    void setBusy(bool busy) override;
    void beep() override;

    // Shows the interest rate screen modal; set by the program once the
    // screens are registered.
    std::function<void()> rateScreenHook;

private:
    int m_busyDepth = 0;
};
