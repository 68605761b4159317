// The level editor as the player meets it: the paged tool panel, test play
// over the unsaved model, save, reload, back to the browser, a pipe picked
// from the palette going on to the shape editor, and the input it hands on.
#include "EditorScreenFixture.h"

#include "engine/core/ScreenCoord.h"
#include "engine/widgets/Widget_Label.h"
#include "engine/widgets/Widget_PushButton.h"
#include "game/screens/editor/Screen_EditorObjectSelect.h"
#include "support/FileText.h"
#include "support/GameMessageLog.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace EditorTests;
using Tavrin::ScreenManager;

namespace {

// Each test opens an editor on a small written level, sends it widget events, touches or direct
// calls, and checks the widgets, the screen stack or the files that result. Screen changes are
// queued, so a test that expects a push, a pop or a replacement calls settle() before it reads
// stackTypes() or top(). A raw editor pointer stays good while that screen is on the stack; after
// a reload the tests fetch the new editor instead of using the old one.
class Screen_EditorScreenTest : public EditorScreenFixture {
protected:
    // Two crates and a spout, the level as a test opens it.
    Screen_Editor* openCrates(std::vector<std::string> const& folders = {})
    {
        // The positions and the count matter to the tests: crateA and crateB are picked by their
        // world coordinates, and the three objects give the 3 in the label "No Selection [3]".
        std::string objects = levelObject("crateA", Vector2(-10.0f, 0.0f), {{"Filename", "/Varno/Objects/crate.hs"}});
        objects += levelObject("crateB", Vector2(10.0f, 0.0f), {{"Filename", "/Varno/Objects/crate.hs"}});
        objects += levelObject("spoutA", Vector2(0.0f, 12.0f), {{"Type", "spout"}, {"Filename", "/Varno/Objects/spout.hs"}});
        return openEditor(writeLevel("crates", objects), folders);
    }

    // World position, so it includes the panel's movement; a local position inside a moving parent
    // would not show the paging.
    static float y(Screen_Editor* editor, int id) { return widget(editor, id)->getWorldPosition().y; }

