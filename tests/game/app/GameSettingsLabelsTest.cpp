// Progress labels and lookups: level shorthands, chapter titles, collectible
// pictures and challenges, read from the seed save database.
#include "game/app/GameSettings.h"

#include "engine/core/DatabaseManager.h"
#include "engine/core/TextManager.h"
#include "support/FileText.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"
#include "support/TextTables.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Tavrin::TextManager;
using Varno::GameSettings;

// The labels' texts are set up here and the rows come from the seed, so SetUp opens no database
// and a test that needs rows calls openSeed itself.
class GameSettingsLabelsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The current language is shared by the whole program, so it is remembered before a test
        // switches it.
        mSavedLanguage = TextManager::getCurrentLanguage();
        // All three languages get the same texts, so a title that differs between them differs by
        // its punctuation and not by its words.
        for (Tavrin::Language language : {Tavrin::LANGUAGE_ENGLISH_NTSC, Tavrin::LANGUAGE_FRENCH_NTSC,
                                          Tavrin::LANGUAGE_FRENCH_PAL}) {
            TestSupport::addTexts(language, {{"DASH", "-"},
                                             {"BONUS_LEVEL_ABR", "B  "},
                                             {"LEVEL", "Level"},
                                             {"LP_ONE_TITLE", "Chapter One"},
                                             {"LP_ONE_SUBTITLE", "Drain Depths"},
                                             {"LP_TWO_TITLE", "Chapter Two"},
                                             {"LP_TWO_SUBTITLE", "Boiler Row"},
                                             {"CHALLENGE_FIRST_DROPS", "No digging"},
                                             {"CHALLENGE_DOWN_THE_CHUTE", "Under par"}});
        }
    }
    void TearDown() override
    {
        Tavrin::DatabaseManager::closeDatabase();
        TextManager::clearAll();
        TextManager::setCurrentLanguage(mSavedLanguage);
    }

    // The changes run after the seed's statements and may therefore update its rows. A failed
    // ASSERT_TRUE returns from this helper alone, not from the calling test.
    void openSeed(std::vector<std::string> const& changes = {})
    {
        std::vector<std::string> statements = {TestSupport::readWholeFile(VARNO_SEED_SQL)};
        statements.insert(statements.end(), changes.begin(), changes.end());
        ASSERT_TRUE(TestSupport::TestDatabase::make(mPath, statements));
        ASSERT_TRUE(Tavrin::DatabaseManager::openDatabase(mPath));
    }

    // mPath is built from mDir, so mDir has to stay declared before it.
    TestSupport::TempDir mDir;
    std::string const mPath = mDir.file("save.db");
    Tavrin::Language mSavedLanguage = Tavrin::LANGUAGE_ENGLISH_NTSC;
};

TEST_F(GameSettingsLabelsTest, LevelShorthandByIndexes)
{
    struct Row {
        int pack, level;
        bool bonus, word;
        std::string text;
    };
    // Indexes count from 0 and are shown from 1: pack 0, level 4 reads 1-5. For a bonus level the
    // abbreviation, trimmed of its blanks, replaces the pack number, so pack 2, level 0 gives B-1.
    // A negative pack or level gives an empty label.
    std::vector<Row> const rows = {
        {0, 4, false, true, "Level 1-5"},
        {0, 4, false, false, "1-5"},
        {0, 4, true, true, "Level B-5"},
        {2, 0, true, false, "B-1"},
        {-1, 4, false, true, ""},
        {0, -1, true, true, ""},
    };
    for (Row const& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(r.text, GameSettings::levelShorthand(r.pack, r.level, 1000, r.bonus, r.word));
    }
    // An abbreviation of blanks only leaves nothing before the dash.
    TestSupport::addTexts(TextManager::getCurrentLanguage(), {{"BONUS_LEVEL_ABR", "   "}});
    EXPECT_EQ("-3", GameSettings::levelShorthand(0, 2, 1000, true, false));
}

TEST_F(GameSettingsLabelsTest, LevelShorthandByFileAndChapterTitles)
{
    // This level names a pack that has no LevelPackInfo row: its file is found, its pack is not.
    openSeed({"INSERT INTO LevelInfo (ID, Name, Filename, PackName) VALUES (30, 'Orphan', '/orphan', 'LP_NONE')"});
    struct Row {
        char const* name;
        std::function<std::string()> ask;
        std::string text;
    };
    // A failed lookup reads differently by call: the shorthand answers ERR, a title by name is
    // empty and a title by position answers BAD INDEX!. Positions count from 0, so 1 is the second
    // chapter.
    std::vector<Row> const rows = {
        {"second level of the second pack", [] { return GameSettings::levelShorthand("/Varno/Levels/LP_TWO/floodgate", true); }, "Level 2-2"},
        {"first level", [] { return GameSettings::levelShorthand("/Varno/Levels/LP_ONE/first_drops", false); }, "1-1"},
        // The secret pack's negative ID marks it as a bonus pack.
        {"secret pack", [] { return GameSettings::levelShorthand("/Varno/Levels/s1_water_level", false); }, "B-1"},
        {"unknown file", [] { return GameSettings::levelShorthand("/nowhere", true); }, "ERR"},
        {"pack without a row", [] { return GameSettings::levelShorthand("/orphan", true); }, "ERR"},
        {"quoted file name", [] { return GameSettings::levelShorthand("x' OR '1'='1", true); }, "ERR"},
        {"title by name", [] { return GameSettings::getChapterTitle(std::string("LP_ONE")); }, "Chapter One: Drain Depths"},
        {"title of an unknown pack", [] { return GameSettings::getChapterTitle(std::string("LP_NONE")); }, ""},
        {"title by position", [] { return GameSettings::getChapterTitle(1); }, "Chapter Two: Boiler Row"},
        {"position -1", [] { return GameSettings::getChapterTitle(-1); }, "BAD INDEX!"},
        {"past the packs", [] { return GameSettings::getChapterTitle(4); }, "BAD INDEX!"},
    };
    for (Row const& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.text, r.ask());
    }
}

