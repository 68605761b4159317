// The editor's object palette: the listing it asks for, the rows a reply lays
// out, the previews it leaves out, scrolling and its drift, what is drawn,
// the pick that adds an object to the level editor's level, and the shipped
// object folder read through the game's own listing and drawn.
#include "game/screens/editor/Screen_EditorObjectSelect.h"

#include "engine/core/BroadcastManager.h"
#include "engine/core/Message.h"
#include "engine/graphics/Sprite.h"
#include "engine/screens/ScreenManager.h"
#include "engine/widgets/Widget_Canvas.h"
#include "game/main/FolderListing.h"
#include "game/objects/InteractiveObject.h"
#include "game/screens/editor/Screen_Editor.h"
#include "platform/PngWriter.h"
#include "support/FileSearchFront.h"
#include "support/GameMessageLog.h"
#include "support/LogCapture.h"
#include "support/ScreenFrame.h"
#include "support/ScreenSteps.h"
#include "support/SettingsScreenFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Tavrin::ScreenManager;
using Tavrin::Vector2;
using Varno::InteractiveObject;
using Varno::Screen_Editor;
typedef Varno::Screen_EditorObjectSelect Palette;

// A preview's box: left, top, right, bottom in world units.
struct Box {
    float left;
    // World y grows upward, so top is the larger of the two y values, the opposite of screen rows.
    float top;
    float right;
    float bottom;
};

// Lets a failed check print the whole box, which tells more about a wrong layout than the one edge
// that missed.
std::ostream& operator<<(std::ostream& out, Box const& b)
{
    return out << "(" << b.left << ", " << b.top << ", " << b.right << ", " << b.bottom << ")";
}

// Turns an object's bounds into the order used by the tables: minimum (-28, 0) and maximum (-18,
// 10) give {-28, 10, -18, 0}.
Box boxOf(InteractiveObject const* object)
{
    Tavrin::AABB const& a = object->getWorldAABB();
    return Box{a.min.x, a.max.y, a.max.x, a.min.y};
}

void expectBox(Box const& expected, Box const& actual)
{
    EXPECT_NEAR(expected.left, actual.left, 1e-4f) << actual;
    EXPECT_NEAR(expected.top, actual.top, 1e-4f) << actual;
    EXPECT_NEAR(expected.right, actual.right, 1e-4f) << actual;
    EXPECT_NEAR(expected.bottom, actual.bottom, 1e-4f) << actual;
}

// Outlines are told from pictures by colour. The limits take a strong red alone, so a faint or
// blended edge pixel does not count.
bool isRed(uint8_t const* p)
{
    return p[0] > 200 && p[1] < 60 && p[2] < 60;
}

// Runs the palette over a temporary content folder placed before the game's own files. Nothing
// answers the palette's folder request here, so a test sends the listing itself through reply and
// knows exactly which files are laid out and in what order.
class Screen_EditorObjectSelectTest : public TestSupport::SettingsScreenFixture {
protected:
    void SetUp() override
    {
        // A fatal failure inside the base SetUp returns from that method alone, so it has to be
        // asked for before the setup goes on.
        SettingsScreenFixture::SetUp();
        if (HasFatalFailure())
            return;
        mFront.reset(new TestSupport::FileSearchFront(mContent.path()));
        build(Palette::SCREEN_TYPE, [] { return new Palette(); });
        build(Screen_Editor::SCREEN_TYPE, [] { return new Screen_Editor(); });
    }
    void TearDown() override
    {
        // Undone in reverse: the base class tears down first, while files can still be found
        // through the front, and then the front goes.
        SettingsScreenFixture::TearDown();
        mFront.reset();
    }

    // The palette pushed over what is on the stack, its request not answered
    // unless a listing is listening.
    static Palette* open()
    {
        // Pushing merely queues the screen; the commit puts it on the stack, and after settling it
        // can be fetched as the top one.
        ScreenManager::pushScreen(Palette::SCREEN_TYPE);
        ScreenManager::commitScreenChanges();
        settle();
        return top<Palette>();
    }

    // The level editor on a shipped level, then the palette over it.
    Screen_Editor* openEditor()
    {
        Tavrin::PropertyList parameters;
        parameters.setValueForKey("Level", Tavrin::Property("/Varno/Levels/LP_ONE/first_drops.png"));
        ScreenManager::pushScreen(Screen_Editor::SCREEN_TYPE, parameters);
        ScreenManager::commitScreenChanges();
        settle();
        return top<Screen_Editor>();
    }

    // Used between the rows of a table so that each starts from an empty stack.
    static void closeAll()
    {
        ScreenManager::deleteAllScreens();
        ScreenManager::update(0.0f);
    }

