/*
 * Tests for the settings, language, suffix, level-message, scoring and main-menu functions of
 * GameSettings, plus a check of the seed database. The settings functions work on whatever
 * database DatabaseManager has open, so most tests build a save file in a temporary folder, open
 * it, call the function, and then read the rows back by file path. Complaints are checked through
 * a captured log, and announcements through a listener that records messages. Database, language,
 * suffixes and current level are shared by the whole process, so the fixture puts them back after
 * each test. The last two tests use no fixture and clean up after themselves.
 */
#include "game/app/GameSettings.h"

#include "engine/core/AchievementManager.h"
#include "engine/core/DatabaseIterator.h"
#include "engine/core/DatabaseManager.h"
#include "engine/core/MessageReceiver.h"
#include "engine/core/TextManager.h"
#include "engine/core/PropertyList.h"
#include "engine/screens/GameScreen.h"
#include "engine/screens/ScreenManager.h"
#include "support/FileText.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using Tavrin::DatabaseManager;
using Tavrin::Language;
using Tavrin::TextManager;
using TestSupport::LogCapture;
using TestSupport::TestDatabase;
using Varno::GameSettings;

namespace {

// Hears the game's messages as the game's own handler would.
class GameMessageListener : public Tavrin::MessageReceiver {
public:
    // The 16 given to the base class is the same number the tests expect in the category of the
    // messages heard.
    GameMessageListener() : Tavrin::MessageReceiver(16) {}
    // Copies what the tests look at while the message is being delivered. The language is sampled
    // here and not later, so that a test can tell whether it was switched before or after the
    // message went out.
    bool messageRx(Tavrin::Message const& message) override
    {
        Heard heard;
        heard.category = message.mCategory;
        heard.id = message.mId;
        heard.properties = message.mProperties;
        heard.languageAtDelivery = TextManager::getCurrentLanguage();
        messages.push_back(heard);
        return true;
    }
    struct Heard {
        Tavrin::MessageCategory category;
        int id;
        Tavrin::PropertyList properties;
        Language languageAtDelivery;
    };
    std::vector<Heard> messages;
};

// Gives each test its own folder and database path, and guards the process-wide state that the
// tests change. A test picks its database by calling one of the two open helpers.
class GameSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mSavedLanguage = TextManager::getCurrentLanguage();
        // Nothing is opened here, so a test that calls neither open helper runs with no database,
        // which several tests depend on.
        dbPath = dir.file("save.db");
    }
    // Runs after a failed assertion too, so one broken test does not pass its language, suffixes
    // or level on to the next. It also runs for tests that opened no database or have already
    // closed theirs.
    void TearDown() override
    {
        DatabaseManager::closeDatabase();
        TextManager::setCurrentLanguage(mSavedLanguage);
        GameSettings::seedSuffix.clear();
        GameSettings::themeSuffix.clear();
        GameSettings::promotionSuffix.clear();
        GameSettings::currentLevelIndex = 0;
        GameSettings::currentLevelPackFacebookName.clear();
    }

    // The database the game ships with, made from its SQL text.
    void openSeedDatabase()
    {
        // The file has to be built before it is opened. ASSERT_TRUE can be used here because the
        // helper returns void.
        ASSERT_TRUE(TestDatabase::make(dbPath, {TestSupport::readWholeFile(VARNO_SEED_SQL)}));
        ASSERT_TRUE(DatabaseManager::openDatabase(dbPath));
    }

    void openDatabaseOf(std::vector<std::string> const& statements)
    {
        ASSERT_TRUE(TestDatabase::make(dbPath, statements));
        ASSERT_TRUE(DatabaseManager::openDatabase(dbPath));
    }

    // Queries the file by path while the game may still have it open, so a setter's change has to
    // be readable as soon as the setter returns. Columns are joined with a bar, as in "AudioOn|1",
    // and a column without text leaves nothing after its bar, as in "PreferredLanguage|-1|".
    std::vector<std::string> rows(std::string const& select) { return TestDatabase::rows(dbPath, select); }

    TestSupport::TempDir dir;
    std::string dbPath;
    Language mSavedLanguage;
};

