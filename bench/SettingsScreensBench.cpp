// What a frame of each settings-family screen costs on the built content,
// headless: the screen alone on the stack, updated and drawn (the backdrop
// and the frame-rate test in their three blend passes).
#include "engine/screens/ScreenManager.h"
#include "game/app/GameSettings.h"
#include "game/app/ScreenTypes.h"
#include "game/screens/frontend/Screen_Credits.h"
#include "game/screens/frontend/Screen_PerformanceTest.h"
#include "game/screens/frontend/Screen_Privacy.h"
#include "game/screens/frontend/Screen_SettingsBackground.h"
#include "game/screens/frontend/Screen_SettingsProfile.h"
#include "game/screens/frontend/Screen_SettingsReset.h"
#include "game/screens/frontend/Screen_TermsOfService.h"
#include "bench/BenchContext.h"
#include "bench/ScreenBenchSupport.h"

#include <benchmark/benchmark.h>

namespace {

float const DT = 1.0f / 60.0f;

template <class Screen>
Tavrin::GameScreen* make()
{
    return new Screen();
}

void prepareContent()
{
    static bool ready = false;
    if (ready)
        return;
    ready = true;
    Bench::useBuiltContent("bench_settings.db");
    Varno::GameSettings::reloadGameFonts();
}

template <unsigned int type, class Screen>
void BM_SettingsScreenFrame(benchmark::State& state)
{
    if (!Bench::prepareGLContext(state))
        return;
    prepareContent();
    Bench::addScreenLoader(type, &make<Screen>);
    Bench::showOnly(type);
    // Warm: the layout built, textures loaded, the start delay of the test run.
    for (int i = 0; i < 120; ++i) {
        Tavrin::ScreenManager::update(DT);
        Tavrin::ScreenManager::draw(Tavrin::ScreenManager::DrawMode(15));
    }
    for (auto _ : state) {
        Tavrin::ScreenManager::update(DT);
        Tavrin::ScreenManager::draw(Tavrin::ScreenManager::DrawMode(15));
        Bench::finishOutsideTiming(state);
    }
    // 1 when the measured screen was still the top at the end (the frame-rate test leaves when done).
    Tavrin::GameScreen* top = Tavrin::ScreenManager::peekTop();
    state.counters["on_top"] = top != nullptr && top->getName() == type ? 1 : 0;
}
BENCHMARK_TEMPLATE(BM_SettingsScreenFrame, Varno::ST_SETTINGS_BACKGROUND, Varno::Screen_SettingsBackground)
    ->Iterations(500)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_SettingsScreenFrame, Varno::ST_SETTINGS_PROFILE, Varno::Screen_SettingsProfile)
    ->Iterations(500)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_SettingsScreenFrame, Varno::ST_SETTINGS_RESET, Varno::Screen_SettingsReset)
    ->Iterations(500)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_SettingsScreenFrame, Varno::ST_CREDITS, Varno::Screen_Credits)->Iterations(500)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_SettingsScreenFrame, Varno::ST_PRIVACY, Varno::Screen_Privacy)->Iterations(500)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_SettingsScreenFrame, Varno::ST_TERMS_OF_SERVICE, Varno::Screen_TermsOfService)
    ->Iterations(500)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_SettingsScreenFrame, Varno::ST_PERFORMANCE_TEST, Varno::Screen_PerformanceTest)
    ->Iterations(500)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
