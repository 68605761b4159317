/*
 * Checks how BufferReader decodes little-endian fields and refuses those that do not fit. The
 * reader works on a position variable that the test owns and passes in, so a test reads that
 * variable to see how far a call went and assigns to it to rewind.
 */
#include "engine/core/BufferReader.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using Tavrin::BufferReader;

// As 32-bit fields this is 0x04030201, then 0x3F800000, the float 1.0, then 0xFFFFFFFE, which is
// -2.
char const BYTES[] = { '\x01', '\x02', '\x03', '\x04', '\x00', '\x00', '\x80', '\x3F', '\xFE', '\xFF', '\xFF', '\xFF' };

TEST(BufferReader, ReadsLittleEndianFieldsInOrder)
{
    unsigned int position = 0;
    BufferReader in(BYTES, sizeof(BYTES), position);
    uint8_t u8 = 0;
    uint16_t u16 = 0;
    ASSERT_TRUE(in.readU8(u8));
    ASSERT_TRUE(in.readU16(u16));
    EXPECT_EQ(0x01, u8);
    EXPECT_EQ(0x0302, u16);
    EXPECT_EQ(3u, position);

    position = 0;
    uint32_t u32 = 0;
    float f = 0.0f;
    int32_t i32 = 0;
    ASSERT_TRUE(in.readU32(u32));
    ASSERT_TRUE(in.readFloat(f));
    ASSERT_TRUE(in.readI32(i32));
    EXPECT_EQ(0x04030201u, u32);
    EXPECT_EQ(1.0f, f);
    EXPECT_EQ(-2, i32);
    EXPECT_EQ(0u, in.remaining());
}

TEST(BufferReader, RefusesReadsPastTheEndWithoutMoving)
{
    struct Row {
        unsigned int length;
        unsigned int start;
        int widest; // widest read that still fits, in bytes
    };
    // The last row starts beyond the end: 12 - 20 would wrap to a huge unsigned remainder, yet
    // nothing may be read.
    Row const rows[] = { { 0, 0, 0 }, { 1, 0, 1 }, { 3, 0, 2 }, { 12, 9, 2 }, { 12, 8, 4 }, { 12, 20, 0 } };
    for (Row const& row : rows) {
        SCOPED_TRACE(testing::Message() << row.length << " from " << row.start);
        unsigned int position = row.start;
        BufferReader in(BYTES, row.length, position);
        uint8_t u8 = 0;
        uint16_t u16 = 0;
        uint32_t u32 = 0;
        unsigned int at = row.start;
        EXPECT_EQ(row.widest >= 1, in.readU8(u8));
        position = at;
        EXPECT_EQ(row.widest >= 2, in.readU16(u16));
        position = at;
        EXPECT_EQ(row.widest >= 4, in.readU32(u32));
        // A 4-byte read that succeeds moves the position, so the check is made for refused ones.
        if (row.widest < 4) {
            EXPECT_EQ(at, position);
        }
    }
}

TEST(BufferReader, HoldsComparesWithoutWrapping)
{
    unsigned int position = 4;
    BufferReader in(BYTES, sizeof(BYTES), position);
    // Eight bytes are left: 2 * 4 fits exactly, 3 * 3 is one too many.
    EXPECT_TRUE(in.holds(2, 4));
    EXPECT_FALSE(in.holds(3, 3));
    EXPECT_FALSE(in.holds(0xFFFFFFFFu, 0xFFFFFFFFu));
    // 0x40000000 * 4 wraps to 0 in 32 bits.
    EXPECT_FALSE(in.holds(0x40000000u, 4));
    EXPECT_TRUE(in.holds(0, 24));
}

TEST(BufferReader, NullBufferHoldsNothing)
{
    unsigned int position = 0;
    BufferReader in(nullptr, 100, position);
    uint8_t u8 = 0;
    EXPECT_EQ(0u, in.remaining());
    EXPECT_FALSE(in.readU8(u8));
}

} // namespace
