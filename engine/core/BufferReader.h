// Reads little-endian fields from a byte buffer of known length, refusing any
// read that would run past its end; curve forms and collections come through it.
#pragma once

#include <cstdint>

namespace Tavrin {

class BufferReader {
public:
    // position is the caller's read position; it advances only on reads that fit.
    BufferReader(char const* buffer, unsigned int length, unsigned int& position);

    unsigned int remaining() const;
    // True when count records of size bytes each are still in the buffer.
    bool holds(uint64_t count, uint64_t size) const;

    bool readU8(uint8_t& value);
    bool readU16(uint16_t& value);
    bool readU32(uint32_t& value);
    bool readI32(int32_t& value);
    bool readFloat(float& value);

private:
    unsigned char const* mBuffer;
    unsigned int mLength;
    unsigned int& mPosition;
};

} // namespace Tavrin
