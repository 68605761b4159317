// What a fluid step, its constraint passes, the six vertex fills and uploads
// of a frame and a drawn frame cost: a dam break of N particles per fluid type
// in a closed box, on the headless software GL, settled or in its first second.
// Also counts the allocations made once warm, which must be none, and the
// pairs a full table dropped: 3 x 400 fills it, settled or not; 3 x 300 stays
// below it once settled, not in its first second; 3 x 200 stays below it.
#include "engine/core/PlatformManager.h"
#include "engine/core/ScreenCoord.h"
#include "engine/graphics/GraphicsGL.h"
#include "engine/graphics/SpriteBatch.h"
#include "game/app/GameConstants.h"
#include "game/fluids/Fluids.h"
#include "bench/BenchContext.h"
#include "support/AllocationCount.h"
#include "support/FluidWalls.h"
#include "support/GLContext.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <new>
#include <vector>

namespace {
// The benchmarks run on the main thread: count its allocations throughout.
bool const sCounting = (TestSupport::countAllocations(true), true);
}

namespace {

using Tavrin::AABB;
using Tavrin::Vector2;
// The thread's processor time, not the wall clock: the machines these run on
// are shared, and a step's wall time there counts the other work too.
struct Clock {
    using duration = std::chrono::nanoseconds;
    using time_point = std::chrono::time_point<Clock, duration>;
    static time_point now()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return time_point(duration(std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec)));
    }
};

float const DT = 1.0f / 60.0f;
AABB const LEVEL(Vector2(0, 0), Vector2(120, 70));
AABB const BOX(Vector2(1, 1), Vector2(119, 69));

void walls(Varno::Fluids& fluids) { TestSupport::applyWalls(fluids, BOX); }

// Three blocks side by side, steam under the water so that it rises through it.
std::unique_ptr<Varno::Fluids> damBreak(int perType)
{
    std::srand(1);
    std::unique_ptr<Varno::Fluids> fluids(new Varno::Fluids(GC::NUM_PARTICLES, LEVEL));
    int const across = 20;
    for (int i = 0; i < perType; ++i) {
        float const x = float(i % across);
        float const y = float(i / across);
        fluids->addParticle(GC::FLUID_TYPE_STEAM, 0.25f, Vector2(5 + 1.5f * x, 2 + 1.5f * y), 0.0f);
        fluids->addParticle(GC::FLUID_TYPE_WATER, 1.0f, Vector2(5 + x, 35 + y), 0.0f);
        fluids->addParticle(GC::FLUID_TYPE_BLACK_OOZE, 10.0f, Vector2(80 + x, 2 + y), 0.0f);
    }
    return fluids;
}

void worldStep(Varno::Fluids& fluids)
{
    fluids.updatePerFrame(DT);
    fluids.update(DT);
    for (int pass = 0; pass < 2; ++pass) {
        fluids.applyParticleConstraints();
        walls(fluids);
    }
}

int liveParticles(Varno::Fluids& fluids)
{
    int live = 0;
    for (int type = 0; type < 3; ++type)
        live += fluids.getParticlesForFluid(type)->getLiveCount();
    return live;
}

