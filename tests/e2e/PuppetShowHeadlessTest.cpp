// The puppet shows in the real game, headless: with the first pack's last
// level open, its pause menu's next level plays the pack's payoff show; the
// show's intro button rebuilds the stack with the intro show, which plays
// until two taps skip it to the world select.
#include "HeadlessGame.h"

#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using E2E::Frame;

class PuppetShowHeadlessTest : public E2E::HeadlessGameTest {};

// Pixels of the frame's top half that are neither black nor grey: the show's sky and sun.
int colourful(Frame const& frame)
{
    int found = 0;
    for (int y = 20; y < 340; y += 4) {
        for (int x = 20; x < 1260; x += 4) {
            unsigned char const* p = frame.at(x, y);
            int const high = std::max({int(p[0]), int(p[1]), int(p[2])});
            int const low = std::min({int(p[0]), int(p[1]), int(p[2])});
            found += high - low > 40 ? 1 : 0;
        }
    }
    return found;
}

TEST_F(PuppetShowHeadlessTest, TheIntroShowPlaysFromThePayoffAndTwoTapsSkipIt)
{
    std::string const first = mDir.write("first.txt", E2E::firstPlayScript());
    TestSupport::ProgramRun const once = runGame({"--script=" + first, "--quit-frame=400"});
    ASSERT_FALSE(once.timedOut) << once.output;
    ASSERT_EQ(0, once.exitStatus) << once.output;
    ASSERT_TRUE(TestSupport::TestDatabase::make(
        userDatabase(), {"UPDATE LevelInfo SET Unlocked = 1 WHERE Filename = '/Varno/Levels/LP_ONE/two_spouts'"}));

    // Play, the first pack, its third level; the pause menu's next level.
    std::string lines = E2E::waitFor("[Screen_MainMenu] enter") + E2E::tap(70, 640, 400) +
                        E2E::waitFor("[Screen_WorldSelect] enter") + E2E::tap(118, 640, 380) +
                        E2E::waitFor("[Screen_LevelSelect] enter LP_ONE") + E2E::tap(90, 640, 180) +
                        E2E::waitFor("[Screen_Game] loading /Varno/Levels/LP_ONE/two_spouts");
    lines += "370 key 412 press\n371 key 412 release\n" + E2E::tap(490, 945, 510);
    lines += E2E::waitFor("[Screen_PuppetShow] enter /Varno/Payoffs/payoff_0.puppetshow") +
             E2E::capture(150, "payoff") + E2E::tap(180, 130, 670);
    lines += E2E::waitFor("[Screen_PuppetShow] enter /PuppetShows/intro_01.ps") + E2E::capture(120, "intro") +
             E2E::capture(240, "intro-later") + E2E::tap(250, 640, 360) + E2E::tap(270, 640, 360);
    lines += E2E::waitFor("[Screen_PuppetShow] skipped") + E2E::waitFor("[Screen_WorldSelect] enter") +
             "60 quit\n";
    std::string const script = mDir.write("input.txt", lines);
    TestSupport::ProgramRun const run =
        runGame({"--script=" + script, "--quit-frame=6000", "--capture-dir=" + mDir.file("frames")});
    ASSERT_FALSE(run.timedOut) << run.output;
    ASSERT_EQ(0, run.exitStatus) << run.output;
    ASSERT_EQ("", E2E::waitRanOut(run)) << run.output;
    // The intro did not end by itself: the taps skipped it.
    EXPECT_EQ(0u, E2E::occurrences(run.output, "[Screen_PuppetShow] finished"));

    for (char const* shot : {"payoff", "intro", "intro-later"}) {
        SCOPED_TRACE(shot);
        Frame const frame(shotPath(shot));
        ASSERT_TRUE(frame.loaded());
        EXPECT_GT(colourful(frame), 5000) << "the show's dusk sky";
    }
}

} // namespace
