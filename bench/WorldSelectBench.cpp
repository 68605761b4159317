// What a world-select frame costs on the content the build assembles,
// headless: every tile locked, so each has its overlay, spinning bubble and
// lock keeper; the frame's update, and its drawing up to the software GL's own
// rasterising (the wait for it is left out).
#include "engine/core/DatabaseManager.h"
#include "engine/core/TextManager.h"
#include "engine/screens/ScreenManager.h"
#include "game/app/GameSettings.h"
#include "game/app/ScreenTypes.h"
#include "game/screens/progression/Screen_WorldSelect.h"
#include "bench/BenchContext.h"
#include "bench/ScreenBenchSupport.h"

#include <GLES/gl.h>
#include <benchmark/benchmark.h>

#include <string>

namespace {

float const DT = 1.0f / 60.0f;
int const LOCKED_PACKS = 12;

Tavrin::GameScreen* makeWorldSelect()
{
    return new Varno::Screen_WorldSelect();
}

// The built content, a copy of the seed database with a dozen locked packs, once.
void prepareContent()
{
    static bool ready = false;
    if (ready)
        return;
    ready = true;
    Bench::useBuiltContent("bench_world_select.db");
    Tavrin::TextManager::loadScriptFromTSV("/Varno/Script/Zeph.txt", {Tavrin::LANGUAGE_ENGLISH_NTSC});
    Varno::GameSettings::reloadGameFonts();
    Tavrin::DatabaseManager::queryDatabase("UPDATE LevelPackInfo SET Unlocked = 0, StarsRequired = 100, IsLevelPack = 1");
    for (int id = 10; id < 10 + LOCKED_PACKS - 3; ++id)
        Tavrin::DatabaseManager::queryDatabase(
            "INSERT INTO LevelPackInfo (ID, PackName, Unlocked, StarsRequired, TitleText, SubtitleText, LockedText, "
            "MainTexture, FrameTexture, LockedTexture) VALUES (" +
            std::to_string(id) + ", 'BENCH_" + std::to_string(id) +
            "', 0, 100, 'LP_TWO_TITLE', 'LP_TWO_SUBTITLE', 'LP_TWO_LOCKED', 'pack_two.png', 'pack_frame.png', "
            "'pack_locked.png')");
    Bench::addScreenLoader(Varno::ST_WORLD_SELECT, &makeWorldSelect);
}

void BM_WorldSelectLockedFrame(benchmark::State& state)
{
    if (!Bench::prepareGLContext(state))
        return;
    prepareContent();
    bool const drawn = state.range(0) != 0;
    Bench::showOnly(Varno::ST_WORLD_SELECT);
    // Warm: the first frames load nothing more.
    for (int i = 0; i < 60; ++i) {
        Tavrin::ScreenManager::update(DT);
        Tavrin::ScreenManager::draw(Tavrin::ScreenManager::DrawMode(15));
        glFinish();
    }
    auto* screen = dynamic_cast<Varno::Screen_WorldSelect*>(
        Tavrin::ScreenManager::getScreenWithName(Varno::ST_WORLD_SELECT));
    if (screen == nullptr || int(screen->lockKeeperCount()) != LOCKED_PACKS) {
        state.SkipWithError("the world select did not build a keeper for every locked pack");
        return;
    }
    for (auto _ : state) {
        if (!drawn) {
            screen->update(DT, true);
            continue;
        }
        screen->draw(1);
        Bench::finishOutsideTiming(state);
    }
    state.counters["locked_tiles"] = double(screen->lockKeeperCount());
    state.SetLabel(drawn ? "draw" : "update");
}
BENCHMARK(BM_WorldSelectLockedFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