    // Stands in for the game's folder listing: the number of entries under "count", and each entry
    // under its index written as text, "0", "1" and so on.
    static void reply(std::vector<std::string> const& entries)
    {
        Tavrin::Message listing(16, Palette::PM_FOLDER_LISTING);
        listing.mProperties.setValueForKey("count", Tavrin::Property(int(entries.size())));
        for (size_t i = 0; i < entries.size(); ++i)
            listing.mProperties.setValueForKey(std::to_string(i), Tavrin::Property(entries[i]));
        Tavrin::BroadcastManager::getInstancePtr()->messageTx(listing);
    }

    // A definition of one w x h rectangle centred on the object, with defaults.
    void writeBox(std::string const& file, float w, float h,
                  std::vector<std::pair<std::string, std::string>> const& defaults = {})
    {
        // The corners lie half the size to either side of the object's origin, so a 10 by 10 box
        // runs from -5 to 5 both ways and its bounds show directly where the palette put the
        // object.
        std::ostringstream text;
        text << "<InteractiveObject><Shapes><Shape>"
             << "<Point pos=\"" << -w / 2 << " " << -h / 2 << "\"/><Point pos=\"" << -w / 2 << " " << h / 2 << "\"/>"
             << "<Point pos=\"" << w / 2 << " " << h / 2 << "\"/><Point pos=\"" << w / 2 << " " << -h / 2 << "\"/>"
             << "</Shape></Shapes><DefaultProperties><Property name=\"Mute\" value=\"1\"/>";
        // Further defaults let a test hide a definition from the palette or hold it on a path.
        for (auto const& p : defaults)
            text << "<Property name=\"" << p.first << "\" value=\"" << p.second << "\"/>";
        text << "</DefaultProperties></InteractiveObject>";
        mContent.write("Varno/Objects/" + file, text.str());
    }

    // Takes a bare file name and adds the folder the palette keys its previews by; null means that
    // the file has no preview.
    static InteractiveObject* preview(Palette* palette, std::string const& file)
    {
        auto const found = palette->getPreviews().find("/Varno/Objects/" + file);
        return found != palette->getPreviews().end() ? found->second : nullptr;
    }

    // The previews are walked in the order of their paths, so this list comes out sorted.
    static std::vector<std::string> keys(Palette* palette)
    {
        std::vector<std::string> names;
        for (auto const& entry : palette->getPreviews())
            names.push_back(entry.first);
        return names;
    }

    // Bare file names with the box expected for each, in whatever order reads best.
    typedef std::vector<std::pair<std::string, Box>> Boxes;

    // Exactly these files have previews, with these boxes.
    static void expectPreviews(Palette* palette, Boxes const& boxes)
    {
        // The expected names are sorted to match the previews' own order, so a table can list its
        // boxes as the listing gave them. Comparing complete lists also catches a preview that
        // should not be there.
        std::vector<std::string> expected;
        for (auto const& b : boxes)
            expected.push_back("/Varno/Objects/" + b.first);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(expected, keys(palette));
        for (auto const& b : boxes) {
            SCOPED_TRACE(b.first);
            InteractiveObject* shown = preview(palette, b.first);
            ASSERT_NE(nullptr, shown);
            expectBox(b.second, boxOf(shown));
        }
    }

    // A finger down and up at a screen pixel, as a tap.
    static void tap(Vector2 const& pixel)
    {
        // Touches are given as fractions of the screen: pixel (640, 360) of 1280 by 720 becomes
        // (0.5, 0.5).
        Vector2 const at = pixel / Tavrin::ScreenCoord::sScreenSize;
        ScreenManager::touchDown(0, at);
        // An update between down and up gives the press a frame of its own before the finger
        // lifts.
        ScreenManager::update(0.01f);
        ScreenManager::touchUp(0, at);
        ScreenManager::update(0.01f);
    }

    static uint8_t const* pixel(std::vector<uint8_t> const& frame, int x, int y)
    {
        // Four bytes a pixel, rows stored one after another from the top: pixel (2, 1) of a frame
        // 1280 wide starts at byte (1280 + 2) * 4 = 5128. The caller has to keep x and y inside
        // the frame.
        return &frame[(size_t(y) * TestSupport::GLContext::WIDTH + size_t(x)) * 4];
    }

    // Red pixels in the screen rows [from, to).
    static int redInRows(std::vector<uint8_t> const& frame, int from, int to)
    {
        int count = 0;
        for (int y = from; y < to; ++y)
            for (int x = 0; x < TestSupport::GLContext::WIDTH; ++x)
                count += isRed(pixel(frame, x, y)) ? 1 : 0;
        return count;
    }

    // Declared before the front because the front is built on its path.
    TestSupport::TempDir mContent;
    std::unique_ptr<TestSupport::FileSearchFront> mFront;
};

