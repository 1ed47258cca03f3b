// quillmark-cli report SSN CODE --pdf DIR, run as a separate program against
// a copy of the fixture database, with the templates of the program folder.
#include "ReportFixture.h"
#include "support/FullDisk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace reportfixture;

namespace
{

struct Result {
    int exitCode;
    QString out, err;
};

Result cli(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(QM_CLI_PATH), args);
    finished(p);
    return { p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError()) };
}

TEST(CliReport, WritesTheFourPdfsOfTheRecordIntoANewFolder)
{
    TestDb db;
    addRecords(db.db());
    QTemporaryDir tmp;
    const QString dir = tmp.filePath(QStringLiteral("out/nested"));
    // Nine bare digits name the record as on the other commands.
    Result r = cli({ QStringLiteral("--db"), db.path(), QStringLiteral("report"), QStringLiteral("123456789"),
        QStringLiteral("a"), QStringLiteral("--pdf"), dir });
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(QDir(dir).entryList(QDir::Files, QDir::Name), QStringList({ "Detailed.pdf", "Kest.pdf", "Statement.pdf", "Summary.pdf" }));
    const QString kest = pdfText(QDir(dir).filePath(QStringLiteral("Kest.pdf")));
    EXPECT_TRUE(kest.contains(QStringLiteral("1,003.07"))) << kest.toStdString();
    EXPECT_TRUE(kest.contains(QStringLiteral("O'Brien, Patrick J")));
    EXPECT_TRUE(kest.contains(QStringLiteral("Employee's award")));
    EXPECT_TRUE(pdfText(QDir(dir).filePath(QStringLiteral("Detailed.pdf"))).contains(QStringLiteral("1,070.51")));
    EXPECT_TRUE(pdfText(QDir(dir).filePath(QStringLiteral("Summary.pdf"))).contains(QStringLiteral("1,070.51")));
    const QString statement = pdfText(QDir(dir).filePath(QStringLiteral("Statement.pdf")));
    EXPECT_TRUE(statement.contains(QStringLiteral("1,003.07"))) << statement.toStdString();
    EXPECT_TRUE(statement.contains(QStringLiteral("Reviewed by")));
    for (const QString& f : { QStringLiteral("Kest.pdf"), QStringLiteral("Detailed.pdf"),
             QStringLiteral("Summary.pdf"), QStringLiteral("Statement.pdf") })
        EXPECT_FALSE(pdfText(QDir(dir).filePath(f)).contains(QStringLiteral("7,777.77"))) << f.toStdString();
}

TEST(CliReport, RefusesARecordThatDoesNotExistAndBadUsage)
{
    TestDb db;
    addRecords(db.db());
    QTemporaryDir tmp;
    const QString dir = tmp.filePath(QStringLiteral("none"));
    Result r = cli({ QStringLiteral("--db"), db.path(), QStringLiteral("report"), kSsn, QStringLiteral("Z"),
        QStringLiteral("--pdf"), dir });
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains(QStringLiteral("no record with SSN 123-45-6789 and code Z"))) << r.err.toStdString();
    EXPECT_FALSE(QDir(dir).exists());

    r = cli({ QStringLiteral("--db"), db.path(), QStringLiteral("report"), kSsn, QStringLiteral("A") });
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains(QStringLiteral("usage: report SSN CODE --pdf DIR"))) << r.err.toStdString();
}

} // namespace

namespace
{

TEST(CliReport, AFullDiskFailsWithThePathAndTheReasonAndLeavesNoFile)
{
    FullDisk disk;
    SKIP_WITHOUT_FULL_DISK(disk);
    TestDb db;
    addRecords(db.db());
    Result r = cli({ QStringLiteral("--db"), db.path(), QStringLiteral("report"), kSsn, QStringLiteral("A"),
        QStringLiteral("--pdf"), disk.folder() });
    EXPECT_EQ(r.exitCode, 1) << r.out.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("Cannot write ") + disk.folder() + QLatin1Char('/')))
        << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("No space left on device"))) << r.err.toStdString();
    EXPECT_TRUE(QDir(disk.folder()).entryList(QDir::Files | QDir::Hidden).isEmpty())
        << QDir(disk.folder()).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString();
}

} // namespace
