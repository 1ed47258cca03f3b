// The desktop program's command line.

#include "app/CommandLine.h"

#include <gtest/gtest.h>

TEST(CommandLineTest, OptionsAndBadUsage)
{
    struct Case {
        QStringList args;
        bool help, version, checkStart;
        QString db, error;
    };
    const Case cases[] = {
        { {}, false, false, false, {}, {} },
        { { QStringLiteral("--db"), QStringLiteral("/srv/office.mdb") }, false, false, false,
            QStringLiteral("/srv/office.mdb"), {} },
        { { QStringLiteral("--db=a b.mdb"), QStringLiteral("-v") }, false, true, false, QStringLiteral("a b.mdb"), {} },
        { { QStringLiteral("-h"), QStringLiteral("--check-start") }, true, false, true, {}, {} },
        { { QStringLiteral("--db") }, false, false, false, {}, QStringLiteral("--db needs a path") },
        { { QStringLiteral("--db=") }, false, false, false, {}, QStringLiteral("--db needs a path") },
        { { QStringLiteral("kest.mdb") }, false, false, false, {}, QStringLiteral("unknown argument: kest.mdb") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        const CommandLine::Desktop d = CommandLine::ParseDesktop(c.args);
        EXPECT_EQ(d.help, c.help);
        EXPECT_EQ(d.version, c.version);
        EXPECT_EQ(d.checkStart, c.checkStart);
        EXPECT_EQ(d.db, c.db);
        EXPECT_EQ(d.error, c.error);
    }
    EXPECT_EQ(CommandLine::VersionText(QStringLiteral("quillmark")), QStringLiteral("quillmark " QUILLMARK_VERSION));
}
