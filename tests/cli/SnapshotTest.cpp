// What one command or one preview shows of a record comes from one moment of
// the database, on both engines: another workstation's `factor` that rewrites
// the record (a real process, run to its end) between the reads of `show`, of
// the report road or of a CSV export changes none of what it shows.
//
// The rewrite is put exactly between two reads: a test hook of the store runs
// `factor` when the reader first reads [Report], after it read [Back Pay].

#include "CliSupport.h"
#include "payperiods/RecordRoads.h"
#include "reports/ReportEngine.h"
#include "reports/ReportRoad.h"
#include "statement/RecordCsv.h"
#include "support/TestDb.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

const QString kSsn = QStringLiteral("123-45-6789");
const QString kCode = QStringLiteral("A");

QString writeCase(const QTemporaryDir& dir)
{
    QJsonObject o = FourPeriodCase(
        kSsn, QStringLiteral("06/30/1998"), [](int i) { return QString::number(2500 + 10 * i); });
    o[QStringLiteral("middle")] = QString();
    o[QStringLiteral("agency")] = QStringLiteral("Agency");
    o[QStringLiteral("notes")] = QString();
    return WriteJson(dir.filePath(QStringLiteral("case.json")), o);
}

// Everything a report shows, as text.
QString documentText(const ReportDocument& d)
{
    QStringList t;
    t << d.titleLines.join(QLatin1Char('/'));
    for (const ReportValueLine& l : d.header)
        t << l.label + QLatin1Char('=') + l.value;
    for (const QStringList& r : d.rows)
        t << r.join(QLatin1Char('|'));
    t << d.totals.join(QLatin1Char('|'));
    for (const ReportValueLine& l : d.summary)
        t << l.label + QLatin1Char('=') + l.value;
    for (const ReportBlock& b : d.blocks) {
        t << b.text;
        for (const QStringList& r : b.table.rows)
            t << r.join(QLatin1Char('|'));
        t << b.table.totals.join(QLatin1Char('|'));
    }
    return t.join(QLatin1Char('\n'));
}

QStringList reportRoad(const QString& db)
{
    QStringList docs;
    ReportEngine engine(db);
    RunRecordReports(engine, QStringLiteral(QM_SOURCE_DIR "/data/reports"), kSsn, kCode,
        [&](ReportEngine& e) { docs << documentText(e.document()); });
    return docs;
}

QString showText(const QString& db)
{
    return QString::fromUtf8(QJsonDocument(RecordJson(db, kSsn, kCode, {})).toJson());
}

// Runs `factor` in another process, to its end, the first time the reader
// reads [Report]; the hook goes with the object.
class RewriteBetweenReads
{
public:
    explicit RewriteBetweenReads(const QString& db)
    {
        Database::readHook() = [this, db](const QString& sql) {
            if (m_done || !sql.contains(QLatin1String("FROM [Report]")))
                return;
            m_done = true;
            m_run = runCli({ QStringLiteral("--db"), db, QStringLiteral("factor"), kSsn, kCode, QStringLiteral("4000"),
                QStringLiteral("1000") });
        };
    }
    ~RewriteBetweenReads() { Database::readHook() = nullptr; }
    bool done() const { return m_done; }
    const CliRun& run() const { return m_run; }

private:
    bool m_done = false;
    CliRun m_run;
};

class Snapshot : public EngineTest
{
};

} // namespace

QM_ON_BOTH_ENGINES(Snapshot);

TEST_P(Snapshot, ShowTheFourReportsAndExportReadOneMomentWhileFactorRewritesTheRecord)
{
    TestDb t(ratesEightSeven(), engine());
    QTemporaryDir dir;
    const CliRun made = runCli({ QStringLiteral("--db"), t.path(), QStringLiteral("compute"), writeCase(dir) });
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();

    struct Reader {
        const char* name;
        std::function<QString()> read;
    };
    const std::vector<Reader> readers {
        { "show", [&] { return showText(t.path()); } },
        { "report road", [&] { return reportRoad(t.path()).join(QStringLiteral("\n----\n")); } },
        { "export", [&] {
             Database db(t.path());
             return QString::fromUtf8(RecordCsv(db, kSsn, kCode));
         } },
    };
    for (const Reader& r : readers) {
        SCOPED_TRACE(r.name);
        const QString before = r.read();
        QString during;
        {
            RewriteBetweenReads rewrite(t.path());
            during = r.read();
            ASSERT_TRUE(rewrite.done()) << "the reader never read [Report]";
            ASSERT_EQ(rewrite.run().exitCode, 0) << rewrite.run().err.toStdString();
        }
        const QString after = r.read();
        // The rewrite changed the record, and the reader saw none of it.
        EXPECT_NE(after, before);
        EXPECT_EQ(during.toStdString(), before.toStdString());
        // Back to the first figures for the next reader.
        const CliRun undo = runCli({ QStringLiteral("--db"), t.path(), QStringLiteral("factor"), kSsn, kCode,
            QStringLiteral("4000"), QStringLiteral("0") });
        ASSERT_EQ(undo.exitCode, 0) << undo.err.toStdString();
    }
}

// A read never hides a write: nothing can be written inside it.
TEST_P(Snapshot, NothingIsWrittenInsideARead)
{
    TestDb t(ratesEightSeven(), engine());
    ReadSnapshot snapshot(t.path());
    EXPECT_THROW(Transaction w(snapshot.db()), DbError);
}
