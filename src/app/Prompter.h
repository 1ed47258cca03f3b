#pragma once
// The one door through which the logic asks or tells the user anything.
// The Qt implementation shows real dialogs; ScriptedPrompter records every
// message and answers from a script (tests and the command-line companion).

#include <QDate>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <vector>

enum class MsgIcon { None, Information, Warning, Critical };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MsgAnswer { Ok, Cancel, Yes, No };

struct Message {
    QString text;
    QString title;
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons = MsgButtons::Ok;
};

class Prompter {
public:
    virtual ~Prompter() = default;
    // A modal message box; returns the button pressed.
    virtual MsgAnswer message(const Message& m) = 0;
    MsgAnswer message(const QString& text, const QString& title, MsgIcon icon, MsgButtons buttons) {
        return message(Message{text, title, icon, buttons});
    }
    // The calendar picker, modal. Starts on `date`; returns the date the user
    // picked, or `date` unchanged when the picker closed without a choice.
    virtual QDate pickDate(const QDate& date) = 0;
    // The interest rate maintenance screen, modal. Returns when it has closed.
    virtual void showRateScreen() = 0;
    // A file-open dialog titled `title` (what it opens); empty when cancelled.
    virtual QString openFile(const QString& filter, const QString& title = QString()) = 0;
    // A file-save dialog (the name of a new file; an existing file is not
    // confirmed for replacing, the caller refuses it); empty when cancelled.
    virtual QString saveFile(const QString& filter, const QString& title) = 0;
    // Starts a program with an argument list without waiting; false on failure.
    virtual bool startProgram(const QString& program, const QStringList& args) = 0;
    // The busy pointer around operations over several rows.
    virtual void setBusy(bool) {}
    virtual void beep() {}
};

// Raised by a prompter that cannot let the user enter a missing interest rate
// (the command-line companion): the action that needed it is abandoned.
struct MissingRateAbort {
    QString text;
};

class ScriptedPrompter : public Prompter {
public:
    MsgAnswer message(const Message& m) override;
    QDate pickDate(const QDate& date) override;
    void showRateScreen() override;
    QString openFile(const QString& filter, const QString& title = QString()) override;
    QString saveFile(const QString& filter, const QString& title) override;
    bool startProgram(const QString& program, const QStringList& args) override;
    void setBusy(bool busy) override { busyCalls.push_back(busy); }
    void beep() override { ++beeps; }

    // Scripted answers, consumed in order. With none left, a box answers the
    // button that lets the road go on: OK or Yes.
    std::deque<MsgAnswer> answers;
    std::deque<QDate> dates;           // picker answers; none left: no choice
    std::deque<QString> files;         // open-file answers; none left: cancel
    std::deque<QString> saveFiles;     // save-file answers; none left: cancel
    std::vector<QString> fileTitles;   // the title of every file dialog, in order
    // What the rate screen does while shown; unset: the rate screen is not
    // available and MissingRateAbort is thrown.
    std::function<void()> onRateScreen;
    bool startResult = true;

    std::vector<Message> messages;     // every message shown, in order
    std::vector<QStringList> started;  // program followed by its arguments
    std::vector<bool> busyCalls;
    int rateScreens = 0;
    int beeps = 0;
};
