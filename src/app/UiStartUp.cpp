#include "app/UiStartUp.h"

#include "app/AppState.h"
#include "app/DatabaseChoice.h"
#include "app/UiScreens.h"
#include "app/frmMainPage.h"

bool StartUp(UiContext& ctx, const DataLocations::Request& request)
{
    InitStartUpState(ctx.state, request.programDir);
    ctx.screens.show(ScreenName::MainPage);
    const bool ok = DatabaseChoice::StartDatabase(ctx.state, ctx.prompter, request);
    if (auto* menu = qobject_cast<frmMainPage*>(ctx.screens.widget(ScreenName::MainPage)))
        menu->showDatabaseStatus();
    return ok;
}
