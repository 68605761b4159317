// The shipped seed database and level files agree with each other, and a
// player who wins every level offered reaches every level, pack and star.
// Both walk the tables, so a new pack or level is covered as it is added.
#include "engine/core/Achievement.h"
#include "engine/core/AchievementManager.h"
#include "engine/core/DatabaseManager.h"
#include "engine/core/MemberCallback.h"
#include "engine/core/TextManager.h"
#include "game/app/GameSettings.h"
#include "game/objects/Collectible.h"
#include "ShippedLevelFixture.h"
#include "support/FileText.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace WorldTests;
using TestSupport::TestDatabase;
using Varno::GameSettings;

namespace {

// The names of the finds the World reports found.
struct FoundNames {
    void got(void* p) { names.push_back(static_cast<Varno::World::CollectibleCollectedRecord const*>(p)->imageName); }
    Tavrin::SharedPtr<Tavrin::Callback> callback()
    {
        return Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::MemberCallback<FoundNames>(this, &FoundNames::got));
    }
    std::vector<std::string> names;
};

std::vector<std::string> split(std::string const& row)
{
    std::vector<std::string> cells;
    std::stringstream in(row);
    std::string cell;
    while (std::getline(in, cell, '|'))
        cells.push_back(cell);
    if (!row.empty() && row.back() == '|')
        cells.push_back("");
    return cells;
}

class ShippedProgressionTest : public ShippedLevelFixture {
protected:
    void SetUp() override
    {
        ShippedLevelFixture::SetUp();
        if (HasFatalFailure())
            return;
        mDb = mDir.path() + "/save.db";
        ASSERT_TRUE(TestDatabase::make(mDb, {TestSupport::readWholeFile(VARNO_SEED_SQL)}));
        ASSERT_TRUE(Tavrin::DatabaseManager::openDatabase(mDb));
        GameSettings::currentStoryline = GC::STORYLINE_VARNO;
    }
    void TearDown() override
    {
        Tavrin::DatabaseManager::closeDatabase();
        GameSettings::currentLevelPackName.clear();
        GameSettings::currentLevelIndex = 0;
        GameSettings::currentLevelIsBonus = false;
        ShippedLevelFixture::TearDown();
    }
    std::vector<std::vector<std::string>> rows(std::string const& select) const
    {
        std::vector<std::vector<std::string>> out;
        for (std::string const& row : TestDatabase::rows(mDb, select))
            out.push_back(split(row));
        return out;
    }
    void exec(std::string const& sql) { ASSERT_TRUE(TestDatabase::make(mDb, {sql})); }

    // The packs whose tiles open a level select: shown, counted level packs.
    std::vector<std::string> levelSelectPacks() const
    {
        std::vector<std::string> packs;
        for (auto const& r : rows("SELECT PackName FROM LevelPackInfo WHERE Hidden = 0 AND ID >= 0 AND IsLevelPack <> 0"))
            packs.push_back(r[0]);
        return packs;
    }
    // The bonus levels the collectibles gallery's rows start.
    std::set<std::string> findRowLevels() const
    {
        std::set<std::string> files;
        for (auto const& r : rows("SELECT LevelFile FROM CollectibleInfo WHERE LevelFile <> ''"))
            files.insert(r[0]);
        return files;
    }
    // Every level a screen can start: those of the level selects, of the find
    // rows, and those open from the start, which a screen that names them
    // starts at once (the credits' hidden button its secret level).
    std::set<std::string> reachableLevels() const
    {
        std::set<std::string> files = findRowLevels();
        for (auto const& r : rows("SELECT Filename FROM LevelInfo WHERE Unlocked <> 0"))
            files.insert(r[0]);
        for (std::string const& pack : levelSelectPacks())
            for (auto const& r : rows("SELECT Filename FROM LevelInfo WHERE PackName = '" + pack + "'"))
                files.insert(r[0]);
        return files;
    }
    // The finds a level's object file buries, by base name.
    static std::vector<std::string> findsIn(std::string const& levelFile)
    {
        std::string const text = TestSupport::readWholeFile(std::string(VARNO_CONTENT_BUILD_DIR) + levelFile + ".xml");
        std::vector<std::string> finds;
        std::string const key = "name=\"CollectibleID\" value=\"";
        for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
            size_t const from = at + key.size();
            finds.push_back(text.substr(from, text.find('"', from) - from));
        }
        return finds;
    }
    static std::vector<std::string> shippedLevelFiles()
    {
        std::vector<std::string> files;
        std::string const root = std::string(VARNO_CONTENT_BUILD_DIR);
        for (auto const& entry : std::filesystem::recursive_directory_iterator(root + "/Varno/Levels")) {
            std::string const path = entry.path().string();
            if (entry.path().extension() == ".xml")
                files.push_back(path.substr(root.size(), path.size() - root.size() - 4));
        }
        return files;
    }

    TestSupport::TempDir mDir;
    std::string mDb;
};

} // namespace

