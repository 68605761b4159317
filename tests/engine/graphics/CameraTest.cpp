/*
 * Checks the camera's arithmetic and its animation queue on bare Camera objects, then its
 * projection through GL. A camera holds a centre and a view size in world units, and the
 * conversions combine them with the static screen size, which the first fixture fixes at 1280 by
 * 720. Dollies, zooms and shakes wait in one queue that update() plays, writing position and size
 * as it goes, and the direct setters are refused until that queue is empty. Many tests therefore
 * use a successful setPosition or setSize as proof that nothing is left queued. The projection
 * tests read the GL matrix back and sample drawn pixels against the same conversions.
 */
#include "engine/graphics/Camera.h"
#include "engine/core/ScreenCoord.h"
#include "engine/graphics/QuadHelper.h"
#include "support/LogCapture.h"
#include "support/PixelTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using Tavrin::Camera;
using Tavrin::Color;
using Tavrin::Vector2;

// The screen size the conversions read, set for the test and put back after.
class CameraTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Saved first, because a test may change the static size again, even to zero, and TearDown
        // must still bring back the value from before the fixture.
        mSaved = Tavrin::ScreenCoord::sScreenSize;
        Tavrin::ScreenCoord::sScreenSize = Vector2(1280.0f, 720.0f);
    }
    void TearDown() override { Tavrin::ScreenCoord::sScreenSize = mSaved; }

    Vector2 mSaved;
};

// Compares the two axes separately, so a failure shows which one is off; the text names the table
// row it came from.
void expectNear(Vector2 const& expected, Vector2 const& actual, float tolerance, std::string const& what)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance) << what;
    EXPECT_NEAR(expected.y, actual.y, tolerance) << what;
}

