// What the level objects cost in one step: four open spouts pouring, a
// forwarder with a vacuum zone occluded by its rays every fifth update and a
// particlinator behind it, with 400 water particles resting inside their
// polygons, handed to particleHasCollided as the World hands them (the
// particlinator eats the hundred the intake takes per step). Timed
// are the object updates and the collision responses; the particles are put
// back between steps, untimed. Also counts the allocations made once warm,
// which must be none. Ten star seeds absorbing from the particles on them
// are timed the same way, and their drawing (sprites and the two-unit fill)
// per frame. A further case steps two floaters and a balloon holding 50
// particles among the same 400 particles, and another four bombs over a pool
// of 400 particles, idle, and set off one after another in a chain. And two
// temperature rays, eleven bounces each, searching 1200 live particles of the
// three fluids: updates, collisions with the mirrors and the crossing check.
#include "game/app/GameConstants.h"
#include "game/fluids/Fluids.h"
#include "engine/core/MemberCallback.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpriteBatch.h"
#include "game/objects/Bomb.h"
#include "game/objects/Collectible.h"
#include "game/objects/Fan.h"
#include "game/objects/Floater.h"
#include "game/objects/Spout.h"
#include "game/objects/StarSeed.h"
#include "game/objects/WaterBalloon.h"
#include "game/objects/WorldServices.h"
#include "BenchContext.h"
#include "support/AllocationCount.h"
#include "support/SolidTexture.h"
#include "support/SpriteFrames.h"
#include "game/objects/TwoRayScene.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace {
// The benchmarks run on the main thread: count its allocations throughout.
bool const sCounting = (TestSupport::countAllocations(true), true);
}

namespace {

using Tavrin::Vector2;
using Clock = std::chrono::steady_clock;

float const DT = 1.0f / 60.0f;
int const PARTICLES = 400;

// Open terrain; rays reach nothing.
class OpenLevel : public Varno::WorldServices {
public:
    bool raycast(Vector2 const&, Vector2 const&, float, Tavrin::SharedPtr<Tavrin::Callback>,
                 std::vector<GC::MaterialType>&, RaycastResults& results) override
    {
        results = RaycastResults();
        return false;
    }
    int getMaterialForPosition(Vector2 const&) const override { return GC::MATERIAL_EMPTY; }
    float getCellSize() const override { return 0.8f; }
    bool isLevelEditorMode() const override { return false; }
    void goExplosion(Vector2 const&, float, float, bool, bool) override {}
    void rebuildSpoutSupplyFlags(int) override {}
};

// A spout with the body its definition file gives it: a box of half-size h.
class BoxSpout : public Varno::Spout {
public:
    BoxSpout(Vector2 const& at, Vector2 const& h, Varno::Fluids* fluids) : Spout(at, 0.0f, Vector2(1, 1), fluids)
    {
        setLocalShapes({{Vector2(-h.x, -h.y), Vector2(-h.x, h.y), Vector2(h.x, h.y), Vector2(h.x, -h.y)}});
    }
};

Tavrin::PropertyList props(std::vector<std::pair<char const*, char const*>> const& rows)
{
    Tavrin::PropertyList list;
    for (auto const& row : rows)
        list.setValueForKey(row.first, Tavrin::Property(row.second));
    return list;
}

struct Scene {
    Scene() : fluids(2000, Tavrin::AABB(Vector2(-60, -60), Vector2(60, 60)))
    {
        for (int i = 0; i < 4; ++i) {
            spouts.emplace_back(new BoxSpout(Vector2(-30.0f + 20.0f * float(i), 20.0f), Vector2(1, 1), &fluids));
            spouts.back()->setWorld(&level);
            spouts.back()->init("", props({{"SpoutType", "openspout"}, {"FluidType", "water"},
                                           {"ParticlesPerSecond", "30"}, {"ExpulsionAngle", "-90"},
                                           {"ExpulsionAngleVariation", "8"}, {"OffsetVariation", "0.25"},
                                           {"OffsetToMouth", "0 -1.4"}, {"ParticleSpeed", "2"}}),
                                Tavrin::SharedPtr<Tavrin::Callback>());
        }
        machine.reset(new BoxSpout(Vector2(30, -20), Vector2(1, 1), &fluids));
        machine->setWorld(&level);
        machine->init("", props({{"SpoutType", "particlinator"}, {"ParticlesPerSecond", "6000"}}),
                      Tavrin::SharedPtr<Tavrin::Callback>());
        intake.reset(new BoxSpout(Vector2(0, -20), Vector2(3, 0.5f), &fluids));
        intake->setWorld(&level);
        intake->init("", props({{"SpoutType", "forwarder"}, {"VacuumOn", "1"}, {"VacuumMaxD", "4"},
                                {"VacuumBaseAngle", "90"}, {"VacuumCenterOffsetA", "-3 0.5"},
                                {"VacuumCenterOffsetB", "3 0.5"}}),
                     Tavrin::SharedPtr<Tavrin::Callback>());
        intake->addConnectedSpout(machine.get(), 1.0f);
        objects = {spouts[0].get(), spouts[1].get(), spouts[2].get(), spouts[3].get(), machine.get(), intake.get()};
    }

