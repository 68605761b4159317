// What the World's terrain and drawing cost on the sample level: the mesh
// rebuild after a stroke down through the shelf (the post-update of the
// flagged blocks), and one drawn frame with every flag at each graphics
// quality (and the terrain alone, and no flag), on the headless software GL.
#include "engine/core/FH_StandardFileSystem.h"
#include "engine/core/FileManager.h"
#include "engine/core/PlatformManager.h"
#include "engine/graphics/GraphicsGL.h"
#include "engine/graphics/SpriteBatch.h"
#include "engine/graphics/TextureManager.h"
#include "game/app/GameConstants.h"
#include "game/world/World.h"
#include "bench/BenchContext.h"
#include "support/GLContext.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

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
            world._clearCell(GridCell{x, y});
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
        for (int by = 0; by < world->getVisBlockGrid()->getRows(); ++by)
            for (int bx = 0; bx < world->getVisBlockGrid()->getColumns(); ++bx)
                blocks += world->isVisBlockFlagged(bx, by) ? 1 : 0;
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
    unsigned const saved = Tavrin::PlatformManager::getInstancePtr()->mGraphicsLevel;
    Tavrin::PlatformManager::getInstancePtr()->mGraphicsLevel = unsigned(state.range(0));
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
    for (auto _ : state) {
        Tavrin::GraphicsGL::setViewport(0, 0, TestSupport::GLContext::WIDTH, TestSupport::GLContext::HEIGHT);
        Tavrin::SpriteBatch::setCameraProjectionMatrix(centre, size);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        world->draw(&batch, centre, size, flags);
        batch.flush();
        glFinish();
    }
    world.reset();
    Tavrin::PlatformManager::getInstancePtr()->mGraphicsLevel = saved;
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

} // namespace

BENCHMARK_MAIN();
