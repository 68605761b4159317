// The editor's canvas gestures on a loaded level: moving with and without
// snapping, panning, turning one object or a group, the pinch zoom, taps, and
// the gestures a running batch ignores.
#include "EditorFixture.h"

#include "engine/core/ScreenCoord.h"
#include "engine/widgets/FingerInfo.h"
#include "engine/widgets/Widget_Canvas.h"
#include "engine/widgets/WidgetManager.h"
#include "game/screens/editor/EditorGeometry.h"
#include "support/GestureFixture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace EditorTests;
using Tavrin::Widget_Canvas;

namespace {

constexpr float PI = 3.14159265358979f;
float radians(float degrees)
{
    return degrees * PI / 180.0f;
}

// The tests call the editor's event handler directly: the finger helpers change first and second,
// which the canvas was given by address, and then send the event that such a move would raise. The
// last test goes through a real widget manager instead.
class Screen_EditorGesturesTest : public EditorFixture {
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        // A fatal failure in the base set-up returns from that function alone, so it has to be
        // asked for here before more is built on it.
        if (HasFatalFailure())
            return;
        // The screen size is a global shared with other tests, so the old value is kept for
        // TearDown. pixel() relies on 1280 by 720.
        oldScreen = Tavrin::ScreenCoord::sScreenSize;
        Tavrin::ScreenCoord::sScreenSize = Vector2(1280.0f, 720.0f);
        writeDefinition("/Varno/Objects/t_box.hs", {{"Shade", "red"}});
        // Centred at (640, 360) with the full screen size, the canvas covers the whole screen, so
        // a finger at any pixel of it falls on the canvas.
        canvas.reset(new Widget_Canvas(Screen_Editor::WIDGET_CANVAS, Vector2(640, 360), Vector2(1280, 720)));
    }
    void TearDown() override
    {
        canvas.reset();
        Tavrin::ScreenCoord::sScreenSize = oldScreen;
        EditorFixture::TearDown();
    }

    // Boxes with their angles in degrees; the view 64 by 96 units about (0, 0).
    void openBoxes(std::vector<std::pair<std::string, Vector2>> const& boxes, float angle = 0.0f)
    {
        std::string xml;
        for (auto const& b : boxes)
            xml += object(b.first, b.second,
                          {{"Filename", "/Varno/Objects/t_box.hs"}, {"Angle", std::to_string(angle)}});
        open(writeLevel("boxes", xml));
    }
    // The world point under a pixel of the editor's view now.
    Vector2 worldUnder(Vector2 const& pixel) const
    {
        // Unlike pixel(), which is fixed to the starting view, this reads the camera as it is now,
        // so it stays right after a pan or a zoom.
        return Varno::EditorGeometry::screenToWorld(pixel, editor->getCameraPos(), editor->getCameraSize(),
                                                    Tavrin::ScreenCoord::sScreenSize);
    }
    // The pixel over a world point of that view.
    static Vector2 pixel(Vector2 const& world) { return Vector2((world.x + 32.0f) * 20.0f, (48.0f - world.y) * 7.5f); }

    // What the two floats mean depends on the kind: a down or a tap carries a place in pixels, a
    // drag carries the distance moved, and a pinch leaves them at the default, so its finger
    // positions have to come from the canvas passed along.
    void send(int kind, Vector2 const& position = Vector2())
    {
        Tavrin::Widget::WidgetActionRet ret;
        ret.intValue1 = kind;
        ret.floatValue1 = position.x;
        ret.floatValue2 = position.y;
        editor->handleEvent(Screen_Editor::WIDGET_CANVAS, ret, canvas.get());
    }
    void fingerDown(Vector2 const& at)
    {
        // Both positions start equal, so the finger has no movement of its own before the first
        // drag.
        first.curPos = first.lastPos = at;
        ASSERT_TRUE(canvas->acceptNewFingerDown(1, &first));
        send(Widget_Canvas::EVENT_DOWN, at);
    }
    void dragTo(Vector2 const& to)
    {
        // The old position must be saved before the new one overwrites it, because the drag event
        // sends the difference between the two.
        first.lastPos = first.curPos;
        first.curPos = to;
        send(Widget_Canvas::EVENT_DRAG, to - first.lastPos);
    }
    // The second finger 100 pixels from the first at a screen angle
    // (clockwise positive, as y points down).
    void secondFingerAt(float screenDegrees)
    {
        Vector2 const at = first.curPos + Vector2(100.0f * std::cos(radians(screenDegrees)),
                                                  100.0f * std::sin(radians(screenDegrees)));
        // The first call only puts the finger down and sends nothing; later calls move it and send
        // a pinch. A test therefore calls once for the starting angle and again for each turn.
        if (canvas->getSecondFinger() == nullptr) {
            second.curPos = second.lastPos = at;
            ASSERT_TRUE(canvas->acceptNewFingerDown(2, &second));
            return;
        }
        second.lastPos = second.curPos;
        // The first finger is marked as not having moved, so the pinch is a pure turn about it
        // with the distance held at 100 pixels.
        first.lastPos = first.curPos;
        second.curPos = at;
        send(Widget_Canvas::EVENT_PINCH);
    }
    float degreesOf(std::string const& name) const { return named(name)->getWorldAngle() * 180.0f / PI; }

