// The shape editor's commands and modes: the shapes it adds, deletes and
// steps through, the points it adds, deletes and selects with the buttons
// that follow the selection, the path mode over a real level editor and what
// leaving it hands back, and the definition file it saves and reads again.
#include "ObjectEditorFixture.h"

#include "engine/graphics/TextureManager.h"
#include "engine/widgets/Widget_PushButton.h"
#include "game/screens/editor/ObjectDefinitionWriter.h"
#include "support/GameMessageLog.h"
#include "support/LogCapture.h"
#include "support/ScreenSteps.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace EditorTests;
using Varno::ObjectDefinitionWriter;

namespace {

// The corners run round the outline from the lower left and the last edge closes back to the
// first, so the edge after index 1 is the top one and the edge after index 3 is the bottom one.
// Expected points in the tests rely on this order.
std::vector<Vector2> const SQUARE = {Vector2(-1, -1), Vector2(-1, 1), Vector2(1, 1), Vector2(1, -1)};
// This is what the add shape command is expected to make, point for point, so a change of the new
// shape's size or of its starting corner shows up in several tests.
std::vector<Vector2> const TRIANGLE = {Vector2(0, 2), Vector2(2, -2), Vector2(-2, -2)};

// A failed ASSERT in here returns from this helper alone and the calling test runs on, so a test
// that goes on to index the points itself has to check their number again.
void expectPoints(std::vector<Vector2> const& expected, std::vector<Vector2> const& actual)
{
    // Equal sizes are required before the loop, since it indexes both lists by the length of the
    // expected one.
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(expected[i].x, actual[i].x, 1e-4f) << "point " << i;
        EXPECT_NEAR(expected[i].y, actual[i].y, 1e-4f) << "point " << i;
    }
}

// Adds a ready level to the shared fixture for the path mode tests, where the shape editor works
// on an object that belongs to the level editor beneath it.
class Screen_EditorObjectEditorTest : public ObjectEditorFixture {
protected:
    // A level with one box "mover" at (10, 5) turned by the angle, and the
    // level editor on it.
    Screen_Editor* editorWithMover(float degrees = 0.0f)
    {
        // The level's object names this definition by its path, so the file is written before the
        // level is.
        writeDefinition("/Varno/Objects/t_box.hs", {});
        Screen_Editor* made = pushEditor(writeLevel(
            "movers", object("mover", Vector2(10, 5),
                             {{"Filename", "/Varno/Objects/t_box.hs"}, {"Angle", std::to_string(degrees)}})));
        // Null stands for both failures, no editor and an editor whose level lacks the mover, so
        // one ASSERT in the test covers the two.
        return made != nullptr && objectNamed(*made, "mover") != nullptr ? made : nullptr;
    }
};

// ---------------------------------------------------------------- shapes

TEST_F(Screen_EditorObjectEditorTest, AnUnreadableFileLeavesNoShapeAndAddShapeStillMakesTheTriangle)
{
    TestSupport::LogCapture log;
    // A definition that cannot be read still yields a screen, not null; it simply starts without a
    // shape.
    ShapeEditor* screen = openShape("/Varno/Objects/missing.hs");
    ASSERT_NE(nullptr, screen);
    // -1 is the index for no current shape, and getPoints then gives null instead of an empty
    // list, so callers must test the pointer before reading points.
    EXPECT_EQ(-1, screen->getCurrentShape());
    EXPECT_EQ(nullptr, screen->getPoints());
    EXPECT_TRUE(screen->getSpriteAttributes().empty());
    // Nothing to step to, select or add to.
    for (int id : {ShapeEditor::OW_NEXT_SHAPE, ShapeEditor::OW_SELECT_ALL, ShapeEditor::OW_ADD_POINT})
        press(screen, id);
    EXPECT_EQ(-1, screen->getCurrentShape());

    // Adding must work from index -1 too: the new shape becomes index 0 and is at once the one
    // being edited.
    press(screen, ShapeEditor::OW_ADD_SHAPE);
    EXPECT_EQ(0, screen->getCurrentShape());
    ASSERT_NE(nullptr, screen->getPoints());
    expectPoints(TRIANGLE, *screen->getPoints());
    // The screen's points and the object's shape are checked apart, since an edit has to reach the
    // object and not just the list the screen works on.
    ASSERT_EQ(1u, screen->getObject()->getShapes().size());
    expectPoints(TRIANGLE, screen->getObject()->getShapes()[0]);

    // The one shape deleted, nothing is edited, and nothing breaks.
    press(screen, ShapeEditor::OW_DELETE_SHAPE);
    // Deleting index 0 of a single shape leads back to -1 and a null point list. The button for
    // this is disabled while there is one shape, but press gets the command through regardless, so
    // the command itself has to cope.
    EXPECT_EQ(-1, screen->getCurrentShape());
    EXPECT_EQ(nullptr, screen->getPoints());
    EXPECT_TRUE(screen->getObject()->getLocalShapes().empty());
    // With no shape left, stepping and deleting must leave the index at -1 and not wrap to 0 or
    // count further down.
    press(screen, ShapeEditor::OW_NEXT_SHAPE);
    press(screen, ShapeEditor::OW_DELETE_SHAPE);
    EXPECT_EQ(-1, screen->getCurrentShape());
}