TEST_F(GameSettingsTest, Getters_ReadTheSeedRowsWithoutComplaint)
{
    openSeedDatabase();
    // Capturing starts once the database is open, which leaves just the three getters between here
    // and the check of the log.
    LogCapture log;
    EXPECT_FALSE(GameSettings::getCloudSyncSetting());
    EXPECT_EQ(-1, GameSettings::getAllowFacebookPublishing());
    EXPECT_FALSE(GameSettings::hasPromptedForCloudSync());
    // The seed holds CloudSync 0 and AllowFacebookPublishing -1, the same answers the getters fall
    // back on. The return values alone therefore cannot tell a row that was read from one that was
    // missing; the silent log does.
    EXPECT_FALSE(log.contains("GameSettings"));
}

TEST_F(GameSettingsTest, Setters_WriteTheRowAndGettersReadItBack)
{
    openSeedDatabase();
    // settingsRows is the expected content of both Settings rows, joined by a comma in name order,
    // and promptedRow is the lone PlayerData value.
    struct Case {
        bool cloudSync;
        int publishing;
        bool prompted;
        std::string settingsRows;
        std::string promptedRow;
    };
    // The cases share one database, so each has to overwrite what the one before it wrote.
    // Publishing is a plain int and not a flag: -1, 12345 and the lowest int, -2147483648, must
    // all come back unchanged.
    std::vector<Case> const cases = {
        {true, 1, true, "AllowFacebookPublishing|1,CloudSync|1", "1"},
        {false, 0, false, "AllowFacebookPublishing|0,CloudSync|0", "0"},
        {true, -1, false, "AllowFacebookPublishing|-1,CloudSync|1", "0"},
        {false, 12345, true, "AllowFacebookPublishing|12345,CloudSync|0", "1"},
        {false, INT_MIN, true, "AllowFacebookPublishing|-2147483648,CloudSync|0", "1"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.settingsRows);
        GameSettings::setCloudSyncSetting(c.cloudSync);
        GameSettings::setAllowFacebookPublishing(c.publishing);
        GameSettings::setPromptedForCloudSync(c.prompted);

        EXPECT_EQ(c.cloudSync, GameSettings::getCloudSyncSetting());
        EXPECT_EQ(c.publishing, GameSettings::getAllowFacebookPublishing());
        EXPECT_EQ(c.prompted, GameSettings::hasPromptedForCloudSync());

        // ORDER BY fixes the sequence, so AllowFacebookPublishing comes before CloudSync in the
        // joined text whatever the order of the rows in the table.
        std::vector<std::string> settings = rows(
            "SELECT Name, Value FROM Settings WHERE Name IN ('CloudSync', 'AllowFacebookPublishing') ORDER BY Name");
        std::string joined;
        for (std::string const& row : settings)
            joined += (joined.empty() ? "" : ",") + row;
        EXPECT_EQ(c.settingsRows, joined);
        EXPECT_EQ(std::vector<std::string>{c.promptedRow},
                  rows("SELECT EventValue FROM PlayerData WHERE EventName = 'CloudSyncPrompted'"));
    }
    // Only the targeted rows change.
    EXPECT_EQ((std::vector<std::string>{"AudioOn|1", "MusicOn|1", "VoiceOn|1", "SubtitlesOn|1", "FirstActivation|1",
                                        "DatabaseVersion|1"}),
              rows("SELECT Name, Value FROM Settings WHERE Name LIKE '%On' ORDER BY rowid"));
    // The language row lives in the same table as CloudSyncPrompted, so this catches an update
    // that is not limited to its own EventName. In the query before it, '%On' also finds
    // FirstActivation and DatabaseVersion, because LIKE in SQLite ignores the case of ASCII
    // letters.
    EXPECT_EQ((std::vector<std::string>{"PreferredLanguage|-1|"}),
              rows("SELECT EventName, EventValue, EventStringValue FROM PlayerData WHERE EventName = 'PreferredLanguage'"));
}

