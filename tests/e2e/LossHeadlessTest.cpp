// A ruined level end to end: the real game headless on a save where the
// third pack is open, into sieve, whose pool wall is cut so that its ooze runs
// down the shaft with the water and kills the goal's machine; the level is
// lost, the hero's fail plays and the level starts again by itself, and the
// save counts no finish.
#include "PackLevelFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

char const* const kLevel = "/Varno/Levels/LP_THREE/sieve";

class LossHeadlessTest : public E2E::PackLevelFixture {
protected:
    void SetUp() override
    {
        E2E::PackLevelFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(openPack("LP_THREE", {"UPDATE LevelInfo SET Unlocked = 1 WHERE PackName = 'LP_THREE'"}));
    }
};

} // namespace

TEST_F(LossHeadlessTest, SievesWallCutLosesTheLevelAndItStartsAgain)
{
    std::string const loading = std::string("[Screen_Game] loading ") + kLevel;
    // The pack's seventh level; six pixels a cell: through the pool's side wall at row 26.
    std::string const script = mDir.write(
        "input.txt", intoTheLevel(3, "LP_THREE", 6, kLevel) + E2E::stroke(kLevelReady, 789, 159, 831, 159) +
                         E2E::capture(kLevelReady + 50, "ruined") + E2E::waitFor(loading, 900) +
                         E2E::capture(20, "again") + "30 quit\n");
    TestSupport::ProgramRun const run =
        runGame({"--script=" + script, "--quit-frame=6000", "--capture-dir=" + mDir.file("frames")});
    ASSERT_FALSE(run.timedOut) << run.output;
    ASSERT_EQ(0, run.exitStatus) << run.output;
    ASSERT_EQ("", E2E::waitRanOut(run)) << run.output;
    EXPECT_EQ(2u, E2E::occurrences(run.output, loading));
    EXPECT_EQ(0u, E2E::occurrences(run.output, "_publishLevelResultsToFacebook()")) << "no results for a loss";
    E2E::Frame const ruined(shotPath("ruined"));
    E2E::Frame const again(shotPath("again"));
    ASSERT_TRUE(ruined.loaded());
    ASSERT_TRUE(again.loaded());
    // The pool wall's middle: cut open while the level runs, dirt-brown again in the new start.
    auto dirt = [](E2E::Frame const& frame) {
        unsigned char const* p = frame.at(813, 159);
        return p[0] > p[1] + 30 && p[1] > p[2] + 20;
    };
    EXPECT_FALSE(dirt(ruined));
    EXPECT_TRUE(dirt(again));
    EXPECT_EQ("0", levelRow(kLevel, "TimesFinished"));
}