TEST_F(Screen_EditorObjectEditorTest, ShapeButtonsAddStepThroughAndDeleteShapes)
{
    // The spout definition has one shape of four points, so the screen opens with index 0 current.
    ShapeEditor* screen = openShape("/Varno/Objects/spout.hs");
    ASSERT_NE(nullptr, screen);
    ASSERT_EQ(0, screen->getCurrentShape());
    // A copy, because getPoints follows the current shape and the next commands change which one
    // that is.
    std::vector<Vector2> const spout = *screen->getPoints();
    ASSERT_EQ(4u, spout.size());
    // One shape: nothing to delete or step to; nothing selected.
    for (int id : {ShapeEditor::OW_DELETE_SHAPE, ShapeEditor::OW_NEXT_SHAPE, ShapeEditor::OW_ADD_POINT,
                   ShapeEditor::OW_DELETE_POINTS})
        EXPECT_FALSE(widget(screen, id)->isEnabled()) << id;

    // One point is selected first so that the empty selection after the new shape proves
    // something: index 0 belonged to the old shape and must not carry over to the triangle.
    selectPoints(screen, {0});
    press(screen, ShapeEditor::OW_ADD_SHAPE);
    // The new shape goes to the end of the list, index 1 here, and becomes current.
    EXPECT_EQ(1, screen->getCurrentShape());
    expectPoints(TRIANGLE, *screen->getPoints());
    EXPECT_TRUE(screen->getSelection().empty());
    EXPECT_TRUE(widget(screen, ShapeEditor::OW_DELETE_SHAPE)->isEnabled());
    EXPECT_TRUE(widget(screen, ShapeEditor::OW_NEXT_SHAPE)->isEnabled());

    // Stepping wraps round: from index 1 of two shapes the next one is 0, and its points have come
    // through the adding unchanged.
    press(screen, ShapeEditor::OW_NEXT_SHAPE);
    EXPECT_EQ(0, screen->getCurrentShape());
    expectPoints(spout, *screen->getPoints());

    // Index 0 of two is deleted, so the triangle slides from 1 down to 0. The index stays at 0 and
    // the screen has to show the triangle's points, not those of the shape just removed.
    press(screen, ShapeEditor::OW_DELETE_SHAPE);
    EXPECT_EQ(0, screen->getCurrentShape());
    expectPoints(TRIANGLE, *screen->getPoints());
    ASSERT_EQ(1u, screen->getObject()->getShapes().size());
    expectPoints(TRIANGLE, screen->getObject()->getShapes()[0]);
    // Back at one shape, both buttons go off again, as they were on opening.
    EXPECT_FALSE(widget(screen, ShapeEditor::OW_DELETE_SHAPE)->isEnabled());
    EXPECT_FALSE(widget(screen, ShapeEditor::OW_NEXT_SHAPE)->isEnabled());
}

// ---------------------------------------------------------------- points