TEST_F(ShippedProgressionTest, EveryReachableLevelExistsAndEveryCountedLevelHoldsTheStarsItsPackCounts)
{
    std::set<std::string> const reachable = reachableLevels();
    ASSERT_FALSE(reachable.empty());
    for (std::string const& file : reachable) {
        SCOPED_TRACE(file);
        EXPECT_TRUE(std::filesystem::exists(std::string(VARNO_CONTENT_BUILD_DIR) + file + ".png")) << "no level picture";
        EXPECT_TRUE(std::filesystem::exists(std::string(VARNO_CONTENT_BUILD_DIR) + file + ".xml")) << "no object file";
        EXPECT_EQ(1u, rows("SELECT ID FROM LevelInfo WHERE Filename = '" + file + "'").size()) << "no LevelInfo row";
    }
    for (std::string const& pack : levelSelectPacks()) {
        SCOPED_TRACE(pack);
        int seeds = 0;
        for (auto const& r : rows("SELECT Filename FROM LevelInfo WHERE PackName = '" + pack + "' AND IgnoreInStarCount = 0")) {
            SCOPED_TRACE(r[0]);
            ASSERT_NO_FATAL_FAILURE(loadShipped((r[0] + ".png").c_str()));
            int const held = rules->getNumSecondaryGoalsOfType(-1);
            EXPECT_EQ(3, held) << "a counted level gives three stars";
            seeds += held;
        }
        EXPECT_EQ(GameSettings::getTotalStarCountForChapter(pack), seeds);
    }
}

// Every level saved with all the stars its seeds give: each total a screen
// shows, per pack and over the chapters, is then what the player holds, so no
// level counted for stars it cannot give, or left out of a total its stars
// count toward, balances another.
TEST_F(ShippedProgressionTest, WithEveryStarEarnedEachShownTotalEqualsTheStarsHeld)
{
    for (auto const& r : rows("SELECT Filename FROM LevelInfo")) {
        if (!std::filesystem::exists(std::string(VARNO_CONTENT_BUILD_DIR) + r[0] + ".png"))
            continue;
        ASSERT_NO_FATAL_FAILURE(loadShipped((r[0] + ".png").c_str()));
        exec("UPDATE LevelInfo SET Stars = " + std::to_string(rules->getNumSecondaryGoalsOfType(-1)) +
             " WHERE Filename = '" + r[0] + "'");
    }
    for (std::string const& pack : levelSelectPacks()) {
        SCOPED_TRACE(pack);
        EXPECT_EQ(GameSettings::getTotalStarCountForChapter(pack), GameSettings::getStarCountForChapter(pack));
    }
    EXPECT_EQ(GameSettings::getTotalStarCount(GC::STORYLINE_VARNO), GameSettings::getStarCount(GC::STORYLINE_VARNO));
}

