// What a frame of the in-game screen costs on one core: its update with the
// world steps it runs at dt 1/25 s (3 or 4 steps), and building its drawing
// (world, end caps, display) on the headless software GL, in a busy level:
// about 1200 particles of water, steam and black ooze falling through a cut shelf, under
// the display's widgets.
#include "engine/core/FH_StandardFileSystem.h"
#include "engine/core/FileManager.h"
#include "engine/graphics/TextureManager.h"
#include "game/app/GameConstants.h"
#include "game/app/GameSettings.h"
#include "game/screens/ingame/Screen_Game.h"
#include "game/world/World.h"
#include "bench/BenchContext.h"
#include "support/LevelImage.h"
#include "support/TempDir.h"

#include <benchmark/benchmark.h>

#include <GLES/gl.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Varno::Screen_Game;

float const FRAME = 1.0f / 25.0f;

// Three chambers side by side: water, steam, black ooze.
char fluidAt(int x)
{
    if (x == 34 || x == 54)
        return 'r';
    return x < 34 ? 'w' : (x < 54 ? 'v' : 'o');
}

// 90 x 80 cells: rock walls, three 20 x 60 chambers of fluid over a dirt shelf with a gap.
void writeBusyLevel(TestSupport::TempDir const& content)
{
    int const w = 90;
    int const h = 80;
    std::vector<std::string> rows(size_t(h), std::string(size_t(w), 'r'));
    for (int y = 2; y < h - 2; ++y)
        for (int x = 15; x < 75; ++x)
            rows[size_t(y)][size_t(x)] = y < 62 ? fluidAt(x) : (y < 66 ? (x > 40 && x < 50 ? '.' : 'd') : '.');
    TestSupport::writeLevelImage(content, "busy", rows);
    content.write("busy.xml", "<Objects/>");
}

struct BusyScreen {
    TestSupport::TempDir content;
    std::unique_ptr<Screen_Game> screen;

    BusyScreen()
    {
        Tavrin::FileManager* files = Tavrin::FileManager::getInstancePtr();
        files->getDefaultHandler()->clearSearchPrefixes();
        files->getDefaultHandler()->addSearchPrefix(1, content.path());
        files->getDefaultHandler()->addSearchPrefix(2, VARNO_CONTENT_BUILD_DIR);
        Tavrin::TextureManager::getInstancePtr()->loadTextureSettings("/Varno/Data/textureSettings.xml");
        Varno::GameSettings::reloadGameFonts();
        Varno::GameSettings::loadFluidTextures();
        Varno::GameSettings::currentLevelIndex = 1;
        writeBusyLevel(content);
        Tavrin::PropertyList parameters;
        parameters.setValueForKey("Level", Tavrin::Property(std::string("/busy.png")));
        parameters.setValueForKey("CameraSize", Tavrin::Property(Tavrin::Vector2(64.0f, 96.0f)));
        screen.reset(new Screen_Game());
        screen->loadPropertyList(parameters);
        screen->enter();
        // Past the title, with the water on its way down.
        // The software GL builds its pipelines on first use: draw a few frames first.
        for (int i = 0; i < 100; ++i) {
            screen->update(FRAME, true);
            if (i % 10 == 0) {
                screen->draw(0);
                screen->draw(1);
                glFinish();
            }
        }
    }
};

void BM_GameScreenUpdate(benchmark::State& state)
{
    if (!Bench::prepareGLContext(state))
        return;
    BusyScreen busy;
    int steps = 0;
    int frames = 0;
    for (auto _ : state) {
        busy.screen->update(FRAME, true);
        steps += busy.screen->getStepsLastUpdate();
        ++frames;
    }
    Varno::Fluids* fluids = busy.screen->getWorld()->getFluids();
    int particles = 0;
    for (GC::FluidType type : {GC::FLUID_TYPE_STEAM, GC::FLUID_TYPE_WATER, GC::FLUID_TYPE_BLACK_OOZE})
        particles += fluids->getParticlesForFluid(type)->getLiveCount();
    state.counters["particles"] = particles;
    state.counters["steps_per_frame"] = frames > 0 ? double(steps) / frames : 0.0;
}
BENCHMARK(BM_GameScreenUpdate)->Unit(benchmark::kMicrosecond)->Iterations(300);

void BM_GameScreenDraw(benchmark::State& state)
{
    if (!Bench::prepareGLContext(state))
        return;
    BusyScreen busy;
    for (auto _ : state) {
        if (state.range(0) != 1)
            busy.screen->draw(0);
        if (state.range(0) != 0)
            busy.screen->draw(1);
        state.PauseTiming();
        glFinish();
        state.ResumeTiming();
    }
}
// 0: the world layer, 1: the display layer, 2: both.
BENCHMARK(BM_GameScreenDraw)->Unit(benchmark::kMicrosecond)->Iterations(300)->Arg(0)->Arg(1)->Arg(2);

} // namespace

BENCHMARK_MAIN();
