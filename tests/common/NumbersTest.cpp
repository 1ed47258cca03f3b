// Number text: masks, plain text, the two readings, the 16-bit conversion and
// the render-and-read-back rounding step the computations rely on.

#include "core/text/Numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iomanip>
#include <limits>
#include <vector>

namespace {

struct DoubleMaskCase {
    double value;
    const char* mask;
    const char* expected;
    const char* why;
};

}  // namespace

TEST(FormatMask, DoubleValues)
{
    const DoubleMaskCase cases[] = {
        // Every mask in use, on ordinary values.
        {1234.5, "#,##0.00#######", "1,234.50", "thousands separator, two decimals always shown"},
        {1234.5, "###0.00#######", "1234.50", "no separator without a comma in the mask"},
        {1234567.5, "#,##0.00#######", "1,234,567.50", "two separators"},
        {123.0, "#,##0.00#######", "123.00", "no separator below a thousand"},
        {8.0, "0.00", "8.00", "whole number under 0.00"},
        {8.0, "##0.00", "8.00", "leading # digits not shown"},
        {0.5, "##0.00", "0.50", "the one 0 before the point is always shown"},
        {8.0 / 36500, "0.000000000", "0.000219178", "daily rate of 8 per cent"},
        {8.0 / 36600, "0.000000000", "0.000218579", "leap-year daily rate of 8 per cent"},
        {7.0 / 36500, "0.000000000", "0.000191781", "daily rate of 7 per cent"},
        {0.25, "#0.000000000", "0.250000000", "nine decimals always shown"},
        {8.0 / 36500, "#0.000000000", "0.000219178", "daily rate under the factor-box mask"},
        {8.0 / 36500, "##0.00#######", "0.000219178", "optional decimals shown when significant"},
        {3.072867, "#,###0.#########", "3.072867", "optional decimals only, trailing zeros dropped"},
        {1234567.891, "#,###0.#########", "1,234,567.891", "separators with optional decimals"},
        {2009.2280435115995, "###0.00#########", "2009.2280435116", "eleven decimals, trailing zero dropped"},
        {1003.0728670000001, "###0.00#######", "1003.072867", "binary noise beyond nine decimals goes"},
        {1.0 / 3, "##0.00000000000", "0.33333333333", "eleven decimals all shown"},
        {1.0 / 3, "###0.00#######", "0.333333333", "nine decimals"},
        {1000.0, "###0.00#######", "1000.00", "optional decimals dropped, required kept"},

        // Zero and negative values.
        {0.0, "0.000000000", "0.000000000", "zero"},
        {0.0, "##0.00", "0.00", "zero under ##0.00"},
        {-0.0, "0.00", "0.00", "negative zero shows no sign"},
        {-0.004, "0.00", "0.00", "a negative value that rounds to zero shows no sign"},
        {-1234.5, "#,##0.00#######", "-1,234.50", "negative with separator"},
        {-3.072867, "#,###0.#########", "-3.072867", "negative with optional decimals"},
        {-2.675, "0.00", "-2.68", "half away from zero on the negative side"},

        // The second step rounds half away from zero, after the first step.
        {0.125, "0.00", "0.13", "exact binary tie: away from zero, not to even"},
        {2.675, "0.00", "2.68", "binary 2.67499999... is 2.67500000000000 at 15 digits"},
        {1.005, "##0.00", "1.01", "binary 1.00499999... is 1.00500000000000 at 15 digits"},
        {9.999999999999995, "###0.00#########", "10.00", "15 digits 9.99999999999999, then carry into the units"},
        {99999.99999999995, "###0.00#######", "100000.00", "carry through every digit"},

        // The first step: 15 significant digits, half away from zero, on the
        // exact binary value.
        {100000000000000.5, "###0.00#######", "100000000000001.00", "exact tie at the 16th digit"},
        {100000000000002.5, "###0.00#######", "100000000000003.00", "exact tie: away from zero, not to even"},
        {-100000000000002.5, "###0.00#######", "-100000000000003.00", "negative exact tie"},
        {1234.567890123455, "##0.00000000000", "1234.56789012346", "16th digit 5, binary value just above"},
        {1001.123456789015, "##0.00000000000", "1001.12345678901", "16th digit 5 in the text, binary value just below"},
        {123456.1234567895, "0.000000000", "123456.123456790", "15 digits reach the 9th decimal"},
        {0.1 + 0.2, "##0.00000000000", "0.30000000000", "binary noise below 15 digits"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.why << ": " << c.value << " with \"" << c.mask << "\"");
        EXPECT_EQ(formatMask(c.value, QString::fromLatin1(c.mask)).toStdString(), std::string(c.expected));
    }
}

