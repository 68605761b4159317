// The chip family and the settings that follow from it.
#include "game/app/ChipFamily.h"

#include "game/app/GameConstants.h"
#include "game/app/GameSettings.h"

#include <cstring>

namespace Varno {

char const* const ChipFamily::FASTER_MARKER = "ov908t";

void ChipFamily::applySystemInfo(char const* systemInfo)
{
    GameSettings::isQ17 = systemInfo != nullptr && std::strstr(systemInfo, FASTER_MARKER) != nullptr;
    if (GameSettings::isQ17) {
        GC::LINES_TILE_SPEED = Tavrin::Vector2(0.0004f, -0.0002f);
        GC::TUBE_TILE_SPEED = Tavrin::Vector2(0.0f, 0.0005f);
    } else {
        // The lines keep their default speed on the slower chips.
        GC::TUBE_TILE_SPEED = Tavrin::Vector2(0.0f, 0.001f);
    }
}

} // namespace Varno
