// The icy-hot: steam in, water out at its rate and speed, only steam taken
// in, its spawn ranges, the glow, and a full fluid that keeps drops queued.
#include "engine/graphics/Sprite.h"
#include "game/fluids/Fluids.h"
#include "game/objects/IcyHot.h"
#include "game/objects/ObjectTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace ObjectTests;
using Varno::IcyHot;

namespace {

// Feeds steam particles to an icy-hot and follows the water that comes out. touch() hands one
// particle to particleHasCollided and removes it from the fluid when the object asks for that;
// update() then lets queued drops out into the same Fluids, where live() finds them. Frost
// collects the state reports sent on the way in. The Fluids is never stepped, so a drop lies where
// the object put it until a later drop pushes it away. The object is given plain pointers to the
// fixture's fluids and frost and must not outlive them.
struct Frost {
    void onState(void* p)
    {
        auto const* r = static_cast<IcyHot::StateChangeCallbackParameters const*>(p);
        states.push_back(r->state);
        positions.push_back(r->position);
    }
    std::vector<int> states;
    std::vector<Vector2> positions;
};

// An icy-hot with a 2 x 2 box for its shape.
class BoxedIcyHot : public IcyHot {
public:
    BoxedIcyHot(Vector2 const& at, Varno::Fluids* fluids) : IcyHot(at, 0.0f, Vector2(1, 1), fluids)
    {
        setLocalShapes({{Vector2(-1, -1), Vector2(-1, 1), Vector2(1, 1), Vector2(1, -1)}});
    }
};

class IcyHotTest : public ::testing::Test {
protected:
    IcyHotTest() : fluids(new Varno::Fluids(64, Tavrin::AABB(Vector2(-50, -50), Vector2(50, 50)))) {}

    std::unique_ptr<IcyHot> icyHot(std::vector<std::pair<std::string, std::string>> const& rows)
    {
        std::unique_ptr<IcyHot> object(new BoxedIcyHot(Vector2(0, 10), fluids.get()));
        // Sprites are fetched by index later, so the order of these two calls decides which of
        // them SPRITE_GLOW finds.
        object->addSprite(new Tavrin::Sprite("glow", Vector2(0, 0), 0.0f, Vector2(1, 1), 0), Vector2(0, 0), 0.0f,
                          Vector2(1, 1), true, IcyHot::DL_BACK);
        object->addSprite(new Tavrin::Sprite("body", Vector2(0, 0), 0.0f, Vector2(1, 1), 0), Vector2(0, 0), 0.0f,
                          Vector2(1, 1), true, IcyHot::DL_BACK);
        object->setStateChangeCallback(
            Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::MemberCallback<Frost>(&frost, &Frost::onState)));
        complete(*object, props(rows));
        return object;
    }

    // Hands a particle of that fluid at pos to the object; whether it was taken.
    bool touch(IcyHot& object, int fluid, Vector2 const& pos)
    {
        Varno::ParticleDescription d;
        d.fluidType = fluid;
        d.particleIndex = fluids->addParticle(fluid, 1.0f, pos, pos, 0.0f);
        // Starts as false, so a true can only come from the object. Old and new position are the
        // same, which makes the particle one at rest.
        bool remove = false;
        object.particleHasCollided(fluids.get(), d, 0, remove);
        if (remove)
            fluids->removeParticle(d);
        return remove;
    }

    std::vector<Tavrin::FluidParticle const*> live(int fluid) const
    {
        std::vector<Tavrin::FluidParticle const*> out;
        Tavrin::FluidParticleSet const* set = fluids->getParticlesForFluid(fluid);
        // The highest index is itself included, hence <=, and slots below it can be empty or hold
        // a dead particle.
        for (int i = 0; i <= set->getHighestIndex(); ++i) {
            if (set->getParticle(i) != nullptr && set->getParticle(i)->alive)
                out.push_back(set->getParticle(i));
        }
        return out;
    }

    // Held by pointer so that a test can swap in an empty one; an object built on the old one must
    // be gone by then.
    std::unique_ptr<Varno::Fluids> fluids;
    Frost frost;
};

} // namespace

