/*
 * Checks the two ways an amount becomes text, formatMoney with a format and formatGeneral without
 * one, by comparing tables of amounts with the exact strings expected.
 */
#include "economy/MoneyFormat.h"

#include <gtest/gtest.h>

#include <cfloat>

namespace sf {
namespace {

struct FormatCase {
    float amount;
    const char* format;
    const char* shown;
};

TEST(MoneyFormatTest, FixedPointRoundsHalfAwayFromZeroWithoutSeparators) {
    // 12.5, 0.5 and 2.125 are exact as floats and so are true ties. FLT_MAX prints 39 digits,
    // which rules out going through a 64-bit integer.
    const FormatCase cases[] = {
        {12.4f, "F0", "12"},
        {12.6f, "F0", "13"},
        {99.6f, "F0", "100"},
        {12.5f, "F0", "13"}, // half away from zero, not to even
        {13.5f, "F0", "14"},
        {0.5f, "F0", "1"},
        {0, "F0", "0"},
        {-12.4f, "F0", "-12"},
        {-12.6f, "F0", "-13"},
        {-0.5f, "F0", "-1"},
        {-0.4f, "F0", "0"}, // rounds to nothing: no "-0"
        {1234567, "F0", "1234567"},
        {16777216, "F0", "16777216"},
        {FLT_MAX, "F0", "340282346638528859811704183484516925440"},
        {1.5f, "F2", "1.50"},
        {-2.125f, "F2", "-2.13"},
    };
    for (const FormatCase& c : cases)
        EXPECT_EQ(formatMoney(c.amount, c.format), c.shown) << c.amount << " as " << c.format;
}

TEST(MoneyFormatTest, GeneralFormatHasNoFixedDecimalsAndNoExponent) {
    // 0.1f must not show the extra digits of its binary value, while 33.333332f keeps its eight.
    const std::pair<float, const char*> cases[] = {
        {15, "15"},        {7.5f, "7.5"},          {0.1f, "0.1"},
        {0, "0"},          {-0.0f, "0"},           {97, "97"},
        {-2.25f, "-2.25"}, {10000000, "10000000"}, {33.333332f, "33.333332"}};
    for (const auto& [amount, shown] : cases)
        EXPECT_EQ(formatGeneral(amount), shown) << amount;
}

} // namespace
} // namespace sf
