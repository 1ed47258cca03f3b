// Date text (month/day/year) and the apostrophe doubling of QuoteSql.

#include "core/text/DateText.h"
#include "common/QuoteSql.h"

#include <gtest/gtest.h>

TEST(ReadDate, AcceptedForms)
{
    const struct {
        const char* text;
        QDate expected;
    } cases[] = {
        {"1/5/1998", QDate(1998, 1, 5)},
        {"01/05/1998", QDate(1998, 1, 5)},
        {"12/31/1999", QDate(1999, 12, 31)},
        {"2/29/2000", QDate(2000, 2, 29)},
        {"1/5/98", QDate(1998, 1, 5)},
        {"01/05/98", QDate(1998, 1, 5)},
        {"1/1/29", QDate(2029, 1, 1)},  // last year of the window
        {"1/1/30", QDate(1930, 1, 1)},  // first year of the window
        {"1/1/00", QDate(2000, 1, 1)},
        {"12/31/99", QDate(1999, 12, 31)},
        {" 3/31/1998 ", QDate(1998, 3, 31)},
        {"12/22/1987", QDate(1987, 12, 22)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "\"" << c.text << "\"");
        std::optional<QDate> d = readDate(QString::fromLatin1(c.text));
        ASSERT_TRUE(d.has_value());
        EXPECT_EQ(*d, c.expected);
    }
}

TEST(ReadDate, RejectedTexts)
{
    const char* cases[] = {
        "2/30/1998",   // no such day
        "2/29/1999",   // not a leap year
        "13/01/1998",  // no such month
        "0/10/1998",
        "1/0/1998",
        "1998-01-01",  // ISO order is not month/day/year
        "",
        "   ",
        "garbage",
        "1/1",
        "1/1/1998/1",
        "1//1998",
        "1/1/998",    // three-digit year
        "1/1/5",      // one-digit year
        "1/1/19981",
        "001/01/1998",
        "1.1.1998",
        "a/b/cdef",
        "+1/1/1998",
        "1/1/1998x",
    };
    for (const char* t : cases) {
        SCOPED_TRACE(::testing::Message() << "\"" << t << "\"");
        EXPECT_FALSE(readDate(QString::fromLatin1(t)).has_value());
    }
}

TEST(DateText, MaskedPlainAndIso)
{
    const struct {
        QDate d;
        const char* masked;
        const char* plain;
        const char* iso;
    } cases[] = {
        {QDate(1998, 1, 5), "01/05/1998", "1/5/1998", "1998-01-05"},
        {QDate(1998, 12, 31), "12/31/1998", "12/31/1998", "1998-12-31"},
        {QDate(2000, 2, 29), "02/29/2000", "2/29/2000", "2000-02-29"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.iso);
        EXPECT_EQ(dateMasked(c.d).toStdString(), std::string(c.masked));
        EXPECT_EQ(datePlain(c.d).toStdString(), std::string(c.plain));
        EXPECT_EQ(dateIso(c.d).toStdString(), std::string(c.iso));
        EXPECT_EQ(fromIso(dateIso(c.d)), c.d);
        // Both text forms read back as the same date.
        EXPECT_EQ(readDate(dateMasked(c.d)), std::optional<QDate>(c.d));
        EXPECT_EQ(readDate(datePlain(c.d)), std::optional<QDate>(c.d));
    }
    EXPECT_TRUE(dateMasked(QDate()).isEmpty());
    EXPECT_TRUE(datePlain(QDate()).isEmpty());
    EXPECT_FALSE(fromIso(QStringLiteral("01/05/1998")).isValid());
}

TEST(QuoteSql, DoublesEveryApostrophe)
{
    const struct {
        const char* text;
        const char* quoted;
    } cases[] = {
        {"", ""},
        {"Smith", "Smith"},
        {"O'Brien", "O''Brien"},
        {"'", "''"},
        {"'''", "''''''"},
        {"'a'b'", "''a''b''"},
        {"it''s", "it''''s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "\"" << c.text << "\"");
        QString q = QuoteSql(QString::fromLatin1(c.text));
        EXPECT_EQ(q.toStdString(), std::string(c.quoted));
        EXPECT_EQ(UnquoteSql(q).toStdString(), std::string(c.text));
    }
}
