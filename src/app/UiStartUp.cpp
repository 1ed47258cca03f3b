#include "app/UiStartUp.h"

#include "app/AppState.h"
#include "app/Maintenance.h"
#include "app/Prompter.h"
#include "app/UiScreens.h"
#include "store/Database.h"

bool StartUp(UiContext& ctx, const QString& appDir)
{
    InitStartUpState(ctx.state, appDir);
    ctx.screens.show(ScreenName::MainPage);
    try {
        LoadRateTableInto(ctx.state);
    } catch (const DbError& e) {
        ctx.prompter.message(e.msg, Maintenance::DatabaseErrorTitle, MsgIcon::Critical, MsgButtons::Ok);
        return false;
    }
    return true;
}
