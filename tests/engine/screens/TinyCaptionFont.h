// A one-glyph bitmap font for the caption drawing tests: A is a 4x5 red
// block that advances 6, on a 16x16 page sampled nearest.
#pragma once

#include "engine/graphics/BitmapFont.h"
#include "support/TempDir.h"

namespace ScreenTestKit {

class TinyCaptionFont {
public:
    // Writes the page into content, which the file manager must already
    // search, and loads it; false when the page got no GL texture.
    bool load(TestSupport::TempDir& content);

    Tavrin::BitmapFont mFont;
};

} // namespace ScreenTestKit
