// The level select in the real game, headless on a fresh folder: from the
// world select's first pack into its level select, a locked level that only
// jiggles, and the open first level whose door starts it.
#include "HeadlessGame.h"

#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using E2E::Frame;

class LevelSelectHeadlessTest : public E2E::HeadlessGameTest {};

bool blue(Frame const& frame, int x, int y)
{
    unsigned char const* p = frame.at(x, y);
    return p[2] > p[0] + 80 && p[2] > 150;
}

bool grey(Frame const& frame, int x, int y)
{
    unsigned char const* p = frame.at(x, y);
    return p[0] > 90 && p[0] < 140 && p[1] > 90 && p[1] < 140 && p[2] > 100 && p[2] < 150;
}

TEST_F(LevelSelectHeadlessTest, TheFirstPackShowsOneOpenLevelWhoseDoorStartsIt)
{
    ASSERT_NO_FATAL_FAILURE(passTutorial());

    // Play, the first pack's tile, then "2" (locked) and later "1" (open).
    std::string const script = mDir.write(
        "input.txt", E2E::waitFor("[Screen_MainMenu] enter") + E2E::tap(70, 640, 400) +
                         E2E::waitFor("[Screen_WorldSelect] enter") + E2E::tap(118, E2E::packTileX(0), E2E::kPackTileY) +
                         E2E::waitFor("[Screen_LevelSelect] enter") + E2E::capture(70, "shown") + E2E::tap(90, 520, 180) +
                         E2E::capture(85, "before") + E2E::capture(99, "squashed") + E2E::capture(180, "after") +
                         E2E::tap(190, 400, 180) + E2E::waitFor("[Screen_Game] loading") + E2E::capture(69, "level") +
                         "70 quit\n");
    TestSupport::ProgramRun const run =
        runGame({"--script=" + script, "--quit-frame=5000", "--capture-dir=" + mDir.file("frames")});
    ASSERT_FALSE(run.timedOut) << run.output;
    ASSERT_EQ(0, run.exitStatus) << run.output;
    ASSERT_EQ("", E2E::waitRanOut(run)) << run.output;
    EXPECT_EQ(1u, E2E::occurrences(run.output, "[Screen_LevelSelect] enter LP_ONE 0/9\n")) << run.output;

    Frame const shown(shotPath("shown"));
    ASSERT_TRUE(shown.loaded());
    // "1" in the open look, "2" and "3" locked, no fourth button.
    EXPECT_TRUE(blue(shown, 400, 150));
    EXPECT_TRUE(grey(shown, 520, 150));
    EXPECT_TRUE(grey(shown, 640, 150));
    EXPECT_FALSE(grey(shown, 760, 150) || blue(shown, 760, 150));

    // "2" squashes wider than its picture, and comes back.
    Frame const before(shotPath("before"));
    Frame const squashed(shotPath("squashed"));
    Frame const after(shotPath("after"));
    ASSERT_TRUE(before.loaded() && squashed.loaded() && after.loaded());
    EXPECT_FALSE(grey(before, 569, 180) || blue(before, 569, 180));
    EXPECT_NE(std::vector<unsigned char>(before.at(571, 180), before.at(571, 180) + 3),
              std::vector<unsigned char>(squashed.at(571, 180), squashed.at(571, 180) + 3));
    // Still the level select: the locked press opened no door.
    EXPECT_TRUE(blue(after, 400, 150));
    EXPECT_TRUE(grey(after, 520, 150));

    // "1": the door, then first_drops (its camera still panning) with its
    // brown shelf under the water and the in-game pause button.
    Frame const level(shotPath("level"));
    ASSERT_TRUE(level.loaded());
    bool shelf = false;
    for (int y = 300; y < 420 && !shelf; ++y) {
        unsigned char const* p = level.at(640, y);
        shelf = p[0] > p[2] + 40 && p[1] > p[2] + 15;
    }
    EXPECT_TRUE(shelf);
    EXPECT_TRUE(blue(level, 1230, 22));

    std::vector<std::string> const rows = TestSupport::TestDatabase::rows(
        userDatabase(), "SELECT Unlocked, TimesPlayed FROM LevelInfo WHERE Filename = '/Varno/Levels/LP_ONE/first_drops'");
    EXPECT_EQ((std::vector<std::string>{"1|1"}), rows);
}

} // namespace
