// Bounded little-endian reads.
#include "engine/core/BufferReader.h"

#include <cstring>

namespace Tavrin {

// A null buffer counts as length 0, so each read is refused before the pointer is used. The
// position is held by reference and must outlive the reader.
BufferReader::BufferReader(char const* buffer, unsigned int length, unsigned int& position)
    : mBuffer(reinterpret_cast<unsigned char const*>(buffer))
    , mLength(buffer == nullptr ? 0 : length)
    , mPosition(position)
{
}

unsigned int BufferReader::remaining() const
{
    // Tested before subtracting because the difference is unsigned: position 12 in a buffer of 8
    // must give 0, not a number near four billion.
    return mPosition >= mLength ? 0 : mLength - mPosition;
}

bool BufferReader::holds(uint64_t count, uint64_t size) const
{
    // Both factors are at most 32 bits wide, so the product cannot wrap.
    return count * size <= remaining();
}

bool BufferReader::readU8(uint8_t& value)
{
    if (!holds(1, 1))
        return false;
    value = mBuffer[mPosition];
    mPosition += 1;
    return true;
}

bool BufferReader::readU16(uint16_t& value)
{
    if (!holds(1, 2))
        return false;
    unsigned char const* bytes = mBuffer + mPosition;
    value = uint16_t(bytes[0] | (bytes[1] << 8));
    mPosition += 2;
    return true;
}

bool BufferReader::readU32(uint32_t& value)
{
    if (!holds(1, 4))
        return false;
    unsigned char const* bytes = mBuffer + mPosition;
    // Each byte is widened first; as a plain int, a top byte of 0x80 or more would be shifted into
    // the sign bit.
    value = uint32_t(bytes[0]) | (uint32_t(bytes[1]) << 8) | (uint32_t(bytes[2]) << 16)
        | (uint32_t(bytes[3]) << 24);
    mPosition += 4;
    return true;
}

bool BufferReader::readI32(int32_t& value)
{
    uint32_t bits = 0;
    if (!readU32(bits))
        return false;
    std::memcpy(&value, &bits, sizeof(value));
    return true;
}

bool BufferReader::readFloat(float& value)
{
    uint32_t bits = 0;
    if (!readU32(bits))
        return false;
    // Copies the bit pattern without converting the number: 0x3F800000 becomes 1.0, not
    // 1065353216.0.
    std::memcpy(&value, &bits, sizeof(value));
    return true;
}

} // namespace Tavrin