    // Gives the alpha of the button's normal colour as 0 to 255, or -1 when the widget is not a
    // push button. The cast yields null for a missing widget as well, so a failed lookup shows up
    // as a mismatch with the expected alpha.
    static int alpha(Screen_Editor* editor, int id)
    {
        auto* button = dynamic_cast<Tavrin::Widget_PushButton*>(widget(editor, id));
        return button != nullptr ? int(button->getNormalColor().a) : -1;
    }
};

// Walks one editor through a table of presses and waits. The steps share state: each starts from
// the page, offset and fade the one before it left, so inserting or reordering a row changes what
// the later rows must expect.
TEST_F(Screen_EditorScreenTest, ThePanelMovesAPageIn015SecondsAndFadesThePageButtonAtEitherEnd)
{
    Screen_Editor* editor = openCrates();
    ASSERT_NE(nullptr, editor);
    // The palette button sits on the page shown at the start and the link button on the next one,
    // so the gap between them is one page of travel. The sign is kept: adding this distance to the
    // link button puts it where the palette button was.
    float const distance = y(editor, Screen_Editor::WIDGET_PALETTE) - y(editor, Screen_Editor::WIDGET_LINK);
    EXPECT_EQ(distance, editor->getPageDistance());
    // With a zero distance each position check below would pass without the panel moving at all.
    ASSERT_NE(0.0f, distance);
    float const start10 = y(editor, Screen_Editor::WIDGET_PALETTE);
    float const start20 = y(editor, Screen_Editor::WIDGET_LINK);
    float const start32 = y(editor, Screen_Editor::WIDGET_EDIT_OBJECT);
    // The back button is outside the paged panel; its position is kept to show that paging leaves
    // it alone.
    float const startBack = y(editor, Screen_Editor::WIDGET_BACK);
    ASSERT_EQ(1, editor->getToolPage());

    enum Action { PRESS_NEXT, PRESS_PREVIOUS, WAIT };
    // One row: what is done, then the state expected right after it. The page number changes at
    // the press itself, while the offset and the alphas follow with the updates.
    struct Step {
        Action action;
        float seconds;   // for WAIT
        int page;
        float pages;     // the panel's offset in page distances from where it started
        bool previousShown;
        int previousAlpha; // -1: not looked at
        bool nextShown;
        int nextAlpha;
    };
    // Offsets count from page 1, so page 0 is at -1 and page 3 at 2. A move takes 0.15 seconds:
    // after 0.05 a third is done, and the fading previous button has 255 * 2/3 = 170; after 0.1 it
    // has 85. The third wait brings the sum to 0.16, which must stop at -1 and hide the button.
    // Going forward again, 0.015 is a tenth of a move, hence -0.9 and 25.5, written as 26. Into
    // page 3, 0.1 seconds gives 1 + 2/3 = 5/3.
    std::vector<Step> const steps = {
        {PRESS_PREVIOUS, 0.0f, 0, 0.0f, true, -1, true, -1},
        {WAIT, 0.05f, 0, -1.0f / 3.0f, true, 170, true, -1},
        {WAIT, 0.05f, 0, -2.0f / 3.0f, true, 85, true, -1},
        // A press during a move is ignored.
        {PRESS_PREVIOUS, 0.0f, 0, -2.0f / 3.0f, true, 85, true, -1},
        {PRESS_NEXT, 0.0f, 0, -2.0f / 3.0f, true, 85, true, -1},
        {WAIT, 0.06f, 0, -1.0f, false, 0, true, -1},
        // Nothing lies before page 0.
        {PRESS_PREVIOUS, 0.0f, 0, -1.0f, false, 0, true, -1},
        {WAIT, 0.05f, 0, -1.0f, false, 0, true, -1},
        // Three presses of next from page 0 reach page 3.
        {PRESS_NEXT, 0.0f, 1, -1.0f, false, 0, true, -1},
        {WAIT, 0.015f, 1, -0.9f, true, 26, true, -1},
        {WAIT, 0.2f, 1, 0.0f, true, 255, true, -1},
        {PRESS_NEXT, 0.0f, 2, 0.0f, true, 255, true, -1},
        {WAIT, 0.075f, 2, 0.5f, true, 255, true, -1},
        {WAIT, 0.08f, 2, 1.0f, true, 255, true, -1},
        {PRESS_NEXT, 0.0f, 3, 1.0f, true, 255, true, -1},
        {WAIT, 0.1f, 3, 5.0f / 3.0f, true, 255, true, 85},
        {WAIT, 0.1f, 3, 2.0f, true, 255, false, 0},
        {PRESS_NEXT, 0.0f, 3, 2.0f, true, 255, false, 0},
        {WAIT, 0.05f, 3, 2.0f, true, 255, false, 0},
        // Back one page: next fades in again.
        {PRESS_PREVIOUS, 0.0f, 2, 2.0f, true, 255, false, 0},
        {WAIT, 0.03f, 2, 1.8f, true, 255, true, 51},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        Step const& s = steps[i];
        // The index names the failing row; as rows build on each other, the first one reported is
        // the one to look at.
        SCOPED_TRACE("step " + std::to_string(i));
        if (s.action == PRESS_NEXT)
            event(editor, Screen_Editor::WIDGET_NEXT_PAGE);
        else if (s.action == PRESS_PREVIOUS)
            event(editor, Screen_Editor::WIDGET_PREVIOUS_PAGE);
        else
            editor->update(s.seconds, true);
        // Checked after presses as well as waits, so a press ignored during a move or at an end
        // page must leave the number unchanged.
        EXPECT_EQ(s.page, editor->getToolPage());
        float const offset = s.pages * distance;
        // Three widgets from different places in the panel must shift by the same amount, which
        // shows that the panel moves as a whole. The tolerance covers float rounding over several
        // partial updates.
        EXPECT_NEAR(start10 + offset, y(editor, Screen_Editor::WIDGET_PALETTE), 0.05f);
        EXPECT_NEAR(start20 + offset, y(editor, Screen_Editor::WIDGET_LINK), 0.05f);
        EXPECT_NEAR(start32 + offset, y(editor, Screen_Editor::WIDGET_EDIT_OBJECT), 0.05f);
        // Exact equality is meant here: this button must not move, so there is no rounding to
        // allow for.
        EXPECT_EQ(startBack, y(editor, Screen_Editor::WIDGET_BACK));
        EXPECT_EQ(s.previousShown, widget(editor, Screen_Editor::WIDGET_PREVIOUS_PAGE)->isVisible());
        EXPECT_EQ(s.nextShown, widget(editor, Screen_Editor::WIDGET_NEXT_PAGE)->isVisible());
        // A negative expectation skips the check. The tolerance of 1 allows the fade to round or
        // cut, as with 25.5.
        if (s.previousAlpha >= 0) {
            EXPECT_NEAR(s.previousAlpha, alpha(editor, Screen_Editor::WIDGET_PREVIOUS_PAGE), 1);
        }
        if (s.nextAlpha >= 0) {
            EXPECT_NEAR(s.nextAlpha, alpha(editor, Screen_Editor::WIDGET_NEXT_PAGE), 1);
        }
    }
}

TEST_F(Screen_EditorScreenTest, OnlyTheCurrentPageOfThePanelIsOnScreen)
{
    Screen_Editor* editor = openCrates();
    ASSERT_NE(nullptr, editor);
    // Judges by the widget's position alone, not its extent, against a screen 720 high. A widget
    // placed exactly on an edge counts as off screen.
    auto onScreen = [&](int id) {
        float const at = y(editor, id);
        return at > 0.0f && at < 720.0f;
    };
    struct Page {
        int page;
        std::vector<int> shown;
        std::vector<int> hidden;
    };
    std::vector<Page> const pages = {
        {1, {10, 11, 12, 13, 14, 15}, {20, 21, 22, 23, 24, 30, 31, 32}},
        {2, {20, 21, 22, 23, 24}, {10, 15, 30, 32}},
        {3, {30, 31, 32}, {10, 15, 20, 24}},
    };
    for (Page const& p : pages) {
        SCOPED_TRACE(p.page);
        // The update of 0.2 seconds outlasts a move of 0.15, so the next press is accepted.
        // Without it the press would be ignored, the page would stay and the loop would not end.
        // For page 1 the body is skipped, since the editor starts there.
        while (editor->getToolPage() < p.page) {
            event(editor, Screen_Editor::WIDGET_NEXT_PAGE);
            editor->update(0.2f, true);
        }
        for (int id : p.shown)
            EXPECT_TRUE(onScreen(id)) << id;
        for (int id : p.hidden)
            EXPECT_FALSE(onScreen(id)) << id;
    }
}

TEST_F(Screen_EditorScreenTest, ALayoutBuiltAgainShowsThePageTheSnapAndTheButtonsAsTheyWere)
{
    Screen_Editor* editor = openCrates();
    ASSERT_NE(nullptr, editor);
    // Where the top button of the current page stands on page 1; after the rebuild the link button
    // must stand here, as page 2 is then current.
    float const top = y(editor, Screen_Editor::WIDGET_PALETTE);
    float const distance = editor->getPageDistance();
    ASSERT_TRUE(editor->selectObject(Vector2(-10.0f, 0.0f), nullptr));
    ASSERT_TRUE(widget(editor, Screen_Editor::WIDGET_DELETE)->isEnabled());
    event(editor, Screen_Editor::WIDGET_SNAP);
    ASSERT_TRUE(editor->isSnapOn());
    // Page 3 reached, page 2 on the way back when the context goes.
    for (int i = 0; i < 2; ++i) {
        event(editor, Screen_Editor::WIDGET_NEXT_PAGE);
        editor->update(0.2f, true);
    }
    event(editor, Screen_Editor::WIDGET_PREVIOUS_PAGE);
    // A third of the move from page 3 to page 2, so the rebuild happens with the page timer
    // running and the panel between two pages.
    editor->update(0.05f, true);

    editor->recreateGraphicsContext();
    EXPECT_EQ(2, editor->getToolPage());
    // The interrupted move is not resumed: the rebuilt panel stands on its target page at once,
    // with no time left to run.
    EXPECT_EQ(0.0f, editor->getPageTimer());
    EXPECT_EQ(distance, editor->getPageDistance());
    EXPECT_NEAR(top, y(editor, Screen_Editor::WIDGET_LINK), 0.05f);
    // Page 1 now lies one full distance past its place on screen. Together with the check above,
    // this catches a panel rebuilt at page 1 or moved twice.
    EXPECT_NEAR(top + distance, y(editor, Screen_Editor::WIDGET_PALETTE), 0.05f);
    EXPECT_TRUE(widget(editor, Screen_Editor::WIDGET_NEXT_PAGE)->isVisible());
    EXPECT_TRUE(widget(editor, Screen_Editor::WIDGET_PREVIOUS_PAGE)->isVisible());
    EXPECT_TRUE(editor->isSnapOn());
    // The snap flag lives in the editor and would survive even if the button were reset, so the
    // button's own texture is checked too. The widget is looked up again because the layout has
    // been rebuilt.
    auto* snap = dynamic_cast<Tavrin::Widget_PushButton*>(widget(editor, Screen_Editor::WIDGET_SNAP));
    ASSERT_NE(nullptr, snap);
    EXPECT_EQ(Tavrin::TextureManager::getInstancePtr()->getTexture("/Varno/Textures/editor_snap_on.png").get(),
              snap->getNormalTexture().get());
    EXPECT_TRUE(widget(editor, Screen_Editor::WIDGET_DELETE)->isEnabled());
    // The selection made before the rebuild must reach the new label as well as the new delete
    // button.
    EXPECT_EQ("crateA [1]", dynamic_cast<Tavrin::Widget_Label*>(widget(editor, Screen_Editor::WIDGET_SELECTION_LABEL))->getText());
}

TEST_F(Screen_EditorScreenTest, TestPlayPlaysTheUnsavedModelAndTheEditorComesBackAsItWas)
{
    Screen_Editor* editor = openCrates();
    ASSERT_NE(nullptr, editor);
    InteractiveObject* crate = objectNamed(*editor, "crateA");
    ASSERT_NE(nullptr, crate);
    // An unsaved move, with the crate selected.
    crate->setLocalPosition(Vector2(-20.0f, 4.0f));
    // Brings the world position in line with the local one just set; later checks read the world
    // position.
    crate->_updateGlobalShape(true);
    editor->selectObject(crate, true);
    size_t const records = editor->getRecords().size();

    TestSupport::GameMessageLog messages;
    event(editor, Screen_Editor::WIDGET_TEST_PLAY);
    // These hold straight after the event, before the queued push is carried out: the selection is
    // already dropped. No copy message goes out, since a test play is not a save.
    EXPECT_TRUE(editor->getSelection().empty());
    EXPECT_TRUE(editor->getHideWhenCovered());
    EXPECT_EQ(0u, messages.count(Screen_Editor::COPY_MESSAGE_ID));
    settle();
    ASSERT_EQ((std::vector<unsigned int>{Varno::ST_EDITOR, Varno::ST_GAME}), stackTypes());
    EXPECT_FALSE(editor->isOnTop());
    Tavrin::PropertyList const* pushed = pushedWith(Varno::ST_GAME);
    ASSERT_NE(nullptr, pushed);
    // The temporary file sits at the root of the store, apart from Varno/Levels where a save goes,
    // so a test play does not overwrite the saved level.
    std::string const metaFile = mStore.path() + "/metaTemp.xml";
    EXPECT_EQ("/Varno/Levels/crates.png", (*pushed)["Level"].asString());
    EXPECT_EQ("64 96", (*pushed)["CameraSize"].asString());
    EXPECT_EQ("0 0", (*pushed)["CameraPos"].asString());
    EXPECT_EQ(1, (*pushed)["CameFromEditor"].asInt());
    EXPECT_EQ(metaFile, (*pushed)["MetaFile"].asString());
    ASSERT_TRUE(std::filesystem::exists(metaFile));
    std::string const written = TestSupport::readWholeFile(metaFile);
    // The position comes from the move made above and not from the level as opened, where crateA
    // was at -10, 0. The text match depends on the six decimals the writer gives.
    EXPECT_NE(std::string::npos, written.find("<AbsoluteLocation value=\"-20.000000 4.000000\"/>")) << written;

    // The in-game screen's back key pops it.
    ScreenManager::popScreen();
    ScreenManager::commitScreenChanges();
    settle();
    // The same pointer as before the push: the editor waited under the game screen and was not
    // built again, which is why the crate pointer is still good below.
    ASSERT_EQ(editor, top<Screen_Editor>());
    EXPECT_TRUE(editor->isOnTop());
    EXPECT_EQ(records, editor->getRecords().size());
    EXPECT_EQ(crate, objectNamed(*editor, "crateA"));
    EXPECT_FLOAT_EQ(-20.0f, crate->getWorldPosition().x);
    // The selection is not restored on return; it was cleared when the test play began.
    EXPECT_TRUE(editor->getSelection().empty());
    EXPECT_EQ("No Selection [3]", editor->getSelectionLabel());
}

TEST_F(Screen_EditorScreenTest, ATestPlayFileThatCannotBeWrittenPlaysNothing)
{
    Screen_Editor* editor = openCrates();
    ASSERT_NE(nullptr, editor);
    // A folder where the file should be: it cannot be written.
    std::filesystem::create_directories(mStore.path() + "/metaTemp.xml");
    TestSupport::LogCapture log;
    // The failed write must stop the push of the game screen, which would otherwise be told to
    // load a file that does not exist. The log line is the sign that the write was tried.
    event(editor, Screen_Editor::WIDGET_TEST_PLAY);
    settle();
    EXPECT_EQ((std::vector<unsigned int>{Varno::ST_EDITOR}), stackTypes());
    EXPECT_TRUE(log.contains("no test play"));
}

TEST_F(Screen_EditorScreenTest, SaveWritesTheLevelIntoTheStoreAndAsksForItsCopy)
{
    // The folder given here is what puts LP_ONE into the destination path of the copy message.
    Screen_Editor* editor = openCrates({"LP_ONE"});
    ASSERT_NE(nullptr, editor);
    TestSupport::GameMessageLog messages;
    event(editor, Screen_Editor::WIDGET_SAVE);
    std::string const saved = mStore.path() + "/Varno/Levels/crates.xml";
    EXPECT_TRUE(std::filesystem::exists(saved));
    ASSERT_EQ(1u, messages.count(Screen_Editor::COPY_MESSAGE_ID));
    Tavrin::PropertyList const* copy = messages.last(Screen_Editor::COPY_MESSAGE_ID);
    // The source is the file just written in the store, and the destination is a relative content
    // path with the level folder added, so the two differ in more than their root.
    EXPECT_EQ(saved, (*copy)["src"].asString());
    EXPECT_EQ("Content/Varno/Levels/LP_ONE/crates.xml", (*copy)["dest"].asString());
    settle();
    EXPECT_EQ((std::vector<unsigned int>{Varno::ST_EDITOR}), stackTypes());
}

TEST_F(Screen_EditorScreenTest, ReloadReplacesTheStackWithAnEditorOnTheSavedLevel)
{
    Screen_Editor* editor = openCrates({"LP_ONE"});
    ASSERT_NE(nullptr, editor);
    InteractiveObject* crate = objectNamed(*editor, "crateA");
    crate->setLocalPosition(Vector2(-30.0f, 2.0f));
    crate->_updateGlobalShape(true);
    // Writes crateA at -30, 2. The next move to 5, 5 stays in memory, so the position found after
    // the reload tells which of the two was read.
    event(editor, Screen_Editor::WIDGET_SAVE);
    // Changed after the save, then dropped by the reload; the view was panned and zoomed.
    crate->setLocalPosition(Vector2(5.0f, 5.0f));
    crate->_updateGlobalShape(true);
    Vector2 const before = editor->getCameraSize();

    event(editor, Screen_Editor::WIDGET_RELOAD);
    settle();
    ASSERT_EQ((std::vector<unsigned int>{Varno::ST_EDITOR}), stackTypes());
    // Fetched from the stack, because the reload replaced the old editor; editor and crate must
    // not be used from here on.
    Screen_Editor* reloaded = top<Screen_Editor>();
    ASSERT_NE(nullptr, reloaded);
    EXPECT_EQ(std::vector<std::string>{"LP_ONE"}, reloaded->getFolders());
    EXPECT_EQ("/Varno/Levels/crates.png", reloaded->getLevelPath());
    ASSERT_NE(nullptr, objectNamed(*reloaded, "crateA"));
    EXPECT_FLOAT_EQ(-30.0f, objectNamed(*reloaded, "crateA")->getWorldPosition().x);
    EXPECT_FLOAT_EQ(2.0f, objectNamed(*reloaded, "crateA")->getWorldPosition().y);
    EXPECT_EQ(Vector2(0.0f, 0.0f), reloaded->getCameraPos());
    EXPECT_FLOAT_EQ(before.y, reloaded->getCameraSize().y);
}

TEST_F(Screen_EditorScreenTest, ReloadKeepsTheViewHeightAndPutsTheViewAtTheCentre)
{
    Screen_Editor* editor = openCrates();
    ASSERT_NE(nullptr, editor);
    // Two fingers apart from 200 to 400 pixels zoom the view in to 135 / 160 of its width.
    Tavrin::ScreenManager::touchDown(0, Vector2(540.0f, 400.0f) / Tavrin::ScreenCoord::sScreenSize);
    Tavrin::ScreenManager::touchDown(1, Vector2(740.0f, 400.0f) / Tavrin::ScreenCoord::sScreenSize);
    // Each update lets the screens handle the touches so far, so both fingers are down before
    // either of them moves and the spread is seen as a pinch.
    ScreenManager::update(0.01f);
    Tavrin::ScreenManager::touchMoved(0, Vector2(440.0f, 400.0f) / Tavrin::ScreenCoord::sScreenSize,
                                      Vector2(540.0f, 400.0f) / Tavrin::ScreenCoord::sScreenSize);
    Tavrin::ScreenManager::touchMoved(1, Vector2(840.0f, 400.0f) / Tavrin::ScreenCoord::sScreenSize,
                                      Vector2(740.0f, 400.0f) / Tavrin::ScreenCoord::sScreenSize);
    ScreenManager::update(0.01f);
    Tavrin::ScreenManager::touchUp(0, Vector2(440.0f, 400.0f) / Tavrin::ScreenCoord::sScreenSize);
    Tavrin::ScreenManager::touchUp(1, Vector2(840.0f, 400.0f) / Tavrin::ScreenCoord::sScreenSize);
    ScreenManager::update(0.01f);
    Vector2 const zoomed = editor->getCameraSize();
    // The opening view is 96 high, so a height under 95 proves the pinch took effect. Otherwise
    // the comparison after the reload would also pass for an editor that simply opened at its
    // default height.
    ASSERT_LT(zoomed.y, 95.0f);

    event(editor, Screen_Editor::WIDGET_RELOAD);
    settle();
    Screen_Editor* reloaded = top<Screen_Editor>();
    ASSERT_NE(nullptr, reloaded);
    EXPECT_EQ(Vector2(0.0f, 0.0f), reloaded->getCameraPos());
    EXPECT_FLOAT_EQ(zoomed.y, reloaded->getCameraSize().y);
    // The width is derived again from the kept height and the screen's 1280 by 720 shape: a height
    // of 81 would give 144.
    EXPECT_NEAR(zoomed.y * 1280.0f / 720.0f, reloaded->getCameraSize().x, 0.01f);
}

TEST_F(Screen_EditorScreenTest, BackOpensTheBrowserOnTheFoldersInEditModeOnce)
{
    Screen_Editor* editor = openCrates({"LP_TWO", "extra"});
    ASSERT_NE(nullptr, editor);
    event(editor, Screen_Editor::WIDGET_BACK);
    EXPECT_TRUE(editor->isLeaving());
    // The queue is counted before settle() empties it; the further back requests are compared with
    // this number.
    size_t const queued = ScreenManager::mPrepList.size();
    ASSERT_GT(queued, 0u);
    // A second back, from the button or the key, adds nothing.
    event(editor, Screen_Editor::WIDGET_BACK);
    editor->backKeyPressed();
    EXPECT_EQ(queued, ScreenManager::mPrepList.size());
    settle();
    ASSERT_EQ((std::vector<unsigned int>{Varno::ST_EDITOR_LEVEL_SELECT}), stackTypes());
    Tavrin::PropertyList const* pushed = pushedWith(Varno::ST_EDITOR_LEVEL_SELECT);
    ASSERT_NE(nullptr, pushed);
    // The folder list travels as a count plus keys numbered from 0, in the order the editor was
    // given them.
    EXPECT_EQ(2, (*pushed)["FolderSize"].asInt());
    EXPECT_EQ("LP_TWO", (*pushed)["Folder0"].asString());
    EXPECT_EQ("extra", (*pushed)["Folder1"].asString());
    EXPECT_EQ(1, (*pushed)["EditMode"].asInt());
}

TEST_F(Screen_EditorScreenTest, APipePickedFromThePaletteGoesOnToTheShapeEditorInPathMode)
{
    // Has this screen type built as the real palette, which the editor must find on the stack and
    // whose close flag the test reads.
    build(Varno::ST_EDITOR_OBJECT_SELECT, [] { return new Varno::Screen_EditorObjectSelect(); });
    Screen_Editor* editor = openCrates();
    ASSERT_NE(nullptr, editor);
    event(editor, Screen_Editor::WIDGET_PALETTE);
    settle();
    ASSERT_EQ((std::vector<unsigned int>{Varno::ST_EDITOR, Varno::ST_EDITOR_OBJECT_SELECT}), stackTypes());
    auto* palette = top<Varno::Screen_EditorObjectSelect>();
    ASSERT_NE(nullptr, palette);

    // A crate keeps the palette up; the palette closes itself after it.
    ASSERT_NE(nullptr, editor->addObject("/Varno/Objects/crate.hs"));
    EXPECT_TRUE(palette->getCloseAfterPick());
    EXPECT_TRUE(editor->getHideWhenCovered());

    InteractiveObject* pipe = editor->addObject(writePipeDefinition());
    ASSERT_NE(nullptr, pipe);
    ASSERT_EQ(InteractiveObject::OT_PIPE, pipe->getObjectType());
    // For a pipe the palette must not close itself as it does after a crate: the editor swaps it
    // for the shape editor. A second close by the palette could then hit the wrong screen. After
    // settle() the palette is gone and the editor is still underneath.
    EXPECT_FALSE(palette->getCloseAfterPick());
    EXPECT_FALSE(editor->getHideWhenCovered());
    settle();
    ASSERT_EQ((std::vector<unsigned int>{Varno::ST_EDITOR, Varno::ST_EDITOR_OBJECT_EDITOR}), stackTypes());
    Tavrin::PropertyList const* pushed = pushedWith(Varno::ST_EDITOR_OBJECT_EDITOR);
    ASSERT_NE(nullptr, pushed);
    // Reading the pipe here is fine because its editor is still on the stack and owns the level it
    // was added to.
    EXPECT_EQ(std::string(pipe->getName()), (*pushed)["ObjectName"].asString());
    EXPECT_EQ(1, (*pushed)["PathMode"].asInt());
    EXPECT_EQ(0, (*pushed)["DrawObject"].asInt());
    EXPECT_EQ("-1.5 0", (*pushed)["PathPoint0"].asString());
    EXPECT_EQ("1.5 0", (*pushed)["PathPoint1"].asString());
    // The key has to be absent, not merely zero, for this pipe with two path points.
    EXPECT_FALSE(pushed->keyExists("PathIsCurve"));
}

TEST_F(Screen_EditorScreenTest, APipeMadeWithoutThePaletteOpensNothing)
{
    // The same pipe as in the test above but with no palette on the stack, which shows that the
    // hand-over to the shape editor depends on the palette and not on the object type alone.
    Screen_Editor* editor = openCrates();
    ASSERT_NE(nullptr, editor);
    InteractiveObject* pipe = editor->addObject(writePipeDefinition());
    ASSERT_NE(nullptr, pipe);
    ASSERT_EQ(InteractiveObject::OT_PIPE, pipe->getObjectType());
    EXPECT_TRUE(editor->getHideWhenCovered());
    settle();
    EXPECT_EQ((std::vector<unsigned int>{Varno::ST_EDITOR}), stackTypes());
}

TEST_F(Screen_EditorScreenTest, TheCanvasTakesTheFingersTheButtonsLeave)
{
    Screen_Editor* editor = openCrates();
    ASSERT_NE(nullptr, editor);
    // A tap on crateB (world (10, 0)) picks it; a tap on a button presses it instead.
    Vector2 const crateB(640.0f + 10.0f * 7.5f, 360.0f);
    Tavrin::ScreenManager::touchDown(0, crateB / Tavrin::ScreenCoord::sScreenSize);
    ScreenManager::update(0.01f);
    // Lifted at the point where it went down, with no move between, so it counts as a tap and not
    // as a drag.
    Tavrin::ScreenManager::touchUp(0, crateB / Tavrin::ScreenCoord::sScreenSize);
    ScreenManager::update(0.01f);
    ASSERT_EQ(1u, editor->getSelection().size());
    EXPECT_EQ("crateB", std::string(editor->getSelection().begin()->first->getName()));
    EXPECT_TRUE(widget(editor, Screen_Editor::WIDGET_DELETE)->isEnabled());

    press(editor, Screen_Editor::WIDGET_DELETE);
    // The delete removes the object itself, not just its selection, and the count in the label
    // drops from 3 to 2.
    EXPECT_EQ(nullptr, objectNamed(*editor, "crateB"));
    EXPECT_EQ("No Selection [2]", editor->getSelectionLabel());
}

TEST_F(Screen_EditorScreenTest, TheButtonsThatNeedASelectionStartDisabled)
{
    Screen_Editor* editor = openCrates();
    ASSERT_NE(nullptr, editor);
    // These four act on selected objects, and a freshly opened editor has none.
    for (int id : {Screen_Editor::WIDGET_DELETE, Screen_Editor::WIDGET_TO_FRONT, Screen_Editor::WIDGET_TO_BACK,
                   Screen_Editor::WIDGET_GHOST}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(widget(editor, id)->isEnabled());
    }
    // Select all belongs in this group although it concerns the selection: it makes one and so
    // must work without one.
    for (int id : {Screen_Editor::WIDGET_PALETTE, Screen_Editor::WIDGET_SAVE, Screen_Editor::WIDGET_RELOAD,
                   Screen_Editor::WIDGET_SELECT_ALL})
        EXPECT_TRUE(widget(editor, id)->isEnabled()) << id;
    auto* label = dynamic_cast<Tavrin::Widget_Label*>(widget(editor, Screen_Editor::WIDGET_SELECTION_LABEL));
    ASSERT_NE(nullptr, label);
    EXPECT_EQ("No Selection [3]", label->getText());
}

} // namespace
