#pragma once
// What a screen reader says of the controls: every box, list, grid, button and
// picture has an accessible name (what it is, as the label beside it says)
// and, where the name alone is short, a description.
//
// A screen names its controls as it builds them: a label's buddy takes the
// label's text (nameFromLabels, run for every screen the registry loads), and
// the screen names the rest itself with name(). A text that the program
// changes while the user works (a counter, the pay period shown) is announced
// by announce().

class QString;
class QWidget;

namespace UiAccess
{

// The accessible name of `w` and, when given, its description.
void name(QWidget* w, const QString& name, const QString& description);
void name(QWidget* w, const QString& name);

// Every control of `screen` (a window) that has no accessible name yet takes
// the text of the label whose buddy it is, without its access key mark and its
// closing colon; a button whose text has no words ("|<") takes its tool tip. Controls that
// already have a name keep it.
void nameFromLabels(QWidget* screen);

// The caption text as a reader says it: "&&" as "&", the access key's "&"
// dropped, surrounding blanks and a closing ":" dropped.
QString spoken(const QString& caption);

// Tells assistive technology that the text `w` shows has changed, as a
// description of it (for a label or box whose text is a status).
void announce(QWidget* w, const QString& text);

} // namespace UiAccess
