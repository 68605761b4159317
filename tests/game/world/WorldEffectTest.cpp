// The World's effect particles: what a dig and an explosion throw, and the
// steps that move, pull down and expire the effect sets.
#include "WorldTestSupport.h"

#include "support/AllocationCount.h"

#include "game/objects/Collectible.h"
#include "engine/particles/RibbonParticleSet.h"

#include <atomic>
#include <cstdlib>
#include <new>


using namespace WorldTests;
using Varno::World;

namespace {

std::vector<Tavrin::Particle*> alive(Tavrin::ParticleSet* set)
{
    std::vector<Tavrin::Particle*> out;
    for (int32_t i = 0; i <= set->getHighestIndex(); ++i) {
        Tavrin::Particle* p = set->getParticle(i);
        if (p != nullptr && p->alive)
            out.push_back(p);
    }
    return out;
}

std::vector<Tavrin::Particle*> withTextures(Tavrin::ParticleSet* set, int first, int last)
{
    std::vector<Tavrin::Particle*> out;
    for (Tavrin::Particle* p : alive(set)) {
        if (p->textureIndex >= first && p->textureIndex <= last)
            out.push_back(p);
    }
    return out;
}

} // namespace

class WorldEffectTest : public WorldFixture {
protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        std::srand(7);
    }
    // Dirt on the left half, rock on the right, split at x = 0.
    std::unique_ptr<World> loadHalves()
    {
        std::vector<std::string> rows = filled(60, 40, 'r');
        for (std::string& row : rows)
            row.replace(0, 30, std::string(30, 'd'));
        writeLevel("halves", rows);
        return load("halves");
    }
    static constexpr float kStep = 1.0f / 60.0f;
};

TEST_F(WorldEffectTest, Dig_ThrowsDirtCrumbsUpwardFromCellsUnderTheFinger)
{
    std::unique_ptr<World> world = loadHalves();
    ASSERT_NE(nullptr, world->getStats().effectParticles);
    Vector2 const from(-20.0f, 0.0f);
    Vector2 const to(-4.0f, 0.0f);
    world->handleTouchDown(1, from);
    world->handleTouchMoved(1, to, from);
    world->handleTouchUp(1, to);
    world->preUpdate(kStep);

    std::vector<Tavrin::Particle*> const crumbs = alive(world->getStats().effectParticles);
    // A stroke of 16 units throws from one cell in five: some, never one per cell.
    ASSERT_GT(crumbs.size(), 3u);
    EXPECT_LT(crumbs.size(), 60u);
    for (Tavrin::Particle* p : crumbs) {
        EXPECT_GE(p->textureIndex, 0);
        EXPECT_LE(p->textureIndex, 12);
        EXPECT_LE(std::abs(p->pos.y), GC::TOUCH_RADIUS);
        EXPECT_GE(p->pos.x, from.x - GC::TOUCH_RADIUS);
        EXPECT_LE(p->pos.x, to.x + GC::TOUCH_RADIUS);
        Vector2 const step = p->pos - p->oldPos;
        EXPECT_GE(step.y, 0.045f - 1e-5f);
        EXPECT_LE(step.y, 0.075f + 1e-5f);
        EXPECT_LE(std::abs(step.x), 0.1f + 1e-5f);
        EXPECT_FLOAT_EQ(2.0f, p->invMass);
        EXPECT_TRUE(p->useForce);
        EXPECT_GE(p->lifeLeft, 0.25f);
        EXPECT_LE(p->lifeLeft, 1.0f);
        EXPECT_GE(p->size.x, 2.0f);
        EXPECT_LE(p->size.x, 2.5f);
    }
}

TEST_F(WorldEffectTest, Dig_ASilentCutOrAStrokeOnRockThrowsNothing)
{
    std::unique_ptr<World> world = loadHalves();
    for (int i = 0; i < 10; ++i)
        world->clearMaterialInCapsule(Vector2(-20.0f + 1.5f * float(i), 5.0f), Vector2(-20.0f + 1.5f * float(i), 5.0f),
                                      4.0f, {GC::MATERIAL_DIRT}, false);
    EXPECT_EQ(0, world->getStats().effectParticles->getLiveCount());
    // A finger removes no rock, so it throws no chips either.
    world->handleTouchDown(1, Vector2(10.0f, 0.0f));
    world->handleTouchMoved(1, Vector2(20.0f, 0.0f), Vector2(10.0f, 0.0f));
    world->preUpdate(kStep);
    EXPECT_EQ(0, world->getStats().effectParticles->getLiveCount());
}

