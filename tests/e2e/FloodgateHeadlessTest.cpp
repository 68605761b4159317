// The floodgate level in the real game, headless: with the second pack and
// the level open in the save database, from the main menu through the world
// select and the pack's level select into the level, one cut through the
// reservoir's floor above the switch, the switch's lamp turning green and the
// gate rising up its slot, then the win's results and the row kept as won.
#include "HeadlessGame.h"

#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using E2E::Frame;

class FloodgateHeadlessTest : public E2E::HeadlessGameTest {
protected:
    // The level fills the screen, 6 pixels a cell; the cut goes down column
    // 62 from row 29 to row 37, through the reservoir's dirt floor above the switch.
    static unsigned const kDig = 100;

    // A fresh folder's first Play shows the tutorial; this run passes it.
    void passFirstPlay()
    {
        ASSERT_NO_FATAL_FAILURE(passTutorial());
    }

    std::string level(std::string const& columns)
    {
        std::vector<std::string> const rows = TestSupport::TestDatabase::rows(
            userDatabase(), "SELECT " + columns + " FROM LevelInfo WHERE Filename = '/Varno/Levels/LP_TWO/floodgate'");
        return rows.empty() ? std::string("no row") : rows[0];
    }

    // Pixels in the box from (left, top) up to (right, bottom) that pass the test.
    template <class Test>
    static int count(Frame const& frame, int left, int top, int right, int bottom, Test test)
    {
        int found = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                found += test(frame.at(x, y)) ? 1 : 0;
        return found;
    }
    // The switch's lamp, on the upper half of its plate: red while off, green once thrown.
    static int greenLamp(Frame const& frame)
    {
        return count(frame, 362, 312, 390, 338,
                     [](unsigned char const* p) { return p[1] > p[0] + 80 && p[1] > p[2] + 60; });
    }
    static int redLamp(Frame const& frame)
    {
        return count(frame, 362, 312, 390, 338,
                     [](unsigned char const* p) { return p[0] > p[1] + 50 && p[0] > p[2] + 50; });
    }
    // The gate's wooden face in the tunnel (row 83), and up its slot (row 73).
    static bool wood(unsigned char const* p) { return p[0] > p[1] + 30 && p[1] > p[2] + 20; }
    static int gateShut(Frame const& frame) { return count(frame, 803, 491, 823, 511, wood); }
    static int gateRaised(Frame const& frame) { return count(frame, 803, 431, 823, 451, wood); }
};

TEST_F(FloodgateHeadlessTest, TheCutOntoTheSwitchLiftsTheGateAndTheLevelIsWon)
{
    passFirstPlay();
    ASSERT_TRUE(TestSupport::TestDatabase::make(
        userDatabase(), {"UPDATE LevelPackInfo SET Unlocked = 1 WHERE PackName = 'LP_TWO'",
                         "UPDATE LevelInfo SET Unlocked = 1 WHERE Filename = '/Varno/Levels/LP_TWO/floodgate'"}));
    ASSERT_EQ("0|0|0", level("Stars, TimesFinished, BestScore"));

    // Play, the second pack's tile, its level "2", then the cut.
    std::string lines = E2E::waitFor("[Screen_MainMenu] enter") + E2E::tap(70, 640, 400) +
                        E2E::waitFor("[Screen_WorldSelect] enter") + E2E::tap(118, E2E::packTileX(1), E2E::kPackTileY) +
                        E2E::waitFor("[Screen_LevelSelect] enter LP_TWO") + E2E::tap(90, 520, 180) +
                        E2E::waitFor("[Screen_Game] loading /Varno/Levels/LP_TWO/floodgate") +
                        E2E::capture(kDig - 10, "start");
    lines += std::to_string(kDig) + " press 375 177\n";
    for (int step = 1; step <= 8; ++step)
        lines += std::to_string(kDig + unsigned(step)) + " move 375 " + std::to_string(177 + 6 * step) + "\n";
    lines += std::to_string(kDig + 9) + " release 375 225\n";
    std::vector<std::string> shots;
    for (unsigned f = kDig + 10; f <= kDig + 200; f += 5) {
        shots.push_back("after-" + std::to_string(f - kDig));
        lines += E2E::capture(f, shots.back());
    }
    // The board counts up after any voice line the win plays, so it is looked
    // at over a while.
    lines += E2E::waitFor("_publishLevelResultsToFacebook()");
    std::vector<std::string> boards;
    for (unsigned f = 60; f <= 900; f += 30) {
        boards.push_back("results-" + std::to_string(f));
        lines += E2E::capture(f, boards.back());
    }
    lines += "901 quit\n";
    std::string const script = mDir.write("input.txt", lines);
    TestSupport::ProgramRun const run =
        runGame({"--script=" + script, "--quit-frame=5000", "--capture-dir=" + mDir.file("frames")});
    ASSERT_FALSE(run.timedOut) << run.output;
    ASSERT_EQ(0, run.exitStatus) << run.output;
    ASSERT_EQ("", E2E::waitRanOut(run)) << run.output;

    // Before the cut: the lamp red and the gate across the tunnel.
    Frame const start(shotPath("start"));
    ASSERT_TRUE(start.loaded());
    EXPECT_GT(redLamp(start), 20);
    EXPECT_EQ(0, greenLamp(start));
    EXPECT_GT(gateShut(start), 150);
    EXPECT_EQ(0, gateRaised(start));

    // After it, the lamp turns green and the gate stands high in its slot,
    // in that order.
    std::string thrown;
    std::string raised;
    for (std::string const& shot : shots) {
        Frame const frame(shotPath(shot));
        ASSERT_TRUE(frame.loaded()) << shot;
        if (thrown.empty() && greenLamp(frame) > 20)
            thrown = shot;
        if (!thrown.empty() && raised.empty() && gateRaised(frame) > 150 && gateShut(frame) == 0)
            raised = shot;
    }
    EXPECT_NE("", thrown) << "the lamp never turned green";
    EXPECT_NE("", raised) << "the gate never rose";

    // The results' board shows the two stars of the seeds on the water's
    // way, the pit's and the fall's; the pocket's needs a cut of its own.
    // The results' board shows the two stars of the seeds on the water's
    // way, the pit's and the fall's; the pocket's needs a cut of its own.
    auto gold = [](unsigned char const* p) { return p[0] > 200 && p[1] > 160 && p[2] < 90; };
    int mostGold = 0;
    for (std::string const& board : boards) {
        Frame const frame(shotPath(board));
        ASSERT_TRUE(frame.loaded()) << board;
        mostGold = std::max(mostGold, count(frame, 480, 140, 1160, 250, gold));
    }
    EXPECT_GT(mostGold, 3000) << "two stars of gold";
    // The save database keeps the win: finished once, its stars and a score.
    int stars = 0, finished = 0, best = 0;
    ASSERT_EQ(3, std::sscanf(level("Stars, TimesFinished, BestScore").c_str(), "%d|%d|%d", &stars, &finished, &best))
        << level("Stars, TimesFinished, BestScore");
    EXPECT_EQ(1, finished);
    EXPECT_EQ(2, stars);
    EXPECT_GT(best, 0);
}

} // namespace