    // Every particle gone, then 400 resting in the polygons: three in four in
    // the spouts' bodies, the rest in the intake, which takes them.
    void refill()
    {
        Tavrin::FluidParticleSet& set = *fluids.getParticlesForFluid(GC::FLUID_TYPE_WATER);
        for (int i = 0; i <= set.getHighestIndex(); ++i) {
            if (set.getParticle(i)->alive) {
                Varno::ParticleDescription d;
                d.fluidType = GC::FLUID_TYPE_WATER;
                d.particleIndex = i;
                fluids.removeParticle(d);
            }
        }
        touching.clear();
        for (int k = 0; k < PARTICLES; ++k) {
            Varno::Spout* object = k % 4 == 3 ? intake.get() : spouts[size_t(k % 4)].get();
            Vector2 const centre = object->getWorldPosition();
            Vector2 const at = centre + Vector2(float(k % 7) * 0.2f - 0.6f, float(k % 5) * 0.15f - 0.3f);
            Varno::ParticleDescription d;
            d.fluidType = GC::FLUID_TYPE_WATER;
            d.particleIndex = fluids.addParticle(GC::FLUID_TYPE_WATER, 1.0f, at, at, 0.0f);
            touching.push_back(Contact{object, d});
        }
    }

    // One step of the objects: what the World does for them.
    int step()
    {
        for (Varno::InteractiveObject* object : objects)
            object->update(DT);
        int removed = 0;
        for (Contact const& contact : touching) {
            Tavrin::FluidParticle const* p =
                fluids.getParticlesForFluid(contact.particle.fluidType)->getParticle(contact.particle.particleIndex);
            int shape = 0;
            if (p == nullptr || !p->alive || !contact.object->contains(p->pos, shape))
                continue;
            bool remove = false;
            contact.object->particleHasCollided(&fluids, contact.particle, shape, remove);
            removed += remove ? 1 : 0;
        }
        return removed;
    }

    struct Contact {
        Varno::Spout* object;
        Varno::ParticleDescription particle;
    };

