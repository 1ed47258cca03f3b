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
    Message() = default;
    Message(QString text_, QString title_, MsgIcon icon_ = MsgIcon::None, MsgButtons buttons_ = MsgButtons::Ok,
        QString details_ = QString())
        : text(std::move(text_))
        , title(std::move(title_))
        , icon(icon_)
        , buttons(buttons_)
        , details(std::move(details_))
    {
    }
    QString text;
    QString title;
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons = MsgButtons::Ok;
    // Long findings, behind a "Show Details" button; empty: none.
    QString details;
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
    // A help document (an HTML file) in the program's own viewer, for when
    // no web browser can show it; false when there is no viewer.
    virtual bool showDocument(const QString& path)
    {
        (void)path;
        return false;
    }
    // The busy pointer around operations over several rows.
    virtual void setBusy(bool) {}
    // Runs `work` while a progress window says `label`, and returns when it
    // has finished; what it throws is thrown here. The work may run on
    // another thread: it must not use the prompter or any screen.
    virtual void runWithProgress(const QString& label, const std::function<void()>& work)
    {
        (void)label;
        work();
    }
    // Another program holds the database: `text` says so while the wait goes
    // on (called again as it goes on). Returns false when the user stops
    // waiting.
    virtual bool waitingForDatabase(const QString& text)
    {
        (void)text;
        return true;
    }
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
    bool showDocument(const QString& path) override
    {
        shownDocuments.push_back(path);
        return viewerResult;
    }
    void setBusy(bool busy) override { busyCalls.push_back(busy); }
    void runWithProgress(const QString& label, const std::function<void()>& work) override
    {
        progressLabels.push_back(label);
        work();
    }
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
    bool viewerResult = true;          // whether the own viewer shows a document

    std::vector<Message> messages;     // every message shown, in order
    std::vector<QStringList> started;  // program followed by its arguments
    std::vector<QString> shownDocuments; // documents shown in the own viewer
    std::vector<bool> busyCalls;
    std::vector<QString> progressLabels; // every progress window, in order
    int rateScreens = 0;
    int beeps = 0;
};
