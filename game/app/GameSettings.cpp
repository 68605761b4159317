// The shared game state's start values and the player's settings rows.
#include "game/app/GameSettings.h"

#include "engine/core/BroadcastManager.h"
#include "engine/core/DatabaseIterator.h"
#include "engine/core/DatabaseManager.h"
#include "engine/core/Logger.h"
#include "engine/core/Message.h"
#include "engine/core/PropertyList.h"
#include "engine/core/Vector2.h"
#include "engine/graphics/FontManager.h"
#include "engine/graphics/TextureManager.h"
#include "engine/screens/ScreenManager.h"
#include "game/app/ScreenSettings.h"
#include "game/app/ScreenTypes.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>

namespace Varno {

namespace {

char const* const kSettingsTable = "Settings";
Tavrin::MessageCategory const kGameCategory = 16;
int const kReloadTextMessage = 69;
int const kLevelStartedMessage = 90;

// Accepts exactly an optional sign and decimal digits that fit an int.
bool parseWholeInt(std::string const& text, int& value)
{
    // strtoll would skip leading blanks; a stored setting never has them.
    if (text.empty() || !(text[0] == '-' || text[0] == '+' || (text[0] >= '0' && text[0] <= '9')))
        return false;
    char const* start = text.c_str();
    char* end = nullptr;
    errno = 0;
    long long const parsed = std::strtoll(start, &end, 10);
    if (end == start || *end != '\0' || errno == ERANGE || parsed < INT_MIN || parsed > INT_MAX)
        return false;
    value = static_cast<int>(parsed);
    return true;
}

int clampToInt(int64_t value)
{
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

} // namespace

using Tavrin::DatabaseManager;
using Tavrin::Logger;

std::string GameSettings::currentLevelName;
int GameSettings::currentLevelIndex = 0;
std::string GameSettings::currentLevelPackName;
int GameSettings::currentLevelPackIndex = -1;
std::string GameSettings::currentLevelPackFacebookName;
std::string GameSettings::selectedLevelPackName;
GC::StorylineType GameSettings::currentStoryline = GC::STORYLINE_VARNO;
bool GameSettings::currentLevelIsBonus = false;
bool GameSettings::currentLevelIsSecret = false;
bool GameSettings::soundOn = true;
bool GameSettings::musicOn = true;
bool GameSettings::voiceOn = true;
bool GameSettings::subtitlesOn = true;
int GameSettings::TargetFramerate = 1;
bool GameSettings::levelOn = false;
bool GameSettings::inPuppetShow = false;
bool GameSettings::isQ17 = false;
bool GameSettings::terminatingApp = false;
bool GameSettings::didExplode = false;
bool GameSettings::game2collectible = false;
Tavrin::Language GameSettings::systemLanguage = Tavrin::LANGUAGE_ENGLISH_NTSC;
bool GameSettings::showFingerTexture = true;
std::string GameSettings::versionNumberString;
std::string GameSettings::ContentBasePath;
std::string GameSettings::UserStoreBasePath;
std::vector<std::string> GameSettings::mLevelList;
int GameSettings::CurrentDeviceOrientation = 2;
bool GameSettings::AllowDeviceRotation = true;
bool GameSettings::isTakingScreenShot = false;
bool GameSettings::isReloadingFonts = false;
std::string GameSettings::seedSuffix;
std::string GameSettings::themeSuffix;
std::string GameSettings::promotionSuffix;

Tavrin::Language const GameSettings::mLanguageList[13] = {
    Tavrin::LANGUAGE_ENGLISH_NTSC,        Tavrin::LANGUAGE_FRENCH_NTSC,      Tavrin::LANGUAGE_ITALIAN,
    Tavrin::LANGUAGE_GERMAN,              Tavrin::LANGUAGE_DUTCH,            Tavrin::LANGUAGE_SPANISH_NTSC,
    Tavrin::LANGUAGE_CASTILIAN_SPANISH,   Tavrin::LANGUAGE_JAPANESE,         Tavrin::LANGUAGE_CHINESE_SIMPLIFIED,
    Tavrin::LANGUAGE_CHINESE_TRADITIONAL, Tavrin::LANGUAGE_RUSSIAN,          Tavrin::LANGUAGE_KOREAN,
    Tavrin::LANGUAGE_PORTUGUESE_BRAZILIAN,
};
int const GameSettings::mLanguageCount = 13;

void GameSettings::loadSettings() {}

void GameSettings::saveSettings() {}

bool GameSettings::getCloudSyncSetting()
{
    int value = 0;
    if (!_readInt(kSettingsTable, GC::SettingsFieldNames[1], GC::SettingsFieldNames[0], "CloudSync", value))
        return false;
    return value != 0;
}

void GameSettings::setCloudSyncSetting(bool on)
{
    _updateRow(kSettingsTable, GC::SettingsFieldNames[1] + " = " + (on ? "1" : "0"), GC::SettingsFieldNames[0],
               "CloudSync");
}

int GameSettings::getAllowFacebookPublishing()
{
    int value = 0;
    if (!_readInt(kSettingsTable, GC::SettingsFieldNames[1], GC::SettingsFieldNames[0], "AllowFacebookPublishing",
                  value))
        return -1;
    return value;
}

void GameSettings::setAllowFacebookPublishing(int value)
{
    _updateRow(kSettingsTable, GC::SettingsFieldNames[1] + " = " + std::to_string(value), GC::SettingsFieldNames[0],
               "AllowFacebookPublishing");
}

void GameSettings::setPromptedForCloudSync(bool on)
{
    _updateRow(GC::PlayerDataFieldNames[0], GC::PlayerDataFieldNames[3] + " = " + (on ? "1" : "0"),
               GC::PlayerDataFieldNames[2], GC::PlayerDataEventNames[5]);
}

bool GameSettings::hasPromptedForCloudSync()
{
    int value = 0;
    if (!_readInt(GC::PlayerDataFieldNames[0], GC::PlayerDataFieldNames[3], GC::PlayerDataFieldNames[2],
                  GC::PlayerDataEventNames[5], value))
        return false;
    return value != 0;
}

void GameSettings::setLanguageInDB()
{
    std::string const name = Tavrin::TextManager::languageToString(Tavrin::TextManager::getCurrentLanguage());
    _updateRow(GC::PlayerDataFieldNames[0],
               GC::PlayerDataFieldNames[3] + " = 0, " + GC::PlayerDataFieldNames[4] + " = " +
                   DatabaseManager::quote(name),
               GC::PlayerDataFieldNames[2], GC::PlayerDataEventNames[6]);
}

void GameSettings::nextLanguage()
{
    // A language outside the list starts the cycle again at its first entry.
    int next = 0;
    for (int i = 0; i < mLanguageCount; ++i) {
        if (mLanguageList[i] == Tavrin::TextManager::getCurrentLanguage()) {
            next = (i + 1) % mLanguageCount;
            break;
        }
    }
    Tavrin::TextManager::setCurrentLanguage(mLanguageList[next]);

    Tavrin::Message reload(kGameCategory, kReloadTextMessage);
    Tavrin::BroadcastManager::getInstancePtr()->messageTx(reload);

    setLanguageInDB();
}

bool GameSettings::languageIsSupported(Tavrin::Language const& language)
{
    for (int i = 0; i < mLanguageCount; ++i) {
        if (mLanguageList[i] == language)
            return true;
    }
    return false;
}

std::string GameSettings::appendSeedSuffix(std::string name)
{
    return _withSuffix(name, seedSuffix);
}

std::string GameSettings::appendTheme(std::string name)
{
    return _withSuffix(name, themeSuffix);
}

std::string GameSettings::appendPromotion(std::string name)
{
    return _withSuffix(name, promotionSuffix);
}

// The main menu's screen type, until the screen types have their own table.

void GameSettings::goMainMenu(bool firstLoad)
{
    Tavrin::PropertyList list;
    if (firstLoad)
        list.setValueForKey("FirstLoad", 1);
    Tavrin::ScreenManager::popAllScreens();
    Tavrin::ScreenManager::pushScreen(ST_MAIN_MENU, list);
}

void GameSettings::levelStarted()
{
    Tavrin::Message started(kGameCategory, kLevelStartedMessage);
    // Levels count from 1 for the outside world; a secret level (-1) is 0.
    started.mProperties.setValueForKey("LevelID", Tavrin::Property(currentLevelIndex + 1));
    started.mProperties.setValueForKey("LevelPackID", Tavrin::Property(currentLevelPackFacebookName));
    Tavrin::BroadcastManager::getInstancePtr()->messageTx(started);
}

std::vector<int> GameSettings::calculateScores(int time, int parTime, int stars, int overflow)
{
    // Wide arithmetic: par times come from the database and may be anything.
    int64_t const underPar = static_cast<int64_t>(parTime) - time;
    int64_t const timeScore = (underPar > 0 ? underPar : 0) * 20;
    int64_t const starScore = static_cast<int64_t>(stars) * 500;
    int64_t const overflowScore = static_cast<int64_t>(overflow) * 20;
    return {clampToInt(timeScore), clampToInt(starScore), clampToInt(overflowScore),
            clampToInt(timeScore + starScore + overflowScore)};
}

bool GameSettings::_readInt(std::string const& table, std::string const& valueColumn,
                            std::string const& keyColumn, std::string const& key, int& value)
{
    if (DatabaseManager::Database == nullptr) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "GameSettings: no save database open to read %s row %s", table.c_str(),
                       key.c_str());
        return false;
    }
    Tavrin::DatabaseIterator row(valueColumn, table, keyColumn + " = " + DatabaseManager::quote(key));
    if (!row.next()) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "GameSettings: no %s row %s", table.c_str(), key.c_str());
        return false;
    }
    if (row.isNullAtIndex(0)) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "GameSettings: %s row %s has no value", table.c_str(), key.c_str());
        return false;
    }
    std::string const text = row.getStringAtIndex(0);
    if (!parseWholeInt(text, value)) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "GameSettings: %s row %s holds \"%s\", not a whole number", table.c_str(),
                       key.c_str(), text.c_str());
        return false;
    }
    return true;
}

