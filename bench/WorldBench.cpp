// What the World's terrain and drawing cost on the sample level: the mesh
// rebuild after a stroke down through the shelf (the post-update of the
// flagged blocks), and one drawn frame with every flag at each graphics
// quality (and the terrain alone, and no flag), on the headless software GL.
// And one world step at full load: 400 particles of each fluid in a rock box.
#include "engine/core/FH_StandardFileSystem.h"
#include "engine/core/FileManager.h"
#include "engine/core/PlatformManager.h"
#include "engine/graphics/GraphicsGL.h"
#include "engine/graphics/SpriteBatch.h"
#include "engine/graphics/TextureManager.h"
#include "game/app/GameConstants.h"
#include "game/objects/InteractiveObject.h"
#include "game/world/World.h"
#include "game/world/WorldTerrain.h"
#include "bench/BenchContext.h"
#include "platform/PngWriter.h"
#include "support/GLContext.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using Tavrin::Vector2;
using Varno::GridCell;
using Varno::World;

float const DT = 1.0f / 60.0f;

void useBuiltContent()
{
    Tavrin::FileManager* files = Tavrin::FileManager::getInstancePtr();
    files->getDefaultHandler()->clearSearchPrefixes();
    files->getDefaultHandler()->addSearchPrefix(1, VARNO_CONTENT_BUILD_DIR);
    Tavrin::TextureManager::getInstancePtr()->loadTextureSettings("/Varno/Data/textureSettings.xml");
}

Tavrin::SharedPtr<Tavrin::Texture> texture(std::string const& name)
{
    return Tavrin::TextureManager::getInstancePtr()->getTexture("/Varno/Textures/" + name + ".pvr",
                                                                 Tavrin::SharedPtr<Tavrin::Callback>(),
                                                                 Tavrin::FileManager::PLATFORM_TAGGED_FIRST, false);
}

// The sample level as the in-game screen loads it.
std::unique_ptr<World> firstDrops()
{
    useBuiltContent();
    std::unique_ptr<World> world(new World(0.8f, 90));
    for (char const* name : {"materials_dirt", "materials_stone_small", "materials_ice"})
        world->addMaterialTexture(texture(name));
    world->setBackgroundTextures(texture("materials_rock_backdrop"), texture("materials_rock_backdrop-bright"));
    world->loadLevel("/Varno/Levels/LP_ONE/first_drops.png", Tavrin::SharedPtr<Tavrin::Callback>());
    return world;
}

// A finger's cut down through the shelf at column 45: radius 3 around the line.
void cutThroughTheShelf(World& world)
{
    for (int y = 22; y <= 31; ++y)
        for (int x = 41; x <= 49; ++x)
            world.clearCell(GridCell{x, y});
}

void BM_RebuildAfterACut(benchmark::State& state)
{
    if (!Bench::prepareGLContext(state))
        return;
    std::unique_ptr<World> world = firstDrops();
    int blocks = 0;
    for (auto _ : state) {
        state.PauseTiming();
        world->preUpdate(DT);
        cutThroughTheShelf(*world);
        blocks = 0;
        for (int by = 0; by < world->getTerrain().getVisBlockGrid()->getRows(); ++by)
            for (int bx = 0; bx < world->getTerrain().getVisBlockGrid()->getColumns(); ++bx)
                blocks += world->getTerrain().isVisBlockFlagged(bx, by) ? 1 : 0;
        state.ResumeTiming();
        world->postUpdate(DT);
    }
    state.counters["blocks"] = blocks;
}
BENCHMARK(BM_RebuildAfterACut)->Unit(benchmark::kMicrosecond);

void BM_DrawnFrame(benchmark::State& state)
{
    if (!Bench::prepareGLContext(state))
        return;
    unsigned const saved = Tavrin::PlatformManager::getInstancePtr()->getGraphicsLevel();
    Tavrin::PlatformManager::getInstancePtr()->setGraphicsLevel(unsigned(state.range(0)));
    int const flags = int(state.range(1));
    std::unique_ptr<World> world = firstDrops();
    for (int i = 0; i < 60; ++i) {
        world->preUpdate(DT);
        world->update(DT);
        world->postUpdate(DT);
    }
    Tavrin::SpriteBatch batch;
    Vector2 centre(0.0f, 0.0f);
    Vector2 size(48.0f * 16.0f / 9.0f, 48.0f);
    auto drawFrame = [&]() {
        Tavrin::GraphicsGL::setViewport(0, 0, TestSupport::GLContext::WIDTH, TestSupport::GLContext::HEIGHT);
        Tavrin::SpriteBatch::setCameraProjectionMatrix(centre, size);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        world->draw(&batch, centre, size, flags);
        batch.flush();
        glFinish();
    };
    // The software GL builds its pipelines on first use, which takes longer
    // than the run's minimum time: without these frames the figure would be
    // one cold frame.
    for (int i = 0; i < 3; ++i)
        drawFrame();
    for (auto _ : state)
        drawFrame();
    world.reset();
    Tavrin::PlatformManager::getInstancePtr()->setGraphicsLevel(saved);
}
// Every flag at each quality; then the terrain alone and nothing but the
// backdrop and decorations, to tell the costs apart.
BENCHMARK(BM_DrawnFrame)
    ->Args({1024, 7})
    ->Args({128, 7})
    ->Args({64, 7})
    ->Args({64, World::DRAW_TERRAIN})
    ->Args({64, 0})
    ->Unit(benchmark::kMillisecond);

