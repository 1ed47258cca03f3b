#pragma once
// The screens seen from the logic: shown, hidden and unloaded by name, without
// any widget in sight. The desktop program's screen registry (UiScreens.h)
// implements it; tests use a recording fake. The shell's rules that move
// between screens (main menu roads, help return, the end of a piece of work)
// are written against this interface, so they run the same everywhere.

#include <QString>
#include <QStringList>

struct AppState;

// Screen names: the settings section of each screen and its registry key.
namespace ScreenName
{
inline const QString MainPage = QStringLiteral("frmMainPage");
inline const QString Help = QStringLiteral("frmHelp");
inline const QString About = QStringLiteral("frmAbout");
inline const QString Calendar = QStringLiteral("frmCalendar");
inline const QString IdInfo = QStringLiteral("frmIDINFO");
inline const QString GeneralInputData = QStringLiteral("frmGeneralInputData");
inline const QString OutsideEarnings = QStringLiteral("frmOutsideEarnings");
inline const QString CalculationBackPay = QStringLiteral("frmCalculationBackPay");
inline const QString SearchMain = QStringLiteral("frmSearchMain");
inline const QString SearchByName = QStringLiteral("frmSearchbyName");
inline const QString SearchBySSN = QStringLiteral("frmSearchbySSN");
inline const QString InterestRate = QStringLiteral("frmInterestRate");
inline const QString DataGrid = QStringLiteral("frmDataGrid");
} // namespace ScreenName

class ScreenHost
{
public:
    virtual ~ScreenHost() = default;
    // A screen of this name exists in this program (it can be shown).
    virtual bool has(const QString& name) const = 0;
    // The screen is loaded: created and not yet unloaded (visible or hidden).
    virtual bool isLoaded(const QString& name) const = 0;
    // Shows the screen, not modal, loading it first when needed. Nothing
    // happens for a name the program does not have.
    virtual void show(const QString& name) = 0;
    // Shows the screen modal; returns when it has closed.
    virtual void showModal(const QString& name) = 0;
    // Hides a loaded screen; it keeps its entries.
    virtual void hide(const QString& name) = 0;
    // Unloads a loaded screen: its own unload handling runs (placement saved,
    // and so on), then it is destroyed with its state.
    virtual void unload(const QString& name) = 0;
};

// The nine work screens, in the order in which the end of a piece of work
// unloads them. The main menu, the rate screens and the About box are not
// among them.
const QStringList& WorkScreenUnloadOrder();

// Ends a piece of work: ResetInProgress is set, every loaded work screen is
// unloaded in WorkScreenUnloadOrder, the work variables are cleared and
// ResetInProgress is cleared again. The caller shows the main menu itself
// when the program goes on.
void ResetAppState(AppState& s, ScreenHost& screens);
