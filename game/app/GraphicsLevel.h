// The fluids' quality dial: the platform's graphics flag with its combined
// mask kept whole, the flag each level the frame-rate test stores stands
// for, and the start-up's use of the level a previous test stored.
#pragma once

namespace Varno {

class GraphicsLevel {
public:
    enum Flag : unsigned int { GF_LOW = 64, GF_MEDIUM = 128, GF_HIGH = 512, GF_START = 1024 };
    // Stored levels; 0 is the fallback when even the lowest was too slow.
    enum Level : int { GL_FALLBACK = 0, GL_LOW = 1, GL_MEDIUM = 2, GL_HIGH = 4 };

    // Writes the flag and recomputes the platform's mask from its words.
    static void setFlag(unsigned int flag);
    // 4 and above: high; 2 and 3: medium; 1, 0: low.
    static unsigned int flagForLevel(int level);
    // Reads the Settings rows "Graphics" and "TargetFramerate". A save that
    // was never tested (no row, or a value below 0) changes nothing; else the
    // level's flag and the frame-rate class are applied. True when applied.
    static bool applyStored();
};

} // namespace Varno
