// The updatable row set behind the screens with a data source.

#include "store/RowSet.h"
#include "store/Database.h"
#include "support/TestDb.h"

#include <QDate>
#include <gtest/gtest.h>

namespace
{

// A few columns of [Back Pay], one of each kind.
enum Col { Ssn, Period, PayDate, Paid, LeapYr, Note };

std::vector<ColumnSpec> backPayColumns()
{
    return { { QStringLiteral("SSN"), ColType::Text }, { QStringLiteral("Pay Period"), ColType::Integer },
        { QStringLiteral("Pay Date"), ColType::Date }, { QStringLiteral("Tot Gross Paid"), ColType::Real },
        { QStringLiteral("Leap Yr"), ColType::Flag }, { QStringLiteral("Note"), ColType::Text } };
}

class RowSetTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (IsSkipped())
            return;
        // Stored out of pay period order, with a row of another record.
        addRow(QStringLiteral("123-45-6789"), 2, QStringLiteral("1998-01-23"), 200.5);
        addRow(QStringLiteral("123-45-6789"), 1, QStringLiteral("1998-01-09"), 100.25);
        addRow(QStringLiteral("999-99-9999"), 1, QStringLiteral("1998-01-09"), 1.0);
        addRow(QStringLiteral("123-45-6789"), 3, QStringLiteral("1998-02-06"), 300.0);
        rs.setSource(QStringLiteral("[SSN] = ?"), { QStringLiteral("123-45-6789") }, QStringLiteral("[Pay Period]"));
        rs.onReposition = [this] {
            ++repositions;
            positions.push_back(rs.position());
        };
    }

    void addRow(const QString& ssn, int period, const QString& payDate, double paid)
    {
        t.db().exec(QStringLiteral("INSERT INTO [Back Pay] ([SSN],[Pay Period],[Pay Date],[Tot Gross Paid],[Leap Yr]) "
                                   "VALUES (?,?,?,?,0)"),
            { ssn, period, payDate, paid });
    }

    // The stored row of a pay period, read straight from the table, as
    // "pay date|its storage type|paid|leap flag|note" with NULL for null. The
    // storage type is SQLite's "text" or "null"; the server's column is a date
    // column whatever it holds, which the test reads as "text" too.
    std::string stored(int period)
    {
        const QString storage = onServer() ? QStringLiteral("CASE WHEN [Pay Date] IS NULL THEN 'null' ELSE 'text' END")
                                           : QStringLiteral("typeof([Pay Date])");
        auto r = t.db().rows(QStringLiteral("SELECT [Pay Date], ") + storage
                + QStringLiteral(", [Tot Gross Paid], [Leap Yr], [Note] "
                                 "FROM [Back Pay] WHERE [SSN] = ? AND [Pay Period] = ?"),
            { QStringLiteral("123-45-6789"), period });
        if (r.size() != 1)
            return "no row";
        QStringList parts;
        for (const QVariant& v : r[0])
            parts << (v.isNull() ? QStringLiteral("NULL") : v.toString());
        return parts.join(QLatin1Char('|')).toStdString();
    }

    double storedPaid(int period)
    {
        auto r = t.db().rows(
            QStringLiteral("SELECT [Tot Gross Paid] FROM [Back Pay] WHERE [SSN] = ? AND [Pay Period] = ?"),
            { QStringLiteral("123-45-6789"), period });
        return r.size() == 1 ? r[0][0].toDouble() : -1;
    }

    int periodsInTable()
    {
        return t.count(QStringLiteral("Back Pay"), QStringLiteral("[SSN] = ?"), { QStringLiteral("123-45-6789") });
    }

    TestDb t { QString(), GetParam() };
    RowSet rs { t.db(), QStringLiteral("Back Pay"), backPayColumns() };
    int repositions = 0;
    std::vector<int> positions;
};

} // namespace

QM_ON_BOTH_ENGINES(RowSetTest);

