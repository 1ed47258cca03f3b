#include "app/DatabaseChoice.h"

#include "app/AppState.h"
#include "app/DatabaseFile.h"
#include "app/Prompter.h"
#include "store/Database.h"

#include <QFileInfo>

namespace DatabaseChoice
{

namespace
{

void showError(Prompter& prompter, const QString& text)
{
    prompter.message(text, DatabaseFile::ErrorTitle, MsgIcon::Critical, MsgButtons::Ok);
}

// Uses `path` and remembers it; shows the error and returns false on failure.
bool useAndRemember(AppState& s, Prompter& prompter, const QString& path)
{
    try {
        UseDatabase(s, path);
    } catch (const DbError& e) {
        showError(prompter, e.msg);
        return false;
    }
    DataLocations::Remember(path);
    if (s.DatabaseReadOnly)
        prompter.message(
            DatabaseFile::ReadOnlyText(path), DatabaseFile::ReadOnlyTitle, MsgIcon::Information, MsgButtons::Ok);
    return true;
}

} // namespace

void UseDatabase(AppState& s, const QString& path)
{
    const QString problem = DatabaseFile::Problem(path);
    if (!problem.isEmpty())
        throw DbError(problem);
    AppState probe;
    probe.DatabasePath = path;
    LoadRateTableInto(probe);
    s.RateTable = std::move(probe.RateTable);
    s.DatabasePath = path;
    s.DatabaseReadOnly = DatabaseFile::IsReadOnly(path);
}

bool StartDatabase(AppState& s, Prompter& prompter, const DataLocations::Request& r)
{
    try {
        const DataLocations::Choice choice = DataLocations::ChooseDatabase(r);
        for (const QString& notice : choice.notices)
            prompter.message(notice, DataLocations::NoticeTitle, MsgIcon::Information, MsgButtons::Ok);
        UseDatabase(s, choice.path);
    } catch (const DbError& e) {
        showError(prompter, e.msg);
        return false;
    }
    return true;
}

bool OpenDatabase(AppState& s, Prompter& prompter)
{
    const QString chosen = prompter.openFile(Filter, OpenTitle);
    if (chosen.isEmpty())
        return false;
    return useAndRemember(s, prompter, QFileInfo(chosen).absoluteFilePath());
}

bool NewDatabase(AppState& s, Prompter& prompter, const QString& starter)
{
    QString chosen = prompter.saveFile(Filter, NewTitle);
    if (chosen.isEmpty())
        return false;
    if (QFileInfo(chosen).suffix().isEmpty())
        chosen += QStringLiteral(".mdb");
    chosen = QFileInfo(chosen).absoluteFilePath();
    try {
        DataLocations::CreateFromStarter(chosen, starter);
    } catch (const DbError& e) {
        showError(prompter, e.msg);
        return false;
    }
    return useAndRemember(s, prompter, chosen);
}

bool RefuseWhenReadOnly(const AppState& s, Prompter& prompter)
{
    if (!s.DatabaseReadOnly)
        return false;
    prompter.message(
        DatabaseFile::ReadOnlyText(s.DatabasePath), DatabaseFile::ReadOnlyTitle, MsgIcon::Information, MsgButtons::Ok);
    return true;
}

} // namespace DatabaseChoice
