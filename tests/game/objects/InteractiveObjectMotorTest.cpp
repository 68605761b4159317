// Motors along paths and about the object's own centre, counted switch
// requests, and the path and pin constraints.
#include "game/objects/InteractiveObject.h"
#include "game/objects/ObjectTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ObjectTests;
using Varno::InteractiveObject;

namespace {

// One frame at 60 updates per second.
constexpr float STEP = 1.0f / 60.0f;
constexpr float PI = 3.14159265f;

// Advances the object in whole frames, as the game loop would, instead of in one long step. The
// frame count is rounded because the float division can come out just below a whole number, and
// cutting it off would lose a frame: 1.1 seconds are 66 updates.
void run(InteractiveObject& object, float seconds)
{
    for (int i = 0; i < int(std::lround(seconds / STEP)); ++i)
        object.update(STEP);
}

} // namespace

// The scale stretches both the path and the speed. The 2 units become 4, and the default speed of
// 1 becomes 2 units per second, so the trip takes 2 seconds. Turning at 90 degrees per second
// meanwhile adds up to half a turn.
TEST(InteractiveObjectMotorTest, Path_FourUnitsAtScaleTwoTakeTwoSecondsAndTurnByPi)
{
    InteractiveObject object(Vector2(0, 0), 0.0f, Vector2(2, 2), true, false);
    complete(object, props({{"PathIsGlobal", "1"},
                            {"PathPos0", "0 0"},
                            {"PathPos1", "2 0"},
                            {"MotorTurnSpeed", "90"},
                            {"MotorOn", "1"}}));
    ASSERT_EQ(Vector2(4, 0), object.getPath()[1]);
    run(object, 1.0f);
    EXPECT_NEAR(2.0f, object.getWorldPosition().x, 0.05f);
    EXPECT_NEAR(PI / 2.0f, object.getWorldAngle(), 0.03f);
    // Now 2.1 seconds in, the object has reached the end of the open path. Position and angle are
    // held there, and the further second below must not carry it on or back.
    run(object, 1.1f);
    EXPECT_NEAR(4.0f, object.getWorldPosition().x, 1e-4f);
    EXPECT_NEAR(PI, object.getWorldAngle(), 1e-3f);
    run(object, 1.0f);
    EXPECT_NEAR(4.0f, object.getWorldPosition().x, 1e-4f);
}

TEST(InteractiveObjectMotorTest, Path_WaitTurnsAQuarterWithoutMoving)
{
    InteractiveObject object(Vector2(0, 0), 0.0f, Vector2(1, 1), true, false);
    complete(object, props({{"PathIsGlobal", "1"},
                            {"PathPos0", "0 0"},
                            {"PathPos1", "1 0"},
                            {"PathPos2", "2 0"},
                            {"MotorWaitTime", "0.5"},
                            {"MotorWaitTurn", "90"},
                            {"MotorOn", "1"}}));
    // Placed at point 0 with a wait there: it turns first.
    run(object, 0.5f);
    EXPECT_NEAR(0.0f, object.getWorldPosition().x, 1e-4f);
    EXPECT_NEAR(PI / 2.0f, object.getWorldAngle(), 0.02f);
    // With the wait over, one second at the default speed of 1 covers the first segment, up to x =
    // 1.
    run(object, 1.0f);
    EXPECT_NEAR(1.0f, object.getWorldPosition().x, 0.05f);
}

// Closing the path adds a segment from the last point (1, 1) back to (0, 0). At 1 unit per second,
// 1.5 seconds cover the first segment and half of the second.
TEST(InteractiveObjectMotorTest, Path_ClosedLoopComesRound)
{
    InteractiveObject object(Vector2(0, 0), 0.0f, Vector2(1, 1), true, false);
    complete(object, props({{"PathIsGlobal", "1"},
                            {"PathPos0", "0 0"},
                            {"PathPos1", "1 0"},
                            {"PathPos2", "1 1"},
                            {"PathIsClosed", "1"},
                            {"MotorOn", "1"}}));
    run(object, 1.5f);
    EXPECT_NEAR(1.0f, object.getWorldPosition().x, 0.05f);
    EXPECT_NEAR(0.5f, object.getWorldPosition().y, 0.05f);
    run(object, 2.0f);
    // 3.41 units round; 3.5 s later it is on the first segment again.
    EXPECT_NEAR(0.0f, object.getWorldPosition().y, 1e-3f);
    // 3.5 minus 3.41 leaves about 0.09 units along the first segment; the bound allows for some
    // frame error.
    EXPECT_LT(object.getWorldPosition().x, 0.2f);
}

// Requests add up, so two switches can hold the same object. After two ons and one off the count
// is 1 and the direction stays reversed; it turns back when the count reaches 0.
TEST(InteractiveObjectMotorTest, Switches_AreCounted)
{
    InteractiveObject object(Vector2(0, 0), 0.0f, Vector2(1, 1), true, false);
    complete(object, props({{"DegreesPerSecond", "90"}, {"SwitchBehavior", "ReverseDirection"}}));
    object.setMotorOn(true);
    object.setMotorOn(true);
    object.setMotorOn(false);
    EXPECT_EQ(1, object.getMotorOnCount());
    EXPECT_EQ(-1.0f, object.getRotationDirection());
    object.setMotorOn(false);
    EXPECT_EQ(0, object.getMotorOnCount());
    EXPECT_EQ(1.0f, object.getRotationDirection());
}

