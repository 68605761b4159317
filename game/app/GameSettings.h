// The game-wide state every screen shares (current level and pack, audio and
// subtitle switches, frame-loop flags) and the player's settings rows kept in
// the save database.
#pragma once

#include "engine/core/Callback.h"
#include "engine/core/SharedPtr.h"
#include "engine/core/TextManager.h"
#include "game/app/GameConstants.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Varno {

class GameSettings {
public:
    // Kept for the start-up sequence that calls them; the settings live in the
    // database rows, so there is nothing to load or save in bulk.
    static void loadSettings();
    static void saveSettings();

    // Getters fall back (false, or -1 for publishing) when the row is missing,
    // its value is not a number, or no database is open; a diagnostic says why.
    // Setters update the existing row only and never add one.
    static bool getCloudSyncSetting();
    static void setCloudSyncSetting(bool on);
    static int getAllowFacebookPublishing();
    static void setAllowFacebookPublishing(int value);
    static void setPromptedForCloudSync(bool on);
    static bool hasPromptedForCloudSync();

    // Stores the current text language's name as the player's choice.
    static void setLanguageInDB();
    // Moves to the next supported language, tells the game to reload its text
    // tables (message 69) and stores the choice.
    static void nextLanguage();
    static bool languageIsSupported(Tavrin::Language const& language);

    // The name followed by "_" and the suffix, or unchanged while it is empty.
    static std::string appendSeedSuffix(std::string name);
    static std::string appendTheme(std::string name);
    static std::string appendPromotion(std::string name);

    // Announces the level being started (message 90, "LevelID", "LevelPackID").
    static void levelStarted();
    // Queues the way back to the main menu; the next commit applies it.
    static void goMainMenu(bool firstLoad);
    // Time, star and overflow scores of a finished level and their total, in
    // this order. Time is in whole seconds; finishing after par scores 0.
    static std::vector<int> calculateScores(int time, int parTime, int stars, int overflow);

    // Level and pack progress. Every call asks the save database afresh, so
    // what one call unlocks the next one sees. Positions count from 0.

    // Fills the outputs from the level's row and its pack's row; outputs whose
    // row is missing keep the values they had.
    static void packAndLevelInfoFromLevelFilename(std::string const& filename, std::string& packName,
                                                  int& packIndex, std::string& packShareName,
                                                  std::string& levelName, int& levelIndex, int& storyline,
                                                  bool& isBonus, bool& isSecret, bool& unlocked);
    // Makes the level current and starts it on the in-game screen, or goes to
    // the chapter select when it is locked and not forced. The int is unused.
    static void goPlayLevel(std::string const& filename, bool force, int unused);
    // Starts the pack's first level, or goes to the level select when the pack
    // has no position or no level.
    static void goPlayPack(std::string const& packName, int packIndex, bool& wentToLevelSelect);
    static bool onLastLevelInPack();
    static bool nextLevelUnlockable();
    // False when the next level may not be unlocked by progress, or the write failed.
    static bool unlockNextLevel();
    // Left unchanged when no next level follows by progress; empty after the
    // pack's last level.
    static void getNextLevelPath(std::string& path);
    static int getLevelCountForChapter(std::string const& packName);
    static int getTotalStarCountForChapter(std::string const& packName);
    static int getStarCountForChapter(std::string const& packName);
    // The flag changes nothing; callers pass false.
    static int getTotalLevelCount(GC::StorylineType storyline, bool unused);
    static int getTotalStarCount(GC::StorylineType storyline);
    static int getStarCount(GC::StorylineType storyline);
    // The first locked pack of the current storyline that the stars earned
    // plus extraStars reach; packIndex is left as it was when there is none.
    static bool canUnlockNextLevelPack(int& packIndex, int extraStars);
    // Unlocks every locked pack of the current storyline the stars earned
    // reach; packIndex ends at the last one unlocked.
    static bool unlockNextLevelPack(int& packIndex);

    // Progress labels and lookups for what screens show; they write nothing.

