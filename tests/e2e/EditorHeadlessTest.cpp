// The level editor in the real game, headless with the developer entries:
// main menu, debug menu, "Edit", the first pack's folder and first_drops;
// a star seed picked, the tool panel's next page, test play and the in-game
// screen's back key, which brings the editor back with nothing selected.
#include "HeadlessGame.h"

#include "support/FileText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using E2E::Frame;

class EditorHeadlessTest : public E2E::HeadlessGameTest {};

TEST_F(EditorHeadlessTest, AnObjectPickedThePanelPagedAndTestPlayedComesBackUnselected)
{
    // The developer button top left, the debug menu's "Edit", the folder LP_ONE
    // (the browser's second row) and its second level, first_drops.
    std::string script = E2E::waitFor("[Screen_MainMenu] enter") + E2E::tap(70, 220, 40);
    script += E2E::waitFor("[Screen_DebugMenu] enter") + E2E::tap(70, 1200, 670);
    script += E2E::waitFor("[Screen_EditorLevelSelect] enter") + E2E::tap(40, 648, 368);
    script += E2E::waitFor("[Screen_EditorLevelSelect] enter") + E2E::tap(40, 640, 368);
    // The star seed on the goal chamber's floor, then the next page, then test play.
    script += E2E::waitFor("[Screen_Editor] enter") + E2E::capture(80, "opened") + E2E::tap(90, 736, 460) +
              E2E::capture(100, "picked") + E2E::tap(110, 1170, 680) + E2E::capture(125, "paged") +
              E2E::tap(130, 290, 40);
    script += E2E::waitFor("[Screen_Game] loading /Varno/Levels/LP_ONE/first_drops.png") + E2E::capture(60, "playing") +
              "70 key 412 press\n71 key 412 release\n";
    script += E2E::waitFor("[Screen_Editor] on top again") + E2E::capture(20, "back") + "21 quit\n";

    std::string const input = mDir.write("input.txt", script);
    TestSupport::ProgramRun const run = runGame({"--developer", "--log-level=notice", "--script=" + input,
                                                 "--quit-frame=3000", "--capture-dir=" + mDir.file("frames")});
    ASSERT_FALSE(run.timedOut) << run.output;
    ASSERT_EQ(0, run.exitStatus) << run.output;
    ASSERT_EQ("", E2E::waitRanOut(run)) << run.output;
    EXPECT_EQ(1u, E2E::occurrences(run.output, "[Screen_Editor] enter")) << run.output;

    // Test play wrote the level as the editor held it into the user store.
    std::string const metaTemp = mDir.file(".ovapp_user_data/something/metaTemp.xml");
    ASSERT_TRUE(std::filesystem::exists(metaTemp));
    EXPECT_NE(std::string::npos, TestSupport::readWholeFile(metaTemp).find("name=\"star_floor\""));

    Frame const opened(shotPath("opened"));
    Frame const picked(shotPath("picked"));
    Frame const paged(shotPath("paged"));
    Frame const playing(shotPath("playing"));
    Frame const back(shotPath("back"));
    ASSERT_TRUE(opened.loaded() && picked.loaded() && paged.loaded() && playing.loaded() && back.loaded());
    // Back, test play and the first page's "Add object" are lit; "Delete"
    // lights once the star is picked.
    EXPECT_TRUE(opened.greenButton(40, 40));
    EXPECT_TRUE(opened.greenButton(215, 40));
    EXPECT_TRUE(opened.greenButton(1078, 120));
    EXPECT_FALSE(opened.greenButton(1078, 210));
    EXPECT_TRUE(picked.greenButton(1078, 210));
    // The second page: "Link" needs two objects, "Copy + paste" one; the
    // snap caption stands where "To front" stood.
    EXPECT_FALSE(paged.greenButton(1078, 120));
    EXPECT_TRUE(paged.greenButton(1078, 210));
    EXPECT_FALSE(paged.greenButton(1078, 300));
    // The in-game screen shows no editor buttons.
    EXPECT_FALSE(playing.greenButton(40, 40));
    EXPECT_FALSE(playing.greenButton(1078, 210));
    // Back in the editor on the same page, nothing selected: "Copy + paste" is off.
    EXPECT_TRUE(back.greenButton(40, 40));
    EXPECT_FALSE(back.greenButton(1078, 120));
    EXPECT_FALSE(back.greenButton(1078, 210));
}

} // namespace
