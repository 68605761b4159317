// The texts the seed's rows name, in the shipped script tables: every level's
// title (its LevelInfo Name is its text id) and the subtitles of the hero's
// first level, pack intro, fail and idle lines, which the shipped save picks;
// and every text the layouts and the seed name, in each of the thirteen
// languages the settings offer, from tables that hold each id once.
#include "engine/core/DatabaseManager.h"
#include "engine/core/FH_StandardFileSystem.h"
#include "engine/core/FileManager.h"
#include "engine/core/TextManager.h"
#include "engine/sound/SoundEffectInstance.h"
#include "engine/sound/SoundManager.h"
#include "game/app/GameSettings.h"
#include "game/app/VoiceController.h"
#include "support/ChannelTableScope.h"
#include "support/FileSearchFront.h"
#include "support/MediaCallLog.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"
#include "support/TextTableRows.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Fixture for the seed's level titles and the hero's voice lines. It loads the script and subtitle
// tables in English and French only, and puts a sound channel table in place so that lines can be
// played.
class ShippedScriptTest : public ::testing::Test {
protected:
    // The search front has to be in place before the loads, whose paths start at /Varno inside the
    // built content. Each table is cleared before it is loaded, so a text left by an earlier test
    // cannot stand in for one missing here.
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
    // The voice controller is reset while the channel table is still there. The database is closed
    // here, and not only in the tests, because a failed ASSERT leaves a test early.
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
    // An empty result would let the loop below pass without checking a single title.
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

// Sends each event with its key through the voice controller and identifies the line it picked by
// the audio that reaches the media layer, then looks up that line's subtitle.
TEST_F(ShippedScriptTest, TheHerosLinesArePickedByTheirKeysAndHaveSubtitles)
{
    // The type and key go into the event; the line is the expected answer, serving both as the
    // audio file's name without .raw and as the subtitle's id.
    struct Row {
        GC::VoiceInfo_LocationTypes type;
        char const* key;
        char const* line;
        char const* speaker; // the subtitle's: the name the overlay colours it by
    };
    std::vector<Row> const rows = {
        {GC::VOICE_LOCATION_LEVEL_INTRO, "varno-0-0", "vo_intro_varno_0_0", "Osric"},
        {GC::VOICE_LOCATION_LEVEL_INTRO, "intro_pack_0", "vo_intro_pack_0", "Major Halvers"},
        {GC::VOICE_LOCATION_LEVEL_FAIL, "out_of_water", "vo_fail_out_of_water", "Vilmarck"},
        {GC::VOICE_LOCATION_LEVEL_FAIL, "black_ooze", "vo_fail_black_ooze", "Major Halvers"},
        {GC::VOICE_LOCATION_LEVEL_FAIL, "steam_stranded", "vo_fail_steam_stranded", "Osric"},
        {GC::VOICE_LOCATION_IDLE_BARK, "varno-0-0", "vo_idle_vilm", "Vilmarck"},
        {GC::VOICE_LOCATION_IDLE_BARK, "frost_beam", "vo_idle_frost_beam", "Major Halvers"},
        {GC::VOICE_LOCATION_IDLE_BARK, "sieve", "vo_idle_sieve", "Osric"},
        {GC::VOICE_LOCATION_IDLE_BARK_BONUS, "float_up", "vo_idle_float_up", "Osric"},
    };
    TestSupport::TempDir dir;
    std::string const save = dir.file("varno.db");
    // The controller works on a copy, so nothing written during the test can reach the seed.
    std::filesystem::copy_file(VARNO_SEED_DATABASE, save);
    ASSERT_TRUE(Tavrin::DatabaseManager::openDatabase(save));
    // The pack index is a global setting that affects which lines may play, so it is fixed at 0
    // for the rows and put back at the end.
    int const savedPack = Varno::GameSettings::currentLevelPackIndex;
    Varno::GameSettings::currentLevelPackIndex = 0;
    for (Row const& row : rows) {
        SCOPED_TRACE(row.line);
        // A fresh log for each row, so that the one PlayBuffer call expected below can only come
        // from this row's event.
        TestSupport::MediaCallLog media;
        Varno::VoiceController* voices = Varno::VoiceController::getInstancePtr();
        voices->reset();
        ASSERT_TRUE(voices->notifyEvent(row.type, row.key, true, false, 0.0f));
        std::vector<TestSupport::MediaCallLog::Call> const played = media.named("PlayBuffer");
        ASSERT_EQ(1u, played.size());
        // The log gives the length of the buffer, not its name, so the line is recognised by size:
        // the whole .raw file must have been handed over, byte for byte.
        uint32_t const expected = uint32_t(std::filesystem::file_size(
            std::filesystem::path(VARNO_CONTENT_BUILD_DIR) / "Varno/Audio/VO" / (std::string(row.line) + ".raw")));
        EXPECT_EQ(expected, played[0].length) << "that line's audio";
        ASSERT_TRUE(Tavrin::TextManager::subtitleExists(row.line, Tavrin::LANGUAGE_ENGLISH_NTSC));
        EXPECT_EQ(row.speaker, Tavrin::TextManager::getSubtitle(row.line, Tavrin::LANGUAGE_ENGLISH_NTSC).characterName);
        EXPECT_TRUE(Tavrin::TextManager::subtitleExists(row.line, Tavrin::LANGUAGE_FRENCH_NTSC));
        // Resets the channels between rows, so that a line started by one row does not carry over
        // into the next.
        TestSupport::ChannelTableScope::reset();
    }
    // The voice rows use short character names, unlike the subtitles' speakers: Halvers here is
    // Major Halvers there, and Vilm is Vilmarck. All three must have idle lines.
    std::vector<std::string> const barkers = TestSupport::TestDatabase::rows(
        VARNO_SEED_DATABASE, "SELECT DISTINCT Character FROM VoiceInfo WHERE LineType = 'IdleBark' ORDER BY Character");
    EXPECT_EQ((std::vector<std::string>{"Halvers", "Osric", "Vilm"}), barkers);
    Varno::GameSettings::currentLevelPackIndex = savedPack;
}

// The last test compares this list with the language columns of both tables as sets, so a language
// added here needs a column in each table, and a new column needs an entry here.
std::vector<Tavrin::Language> const kOffered = {
    Tavrin::LANGUAGE_ENGLISH_NTSC, Tavrin::LANGUAGE_FRENCH_NTSC,        Tavrin::LANGUAGE_RUSSIAN,
    Tavrin::LANGUAGE_ITALIAN,      Tavrin::LANGUAGE_GERMAN,             Tavrin::LANGUAGE_DUTCH,
    Tavrin::LANGUAGE_SPANISH_NTSC, Tavrin::LANGUAGE_CASTILIAN_SPANISH,  Tavrin::LANGUAGE_JAPANESE,
    Tavrin::LANGUAGE_KOREAN,       Tavrin::LANGUAGE_CHINESE_SIMPLIFIED, Tavrin::LANGUAGE_CHINESE_TRADITIONAL,
    Tavrin::LANGUAGE_PORTUGUESE_BRAZILIAN};

// Fixture for the tests that look at every offered language. It has no sound set up; the test that
// plays lines makes its own channel table.
class ShippedTextsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mPrefix.reset(new TestSupport::FileSearchFront(std::string(VARNO_CONTENT_BUILD_DIR)));
        Tavrin::TextManager::clearAll();
        Tavrin::TextManager::loadScriptFromTSV("/Varno/Script/Zeph.txt", kOffered);
        Tavrin::TextManager::clearSubtitles();
        Tavrin::TextManager::loadSubtitlesFromTSV("/Varno/Script/VO.txt", kOffered);
    }
    // The current language is global too, so it goes back to English for whatever test runs next.
    void TearDown() override
    {
        Tavrin::TextManager::clearAll();
        Tavrin::TextManager::clearSubtitles();
        Tavrin::TextManager::setCurrentLanguage(Tavrin::LANGUAGE_ENGLISH_NTSC);
        mPrefix.reset();
    }
    std::unique_ptr<TestSupport::FileSearchFront> mPrefix;
};

