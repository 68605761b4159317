// Level and pack progress: where a level file sits, starting a level or a
// pack, what follows the current level, unlocking, and the level and star counts.
#include "game/app/GameSettings.h"

#include "engine/core/BroadcastManager.h"
#include "engine/core/DatabaseIterator.h"
#include "engine/core/DatabaseManager.h"
#include "engine/core/Logger.h"
#include "engine/core/Message.h"
#include "engine/core/PropertyList.h"
#include "engine/core/Vector2.h"
#include "engine/screens/ScreenManager.h"
#include "game/app/GameSettingsInternal.h"
#include "game/app/ScreenSettings.h"
#include "game/app/ScreenTypes.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace Varno {

using Tavrin::DatabaseManager;
using Tavrin::Logger;
using detail::clampToInt;
using detail::kGameCategory;
using detail::kLevelTable;
using detail::kPackTable;
using detail::levelColumn;
using detail::packColumn;
using detail::parseWholeInt;

namespace detail {

// Columns are addressed by their position in the field name array, so reordering that array
// changes the meaning of each query here. The index must lie within the array.
std::string const& levelColumn(int index)
{
    return GC::LevelInfoFieldNames[index];
}

// The same scheme for the pack table; its numbers are independent of the level columns, so column
// 5 here is not column 5 there.
std::string const& packColumn(int index)
{
    return GC::LevelPackInfoFieldNames[index];
}

} // namespace detail

namespace {

// A level is secret when its pack bears exactly this name; no column marks it.
char const* const kSecretPack = "LP_SECRET";
int const kAnalyticsMessage = 13;

// The row after the current level in the current pack, and how many rows the
// pack has.
struct NextLevelWalk {
    // During the walk this is also the position of the row being read; once the walk ends it is
    // the size of the pack.
    int64_t rowCount = 0;
    bool hasNext = false;
    std::string name;
    std::string filename;
    // The defaults matter at the end of a pack: with no next row, type 0 makes followsByProgress()
    // true, so callers must check hasNext to tell that case apart.
    int type = 0;
    bool unlocked = false;
    bool available = true;

    // A next level of type 2 never follows by progress; type 1 only while available.
    bool followsByProgress() const { return type != 2 && (type != 1 || available); }
    // In a pack of 10 rows, index 9 passes and 10 does not. The secret level's index of -1 passes
    // as well.
    bool currentInPack() const { return GameSettings::currentLevelIndex < rowCount; }
};

// Reads the pack to its end even after the next level is found, because currentInPack() needs the
// full row count. It depends on currentLevelPackName and currentLevelIndex being set, as
// goPlayLevel does.
NextLevelWalk walkCurrentPack()
{
    NextLevelWalk walk;
    // With index 4 this is 5, the position of the sixth row. With -1 it is 0, so the first level
    // of the pack counts as the next one.
    int64_t const nextPosition = static_cast<int64_t>(GameSettings::currentLevelIndex) + 1;
    // In ID order, the order the level positions count in.
    Tavrin::DatabaseIterator row(levelColumn(1) + ", " + levelColumn(2) + ", " + levelColumn(14) + ", " +
                                     levelColumn(5) + ", " + levelColumn(17),
                                 kLevelTable,
                                 levelColumn(3) + " = " + DatabaseManager::quote(GameSettings::currentLevelPackName),
                                 levelColumn(0));
    while (row.next()) {
        if (walk.rowCount == nextPosition) {
            walk.hasNext = true;
            walk.name = row.getStringAtIndex(0);
            walk.filename = row.getStringAtIndex(1);
            walk.type = row.getIntAtIndex(2);
            walk.unlocked = row.getIntAtIndex(3) != 0;
            walk.available = row.getIntAtIndex(4) != 0;
        }
        ++walk.rowCount;
    }
    return walk;
}

} // namespace

