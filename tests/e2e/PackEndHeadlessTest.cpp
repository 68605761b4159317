// The end of each level pack in the real game headless: on a save where a
// level the script can win is moved to the pack's end (its row's ID, the
// order the levels go in), that last level is won, the results' Next plays
// the pack's payoff, and the world select the payoff leads to is drawn and
// answers a press on the first pack's tile with that pack's level select.
#include "HeadlessGame.h"

#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using E2E::Frame;

struct PackEnd {
    char const* pack;
    // The pack's tile on the world select's strip, and its payoff's number.
    int place;
    int payoff;
    char const* levelName;
    char const* levelFile;
    // The win's strokes, counted from the level's loading line.
    std::string (*win)();
};

// Test names and messages name the pack.
void PrintTo(PackEnd const& end, std::ostream* out) { *out << end.pack; }

std::string winFirstDrops()
{
    std::string lines;
    E2E::digThroughFirstDropsShelf(lines);
    return lines;
}

// One cut down through the dirt plug over the steam (6 pixels a cell).
std::string winSteamRising() { return E2E::stroke(250, 639, 471, 639, 585); }

// Through the well's plug, then through the reservoir's right wall into the chute.
std::string winCork() { return E2E::stroke(150, 255, 219, 267, 219) + E2E::stroke(250, 333, 195, 369, 195); }

class PackEndHeadlessTest : public E2E::HeadlessGameTest, public ::testing::WithParamInterface<PackEnd> {
protected:
    std::vector<std::string> rows(std::string const& select) const
    {
        return TestSupport::TestDatabase::rows(userDatabase(), select);
    }
};

TEST_P(PackEndHeadlessTest, TheLastLevelsNextPlaysThePayoffAndTheWorldSelectAfterItAnswers)
{
    PackEnd const& end = GetParam();
    std::string const pack = end.pack;
    ASSERT_NO_FATAL_FAILURE(passTutorial());
    ASSERT_TRUE(TestSupport::TestDatabase::make(
        userDatabase(), {"UPDATE LevelPackInfo SET Unlocked = 1 WHERE PackName = '" + pack + "'",
                         "UPDATE LevelInfo SET ID = 1000, Unlocked = 1 WHERE Name = '" + std::string(end.levelName) + "'"}));
    std::vector<std::string> const levels = rows("SELECT Name FROM LevelInfo WHERE PackName = '" + pack + "' ORDER BY ID");
    ASSERT_GE(levels.size(), 3u);
    ASSERT_EQ(end.levelName, levels.back());
    // The level's button, five to a row.
    int const index = int(levels.size()) - 1;
    std::string const payoff = "payoff_" + std::to_string(end.payoff) + ".puppetshow";

    std::string lines = E2E::waitFor("[Screen_MainMenu] enter") + E2E::tap(70, 640, 400) +
                        E2E::waitFor("[Screen_WorldSelect] enter") +
                        E2E::tap(118, E2E::packTileX(end.place), E2E::kPackTileY) +
                        E2E::waitFor("[Screen_LevelSelect] enter " + pack) +
                        E2E::tap(90, 400 + 120 * (index % 5), 180 + 130 * (index / 5)) +
                        E2E::waitFor(std::string("[Screen_Game] loading ") + end.levelFile) + end.win();
    E2E::nextFromResults(lines);
    lines += E2E::waitFor("[Screen_PuppetShow] enter /Varno/Payoffs/" + payoff, 900);
    // After the payoff the world select holds presses (each tile only
    // jiggles) until its pause after the show is over.
    lines += E2E::waitFor("[Screen_WorldSelect] enter", 3000) + E2E::capture(60, "tiles") +
             E2E::tap(250, E2E::packTileX(0), E2E::kPackTileY) + E2E::waitFor("[Screen_LevelSelect] enter LP_ONE", 300) +
             E2E::capture(60, "level-select") + "61 quit\n";
    std::string const script = mDir.write("input.txt", lines);
    TestSupport::ProgramRun const run =
        runGame({"--script=" + script, "--quit-frame=12000", "--capture-dir=" + mDir.file("frames")});
    ASSERT_FALSE(run.timedOut) << run.output;
    ASSERT_EQ("", E2E::waitRanOut(run)) << run.output;
    ASSERT_EQ(0, run.exitStatus) << run.output;

    EXPECT_EQ("1", levelRow(end.levelFile, "TimesFinished"));
    EXPECT_EQ(std::string::npos, run.output.find("no level follows")) << run.output;
    // The world select drawn: the first pack's picture on its tile, under the
    // pack's own colour band; then the level select in its place.
    Frame const tiles(shotPath("tiles"));
    Frame const levelSelect(shotPath("level-select"));
    ASSERT_TRUE(tiles.loaded() && levelSelect.loaded());
    int const bandX = E2E::packTileX(0) - 110;
    EXPECT_TRUE(tiles.is(bandX, 268, 60, 140, 200));
    EXPECT_FALSE(levelSelect.is(bandX, 268, 60, 140, 200));
}

INSTANTIATE_TEST_SUITE_P(Packs, PackEndHeadlessTest,
                         ::testing::Values(PackEnd{"LP_ONE", 0, 0, "LEVEL_FIRST_DROPS", "/Varno/Levels/LP_ONE/first_drops",
                                                   &winFirstDrops},
                                           PackEnd{"LP_TWO", 1, 1, "LEVEL_STEAM_RISING",
                                                   "/Varno/Levels/LP_TWO/steam_rising", &winSteamRising},
                                           PackEnd{"LP_THREE", 3, 2, "LEVEL_CORK", "/Varno/Levels/LP_THREE/cork", &winCork}),
                         [](::testing::TestParamInfo<PackEnd> const& info) { return std::string(info.param.pack); });

} // namespace
