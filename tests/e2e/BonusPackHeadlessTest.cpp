// The bonus pack end to end: its world-select tile only jiggles, so the real
// game headless goes the way the gallery gives: on a save where the first
// pack's three finds were dug out, the world select's finds button, the
// gallery, whose complete first row unlocks the bonus level and shows its
// chapter's number, and that row's button, which starts ooze_garden.
#include "HeadlessGame.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using E2E::Frame;

class BonusPackHeadlessTest : public E2E::HeadlessGameTest {
protected:
    std::string ooze(std::string const& columns)
    {
        std::vector<std::string> const rows = TestSupport::TestDatabase::rows(
            userDatabase(), "SELECT " + columns + " FROM LevelInfo WHERE Name = 'LEVEL_OOZE_GARDEN'");
        return rows.empty() ? std::string("no row") : rows[0];
    }
};

TEST_F(BonusPackHeadlessTest, TheFirstPacksRowOfFindsUnlocksOozeGardenAndItsButtonStartsIt)
{
    std::string const first = mDir.write("first.txt", E2E::passTutorialScript());
    TestSupport::ProgramRun const tutorial = runGame({"--script=" + first, "--quit-frame=400"});
    ASSERT_EQ(0, tutorial.exitStatus) << tutorial.output;
    ASSERT_EQ("0", ooze("Unlocked")) << "the bonus level opens by its finds";
    // What the first pack's levels write when their finds are dug out.
    ASSERT_TRUE(TestSupport::TestDatabase::make(
        userDatabase(), {"UPDATE CollectibleInfo SET Unlocked = 1 WHERE BaseName IN ('pebble', 'shell', 'lantern')"}));

    std::string const script = mDir.write(
        "input.txt", E2E::waitFor("[Screen_MainMenu] enter") + E2E::tap(70, 640, 400) +
                         E2E::waitFor("[Screen_WorldSelect] enter") + E2E::tap(120, 920, 60) +
                         E2E::waitFor("[Screen_Collectibles] _finishedLoadingWidgets") + E2E::capture(30, "gallery") +
                         E2E::tap(40, 920, 368) + E2E::waitFor("[Screen_Game] loading /Varno/Levels/LP_BONUS/ooze_garden") +
                         E2E::capture(90, "bonus") + "91 quit\n");
    TestSupport::ProgramRun const run =
        runGame({"--script=" + script, "--quit-frame=3000", "--capture-dir=" + mDir.file("frames")});
    ASSERT_FALSE(run.timedOut) << run.output;
    ASSERT_EQ("", E2E::waitRanOut(run)) << run.output;
    ASSERT_EQ(0, run.exitStatus) << run.output;

    EXPECT_EQ("1", ooze("Unlocked"));
    Frame const gallery(shotPath("gallery"));
    ASSERT_TRUE(gallery.loaded());
    // The complete row's button in the green of a bonus level never finished.
    int green = 0;
    for (int y = 310; y < 430; ++y)
        for (int x = 860; x < 980; ++x)
            green += gallery.at(x, y)[1] > gallery.at(x, y)[0] + 40 ? 1 : 0;
    EXPECT_GT(green, 2000);
    EXPECT_TRUE(Frame(shotPath("bonus")).loaded());
}

} // namespace