    Vector2 oldScreen;
    std::unique_ptr<Widget_Canvas> canvas;
    Tavrin::FingerInfo first;
    Tavrin::FingerInfo second;
};

TEST_F(Screen_EditorGesturesTest, DragWithSnappingPutsTheCentreOnHalfCells)
{
    struct Row {
        Vector2 target;
        bool snap;
        Vector2 expected;
    };
    // Cells of 0.8: half-cell points every 0.4.
    std::vector<Row> const rows = {
        {{0.65f, -0.65f}, true, {0.8f, -0.8f}},
        {{0.3f, 0.1f}, true, {0.4f, 0.0f}},
        {{-1.3f, 2.5f}, true, {-1.2f, 2.4f}},
        {{0.65f, -0.65f}, false, {0.65f, -0.65f}},
    };
    // Each row loads the level again. The last row expects snapping to be off after three rows
    // that switched it on, so a newly opened editor has to start without it.
    for (Row const& row : rows) {
        SCOPED_TRACE(testing::Message() << row.target.x << "," << row.target.y << (row.snap ? " snapped" : ""));
        openBoxes({{"a", {0, 0}}});
        if (row.snap)
            press(Screen_Editor::WIDGET_SNAP);
        EXPECT_EQ(editor->isSnapOn(), row.snap);
        editor->selectObject(named("a"), true);
        // No row lifts its finger, so the canvas is reset before finger 1 goes down again.
        canvas->reset();
        // Held off its centre: the centre still lands on the grid.
        fingerDown(pixel(Vector2(0.2f, 0.1f)));
        // The same offset is added to the start and the end, so the finger travels exactly the
        // target's distance from (0, 0). In the first row 0.65 / 0.4 is 1.625, which rounds to 2
        // half cells, or 0.8; in the third -1.3 / 0.4 is -3.25, giving -3 and -1.2.
        dragTo(pixel(row.target + Vector2(0.2f, 0.1f)));
        EXPECT_NEAR(named("a")->getWorldPosition().x, row.expected.x, 1e-3f);
        EXPECT_NEAR(named("a")->getWorldPosition().y, row.expected.y, 1e-3f);
    }
}

TEST_F(Screen_EditorGesturesTest, DraggingAGroupSnapsItsCentreAndKeepsTheDistances)
{
    openBoxes({{"a", {0, 0}}, {"b", {3, 1}}});
    press(Screen_Editor::WIDGET_SNAP);
    editor->selectObject(named("a"), false);
    // Passing false adds to the selection instead of replacing it, so both boxes move as one
    // group.
    editor->selectObject(named("b"), false);
    fingerDown(pixel(Vector2(1.5f, 0.5f)));
    dragTo(pixel(Vector2(2.55f, 0.5f)));
    // The centre moves from (1.5, 0.5) towards (2.55, 0.5) and snaps to (2.4, 0.4).
    EXPECT_NEAR(named("a")->getWorldPosition().x, 0.9f, 1e-3f);
    // Both boxes shift by the centre's own move, (2.4 - 1.5, 0.4 - 0.5) = (0.9, -0.1). Snapping
    // each box by itself would put a at (1.2, 0.4) or a like grid point and could change the
    // spacing.
    EXPECT_NEAR(named("a")->getWorldPosition().y, -0.1f, 1e-3f);
    EXPECT_NEAR(named("b")->getWorldPosition().x, 3.9f, 1e-3f);
    EXPECT_NEAR(named("b")->getWorldPosition().y, 0.9f, 1e-3f);
}

