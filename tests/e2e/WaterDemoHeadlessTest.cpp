// The water demo's download in the real game, headless with the developer
// entries and the sample store: main menu, debug menu, "Water", Download, the
// hand-over page and the restart at the main menu, with the pack installed
// and its level in the save.
#include "HeadlessGame.h"

#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using E2E::Frame;

class WaterDemoHeadlessTest : public E2E::HeadlessGameTest {};

bool white(Frame const& frame, int x, int y) { return frame.is(x, y, 255, 255, 255); }

TEST_F(WaterDemoHeadlessTest, TheDownloadInstallsThePackAndTheGameRestartsWithItsLevel)
{
    // The developer button top left, the debug menu's "Water", then Download.
    std::string script = E2E::waitFor("[Screen_MainMenu] enter") + E2E::tap(70, 220, 40);
    script += E2E::waitFor("[Screen_DebugMenu] enter") + E2E::tap(70, 1067, 670);
    script += E2E::waitFor("[Screen_WaterDemo] enter") + E2E::capture(30, "offer") + E2E::tap(40, 900, 560);
    script += E2E::waitFor("ContentPack: the pack Water-Demo-Content is installed") + E2E::capture(1, "handover");
    script += E2E::waitFor("[Screen_MainMenu] enter") + E2E::capture(70, "restarted") + "71 quit\n";

    std::string const input = mDir.write("input.txt", script);
    TestSupport::ProgramRun const run =
        runGame({"--developer", sampleStoreOption(), "--log-level=notice", "--script=" + input, "--quit-frame=3000",
                 "--capture-dir=" + mDir.file("frames")});
    ASSERT_FALSE(run.timedOut) << run.output;
    ASSERT_EQ(0, run.exitStatus) << run.output;
    ASSERT_EQ("", E2E::waitRanOut(run)) << run.output;
    EXPECT_EQ(0u, E2E::occurrences(run.output, "StoreBridge:")) << run.output;
    EXPECT_EQ(1u, E2E::occurrences(run.output, "characters unloaded")) << run.output;

    // The pack lies in the user store and its script put its level, open, into the bonus pack.
    EXPECT_TRUE(fs::exists(mDir.file(".ovapp_user_data/something/Packs/Water-Demo-Content/water_demo.png")));
    EXPECT_FALSE(fs::exists(mDir.file(".ovapp_user_data/something/Downloads/Water-Demo-Content")));
    EXPECT_EQ((std::vector<std::string>{"LP_BONUS|1"}),
              TestSupport::TestDatabase::rows(userDatabase(), "SELECT PackName, Unlocked FROM LevelInfo "
                                                              "WHERE Filename = '/Packs/Water-Demo-Content/water_demo'"));

    Frame const offer(shotPath("offer"));
    Frame const handover(shotPath("handover"));
    Frame const restarted(shotPath("restarted"));
    ASSERT_TRUE(offer.loaded() && handover.loaded() && restarted.loaded());
    // The offer's Download button; the hand-over page's striped backdrop with
    // its white caption in the middle and no button; the main menu's Play.
    EXPECT_TRUE(offer.greenButton(850, 545));
    EXPECT_FALSE(handover.greenButton(850, 545));
    int caption = 0;
    for (int x = 520; x < 760; ++x)
        caption += white(handover, x, 360) ? 1 : 0;
    EXPECT_GT(caption, 20);
    EXPECT_TRUE(restarted.greenButton(680, 385));
}

} // namespace
