/*
 * Drives a rotary dial with one scripted finger and checks the angle and speed it reports. The
 * fixture puts the dial under a widget manager; tests script touches and then run a frame, which
 * returns the reports made. While held, the dial turns by the finger's change of direction around
 * its centre; once let go, it coasts with damped speed. Odd finger calls and drawing are tested on
 * the dial directly, without the manager.
 */
#include "engine/widgets/Widget_Spinner.h"

#include "engine/graphics/CircleHelper.h"
#include "engine/graphics/SpriteBatch.h"
#include "support/GestureFixture.h"
#include "support/GLTest.h"
#include "support/LogCapture.h"
#include "support/SpriteFrames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using Tavrin::FingerInfo;
using Tavrin::SpriteBatch;
using Tavrin::Vector2;
using Tavrin::Widget;
using Tavrin::Widget_Spinner;

namespace {

float const PI = 3.1415927f;
float const NOT_A_NUMBER = std::numeric_limits<float>::quiet_NaN();
float const RADIUS = 40.0f;
Vector2 const CENTRE(200, 200);

// A point on a circle around the spinner; positive degrees turn clockwise on
// the screen, whose y axis points down.
Vector2 around(float degrees)
{
    float const r = degrees * PI / 180.0f;
    return CENTRE + Vector2(std::cos(r), std::sin(r)) * RADIUS;
}

class SpinnerTest : public TestSupport::GestureFixture {
protected:
    SpinnerTest()
    {
        // The box is 100 wide, so its half width is 50 and the circle of radius 40 used by
        // around() stays inside it at any angle.
        spinner = new Widget_Spinner(5, CENTRE, Vector2(100, 100));
        manager.addWidget(spinner, 1);
    }

    void downAt(Vector2 p) { down(1, p.x, p.y); }
    void moveTo(Vector2 p) { move(1, p.x, p.y); }

    // Grabs the dial at 0 degrees and turns the finger to the given angle in one move.
    void turnOnce(float degrees, float dt)
    {
        downAt(around(0));
        // The press needs a frame of its own, so that the move that follows is measured from 0
        // degrees. With 10 degrees and a step of 0.1 s the speed comes out as 100 degrees per
        // second.
        frame(dt);
        moveTo(around(degrees));
        frame(dt);
    }

    Widget_Spinner* spinner;
};

TEST_F(SpinnerTest, TakesOnlyTouchesInsideItsInscribedCircle)
{
    struct Row {
        Vector2 at;
        bool taken;
    };
    // The circle has radius 50. (249, 200) lies 49 from the centre and is taken, while (240, 240)
    // lies 40 * sqrt(2) = 56.6 away and is refused although the box contains it.
    std::vector<Row> const rows = {
        {Vector2(200, 200), true},
        {Vector2(249, 200), true},
        {Vector2(200, 151), true},
        {Vector2(235, 235), true},  // 49.5 from the centre
        {Vector2(240, 240), false}, // inside the box, outside the circle
        {Vector2(160, 245), false},
    };
    for (Row const& row : rows) {
        downAt(row.at);
        frame();
        ASSERT_EQ(manager.getFinger(1) != nullptr, 1u);
        EXPECT_EQ(manager.getFinger(1)->focusWidget == spinner, row.taken) << row.at.x << "," << row.at.y;
        EXPECT_EQ(spinner->getHeldFinger() != nullptr, row.taken);
        up(1);
        frame();
    }
}

TEST_F(SpinnerTest, QuarterTurnInSmallMovesReportsAGrowingPositiveAngle)
{
    float const dt = 0.1f;
    downAt(around(0));
    std::vector<TestSupport::ReportLog::Event> events = frame(dt);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].id, 5);
    EXPECT_EQ(events[0].widget, spinner);
    EXPECT_FLOAT_EQ(events[0].ret.floatValue1, 0.0f);
    float last = 0.0f;
    for (int step = 1; step <= 9; ++step) {
        moveTo(around(step * 10.0f));
        events = frame(dt);
        ASSERT_EQ(events.size(), 1u) << step;
        EXPECT_GT(events[0].ret.floatValue1, last);
        EXPECT_NEAR(events[0].ret.floatValue2, 100.0f, 0.05f); // 10 degrees in 0.1 s
        last = events[0].ret.floatValue1;
    }
    EXPECT_NEAR(last, 90.0f, 0.01f);
    // A finger that stays still turns nothing and stops the reported speed.
    events = frame(dt);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_NEAR(events[0].ret.floatValue1, 90.0f, 0.01f);
    EXPECT_FLOAT_EQ(events[0].ret.floatValue2, 0.0f);
}

