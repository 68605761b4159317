// The shared game state's start values and the player's settings rows, the
// language cycle, the name suffixes, the way back to the menu and the scores.
#include "game/app/GameSettings.h"

#include "engine/core/BroadcastManager.h"
#include "engine/core/DatabaseIterator.h"
#include "engine/core/DatabaseManager.h"
#include "engine/core/Logger.h"
#include "engine/core/Message.h"
#include "engine/core/NumberScan.h"
#include "engine/core/PropertyList.h"
#include "engine/screens/ScreenManager.h"
#include "game/app/GameSettingsInternal.h"
#include "game/app/ScreenTypes.h"

#include <climits>
#include <cstdint>
#include <cstdlib>

namespace Varno {

namespace {

int const kReloadTextMessage = 69;
int const kLevelStartedMessage = 90;

} // namespace

namespace detail {

// Writes value only when the whole text is a number in int range; on failure the caller's value
// stays as it was, which _readInt relies on for its own output.
bool parseWholeInt(std::string const& text, int& value)
{
    long long parsed = 0;
    if (!Tavrin::NumberScan::readWholeNumber(text, INT_MIN, INT_MAX, parsed))
        return false;
    // The limits passed to the reader make this narrowing lossless.
    value = static_cast<int>(parsed);
    return true;
}

// Saturates where a plain cast could change the number: 3,000,000,000 becomes INT_MAX,
// 2,147,483,647.
int clampToInt(int64_t value)
{
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

} // namespace detail

using Tavrin::DatabaseManager;
using Tavrin::Logger;
using detail::clampToInt;
using detail::kGameCategory;
using detail::kSettingsTable;
using detail::parseWholeInt;

std::string GameSettings::currentLevelName;
int GameSettings::currentLevelIndex = 0;
std::string GameSettings::currentLevelPackName;
int GameSettings::currentLevelPackIndex = -1;
std::string GameSettings::currentLevelPackFacebookName;
std::string GameSettings::selectedLevelPackName;
GC::StorylineType GameSettings::currentStoryline = GC::STORYLINE_VARNO;
bool GameSettings::currentLevelIsBonus = false;
bool GameSettings::currentLevelIsSecret = false;
bool GameSettings::progressKept = true;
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
bool GameSettings::developerEntries = false;
std::string GameSettings::versionNumberString;
std::string GameSettings::ContentBasePath;
std::string GameSettings::UserStoreBasePath;
std::vector<std::string> GameSettings::mLevelList;
int GameSettings::CurrentDeviceOrientation = 2;
bool GameSettings::AllowDeviceRotation = true;
bool GameSettings::isTakingScreenShot = false;
bool GameSettings::isReloadingFonts = false;
// The three suffixes start empty, so the append methods return names unchanged until one is set.
std::string GameSettings::seedSuffix;
std::string GameSettings::themeSuffix;
std::string GameSettings::promotionSuffix;

// The position in the list decides the cycle order of nextLanguage. The size is repeated in the
// class declaration and in mLanguageCount, and all three must change together: a count above the
// array's size makes the loops read past its end, and one below it leaves the last languages
// unsupported.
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
    // In the settings table, field name 1 is the value column and field name 0 the key column that
    // selects the row.
    if (!_readInt(kSettingsTable, GC::SettingsFieldNames[1], GC::SettingsFieldNames[0], "CloudSync", value))
        return false;
    // Any non-zero number counts as on, although the setter writes only 1 or 0.
    return value != 0;
}

void GameSettings::setCloudSyncSetting(bool on)
{
    // The assignment goes into the query as plain text; it needs no quoting because only a literal
    // 1 or 0 is put in.
    _updateRow(kSettingsTable, GC::SettingsFieldNames[1] + " = " + (on ? "1" : "0"), GC::SettingsFieldNames[0],
               "CloudSync");
}

int GameSettings::getAllowFacebookPublishing()
{
    int value = 0;
    if (!_readInt(kSettingsTable, GC::SettingsFieldNames[1], GC::SettingsFieldNames[0], "AllowFacebookPublishing",
                  value))
        return -1;
    // The stored number is returned as it is, so a stored -1 looks the same to callers as a
    // missing row.
    return value;
}

void GameSettings::setAllowFacebookPublishing(int value)
{
    _updateRow(kSettingsTable, GC::SettingsFieldNames[1] + " = " + std::to_string(value), GC::SettingsFieldNames[0],
               "AllowFacebookPublishing");
}

void GameSettings::setPromptedForCloudSync(bool on)
{
    // The table comes from entry 0 of the field names; column 2 selects the event's row and column
    // 3 holds its number. hasPromptedForCloudSync reads the same cell, so the two must keep the
    // same indices.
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
    // The name is taken from the text manager, so a new language has to be made current before
    // this is called.
    std::string const name = Tavrin::TextManager::languageToString(Tavrin::TextManager::getCurrentLanguage());
    // One update sets both columns: the number to 0 and the text to the language name. The name is
    // text inside a query, hence the quoting.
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
            // The remainder wraps the end of the list: from index 12, 13 % 13 gives entry 0 again.
            next = (i + 1) % mLanguageCount;
            break;
        }
    }
    Tavrin::TextManager::setCurrentLanguage(mLanguageList[next]);

    // Sent after the switch, so a receiver that asks for the current language gets the new one.
    Tavrin::Message reload(kGameCategory, kReloadTextMessage);
    Tavrin::BroadcastManager::getInstancePtr()->messageTx(reload);

    setLanguageInDB();
}

