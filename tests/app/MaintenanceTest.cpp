// Compaction at exit and Locate Browser.

#include "AppTestSupport.h"

#include "app/Backups.h"
#include "app/Maintenance.h"
#include "store/Database.h"
#include "store/SqliteFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <QUuid>

namespace
{

class CwdGuard
{
public:
    explicit CwdGuard(const QString& dir)
        : m_old(QDir::currentPath())
    {
        QDir::setCurrent(dir);
    }
    ~CwdGuard() { QDir::setCurrent(m_old); }

private:
    QString m_old;
};

} // namespace

// ---- compaction ----------------------------------------------------------------

namespace
{

// A case for quillmark-cli compute on the shipped rate table: 100 periods,
// so that its write takes a while.
QByteArray caseJson(const QString& ssn)
{
    QJsonArray periods;
    for (int i = 0; i < 100; ++i)
        periods.append(QJsonObject { { "A", QString::number(1000 + i) }, { "B", "1500.25" } });
    QJsonObject o {
        { "ssn", ssn },
        { "first", "Ada" },
        { "last", "Lovelace" },
        { "agency", "Treasury" },
        { "daysPerPayPeriod", "14" },
        { "payDateLag", "5" },
        { "firstPeriodStart", "01/04/2015" },
        { "lastPeriodStart", QDate(2015, 1, 4).addDays(99 * 14).toString(QStringLiteral("MM/dd/yyyy")) },
        { "interestStopDate", "12/31/2019" },
        { "periods", periods },
    };
    return QJsonDocument(o).toJson();
}

// Whether another connection holds the write lock now.
bool writeLocked(const QString& path)
{
    const QString name = QUuid::createUuid().toString();
    bool locked = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        if (db.open()) {
            QSqlQuery q(db);
            locked = !q.exec(QStringLiteral("BEGIN IMMEDIATE"));
            if (!locked)
                q.exec(QStringLiteral("ROLLBACK"));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return locked;
}

int recordsOf(const QString& path, const QString& ssn)
{
    Database db(path);
    return db.rows(QStringLiteral("SELECT count(*) FROM [Back Pay] WHERE [SSN] = ?"), { ssn })[0][0].toInt();
}

// Free pages again: 300 rows added and deleted.
void makeRoomAgain(const QString& path)
{
    Database db(path);
    Transaction t(db);
    for (int i = 1; i <= 300; ++i)
        db.exec(QStringLiteral("INSERT INTO [Back Pay] ([SSN],[SSNId],[Pay Period],[Note]) VALUES (?,?,?,?)"),
            { QStringLiteral("111-11-1111"), QStringLiteral("A"), 1000 + i, QString(200, QLatin1Char('y')) });
    t.commit();
    db.exec(QStringLiteral("DELETE FROM [Back Pay] WHERE [Pay Period] > 1000"));
}

// Free pages: the rows after the 100th go.
void makeRoom(const QString& path, int rows)
{
    makeDatabase(path, rows);
    Database db(path);
    db.exec(QStringLiteral("DELETE FROM [Back Pay] WHERE [Pay Period] > 100"));
}

} // namespace

class CompactionTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        makeRoom(state.DatabasePath, 400);
    }
    void TearDown() override { Maintenance::compactionHook() = nullptr; }
};

TEST_F(CompactionTest, CompactsInPlaceBehindAProgressWindowAndLeavesNoCopy)
{
    const qint64 before = QFileInfo(state.DatabasePath).size();
    CwdGuard cwd(dir.path());
    EXPECT_TRUE(Maintenance::CompactAtExit(state, prompter));
    EXPECT_TRUE(prompter.messages.empty());
    EXPECT_EQ(prompter.progressLabels, std::vector<QString> { Maintenance::CompactProgressText });
    EXPECT_LT(QFileInfo(state.DatabasePath).size(), before);
    EXPECT_EQ(backPayRows(state.DatabasePath), 100);
    EXPECT_EQ(integrity(state.DatabasePath), QStringLiteral("ok"));
    // No scratch file, no copy beside the database, no log left over.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList { QStringLiteral("kest.mdb") });
}

