// Each pack played in the real game headless from its level select: into
// its first level, won, and Next into the one after it; and first_drops cut
// so that its water runs off and lies still out of the intake's reach, lost
// for want of fluid, started again by itself and then won. Every step waits
// for the line its screen prints.
#include "HeadlessGame.h"

#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using E2E::Frame;

class PackRunsHeadlessTest : public E2E::HeadlessGameTest {
protected:
    TestSupport::ProgramRun play(std::string const& lines)
    {
        std::string const script = mDir.write("input.txt", lines);
        return runGame({"--script=" + script, "--quit-frame=9000", "--capture-dir=" + mDir.file("frames")});
    }

    std::string level(std::string const& columns, std::string const& file)
    {
        std::vector<std::string> const rows = TestSupport::TestDatabase::rows(
            userDatabase(), "SELECT " + columns + " FROM LevelInfo WHERE Filename = '/Varno/Levels/" + file + "'");
        return rows.empty() ? std::string("no row") : rows[0];
    }

    // The level drawn: neither black nor left undrawn at its middle.
    static bool drawn(Frame const& frame)
    {
        unsigned char const* p = frame.at(640, 360);
        return frame.loaded() && p[3] == 255 && int(p[0]) + int(p[1]) + int(p[2]) > 60;
    }
};

// The first pack's first level won and Next into the one after it: one run of
// ResultsHeadlessTest plays it.

TEST_F(PackRunsHeadlessTest, SecondPack_SteamRisingWonThenNextPlaysFloodgate)
{
    ASSERT_NO_FATAL_FAILURE(passTutorial());
    ASSERT_TRUE(TestSupport::TestDatabase::make(
        userDatabase(), {"UPDATE LevelPackInfo SET Unlocked = 1 WHERE PackName = 'LP_TWO'",
                         "UPDATE LevelInfo SET Unlocked = 1 WHERE Filename = '/Varno/Levels/LP_TWO/steam_rising'"}));
    // Play, the second pack's tile, its level "1", then one cut down column
    // 106 through the dirt plug over the steam (6 pixels a cell).
    std::string lines = E2E::waitFor("[Screen_MainMenu] enter") + E2E::tap(70, 640, 400) +
                        E2E::waitFor("[Screen_WorldSelect] enter") + E2E::tap(118, E2E::packTileX(1), E2E::kPackTileY) +
                        E2E::waitFor("[Screen_LevelSelect] enter LP_TWO") + E2E::tap(90, 400, 180) +
                        E2E::waitFor("[Screen_Game] loading /Varno/Levels/LP_TWO/steam_rising") +
                        E2E::stroke(250, 639, 471, 639, 585);
    E2E::nextFromResults(lines);
    lines += E2E::waitFor("[Screen_Game] loading /Varno/Levels/LP_TWO/floodgate") + E2E::capture(200, "next") +
             "201 quit\n";
    TestSupport::ProgramRun const run = play(lines);
    ASSERT_FALSE(run.timedOut) << run.output;
    ASSERT_EQ(0, run.exitStatus) << run.output;
    ASSERT_EQ("", E2E::waitRanOut(run)) << run.output;
    EXPECT_EQ("1", level("TimesFinished", "LP_TWO/steam_rising"));
    EXPECT_EQ("1", level("Unlocked", "LP_TWO/floodgate"));
    EXPECT_TRUE(drawn(Frame(shotPath("next"))));
}

// The cut through the basin's side wall lets the water run down the steps
// and off the right edge; a cut through the shelf's far end drops the rest
// to the chamber floor, where it stays out of the intake's reach. The level
// is lost and starts again by itself; three strokes through the shelf win it.
TEST_F(PackRunsHeadlessTest, StrandedFirstDropsIsLostStartsAgainAndIsWon)
{
    ASSERT_NO_FATAL_FAILURE(passTutorial());
    std::string lines;
    E2E::enterFirstLevelFromMainMenu(lines);
    lines += E2E::stroke(235, 810, 285, 850, 285) + E2E::stroke(515, 801, 297, 801, 351);
    lines += E2E::waitFor("[Screen_Game] loading /Varno/Levels/LP_ONE/first_drops", 3000);
    E2E::digThroughFirstDropsShelf(lines);
    lines += E2E::waitFor("_publishLevelResultsToFacebook()") + "10 quit\n";
    TestSupport::ProgramRun const run = play(lines);
    ASSERT_FALSE(run.timedOut) << run.output;
    ASSERT_EQ(0, run.exitStatus) << run.output;
    ASSERT_EQ("", E2E::waitRanOut(run)) << run.output;
    EXPECT_EQ(2u, E2E::occurrences(run.output, "[Screen_Game] loading /Varno/Levels/LP_ONE/first_drops"));
    EXPECT_EQ("1", level("TimesFinished", "LP_ONE/first_drops"));
}

} // namespace
