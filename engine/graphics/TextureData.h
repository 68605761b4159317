// Where one picture sits inside a larger texture: its pixel size, its corners
// in the larger texture's coordinates, and how it is placed in its frame.
#pragma once

#include "engine/core/Vector2.h"

#include <cstdint>

namespace Tavrin {

struct TextureData {
    TextureData();

    uint32_t width;
    uint32_t height;
    Vector2 maxUV;
    Vector2 minUV;
    Vector2 offset;
    // 1: stored a quarter turn rotated; 2: the offset applies.
    uint32_t flags;
};

} // namespace Tavrin
