#pragma once
// quillmark-cli run as a separate program in a temporary folder, with an
// argument list, on the database file x.mdb there.

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace clitest
{

struct CliRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the command-line program in a temporary folder with an argument list.
class CliTest : public ::testing::Test
{
protected:
    CliRun cli(const QStringList& args)
    {
        QProcess p;
        p.setWorkingDirectory(dir.path());
        p.setProgram(QStringLiteral(QM_CLI_PATH));
        p.setArguments(args);
        p.start();
        CliRun r;
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
            ADD_FAILURE() << "quillmark-cli did not finish: " << args.join(QLatin1Char(' ')).toStdString();
            return r;
        }
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        r.exitCode = p.exitCode();
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

    CliRun db(const QStringList& args)
    {
        return cli(QStringList { QStringLiteral("--db"), QStringLiteral("x.mdb") } + args);
    }

    void init()
    {
        CliRun r = db({ QStringLiteral("init") });
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        ASSERT_TRUE(QFile::exists(dir.filePath(QStringLiteral("x.mdb"))));
    }

    QStringList rateLines()
    {
        CliRun r = db({ QStringLiteral("rates"), QStringLiteral("list") });
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QTemporaryDir dir;
};

} // namespace clitest

using clitest::CliRun;
using clitest::CliTest;
