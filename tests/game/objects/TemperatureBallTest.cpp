// The temperature ball's own reading of its kind, and the contacts it records
// for its update: water always, steam only when cold, ice only when hot,
// nothing once it is marked for removal.
#include "game/objects/ObjectTestSupport.h"
#include "game/objects/TemperatureBall.h"

#include <gtest/gtest.h>

using namespace ObjectTests;
using Varno::TemperatureBall;

// Builds a fresh ball for each row and completes it with that row's keys. A missing key and an
// unknown word end differently: without TemperatureType the ball stays cold, while "warm" makes it
// hot, so the default must not double as the fallback for unknown words.
TEST(TemperatureBallTest, Properties_ColdInAnyCaseIsColdAnythingElseIsHot)
{
    struct Row {
        std::vector<std::pair<std::string, std::string>> properties;
        int type;
    };
    std::vector<Row> const rows = {
        {{}, TemperatureBall::TT_COLD},
        {{{"TemperatureType", "cold"}}, TemperatureBall::TT_COLD},
        {{{"TemperatureType", "COLD"}}, TemperatureBall::TT_COLD},
        {{{"TemperatureType", "cOlD"}}, TemperatureBall::TT_COLD},
        {{{"TemperatureType", "hot"}}, TemperatureBall::TT_HOT},
        {{{"TemperatureType", "warm"}}, TemperatureBall::TT_HOT},
        {{{"TemperatureType", ""}}, TemperatureBall::TT_HOT},
    };
    for (Row const& row : rows) {
        // The row without keys has no properties[0] to read, so its label is spelled out instead.
        SCOPED_TRACE(row.properties.empty() ? std::string("none") : row.properties[0].second);
        TemperatureBall ball(Vector2(0, 0), 0.0f, Vector2(1, 1));
        complete(ball, props(row.properties));
        EXPECT_EQ(row.type, ball.getTemperatureType());
        EXPECT_EQ(Varno::InteractiveObject::OT_TEMPERATURE_BALL, ball.getObjectType());
        EXPECT_TRUE(ball.isOn());
        EXPECT_FALSE(ball.isInteractive());
    }
}

TEST(TemperatureBallTest, Contacts_OnlyTheOnesItActsOnAreRecorded)
{
    struct Row {
        char const* what;
        char const* kind;
        // Holds noFluid in the ice rows, where the particle branch that reads it does not run.
        int fluid;
        bool ice;
        bool recorded;
    };
    int const noFluid = -1;
    std::vector<Row> const rows = {
        {"cold, water", "cold", GC::FLUID_TYPE_WATER, false, true},
        {"hot, water", "hot", GC::FLUID_TYPE_WATER, false, true},
        {"cold, steam", "cold", GC::FLUID_TYPE_STEAM, false, true},
        {"hot, steam", "hot", GC::FLUID_TYPE_STEAM, false, false},
        {"cold, ooze", "cold", GC::FLUID_TYPE_BLACK_OOZE, false, false},
        {"hot, ice", "hot", noFluid, true, true},
        {"cold, ice", "cold", noFluid, true, false},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        // Seven rows, each without and with the removal mark, make fourteen balls. A new ball per
        // pass keeps a contact of the first pass from showing in the second.
        for (bool removed : {false, true}) {
            TemperatureBall ball(Vector2(0, 0), 0.0f, Vector2(1, 1));
            complete(ball, props({{"TemperatureType", row.kind}}));
            // Marked before the contacts, because the mark has to stop them from being recorded.
            ball.setRemove(removed);
            if (row.ice) {
                ball.hasCollidedWithMaterial(Varno::GridCell{3, 4}, GC::MATERIAL_ICE);
                // Any other material is not its concern.
                ball.hasCollidedWithMaterial(Varno::GridCell{3, 5}, GC::MATERIAL_DIRT);
            } else {
                Varno::ParticleDescription particle;
                particle.fluidType = row.fluid;
                // Starts true so that the check below shows the call wrote false; with a false
                // start an untouched flag would pass as well.
                bool remove = true;
                // No fluids are passed: recording the contact must get by without them.
                ball.particleHasCollided(nullptr, particle, 0, remove);
                EXPECT_FALSE(remove);
            }
            EXPECT_EQ(row.recorded && !removed, ball.isCollisionPending()) << "removed " << removed;
        }
    }
}