    // "1" + the "DASH" text + "5" for pack 0, level 4; the "BONUS_LEVEL_ABR"
    // text in place of the pack number for a bonus level; the "LEVEL" text and
    // a space in front with the level word. Empty when either index is -1.
    static std::string levelShorthand(int packIndex, int levelIndex, int storyline, bool bonus, bool withLevelWord);
    // The same for a level file; "ERR" when its level or pack row is missing.
    static std::string levelShorthand(std::string const& levelFile, bool withLevelWord);
    // Title and subtitle texts of the pack; empty when it has no row.
    static std::string getChapterTitle(std::string const& packName);
    // By position among the packs with an ID of 0 or more; "BAD INDEX!" past them.
    static std::string getChapterTitle(int position);
    // Three pictures per collectible kind, cycled in table order; -1 when unknown.
    static int getCollectibleTextureIndex(std::string const& baseName);
    // The challenge's description text, or "ERR" (available left true).
    static std::string getChallengeDescription(int id, bool& available);
    // The level's challenge id, or -1. An unavailable challenge is presented
    // when the Settings row "PresentUnavailableChallenges" is non-zero.
    static int getChallengeForLevel(std::string const& levelName, bool& available, bool& present);

    static std::string currentLevelName;
    // -1 for a secret level.
    static int currentLevelIndex;
    static std::string currentLevelPackName;
    // -1 when no pack is chosen.
    static int currentLevelPackIndex;
    static std::string currentLevelPackFacebookName;
    static std::string selectedLevelPackName;
    static GC::StorylineType currentStoryline;
    static bool currentLevelIsBonus;
    static bool currentLevelIsSecret;
    // False for a session whose save could not keep progress (the start-up
    // plays on a copy in memory, or on nothing); the main menu says so.
    static bool progressKept;
    static bool soundOn;
    static bool musicOn;
    static bool voiceOn;
    static bool subtitlesOn;
    // 1 fast, 0 slow, as the performance test found.
    static int TargetFramerate;
    static bool levelOn;
    static bool inPuppetShow;
    static bool isQ17;
    static bool terminatingApp;
    static bool didExplode;
    static bool game2collectible;
    static Tavrin::Language systemLanguage;
    static bool showFingerTexture;
    // Set by --developer: the main menu shows its developer buttons.
    static bool developerEntries;
    static std::string versionNumberString;
    static std::string ContentBasePath;
    static std::string UserStoreBasePath;
    static std::vector<std::string> mLevelList;
    static int CurrentDeviceOrientation;
    static bool AllowDeviceRotation;
    static bool isTakingScreenShot;
    static bool isReloadingFonts;
    static std::string seedSuffix;
    static std::string themeSuffix;
    static std::string promotionSuffix;

    // Fonts and fluid textures per language. reloadGameFonts registers the
    // pair of the current language as "normal" and "outlined", with its line
    // breaking and picture glyphs, unless that pair is loaded already; then
    // it calls the fonts-reloaded callback (the notification overlay's).
    static void reloadGameFonts();
    static void loadFluidTextures();
    // Reads both fluid textures again; the fluid descriptions keep the objects.
    static void reloadFluidTextures();
    // Set by the notification overlay's library, which lies above this one.
    static void setFontsReloadedCallback(Tavrin::SharedPtr<Tavrin::Callback> callback);

    // The supported languages in the order nextLanguage cycles through them.
    static Tavrin::Language const mLanguageList[13];
    static int const mLanguageCount;

private:
    // Settings rows and name suffixes.
    // Reads the integer in valueColumn of the row whose keyColumn is key; false,
    // after a diagnostic, when there is no usable number.
    static bool _readInt(std::string const& table, std::string const& valueColumn,
                         std::string const& keyColumn, std::string const& key, int& value);
    // Applies the assignments to the row whose keyColumn is key, when it exists.
    static void _updateRow(std::string const& table, std::string const& assignments,
                           std::string const& keyColumn, std::string const& key);
    static std::string _withSuffix(std::string const& name, std::string const& suffix);

    // Level and star counts.
    // Counted levels (IgnoreInStarCount = 0) of the storyline's level packs, or
    // of the whole table when the storyline has none.
    static std::string _countedLevelsOfStoryline(GC::StorylineType storyline);
    static int64_t _sumStars(std::string const& where);

    // Fonts: told when the game fonts were reloaded.
    static Tavrin::SharedPtr<Tavrin::Callback> sFontsReloadedCallback;
};

} // namespace Varno
