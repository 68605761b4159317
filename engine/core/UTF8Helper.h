// Walks UTF-8 text one sequence at a time for the bitmap fonts. Nothing is
// validated: continuation bytes and overlong forms decode as they come.
#pragma once

namespace Tavrin {

class UTF8Helper {
public:
    // 0 shifts towards the high bits, 1 towards the low bits; anything else is no shift.
    enum Shift_Key : int { SHIFT_LEFT = 0, SHIFT_RIGHT = 1 };

    // Sequence length from the low 8 bits of the lead byte; 0 for a continuation byte or 11111xxx.
    static int getNumCodeBytes(unsigned int leadByte);
    // Reads exactly count bytes; 0 for a count outside 1..4.
    static unsigned int decimalForUTF8Bytes(unsigned char const* bytes, int count);
    static unsigned int shiftBits(unsigned int value, unsigned int count, Shift_Key direction);
    static unsigned int shiftBytes(unsigned int value, unsigned int count, Shift_Key direction);
    static unsigned int _shiftLeft(unsigned int value, unsigned int count);
    static unsigned int _shiftRight(unsigned int value, unsigned int count);
};

} // namespace Tavrin