TEST_F(ShippedProgressionTest, EveryFindIsBuriedInExactlyOneLevelAndADigThereUncoversIt)
{
    std::map<std::string, std::vector<std::string>> placed;
    for (std::string const& level : shippedLevelFiles())
        for (std::string const& find : findsIn(level))
            placed[find].push_back(level);
    auto const finds = rows("SELECT BaseName FROM CollectibleInfo");
    ASSERT_FALSE(finds.empty());
    for (auto const& r : finds) {
        std::string const& name = r[0];
        SCOPED_TRACE(name);
        ASSERT_EQ(1u, placed[name].size()) << "placed in " << placed[name].size() << " levels";
        std::string const level = placed[name][0];
        SCOPED_TRACE(level);
        ASSERT_NO_FATAL_FAILURE(loadShipped((level + ".png").c_str()));
        Varno::Collectible* find = nullptr;
        for (Varno::InteractiveObject* o : world->getObjects())
            if (auto* c = dynamic_cast<Varno::Collectible*>(o))
                find = c;
        ASSERT_NE(nullptr, find);
        EXPECT_NE(Varno::Collectible::ES_UNCOVERED, find->getExposedState()) << "buried at the start";
        EXPECT_EQ(name, find->getBaseName());
        // What the in-game screen hears and flies to its heads-up display.
        FoundNames heard;
        world->setCollectibleCallback(heard.callback());
        // A dig across the find's place, as a player would.
        Varno::GridCell const at = world->getGrid()->getCellForPos(find->getWorldPosition());
        for (int dy = -4; dy <= 4; dy += 2)
            stroke(at.x - 5, at.y + dy, at.x + 5, at.y + dy);
        // A find the dig frees may be taken at once, and is gone from the level then.
        bool uncovered = false;
        for (int i = 0; i < 30 && !uncovered; ++i) {
            step();
            std::vector<Varno::InteractiveObject*> const& objects = world->getObjects();
            bool const present = std::find(objects.begin(), objects.end(), find) != objects.end();
            uncovered = !present || find->getExposedState() == Varno::Collectible::ES_UNCOVERED;
        }
        EXPECT_TRUE(uncovered);
        // Found once, under its own name, and gone from the level after its fade.
        for (int i = 0; i < 120; ++i)
            step();
        EXPECT_EQ(std::vector<std::string>{name}, heard.names);
        std::vector<Varno::InteractiveObject*> const& objects = world->getObjects();
        EXPECT_EQ(objects.end(), std::find(objects.begin(), objects.end(), find));
    }
}

TEST_F(ShippedProgressionTest, EveryTextIdALevelAPackOrAFindNamesExists)
{
    Tavrin::TextManager::clearAll();
    Tavrin::TextManager::loadScriptFromTSV("/Varno/Script/Zeph.txt", {Tavrin::LANGUAGE_ENGLISH_NTSC});
    std::vector<std::string> ids;
    for (auto const& r : rows("SELECT Name FROM LevelInfo"))
        ids.push_back(r[0]);
    for (auto const& r : rows("SELECT TitleText, SubtitleText, LockedText FROM LevelPackInfo"))
        ids.insert(ids.end(), r.begin(), r.end());
    // The gallery's title and text of a find, by its tab.
    for (auto const& r : rows("SELECT Type, BaseName FROM CollectibleInfo")) {
        ids.push_back("NAME_" + r[1]);
        ids.push_back((r[0] == "0" ? "PERSONALITY_" : "PURPOSE_") + r[1]);
    }
    for (std::string const& id : ids) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(Tavrin::TextManager::stringExists(id, Tavrin::LANGUAGE_ENGLISH_NTSC));
    }
    Tavrin::TextManager::clearAll();
}

TEST_F(ShippedProgressionTest, EveryRowOfTheFindsGalleryHasAChapterTitle)
{
    // Row r of a tab is titled by the r-th pack: no row may run past the packs.
    int const packs = int(rows("SELECT ID FROM LevelPackInfo WHERE ID >= 0").size());
    for (auto const& r : rows("SELECT Type, COUNT(*) FROM CollectibleInfo GROUP BY Type")) {
        SCOPED_TRACE("tab " + r[0]);
        int const rowCount = (std::stoi(r[1]) + 2) / 3;
        for (int row = 0; row < rowCount; ++row)
            EXPECT_NE("BAD INDEX!", GameSettings::getChapterTitle(row)) << "row " << row;
        EXPECT_LE(rowCount, packs);
    }
}

