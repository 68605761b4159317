// One object step: drag speed, gravity, timers and pumps, and the single
// completion report.
#include "engine/graphics/Sprite.h"
#include "game/objects/InteractiveObject.h"
#include "game/objects/ObjectTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ObjectTests;
using Varno::InteractiveObject;

namespace {

// Steps objects by hand, mostly in frames of 1/60 s and with no world around them, so that
// position, speed, timer index and pump scale follow from the calls alone. A test adds its sprites
// first, then completes the object with properties, then sends touches or updates and reads the
// result. Sprites come before complete() because the pump keys name them by index. The last test
// calls init instead, to see its own completion report.
constexpr float STEP = 1.0f / 60.0f;

Tavrin::Sprite* bareSprite() { return new Tavrin::Sprite("s", Vector2(0, 0), 0.0f, Vector2(1, 1), 0); }

} // namespace

TEST(InteractiveObjectCoreTest, Drag_TenUnitsInOneStepIsLimitedTo72)
{
    InteractiveObject object(Vector2(0, 0), 0.0f, Vector2(1, 1), true, true);
    complete(object, props({{"Draggable", "1"}}));
    object.handleTouchDown(Vector2(0, 0));
    object.handleTouchMoved(Vector2(0, 0), Vector2(0, 0));
    object.handleTouchMoved(Vector2(10, 0), Vector2(0, 0));
    object.update(STEP);
    // 600 units/s wanted, 80 allowed, 0.9 of it kept: 72 for one step.
    EXPECT_NEAR(72.0f * STEP, object.getWorldPosition().x, 1e-4f);
    // The step moves the object at 72, which is 1.2 units, and damps afterwards by 0.99, so the
    // speed left is 71.28.
    EXPECT_NEAR(72.0f * 0.99f, object.getVelocity().x, 1e-3f);
    object.handleTouchUp(Vector2(10, 0));
    EXPECT_FALSE(object.isDragging());
    EXPECT_EQ(Vector2(0, 0), object.getVelocity());
}

TEST(InteractiveObjectCoreTest, Drag_NotDraggableIgnoresTheFinger)
{
    InteractiveObject object(Vector2(0, 0), 0.0f, Vector2(1, 1), true, true);
    complete(object, props({}));
    object.handleTouchDown(Vector2(0, 0));
    object.handleTouchMoved(Vector2(0, 0), Vector2(0, 0));
    object.handleTouchMoved(Vector2(10, 0), Vector2(0, 0));
    object.update(STEP);
    EXPECT_EQ(Vector2(0, 0), object.getWorldPosition());
}

TEST(InteractiveObjectCoreTest, Gravity_AccumulatesUnlessTheMotorRuns)
{
    InteractiveObject falling(Vector2(0, 0), 0.0f, Vector2(1, 1), true, false);
    // A VelDamping of 1 takes nothing away, so the speed after two steps is the plain sum of two
    // shares of gravity.
    complete(falling, props({{"GravityScale", "1"}, {"VelDamping", "1"}}));
    falling.update(STEP);
    falling.update(STEP);
    EXPECT_NEAR(-2.0f * GC::GRAVITY_MAG * STEP, falling.getVelocity().y, 1e-5f);

    InteractiveObject driven(Vector2(0, 0), 0.0f, Vector2(1, 1), true, false);
    complete(driven, props({{"GravityScale", "1"}, {"SwitchBehavior", "Pause"}}));
    driven.update(STEP);
    driven.update(STEP);
    EXPECT_EQ(Vector2(0, 0), driven.getVelocity());
    EXPECT_EQ(Vector2(0, 0), driven.getWorldPosition());
}

TEST(InteractiveObjectCoreTest, Timers_OnForTwoSecondsThenOffForThree)
{
    InteractiveObject object(Vector2(0, 0), 0.0f, Vector2(1, 1), false, false);
    complete(object, props({{"Timer0", "1 2"}, {"Timer1", "0 3"}}));
    EXPECT_TRUE(object.isOn());
    // The cycle is 5 s: on to 2, off to 5, on to 7. Samples keep 0.1 s away from each change
    // because the loop can stop up to one 0.05 s step late. Time runs on from row to row, so the
    // rows must rise.
    std::vector<std::pair<float, bool>> const expected = {{1.9f, true}, {2.1f, false}, {4.9f, false},
                                                          {5.1f, true}, {6.9f, true},  {7.1f, false}};
    float time = 0.0f;
    for (auto const& row : expected) {
        while (time < row.first) {
            object.update(0.05f);
            time += 0.05f;
        }
        SCOPED_TRACE(row.first);
        EXPECT_EQ(row.second, object.isTimerOn());
    }
}