// The text ids the shipped layouts give their widgets.
std::set<std::string> layoutTextIds()
{
    std::set<std::string> ids;
    // The word boundary keeps out attributes that merely end in text, such as subtext, and the
    // plus skips empty values. Group 1 is the id without its quotes: text="ABC" gives ABC.
    std::regex const attribute("\\btext=\"([^\"]+)\"");
    // Each folder is listed without its subfolders, which is why Notifications has an entry of its
    // own.
    for (std::string const folder : {"/Varno/Data/", "/Varno/Data/Notifications/"}) {
        std::string const path = std::string(VARNO_CONTENT_BUILD_DIR) + folder;
        DIR* dir = opendir(path.c_str());
        // A folder that does not open adds nothing here; the caller's check on the number of ids
        // is what notices.
        if (dir == nullptr)
            continue;
        while (dirent* entry = readdir(dir)) {
            std::string const name = entry->d_name;
            // The length test must come first. For an entry such as "..", size() - 4 would wrap
            // round to a huge position and compare would throw.
            if (name.size() < 4 || name.compare(name.size() - 4, 4, ".xml") != 0)
                continue;
            std::ifstream in(path + name);
            std::stringstream whole;
            whole << in.rdbuf();
            // The text needs a variable of its own, because the regex iterators point into it for
            // the whole loop.
            std::string const xml = whole.str();
            for (std::sregex_iterator it(xml.begin(), xml.end(), attribute), end; it != end; ++it)
                ids.insert((*it)[1].str());
        }
        closedir(dir);
    }
    return ids;
}

