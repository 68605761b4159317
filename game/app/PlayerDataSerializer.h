// Raises the save database's progress rows (levels, level packs,
// collectibles) to values brought in from another copy of the game; a stored
// value is never lowered.
#pragma once

#include <cstdint>
#include <string>

namespace Varno {

class PlayerDataSerializer {
public:
    struct LevelPackInfo {
        bool unlocked;
    };

    struct LevelInfo {
        uint8_t stars;
        bool unlocked;
        uint32_t timesFinished;
        uint32_t bestScore;
        // The name of the collectible found in the level; empty when none.
        std::string collectibleFound;
    };

    struct CollectibleInfo {
        bool unlocked;
        bool hasViewed;
    };

    // Each writer finds the row by its name column (the key, quoted), and
    // changes it in one update when something is raised; a key without a row,
    // or with nothing to raise, writes nothing. They need the save database open.
    static void _updateLocalLevelPackInfo(std::string& key, LevelPackInfo info);
    static void _updateLocalLevelInfo(std::string& key, LevelInfo info);
    static void _updateLocalCollectibleInfo(std::string& key, CollectibleInfo info);
};

} // namespace Varno