void GameSettings::_updateRow(std::string const& table, std::string const& assignments,
                              std::string const& keyColumn, std::string const& key)
{
    if (DatabaseManager::Database == nullptr) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "GameSettings: no save database open to write %s row %s", table.c_str(),
                       key.c_str());
        return;
    }
    std::string const where = keyColumn + " = " + DatabaseManager::quote(key);
    if (DatabaseManager::numResults(keyColumn, table, where) == 0) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "GameSettings: no %s row %s to write; nothing stored", table.c_str(), key.c_str());
        return;
    }
    DatabaseManager::updateEntry(table, assignments, where);
}

std::string GameSettings::_withSuffix(std::string const& name, std::string const& suffix)
{
    if (suffix.empty())
        return name;
    return name + "_" + suffix;
}


namespace {

char const* const kLevelTable = "LevelInfo";
char const* const kPackTable = "LevelPackInfo";
char const* const kSecretPack = "LP_SECRET";
int const kAnalyticsMessage = 13;

std::string const& levelColumn(int index)
{
    return GC::LevelInfoFieldNames[index];
}

std::string const& packColumn(int index)
{
    return GC::LevelPackInfoFieldNames[index];
}

// The row after the current level in the current pack, and how many rows the
// pack has.
struct NextLevelWalk {
    int64_t rowCount = 0;
    bool hasNext = false;
    std::string name;
    std::string filename;
    int type = 0;
    bool unlocked = false;
    bool available = true;

