/*
 * Finds the length of a UTF-8 sequence from its lead byte, joins its bytes into a code point, and
 * shifts values by bits or whole bytes. The length is meant to be passed on as the count, and a
 * length of 0 then decodes to 0.
 */
#include "engine/core/UTF8Helper.h"

namespace Tavrin {

int UTF8Helper::getNumCodeBytes(unsigned int leadByte)
{
    // Drops the upper bits that a sign-extended char would bring along.
    unsigned int b = leadByte & 0xFFu;
    if ((b & 0x80u) == 0)
        return 1;
    // The mask includes the zero that ends the run of ones, so a continuation byte 10xxxxxx
    // matches none of these tests.
    if ((b & 0xE0u) == 0xC0u)
        return 2;
    if ((b & 0xF0u) == 0xE0u)
        return 3;
    if ((b & 0xF8u) == 0xF0u)
        return 4;
    return 0;
}

unsigned int UTF8Helper::decimalForUTF8Bytes(unsigned char const* bytes, int count)
{
    if (bytes == nullptr)
        return 0;
    switch (count) {
    case 1:
        return bytes[0];
    case 2:
        // Length marks are masked off and six bits come from the continuation byte: C3 A9 gives (3
        // << 6) | 0x29 = 0xE9.
        return ((bytes[0] & 0x1Fu) << 6) | (bytes[1] & 0x3Fu);
    case 3:
        return ((bytes[0] & 0x0Fu) << 12) | ((bytes[1] & 0x3Fu) << 6) | (bytes[2] & 0x3Fu);
    case 4:
        return ((bytes[0] & 0x07u) << 18) | ((bytes[1] & 0x3Fu) << 12) |
               ((bytes[2] & 0x3Fu) << 6) | (bytes[3] & 0x3Fu);
    default:
        return 0;
    }
}

unsigned int UTF8Helper::shiftBits(unsigned int value, unsigned int count, Shift_Key direction)
{
    if (direction == SHIFT_LEFT)
        return _shiftLeft(value, count);
    if (direction == SHIFT_RIGHT)
        return _shiftRight(value, count);
    return value;
}

unsigned int UTF8Helper::shiftBytes(unsigned int value, unsigned int count, Shift_Key direction)
{
    // Guard the multiplication so a huge byte count cannot wrap back into range.
    if (count >= 4)
        return (direction == SHIFT_LEFT || direction == SHIFT_RIGHT) ? 0u : value;
    return shiftBits(value, count * 8u, direction);
}

unsigned int UTF8Helper::_shiftLeft(unsigned int value, unsigned int count)
{
    // A shift by the full width is undefined in C++; the answer wanted is 0.
    return count >= 32 ? 0u : value << count;
}

unsigned int UTF8Helper::_shiftRight(unsigned int value, unsigned int count)
{
    return count >= 32 ? 0u : value >> count;
}

} // namespace Tavrin