TEST_F(IcyHotTest, Condensing_TenSteamParticlesComeOutAsTenWaterParticlesOverFiveSeconds)
{
    std::unique_ptr<IcyHot> object = icyHot({{"ParticlesPerSecond", "2"}, {"ParticleSpeed", "3"}});
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(touch(*object, GC::FLUID_TYPE_STEAM, Vector2(float(i) * 0.1f, 10)));
    EXPECT_EQ(0u, live(GC::FLUID_TYPE_STEAM).size());
    EXPECT_EQ(10u, object->getQueuedCount());
    EXPECT_EQ(std::vector<int>(10, IcyHot::STATE_STEAM_TAKEN), frost.states);
    // The report carries the place of the particle, 3 * 0.1, and not that of the object at x 0.
    EXPECT_FLOAT_EQ(0.3f, frost.positions[3].x);

    // Quarter-second steps: a drop every second step, the newest moving straight down at 3.
    float const dt = 0.25f;
    for (int second = 1; second <= 5; ++second) {
        for (int i = 0; i < 4; ++i) {
            size_t const before = live(GC::FLUID_TYPE_WATER).size();
            object->update(dt);
            std::vector<Tavrin::FluidParticle const*> water = live(GC::FLUID_TYPE_WATER);
            if (water.size() > before) {
                Tavrin::FluidParticle const* drop = water.back();
                EXPECT_NEAR(0.0f, drop->pos.x, 1e-4f);
                // Speed is held as the distance between the old and the new position: 0.25 * 3 =
                // 0.75 for one step.
                EXPECT_NEAR(dt * 3.0f, drop->oldPos.y - drop->pos.y, 1e-4f);
                EXPECT_FLOAT_EQ(0.0f, drop->temperature);
            }
        }
        EXPECT_EQ(size_t(2 * second), live(GC::FLUID_TYPE_WATER).size()) << second;
    }
    EXPECT_EQ(0u, object->getQueuedCount());
    // Two more seconds would bring four more drops if the rate alone decided; with an empty queue
    // the count stays at ten.
    for (int i = 0; i < 8; ++i)
        object->update(dt);
    EXPECT_EQ(10u, live(GC::FLUID_TYPE_WATER).size());
}

TEST_F(IcyHotTest, Condensing_ANewDropPushesTheOnesJustBeforeItOutOfItsReach)
{
    // One drop per update at 60 a second, and no speed, so that a drop's distance from the spawn
    // point comes from pushing alone.
    std::unique_ptr<IcyHot> object = icyHot({{"ParticlesPerSecond", "60"}, {"ParticleSpeed", "0"}});
    for (int i = 0; i < 4; ++i)
        touch(*object, GC::FLUID_TYPE_STEAM, Vector2(0, 10));
    float const h = GC::FluidDescriptions[GC::FLUID_TYPE_WATER].h;
    for (size_t made = 1; made <= 4; ++made) {
        object->update(1.0f / 60.0f);
        std::vector<Tavrin::FluidParticle const*> water = live(GC::FLUID_TYPE_WATER);
        ASSERT_EQ(made, water.size());
        // The older drop lies exactly on the spawn point, so there is no direction from one to the
        // other, and it still has to end up outside h. After each update only the newest is left
        // at the point.
        int atSpawn = 0;
        for (Tavrin::FluidParticle const* p : water) {
            float const d = (p->pos - Vector2(0, 10)).length();
            if (d < 1e-4f)
                ++atSpawn;
            else
                EXPECT_GE(d, h - 1e-3f);
            // Moved whole: still at rest.
            EXPECT_NEAR(0.0f, (p->pos - p->oldPos).length(), 1e-4f);
        }
        EXPECT_EQ(1, atSpawn);
    }
}

