// Little-endian writes, independent of the host's byte order.
#include "engine/core/BufferWriter.h"

#include <cstring>

namespace Tavrin {

// No length is kept and no write is checked, so the buffer must hold everything that will be
// written.
BufferWriter::BufferWriter(char* buffer)
    : mBuffer(reinterpret_cast<unsigned char*>(buffer))
    , mPosition(0)
{
}

void BufferWriter::writeU8(uint8_t value)
{
    mBuffer[mPosition] = value;
    mPosition += 1;
}

void BufferWriter::writeU16(uint16_t value)
{
    mBuffer[mPosition] = uint8_t(value & 0xFF);
    mBuffer[mPosition + 1] = uint8_t(value >> 8);
    mPosition += 2;
}

void BufferWriter::writeU32(uint32_t value)
{
    // Lowest byte first: 0x12345678 is stored as 78 56 34 12.
    for (int i = 0; i < 4; ++i)
        mBuffer[mPosition + i] = uint8_t((value >> (8 * i)) & 0xFF);
    mPosition += 4;
}

void BufferWriter::writeI32(int32_t value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    writeU32(bits);
}

void BufferWriter::writeFloat(float value)
{
    uint32_t bits = 0;
    // The bits are stored unchanged, so BufferReader::readFloat restores the same value, fractions
    // included.
    std::memcpy(&bits, &value, sizeof(bits));
    writeU32(bits);
}

} // namespace Tavrin