// The match is exact: a regional variant that is not itself in the list counts as unsupported.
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
    // The key is present only on a first load; its absence stands for false.
    if (firstLoad)
        list.setValueForKey("FirstLoad", 1);
    // The pop has to come before the push, or the menu would be removed along with the old
    // screens.
    Tavrin::ScreenManager::popAllScreens();
    Tavrin::ScreenManager::pushScreen(ST_MAIN_MENU, list);
}

// Takes its values from the shared current-level fields, so those must be set before the call.
void GameSettings::levelStarted()
{
    Tavrin::Message started(kGameCategory, kLevelStartedMessage);
    // Levels count from 1 for the outside world; a secret level (-1) is 0.
    started.mProperties.setValueForKey("LevelID", Tavrin::Property(currentLevelIndex + 1));
    started.mProperties.setValueForKey("LevelPackID", Tavrin::Property(currentLevelPackFacebookName));
    Tavrin::BroadcastManager::getInstancePtr()->messageTx(started);
}

// Example: time 40, par 60, 2 stars and overflow 15 give 20 * 20 = 400, 2 * 500 = 1000 and 15 * 20
// = 300, with a total of 1700.
std::vector<int> GameSettings::calculateScores(int time, int parTime, int stars, int overflow)
{
    // Wide arithmetic: par times come from the database and may be anything.
    int64_t const underPar = static_cast<int64_t>(parTime) - time;
    int64_t const timeScore = (underPar > 0 ? underPar : 0) * 20;
    int64_t const starScore = static_cast<int64_t>(stars) * 500;
    int64_t const overflowScore = static_cast<int64_t>(overflow) * 20;
    // The total is summed from the wide parts and clamped once, so adding them cannot overflow an
    // int.
    return {clampToInt(timeScore), clampToInt(starScore), clampToInt(overflowScore),
            clampToInt(timeScore + starScore + overflowScore)};
}

// Every failure path returns before value is written, so callers may preset it and need only test
// the result.
bool GameSettings::_readInt(std::string const& table, std::string const& valueColumn,
                            std::string const& keyColumn, std::string const& key, int& value)
{
    if (DatabaseManager::Database == nullptr) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "GameSettings: no save database open to read %s row %s", table.c_str(),
                       key.c_str());
        return false;
    }
    Tavrin::DatabaseIterator row(valueColumn, table, keyColumn + " = " + DatabaseManager::quote(key));
    // Only the first matching row is read; further rows with the same key are ignored.
    if (!row.next()) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "GameSettings: no %s row %s", table.c_str(), key.c_str());
        return false;
    }
    // Checked before the text is fetched, so that an empty cell is reported as having no value and
    // not as a malformed number.
    if (row.isNullAtIndex(0)) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "GameSettings: %s row %s has no value", table.c_str(), key.c_str());
        return false;
    }
    // Read as text so that content which is not a whole number is detected and can be quoted in
    // the diagnostic.
    std::string const text = row.getStringAtIndex(0);
    if (!parseWholeInt(text, value)) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "GameSettings: %s row %s holds \"%s\", not a whole number", table.c_str(),
                       key.c_str(), text.c_str());
        return false;
    }
    return true;
}

// The key is quoted here, but the assignments, table and column go in as given, so callers must
// quote any text value themselves.
void GameSettings::_updateRow(std::string const& table, std::string const& assignments,
                              std::string const& keyColumn, std::string const& key)
{
    if (DatabaseManager::Database == nullptr) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "GameSettings: no save database open to write %s row %s", table.c_str(),
                       key.c_str());
        return;
    }
    std::string const where = keyColumn + " = " + DatabaseManager::quote(key);
    // An SQL update that matches no row is not an error, so the row is counted first to make a
    // missing one show up in the log. Both steps use the same condition.
    if (DatabaseManager::numResults(keyColumn, table, where) == 0) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "GameSettings: no %s row %s to write; nothing stored", table.c_str(), key.c_str());
        return;
    }
    DatabaseManager::updateEntry(table, assignments, where);
}

std::string GameSettings::_withSuffix(std::string const& name, std::string const& suffix)
{
    // Without this test an empty suffix would leave a trailing underscore: "rock" with the suffix
    // "ice" gives "rock_ice", with none it stays "rock".
    if (suffix.empty())
        return name;
    return name + "_" + suffix;
}

} // namespace Varno