// Looks up the level row, then its pack, then both positions. Results are written as they are
// found: without a level row nothing is changed, and without a pack row just packName, unlocked,
// isBonus and isSecret are. Callers must therefore give the arguments starting values they can
// live with.
void GameSettings::packAndLevelInfoFromLevelFilename(std::string const& filename, std::string& packName,
                                                     int& packIndex, std::string& packShareName,
                                                     std::string& levelName, int& levelIndex, int& storyline,
                                                     bool& isBonus, bool& isSecret, bool& unlocked)
{
    // The later queries use this local copy, so they do not depend on what the caller's packName
    // refers to.
    std::string foundPack;
    {
        Tavrin::DatabaseIterator level(levelColumn(3) + ", " + levelColumn(5) + ", " + levelColumn(18), kLevelTable,
                                       levelColumn(2) + " = " + DatabaseManager::quote(filename));
        if (!level.next()) {
            Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "GameSettings: no %s row for level file \"%s\"", kLevelTable, filename.c_str());
            return;
        }
        foundPack = level.getStringAtIndex(0);
        unlocked = level.getIntAtIndex(1) != 0;
        isBonus = level.getIntAtIndex(2) != 0;
    }
    packName = foundPack;
    isSecret = foundPack == kSecretPack;

    int packStoryline = 0;
    {
        Tavrin::DatabaseIterator pack(packColumn(1) + ", " + packColumn(13), kPackTable,
                                      packColumn(2) + " = " + DatabaseManager::quote(foundPack));
        if (!pack.next()) {
            Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "GameSettings: no %s row for pack \"%s\" of level file \"%s\"", kPackTable,
                           foundPack.c_str(), filename.c_str());
            return;
        }
        packStoryline = pack.getIntAtIndex(0);
        storyline = packStoryline;
        packShareName = pack.getStringAtIndex(1);
    }

    // Stays -1 for a pack that the list below leaves out, such as one with a negative ID. The
    // filter and order are those of levelShorthand, so both count a listed pack alike.
    packIndex = -1;
    {
        Tavrin::DatabaseIterator packs(packColumn(2), kPackTable,
                                       packColumn(1) + " = " + std::to_string(packStoryline) + " AND " +
                                           packColumn(12) + " = 1 AND " + packColumn(0) + " >= 0",
                                       packColumn(0));
        for (int position = 0; packs.next(); ++position) {
            if (packs.getStringAtIndex(0) == foundPack) {
                packIndex = position;
                break;
            }
        }
    }

    // Level positions count all rows of the pack in ID order, which is also how walkCurrentPack
    // counts; the two must keep the same order or the next level would be the wrong one.
    Tavrin::DatabaseIterator levels(levelColumn(2) + ", " + levelColumn(1), kLevelTable,
                                    levelColumn(3) + " = " + DatabaseManager::quote(foundPack), levelColumn(0));
    int position = 0;
    for (; levels.next(); ++position) {
        if (levels.getStringAtIndex(0) == filename) {
            levelName = levels.getStringAtIndex(1);
            break;
        }
    }
    levelIndex = position;
}

// Makes the level current, then either opens the game screen or, for a locked level without force,
// goes to chapter select. The current level fields are already changed in both cases.
void GameSettings::goPlayLevel(std::string const& filename, bool force, int)
{
    int storyline = 0;
    // The lookup leaves this alone when the file has no level row, so such a file is not stopped
    // by the lock check.
    bool unlocked = true;
    packAndLevelInfoFromLevelFilename(filename, currentLevelPackName, currentLevelPackIndex,
                                      currentLevelPackFacebookName, currentLevelName, currentLevelIndex, storyline,
                                      currentLevelIsBonus, currentLevelIsSecret, unlocked);
    currentStoryline = static_cast<GC::StorylineType>(storyline);
    // A secret level has no position in the normal sequence. The index of -1 is what
    // nextLevelUnlockable tests for, and it makes the first row of the pack the next level.
    if (currentLevelIsSecret) {
        currentLevelPackIndex = -1;
        currentLevelIndex = -1;
    }

    if (!unlocked && !force) {
        ScreenSettings::goChapterSelect(false, Tavrin::PropertyList());
        return;
    }

    Tavrin::Message analytics(kGameCategory, kAnalyticsMessage);
    analytics.mProperties.setValueForKey("Event", Tavrin::Property(std::string("game_action")));
    analytics.mProperties.setValueForKey("context", Tavrin::Property(std::string("varno")));
    analytics.mProperties.setValueForKey("action", Tavrin::Property(std::string("game_start")));
    analytics.mProperties.setValueForKey("type", Tavrin::Property(currentLevelPackName));
    // Reported counting from one, so index 0 is sent as 1 and a secret level as 0.
    analytics.mProperties.setValueForKey("level", Tavrin::Property(currentLevelIndex + 1));
    Tavrin::BroadcastManager::getInstancePtr()->messageTx(analytics);

    Tavrin::PropertyList list;
    list.setValueForKey("Level", Tavrin::Property(filename + ".png"));
    list.setValueForKey("CameraSize", Tavrin::Property(Tavrin::Vector2(64.0f, 96.0f)));
    list.setValueForKey("CameraPos", Tavrin::Property(Tavrin::Vector2(0.0f, 0.0f)));

    // Read before anything is queued: the queue changes the stack only later.
    bool const gameOnStack = Tavrin::ScreenManager::getScreenWithName(ST_GAME) != nullptr;
    ScreenSettings::goGame(list);
    if (gameOnStack) {
        // A game screen already there is revealed by the pops; it is replaced by
        // one for the new level in the same flush.
        Tavrin::ScreenManager::popScreen();
        Tavrin::ScreenManager::pushScreen(ST_GAME, list);
    }
}