TEST_F(Screen_EditorObjectEditorTest, AddPointPlacesTheNewPointByTheSelectionAndTheMode)
{
    // Two points two units apart give the midpoint (1, 0), which makes it easy to see whether a
    // new point went between them or beside the end.
    std::vector<Vector2> const line = {Vector2(0, 0), Vector2(2, 0)};
    // Four points make one whole curve segment; a further segment shares its end point and so adds
    // three, giving seven.
    std::vector<Vector2> const curve = {Vector2(0, 0), Vector2(1, 0), Vector2(2, 0), Vector2(3, 0)};
    // Each row is one press of add point: the points in the file, the one index selected, the
    // mode, and the points and selection expected afterwards.
    struct Case {
        char const* name;
        std::vector<Vector2> points;
        int selected;
        bool curve;
        std::vector<Vector2> expected;
        // The one index selected after the press. In curve mode it is the outermost new point: 6
        // when a segment is added after four points, 0 when it is added in front.
        int selectedAfter;
    };
    // Plain mode steps 5 by 5 when the point goes beside the others: (1, 1) gives (6, 6), and the
    // midpoint (1, 0) of the line gives (6, 5). Curve mode steps 5 by 2 from the end it grows: (3,
    // 0) gives (8, 2), (13, 4) and (18, 6). At the start the points go in front one after another,
    // so (5, 2), (10, 4), (15, 6) read backwards in the result. The line of two gains just two
    // points, as four already make a segment.
    std::vector<Case> const cases = {
        {"a lone point gains one beside it", {Vector2(1, 1)}, 0, false, {Vector2(1, 1), Vector2(6, 6)}, 1},
        {"the second of two: the midpoint beside the end", line, 1, false,
         {Vector2(0, 0), Vector2(2, 0), Vector2(6, 5)}, 2},
        {"the first of two: the midpoint between", line, 0, false, {Vector2(0, 0), Vector2(1, 0), Vector2(2, 0)}, 1},
        {"a corner: the next edge's midpoint after it", SQUARE, 1, false,
         {Vector2(-1, -1), Vector2(-1, 1), Vector2(0, 1), Vector2(1, 1), Vector2(1, -1)}, 2},
        {"the last corner: the closing edge's midpoint appended", SQUARE, 3, false,
         {Vector2(-1, -1), Vector2(-1, 1), Vector2(1, 1), Vector2(1, -1), Vector2(0, -1)}, 4},
        {"a curve's end: a segment more, each point 5 by 2 on", curve, 3, true,
         {Vector2(0, 0), Vector2(1, 0), Vector2(2, 0), Vector2(3, 0), Vector2(8, 2), Vector2(13, 4),
          Vector2(18, 6)},
         6},
        {"a curve's start: a segment before it", curve, 0, true,
         {Vector2(15, 6), Vector2(10, 4), Vector2(5, 2), Vector2(0, 0), Vector2(1, 0), Vector2(2, 0),
          Vector2(3, 0)},
         0},
        {"a curve's middle: the selection moves on and the last pass appends", curve, 1, true,
         {Vector2(0, 0), Vector2(1, 0), Vector2(2, 0), Vector2(3, 0), Vector2(8, 2)}, 4},
        {"a curve of two: filled up to a whole segment", line, 1, true,
         {Vector2(0, 0), Vector2(2, 0), Vector2(7, 2), Vector2(12, 4)}, 3},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // One file name serves all rows and is rewritten for each, which works because the screen
        // of the row before has been cleared by then.
        writeShape("/Varno/Objects/t_points.hs", c.points);
        ShapeEditor* screen = openShape("/Varno/Objects/t_points.hs");
        ASSERT_NE(nullptr, screen);
        selectPoints(screen, {c.selected});
        // Curve mode after the selection: add point is pressed even where it is disabled.
        if (c.curve)
            press(screen, ShapeEditor::OW_CURVE_MODE);
        press(screen, ShapeEditor::OW_ADD_POINT);
        expectPoints(c.expected, *screen->getPoints());
        // The whole set is compared, so the point selected before the press must have been dropped
        // as well as the new one added.
        EXPECT_EQ(std::set<int>{c.selectedAfter}, screen->getSelection());
        ASSERT_EQ(1u, screen->getObject()->getShapes().size());
        expectPoints(c.expected, screen->getObject()->getShapes()[0]);
        // The next row opens a new screen; without this the old one would stay on the stack
        // beneath it.
        TestSupport::clearScreens();
    }
}

