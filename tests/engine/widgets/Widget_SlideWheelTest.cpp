/*
 * Checks how a slide wheel rolls under a finger, coasts after the release and draws itself.
 * Rolling and coasting go through the fixture's manager, where a held wheel reports its position
 * in floatValue1 and its speed in floatValue2 once per frame. Other tests call the finger methods
 * on a wheel directly to reach cases such as rotation, stray fingers and null. For drawing,
 * drawnQuads runs draw into a fresh SpriteBatch and turns the collected vertices back into boxes,
 * so slices and padding can be compared as plain numbers.
 */
#include "engine/widgets/Widget_SlideWheel.h"

#include "engine/graphics/SpriteBatch.h"
#include "support/GestureFixture.h"
#include "support/LogCapture.h"
#include "support/SpriteFrames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using Tavrin::FingerInfo;
using Tavrin::PositionTextureColorVert;
using Tavrin::SpriteBatch;
using Tavrin::Vector2;
using Tavrin::Widget;
using Tavrin::Widget_SlideWheel;

namespace {

float const NOT_A_NUMBER = std::numeric_limits<float>::quiet_NaN();

class SlideWheelTest : public TestSupport::GestureFixture {
protected:
    SlideWheelTest()
    {
        wheel = new Widget_SlideWheel(6, Vector2(300, 300), Vector2(100, 200));
        manager.addWidget(wheel, 1);
    }

    Widget_SlideWheel* wheel;
};

// The quads a draw put on the layer, six vertices each.
struct Quad {
    float minX, maxX, minY, maxY, minV, maxV;
};

// Returns an empty list when draw put nothing on the layer, which is how the tests recognise a
// wheel that draws nothing. The vertices are read from the batch's memory, so nothing has to reach
// a screen.
std::vector<Quad> drawnQuads(Widget_SlideWheel& wheel, int layer)
{
    SpriteBatch batch;
    batch.start();
    wheel.draw(&batch);
    std::vector<Quad> quads;
    if (!batch.getLayers().count(layer))
        return quads;
    std::vector<PositionTextureColorVert> const& verts = batch.getLayers().at(layer)[0]->verts;
    for (size_t i = 0; i + 6 <= verts.size(); i += 6) {
        // The limits start inside out, so the first vertex replaces all of them.
        Quad q{1e9f, -1e9f, 1e9f, -1e9f, 1e9f, -1e9f};
        for (size_t k = i; k < i + 6; ++k) {
            q.minX = std::min(q.minX, verts[k].x);
            q.maxX = std::max(q.maxX, verts[k].x);
            q.minY = std::min(q.minY, verts[k].y);
            q.maxY = std::max(q.maxY, verts[k].y);
            q.minV = std::min(q.minV, verts[k].v);
            q.maxV = std::max(q.maxV, verts[k].v);
            // The sum reaches 4 * 255 only when all four channels are at 255, that is, opaque
            // white with no tint.
            EXPECT_EQ(verts[k].r + verts[k].g + verts[k].b + verts[k].a, 4 * 255);
        }
        quads.push_back(q);
    }
    return quads;
}

// From rest the speed goes 0 + 0.8 * 100 = 80, then 80 + 0.8 * 20 = 96, then 96 + 0.8 * 4 = 99.2.
// Smoothing towards a still finger's zero leaves a fifth of it, 19.84. The touch itself already
// gives a report, with speed 0.
TEST_F(SlideWheelTest, RolledThirtyPixelsDownItReportsThirtyAndFollowsTheFingersSpeed)
{
    down(1, 300, 300);
    std::vector<TestSupport::ReportLog::Event> events = frame(0.1f);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].id, 6);
    EXPECT_FLOAT_EQ(events[0].ret.floatValue2, 0.0f);
    // 10 pixels in 0.1 s is 100 pixels per second; the speed closes 0.8 of the gap each update.
    std::vector<float> const speeds = {80.0f, 96.0f, 99.2f};
    for (int step = 1; step <= 3; ++step) {
        move(1, 300, 300 + 10.0f * step);
        events = frame(0.1f);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_NEAR(events[0].ret.floatValue1, 10.0f * step, 1e-4f);
        EXPECT_NEAR(events[0].ret.floatValue2, speeds[step - 1], 1e-3f);
    }
    EXPECT_NEAR(wheel->getPosition(), 30.0f, 1e-4f);
    // A still finger pulls the speed towards zero.
    events = frame(0.1f);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_NEAR(events[0].ret.floatValue2, 99.2f * 0.2f, 1e-3f);
}