// With Pause a switch works the other way round: the motor runs while nobody asks for it and stops
// during a request. The final angle is one second's worth, 90 degrees, so the paused second added
// nothing.
TEST(InteractiveObjectMotorTest, Switches_PauseStopsAndResumesTheMotor)
{
    InteractiveObject object(Vector2(0, 0), 0.0f, Vector2(1, 1), true, false);
    complete(object, props({{"DegreesPerSecond", "90"}, {"SwitchBehavior", "Pause"}}));
    EXPECT_TRUE(object.isMotorRunning());
    object.setMotorOn(true);
    EXPECT_FALSE(object.isMotorRunning());
    run(object, 1.0f);
    EXPECT_NEAR(0.0f, object.getWorldAngle(), 1e-6f);
    object.setMotorOn(false);
    run(object, 1.0f);
    EXPECT_NEAR(PI / 2.0f, object.getWorldAngle(), 1e-3f);
}

// The limit is measured from the angle the object was placed at, hence a base other than 0. At 90
// degrees per second, 0.2 seconds give 18 degrees, and the limit of 30 is reached after a third of
// a second. Released, it turns back and stops at the base without passing it.
TEST(InteractiveObjectMotorTest, Gravity_SwingHeldAtThirtyDegreesAndBack)
{
    float const base = 0.25f;
    InteractiveObject object(Vector2(0, 0), base, Vector2(1, 1), true, false);
    complete(object, props({{"DegreesPerSecond", "90"}, {"SwitchBehavior", "Gravity"}, {"MaxRelativeAngle", "30"}}));
    run(object, 0.5f);
    EXPECT_NEAR(base, object.getWorldAngle(), 1e-6f);
    object.setMotorOn(true);
    run(object, 0.2f);
    EXPECT_NEAR(base + 0.2f * PI / 2.0f, object.getWorldAngle(), 1e-3f);
    run(object, 1.0f);
    EXPECT_NEAR(base + PI / 6.0f, object.getWorldAngle(), 1e-5f);
    object.setMotorOn(false);
    run(object, 1.0f);
    EXPECT_NEAR(base, object.getWorldAngle(), 1e-5f);
}

// DegreesPerSecond is not given, so the speed is 0 and has no sign to lend to the limit. The limit
// must still come out as plus 30 degrees, and updating towards it must leave the angle a number.
TEST(InteractiveObjectMotorTest, Gravity_ZeroSpeedGivesAPositiveLimitNotNaN)
{
    InteractiveObject object(Vector2(0, 0), 0.0f, Vector2(1, 1), true, false);
    complete(object, props({{"SwitchBehavior", "Gravity"}, {"MaxRelativeAngle", "30"}}));
    EXPECT_NEAR(PI / 6.0f, object.getMaxRelativeAngle(), 1e-6f);
    object.setMotorOn(true);
    run(object, 0.5f);
    EXPECT_FALSE(std::isnan(object.getWorldAngle()));
}

// The object hangs 1 unit below its pin at (0, 1). Dragging to (10, 1), level with the pin, asks
// for 90 degrees, but 45 is the limit. It rests at (sin 45, 1 - cos 45), about (0.707, 0.293),
// with its velocity cleared.
TEST(InteractiveObjectMotorTest, Pin_DraggedPastItsLimitStaysThereWithoutVelocity)
{
    InteractiveObject object(Vector2(0, 0), 0.0f, Vector2(1, 1), true, true);
    complete(object, props({{"Draggable", "1"}, {"PinOffset", "0 1"}, {"PinMaxAngle", "45"}}));
    ASSERT_EQ(Vector2(0, 1), object.getPinPoint());
    object.handleTouchDown(Vector2(0, 0));
    object.handleTouchMoved(Vector2(0, 0), Vector2(0, 0));
    object.handleTouchMoved(Vector2(10, 1), Vector2(0, 0));
    run(object, 1.0f);
    EXPECT_NEAR(PI / 4.0f, object.getPinAngle(), 1e-5f);
    EXPECT_EQ(Vector2(0, 0), object.getVelocity());
    Vector2 const p = object.getWorldPosition();
    EXPECT_NEAR(std::sqrt(0.5f), p.x, 1e-4f);
    EXPECT_NEAR(1.0f - std::sqrt(0.5f), p.y, 1e-4f);
}

// No limit keys are given, so the range falls back to a quarter turn to either side.
TEST(InteractiveObjectMotorTest, Pin_WithoutLimitsSwingsNinetyEachWay)
{
    InteractiveObject object(Vector2(0, 0), 0.0f, Vector2(1, 1), true, false);
    complete(object, props({{"PinOffset", "0 1"}}));
    EXPECT_NEAR(-PI / 2.0f, object.getPinMinAngle(), 1e-6f);
    EXPECT_NEAR(PI / 2.0f, object.getPinMaxAngle(), 1e-6f);
}

// The segment lies along x, so of (3, 5) the 5 across it is dropped and the 3 stays. VelDamping is
// 1 so that damping takes nothing off the 3; the default of 0.99 could.
TEST(InteractiveObjectMotorTest, PathConstraint_KeepsOnlyTheVelocityAlongTheSegment)
{
    InteractiveObject object(Vector2(1, 0), 0.0f, Vector2(1, 1), true, false);
    complete(object, props({{"PathIsGlobal", "1"}, {"PathPos0", "0 0"}, {"PathPos1", "4 0"}, {"VelDamping", "1"}}));
    object.setVelocity(Vector2(3, 5));
    object.update(STEP);
    EXPECT_NEAR(3.0f, object.getVelocity().x, 1e-5f);
    EXPECT_NEAR(0.0f, object.getVelocity().y, 1e-6f);
    EXPECT_NEAR(0.0f, object.getWorldPosition().y, 1e-6f);
}
