// Tells the television's faster chip family from the slower one by its
// system information, and sets what depends on it: the frame-time limits'
// flag and two texture-scroll speeds.
#pragma once

namespace Varno {

class ChipFamily {
public:
    // The marker of the faster family in the system information.
    static char const* const FASTER_MARKER;

    // Sets GameSettings::isQ17 and the tile speeds from the text; null counts as the slower family.
    static void applySystemInfo(char const* systemInfo);
};

} // namespace Varno
