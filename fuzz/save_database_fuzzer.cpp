// Save databases: the bytes as the player's database file, opened through the
// game's database layer and read as start-up and the menus read it (the
// achievements, the settings rows, the star, level and pack counts).
#include "FuzzFileSource.h"

#include "engine/core/AchievementManager.h"
#include "engine/core/DatabaseManager.h"
#include "game/app/GameConstants.h"
#include "game/app/GameSettings.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    std::string const path = Fuzz::FuzzFileSource::instance().writeDatabase("user_varno.db", data, size);
    if (!Tavrin::DatabaseManager::openDatabase(path))
        return 0;
    Tavrin::AchievementManager::getInstancePtr()->loadAchievements("Achievements");
    Varno::GameSettings::getCloudSyncSetting();
    Varno::GameSettings::getAllowFacebookPublishing();
    Varno::GameSettings::hasPromptedForCloudSync();
    Varno::GameSettings::getTotalLevelCount(GC::STORYLINE_VARNO, false);
    Varno::GameSettings::getTotalStarCount(GC::STORYLINE_VARNO);
    Varno::GameSettings::getStarCount(GC::STORYLINE_VARNO);
    int packIndex = 0;
    Varno::GameSettings::canUnlockNextLevelPack(packIndex, 0);
    Varno::GameSettings::getChapterTitle(0);
    Varno::GameSettings::getLevelCountForChapter(Varno::GameSettings::currentLevelPackName);
    Varno::GameSettings::getStarCountForChapter(Varno::GameSettings::currentLevelPackName);
    Tavrin::DatabaseManager::closeDatabase();
    return 0;
}
