// An accrual step in words: the engine's figures, put into one sentence.
#include "statement/StepText.h"

#include <gtest/gtest.h>

namespace
{

TEST(StepText, PutsTheEnginesFiguresIntoWords)
{
    struct Case {
        StepFigures step;
        const char* expected;
    };
    const Case cases[] = {
        { { QDate(1998, 2, 6), 54, 8, 0.000219178, false, 1.011903418, 2009.23, 2033.15 },
            "Interest from 02/06/1998 through 03/31/1998 (54 days) at 8% a year (daily rate 0.000219178, 365-day "
            "year): growth factor 1.011903418; balance 2,009.23 becomes 2,033.15" },
        // One day: the step ends where it starts. A leap-year rate divides by
        // 366; a fractional annual rate keeps its decimals.
        { { QDate(2000, 12, 31), 1, 8.5, 0.000232240, true, 1.00023224, 1234567.891, 1234854.6 },
            "Interest from 12/31/2000 through 12/31/2000 (1 day) at 8.5% a year (daily rate 0.000232240, 366-day "
            "year): growth factor 1.000232240; balance 1,234,567.89 becomes 1,234,854.60" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(StepSentence(c.step).toStdString(), c.expected);
}

} // namespace
