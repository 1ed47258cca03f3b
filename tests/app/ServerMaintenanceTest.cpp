// Repair and compaction at exit on a database server: neither touches
// anything; both say that the server maintains the database.

#include "app/AppState.h"
#include "app/Maintenance.h"
#include "app/Prompter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(ServerMaintenance, RepairAndCompactionOnlySayTheServerMaintainsTheDatabase)
{
    QTemporaryDir cwd;
    const QString old = QDir::currentPath();
    QDir::setCurrent(cwd.path());
    AppState s;
    // No server listens there: neither may try to connect.
    s.DatabasePath = QStringLiteral("postgresql://clerk@/backpay?host=/nonexistent/socket");
    ScriptedPrompter p;
    Maintenance::RepairDatabase(s, p);
    EXPECT_FALSE(Maintenance::CompactAtExit(s, p));
    QDir::setCurrent(old);

    ASSERT_EQ(p.messages.size(), 2u);
    for (const Message& m : p.messages) {
        EXPECT_EQ(m.text.toStdString(),
            "The database server maintains database backpay on /nonexistent/socket itself.  "
            "Repair and compaction are only done on database files.");
        EXPECT_EQ(m.title, Maintenance::ServerMaintainsTitle);
        EXPECT_EQ(m.icon, MsgIcon::Information);
    }
    EXPECT_TRUE(p.busyCalls.empty());
    EXPECT_TRUE(QDir(cwd.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());

    // A database file is not the server's.
    ScriptedPrompter none;
    EXPECT_FALSE(Maintenance::SaidServerMaintains(cwd.filePath(QStringLiteral("kest.mdb")), none));
    EXPECT_TRUE(none.messages.empty());
}