TEST(FormatMask, ADoubleKeepsItsFifteenDigits)
{
    // 123456.78 in single precision is 123456.78125 exactly: no digit is lost
    // on the way to the text.
    EXPECT_EQ(formatMask(double(123456.78f), QStringLiteral("###0.00#######")), QStringLiteral("123456.78125"));
}

TEST(PlainNumber, ShortestFormUpToTheDigitsOfTheType)
{
    const struct {
        double value;
        const char* expected;
    } doubles[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {1000.0, "1000"},
        {-2.5, "-2.5"},
        {0.000219178, "0.000219178"},
        {2009.228043512, "2009.228043512"},
        {1.0 / 3, "0.333333333333333"},
        {2.0 / 3, "0.666666666666667"},
        {0.1 + 0.2, "0.3"},
        {1234567.5, "1234567.5"},
        {100000000000000.5, "100000000000001"},
        {123456789012345.0, "123456789012345"},
    };
    for (const auto& c : doubles) {
        SCOPED_TRACE(::testing::Message() << "double " << c.value);
        EXPECT_EQ(plainNumber(c.value).toStdString(), std::string(c.expected));
    }
}

TEST(ReadLeadingNumber, TakesTheNumberAtTheStart)
{
    const struct {
        const char* text;
        double expected;
    } cases[] = {
        {"1,250.00", 1},
        {"  12.5abc", 12.5},
        {"", 0},
        {"abc", 0},
        {"-3", -3},
        {"+4.25", 4.25},
        {".5", 0.5},
        {"1003.072867", 1003.072867},
        {"0.000219178", 0.000219178},
        {"12.5.3", 12.5},
        {"  ", 0},
        {"-", 0},
        {"7 days", 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "\"" << c.text << "\"");
        EXPECT_EQ(readLeadingNumber(QString::fromLatin1(c.text)), c.expected);
    }
}

TEST(ReadLocaleNumber, WholeTextWithThousandsSeparators)
{
    const struct {
        const char* text;
        std::optional<double> expected;
    } cases[] = {
        {"1,234,567.89", 1234567.89},
        {" 12 ", 12},
        {"1250.00", 1250},
        {"1,250.00", 1250},
        {"-1,250.5", -1250.5},
        {"0.000219178", 0.000219178},
        {".5", 0.5},
        {"12abc", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"abc", std::nullopt},
        {".", std::nullopt},
        {",5", std::nullopt},
        {"1.2.3", std::nullopt},
        {"1 000", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "\"" << c.text << "\"");
        std::optional<double> got = readLocaleNumber(QString::fromLatin1(c.text));
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (got) {
            EXPECT_EQ(*got, *c.expected);
        }
    }
}

TEST(FormatTextMask, FormatsOnlyWholeNumbers)
{
    const struct {
        const char* text;
        const char* mask;
        const char* expected;
    } cases[] = {
        {"1,250.00", "0.00", "1250.00"},
        {"1250", "0.00", "1250.00"},
        {" 12.345 ", "0.00", "12.35"},
        {"2.675", "0.00", "2.68"},
        {"1234.5", "#,##0.00#######", "1,234.50"},
        {"abc", "0.00", "abc"},
        {"12abc", "0.00", "12abc"},
        {"", "0.00", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "\"" << c.text << "\" with \"" << c.mask << "\"");
        EXPECT_EQ(formatTextMask(QString::fromLatin1(c.text), QString::fromLatin1(c.mask)).toStdString(),
                  std::string(c.expected));
    }
}

