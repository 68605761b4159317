// The shape editor's canvas: taps that pick within 50 pixels, drags and
// two-finger turns that start on their first event, pans and zooms with
// nothing selected, the snapping grids, the 5-degree turn steps, the scaling
// of the rotation lock, and real fingers through the layout's canvas.
#include "ObjectEditorFixture.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

using namespace EditorTests;

namespace {

// Plays finger gestures on a shape or path of a few points and reads back the points, the
// selection and the view. Most tests set the fingers with fingerDown and secondFingerDown and then
// send events through dragBy, twoFingersTo or tap. Because the first event of a point drag or a
// turn only starts it, these tests send one throwaway event before the movement they measure. A
// test that starts a second gesture resets mCanvas first, so that no finger of the last one
// remains. The final test goes through ScreenManager instead, with touches given as fractions of
// the screen.
float const DEGREE = 3.14159265358979f / 180.0f;
// The default view: 12 units over 1280 pixels, 6.75 over 720.
float const PIXELS_PER_UNIT = 1280.0f / 12.0f;

// Failures are reported at these two lines rather than at the caller, so the tests that loop over
// cases name the case with SCOPED_TRACE.
void expectNear(Vector2 const& expected, Vector2 const& actual, float tolerance = 1e-4f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
}

// World units to the pixels of the default view (y down).
Vector2 pixels(Vector2 const& world)
{
    // Meant for movements, not positions, as it adds no offset for the middle of the screen: (0.5,
    // 0.25) becomes about (53.3, -26.7). It holds while the view is 12 units wide, so not after a
    // zoom.
    return Vector2(world.x * PIXELS_PER_UNIT, -world.y * PIXELS_PER_UNIT);
}

class Screen_EditorObjectEditorGesturesTest : public ObjectEditorFixture {
protected:
    // Writes the same definition file on each call, so a test with several cases replaces the
    // points before it opens the next screen.
    ShapeEditor* openPoints(std::vector<Vector2> const& points)
    {
        writeShape("/Varno/Objects/t_gesture.hs", points);
        return openShape("/Varno/Objects/t_gesture.hs");
    }
    // Returns a copy read from the screen's current list. The index is not checked and must be
    // below the number of points.
    static Vector2 point(ShapeEditor* screen, size_t i) { return (*screen->getPoints())[i]; }
};

TEST_F(Screen_EditorObjectEditorGesturesTest, ADragMovesNothingOnItsFirstEventThenFollowsFromTheStart)
{
    ShapeEditor* screen = openPoints({Vector2(0, 0), Vector2(1, 0), Vector2(0, 1)});
    ASSERT_NE(nullptr, screen);
    selectPoints(screen, {0, 2});
    fingerDown(Vector2(300, 300));
    // This event sets the mode to a drag, but its 40 pixels are not applied, as the unchanged
    // point below shows.
    dragBy(screen, Vector2(40, 0));
    EXPECT_EQ(ShapeEditor::GM_DRAG, screen->getGestureMode());
    expectNear(Vector2(0, 0), point(screen, 0));
    // The two moves add up to (1, 0.5), which takes (0, 0) to (1, 0.5) and (0, 1) to (1, 1.5),
    // while the unselected point 1 stays.
    dragBy(screen, pixels(Vector2(0.5f, 0.25f)));
    dragBy(screen, pixels(Vector2(0.5f, 0.25f)));
    expectNear(Vector2(1, 0.5f), point(screen, 0));
    expectNear(Vector2(1, 1.5f), point(screen, 2));
    expectNear(Vector2(1, 0), point(screen, 1));
    // The object's own shape must follow during the drag, not just the list the editor works on.
    expectNear(Vector2(1, 1.5f), screen->getObject()->getShapes()[0][2]);
    // With points selected the same gesture must leave the view alone; panning is for an empty
    // selection.
    EXPECT_EQ(Vector2(0, 0), screen->getCamPos());
    // Letting go ends it.
    send(screen, Tavrin::Widget_Canvas::EVENT_RELEASE);
    EXPECT_EQ(ShapeEditor::GM_NONE, screen->getGestureMode());
}

TEST_F(Screen_EditorObjectEditorGesturesTest, WithNothingSelectedADragPansAndTwoFingersZoom)
{
    ShapeEditor* screen = openPoints({Vector2(0, 0)});
    ASSERT_NE(nullptr, screen);
    fingerDown(Vector2(600, 300));
    // Unlike a drag of points, a pan takes effect on its first event. At 1280 / 12 pixels to a
    // unit, 100 pixels are 0.9375 units and 50 are 0.46875.
    dragBy(screen, Vector2(100, 50));
    // The content follows the finger: the view moves the other way.
    expectNear(Vector2(-0.9375f, 0.46875f), screen->getCamPos());
    expectNear(Vector2(0, 0), point(screen, 0));

    struct Case {
        float from;
        float to;
        float width;
    };
    // The fingers' distance changes by 200 pixels, which is 1.875 units in the default view.
    // Spreading narrows the view to 10.125 units and pinching widens it to 13.875.
    for (Case const& c : {Case{200, 400, 12.0f - 1.875f}, Case{400, 200, 12.0f + 1.875f}}) {
        SCOPED_TRACE(c.to);
        // Each case needs a new screen, since the expected widths count from the default view of
        // 12 units.
        TestSupport::clearScreens();
        screen = openPoints({Vector2(0, 0)});
        ASSERT_NE(nullptr, screen);
        mCanvas.reset();
        fingerDown(Vector2(400, 360));
        secondFingerDown(Vector2(400 + c.from, 360));
        twoFingersTo(screen, Vector2(400, 360), Vector2(400 + c.to, 360));
        expectNear(Vector2(c.width, c.width * 720.0f / 1280.0f), screen->getCamSize());
        EXPECT_EQ(Vector2(0, 0), screen->getCamPos());
    }
    // Spread wider than the screen in one step, the view would have no width left: that step is dropped.
    Vector2 const before = screen->getCamSize();
    // Set up just before the oversized step, so the message about the zoom must come from that
    // step and not from the cases above.
    TestSupport::LogCapture log;
    twoFingersTo(screen, Vector2(0, 360), Vector2(1800, 360));
    EXPECT_EQ(before, screen->getCamSize());
    EXPECT_TRUE(log.contains("zoom"));
}

TEST_F(Screen_EditorObjectEditorGesturesTest, ATapPicksTheNearestPointOnlyWithinFiftyPixelsAndAlwaysEndsTheGesture)
{
    struct Case {
        float away;
        std::set<int> selection;
    };
    // The two distances lie either side of the limit of 50 pixels. Point 2 is selected beforehand,
    // so a hit adds point 0 to it and a miss must leave it selected.
    for (Case const& c : {Case{49.0f, {0, 2}}, Case{51.0f, {2}}}) {
        SCOPED_TRACE(c.away);
        ShapeEditor* screen = openPoints({Vector2(-2, 0), Vector2(0, 2), Vector2(2, 0)});
        ASSERT_NE(nullptr, screen);
        selectPoints(screen, {2});
        mCanvas.reset();
        // A drag is started first so that there is a gesture for the tap to end, even when the tap
        // hits no point.
        fingerDown(Vector2(700, 300));
        dragBy(screen, Vector2(5, 5));
        ASSERT_EQ(ShapeEditor::GM_DRAG, screen->getGestureMode());
        tap(screen, pixelOf(screen, 0) + Vector2(0, c.away));
        EXPECT_EQ(c.selection, screen->getSelection());
        EXPECT_EQ(ShapeEditor::GM_NONE, screen->getGestureMode());
        TestSupport::clearScreens();
    }
    ShapeEditor* screen = openPoints({Vector2(-2, 0), Vector2(0, 2), Vector2(2, 0)});
    ASSERT_NE(nullptr, screen);
    selectPoints(screen, {1, 2});
    // A tap on a selected point lets it go.
    tap(screen, pixelOf(screen, 2) + Vector2(-10, 0));
    // Only the tapped point leaves the selection; point 1 stays in it.
    EXPECT_EQ(std::set<int>{1}, screen->getSelection());
}

TEST_F(Screen_EditorObjectEditorGesturesTest, SnappingPutsShapesOnTenthsAndPathsOnWholeUnits)
{
    struct Case {
        char const* name;
        bool path;
        bool snap;
        Vector2 move;
        Vector2 expected;
    };
    // On the grid of tenths (0.26, -0.34) goes to (0.3, -0.3), and on whole units (1.4, -2.6) goes
    // to (1, -3). The free case shows that snapping is off until its button is pressed.
    std::vector<Case> const cases = {
        {"shape, snapped", false, true, Vector2(0.26f, -0.34f), Vector2(0.3f, -0.3f)},
        {"shape, free", false, false, Vector2(0.26f, -0.34f), Vector2(0.26f, -0.34f)},
        {"path, snapped", true, true, Vector2(1.4f, -2.6f), Vector2(1, -3)},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Vector2> const start = {Vector2(0, 0), Vector2(3, 0), Vector2(0, 3)};
        ShapeEditor* screen = c.path ? openPath(start) : openPoints(start);
        ASSERT_NE(nullptr, screen);
        if (c.snap)
            press(screen, ShapeEditor::OW_SNAP);
        selectPoints(screen, {0});
        mCanvas.reset();
        fingerDown(Vector2(300, 300));
        dragBy(screen, Vector2(1, 1));
        dragBy(screen, pixels(c.move));
        // Point 0 starts at the origin, so its final position is the move itself, rounded or not.
        expectNear(c.expected, point(screen, 0));
        TestSupport::clearScreens();
    }
}

TEST_F(Screen_EditorObjectEditorGesturesTest, SnappingRoundsHalvesAwayFromZero)
{
    ShapeEditor* screen = openPath({Vector2(0, 0)});
    ASSERT_NE(nullptr, screen);
    // Before the button is pressed the position comes back unchanged, halves included.
    EXPECT_EQ(Vector2(0.5f, -2.5f), screen->_snapPosition(Vector2(0.5f, -2.5f)));
    press(screen, ShapeEditor::OW_SNAP);
    struct Case {
        Vector2 position;
        Vector2 snapped;
    };
    // Rounding halves to even would turn 2.5 into 2, and rounding them upwards would turn -0.5
    // into 0; the first two rows rule out both.
    std::vector<Case> const cases = {
        {Vector2(0.5f, -0.5f), Vector2(1, -1)},
        {Vector2(2.5f, -2.5f), Vector2(3, -3)},
        {Vector2(0.49f, -0.49f), Vector2(0, 0)},
        {Vector2(-7.51f, 7.51f), Vector2(-8, 8)},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.position.x << " " << c.position.y);
        Vector2 const snapped = screen->_snapPosition(c.position);
        EXPECT_FLOAT_EQ(c.snapped.x, snapped.x);
        EXPECT_FLOAT_EQ(c.snapped.y, snapped.y);
    }
}

