// One measurement of the desktop program's screens on a given database, for
// bench/scale_bench.py: the time until a search screen is ready (and the
// memory it added), or the time of the main menu's Exit (its compaction).
//
//     scale_probe DB search-name|search-ssn|exit
//
// Prints "seconds=S cpu=C rss_kb=K": the wall and CPU seconds of the action
// and the resident memory it added.
// Runs on the offscreen platform with the scripted prompter; the window
// placement goes to the settings of the caller's XDG_CONFIG_HOME.

#include "app/AppState.h"
#include "app/Prompter.h"
#include "app/ScreenHost.h"
#include "ui/UiScreens.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace
{

double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

long residentKb()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : -1;
}

void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fputs("usage: scale_probe DB search-name|search-ssn|exit\n", stderr);
        return 2;
    }
    const QString action = args[2];

    AppState state;
    state.FirstEffectiveDate = QDate(1987, 12, 22);
    state.AppDirectory = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    state.DatabasePath = args[1];
    ScriptedPrompter prompter;
    Screens screens;
    UiContext ctx { state, prompter, screens };
    RegisterScreens(ctx);
    try {
        LoadRateTableInto(state);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    // The main menu first, as the program starts: fonts and style are loaded
    // before anything is measured.
    screens.show(ScreenName::MainPage);
    settle();

    const long before = residentKb();
    const double cpuBefore = cpuSeconds();
    QElapsedTimer clock;
    clock.start();
    if (action == QLatin1String("search-name") || action == QLatin1String("search-ssn")) {
        screens.show(action == QLatin1String("search-name") ? ScreenName::SearchByName : ScreenName::SearchBySSN);
        settle();
    } else if (action == QLatin1String("exit")) {
        auto* exit = screens.widget(ScreenName::MainPage)->findChild<QPushButton*>(QStringLiteral("cmdExit"));
        if (!exit) {
            std::fputs("no Exit button\n", stderr);
            return 1;
        }
        exit->click();
        settle();
    } else {
        std::fprintf(stderr, "unknown action %s\n", qPrintable(action));
        return 2;
    }
    const double seconds = clock.nsecsElapsed() / 1e9;
    const double cpu = cpuSeconds() - cpuBefore;
    const long added = residentKb() - before;
    for (const Message& m : prompter.messages)
        std::fprintf(stderr, "%s: %s\n", qPrintable(m.title), qPrintable(m.text));
    std::printf("seconds=%.4f cpu=%.4f rss_kb=%ld\n", seconds, cpu, added);
    screens.destroyAll();
    return prompter.messages.empty() ? 0 : 1;
}
