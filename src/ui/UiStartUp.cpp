#include "ui/UiStartUp.h"

#include "app/AppState.h"
#include "app/Backups.h"
#include "app/Clock.h"
#include "app/DatabaseChoice.h"
#include "ui/UiScreens.h"
#include "ui/MainMenuScreen.h"

bool StartUp(UiContext& ctx, const DataLocations::Request& request)
{
    InitStartUpState(ctx.state, request.programDir);
    ctx.screens.show(ScreenName::MainPage);
    const bool ok = DatabaseChoice::StartDatabase(ctx.state, ctx.prompter, request);
    if (auto* menu = qobject_cast<MainMenuScreen*>(ctx.screens.widget(ScreenName::MainPage)))
        menu->showDatabaseStatus();
    // The day's backup; a file opened for viewing only is left as it is.
    if (ok && !ctx.state.DatabaseReadOnly)
        Backups::DailyAtStartUp(ctx.state.DatabasePath, Clock::today(), ctx.prompter);
    return ok;
}
