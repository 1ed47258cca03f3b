/*
 * Hands the shared search screen its by-SSN kind, names, captions and help number, adding no
 * behaviour itself.
 */
#include "ui/SsnSearchScreen.h"

#include "app/ScreenHost.h"

SsnSearchScreen::SsnSearchScreen(UiContext& ctx)
    : SearchScreen(ctx, RecordSearch::Kind::BySSN,
        { ScreenName::SearchBySSN, QStringLiteral("Search by Social Security Number"), QStringLiteral("cmdSearchbySSN"),
            QStringLiteral("cmdBacktoMain"), QStringLiteral("&Back to Main Page"), 6 })
{
}