    // A next level of type 2 never follows by progress; type 1 only while available.
    bool followsByProgress() const { return type != 2 && (type != 1 || available); }
    bool currentInPack() const { return GameSettings::currentLevelIndex < rowCount; }
};

NextLevelWalk walkCurrentPack()
{
    NextLevelWalk walk;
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

void GameSettings::packAndLevelInfoFromLevelFilename(std::string const& filename, std::string& packName,
                                                     int& packIndex, std::string& packShareName,
                                                     std::string& levelName, int& levelIndex, int& storyline,
                                                     bool& isBonus, bool& isSecret, bool& unlocked)
{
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

void GameSettings::goPlayLevel(std::string const& filename, bool force, int)
{
    int storyline = 0;
    bool unlocked = true;
    packAndLevelInfoFromLevelFilename(filename, currentLevelPackName, currentLevelPackIndex,
                                      currentLevelPackFacebookName, currentLevelName, currentLevelIndex, storyline,
                                      currentLevelIsBonus, currentLevelIsSecret, unlocked);
    currentStoryline = static_cast<GC::StorylineType>(storyline);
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

void GameSettings::goPlayPack(std::string const& packName, int packIndex, bool& wentToLevelSelect)
{
    currentLevelPackName = packName;
    currentLevelPackIndex = packIndex;
    wentToLevelSelect = true;
    if (packIndex != -1) {
        std::string firstLevel;
        bool found = false;
        {
            Tavrin::DatabaseIterator level(levelColumn(2), kLevelTable,
                                           levelColumn(3) + " = " + DatabaseManager::quote(packName), levelColumn(0));
            if (level.next()) {
                found = true;
                firstLevel = level.getStringAtIndex(0);
            }
        }
        if (found) {
            goPlayLevel(firstLevel, true, -1);
            wentToLevelSelect = false;
            return;
        }
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "GameSettings: pack \"%s\" has no level to start", packName.c_str());
    }
    ScreenSettings::goLevelSelect(true);
}

bool GameSettings::onLastLevelInPack()
{
    if (currentLevelPackName.empty())
        return false;
    int64_t const rows = DatabaseManager::numResults(
        levelColumn(0), kLevelTable, levelColumn(3) + " = " + DatabaseManager::quote(currentLevelPackName));
    return rows == static_cast<int64_t>(currentLevelIndex) + 1;
}

bool GameSettings::nextLevelUnlockable()
{
    if (currentLevelIsBonus)
        return false;
    NextLevelWalk const walk = walkCurrentPack();
    if (!walk.currentInPack())
        return false;
    if (!walk.hasNext)
        return true;
    return walk.followsByProgress() || walk.unlocked;
}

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
    std::string const where = levelColumn(3) + " = " + DatabaseManager::quote(currentLevelPackName) + " AND " +
                              levelColumn(1) + " = " + DatabaseManager::quote(walk.name);
    if (!DatabaseManager::updateEntry(kLevelTable, levelColumn(5) + " = 1", where)) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "GameSettings: could not unlock level \"%s\" of pack \"%s\"", walk.name.c_str(),
                       currentLevelPackName.c_str());
        return false;
    }
    return true;
}