TEST_F(Screen_EditorGesturesTest, DragWithNothingSelectedKeepsTheWorldPointUnderTheFinger)
{
    openBoxes({{"a", {0, 0}}});
    Vector2 const from(300.0f, 200.0f);
    Vector2 const to(420.0f, 290.0f);
    fingerDown(from);
    // This must be read before the drag, while the camera is still where the finger went down.
    Vector2 const grabbed = worldUnder(from);
    dragTo(to);
    Vector2 const under = worldUnder(to);
    EXPECT_NEAR(under.x, grabbed.x, 1e-3f);
    EXPECT_NEAR(under.y, grabbed.y, 1e-3f);
    // 120 pixels right is 6 units and 90 pixels down is 12. The camera goes against the finger:
    // left by 6 and, as pixel y points down, up by 12.
    EXPECT_NEAR(editor->getCameraPos().x, -6.0f, 1e-3f);
    EXPECT_NEAR(editor->getCameraPos().y, 12.0f, 1e-3f);
    EXPECT_NEAR(named("a")->getWorldPosition().x, 0.0f, 1e-6f);
}

TEST_F(Screen_EditorGesturesTest, AFingerDownWithNothingSelectedLeavesALaterDragSound)
{
    openBoxes({{"a", {0, 0}}});
    fingerDown(pixel(Vector2(5.0f, 5.0f)));
    // Selected by a tap after the finger went down: no centre was taken.
    send(Widget_Canvas::EVENT_TAP, pixel(Vector2(0.1f, 0.1f)));
    ASSERT_EQ(editor->getSelection().size(), 1u);
    dragTo(pixel(Vector2(6.0f, 5.0f)));
    Vector2 const at = named("a")->getWorldPosition();
    // The mean of an empty selection would be 0 divided by 0, and a NaN from it would spread into
    // the position of the box selected later.
    EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(at.y));
    // The box goes to the finger's world point (6, 5). It does not move by the drag's 1 unit from
    // (0, 0), because there was no starting centre to measure from.
    EXPECT_NEAR(at.x, 6.0f, 1e-3f);
    EXPECT_NEAR(at.y, 5.0f, 1e-3f);
}

TEST_F(Screen_EditorGesturesTest, TurningOneObjectWithSnappingKeepsItOnFiveDegrees)
{
    openBoxes({{"a", {0, 0}}}, 3.0f);
    press(Screen_Editor::WIDGET_SNAP);
    editor->selectObject(named("a"), true);
    fingerDown(Vector2(600, 360));
    secondFingerAt(0.0f);
    // Clockwise on the screen, 2 degrees at a time: clockwise in the world.
    for (int step = 1; step <= 5; ++step) {
        // The starting angle plus the turn so far runs through 1, -1, -3, -5 and -7 degrees, and
        // the box must show a multiple of 5 after each step.
        secondFingerAt(2.0f * float(step));
        float const d = degreesOf("a");
        SCOPED_TRACE(step);
        EXPECT_NEAR(d / 5.0f, std::round(d / 5.0f), 1e-3f);
    }
    // 3 - 10 degrees is -7, snapped to -5.
    EXPECT_NEAR(degreesOf("a"), -5.0f, 1e-3f);
    // The unrounded turn is kept apart from the shown angle. Rounding every 2-degree step from the
    // last snapped angle would stick at 0, since 0 - 2 rounds back to 0.
    EXPECT_NEAR(editor->getRotationAccum(), radians(-10.0f), 1e-4f);
}

