#pragma once
// The help menu's rules: its six documents, how a document is found and
// opened in the browser, and which screen comes back when the menu closes.
//
// A document is the file of that name in AppDirectory, found whatever the
// letter case of the name on disk (an exact match wins). It is opened by
// starting the program at BrowserPath with the document's full path as its
// one argument, never through a shell. When no browser can be started, the
// program's own viewer shows it (Prompter::showDocument). A missing document,
// and a document neither a browser nor the viewer could show, each have their
// own box; the help menu stays open.

#include "app/ScreenHost.h"

#include <QString>
#include <cstdint>
#include <vector>

struct AppState;
class Prompter;

namespace HelpMenu
{

struct Document {
    QString button; // the button's name on the help menu
    QString caption; // the button's caption
    QString file; // the document's file name in the application folder
};

// The six documents, in the order of their buttons.
const std::vector<Document>& Documents();

// A document opened from its own screen (the group settlement import), which
// the instructions among the six link to.
inline const QString GroupSettlementDocument = QStringLiteral("GroupSettlement.htm");

inline const QString MissingDocumentText
    = QStringLiteral("On line Documentation file does not exist see your system administrator!");
inline const QString MissingDocumentTitle = QStringLiteral("Invalid File Location");
inline const QString BrowserFailedText
    = QStringLiteral("The web browser could not be started.  "
                     "Go to Main Menu and use the Tools / Locate Browser menu item to "
                     "choose the web browser program.");
inline const QString BrowserFailedTitle = QStringLiteral("Invalid Browser Location");

// The full path of `fileName` in `folder`, matched without regard to letter
// case; empty when there is no such file.
QString FindFileIgnoringCase(const QString& folder, const QString& fileName);

// Opens one document (Documents()[i].file) in the browser. Returns true when
// the browser was started; otherwise the matching box has been shown.
bool OpenDocument(const AppState& s, Prompter& prompter, const QString& fileName);

// The screen that HelpCaller names (0 main menu, 1 pay period screen,
// 2 general input data, 3 identification, 4 outside earnings, 5 search by
// name, 6 search by SSN, 7 search choice); empty outside 0..7.
QString ReturnScreen(int16_t helpCaller);

// The help menu has been unloaded (Close Help or its close box): the screen
// that HelpCaller names is shown again, unless a reset is unloading the
// screens or the number names no screen.
void Closed(const AppState& s, ScreenHost& screens);

} // namespace HelpMenu