TEST_F(Screen_EditorObjectEditorTest, AddAndDeletePointAreEnabledByTheSelection)
{
    // The selection under test and the state the two buttons must show for it.
    struct Case {
        bool curve;
        std::vector<int> selected;
        bool add;
        bool remove;
    };
    // With four points, delete is on for one to three selected and off for none or for all four,
    // so a shape cannot be emptied. Add needs exactly one selected point; in curve mode that point
    // must also be an end, so 0 and 3 allow it and 1 does not.
    std::vector<Case> const cases = {
        {false, {}, false, false},    {false, {2}, true, true},    {false, {0, 2}, false, true},
        {false, {0, 1, 2, 3}, false, false}, {true, {0}, true, true}, {true, {3}, true, true},
        {true, {1}, false, true},
    };
    writeShape("/Varno/Objects/t_square.hs", SQUARE);
    for (Case const& c : cases) {
        // The trace gives the number selected and not the index, so the three curve rows read
        // alike and a failure there has to be told apart by the expected values.
        SCOPED_TRACE(testing::Message() << (c.curve ? "curve, " : "") << c.selected.size() << " selected");
        ShapeEditor* screen = openShape("/Varno/Objects/t_square.hs");
        ASSERT_NE(nullptr, screen);
        // The mode is set before the selection here, so the buttons are judged by a selection made
        // in that mode.
        if (c.curve)
            press(screen, ShapeEditor::OW_CURVE_MODE);
        selectPoints(screen, c.selected);
        EXPECT_EQ(c.add, widget(screen, ShapeEditor::OW_ADD_POINT)->isEnabled());
        EXPECT_EQ(c.remove, widget(screen, ShapeEditor::OW_DELETE_POINTS)->isEnabled());
        TestSupport::clearScreens();
    }
}

TEST_F(Screen_EditorObjectEditorTest, SelectAllTwiceSelectsNothingAndAllSelectedAreNotDeleted)
{
    writeShape("/Varno/Objects/t_square.hs", SQUARE);
    ShapeEditor* screen = openShape("/Varno/Objects/t_square.hs");
    ASSERT_NE(nullptr, screen);
    // With nothing selected the command takes all four points; pressed again while all four are
    // selected, it clears them.
    press(screen, ShapeEditor::OW_SELECT_ALL);
    EXPECT_EQ((std::set<int>{0, 1, 2, 3}), screen->getSelection());
    // All four are still selected and the button is disabled for that, but press gets through, so
    // the command itself must refuse to leave a shape without points.
    press(screen, ShapeEditor::OW_DELETE_POINTS);
    expectPoints(SQUARE, *screen->getPoints());
    press(screen, ShapeEditor::OW_SELECT_ALL);
    EXPECT_TRUE(screen->getSelection().empty());
}

TEST_F(Screen_EditorObjectEditorTest, DeletePointsTakesTheSelectedAndDisablesBothPointButtons)
{
    writeShape("/Varno/Objects/t_square.hs", SQUARE);
    ShapeEditor* screen = openShape("/Varno/Objects/t_square.hs");
    ASSERT_NE(nullptr, screen);
    // Given out of order on purpose: both indices refer to the square as it stands before the
    // delete. Were 1 taken out first without allowing for it, the old point 3 would sit at 2 and
    // the wrong corner would go.
    selectPoints(screen, {3, 1});
    ASSERT_TRUE(widget(screen, ShapeEditor::OW_DELETE_POINTS)->isEnabled());
    press(screen, ShapeEditor::OW_DELETE_POINTS);
    // Points 0 and 2 remain, in their old order.
    expectPoints({Vector2(-1, -1), Vector2(1, 1)}, *screen->getPoints());
    expectPoints({Vector2(-1, -1), Vector2(1, 1)}, screen->getObject()->getShapes()[0]);
    // The old indices would point at other points or past the end of the shorter list, so the
    // selection is emptied, and an empty selection switches both buttons off.
    EXPECT_TRUE(screen->getSelection().empty());
    EXPECT_FALSE(widget(screen, ShapeEditor::OW_DELETE_POINTS)->isEnabled());
    EXPECT_FALSE(widget(screen, ShapeEditor::OW_ADD_POINT)->isEnabled());
}