// Each text id a layout, a level, a pack, a find, an achievement, a challenge
// or a hub tile names is a text in every language, and every voice line the
// characters speak has its subtitle in each.
TEST_F(ShippedTextsTest, EveryTextTheContentNamesIsWrittenInEveryLanguage)
{
    std::set<std::string> ids = layoutTextIds();
    EXPECT_GT(ids.size(), 50u) << "the layouts were found";
    // Most columns hold a text id as it stands. Collectibles build theirs from BaseName: X gives
    // NAME_X, plus PERSONALITY_X for type 0 or PURPOSE_X for any other type. Only AlertText may be
    // blank; a blank in another column would be looked up like any id.
    for (char const* select :
         {"SELECT Name FROM LevelInfo", "SELECT TitleText FROM LevelPackInfo", "SELECT SubtitleText FROM LevelPackInfo",
          "SELECT LockedText FROM LevelPackInfo", "SELECT 'NAME_' || BaseName FROM CollectibleInfo",
          "SELECT CASE Type WHEN 0 THEN 'PERSONALITY_' ELSE 'PURPOSE_' END || BaseName FROM CollectibleInfo",
          "SELECT ID FROM Achievements", "SELECT PreEarnedDescription FROM Achievements",
          "SELECT EarnedDescription FROM Achievements", "SELECT FacebookDescription FROM Achievements",
          "SELECT Desc FROM TolvarChallengeInfo", "SELECT TextLine1 FROM HubInfo", "SELECT TextLine2 FROM HubInfo",
          "SELECT TextButton FROM HubInfo", "SELECT AlertText FROM HubInfo WHERE AlertText <> ''"}) {
        std::vector<std::string> const named = TestSupport::TestDatabase::rows(VARNO_SEED_DATABASE, select);
        // Each query has to yield something, so a table or column that came up empty is not
        // mistaken for one whose texts are all present.
        EXPECT_FALSE(named.empty()) << select;
        ids.insert(named.begin(), named.end());
    }
    std::vector<std::string> const lines =
        TestSupport::TestDatabase::rows(VARNO_SEED_DATABASE, "SELECT Filename FROM VoiceInfo");
    EXPECT_FALSE(lines.empty());
    for (Tavrin::Language language : kOffered) {
        // Gaps are collected into one string per language, so a failing run lists all of them at
        // once instead of stopping at the first.
        std::string missing;
        for (std::string const& id : ids) {
            std::string const text = Tavrin::TextManager::getString(id, language);
            if (!Tavrin::TextManager::stringExists(id, language) || text.empty())
                missing += " " + id;
        }
        for (std::string const& line : lines)
            if (!Tavrin::TextManager::subtitleExists(line, language) ||
                Tavrin::TextManager::getSubtitle(line, language).text.empty())
                missing += " subtitle " + line;
        EXPECT_EQ("", missing) << Tavrin::TextManager::languageToString(language);
    }
}

