/*
 * Sets up the shared SearchScreen for a search by name; this class adds no behaviour of its own.
 */
#include "ui/NameSearchScreen.h"

#include "app/ScreenHost.h"

NameSearchScreen::NameSearchScreen(UiContext& ctx)
    : SearchScreen(ctx, RecordSearch::Kind::ByName,
        { ScreenName::SearchByName, QStringLiteral("Search By Name"), QStringLiteral("cmdSearchbyName"),
            QStringLiteral("cmdSBYBack"), QStringLiteral("&Back to Main Menu"), 5 })
{
}
