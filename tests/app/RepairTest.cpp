// Tools > Repair Database: what it finds, what it mends, what it offers.

#include "AppTestSupport.h"

#include "app/Backups.h"
#include "app/Maintenance.h"
#include "store/Database.h"

#include <QFile>

namespace
{

// Wrecks the [Back Pay] table's root page header (page size 4096).
void wreckBackPay(const QString& path)
{
    // The connection lives in its own block so that it is closed before the file is overwritten;
    // otherwise SQLite would still hold the file while its pages change underneath.
    int root = 0;
    {
        Database db(path);
        root = db.rows(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name='Back Pay'"))[0][0].toInt();
    }
    // Page 1 holds the file header and the schema, so a table root is at least 2. A root of 0
    // would give the offset -4096, and 1 would hit the file header. The ASSERT leaves only this
    // helper; the calling test goes on.
    ASSERT_GT(root, 1);
    // SQLite counts pages from 1, so page n starts at (n - 1) * 4096: root 5 gives offset 16384.
    // The eight bytes cover the page type, the cell count and the content start, and 0x7f is no
    // valid page type.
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
    // Proves that the edit really did damage; without it, a repair that found nothing would fail
    // further down with a misleading message.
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
    // Read after the wrecking, so the last check compares with the damaged bytes and not with the
    // sound ones.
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
    // Both backups are copied while the database is still sound; the damage is added to the newest
    // one and to the database afterwards. The fixed day makes the older copy 03/01/2026, the date
    // expected in the offer.
    Backups::Make(state.DatabasePath, day.addDays(-1));
    Backups::Make(state.DatabasePath, day);
    // The newest backup is itself damaged: the one before is offered.
    wreckBackPay(Backups::fileFor(state.DatabasePath, day));
    wreckBackPay(state.DatabasePath);
    const QByteArray damaged = fileBytes(state.DatabasePath);

    // Declining comes first because it must leave the file untouched, which also gives the second
    // run the same damage to start from.
    prompter.answers = { MsgAnswer::No };
    Maintenance::RepairDatabase(state, prompter);
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].buttons, MsgButtons::YesNo);
    EXPECT_TRUE(prompter.messages[0].text.contains(QStringLiteral("The backup of 03/01/2026 is sound")))
        << prompter.messages[0].text.toStdString();
    EXPECT_EQ(fileBytes(state.DatabasePath), damaged);

    prompter.answers = { MsgAnswer::Yes };
    Maintenance::RepairDatabase(state, prompter);
    // Messages add up over both runs: the declined offer, the accepted offer, then the notice of
    // the restore at index 2.
    ASSERT_EQ(prompter.messages.size(), 3u);
    EXPECT_EQ(prompter.messages[2].text, Maintenance::RepairRestoredText(day.addDays(-1)));
    EXPECT_EQ(integrity(state.DatabasePath), QStringLiteral("ok"));
    EXPECT_EQ(backPayRows(state.DatabasePath), 300);
}

TEST_F(ShellTest, RepairOfAForeignFileCountsAsDamageAndAMissingOneIsAnError)
{
    {
        // The block closes the file, and so flushes all 8192 bytes, before the repair reads it.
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
    // SQLite creates a missing file when it opens one for writing, so the repair has to notice the
    // absence without leaving a new, empty database behind.
    EXPECT_FALSE(QFileInfo::exists(state.DatabasePath));
}
