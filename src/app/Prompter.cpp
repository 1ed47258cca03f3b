#include "app/Prompter.h"

MsgAnswer ScriptedPrompter::message(const Message& m)
{
    messages.push_back(m);
    MsgAnswer a;
    if (!answers.empty()) {
        a = answers.front();
        answers.pop_front();
    } else {
        a = (m.buttons == MsgButtons::YesNo || m.buttons == MsgButtons::YesNoCancel) ? MsgAnswer::Yes
                                                                                      : MsgAnswer::Ok;
    }
    return a;
}

QDate ScriptedPrompter::pickDate(const QDate& date)
{
    if (dates.empty())
        return date;
    QDate d = dates.front();
    dates.pop_front();
    return d.isValid() ? d : date;
}

void ScriptedPrompter::showRateScreen()
{
    ++rateScreens;
    if (!onRateScreen)
        throw MissingRateAbort{messages.empty() ? QString() : messages.back().text};
    onRateScreen();
}

namespace {
QString takeFront(std::deque<QString>& q)
{
    if (q.empty())
        return QString();
    QString f = q.front();
    q.pop_front();
    return f;
}
}  // namespace

QString ScriptedPrompter::openFile(const QString&, const QString& title)
{
    fileTitles.push_back(title);
    return takeFront(files);
}

QString ScriptedPrompter::saveFile(const QString&, const QString& title)
{
    fileTitles.push_back(title);
    return takeFront(saveFiles);
}

bool ScriptedPrompter::startProgram(const QString& program, const QStringList& args)
{
    QStringList l{program};
    l += args;
    started.push_back(l);
    return startResult;
}