TEST_F(SpinnerTest, OneMoveTurnsAtMostAQuarter)
{
    struct Row {
        float fingerTurn;
        float counted;
    };
    // A turn beyond 90 degrees in one move is cut to 90 with its sign kept: 135 counts as 90 and
    // -135 as -90, while 89 passes unchanged.
    std::vector<Row> const rows = {{30, 30}, {-30, -30}, {89, 89}, {135, 90}, {-135, -90}, {170, 90}};
    for (Row const& row : rows) {
        // The angle adds up over touches, so each row starts again from 0.
        spinner->setAngle(0.0f);
        turnOnce(row.fingerTurn, 0.1f);
        EXPECT_NEAR(spinner->getAngle(), row.counted, 0.01f) << row.fingerTurn;
        up(1);
    }
}

TEST_F(SpinnerTest, ReleasedItCoastsWithDampedSpeedAndReportsNothing)
{
    turnOnce(10.0f, 0.1f);
    EXPECT_NEAR(spinner->getAngularSpeed(), 100.0f, 0.05f);
    up(1);
    float speed = spinner->getAngularSpeed();
    float angle = spinner->getAngle();
    for (int i = 0; i < 5; ++i) {
        // Each coasting frame damps the speed first and then turns by the damped speed: 100
        // becomes 95, and the angle goes from 10 to 10 + 95 * 0.1 = 19.5. Turning before damping
        // would give 20.
        EXPECT_TRUE(frame(0.1f).empty());
        speed *= 0.95f;
        angle += speed * 0.1f;
        EXPECT_NEAR(spinner->getAngularSpeed(), speed, 1e-3f);
        EXPECT_NEAR(spinner->getAngle(), angle, 1e-3f);
    }
}

TEST_F(SpinnerTest, FingerLeavingTheBoxTurnsItOnceMoreAndLetsGo)
{
    downAt(around(0));
    frame(0.1f);
    // The box ends at x = 250. Seen from the centre this point lies at atan2(30, 60), about 26.6
    // degrees, so the last move still counts before the finger is dropped.
    moveTo(Vector2(260, 230)); // out of the box, clockwise of the grab
    frame(0.1f);
    EXPECT_GT(spinner->getAngle(), 0.0f);
    EXPECT_EQ(spinner->getHeldFinger(), nullptr);
    EXPECT_EQ(manager.getFinger(1)->focusWidget, nullptr);
}

TEST_F(SpinnerTest, FingerOnTheVeryCentreTurnsNothing)
{
    downAt(around(0));
    frame(0.1f);
    // The centre has no direction, so neither the move onto it nor the move away from it can yield
    // an angle.
    moveTo(CENTRE);
    frame(0.1f);
    EXPECT_FLOAT_EQ(spinner->getAngle(), 0.0f);
    moveTo(around(60));
    frame(0.1f);
    EXPECT_FLOAT_EQ(spinner->getAngle(), 0.0f);
}