// Every pair the step would find with room for all: of one type within its
// radius, of two the lower type's radius, steam only with cold ooze and never
// with water. Swept along x over the particles sorted by it.
class PairCount {
public:
    unsigned count(Varno::Fluids& fluids)
    {
        mDrops.clear();
        float reach = 0.0f;
        for (int type = 0; type < 3; ++type) {
            Tavrin::FluidParticleSet& set = *fluids.getParticlesForFluid(type);
            mRadiusSqr[type] = fluids.getFluid(type)->description.hSqr;
            reach = std::max(reach, std::sqrt(mRadiusSqr[type]));
            for (int i = 0; i <= set.getHighestIndex(); ++i) {
                Tavrin::FluidParticle const& p = *set.getParticle(i);
                if (p.alive)
                    mDrops.push_back(Drop{p.pos.x, p.pos.y, p.temperature, type});
            }
        }
        std::sort(mDrops.begin(), mDrops.end(), [](Drop const& a, Drop const& b) { return a.x < b.x; });
        unsigned pairs = 0;
        for (size_t i = 0; i < mDrops.size(); ++i) {
            for (size_t j = i + 1; j < mDrops.size() && mDrops[j].x - mDrops[i].x <= reach; ++j) {
                Drop const& a = mDrops[i].type <= mDrops[j].type ? mDrops[i] : mDrops[j];
                Drop const& b = mDrops[i].type <= mDrops[j].type ? mDrops[j] : mDrops[i];
                if (a.type == GC::FLUID_TYPE_STEAM && b.type == GC::FLUID_TYPE_WATER)
                    continue;
                if (a.type == GC::FLUID_TYPE_STEAM && b.type == GC::FLUID_TYPE_BLACK_OOZE && !(b.temperature < 0.0f))
                    continue;
                float const dx = b.x - a.x;
                float const dy = b.y - a.y;
                pairs += dx * dx + dy * dy < mRadiusSqr[a.type] ? 1u : 0u;
            }
        }
        return pairs;
    }

private:
    struct Drop {
        float x;
        float y;
        float temperature;
        int type;
    };
    std::vector<Drop> mDrops;
    float mRadiusSqr[3] = {};
};

// The step alone, its two constraint passes alone, or the two together as
// the world's fixed step runs them (the walls between them untimed).
enum Part { PART_STEP, PART_CONSTRAINTS, PART_BOTH };
// A settled pool, or the first second after the blocks are let go, the pool
// made again for every second timed.
enum Pool { POOL_SETTLED, POOL_RELEASED };
int const RELEASED_STEPS = 60;

