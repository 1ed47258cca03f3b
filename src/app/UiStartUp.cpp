#include "app/UiStartUp.h"

#include "app/AppState.h"
#include "app/Backups.h"
#include "app/Clock.h"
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
    Backups::DailyAtStartUp(ctx.state.DatabasePath, Clock::today(), ctx.prompter);
    return true;
}