// Rows that are missing or hold no usable number make the getters fall back
// and say why.
TEST_F(GameSettingsTest, Getters_FallBackOnUnusableRows)
{
    // The three middle fields are the expected getter results. The diagnostic is a piece of text
    // the log must contain; when it is empty, the log must not mention GameSettings at all.
    struct Case {
        std::string name;
        std::vector<std::string> statements;
        bool cloudSync;
        int publishing;
        bool prompted;
        std::string diagnostic;
    };
    // Value has no declared type, and neither has EventValue below, so SQLite stores what is
    // inserted without converting it. With an INTEGER column the text '1' would turn into a number
    // on insertion, and the cases about text would test nothing.
    std::string const settingsTable = "CREATE TABLE Settings (Name TEXT, Value)";
    std::string const playerTable =
        "CREATE TABLE PlayerData (ID INTEGER PRIMARY KEY, EventName TEXT, EventValue, EventStringValue TEXT)";
    // The whole value must be a number that fits an int. A lenient parser would read '1x', ' 1'
    // and '1.5' as 1, where false and -1 are expected. Cutting 9999999999 down to 32 bits would
    // give 1410065407 instead of the fallback -1. For the flags, a number other than zero counts
    // as true, as the '2' for CloudSyncPrompted shows.
    std::vector<Case> const cases = {
        {"rows missing", {settingsTable, playerTable}, false, -1, false, "no Settings row CloudSync"},
        {"tables missing", {"CREATE TABLE Other (x)"}, false, -1, false, "no Settings row AllowFacebookPublishing"},
        {"values NULL",
         {settingsTable, playerTable, "INSERT INTO Settings VALUES ('CloudSync', NULL), ('AllowFacebookPublishing', NULL)",
          "INSERT INTO PlayerData (EventName, EventValue) VALUES ('CloudSyncPrompted', NULL)"},
         false, -1, false, "Settings row CloudSync has no value"},
        {"values are words",
         {settingsTable, playerTable, "INSERT INTO Settings VALUES ('CloudSync', 'yes'), ('AllowFacebookPublishing', 'ok')",
          "INSERT INTO PlayerData (EventName, EventValue) VALUES ('CloudSyncPrompted', 'true')"},
         false, -1, false, "holds \"yes\", not a whole number"},
        {"values empty",
         {settingsTable, playerTable, "INSERT INTO Settings VALUES ('CloudSync', ''), ('AllowFacebookPublishing', '')",
          "INSERT INTO PlayerData (EventName, EventValue) VALUES ('CloudSyncPrompted', '')"},
         false, -1, false, "not a whole number"},
        {"values with trailing text or blanks",
         {settingsTable, playerTable, "INSERT INTO Settings VALUES ('CloudSync', '1x'), ('AllowFacebookPublishing', ' 1')",
          "INSERT INTO PlayerData (EventName, EventValue) VALUES ('CloudSyncPrompted', '1.5')"},
         false, -1, false, "holds \" 1\", not a whole number"},
        {"values beyond an int",
         {settingsTable, playerTable,
          "INSERT INTO Settings VALUES ('CloudSync', 4294967296), ('AllowFacebookPublishing', 9999999999)",
          "INSERT INTO PlayerData (EventName, EventValue) VALUES ('CloudSyncPrompted', 4294967296)"},
         false, -1, false, "holds \"9999999999\", not a whole number"},
        // Not fallbacks: numbers kept as text still read as the numbers they are.
        {"numbers kept as text",
         {settingsTable, playerTable, "INSERT INTO Settings VALUES ('CloudSync', '1'), ('AllowFacebookPublishing', '-7')",
          "INSERT INTO PlayerData (EventName, EventValue) VALUES ('CloudSyncPrompted', '2')"},
         true, -7, true, ""},
        {"zero publishing is not missing",
         {settingsTable, playerTable, "INSERT INTO Settings VALUES ('CloudSync', 0), ('AllowFacebookPublishing', 0)",
          "INSERT INTO PlayerData (EventName, EventValue) VALUES ('CloudSyncPrompted', 0)"},
         false, 0, false, ""},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds its own file in its own folder, since the table layouts differ, and
        // leaves the fixture's dbPath unused.
        TestSupport::TempDir caseDir;
        std::string const path = caseDir.file("save.db");
        ASSERT_TRUE(TestDatabase::make(path, c.statements));
        ASSERT_TRUE(DatabaseManager::openDatabase(path));
        // A new capture for each case keeps a complaint from an earlier case from satisfying this
        // one.
        LogCapture log;
        EXPECT_EQ(c.cloudSync, GameSettings::getCloudSyncSetting());
        EXPECT_EQ(c.publishing, GameSettings::getAllowFacebookPublishing());
        EXPECT_EQ(c.prompted, GameSettings::hasPromptedForCloudSync());
        if (c.diagnostic.empty())
            EXPECT_FALSE(log.contains("GameSettings"));
        else
            EXPECT_TRUE(log.contains(c.diagnostic));
        // Closed inside the loop, before caseDir goes out of scope and before the next case opens
        // its own file.
        DatabaseManager::closeDatabase();
    }
}

