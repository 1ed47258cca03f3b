// Every screen of the desktop program, by name. A screen that is not listed
// here does not exist for the rest of the program: the main menu's button
// that would open it does nothing. Add one line per screen (see UiScreens.h).

#include "ui/UiScreens.h"

#include "app/AppState.h"
#include "ui/AboutBox.h"
#include "ui/HelpMenuScreen.h"
#include "ui/MainMenuScreen.h"
#include "ui/PayPeriodScreen.h"
#include "ui/InterestRateScreen.h"
#include "ui/SearchChoiceScreen.h"
#include "ui/NameSearchScreen.h"
#include "ui/SsnSearchScreen.h"
#include "ui/GeneralInputScreen.h"
#include "ui/IdentificationScreen.h"
#include "ui/OutsideEarningsScreen.h"

void RegisterScreens(UiContext& ctx)
{
    ctx.screens.add(ScreenName::MainPage, [&ctx] { return new MainMenuScreen(ctx); });
    ctx.screens.add(ScreenName::Help, [&ctx] { return new HelpMenuScreen(ctx); });
    ctx.screens.add(ScreenName::About, [] { return new AboutBox; });
    ctx.screens.add(
        ScreenName::InterestRate, [&ctx] { return new InterestRateScreen(ctx.state.DatabasePath, &ctx.prompter); });
    ctx.screens.add(ScreenName::IdInfo, [&ctx] { return new IdentificationScreen(ctx); });
    ctx.screens.add(ScreenName::GeneralInputData, [&ctx] { return new GeneralInputScreen(ctx); });
    ctx.screens.add(ScreenName::OutsideEarnings, [&ctx] { return new OutsideEarningsScreen(ctx); });
    ctx.screens.add(ScreenName::CalculationBackPay, [&ctx] { return new PayPeriodScreen(ctx); });
    ctx.screens.add(ScreenName::SearchMain, [&ctx] { return new SearchChoiceScreen(ctx); });
    ctx.screens.add(ScreenName::SearchByName, [&ctx] { return new NameSearchScreen(ctx); });
    ctx.screens.add(ScreenName::SearchBySSN, [&ctx] { return new SsnSearchScreen(ctx); });
}