bool finite(Vector2 const& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// The vertical offset curve of a shake, as the camera's owners expect it.
double shakeCurve(double magnitude, double count, double v)
{
    // The phase runs from half a pi at v = 0 through one full turn at v = 1. At v = 0 the cosine
    // cancels the sine, so a shake starts without a jump. At v = 1 they cancel again if count is a
    // whole number, which brings the camera back to its base height.
    double const phase = 3.1415927 * (2.0 * v + 0.5);
    return magnitude * (std::sin(count * phase) + std::cos((count + 1.0) * phase));
}

struct ConversionRow {
    Vector2 position;
    Vector2 size;
    Vector2 screen;
    Vector2 world;
};

TEST_F(CameraTest, ScreenAndWorldPointsConvertBothWays)
{
    // Screen y grows downwards and world y upwards, so y changes sign about the centre. For the
    // camera at (10, -5) and screen (320, 180): x = 10 + (320 / 1280 - 0.5) * 64 = -6, and y = -5
    // + (0.5 - 180 / 720) * 36 = 4.
    std::vector<ConversionRow> const rows = {
        {{0, 0}, {64, 36}, {0, 0}, {-32, 18}},
        {{0, 0}, {64, 36}, {1280, 720}, {32, -18}},
        {{0, 0}, {64, 36}, {640, 360}, {0, 0}},
        {{10, -5}, {64, 36}, {0, 0}, {-22, 13}},
        {{10, -5}, {64, 36}, {320, 180}, {-6, 4}},
        {{0, 0}, {128, 72}, {1280, 0}, {64, 36}},
        {{0, 0}, {128, 72}, {960, 540}, {32, -18}},
        {{100, 50}, {32, 18}, {640, 360}, {100, 50}},
        {{100, 50}, {32, 18}, {0, 720}, {84, 41}},
        {{-3, 7}, {12.8f, 7.2f}, {128, 72}, {-8.12f, 9.88f}},
    };
    for (ConversionRow const& row : rows) {
        Camera camera(row.position, row.size);
        std::string const what = "camera at (" + std::to_string(row.position.x) + ", "
            + std::to_string(row.position.y) + ") size " + std::to_string(row.size.x) + ", screen ("
            + std::to_string(row.screen.x) + ", " + std::to_string(row.screen.y) + ")";
        expectNear(row.world, camera.screenToWorld(row.screen), 1e-3f, what);
        // The tolerance is in pixels here and in world units above. A view 64 wide has 20 pixels
        // to a unit, so a small world error grows on the way to the screen.
        expectNear(row.screen, camera.worldToScreen(row.world), 1e-2f, what);
    }
}

struct SizeRow {
    Vector2 viewSize;
    Vector2 screenSize;
    Vector2 worldSize;
};

TEST_F(CameraTest, SizesConvertBothWaysWithoutFlippingSigns)
{
    // Sizes are only scaled: the camera's centre plays no part and y keeps its sign. In the last
    // row, -72 / 720 * 18 = -1.8.
    std::vector<SizeRow> const rows = {
        {{64, 36}, {1280, 720}, {64, 36}},
        {{64, 36}, {-640, 360}, {-32, 18}},
        {{128, 72}, {10, 10}, {1, 1}},
        {{32, 18}, {0, -72}, {0, -1.8f}},
    };
    for (SizeRow const& row : rows) {
        Camera camera(Vector2(5, 5), row.viewSize);
        std::string const what = "view " + std::to_string(row.viewSize.x) + ", screen size ("
            + std::to_string(row.screenSize.x) + ", " + std::to_string(row.screenSize.y) + ")";
        expectNear(row.worldSize, camera.screenSizeToWorldSize(row.screenSize), 1e-4f, what);
        expectNear(row.screenSize, camera.worldSizeToScreenSize(row.worldSize), 1e-3f, what);
    }
}

TEST_F(CameraTest, ConversionsStayFiniteAndReportWhenASizeIsZero)
{
    TestSupport::LogCapture capture;
    // World to screen divides by the view size, so a flat view tests that direction. The zero
    // screen size below tests the divisions of the other direction.
    Camera flat(Vector2(1, 2), Vector2(0, 0));
    EXPECT_TRUE(finite(flat.worldToScreen(Vector2(3, 4))));
    EXPECT_TRUE(finite(flat.worldSizeToScreenSize(Vector2(3, 4))));

    Tavrin::ScreenCoord::sScreenSize = Vector2(0, 0);
    Camera camera(Vector2(0, 0), Vector2(64, 36));
    EXPECT_TRUE(finite(camera.screenToWorld(Vector2(10, 10))));
    EXPECT_TRUE(finite(camera.screenSizeToWorldSize(Vector2(10, 10))));
    // One check serves all four conversions: it asks for at least one report, not for one from
    // each.
    EXPECT_TRUE(capture.countAtLeast(Tavrin::Logger::LOG_TRACE) > 0);
}

TEST_F(CameraTest, WidthAndHeightFollowTheAspectOrTheScreens)
{
    struct Row {
        char const* what;
        std::function<bool(Camera&)> set;
        Vector2 size;
    };
    // The aspect is width over height, and -1 asks for the screen's. Width 10 at aspect 2 gives
    // height 5, height 10 gives width 20, and width 64 at 16:9 gives 36.
    std::vector<Row> const rows = {
        {"width, screen aspect", [](Camera& c) { return c.setWidth(64, -1); }, {64, 36}},
        {"width, aspect 2", [](Camera& c) { return c.setWidth(10, 2); }, {10, 5}},
        {"height, screen aspect", [](Camera& c) { return c.setHeight(36, -1); }, {64, 36}},
        {"height, aspect 2", [](Camera& c) { return c.setHeight(10, 2); }, {20, 10}},
    };
    for (Row const& row : rows) {
        Camera camera;
        EXPECT_TRUE(row.set(camera)) << row.what;
        expectNear(row.size, camera.mSize, 1e-4f, row.what);
    }
}

TEST_F(CameraTest, WidthWithAspectZeroIsRefusedAndReported)
{
    TestSupport::LogCapture capture;
    Camera camera(Vector2(0, 0), Vector2(8, 4));
    // The height would be the width divided by the aspect, so zero has no usable answer. The
    // refusal must leave the old size whole, not just the height.
    EXPECT_FALSE(camera.setWidth(10, 0));
    EXPECT_EQ(Vector2(8, 4), camera.mSize);
    EXPECT_TRUE(capture.countAtLeast(Tavrin::Logger::LOG_TRACE) > 0);
}

TEST_F(CameraTest, DirectControlIsRefusedWhileAnythingIsQueuedEvenAShake)
{
    struct Row {
        char const* what;
        std::function<bool(Camera&)> set;
    };
    std::vector<Row> const rows = {
        {"setPosition", [](Camera& c) { return c.setPosition(Vector2(9, 9)); }},
        {"setSize", [](Camera& c) { return c.setSize(Vector2(9, 9)); }},
        {"setWidth", [](Camera& c) { return c.setWidth(9, 1); }},
        {"setHeight", [](Camera& c) { return c.setHeight(9, 1); }},
        {"changePosition", [](Camera& c) { return c.changePosition(Vector2(9, 9)); }},
    };
    for (Row const& row : rows) {
        Camera camera(Vector2(1, 2), Vector2(64, 36));
        // A shake is the telling case: isAnimating() ignores it, yet it still blocks the setters.
        // Code that asks isAnimating() before setting a position can therefore still be refused.
        camera.shake(1.5f, 4, 1.0f);
        EXPECT_FALSE(camera.isAnimating()) << row.what;
        EXPECT_FALSE(row.set(camera)) << row.what;
        EXPECT_EQ(Vector2(1, 2), camera.mPosition) << row.what;
        EXPECT_EQ(Vector2(64, 36), camera.mSize) << row.what;

        // The same call succeeds once the queue is empty, which shows that the queue caused the
        // refusal and not the arguments.
        camera.clearAnimations();
        EXPECT_TRUE(row.set(camera)) << row.what;
        EXPECT_TRUE(camera.mPosition != Vector2(1, 2) || camera.mSize != Vector2(64, 36)) << row.what;
    }
}

TEST_F(CameraTest, ChangePositionAddsToTheCentre)
{
    Camera camera(Vector2(1, 2), Vector2(64, 36));
    EXPECT_TRUE(camera.changePosition(Vector2(3, -5)));
    EXPECT_EQ(Vector2(4, -3), camera.mPosition);
}

TEST_F(CameraTest, QueueKindsAreCountedAndOnlyNonShakesAnimate)
{
    Camera camera(Vector2(0, 0), Vector2(64, 36));
    EXPECT_FALSE(camera.isAnimating());
    camera.shake(1, 2, 1);
    camera.shake(1, 2, 1);
    EXPECT_FALSE(camera.isAnimating());
    EXPECT_EQ(2, camera.numAnimationType(Camera::CM_SHAKE));
    camera.zoomToFactor(2, 1);
    EXPECT_TRUE(camera.isAnimating());
    camera.linearDollyToPosition(Vector2(1, 1), 1);
    camera.dollyToPosition(Vector2(1, 1), 1);
    // animate() takes the start and end outright, while dollyToPosition starts from the current
    // centre. Both add an eased dolly, hence the count of 2.
    camera.animate(Camera::CM_EASED_DOLLY, Vector2(0, 0), Vector2(2, 2), 1);
    EXPECT_EQ(2, camera.numAnimationType(Camera::CM_EASED_DOLLY));
    EXPECT_EQ(1, camera.numAnimationType(Camera::CM_LINEAR_DOLLY));
    EXPECT_EQ(1, camera.numAnimationType(Camera::CM_EASED_ZOOM));
}

TEST_F(CameraTest, LinearDollyOvershootsOnTheStepPastItsDurationThenEnds)
{
    Camera camera(Vector2(0, 0), Vector2(64, 36));
    camera.linearDollyToPosition(Vector2(10, -20), 1.0f);
    // Progress is not capped at the end. The fourth step brings the time to 1.2 s of 1 s, so the
    // centre lands at 120 percent of the way, (12, -24), and stays there once the entry is
    // removed.
    std::vector<Vector2> const expected = {{3, -6}, {6, -12}, {9, -18}, {12, -24}};
    for (size_t step = 0; step < expected.size(); ++step) {
        camera.update(0.3f);
        expectNear(expected[step], camera.mPosition, 1e-4f, "after update " + std::to_string(step + 1));
        EXPECT_EQ(step + 1 < expected.size() ? 1 : 0, camera.numAnimationType(Camera::CM_LINEAR_DOLLY));
    }
    EXPECT_FALSE(camera.isAnimating());
    EXPECT_TRUE(camera.setPosition(Vector2(0, 0)));
}

TEST_F(CameraTest, EasedDollyIsHalfWayAtHalfTimeAndEndsOnItsTarget)
{
    Camera camera(Vector2(2, 2), Vector2(64, 36));
    camera.dollyToPosition(Vector2(12, -8), 1.0f);
    for (int i = 0; i < 5; ++i)
        camera.update(0.1f);
    expectNear(Vector2(7, -3), camera.mPosition, 1e-3f, "half way");
    camera.update(0.1f);
    // The easing is a half cosine: 0 at the start, 0.5 at half time, 1 at the end. At 0.6 it gives
    // about 0.65, which puts x near 8.5 where a linear dolly would be at 8.
    float const k = 0.5f - 0.5f * std::cos(3.1415927f * 0.6f);
    expectNear(Vector2(2 + 10 * k, 2 - 10 * k), camera.mPosition, 1e-3f, "eased at 0.6");
    // Six more steps take the time to 1.2 s, clearly past the duration however the sum of float
    // steps of 0.1 rounds near 1.
    for (int i = 0; i < 6; ++i)
        camera.update(0.1f);
    EXPECT_FALSE(camera.isAnimating());
    expectNear(Vector2(12, -8), camera.mPosition, 0.06f, "at the end");
}

TEST_F(CameraTest, ZoomsHeadForTheirTargetSize)
{
    struct Row {
        char const* what;
        std::function<void(Camera&)> zoom;
        Vector2 size;
    };
    // A factor divides the view size, so factor 2 shows half as much: 64 by 36 becomes 32 by 18. A
    // target width or height gets its other side from the screen's shape.
    std::vector<Row> const rows = {
        {"factor 2", [](Camera& c) { c.zoomToFactor(2, 1); }, {32, 18}},
        {"factor 0.5", [](Camera& c) { c.zoomToFactor(0.5f, 1); }, {128, 72}},
        {"width 128", [](Camera& c) { c.zoomToWidth(128, 1); }, {128, 72}},
        {"height 18", [](Camera& c) { c.zoomToHeight(18, 1); }, {32, 18}},
    };
    for (Row const& row : rows) {
        // Two cameras run each row: this one jumps to the end and must match exactly, the other
        // plays the zoom through so that its path is checked too.
        Camera snapped(Vector2(0, 0), Vector2(64, 36));
        row.zoom(snapped);
        snapped.endAnimations(true);
        EXPECT_EQ(row.size, snapped.mSize) << row.what;

        Camera run(Vector2(0, 0), Vector2(64, 36));
        row.zoom(run);
        run.update(0.5f);
        // The easing is 0.5 at half time, so the size is the mean of start and target. For factor
        // 2 that is 48 by 27.
        expectNear((Vector2(64, 36) + row.size) * 0.5f, run.mSize, 1e-3f, std::string(row.what) + " half way");
        while (run.isAnimating())
            run.update(0.05f);
        expectNear(row.size, run.mSize, 0.05f, row.what);
        EXPECT_EQ(Vector2(0, 0), run.mPosition) << row.what;
    }
}

TEST_F(CameraTest, ZoomByFactorZeroIsIgnoredAndReported)
{
    TestSupport::LogCapture capture;
    Camera camera(Vector2(0, 0), Vector2(64, 36));
    camera.zoomToFactor(0, 1);
    EXPECT_EQ(0, camera.numAnimationType(Camera::CM_EASED_ZOOM));
    // The size can be set, so the refused zoom left nothing in the queue.
    EXPECT_TRUE(camera.setSize(Vector2(1, 1)));
    EXPECT_TRUE(capture.countAtLeast(Tavrin::Logger::LOG_TRACE) > 0);
}

TEST_F(CameraTest, DollyAndZoomOfOneDurationFinishOnTheSameUpdate)
{
    Camera camera(Vector2(0, 0), Vector2(64, 36));
    camera.dollyToPosition(Vector2(5, 5), 1.0f);
    camera.zoomToFactor(2, 1.0f);
    for (int step = 1; step <= 4; ++step) {
        camera.update(0.3f);
        // Three steps make 0.9 s and the fourth 1.2 s, so both entries expire in one update.
        // Removing the first must not make that update pass over the second.
        int const left = step < 4 ? 1 : 0;
        EXPECT_EQ(left, camera.numAnimationType(Camera::CM_EASED_DOLLY)) << "update " << step;
        EXPECT_EQ(left, camera.numAnimationType(Camera::CM_EASED_ZOOM)) << "update " << step;
    }
    EXPECT_FALSE(camera.isAnimating());
}

TEST_F(CameraTest, LaterEntryWinsWhenTwoDolliesMoveTheCentre)
{
    Camera camera(Vector2(0, 0), Vector2(64, 36));
    camera.linearDollyToPosition(Vector2(10, 0), 1.0f);
    camera.linearDollyToPosition(Vector2(0, 10), 1.0f);
    camera.update(0.5f);
    // Both dollies start from (0, 0) and write a whole position instead of adding a change. The
    // first puts the centre on (5, 0), then the second replaces it with (0, 5); a sum would give
    // (5, 5).
    expectNear(Vector2(0, 5), camera.mPosition, 1e-4f, "second dolly");
}

TEST_F(CameraTest, SnappingPutsEveryKindOnItsEnd)
{
    Camera camera(Vector2(1, 1), Vector2(64, 36));
    camera.linearDollyToPosition(Vector2(10, -4), 1.0f);
    camera.update(0.3f);
    camera.endAnimations(true);
    EXPECT_EQ(Vector2(10, -4), camera.mPosition);
    EXPECT_FALSE(camera.isAnimating());
    EXPECT_EQ(0, camera.numAnimationType(Camera::CM_LINEAR_DOLLY));
    EXPECT_TRUE(camera.setPosition(Vector2(3, 3)));

    camera.shake(2, 4, 1.0f);
    camera.update(0.1f);
    // At a tenth of its time this shake stands about 1.18 above the base, so the snap below has a
    // real offset to take away.
    EXPECT_NE(3.0f, camera.mPosition.y);
    camera.endAnimations(true);
    // The end of a shake is the position it started from, so snapping returns y to exactly 3.
    EXPECT_EQ(Vector2(3, 3), camera.mPosition);
    EXPECT_EQ(0, camera.numAnimationType(Camera::CM_SHAKE));

    camera.zoomToWidth(32, 1.0f);
    camera.update(0.3f);
    camera.endAnimations(true);
    EXPECT_EQ(Vector2(32, 18), camera.mSize);
}

TEST_F(CameraTest, EndingWithoutSnapRunsFourTimesFasterThenSpeedResets)
{
    Camera camera(Vector2(0, 0), Vector2(64, 36));
    camera.linearDollyToPosition(Vector2(8, 0), 1.0f);
    camera.endAnimations(false);
    // Four updates of 0.05 s count as 0.8 s at four times the speed: 8 * 0.8 = 6.4. The fifth
    // update reaches the duration and the sixth is surely past it.
    for (int i = 0; i < 4; ++i)
        camera.update(0.05f);
    EXPECT_TRUE(camera.isAnimating());
    expectNear(Vector2(6.4f, 0), camera.mPosition, 1e-3f, "after 0.2 s");
    camera.update(0.05f);
    camera.update(0.05f);
    EXPECT_FALSE(camera.isAnimating());

    camera.linearDollyToPosition(Vector2(0, 0), 1.0f);
    // At the raised speed this step would count as 2 s and finish the dolly. Still animating means
    // that the speed went back to normal when the queue ran empty.
    camera.update(0.5f);
    EXPECT_TRUE(camera.isAnimating());
}

TEST_F(CameraTest, ClearingKeepsTheViewAndResetsTheSpeed)
{
    Camera camera(Vector2(0, 0), Vector2(64, 36));
    camera.linearDollyToPosition(Vector2(10, 0), 1.0f);
    camera.endAnimations(false);
    camera.update(0.05f);
    camera.clearAnimations();
    // One step of 0.05 s at four times the speed is 0.2 s, so the centre has moved 2 of its 10
    // units and stays there.
    expectNear(Vector2(2, 0), camera.mPosition, 1e-4f, "left where it was");
    EXPECT_FALSE(camera.isAnimating());

    camera.linearDollyToPosition(Vector2(12, 0), 1.0f);
    camera.update(0.5f);
    // The new dolly starts at x = 2, so half of the way to 12 is 7. At the raised speed it would
    // already have ended.
    expectNear(Vector2(7, 0), camera.mPosition, 1e-4f, "normal speed");
}

TEST_F(CameraTest, ShakeMovesOnlyYAlongItsCurve)
{
    struct Row {
        float magnitude;
        float count;
        float duration;
        float dt;
    };
    std::vector<Row> const rows = {{1.5f, 4, 1.0f, 1.0f / 60}, {2.0f, 1, 0.5f, 0.02f}, {0.5f, 3, 2.0f, 0.1f}};
    for (Row const& row : rows) {
        Camera camera(Vector2(4, 6), Vector2(64, 36));
        camera.shake(row.magnitude, row.count, row.duration);
        float elapsed = 0.0f;
        while (camera.numAnimationType(Camera::CM_SHAKE) > 0) {
            camera.update(row.dt);
            elapsed += row.dt;
            // The curve is also checked on the update that ends the shake. The offset there is the
            // curve's value just past the end, so the camera can rest slightly off its base
            // height.
            double const expected = 6.0 + shakeCurve(row.magnitude, row.count, elapsed / row.duration);
            ASSERT_NEAR(expected, camera.mPosition.y, 2e-3) << "magnitude " << row.magnitude << " at " << elapsed;
            ASSERT_EQ(4.0f, camera.mPosition.x);
            // Bounds the loop as well: an entry that outlives its duration by two steps fails the
            // test instead of looping on.
            ASSERT_LT(elapsed, row.duration + 2 * row.dt);
        }
        // The time must go beyond the duration; merely reaching it does not remove the entry.
        EXPECT_GT(elapsed, row.duration);
        EXPECT_TRUE(camera.setPosition(Vector2(0, 0)));
    }
}

TEST_F(CameraTest, ShakeCountIsTruncatedToAWholeNumber)
{
    Camera whole(Vector2(0, 0), Vector2(64, 36));
    Camera fraction(Vector2(0, 0), Vector2(64, 36));
    whole.shake(1.0f, 4.0f, 1.0f);
    // 4.7 must play exactly as 4, not as 5. A count that is not whole would leave the curve away
    // from zero at its end.
    fraction.shake(1.0f, 4.7f, 1.0f);
    for (int i = 0; i < 7; ++i) {
        whole.update(0.1f);
        fraction.update(0.1f);
        EXPECT_FLOAT_EQ(whole.mPosition.y, fraction.mPosition.y) << "update " << i;
    }
}

TEST_F(CameraTest, HalfShakePlaysTheSecondHalfOfAShakeTwiceAsLong)
{
    Camera camera(Vector2(0, 1), Vector2(64, 36));
    camera.halfShake(1.5f, 4, 0.5f);
    for (int i = 1; i <= 4; ++i) {
        camera.update(0.1f);
        // A 0.5 s half shake covers 0.5 to 1 of a 1 s shake. Subtracting the curve's value at 0.5
        // makes it start from the camera's own height. After the first update the curve is at 0.6,
        // which gives about 1 + 0.88.
        double const expected = 1.0 + shakeCurve(1.5, 4, 0.5 + 0.1 * i) - shakeCurve(1.5, 4, 0.5);
        EXPECT_NEAR(expected, camera.mPosition.y, 1e-4) << "update " << i;
    }
    camera.update(0.1f);
    camera.update(0.1f);
    EXPECT_EQ(0, camera.numAnimationType(Camera::CM_SHAKE));
}

TEST_F(CameraTest, OnlyTheLastShakesOffsetMovesTheCamera)
{
    Camera camera(Vector2(0, 0), Vector2(64, 36));
    camera.shake(1.0f, 4, 1.0f);
    camera.shake(3.0f, 2, 1.0f);
    camera.update(0.1f);
    // At 0.1 the second curve is passing through zero while the first stands at about 0.59, so
    // adding the two offsets would show up.
    EXPECT_NEAR(shakeCurve(3.0, 2, 0.1), camera.mPosition.y, 1e-4);
}

TEST_F(CameraTest, EntriesWithoutAPositiveDurationLandOnTheirEndAtOnce)
{
    struct Row {
        char const* what;
        std::function<void(Camera&)> queue;
        Vector2 position;
        Vector2 size;
    };
    std::vector<Row> const rows = {
        {"eased dolly", [](Camera& c) { c.dollyToPosition(Vector2(5, 6), 0); }, {5, 6}, {64, 36}},
        {"linear dolly", [](Camera& c) { c.linearDollyToPosition(Vector2(5, 6), 0); }, {5, 6}, {64, 36}},
        {"negative duration", [](Camera& c) { c.linearDollyToPosition(Vector2(5, 6), -1); }, {5, 6}, {64, 36}},
        {"zoom", [](Camera& c) { c.zoomToFactor(2, 0); }, {1, 2}, {32, 18}},
        {"shake", [](Camera& c) { c.shake(2, 4, 0); }, {1, 2}, {64, 36}},
        {"half shake", [](Camera& c) { c.halfShake(2, 4, 0); }, {1, 2}, {64, 36}},
    };
    // With a step of 0 no time passes at all, yet these entries must still finish. They cannot
    // work out progress as time over duration, which would divide by zero.
    for (float dt : {0.0f, 1.0f / 60}) {
        for (Row const& row : rows) {
            std::string const what = std::string(row.what) + ", step " + std::to_string(dt);
            Camera camera(Vector2(1, 2), Vector2(64, 36));
            row.queue(camera);
            camera.update(dt);
            EXPECT_EQ(row.position, camera.mPosition) << what;
            EXPECT_EQ(row.size, camera.mSize) << what;
            // The position can be set, so the entry was removed in the same update that placed the
            // camera on its end.
            EXPECT_TRUE(camera.setPosition(Vector2(0, 0))) << what << ": still queued";
        }
    }
}

TEST_F(CameraTest, AZeroTimeStepMovesNothing)
{
    Camera camera(Vector2(1, 2), Vector2(64, 36));
    camera.linearDollyToPosition(Vector2(5, 6), 1);
    camera.zoomToFactor(2, 1);
    camera.shake(2, 4, 1);
    // With a positive duration, zero time means zero progress: easing and shake curve both start
    // at 0, and the entries stay queued, unlike those without a duration.
    camera.update(0.0f);
    EXPECT_EQ(Vector2(1, 2), camera.mPosition);
    EXPECT_EQ(Vector2(64, 36), camera.mSize);
    EXPECT_TRUE(camera.isAnimating());
}

TEST_F(CameraTest, ZoomToAScreenShapeFallsBackToSquareWhileTheScreenIsUnknown)
{
    Tavrin::ScreenCoord::sScreenSize = Vector2(0, 0);
    Camera camera(Vector2(0, 0), Vector2(64, 36));
    camera.zoomToWidth(20, 1);
    camera.endAnimations(true);
    // With no screen size there is no shape to follow, so an aspect of 1 is used and the height
    // equals the width.
    EXPECT_EQ(Vector2(20, 20), camera.mSize);
    EXPECT_TRUE(camera.setWidth(10, -1));
    EXPECT_EQ(Vector2(10, 10), camera.mSize);
}

// The camera's projection, read back from GL and drawn through.
class CameraProjectionTest : public TestSupport::PixelTest {};

TEST_F(CameraProjectionTest, WorldProjectionMapsTheViewOntoTheScreen)
{
    struct Row {
        Vector2 position;
        Vector2 size;
    };
    std::vector<Row> const rows = {{{0, 0}, {64, 36}}, {{10, -5}, {128, 72}}, {{-300, 40}, {12.8f, 7.2f}}};
    for (Row const& row : rows) {
        Camera camera(row.position, row.size);
        camera.updateViewport();
        GLint mode = 0;
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        // updateViewport() leaves the projection matrix selected, so a caller must switch to the
        // modelview before drawing with transforms of its own.
        EXPECT_EQ(GL_PROJECTION, mode);
        GLfloat m[16] = {};
        glGetFloatv(GL_PROJECTION_MATRIX, m);
        // Column-major: x and y scale, then their offsets.
        EXPECT_NEAR(2.0f / row.size.x, m[0], 1e-5f);
        EXPECT_NEAR(2.0f / row.size.y, m[5], 1e-5f);
        // The offsets move the camera's centre to the middle of clip space. For centre x = 10 and
        // width 128 the offset is -20 / 128, about -0.156.
        EXPECT_NEAR(-2.0f * row.position.x / row.size.x, m[12], 1e-3f);
        EXPECT_NEAR(-2.0f * row.position.y / row.size.y, m[13], 1e-3f);
    }
}

TEST_F(CameraProjectionTest, DepthZeroGeometryLandsWhereTheConversionsSay)
{
    Camera camera(Vector2(10, 5), Vector2(64, 36));
    camera.updateViewport();
    glMatrixMode(GL_MODELVIEW);
    Color const red(255, 0, 0);
    std::vector<Vector2> const centres = {{26, 14}, {-10, -4}, {10, 5}, {40, 20}};
    for (Vector2 const& centre : centres)
        Tavrin::QuadHelper::drawQuadColored(centre, 0, Vector2(2, 2), red);
    for (Vector2 const& centre : centres) {
        // Sampled one pixel to the left and below the centre, still well inside a quad two units
        // wide.
        auto const pixel = screenPixel(camera.worldToScreen(centre) + Vector2(-1, 1));
        EXPECT_TRUE(isColour(pixel, red)) << "world (" << centre.x << ", " << centre.y << "): " << describe(pixel);
    }
    // Beside the quads and in the mirrored spots nothing is drawn.
    for (Vector2 const& empty : {Vector2(-6, 14), Vector2(26, -4), Vector2(0, 5)}) {
        auto const pixel = screenPixel(camera.worldToScreen(empty));
        EXPECT_TRUE(isColour(pixel, Color(0, 0, 0))) << "world (" << empty.x << ", " << empty.y << "): "
                                                    << describe(pixel);
    }
}

TEST_F(CameraProjectionTest, ScreenProjectionIsPixelsFromTheTopLeft)
{
    Camera camera(Vector2(10, 5), Vector2(64, 36));
    camera.restoreViewport();
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(GL_PROJECTION, mode);
    glMatrixMode(GL_MODELVIEW);
    Color const green(0, 255, 0);
    Tavrin::QuadHelper::drawQuadColored(Vector2(100, 50), 0, Vector2(20, 20), green);
    // The quad spans 90 to 110 across and 40 to 60 down, so both samples lie inside it. The sample
    // at y = 670 below would be lit if y counted from the bottom, and the one at x = 115 if the
    // size were taken as a half extent.
    EXPECT_TRUE(isColour(screenPixel(Vector2(95, 45)), green));
    EXPECT_TRUE(isColour(screenPixel(Vector2(109, 59)), green));
    EXPECT_TRUE(isColour(screenPixel(Vector2(100, 720 - 50)), Color(0, 0, 0)));
    EXPECT_TRUE(isColour(screenPixel(Vector2(115, 50)), Color(0, 0, 0)));
}

} // namespace