void GameSettings::getNextLevelPath(std::string& path)
{
    if (currentLevelIsBonus)
        return;
    NextLevelWalk const walk = walkCurrentPack();
    if (walk.currentInPack() && walk.followsByProgress())
        path = walk.filename;
}

int GameSettings::getLevelCountForChapter(std::string const& packName)
{
    return DatabaseManager::numResults(levelColumn(0), kLevelTable,
                                       levelColumn(3) + " = " + DatabaseManager::quote(packName) + " AND " +
                                           levelColumn(13) + " = 0");
}

int GameSettings::getTotalStarCountForChapter(std::string const& packName)
{
    return clampToInt(static_cast<int64_t>(getLevelCountForChapter(packName)) * 3);
}

int GameSettings::getStarCountForChapter(std::string const& packName)
{
    return clampToInt(_sumStars(levelColumn(3) + " = " + DatabaseManager::quote(packName) + " AND " +
                                levelColumn(13) + " = 0"));
}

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

bool GameSettings::canUnlockNextLevelPack(int& packIndex, int extraStars)
{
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
            continue;
        }
        if (packs.getIntAtIndex(2) == 0 && reach >= required) {
            packIndex = position;
            return true;
        }
    }
    return false;
}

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
            if (packs.getIntAtIndex(2) == 0 && stars >= required)
                reached.push_back({position, packs.getStringAtIndex(1)});
        }
    }
    bool any = false;
    for (Reached const& pack : reached) {
        if (!DatabaseManager::updateEntry(kPackTable, packColumn(4) + " = 1",
                                          packColumn(2) + " = " + DatabaseManager::quote(pack.name))) {
            Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "GameSettings: could not unlock pack \"%s\"", pack.name.c_str());
            continue;
        }
        packIndex = pack.position;
        any = true;
    }
    return any;
}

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
            packs += (packs.empty() ? "" : ", ") + DatabaseManager::quote(row.getStringAtIndex(0));
        }
    }
    std::string where = levelColumn(13) + " = 0";
    if (!packs.empty())
        where += " AND " + levelColumn(3) + " IN (" + packs + ")";
    return where;
}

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
        sum += stars;
    }
    return sum;
}