TEST_F(SpinnerTest, UnusableStepsLeaveItAsItIs)
{
    for (float dt : {0.0f, -0.1f, NOT_A_NUMBER, std::numeric_limits<float>::infinity()}) {
        spinner->setAngle(0.0f);
        turnOnce(10.0f, 0.1f);
        ASSERT_NEAR(spinner->getAngularSpeed(), 100.0f, 0.05f);
        // Speed is the turn divided by the step, which gives nothing usable for these steps. The
        // angle still follows the finger to 20, while the speed keeps its last good value of 100.
        moveTo(around(20));
        std::vector<TestSupport::ReportLog::Event> events = frame(dt);
        ASSERT_EQ(events.size(), 1u) << dt;
        EXPECT_NEAR(events[0].ret.floatValue1, 20.0f, 0.01f) << dt;
        EXPECT_NEAR(events[0].ret.floatValue2, 100.0f, 0.05f) << dt;
        up(1);
        float const angle = spinner->getAngle();
        EXPECT_TRUE(frame(dt).empty());
        // Compared exactly: a NaN that got into the angle would fail here, as NaN equals nothing,
        // itself included. The speed also stays at 100 instead of being damped to 95.
        EXPECT_EQ(spinner->getAngle(), angle) << dt;
        EXPECT_NEAR(spinner->getAngularSpeed(), 100.0f, 0.05f) << dt;
    }
}

TEST_F(SpinnerTest, DampingThatWouldNotSettleFallsBackToTheDefault)
{
    // A factor of 1 never slows the dial, 1.5 speeds it up, -0.2 flips its direction on each
    // frame, and NaN would spoil the speed. Each is replaced by 0.95, so 100 becomes 95 after one
    // frame.
    for (float damping : {1.0f, 1.5f, -0.2f, NOT_A_NUMBER}) {
        TestSupport::LogCapture capture;
        spinner->setDamping(damping);
        spinner->setAngularSpeed(100.0f);
        frame(0.1f);
        EXPECT_NEAR(spinner->getAngularSpeed(), 95.0f, 1e-3f) << damping;
        EXPECT_FLOAT_EQ(spinner->getDamping(), 0.95f);
        EXPECT_TRUE(capture.contains("damping")) << damping;
    }
    spinner->setDamping(0.0f); // stops at once
    frame(0.1f);
    EXPECT_EQ(spinner->getAngularSpeed(), 0.0f);
}

TEST_F(SpinnerTest, OddFingerCallsAreHarmless)
{
    FingerInfo stray;
    // The two positions lie a quarter turn apart, so a call that wrongly counted this finger would
    // move the angle away from 0.
    stray.curPos = CENTRE + Vector2(30, 0);
    stray.lastPos = CENTRE + Vector2(0, 30);
    // Moves and releases without a press.
    EXPECT_FALSE(spinner->releaseFingerMoved(2, &stray));
    EXPECT_FALSE(spinner->releaseFingerStayed(2, &stray));
    EXPECT_TRUE(spinner->releaseFingerLeft(2, &stray));
    spinner->releaseFingerUp(2, &stray);
    spinner->notifyFingerLost(2, nullptr);
    EXPECT_EQ(spinner->getAngle(), 0.0f);
    EXPECT_FALSE(spinner->acceptNewFingerDown(2, nullptr));
    EXPECT_FALSE(spinner->acceptNewFingerEntered(2, nullptr));
    Widget::WidgetActionRet ret;
    EXPECT_FALSE(spinner->update(0.1f, ret));

    // A second finger neither takes it nor turns it.
    FingerInfo held;
    held.curPos = held.lastPos = CENTRE + Vector2(10, 0);
    ASSERT_TRUE(spinner->acceptNewFingerDown(1, &held));
    EXPECT_FALSE(spinner->acceptNewFingerDown(2, &stray));
    EXPECT_FALSE(spinner->acceptNewFingerEntered(2, &stray));
    spinner->releaseFingerMoved(2, &stray);
    spinner->releaseFingerUp(2, &stray);
    EXPECT_EQ(spinner->getAngle(), 0.0f);
    EXPECT_EQ(spinner->getHeldFinger(), &held);
    // The spinner keeps a pointer to held, which is a local, and reset() makes it forget that
    // pointer.
    spinner->reset();
    EXPECT_EQ(spinner->getHeldFinger(), nullptr);
}