TEST(ToInt16, NearestWithHalvesToEvenAndNoWrap)
{
    const struct {
        double value;
        std::optional<int16_t> expected;
    } cases[] = {
        {2.5, int16_t(2)},
        {3.5, int16_t(4)},
        {-2.5, int16_t(-2)},
        {-3.5, int16_t(-4)},
        {2.4999, int16_t(2)},
        {2.5001, int16_t(3)},
        {0.0, int16_t(0)},
        {14.0, int16_t(14)},
        {32767.4, int16_t(32767)},
        {32767.5, std::nullopt},  // the even neighbour is 32768
        {32768.0, std::nullopt},
        {-32768.0, int16_t(-32768)},
        {-32768.5, int16_t(-32768)},
        {-32769.0, std::nullopt},
        {65536.0, std::nullopt},  // would wrap to 0
        {std::numeric_limits<double>::quiet_NaN(), std::nullopt},
        {std::numeric_limits<double>::infinity(), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.value);
        std::optional<int16_t> got = toInt16(c.value);
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (got) {
            EXPECT_EQ(*got, *c.expected);
        }
    }
}

// The accrual examples are built from nothing but the rounding step
// "render with ###0.00####### and read back" (nine decimals).
TEST(RoundViaMask, AccrualExamplesOfEightPerCent)
{
    const QString nine = QStringLiteral("###0.00#######");
    const double daily = roundViaMask(8.0 / 36500, QStringLiteral("0.000000000"));
    EXPECT_EQ(daily, 0.000219178);
    EXPECT_EQ(roundViaMask(8.0 / 36600, QStringLiteral("0.000000000")), 0.000218579);
    EXPECT_EQ(roundViaMask(7.0 / 36500, QStringLiteral("0.000000000")), 0.000191781);

    // One pay period of 14 days, D = 1000.
    const double factor = roundViaMask(std::pow(1 + daily, 14), nine);
    EXPECT_EQ(factor, 1.003072867);
    const double t1 = roundViaMask((0 + 1000) * factor, nine);
    EXPECT_EQ(t1, 1003.072867);
    EXPECT_EQ(formatMask(t1 - 1000.0, QStringLiteral("#,###0.#########")), QStringLiteral("3.072867"));
    EXPECT_EQ(formatMask(t1, nine), QStringLiteral("1003.072867"));

    // A second such period starts from the first one's total owed.
    const double t2 = roundViaMask((t1 + 1000) * factor, nine);
    EXPECT_EQ(t2, 2009.228043512);
    EXPECT_EQ(formatMask(t2 - 2000.0, QStringLiteral("#,###0.#########")), QStringLiteral("9.228043512"));
    EXPECT_EQ(formatMask(t2, nine), QStringLiteral("2009.228043512"));
}

TEST(RoundViaMask, AccrualSplitAtARateChange)
{
    // Five days at 8 per cent, then nine at 7 per cent, D = 1000 on the first step.
    const QString nine = QStringLiteral("###0.00#######");
    const double r8 = roundViaMask(8.0 / 36500, QStringLiteral("0.000000000"));
    const double r7 = roundViaMask(7.0 / 36500, QStringLiteral("0.000000000"));
    const double f1 = roundViaMask(std::pow(1 + r8, 5), nine);
    const double f2 = roundViaMask(std::pow(1 + r7, 9), nine);
    EXPECT_EQ(f1, 1.00109637);
    EXPECT_EQ(f2, 1.001727354);
    double t = roundViaMask((0 + 1000) * f1, nine);
    EXPECT_EQ(t, 1001.09637);
    t -= 1000;
    t = roundViaMask((t + 1000) * f2, nine);
    EXPECT_EQ(t, 1002.825617819);
}

TEST(RoundViaMask, ReadsBackWhatTheMaskRendered)
{
    // Whatever the mask, reading the rendered text back must give the rounded
    // value, thousands separators included.
    const struct {
        double value;
        const char* mask;
        double expected;
    } cases[] = {
        {1234567.891, "#,##0.00", 1234567.89},
        {1234.5678, "#,###0.#########", 1234.5678},
        {-1234.5, "#,##0.00#######", -1234.5},
        {2.675, "0.00", 2.68},
        {1003.0728670000001, "###0.00#######", 1003.072867},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.value << " with \"" << c.mask << "\"");
        EXPECT_EQ(roundViaMask(c.value, QString::fromLatin1(c.mask)), c.expected);
    }
}

