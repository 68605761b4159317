// How a texture unit combines the vertex colour with the texture's colour.
#pragma once

#include <cstdint>

namespace Tavrin {

enum VertexColorBlendMode : int32_t {
    VCBM_MODULATE = 0, // colour and alpha multiplied
    VCBM_ADD = 1,      // vertex colour added to the texture colour, alpha multiplied
    // The texture's colour laid over the previous unit's by the texture's
    // alpha, the previous unit's alpha kept: a second unit's overlay.
    VCBM_OVERLAY_PREVIOUS = 2,
};

} // namespace Tavrin
