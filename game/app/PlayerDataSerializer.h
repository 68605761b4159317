// Keeps a copy of the player's progress (level packs, levels, achievements,
// collectibles), writes it as four compact texts, merges such texts from
// another copy of the game, and raises the save database's rows to what was
// merged in; nothing stored or kept is ever lowered.
#pragma once

#include <cstdint>
#include <map>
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

    // 255 is 100 per cent.
    struct AchievementInfo {
        uint8_t percent;
    };

    struct CollectibleInfo {
        bool unlocked;
        bool hasViewed;
    };

    // Entries "key:value;" in key order, e.g. "LP_ONE:U;", "level_02:3,U,4,1250,;",
    // "ACH_FIRST_FILE:255;", "shell:Uv;". Nothing is escaped.
    static std::string serializeLevelPackInfo();
    static std::string serializeLevelInfo();
    static std::string serializeAchievementInfo();
    static std::string serializeCollectibleInfo();

    // Merge a text into the copy, skipping entries that are not one key and
    // one value; true when an entry was added or changed. A changed pack,
    // level or collectible raises its row; every achievement entry goes to
    // the achievement writer with the merged value.
    static bool deserializeAndMergeLevelPackInfo(std::string const& text);
    static bool deserializeAndMergeLevelInfo(std::string const& text);
    static bool deserializeAndMergeAchievementInfo(std::string const& text);
    static bool deserializeAndMergeCollectibleInfo(std::string const& text);
    // All four merges, each always; true when any changed the copy.
    static bool mergeRemoteInfo(std::string& levelPacks, std::string& levels, std::string& achievements,
                                std::string& collectibles);

    // Merge every row of a table of the open save database into the copy,
    // writing nothing; true when an entry was added or changed.
    static bool initAndMergeLocalLevelPackInfo();
    static bool initAndMergeLocalLevelInfo();
    static bool initAndMergeLocalAchievementInfo();
    static bool initAndMergeLocalCollectibleInfo();
    // The four read-ins: packs, levels, achievements, collectibles. Always true.
    static bool initAndMergeLocalInfo();

    // Empties the copy, for a fresh start.
    static void reset();

    // Each writer finds the row by its name column (the key, quoted), and
    // changes it in one update when something is raised; a key without a row,
    // or with nothing to raise, writes nothing. They need the save database open.
    static void _updateLocalLevelPackInfo(std::string& key, LevelPackInfo info);
    static void _updateLocalLevelInfo(std::string& key, LevelInfo info);
    static void _updateLocalCollectibleInfo(std::string& key, CollectibleInfo info);
    // Also tells the achievement manager, without a notification, when it raises the row.
    static void _updateLocalAchievementInfo(std::string& key, AchievementInfo info);

private:
    // Keys ordered byte-wise.
    static std::map<std::string, LevelPackInfo> mLevelPackInfo;
    static std::map<std::string, LevelInfo> mLevelInfo;
    static std::map<std::string, AchievementInfo> mAchievementInfo;
    static std::map<std::string, CollectibleInfo> mCollectibleInfo;
};

} // namespace Varno
