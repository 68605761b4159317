/*
 * Drives a camera controller and a real camera with hand-fed time steps and checks how queued
 * moves wait, start, hold and leave the queue. The fixture attaches the controller to one camera:
 * a controller update puts a dolly and a zoom on that camera, and the camera's own update plays
 * them. Several tests step the two separately, to tell the controller's timer from the camera's
 * motion. The expected update counts rest on one rule: an update compares the time counted by
 * earlier updates, before its own step counts.
 */
#include "engine/graphics/CameraController.h"
#include "engine/core/ScreenCoord.h"
#include "engine/graphics/Camera.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Tavrin::Camera;
using Tavrin::CameraController;
using Tavrin::Vector2;

float const STEP = 0.1f;
// Fine camera steps keep the step past a move's end close to its target.
float const CAMERA_STEP = 1.0f / 60;

class CameraControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The screen size is static, shared by the whole process, so it is saved before being
        // replaced and put back in TearDown. 1280 by 720 gives the 16:9 shape that queued heights
        // are derived from.
        mSaved = Tavrin::ScreenCoord::sScreenSize;
        Tavrin::ScreenCoord::sScreenSize = Vector2(1280.0f, 720.0f);
        mController.initCamera(&mCamera);
    }
    void TearDown() override { Tavrin::ScreenCoord::sScreenSize = mSaved; }

    // Zooms and shakes are left out, so a shake already on the camera is not taken for a started
    // move.
    bool started() const { return mCamera.numAnimationType(Camera::CM_EASED_DOLLY) + mCamera.numAnimationType(Camera::CM_LINEAR_DOLLY) > 0; }

    // Updates until the camera starts a dolly; the number of updates taken, or -1.
    int updatesUntilStart(int limit)
    {
        // The camera is not updated here, so a dolly that starts stays on it for started() to see.
        // With an empty timer, a delay of 0.5 s gives 6: the sixth update is the first to see 0.5
        // s counted.
        for (int i = 1; i <= limit; ++i) {
            mController.update(STEP);
            if (started())
                return i;
        }
        return -1;
    }

    // Updates until the controller is idle; the number of updates taken, or -1.
    int updatesUntilDone(int limit)
    {
        for (int i = 1; i <= limit; ++i) {
            mController.update(STEP);
            mCamera.update(CAMERA_STEP);
            if (!mController.isAnimating())
                return i;
        }
        return -1;
    }

    Vector2 mSaved;
    // Declared before the controller, which is handed a pointer to it, so the camera is destroyed
    // after the controller.
    Camera mCamera{Vector2(0, 0), Vector2(64, 36)};
    CameraController mController;
};

TEST_F(CameraControllerTest, SingleMovementStartsAtOnceAndEndsAfterTheCameraFinishes)
{
    // After the size come duration, delay, hold and the linear flag. The queued height of 1 has no
    // effect: 128 / (1280 / 720) gives the 72 expected below.
    mController.queueMovement(Vector2(10, 20), Vector2(128, 1), 0.5f, 0, 0, true);
    EXPECT_TRUE(mController.isAnimating());
    mController.update(STEP);
    EXPECT_EQ(1, mCamera.numAnimationType(Camera::CM_LINEAR_DOLLY));
    EXPECT_EQ(1, mCamera.numAnimationType(Camera::CM_EASED_ZOOM));

    int updates = 0;
    while (mCamera.isAnimating() && updates < 1000) {
        mCamera.update(CAMERA_STEP);
        EXPECT_TRUE(mController.isAnimating());
        ++updates;
    }
    EXPECT_TRUE(mController.isAnimating()) << "nothing removed before the controller's next update";
    mController.update(STEP);
    EXPECT_FALSE(mController.isAnimating());
    // The height follows the screen's shape, not the queued one.
    EXPECT_NEAR(128.0f, mCamera.mSize.x, 0.5f);
    EXPECT_NEAR(72.0f, mCamera.mSize.y, 0.5f);
    EXPECT_NEAR(10.0f, mCamera.mPosition.x, 0.5f);
    // A linear dolly may run a step past its end. Here y moves 20 units in 0.5 s, 0.67 per camera
    // step, so it needs more tolerance than x with 0.33.
    EXPECT_NEAR(20.0f, mCamera.mPosition.y, 1.0f);
}