TEST_F(Screen_EditorObjectEditorTest, SnapAndRotationLockKeysShowTheirState)
{
    // One row per toggle key: its widget, the picture for each state and the getter that reports
    // the state.
    struct Case {
        int id;
        char const* on;
        char const* off;
        // A pointer to the getter lets one loop body ask the screen about either key.
        bool (ShapeEditor::*state)() const;
    };
    std::vector<Case> const cases = {
        {ShapeEditor::OW_SNAP, "/Varno/Textures/editor_snap_on.png", "/Varno/Textures/editor_snap_off.png",
         &ShapeEditor::isSnapOn},
        {ShapeEditor::OW_ROTATION_LOCK, "/Varno/Textures/editor_rotationlock_on.png",
         "/Varno/Textures/editor_rotationlock_off.png", &ShapeEditor::isRotationLockOn},
    };
    ShapeEditor* screen = openShape("/Varno/Objects/spout.hs");
    ASSERT_NE(nullptr, screen);
    Tavrin::TextureManager* textures = Tavrin::TextureManager::getInstancePtr();
    for (Case const& c : cases) {
        SCOPED_TRACE(c.id);
        auto* key = dynamic_cast<Tavrin::Widget_PushButton*>(widget(screen, c.id));
        ASSERT_NE(nullptr, key);
        // Textures are compared by address, which works because the manager gives the same texture
        // for the same path.
        EXPECT_EQ(textures->getTexture(c.off).get(), key->getNormalTexture().get());
        // Pressed as the player presses it.
        TestSupport::tapWidget(screen, c.id);
        // The parentheses round the member access are needed, as a call binds tighter than the ->*
        // operator.
        EXPECT_TRUE((screen->*c.state)());
        EXPECT_EQ(textures->getTexture(c.on).get(), key->getNormalTexture().get());
        // The second tap must bring back both the state and the picture, so that the two cannot
        // drift apart.
        TestSupport::tapWidget(screen, c.id);
        EXPECT_FALSE((screen->*c.state)());
        EXPECT_EQ(textures->getTexture(c.off).get(), key->getNormalTexture().get());
    }
}

// ---------------------------------------------------------------- path mode

TEST_F(Screen_EditorObjectEditorTest, PathModeTakesTheEditorsObjectAndThePointsUpToTheFirstGap)
{
    Screen_Editor* editor = editorWithMover();
    ASSERT_NE(nullptr, editor);
    Tavrin::PropertyList parameters = pathParameters("mover", {Vector2(1, 1), Vector2(3, 1)});
    // This point lies beyond a missing number. Reading stops at the gap, so (9, 9) must not turn
    // up among the points.
    parameters.setValueForKey("PathPoint3", Tavrin::Property(Vector2(9, 9)));
    parameters.setValueForKey("PathIsCurve", Tavrin::Property(1));
    // The centre and size given here must come back as the screen's own view below, in place of
    // the default view that shape mode starts on.
    parameters.setValueForKey("CamPos", Tavrin::Property(Vector2(10, 5)));
    parameters.setValueForKey("CamSize", Tavrin::Property(Vector2(32, 18)));
    ShapeEditor* screen = push(parameters);
    ASSERT_NE(nullptr, screen);
    EXPECT_TRUE(screen->isPathMode());
    // The same pointer, not a copy: path mode works on the object the level editor holds, so
    // whatever is done to it here is done to the level.
    EXPECT_EQ(objectNamed(*editor, "mover"), screen->getObject());
    expectPoints({Vector2(1, 1), Vector2(3, 1)}, *screen->getPoints());
    EXPECT_TRUE(screen->isCurveMode());
    // Path mode snaps to whole units and draws a far more opaque background than shape mode, which
    // snaps to tenths.
    EXPECT_EQ(Vector2(1, 1), screen->getSnapSize());
    EXPECT_EQ(Tavrin::Color(50, 50, 50, 225), screen->getBackgroundColor());
    EXPECT_EQ(Vector2(10, 5), screen->getCamPos());
    EXPECT_EQ(Vector2(32, 18), screen->getCamSize());
    // These commands act on an object's shapes or its definition file, neither of which a path
    // edit may change, so their buttons are hidden.
    for (int id : {ShapeEditor::OW_ADD_SHAPE, ShapeEditor::OW_DELETE_SHAPE, ShapeEditor::OW_NEXT_SHAPE,
                   ShapeEditor::OW_SAVE})
        EXPECT_FALSE(widget(screen, id)->isVisible()) << id;
    EXPECT_TRUE(widget(screen, ShapeEditor::OW_CURVE_MODE)->isVisible());
    // The level's object keeps its shapes: the shape buttons do nothing here.
    size_t const shapes = screen->getObject()->getLocalShapes().size();
    // Hiding the button is not enough, since press reaches the command all the same; the count
    // shows that the command itself does nothing in path mode.
    press(screen, ShapeEditor::OW_ADD_SHAPE);
    EXPECT_EQ(shapes, screen->getObject()->getLocalShapes().size());
}