// The release starts from speed 80 and position 10. The speed is damped first and then moves the
// wheel: 80 * 0.95 = 76, and 76 * 0.1 takes it to 17.6. Swapping the two steps would give 18.
TEST_F(SlideWheelTest, ReleasedItCoastsWithDampedSpeedAndReportsNothing)
{
    down(1, 300, 300);
    frame(0.1f);
    move(1, 300, 310);
    frame(0.1f);
    up(1);
    float speed = wheel->getSpeed();
    float position = wheel->getPosition();
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(frame(0.1f).empty());
        speed *= 0.95f;
        position += speed * 0.1f;
        EXPECT_NEAR(wheel->getSpeed(), speed, 1e-3f);
        EXPECT_NEAR(wheel->getPosition(), position, 1e-3f);
    }
}

TEST_F(SlideWheelTest, RollsAlongItsOwnVerticalAxis)
{
    struct Row {
        float degrees;
        Vector2 move;
        float delta;
    };
    // The finger's move is projected on the wheel's turned vertical axis. At 90 degrees that axis
    // points to negative x, so a move of (10, 0) rolls by -10 and (0, 10) by nothing. A move with
    // a NaN part rolls by 0, even though its y is usable.
    std::vector<Row> const rows = {
        {0, Vector2(0, 10), 10},   {0, Vector2(25, 0), 0},   {0, Vector2(0, -4), -4},
        {90, Vector2(10, 0), -10}, {90, Vector2(0, 10), 0},  {180, Vector2(0, 10), -10},
        {270, Vector2(10, 0), 10}, {0, Vector2(NOT_A_NUMBER, 3), 0},
    };
    for (Row const& row : rows) {
        Widget_SlideWheel drum(1, Vector2(50, 50), Vector2(40, 80));
        drum.setRotation(row.degrees);
        FingerInfo finger;
        finger.lastPos = Vector2(50, 50);
        finger.curPos = finger.lastPos + row.move;
        ASSERT_TRUE(drum.acceptNewFingerDown(1, &finger));
        // The roll happens inside this call, with no update needed, and false means that the wheel
        // keeps the finger.
        EXPECT_FALSE(drum.releaseFingerMoved(1, &finger));
        EXPECT_NEAR(drum.getPosition(), row.delta, 1e-4f) << row.degrees;
        EXPECT_NEAR(drum.getLastDelta(), row.delta, 1e-4f) << row.degrees;
    }
}

