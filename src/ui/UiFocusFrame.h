#pragma once
// Where the keyboard focus is, on every window of the program, from the
// moment the window opens (not only once Tab has been pressed): the control
// that has the focus carries a frame two pixels wide in the palette's
// highlight colour, inside its border (buttons, check boxes, tabs, the cells
// of a grid) or over it (entry boxes, lists, the notes box, grids).
//
// The default button keeps its own mark, the outline of the style; the
// focus frame is drawn only where the focus is, so a focused button and the
// default button never look alike. The colours come from the palette, so a
// dark palette gets a frame of its own highlight colour.

class QColor;
class QPalette;

namespace UiFocus
{

// Installs the focus frame on the application's style, once; call it after
// the application object exists and before the first window is made.
void install();

// The colour of the focus frame under `palette`.
QColor frameColor(const QPalette& palette);

} // namespace UiFocus
