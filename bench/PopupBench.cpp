// What a frame of the results pop-up costs on the built content, headless:
// its update, and its update with drawing (which Mesa's software rasteriser
// adds to), on a normal level (the hero's tube) and on a
// bonus level (the villain drawn into his picture, the balloon and its rope),
// with the wind pool full.
#include "game/app/GameSettings.h"
#include "game/screens/ingame/Screen_Popup.h"
#include "bench/BenchContext.h"
#include "bench/ScreenBenchSupport.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

float const DT = 1.0f / 60.0f;

void prepareContent()
{
    static bool ready = false;
    if (ready)
        return;
    ready = true;
    Bench::useBuiltContent("bench_popup.db");
    Varno::GameSettings::reloadGameFonts();
}

void BM_PopupFrame(benchmark::State& state)
{
    if (!Bench::prepareGLContext(state))
        return;
    prepareContent();
    bool const bonus = state.range(0) != 0;
    bool const drawn = state.range(1) != 0;
    Tavrin::PropertyList parameters;
    parameters.setValueForKey("Stars", Tavrin::Property(3));
    parameters.setValueForKey("ScoreTime", Tavrin::Property(900000));
    parameters.setValueForKey("ScoreStars", Tavrin::Property(600000));
    parameters.setValueForKey("BonusTime", Tavrin::Property(75));
    parameters.setValueForKey("IsBonus", Tavrin::Property(bonus ? 1 : 0));
    std::unique_ptr<Varno::Screen_Popup> popup(new Varno::Screen_Popup());
    popup->loadPropertyList(parameters);
    popup->enter();
    // A long step gives the next ribbons lives of minutes, so the pool fills and
    // stays full through the 2000 frames timed.
    popup->update(30.0f, true);
    for (int i = 0; i < 5000 && popup->getLiveWindRibbons() < Varno::Screen_Popup::MAX_FAN_PARTICLES; ++i)
        popup->_addWindParticles();
    popup->update(DT, true);
    for (auto _ : state) {
        popup->update(DT, true);
        if (drawn)
            popup->draw(1);
    }
    state.counters["ribbons"] = popup->getLiveWindRibbons();
    state.counters["rope"] = popup->hasRope() ? 1 : 0;
    state.counters["villain_picture"] = popup->hasVillainPicture() ? 1 : 0;
    state.SetLabel(std::string(bonus ? "bonus" : "normal") + (drawn ? ", update and draw" : ", update"));
}
BENCHMARK(BM_PopupFrame)->Args({0, 0})->Args({1, 0})->Args({0, 1})->Args({1, 1})
    ->Iterations(2000)
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