TEST_F(ShippedProgressionTest, EveryHeadingOfTheTrophiesScreenIsAChapterAndEachTrophyStandsUnderItsOwn)
{
    // The trophies screen lays the achievements three to a row in the manager's
    // order and heads row r with the r-th pack: an achievement's SortingGroup
    // names that pack position, so it must be the row the achievement lands in.
    Tavrin::TextManager::clearAll();
    Tavrin::TextManager::loadScriptFromTSV("/Varno/Script/Zeph.txt", {Tavrin::LANGUAGE_ENGLISH_NTSC});
    Tavrin::AchievementManager* achievements = Tavrin::AchievementManager::getInstancePtr();
    achievements->loadAchievements("Achievements");
    ASSERT_FALSE(achievements->mAchievements.empty());
    int n = 0;
    for (Tavrin::Achievement const& achievement : achievements->mAchievements) {
        SCOPED_TRACE(achievement.identifier);
        int const row = n++ / 3;
        std::string const heading = GameSettings::getChapterTitle(row);
        EXPECT_NE("BAD INDEX!", heading) << "row " << row;
        EXPECT_FALSE(heading.empty()) << "row " << row;
        EXPECT_EQ(heading.find("_TITLE"), std::string::npos) << heading;
        auto const group = rows("SELECT SortingGroup FROM Achievements WHERE ID = " +
                                Tavrin::DatabaseManager::quote(achievement.identifier));
        ASSERT_EQ(1u, group.size());
        EXPECT_EQ(std::to_string(row), group[0][0]) << "stands under the heading of pack position " << row;
    }
    Tavrin::TextManager::clearAll();
}

TEST_F(ShippedProgressionTest, EachFindStandsInTheGalleryUnderTheChapterOfTheLevelThatBuriesIt)
{
    // Row r of every tab is headed by the r-th pack, so the n-th find of a tab
    // must lie in a level of pack n / 3.
    Tavrin::TextManager::clearAll();
    Tavrin::TextManager::loadScriptFromTSV("/Varno/Script/Zeph.txt", {Tavrin::LANGUAGE_ENGLISH_NTSC});
    std::map<std::string, std::string> levelOf;
    for (std::string const& level : shippedLevelFiles())
        for (std::string const& find : findsIn(level))
            levelOf[find] = level;
    std::vector<std::string> packs;
    for (auto const& r : rows("SELECT PackName FROM LevelPackInfo WHERE ID >= 0"))
        packs.push_back(r[0]);
    std::map<std::string, int> perType;
    for (auto const& r : rows("SELECT Type, BaseName FROM CollectibleInfo")) {
        SCOPED_TRACE(r[1]);
        int const row = perType[r[0]]++ / 3;
        ASSERT_EQ(1u, levelOf.count(r[1]));
        auto const pack = rows("SELECT PackName FROM LevelInfo WHERE Filename = '" + levelOf[r[1]] + "'");
        ASSERT_EQ(1u, pack.size()) << levelOf[r[1]];
        ASSERT_LT(size_t(row), packs.size());
        EXPECT_EQ(packs[row], pack[0][0]) << "tab " << r[0] << " row " << row << " is headed by "
                                          << GameSettings::getChapterTitle(row);
    }
    Tavrin::TextManager::clearAll();
}

TEST_F(ShippedProgressionTest, EveryRowOfThreeFindsIsReadWithoutAFindOfAnotherTabBetween)
{
    // The gallery keeps one row-complete flag over the finds in table order, so
    // a find of another tab inside a row would make that row need it too.
    std::map<std::string, int> perType;
    std::string rowType;
    for (auto const& r : rows("SELECT Type, BaseName FROM CollectibleInfo")) {
        int const n = perType[r[0]]++;
        if (n % 3 == 0)
            rowType = r[0];
        EXPECT_EQ(rowType, r[0]) << r[1] << " lies inside a row of tab " << rowType;
        if (n % 3 == 2)
            rowType.clear();
    }
}