    OpenLevel level;
    Varno::Fluids fluids;
    std::vector<std::unique_ptr<BoxSpout>> spouts;
    std::unique_ptr<BoxSpout> machine;
    std::unique_ptr<BoxSpout> intake;
    std::vector<Varno::InteractiveObject*> objects;
    std::vector<Contact> touching;
};

void BM_ObjectsStep(benchmark::State& state)
{
    Scene scene;
    scene.touching.reserve(PARTICLES);
    // Warm: every buffer at the size a steady step needs.
    for (int i = 0; i < 120; ++i) {
        scene.refill();
        scene.step();
    }
    long long allocations = 0;
    double steps = 0.0;
    double taken = 0.0;
    for (auto _ : state) {
        scene.refill();
        long long const before = TestSupport::allocationCount();
        auto const start = Clock::now();
        int const removed = scene.step();
        double const seconds = std::chrono::duration<double>(Clock::now() - start).count();
        allocations += TestSupport::allocationCount() - before;
        taken += removed;
        steps += 1.0;
        state.SetIterationTime(seconds);
    }
    state.counters["allocs_per_step"] = double(allocations) / steps;
    state.counters["taken_per_step"] = taken / steps;
}
BENCHMARK(BM_ObjectsStep)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Ten seeds in a row that never fill up, each with twenty water particles
// on it, and the four sprites of the shipped seed.
struct SeedRow {
    explicit SeedRow(bool sprites) : fluids(2000, Tavrin::AABB(Vector2(-60, -60), Vector2(60, 60)))
    {
        for (int i = 0; i < 10; ++i) {
            seeds.emplace_back(new Varno::StarSeed(Vector2(-45.0f + 10.0f * float(i), 0.0f), 0.0f, Vector2(1, 1)));
            Varno::StarSeed* seed = seeds.back().get();
            seed->setWorld(&level);
            if (sprites) {
                for (int k = 0; k < 4; ++k) {
                    if (textures.size() < 4)
                        textures.push_back(TestSupport::SolidTexture::make(Tavrin::Color(uint8_t(60 * k), 200, 255)));
                    seed->addSprite(new Tavrin::Sprite("part", textures[size_t(k)], Vector2(0, 0), Vector2(1, 1), 0.0f,
                                                       "EMPTY", 0),
                                    Vector2(0, 0), 0.0f, Vector2(3, 3), true, Varno::StarSeed::DL_FRONT);
                }
            }
            seed->init("", props({{"NumParticlesToHatch", "1000000"}, {"IsSponge", "1"}}),
                       Tavrin::SharedPtr<Tavrin::Callback>());
            for (int k = 0; k < 20; ++k) {
                Varno::ParticleDescription d;
                d.fluidType = GC::FLUID_TYPE_WATER;
                Vector2 const at = seed->getWorldPosition() + Vector2(float(k % 5) * 0.2f - 0.4f, float(k / 5) * 0.2f);
                d.particleIndex = fluids.addParticle(GC::FLUID_TYPE_WATER, 1.0f, at, at, 0.0f);
                contacts.push_back(Contact{seed, d});
            }
        }
    }

    int step()
    {
        for (auto const& seed : seeds)
            seed->update(DT);
        int taken = 0;
        for (Contact const& contact : contacts) {
            bool remove = false;
            contact.seed->particleHasCollided(&fluids, contact.particle, 0, remove);
            taken += remove ? 1 : 0;
        }
        return taken;
    }

    struct Contact {
        Varno::StarSeed* seed;
        Varno::ParticleDescription particle;
    };