// The push uses the fluid's estimates of the root and of its inverse, which
// run a little off: a drop lands a little short of h and the later passes
// move it again, even back in. Exact roots would leave it at h + 0.001.
TEST_F(IcyHotTest, Condensing_ADropWithinReachGoesByTheFluidsEstimatesOverThreePasses)
{
    // The push keeps the direction and changes the length: (1, 0) ends 2.4528 out, while (1, 1)
    // ends 1.7314 * 1.4142 = 2.4486 out, because the error of the estimates depends on the
    // distance they start from. At 3 a drop is out of reach and stays.
    std::vector<PushedDrop> const rows = {
        {Vector2(1, 0), Vector2(2.452806f, 0)},
        {Vector2(1, 1), Vector2(1.731418f, 1.731418f)},
        {Vector2(0, 3), Vector2(0, 3)},
    };
    Vector2 const spawn(0, 10);
    for (PushedDrop const& row : rows) {
        SCOPED_TRACE(testing::Message() << row.offset.x << " " << row.offset.y);
        // A fresh fluid per row: the object of the row before is already destroyed, so it no
        // longer points to the old one, and the highest index below can only be the single drop of
        // this row.
        fluids.reset(new Varno::Fluids(64, Tavrin::AABB(Vector2(-50, -50), Vector2(50, 50))));
        std::unique_ptr<IcyHot> object = icyHot({{"ParticlesPerSecond", "60"}, {"ParticleSpeed", "0"}});
        touch(*object, GC::FLUID_TYPE_STEAM, Vector2(0, 10));
        touch(*object, GC::FLUID_TYPE_STEAM, Vector2(0, 10));
        object->update(1.0f / 60.0f);
        Tavrin::FluidParticleSet* water = fluids->getParticlesForFluid(GC::FLUID_TYPE_WATER);
        ASSERT_EQ(1u, live(GC::FLUID_TYPE_WATER).size());
        Tavrin::FluidParticle* first = water->getParticle(water->getHighestIndex());
        ASSERT_TRUE(first != nullptr && first->alive);
        placeAtRest(*first, spawn + row.offset);
        object->update(1.0f / 60.0f);
        ASSERT_EQ(2u, live(GC::FLUID_TYPE_WATER).size());
        expectLandedAtRest(*first, spawn, row.landed);
    }
}

// A refused particle stays in the fluid, which later rows do not notice: touch() hands over one
// particle by index, and a new object starts with an empty queue.
TEST_F(IcyHotTest, Intake_OnlySteamIsTakenInWhateverTheTemperatureType)
{
    struct Row {
        char const* temperature;
        int fluid;
        bool taken;
    };
    std::vector<Row> const rows = {
        {"cold", GC::FLUID_TYPE_STEAM, true},       {"hot", GC::FLUID_TYPE_STEAM, true},
        {"hot", GC::FLUID_TYPE_WATER, false},       {"cold", GC::FLUID_TYPE_WATER, false},
        {"hot", GC::FLUID_TYPE_BLACK_OOZE, false},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(std::string(row.temperature) + " " + std::to_string(row.fluid));
        std::unique_ptr<IcyHot> object = icyHot({{"TemperatureType", row.temperature}});
        EXPECT_EQ(row.taken, touch(*object, row.fluid, Vector2(0, 10)));
        EXPECT_EQ(row.taken ? 1u : 0u, object->getQueuedCount());
    }
}

// Ranges include both ends and count in hundredths. A first 0.5 gives 0 to 49, 50 values; the next
// starts at 50 and ends at 50 + 50 = 100, 51 values. With 0.3 and 0.2 the last ends at 30 + 20 =
// 50 and is not stretched to 100.
TEST_F(IcyHotTest, SpawnRanges_EachLaterRangeHoldsOneValueMoreThanItsWeight)
{
    struct Row {
        char const* what;
        std::vector<std::pair<std::string, std::string>> keys;
        std::vector<std::pair<int, int>> ranges;
    };
    std::vector<Row> const rows = {
        {"two halves", {{"SpawnOffset0", "-1 0"}, {"SpawnOffsetProbability0", "0.5"}, {"SpawnOffset1", "1 0"},
                        {"SpawnOffsetProbability1", "0.5"}}, {{0, 49}, {50, 100}}},
        {"default probability", {{"SpawnOffset0", "0 0"}}, {{0, 99}}},
        {"gap in the numbers stops the read", {{"SpawnOffset0", "0 0"}, {"SpawnOffset2", "1 0"}}, {{0, 99}}},
        {"below one", {{"SpawnOffset0", "0 0"}, {"SpawnOffsetProbability0", "0.3"}, {"SpawnOffset1", "0 1"},
                       {"SpawnOffsetProbability1", "0.2"}}, {{0, 29}, {30, 50}}},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        std::unique_ptr<IcyHot> object = icyHot(row.keys);
        EXPECT_EQ(row.ranges, object->getSpawnRanges());
        EXPECT_EQ(row.ranges.size(), object->getSpawnOffsets().size());
    }
}