// Wins every level the rules offer, with all its stars, as a player would:
// the level selects of the open packs, the packs the stars open on the world
// select, the bonus levels the complete rows of finds open in the gallery.
TEST_F(ShippedProgressionTest, WinningEveryOfferedLevelWithAllItsStarsOpensEveryLevelAndPackAndEveryStar)
{
    std::set<std::string> won;
    for (bool changed = true; changed;) {
        changed = false;
        std::vector<std::string> offered;
        for (std::string const& pack : levelSelectPacks()) {
            if (rows("SELECT Unlocked FROM LevelPackInfo WHERE PackName = '" + pack + "'")[0][0] == "0")
                continue;
            // The level select opens its pack's first row on entry.
            auto const first = rows("SELECT ID FROM LevelInfo WHERE PackName = '" + pack + "'");
            if (!first.empty())
                exec("UPDATE LevelInfo SET Unlocked = 1 WHERE ID = " + first[0][0]);
            for (auto const& r : rows("SELECT Filename FROM LevelInfo WHERE PackName = '" + pack + "' AND Unlocked <> 0"))
                    offered.push_back(r[0]);
        }
        for (auto const& r : rows("SELECT Filename FROM LevelInfo WHERE Unlocked <> 0 AND PackName NOT IN "
                                  "(SELECT PackName FROM LevelPackInfo WHERE Hidden = 0 AND ID >= 0 AND IsLevelPack <> 0)"))
            offered.push_back(r[0]);
        for (std::string const& file : findRowLevels())
            if (!rows("SELECT ID FROM LevelInfo WHERE Filename = '" + file + "' AND Unlocked <> 0").empty())
                offered.push_back(file);
        for (std::string const& file : offered) {
            if (!won.insert(file).second)
                continue;
            changed = true;
            // The level's door: its pack and position become current.
            bool unlocked = true;
            int storyline = 0;
            GameSettings::packAndLevelInfoFromLevelFilename(
                file, GameSettings::currentLevelPackName, GameSettings::currentLevelPackIndex,
                GameSettings::currentLevelPackFacebookName, GameSettings::currentLevelName,
                GameSettings::currentLevelIndex, storyline, GameSettings::currentLevelIsBonus,
                GameSettings::currentLevelIsSecret, unlocked);
            // Won with all its stars, its finds dug out, and the next level unlocked.
            exec("UPDATE LevelInfo SET Stars = 3, TimesFinished = 1 WHERE Filename = '" + file + "'");
            for (std::string const& find : findsIn(file))
                exec("UPDATE CollectibleInfo SET Unlocked = 1 WHERE BaseName = '" + find + "'");
            GameSettings::unlockNextLevel();
        }
        // The world select opens the level packs the stars reach.
        int const stars = GameSettings::getStarCount(GC::STORYLINE_VARNO);
        for (auto const& r : rows("SELECT ID, StarsRequired FROM LevelPackInfo WHERE Unlocked = 0 AND IsLevelPack <> 0 AND Hidden = 0 AND ID >= 0"))
            if (stars >= std::stoi(r[1])) {
                exec("UPDATE LevelPackInfo SET Unlocked = 1 WHERE ID = " + r[0]);
                changed = true;
            }
        // The gallery opens the bonus level of every complete row of three.
        std::map<std::string, int> perType;
        std::string rowFile;
        bool complete = false;
        for (auto const& r : rows("SELECT Type, Unlocked, LevelFile FROM CollectibleInfo")) {
            int const n = perType[r[0]]++;
            if (!r[2].empty())
                rowFile = r[2];
            complete = (n % 3 == 0 ? true : complete) && r[1] != "0";
            if (n % 3 == 2 && complete && !rowFile.empty() &&
                !rows("SELECT ID FROM LevelInfo WHERE Filename = '" + rowFile + "' AND Unlocked = 0").empty()) {
                exec("UPDATE LevelInfo SET Unlocked = 1 WHERE Filename = '" + rowFile + "'");
                changed = true;
            }
        }
    }
    for (std::string const& file : reachableLevels())
        EXPECT_EQ(1u, won.count(file)) << file << " stays closed";
    for (auto const& r : rows("SELECT PackName, Unlocked FROM LevelPackInfo WHERE Hidden = 0 AND ID >= 0 AND IsLevelPack <> 0"))
        EXPECT_NE("0", r[1]) << r[0] << " stays closed";
    EXPECT_GT(GameSettings::getTotalStarCount(GC::STORYLINE_VARNO), 0);
    EXPECT_EQ(GameSettings::getTotalStarCount(GC::STORYLINE_VARNO), GameSettings::getStarCount(GC::STORYLINE_VARNO));
    for (std::string const& pack : levelSelectPacks())
        EXPECT_EQ(GameSettings::getTotalStarCountForChapter(pack), GameSettings::getStarCountForChapter(pack)) << pack;
}