TEST_F(Screen_EditorObjectSelectTest, EnterAsksForTheObjectFolderThroughAViewSixtyFourUnitsWide)
{
    // The request goes out while the palette opens, so the log has to exist first.
    TestSupport::GameMessageLog messages;
    Palette* palette = open();
    ASSERT_NE(nullptr, palette);
    // Exactly one request: a second would bring a second reply and lay everything out again.
    ASSERT_EQ(1u, messages.count(Palette::PM_LIST_FOLDER));
    Tavrin::PropertyList const* request = messages.last(Palette::PM_LIST_FOLDER);
    // The extension is asked for without its dot.
    EXPECT_EQ("hs", request->getValueForKey("extension")->asString());
    EXPECT_EQ("/Content/Varno/Objects", request->getValueForKey("dir")->asString());
    // 1280 x 720: a view of 64 by 36 units round the origin.
    EXPECT_FLOAT_EQ(64.0f, palette->getCamSize().x);
    // The height follows from the width and the screen: 64 * 720 / 1280 = 36, or 20 pixels to a
    // unit both ways.
    EXPECT_FLOAT_EQ(36.0f, palette->getCamSize().y);
    EXPECT_FLOAT_EQ(0.0f, palette->getCamPos().x);
    EXPECT_FLOAT_EQ(0.0f, palette->getCamPos().y);
    EXPECT_TRUE(palette->getWidgetManager()->isMultiTouch());
    // The cast checks the kind of widget as well as its presence, since drags and taps reach the
    // palette through the canvas.
    EXPECT_NE(nullptr, dynamic_cast<Tavrin::Widget_Canvas*>(widget(palette, Palette::PW_CANVAS)));
    EXPECT_NE(nullptr, widget(palette, Palette::PW_BACK));
    // The view stays empty until a listing arrives; opening alone loads no object.
    EXPECT_TRUE(palette->getPreviews().empty());
}