TEST_F(Screen_EditorObjectEditorTest, ShapeModeStartsOnTheDefaultViewWithTheFineGrid)
{
    ShapeEditor* screen = openShape("/Varno/Objects/spout.hs");
    ASSERT_NE(nullptr, screen);
    EXPECT_FALSE(screen->isPathMode());
    EXPECT_FALSE(screen->isCurveMode());
    EXPECT_EQ(Vector2(0, 0), screen->getCamPos());
    // 12 by 6.75 keeps the 16 to 9 proportion of the screen.
    EXPECT_EQ(Vector2(12.0f, 6.75f), screen->getCamSize());
    EXPECT_EQ(Vector2(0.1f, 0.1f), screen->getSnapSize());
    EXPECT_EQ(Tavrin::Color(0, 0, 0, 64), screen->getBackgroundColor());
    std::string const file = read(std::string(VARNO_CONTENT_BUILD_DIR) + "/Varno/Objects/spout.hs");
    // The sprite attributes are read straight from the built file and compared with what the
    // screen kept from its own load.
    auto const sprites = ObjectDefinitionWriter::readSpriteAttributes(file.data(), unsigned(file.size()));
    // Without a fixed count, two empty lists would pass the comparison that follows.
    EXPECT_EQ(2u, sprites.size());
    EXPECT_EQ(sprites, screen->getSpriteAttributes());
}

TEST_F(Screen_EditorObjectEditorTest, BackHandsTheEditedPathToTheLevelEditorOnce)
{
    Screen_Editor* editor = editorWithMover();
    ASSERT_NE(nullptr, editor);
    ShapeEditor* screen = push(pathParameters("mover", {Vector2(0, 0), Vector2(4, 0)}));
    ASSERT_NE(nullptr, screen);
    // The second of two points is selected, so add point has one to work from and the path grows
    // to three.
    selectPoints(screen, {1});
    press(screen, ShapeEditor::OW_ADD_POINT);
    // Copied while the screen is still on the stack; it is popped before the comparison with the
    // level's record.
    std::vector<Vector2> const edited = *screen->getPoints();
    ASSERT_EQ(3u, edited.size());

    press(screen, ShapeEditor::OW_BACK);
    // Going back marks the screen as leaving at once, but it stays on the stack until the next
    // update.
    EXPECT_TRUE(screen->isLeaving());
    // Back again before the pop: nothing more is handed back or popped.
    screen->backKeyPressed();
    Tavrin::ScreenManager::update(0.0f);
    // A second pop would have taken the level editor off as well, so finding it on top shows that
    // the repeated back was ignored.
    EXPECT_EQ(editor, Tavrin::ScreenManager::peekTop());
    expectPoints(edited, recordIn(*editor, objectNamed(*editor, "mover"))->pathPoints);
}

TEST_F(Screen_EditorObjectEditorTest, RecentredPathStaysWhereItWasOnScreen)
{
    // The turn matters: with the object at 0 degrees, moving it by the unturned mean would look
    // right too.
    Screen_Editor* editor = editorWithMover(30.0f);
    ASSERT_NE(nullptr, editor);
    InteractiveObject* mover = objectNamed(*editor, "mover");
    std::vector<Vector2> const path = {Vector2(1, 1), Vector2(3, 1), Vector2(5, 4)};
    // The path's points as the level shows them, taken before the screen can move the object.
    std::vector<Vector2> before;
    for (Vector2 const& p : path)
        before.push_back(mover->transformPoint(p));
    Tavrin::PropertyList parameters = pathParameters("mover", path);
    parameters.setValueForKey("RecalculateCenter", Tavrin::Property(1));
    ShapeEditor* screen = push(parameters);
    ASSERT_NE(nullptr, screen);
    screen->backKeyPressed();
    Tavrin::ScreenManager::update(0.0f);

    std::vector<Vector2> const& handed = recordIn(*editor, mover)->pathPoints;
    // The mean of the path is (3, 2). Taking it from each point turns (1, 1), (3, 1), (5, 4) into
    // (-2, -1), (0, -1), (2, 2).
    expectPoints({Vector2(-2, -1), Vector2(0, -1), Vector2(2, 2)}, handed);
    // The loop indexes the earlier positions by the handed points, and the check inside
    // expectPoints does not stop this test.
    ASSERT_EQ(path.size(), handed.size());
    for (size_t i = 0; i < handed.size(); ++i) {
        // The object has moved by the mean, turned by its own angle, so the shifted points come
        // out where the old ones were.
        Vector2 const shown = mover->transformPoint(handed[i]);
        EXPECT_NEAR(before[i].x, shown.x, 1e-4f) << i;
        EXPECT_NEAR(before[i].y, shown.y, 1e-4f) << i;
    }
}

