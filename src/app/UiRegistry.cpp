// Every screen of the desktop program, by name. A screen that is not listed
// here does not exist for the rest of the program: the main menu's button
// that would open it does nothing. Add one line per screen (see UiScreens.h).

#include "app/UiScreens.h"

#include "app/AppState.h"
#include "app/frmAbout.h"
#include "app/frmHelp.h"
#include "app/frmMainPage.h"
#include "payperiods/frmCalculationBackPay.h"
#include "rates/frmInterestRate.h"
#include "search/frmSearchMain.h"
#include "search/frmSearchbyName.h"
#include "search/frmSearchbySSN.h"
#include "setup/frmGeneralInputData.h"
#include "setup/frmIDINFO.h"
#include "setup/frmOutsideEarnings.h"

void RegisterScreens(UiContext& ctx)
{
    ctx.screens.add(ScreenName::MainPage, [&ctx] { return new frmMainPage(ctx); });
    ctx.screens.add(ScreenName::Help, [&ctx] { return new frmHelp(ctx); });
    ctx.screens.add(ScreenName::About, [] { return new frmAbout; });
    ctx.screens.add(
        ScreenName::InterestRate, [&ctx] { return new frmInterestRate(ctx.state.DatabasePath, &ctx.prompter); });
    ctx.screens.add(ScreenName::IdInfo, [&ctx] { return new frmIDINFO(ctx); });
    ctx.screens.add(ScreenName::GeneralInputData, [&ctx] { return new frmGeneralInputData(ctx); });
    ctx.screens.add(ScreenName::OutsideEarnings, [&ctx] { return new frmOutsideEarnings(ctx); });
    ctx.screens.add(ScreenName::CalculationBackPay, [&ctx] { return new frmCalculationBackPay(ctx); });
    ctx.screens.add(ScreenName::SearchMain, [&ctx] { return new frmSearchMain(ctx); });
    ctx.screens.add(ScreenName::SearchByName, [&ctx] { return new frmSearchbyName(ctx); });
    ctx.screens.add(ScreenName::SearchBySSN, [&ctx] { return new frmSearchbySSN(ctx); });
}