TEST(InteractiveObjectCoreTest, Timers_NoneKeepTheFirstStepAndZeroDurationsStepOncePerUpdate)
{
    InteractiveObject none(Vector2(0, 0), 0.0f, Vector2(1, 1), true, false);
    complete(none, props({}));
    none.update(1.0f);
    EXPECT_EQ(0, none.getTimerIndex());

    InteractiveObject quick(Vector2(0, 0), 0.0f, Vector2(1, 1), true, false);
    // A zero duration is over at once, yet an update moves on by a single step. Running through
    // all finished steps in one update would never end here.
    complete(quick, props({{"Timer0", "1 0"}, {"Timer1", "0 0"}, {"Timer2", "1 0"}}));
    quick.update(STEP);
    EXPECT_EQ(1, quick.getTimerIndex());
    quick.update(STEP);
    EXPECT_EQ(2, quick.getTimerIndex());
}

TEST(InteractiveObjectCoreTest, Pumps_StartAtOneAndTheSecondAtItsPeak)
{
    for (bool active : {true, false}) {
        SCOPED_TRACE(active);
        InteractiveObject object(Vector2(0, 0), 0.0f, Vector2(1, 1), true, false);
        object.addSprite(bareSprite(), Vector2(1, 0), 0.0f, Vector2(1, 1), true, InteractiveObject::DL_BACK);
        object.addSprite(bareSprite(), Vector2(2, 0), 0.0f, Vector2(1, 1), true, InteractiveObject::DL_BACK);
        complete(object, props({{"PumpIndices", "0 1"}, {"PumpOffset1", "2 0"}}));
        object.setOn(active);
        ASSERT_EQ(2u, object.getPumpCount());
        // The sprite stays where it was under its pivot.
        EXPECT_NEAR(2.0f, object.getSpriteAt(1)->getWorldPosition().x, 1e-5f);
        // A step of zero time sets the scales without moving the pumps on, so the starting phase
        // shows: scale 1 for the first, 1.2 wide and 0.8 high for the second. Switched off, both
        // stay at 1.
        object.update(0.0f);
        EXPECT_EQ(Vector2(1, 1), object.getPumpPivot(0, false)->getLocalScale());
        Vector2 const second = object.getPumpPivot(1, false)->getLocalScale();
        EXPECT_NEAR(active ? 1.2f : 1.0f, second.x, 1e-5f);
        EXPECT_NEAR(active ? 0.8f : 1.0f, second.y, 1e-5f);
    }
}

TEST(InteractiveObjectCoreTest, Pumps_BackgroundFlagPicksTheBackgroundList)
{
    InteractiveObject object(Vector2(0, 0), 0.0f, Vector2(1, 1), true, false);
    for (int i = 0; i < 3; ++i) {
        object.addSprite(bareSprite(), Vector2(0, 0), 0.0f, Vector2(1, 1), true, InteractiveObject::DL_BACK);
        object.addSprite(bareSprite(), Vector2(0, 0), 0.0f, Vector2(1, 1), false, InteractiveObject::DL_BACK);
    }
    // The digit in PumpIsBG1 is the place in PumpIndices, not a sprite index: it sends the second
    // entry, sprite 2, to the background list, while the first entry stays with the other.
    complete(object, props({{"PumpIndices", "0 2"}, {"PumpIsBG1", "1"}}));
    EXPECT_EQ(1u, object.getPumpCount());
    EXPECT_EQ(1u, object.getBackgroundPumpCount());
}

TEST(InteractiveObjectCoreTest, Pumps_AnIndexOutsideTheListIsSkipped)
{
    InteractiveObject object(Vector2(0, 0), 0.0f, Vector2(1, 1), true, false);
    object.addSprite(bareSprite(), Vector2(0, 0), 0.0f, Vector2(1, 1), true, InteractiveObject::DL_BACK);
    // With one sprite only index 0 is valid; 5 and -1 leave no empty pump behind, and the getters
    // answer a bad index with null or a zero size.
    complete(object, props({{"PumpIndices", "0 5 -1"}}));
    EXPECT_EQ(1u, object.getPumpCount());
    EXPECT_EQ(nullptr, object.getSpriteAt(7));
    EXPECT_EQ(Vector2(0, 0), object.getSpriteWorldSizeAt(3));
}

TEST(InteractiveObjectCoreTest, Init_WithoutAFileCompletesOnceWithTheLevelProperties)
{
    InteractiveObject object(Vector2(0, 0), 0.0f, Vector2(1, 1), true, false);
    Completion completion;
    object.init("", props({{"Interactive", "1"}}), completion.callback());
    // Checked straight after init, so the report must come before init returns.
    ASSERT_EQ(1u, completion.objects.size());
    EXPECT_EQ(&object, completion.objects[0]);
    EXPECT_TRUE(object.isInteractive());
    EXPECT_TRUE(object.isComplete());
}