TEST_F(Screen_EditorObjectEditorGesturesTest, TwoFingersTurnAboutTheMeanInFiveDegreeStepsOfTheWholeTurn)
{
    struct Case {
        bool snap;
        std::vector<float> applied; // degrees after each 3-degree event
    };
    // Snapping rounds the whole turn so far, not each event: 3, 6 and 9 degrees become 5, 5 and
    // 10. Rounding every 3-degree event by itself would have reached 15.
    for (Case const& c : {Case{true, {5, 5, 10}}, Case{false, {3, 6, 9}}}) {
        SCOPED_TRACE(c.snap);
        ShapeEditor* screen = openPoints({Vector2(2, 1), Vector2(0, 1), Vector2(1, 4)});
        ASSERT_NE(nullptr, screen);
        if (c.snap)
            press(screen, ShapeEditor::OW_SNAP);
        // The selected points (2, 1) and (0, 1) have their mean at (1, 1), one unit from each, so
        // they stay opposite each other on a circle of radius 1.
        selectPoints(screen, {0, 1});
        mCanvas.reset();
        Vector2 const centre(500, 400);
        fingerDown(centre);
        secondFingerDown(around(centre, 100, 0));
        // Starts the turn with the finger already at 3 degrees, and the angle counts from there.
        // The loop therefore goes on at 6, 9 and 12 degrees to get turns of 3, 6 and 9.
        twoFingersTo(screen, centre, around(centre, 100, 3));
        EXPECT_EQ(ShapeEditor::GM_TWO_FINGERS, screen->getGestureMode());
        expectNear(Vector2(2, 1), point(screen, 0));
        for (size_t step = 0; step < c.applied.size(); ++step) {
            SCOPED_TRACE(step);
            twoFingersTo(screen, centre, around(centre, 100, 3.0f * float(step + 2)));
            // The gesture's angle stays unrounded with snapping on too; the rounding shows only in
            // the points.
            EXPECT_NEAR(3.0f * float(step + 1) * DEGREE, screen->getGestureAngle(), 1e-4f);
            float const a = c.applied[step] * DEGREE;
            expectNear(Vector2(1 + std::cos(a), 1 + std::sin(a)), point(screen, 0));
            expectNear(Vector2(1 - std::cos(a), 1 - std::sin(a)), point(screen, 1));
        }
        expectNear(Vector2(1, 4), point(screen, 2));
        TestSupport::clearScreens();
    }
}