TEST_F(Screen_EditorObjectSelectTest, ARepliedListingLaysThePreviewsOutInRows)
{
    writeBox("a.hs", 10, 10);
    writeBox("b.hs", 10, 10);
    writeBox("c.hs", 10, 10);
    writeBox("d.hs", 10, 10);
    writeBox("e.hs", 10, 10);
    writeBox("tall.hs", 10, 20);
    writeBox("wide.hs", 60, 10);
    writeBox("inset.hs", 56, 10);
    // The flag sits among the definition's default properties, so the file has to be read before
    // the palette can tell that it must be left out.
    writeBox("hidden.hs", 10, 10, {{"IgnoreInEditorObjectSelect", "1"}});
    // Entries are given in listing order, which decides the places, unlike the order of the
    // previews afterwards.
    struct Case {
        char const* name;
        std::vector<std::string> entries;
        Boxes boxes;
    };
    // The view is x -32..32, y -18..18; inset by 4: L = -28, R = 28, T = 14.
    std::vector<Case> const cases = {
        {"four 10 x 10 boxes fill a row at L, L+14, L+28, L+42, 8 below the view's top; the fifth opens a row 4 "
         "below the first row's boxes, its box 8 below them",
         {"a.hs", "b.hs", "c.hs", "d.hs", "e.hs"},
         {{"a.hs", {-28, 10, -18, 0}},
          {"b.hs", {-14, 10, -4, 0}},
          {"c.hs", {0, 10, 10, 0}},
          {"d.hs", {14, 10, 24, 0}},
          {"e.hs", {-28, -8, -18, -18}}}},
        {"an object wider than the inset view opens a row even as the first, 4 lower than a narrow one",
         {"wide.hs", "a.hs"},
         {{"wide.hs", {-28, 6, 32, -4}}, {"a.hs", {-28, -12, -18, -22}}}},
        {"an object exactly as wide as the inset view stays on the first row",
         {"inset.hs"},
         {{"inset.hs", {-28, 10, 28, 0}}}},
        {"the tallest box of a row sets where the next one starts",
         {"a.hs", "tall.hs", "b.hs", "c.hs", "d.hs"},
         {{"a.hs", {-28, 10, -18, 0}},
          {"tall.hs", {-14, 10, -4, -10}},
          {"b.hs", {0, 0, 10, -10}},
          {"c.hs", {14, 0, 24, -10}},
          {"d.hs", {-28, -18, -18, -28}}}},
        {"an ignored definition is not shown and leaves no gap",
         {"a.hs", "hidden.hs", "b.hs"},
         {{"a.hs", {-28, 10, -18, 0}}, {"b.hs", {-14, 10, -4, 0}}}},
        {"a full path and a bare file name both become /Varno/Objects/ and the name",
         {"/Content/Varno/Objects/a.hs", "b.hs"},
         {{"a.hs", {-28, 10, -18, 0}}, {"b.hs", {-14, 10, -4, 0}}}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        Palette* palette = open();
        ASSERT_NE(nullptr, palette);
        // The layout is finished when this returns, so the boxes can be checked without another
        // update.
        reply(c.entries);
        expectPreviews(palette, c.boxes);
        closeAll();
    }
}

TEST_F(Screen_EditorObjectSelectTest, DamagedOrRepeatedListingsGiveOnePreviewPerFileWithoutGaps)
{
    writeBox("a.hs", 10, 10);
    writeBox("b.hs", 10, 10);
    // Entries are raw pairs of key and text, so a row can leave out the count or an index, which
    // reply could not do.
    struct Case {
        char const* name;
        std::vector<std::pair<std::string, std::string>> entries;
        Boxes boxes;
        // Part of the line the palette must log, as a damaged listing is to be reported and not
        // just passed over.
        char const* logged;
    };
    // Without a count nothing is shown. A missing index 1 or a repeated file is skipped before a
    // place is given out, so b still lands at -14, straight after a, and not at 0 as the third box
    // would.
    std::vector<Case> const cases = {
        {"no count", {{"0", "a.hs"}}, {}, "listing without a count"},
        {"an index missing", {{"count", "3"}, {"0", "a.hs"}, {"2", "b.hs"}},
         {{"a.hs", {-28, 10, -18, 0}}, {"b.hs", {-14, 10, -4, 0}}}, "listing entry 1 of 3 missing"},
        {"one file under two names", {{"count", "3"}, {"0", "/Content/Varno/Objects/a.hs"}, {"1", "a.hs"}, {"2", "b.hs"}},
         {{"a.hs", {-28, 10, -18, 0}}, {"b.hs", {-14, 10, -4, 0}}}, "'/Varno/Objects/a.hs' listed twice"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        Palette* palette = open();
        ASSERT_NE(nullptr, palette);
        // Started after the palette is open, so that what it finds comes from the damaged listing.
        TestSupport::LogCapture capture;
        Tavrin::Message listing(16, Palette::PM_FOLDER_LISTING);
        // The count goes in as a number and the entries as text, the same types that reply uses.
        for (auto const& e : c.entries)
            listing.mProperties.setValueForKey(e.first, e.first == "count" ? Tavrin::Property(std::stoi(e.second))
                                                                           : Tavrin::Property(e.second));
        Tavrin::BroadcastManager::getInstancePtr()->messageTx(listing);
        EXPECT_TRUE(capture.contains(c.logged));
        expectPreviews(palette, c.boxes);
        closeAll();
    }
}

TEST_F(Screen_EditorObjectSelectTest, ALaterListingReplacesTheEarlierPreviews)
{
    writeBox("a.hs", 10, 10);
    writeBox("b.hs", 10, 10);
    Palette* palette = open();
    ASSERT_NE(nullptr, palette);
    reply({"a.hs", "b.hs"});
    // The second listing lacks a, so a must be gone and b must move from -14 to the first place at
    // -28; had the rows merely been carried on, b would stand further along.
    reply({"b.hs"});
    expectPreviews(palette, {{"b.hs", {-28, 10, -18, 0}}});
}

TEST_F(Screen_EditorObjectSelectTest, OnlyPreviewsWhoseBoxMeetsTheViewAreDrawn)
{
    for (char const* name : {"a.hs", "b.hs", "c.hs", "d.hs", "e.hs"})
        writeBox(name, 10, 10);
    Palette* palette = open();
    ASSERT_NE(nullptr, palette);
    reply({"a.hs", "b.hs", "c.hs", "d.hs", "e.hs"});
    // The first row's boxes span y 0..10, the second's -18..-8. An outline
    // is drawn a quarter larger than its box, so one drawn for a box just
    // above the view would reach into the view's top rows.
    Tavrin::Widget::WidgetActionRet drag;
    // The event goes straight to the palette instead of through touches, which gives an exact
    // distance and skips the canvas's own judging of taps and drags.
    drag.intValue1 = Tavrin::Widget_Canvas::EVENT_DRAG;
    // The distance is in pixels: -18.5 units at 720 / 36 = 20 pixels a unit is -370, and a
    // negative value moves the view down.
    drag.floatValue2 = -18.5f * 720.0f / 36.0f;
    palette->handleEvent(Palette::PW_CANVAS, drag, nullptr);
    palette->update(0.0f, true);
    // The view now covers y from -36.5 to -0.5, which puts the whole first row just above it and
    // the second row inside.
    ASSERT_NEAR(-18.5f, palette->getCamPos().y, 1e-3f);
    std::vector<uint8_t> const frame = TestSupport::drawScreenFrame();
    // The view's top is 0.5 above the first row; its outlines would come 0.75
    // units (15 px) into the view.
    EXPECT_EQ(0, redInRows(frame, 0, 40));
    // The second row's outline top lies 6.25 below the view's top (125 px).
    EXPECT_GT(redInRows(frame, 110, 140), 0);
}

TEST_F(Screen_EditorObjectSelectTest, AnUnreadableDefinitionStaysAsAPreviewWithoutABoxThatNoTapPicks)
{
    writeBox("a.hs", 10, 10);
    Palette* palette = open();
    ASSERT_NE(nullptr, palette);
    TestSupport::LogCapture capture;
    reply({"missing.hs", "a.hs"});
    EXPECT_TRUE(capture.contains("'/Varno/Objects/missing.hs' cannot be read"));
    InteractiveObject* missing = preview(palette, "missing.hs");
    // The file keeps its entry although nothing could be loaded, so code that walks the previews
    // meets objects without shapes or pictures.
    ASSERT_NE(nullptr, missing);
    // Bounds made from no points are marked as not valid, and this mark is what tells such a
    // preview from one that can be picked.
    EXPECT_EQ(0, missing->getWorldAABB().valid);
    // Its empty box takes only the gap after it: a stands 4 units past the inset.
    expectBox({-24, 10, -14, 0}, boxOf(preview(palette, "a.hs")));
    // An empty box lies at the origin; a tap there finds nothing to hand on.
    tap(palette->_worldToScreen(Vector2(0, 0)));
    // A pick with no level editor on the stack logs this line, so its absence shows that the tap
    // picked nothing.
    EXPECT_FALSE(capture.contains("no level editor"));
    // The middle of a's box, which runs from -24 to -14 and from 0 to 10. This pick does log,
    // which proves that the silence before was not due to a tap that went astray.
    tap(palette->_worldToScreen(Vector2(-19, 5)));
    EXPECT_TRUE(capture.contains("no level editor for '/Varno/Objects/a.hs'"));
}

TEST_F(Screen_EditorObjectSelectTest, ADragKeepsTheViewDriftingFivePercentSlowerEachFrameUntilAFingerTouches)
{
    Palette* palette = open();
    ASSERT_NE(nullptr, palette);
    // The finger starts in the middle of the view, where no preview lies as no listing was sent.
    ScreenManager::touchDown(0, Vector2(0.5f, 0.5f));
    ScreenManager::update(0.01f);
    // 36 pixels down of 720 on a view 36 units high: 1.8 units a frame.
    ScreenManager::touchMoved(0, Vector2(0.5f, 0.55f), Vector2(0.5f, 0.5f));
    ScreenManager::update(0.01f);
    ScreenManager::touchUp(0, Vector2(0.5f, 0.55f));
    float speed = 1.8f;
    // The frame of the drag has already moved the view by the full 1.8.
    float y = speed;
    EXPECT_NEAR(y, palette->getCamPos().y, 1e-4f);
    // The slowing goes by frames and not by seconds. The first pass adds 1.8 * 0.95 = 1.71 and
    // brings the view to 3.51; after twenty it stands near 23.74.
    for (int frame = 0; frame < 20; ++frame) {
        SCOPED_TRACE(frame);
        speed *= 0.95f;
        y += speed;
        ScreenManager::update(0.01f);
        // A wider margin than for the first step, since small rounding differences add up over the
        // frames.
        EXPECT_NEAR(y, palette->getCamPos().y, 1e-3f);
    }
    ScreenManager::touchDown(0, Vector2(0.5f, 0.5f));
    // Checked before any update: the touch itself stops the drift, not the next frame.
    EXPECT_FLOAT_EQ(0.0f, palette->getScrollVelocity().y);
    // Several frames with the finger held still, so that a drift merely paused by the touch would
    // show.
    for (int frame = 0; frame < 5; ++frame)
        ScreenManager::update(0.01f);
    EXPECT_NEAR(y, palette->getCamPos().y, 1e-3f);
    ScreenManager::touchUp(0, Vector2(0.5f, 0.5f));
}

TEST_F(Screen_EditorObjectSelectTest, APickAddsAnObjectOfThatFileToTheLevelAndClosesThePalette)
{
    writeBox("a.hs", 10, 10);
    writeBox("b.hs", 10, 10);
    // Closing after a pick can be switched off, and the object has to be added in both cases.
    for (bool closeAfterPick : {true, false}) {
        SCOPED_TRACE(closeAfterPick ? "closes" : "left open by the editor");
        Screen_Editor* editor = openEditor();
        ASSERT_NE(nullptr, editor);
        ASSERT_TRUE(editor->isLevelLoaded());
        // The shipped level brings records of its own, so the test counts from here.
        size_t const before = editor->getRecords().size();
        Palette* palette = open();
        ASSERT_NE(nullptr, palette);
        reply({"a.hs", "b.hs"});
        // Set once the palette is open and before the first tap, so it holds for the pick below.
        palette->setCloseAfterPick(closeAfterPick);
        // Between the boxes: nothing.
        tap(palette->_worldToScreen(Vector2(-16, 5)));
        EXPECT_EQ(before, editor->getRecords().size());
        // b's box: x -14..-4, y 0..10.
        tap(palette->_worldToScreen(Vector2(-9, 5)));
        // Required before the last record is read, as that one is taken to be the new object.
        ASSERT_EQ(before + 1, editor->getRecords().size());
        EXPECT_EQ("/Varno/Objects/b.hs", editor->getRecords().back().definitionFile);
        // Lets a palette that is closing leave the stack before the stack is compared.
        settle();
        // Listed from the bottom up: the editor alone, or the editor with the palette still over
        // it.
        std::vector<unsigned int> const expected =
            closeAfterPick ? std::vector<unsigned int>{Screen_Editor::SCREEN_TYPE}
                           : std::vector<unsigned int>{Screen_Editor::SCREEN_TYPE, Palette::SCREEN_TYPE};
        EXPECT_EQ(expected, stackTypes());
        closeAll();
    }
}

TEST_F(Screen_EditorObjectSelectTest, WhereBoxesOverlapThePathThatSortsFirstWins)
{
    // Both are held on a path through (0, -10) and go back onto it after their
    // placing, one over the other.
    for (char const* name : {"held_a.hs", "held_b.hs"})
        writeBox(name, 6, 6, {{"PathPos0", "0 -10"}, {"PathPos1", "1 -10"}, {"PathIsGlobal", "1"}});
    Screen_Editor* editor = openEditor();
    ASSERT_NE(nullptr, editor);
    Palette* palette = open();
    ASSERT_NE(nullptr, palette);
    // Listed in the opposite order to their names, so a pick of held_a cannot come from its being
    // listed or laid out first.
    reply({"held_b.hs", "held_a.hs"});
    // Each box is 6 by 6 round (0, -10), giving -3 to 3 and -7 to -13. The row places are lost
    // because the path pulls both objects back.
    expectBox({-3, -7, 3, -13}, boxOf(preview(palette, "held_a.hs")));
    expectBox({-3, -7, 3, -13}, boxOf(preview(palette, "held_b.hs")));
    tap(palette->_worldToScreen(Vector2(0, -10)));
    // The last record is read next, and an empty list has none.
    ASSERT_FALSE(editor->getRecords().empty());
    EXPECT_EQ("/Varno/Objects/held_a.hs", editor->getRecords().back().definitionFile);
}

TEST_F(Screen_EditorObjectSelectTest, WithoutAReplyTheViewStaysEmptyAndBackStillCloses)
{
    Screen_Editor* editor = openEditor();
    ASSERT_NE(nullptr, editor);
    Palette* palette = open();
    ASSERT_NE(nullptr, palette);
    EXPECT_TRUE(palette->getPreviews().empty());
    // Drawing with no previews has to work; the frame itself is not looked at.
    TestSupport::drawScreenFrame();
    // A tap on the empty view must be harmless and leave the palette open for the back button.
    tap(palette->_worldToScreen(Vector2(0, 0)));
    TestSupport::tapWidget(palette, Palette::PW_BACK);
    // The palette is still on the stack at this point, merely marked as leaving, which is what
    // makes a second back possible.
    EXPECT_TRUE(palette->isLeaving());
    // A second back while it leaves must not take the editor with it.
    palette->backKeyPressed();
    settle();
    EXPECT_EQ(std::vector<unsigned int>{Screen_Editor::SCREEN_TYPE}, stackTypes());
}

TEST_F(Screen_EditorObjectSelectTest, APreviewPictureWithoutAFrameIsLeftOut)
{
    // The cold ball's picture file stands here without an animation.
    mContent.write("Varno/Sprites/temperatureball_cold.xml", "<Sprite/>");
    Palette* palette = open();
    ASSERT_NE(nullptr, palette);
    TestSupport::LogCapture capture;
    reply({"temperatureball_cold.hs", "temperatureball_hot.hs"});
    EXPECT_TRUE(capture.contains("preview picture of '/Varno/Objects/temperatureball_cold.hs' has no frame"));
    InteractiveObject* cold = preview(palette, "temperatureball_cold.hs");
    InteractiveObject* hot = preview(palette, "temperatureball_hot.hs");
    ASSERT_NE(nullptr, cold);
    ASSERT_NE(nullptr, hot);
    // The two balls carry the same number of pictures otherwise, so one fewer means that the
    // preview picture without a frame was left off and the rest of the object kept.
    EXPECT_EQ(hot->getSpriteCount() - 1, cold->getSpriteCount());
}

// ---------------------------------------------------------------- the shipped objects

class Screen_EditorObjectSelectShippedTest : public Screen_EditorObjectSelectTest {
protected:
    // The .hs files of the built object folder.
    static std::set<std::string> shippedFiles()
    {
        // A set keeps the names sorted, as the palette's previews are, so the two can be compared
        // directly.
        std::set<std::string> files;
        for (auto const& entry : std::filesystem::directory_iterator(std::string(VARNO_CONTENT_BUILD_DIR) + "/Varno/Objects"))
            if (entry.path().extension() == ".hs")
                files.insert(entry.path().filename().string());
        return files;
    }

    // Answers folder requests for as long as it lives, from the built content and not from the
    // temporary folder.
    FolderListing mListing{VARNO_CONTENT_BUILD_DIR};
};

TEST_F(Screen_EditorObjectSelectShippedTest, EveryShippedDefinitionButTheTrackPiecesGetsAPreviewThatShowsSomething)
{
    // Made before the palette opens, since the listing is answered and every definition loaded
    // during the opening.
    TestSupport::LogCapture capture;
    Palette* palette = open();
    ASSERT_NE(nullptr, palette);
    // The World's tracks and the editor's track pieces are never placed alone.
    std::set<std::string> const ignored = {"obj_tracks.hs", "obj_tracks_smooth.hs", "path_locking_mid.hs",
                                           "path_smooth_mid.hs"};
    std::set<std::string> expected;
    for (std::string const& file : shippedFiles())
        if (ignored.count(file) == 0)
            expected.insert("/Varno/Objects/" + file);
    std::vector<std::string> const shown = keys(palette);
    // Equality both ways: a file without a preview fails here, and so does a preview of an ignored
    // piece.
    EXPECT_EQ(std::vector<std::string>(expected.begin(), expected.end()), shown);
    // The first captured line is read just when the check fails, as the message is built on
    // failure alone, and then there is at least one line.
    EXPECT_EQ(0u, capture.countAtLeast(Tavrin::Logger::LOG_WARNING)) << capture.mLines[0].text;

    // The full width of the view, not the inset one used for layout, so an object wider than the
    // inset passes as long as it stays on screen.
    float const left = palette->getCamPos().x - palette->getCamSize().x / 2;
    float const right = palette->getCamPos().x + palette->getCamSize().x / 2;
    // Collects the boxes already visited, so that each new one is compared with those before it
    // and each pair is checked once.
    std::vector<Box> boxes;
    for (auto const& entry : palette->getPreviews()) {
        SCOPED_TRACE(entry.first);
        InteractiveObject* object = entry.second;
        ASSERT_EQ(1, object->getWorldAABB().valid);
        // Background pictures count too, as some objects might show nothing but those.
        EXPECT_GT(object->getSpriteCount() + object->getBackgroundSpriteCount(), 0u);
        Box const b = boxOf(object);
        EXPECT_GE(b.left, left);
        EXPECT_LE(b.right, right);
        // Two boxes are apart when one lies wholly to a side of, above or below the other. The
        // comparisons are strict, so boxes that merely touch fail as well, which the layout's gap
        // of 4 rules out.
        for (Box const& other : boxes)
            EXPECT_TRUE(b.right < other.left || b.left > other.right || b.top < other.bottom || b.bottom > other.top)
                << b << " meets " << other;
        boxes.push_back(b);
    }
    // Each row names an object that gets an extra picture in the palette, with the picture's name,
    // size and scale.
    for (Palette::PreviewSprite const& row : Palette::previewSprites()) {
        SCOPED_TRACE(row.file);
        auto const found = palette->getPreviews().find(row.file);
        ASSERT_NE(palette->getPreviews().end(), found);
        // -1 means not found. The loop runs on after a match, so with a repeated name the last
        // index counts.
        int added = -1;
        for (size_t i = 0; i < found->second->getSpriteCount(); ++i)
            if (found->second->getSpriteAt(int(i))->getName() == std::string(row.spriteName))
                added = int(i);
        // Stops here before a missing picture's -1 is used as an index.
        ASSERT_GE(added, 0);
        // Width by height units of the object's space, at the object's scale.
        Vector2 const size = found->second->getSpriteWorldSizeAt(added);
        EXPECT_NEAR(row.width * row.objectScale, std::fabs(size.x), 1e-3f);
        EXPECT_NEAR(std::fabs(row.height) * row.objectScale, std::fabs(size.y), 1e-3f);
    }
}

TEST_F(Screen_EditorObjectSelectShippedTest, TheShippedPaletteDrawsEveryPreviewPageByPage)
{
    Palette* palette = open();
    ASSERT_NE(nullptr, palette);
    ScreenManager::update(0.05f);
    // The previews run downward from the top, so the lowest bottom edge tells how far the view
    // must travel.
    float lowest = 0.0f;
    for (auto const& entry : palette->getPreviews())
        lowest = std::min(lowest, entry.second->getWorldAABB().min.y);
    // Pages half a view apart: a row that crosses the edge of one page lies
    // whole on the next, as long as no box is taller than half the view.
    float tallest = 0.0f;
    for (auto const& entry : palette->getPreviews())
        tallest = std::max(tallest, entry.second->getWorldAABB().max.y - entry.second->getWorldAABB().min.y);
    // With a view 36 high the limit is 18. A taller box could be cut by the edge on each page and
    // would then never be checked.
    ASSERT_LE(tallest, palette->getCamSize().y / 2);
    // Paths of the previews that have lain whole inside some page; compared with the full list
    // after the last page.
    std::set<std::string> seen;
    // Until the lowest box has been in view.
    for (int page = 0; palette->getCamPos().y + palette->getCamSize().y / 2 > lowest; ++page) {
        SCOPED_TRACE(page);
        std::vector<uint8_t> const frame = TestSupport::drawScreenFrame();
        // With this environment variable set, each page is also saved as a picture for looking at;
        // without it nothing is written.
        if (char const* folder = std::getenv("VARNO_PALETTE_FRAME_DIR"))
            Ovtv::PngWriter::save(std::string(folder) + "/palette_" + std::to_string(page) + ".png",
                                  TestSupport::GLContext::WIDTH, TestSupport::GLContext::HEIGHT, frame.data());
        for (auto const& entry : palette->getPreviews()) {
            Box const b = boxOf(entry.second);
            // World top becomes the smaller screen row, so the two corners come out in the order
            // that the pixel loops need.
            Vector2 const topLeft = palette->_worldToScreen(Vector2(b.left, b.top));
            Vector2 const bottomRight = palette->_worldToScreen(Vector2(b.right, b.bottom));
            // A box cut by the screen edge is left for a neighbouring page; reading its pixels
            // would also run outside the frame.
            if (topLeft.x < 0 || topLeft.y < 0 || bottomRight.x > TestSupport::GLContext::WIDTH ||
                bottomRight.y > TestSupport::GLContext::HEIGHT)
                continue;
            SCOPED_TRACE(entry.first);
            seen.insert(entry.first);
            // Something lighter than the shade in its box, or for a thin box
            // within a unit of its middle; outlines aside.
            Vector2 const middle = (topLeft + bottomRight) * 0.5f;
            // 20 pixels is one unit at this view, so a box just a few pixels thin is still
            // searched over two units, one to each side of its middle.
            Vector2 const half(std::max(20.0f, (bottomRight.x - topLeft.x) / 2), std::max(20.0f, (bottomRight.y - topLeft.y) / 2));
            int lit = 0;
            for (int y = int(middle.y - half.y); y < int(middle.y + half.y); ++y)
                for (int x = int(middle.x - half.x); x < int(middle.x + half.x); ++x) {
                    uint8_t const* p = pixel(frame, x, y);
                    // The three colours are added up, so 120 is a sum of 40 each. Both conditions
                    // belong to the choice: a bright red outline pixel adds 0, as does a dark one.
                    lit += !isRed(p) && p[0] + p[1] + p[2] > 120 ? 1 : 0;
                }
            EXPECT_GT(lit, 0);
        }
        // A drag of half the screen's height up moves the view half a view
        // down; a still drag stops it there.
        Tavrin::Widget::WidgetActionRet drag;
        drag.intValue1 = Tavrin::Widget_Canvas::EVENT_DRAG;
        // 360 pixels up at 20 pixels a unit is 18 units, half the view, which gives the overlap
        // the pages rely on.
        drag.floatValue2 = -float(TestSupport::GLContext::HEIGHT) / 2;
        palette->handleEvent(Palette::PW_CANVAS, drag, nullptr);
        palette->update(0.0f, true);
        // Left alone, the scroll would drift on by 95 percent in the next update and the pages
        // would no longer be half a view apart.
        drag.floatValue2 = 0.0f;
        palette->handleEvent(Palette::PW_CANVAS, drag, nullptr);
        // Ends the test if the view does not move, which would otherwise keep the loop running for
        // ever.
        ASSERT_LT(page, 40);
    }
    // Reports each preview by name that no page showed whole, which would otherwise have gone
    // unchecked without notice.
    for (auto const& entry : palette->getPreviews())
        EXPECT_EQ(1u, seen.count(entry.first)) << entry.first << " never lay whole in view";
}

} // namespace
