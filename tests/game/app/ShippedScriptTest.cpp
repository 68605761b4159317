// The texts the seed's rows name, in the shipped script tables: every level's
// title (its LevelInfo Name is its text id) and the subtitles of the hero's
// first level, pack intro, fail and idle lines, which the shipped save picks.
#include "engine/core/DatabaseManager.h"
#include "engine/core/FH_StandardFileSystem.h"
#include "engine/core/FileManager.h"
#include "engine/core/TextManager.h"
#include "engine/sound/SoundManager.h"
#include "game/app/GameSettings.h"
#include "game/app/VoiceController.h"
#include "support/ChannelTableScope.h"
#include "support/FileSearchFront.h"
#include "support/MediaCallLog.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

class ShippedScriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mSound.reset(new TestSupport::ChannelTableScope());
        mPrefix.reset(new TestSupport::FileSearchFront(std::string(VARNO_CONTENT_BUILD_DIR)));
        std::vector<Tavrin::Language> const languages = {Tavrin::LANGUAGE_ENGLISH_NTSC, Tavrin::LANGUAGE_FRENCH_NTSC};
        Tavrin::TextManager::clearAll();
        Tavrin::TextManager::loadScriptFromTSV("/Varno/Script/Zeph.txt", languages);
        Tavrin::TextManager::clearSubtitles();
        Tavrin::TextManager::loadSubtitlesFromTSV("/Varno/Script/VO.txt", languages);
    }
    void TearDown() override
    {
        Varno::VoiceController::getInstancePtr()->reset();
        Tavrin::DatabaseManager::closeDatabase();
        mSound.reset();
        Tavrin::TextManager::clearAll();
        Tavrin::TextManager::clearSubtitles();
        mPrefix.reset();
    }
    std::unique_ptr<TestSupport::FileSearchFront> mPrefix;
    std::unique_ptr<TestSupport::ChannelTableScope> mSound;
};

TEST_F(ShippedScriptTest, EveryLevelOfTheSeedHasItsTitleInBothLanguages)
{
    std::vector<std::string> const names = TestSupport::TestDatabase::rows(VARNO_SEED_DATABASE, "SELECT Name FROM LevelInfo");
    ASSERT_FALSE(names.empty());
    for (std::string const& name : names) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(Tavrin::TextManager::stringExists(name, Tavrin::LANGUAGE_ENGLISH_NTSC));
        EXPECT_TRUE(Tavrin::TextManager::stringExists(name, Tavrin::LANGUAGE_FRENCH_NTSC));
        // The name is a text id; the title is what the player reads.
        std::string const title = Tavrin::TextManager::getString(name, Tavrin::LANGUAGE_ENGLISH_NTSC);
        EXPECT_FALSE(title.empty());
        EXPECT_NE(name, title);
    }
}

TEST_F(ShippedScriptTest, TheHerosLinesArePickedByTheirKeysAndHaveSubtitles)
{
    struct Row {
        GC::VoiceInfo_LocationTypes type;
        char const* key;
        char const* line;
        char const* speaker;
    };
    std::vector<Row> const rows = {
        {GC::VOICE_LOCATION_LEVEL_INTRO, "varno-0-0", "vo_intro_varno_0_0", "Osric"},
        {GC::VOICE_LOCATION_LEVEL_INTRO, "intro_pack_0", "vo_intro_pack_0", "Halvers"},
        {GC::VOICE_LOCATION_LEVEL_FAIL, "out_of_water", "vo_fail_out_of_water", "Vilm"},
        {GC::VOICE_LOCATION_IDLE_BARK, "varno-0-0", "vo_idle_vilm", "Vilm"},
    };
    TestSupport::TempDir dir;
    std::string const save = dir.file("varno.db");
    std::filesystem::copy_file(VARNO_SEED_DATABASE, save);
    ASSERT_TRUE(Tavrin::DatabaseManager::openDatabase(save));
    int const savedPack = Varno::GameSettings::currentLevelPackIndex;
    Varno::GameSettings::currentLevelPackIndex = 0;
    for (Row const& row : rows) {
        SCOPED_TRACE(row.line);
        TestSupport::MediaCallLog media;
        Varno::VoiceController* voices = Varno::VoiceController::getInstancePtr();
        voices->reset();
        ASSERT_TRUE(voices->notifyEvent(row.type, row.key, true, false, 0.0f));
        std::vector<TestSupport::MediaCallLog::Call> const played = media.named("PlayBuffer");
        ASSERT_EQ(1u, played.size());
        uint32_t const expected = uint32_t(std::filesystem::file_size(
            std::filesystem::path(VARNO_CONTENT_BUILD_DIR) / "Varno/Audio/VO" / (std::string(row.line) + ".raw")));
        EXPECT_EQ(expected, played[0].length) << "that line's audio";
        ASSERT_TRUE(Tavrin::TextManager::subtitleExists(row.line, Tavrin::LANGUAGE_ENGLISH_NTSC));
        EXPECT_EQ(row.speaker, Tavrin::TextManager::getSubtitle(row.line, Tavrin::LANGUAGE_ENGLISH_NTSC).characterName);
        EXPECT_TRUE(Tavrin::TextManager::subtitleExists(row.line, Tavrin::LANGUAGE_FRENCH_NTSC));
        TestSupport::ChannelTableScope::reset();
    }
    std::vector<std::string> const barkers = TestSupport::TestDatabase::rows(
        VARNO_SEED_DATABASE, "SELECT DISTINCT Character FROM VoiceInfo WHERE LineType = 'IdleBark' ORDER BY Character");
    EXPECT_EQ((std::vector<std::string>{"Halvers", "Osric", "Vilm"}), barkers);
    Varno::GameSettings::currentLevelPackIndex = savedPack;
}

} // namespace
