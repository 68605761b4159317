// The common property keys: later lists beat earlier ones, motor tables,
// paths, the vacuum request and its removal.
#include "game/objects/InteractiveObject.h"
#include "game/objects/ObjectTestSupport.h"

#include <gtest/gtest.h>

using namespace ObjectTests;
using Varno::InteractiveObject;

// A second list is merged into the first. VelDamping is replaced, while Mute and Custom survive
// although the second list does not name them. Custom has no getter of its own here and is read
// back as the text it was given as.
TEST(InteractiveObjectPropertiesTest, LaterListsBeatEarlierOnesAndAllAreKept)
{
    InteractiveObject object(Vector2(0, 0), 0.0f, Vector2(1, 1), true, false);
    object.setProperties(props({{"VelDamping", "0.5"}, {"Mute", "1"}, {"Custom", "a"}}));
    object.setProperties(props({{"VelDamping", "0.25"}, {"NoPulse", "1"}}));
    EXPECT_FLOAT_EQ(0.25f, object.getVelDamping());
    EXPECT_TRUE(object.isMute());
    EXPECT_FALSE(object.getPulse());
    EXPECT_EQ("a", object.getProperties().getValueForKey("Custom")->asString());
    EXPECT_EQ("0.25", object.getProperties().getValueForKey("VelDamping")->asString());
}

TEST(InteractiveObjectPropertiesTest, Defaults)
{
    InteractiveObject object(Vector2(0, 0), 0.0f, Vector2(1, 1), true, false);
    complete(object, props({}));
    EXPECT_FLOAT_EQ(0.0f, object.getGravityScale());
    EXPECT_FLOAT_EQ(0.99f, object.getVelDamping());
    EXPECT_FLOAT_EQ(0.99f, object.getOmegaDamping());
    EXPECT_FLOAT_EQ(80.0f, object.getMaxDragVelocity());
    EXPECT_TRUE(object.wantsParticleCollisions());
    EXPECT_TRUE(object.getPulse());
    EXPECT_EQ(-1, object.getVacuumShapeIndex());
    EXPECT_EQ(Vector2(0, -1), object.getGravityDirection());
    // The motor tables hold one entry more than the path has points, so with no path there is
    // still one.
    EXPECT_EQ(1u, object.getMotorMoveSpeeds().size());
}

// The common value fills the table, then the numbered keys are read upwards from 0 until one is
// missing. In the second row there is no MotorMoveSpeed0, so MotorMoveSpeed1 is never reached. In
// the third row 0 and 1 apply, 9 lies behind the gap, and the rest keep the default of 1.
TEST(InteractiveObjectPropertiesTest, MotorTables_NumberedEntriesOverTheCommonValue)
{
    struct Row {
        std::vector<std::pair<std::string, std::string>> rows;
        std::vector<float> speeds;
    };
    // Three points, which make each table four entries long.
    std::vector<std::pair<std::string, std::string>> const path = {
        {"PathPos0", "0 0"}, {"PathPos1", "1 0"}, {"PathPos2", "2 0"}};
    // Taken by value because the path's rows are appended to the copy below.
    for (Row row : std::vector<Row>{{{{"MotorMoveSpeed", "2"}, {"MotorMoveSpeed0", "5"}}, {5, 2, 2, 2}},
                                    {{{"MotorMoveSpeed", "2"}, {"MotorMoveSpeed1", "5"}}, {2, 2, 2, 2}},
                                    {{{"MotorMoveSpeed0", "3"}, {"MotorMoveSpeed1", "4"}, {"MotorMoveSpeed9", "7"}},
                                     {3, 4, 1, 1}}}) {
        row.rows.insert(row.rows.end(), path.begin(), path.end());
        InteractiveObject object(Vector2(0, 0), 0.0f, Vector2(1, 1), true, false);
        object.setProperties(props(row.rows));
        EXPECT_EQ(row.speeds, object.getMotorMoveSpeeds());
    }
}

