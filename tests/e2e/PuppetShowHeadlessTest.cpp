// The puppet shows in the real game, headless: with the first pack's last
// level open, its pause menu's next level plays the pack's payoff show; the
// show's intro button rebuilds the stack with the intro show, which plays
// until two taps skip it to the world select.
#include "HeadlessGame.h"

#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using E2E::Frame;

class PuppetShowHeadlessTest : public E2E::HeadlessGameTest {};

// The gnome's red hat: how many pixels show it, and their mean x.
struct Hat {
    int pixels = 0;
    int meanX = -1;
};

Hat redHat(Frame const& frame)
{
    Hat hat;
    long sumX = 0;
    for (int y = 0; y < 720; y += 2) {
        for (int x = 0; x < 1280; x += 2) {
            unsigned char const* p = frame.at(x, y);
            if (p[0] > 170 && p[1] < 70 && p[2] < 70) {
                ++hat.pixels;
                sumX += x;
            }
        }
    }
    if (hat.pixels > 0)
        hat.meanX = int(sumX / hat.pixels);
    return hat;
}

TEST_F(PuppetShowHeadlessTest, TheIntroShowPlaysFromThePayoffAndTwoTapsSkipIt)
{
    ASSERT_NO_FATAL_FAILURE(passTutorial());
    ASSERT_TRUE(TestSupport::TestDatabase::make(
        userDatabase(), {"UPDATE LevelInfo SET Unlocked = 1 WHERE Filename = '/Varno/Levels/LP_ONE/two_spouts'"}));

    // Play, the first pack, its third level; the pause menu's next level.
    std::string lines = E2E::waitFor("[Screen_MainMenu] enter") + E2E::tap(70, 640, 400) +
                        E2E::waitFor("[Screen_WorldSelect] enter") + E2E::tap(118, E2E::packTileX(0), E2E::kPackTileY) +
                        E2E::waitFor("[Screen_LevelSelect] enter LP_ONE") + E2E::tap(90, 640, 180) +
                        E2E::waitFor("[Screen_Game] loading /Varno/Levels/LP_ONE/two_spouts");
    lines += "370 key 412 press\n371 key 412 release\n" + E2E::tap(490, 945, 510);
    // The payoff pictured once the gnome has hopped in (four seconds from its
    // cue), then its corner button plays the intro before the show ends.
    lines += E2E::waitFor("[Screen_PuppetShow] enter /Varno/Payoffs/payoff_0.puppetshow") +
             E2E::waitFor("[PuppetShow] cue gnome come") + E2E::capture(110, "payoff") + E2E::tap(120, 130, 50);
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

    // The gnome stands in every show picture, and walks on between the intro's two.
    std::vector<Hat> hats;
    for (char const* shot : {"payoff", "intro", "intro-later"}) {
        SCOPED_TRACE(shot);
        Frame const frame(shotPath(shot));
        ASSERT_TRUE(frame.loaded());
        hats.push_back(redHat(frame));
        EXPECT_GT(hats.back().pixels, 150);
    }
    EXPECT_NE(hats[1].meanX, hats[2].meanX);
    // On the payoff's square the gnome stands wholly in the picture, not at its edge.
    EXPECT_LT(hats[0].meanX, 1280 - 150);
}

} // namespace