    OpenLevel level;
    Varno::Fluids fluids;
    std::vector<Tavrin::SharedPtr<Tavrin::Texture>> textures;
    std::vector<std::unique_ptr<Varno::StarSeed>> seeds;
    std::vector<Contact> contacts;
};

void BM_StarSeedsStep(benchmark::State& state)
{
    SeedRow row(false);
    for (int i = 0; i < 120; ++i)
        row.step();
    long long allocations = 0;
    double steps = 0.0;
    double taken = 0.0;
    for (auto _ : state) {
        long long const before = TestSupport::allocationCount();
        auto const start = Clock::now();
        int const removed = row.step();
        double const seconds = std::chrono::duration<double>(Clock::now() - start).count();
        allocations += TestSupport::allocationCount() - before;
        taken += removed;
        steps += 1.0;
        state.SetIterationTime(seconds);
    }
    state.counters["allocs_per_step"] = double(allocations) / steps;
    state.counters["taken_per_step"] = taken / steps;
}
BENCHMARK(BM_StarSeedsStep)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The seeds' draw calls of one frame (three layers each) into a started
// batch, and the batch's flush at the end; CPU time.
void BM_StarSeedsDraw(benchmark::State& state)
{
    if (!Bench::prepareGLContext(state))
        return;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrthof(-64.0f, 64.0f, -36.0f, 36.0f, -1.0f, 1.0f);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    SeedRow row(true);
    Tavrin::SpriteBatch batch;
    auto frame = [&]() {
        batch.start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
        for (auto const& seed : row.seeds)
            for (int layer = Varno::StarSeed::DL_BACK; layer <= Varno::StarSeed::DL_FRONT; ++layer)
                seed->draw(&batch, Varno::StarSeed::DrawLayer(layer), false, 1.0f);
        batch.flush();
    };
    for (int i = 0; i < 60; ++i) {
        row.step();
        frame();
    }
    glFinish();
    long long allocations = 0;
    double frames = 0.0;
    for (auto _ : state) {
        row.step();
        long long const before = TestSupport::allocationCount();
        auto const start = Clock::now();
        frame();
        double const seconds = std::chrono::duration<double>(Clock::now() - start).count();
        allocations += TestSupport::allocationCount() - before;
        frames += 1.0;
        state.SetIterationTime(seconds);
        // The driver's work is not the seeds' CPU time: finish it untimed.
        glFinish();
    }
    state.counters["allocs_per_frame"] = double(allocations) / frames;
}
BENCHMARK(BM_StarSeedsDraw)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Two collectibles with their halo and item sprites, as their definition
// gives them: one partly dug free (its item wobbles), one still buried; both
// halos spin. Timed are their updates.
class BenchCollectible : public Varno::Collectible {
public:
    BenchCollectible(Vector2 const& at, Varno::Collectible::ExposedState state)
        : Collectible(at, 0.0f, Vector2(0.8f, 0.8f))
    {
        setLocalShapes({{Vector2(-1.25f, -1.25f), Vector2(-1.25f, 1.25f), Vector2(1.25f, 1.25f), Vector2(1.25f, -1.25f)}});
        addSprite(new Tavrin::Sprite("halo", Vector2(0, 0), 0.0f, Vector2(3.5f, 3.5f), 0), Vector2(0, 0), 0.0f,
                  Vector2(3.5f, 3.5f), false, DL_BACK);
        addSprite(new Tavrin::Sprite("item", Vector2(0, 0), 0.0f, Vector2(2.5f, 2.5f), 0), Vector2(0, 0), 0.0f,
                  Vector2(2.5f, 2.5f), false, DL_BACK);
        _initFinished();
        setExposed(state);
    }
};

void BM_CollectiblesStep(benchmark::State& state)
{
    OpenLevel level;
    BenchCollectible partly(Vector2(-10, 0), Varno::Collectible::ES_PARTLY);
    BenchCollectible buried(Vector2(10, 0), Varno::Collectible::ES_COVERED);
    std::vector<BenchCollectible*> const objects = {&partly, &buried};
    for (BenchCollectible* object : objects)
        object->setWorld(&level);
    for (int i = 0; i < 120; ++i)
        for (BenchCollectible* object : objects)
            object->update(DT);
    long long allocations = 0;
    double steps = 0.0;
    for (auto _ : state) {
        long long const before = TestSupport::allocationCount();
        auto const start = Clock::now();
        for (BenchCollectible* object : objects)
            object->update(DT);
        double const seconds = std::chrono::duration<double>(Clock::now() - start).count();
        allocations += TestSupport::allocationCount() - before;
        steps += 1.0;
        state.SetIterationTime(seconds);
    }
    state.counters["allocs_per_step"] = double(allocations) / steps;
}
BENCHMARK(BM_CollectiblesStep)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A ring of twelve corners of radius r, clockwise, as the shipped soft bodies have.
std::vector<std::vector<Vector2>> ring(float r)
{
    std::vector<Vector2> points;
    for (int i = 0; i < 12; ++i) {
        float const a = 1.5707963f - 6.2831853f * float(i) / 12.0f;
        points.emplace_back(r * std::cos(a), r * std::sin(a));
    }
    return {points};
}

template <typename Body> struct Shaped : Body {
    Shaped(Vector2 const& at, float r) : Body(at, 0.0f, Vector2(1, 1)) { this->setLocalShapes(ring(r)); }
};

// Two floaters and a balloon holding 50 particles, with the 400 water
// particles resting in them, handed to particleHasCollided as the World does.
struct SoftScene {
    SoftScene() : fluids(2000, Tavrin::AABB(Vector2(-60, -60), Vector2(60, 60)))
    {
        floaters.emplace_back(new Shaped<Varno::Floater>(Vector2(-10, 0), 1.5f));
        floaters.emplace_back(new Shaped<Varno::Floater>(Vector2(10, 0), 1.5f));
        balloon.reset(new Shaped<Varno::WaterBalloon>(Vector2(0, 0), 1.0f));
        for (auto& floater : floaters) {
            floater->setWorld(&level);
            floater->init("", props({{"InternalSpring0", "0 6 200 1"}}), Tavrin::SharedPtr<Tavrin::Callback>());
        }
        balloon->setWorld(&level);
        balloon->init("", props({{"MaxParticles", "60"}, {"InitialParticles", "water 40 steam 10"}}),
                      Tavrin::SharedPtr<Tavrin::Callback>());
        objects = {floaters[0].get(), floaters[1].get(), balloon.get()};
    }