// Angles are written in degrees and held in radians: 180 becomes pi, 90 half of it and 45 a
// quarter.
TEST(InteractiveObjectPropertiesTest, MotorTables_TurnsAreReadInDegrees)
{
    InteractiveObject object(Vector2(0, 0), 0.0f, Vector2(1, 1), true, false);
    object.setProperties(props({{"MotorTurnSpeed", "180"}, {"MotorWaitTurn0", "90"}, {"DegreesPerSecond", "45"}}));
    EXPECT_NEAR(3.14159265f, object.getMotorTurnSpeeds()[0], 1e-5f);
    EXPECT_NEAR(3.14159265f / 2.0f, object.getMotorWaitTurns()[0], 1e-5f);
    EXPECT_NEAR(3.14159265f / 4.0f, object.getRotationSpeed(), 1e-5f);
}

// The scale applies in both cases; PathIsGlobal decides whether the object's position is added.
// Point (1, 0) at scale 2 is (2, 0) when global and (12, 5) when relative to (10, 5). Having a
// path also sets the path constraint.
TEST(InteractiveObjectPropertiesTest, Paths_RelativeOrGlobalScaledByTheObject)
{
    for (bool global : {false, true}) {
        SCOPED_TRACE(global);
        InteractiveObject object(Vector2(10, 5), 0.0f, Vector2(2, 2), true, false);
        object.setProperties(props({{"PathPos0", "1 0"}, {"PathPos1", "2 0"}, {"PathIsGlobal", global ? "1" : "0"}}));
        ASSERT_EQ(2u, object.getPath().size());
        EXPECT_EQ(global ? Vector2(2, 0) : Vector2(12, 5), object.getPath()[0]);
        EXPECT_EQ(global ? Vector2(4, 0) : Vector2(14, 5), object.getPath()[1]);
        EXPECT_EQ(int(InteractiveObject::CM_PATH), object.getConstraintMode());
    }
}

// 999 marks a zone that was asked for but not yet built; a real index replaces it when loading
// completes. The presence of a trigger key counts, not its value, so VacuumOn with 0 still
// requests a zone. The base angle, the blow flag and the centre offset request none by themselves,
// and IgnoreVacuum overrides a request.
TEST(InteractiveObjectPropertiesTest, Vacuum_OnlyTheTriggerKeysRequestAZone)
{
    struct Row {
        std::vector<std::pair<std::string, std::string>> rows;
        int index;
    };
    for (Row const& row : std::vector<Row>{{{{"VacuumBaseAngle", "30"}}, -1},
                                           {{{"VacuumBlows", "1"}, {"VacuumCenterOffsetA", "1 1"}}, -1},
                                           {{{"VacuumBaseAngle", "30"}, {"VacuumOn", "0"}}, 999},
                                           {{{"VacuumMaxD", "4"}}, 999},
                                           {{{"VacuumOn", "1"}, {"IgnoreVacuum", "1"}}, -1}}) {
        InteractiveObject object(Vector2(0, 0), 0.0f, Vector2(1, 1), true, false);
        object.setProperties(props(row.rows));
        EXPECT_EQ(row.index, object.getVacuumShapeIndex()) << row.rows[0].first;
    }
}

// At the second list the index is still the 999 marker and no polygon belongs to it. Cancelling
// must clear the marker without removing a polygon, and completing afterwards must not build the
// zone.
TEST(InteractiveObjectPropertiesTest, Vacuum_IgnoredWhileOnlyRequestedKeepsTheObjectsPolygons)
{
    ShapedObject object;
    object.shapes({{Vector2(0, 0), Vector2(0, 1), Vector2(1, 1)}});
    object.setProperties(props({{"VacuumOn", "1"}}));
    object.setProperties(props({{"IgnoreVacuum", "1"}}));
    complete(object, props({}));
    EXPECT_EQ(-1, object.getVacuumShapeIndex());
    EXPECT_EQ(1u, object.getShapes().size());
}

// Here the zone already exists as a second polygon, so ignoring it has to take that polygon out.
// The three points left show that the object's own triangle is the one that stayed.
TEST(InteractiveObjectPropertiesTest, Vacuum_IgnoredAfterItWasBuiltDropsOnlyTheZone)
{
    ShapedObject object;
    object.shapes({{Vector2(0, 0), Vector2(0, 1), Vector2(1, 1)}});
    complete(object, props({{"VacuumOn", "1"}}));
    ASSERT_EQ(2u, object.getShapes().size());
    object.setProperties(props({{"IgnoreVacuum", "1"}}));
    EXPECT_EQ(-1, object.getVacuumShapeIndex());
    EXPECT_EQ(1u, object.getShapes().size());
    EXPECT_EQ(3u, object.getShapes()[0].size());
}

