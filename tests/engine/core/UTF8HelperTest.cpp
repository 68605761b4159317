/*
 * Checks UTF-8 decoding in its parts: sequence length from the lead byte, code point from the
 * bytes, and the shift helpers.
 */
#include "engine/core/UTF8Helper.h"

#include <gtest/gtest.h>

#include <vector>

using Tavrin::UTF8Helper;

// Higher bits are ignored, so 0x1C3 counts as 0xC3. A continuation byte such as 0x80 gives 0.
TEST(UTF8Helper, SequenceLengthFromLowByteOfLead)
{
    std::vector<std::pair<unsigned int, int>> rows = {
        {0x41, 1}, {0xC3, 2}, {0xE2, 3}, {0xF0, 4}, {0x80, 0}, {0xF8, 0}, {0x1C3, 2},
    };
    for (auto const& r : rows)
        EXPECT_EQ(r.second, UTF8Helper::getNumCodeBytes(r.first)) << std::hex << r.first;
}

// For C3 A9 the payload bits are 3 and 41: 3 * 64 + 41 = 233. Counts outside 1 to 4 give 0.
TEST(UTF8Helper, DecodesSequencesOfEachLength)
{
    struct Row { std::vector<unsigned char> bytes; int count; unsigned int expected; };
    std::vector<Row> rows = {
        {{0x41}, 1, 0x41},
        {{0xC3, 0xA9}, 2, 233},
        {{0xE2, 0x82, 0xAC}, 3, 8364},
        {{0xF0, 0x9F, 0x98, 0x80}, 4, 128512},
        {{0xF0, 0x9F, 0x98, 0x80, 0x80}, 5, 0},
        {{0x41}, 0, 0},
    };
    for (Row const& r : rows)
        EXPECT_EQ(r.expected, UTF8Helper::decimalForUTF8Bytes(r.bytes.data(), r.count)) << r.count;
}

TEST(UTF8Helper, ShiftsFillWithZerosAndSaturate)
{
    EXPECT_EQ(0x12u, UTF8Helper::shiftBytes(0x1234, 1, UTF8Helper::SHIFT_RIGHT));
    EXPECT_EQ(0x123400u, UTF8Helper::shiftBytes(0x1234, 1, UTF8Helper::SHIFT_LEFT));
    EXPECT_EQ(0u, UTF8Helper::shiftBits(1, 40, UTF8Helper::SHIFT_LEFT));
    EXPECT_EQ(0u, UTF8Helper::shiftBits(0x80000000u, 32, UTF8Helper::SHIFT_RIGHT));
    EXPECT_EQ(5u, UTF8Helper::shiftBits(5, 1, static_cast<UTF8Helper::Shift_Key>(7)));
    // Converted to bits in 32-bit arithmetic, this count would wrap to 8 and leave 0xFFFFFF00.
    EXPECT_EQ(0u, UTF8Helper::shiftBytes(0xFFFFFFFFu, 0x40000001u, UTF8Helper::SHIFT_LEFT));
}