// Starts the first level of a pack by ID. An index of -1, or a pack without levels, leads to level
// select instead, and wentToLevelSelect tells the caller which way it went.
void GameSettings::goPlayPack(std::string const& packName, int packIndex, bool& wentToLevelSelect)
{
    // Set first because the way to level select does not pass through goPlayLevel. When a level is
    // started, goPlayLevel looks both up again from the level's own row.
    currentLevelPackName = packName;
    currentLevelPackIndex = packIndex;
    wentToLevelSelect = true;
    if (packIndex != -1) {
        std::string firstLevel;
        bool found = false;
        {
            // The block ends the query before goPlayLevel runs its own.
            Tavrin::DatabaseIterator level(levelColumn(2), kLevelTable,
                                           levelColumn(3) + " = " + DatabaseManager::quote(packName), levelColumn(0));
            if (level.next()) {
                found = true;
                firstLevel = level.getStringAtIndex(0);
            }
        }
        if (found) {
            // Forced, so the first level starts even if its row is locked.
            goPlayLevel(firstLevel, true, -1);
            wentToLevelSelect = false;
            return;
        }
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "GameSettings: pack \"%s\" has no level to start", packName.c_str());
    }
    ScreenSettings::goLevelSelect(true);
}

// Compares the number of rows with the position counted from one: in a pack of 20 levels, index 19
// is the last. With no current pack there is no last level, and the answer is false.
bool GameSettings::onLastLevelInPack()
{
    if (currentLevelPackName.empty())
        return false;
    int64_t const rows = DatabaseManager::numResults(
        levelColumn(0), kLevelTable, levelColumn(3) + " = " + DatabaseManager::quote(currentLevelPackName));
    return rows == static_cast<int64_t>(currentLevelIndex) + 1;
}

// Answers without writing whether play can go on from the current level. Bonus levels and an index
// beyond the pack give false; the last level of the pack gives true, as it does in
// unlockNextLevel.
bool GameSettings::nextLevelUnlockable()
{
    if (currentLevelIsBonus)
        return false;
    NextLevelWalk const walk = walkCurrentPack();
    if (!walk.currentInPack())
        return false;
    if (!walk.hasNext)
        return true;
    // Before the pack's first position (a secret level) the in-game screen
    // goes on by progress only, so an unlocked level off that way is no next.
    if (currentLevelIndex < 0)
        return walk.followsByProgress();
    // An already unlocked next level counts even when progress would not lead to it, for instance
    // one of type 2.
    return walk.followsByProgress() || walk.unlocked;
}

// Sets the unlock column of the level after the current one. True means that progress may go on,
// not that a row was changed: the end of the pack also gives true. A next level that progress does
// not lead to, or a failed write, gives false.
bool GameSettings::unlockNextLevel()
{
    if (currentLevelIsBonus)
        return false;
    NextLevelWalk const walk = walkCurrentPack();
    if (!walk.currentInPack() || !walk.followsByProgress())
        return false;
    // After the pack's last level there is nothing to unlock; writing by an
    // empty name would unlock whichever nameless row the pack might hold.
    if (!walk.hasNext)
        return true;
    // Both pack and level name are matched, so a level of the same name in another pack stays as
    // it is.
    std::string const where = levelColumn(3) + " = " + DatabaseManager::quote(currentLevelPackName) + " AND " +
                              levelColumn(1) + " = " + DatabaseManager::quote(walk.name);
    if (!DatabaseManager::updateEntry(kLevelTable, levelColumn(5) + " = 1", where)) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "GameSettings: could not unlock level \"%s\" of pack \"%s\"", walk.name.c_str(),
                       currentLevelPackName.c_str());
        return false;
    }
    return true;
}