// A closed rock box, 90 x 60: water and ooze side by side above, steam under
// them, each 1200 cells of which one in three seeds a particle (400 each).
std::string writeFullLoadLevel(std::filesystem::path const& folder)
{
    int const w = 90;
    int const h = 60;
    std::vector<GC::MaterialType> cells(size_t(w * h), GC::MATERIAL_EMPTY);
    auto fill = [&](int x0, int y0, int columns, int rows, GC::MaterialType m) {
        for (int y = y0; y < y0 + rows; ++y)
            for (int x = x0; x < x0 + columns; ++x)
                cells[size_t(x + y * w)] = m;
    };
    fill(0, 0, w, 1, GC::MATERIAL_ROCK);
    fill(0, h - 1, w, 1, GC::MATERIAL_ROCK);
    fill(0, 0, 1, h, GC::MATERIAL_ROCK);
    fill(w - 1, 0, 1, h, GC::MATERIAL_ROCK);
    fill(2, 5, 40, 30, GC::MATERIAL_WATER_SEED);
    fill(46, 5, 40, 30, GC::MATERIAL_OOZE_SEED);
    fill(3, 40, 80, 15, GC::MATERIAL_STEAM_SEED);
    std::vector<uint8_t> rgba;
    for (GC::MaterialType m : cells) {
        Tavrin::Color const& colour = GC::LevelEditorPalette[m];
        rgba.insert(rgba.end(), {colour.r, colour.g, colour.b, 255});
    }
    std::filesystem::create_directories(folder / "Varno/Levels/Bench");
    Ovtv::PngWriter::save((folder / "Varno/Levels/Bench/full_load.png").string(), w, h, rgba.data());
    return "/Varno/Levels/Bench/full_load.png";
}

int liveParticles(World& world)
{
    int count = 0;
    for (int type = 0; type < 3; ++type)
        count += world.getFluids()->getParticlesForFluid(type)->getLiveCount();
    return count;
}

void BM_WorldStepFullLoad(benchmark::State& state)
{
    namespace fs = std::filesystem;
    char pattern[] = "/tmp/varno_bench_world_XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        state.SkipWithError("no temp folder");
        return;
    }
    fs::path const folder(pattern);
    std::string const level = writeFullLoadLevel(folder);
    Tavrin::FileManager* files = Tavrin::FileManager::getInstancePtr();
    files->getDefaultHandler()->clearSearchPrefixes();
    files->getDefaultHandler()->addSearchPrefix(1, folder.string());
    std::unique_ptr<World> world(new World(0.8f, 90));
    world->loadLevel(level, Tavrin::SharedPtr<Tavrin::Callback>());
    int const loaded = liveParticles(*world);
    // Past the first fall, where the fluids settle into their steady work.
    for (int i = 0; i < 120; ++i)
        world->update(DT);
    for (auto _ : state)
        world->update(DT);
    int const particles = liveParticles(*world);
    state.counters["particles"] = particles;
    state.counters["loaded"] = loaded;
    state.counters["per_particle_step"] =
        benchmark::Counter(double(particles), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    world.reset();
    fs::remove_all(folder);
}
BENCHMARK(BM_WorldStepFullLoad)->Unit(benchmark::kMicrosecond);

} // namespace

// Building the objects' draw in down_the_chute, the busiest sample level
// (an endless spout over its intake, a touch spout, a drain, a forwarder and
// a two-door portal with its generators), after five seconds of pouring:
// every object's background and sprites on the three layers into the batch.
// Timed is the building; the batch's flush to llvmpipe is reported apart.
void BM_ObjectsDraw(benchmark::State& state)
{
    if (!Bench::prepareGLContext(state))
        return;
    useBuiltContent();
    std::unique_ptr<World> world(new World(0.8f, 90));
    world->loadLevel("/Varno/Levels/LP_ONE/down_the_chute.png", Tavrin::SharedPtr<Tavrin::Callback>());
    for (int i = 0; i < 300; ++i) {
        world->preUpdate(DT);
        world->update(DT);
        world->postUpdate(DT);
    }
    using Clock = std::chrono::steady_clock;
    Tavrin::SpriteBatch batch;
    Vector2 centre(0.0f, 0.0f);
    Vector2 size(48.0f * 16.0f / 9.0f, 48.0f);
    Tavrin::SpriteBatch::setCameraProjectionMatrix(centre, size);
    double flushSeconds = 0.0;
    for (auto _ : state) {
        Clock::time_point const start = Clock::now();
        for (int layer = Varno::InteractiveObject::DL_BACK; layer <= Varno::InteractiveObject::DL_FRONT; ++layer) {
            auto const drawLayer = static_cast<Varno::InteractiveObject::DrawLayer>(layer);
            for (Varno::InteractiveObject* object : world->getObjects()) {
                object->drawBackground(&batch, drawLayer, false, 1.0f);
                object->draw(&batch, drawLayer, false, 1.0f);
            }
        }
        Clock::time_point const built = Clock::now();
        batch.flush();
        glFinish();
        flushSeconds += std::chrono::duration<double>(Clock::now() - built).count();
        state.SetIterationTime(std::chrono::duration<double>(built - start).count());
    }
    state.counters["objects"] = double(world->getObjects().size());
    state.counters["flush_us"] = state.iterations() > 0 ? flushSeconds * 1e6 / double(state.iterations()) : 0.0;
}
BENCHMARK(BM_ObjectsDraw)->UseManualTime()->Unit(benchmark::kMicrosecond);


BENCHMARK_MAIN();
