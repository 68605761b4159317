// What the main menu costs on the content the build assembles, headless: one
// frame of the live menu (update, and update with drawing), and the staged
// loading of a first start, reporting its longest single update.
#include "engine/animation/CharacterManager.h"
#include "engine/screens/ScreenManager.h"
#include "game/app/ScreenTypes.h"
#include "game/screens/frontend/Screen_MainMenu.h"
#include "bench/BenchContext.h"
#include "bench/ScreenBenchSupport.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <string>

namespace {

float const DT = 1.0f / 60.0f;

// CPU time of this thread: on a shared machine wall time measures the neighbours.
double threadMilliseconds()
{
    timespec now = {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

Tavrin::GameScreen* makeMainMenu()
{
    return new Varno::Screen_MainMenu();
}

// The built content, a copy of the seed database and a screen loader, once.
void prepareContent()
{
    static bool ready = false;
    if (ready)
        return;
    ready = true;
    Bench::useBuiltContent("bench_main_menu.db");
    Bench::addScreenLoader(Varno::ST_MAIN_MENU, &makeMainMenu);
}

void pushMenu(bool firstLoad)
{
    Tavrin::PropertyList list;
    if (firstLoad)
        list.setValueForKey("FirstLoad", Tavrin::Property(1));
    Bench::showOnly(Varno::ST_MAIN_MENU, list);
}

void BM_MainMenuLiveFrame(benchmark::State& state)
{
    if (!Bench::prepareGLContext(state))
        return;
    prepareContent();
    bool const drawn = state.range(0) != 0;
    pushMenu(false);
    // Warm: the first frames load nothing more.
    for (int i = 0; i < 60; ++i)
        Tavrin::ScreenManager::update(DT);
    for (auto _ : state) {
        Tavrin::ScreenManager::update(DT);
        if (drawn)
            Tavrin::ScreenManager::draw(Tavrin::ScreenManager::DrawMode(15));
    }
    state.SetLabel(drawn ? "update and draw" : "update");
}
BENCHMARK(BM_MainMenuLiveFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_MainMenuLoading(benchmark::State& state)
{
    if (!Bench::prepareGLContext(state))
        return;
    prepareContent();
    double longest = 0.0;
    int longestAt = 0;
    double total = 0.0;
    for (auto _ : state) {
        // The hero is made again, as on a first start (once no menu holds it);
        // the first run also reads every texture.
        state.PauseTiming();
        Tavrin::ScreenManager::popAllScreens();
        Tavrin::ScreenManager::commitScreenChanges();
        Tavrin::ScreenManager::update(DT);
        Tavrin::CharacterManager::getInstancePtr()->destroySkeletonActorWithID(Varno::Screen_MainMenu::HERO_ACTOR_ID);
        state.ResumeTiming();
        pushMenu(true);
        for (int update = 0; update < 28; ++update) {
            double const start = threadMilliseconds();
            Tavrin::ScreenManager::update(DT);
            double const ms = threadMilliseconds() - start;
            if (ms > longest) {
                longest = ms;
                longestAt = update + 1;
            }
            total += ms;
        }
    }
    state.counters["longest_update_cpu_ms"] = longest;
    state.counters["longest_update"] = longestAt;
    state.counters["all_28_updates_cpu_ms"] = total / double(state.iterations());
}
BENCHMARK(BM_MainMenuLoading)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