// Depends on no database being open at the start, which the fixture's TearDown sees to. The
// complaint names both the table and the row, so one getter from each table is checked.
TEST_F(GameSettingsTest, Getters_FallBackWithoutADatabase)
{
    LogCapture log;
    EXPECT_FALSE(GameSettings::getCloudSyncSetting());
    EXPECT_EQ(-1, GameSettings::getAllowFacebookPublishing());
    EXPECT_FALSE(GameSettings::hasPromptedForCloudSync());
    EXPECT_TRUE(log.contains("no save database open to read Settings row CloudSync"));
    EXPECT_TRUE(log.contains("no save database open to read PlayerData row CloudSyncPrompted"));
}

TEST_F(GameSettingsTest, Setters_NeverAddAMissingRow)
{
    // Both tables exist but lack the rows to be written. A setter that inserted instead of
    // updating would show up as a second Settings row or as a first PlayerData row.
    openDatabaseOf({"CREATE TABLE Settings (Name TEXT, Value)",
                    "CREATE TABLE PlayerData (ID INTEGER PRIMARY KEY, EventName TEXT, EventValue, EventStringValue TEXT)",
                    "INSERT INTO Settings VALUES ('AudioOn', 1)"});
    LogCapture log;
    GameSettings::setCloudSyncSetting(true);
    GameSettings::setAllowFacebookPublishing(1);
    GameSettings::setPromptedForCloudSync(true);
    GameSettings::setLanguageInDB();

    EXPECT_EQ(std::vector<std::string>{"AudioOn|1"}, rows("SELECT Name, Value FROM Settings"));
    EXPECT_TRUE(rows("SELECT * FROM PlayerData").empty());
    EXPECT_TRUE(log.contains("no Settings row CloudSync to write"));
    EXPECT_TRUE(log.contains("no PlayerData row PreferredLanguage to write"));
}

// Without a database the setters must return normally and leave a message. One row from each table
// stands for the four calls.
TEST_F(GameSettingsTest, Setters_WithoutADatabaseOnlyComplain)
{
    LogCapture log;
    GameSettings::setCloudSyncSetting(true);
    GameSettings::setAllowFacebookPublishing(1);
    GameSettings::setPromptedForCloudSync(true);
    GameSettings::setLanguageInDB();
    EXPECT_TRUE(log.contains("no save database open to write Settings row AllowFacebookPublishing"));
    EXPECT_TRUE(log.contains("no save database open to write PlayerData row PreferredLanguage"));
}

TEST_F(GameSettingsTest, SetLanguageInDB_StoresTheCurrentLanguagesName)
{
    openSeedDatabase();
    // The name goes into EventStringValue and EventValue becomes 0, where the seed row has -1 and
    // no text. The cases rewrite the same row one after another, so the query must still find
    // exactly one row each time.
    std::vector<std::pair<Language, std::string>> const cases = {
        {Tavrin::LANGUAGE_GERMAN, "0|GERMAN"},
        {Tavrin::LANGUAGE_CHINESE_TRADITIONAL, "0|CHINESE - TRADITIONAL"},
        {Tavrin::LANGUAGE_ENGLISH_NTSC, "0|ENGLISH_NTSC"},
        // An unsupported language is stored as it is named.
        {Tavrin::LANGUAGE_AMERICAN, "0|AMERICAN"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.second);
        TextManager::setCurrentLanguage(c.first);
        GameSettings::setLanguageInDB();
        EXPECT_EQ(std::vector<std::string>{c.second},
                  rows("SELECT EventValue, EventStringValue FROM PlayerData WHERE EventName = 'PreferredLanguage'"));
    }
}