TEST_F(CompactionTest, IsSkippedWhenItDoesNotPay)
{
    makeDatabase(file(QStringLiteral("tight.mdb")), 400);
    state.DatabasePath = file(QStringLiteral("tight.mdb"));
    const QByteArray before = fileBytes(state.DatabasePath);
    EXPECT_FALSE(Maintenance::CompactAtExit(state, prompter));
    EXPECT_TRUE(prompter.messages.empty());
    EXPECT_TRUE(prompter.progressLabels.empty());
    EXPECT_EQ(fileBytes(state.DatabasePath), before);
}

TEST(CompactionRule, PaysAboveTenPercentOrEightMegabytesOfFreePages)
{
    struct Case {
        qint64 pageSize, pages, freePages;
        bool pays;
    };
    const std::vector<Case> cases {
        { 4096, 1000, 100, false }, // exactly 10%
        { 4096, 1000, 101, true },
        { 4096, 100000, 2048, false }, // exactly 8 MB, 2%
        { 4096, 100000, 2049, true },
        { 65536, 100000, 129, true }, // 8.06 MB of large pages
        { 4096, 0, 0, false }, // an empty file
        { 4096, 10, 0, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pageSize << " x " << c.pages << ", free " << c.freePages);
        EXPECT_EQ(SqliteFile::compactionPays({ c.pageSize, c.pages, c.freePages }), c.pays);
    }
}

TEST_F(CompactionTest, AFailingStepLeavesTheDatabaseWholeAndSaysWhy)
{
    using S = Maintenance::CompactStep;
    for (S failing : { S::Measure, S::Vacuum, S::Checkpoint }) {
        SCOPED_TRACE(int(failing));
        prompter.messages.clear();
        Maintenance::compactionHook() = [failing](S s) {
            if (s == failing)
                throw DbError(QStringLiteral("injected failure"));
        };
        EXPECT_FALSE(Maintenance::CompactAtExit(state, prompter));
        ASSERT_EQ(prompter.messages.size(), 1u);
        EXPECT_EQ(prompter.messages[0].title, QStringLiteral("Database Error"));
        EXPECT_EQ(prompter.messages[0].text, QStringLiteral("injected failure"));
        EXPECT_EQ(backPayRows(state.DatabasePath), 100);
        EXPECT_EQ(integrity(state.DatabasePath), QStringLiteral("ok"));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList { QStringLiteral("kest.mdb") });
    }
}

TEST_F(CompactionTest, AMissingDatabaseIsNeverCreated)
{
    QFile::remove(state.DatabasePath);
    EXPECT_FALSE(Maintenance::CompactAtExit(state, prompter));
    EXPECT_EQ(prompter.messages.size(), 1u);
    EXPECT_FALSE(QFileInfo::exists(state.DatabasePath));
}

// Another program commits a record while the compaction is about to run:
// the compaction waits for the commit, and the record is there afterwards
// (a copy of the file taken before the commit and renamed over it would
// lose it).
TEST_F(CompactionTest, ARecordThatAnotherProgramCommitsMeanwhileIsKept)
{
    state.DatabasePath = file(QStringLiteral("shipped.mdb"));
    Database::createFile(state.DatabasePath, Database::shippedSchema(), Database::shippedRates());
    const int rounds = 3;
    int overlapped = 0;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        makeRoomAgain(state.DatabasePath);
        ASSERT_TRUE(Maintenance::CompactionPays(state.DatabasePath));
        const QString ssn = QStringLiteral("900-00-000%1").arg(round);
        const QString casePath = file(QStringLiteral("case%1.json").arg(round));
        {
            QFile f(casePath);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(caseJson(ssn));
        }
        QProcess compute;
        // The other program starts as the compaction begins; the compaction
        // goes on once that program is in the middle of its write.
        Maintenance::compactionHook() = [&](Maintenance::CompactStep s) {
            if (s != Maintenance::CompactStep::Vacuum)
                return;
            compute.start(QStringLiteral(QM_CLI_PATH),
                { QStringLiteral("--db"), state.DatabasePath, QStringLiteral("compute"), casePath });
            ASSERT_TRUE(compute.waitForStarted());
            QElapsedTimer clock;
            clock.start();
            while (compute.state() == QProcess::Running && clock.elapsed() < 30000) {
                if (writeLocked(state.DatabasePath)) {
                    ++overlapped;
                    return;
                }
                QThread::msleep(1);
            }
        };
        EXPECT_TRUE(Maintenance::CompactAtExit(state, prompter));
        Maintenance::compactionHook() = nullptr;
        ASSERT_TRUE(compute.waitForFinished(60000));
        ASSERT_EQ(compute.exitCode(), 0) << compute.readAllStandardError().toStdString();
        EXPECT_EQ(recordsOf(state.DatabasePath, ssn), 100);
        EXPECT_EQ(integrity(state.DatabasePath), QStringLiteral("ok"));
    }
    EXPECT_GE(overlapped, 1) << "the other program's write never met the compaction";
    for (int round = 0; round < rounds; ++round)
        EXPECT_EQ(recordsOf(state.DatabasePath, QStringLiteral("900-00-000%1").arg(round)), 100) << round;
    EXPECT_TRUE(prompter.messages.empty());
}

