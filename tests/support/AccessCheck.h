#pragma once
// Checks of a screen through Qt's accessibility interface and by keyboard:
// which controls a screen reader could not name, and where Tab and Shift+Tab
// take the focus.

#include <QPalette>
#include <QStringList>

class QWidget;

namespace a11y
{

// The controls of `screen` that a reader meets (those that can take the
// focus, and every box, list, grid, button and picture) whose accessible
// name, as QAccessible::queryAccessibleInterface gives it, is empty; each as
// "objectName (Class)". Hidden controls and the inner parts of lists and
// grids are left out.
QStringList unnamed(QWidget* screen);

// The enabled, visible controls of the active window `screen` at which Tab
// may stop, in no particular order.
QStringList tabStops(QWidget* screen);

// The focus's way through `screen` (the active window) from `start`: the
// object name of each control reached by pressing Tab (Shift+Tab when
// `backwards`), until the focus comes back to `start` or leaves the window,
// at most `limit` steps. `start` is the first entry.
QStringList walk(QWidget* start, bool backwards, int limit = 80);

// The access keys ("&Help": Alt+H) that more than one shown button or menu
// bar title of `screen` claims, each as "H: cmdHelp, Help".
QStringList sharedAccessKeys(QWidget* screen);

// The shown buttons of `screen` that Tab reaches and whose caption has words
// but no access key ("Calendar" with no underlined letter), by name.
QStringList withoutAccessKey(QWidget* screen);

// A control's name for these lists: its object name, or its class name when
// it has none.
QString label(const QWidget* w);

// A dark desktop palette (light text on dark grey, a blue highlight), for
// checking that what the program paints stays legible on it.
QPalette darkPalette();

} // namespace a11y
