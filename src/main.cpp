// Quillmark desktop program.
#include "app/AppState.h"
#include "app/CommandLine.h"
#include "app/DataLocations.h"
#include "ui/QtPrompter.h"
#include "ui/UiArt.h"
#include "ui/UiFocusFrame.h"
#include "ui/UiKeyboard.h"
#include "ui/UiScreens.h"
#include "ui/UiStartUp.h"
#include "ui/MainMenuScreen.h"
#include "store/Database.h"
#include "store/SqliteFile.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>
#include <QThread>
#include <exception>

namespace
{

// An error that no handler traps (the database engine's, above all) is
// reported with its own message and ends the program.
class QuillmarkApplication : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (const DbError& e) {
            fail(e.msg);
        } catch (const std::exception& e) {
            fail(QString::fromLocal8Bit(e.what()));
        }
        return false;
    }

private:
    void fail(const QString& text)
    {
        if (m_failed)
            return;
        m_failed = true;
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        QMessageBox::critical(nullptr, QStringLiteral("Quillmark"), text);
        QCoreApplication::exit(1);
    }
    bool m_failed = false;
};

void print(FILE* to, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), to);
}

} // namespace

int main(int argc, char** argv)
{
    // The command line is read before the toolkit starts: --help, --version
    // and a wrong argument answer without a display.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const CommandLine::Desktop options = CommandLine::ParseDesktop(args);
    if (!options.error.isEmpty()) {
        print(stderr, QStringLiteral("quillmark: ") + options.error + QStringLiteral("; see quillmark --help\n"));
        return 2;
    }
    if (options.help) {
        print(stdout, CommandLine::DesktopHelp());
        return 0;
    }
    if (options.version) {
        print(stdout, CommandLine::VersionText(QStringLiteral("quillmark")) + QLatin1Char('\n'));
        return 0;
    }

    QuillmarkApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillmark"));
    QApplication::setApplicationVersion(QStringLiteral(QUILLMARK_VERSION));
    QGuiApplication::setDesktopFileName(CommandLine::DesktopFileName);
    QApplication::setWindowIcon(UiArt::appIcon());
    // Screens come and go while the main menu is hidden; only Exit ends the run.
    QApplication::setQuitOnLastWindowClosed(false);
    // Enter presses the focused button; Alt, Ctrl and Meta never type.
    UiKeys::install();
    // The focus shown on every window from its first moment.
    UiFocus::install();

    AppState state;
    QtPrompter prompter;
    Screens screens;
    UiContext ctx { state, prompter, screens };
    ctx.endProgram = [] { QCoreApplication::exit(0); };
    RegisterScreens(ctx);
    prompter.rateScreenHook = [&screens] { screens.showModal(ScreenName::InterestRate); };
    // A clerk whose action waits for another program's write is told so and
    // may stop waiting. Work behind a progress window (on its own thread)
    // waits up to two minutes without asking.
    SqliteFile::busyNotice() = [&prompter](qint64 waitedMs) {
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            return waitedMs < 120000;
        return prompter.waitingForDatabase(SqliteFile::busyWaitText(waitedMs));
    };

    const DataLocations::Request request { options.db, QCoreApplication::applicationDirPath(),
        DataLocations::UserDataFolder() };
    const bool started = StartUp(ctx, request);
    if (started && options.checkStart) {
        if (auto* menu = qobject_cast<MainMenuScreen*>(screens.widget(ScreenName::MainPage)))
            QTimer::singleShot(0, menu, &MainMenuScreen::exitClicked);
    }
    const int status = started ? app.exec() : 1;
    screens.destroyAll();
    SqliteFile::busyNotice() = nullptr;
    return status;
}