TEST_F(WorldEffectTest, Explosion_PuffsSmokeAroundItsCentreAndThrowsRockChipsTowardIt)
{
    std::unique_ptr<World> world = loadHalves();
    Vector2 const centre(12.0f, 2.0f);
    services(*world).goExplosion(centre, 8.0f, 100.0f, false, false);

    std::vector<Tavrin::Particle*> const puffs = withTextures(world->getStats().effectParticles, 33, 34);
    ASSERT_EQ(5u, puffs.size());
    for (Tavrin::Particle* p : puffs) {
        EXPECT_LE(std::abs(p->pos.x - centre.x), 5.0f);
        EXPECT_LE(std::abs(p->pos.y - centre.y), 5.0f);
        EXPECT_EQ(p->pos, p->oldPos);
        EXPECT_FALSE(p->useForce);
        EXPECT_FLOAT_EQ(0.5f, p->lifeLeft);
        EXPECT_GE(p->growToSize.x, 18.0f);
        EXPECT_LE(p->growToSize.x, 20.0f);
    }
    std::vector<Tavrin::Particle*> const chips = withTextures(world->getStats().effectParticles, 13, 22);
    // About one rock cell in 14 of the roughly 300 the blast clears.
    ASSERT_GT(chips.size(), 5u);
    for (Tavrin::Particle* p : chips) {
        Vector2 const toCentre = centre - p->pos;
        Vector2 const step = p->pos - p->oldPos;
        EXPECT_NEAR(1.0f, step.length(), 1e-4f);
        EXPECT_GT(toCentre.x * step.x + toCentre.y * step.y, 0.0f);
        EXPECT_LT(toCentre.length(), 8.0f);
    }
}

TEST_F(WorldEffectTest, Update_StepsTheSetsPullsDownOnlyParticlesThatFeelForceAndExpiresThem)
{
    std::unique_ptr<World> world = loadHalves();
    services(*world).goExplosion(Vector2(12.0f, 2.0f), 8.0f, 100.0f, false, false);
    Tavrin::ParticleSet* set = world->getStats().effectParticles;
    std::vector<Tavrin::Particle*> const chips = withTextures(set, 13, 22);
    std::vector<Tavrin::Particle*> const puffs = withTextures(set, 33, 34);
    ASSERT_FALSE(chips.empty());
    ASSERT_FALSE(puffs.empty());
    Tavrin::Particle* chip = chips[0];
    Tavrin::Particle* puff = puffs[0];
    Vector2 const chipStep = chip->pos - chip->oldPos;
    Vector2 const puffStart = puff->pos;

    world->update(kStep);
    world->update(kStep);
    // The chip falls against its first step; the puff keeps still.
    Vector2 const chipNow = chip->pos - chip->oldPos;
    EXPECT_LT(chipNow.y, chipStep.y - 1e-4f);
    EXPECT_EQ(puffStart, puff->pos);

    // The longest effect of a dig or blast lives one second.
    for (int i = 0; i < 70; ++i)
        world->update(kStep);
    EXPECT_EQ(0, set->getLiveCount());
}

TEST_F(WorldEffectTest, Update_AllocatesNothingOnceWarm)
{
    std::unique_ptr<World> world = loadHalves();
    for (int i = 0; i < 5; ++i) {
        services(*world).goExplosion(Vector2(-10.0f + 6.0f * float(i), 0.0f), 6.0f, 100.0f, false, false);
        world->preUpdate(kStep);
        world->update(kStep);
        world->postUpdate(kStep);
    }
    ASSERT_GT(world->getStats().effectParticles->getLiveCount(), 0);
    TestSupport::countAllocations(true);
    for (int i = 0; i < 30; ++i) {
        world->preUpdate(kStep);
        world->update(kStep);
        world->postUpdate(kStep);
    }
    TestSupport::countAllocations(false);
    EXPECT_EQ(0, TestSupport::allocationCount());
}

TEST_F(WorldEffectTest, Decor_AFlipSwitchPulsesThreeTimesAndACollectibleBurstsTwoStepsLater)
{
    std::unique_ptr<World> world = loadHalves();
    auto* button = new TestObject(Vector2(4, 4), true);
    button->setType(Varno::InteractiveObject::OT_SWITCH);
    world->addObject(button);
    world->listObject(Varno::WorldObjects::OL_SWITCH_ANIMS, button);
    KindObject gem(Varno::InteractiveObject::OT_COLLECTIBLE, Vector2(-7, 3), "gem");
    Varno::Collectible::FoundRecord record;
    record.collectible = &gem;
    services(*world).getReports()->_collectibleCollected(record);

    Tavrin::ParticleSet* set = world->getStats().effectParticles;
    std::vector<size_t> pulses;
    std::vector<size_t> bursts;
    for (int i = 0; i < 80; ++i) {
        world->update(kStep);
        pulses.push_back(withTextures(set, 50, 50).size());
        bursts.push_back(withTextures(set, 36, 36).size());
    }
    // Pulses after the first step, past 1/3 s and past 2/3 s; each lives 1.25 s.
    // (Steps 20 and 40 sit on the thirds, where float sums may fall either side.)
    EXPECT_EQ(1u, pulses[0]);
    EXPECT_EQ(1u, pulses[18]);
    EXPECT_EQ(2u, pulses[21]);
    EXPECT_EQ(2u, pulses[38]);
    EXPECT_EQ(3u, pulses[41]);
    EXPECT_EQ(3u, pulses[74]);
    // The first one's 1.25 s are up and no fourth came.
    EXPECT_EQ(2u, pulses[79]);
    EXPECT_FALSE(world->getObjectLists().isListed(Varno::WorldObjects::OL_SWITCH_ANIMS, button));
    for (Tavrin::Particle* p : withTextures(set, 50, 50)) {
        EXPECT_EQ(button->getWorldPosition(), p->pos);
        EXPECT_FLOAT_EQ(30.0f * 0.8f, p->growToSize.x);
    }
    EXPECT_EQ(0u, bursts[0]);
    EXPECT_EQ(10u, bursts[1]);
    EXPECT_EQ(-1, world->getStats().collectBurstCountdown);
}

