// batch FILE.csv [--pdf DIR] [--summary OUT.csv] [--allow-repeat]: a group
// settlement, one new record per employee of the file (see
// payperiods/SettlementImport.h). An employee already imported with the same
// entries is skipped and reported, unless --allow-repeat is given.
//
// Exit status: 0 every employee computed; 2 the file is malformed (nothing
// stored) or some employee was refused by a check (the others are stored);
// 3 some employee stopped for a missing interest rate (3 wins over 2);
// 1 a database failure (nothing stored), or a file (summary, PDF) that could
// not be written to its end (the records stay stored; no partial file is
// left under the file's name).
//
// stdout: the employees not computed and the counts. stderr: a progress line
// while stderr is a terminal; the final count in any case.

#include "cli/Cli.h"
#include "common/PrivateFiles.h"
#include "common/WriteError.h"
#include "payperiods/SettlementImport.h"
#include "reports/ReportEngine.h"
#include "reports/ReportError.h"
#include "reports/ReportRoad.h"
#include "store/Database.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cstdio>
#include <optional>
#include <unistd.h>

namespace cli
{

namespace
{

// "done/total what, m:ss elapsed", redrawn in place at most five times a
// second, only on a terminal.
class ProgressLine
{
public:
    ProgressLine()
        : m_tty(::isatty(::fileno(stderr)) != 0)
    {
        m_clock.start();
    }
    void show(const char* what, int done, int total)
    {
        if (!m_tty)
            return;
        if (done < total && m_shown.isValid() && m_shown.elapsed() < 200)
            return;
        m_shown.start();
        const qint64 s = m_clock.elapsed() / 1000;
        std::fprintf(stderr, "\r%d/%d %s, %lld:%02lld elapsed   ", done, total, what, s / 60, s % 60);
        std::fflush(stderr);
        m_open = true;
    }
    void end()
    {
        if (m_open)
            std::fputc('\n', stderr);
        m_open = false;
    }
    double seconds() const { return m_clock.elapsed() / 1000.0; }

private:
    bool m_tty;
    bool m_open = false;
    QElapsedTimer m_clock;
    QElapsedTimer m_shown;
};

} // namespace

int cmdBatch(Context& c)
{
    const QString usage = QStringLiteral("usage: batch FILE.csv [--pdf DIR] [--summary OUT.csv] [--allow-repeat]");
    QStringList a = c.args;
    auto option = [&](const QString& name) -> std::optional<QString> {
        int i = a.indexOf(name);
        if (i < 0)
            return std::nullopt;
        if (i + 1 >= a.size())
            throw ArgumentError(name + QStringLiteral(" needs a value; ") + usage);
        QString v = a[i + 1];
        a.remove(i, 2);
        return v;
    };
    const bool allowRepeat = a.removeAll(QStringLiteral("--allow-repeat")) > 0;
    const std::optional<QString> pdfDir = option(QStringLiteral("--pdf"));
    const std::optional<QString> summaryPath = option(QStringLiteral("--summary"));
    if (a.size() != 1 || a[0].startsWith(QLatin1String("--")))
        throw ArgumentError(usage);
    const QString file = a[0];

    {
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly))
            throw InputFileError(QStringLiteral("cannot read %1: %2").arg(file, in.errorString()));
    }
    // Everything that can fail before the import fails now, with nothing stored.
    int total = 0;
    try {
        total = CheckSettlementFile(file);
    } catch (const SettlementFileError& e) {
        throw UsageError(file + QStringLiteral(": ") + e.text());
    }
    if (pdfDir) {
        if (!PrivateFiles::makeFolder(*pdfDir))
            throw UsageError(QStringLiteral("cannot create the folder ") + *pdfDir);
        // The report templates are read now, so that a missing one stops the
        // command before the import rather than after it.
        ReportEngine probe(c.dbPath);
        for (const ReportRun& r : RecordReportRuns(QStringLiteral("000-00-0000"), QStringLiteral("A"))) {
            try {
                probe.setTemplateFile(QDir(c.appDir).filePath(r.templateName));
            } catch (const ReportError& e) {
                throw UsageError(e.msg);
            }
        }
    }
    std::optional<QSaveFile> summaryFile;
    if (summaryPath) {
        summaryFile.emplace(*summaryPath);
        PrivateFiles::open(*summaryFile);
    }

    ProgressLine progress;
    SettlementSummary summary;
    // Two settlements that wait for each other's employees: the server stops
    // one of them (a deadlock), which then stored nothing and runs once more.
    for (int attempt = 1;; ++attempt) {
        try {
            summary = ImportSettlement(
                c.dbPath, file, total,
                [&](int done, int all) {
                    progress.show("employees", done, all);
                    return true;
                },
                allowRepeat);
            break;
        } catch (const SettlementFileError& e) {
            progress.end();
            throw UsageError(file + QStringLiteral(": ") + e.text());
        } catch (const DbBusy&) {
            if (attempt == 2) {
                progress.end();
                throw;
            }
        }
    }
    progress.end();
    printErr(QStringLiteral("%1/%2 employees done in %3 s")
                 .arg(summary.employees.size())
                 .arg(total)
                 .arg(progress.seconds(), 0, 'f', 1));

    if (summaryFile) {
        try {
            WriteSettlementSummaryCsv(*summaryFile, summary);
        } catch (const SettlementFileError&) {
            const QString why = summaryFile->errorString();
            summaryFile->cancelWriting();
            throw WriteError(*summaryPath, why);
        }
        commitChecked(*summaryFile);
    }

    if (pdfDir) {
        const int computed = summary.computedCount();
        int done = 0;
        ReportEngine engine(c.dbPath);
        for (const SettlementOutcome& o : summary.employees) {
            if (!o.computed())
                continue;
            const QString dir = QDir(*pdfDir).filePath(o.ssn + QLatin1Char('-') + o.code);
            // Named by SSN: its name alone is personal data.
            if (!PrivateFiles::makeFolder(dir, true))
                throw UsageError(QStringLiteral("cannot create the folder ") + dir);
            try {
                RunRecordReports(engine, c.appDir, o.ssn, o.code, [&](ReportEngine& e) {
                    e.renderToPdf(
                        QDir(dir).filePath(QFileInfo(e.templateFile()).completeBaseName() + QStringLiteral(".pdf")));
                });
            } catch (const ReportError& e) {
                progress.end();
                printErr(QStringLiteral("reports of SSN %1 code %2: %3").arg(o.ssn, o.code, e.msg));
                return DbFailure;
            }
            progress.show("report sets", ++done, computed);
        }
        progress.end();
        printErr(QStringLiteral("%1 report sets written to %2").arg(done).arg(*pdfDir));
    }

    for (const QString& line : SettlementSummaryLines(summary))
        printOut(line);

    int status = Ok;
    for (const SettlementOutcome& o : summary.employees) {
        if (o.status == SettlementOutcome::Status::MissingRate)
            status = MissingRate;
        else if (o.status == SettlementOutcome::Status::Refused && status == Ok)
            status = BadInput;
    }
    return status;
}

} // namespace cli