TEST_F(Screen_EditorGesturesTest, TurningAGroupWithSnappingTurnsItAboutItsStartingCentre)
{
    openBoxes({{"a", {-2, 1}}, {"b", {2, 1}}});
    press(Screen_Editor::WIDGET_SNAP);
    editor->selectObject(named("a"), false);
    editor->selectObject(named("b"), false);
    fingerDown(Vector2(600, 360));
    secondFingerAt(0.0f);
    secondFingerAt(-3.5f);
    // 3.5 degrees rounds to 5.
    EXPECT_NEAR(degreesOf("a"), 5.0f, 1e-3f);
    // The whole turn is now 7 degrees, and 7 / 5 = 1.4 rounds to 1, so the group stays at 5.
    // Rounding the two halves of 3.5 separately would have made 10.
    secondFingerAt(-7.0f);
    EXPECT_NEAR(degreesOf("a"), 5.0f, 1e-3f);
    EXPECT_NEAR(degreesOf("b"), 5.0f, 1e-3f);
    float const c = std::cos(radians(5.0f));
    float const s = std::sin(radians(5.0f));
    // The centre is (0, 1) and each box is 2 units from it, so after 5 degrees b is near (1.992,
    // 1.174) and a is opposite, near (-1.992, 0.826).
    EXPECT_NEAR(named("b")->getWorldPosition().x, 2.0f * c, 1e-3f);
    EXPECT_NEAR(named("b")->getWorldPosition().y, 1.0f + 2.0f * s, 1e-3f);
    EXPECT_NEAR(named("a")->getWorldPosition().x, -2.0f * c, 1e-3f);
    EXPECT_NEAR(named("a")->getWorldPosition().y, 1.0f - 2.0f * s, 1e-3f);

    // Then one finger moves it: the first drag takes hold where the turn
    // left it, the next moves it 1 unit right.
    Vector2 const turned = named("b")->getWorldPosition();
    canvas->releaseFingerUp(2, &second);
    ASSERT_EQ(canvas->getSecondFinger(), nullptr);
    // Snapping goes off again here; with it on, the 1 unit move below would be rounded to the
    // half-cell grid.
    press(Screen_Editor::WIDGET_SNAP);
    dragTo(first.curPos + Vector2(20.0f, 0.0f));
    EXPECT_NEAR(named("b")->getWorldPosition().x, turned.x, 1e-3f);
    dragTo(first.curPos + Vector2(20.0f, 0.0f));
    EXPECT_NEAR(named("b")->getWorldPosition().x, turned.x + 1.0f, 1e-3f);
    EXPECT_NEAR(named("b")->getWorldPosition().y, turned.y, 1e-3f);
    EXPECT_NEAR(degreesOf("b"), 5.0f, 1e-3f);
}

TEST_F(Screen_EditorGesturesTest, PinchFrom200To400PixelsTakesTheViewFrom160To135Units)
{
    writeLevel("wide", "");
    // The editor is built by hand because openBoxes() always gives the 64 by 96 view, and this
    // test needs one 160 units wide.
    editor.reset(new Screen_Editor());
    Tavrin::PropertyList parameters;
    parameters.setValueForKey("Level", Tavrin::Property(std::string("/Varno/Levels/wide.png")));
    parameters.setValueForKey("CameraSize", Tavrin::Property(Vector2(160.0f, 90.0f)));
    editor->loadPropertyList(parameters);
    fingerDown(Vector2(540, 360));
    second.curPos = second.lastPos = Vector2(740, 360);
    ASSERT_TRUE(canvas->acceptNewFingerDown(2, &second));
    // Both fingers move outwards by 100 pixels before the one pinch is sent. second.lastPos still
    // holds the place where it went down, so the earlier distance reads 200 and the new one 400.
    first.lastPos = first.curPos;
    first.curPos = Vector2(440, 360);
    second.curPos = Vector2(840, 360);
    send(Widget_Canvas::EVENT_PINCH);
    // The distance grew by 200 of the screen's 1280 pixels, and that share of 160 units is 25,
    // leaving 135. The height follows from the screen's shape: 135 * 720 / 1280 = 75.9375.
    EXPECT_NEAR(editor->getCameraSize().x, 135.0f, 1e-3f);
    EXPECT_NEAR(editor->getCameraSize().y, 135.0f * 720.0f / 1280.0f, 1e-3f);
}

TEST_F(Screen_EditorGesturesTest, ATapPicksAndATapOnEmptyGroundClears)
{
    openBoxes({{"a", {0, 0}}, {"b", {5, 0}}});
    send(Widget_Canvas::EVENT_TAP, pixel(Vector2(5.2f, 0.2f)));
    ASSERT_EQ(editor->getSelection().size(), 1u);
    EXPECT_EQ(editor->getSelection().begin()->first, named("b"));
    // A tap on a second object adds it to the selection, so the count goes to 2 before the empty
    // ground clears both.
    send(Widget_Canvas::EVENT_TAP, pixel(Vector2(0.0f, 0.3f)));
    EXPECT_EQ(editor->getSelection().size(), 2u);
    send(Widget_Canvas::EVENT_TAP, pixel(Vector2(15.0f, 15.0f)));
    EXPECT_TRUE(editor->getSelection().empty());
}

