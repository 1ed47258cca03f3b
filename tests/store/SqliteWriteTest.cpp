// The statements that write, bound by SQLite itself: every kind of value is
// stored exactly as the Qt SQLite driver stores it, and faults still come back
// as DbError with SQLite's message.

#include "store/Database.h"
#include "support/TestDb.h"

#include <QDate>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>
#include <gtest/gtest.h>
#include <limits>

namespace
{

// Each value of the table, as "typeof:value" (what is stored, not what is read;
// numbers with every digit).
QStringList stored(Database& db, const QString& table)
{
    QStringList out;
    for (const QVariantList& r :
        db.rows(QStringLiteral(
                    "SELECT typeof(v), CASE typeof(v) WHEN 'real' THEN printf('%!.17g', v) ELSE quote(v) END FROM ")
            + table + " ORDER BY k"))
        out << r[0].toString() + QLatin1Char(':') + r[1].toString();
    return out;
}

} // namespace

TEST(SqliteWrite, ValuesAreStoredAsTheQtDriverStoresThem)
{
    TestDb t;
    Database& db = t.db();
    db.exec(QStringLiteral("CREATE TABLE ours (k INTEGER, v)"));
    db.exec(QStringLiteral("CREATE TABLE qts (k INTEGER, v)"));
    const QVariantList values {
        42,
        true,
        qint64(1) << 40,
        0.1 + 0.2,
        std::numeric_limits<double>::denorm_min(),
        -0.0,
        QStringLiteral("O'Brien, Muñoz \u20AC"),
        QString(), // a null text: NULL
        QStringLiteral(""), // an empty one: ''
        QVariant(), // no value: NULL
        QDate(1998, 3, 8), // ISO text
        QDate(), // an invalid date: NULL
        QByteArray("\x01\x00\x02", 3), // a blob
        uint(4000000000u),
    };
    // Ours through Database::exec; the same values through Qt's own binding
    // on a second connection to the file.
    for (int k = 0; k < values.size(); ++k)
        EXPECT_EQ(db.exec(QStringLiteral("INSERT INTO ours (k, v) VALUES (?, ?)"), { k, values[k] }), 1);
    const QString name = QStringLiteral("qt-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        c.setDatabaseName(t.path());
        ASSERT_TRUE(c.open());
        QSqlQuery q(c);
        ASSERT_TRUE(q.prepare(QStringLiteral("INSERT INTO qts (k, v) VALUES (?, ?)")));
        for (int k = 0; k < values.size(); ++k) {
            q.bindValue(0, k);
            q.bindValue(1, values[k]);
            ASSERT_TRUE(q.exec()) << k;
        }
        q.finish();
        c.close();
    }
    QSqlDatabase::removeDatabase(name);
    const QStringList ours = stored(db, QStringLiteral("ours")), theirs = stored(db, QStringLiteral("qts"));
    ASSERT_EQ(ours.size(), values.size());
    for (int k = 0; k < values.size(); ++k)
        EXPECT_EQ(ours[k].toStdString(), theirs.value(k).toStdString()) << "value " << k;
    EXPECT_EQ(ours[7], QStringLiteral("null:NULL"));
    EXPECT_EQ(ours[8], QStringLiteral("text:''"));
    EXPECT_EQ(ours[10], QStringLiteral("text:'1998-03-08'"));

    // Rows changed, and a statement run again with other values.
    EXPECT_EQ(db.exec(QStringLiteral("UPDATE ours SET v = ? WHERE k < ?"), { QStringLiteral("x"), 3 }), 3);
    EXPECT_EQ(db.exec(QStringLiteral("UPDATE ours SET v = ? WHERE k < ?"), { QStringLiteral("y"), 1 }), 1);
    EXPECT_EQ(stored(db, QStringLiteral("ours")).mid(0, 3),
        (QStringList { QStringLiteral("text:'y'"), QStringLiteral("text:'x'"), QStringLiteral("text:'x'") }));
}

TEST(SqliteWrite, FaultsAreDbErrorsAndTheStatementStaysUsable)
{
    TestDb t;
    Database& db = t.db();
    db.exec(QStringLiteral("CREATE TABLE u (k INTEGER UNIQUE)"));
    const QString insert = QStringLiteral("INSERT INTO u (k) VALUES (?)");
    db.exec(insert, { 1 });
    try {
        db.exec(insert, { 1 });
        ADD_FAILURE() << "a duplicate was stored";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.msg.contains(QStringLiteral("UNIQUE"))) << e.msg.toStdString();
    }
    EXPECT_EQ(db.exec(insert, { 2 }), 1);
    // Too few values: refused, nothing stored.
    EXPECT_THROW(db.exec(QStringLiteral("INSERT INTO u (k) VALUES (?)"), {}), DbError);
    EXPECT_EQ(db.rows(QStringLiteral("SELECT count(*) FROM u")).at(0).at(0).toInt(), 2);
}