TEST_F(GameSettingsLabelsTest, OnlyFrenchPalSetsTheColonApart)
{
    openSeed();
    struct Row {
        Tavrin::Language language;
        std::string text;
    };
    // French alone does not decide it, as the NTSC row shows. LP_ONE is asked again after each
    // switch, so the separator must follow the language current at the call.
    for (Row const& r : {Row{Tavrin::LANGUAGE_FRENCH_PAL, "Chapter One : Drain Depths"},
                         Row{Tavrin::LANGUAGE_FRENCH_NTSC, "Chapter One: Drain Depths"},
                         Row{Tavrin::LANGUAGE_ENGLISH_NTSC, "Chapter One: Drain Depths"}}) {
        TextManager::setCurrentLanguage(r.language);
        EXPECT_EQ(r.text, GameSettings::getChapterTitle(std::string("LP_ONE")));
    }
}

TEST_F(GameSettingsLabelsTest, CollectiblePicturesCycleThroughThreePerKind)
{
    openSeed({"INSERT INTO CollectibleInfo (ID, Type, BaseName) VALUES (10, 2, 'k2a'), (11, 2, 'k2b'), "
              "(12, 2, 'k2c'), (13, 2, 'k2d'), (14, -1, 'none'), (15, 2, 'it''s')"});
    // The index is three times the kind plus the find's place within its kind, modulo 3. Kind 2
    // starts at 6: k2c is third and gives 6 + 2 = 8, k2d is fourth and wraps to 6, the quoted name
    // is fifth and gives 7. An unknown name or a kind of -1 gives -1.
    struct Row {
        std::string name;
        int index;
    };
    // The gear is the shipped seed's fourth find of kind 0: it starts the next row's pictures.
    for (Row const& r : {Row{"pebble", 0}, Row{"shell", 1}, Row{"lantern", 2}, Row{"gear", 0}, Row{"k2a", 6},
                         Row{"k2d", 6}, Row{"k2c", 8}, Row{"none", -1}, Row{"missing", -1}, Row{"it's", 7}}) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.index, GameSettings::getCollectibleTextureIndex(r.name));
    }
}

TEST_F(GameSettingsLabelsTest, ChallengesAvailableUnavailableAndAbsent)
{
    openSeed();
    bool available = false;
    EXPECT_EQ("No digging", GameSettings::getChallengeDescription(1, available));
    EXPECT_TRUE(available);
    EXPECT_EQ("Under par", GameSettings::getChallengeDescription(2, available));
    EXPECT_FALSE(available);
    // An absent challenge sets the flag to true, so the flag does not tell whether the challenge
    // exists; the ERR text does.
    EXPECT_EQ("ERR", GameSettings::getChallengeDescription(9, available));
    EXPECT_TRUE(available);

    struct Row {
        std::string level;
        int id;
        bool available, present;
    };
    // An unavailable challenge still returns its ID, with present false; -1 is for a level without
    // one. The ID alone therefore does not say whether to show it.
    bool present = true;
    for (Row const& r : {Row{"LEVEL_FIRST_DROPS", 1, true, true}, Row{"LEVEL_DOWN_THE_CHUTE", 2, false, false},
                         Row{"LEVEL_TWO_SPOUTS", -1, false, false}, Row{"LEVEL_FIRST_DROPS' OR '1'='1", -1, false, false}}) {
        SCOPED_TRACE(r.level);
        EXPECT_EQ(r.id, GameSettings::getChallengeForLevel(r.level, available, present));
        EXPECT_EQ(r.available, available);
        EXPECT_EQ(r.present, present);
    }
    // The player setting presents unavailable challenges too.
    ASSERT_TRUE(Tavrin::DatabaseManager::updateEntry("Settings", "Value = 1", "Name = 'PresentUnavailableChallenges'"));
    // The database was not reopened, so the setting has to be read at the call.
    EXPECT_EQ(2, GameSettings::getChallengeForLevel("LEVEL_DOWN_THE_CHUTE", available, present));
    EXPECT_FALSE(available);
    EXPECT_TRUE(present);
}

} // namespace