TEST_F(Screen_EditorGesturesTest, GesturesDuringABatchChangeNothing)
{
    openBoxes({{"a", {0, 0}}});
    editor->selectObject(named("a"), true);
    press(Screen_Editor::WIDGET_PASTE);
    ASSERT_EQ(editor->getBatchMode(), Screen_Editor::BM_PASTE);
    // The camera and positions are taken after the paste is pressed, so whatever the press itself
    // did is already part of the baseline.
    Vector2 const camera = editor->getCameraPos();
    std::vector<Vector2> before;
    for (auto const& r : editor->getRecords())
        before.push_back(r.object->getWorldPosition());

    fingerDown(pixel(Vector2(4.0f, -4.0f)));
    // Outside a batch this drag would carry the selected box by (5, 2), and the tap after it would
    // clear the selection.
    dragTo(pixel(Vector2(9.0f, -2.0f)));
    send(Widget_Canvas::EVENT_TAP, pixel(Vector2(30.0f, 30.0f)));
    EXPECT_EQ(editor->getSelection().size(), 1u);
    // Compared exactly, without a tolerance: an ignored gesture must not even write back a
    // recomputed value.
    EXPECT_EQ(editor->getCameraPos(), camera);
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(editor->getRecords()[i].object->getWorldPosition(), before[i]) << i;

    // The same tap is sent again after one frame. That it now clears the selection shows the batch
    // had held it back, not the place it was aimed at.
    frame();
    send(Widget_Canvas::EVENT_TAP, pixel(Vector2(30.0f, 30.0f)));
    EXPECT_TRUE(editor->getSelection().empty());
}

TEST_F(Screen_EditorGesturesTest, FingersThroughTheWidgetManagerDragAndZoomAsTheirMovesSay)
{
    openBoxes({{"a", {0, 0}}});
    TestSupport::ReportLog log;
    // The manager has a canvas of its own, so its events are passed on with the widget that sent
    // them, and the editor reads that canvas's fingers instead of the fixture's.
    log.onEvent = [this](int id, Tavrin::Widget::WidgetActionRet const& ret, Tavrin::Widget* widget) {
        if (id == Screen_Editor::WIDGET_CANVAS)
            editor->handleEvent(id, ret, widget);
    };
    Tavrin::WidgetManager manager(&log, Vector2(1280, 720));
    manager.setMultiTouch(true);
    manager.addWidget(new Widget_Canvas(Screen_Editor::WIDGET_CANVAS, Vector2(640, 360), Vector2(1280, 720)), 5);
    float const dt = 1.0f / 60.0f;

    editor->selectObject(named("a"), true);
    manager.touchDown(1, pixel(Vector2(0.5f, 0.0f)));
    manager.update(dt);
    // touchMoved takes the new position first and the previous one second.
    manager.touchMoved(1, pixel(Vector2(1.5f, -1.0f)), pixel(Vector2(0.5f, 0.0f)));
    manager.update(dt);
    manager.touchMoved(1, pixel(Vector2(3.5f, -2.0f)), pixel(Vector2(1.5f, -1.0f)));
    manager.update(dt);
    // The two moves add up to (3.5 - 0.5, -2 - 0) = (3, -2). Losing the first move after the touch
    // would leave the box at (2, -1).
    EXPECT_NEAR(named("a")->getWorldPosition().x, 3.0f, 1e-3f);
    EXPECT_NEAR(named("a")->getWorldPosition().y, -2.0f, 1e-3f);
    manager.touchUp(1, pixel(Vector2(3.5f, -2.0f)));
    manager.update(dt);

    // With nothing selected, two fingers spreading from 200 to 400 pixels zoom in.
    editor->selectObject(nullptr, true);
    float const width = editor->getCameraSize().x;
    manager.touchDown(2, Vector2(540, 360));
    manager.touchDown(3, Vector2(740, 360));
    manager.update(dt);
    manager.update(dt);
    manager.touchMoved(2, Vector2(440, 360), Vector2(540, 360));
    manager.touchMoved(3, Vector2(840, 360), Vector2(740, 360));
    manager.update(dt);
    // The view starts 64 units wide, so 200 / 1280 of it is 10 and 54 remain. The share is taken
    // of the starting width; two halves, each of the width then current, would end near 54.4.
    EXPECT_NEAR(editor->getCameraSize().x, width - 200.0f / 1280.0f * width, 1e-3f);
}

} // namespace
