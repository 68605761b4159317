// The puffwick vacuum's trigger zone: a particle in it is removed, one in
// another polygon is not; an object in it is reported once per touch, and
// nothing is reported without a trigger or without a callback.
#include "game/objects/PuffwickVacuum.h"

#include "ObjectTestSupport.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

using namespace ObjectTests;
using Varno::InteractiveObject;
using Varno::PuffwickVacuum;

namespace {

// Calls the vacuum's collision methods directly with a polygon index, so no physics or level is
// needed. A test sets the trigger through a property, optionally hooks up this recorder, then
// touches a polygon. The answer for a particle comes back through the remove reference, while the
// answer for an object arrives as a callback, stored as one entry in each of two parallel vectors.
struct Hits {
    void got(void* p)
    {
        // The callback passes an untyped pointer, so this cast must name the very record type the
        // vacuum sends. The two pointers are copied out, so the record is not needed afterwards.
        auto const* record = static_cast<PuffwickVacuum::PuffwickVacuumCallbackParameters const*>(p);
        vacuums.push_back(record->vacuum);
        objects.push_back(record->object);
    }
    Tavrin::SharedPtr<Tavrin::Callback> callback()
    {
        // The callback keeps a plain pointer to this object, so it must not be called once the
        // recorder is gone.
        return Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::MemberCallback<Hits>(this, &Hits::got));
    }
    std::vector<InteractiveObject*> vacuums;
    std::vector<InteractiveObject*> objects;
};

Varno::ParticleDescription water()
{
    Varno::ParticleDescription d;
    d.fluidType = GC::FLUID_TYPE_WATER;
    // The tests pass a null Fluids pointer with this description, so the vacuum has to decide from
    // the polygon index without looking the particle up.
    d.particleIndex = 0;
    return d;
}

TEST(PuffwickVacuumTest, Construct_IsAPuffwickVacuumThatTakesNoTouchesAndHasNoTriggerYet)
{
    PuffwickVacuum vacuum(Vector2(1, 2), 0.0f, Vector2(1, 1));
    EXPECT_EQ(InteractiveObject::OT_PUFFWICK_VACUUM, vacuum.getObjectType());
    EXPECT_FALSE(vacuum.isInteractive());
    EXPECT_EQ(PuffwickVacuum::NO_TRIGGER, vacuum.getTriggerShapeIndex());
}

TEST(PuffwickVacuumTest, Trigger_ParticlesAndObjectsInTheTriggerPolygonOnly)
{
    struct Row {
        char const* trigger; // nullptr: no key
        int shape;
        bool removed;
        bool reported;
    };
    std::vector<Row> const rows = {
        {"1", 1, true, true},
        {"1", 0, false, false},
        {"0", 0, true, true},
        {"0", 2, false, false},
        {nullptr, 0, false, false},
        {nullptr, -1, false, false},
    };
    // The last row touches polygon -1 with no trigger set: such an index must not count as a
    // match.
    for (Row const& row : rows) {
        SCOPED_TRACE(std::string(row.trigger != nullptr ? row.trigger : "none") + " / " + std::to_string(row.shape));
        PuffwickVacuum vacuum(Vector2(0, 0), 0.0f, Vector2(1, 1));
        if (row.trigger != nullptr)
            complete(vacuum, props({{"TriggerShapeIndex", row.trigger}}));
        else
            complete(vacuum, Tavrin::PropertyList());
        Hits hits;
        vacuum.setHitCallback(hits.callback());
        // Starts as the opposite of the expected answer, so the vacuum has to write the flag in
        // both cases; leaving it alone would fail.
        bool remove = !row.removed;
        vacuum.particleHasCollided(nullptr, water(), row.shape, remove);
        EXPECT_EQ(row.removed, remove);
        ShapedObject balloon;
        vacuum.objectHasCollided(row.shape, &balloon);
        vacuum.objectHasCollided(row.shape, &balloon);
        if (row.reported) {
            // Every touch reports again; the rules ignore what they do not track.
            ASSERT_EQ(2u, hits.objects.size());
            EXPECT_EQ(&vacuum, hits.vacuums[0]);
            EXPECT_EQ(&balloon, hits.objects[0]);
        } else {
            EXPECT_EQ(0u, hits.objects.size());
        }
    }
}

TEST(PuffwickVacuumTest, NoCallback_ATouchOfTheTriggerDoesNothing)
{
    PuffwickVacuum vacuum(Vector2(0, 0), 0.0f, Vector2(1, 1));
    complete(vacuum, props({{"TriggerShapeIndex", "1"}}));
    ShapedObject balloon;
    vacuum.objectHasCollided(1, &balloon);
    // Removing a particle does not depend on a callback, so it still happens here.
    bool remove = false;
    vacuum.particleHasCollided(nullptr, water(), 1, remove);
    EXPECT_TRUE(remove);
}

TEST(PuffwickVacuumTest, NegativeTrigger_IsLoggedAndLeavesNoTrigger)
{
    // The capture is in place before the properties are applied, because that is when the line is
    // logged.
    TestSupport::LogCapture log;
    PuffwickVacuum vacuum(Vector2(0, 0), 0.0f, Vector2(1, 1));
    complete(vacuum, props({{"TriggerShapeIndex", "-1"}}));
    EXPECT_EQ(PuffwickVacuum::NO_TRIGGER, vacuum.getTriggerShapeIndex());
    EXPECT_TRUE(log.contains("TriggerShapeIndex -1 names no polygon"));
    Hits hits;
    vacuum.setHitCallback(hits.callback());
    ShapedObject balloon;
    // Touching the very index that was rejected shows that it was not kept as a trigger.
    vacuum.objectHasCollided(-1, &balloon);
    EXPECT_EQ(0u, hits.objects.size());
}

} // namespace