// Sixteen slices run from y = 20 to 180, the full 160 around the centre at 100. Their heights
// shrink towards both ends like strips on a cylinder seen from the side, so slices 7 and 8 are the
// tallest and 0 and 15 match.
TEST_F(SlideWheelTest, CurvedSlicesFillTheHeightAndAreTallestInTheMiddle)
{
    Widget_SlideWheel drum(1, Vector2(200, 100), Vector2(50, 160), TestSupport::standInTexture("/drum.png", 4));
    EXPECT_EQ(drum.getWidgetType(), Tavrin::WT_SLIDEWHEEL);
    drum.setLayer(3);
    std::vector<Quad> const slices = drawnQuads(drum, 3);
    ASSERT_EQ(slices.size(), 16u);
    float sum = 0.0f;
    std::vector<float> heights;
    for (Quad const& q : slices) {
        heights.push_back(q.maxY - q.minY);
        sum += heights.back();
        EXPECT_NEAR(q.minX, 175.0f, 1e-3f);
        EXPECT_NEAR(q.maxX, 225.0f, 1e-3f);
    }
    EXPECT_NEAR(sum, 160.0f, 1e-3f);
    EXPECT_NEAR(slices.front().minY, 20.0f, 1e-3f);
    EXPECT_NEAR(slices.back().maxY, 180.0f, 1e-3f);
    for (int i = 1; i < 16; ++i)
        EXPECT_NEAR(slices[i].minY, slices[i - 1].maxY, 1e-3f); // no gaps, no overlaps
    float const tallest = *std::max_element(heights.begin(), heights.end());
    EXPECT_FLOAT_EQ(heights[7], tallest);
    EXPECT_NEAR(heights[8], tallest, 1e-3f);
    EXPECT_LT(heights[0], heights[1]);
    EXPECT_NEAR(heights[0], heights[15], 1e-3f);
    // Each slice shows a sixteenth of the texture, shifted against the position.
    drum.setPosition(2.0f);
    drum.setRollFactor(0.5f);
    std::vector<Quad> const rolled = drawnQuads(drum, 3);
    ASSERT_EQ(rolled.size(), 16u);
    // Position 2 times roll factor 0.5 shifts V by -1. From slice to slice the range drops by a
    // sixteenth, so slice 2 starts at -2/16 - 1 = -1.125.
    EXPECT_NEAR(rolled[0].minV, -1.0f, 1e-5f);
    EXPECT_NEAR(rolled[0].maxV, -1.0f + 1.0f / 16, 1e-5f);
    EXPECT_NEAR(rolled[2].minV, -2.0f / 16 - 1.0f, 1e-5f);
}

TEST_F(SlideWheelTest, FlatItFillsThePaddedBox)
{
    Widget_SlideWheel drum(1, Vector2(200, 100), Vector2(100, 200), TestSupport::standInTexture("/drum.png", 4));
    drum.setCurved(false);
    drum.setPosition(4.0f);
    drum.setRollFactor(0.25f);
    drum.setUVScale(Vector2(2.0f, 3.0f));
    // The order is left, right, top, bottom. The box is 100 - 40 = 60 wide and 200 - 20 = 180
    // tall, and its centre moves by half the difference of opposite sides: (10 - 30) / 2 = -10 and
    // (20 - 0) / 2 = 10. That puts it at (190, 110).
    drum.setPadding(10, 30, 20, 0);
    EXPECT_FLOAT_EQ(drum.getHorizontalPadding(), 40.0f);
    EXPECT_FLOAT_EQ(drum.getVerticalPadding(), 20.0f);
    EXPECT_EQ(drum.getPaddingCentre(), Vector2(-10, 10));
    std::vector<Quad> const quads = drawnQuads(drum, 0);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_NEAR(quads[0].minX, 160.0f, 1e-3f);
    EXPECT_NEAR(quads[0].maxX, 220.0f, 1e-3f);
    EXPECT_NEAR(quads[0].minY, 20.0f, 1e-3f);
    EXPECT_NEAR(quads[0].maxY, 200.0f, 1e-3f);
    // Flat, the shift is added and not subtracted as on the curved wheel: 4 * 0.25 = 1, and the V
    // scale of 3 carries the range to 4.
    EXPECT_NEAR(quads[0].minV, 1.0f, 1e-5f);
    EXPECT_NEAR(quads[0].maxV, 4.0f, 1e-5f);
}

TEST_F(SlideWheelTest, PaddingThatLeavesNoBoxOrIsNotANumberIsSafe)
{
    Widget_SlideWheel drum(1, Vector2(200, 100), Vector2(100, 200), TestSupport::standInTexture("/drum.png", 4));
    for (bool curved : {true, false}) {
        drum.setCurved(curved);
        // 60 + 40 uses up the whole width of 100, and a box of zero width draws nothing.
        drum.setPadding(60, 40, 0, 0);
        EXPECT_TRUE(drawnQuads(drum, 0).empty());
        drum.setPadding(0, 0, -300, 0); // a negative padding stays as given: the box grows
        EXPECT_FALSE(drawnQuads(drum, 0).empty());
        TestSupport::LogCapture capture;
        // A part that is not a number counts as 0 and is logged, while the usable 10 is kept: the
        // sum is 10 and the centre moves by (0 - 10) / 2 = -5.
        drum.setPadding(NOT_A_NUMBER, 10, 0, NOT_A_NUMBER);
        EXPECT_TRUE(capture.contains("padding"));
        EXPECT_FLOAT_EQ(drum.getHorizontalPadding(), 10.0f);
        EXPECT_EQ(drum.getPaddingCentre(), Vector2(-5, 0));
    }
    // Without a texture there is nothing to draw, and a null batch has to be tolerated as well.
    Widget_SlideWheel bare(2, Vector2(0, 0), Vector2(10, 10));
    EXPECT_TRUE(drawnQuads(bare, 0).empty());
    bare.draw(nullptr);
}

