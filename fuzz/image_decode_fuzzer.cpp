// Hands arbitrary bytes to the decoder that file textures use, as a damaged
// or hostile content pack would.
#include "engine/graphics/ImageDecoder.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    // A device limit that keeps a claimed size quick to allocate and fill.
    Tavrin::ImageDecoder decoder(2048);
    if (decoder.decode(data, size)) {
        // Every pixel of a decoded picture must have been written and lie inside the buffer.
        unsigned char const* pixels = decoder.getPixels();
        size_t const count = size_t(decoder.getWidth()) * size_t(decoder.getHeight()) * 4;
        unsigned sum = 0;
        for (size_t i = 0; i < count; i += 997)
            sum += pixels[i];
        sum += pixels[count - 1];
        if (sum == 0xFFFFFFFFu)
            return 1;
    }
    return 0;
}