// ---- Locate Browser ------------------------------------------------------------

class LocateBrowserTest : public ShellTest
{
protected:
    QString makeFile(const QString& name, QFileDevice::Permissions perms)
    {
        const QString path = file(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
        f.close();
        EXPECT_TRUE(QFile::setPermissions(path, perms));
        return path;
    }
    QString stored() const
    {
        return QSettings(QStringLiteral("Quillmark"), QStringLiteral("Quillmark"))
            .value(QStringLiteral("StartUP/IEPath"))
            .toString();
    }
};

TEST_F(LocateBrowserTest, CancelChangesNothing)
{
    state.BrowserPath = QStringLiteral("/usr/bin/xdg-open");
    EXPECT_FALSE(Maintenance::LocateBrowser(state, prompter));
    EXPECT_EQ(state.BrowserPath, QStringLiteral("/usr/bin/xdg-open"));
    EXPECT_TRUE(prompter.messages.empty());
    EXPECT_TRUE(stored().isEmpty());
}

TEST_F(LocateBrowserTest, AnExecutableFileIsStored)
{
    const QString browser = makeFile(QStringLiteral("firefox"),
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    prompter.files.push_back(browser);
    EXPECT_TRUE(Maintenance::LocateBrowser(state, prompter));
    EXPECT_EQ(state.BrowserPath, browser);
    EXPECT_EQ(stored(), browser);
    EXPECT_TRUE(prompter.messages.empty());
    EXPECT_EQ(prompter.fileTitles, std::vector<QString> { QStringLiteral("Locate Web Browser Program") });
    // Start-up reads it back.
    AppState next;
    InitStartUpState(next, dir.path());
    EXPECT_EQ(next.BrowserPath, browser);
}

TEST_F(LocateBrowserTest, AFileThatIsNotAProgramIsRefused)
{
    const QString good = makeFile(QStringLiteral("browser"), QFile::ReadOwner | QFile::ExeOwner | QFile::ExeOther);
    prompter.files.push_back(good);
    ASSERT_TRUE(Maintenance::LocateBrowser(state, prompter));

    const QString notes = makeFile(QStringLiteral("iexplore.exe"), QFile::ReadOwner | QFile::WriteOwner);
    for (const QString& chosen : { notes, dir.path() }) {
        SCOPED_TRACE(chosen.toStdString());
        prompter.messages.clear();
        prompter.files.push_back(chosen);
        EXPECT_FALSE(Maintenance::LocateBrowser(state, prompter));
        ASSERT_EQ(prompter.messages.size(), 1u);
        EXPECT_EQ(prompter.messages[0].text,
            QStringLiteral("Wrong file selected.  Choose the program file of a web browser: an executable file "
                           "such as /usr/bin/firefox or /usr/bin/xdg-open."));
        EXPECT_EQ(prompter.messages[0].title, QStringLiteral("Invalid Selection"));
        EXPECT_EQ(prompter.messages[0].icon, MsgIcon::None);
        EXPECT_EQ(prompter.messages[0].buttons, MsgButtons::Ok);
        EXPECT_EQ(stored(), good);
        // The chosen path is held until the next start or the next good choice.
        EXPECT_EQ(state.BrowserPath, chosen);
    }
}
