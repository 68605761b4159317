// What a level-select frame costs on the content the build assembles,
// headless: twenty level buttons (eight calendars waiting on their days),
// fifty gift particles falling, updated alone and updated and drawn.
#include "engine/core/DatabaseManager.h"
#include "engine/particles/ParticleSet.h"
#include "engine/screens/ScreenManager.h"
#include "game/app/GameSettings.h"
#include "game/app/ScreenTypes.h"
#include "game/screens/progression/Screen_LevelSelect.h"
#include "bench/BenchContext.h"
#include "bench/ScreenBenchSupport.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

float const DT = 1.0f / 60.0f;

Tavrin::GameScreen* makeLevelSelect()
{
    return new Varno::Screen_LevelSelect();
}

// The built content and a copy of the seed database holding a pack of twenty
// levels: one opening today (its calendar makes the bursts), eight waiting
// for a day to come, eleven plain ones.
void prepareContent()
{
    static bool ready = false;
    if (ready)
        return;
    ready = true;
    Bench::useBuiltContent("bench_level_select.db");
    for (int i = 0; i < 20; ++i) {
        std::string const name = "bench" + std::to_string(i);
        bool const waiting = i % 2 == 0 && i > 1 && i < 18;
        std::string const kind = i == 1 ? "2, NULL" : (waiting ? "2, '2099-01-01'" : "0, NULL");
        bool const unlocked = i % 3 == 0 && !waiting;
        Tavrin::DatabaseManager::queryDatabase(
            "INSERT INTO LevelInfo (ID, Name, Filename, PackName, Stars, Unlocked, Type, StartDate) VALUES (" +
            std::to_string(900 + i) + ", '" + name + "', '/Varno/Levels/LP_BENCH/" + name + "', 'LP_BENCH', " +
            std::to_string(i % 4) + ", " + (unlocked ? "1" : "0") + ", " + kind + ")");
    }
    Varno::GameSettings::currentLevelPackName = "LP_BENCH";
    Bench::addScreenLoader(Varno::ST_LEVEL_SELECT, &makeLevelSelect);
}

void BM_LevelSelectFrame(benchmark::State& state)
{
    if (!Bench::prepareGLContext(state))
        return;
    prepareContent();
    bool const drawn = state.range(0) != 0;
    // Each run opens the dated level anew.
    Tavrin::DatabaseManager::queryDatabase("UPDATE LevelInfo SET Unlocked = 0 WHERE Name = 'bench1'");
    Bench::showOnly(Varno::ST_LEVEL_SELECT);
    Tavrin::ScreenManager::update(DT);
    auto* screen = dynamic_cast<Varno::Screen_LevelSelect*>(
        Tavrin::ScreenManager::getScreenWithName(Varno::ST_LEVEL_SELECT));
    if (screen == nullptr || screen->unlockSprites().empty() || screen->calendarSprites().size() != 8) {
        state.SkipWithError("the level select did not build its pack");
        return;
    }
    auto refill = [screen]() {
        while (screen->particles()->getLiveCount() < 50)
            screen->_playUnlockAnimationForSprite(0);
    };
    refill();
    for (int i = 0; i < 60; ++i)
        Tavrin::ScreenManager::update(DT);
    for (auto _ : state) {
        if (screen->particles()->getLiveCount() < 50) {
            state.PauseTiming();
            refill();
            state.ResumeTiming();
        }
        Tavrin::ScreenManager::update(DT);
        if (drawn) {
            Tavrin::ScreenManager::draw(Tavrin::ScreenManager::DrawMode(15));
            Bench::finishOutsideTiming(state);
        }
    }
    state.SetLabel(drawn ? "update and draw" : "update");
}
BENCHMARK(BM_LevelSelectFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