// Both lists request a zone, but the callback is told just for the one that switches it on. It
// receives the object itself; the second callback is left empty.
TEST(InteractiveObjectPropertiesTest, Vacuum_OnTellsTheFanStateCallback)
{
    Completion told;
    InteractiveObject object(Vector2(0, 0), 0.0f, Vector2(1, 1), true, false);
    object.setFanCallbacks(told.callback(), Tavrin::SharedPtr<Tavrin::Callback>());
    object.setProperties(props({{"VacuumOn", "0"}}));
    EXPECT_TRUE(told.objects.empty());
    object.setProperties(props({{"VacuumOn", "1"}}));
    ASSERT_EQ(1u, told.objects.size());
    EXPECT_EQ(&object, told.objects[0]);
}

// Each entry is an on flag followed by a duration. Numbering is read up to the first gap, so
// without a Timer2 the Timer3 entry is dropped and the first list gives two. The second list's
// Timer0 is appended as the third, not put in place of the first. The object is built inactive and
// turned on by the very first timer; the later one, with flag 0, does not turn it off.
TEST(InteractiveObjectPropertiesTest, Timers_AccumulateAndTheFirstSetsActive)
{
    InteractiveObject object(Vector2(0, 0), 0.0f, Vector2(1, 1), false, false);
    object.setProperties(props({{"Timer0", "1 2"}, {"Timer1", "0 3"}, {"Timer3", "1 9"}}));
    object.setProperties(props({{"Timer0", "0 1"}}));
    ASSERT_EQ(3u, object.getTimers().size());
    EXPECT_TRUE(object.isOn());
    EXPECT_TRUE(object.getTimers()[0].on);
    EXPECT_FLOAT_EQ(2.0f, object.getTimers()[0].duration);
    EXPECT_FALSE(object.getTimers()[2].on);
}

// Most of these flags take any non-zero number as true, as the 2 and the 3 show.
// IgnoreInEditorObjectSelect wants exactly 1, so 2 leaves it false.
TEST(InteractiveObjectPropertiesTest, Flags_BooleansAndExactOnes)
{
    struct Row {
        char const* key;
        char const* value;
        // The getter that reads the flag back, called on the object through the member pointer.
        bool (InteractiveObject::*read)() const;
        bool expected;
    };
    for (Row const& row : std::vector<Row>{{"Interactive", "2", &InteractiveObject::isInteractive, true},
                                           {"Draggable", "1", &InteractiveObject::isDraggable, true},
                                           {"FluidsCollide", "0", &InteractiveObject::wantsParticleCollisions, false},
                                           {"PopsBalloons", "3", &InteractiveObject::popsBalloons, true},
                                           {"ClearMaterialGrid", "1", &InteractiveObject::getClearMaterialGrid, true},
                                           {"IgnoreInEditorObjectSelect", "2",
                                            &InteractiveObject::ignoreInEditorObjectSelect, false},
                                           {"IgnoreInEditorObjectSelect", "1",
                                            &InteractiveObject::ignoreInEditorObjectSelect, true}}) {
        SCOPED_TRACE(row.key);
        InteractiveObject object(Vector2(0, 0), 0.0f, Vector2(1, 1), true, false);
        object.setProperties(props({{row.key, row.value}}));
        EXPECT_EQ(row.expected, (object.*row.read)());
    }
}

// The text is split at spaces and an entry that is no number reads as 0, which is how 0 gets into
// the set. The second list adds 7 and keeps what was there.
TEST(InteractiveObjectPropertiesTest, TouchSprites_AddedAndBadEntriesReadAsZero)
{
    InteractiveObject object(Vector2(0, 0), 0.0f, Vector2(1, 1), true, false);
    object.setProperties(props({{"TouchSprites", "2 x 4"}}));
    object.setProperties(props({{"TouchSprites", "7"}}));
    EXPECT_EQ((std::set<int>{0, 2, 4, 7}), object.getTouchSprites());
}
