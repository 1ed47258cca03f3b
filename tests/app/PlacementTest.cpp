// Window placement (CForm) through the settings store.

#include "AppTestSupport.h"

#include "ui/UiCForm.h"
#include "app/WindowPlacement.h"
#include "ui/AboutBox.h"
#include "common/WriteError.h"
#include "support/FullDisk.h"

#include <QGuiApplication>
#include <QScreen>

namespace
{

QRect display()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// A fixed-border screen of a known size.
std::unique_ptr<QWidget> fixedScreen(const QString& name, QSize size = QSize(300, 200))
{
    auto w = std::make_unique<QWidget>();
    w->setObjectName(name);
    w->setFixedSize(size);
    return w;
}

QString setting(const QString& group, const QString& key)
{
    return QSettings(QStringLiteral("Quillmark"), QStringLiteral("Quillmark"))
        .value(group + QLatin1Char('/') + key)
        .toString();
}

} // namespace

TEST_F(ShellTest, FirstRunCentresTheScreen)
{
    auto w = fixedScreen(QStringLiteral("frmIDINFO"));
    CForm form;
    form.Create(w.get(), QStringLiteral("Quillmark"));
    form.SetWindowPlacement();
    const QRect d = display();
    EXPECT_EQ(w->pos(), QPoint(d.x() + (d.width() - 300) / 2, d.y() + (d.height() - 200) / 2));
    EXPECT_EQ(w->size(), QSize(300, 200));
    EXPECT_EQ(w->windowState(), Qt::WindowNoState);
}

TEST_F(ShellTest, PlacementRoundTripsPerScreen)
{
    auto a = fixedScreen(QStringLiteral("frmHelp"));
    auto b = fixedScreen(QStringLiteral("frmSearchMain"), QSize(250, 150));
    CForm fa, fb;
    fa.Create(a.get(), QStringLiteral("Quillmark"));
    fb.Create(b.get(), QStringLiteral("Quillmark"));
    a->move(37, 55);
    b->move(120, 14);
    fa.SaveWindowPlacement();
    fb.SaveWindowPlacement();
    EXPECT_EQ(setting(QStringLiteral("frmHelp"), QStringLiteral("left")), QStringLiteral("37"));
    EXPECT_EQ(setting(QStringLiteral("frmHelp"), QStringLiteral("top")), QStringLiteral("55"));
    EXPECT_EQ(setting(QStringLiteral("frmHelp"), QStringLiteral("width")), QStringLiteral("300"));
    EXPECT_EQ(setting(QStringLiteral("frmHelp"), QStringLiteral("height")), QStringLiteral("200"));
    EXPECT_EQ(setting(QStringLiteral("frmHelp"), QStringLiteral("WindowState")), QStringLiteral("0"));

    // Reopened, each where it was; a fixed size wins over a stored one.
    QSettings(QStringLiteral("Quillmark"), QStringLiteral("Quillmark")).setValue(QStringLiteral("frmHelp/width"), 999);
    auto a2 = fixedScreen(QStringLiteral("frmHelp"));
    auto b2 = fixedScreen(QStringLiteral("frmSearchMain"), QSize(250, 150));
    CForm::SetWindowPlacementA(a2.get(), QStringLiteral("Quillmark"));
    CForm::SetWindowPlacementA(b2.get(), QStringLiteral("Quillmark"));
    EXPECT_EQ(a2->pos(), QPoint(37, 55));
    EXPECT_EQ(a2->size(), QSize(300, 200));
    EXPECT_EQ(b2->pos(), QPoint(120, 14));
}

TEST_F(ShellTest, ASizableScreenGetsItsSizeBackAndJunkCountsAsMissing)
{
    QSettings s(QStringLiteral("Quillmark"), QStringLiteral("Quillmark"));
    s.setValue(QStringLiteral("frmDataGrid/left"), QStringLiteral("12"));
    s.setValue(QStringLiteral("frmDataGrid/top"), QStringLiteral("n/a"));
    s.setValue(QStringLiteral("frmDataGrid/width"), QStringLiteral("420"));
    s.setValue(QStringLiteral("frmDataGrid/height"), QStringLiteral("310"));
    s.sync();
    QWidget grid;
    grid.setObjectName(QStringLiteral("frmDataGrid"));
    grid.resize(200, 100);
    CForm::SetWindowPlacementA(&grid, QStringLiteral("Quillmark"));
    EXPECT_EQ(grid.size(), QSize(420, 310));
    EXPECT_EQ(grid.x(), 12);
    EXPECT_EQ(grid.y(), display().y() + (display().height() - 310) / 2);
}