TEST_F(WorldEffectTest, Ribbons_PostUpdateStepsThemDragsTheirTrailsAndLetsThemExpire)
{
    std::unique_ptr<World> world = loadHalves();
    for (int type : {0, 1}) {
        SCOPED_TRACE(type);
        Tavrin::RibbonParticleSet<10>* ribbons = world->getStats().fanRibbons[type];
        ASSERT_NE(nullptr, ribbons);
        int slot = -1;
        ASSERT_TRUE(ribbons->addParticle(1.0f, Vector2(0, 0), Vector2(-0.5f, 0), 0.0f, Vector2(0.5f, 0.5f),
                                         Vector2(), Vector2(), 0.5f, 0.0f, 36, slot));
        Tavrin::RibbonParticle<10>* p = ribbons->getParticle(slot);
        world->postUpdate(kStep);
        Vector2 const first = p->pos;
        EXPECT_GT(first.x, 0.4f);
        world->postUpdate(kStep);
        // The newest trail point is where the head is, the one before where it was.
        EXPECT_EQ(p->pos, p->points[0]);
        EXPECT_EQ(first, p->points[1]);
        // A ribbon turns its step a little each update: it does not fly straight.
        Vector2 const step = p->pos - p->oldPos;
        EXPECT_NE(0.0f, step.y);
        for (int i = 0; i < 40; ++i)
            world->postUpdate(kStep);
        EXPECT_EQ(0, ribbons->getLiveCount());
    }
}

// An effect is gone once its centre leaves what a player can see of the
// level: below its bottom, beyond a side, or above the particle ceiling.
TEST_F(WorldEffectTest, Update_RemovesEffectsThatLeftTheLevel)
{
    std::unique_ptr<World> world = loadHalves();
    // The level spans x -24 to 24 and y -16 to 16; the screen's top is at 20.
    world->setShowTopEdge(false, 20.0f);
    struct Row {
        char const* name;
        Vector2 pos;
        bool kept;
    };
    std::vector<Row> const rows = {
        {"inside", Vector2(0.0f, 0.0f), true},
        {"a chip below the bottom edge", Vector2(3.0f, -16.5f), false},
        {"beyond the right side", Vector2(24.5f, 0.0f), false},
        {"beyond the left side", Vector2(-24.5f, 0.0f), false},
        {"above the top, under the screen's top", Vector2(0.0f, 19.5f), true},
        {"above the screen's top", Vector2(0.0f, 20.5f), false},
    };
    for (Tavrin::ParticleSet* set : {world->getStats().effectParticles, world->getStats().topParticles, world->getStats().hazeParticles}) {
        std::vector<int> slots;
        for (Row const& row : rows) {
            int slot = -1;
            ASSERT_TRUE(set->addParticle(0.5f, row.pos, row.pos, 0.0f, Vector2(1, 1), Vector2(), Vector2(), 5.0f, 0.0f,
                                         13, slot));
            slots.push_back(slot);
        }
        world->update(kStep);
        for (size_t i = 0; i < slots.size(); ++i) {
            SCOPED_TRACE(rows[i].name);
            EXPECT_EQ(rows[i].kept, set->getParticle(slots[i])->alive);
        }
        for (int slot : slots)
            set->removeParticle(slot);
    }
    // With the top edge shown the ceiling is the level's top.
    world->setShowTopEdge(true, 20.0f);
    int slot = -1;
    ASSERT_TRUE(world->getStats().effectParticles->addParticle(0.5f, Vector2(0.0f, 16.5f), Vector2(0.0f, 16.5f), 0.0f,
                                                        Vector2(1, 1), Vector2(), Vector2(), 5.0f, 0.0f, 13, slot));
    world->update(kStep);
    EXPECT_FALSE(world->getStats().effectParticles->getParticle(slot)->alive);
}