// The shipped level files under the built content, each with its level tag and
// whether it plays in bonus mode, the two things its intro line is looked up by.
struct ShippedLevel {
    // Path relative to the Levels folder, used to name the level in failure messages.
    std::string file;
    // Empty when the file has no LevelTag; the test refuses such a level.
    std::string tag;
    bool bonus;
};
std::vector<ShippedLevel> shippedLevels()
{
    std::vector<ShippedLevel> levels;
    // Both patterns rely on the name attribute standing directly before value, with one space
    // between them. A level file written in another order would seem to have no tag and no bonus
    // mode.
    std::regex const tag("name=\"LevelTag\" value=\"([^\"]+)\"");
    std::regex const bonus("name=\"BonusLevel\" value=\"1\"");
    std::filesystem::path const root = std::filesystem::path(VARNO_CONTENT_BUILD_DIR) / "Varno/Levels";
    for (auto const& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.path().extension() != ".xml")
            continue;
        std::ifstream in(entry.path());
        std::stringstream whole;
        whole << in.rdbuf();
        std::string const xml = whole.str();
        std::smatch found;
        std::string const name = entry.path().lexically_relative(root).string();
        // The first LevelTag in the file wins. A BonusLevel that is absent or has a value other
        // than 1 means a normal level.
        levels.push_back({name, std::regex_search(xml, found, tag) ? found[1].str() : std::string(),
                          std::regex_search(xml, bonus)});
    }
    return levels;
}

// Subtitle ids of the lines about to play, added by the callback in the test below and cleared
// before each level. A line without a voice adds an empty string, so it still counts.
std::vector<std::string> gSubtitlesShown;

// A level's first hint is the intro line its tag finds, or the intro of the
// pack it opens: each level has one of its own, and no two levels, nor a level
// and a pack's intro, read alike in any language.
TEST_F(ShippedTextsTest, EveryShippedLevelOpensWithAnIntroLineOfItsOwn)
{
    // Declared first, so it outlives the other locals and is still there when the voices are reset
    // at the end.
    TestSupport::ChannelTableScope sound;
    TestSupport::TempDir dir;
    std::string const save = dir.file("varno.db");
    std::filesystem::copy_file(VARNO_SEED_DATABASE, save);
    ASSERT_TRUE(Tavrin::DatabaseManager::openDatabase(save));
    int const savedPack = Varno::GameSettings::currentLevelPackIndex;
    // Past every pack: a line held back to a later pack is not what any level lacks.
    Varno::GameSettings::currentLevelPackIndex = 99;
    Varno::VoiceController* voices = Varno::VoiceController::getInstancePtr();
    // The subtitle of the line about to play is what the screen shows.
    Tavrin::SharedPtr<Tavrin::Callback> const willPlay(new Tavrin::Callback([](void* parameters) {
        auto const* line = static_cast<Varno::VoiceController::VoiceWillPlayCallbackParameters*>(parameters);
        gSubtitlesShown.push_back(line->voice.get() != nullptr ? line->voice->getSubtitleId() : std::string());
    }));

    // Line id -> what it opens.
    std::map<std::string, std::string> firstLines;
    std::vector<ShippedLevel> const levels = shippedLevels();
    EXPECT_GE(levels.size(), 20u) << "the levels were found";
    for (ShippedLevel const& level : levels) {
        SCOPED_TRACE(level.file);
        ASSERT_FALSE(level.tag.empty()) << "a level without a tag has only the general lines";
        gSubtitlesShown.clear();
        TestSupport::MediaCallLog media;
        voices->reset();
        // Set after the reset in every pass, so the callback is in place for this level's event
        // whatever the reset drops.
        voices->setVoiceWillPlayCallback(willPlay);
        // The tag is the only key passed, so a general line or one meant for another level should
        // not answer for it. Bonus levels look among their own type of intro.
        ASSERT_TRUE(voices->notifyEvent(level.bonus ? GC::VOICE_LOCATION_LEVEL_INTRO_BONUS : GC::VOICE_LOCATION_LEVEL_INTRO,
                                        std::vector<std::string>{level.tag}, true, false, 0.0f))
            << "no intro line of its own";
        ASSERT_EQ(1u, gSubtitlesShown.size());
        EXPECT_TRUE(firstLines.emplace(gSubtitlesShown[0], level.file).second)
            << gSubtitlesShown[0] << " opens " << firstLines[gSubtitlesShown[0]] << " too";
        TestSupport::ChannelTableScope::reset();
    }
    // Pack intros are taken from their rows without being played, and replies are left out because
    // they do not open a pack. Sharing a line with a level fails just as two levels sharing one
    // does.
    for (std::string const& line : TestSupport::TestDatabase::rows(
             VARNO_SEED_DATABASE, "SELECT Filename FROM VoiceInfo WHERE Location LIKE 'intro_pack%' AND IsReply = 0"))
        EXPECT_TRUE(firstLines.emplace(line, "a pack").second) << line;

    // Different line ids can still carry the same words, so the texts are compared again in each
    // language. Two ids that differ in English but were given one French text fail only in the
    // French pass.
    for (Tavrin::Language language : kOffered) {
        std::map<std::string, std::string> texts;
        for (auto const& line : firstLines) {
            std::string const text = Tavrin::TextManager::getSubtitle(line.first, language).text;
            EXPECT_FALSE(text.empty()) << line.first;
            auto const seen = texts.emplace(text, line.second);
            EXPECT_TRUE(seen.second) << Tavrin::TextManager::languageToString(language) << ": " << line.second
                                     << " and " << seen.first->second << " open with \"" << text << "\"";
        }
    }
    // The voices are reset while the database and the channel table are still there. The pack
    // index is then put back, since 99 would affect the choice of lines in later tests.
    voices->reset();
    Tavrin::DatabaseManager::closeDatabase();
    Varno::GameSettings::currentLevelPackIndex = savedPack;
}

