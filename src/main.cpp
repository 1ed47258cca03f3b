// Quillmark desktop program.
#include "app/AppState.h"
#include "app/QtPrompter.h"
#include "app/UiArt.h"
#include "app/UiKeyboard.h"
#include "app/UiScreens.h"
#include "app/UiStartUp.h"
#include "store/Database.h"

#include <QApplication>
#include <QMessageBox>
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
    // Enter presses the focused button; Alt, Ctrl and Meta never type.
    UiKeys::install();

    AppState state;
    QtPrompter prompter;
    Screens screens;
    UiContext ctx { state, prompter, screens };
    ctx.endProgram = [] { QCoreApplication::exit(0); };
    RegisterScreens(ctx);
    prompter.rateScreenHook = [&screens] { screens.showModal(ScreenName::InterestRate); };

    const int status = StartUp(ctx, QCoreApplication::applicationDirPath()) ? app.exec() : 1;
    screens.destroyAll();
    return status;
}
