// Savepoints inside a transaction, as the settlement import uses them: one
// part undone alone while the transaction goes on, with the actions inside a
// part nesting their own transactions.

#include "support/TestDb.h"

#include <gtest/gtest.h>

namespace
{

void addRate(Database& db, const char* date)
{
    db.exec(QStringLiteral("INSERT INTO [Interest Rate] ([Effective Date],[Leap Year],[Interest Rate]) VALUES (?,0,5)"),
        { QString::fromLatin1(date) });
}

// An action as the record workflows write: its own transaction, rolled back
// when it throws.
void action(Database& db, const char* date, bool fail)
{
    Transaction t(db);
    addRate(db, date);
    if (fail)
        throw std::runtime_error("refused");
    t.commit();
}

} // namespace

TEST(Savepoint, APartIsUndoneAloneAndTheRestCommits)
{
    TestDb t;
    Database& db = t.db();
    {
        Transaction whole(db);
        {
            Savepoint part(db);
            action(db, "2001-01-01", false);
            part.release();
        }
        {
            Savepoint part(db);
            action(db, "2002-01-01", false);
            EXPECT_THROW(action(db, "2003-01-01", true), std::runtime_error);
            // The failed action condemned its part: releasing it undoes it.
            EXPECT_THROW(part.release(), DbError);
        }
        {
            Savepoint part(db);
            EXPECT_THROW(action(db, "2004-01-01", true), std::runtime_error);
            // not released: undone when the guard goes
        }
        {
            Savepoint outer(db);
            action(db, "2005-01-01", false);
            {
                Savepoint inner(db);
                action(db, "2006-01-01", false);
            }
            outer.release();
        }
        EXPECT_EQ(t.count("Interest Rate"), 2);
        whole.commit(); // the failed parts do not condemn the whole
    }
    auto rows = db.rows(QStringLiteral("SELECT [Effective Date] FROM [Interest Rate] ORDER BY 1"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0].toString(), "2001-01-01");
    EXPECT_EQ(rows[1][0].toString(), "2005-01-01");
    EXPECT_FALSE(db.inTransaction());
}

TEST(Savepoint, NeedsATransactionAndGoesWithItsRollback)
{
    TestDb t;
    Database& db = t.db();
    EXPECT_THROW(Savepoint { db }, DbError);
    {
        Transaction whole(db);
        Savepoint part(db);
        addRate(db, "2001-01-01");
        part.release();
        // not committed: the released part goes with the whole
    }
    EXPECT_EQ(t.count("Interest Rate"), 0);
    // The connection is usable afterwards.
    {
        Transaction whole(db);
        Savepoint part(db);
        addRate(db, "2001-01-01");
        part.release();
        whole.commit();
    }
    EXPECT_EQ(t.count("Interest Rate"), 1);
}