TEST_F(ShellTest, AMinimisedScreenStoresOnlyItsState)
{
    auto w = fixedScreen(QStringLiteral("frmCalendar"));
    w->move(10, 20);
    CForm::SaveWindowPlacementA(w.get(), QStringLiteral("Quillmark"));
    w->move(200, 220);
    w->setWindowState(Qt::WindowMinimized);
    CForm::SaveWindowPlacementA(w.get(), QStringLiteral("Quillmark"));
    EXPECT_EQ(setting(QStringLiteral("frmCalendar"), QStringLiteral("left")), QStringLiteral("10"));
    EXPECT_EQ(setting(QStringLiteral("frmCalendar"), QStringLiteral("WindowState")), QStringLiteral("1"));
}

TEST_F(ShellTest, TheAboutBoxIsAlwaysCentred)
{
    QSettings s(QStringLiteral("Quillmark"), QStringLiteral("Quillmark"));
    s.setValue(QStringLiteral("frmAbout/left"), QStringLiteral("3"));
    s.setValue(QStringLiteral("frmAbout/top"), QStringLiteral("4"));
    s.sync();
    AboutBox about;
    EXPECT_EQ(about.pos(), CentredPosition(display(), about.size()));
    EXPECT_NE(about.pos(), QPoint(3, 4));
}

TEST_F(ShellTest, APlacementThatCannotBeSavedNamesTheSettingsFile)
{
    FullDisk disk;
    SKIP_WITHOUT_FULL_DISK(disk);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, disk.folder());
    WindowPlacement p;
    p.left = 10;
    p.top = 20;
    try {
        WriteWindowPlacement(QStringLiteral("Quillmark"), QStringLiteral("frmIDINFO"), p);
        ADD_FAILURE() << "no error on a full disk";
    } catch (const WriteError& e) {
        EXPECT_EQ(e.path, disk.folder() + QStringLiteral("/Quillmark/Quillmark.conf"));
    }
    EXPECT_FALSE(QFileInfo(disk.folder() + QStringLiteral("/Quillmark/Quillmark.conf")).size() > 0);
}

TEST(WindowPlacementTest, APlaceOffTheDisplaysComesBackWhollyOnOne)
{
    const QRect left(0, 0, 1024, 768), right(1024, 0, 1280, 1024);
    struct Case {
        const char* what;
        QRect window;
        QList<QRect> screens;
        QRect expected;
    };
    const Case cases[] = {
        { "wholly on the display", QRect(10, 20, 300, 200), { left }, QRect(10, 20, 300, 200) },
        { "wholly on the second display", QRect(1100, 900, 300, 100), { left, right }, QRect(1100, 900, 300, 100) },
        // Saved on 1920x1200, opened on 1024x768: a 55-pixel corner showed.
        { "saved on a larger display", QRect(969, 713, 600, 400), { left }, QRect(424, 368, 600, 400) },
        { "above and left of the display", QRect(-500, -300, 200, 100), { left }, QRect(0, 0, 200, 100) },
        { "larger than the display", QRect(50, 50, 1144, 1098), { left }, QRect(0, 0, 1024, 768) },
        { "on a display since unplugged", QRect(3000, 100, 300, 200), { left }, QRect(724, 100, 300, 200) },
        { "across two displays: the one showing most", QRect(900, 100, 400, 200), { left, right },
            QRect(1024, 100, 400, 200) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FitOnScreens(c.window, c.screens), c.expected);
    }
}

TEST_F(ShellTest, AScreenRestoredFromALargerDisplayLiesWhollyOnThisOne)
{
    QSettings s(QStringLiteral("Quillmark"), QStringLiteral("Quillmark"));
    s.setValue(QStringLiteral("frmHelp/left"), QString::number(display().right() - 55));
    s.setValue(QStringLiteral("frmHelp/top"), QString::number(display().bottom() - 55));
    s.setValue(QStringLiteral("frmSearchMain/left"), QStringLiteral("-4000"));
    s.setValue(QStringLiteral("frmSearchMain/top"), QStringLiteral("12"));
    s.sync();
    for (const char* name : { "frmHelp", "frmSearchMain" }) {
        SCOPED_TRACE(name);
        auto w = fixedScreen(QLatin1String(name));
        CForm::SetWindowPlacementA(w.get(), QStringLiteral("Quillmark"));
        EXPECT_TRUE(display().contains(w->geometry())) << w->x() << "," << w->y();
    }
}