TEST_F(Screen_EditorObjectEditorTest, PositionOnlyPathEditsSquareAndRestoresTheAngleOnlyWhenOne)
{
    // The value given for the key and whether the object's angle comes back on leaving.
    struct Case {
        int value;
        bool restored;
    };
    for (Case const& c : {Case{1, true}, Case{0, false}}) {
        SCOPED_TRACE(c.value);
        Screen_Editor* editor = editorWithMover(30.0f);
        ASSERT_NE(nullptr, editor);
        InteractiveObject* mover = objectNamed(*editor, "mover");
        // Read from the object instead of written as 30, so the test makes no assumption about the
        // unit.
        float const angle = mover->getLocalAngle();
        // An angle of 0 would let both rows pass without showing anything.
        ASSERT_NE(0.0f, angle);
        Tavrin::PropertyList parameters = pathParameters("mover", {Vector2(0, 0)});
        parameters.setValueForKey("PositionOnlyPath", Tavrin::Property(c.value));
        ShapeEditor* screen = push(parameters);
        ASSERT_NE(nullptr, screen);
        // Having the key at all squares the object up for the edit, so this holds for 0 as well as
        // for 1; the value decides just what happens on leaving.
        EXPECT_EQ(0.0f, mover->getLocalAngle());
        screen->backKeyPressed();
        Tavrin::ScreenManager::update(0.0f);
        EXPECT_FLOAT_EQ(c.restored ? angle : 0.0f, mover->getLocalAngle());
        TestSupport::clearScreens();
    }
}

TEST_F(Screen_EditorObjectEditorTest, WithoutALevelEditorThePathIsEditedAloneAndLeavingLogsIt)
{
    // Made before the push, as the first message is logged while the screen opens.
    TestSupport::LogCapture log;
    Tavrin::PropertyList parameters = pathParameters("mover", {Vector2(1, 1), Vector2(3, 5)});
    // Both keys ask for something to be done to an object and there is none. With one, the mean
    // (2, 3) would be taken off and the points would become (-1, -2) and (1, 2).
    parameters.setValueForKey("RecalculateCenter", Tavrin::Property(1));
    parameters.setValueForKey("PositionOnlyPath", Tavrin::Property(1));
    ShapeEditor* screen = push(parameters);
    ASSERT_NE(nullptr, screen);
    // The path can still be edited without an object, so code in path mode has to allow for null
    // here.
    EXPECT_EQ(nullptr, screen->getObject());
    EXPECT_TRUE(log.contains("no level editor holds 'mover'"));
    screen->backKeyPressed();
    // Nothing follows the points, so they are not moved to their mean.
    expectPoints({Vector2(1, 1), Vector2(3, 5)}, *screen->getPoints());
    EXPECT_TRUE(log.contains("no level editor to take the path of 'mover'"));
    // The screen can be read up to this update, which carries out the pop and leaves the stack
    // empty.
    Tavrin::ScreenManager::update(0.0f);
    EXPECT_EQ(nullptr, Tavrin::ScreenManager::peekTop());
}

// ---------------------------------------------------------------- saving

