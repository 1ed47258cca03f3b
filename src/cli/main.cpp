// quillmark-cli: the command-line companion. Runs the same workflow calls the
// screens make, with a scripted prompter.

#include "app/CommandLine.h"
#include "app/DataLocations.h"
#include "app/DatabaseFile.h"
#include "app/Prompter.h"
#include "cli/Cli.h"
#include "common/WriteError.h"
#include "store/Database.h"
#include "store/SqliteFile.h"
#include "statement/RecordCsv.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <cstdio>
#include <map>

namespace cli {

void printOut(const QString& s)
{
    std::fputs(s.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
}

void printErr(const QString& s)
{
    std::fputs(s.toUtf8().constData(), stderr);
    std::fputc('\n', stderr);
}

}  // namespace cli

namespace {

// The commands that change the database.
bool writes(const QString& cmd)
{
    return cmd != QLatin1String("rates list") && cmd != QLatin1String("rate-lookup")
        && cmd != QLatin1String("show") && cmd != QLatin1String("report") && cmd != QLatin1String("history") && cmd != QLatin1String("backup")
        && cmd != QLatin1String("export");
}

// The record commands: each opens its database file several times.
bool holdsConnection(const QString& cmd)
{
    for (const char* c : { "compute", "show", "recalc", "factor", "delete", "payment-date", "history", "export" })
        if (cmd == QLatin1String(c))
            return true;
    return false;
}

}  // namespace

namespace {
// The offscreen platform's start-up notes are not for the user of a command.
void quietHandler(QtMsgType type, const QMessageLogContext&, const QString& msg)
{
    if (type == QtDebugMsg || type == QtInfoMsg || msg.startsWith(QLatin1String("QStandardPaths:")))
        return;
    std::fputs(msg.toUtf8().constData(), stderr);
    std::fputc('\n', stderr);
}
}  // namespace

namespace {

int runCommandLine(int argc, char** argv);

// Everything printed has reached its file: a full disk or a closed pipe is a
// failure of the command, not a success with its output lost.
int checkedOutput(int status)
{
    errno = 0;
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return status;
    const int err = errno;
    cli::printErr(QStringLiteral("cannot write the output: ")
        + QString::fromLocal8Bit(std::strerror(err != 0 ? err : EIO)));
    return status == cli::Ok ? cli::DbFailure : status;
}

}  // namespace

int main(int argc, char** argv)
{
    return checkedOutput(runCommandLine(argc, argv));
}

namespace {

int runCommandLine(int argc, char** argv)
{
    qInstallMessageHandler(quietHandler);
    // Reports (report, batch --pdf) need fonts and a paint device but never a
    // window; the other commands need neither, and start without the fonts.
    bool renders = false;
    for (int i = 1; i < argc; ++i)
        renders = renders || std::strcmp(argv[i], "report") == 0 || std::strcmp(argv[i], "--pdf") == 0;
    std::unique_ptr<QCoreApplication> app;
    if (renders) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QStringList args = app->arguments();
    args.removeFirst();

    cli::Context ctx;
    const QString programDir = QCoreApplication::applicationDirPath();
    ctx.appDir = QDir::cleanPath(DataLocations::ApplicationFilesFolder(programDir));
    // A wrong argument list: the problem and where the usage is, one line.
    auto wrongArguments = [](const QString& problem) {
        cli::printErr(
            QStringLiteral("quillmark-cli: ") + problem + QStringLiteral("; ") + QLatin1String(cli::kSeeHelp));
        return cli::BadInput;
    };
    auto isHelp = [](const QString& a) { return a == QLatin1String("--help") || a == QLatin1String("-h"); };
    if (!args.isEmpty() && args.first() == QLatin1String("--db")) {
        if (args.size() < 2 || args[1].isEmpty())
            return wrongArguments(QStringLiteral("--db needs a path or a postgresql:// URI"));
        ctx.dbPath = args[1];
        args = args.mid(2);
    }
    if (args.isEmpty())
        return wrongArguments(QStringLiteral("no command given"));
    if (isHelp(args.first())) {
        std::fputs(cli::usageText().toUtf8().constData(), stdout);
        return cli::Ok;
    }
    if (args.first() == QLatin1String("--version") || args.first() == QLatin1String("-v")) {
        cli::printOut(CommandLine::VersionText(QStringLiteral("quillmark-cli")));
        return cli::Ok;
    }
    if (args.first().startsWith(QLatin1Char('-')))
        return wrongArguments(QStringLiteral("unknown option ") + args.first());
    QString cmd = args.takeFirst();
    if (cmd == QLatin1String("rates")) {
        if (args.isEmpty() || isHelp(args.first())) {
            if (!args.isEmpty()) {
                for (const char* sub : { "list", "set", "add", "import" })
                    std::fputs(
                        cli::commandHelp(QStringLiteral("rates ") + QLatin1String(sub)).toUtf8().constData(), stdout);
                return cli::Ok;
            }
            return wrongArguments(QStringLiteral("rates needs list, set, add or import"));
        }
        cmd += QLatin1Char(' ') + args.takeFirst();
    }
    // COMMAND --help: that command's usage (and for compute the case file).
    if (std::any_of(args.begin(), args.end(), isHelp)) {
        const QString help = cli::commandHelp(cmd);
        if (help.isEmpty())
            return wrongArguments(QStringLiteral("unknown command ") + cmd);
        std::fputs(help.toUtf8().constData(), stdout);
        return cli::Ok;
    }
    ctx.args = args;

    static const std::map<QString, int (*)(cli::Context&)> commands{
        {QStringLiteral("init"), cli::cmdInit},
        {QStringLiteral("rates list"), cli::cmdRatesList},
        {QStringLiteral("rates set"), cli::cmdRatesSet},
        {QStringLiteral("rates add"), cli::cmdRatesAdd},
        {QStringLiteral("rates import"), cli::cmdRatesImport},
        {QStringLiteral("rate-lookup"), cli::cmdRateLookup},
        {QStringLiteral("compute"), cli::cmdCompute},
        {QStringLiteral("show"), cli::cmdShow},
        {QStringLiteral("recalc"), cli::cmdRecalc},
        {QStringLiteral("factor"), cli::cmdFactor},
        {QStringLiteral("delete"), cli::cmdDelete},
        {QStringLiteral("payment-date"), cli::cmdPaymentDate},
        {QStringLiteral("report"), cli::cmdReport},
        {QStringLiteral("history"), cli::cmdHistory},
        {QStringLiteral("export"), cli::cmdExport},
        {QStringLiteral("batch"), cli::cmdBatch},
        {QStringLiteral("backup"), cli::cmdBackup},
        {QStringLiteral("restore"), cli::cmdRestore},
        {QStringLiteral("copy"), cli::cmdCopy},
        {QStringLiteral("config"), cli::cmdConfig},
    };
    auto it = commands.find(cmd);
    if (it == commands.end())
        return wrongArguments(QStringLiteral("unknown command ") + cmd);
    // Another program's write: say so once and wait up to ten minutes.
    bool told = false;
    SqliteFile::busyNotice() = [&told](qint64 waitedMs) {
        if (!told)
            cli::printErr(SqliteFile::busyWaitText(waitedMs));
        told = true;
        return waitedMs < 600000;
    };
    // A server's connection, made once: the checks below and the command
    // share it (and a file's, for the record commands).
    std::unique_ptr<Database> server;
    try {
        if (cmd == QLatin1String("copy") || cmd == QLatin1String("config")) {
            // names its two databases itself; works on no database
        } else if (ctx.dbPath.isEmpty() && cmd == QLatin1String("init")) {
            ctx.dbPath = QDir(DataLocations::UserDataFolder()).filePath(DataLocations::DatabaseFileName);
            QDir().mkpath(DataLocations::UserDataFolder());
        } else if (ctx.dbPath.isEmpty()) {
            const DataLocations::Choice choice
                = DataLocations::ChooseDatabase({ QString(), programDir, DataLocations::UserDataFolder() });
            for (const QString& notice : choice.notices)
                cli::printErr(notice);
            ctx.dbPath = choice.path;
        }
        // A restore replaces a damaged file, so it is not checked first; a
        // copy names its two databases itself.
        if (cmd != QLatin1String("init") && cmd != QLatin1String("restore") && cmd != QLatin1String("copy")
            && cmd != QLatin1String("config")) {
            if (DatabaseFile::IsServerUri(ctx.dbPath))
                server = std::make_unique<Database>(ctx.dbPath);
            const QString problem = DatabaseFile::Problem(ctx.dbPath);
            if (!problem.isEmpty()) {
                cli::printErr(problem);
                return cli::DbFailure;
            }
            if (writes(cmd) && DatabaseFile::IsReadOnly(ctx.dbPath)) {
                cli::printErr(DatabaseFile::ReadOnlyText(ctx.dbPath));
                return cli::DbFailure;
            }
            // A record command opens the file from several places (the rate
            // table, the record, the line it prints): one connection, made
            // once, serves them all instead of a new one for each.
            if (!server && holdsConnection(cmd))
                server = std::make_unique<Database>(ctx.dbPath);
        }
    } catch (const DbError& e) {
        cli::printErr(e.msg);
        return cli::DbFailure;
    }
    try {
        return it->second(ctx);
    } catch (const WriteError& e) {
        cli::printErr(e.text());
        return cli::DbFailure;
    } catch (const cli::ArgumentError& e) {
        return wrongArguments(e.msg);
    } catch (const cli::UsageError& e) {
        cli::printErr(e.msg);
        return cli::BadInput;
    } catch (const cli::InputFileError& e) {
        cli::printErr(e.msg);
        return cli::DbFailure;
    } catch (const ExportError& e) {
        cli::printErr(e.msg);
        return cli::DbFailure;
    } catch (const DbBusy&) {
        cli::printErr(Database::busyText());
        return cli::DbFailure;
    } catch (const DbError& e) {
        cli::printErr(e.msg);
        return cli::DbFailure;
    } catch (const MissingRateAbort& e) {
        cli::printErr(QStringLiteral("Incomplete Interest Rate Table: ") + e.text);
        return cli::MissingRate;
    } catch (const std::exception& e) {
        cli::printErr(QString::fromUtf8(e.what()));
        return cli::DbFailure;
    }
}

}  // namespace
