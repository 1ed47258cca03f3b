// quillmark-cli: which database it works on, its checks of the file, and
// --help/--version.

#include "store/Database.h"
#include "support/RunProgram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

using CliResult = ProgramRun;

class CliDatabaseTest : public ::testing::Test
{
protected:
    // Runs `program` in the temporary folder with XDG folders of its own.
    CliResult run(const QString& program, const QStringList& args)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_DIRS"), dir.filePath(QStringLiteral("nowhere")));
        return runProgram(program, args, dir.path(), env);
    }
    CliResult cli(const QStringList& args) { return run(QStringLiteral(QM_CLI_PATH), args); }
    QString file(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
};

} // namespace

TEST_F(CliDatabaseTest, HelpAndVersion)
{
    CliResult v = cli({ QStringLiteral("--version") });
    EXPECT_EQ(v.exitCode, 0);
    EXPECT_EQ(v.out, QStringLiteral("quillmark-cli " QUILLMARK_VERSION "\n"));
    CliResult h = cli({ QStringLiteral("--help") });
    EXPECT_EQ(h.exitCode, 0);
    EXPECT_TRUE(h.out.contains(QStringLiteral("~/.local/share/Quillmark/kest.mdb"))) << h.out.toStdString();
    // Neither touches a database.
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("data"))));
}

TEST_F(CliDatabaseTest, AFileThatIsNoQuillmarkDatabaseIsNamedNotQueried)
{
    const QString empty = file(QStringLiteral("empty.mdb"));
    QFile(empty).open(QIODevice::WriteOnly);
    const QString foreign = file(QStringLiteral("foreign.mdb"));
    Database::createFile(foreign, QStringLiteral("CREATE TABLE notes (id INTEGER);"), QString());
    const QString text = file(QStringLiteral("text.mdb"));
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("SSN,name\n");
    }
    for (const QString& path : { empty, foreign, text }) {
        for (const QStringList& command : { QStringList { QStringLiteral("rates"), QStringLiteral("list") },
                 QStringList { QStringLiteral("show"), QStringLiteral("123-45-6789"), QStringLiteral("A") } }) {
            SCOPED_TRACE((path + QLatin1Char(' ') + command.join(QLatin1Char(' '))).toStdString());
            CliResult r = cli(QStringList { QStringLiteral("--db"), path } + command);
            EXPECT_EQ(r.exitCode, 1);
            EXPECT_TRUE(r.err.startsWith(path + QStringLiteral(" is not a Quillmark database"))) << r.err.toStdString();
            EXPECT_FALSE(r.err.contains(QStringLiteral("no such table")));
        }
    }
    EXPECT_EQ(QFileInfo(empty).size(), 0);
}

TEST_F(CliDatabaseTest, AnInstalledProgramMakesTheUsersDatabaseOnFirstUse)
{
    // The program alone in a folder of its own: no database beside it and no
    // share folder, so the user's database is made from the built-in tables.
    const QString bin = file(QStringLiteral("usr/bin"));
    QDir().mkpath(bin);
    const QString program = QDir(bin).filePath(QStringLiteral("quillmark-cli"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QM_CLI_PATH), program));
    const QString made = file(QStringLiteral("data/Quillmark/kest.mdb"));

    CliResult first = run(program, { QStringLiteral("rates"), QStringLiteral("list") });
    EXPECT_EQ(first.exitCode, 0) << first.err.toStdString();
    EXPECT_TRUE(QFileInfo(made).isFile());
    EXPECT_TRUE(first.err.contains(QStringLiteral("created at ") + made)) << first.err.toStdString();
    EXPECT_FALSE(first.out.isEmpty());

    CliResult set = run(
        program, { QStringLiteral("rates"), QStringLiteral("set"), QStringLiteral("01/01/2040"), QStringLiteral("7") });
    EXPECT_EQ(set.exitCode, 0) << set.err.toStdString();
    EXPECT_TRUE(set.err.isEmpty()) << set.err.toStdString();
    CliResult again = run(program, { QStringLiteral("rates"), QStringLiteral("list") });
    EXPECT_TRUE(again.out.contains(QStringLiteral("01/01/2040,1,7"))) << again.out.toStdString();
    // Nothing beside the program, nothing in the working folder.
    EXPECT_EQ(QDir(bin).entryList(QDir::Files | QDir::Hidden), QStringList { QStringLiteral("quillmark-cli") });
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}