// Leaves path untouched for a bonus level, an index beyond the pack, or a next level that progress
// does not lead to. At the end of the pack path becomes empty, since the walk found no file name.
// The lock state of the next level is not considered.
void GameSettings::getNextLevelPath(std::string& path)
{
    if (currentLevelIsBonus)
        return;
    NextLevelWalk const walk = walkCurrentPack();
    if (walk.currentInPack() && walk.followsByProgress())
        path = walk.filename;
}

// Levels with a nonzero column 13 are left out. getStarCountForChapter uses the same condition, so
// the stars earned and the total refer to the same levels.
int GameSettings::getLevelCountForChapter(std::string const& packName)
{
    return DatabaseManager::numResults(levelColumn(0), kLevelTable,
                                       levelColumn(3) + " = " + DatabaseManager::quote(packName) + " AND " +
                                           levelColumn(13) + " = 0");
}

int GameSettings::getTotalStarCountForChapter(std::string const& packName)
{
    // Three stars for each counted level, so 12 levels give 36. The product is formed in 64 bits
    // and brought into int range afterwards, so it cannot overflow on the way.
    return clampToInt(static_cast<int64_t>(getLevelCountForChapter(packName)) * 3);
}

int GameSettings::getStarCountForChapter(std::string const& packName)
{
    return clampToInt(_sumStars(levelColumn(3) + " = " + DatabaseManager::quote(packName) + " AND " +
                                levelColumn(13) + " = 0"));
}

// Counts with the same condition getStarCount sums over, which keeps earned stars and possible
// stars comparable. The unnamed flag has no effect.
int GameSettings::getTotalLevelCount(GC::StorylineType storyline, bool)
{
    return DatabaseManager::numResults(levelColumn(0), kLevelTable, _countedLevelsOfStoryline(storyline));
}

int GameSettings::getTotalStarCount(GC::StorylineType storyline)
{
    return clampToInt(static_cast<int64_t>(getTotalLevelCount(storyline, false)) * 3);
}

int GameSettings::getStarCount(GC::StorylineType storyline)
{
    return clampToInt(_sumStars(_countedLevelsOfStoryline(storyline)));
}

// Looks ahead without writing: would the current storyline's stars plus extraStars open a locked
// pack? With 28 stars and 2 extra, a locked pack that needs 30 qualifies. The first such pack in
// ID order sets packIndex; if there is none, packIndex keeps its value.
bool GameSettings::canUnlockNextLevelPack(int& packIndex, int extraStars)
{
    // Added in 64 bits, so a large extraStars cannot overflow the sum.
    int64_t const reach = static_cast<int64_t>(getStarCount(currentStoryline)) + extraStars;
    Tavrin::DatabaseIterator packs(packColumn(5) + ", " + packColumn(2) + ", " + packColumn(4), kPackTable,
                                   packColumn(12) + " = 1 AND " + packColumn(1) + " = " +
                                       std::to_string(static_cast<int>(currentStoryline)),
                                   packColumn(0));
    for (int position = 0; packs.next(); ++position) {
        int required = 0;
        std::string const text = packs.getStringAtIndex(0);
        if (!parseWholeInt(text, required)) {
            Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "GameSettings: pack \"%s\" needs \"%s\" stars, not a whole number; it stays locked",
                           packs.getStringAtIndex(1).c_str(), text.c_str());
            // The loop still advances position here, so a pack with an unreadable requirement
            // keeps its place and later packs keep their numbers.
            continue;
        }
        if (packs.getIntAtIndex(2) == 0 && reach >= required) {
            packIndex = position;
            return true;
        }
    }
    return false;
}

