// The second pack's balloon level end to end: the real game headless on a
// save where the pack and the level are open, from the main menu through the
// world select and the pack's level select into the level; two cuts fill and
// free the balloon, it rises into the vacuum, the results come, and the save
// database holds the level as finished.
#include "PackLevelFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using E2E::Frame;

// The dirt fill's browns: red well over blue.
bool dirt(Frame const& frame, int x, int y)
{
    unsigned char const* p = frame.at(x, y);
    return p[0] > p[2] + 40 && p[1] > p[2] + 15;
}

char const* const kLevel = "/Varno/Levels/LP_TWO/float_up";

class FloatUpHeadlessTest : public E2E::PackLevelFixture {
protected:
    void SetUp() override
    {
        E2E::PackLevelFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(
            openPack("LP_TWO", {std::string("UPDATE LevelInfo SET Unlocked = 1 WHERE Filename = '") + kLevel + "'"}));
    }

    // Menu, the second pack's tile, the level's button.
    std::string intoTheLevel() const
    {
        return E2E::PackLevelFixture::intoTheLevel(1, "LP_TWO", levelIndex("LP_TWO", kLevel), kLevel);
    }

    // The whole level fills the screen, six pixels a cell: across the cap over
    // the balloon's chamber (row 54), then down through the pool's plug (column 42).
    static std::string cutTheWay(unsigned frame)
    {
        return E2E::stroke(frame, 537, 327, 741, 327) + E2E::stroke(frame + 15, 255, 267, 255, 381);
    }
};

TEST_F(FloatUpHeadlessTest, TwoCutsSendTheBalloonIntoTheVacuumAndTheLevelIsWon)
{
    int played = 0;
    int finished = 0;
    ASSERT_EQ(2, std::sscanf(levelRow(kLevel, "TimesPlayed, TimesFinished").c_str(), "%d|%d", &played, &finished));
    std::string const script = mDir.write(
        "input.txt", intoTheLevel() + E2E::capture(kLevelReady - 5, "start") + cutTheWay(kLevelReady) +
                         E2E::capture(kLevelReady + 40, "cut") +
                         E2E::capture(kLevelReady + 175, "rising") + E2E::waitFor("_publishLevelResultsToFacebook()", 3000) +
                         E2E::capture(100, "results") + "110 quit\n");
    TestSupport::ProgramRun const run =
        runGame({"--script=" + script, "--quit-frame=9000", "--capture-dir=" + mDir.file("frames")});
    ASSERT_FALSE(run.timedOut) << run.output;
    ASSERT_EQ(0, run.exitStatus) << run.output;
    ASSERT_EQ("", E2E::waitRanOut(run)) << run.output;
    Frame const start(shotPath("start"));
    Frame const cut(shotPath("cut"));
    ASSERT_TRUE(start.loaded() && cut.loaded());
    // The cap's dirt across the shaft, then the shaft's dark backdrop where the finger went.
    EXPECT_TRUE(dirt(start, 640, 327));
    EXPECT_FALSE(dirt(cut, 640, 327));
    EXPECT_TRUE(Frame(shotPath("results")).loaded());

    int playedAfter = 0;
    int finishedAfter = 0;
    ASSERT_EQ(2, std::sscanf(levelRow(kLevel, "TimesPlayed, TimesFinished").c_str(), "%d|%d", &playedAfter, &finishedAfter));
    EXPECT_EQ(played + 1, playedAfter);
    EXPECT_EQ(finished + 1, finishedAfter) << "the row reads won";
    EXPECT_EQ("0", levelRow(kLevel, "Stars")) << "a balloon level has no star seeds";
}

} // namespace
