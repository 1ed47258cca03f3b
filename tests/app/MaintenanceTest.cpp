// Repair, compaction at exit, and Locate Browser.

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

// Statements on a connection of the test's own, outside the program's rules.
void rawExec(const QString& path, const QStringList& statements)
{
    const QString name = QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        for (const QString& s : statements)
            ASSERT_TRUE(q.exec(s)) << s.toStdString();
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

QString integrity(const QString& path)
{
    Database db(path);
    auto r = db.rows(QStringLiteral("PRAGMA integrity_check"));
    QStringList out;
    for (auto& row : r)
        out << row[0].toString();
    return out.join(QLatin1Char('\n'));
}

void overwrite(const QString& path, qint64 offset, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(offset));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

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

// ---- repair ----------------------------------------------------------------------

namespace
{

// Wrecks the [Back Pay] table's root page header (page size 4096).
void wreckBackPay(const QString& path)
{
    int root = 0;
    {
        Database db(path);
        root = db.rows(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name='Back Pay'"))[0][0].toInt();
    }
    ASSERT_GT(root, 1);
    overwrite(path, qint64(root - 1) * 4096, QByteArray(8, '\x7f'));
}

} // namespace

TEST_F(ShellTest, RepairOfASoundFileKeepsEveryRowAndSaysNothingWasFound)
{
    makeDatabase(state.DatabasePath, 50);
    Maintenance::RepairDatabase(state, prompter);
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text, Maintenance::RepairNothingFoundText);
    EXPECT_EQ(prompter.messages[0].icon, MsgIcon::Information);
    EXPECT_EQ(prompter.progressLabels, std::vector<QString> { Maintenance::RepairProgressText });
    EXPECT_EQ(backPayRows(state.DatabasePath), 50);
    EXPECT_EQ(integrity(state.DatabasePath), QStringLiteral("ok"));
}

TEST_F(ShellTest, RepairRebuildsADamagedIndex)
{
    makeDatabase(state.DatabasePath, 50);
    // The index's definition no longer matches its entries.
    rawExec(state.DatabasePath,
        { QStringLiteral("PRAGMA writable_schema=ON"),
            QStringLiteral("UPDATE sqlite_master SET sql='CREATE INDEX [Back Pay Name] ON [Back Pay] ([Agency])' "
                           "WHERE name='Back Pay Name'") });
    ASSERT_NE(integrity(state.DatabasePath), QStringLiteral("ok"));

    Maintenance::RepairDatabase(state, prompter);
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text, Maintenance::RepairMendedText);
    EXPECT_EQ(integrity(state.DatabasePath), QStringLiteral("ok"));
    EXPECT_EQ(backPayRows(state.DatabasePath), 50);
}

TEST_F(ShellTest, RepairThatCannotMendSaysSoPlainlyAndLeavesTheFileAsItWas)
{
    makeDatabase(state.DatabasePath, 300);
    wreckBackPay(state.DatabasePath);
    const QByteArray damaged = fileBytes(state.DatabasePath);

    Maintenance::RepairDatabase(state, prompter);
    ASSERT_EQ(prompter.messages.size(), 1u);
    const Message& m = prompter.messages[0];
    EXPECT_EQ(m.title, Maintenance::RepairTitle);
    EXPECT_EQ(m.icon, MsgIcon::Critical);
    EXPECT_EQ(m.buttons, MsgButtons::Ok);
    EXPECT_TRUE(m.text.startsWith(QStringLiteral("The database file is damaged"))) << m.text.toStdString();
    EXPECT_TRUE(m.text.contains(QStringLiteral("records may be missing")));
    EXPECT_TRUE(m.text.endsWith(Maintenance::RepairNoBackupText));
    // The raw findings are behind Show Details, not in the text.
    EXPECT_FALSE(m.details.isEmpty());
    EXPECT_FALSE(m.text.contains(QStringLiteral("page")));
    EXPECT_LT(m.text.count(QLatin1Char('\n')), 6);
    EXPECT_EQ(fileBytes(state.DatabasePath), damaged);
}

TEST_F(ShellTest, RepairOffersTheNewestSoundBackupAndRestoresIt)
{
    makeDatabase(state.DatabasePath, 300);
    const QDate day(2026, 3, 2);
    Backups::Make(state.DatabasePath, day.addDays(-1));
    Backups::Make(state.DatabasePath, day);
    // The newest backup is itself damaged: the one before is offered.
    wreckBackPay(Backups::fileFor(state.DatabasePath, day));
    wreckBackPay(state.DatabasePath);
    const QByteArray damaged = fileBytes(state.DatabasePath);

    prompter.answers = { MsgAnswer::No };
    Maintenance::RepairDatabase(state, prompter);
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].buttons, MsgButtons::YesNo);
    EXPECT_TRUE(prompter.messages[0].text.contains(QStringLiteral("The backup of 03/01/2026 is sound")))
        << prompter.messages[0].text.toStdString();
    EXPECT_EQ(fileBytes(state.DatabasePath), damaged);

    prompter.answers = { MsgAnswer::Yes };
    Maintenance::RepairDatabase(state, prompter);
    ASSERT_EQ(prompter.messages.size(), 3u);
    EXPECT_EQ(prompter.messages[2].text, Maintenance::RepairRestoredText(day.addDays(-1)));
    EXPECT_EQ(integrity(state.DatabasePath), QStringLiteral("ok"));
    EXPECT_EQ(backPayRows(state.DatabasePath), 300);
}

TEST_F(ShellTest, RepairOfAForeignFileCountsAsDamageAndAMissingOneIsAnError)
{
    {
        QFile f(state.DatabasePath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(8192, 'z'));
    }
    Maintenance::RepairDatabase(state, prompter);
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].title, Maintenance::RepairTitle);
    EXPECT_TRUE(prompter.messages[0].details.contains(QStringLiteral("not a database")))
        << prompter.messages[0].details.toStdString();
    EXPECT_EQ(fileBytes(state.DatabasePath), QByteArray(8192, 'z'));

    QFile::remove(state.DatabasePath);
    Maintenance::RepairDatabase(state, prompter);
    ASSERT_EQ(prompter.messages.size(), 2u);
    EXPECT_EQ(prompter.messages[1].title, QStringLiteral("Database Error"));
    EXPECT_FALSE(QFileInfo::exists(state.DatabasePath));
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
        EXPECT_EQ(prompter.messages[0].text, QStringLiteral("Wrong file selected.  Find the IExplore.EXE file!"));
        EXPECT_EQ(prompter.messages[0].title, QStringLiteral("Invalid Selection"));
        EXPECT_EQ(prompter.messages[0].icon, MsgIcon::None);
        EXPECT_EQ(prompter.messages[0].buttons, MsgButtons::Ok);
        EXPECT_EQ(stored(), good);
        // The chosen path is held until the next start or the next good choice.
        EXPECT_EQ(state.BrowserPath, chosen);
    }
}
