// The achievements the in-game screen checks after a won level, against the
// progress the save database holds: the pack's, the quick finish, the files
// found, persistence and the bonus levels.
#include "game/screens/ingame/Screen_Game.h"

#include "game/screens/ingame/Screen_GameInternal.h"

#include "engine/core/AchievementManager.h"
#include "engine/core/DatabaseIterator.h"
#include "engine/core/DatabaseManager.h"
#include "game/app/GameConstants.h"
#include "game/app/GameSettings.h"

#include <string>

namespace Varno {

using namespace detail::game_screen;

namespace {

char const* const kCollectibleTable = "CollectibleInfo";
char const* const kBonusPack = "LP_BONUS";

void report(std::string const& id)
{
    Tavrin::AchievementManager::getInstancePtr()->reportAchievement(id, 100.0f, true);
}

std::string packCondition(std::string const& pack)
{
    return levelColumn(LIC_PACK_NAME) + " = " + Tavrin::DatabaseManager::quote(pack);
}

} // namespace

void Screen_Game::_checkProgressAchievements()
{
    std::string const& pack = GameSettings::currentLevelPackName;
    int rows = 0;
    int finished = 0;
    int stars = 0;
    {
        Tavrin::DatabaseIterator row(levelColumn(LIC_TIMES_FINISHED) + ", " + levelColumn(LIC_STARS), kLevelTable,
                                     packCondition(pack));
        while (row.next()) {
            ++rows;
            finished += row.getIntAtIndex(0) > 0 ? 1 : 0;
            stars += row.getIntAtIndex(1);
        }
    }
    // A pack the database does not know has nothing finished: no pack achievement for it.
    if (rows == 0)
        return;
    if (finished == rows)
        report("ACH_" + pack);
    if (stars >= 3 * rows)
        report("ACH_TRIGNOME_" + pack);
}

void Screen_Game::_checkOneTimeAchievements(float playTime)
{
    if (GameSettings::currentLevelPackIndex == GC::QUICKFINISH_ACHIEVEMENT_LEVEL_PACK_INDEX &&
        GameSettings::currentLevelIndex == GC::QUICKFINISH_ACHIEVEMENT_LEVEL_INDEX &&
        static_cast<int>(GameSettings::currentStoryline) == GC::QUICKFINISH_ACHIEVEMENT_STORYLINE &&
        playTime <= GC::QUICKFINISH_ACHIEVEMENT_TIME)
        report("ACH_QUICK_FINISH");

    std::string const& id = GC::CollectibleFieldNames[0];
    int const files = Tavrin::DatabaseManager::numResults(id, kCollectibleTable, "");
    int const found = Tavrin::DatabaseManager::numResults(id, kCollectibleTable, GC::CollectibleFieldNames[1] + " = 1");
    // All of none is not a collection.
    if (files > 0 && files == found)
        report("ACH_ALL_FILES");
    if (found > 9)
        report("ACH_TEN_FILES");
    if (found == 1)
        report("ACH_FIRST_FILE");

    int timesPlayed = 0;
    {
        Tavrin::DatabaseIterator row(levelColumn(LIC_TIMES_PLAYED), kLevelTable,
                                     levelColumn(LIC_NAME) + " = " +
                                         Tavrin::DatabaseManager::quote(GameSettings::currentLevelName));
        if (row.next())
            timesPlayed = row.getIntAtIndex(0);
    }
    if (mRetryPresses >= GC::RETRY_ACHIEVEMENT_PRESSED_COUNT || timesPlayed >= GC::RETRY_ACHIEVEMENT_PRESSED_COUNT)
        report("ACH_PERSISTENCE");

    {
        Tavrin::DatabaseIterator row(levelColumn(LIC_UNLOCKED), kLevelTable, packCondition(kBonusPack));
        while (row.next()) {
            if (row.getIntAtIndex(0) > 0) {
                report("ACH_ONE_BONUS");
                break;
            }
        }
    }
    int bonusLevels = 0;
    int bonusFinished = 0;
    {
        Tavrin::DatabaseIterator row(levelColumn(LIC_TIMES_FINISHED), kLevelTable, packCondition(kBonusPack));
        while (row.next()) {
            ++bonusLevels;
            bonusFinished += row.getIntAtIndex(0) > 0 ? 1 : 0;
        }
    }
    // Without bonus levels there are none to have finished.
    if (bonusLevels > 0 && bonusFinished == bonusLevels)
        report("ACH_ALL_BONUSES");

    mRetryPresses = 0;
}

} // namespace Varno
