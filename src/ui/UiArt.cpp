/*
 * Draws the seal and the page backdrop, and colours headings and pages. paintSeal is the one
 * routine that draws the seal: seal() renders it into a transparent pixmap, appIcon() gathers
 * several of those, and paintBackdrop() uses it faintly as a watermark. Its measures are fractions
 * of the radius, so the proportions hold at any size. heading() and parchmentPage() paint nothing
 * themselves but set palettes that Qt draws with.
 */
#include "ui/UiArt.h"

#include <QLabel>

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

namespace UiArt
{

namespace
{

QColor withAlpha(QColor c, qreal a)
{
    // Multiplied, not replaced, so a colour that is already translucent keeps its share.
    c.setAlphaF(c.alphaF() * a);
    return c;
}

// A feather leaning to the upper right, in a unit box (0..1), nib at the lower
// left.
QPainterPath featherPath()
{
    QPainterPath path;
    path.moveTo(0.18, 0.86); // nib
    path.cubicTo(0.30, 0.62, 0.46, 0.34, 0.86, 0.12); // right-hand vane up to the tip
    path.cubicTo(0.80, 0.30, 0.68, 0.52, 0.30, 0.74); // back down the lower vane
    path.closeSubpath();
    QPainterPath upper;
    upper.moveTo(0.22, 0.80);
    upper.cubicTo(0.26, 0.52, 0.50, 0.24, 0.86, 0.12); // upper vane
    upper.cubicTo(0.60, 0.34, 0.42, 0.56, 0.22, 0.80);
    upper.closeSubpath();
    // United into one outline, so the pen does not stroke the edges where the two vanes overlap.
    return path.united(upper);
}

} // namespace

void paintSeal(QPainter& p, const QRectF& r, qreal alpha)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    const QPointF c = r.center();
    // The radius comes from the width alone, hence the need for a square.
    const qreal R = r.width() / 2.0;

    // Disc.
    QRadialGradient disc(c - QPointF(R * 0.25, R * 0.3), R * 1.3);
    disc.setColorAt(0.0, withAlpha(Navy.lighter(135), alpha));
    disc.setColorAt(1.0, withAlpha(NavyDeep, alpha));
    p.setPen(Qt::NoPen);
    p.setBrush(disc);
    p.drawEllipse(c, R, R);

    // Gold rings.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(withAlpha(Gold, alpha), R * 0.07));
    p.drawEllipse(c, R * 0.90, R * 0.90);
    p.setPen(QPen(withAlpha(Gold, alpha), R * 0.02));
    p.drawEllipse(c, R * 0.74, R * 0.74);

    // Thirteen beads between the rings.
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(Gold.lighter(115), alpha));
    for (int i = 0; i < 13; ++i) {
        // Starts at the top, as y grows downwards, and goes clockwise in steps of about 27.7
        // degrees.
        const qreal a = -M_PI / 2 + i * 2 * M_PI / 13;
        // Beads reach from 0.79 R to 0.85 R, clear of the inner ring (edge at 0.75 R) and the
        // outer one (from 0.865 R).
        const QPointF at(c.x() + std::cos(a) * R * 0.82, c.y() + std::sin(a) * R * 0.82);
        p.drawEllipse(at, R * 0.03, R * 0.03);
    }

    // The quill, in a box inside the inner ring.
    const qreal s = R * 1.05;
    const QRectF box(c.x() - s / 2, c.y() - s / 2 - R * 0.04, s, s);
    QTransform t;
    // Qt applies the later scale to a point first, so (0.5, 0.5) lands in the middle of the box.
    // Mapping the path instead of transforming the painter keeps pen widths in units of R.
    t.translate(box.x(), box.y());
    t.scale(box.width(), box.height());
    const QPainterPath feather = t.map(featherPath());
    QLinearGradient vane(box.bottomLeft(), box.topRight());
    vane.setColorAt(0.0, withAlpha(QColor(0xff, 0xfb, 0xf0), alpha));
    vane.setColorAt(1.0, withAlpha(QColor(0xe8, 0xdc, 0xbc), alpha));
    p.setBrush(vane);
    p.setPen(QPen(withAlpha(Gold.darker(130), alpha), R * 0.015));
    p.drawPath(feather);

    // Shaft and nib.
    p.setPen(QPen(withAlpha(Gold.darker(150), alpha), R * 0.025, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(t.map(QPointF(0.16, 0.90)), t.map(QPointF(0.84, 0.14)));

    // The ledger line the quill writes on.
    p.setPen(QPen(withAlpha(Gold, alpha), R * 0.03, Qt::SolidLine, Qt::RoundCap));
    const qreal y = c.y() + R * 0.50;
    p.drawLine(QPointF(c.x() - R * 0.42, y), QPointF(c.x() + R * 0.42, y));
    p.restore();
}

QPixmap seal(int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    // The one pixel margin keeps the smoothed rim of the disc from being cut off.
    paintSeal(p, QRectF(1, 1, size - 2, size - 2));
    return pm;
}

QIcon appIcon()
{
    QIcon icon;
    for (int s : { 16, 24, 32, 48, 64, 128 })
        icon.addPixmap(seal(s));
    return icon;
}

void paintBackdrop(QPainter& p, const QRect& r, int bandHeight, bool watermark)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);

    QLinearGradient page(r.topLeft(), r.bottomLeft());
    page.setColorAt(0.0, Ivory);
    page.setColorAt(1.0, Parchment);
    p.fillRect(r, page);

    if (watermark) {
        const int s = qMin(r.width(), r.height()) * 3 / 5;
        // Only 78% of the seal's side fits before the right and bottom edges; the rest is cut off.
        // On 800 by 600, s is 360 and about 79 pixels fall outside.
        paintSeal(p, QRectF(r.right() - s * 0.78, r.bottom() - s * 0.78, s, s), 0.07);
    }

    if (bandHeight > 0) {
        const QRect band(r.left(), r.top(), r.width(), bandHeight);
        QLinearGradient g(band.topLeft(), band.bottomLeft());
        g.setColorAt(0.0, Navy);
        g.setColorAt(1.0, NavyDeep);
        p.fillRect(band, g);
        p.fillRect(QRect(r.left(), band.bottom() + 1, r.width(), 3), Gold);
        p.fillRect(QRect(r.left(), band.bottom() + 4, r.width(), 1), Gold.darker(140));
    }
    p.restore();
}

QLabel* heading(const QString& text, const QString& objectName, qreal scale, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    QFont f = label->font();
    f.setPointSizeF(f.pointSizeF() * scale);
    f.setBold(true);
    label->setFont(f);
    QPalette pal = label->palette();
    // The window colour is read once, here, so the parent's palette must be set before the heading
    // is made.
    pal.setColor(QPalette::WindowText, headingColor(pal.color(QPalette::Window)));
    label->setPalette(pal);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QColor headingColor(const QColor& window)
{
    // Lightness runs from 0 to 255: Parchment, at about 216, gets navy text.
    return window.lightness() >= 128 ? Navy : QColor(0xa9, 0xc8, 0xee);
}

void parchmentPage(QWidget* page)
{
    QPalette pal = page->palette();
    for (QPalette::ColorGroup g : { QPalette::Active, QPalette::Inactive }) {
        pal.setColor(g, QPalette::Window, Parchment);
        pal.setColor(g, QPalette::WindowText, QColor(0x22, 0x22, 0x22));
    }
    pal.setColor(QPalette::Disabled, QPalette::Window, Parchment);
    // A greyer text keeps disabled labels distinguishable from enabled ones on the same parchment.
    pal.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x77, 0x77, 0x77));
    page->setPalette(pal);
}

} // namespace UiArt
