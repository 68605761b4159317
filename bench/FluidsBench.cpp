// What a fluid step, its constraint passes, the six vertex fills and uploads
// of a frame and a drawn frame cost: a dam break of N particles per fluid type
// in a closed box, on the headless software GL. Also counts the allocations
// made once warm, which must be none.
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

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>

namespace {
// The benchmarks run on the main thread: count its allocations throughout.
bool const sCounting = (TestSupport::countAllocations(true), true);
}

namespace {

using Tavrin::AABB;
using Tavrin::Vector2;
using Clock = std::chrono::steady_clock;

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

enum Part { PART_STEP, PART_CONSTRAINTS };

void fluidStep(benchmark::State& state, Part part)
{
    if (!Bench::prepareGLContext(state))
        return;
    std::unique_ptr<Varno::Fluids> fluids = damBreak(int(state.range(0)));
    for (int i = 0; i < 240; ++i)
        worldStep(*fluids);
    double pairs = 0.0;
    double particleSteps = 0.0;
    long long stepAllocations = 0;
    for (auto _ : state) {
        fluids->updatePerFrame(DT);
        long long const allocationsAtStep = TestSupport::allocationCount();
        Clock::time_point const start = Clock::now();
        fluids->update(DT);
        Clock::time_point const middle = Clock::now();
        // The two constraint passes, each followed by the walls as the world's terrain pass.
        double constraintSeconds = 0.0;
        for (int pass = 0; pass < 2; ++pass) {
            Clock::time_point const before = Clock::now();
            fluids->applyParticleConstraints();
            constraintSeconds += std::chrono::duration<double>(Clock::now() - before).count();
            walls(*fluids);
        }
        double const seconds =
            part == PART_STEP ? std::chrono::duration<double>(middle - start).count() : constraintSeconds;
        stepAllocations += TestSupport::allocationCount() - allocationsAtStep;
        state.SetIterationTime(seconds);
        pairs += fluids->getNumPairs();
        particleSteps += liveParticles(*fluids);
    }
    double const steps = double(state.iterations());
    state.counters["pairs_per_step"] = pairs / steps;
    state.counters["particles"] = particleSteps / steps;
    state.counters["us_per_particle_step"] =
        benchmark::Counter(particleSteps * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // In the step and its constraint passes, walls included.
    state.counters["allocs_per_step"] = double(stepAllocations) / steps;
}

void BM_FluidStep(benchmark::State& state) { fluidStep(state, PART_STEP); }
void BM_FluidConstraints(benchmark::State& state) { fluidStep(state, PART_CONSTRAINTS); }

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

BENCHMARK(BM_FluidStep)->Arg(100)->Arg(400)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_FluidConstraints)->Arg(100)->Arg(400)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_FluidFills)->Arg(100)->Arg(400)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FluidDraw)->Arg(1024)->Arg(128)->Arg(64)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