TEST_F(Screen_EditorObjectEditorTest, SavedDefinitionReloadsIdenticallyAndSavesAgainByteForByte)
{
    // The shipped spout under a name of the store's own, so the store's copy is what loads.
    content.write("Varno/Objects/t_spout.hs", read(std::string(VARNO_CONTENT_BUILD_DIR) + "/Varno/Objects/spout.hs"));
    ShapeEditor* screen = openShape("/Varno/Objects/t_spout.hs");
    ASSERT_NE(nullptr, screen);
    // The properties, sprites and shapes are kept as copies, because the screen and its object are
    // cleared before the comparison.
    Tavrin::PropertyList const properties = screen->getObject()->getProperties();
    auto const sprites = screen->getSpriteAttributes();
    selectPoints(screen, {1});
    // The saved file then differs from the shipped one in both ways the editor allows: one shape
    // has a point more and there is a second shape.
    press(screen, ShapeEditor::OW_ADD_POINT);
    press(screen, ShapeEditor::OW_ADD_SHAPE);
    auto const shapes = screen->getObject()->getLocalShapes();

    // Set up just before the save, so the list of messages holds what the save sent and nothing
    // from the opening.
    TestSupport::GameMessageLog messages;
    press(screen, ShapeEditor::OW_SAVE);
    std::string const saved = content.file("Varno/Objects/t_spout.hs");
    ASSERT_EQ(std::vector<int>{ObjectDefinitionWriter::COPY_FILE_MESSAGE}, messages.ids);
    // The message names the file just written as the source and the matching path under Content as
    // the destination, asking for the saved copy to be carried there.
    EXPECT_EQ(saved, messages.lists[0].getValueForKey("src")->asString());
    EXPECT_EQ("Content/Varno/Objects/t_spout.hs", messages.lists[0].getValueForKey("dest")->asString());
    std::string const first = read(saved);
    // An empty text would make the byte comparison at the end worthless.
    ASSERT_FALSE(first.empty());
    TestSupport::clearScreens();

    // The editor opens what it saved.
    screen = openShape("/Varno/Objects/t_spout.hs");
    ASSERT_NE(nullptr, screen);
    auto const& reloaded = screen->getObject()->getLocalShapes();
    ASSERT_EQ(shapes.size(), reloaded.size());
    for (size_t s = 0; s < shapes.size(); ++s)
        expectPoints(shapes[s], reloaded[s]);
    EXPECT_EQ(sprites, screen->getSpriteAttributes());
    // Equal counts here and equal values for each old name in the loop together rule out both lost
    // and added properties.
    ASSERT_EQ(properties.getEntries().size(), screen->getObject()->getProperties().getEntries().size());
    for (auto const& entry : properties)
        EXPECT_EQ(entry.second.asString(), screen->getObject()->getProperties()[entry.first].asString()) << entry.first;
    // Nothing was edited since the reload, so a difference would mean that numbers or order change
    // a little with each round of loading and saving.
    press(screen, ShapeEditor::OW_SAVE);
    EXPECT_EQ(first, read(saved));
}

TEST_F(Screen_EditorObjectEditorTest, AFailedSaveIsReportedAsksNoCopyAndKeepsTheOldFile)
{
    // A store of its own, so that the blocked folder below affects this test alone.
    TestSupport::TempDir store;
    Varno::GameSettings::UserStoreBasePath = store.path();
    // Despite its name this holds the path of the file, not its text; it is read again after each
    // failed save.
    std::string const old = store.write("Varno/Objects/spout.hs", "old");
    // A folder where the temporary file goes: the write cannot start.
    ASSERT_EQ(0, mkdir(store.file("Varno/Objects/spout.hs.part").c_str(), 0755));
    struct Case {
        char const* object;
    };
    // The first name fails on the blocked temporary file. The second climbs two folders from
    // Varno, which ends one level above the store, and its save must fail as well.
    for (Case const& c : {Case{"/Varno/Objects/spout.hs"}, Case{"/Varno/../../spout.hs"}}) {
        SCOPED_TRACE(c.object);
        TestSupport::LogCapture log;
        ShapeEditor* screen = openShape(c.object);
        ASSERT_NE(nullptr, screen);
        // Opening these names may log lines of its own; dropping them leaves the count below to
        // the save.
        log.clear();
        TestSupport::GameMessageLog messages;
        press(screen, ShapeEditor::OW_SAVE);
        EXPECT_EQ(1u, log.countAtLeast(Tavrin::Logger::LOG_ERROR));
        // A copy request after a failed save would send an outdated file or none, so no message
        // may go out.
        EXPECT_TRUE(messages.ids.empty());
        EXPECT_EQ("old", read(old));
        TestSupport::clearScreens();
    }
}

} // namespace