    void refill()
    {
        Tavrin::FluidParticleSet& set = *fluids.getParticlesForFluid(GC::FLUID_TYPE_WATER);
        for (int i = 0; i <= set.getHighestIndex(); ++i) {
            if (set.getParticle(i)->alive) {
                Varno::ParticleDescription d;
                d.fluidType = GC::FLUID_TYPE_WATER;
                d.particleIndex = i;
                fluids.removeParticle(d);
            }
        }
        touching.clear();
        for (int k = 0; k < PARTICLES; ++k) {
            Varno::InteractiveObject* object = objects[size_t(k % 3)];
            Vector2 const at = object->getWorldPosition() + Vector2(float(k % 7) * 0.2f - 0.6f, float(k % 5) * 0.15f - 0.6f);
            Varno::ParticleDescription d;
            d.fluidType = GC::FLUID_TYPE_WATER;
            d.particleIndex = fluids.addParticle(GC::FLUID_TYPE_WATER, 1.0f, at, at, 0.0f);
            touching.push_back(Contact{object, d});
        }
    }

    void step()
    {
        for (Varno::InteractiveObject* object : objects)
            object->update(DT);
        for (Contact const& contact : touching) {
            Tavrin::FluidParticle const* p =
                fluids.getParticlesForFluid(contact.particle.fluidType)->getParticle(contact.particle.particleIndex);
            int shape = 0;
            if (p == nullptr || !p->alive || !contact.object->contains(p->pos, shape))
                continue;
            bool remove = false;
            contact.object->particleHasCollided(&fluids, contact.particle, shape, remove);
        }
    }

    struct Contact {
        Varno::InteractiveObject* object;
        Varno::ParticleDescription particle;
    };

    OpenLevel level;
    Varno::Fluids fluids;
    std::vector<std::unique_ptr<Varno::Floater>> floaters;
    std::unique_ptr<Varno::WaterBalloon> balloon;
    std::vector<Varno::InteractiveObject*> objects;
    std::vector<Contact> touching;
};

void BM_SoftBodiesStep(benchmark::State& state)
{
    SoftScene scene;
    scene.touching.reserve(PARTICLES);
    for (int i = 0; i < 120; ++i) {
        scene.refill();
        scene.step();
    }
    long long allocations = 0;
    double steps = 0.0;
    for (auto _ : state) {
        scene.refill();
        long long const before = TestSupport::allocationCount();
        auto const start = Clock::now();
        scene.step();
        double const seconds = std::chrono::duration<double>(Clock::now() - start).count();
        allocations += TestSupport::allocationCount() - before;
        steps += 1.0;
        state.SetIterationTime(seconds);
    }
    state.counters["allocs_per_step"] = double(allocations) / steps;
    state.counters["held"] = double(scene.balloon->getHeldFluids().size());
}
BENCHMARK(BM_SoftBodiesStep)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Three fans blowing over 1200 live particles, 400 in each one's vacuum zone:
// the fans' updates and the pushes the World hands them for the particles in
// their polygons. The particles stay where they are; only forces change.
struct FanScene {
    FanScene() : fluids(2000, Tavrin::AABB(Vector2(-60, -60), Vector2(60, 60)))
    {
        for (int i = 0; i < 3; ++i) {
            fans.emplace_back(new Varno::Fan(Vector2(-40.0f + 30.0f * float(i), 0.0f), 0.0f, Vector2(1, 1)));
            Varno::Fan* fan = fans.back().get();
            fan->setWorld(&level);
            fan->init("", props({{"VacuumOn", "1"}, {"VacuumBlows", "1"}, {"VacuumMaxD", "14"},
                                 {"VacuumMinAngle", "-20"}, {"VacuumMaxAngle", "20"}, {"VacuumForce", "40"}}),
                      Tavrin::SharedPtr<Tavrin::Callback>());
            for (int k = 0; k < PARTICLES; ++k) {
                Vector2 const at = fan->getWorldPosition() + Vector2(2.0f + float(k % 20) * 0.5f, float(k / 20) * 0.15f - 1.5f);
                Varno::ParticleDescription d;
                d.fluidType = GC::FLUID_TYPE_WATER;
                d.particleIndex = fluids.addParticle(GC::FLUID_TYPE_WATER, 1.0f, at, at, 0.0f);
                touching.push_back(Contact{fan, d});
            }
        }
    }

