#pragma once
// The keyboard rules that every window of the program follows, whatever
// screen it belongs to (the screens, the message boxes, the previews):
//
//  - Enter (Return or the keypad's Enter) on a focused push button or tool
//    button presses it, as Space does. A held key presses it once.
//  - A key pressed with Alt, Ctrl or Meta never types its character into an
//    entry box, a list or a grid: an access key that no control owns at the
//    moment (Save's, say, after a recalculation has taken it away) does
//    nothing. Ctrl's own editing keys (copy, paste, undo, ...) still work.
//
// and, on a screen that names one, its default button: Enter that no
// control of the screen takes for itself (in an entry box, on a check box, on
// a closed list) presses it; and its way back: Escape that no control takes
// for itself (an open list, a completer's offers) presses the screen's Back
// or Close button. Escape never stores anything: a screen names a button
// that stores nothing, or asks before it does.

#include <functional>
#include <initializer_list>

class QAbstractButton;
class QPushButton;
class QWidget;

namespace UiKeys
{

// Installs the rules on the application, once; later calls do nothing.
void install();

// `button` becomes the default button of `screen` (a plain window; a QDialog
// has its own): it is drawn as the default, and Enter on the screen presses
// it while it is visible and enabled.
void setDefaultButton(QWidget* screen, QPushButton* button);
// The same for a screen whose default button depends on its state: `pick`
// names it at the moment Enter is pressed (nullptr: none).
void setDefaultButton(QWidget* screen, std::function<QPushButton*()> pick);

// `button` is what Escape presses on `screen` while it is visible and
// enabled (Back, Close). `pick` names it at the moment Escape is pressed
// (nullptr: Escape does nothing there).
void setEscapeButton(QWidget* screen, QAbstractButton* button);
void setEscapeButton(QWidget* screen, std::function<QAbstractButton*()> pick);
// Escape on `screen` runs `act` (a screen whose way back is no one button).
void setEscapeAction(QWidget* screen, std::function<void()> act);

// The tab order of a screen: each control after the one before it.
void setTabOrder(std::initializer_list<QWidget*> order);

} // namespace UiKeys