// Every row of both tables is whole: its id once in the table, and a
// non-empty text in each language column.
TEST_F(ShippedTextsTest, EveryRowHoldsItsIdOnceAndATextInEveryLanguage)
{
    // The rows are read from the files themselves, because a lookup by id gives one answer and
    // would not show that the table holds a second row for it.
    for (char const* table : {"/Varno/Script/Zeph.txt", "/Varno/Script/VO.txt"}) {
        SCOPED_TRACE(table);
        std::vector<std::vector<std::string>> const rows =
            TestSupport::textTableRows(std::string(VARNO_CONTENT_BUILD_DIR) + table);
        // At least one row is needed besides the header.
        ASSERT_GT(rows.size(), 1u);
        std::vector<std::string> const& header = rows[0];
        std::set<Tavrin::Language> columns;
        for (std::string const& name : header) {
            Tavrin::Language language = Tavrin::LANGUAGE_UNKNOWN;
            // Header cells that name no language, such as the id column, are passed over.
            // Comparing sets then catches a missing language as well as one that is not offered.
            if (Tavrin::TextManager::stringToLanguage(name, language))
                columns.insert(language);
        }
        EXPECT_EQ(std::set<Tavrin::Language>(kOffered.begin(), kOffered.end()), columns);
        std::set<std::string> seen;
        std::string faults;
        for (size_t r = 1; r < rows.size(); ++r) {
            std::vector<std::string> const& row = rows[r];
            if (!seen.insert(row[0]).second)
                faults += row[0] + ": a second row\n";
            // A stray or lost tab changes the number of cells, and would move texts under the
            // wrong language.
            if (row.size() != header.size())
                faults += row[0] + ": " + std::to_string(row.size()) + " cells, not " + std::to_string(header.size()) + "\n";
            // Starts after the id and covers every header column, not just the languages. The size
            // is tested first so that a short row is not read past its end: 12 cells under a
            // header of 14 give one fault for the count and one each for columns 12 and 13.
            for (size_t c = 1; c < header.size(); ++c)
                if (c >= row.size() || row[c].empty())
                    faults += row[0] + ": no " + header[c] + "\n";
        }
        EXPECT_EQ("", faults);
    }
}

} // namespace