void fluidStep(benchmark::State& state, Part part, Pool pool)
{
    if (!Bench::prepareGLContext(state))
        return;
    int const perType = int(state.range(0));
    std::unique_ptr<Varno::Fluids> fluids = damBreak(perType);
    // The released pool's first step grows the step's arrays; it is not timed.
    int const warmSteps = pool == POOL_SETTLED ? 240 : 1;
    for (int i = 0; i < warmSteps; ++i)
        worldStep(*fluids);
    int sinceRelease = warmSteps;
    PairCount allPairs;
    double pairs = 0.0;
    double dropped = 0.0;
    double fullSteps = 0.0;
    double particleSteps = 0.0;
    long long stepAllocations = 0;
    for (auto _ : state) {
        if (pool == POOL_RELEASED && sinceRelease == RELEASED_STEPS) {
            fluids = damBreak(perType);
            worldStep(*fluids);
            sinceRelease = 1;
        }
        ++sinceRelease;
        fluids->updatePerFrame(DT);
        unsigned const wanted = allPairs.count(*fluids);
        long long const allocationsAtStep = TestSupport::allocationCount();
        Clock::time_point const start = Clock::now();
        fluids->update(DT);
        Clock::time_point const middle = Clock::now();
        unsigned const found = fluids->getNumPairs();
        // The two constraint passes, each followed by the walls as the world's terrain pass.
        double constraintSeconds = 0.0;
        for (int pass = 0; pass < 2; ++pass) {
            Clock::time_point const before = Clock::now();
            fluids->applyParticleConstraints();
            constraintSeconds += std::chrono::duration<double>(Clock::now() - before).count();
            walls(*fluids);
        }
        double const stepSeconds = std::chrono::duration<double>(middle - start).count();
        double const seconds = part == PART_STEP ? stepSeconds
                               : part == PART_CONSTRAINTS ? constraintSeconds
                                                          : stepSeconds + constraintSeconds;
        stepAllocations += TestSupport::allocationCount() - allocationsAtStep;
        state.SetIterationTime(seconds);
        pairs += found;
        dropped += wanted > found ? wanted - found : 0;
        fullSteps += found == Varno::Fluids::MAX_PAIRS ? 1.0 : 0.0;
        particleSteps += liveParticles(*fluids);
    }
    double const steps = double(state.iterations());
    state.counters["pairs_per_step"] = pairs / steps;
    state.counters["dropped_per_step"] = dropped / steps;
    state.counters["full_steps"] = fullSteps / steps;
    state.counters["particles"] = particleSteps / steps;
    state.counters["us_per_particle_step"] =
        benchmark::Counter(particleSteps * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // In the step and its constraint passes, walls included.
    state.counters["allocs_per_step"] = double(stepAllocations) / steps;
}

void BM_FluidStep(benchmark::State& state) { fluidStep(state, PART_STEP, POOL_SETTLED); }
void BM_FluidConstraints(benchmark::State& state) { fluidStep(state, PART_CONSTRAINTS, POOL_SETTLED); }
void BM_FluidStepAndConstraints(benchmark::State& state) { fluidStep(state, PART_BOTH, POOL_SETTLED); }
void BM_FluidStepReleased(benchmark::State& state) { fluidStep(state, PART_STEP, POOL_RELEASED); }
void BM_FluidConstraintsReleased(benchmark::State& state) { fluidStep(state, PART_CONSTRAINTS, POOL_RELEASED); }
void BM_FluidStepAndConstraintsReleased(benchmark::State& state) { fluidStep(state, PART_BOTH, POOL_RELEASED); }

void BM_FluidFills(benchmark::State& state)
{
    if (!Bench::prepareGLContext(state))
        return;
    Tavrin::PlatformManager::getInstancePtr()->setGraphicsLevel(1024);
    std::unique_ptr<Varno::Fluids> fluids = damBreak(int(state.range(0)));
    for (int i = 0; i < 240; ++i)
        worldStep(*fluids);
    for (int i = 0; i < 3; ++i)
        fluids->_updateDrawBufferSubData(i, false);
    long long const allocationsBefore = TestSupport::allocationCount();
    for (auto _ : state) {
        for (int fluid = 0; fluid < 3; ++fluid) {
            fluids->_updateDrawBufferSubData(fluid, false);
            fluids->_updateDrawBufferSubData(fluid, true);
        }
        glFinish();
    }
    state.counters["allocs_per_frame"] =
        double(TestSupport::allocationCount() - allocationsBefore) / double(state.iterations());
}

void BM_FluidDraw(benchmark::State& state)
{
    if (!Bench::prepareGLContext(state))
        return;
    Tavrin::PlatformManager::getInstancePtr()->setGraphicsLevel(unsigned(state.range(0)));
    std::unique_ptr<Varno::Fluids> fluids = damBreak(400);
    for (int i = 0; i < 240; ++i)
        worldStep(*fluids);
    for (GC::FluidDescription& row : GC::FluidDescriptions)
        row.colorTexture = Tavrin::SharedPtr<Tavrin::Texture>();
    Vector2 cameraPos(60, 35);
    Vector2 cameraSize(124.4f, 70);
    Tavrin::SpriteBatch batch;
    Tavrin::SpriteBatch::setCameraProjectionMatrix(cameraPos, cameraSize);
    fluids->draw(batch, cameraPos, cameraSize);
    glFinish();
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT);
        fluids->draw(batch, cameraPos, cameraSize);
        glFinish();
    }
}

} // namespace

// A fixed count of steps, forty seconds of the released pool's first second:
// the constraint passes' time alone would ask for many more steps of the whole.
void fluidSizes(benchmark::internal::Benchmark* b)
{
    b->Arg(100)->Arg(200)->Arg(300)->Arg(400)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(40 * 59);
}
BENCHMARK(BM_FluidStep)->Apply(fluidSizes);
BENCHMARK(BM_FluidConstraints)->Apply(fluidSizes);
BENCHMARK(BM_FluidStepAndConstraints)->Apply(fluidSizes);
BENCHMARK(BM_FluidStepReleased)->Apply(fluidSizes);
BENCHMARK(BM_FluidConstraintsReleased)->Apply(fluidSizes);
BENCHMARK(BM_FluidStepAndConstraintsReleased)->Apply(fluidSizes);
BENCHMARK(BM_FluidFills)->Arg(100)->Arg(400)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FluidDraw)->Arg(1024)->Arg(128)->Arg(64)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