TEST_F(Screen_EditorObjectEditorGesturesTest, TheRotationLockScalesAboutTheWorldOrigin)
{
    ShapeEditor* screen = openPoints({Vector2(2, 1), Vector2(4, 1)});
    ASSERT_NE(nullptr, screen);
    press(screen, ShapeEditor::OW_ROTATION_LOCK);
    press(screen, ShapeEditor::OW_SELECT_ALL);
    fingerDown(Vector2(100, 360));
    secondFingerDown(Vector2(200, 360));
    // Repeats the starting positions, so it begins the gesture without adding any change of
    // distance.
    twoFingersTo(screen, Vector2(100, 360), Vector2(200, 360));
    // W / (0.1 camW) pixels wider raises the scale by 1.
    twoFingersTo(screen, Vector2(100, 360), Vector2(200 + 1280.0f / 1.2f, 360));
    // A tenth of the 12-unit view is 1.2, so 1280 / 1.2 pixels raise the scale from 1 to 2. The
    // points then double to (4, 2) and (8, 2); scaling about their mean (3, 1) would have given
    // (1, 1) and (5, 1).
    EXPECT_NEAR(2.0f, screen->getGestureScale(), 1e-4f);
    expectNear(Vector2(4, 2), point(screen, 0));
    expectNear(Vector2(8, 2), point(screen, 1));
}