TEST_F(GameSettingsTest, NextLanguage_CyclesThroughTheSupportedLanguagesInOrder)
{
    openSeedDatabase();
    TextManager::setCurrentLanguage(Tavrin::LANGUAGE_ENGLISH_NTSC);
    std::vector<std::string> visited;
    // There are thirteen supported languages, so thirteen steps from ENGLISH_NTSC must end on it
    // again. The last entry of the expected list is what proves that the cycle wraps.
    for (int i = 0; i < 13; ++i) {
        GameSettings::nextLanguage();
        visited.push_back(TextManager::languageToString(TextManager::getCurrentLanguage()));
    }
    EXPECT_EQ((std::vector<std::string>{"FRENCH_NTSC", "ITALIAN", "GERMAN", "DUTCH", "SPANISH_NTSC",
                                        "CASTILIANSPANISH", "JAPANESE", "CHINESE - SIMPLIFIED",
                                        "CHINESE - TRADITIONAL", "RUSSIAN", "KOREAN", "PORTUGUESE_BRAZILIAN",
                                        "ENGLISH_NTSC"}),
              visited);
}

TEST_F(GameSettingsTest, NextLanguage_StepsFromEachStartingLanguage)
{
    openSeedDatabase();
    // Covers the first language, the last one, which wraps to ENGLISH_NTSC, and two from the
    // middle. An unsupported language has no place in the cycle, so the step from it lands on the
    // first entry.
    std::vector<std::pair<Language, std::string>> const cases = {
        {Tavrin::LANGUAGE_ENGLISH_NTSC, "FRENCH_NTSC"},
        {Tavrin::LANGUAGE_PORTUGUESE_BRAZILIAN, "ENGLISH_NTSC"},
        {Tavrin::LANGUAGE_DUTCH, "SPANISH_NTSC"},
        {Tavrin::LANGUAGE_KOREAN, "PORTUGUESE_BRAZILIAN"},
        // Unsupported languages restart the cycle.
        {Tavrin::LANGUAGE_AMERICAN, "ENGLISH_NTSC"},
        {Tavrin::LANGUAGE_ENGLISH_PAL, "ENGLISH_NTSC"},
        {Tavrin::LANGUAGE_FRENCH_PAL, "ENGLISH_NTSC"},
        {Tavrin::LANGUAGE_UNKNOWN, "ENGLISH_NTSC"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(TextManager::languageToString(c.first));
        TextManager::setCurrentLanguage(c.first);
        GameSettings::nextLanguage();
        EXPECT_EQ(c.second, TextManager::languageToString(TextManager::getCurrentLanguage()));
        // nextLanguage has to save its choice as well as switch to it, so the row must already
        // name the new language here.
        EXPECT_EQ(std::vector<std::string>{"0|" + c.second},
                  rows("SELECT EventValue, EventStringValue FROM PlayerData WHERE EventName = 'PreferredLanguage'"));
    }
}

TEST_F(GameSettingsTest, NextLanguage_AsksForTheTextTablesOfTheNewLanguage)
{
    openSeedDatabase();
    // Created before the step so that it is there to hear the message.
    GameMessageListener listener;
    TextManager::setCurrentLanguage(Tavrin::LANGUAGE_GERMAN);
    GameSettings::nextLanguage();
    // Checked straight after the call, so the message has to be delivered before nextLanguage
    // returns, and just once.
    ASSERT_EQ(1u, listener.messages.size());
    EXPECT_EQ(16u, listener.messages[0].category);
    EXPECT_EQ(69, listener.messages[0].id);
    // Equal begin and end mean the message carries no properties. The new language is not part of
    // it, so a handler has to ask TextManager.
    EXPECT_EQ(listener.messages[0].properties.begin(), listener.messages[0].properties.end());
    // The handler reloads for the language that is current when it hears the message.
    EXPECT_EQ(Tavrin::LANGUAGE_DUTCH, listener.messages[0].languageAtDelivery);
}

// Failing to save must not stop the rest: the language still moves from RUSSIAN to KOREAN and the
// message still goes out, with a complaint about the row.
TEST_F(GameSettingsTest, NextLanguage_StillChangesLanguageWithoutADatabase)
{
    GameMessageListener listener;
    LogCapture log;
    TextManager::setCurrentLanguage(Tavrin::LANGUAGE_RUSSIAN);
    GameSettings::nextLanguage();
    EXPECT_EQ(Tavrin::LANGUAGE_KOREAN, TextManager::getCurrentLanguage());
    EXPECT_EQ(1u, listener.messages.size());
    EXPECT_TRUE(log.contains("no save database open to write PlayerData row PreferredLanguage"));
}

TEST_F(GameSettingsTest, LanguageIsSupported_ExactlyTheCycledLanguages)
{
    std::vector<Language> const unsupported = {Tavrin::LANGUAGE_ENGLISH_PAL, Tavrin::LANGUAGE_FRENCH_PAL,
                                               Tavrin::LANGUAGE_AMERICAN, Tavrin::LANGUAGE_UNKNOWN};
    // Walks the numeric values from 0 up to and including LANGUAGE_UNKNOWN, and expects support
    // for each one not listed above. A language added to the enum within that range fails here
    // until it is either supported or listed.
    for (int value = 0; value <= Tavrin::LANGUAGE_UNKNOWN; ++value) {
        Language const language = static_cast<Language>(value);
        bool const expected =
            std::find(unsupported.begin(), unsupported.end(), language) == unsupported.end();
        EXPECT_EQ(expected, GameSettings::languageIsSupported(language)) << value;
    }
}

TEST_F(GameSettingsTest, Suffixes_AppendOnlyOnceSet)
{
    // Pairs a suffix variable with the function that should read it, so one set of checks serves
    // all three pairs.
    struct Case {
        std::string* suffix;
        std::string (*append)(std::string);
    };
    std::vector<Case> const cases = {
        {&GameSettings::seedSuffix, &GameSettings::appendSeedSuffix},
        {&GameSettings::themeSuffix, &GameSettings::appendTheme},
        {&GameSettings::promotionSuffix, &GameSettings::appendPromotion},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        Case const& c = cases[i];
        // With an empty suffix the text must come back as it was, without a trailing underscore.
        EXPECT_EQ("/Varno/Objects/spout", c.append("/Varno/Objects/spout"));
        EXPECT_EQ("", c.append(""));
        *c.suffix = "halloween";
        EXPECT_EQ("/Varno/Objects/spout_halloween", c.append("/Varno/Objects/spout"));
        // The underscore belongs to the suffix and is added even when there is nothing before it.
        EXPECT_EQ("_halloween", c.append(""));
        // Cleared so that "winter" is the only suffix set when the checks after the loop run.
        c.suffix->clear();
    }
    // Each function reads its own suffix only.
    GameSettings::themeSuffix = "winter";
    EXPECT_EQ("door", GameSettings::appendPromotion("door"));
    EXPECT_EQ("door", GameSettings::appendSeedSuffix("door"));
    EXPECT_EQ("door_winter", GameSettings::appendTheme("door"));
}

TEST_F(GameSettingsTest, LevelStarted_AnnouncesTheLevelAndItsPack)
{
    struct Case {
        int levelIndex;
        std::string packName;
        int levelId;
    };
    // The announced LevelID is the index plus one: 0 gives 1, 19 gives 20, and the -1 of a secret
    // level gives 0. The apostrophe in the second name checks that the pack name reaches the
    // listener unaltered.
    std::vector<Case> const cases = {
        {0, "Sewer Pack", 1},
        {19, "Pack O'Toole", 20},
        // A secret level has no position in its pack.
        {-1, "", 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.levelIndex);
        // A listener for each case, so the count of one covers this call alone.
        GameMessageListener listener;
        GameSettings::currentLevelIndex = c.levelIndex;
        GameSettings::currentLevelPackFacebookName = c.packName;
        GameSettings::levelStarted();
        ASSERT_EQ(1u, listener.messages.size());
        GameMessageListener::Heard const& heard = listener.messages[0];
        EXPECT_EQ(16u, heard.category);
        EXPECT_EQ(90, heard.id);
        // The keys are asserted before they are read, because 0 and an empty name are proper
        // values for the secret level and must not be confused with properties that were left out.
        ASSERT_TRUE(heard.properties.keyExists("LevelID"));
        ASSERT_TRUE(heard.properties.keyExists("LevelPackID"));
        EXPECT_EQ(c.levelId, heard.properties["LevelID"].asInt());
        EXPECT_EQ(c.packName, heard.properties["LevelPackID"].asString());
    }
}

TEST_F(GameSettingsTest, CalculateScores_TimeStarsOverflowAndTotal)
{
    // The expected list holds the time, star and overflow scores, followed by their total.
    struct Case {
        int time, parTime, stars, overflow;
        std::vector<int> expected;
    };
    // Each unit of time under par earns 20, each star 500 and each overflow 20. For 45 against a
    // par of 60 with two stars that is 15 * 20 = 300, plus 1000, so 1300. Time over par, as in 70
    // against 60, earns 0 and costs nothing. In the last two cases the product, or even the
    // difference, exceeds an int, so the time score and the total both stop at INT_MAX.
    std::vector<Case> const cases = {
        {70, 60, 3, 2, {0, 1500, 40, 1540}},
        {45, 60, 2, 0, {300, 1000, 0, 1300}},
        {60, 60, 0, 0, {0, 0, 0, 0}},
        {0, 1, 1, 1, {20, 500, 20, 540}},
        // A wild par time from the database saturates instead of wrapping negative.
        {0, 2000000000, 0, 0, {INT_MAX, 0, 0, INT_MAX}},
        {INT_MIN, INT_MAX, 0, 0, {INT_MAX, 0, 0, INT_MAX}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.time << " " << c.parTime << " " << c.stars << " " << c.overflow);
        EXPECT_EQ(c.expected, GameSettings::calculateScores(c.time, c.parTime, c.stars, c.overflow));
    }
}

// Opens the prepared database file itself, where the fixture builds one from the SQL text. The
// order and values of the Settings rows are compared too, so a changed default in the seed has to
// be changed here as well.
TEST(SeedDatabaseTest, OpensAndHoldsTheSettingsRows)
{
    ASSERT_TRUE(DatabaseManager::openDatabase(VARNO_SEED_DATABASE));
    std::vector<std::string> names;
    {
        // Lives in a block of its own so that the iterator is gone before the further queries and
        // the closing of the database.
        Tavrin::DatabaseIterator row("Name, Value", "Settings", "", "rowid");
        while (row.next())
            names.push_back(row.getStringAtIndex(0) + "=" + row.getStringAtIndex(1));
    }
    EXPECT_EQ((std::vector<std::string>{"AudioOn=1", "MusicOn=1", "VoiceOn=1", "SubtitlesOn=1", "CloudSync=0",
                                        "AllowFacebookPublishing=-1", "FirstActivation=1", "DatabaseVersion=1",
                                        "PresentUnavailableChallenges=0", "Graphics=-1", "TargetFramerate=1"}),
              names);
    // Exactly one row is needed: with none the setters would have nothing to update, since they do
    // not insert.
    EXPECT_EQ(1, DatabaseManager::numResults("ID", "PlayerData", "EventName = 'PreferredLanguage'"));
    EXPECT_EQ(1, DatabaseManager::numResults("ID", "PlayerData", "EventName = 'CloudSyncPrompted'"));
    // Every player event the game counts has its row, since the game never adds one.
    for (std::string const& event : GC::PlayerDataEventNames)
        EXPECT_EQ(1, DatabaseManager::numResults("ID", "PlayerData", "EventName = " + DatabaseManager::quote(event)))
            << event;

    // The engine's achievement loader reads the shipped table as it is.
    Tavrin::AchievementManager* achievements = Tavrin::AchievementManager::getInstancePtr();
    // Needs the database still open, as the achievements come from its table. The first list of
    // ids below names nine of the eleven loaded; the second names ids that must be absent.
    achievements->loadAchievements("Achievements");
    // Three to each pack position's row of the trophies screen; the fourth row holds two.
    EXPECT_EQ(11u, achievements->mAchievements.size());
    // Those the in-game screen checks after a won level.
    for (char const* id : {"ACH_LP_ONE", "ACH_TRIGNOME_LP_TWO", "ACH_FIRST_FILE", "ACH_ALL_FILES", "ACH_PERSISTENCE",
                           "ACH_ONE_BONUS", "ACH_ALL_BONUSES", "ACH_LP_THREE", "ACH_TRIGNOME_LP_THREE"})
        EXPECT_EQ(1u, achievements->mAchievementMap.count(id)) << id;
    // Reported only by levels, finds or fingers the game does not have: a
    // quick finish at pack 3 level 18, ten finds of four, a cut with two
    // fingers, one cut at pack 0 level 9.
    for (char const* id : {"ACH_QUICK_FINISH", "ACH_TEN_FILES", "ACH_EFFICIENT_CUT", "ACH_CONFIDENCE"})
        EXPECT_EQ(0u, achievements->mAchievementMap.count(id)) << id;
    // There is no fixture here to close the database for the tests that follow.
    DatabaseManager::closeDatabase();
}

} // namespace