std::string GameSettings::levelShorthand(int packIndex, int levelIndex, int, bool bonus, bool withLevelWord)
{
    if (packIndex == -1 || levelIndex == -1)
        return std::string();
    std::string first = std::to_string(static_cast<int64_t>(packIndex) + 1);
    std::string const second = std::to_string(static_cast<int64_t>(levelIndex) + 1);
    std::string const dash = Tavrin::TextManager::getString("DASH");
    if (bonus) {
        first = Tavrin::TextManager::getString("BONUS_LEVEL_ABR");
        first.erase(first.find_last_not_of(' ') + 1);
    }
    if (withLevelWord)
        first = Tavrin::TextManager::getString("LEVEL") + " " + first;
    return first + dash + second;
}

std::string GameSettings::levelShorthand(std::string const& levelFile, bool withLevelWord)
{
    std::string packName;
    {
        Tavrin::DatabaseIterator level(levelColumn(3), kLevelTable,
                                       levelColumn(2) + " = " + DatabaseManager::quote(levelFile));
        if (!level.next())
            return "ERR";
        packName = level.getStringAtIndex(0);
    }
    int storyline = 0;
    int64_t packId = 0;
    {
        Tavrin::DatabaseIterator pack(packColumn(1) + ", " + packColumn(0), kPackTable,
                                      packColumn(2) + " = " + DatabaseManager::quote(packName));
        if (!pack.next())
            return "ERR";
        storyline = pack.getIntAtIndex(0);
        packId = pack.getIntAtIndex(1);
    }
    int packPosition = 0;
    {
        Tavrin::DatabaseIterator packs(packColumn(2), kPackTable,
                                       packColumn(1) + " = " + std::to_string(storyline) + " AND " +
                                           packColumn(12) + " = 1 AND " + packColumn(0) + " >= 0",
                                       packColumn(0));
        while (packs.next() && packs.getStringAtIndex(0) != packName)
            ++packPosition;
    }
    int levelPosition = 0;
    {
        Tavrin::DatabaseIterator levels(levelColumn(2), kLevelTable,
                                        levelColumn(3) + " = " + DatabaseManager::quote(packName), levelColumn(0));
        while (levels.next() && levels.getStringAtIndex(0) != levelFile)
            ++levelPosition;
    }
    // A pack with a negative ID is labelled as a bonus pack.
    return levelShorthand(packPosition, levelPosition, storyline, packId < 0, withLevelWord);
}