TEST_F(SpinnerTest, DroppedTouchesLetItCoast)
{
    turnOnce(10.0f, 0.1f);
    // Refusing touches takes the finger away without a release, and the speed of 100 must survive
    // that to give 95 after the next frame.
    manager.ReadyForUserTouches(false);
    EXPECT_EQ(spinner->getHeldFinger(), nullptr);
    manager.ReadyForUserTouches(true);
    EXPECT_TRUE(frame(0.1f).empty());
    EXPECT_NEAR(spinner->getAngularSpeed(), 95.0f, 0.05f);
}

TEST(SpinnerDrawTest, DrawsTheTextureTurnedByItsAngleAtTheDrawOffset)
{
    Tavrin::SharedPtr<Tavrin::Texture> texture = TestSupport::standInTexture("/dial.png", 9);
    texture->mMinUV = Vector2(0.25f, 0.5f);
    texture->mMaxUV = Vector2(0.75f, 1.0f);
    Widget_Spinner spinner(2, Vector2(100, 50), Vector2(40, 40), texture);
    EXPECT_EQ(spinner.getWidgetType(), Tavrin::WT_SPINNER);
    spinner.setLayer(4);
    spinner.setAngle(90.0f);
    SpriteBatch batch;
    batch.start();
    // The offset moves the centre from (100, 50) to (110, 50). The corner (-20, 20) turned by 90
    // degrees is (-20, -20), which puts the first vertex at (90, 30).
    static_cast<Widget&>(spinner).draw(&batch, Vector2(10, 0));
    ASSERT_EQ(batch.getLayers().count(4), 1u);
    std::vector<Tavrin::PositionTextureColorVert> const& verts = batch.getLayers().at(4)[0]->verts;
    ASSERT_EQ(verts.size(), 6u);
    EXPECT_EQ(batch.getLayers().at(4)[0]->textureName, 9u);
    // Corner (-w/2, +h/2) turned a quarter lands at (-h/2, -w/2) from the centre.
    EXPECT_NEAR(verts[0].x, 90.0f, 1e-3f);
    EXPECT_NEAR(verts[0].y, 30.0f, 1e-3f);
    EXPECT_FLOAT_EQ(verts[0].u, 0.25f);
    EXPECT_FLOAT_EQ(verts[0].v, 1.0f);
    EXPECT_EQ(verts[0].r, 255);
    EXPECT_EQ(verts[0].a, 255);

    Widget_Spinner bare(3, Vector2(0, 0), Vector2(40, 40));
    SpriteBatch empty;
    empty.start();
    bare.draw(&empty);
    bare.draw(nullptr);
    EXPECT_TRUE(empty.getLayers().empty());
}

class SpinnerTouchDiscTest : public TestSupport::GLTest {};

TEST_F(SpinnerTouchDiscTest, TouchedItDrawsTheDiscInTheTouchColour)
{
    Widget_Spinner spinner(2, Vector2(100, 50), Vector2(40, 40), TestSupport::standInTexture("/dial.png", 9));
    Tavrin::Color const untouched(1, 2, 3, 4);
    // mVertColors is shared and keeps the colours of the last disc drawn. This disc marks it with
    // 1, so a 1 still found after the spinner is drawn shows that it drew no disc.
    Tavrin::CircleHelper::drawFilledCircleSegment(Vector2(), 0.0f, 1.0f, 360.0f, true, untouched);
    SpriteBatch batch;
    batch.start();
    spinner.draw(&batch);
    EXPECT_EQ(Tavrin::CircleHelper::mVertColors[0], 1); // not touched: no disc

    FingerInfo finger;
    finger.curPos = finger.lastPos = Vector2(100, 50);
    ASSERT_TRUE(spinner.acceptNewFingerDown(1, &finger));
    spinner.draw(&batch);
    EXPECT_EQ((std::vector<int>{Tavrin::CircleHelper::mVertColors[0], Tavrin::CircleHelper::mVertColors[1],
                                Tavrin::CircleHelper::mVertColors[2], Tavrin::CircleHelper::mVertColors[3]}),
              (std::vector<int>{127, 114, 38, 127}));
}

} // namespace