namespace {

// Stands in for the main menu and keeps the parameters it was handed.
class MenuProbe : public Tavrin::GameScreen {
public:
    explicit MenuProbe(unsigned int name) : Tavrin::GameScreen(name) {}
    void enter() override {}
    void exit() override {}
    void update(float, bool) override {}
    void draw(int) override {}
    // Stores -1 when FirstLoad is absent, so the test can tell a parameter that was not passed
    // from one passed as 0.
    void loadPropertyList(Tavrin::PropertyList const& parameters) override { firstLoad = parameters.keyExists("FirstLoad") ? parameters["FirstLoad"].asInt() : -1; }
    // Static because the screen is created inside the loader and the test holds no pointer to it.
    static int firstLoad;
};
int MenuProbe::firstLoad = -1;

// Records which screens the manager was asked for.
class RecordingLoaderTarget {
public:
    // Called when a screen has to be made. The callback passes an untyped pointer to the loader
    // parameters; the name asked for is read from them, and the new screen is returned by storing
    // it in the same structure.
    static void load(void* data)
    {
        auto* p = static_cast<Tavrin::ScreenManager::ScreenLoaderCallbackParameters*>(data);
        requested.push_back(p->name);
        p->screen = new MenuProbe(p->name);
    }
    static std::vector<unsigned int> requested;
};
std::vector<unsigned int> RecordingLoaderTarget::requested;

} // namespace

