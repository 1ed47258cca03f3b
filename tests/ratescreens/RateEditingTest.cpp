// The rules behind the rate screens: typed text to stored value, the row the
// screen opens on, and a save that loses nothing but the value it refuses.
#include "rates/RateEditing.h"
#include "store/Database.h"
#include "store/RowSet.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

using namespace RateScreen;

namespace
{

// This layer only converts text. 1,000.5 passes here as a number with a thousands separator, while
// the screen itself refuses commas and rates above 30.
TEST(RateEditing, TypedTextBecomesTheColumnsValue)
{
    struct Case {
        Field field;
        const char* text;
        QVariant expected; // invalid: refused
    };
    const Case cases[] = {
        { EffectiveDate, "4/1/2024", QDate(2024, 4, 1) },
        { EffectiveDate, " 04/01/2024 ", QDate(2024, 4, 1) },
        { EffectiveDate, "4/1/24", QDate(2024, 4, 1) },
        { EffectiveDate, "02/30/2024", QVariant() },
        { EffectiveDate, "2024-04-01", QVariant() },
        { EffectiveDate, "soon", QVariant() },
        { InterestRate, "7", 7.0 },
        { InterestRate, "7.25", 7.25 },
        { InterestRate, "1,000.5", 1000.5 },
        { InterestRate, "0", 0.0 },
        { InterestRate, "seven", QVariant() },
        { InterestRate, "7%", QVariant() },
        { InterestRate, "7.2.5", QVariant() },
        { LeapYear, "Yes", true },
        { LeapYear, "0", false },
        { LeapYear, "maybe", QVariant() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // An invalid QVariant marks a text that must be refused, so valid cases are compared and
        // skipped past the exception check.
        if (c.expected.isValid()) {
            EXPECT_EQ(ValueFromText(c.field, QString::fromUtf8(c.text)), c.expected);
            continue;
        }
        // A try block is used because the wording is checked as well: the message must quote the
        // text as typed, including any spaces.
        try {
            ValueFromText(c.field, QString::fromUtf8(c.text));
            ADD_FAILURE() << "accepted";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.msg.startsWith(QStringLiteral("Data type conversion error: \"") + QString::fromUtf8(c.text)))
                << e.msg.toStdString();
            // The Field value doubles as the index into Columns(), so the enum and the column list
            // must keep the same order.
            EXPECT_TRUE(e.msg.contains(QStringLiteral("cannot be stored in [") + Columns()[c.field].name + "]"))
                << e.msg.toStdString();
        }
    }
    // An empty box clears the value.
    EXPECT_TRUE(ValueFromText(InterestRate, QStringLiteral("  ")).isNull());
    // Clearing is not an error: an empty or blank text gives a null value and does not throw.
    EXPECT_TRUE(ValueFromText(EffectiveDate, QString()).isNull());
}

TEST(RateEditing, FirstZeroRateRowInTheRowSetsOrder)
{
    // Stored out of date order; the row set shows them by effective date.
    TestDb db(QStringLiteral("10/01/2024,0,0\n01/01/2024,1,8\n04/01/2024,1,0\n07/01/2024,1,7\n"));
    // Only the date is given, so the rate is null. Being the earliest date, this row would be
    // found first if null were taken for zero.
    db.db().exec(QStringLiteral("INSERT INTO [Interest Rate] ([Effective Date]) VALUES (?)"),
        { QStringLiteral("2023-10-01") }); // no rate at all: not a zero rate
    RowSet rows(db.db(), Table, Columns());
    rows.setSource(QString(), {}, OrderBy);
    rows.requery();
    ASSERT_EQ(rows.count(), 5);
    // Positions count from zero: 2023-10-01 is 0, 01/01/2024 is 1 and 04/01/2024 is 2.
    EXPECT_EQ(FirstZeroRateRow(rows), 2); // 04/01/2024, not 10/01/2024
    // The caption counts from one, and still showing the first row proves that the search did not
    // move the current position.
    EXPECT_EQ(RecordCaption(rows).toStdString(), "Record: 1");

    TestDb none(QStringLiteral("01/01/2024,1,8\n"));
    RowSet noZero(none.db(), Table, Columns());
    noZero.requery();
    // -1 means no row has a zero rate; an empty row set gives the same answer, so callers must
    // test for it before moving.
    EXPECT_EQ(FirstZeroRateRow(noZero), -1);

    TestDb empty;
    RowSet nothing(empty.db(), Table, Columns());
    nothing.requery();
    EXPECT_EQ(FirstZeroRateRow(nothing), -1);
    EXPECT_EQ(RecordCaption(nothing).toStdString(), "Record: 0");
}

TEST(RateEditing, SaveStoresWhatConvertsAndKeepsWhatDoesNot)
{
    TestDb db(QStringLiteral("01/01/2024,1,8\n04/01/2024,1,0\n"));
    RowSet rows(db.db(), Table, Columns());
    rows.setSource(QString(), {}, OrderBy);
    rows.requery();
    // Zero-based: this is the 04/01/2024 row, whose flag is 1 and rate 0.
    rows.moveTo(1);

    Edits edits;
    edits.leapYear = false;
    edits.interestRate = QStringLiteral("six");
    // SaveEdits takes the edits by reference and clears each one it has stored; what is left
    // afterwards is what still needs correcting.
    QStringList errors = SaveEdits(rows, edits);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("\"six\" is not a number"))) << errors[0].toStdString();
    // The flag is stored, the rate is not, and the refused text is still to do.
    auto stored = db.db().rows(QStringLiteral("SELECT [Leap Year],[Interest Rate] FROM [Interest Rate] "
                                              "ORDER BY [Effective Date]"));
    EXPECT_EQ(stored[1][0].toInt(), 0);
    EXPECT_EQ(stored[1][1].toDouble(), 0.0);
    // The neighbouring row must keep its values, which shows that the write reached only the
    // current row.
    EXPECT_EQ(stored[0][0].toInt(), 1);
    EXPECT_EQ(stored[0][1].toDouble(), 8.0);
    EXPECT_FALSE(edits.leapYear.has_value());
    ASSERT_TRUE(edits.interestRate.has_value());
    EXPECT_EQ(edits.interestRate->toStdString(), "six");
    // The refused text lives on in edits alone; nothing half-done may stay in the row set, or a
    // later move could write it.
    EXPECT_FALSE(rows.hasPending());

    edits.interestRate = QStringLiteral("6.25");
    EXPECT_TRUE(SaveEdits(rows, edits).isEmpty());
    EXPECT_TRUE(edits.empty());
    // 6.25 has an exact binary form, so comparing it with = in SQL is reliable.
    EXPECT_EQ(db.count(QStringLiteral("Interest Rate"), QStringLiteral("[Interest Rate] = ?"), { 6.25 }), 1);
}

