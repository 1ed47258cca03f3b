#pragma once
// The program's own pictures, drawn with QPainter: the Quillmark seal (a quill
// over a ledger line inside a gold ring) and the backdrop of the main menu and
// the About box.

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QRect>

class QLabel;
class QPainter;
class QString;
class QWidget;

namespace UiArt
{

inline const QColor Navy { 0x1f, 0x3a, 0x5f };
inline const QColor NavyDeep { 0x14, 0x27, 0x42 };
inline const QColor Gold { 0xc9, 0xa2, 0x4a };
inline const QColor Ivory { 0xf8, 0xf4, 0xe9 };
inline const QColor Parchment { 0xe9, 0xe0, 0xc8 };

// The seal drawn into `r` (a square); `alpha` 1 is opaque.
void paintSeal(QPainter& p, const QRectF& r, qreal alpha = 1.0);
// The seal as a picture of `size` pixels, for logos and the window icon.
QPixmap seal(int size);
QIcon appIcon();

// A navy band of `bandHeight` pixels at the top with a gold rule under it,
// parchment below, and a faint seal watermark in the lower right corner.
void paintBackdrop(QPainter& p, const QRect& r, int bandHeight, bool watermark = true);

// A screen's heading label: bold, centred, `scale` times the normal type
// size; navy on a light window, a light blue on a dark one (the window colour
// of the parent's palette), so that it reads on any desktop.
QLabel* heading(const QString& text, const QString& objectName, qreal scale, QWidget* parent);
// The heading colour for a window of colour `window`.
QColor headingColor(const QColor& window);

// A page painted with the parchment backdrop: its window colour is the
// parchment and its text (labels, group titles) dark, whatever the desktop's
// palette, so that text on the backdrop reads on a dark desktop too. Buttons
// and boxes keep the palette's own colours.
void parchmentPage(QWidget* page);

} // namespace UiArt
