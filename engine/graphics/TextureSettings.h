// How one texture's picture is prepared on load and sampled afterwards; a
// plain value the texture manager keeps per base name and copies into textures.
#pragma once

#include "engine/graphics/TextureInMemoryColorspace.h"

#include <cstdint>
#include <string>

namespace Tavrin {

struct TextureSettings {
    TextureSettings();

    // Set when a change to the pixels needs the file loaded again.
    bool needsReload;
    // Set when filters or wraps changed and must reach the GL texture again.
    bool needsApply;
    bool alwaysInMemory;
    bool premultiplyAlpha;
    bool greyscale;
    // Extra alpha factor, only used while premultiplying and only below 1.
    float alphaScale;
    // Above 0: a decoded picture is shrunk on load until neither side exceeds
    // this many pixels (small copies such as icons); 0 keeps its size.
    int maxSide;
    TextureInMemoryColorspace colorspace;
    // GL enum values.
    int32_t minFilter;
    int32_t magFilter;
    int32_t wrapU;
    int32_t wrapV;
    // Without the dot; stands in for a requested extension other than .png/.jpg.
    std::string uncompressedExt;
};

} // namespace Tavrin
