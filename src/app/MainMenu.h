#pragma once
// What the main menu's buttons and menu items do, screen by screen, apart from
// the widgets: MainMenuScreen forwards each click here. A road whose first screen
// the program does not have (ScreenHost::has) does nothing at all, so that the
// main menu never hides itself with nothing to show in its place.

#include "app/ScreenHost.h"

struct AppState;

namespace MainMenu
{

// Load of the main menu (after its placement is restored).
void Loaded(AppState& s);
// Each time the main menu becomes the active window: the search choice screen
// goes.
void Activated(ScreenHost& screens);

// "Create a New Back Pay Interest Computation Record for an Employee"
void AddRecord(AppState& s, ScreenHost& screens);
// "View or Edit an Existing Record"
void EditView(AppState& s, ScreenHost& screens);
// "Preview or Print a Report for a Record"
void PreviewPrint(AppState& s, ScreenHost& screens);
// "Help " button and Help > Help
void Help(AppState& s, ScreenHost& screens);
// Help > About
void About(ScreenHost& screens);
// "Update Interest Rate": the rate screen modal, then the rate table is read
// again so that the edits count at once. Throws DbError when the table cannot
// be read.
void InterestUpdate(AppState& s, ScreenHost& screens);

} // namespace MainMenu
