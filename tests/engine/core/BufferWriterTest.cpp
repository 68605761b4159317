/*
 * Checks that BufferWriter packs mixed field sizes little-endian with no padding and counts the
 * bytes written.
 */
#include "engine/core/BufferWriter.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(BufferWriter, WritesLittleEndianFieldsBackToBack)
{
    unsigned char bytes[16];
    // The fields take 1 + 2 + 4 + 4 + 4 = 15 bytes; the 0xAA left in the sixteenth shows nothing
    // went past them.
    std::memset(bytes, 0xAA, sizeof(bytes));
    Tavrin::BufferWriter out(reinterpret_cast<char*>(bytes));
    out.writeU8(0x11);
    out.writeU16(0x3322);
    out.writeU32(0x77665544u);
    out.writeI32(-2);
    out.writeFloat(1.0f);
    EXPECT_EQ(15u, out.written());
    unsigned char const expected[] = { 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0xFE, 0xFF,
                                       0xFF, 0xFF, 0x00, 0x00, 0x80, 0x3F, 0xAA };
    EXPECT_EQ(0, std::memcmp(expected, bytes, sizeof(expected)));
}

} // namespace