// Unlocks each locked pack of the current storyline whose requirement the stars meet, not just the
// first. Returns true if at least one write succeeded.
bool GameSettings::unlockNextLevelPack(int& packIndex)
{
    int64_t const stars = getStarCount(currentStoryline);
    // Read every pack first: the statement is finished before anything is written.
    struct Reached {
        int position;
        std::string name;
    };
    std::vector<Reached> reached;
    {
        Tavrin::DatabaseIterator packs(packColumn(5) + ", " + packColumn(2) + ", " + packColumn(4), kPackTable,
                                       packColumn(12) + " = 1 AND " + packColumn(1) + " = " +
                                           std::to_string(static_cast<int>(currentStoryline)) + " AND " +
                                           packColumn(0) + " >= 0",
                                       packColumn(0));
        for (int position = 0; packs.next(); ++position) {
            int required = 0;
            std::string const text = packs.getStringAtIndex(0);
            if (!parseWholeInt(text, required)) {
                Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING,
                               "GameSettings: pack \"%s\" needs \"%s\" stars, not a whole number; it stays locked",
                               packs.getStringAtIndex(1).c_str(), text.c_str());
                continue;
            }
            // Packs already unlocked are passed over, so calling again with the same stars reports
            // nothing new once the writes have succeeded.
            if (packs.getIntAtIndex(2) == 0 && stars >= required)
                reached.push_back({position, packs.getStringAtIndex(1)});
        }
    }
    bool any = false;
    for (Reached const& pack : reached) {
        if (!DatabaseManager::updateEntry(kPackTable, packColumn(4) + " = 1",
                                          packColumn(2) + " = " + DatabaseManager::quote(pack.name))) {
            Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "GameSettings: could not unlock pack \"%s\"", pack.name.c_str());
            // One failed write does not hold back the remaining packs, and its position is not
            // reported.
            continue;
        }
        // Overwritten for each pack unlocked, so the last one in ID order is reported: if
        // positions 2 and 3 both open, the caller gets 3.
        packIndex = pack.position;
        any = true;
    }
    return any;
}

// Builds the condition that the storyline's level and star counts share. Packs "A" and "B" become
// a list after IN, joined to the test that column 13 is 0. Packs with a negative ID or with 0 in
// column 12 do not enter the list.
std::string GameSettings::_countedLevelsOfStoryline(GC::StorylineType storyline)
{
    std::string packs;
    {
        Tavrin::DatabaseIterator row(packColumn(2) + ", " + packColumn(12), kPackTable,
                                     packColumn(1) + " = " + std::to_string(static_cast<int>(storyline)) + " AND " +
                                         packColumn(0) + " >= 0");
        while (row.next()) {
            if (row.getIntAtIndex(1) == 0)
                continue;
            // Each name is quoted on its own, and the comma is added just from the second name on,
            // so the list has no leading separator.
            packs += (packs.empty() ? "" : ", ") + DatabaseManager::quote(row.getStringAtIndex(0));
        }
    }
    std::string where = levelColumn(13) + " = 0";
    if (!packs.empty())
        where += " AND " + levelColumn(3) + " IN (" + packs + ")";
    return where;
}

// Adds up the stars of the level rows that match the condition, repairing values in the sum but
// not in the table. Rows holding "3", "x" and "5" give 3 + 0 + 3 = 6. The file name is read along
// with the stars so that a log line can point to the row.
int64_t GameSettings::_sumStars(std::string const& where)
{
    int64_t sum = 0;
    Tavrin::DatabaseIterator row(levelColumn(4) + ", " + levelColumn(2), kLevelTable, where);
    while (row.next()) {
        int stars = 0;
        std::string const text = row.getStringAtIndex(0);
        if (!parseWholeInt(text, stars)) {
            // Counted as none; the row itself is left as it is.
            Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "GameSettings: level file \"%s\" holds \"%s\" stars, not a whole number; counted as 0",
                           row.getStringAtIndex(1).c_str(), text.c_str());
            continue;
        }
        // A level holds three stars at most, whatever its row says.
        if (stars < 0 || stars > 3) {
            Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "GameSettings: level file \"%s\" holds %d stars; counted as %d",
                           row.getStringAtIndex(1).c_str(), stars, std::min(3, std::max(0, stars)));
            // Clamped at both ends: -2 counts as 0 and 7 as 3, so one damaged row can neither
            // lower the sum nor raise it by more than a full level.
            stars = std::min(3, std::max(0, stars));
        }
        sum += stars;
    }
    return sum;
}

} // namespace Varno
