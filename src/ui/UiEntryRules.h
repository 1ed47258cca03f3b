#pragma once
// Small behaviours shared by the record screens' entry fields, as event
// filters, and the handling of a database failure at a screen's handler.

#include <QPointer>
#include <QString>
#include <functional>

class DbError;
class Prompter;
class QLineEdit;
class QWidget;

namespace UiEntry
{

// A typed character of code 32 or more that is not a digit "0" to "9" is
// refused with a beep; control characters (Backspace, Ctrl with a key, ...)
// pass.
void digitsOnly(QWidget* field, Prompter& p);

// The whole text is selected when the field gets the focus, whatever brought
// the focus (Tab, a click, setFocus).
void selectAllOnFocus(QLineEdit* field);

// Whenever `from` gets the focus, the focus moves on to `to`; when Shift+Tab
// brought it, the focus goes on backwards instead, to the control before
// `from` in the tab order.
void redirectFocus(QWidget* from, QWidget* to);

// A date typed in any way the program reads dates ("3/5/25", "3/5/2025") is
// shown MM/DD/YYYY ("03/05/2025") once the field is left or Enter is
// pressed in it; a text that is no date stays as typed. Connected before the
// field's own editingFinished handlers, they see the date so shown.
void showDatesMasked(QLineEdit* field);

// A key that changes the field's text (a character, Backspace, Delete, paste,
// cut, undo) calls `f` as the text changes. Keys that change nothing (Tab,
// the arrows, Enter, an access key with Alt) do not.
void onKeyTyped(QLineEdit* field, std::function<void()> f);

// The box that reports a database failure: its own text, titled
// "Database Error", critical icon, OK.
void showDbError(Prompter& p, const DbError& e);

// For the length of an action: the screen disabled and the busy pointer. The
// focus comes back where it was.
class BusyScreen
{
public:
    BusyScreen(QWidget* screen, Prompter& p);
    ~BusyScreen();
    BusyScreen(const BusyScreen&) = delete;
    BusyScreen& operator=(const BusyScreen&) = delete;

private:
    QPointer<QWidget> m_screen;
    QPointer<QWidget> m_focus;
    Prompter& m_prompter;
    bool m_wasEnabled = true;
};

} // namespace UiEntry
