// Header checks of the texture files that need no decoding: the engine's own
// raw texture file (".tavtex") and the PowerVR legacy header.
#pragma once

#include "engine/graphics/TextureInMemoryColorspace.h"

namespace Tavrin {

// The smallest power of two not below value; 1 stays 1. The storage size of
// every file and render texture.
unsigned int nextPowerOfTwo(unsigned int value);

// The pixel data (data + 16) of a raw texture file, or null, with a
// diagnostic, when the header is refused: a magic other than "TAVT", a
// version other than 1, an unknown colour space, a zero width or height, or a
// length too short for the header and all its texels. The outputs are set
// only on success; nothing is copied or freed.
unsigned char* loadTAVT(unsigned char* data, unsigned int length, int& width, int& height,
                        TextureInMemoryColorspace& colorspace);

// The texture data (data + 52) of a PVRTC file with a version-2 header, or
// null, with a diagnostic, for a file shorter than its header or its top
// level, a wrong tag, a format other than 2 or 4 bits per pixel, or a side
// past int range. dataSize is the top level's size only (0 when the header says 0).
unsigned char* loadPVR(unsigned char* data, unsigned int length, int& width, int& height,
                       unsigned int& glFormat, unsigned int& dataSize);

// Whether a picture of that size has power-of-two storage the current GL
// context can hold (each side up to GL_MAX_TEXTURE_SIZE); needs a context.
bool textureStorageFits(unsigned int width, unsigned int height);

} // namespace Tavrin
