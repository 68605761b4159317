// The pixel formats a texture can keep in GL memory; the same values are the
// colour-space byte of the engine's raw texture file.
#pragma once

#include <cstdint>

namespace Tavrin {

enum TextureInMemoryColorspace : int32_t {
    TIMC_RGBA_8888 = 0,
    TIMC_RGB_565 = 1,
    TIMC_RGBA_5551 = 2,
    TIMC_RGBA_4444 = 3,
};

} // namespace Tavrin