std::string GameSettings::getChapterTitle(std::string const& packName)
{
    Tavrin::DatabaseIterator pack(packColumn(6) + ", " + packColumn(7), kPackTable,
                                  packColumn(2) + " = " + DatabaseManager::quote(packName));
    if (!pack.next())
        return std::string();
    // The French of the PAL languages sets its colon apart.
    std::string const separator =
        Tavrin::TextManager::getCurrentLanguage() == Tavrin::LANGUAGE_FRENCH_PAL ? " : " : ": ";
    return Tavrin::TextManager::getString(pack.getStringAtIndex(0)) + separator +
           Tavrin::TextManager::getString(pack.getStringAtIndex(1));
}

std::string GameSettings::getChapterTitle(int position)
{
    std::string packName;
    {
        Tavrin::DatabaseIterator packs(packColumn(2), kPackTable, packColumn(0) + " >= 0");
        for (int at = 0; packs.next(); ++at) {
            if (at == position) {
                packName = packs.getStringAtIndex(0);
                break;
            }
            if (at > position)
                break;
        }
        if (position < 0 || packName.empty())
            return "BAD INDEX!";
    }
    return getChapterTitle(packName);
}

int GameSettings::getCollectibleTextureIndex(std::string const& baseName)
{
    std::string const& typeColumn = GC::CollectibleFieldNames[3];
    std::string const& idColumn = GC::CollectibleFieldNames[0];
    int type = 0;
    int64_t id = 0;
    {
        Tavrin::DatabaseIterator collectible(typeColumn + ", " + idColumn, "CollectibleInfo",
                                             GC::CollectibleFieldNames[6] + " = " + DatabaseManager::quote(baseName));
        if (!collectible.next())
            return -1;
        type = collectible.getIntAtIndex(0);
        id = collectible.getIntAtIndex(1);
    }
    if (type == -1)
        return -1;
    int position = 0;
    Tavrin::DatabaseIterator sameKind(idColumn, "CollectibleInfo", typeColumn + " = " + std::to_string(type));
    while (sameKind.next() && sameKind.getIntAtIndex(0) != id)
        ++position;
    return type * 3 + position % 3;
}

std::string GameSettings::getChallengeDescription(int id, bool& available)
{
    available = true;
    Tavrin::DatabaseIterator challenge(GC::TolvarChallengeInfoFieldNames[7] + ", " +
                                           GC::TolvarChallengeInfoFieldNames[1],
                                       "TolvarChallengeInfo",
                                       GC::TolvarChallengeInfoFieldNames[0] + " = " + std::to_string(id));
    if (!challenge.next())
        return "ERR";
    available = challenge.getIntAtIndex(1) != 0;
    return Tavrin::TextManager::getString(challenge.getStringAtIndex(0));
}

int GameSettings::getChallengeForLevel(std::string const& levelName, bool& available, bool& present)
{
    int presentUnavailable = 0;
    if (!_readInt(kSettingsTable, GC::SettingsFieldNames[1], GC::SettingsFieldNames[0],
                  "PresentUnavailableChallenges", presentUnavailable))
        presentUnavailable = 0;
    available = false;
    present = false;
    Tavrin::DatabaseIterator challenge(GC::TolvarChallengeInfoFieldNames[1] + ", " +
                                           GC::TolvarChallengeInfoFieldNames[0],
                                       "TolvarChallengeInfo",
                                       GC::TolvarChallengeInfoFieldNames[3] + " = " +
                                           DatabaseManager::quote(levelName));
    if (!challenge.next())
        return -1;
    available = challenge.getIntAtIndex(0) != 0;
    present = available || presentUnavailable != 0;
    return challenge.getIntAtIndex(1);
}

// ---- Fonts and fluid textures per language ----

Tavrin::SharedPtr<Tavrin::Callback> GameSettings::sFontsReloadedCallback;