TEST(RateEditing, ARefusedWriteStoresNothingOfTheRow)
{
    TestDb db(QStringLiteral("01/01/2024,1,0\n"));
    RowSet rows(db.db(), Table, Columns());
    rows.requery();
    // The hook is shared by the whole process and makes each write fail. It is set after the test
    // data is stored and must be cleared before other tests write.
    Database::writeHook() = [](const QString&) { throw DbError(QStringLiteral("disk I/O error")); };
    Edits edits;
    edits.interestRate = QStringLiteral("5");
    edits.leapYear = false;
    QStringList errors = SaveEdits(rows, edits);
    Database::writeHook() = nullptr;
    // Both values convert, so the failure comes from the write itself, and two edits give one
    // error because they go out as one row.
    EXPECT_EQ(errors, QStringList({ QStringLiteral("disk I/O error") }));
    EXPECT_TRUE(edits.interestRate.has_value());
    EXPECT_TRUE(edits.leapYear.has_value());
    EXPECT_FALSE(rows.hasPending());
    // The row still has its old rate and flag together, and both edits above are kept for another
    // attempt.
    EXPECT_EQ(db.count(QStringLiteral("Interest Rate"), QStringLiteral("[Interest Rate] = 0 AND [Leap Year] = 1")), 1);
}

TEST(RateEditing, TextsShownByTheScreenAndTheGrid)
{
    // The date is shown in the month-first form that ValueFromText accepts, so a displayed value
    // can be read back.
    EXPECT_EQ(FieldText(EffectiveDate, QDate(2024, 4, 1)).toStdString(), "04/01/2024");
    EXPECT_EQ(FieldText(InterestRate, 7.25).toStdString(), "7.25");
    EXPECT_EQ(FieldText(InterestRate, QVariant()).toStdString(), "");
    EXPECT_EQ(GridText(LeapYear, true).toStdString(), "Yes");
    EXPECT_EQ(GridText(LeapYear, false).toStdString(), "No");
    // A flag that was never set is listed as No, so the grid does not tell null from false.
    EXPECT_EQ(GridText(LeapYear, QVariant()).toStdString(), "No");
    EXPECT_EQ(DataErrorText(QStringLiteral("x")).toStdString(), "Data error event hit err:x");
}

} // namespace