TEST_P(RowSetTest, RequeryReadsTheSelectionInOrderWithTypedValues)
{
    rs.requery();
    ASSERT_EQ(rs.count(), 3);
    EXPECT_EQ(rs.position(), 0);
    EXPECT_EQ(repositions, 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(rs.stored(i, Period).toLongLong(), i + 1);

    EXPECT_EQ(rs.value(Ssn).typeId(), QMetaType::QString);
    EXPECT_EQ(rs.value(Period).typeId(), QMetaType::LongLong);
    EXPECT_EQ(rs.value(PayDate).typeId(), QMetaType::QDate);
    EXPECT_EQ(rs.value(Paid).typeId(), QMetaType::Double);
    EXPECT_EQ(rs.value(LeapYr).typeId(), QMetaType::Bool);
    EXPECT_FALSE(rs.value(Note).isValid()); // null

    EXPECT_EQ(rs.value(PayDate).toDate(), QDate(1998, 1, 9));
    EXPECT_EQ(rs.value(Paid).toDouble(), 100.25);
    EXPECT_EQ(rs.value(QStringLiteral("tot gross paid")).toDouble(), 100.25); // names match without case
    EXPECT_FALSE(rs.value(LeapYr).toBool());
}

TEST_P(RowSetTest, EmptySelectionHasNoCurrentRow)
{
    rs.setSource(QStringLiteral("[SSN] = ?"), { QStringLiteral("000-00-0000") }, QString());
    rs.requery();
    EXPECT_EQ(rs.count(), 0);
    EXPECT_EQ(rs.position(), -1);
    EXPECT_FALSE(rs.hasCurrent());
    EXPECT_FALSE(rs.value(Ssn).isValid());
    rs.setValue(Ssn, QStringLiteral("x")); // nothing to edit
    EXPECT_FALSE(rs.hasPending());
}

TEST_P(RowSetTest, MovesFireRepositionAtEveryNewPosition)
{
    rs.requery();
    positions.clear();
    rs.moveLast();
    rs.movePrevious();
    rs.moveFirst();
    rs.moveNext();
    rs.moveTo(2);
    EXPECT_EQ(positions, (std::vector<int> { 2, 1, 0, 1, 2 }));
    EXPECT_EQ(rs.value(Period).toLongLong(), 3);

    // Moves beyond the ends keep the current row.
    rs.moveNext();
    EXPECT_EQ(rs.position(), 2);
    rs.moveTo(7);
    EXPECT_EQ(rs.position(), 2);
    rs.moveFirst();
    rs.movePrevious();
    EXPECT_EQ(rs.position(), 0);
    rs.moveTo(-1);
    EXPECT_EQ(rs.position(), 0);
}

TEST_P(RowSetTest, PendingEditIsWrittenWhenAnotherRowBecomesCurrent)
{
    using Move = std::function<void(RowSet&)>;
    const struct {
        const char* name;
        Move move;
    } moves[] = {
        { "moveNext", [](RowSet& r) { r.moveNext(); } },
        { "moveLast", [](RowSet& r) { r.moveLast(); } },
        { "moveTo", [](RowSet& r) { r.moveTo(1); } },
        { "moveFirst", [](RowSet& r) { r.moveFirst(); } },
        { "beginNew", [](RowSet& r) { r.beginNew(); } },
        { "write", [](RowSet& r) { r.write(); } },
    };
    double paid = 100.25;
    for (const auto& m : moves) {
        SCOPED_TRACE(m.name);
        rs.requery();
        const double before = paid;
        paid += 1;
        rs.setValue(Paid, paid);
        rs.setValue(PayDate, QDate(1998, 1, 16));
        rs.setValue(LeapYr, true);
        rs.setValue(Note, QStringLiteral("O'Brien's note"));
        EXPECT_TRUE(rs.hasPending());
        EXPECT_EQ(rs.value(Paid).toDouble(), paid); // the pending value shows
        EXPECT_EQ(storedPaid(1), before); // not yet in the table
        m.move(rs);
        EXPECT_EQ(stored(1), "1998-01-16|text|" + QString::number(paid).toStdString() + "|1|O'Brien's note");
        EXPECT_EQ(rs.stored(0, Paid).toDouble(), paid);
        EXPECT_EQ(rs.stored(0, PayDate).toDate(), QDate(1998, 1, 16));
        rs.discardPending();
    }
    EXPECT_EQ(periodsInTable(), 3); // only updates, no row added
}

TEST_P(RowSetTest, RequeryDropsPendingEdits)
{
    const RowSet::Requery kinds[] = { RowSet::Requery::Reload, RowSet::Requery::Cached };
    for (RowSet::Requery how : kinds) {
        rs.requery();
        rs.moveLast();
        rs.setValue(Paid, 5.0);
        rs.requery(how);
        EXPECT_FALSE(rs.hasPending());
        EXPECT_EQ(rs.position(), 0);
        EXPECT_EQ(rs.stored(2, Paid).toDouble(), 300.0);
        EXPECT_EQ(storedPaid(3), 300.0);
    }
}

TEST_P(RowSetTest, BeginNewThenWriteInsertsTypedRow)
{
    rs.requery();
    int writtenAt = -2;
    rs.onRowWritten = [&](int pos) { writtenAt = pos; };
    rs.beginNew();
    EXPECT_TRUE(rs.isNewRow());
    EXPECT_TRUE(rs.hasCurrent());
    EXPECT_EQ(rs.position(), 3);
    EXPECT_FALSE(rs.value(Ssn).isValid()); // a new row starts empty
    rs.setValue(Ssn, QStringLiteral("123-45-6789"));
    rs.setValue(Period, QStringLiteral("4")); // text typed into a bound field
    rs.setValue(PayDate, QDate(1998, 2, 20));
    rs.setValue(Paid, QStringLiteral("400.75"));
    rs.setValue(LeapYr, 1);
    EXPECT_EQ(periodsInTable(), 3);
    rs.write();
    EXPECT_EQ(writtenAt, 3);
    EXPECT_FALSE(rs.isNewRow());
    EXPECT_FALSE(rs.hasPending());
    EXPECT_EQ(rs.count(), 4);
    EXPECT_EQ(rs.position(), 3);
    EXPECT_EQ(periodsInTable(), 4);
    EXPECT_EQ(stored(4), "1998-02-20|text|400.75|1|NULL");
    // Held as the table holds it, without reading it again.
    EXPECT_EQ(rs.value(Period).typeId(), QMetaType::LongLong);
    EXPECT_EQ(rs.value(Period).toLongLong(), 4);
    EXPECT_EQ(rs.value(Paid).typeId(), QMetaType::Double);
    EXPECT_EQ(rs.value(LeapYr).typeId(), QMetaType::Bool);
    EXPECT_TRUE(rs.value(LeapYr).toBool());

    // A begun row is stored when another row becomes current.
    rs.beginNew();
    rs.setValue(Ssn, QStringLiteral("123-45-6789"));
    rs.setValue(Period, 5);
    rs.moveFirst();
    EXPECT_EQ(periodsInTable(), 5);
    EXPECT_EQ(rs.count(), 5);
    rs.requery(RowSet::Requery::Reload);
    EXPECT_EQ(rs.count(), 5);
    EXPECT_EQ(rs.stored(4, Period).toLongLong(), 5);
    EXPECT_FALSE(rs.stored(4, PayDate).isValid());
}

TEST_P(RowSetTest, BeginNewWritesThePendingEditFirst)
{
    rs.requery();
    rs.setValue(Paid, 111.0);
    rs.beginNew();
    EXPECT_EQ(storedPaid(1), 111.0);
    // A begun row that is discarded leaves nothing behind.
    rs.discardPending();
    EXPECT_FALSE(rs.isNewRow());
    EXPECT_TRUE(rs.hasCurrent());
    EXPECT_EQ(rs.count(), 3);
    rs.moveLast();
    EXPECT_EQ(periodsInTable(), 3);
}

TEST_P(RowSetTest, DeleteCurrentMovesToTheNextOrPrevious)
{
    rs.requery();
    rs.moveTo(1);
    positions.clear();
    rs.deleteCurrent(); // period 2
    EXPECT_EQ(rs.count(), 2);
    EXPECT_EQ(rs.value(Period).toLongLong(), 3);
    EXPECT_EQ(positions, std::vector<int> { 1 });
    EXPECT_EQ(periodsInTable(), 2);
    EXPECT_EQ(stored(2), "no row");

    rs.deleteCurrent(); // period 3, the last: the previous row becomes current
    EXPECT_EQ(rs.position(), 0);
    EXPECT_EQ(rs.value(Period).toLongLong(), 1);

    rs.setValue(Paid, 9.0); // a pending edit of a deleted row is not written
    rs.deleteCurrent();
    EXPECT_EQ(rs.count(), 0);
    EXPECT_EQ(rs.position(), -1);
    EXPECT_FALSE(rs.hasCurrent());
    EXPECT_EQ(periodsInTable(), 0);
    rs.deleteCurrent(); // nothing left: no effect
    EXPECT_EQ(t.count(QStringLiteral("Back Pay")), 1); // the other record's row stays
}

TEST_P(RowSetTest, CachedRequeryKeepsRowsReloadReadsThemAgain)
{
    rs.requery();
    rs.moveLast();
    addRow(QStringLiteral("123-45-6789"), 0, QStringLiteral("1997-12-26"), 50.0); // behind the row set's back
    rs.requery(RowSet::Requery::Cached);
    EXPECT_EQ(rs.count(), 3);
    EXPECT_EQ(rs.position(), 0);
    EXPECT_EQ(rs.value(Period).toLongLong(), 1);
    rs.requery(RowSet::Requery::Reload);
    EXPECT_EQ(rs.count(), 4);
    EXPECT_EQ(rs.value(Period).toLongLong(), 0);
}

TEST_P(RowSetTest, FailedWriteKeepsTheRowAndItsEdits)
{
    rs.requery();
    rs.setValue(Paid, 42.0);
    Database::writeHook() = [](const QString&) { throw DbError(QStringLiteral("database is locked")); };
    EXPECT_THROW(rs.moveNext(), DbError);
    EXPECT_THROW(rs.beginNew(), DbError);
    Database::writeHook() = nullptr;
    EXPECT_EQ(rs.position(), 0);
    EXPECT_FALSE(rs.isNewRow());
    EXPECT_TRUE(rs.hasPending());
    EXPECT_EQ(rs.value(Paid).toDouble(), 42.0);
    EXPECT_EQ(rs.stored(0, Paid).toDouble(), 100.25);
    rs.moveNext();
    EXPECT_EQ(storedPaid(1), 42.0);
}

TEST_P(RowSetTest, ValueTheColumnCannotHoldIsAnError)
{
    const struct {
        int col;
        QVariant value;
    } bad[] = {
        { Paid, QStringLiteral("abc") },
        { Paid, QStringLiteral("12abc") },
        { Period, QStringLiteral("four") },
        { PayDate, QStringLiteral("02/30/1998") },
        { PayDate, QStringLiteral("junk") },
        { PayDate, QDate() },
        { LeapYr, QStringLiteral("maybe") },
    };
    rs.requery();
    for (const auto& c : bad) {
        SCOPED_TRACE(
            ::testing::Message() << rs.column(c.col).name.toStdString() << " := " << c.value.toString().toStdString());
        rs.setValue(c.col, c.value);
        try {
            rs.write();
            ADD_FAILURE() << "stored";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.msg.contains(rs.column(c.col).name)) << e.msg.toStdString();
        }
        EXPECT_TRUE(rs.hasPending());
        EXPECT_EQ(stored(1), "1998-01-09|text|100.25|0|NULL");
        EXPECT_EQ(rs.stored(0, Paid).toDouble(), 100.25);
        rs.discardPending();
    }

    // Texts that do name a value are converted; empty texts are null.
    rs.setValue(Paid, QStringLiteral("150.5"));
    rs.setValue(Period, QStringLiteral("1"));
    rs.setValue(PayDate, QStringLiteral("1998-01-16"));
    rs.setValue(LeapYr, QStringLiteral("1"));
    rs.write();
    EXPECT_EQ(stored(1), "1998-01-16|text|150.5|1|NULL");
    EXPECT_EQ(rs.value(PayDate).toDate(), QDate(1998, 1, 16));
    rs.setValue(Paid, QString());
    rs.setValue(PayDate, QStringLiteral(" "));
    rs.write();
    EXPECT_EQ(stored(1), "NULL|null|NULL|1|NULL");
    EXPECT_FALSE(rs.value(Paid).isValid());
}

TEST_P(RowSetTest, FailedReloadLeavesTheRowsAsTheyWere)
{
    rs.requery();
    rs.moveLast();
    rs.setSource(QStringLiteral("[No Such Column] = ?"), { 1 }, QString());
    EXPECT_THROW(rs.requery(RowSet::Requery::Reload), DbError);
    EXPECT_EQ(rs.count(), 3);
    EXPECT_EQ(rs.position(), 2);
    EXPECT_EQ(rs.value(Period).toLongLong(), 3);
}
