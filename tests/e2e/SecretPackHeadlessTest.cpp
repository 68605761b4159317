// The secret pack end to end: the real game headless from the credits, whose
// pipe elbow in the panel's corner starts the sunken reservoir, through the
// cut that lets its water to the lift and the cut through the shelf under
// the lift's spout, to the results; the save keeps the level as won, and
// Next, with no level after it by progress, leads to the world select.
#include "HeadlessGame.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using E2E::Frame;

class SecretPackHeadlessTest : public E2E::HeadlessGameTest {
protected:
    std::string level(std::string const& columns)
    {
        std::vector<std::string> const rows = TestSupport::TestDatabase::rows(
            userDatabase(), "SELECT " + columns + " FROM LevelInfo WHERE Name = 'LEVEL_SUNKEN_RESERVOIR'");
        return rows.empty() ? std::string("no row") : rows[0];
    }
};

TEST_F(SecretPackHeadlessTest, TheCreditsElbowStartsTheSecretLevelWhichIsWonAndNextLeadsToTheWorldSelect)
{
    ASSERT_NO_FATAL_FAILURE(passTutorial());
    ASSERT_EQ("0|0|1", level("Stars, TimesFinished, Unlocked"));

    // Settings, Credits, the elbow; in the level (6 pixels a cell) the cut
    // through the reservoir's side wall at row 100, then, once the lift has
    // filled the shelf, the cut down column 130 through it.
    std::string lines = E2E::waitFor("[Screen_MainMenu] enter") + E2E::tap(70, 1170, 660) +
                        E2E::waitFor("[Screen_SettingsBackground] enter") + E2E::tap(80, 640, 570) +
                        E2E::waitFor("[Screen_Credits] enter") + E2E::capture(60, "credits") + E2E::tap(70, 1112, 520) +
                        E2E::waitFor("[Screen_Game] loading /Varno/Levels/s1_water_level") + E2E::capture(90, "start");
    lines += E2E::stroke(100, 384, 600, 462, 600);
    lines += E2E::capture(400, "lifted");
    lines += E2E::stroke(410, 780, 228, 780, 276);
    lines += E2E::waitFor("_publishLevelResultsToFacebook()") + E2E::capture(150, "results") + E2E::tap(160, 1100, 566);
    // The world select drawn over what was the level, and a press on the
    // first pack's tile, which only it answers, opening that pack.
    lines += E2E::waitFor("[Screen_WorldSelect] enter", 600) + E2E::capture(100, "tiles") +
             E2E::tap(110, E2E::packTileX(0), E2E::kPackTileY) + E2E::waitFor("[Screen_LevelSelect] enter LP_ONE", 300) +
             "1 quit\n";
    std::string const script = mDir.write("input.txt", lines);
    TestSupport::ProgramRun const run =
        runGame({"--script=" + script, "--quit-frame=6000", "--capture-dir=" + mDir.file("frames")});
    ASSERT_FALSE(run.timedOut) << run.output;
    ASSERT_EQ("", E2E::waitRanOut(run)) << run.output;
    ASSERT_EQ(0, run.exitStatus) << run.output;

    for (char const* shot : {"credits", "start", "lifted", "results"})
        EXPECT_TRUE(Frame(shotPath(shot)).loaded()) << shot;
    // The first pack's colour band on its tile, where the level's cave was.
    Frame const tiles(shotPath("tiles"));
    ASSERT_TRUE(tiles.loaded());
    EXPECT_TRUE(tiles.is(E2E::packTileX(0) - 110, 268, 60, 140, 200));
    EXPECT_FALSE(Frame(shotPath("results")).is(E2E::packTileX(0) - 110, 268, 60, 140, 200));
    // Won with the lift's and the shelf's seeds; the pocket's was not cut to.
    EXPECT_EQ("2|1|1", level("Stars, TimesFinished, Unlocked"));
    EXPECT_EQ(1u, E2E::occurrences(run.output, "[Screen_Game] loading /Varno/Levels/s1_water_level"));
}

} // namespace
