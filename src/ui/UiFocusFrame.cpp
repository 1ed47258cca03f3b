#include "ui/UiFocusFrame.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOption>

namespace UiFocus
{

namespace
{

constexpr int FrameWidth = 2;

// A frame of FrameWidth pixels lying just inside `r`.
void drawFrame(QPainter* p, const QRect& r, const QColor& color)
{
    if (r.width() < 2 * FrameWidth || r.height() < 2 * FrameWidth)
        return;
    p->save();
    p->setRenderHint(QPainter::Antialiasing, false);
    p->setPen(Qt::NoPen);
    p->setBrush(color);
    p->drawRect(QRect(r.left(), r.top(), r.width(), FrameWidth));
    p->drawRect(QRect(r.left(), r.bottom() - FrameWidth + 1, r.width(), FrameWidth));
    p->drawRect(QRect(r.left(), r.top() + FrameWidth, FrameWidth, r.height() - 2 * FrameWidth));
    p->drawRect(QRect(r.right() - FrameWidth + 1, r.top() + FrameWidth, FrameWidth, r.height() - 2 * FrameWidth));
    p->restore();
}

bool focused(const QStyleOption* o)
{
    return (o->state & QStyle::State_HasFocus) && (o->state & QStyle::State_Enabled);
}

class FocusFrameStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    void drawPrimitive(PrimitiveElement pe, const QStyleOption* o, QPainter* p, const QWidget* w) const override
    {
        switch (pe) {
        case PE_FrameFocusRect:
            // Every style's focus rectangle (buttons, check boxes, tabs, grid
            // cells), drawn whether or not a key has moved the focus yet.
            drawFrame(p, o->rect, frameColor(o->palette));
            return;
        case PE_PanelButtonCommand:
        case PE_PanelButtonBevel: {
            // The panel's outline marks the default button only; the focus
            // has its frame.
            QStyleOption plain(*o);
            if (const auto* b = qstyleoption_cast<const QStyleOptionButton*>(o)) {
                QStyleOptionButton button(*b);
                button.state &= ~State_HasFocus;
                QProxyStyle::drawPrimitive(pe, &button, p, w);
                return;
            }
            plain.state &= ~State_HasFocus;
            QProxyStyle::drawPrimitive(pe, &plain, p, w);
            return;
        }
        case PE_PanelLineEdit:
            QProxyStyle::drawPrimitive(pe, o, p, w);
            if (focused(o)) {
                const auto* f = qstyleoption_cast<const QStyleOptionFrame*>(o);
                if (!f || f->lineWidth > 0)
                    drawFrame(p, o->rect, frameColor(o->palette));
            }
            return;
        default:
            QProxyStyle::drawPrimitive(pe, o, p, w);
            return;
        }
    }

    void drawControl(ControlElement ce, const QStyleOption* o, QPainter* p, const QWidget* w) const override
    {
        QProxyStyle::drawControl(ce, o, p, w);
        // A push button: inside its outline (some styles draw no focus
        // rectangle on buttons at all).
        if (ce == CE_PushButton && focused(o)) {
            drawFrame(p, o->rect.adjusted(3, 3, -3, -3), frameColor(o->palette));
            return;
        }
        // The frame of a notes box or a grid.
        if (ce == CE_ShapedFrame && focused(o) && qobject_cast<const QAbstractScrollArea*>(w)
            && w->focusPolicy() != Qt::NoFocus)
            drawFrame(p, o->rect, frameColor(o->palette));
    }

    void drawComplexControl(
        ComplexControl cc, const QStyleOptionComplex* o, QPainter* p, const QWidget* w) const override
    {
        QProxyStyle::drawComplexControl(cc, o, p, w);
        if (cc == CC_ComboBox && focused(o))
            drawFrame(p, o->rect, frameColor(o->palette));
    }
};

} // namespace

QColor frameColor(const QPalette& palette)
{
    return palette.color(QPalette::Active, QPalette::Highlight);
}

void install()
{
    static QPointer<QStyle> style;
    if (!qApp || style)
        return;
    // Over the style the program would have had (the desktop's, or one
    // named with -style).
    style = new FocusFrameStyle(QApplication::style()->name());
    QApplication::setStyle(style);
}

} // namespace UiFocus