TEST_F(Screen_EditorObjectEditorGesturesTest, ADragAfterATurnStartsAgainFromWhereTheTurnLeftThePoints)
{
    ShapeEditor* screen = openPoints({Vector2(1, 0), Vector2(-1, 0)});
    ASSERT_NE(nullptr, screen);
    press(screen, ShapeEditor::OW_SELECT_ALL);
    Vector2 const centre(500, 400);
    fingerDown(centre);
    secondFingerDown(around(centre, 100, 0));
    twoFingersTo(screen, centre, around(centre, 100, 0));
    // The mean of the two points is the origin, so a quarter turn takes (1, 0) to (0, 1) and (-1,
    // 0) to (0, -1).
    twoFingersTo(screen, centre, around(centre, 100, 90));
    expectNear(Vector2(0, 1), point(screen, 0));
    mCanvas.reset();
    fingerDown(centre);
    // A single finger after the turn must begin a new gesture, whose first event again moves
    // nothing.
    dragBy(screen, Vector2(50, 0));
    EXPECT_EQ(ShapeEditor::GM_DRAG, screen->getGestureMode());
    expectNear(Vector2(0, 1), point(screen, 0));
    dragBy(screen, pixels(Vector2(1, 0)));
    // Counted from the turned points (0, 1) and (0, -1). Starting from those before the turn would
    // give (2, 0) and (0, 0).
    expectNear(Vector2(1, 1), point(screen, 0));
    expectNear(Vector2(1, -1), point(screen, 1));
}

TEST_F(Screen_EditorObjectEditorGesturesTest, RealFingersOnTheLayoutsCanvasPickMoveAndZoom)
{
    using Tavrin::ScreenManager;
    ShapeEditor* screen = openPoints({Vector2(-2, 0), Vector2(2, 0)});
    ASSERT_NE(nullptr, screen);
    // Dividing by this turns pixels into the fractions of the screen that the touch calls are
    // given.
    Vector2 const screenSize(1280, 720);
    Vector2 const at = pixelOf(screen, 0);
    // A touch down and up at one place with an update after each, which must arrive at the editor
    // as a tap and select the point.
    ScreenManager::touchDown(0, at / screenSize);
    ScreenManager::update(0.02f);
    ScreenManager::touchUp(0, at / screenSize);
    ScreenManager::update(0.02f);
    ASSERT_EQ(std::set<int>{0}, screen->getSelection());

    ScreenManager::touchDown(0, at / screenSize);
    ScreenManager::update(0.02f);
    // Three moves of 40 pixels each. The first is used up in starting the drag, so 80 pixels
    // count, which is 0.75 units and brings the point from -2 to -1.25.
    for (int step = 1; step <= 3; ++step) {
        ScreenManager::touchMoved(0, (at + Vector2(40.0f * step, 0)) / screenSize, Vector2());
        ScreenManager::update(0.02f);
    }
    ScreenManager::touchUp(0, (at + Vector2(120, 0)) / screenSize);
    ScreenManager::update(0.02f);
    // The first move starts the drag; the two after it move the point.
    expectNear(Vector2(-2 + 80.0f / PIXELS_PER_UNIT, 0), point(screen, 0), 1e-3f);
    EXPECT_EQ(ShapeEditor::GM_NONE, screen->getGestureMode());

    // Deselected, two fingers spread zoom in.
    ScreenManager::touchDown(0, pixelOf(screen, 0) / screenSize);
    ScreenManager::update(0.02f);
    ScreenManager::touchUp(0, pixelOf(screen, 0) / screenSize);
    ScreenManager::update(0.02f);
    // The zoom below needs an empty selection, as two fingers would otherwise work on the points.
    ASSERT_TRUE(screen->getSelection().empty());
    ScreenManager::touchDown(0, Vector2(400, 400) / screenSize);
    ScreenManager::touchDown(1, Vector2(600, 400) / screenSize);
    ScreenManager::update(0.02f);
    ScreenManager::touchMoved(1, Vector2(800, 400) / screenSize, Vector2());
    ScreenManager::update(0.02f);
    ScreenManager::touchUp(0, Vector2(400, 400) / screenSize);
    ScreenManager::touchUp(1, Vector2(800, 400) / screenSize);
    ScreenManager::update(0.02f);
    // Checks just the direction: spreading the fingers from 200 to 400 pixels apart must leave the
    // view narrower than its default 12 units.
    EXPECT_LT(screen->getCamSize().x, 12.0f);
}

} // namespace