// A step that is zero, negative or NaN freezes the coasting wheel, with neither damping nor
// movement. While held, the wheel still reports, but its speed stays at 50 because 20 pixels over
// such a step gives no usable speed.
TEST_F(SlideWheelTest, UnusableStepsAndDampingLeaveItSettling)
{
    for (float dt : {0.0f, -0.1f, NOT_A_NUMBER}) {
        wheel->setSpeed(50.0f);
        wheel->setPosition(1.0f);
        EXPECT_TRUE(frame(dt).empty());
        EXPECT_EQ(wheel->getSpeed(), 50.0f) << dt;
        EXPECT_EQ(wheel->getPosition(), 1.0f) << dt;
        down(1, 300, 300);
        move(1, 300, 320);
        std::vector<TestSupport::ReportLog::Event> events = frame(dt);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].ret.floatValue2, 50.0f) << dt;
        up(1);
    }
    // These factors would keep the wheel turning for good, speed it up or flip its direction. The
    // default 0.95 takes their place, so 100 becomes 95, and the log says so.
    for (float damping : {1.0f, 2.0f, -0.5f, NOT_A_NUMBER}) {
        TestSupport::LogCapture capture;
        wheel->setDamping(damping);
        wheel->setSpeed(100.0f);
        frame(0.1f);
        EXPECT_NEAR(wheel->getSpeed(), 95.0f, 1e-3f) << damping;
        EXPECT_TRUE(capture.contains("damping")) << damping;
    }
}

// First a finger the wheel does not hold calls in, then a second one while another is held.
// Neither may roll the wheel, and the second may not release the first. An idle wheel answers a
// leaving finger with true, since it has nothing to keep.
TEST_F(SlideWheelTest, OddFingerCallsAreHarmless)
{
    FingerInfo stray;
    stray.lastPos = Vector2(300, 300);
    stray.curPos = Vector2(300, 340);
    EXPECT_FALSE(wheel->releaseFingerMoved(2, &stray));
    EXPECT_FALSE(wheel->releaseFingerStayed(2, &stray));
    EXPECT_TRUE(wheel->releaseFingerLeft(2, &stray));
    wheel->releaseFingerUp(2, &stray);
    wheel->notifyFingerLost(2, nullptr);
    EXPECT_EQ(wheel->getPosition(), 0.0f);
    EXPECT_FALSE(wheel->acceptNewFingerDown(2, nullptr));
    EXPECT_FALSE(wheel->acceptNewFingerEntered(2, nullptr));
    Widget::WidgetActionRet ret;
    EXPECT_FALSE(wheel->update(0.1f, ret));

    // The wheel keeps a pointer to this local and outlives it, so the finger has to be let go
    // before the test ends; the reset at the end does that.
    FingerInfo held;
    held.curPos = held.lastPos = Vector2(300, 300);
    ASSERT_TRUE(wheel->acceptNewFingerEntered(1, &held));
    EXPECT_FALSE(wheel->acceptNewFingerDown(2, &stray));
    wheel->releaseFingerMoved(2, &stray);
    wheel->releaseFingerUp(2, &stray);
    EXPECT_EQ(wheel->getPosition(), 0.0f);
    EXPECT_EQ(wheel->getHeldFinger(), &held);
    EXPECT_TRUE(wheel->releaseFingerLeft(1, &held));
    EXPECT_EQ(wheel->getHeldFinger(), nullptr);
    ASSERT_TRUE(wheel->acceptNewFingerDown(1, &held));
    wheel->reset();
    EXPECT_EQ(wheel->getHeldFinger(), nullptr);
}

} // namespace
