// Writes little-endian fields into a byte buffer that the caller sized from a
// write-size query; the curve writers use it to lay out their serialised forms.
#pragma once

#include <cstdint>

namespace Tavrin {

class BufferWriter {
public:
    explicit BufferWriter(char* buffer);

    // Bytes written so far.
    unsigned int written() const { return mPosition; }

    void writeU8(uint8_t value);
    void writeU16(uint16_t value);
    void writeU32(uint32_t value);
    void writeI32(int32_t value);
    void writeFloat(float value);

private:
    unsigned char* mBuffer;
    unsigned int mPosition;
};

} // namespace Tavrin
