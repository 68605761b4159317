// A whole number read from stored text: exactly a sign and digits within the
// asked range; anything else is refused and leaves the value alone.
#include "engine/core/NumberScan.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

// One text with its inclusive range. The value field counts only when read is true; refused rows
// just carry 0 there.
struct WholeCase {
    char const* text;
    long long lowest;
    long long highest;
    bool read;
    long long value;
};

class NumberScanWholeTest : public ::testing::TestWithParam<WholeCase> {};

TEST_P(NumberScanWholeTest, ReadsOnlyASignAndDigitsInRange)
{
    WholeCase const& c = GetParam();
    // No row yields 77, so finding it afterwards shows that a refusal left the variable untouched.
    long long value = 77;
    EXPECT_EQ(c.read, Tavrin::NumberScan::readWholeNumber(c.text, c.lowest, c.highest, value)) << c.text;
    EXPECT_EQ(c.read ? c.value : 77, value) << c.text;
}

// The limits are tested from both sides: 2147483647 equals INT_MAX and is read, while 2147483648
// is one above and refused. The twenty nines exceed even long long, whose largest value is
// 9223372036854775807, so overflow has to be a refusal and not a wrapped number. A lone sign has
// no digits, and spaces are refused on either side.
INSTANTIATE_TEST_SUITE_P(Cases, NumberScanWholeTest,
                         ::testing::Values(WholeCase{"42", INT_MIN, INT_MAX, true, 42},
                                           WholeCase{"-7", INT_MIN, INT_MAX, true, -7},
                                           WholeCase{"+7", INT_MIN, INT_MAX, true, 7},
                                           WholeCase{"2147483647", INT_MIN, INT_MAX, true, 2147483647LL},
                                           WholeCase{"2147483648", INT_MIN, INT_MAX, false, 0},
                                           WholeCase{"99999999999999999999", LLONG_MIN, LLONG_MAX, false, 0},
                                           WholeCase{"5", 0, 4, false, 0},
                                           WholeCase{"", INT_MIN, INT_MAX, false, 0},
                                           WholeCase{" 5", INT_MIN, INT_MAX, false, 0},
                                           WholeCase{"5 ", INT_MIN, INT_MAX, false, 0},
                                           WholeCase{"5x", INT_MIN, INT_MAX, false, 0},
                                           WholeCase{"-", INT_MIN, INT_MAX, false, 0},
                                           WholeCase{"1.5", INT_MIN, INT_MAX, false, 0}));

} // namespace