TEST_F(CameraControllerTest, LinearFlagChoosesTheKindOfDolly)
{
    struct Row {
        bool linear;
        Camera::CameraMovement kind;
    };
    for (Row const& row : std::vector<Row>{{true, Camera::CM_LINEAR_DOLLY}, {false, Camera::CM_EASED_DOLLY}}) {
        Camera camera(Vector2(0, 0), Vector2(64, 36));
        CameraController controller;
        controller.initCamera(&camera);
        controller.queueMovement(Vector2(1, 1), Vector2(64, 36), 1, 0, 0, row.linear);
        controller.update(STEP);
        EXPECT_EQ(1, camera.numAnimationType(row.kind)) << "linear " << row.linear;
        EXPECT_TRUE(camera.isAnimating());
    }
}

TEST_F(CameraControllerTest, MovementQueuedAsStartedNeverMovesAndLeavesAfterItsHold)
{
    // A delay of -1 marks the movement as already started, so no dolly reaches the camera and the
    // hold is counted from the first update.
    mController.queueMovement(Vector2(10, 20), Vector2(128, 72), 0.5f, -1, 0.35f, false);
    int const updates = updatesUntilDone(50);
    EXPECT_FALSE(started());
    EXPECT_EQ(Vector2(0, 0), mCamera.mPosition);
    // Four updates count 0.4 s; the fifth sees the hold passed.
    EXPECT_EQ(5, updates);
}

TEST_F(CameraControllerTest, MovementsRunInQueueOrderEachAfterTheOnesHoldAndItsOwnDelay)
{
    mController.queueMovement(Vector2(10, 0), Vector2(64, 36), 0.3f, 0.5f, 0.2f, true);
    mController.queueMovement(Vector2(-10, 5), Vector2(32, 18), 0.3f, 0.5f, 0, true);

    // First: about 0.5 s of delay counted, then it starts.
    EXPECT_EQ(6, updatesUntilStart(50));
    std::vector<Vector2> reached;
    while (mCamera.isAnimating())
        mCamera.update(CAMERA_STEP);
    reached.push_back(mCamera.mPosition);

    // Hold of 0.2 s, removal, then 0.5 s of delay before the second starts.
    int waited = 0;
    while (!started() && waited < 50) {
        mController.update(STEP);
        ++waited;
    }
    // Three updates see 0, 0.1 and 0.2 s of hold, and the third removes the first move. The timer
    // restarts, and six more updates see 0 to 0.5 s of the second move's delay.
    EXPECT_EQ(3 + 6, waited);
    while (mCamera.isAnimating())
        mCamera.update(CAMERA_STEP);
    reached.push_back(mCamera.mPosition);
    mController.update(STEP);
    EXPECT_FALSE(mController.isAnimating());

    ASSERT_EQ(2u, reached.size());
    EXPECT_NEAR(10.0f, reached[0].x, 0.8f);
    // The second move crosses 20 units in 0.3 s, about 1.1 per camera step, so one step of
    // overshoot must fit in the tolerance.
    EXPECT_NEAR(-10.0f, reached[1].x, 1.5f);
    EXPECT_NEAR(5.0f, reached[1].y, 0.5f);
    EXPECT_NEAR(32.0f, mCamera.mSize.x, 0.5f);
}

TEST_F(CameraControllerTest, TimerStandsStillWhileTheCameraMoves)
{
    // This dolly is put on the camera directly, so started() would already be true. The zoom count
    // shows instead whether the controller began its own move.
    mCamera.linearDollyToPosition(Vector2(5, 5), 1.0f);
    mController.queueMovement(Vector2(10, 0), Vector2(64, 36), 0.3f, 0.2f, 0, true);
    for (int i = 0; i < 20; ++i)
        mController.update(STEP);
    EXPECT_EQ(0, mCamera.numAnimationType(Camera::CM_EASED_ZOOM)) << "started while the camera moved";
    mCamera.clearAnimations();
    // The three updates see 0, 0.1 and 0.2 s, so the 2 s of updates during the dolly counted
    // nothing.
    EXPECT_EQ(3, updatesUntilStart(50));
}