TEST(GameSettingsNavigation, GoMainMenuQueuesMenuWithFirstLoadFlagAndWaitsForCommit)
{
    // The list is static and would otherwise keep names from an earlier run of this test in the
    // same process.
    RecordingLoaderTarget::requested.clear();
    // Kept in a variable because the same pointer is needed at the end to remove the loader.
    Tavrin::SharedPtr<Tavrin::Callback> loader(new Tavrin::Callback(&RecordingLoaderTarget::load));
    Tavrin::ScreenManager::addScreenLoader(50, loader);
    // From here on screen changes are held, so the update that follows goMainMenu must not ask the
    // loader for anything.
    Tavrin::ScreenManager::beginScreenChanges(1);
    Varno::GameSettings::goMainMenu(true);
    Tavrin::ScreenManager::update(0.0f);
    EXPECT_TRUE(RecordingLoaderTarget::requested.empty()) << "held changes wait for the commit";
    Tavrin::ScreenManager::commitScreenChanges();
    Tavrin::ScreenManager::update(0.0f);
    Tavrin::ScreenManager::update(0.0f);
    // Just one screen may be requested, the one named 518. The flag then reads 1 only if
    // goMainMenu(true) passed FirstLoad along, as it starts out at -1.
    EXPECT_EQ((std::vector<unsigned int>{518u}), RecordingLoaderTarget::requested);
    EXPECT_EQ(1, MenuProbe::firstLoad);
    // Every flush holds the queue again: the clean-up needs its own commit.
    Tavrin::ScreenManager::popAllScreens();
    Tavrin::ScreenManager::commitScreenChanges();
    Tavrin::ScreenManager::update(0.0f);
    // The screen stack is static, so it is emptied before the loader is removed, leaving no probe
    // on it for later tests.
    EXPECT_TRUE(Tavrin::ScreenManager::mScreenStack.empty());
    Tavrin::ScreenManager::removeScreenLoader(loader);
}