    int step()
    {
        for (auto const& fan : fans)
            fan->update(DT);
        int pushed = 0;
        for (Contact const& contact : touching) {
            Tavrin::FluidParticle* p =
                fluids.getParticlesForFluid(contact.particle.fluidType)->getParticle(contact.particle.particleIndex);
            int shape = 0;
            if (p == nullptr || !p->alive || !contact.fan->contains(p->pos, shape))
                continue;
            p->force = Vector2(0.0f, 0.0f);
            bool remove = false;
            contact.fan->particleHasCollided(&fluids, contact.particle, shape, remove);
            ++pushed;
        }
        return pushed;
    }

    struct Contact {
        Varno::Fan* fan;
        Varno::ParticleDescription particle;
    };

    OpenLevel level;
    Varno::Fluids fluids;
    std::vector<std::unique_ptr<Varno::Fan>> fans;
    std::vector<Contact> touching;
};

void BM_FansStep(benchmark::State& state)
{
    FanScene scene;
    for (int i = 0; i < 120; ++i)
        scene.step();
    long long allocations = 0;
    double steps = 0.0;
    double pushed = 0.0;
    for (auto _ : state) {
        long long const before = TestSupport::allocationCount();
        auto const start = Clock::now();
        pushed += scene.step();
        double const seconds = std::chrono::duration<double>(Clock::now() - start).count();
        allocations += TestSupport::allocationCount() - before;
        steps += 1.0;
        state.SetIterationTime(seconds);
    }
    state.counters["allocs_per_step"] = double(allocations) / steps;
    state.counters["pushed_per_step"] = pushed / steps;
}
BENCHMARK(BM_FansStep)->UseManualTime()->Unit(benchmark::kMicrosecond);


// Four bombs in a row 10 apart above a pool of 400 resting particles; each
// particle's contact is looked up against every bomb, as the World's
// collision step does. What the World does with a blast here: every other
// idle bomb within reach is set off.
struct BombScene {
    BombScene() : fluids(2000, Tavrin::AABB(Vector2(-60, -60), Vector2(60, 60)))
    {
        for (int k = 0; k < PARTICLES; ++k) {
            Vector2 const at(float(k % 40) * 0.5f - 10.0f, float(k / 40) * 0.5f - 12.0f);
            fluids.addParticle(GC::FLUID_TYPE_WATER, 1.0f, at, at, 0.0f);
        }
        blast = Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::MemberCallback<BombScene>(this, &BombScene::onBomb));
        bombs.reserve(4);
        rebuild();
    }
    void rebuild()
    {
        bombs.clear();
        for (int i = 0; i < 4; ++i) {
            bombs.emplace_back(new Shaped<Varno::Bomb>(Vector2(-15.0f + 10.0f * float(i), 0.0f), 2.0f));
            Varno::Bomb* bomb = bombs.back().get();
            auto* sprite = new Tavrin::Sprite("bomb", Vector2(0, 0), 0.0f, Vector2(1, 1), 0);
            sprite->addAnimation(TestSupport::framedAnimation("BOMB_IDLE", 1, 4.0f, Tavrin::SpriteAnimation::PM_LOOP));
            sprite->addAnimation(TestSupport::framedAnimation("BOMB_FLASH", 6, 8.0f, Tavrin::SpriteAnimation::PM_ONCE));
            sprite->addAnimation(TestSupport::framedAnimation("BOMB_EXPLODE", 3, 12.0f, Tavrin::SpriteAnimation::PM_ONCE));
            bomb->addSprite(sprite, Vector2(0, 0), 0.0f, Vector2(1, 1), true, Varno::InteractiveObject::DL_BACK);
            bomb->setWorld(&level);
            bomb->setStateChangeCallback(blast);
            bomb->init("", props({{"BlastRadius", "6"}}), Tavrin::SharedPtr<Tavrin::Callback>());
        }
    }
    void onBomb(void* p)
    {
        auto const* record = static_cast<Varno::Bomb::BombStateCallbackParameters const*>(p);
        if (record->state != Varno::Bomb::BS_EXPLODING)
            return;
        for (auto& bomb : bombs) {
            if (bomb.get() != record->bomb &&
                (bomb->getWorldPosition() - record->position).length() < record->radius + bomb->getBlastRadius())
                bomb->setToExplode(true);
        }
    }
    // True while a bomb is left.
    bool step()
    {
        bool left = false;
        for (auto& bomb : bombs) {
            if (bomb->getRemove())
                continue;
            bomb->update(DT);
            left = true;
        }
        Tavrin::FluidParticleSet& set = *fluids.getParticlesForFluid(GC::FLUID_TYPE_WATER);
        for (int i = 0; i <= set.getHighestIndex(); ++i) {
            Tavrin::FluidParticle const* p = set.getParticle(i);
            if (p == nullptr || !p->alive)
                continue;
            for (auto& bomb : bombs) {
                int shape = 0;
                if (bomb->getRemove() || !bomb->getWorldAABB().contains(p->pos) || !bomb->contains(p->pos, shape))
                    continue;
                Varno::ParticleDescription d;
                d.fluidType = GC::FLUID_TYPE_WATER;
                d.particleIndex = i;
                bool remove = false;
                bomb->particleHasCollided(&fluids, d, shape, remove);
            }
        }
        return left;
    }

