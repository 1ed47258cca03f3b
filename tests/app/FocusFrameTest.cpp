// The focus frame: drawn on the control that has the focus as soon as its
// window shows (no key pressed yet), on light and dark palettes, and never on
// the default button for being the default.

#include "support/AccessCheck.h"
#include "ui/UiFocusFrame.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace
{

// How many pixels of `w`, as it paints now, have the focus frame's colour.
int framePixels(QWidget* w)
{
    const QRgb frame = UiFocus::frameColor(w->palette()).rgb();
    const QImage img = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += (img.pixel(x, y) | 0xff000000) == (frame | 0xff000000);
    return n;
}


struct Control {
    const char* what;
    std::function<QWidget*(QWidget* parent)> make;
};

} // namespace

TEST(FocusFrameTest, TheFocusedControlIsFramedFromTheStartAndTheDefaultButtonIsNot)
{
    const Control controls[] = {
        { "button", [](QWidget* p) { return new QPushButton(QStringLiteral("&History"), p); } },
        { "check box (Leap Year)", [](QWidget* p) { return new QCheckBox(QStringLiteral("Leap Year"), p); } },
        { "entry box", [](QWidget* p) { return new QLineEdit(QStringLiteral("1,000.00"), p); } },
        { "notes box (Special Notes)",
            [](QWidget* p) {
                auto* e = new QPlainTextEdit(QStringLiteral("noted"), p);
                e->setTabChangesFocus(true);
                e->setFixedHeight(80);
                return e;
            } },
        { "drop-down list",
            [](QWidget* p) {
                auto* c = new QComboBox(p);
                c->addItems({ QStringLiteral("A"), QStringLiteral("B") });
                return c;
            } },
        { "grid",
            [](QWidget* p) {
                auto* v = new QTableView(p);
                auto* m = new QStandardItemModel(3, 3, v);
                v->setModel(m);
                v->setSelectionMode(QAbstractItemView::NoSelection);
                v->setCurrentIndex(m->index(0, 0));
                v->setFixedSize(240, 120);
                return v;
            } },
    };
    const struct {
        const char* name;
        bool dark;
    } palettes[] = { { "light palette", false }, { "dark palette", true } };
    for (const auto& pal : palettes) {
        for (const Control& c : controls) {
            SCOPED_TRACE(std::string(pal.name) + ", " + c.what);
            QWidget window;
            if (pal.dark)
                window.setPalette(a11y::darkPalette());
            auto* layout = new QHBoxLayout(&window);
            auto* defaultButton = new QPushButton(QStringLiteral("&OK"), &window);
            defaultButton->setDefault(true);
            auto* other = new QLineEdit(&window);
            other->setFrame(false);
            QWidget* control = c.make(&window);
            layout->addWidget(defaultButton);
            layout->addWidget(other);
            layout->addWidget(control);
            control->setFocus(Qt::OtherFocusReason);
            window.show();
            window.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
            ASSERT_TRUE(control->hasFocus());
            EXPECT_EQ(UiFocus::frameColor(control->palette()),
                pal.dark ? QColor(0x3d, 0xae, 0xe9) : QApplication::palette().color(QPalette::Highlight));

            // No key has been pressed in the window: the frame is there.
            const int withFocus = framePixels(control);
            other->setFocus(Qt::OtherFocusReason);
            const int without = framePixels(control);
            // A frame two pixels wide round (or inside) the control.
            const int ring = control->width() + control->height();
            EXPECT_GE(withFocus - without, ring) << withFocus << " with the focus, " << without << " without";
            // The default button, not focused, has no focus frame's colour.
            EXPECT_LT(framePixels(defaultButton), 8);
        }
    }
}