TEST_F(CameraControllerTest, ClearingDuringADelayKeepsTheTimer)
{
    mController.queueMovement(Vector2(10, 0), Vector2(64, 36), 0.3f, 5.0f, 0, true);
    for (int i = 0; i < 4; ++i)
        mController.update(STEP);
    mController.clearQueue();
    EXPECT_FALSE(mController.isAnimating());

    // About 0.4 s already counted: a delay of 0.45 needs one more step.
    mController.queueMovement(Vector2(10, 0), Vector2(64, 36), 0.3f, 0.45f, 0, true);
    // The two updates see 0.4 and 0.5 s. A timer starting from zero would need six.
    EXPECT_EQ(2, updatesUntilStart(50));
}

TEST_F(CameraControllerTest, ClearingStopsTheCamerasAnimationsToo)
{
    mController.queueMovement(Vector2(10, 0), Vector2(64, 36), 1.0f, 0, 0, true);
    mController.update(STEP);
    ASSERT_TRUE(mCamera.isAnimating());
    mController.clearQueue();
    EXPECT_FALSE(mCamera.isAnimating());
    EXPECT_FALSE(mController.isAnimating());
    // The camera refuses setPosition while its queue holds anything, so success shows that the
    // queue is empty.
    EXPECT_TRUE(mCamera.setPosition(Vector2(1, 1)));
}

TEST_F(CameraControllerTest, RestoreOrigPutsBackTheAttachedViewEvenMidMove)
{
    mCamera.mPosition = Vector2(3, 4);
    mCamera.mSize = Vector2(64, 36);
    // Attaching again makes the current view the one to restore, in place of the view taken in
    // SetUp.
    mController.initCamera(&mCamera);
    mController.queueMovement(Vector2(50, 50), Vector2(128, 72), 1.0f, 0, 0, false);
    mController.update(STEP);
    mCamera.update(0.4f);
    mCamera.shake(1, 4, 1);
    ASSERT_NE(Vector2(3, 4), mCamera.mPosition);

    mController.restoreOrig();
    EXPECT_EQ(Vector2(3, 4), mCamera.mPosition);
    EXPECT_EQ(Vector2(64, 36), mCamera.mSize);
    EXPECT_FALSE(mController.isAnimating());
}

TEST_F(CameraControllerTest, AShakeOnTheCameraDoesNotHoldBackTheQueue)
{
    mCamera.shake(1.5f, 4, 10.0f);
    mController.queueMovement(Vector2(10, 0), Vector2(64, 36), 0.3f, 0, 0, true);
    EXPECT_EQ(1, updatesUntilStart(1));
}

TEST_F(CameraControllerTest, SetMovementIsRefusedWhileTheCameraIsQueued)
{
    // The size is kept as given, 2:1, and not fitted to the screen's 16:9 as a queued size is.
    mController.setMovement(Vector2(7, 8), Vector2(10, 5));
    EXPECT_EQ(Vector2(7, 8), mCamera.mPosition);
    EXPECT_EQ(Vector2(10, 5), mCamera.mSize);

    mCamera.shake(1, 4, 1);
    mController.setMovement(Vector2(1, 1), Vector2(2, 2));
    EXPECT_EQ(Vector2(7, 8), mCamera.mPosition);
    EXPECT_EQ(Vector2(10, 5), mCamera.mSize);
}

TEST_F(CameraControllerTest, EndMovementSnapsTheCameraOntoTheTarget)
{
    mController.queueMovement(Vector2(10, -6), Vector2(128, 72), 1.0f, 0, 0, false);
    mController.update(STEP);
    mController.endMovement(true);
    EXPECT_EQ(Vector2(10, -6), mCamera.mPosition);
    EXPECT_EQ(Vector2(128, 72), mCamera.mSize);
    // The snap finishes the camera's part; with no hold, the controller's next update drops the
    // movement.
    mController.update(STEP);
    EXPECT_FALSE(mController.isAnimating());
}

TEST_F(CameraControllerTest, WithoutACameraNothingBreaks)
{
    CameraController controller;
    controller.queueMovement(Vector2(10, -6), Vector2(128, 72), 1.0f, 0, 0, false);
    controller.update(STEP);
    controller.setMovement(Vector2(1, 1), Vector2(1, 1));
    controller.endMovement(true);
    // The movement is still queued, as there is no camera to start it on. restoreOrig then empties
    // the queue even so.
    EXPECT_TRUE(controller.isAnimating());
    controller.restoreOrig();
    EXPECT_FALSE(controller.isAnimating());
}

} // namespace