    OpenLevel level;
    Varno::Fluids fluids;
    std::vector<std::unique_ptr<Varno::Bomb>> bombs;
    Tavrin::SharedPtr<Tavrin::Callback> blast;
};

// Arg 0: the four bombs idle; arg 1: the first lit and the chain run out,
// then the four made again (untimed) and the first lit once more.
void BM_BombsStep(benchmark::State& state)
{
    bool const chain = state.range(0) == 1;
    BombScene scene;
    for (int i = 0; i < 120; ++i)
        scene.step();
    if (chain)
        scene.bombs[0]->setToExplode(false);
    long long allocations = 0;
    double steps = 0.0;
    for (auto _ : state) {
        long long const before = TestSupport::allocationCount();
        auto const start = Clock::now();
        bool const left = scene.step();
        double const seconds = std::chrono::duration<double>(Clock::now() - start).count();
        allocations += TestSupport::allocationCount() - before;
        steps += 1.0;
        state.SetIterationTime(seconds);
        if (chain && !left) {
            scene.rebuild();
            scene.bombs[0]->setToExplode(false);
        }
    }
    state.counters["allocs_per_step"] = double(allocations) / steps;
}
BENCHMARK(BM_BombsStep)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Each ray looks at every live particle: the path's box, then the boxes of the
// segments, then the squared distance to the few segments near it.
void BM_TwoRaysStep(benchmark::State& state)
{
    ObjectTests::TwoRayScene scene;
    for (int i = 0; i < 60; ++i)
        scene.step();
    long long const before = TestSupport::allocationCount();
    double steps = 0.0;
    for (auto _ : state) {
        scene.step();
        steps += 1.0;
    }
    state.counters["allocs_per_step"] = double(TestSupport::allocationCount() - before) / std::max(steps, 1.0);
    state.counters["particles"] = scene.liveParticles();
    state.counters["segments"] = double(scene.rays[0]->getRayPoints().size() + scene.rays[1]->getRayPoints().size() - 2);
}
BENCHMARK(BM_TwoRaysStep)->Unit(benchmark::kMicrosecond);

// The machines of one busy level together: the two rays over their 1200
// particles, the three fans over theirs and the four idle bombs over their
// pool, stepped one after another as the World steps its objects.
void BM_MachinesStep(benchmark::State& state)
{
    ObjectTests::TwoRayScene rays;
    FanScene fans;
    BombScene bombs;
    for (int i = 0; i < 120; ++i) {
        rays.step();
        fans.step();
        bombs.step();
    }
    long long allocations = 0;
    double steps = 0.0;
    for (auto _ : state) {
        long long const before = TestSupport::allocationCount();
        auto const start = Clock::now();
        rays.step();
        fans.step();
        bombs.step();
        double const seconds = std::chrono::duration<double>(Clock::now() - start).count();
        allocations += TestSupport::allocationCount() - before;
        steps += 1.0;
        state.SetIterationTime(seconds);
    }
    state.counters["allocs_per_step"] = double(allocations) / steps;
}
BENCHMARK(BM_MachinesStep)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
