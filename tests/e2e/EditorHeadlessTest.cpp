// The level editor in the real game, headless with the developer entries:
// main menu, debug menu, "Edit", the first pack's folder and first_drops;
// a star seed picked, the tool panel's next page, test play and the in-game
// screen's back key, which brings the editor back with nothing selected; and
// a spout added from the object palette, saved into the user store and
// test-played.
#include "HeadlessGame.h"

#include "support/FileText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

namespace {

using E2E::Frame;

class EditorHeadlessTest : public E2E::HeadlessGameTest {
protected:
    // Runs the game with the developer entries on the script, which must
    // play through and quit by itself; the run's output, for more checks.
    std::string play(std::string const& script)
    {
        std::string const input = mDir.write("input.txt", script);
        TestSupport::ProgramRun const run = runGame({"--developer", "--log-level=notice", "--script=" + input,
                                                     "--quit-frame=3000", "--capture-dir=" + mDir.file("frames")});
        EXPECT_FALSE(run.timedOut) << run.output;
        EXPECT_EQ(0, run.exitStatus) << run.output;
        EXPECT_EQ("", E2E::waitRanOut(run)) << run.output;
        return run.output;
    }
};

// The browser's rows, 54 pixels apart, stand centred on y 368: the row of the
// second of the shipped level folders (LP_ONE, after LP_BONUS), whatever the
// count of folders and of levels beside them (the secret level).
int secondFolderRowY()
{
    int rows = 0;
    for (auto const& entry : std::filesystem::directory_iterator(std::string(VARNO_CONTENT_DIR) + "/Varno/Levels"))
        rows += entry.is_directory() || entry.path().extension() == ".xml" ? 1 : 0;
    return 368 + (3 - rows) * 27;
}

// The developer button top left, the debug menu's "Edit", the folder LP_ONE
// (the second of the browser's rows: the packs, then the secret level) and
// its second level, first_drops.
std::string openFirstDropsInTheEditor()
{
    std::string script = E2E::waitFor("[Screen_MainMenu] enter") + E2E::tap(70, 220, 40);
    script += E2E::waitFor("[Screen_DebugMenu] enter") + E2E::tap(70, 1200, 670);
    script += E2E::waitFor("[Screen_EditorLevelSelect] enter") + E2E::tap(40, 648, secondFolderRowY());
    script += E2E::waitFor("[Screen_EditorLevelSelect] enter") + E2E::tap(40, 640, 368);
    return script + E2E::waitFor("[Screen_Editor] enter");
}

// One quick upward flick on the palette's canvas, at frame f: the view drifts
// down one screen (36 units) and has settled 150 frames later.
std::string flickUp(unsigned f)
{
    return std::to_string(f) + " press 640 600\n" + std::to_string(f + 1) + " move 640 564\n" +
           std::to_string(f + 2) + " release 640 564\n";
}

// The selection's outline, pure green, in a box of the frame.
int outlinePixels(Frame const& frame, int left, int top, int right, int bottom)
{
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            count += frame.is(x, y, 0, 255, 0) ? 1 : 0;
    return count;
}

// From the editor's test play: the level playing, then the in-game screen's
// back key and the editor on top again, then quit.
std::string testPlayAndBack()
{
    return E2E::waitFor("[Screen_Game] loading /Varno/Levels/LP_ONE/first_drops.png") + E2E::capture(60, "playing") +
           "70 key 412 press\n71 key 412 release\n" + E2E::waitFor("[Screen_Editor] on top again") +
           E2E::capture(20, "back") + "21 quit\n";
}

size_t objectCount(std::string const& levelFile)
{
    return E2E::occurrences(levelFile, "<Object name=");
}

TEST_F(EditorHeadlessTest, AnObjectPickedThePanelPagedAndTestPlayedComesBackUnselected)
{
    std::string script = openFirstDropsInTheEditor();
    // The star seed on the goal chamber's floor, then the next page, then test play.
    script += E2E::capture(80, "opened") + E2E::tap(90, 736, 460) +
              E2E::capture(100, "picked") + E2E::tap(110, 1170, 680) + E2E::capture(125, "paged") +
              E2E::tap(130, 290, 40) + testPlayAndBack();
    std::string const output = play(script);
    EXPECT_EQ(1u, E2E::occurrences(output, "[Screen_Editor] enter")) << output;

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

TEST_F(EditorHeadlessTest, ASpoutAddedFromThePaletteIsSavedIntoTheUserStoreAndTestPlayed)
{
    // "Add object" opens the palette; two flicks bring its third screen, whose
    // lower row shows the spout second (the previews before it, the drawn
    // large converter among them, are as large as their objects); the pick
    // closes the palette and selects the new spout at the view's centre. Then
    // "Save", then test play and back.
    std::string script = openFirstDropsInTheEditor() + E2E::tap(90, 1155, 120);
    script += E2E::waitFor("[Screen_EditorObjectSelect] enter") + flickUp(20) + flickUp(170) +
              E2E::capture(320, "palette") + E2E::tap(330, 600, 520);
    script += E2E::waitFor("[Screen_Editor] on top again") + E2E::capture(20, "added") + E2E::tap(30, 1155, 480) +
              E2E::tap(60, 295, 40) + testPlayAndBack();
    std::string const output = play(script);
    EXPECT_EQ(1u, E2E::occurrences(output, "[Screen_EditorObjectSelect] enter")) << output;

    // The saved level is the shipped one with one spout more, made from the
    // spout's definition at the centre of the view.
    std::string const shipped =
        TestSupport::readWholeFile(std::string(VARNO_CONTENT_DIR) + "/Varno/Levels/LP_ONE/first_drops.xml");
    std::string const savedPath = mDir.file(".ovapp_user_data/something/Varno/Levels/first_drops.xml");
    ASSERT_TRUE(std::filesystem::exists(savedPath));
    std::string const saved = TestSupport::readWholeFile(savedPath);
    EXPECT_EQ(objectCount(shipped) + 1, objectCount(saved));
    std::regex const newSpout("<Object name=\"Spout[0-9]+\">\\s*<AbsoluteLocation value=\"0\\.000000 0\\.000000\"/>"
                              "\\s*<Properties>(\\s*<Property name=\"[A-Za-z]+\" value=\"[^\"]*\"/>)*?"
                              "\\s*<Property name=\"Filename\" value=\"/Varno/Objects/spout\\.hs\"/>"
                              "(\\s*<Property name=\"[A-Za-z]+\" value=\"[^\"]*\"/>)*?"
                              "\\s*<Property name=\"Type\" value=\"spout\"/>");
    EXPECT_TRUE(std::regex_search(saved, newSpout)) << saved;
    // Test play ran the same model.
    std::string const metaTemp = TestSupport::readWholeFile(mDir.file(".ovapp_user_data/something/metaTemp.xml"));
    EXPECT_EQ(objectCount(saved), objectCount(metaTemp));
    EXPECT_TRUE(std::regex_search(metaTemp, newSpout));

    Frame const palette(shotPath("palette"));
    Frame const added(shotPath("added"));
    Frame const playing(shotPath("playing"));
    Frame const back(shotPath("back"));
    ASSERT_TRUE(palette.loaded() && added.loaded() && playing.loaded() && back.loaded());
    // The palette shows its back button and none of the editor's.
    EXPECT_TRUE(palette.greenButton(130, 670));
    EXPECT_FALSE(palette.greenButton(1155, 120));
    // The new spout stands selected at the centre; after test play and back
    // the editor is there again with nothing selected.
    EXPECT_GT(outlinePixels(added, 600, 320, 680, 400), 20);
    EXPECT_TRUE(added.greenButton(1155, 480));
    EXPECT_FALSE(playing.greenButton(1155, 480));
    EXPECT_TRUE(back.greenButton(1155, 480));
    EXPECT_EQ(0, outlinePixels(back, 600, 320, 680, 400));
}

} // namespace