namespace {

char const* const kFontFolder = "/Varno/Fonts/";

struct FontChoice {
    char const* normal;
    char const* outlined;
    char const* face;
    bool breakAnywhere; // also carries the circle-c glyph and the small picture set
    bool smallPictures;
};

FontChoice fontChoiceFor(Tavrin::Language language)
{
    switch (language) {
    case Tavrin::LANGUAGE_JAPANESE:
        return {"HeiSeiGothic-26.fnt", "HeiSeiGothic-26-outline.fnt", "DFHSGothic-W7", true, true};
    case Tavrin::LANGUAGE_KOREAN:
        return {"KoreanFont.fnt", "KoreanFont-outline.fnt", "KoreanFont", true, false};
    case Tavrin::LANGUAGE_CHINESE_SIMPLIFIED:
        return {"DFPYuanW9-26.fnt", "DFPYuanW9-26-outline.fnt", "DFPYuanW9-GB", true, true};
    case Tavrin::LANGUAGE_CHINESE_TRADITIONAL:
        return {"DFNYuanXBold-26.fnt", "DFNYuanXBold-26-outline.fnt", "DFPNYuanXBold-B5", true, true};
    case Tavrin::LANGUAGE_RUSSIAN:
        return {"Bloc-42.fnt", "Bloc-42-outline.fnt", "BlocTT", false, false};
    default:
        return {"LasVegas-42.fnt", "LasVegas-42-outline.fnt", "Las Vegas OT", false, false};
    }
}

struct PictureGlyph {
    unsigned int code;
    bool outlined; // the font it goes to
    char const* texture;
    float width, height; // the source rectangle
    float sizeX, sizeY;
    float offsetX, offsetY;
    float advance;
};

PictureGlyph const kLargePictures[] = {
    {9734, false, "gnome_char.png", 29, 42, 29, 42, 0, 0, 29},
    {9856, false, "file_char.png", 38, 40, 38, 40, 0, 0, 38},
    {10031, false, "twitter_char_white.png", 50, 36, 50, 36, -8, 1, 50},
    {10031, true, "twitter_char_white_outlined.png", 50, 36, 50, 36, -8, 1, 50},
    {10030, false, "facebook_char.png", 36, 36, 36, 36, -10, 5, 36},
    {10030, true, "facebook_char.png", 36, 36, 36, 36, -10, 5, 36},
    {9992, true, "globe-34.png", 42, 42, 42, 42, 0, 0, 43},
    {36, false, "currency_dollar-34.png", 18, 26, 18, 26, 0, 7, 17},
    {8364, false, "currency_euro-34.png", 22, 27, 22, 27, -2, 6, 19},
    {165, false, "currency_yen-34.png", 22, 27, 22, 27, -2, 6, 19},
    {163, false, "currency_pound-34.png", 19, 27, 19, 27, -1, 7, 17},
};

PictureGlyph const kSmallPictures[] = {
    {9734, false, "gnome_char.png", 29, 42, 23, 34, 0, -5, 29},
    {9856, false, "file_char.png", 38, 40, 31, 32, 0, -5, 38},
    {10031, false, "twitter_char_white-22.png", 40, 29, 40, 29, -8, -4, 40},
    {10031, true, "twitter_char_white_outlined-22.png", 40, 29, 40, 29, -8, -4, 40},
    {10030, false, "facebook_char-22.png", 29, 29, 29, 29, -10, -3, 29},
    {10030, true, "facebook_char-22.png", 29, 29, 29, 29, -10, -3, 29},
    {36, false, "currency_dollar-22.png", 14, 20, 14, 20, 0, 5, 14},
    {8364, false, "currency_euro-22.png", 19, 22, 19, 22, -1, 4, 17},
    {165, false, "currency_yen-22.png", 16, 20, 16, 20, -1, 4, 17},
    {163, false, "currency_pound-22.png", 14, 20, 14, 20, 0, 5, 15},
    {9992, true, "globe-34.png", 42, 42, 42, 42, 0, -2, 43},
};

PictureGlyph const kCircleC = {169, false, "circle-c.png", 29, 28, 29, 28, 0, 0, 30};

void addPicture(Tavrin::BitmapFont* normal, Tavrin::BitmapFont* outlined, PictureGlyph const& picture)
{
    Tavrin::BitmapFont* font = picture.outlined ? outlined : normal;
    if (font == nullptr)
        return;
    Tavrin::SharedPtr<Tavrin::Texture> texture = Tavrin::TextureManager::getInstancePtr()->getTexture(
        std::string(kFontFolder) + picture.texture, Tavrin::SharedPtr<Tavrin::Callback>(),
        Tavrin::FileManager::PLATFORM_TAGGED_FIRST, false);
    font->addGlyphKey(picture.code, Tavrin::Rect(0, 0, picture.width, picture.height),
                      Tavrin::Vector2(picture.sizeX, picture.sizeY), Tavrin::Vector2(picture.offsetX, picture.offsetY),
                      picture.advance, texture);
}

char const* const kWaterColor = "/Varno/Textures/water_color.png";
char const* const kWaterAlpha = "/Varno/Textures/water_alpha.png";

Tavrin::SharedPtr<Tavrin::Texture> fetchTexture(char const* path)
{
    return Tavrin::TextureManager::getInstancePtr()->getTexture(path, Tavrin::SharedPtr<Tavrin::Callback>(),
                                                                 Tavrin::FileManager::PLATFORM_TAGGED_FIRST, false);
}

} // namespace

