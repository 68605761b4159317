// The bonus pack end to end: its world-select tile only jiggles, so the real
// game headless goes the way the gallery gives: on a save where the first
// pack's three finds were dug out, the world select's finds button, the
// gallery, whose complete first row unlocks the bonus level and shows its
// chapter's number, and that row's button, which starts ooze_garden; its
// three cuts win it with the three poison seeds, and Next leads on to the
// world select, which answers a press.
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

TEST_F(BonusPackHeadlessTest, TheFirstPacksRowOfFindsOpensOozeGardenWhichIsWonWithThreeStarsThenNextLeadsOn)
{
    ASSERT_NO_FATAL_FAILURE(passTutorial());
    ASSERT_EQ("0", ooze("Unlocked")) << "the bonus level opens by its finds";
    // What the first pack's levels write when their finds are dug out.
    ASSERT_TRUE(TestSupport::TestDatabase::make(
        userDatabase(), {"UPDATE CollectibleInfo SET Unlocked = 1 WHERE BaseName IN ('pebble', 'shell', 'lantern')"}));

    std::string const script = mDir.write(
        "input.txt", E2E::waitFor("[Screen_MainMenu] enter") + E2E::tap(70, 640, 400) +
                         E2E::waitFor("[Screen_WorldSelect] enter") + E2E::tap(120, 920, 60) +
                         E2E::waitFor("[Screen_Collectibles] _finishedLoadingWidgets") + E2E::capture(30, "gallery") +
                         E2E::tap(40, 920, 368) + E2E::waitFor("[Screen_Game] loading /Varno/Levels/LP_BONUS/ooze_garden") +
                         E2E::capture(90, "bonus") +
                         // Six pixels a cell, the level filling the screen: the pocket's wall
                         // (row 26), the lid of the bed under the chute (column 64), then the
                         // plug in the pond's floor (column 65).
                         E2E::stroke(100, 198, 156, 252, 156) + E2E::stroke(115, 384, 474, 378, 540) +
                         E2E::stroke(130, 390, 186, 390, 228) + E2E::waitFor("_publishLevelResultsToFacebook()") +
                         E2E::capture(150, "results") + E2E::tap(300, 1170, 566) +
                         E2E::waitFor("[Screen_WorldSelect] enter", 600) + E2E::capture(60, "after") +
                         E2E::tap(110, E2E::packTileX(0), E2E::kPackTileY) +
                         E2E::waitFor("[Screen_LevelSelect] enter LP_ONE", 300) + "1 quit\n");
    TestSupport::ProgramRun const run =
        runGame({"--script=" + script, "--quit-frame=3000", "--capture-dir=" + mDir.file("frames")});
    ASSERT_FALSE(run.timedOut) << run.output;
    ASSERT_EQ("", E2E::waitRanOut(run)) << run.output;
    ASSERT_EQ(0, run.exitStatus) << run.output;

    EXPECT_EQ("3|1|1", ooze("Stars, TimesFinished, Unlocked"));
    Frame const gallery(shotPath("gallery"));
    ASSERT_TRUE(gallery.loaded());
    // The complete row's button in the green of a bonus level never finished.
    int green = 0;
    for (int y = 310; y < 430; ++y)
        for (int x = 860; x < 980; ++x)
            green += gallery.at(x, y)[1] > gallery.at(x, y)[0] + 40 ? 1 : 0;
    EXPECT_GT(green, 2000);
    for (char const* shot : {"bonus", "results", "after"})
        EXPECT_TRUE(Frame(shotPath(shot)).loaded()) << shot;
    // Next left the level for the world select, drawn and answering a press on a tile.
    EXPECT_TRUE(Frame(shotPath("after")).is(E2E::packTileX(0) - 110, 268, 60, 140, 200));
    EXPECT_EQ(1u, E2E::occurrences(run.output, "[Screen_Game] loading /Varno/Levels/LP_BONUS/ooze_garden"));
}

} // namespace
