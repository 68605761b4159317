// The third pack end to end: the real game headless on a save where the pack
// is open, from the main menu through the world select (its tile is the
// fourth, so the strip is swiped first) into the pack's level select and its
// first level; the cuts through the cork's well's plug and, once the floating
// cork has slid the lid over the drain, through the chute's wall win it, the
// results come, and the save holds three stars.
// From the pack's last level the pause menu's next level plays its payoff.
#include "PackLevelFixture.h"

#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

char const* const kLevel = "/Varno/Levels/LP_THREE/cork";

class SluiceWorksHeadlessTest : public E2E::PackLevelFixture {
protected:
    void SetUp() override
    {
        E2E::PackLevelFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(openPack("LP_THREE"));
    }

    // Menu, the fourth tile (the rightmost of the four on the screen), then the level's button.
    static std::string intoTheLevel(int index, std::string const& file)
    {
        return E2E::PackLevelFixture::intoTheLevel(3, "LP_THREE", index, file);
    }

    // Six pixels a cell: through the well's plug (row 36), then through the
    // reservoir's right wall into the chute (row 32).
    static std::string cutTheWay(unsigned frame)
    {
        return E2E::stroke(frame, 255, 219, 267, 219) + E2E::stroke(frame + 100, 333, 195, 369, 195);
    }
};

TEST_F(SluiceWorksHeadlessTest, TheCorkLevelIsWonWithThreeStarsFromThePacksTile)
{
    std::string const script = mDir.write(
        "input.txt", intoTheLevel(0, kLevel) + E2E::capture(kLevelReady - 5, "start") + cutTheWay(kLevelReady) +
                         E2E::waitFor("_publishLevelResultsToFacebook()", 3000) + E2E::capture(100, "results") +
                         "110 quit\n");
    TestSupport::ProgramRun const run =
        runGame({"--script=" + script, "--quit-frame=9000", "--capture-dir=" + mDir.file("frames")});
    ASSERT_FALSE(run.timedOut) << run.output;
    ASSERT_EQ(0, run.exitStatus) << run.output;
    ASSERT_EQ("", E2E::waitRanOut(run)) << run.output;
    EXPECT_TRUE(E2E::Frame(shotPath("start")).loaded());
    EXPECT_TRUE(E2E::Frame(shotPath("results")).loaded());
    EXPECT_EQ("1|3", levelRow(kLevel, "TimesFinished, Stars"));
}

TEST_F(SluiceWorksHeadlessTest, ThePacksLastLevelLeadsToItsPayoffShow)
{
    // The last of the pack's rows, whichever level that is.
    std::vector<std::string> const last = TestSupport::TestDatabase::rows(
        userDatabase(), "SELECT (SELECT COUNT(*) FROM LevelInfo WHERE PackName = 'LP_THREE') - 1, Filename FROM LevelInfo "
                        "WHERE PackName = 'LP_THREE' ORDER BY ID DESC LIMIT 1");
    ASSERT_EQ(1u, last.size());
    size_t const bar = last[0].find('|');
    ASSERT_NE(std::string::npos, bar);
    int const index = std::stoi(last[0].substr(0, bar));
    std::string const file = last[0].substr(bar + 1);
    ASSERT_TRUE(TestSupport::TestDatabase::make(userDatabase(),
                                                {"UPDATE LevelInfo SET Unlocked = 1 WHERE PackName = 'LP_THREE'"}));
    // The back key pauses; the pause menu's next level.
    std::string const script = mDir.write(
        "input.txt", intoTheLevel(index, file) + "370 key 412 press\n371 key 412 release\n" + E2E::tap(490, 945, 510) +
                         E2E::waitFor("[Screen_PuppetShow] enter /Varno/Payoffs/payoff_2.puppetshow") +
                         E2E::capture(150, "payoff") + E2E::capture(300, "payoff-later") +
                         E2E::waitFor("[Screen_WorldSelect] enter", 600) +
                         "30 quit\n");
    TestSupport::ProgramRun const run =
        runGame({"--script=" + script, "--quit-frame=9000", "--capture-dir=" + mDir.file("frames")});
    ASSERT_FALSE(run.timedOut) << run.output;
    ASSERT_EQ(0, run.exitStatus) << run.output;
    ASSERT_EQ("", E2E::waitRanOut(run)) << run.output;
    EXPECT_TRUE(E2E::Frame(shotPath("payoff")).loaded());
    EXPECT_TRUE(E2E::Frame(shotPath("payoff-later")).loaded());
    // It played to its end, and then the world select came.
    EXPECT_EQ(1u, E2E::occurrences(run.output, "[Screen_PuppetShow] finished"));
}

} // namespace