TEST_F(IcyHotTest, SpawnOffsets_DropsLeaveFromTheChosenOffsetsOnly)
{
    std::unique_ptr<IcyHot> object =
        icyHot({{"SpawnOffset0", "-4 0"}, {"SpawnOffsetProbability0", "0.5"}, {"SpawnOffset1", "4 0"},
                {"SpawnOffsetProbability1", "0.5"}, {"ParticlesPerSecond", "60"}});
    for (int i = 0; i < 40; ++i)
        touch(*object, GC::FLUID_TYPE_STEAM, Vector2(0, 10));
    for (int i = 0; i < 40; ++i)
        object->update(1.0f / 60.0f);
    int left = 0;
    int right = 0;
    for (Tavrin::FluidParticle const* p : live(GC::FLUID_TYPE_WATER)) {
        left += p->pos.x < -2.0f ? 1 : 0;
        right += p->pos.x > 2.0f ? 1 : 0;
    }
    // The offsets lie 4 to each side, so the limits at 2 sort the drops without overlap, and a sum
    // of 40 shows that none ended up in between.
    EXPECT_EQ(40, left + right);
    EXPECT_GT(left, 5);
    EXPECT_GT(right, 5);
}

TEST_F(IcyHotTest, Glow_PulsesBetween128And192OrStaysOpaqueWhiteWithoutShowGlow)
{
    std::unique_ptr<IcyHot> still = icyHot({{"ShowGlow", "0"}});
    for (int i = 0; i < 30; ++i)
        still->update(0.25f);
    Tavrin::Color const white = still->getSpriteAt(IcyHot::SPRITE_GLOW)->getTint();
    EXPECT_EQ(255, white.r);
    EXPECT_EQ(255, white.a);

    std::unique_ptr<IcyHot> glowing = icyHot({});
    int low = 255;
    int high = 0;
    for (int i = 0; i < 120; ++i) {
        glowing->update(0.1f);
        Tavrin::Color const c = glowing->getSpriteAt(IcyHot::SPRITE_GLOW)->getTint();
        EXPECT_EQ(c.r, c.a);
        low = std::min(low, int(c.r));
        high = std::max(high, int(c.r));
    }
    // Steps of 0.1 s need not land on the turning points of the pulse, so low and high may miss
    // them by one.
    EXPECT_LE(low, 129);
    EXPECT_GE(high, 191);
    EXPECT_LE(high, 192);
}

TEST_F(IcyHotTest, FullFluid_KeepsTheDropQueuedUntilThereIsRoom)
{
    std::unique_ptr<IcyHot> object = icyHot({{"ParticlesPerSecond", "60"}});
    touch(*object, GC::FLUID_TYPE_STEAM, Vector2(0, 10));
    // Fill every slot of water.
    std::vector<Varno::ParticleDescription> filler;
    for (;;) {
        Varno::ParticleDescription d;
        d.fluidType = GC::FLUID_TYPE_WATER;
        d.particleIndex = fluids->addParticle(GC::FLUID_TYPE_WATER, 1.0f, Vector2(-30, -30), 0.0f);
        // addParticle gives a negative index once the fluid is full, which is what ends the loop.
        if (d.particleIndex < 0)
            break;
        filler.push_back(d);
    }
    ASSERT_FALSE(filler.empty());
    for (int i = 0; i < 5; ++i)
        object->update(1.0f / 60.0f);
    EXPECT_EQ(1u, object->getQueuedCount());
    fluids->removeParticle(filler.back());
    object->update(1.0f / 60.0f);
    EXPECT_EQ(0u, object->getQueuedCount());
    size_t near = 0;
    // The fillers lie 50 away (30 across, 40 down), so only the drop that got out is counted.
    for (Tavrin::FluidParticle const* p : live(GC::FLUID_TYPE_WATER))
        near += (p->pos - Vector2(0, 10)).length() < 0.5f ? 1 : 0;
    EXPECT_EQ(1u, near);
}

TEST_F(IcyHotTest, Kind_OnlyAColdIcicleIsOne)
{
    struct Row {
        std::vector<std::pair<std::string, std::string>> keys;
        bool icicle;
    };
    // No TemperatureType is given in the first row, so an object without that key counts as cold.
    std::vector<Row> const rows = {
        {{{"ObjectType", "Icicle"}}, true},
        {{{"ObjectType", "icicle"}, {"TemperatureType", "hot"}}, false},
        {{{"ObjectType", "rock"}}, false},
        {{}, false},
    };
    for (Row const& row : rows) {
        std::unique_ptr<IcyHot> object = icyHot(row.keys);
        EXPECT_EQ(row.icicle, object->isColdIcicle());
    }
}
