#pragma once
// The Prompter of the desktop program: real message boxes, the calendar
// picker (CalendarDialog), the rate screen through a hook, the file-open dialog,
// detached program starts and the busy pointer.

#include "app/Prompter.h"

#include <functional>
#include <memory>

class QProgressDialog;
class QTimer;
class QWidget;

class QtPrompter : public Prompter
{
public:
    // A message box over the active window. An empty title shows "Quillmark".
    MsgAnswer message(const Message& m) override;
    using Prompter::message;
    // CalendarDialog, modal, opening on `date`.
    QDate pickDate(const QDate& date) override;
    // Runs the rate screen hook; without one, nothing happens.
    void showRateScreen() override;
    // QFileDialog; empty when cancelled.
    QString openFile(const QString& filter, const QString& title = QString()) override;
    QString saveFile(const QString& filter, const QString& title) override;
    // QProcess::startDetached with an argument list; no shell.
    bool startProgram(const QString& program, const QStringList& args) override;
    // A window of its own (not modal) with the document as rich text; its
    // links to the other documents open in it, Escape or Close closes it.
    bool showDocument(const QString& path) override;
    // The hourglass pointer (nested calls balance).
    void setBusy(bool busy) override;
    void beep() override;
    // A modal progress window without a cancel button; the work runs on a
    // thread of its own while the window stays drawn.
    void runWithProgress(const QString& label, const std::function<void()>& work) override;
    // A progress window with "Stop Waiting", hidden again when the wait ends.
    bool waitingForDatabase(const QString& text) override;

    // Shows the interest rate screen modal; set by the program once the
    // screens are registered.
    std::function<void()> rateScreenHook;

    QtPrompter();
    ~QtPrompter() override;

private:
    int m_busyDepth = 0;
    std::unique_ptr<QProgressDialog> m_waitDialog;
    std::unique_ptr<QTimer> m_waitEnd;
};
