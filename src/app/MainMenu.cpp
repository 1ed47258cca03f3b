#include "app/MainMenu.h"

#include "app/AppState.h"

namespace MainMenu
{

void Loaded(AppState& s)
{
    s.PayScreenOpened = false;
    s.CurrentPayPeriod = 0;
    s.PrintMode = false;
}

void Activated(ScreenHost& screens)
{
    if (screens.isLoaded(ScreenName::SearchMain))
        screens.unload(ScreenName::SearchMain);
}

void AddRecord(AppState& s, ScreenHost& screens)
{
    if (!screens.has(ScreenName::IdInfo))
        return;
    screens.hide(ScreenName::MainPage);
    screens.show(ScreenName::IdInfo);
    s.NewRecordMode = true;
    s.PayScreenInitialised = false;
}

void EditView(AppState& s, ScreenHost& screens)
{
    if (!screens.has(ScreenName::SearchMain))
        return;
    s.PrintMode = false;
    screens.hide(ScreenName::MainPage);
    s.NewRecordMode = false;
    screens.show(ScreenName::SearchMain);
}

void PreviewPrint(AppState& s, ScreenHost& screens)
{
    if (!screens.has(ScreenName::SearchMain))
        return;
    s.PrintMode = true;
    screens.show(ScreenName::SearchMain);
    screens.hide(ScreenName::MainPage);
    s.NewRecordMode = false;
}

void Help(AppState& s, ScreenHost& screens)
{
    if (!screens.has(ScreenName::Help))
        return;
    screens.hide(ScreenName::MainPage);
    s.HelpCaller = 0;
    screens.show(ScreenName::Help);
}

void About(ScreenHost& screens)
{
    screens.show(ScreenName::About);
}

void InterestUpdate(AppState& s, ScreenHost& screens)
{
    if (!screens.has(ScreenName::InterestRate))
        return;
    screens.showModal(ScreenName::InterestRate);
    LoadRateTableInto(s);
}

} // namespace MainMenu
