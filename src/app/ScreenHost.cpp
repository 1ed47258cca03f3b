#include "app/ScreenHost.h"

#include "app/AppState.h"

const QStringList& WorkScreenUnloadOrder()
{
    static const QStringList order {
        ScreenName::SearchMain,
        ScreenName::CalculationBackPay,
        ScreenName::Calendar,
        ScreenName::Help,
        ScreenName::IdInfo,
        ScreenName::GeneralInputData,
        ScreenName::SearchByName,
        ScreenName::SearchBySSN,
        ScreenName::OutsideEarnings,
    };
    return order;
}

void ResetAppState(AppState& s, ScreenHost& screens)
{
    ResetAppState(s, [&screens] {
        for (const QString& name : WorkScreenUnloadOrder())
            if (screens.isLoaded(name))
                screens.unload(name);
    });
}
