/*
 * Turns each character into one opaque pixel through the level editor's palette and saves the rows
 * as a PNG.
 */
#include "support/LevelImage.h"

#include "engine/core/Color.h"
#include "game/app/GameConstants.h"
#include "platform/PngWriter.h"

#include <cstdint>

namespace TestSupport {

void writeLevelImage(TempDir const& folder, std::string const& name, std::vector<std::string> const& rows)
{
    std::string const keys = ".driacswvohk";
    std::vector<uint8_t> rgba;
    for (std::string const& row : rows) {
        for (char c : row) {
            // The position in keys is the palette index: 'd' gives 1, 'k' gives 11.
            Tavrin::Color const& colour = GC::LevelEditorPalette[keys.find(c)];
            rgba.insert(rgba.end(), {colour.r, colour.g, colour.b, 255});
        }
    }
    folder.write(name + ".png", "");
    // The first row sets the width, so there must be one and all must match it.
    Ovtv::PngWriter::save(folder.file(name + ".png"), int(rows[0].size()), int(rows.size()), rgba.data());
}

} // namespace TestSupport
