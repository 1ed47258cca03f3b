// Quillmark desktop program.
#include "app/AppState.h"
#include "app/QtPrompter.h"
#include "app/UiArt.h"
#include "app/UiScreens.h"
#include "app/UiStartUp.h"
#include "store/Database.h"
#include "store/SqliteFile.h"

#include <QApplication>
#include <QMessageBox>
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

} // namespace

int main(int argc, char** argv)
{
    QuillmarkApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillmark"));
    QApplication::setApplicationVersion(QStringLiteral(QUILLMARK_VERSION));
    QApplication::setWindowIcon(UiArt::appIcon());
    // Screens come and go while the main menu is hidden; only Exit ends the run.
    QApplication::setQuitOnLastWindowClosed(false);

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

    const int status = StartUp(ctx, QCoreApplication::applicationDirPath()) ? app.exec() : 1;
    screens.destroyAll();
    SqliteFile::busyNotice() = nullptr;
    return status;
}