void GameSettings::setFontsReloadedCallback(Tavrin::SharedPtr<Tavrin::Callback> callback)
{
    sFontsReloadedCallback = callback;
}

void GameSettings::reloadGameFonts()
{
    Tavrin::FontManager* fonts = Tavrin::FontManager::getInstancePtr();
    fonts->mFontFolder = kFontFolder;
    isReloadingFonts = true;
    FontChoice const choice = fontChoiceFor(Tavrin::TextManager::getCurrentLanguage());
    Tavrin::BitmapFont* current = fonts->getFont("normal");
    if (current != nullptr && current->mFace == choice.face) {
        isReloadingFonts = false;
        return;
    }
    fonts->removeAllFonts();
    fonts->addFont("normal", std::string(kFontFolder) + choice.normal);
    fonts->addFont("outlined", std::string(kFontFolder) + choice.outlined);
    Tavrin::BitmapFont* normal = fonts->getFont("normal");
    Tavrin::BitmapFont* outlined = fonts->getFont("outlined");
    if (choice.breakAnywhere) {
        for (Tavrin::BitmapFont* font : {normal, outlined})
            if (font != nullptr)
                font->mWrapMode = 0;
        addPicture(normal, outlined, kCircleC);
    }
    if (choice.smallPictures)
        for (PictureGlyph const& picture : kSmallPictures)
            addPicture(normal, outlined, picture);
    else
        for (PictureGlyph const& picture : kLargePictures)
            addPicture(normal, outlined, picture);
    if (outlined != nullptr)
        outlined->mVertexColorBlendMode = Tavrin::VCBM_ADD;
    if (!sFontsReloadedCallback.isNull())
        sFontsReloadedCallback->invoke(nullptr);
    isReloadingFonts = false;
}

void GameSettings::loadFluidTextures()
{
    Tavrin::SharedPtr<Tavrin::Texture> colour = fetchTexture(kWaterColor);
    Tavrin::SharedPtr<Tavrin::Texture> alpha = fetchTexture(kWaterAlpha);
    // The alpha texture goes in the third reference, as the fluid renderer reads it.
    for (GC::FluidDescription& description : GC::FluidDescriptions) {
        description.colorTexture = colour;
        description.colorTexture2 = colour;
        description.alphaTexture = alpha;
    }
}

void GameSettings::reloadFluidTextures()
{
    for (char const* path : {kWaterColor, kWaterAlpha})
        fetchTexture(path)->reload(Tavrin::SharedPtr<Tavrin::Callback>(), Tavrin::FileManager::PLATFORM_TAGGED_FIRST);
}

} // namespace Varno