TEST(RoundViaMask, EqualsReadingTheRenderedTextBack)
{
    // The rounding is worked out without making the text; it must agree with
    // reading formatMask's text back, bit for bit, on every kind of value:
    // ties at the last decimal, values that show as zero, signs, separators,
    // the largest doubles and values beyond any amount.
    const char* masks[] = { "0.00", "#,##0.00", "###0.00#######", "#,###0.#########", "0.000000000", "##0.00000000000",
        "#0.000000000", "#", "0", "##0.00#######" };
    std::vector<double> values = { 0.0, -0.0, 0.005, -0.005, 0.004999999, 2.675, 1.005, 0.125, -0.125, 999999999.995,
        1e15, 123456789012345.67, 1e-10, -1e-10, 5e-10, std::numeric_limits<double>::max(),
        -std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min(), 1e300, 1003.0728670000001 };
    unsigned long long x = 88172645463325252ull;
    for (int i = 0; i < 4000; ++i) {
        x ^= x << 13, x ^= x >> 7, x ^= x << 17;
        const double unit = double(x >> 11) / double(1ull << 53);
        const int scale = int(x % 13) - 4;
        values.push_back((unit - 0.3) * std::pow(10.0, scale));
        // Amounts of cents and nine-decimal balances, and their neighbours.
        const double cents = std::round((unit * 1e7)) / 100.0;
        values.push_back(cents);
        values.push_back(std::nextafter(cents + 0.005, 0.0));
        values.push_back(std::round(unit * 1e12) / 1e9 + 0.0000000005);
    }
    for (const char* mask : masks) {
        const QString m = QString::fromLatin1(mask);
        for (double v : values) {
            const double viaText = readLocaleNumber(formatMask(v, m)).value_or(0.0);
            const double got = roundViaMask(v, m);
            ASSERT_EQ(std::memcmp(&got, &viaText, sizeof got), 0)
                << std::setprecision(17) << v << " with \"" << mask << "\": " << got << " against " << viaText;
        }
    }
}

TEST(MoneyBoxText, SeparatesThousandsAndShowsTwoDecimalsWithoutChangingTheValue)
{
    struct Case {
        const char* text;
        const char* shown;
    };
    const Case cases[] = {
        { "1000.00", "1,000.00" },
        { "1234.5", "1,234.50" },
        { "1234", "1,234.00" },
        { "-1234567.891", "-1,234,567.891" },
        { "123456789.123456789", "123,456,789.123456789" },
        { "999.99", "999.99" },
        { ".5", "0.50" },
        { "0", "0.00" },
        { "007", "7.00" },
        { "+12", "12.00" },
        { " 1000 ", "1,000.00" },
        { "1,234.5", "1,234.50" },
        { "12,34", "1,234.00" }, // read as the locale reading reads it: 1234
        // Not a plain amount: left as typed, for the entry rules to judge.
        { "", "" },
        { "abc", "abc" },
        { "12a", "12a" },
        { "1e5", "1e5" },
        { ",5", ",5" },
        { "1,", "1," },
        { "1.2.3", "1.2.3" },
        { "-", "-" },
        { ".", "." },
    };
    for (const Case& c : cases) {
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(moneyBoxText(text), QString::fromLatin1(c.shown)) << c.text;
        EXPECT_EQ(readLocaleNumber(moneyBoxText(text)), readLocaleNumber(text)) << c.text;
    }

    // Whatever the box held, its value is unchanged by how it is shown.
    unsigned long long x = 2463534242ull;
    for (int i = 0; i < 2000; ++i) {
        x ^= x << 13, x ^= x >> 7, x ^= x << 17;
        const double v = (double(x >> 11) / double(1ull << 53) - 0.4) * std::pow(10.0, int(x % 11));
        for (const char* mask : { "0.00", "###0.00#######", "0.000000000" }) {
            const QString text = formatMask(v, QString::fromLatin1(mask));
            ASSERT_EQ(readLocaleNumber(moneyBoxText(text)), readLocaleNumber(text)) << text.toStdString();
        }
    }
}
