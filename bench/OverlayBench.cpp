// What the notification overlay costs a frame on the headless software GL: a
// notice panel on screen, a subtitle line and the spinning busy indicator,
// stepped (update only) and stepped and drawn (update and draw).
#include "bench/BenchContext.h"

#include "engine/core/FH_StandardFileSystem.h"
#include "engine/core/FileManager.h"
#include "engine/graphics/FontManager.h"
#include "game/app/GameSettings.h"
#include "game/screens/ingame/Notification.h"
#include "game/screens/ingame/NotificationSingleton.h"

#include <benchmark/benchmark.h>

#include <GLES/gl.h>

#include <string>

namespace {

using Varno::Notification;
using Varno::NotificationSingleton;

std::string const kContent = VARNO_CONTENT_BUILD_DIR;

// A panel that stays until dismissed, a line that never runs out, the indicator on.
NotificationSingleton* busyOverlay()
{
    Tavrin::FileManager::getInstancePtr()->getDefaultHandler()->addSearchPrefix(1, kContent);
    Varno::GameSettings::reloadGameFonts();
    Varno::GameSettings::subtitlesOn = true;
    NotificationSingleton::destroyInstance();
    NotificationSingleton* overlay = NotificationSingleton::getInstancePtr();
    overlay->showSubtitle("That's it, it flows! Now mind the pressure in the old pipes.", 1.0e6f,
                          Tavrin::Color(40, 98, 119));
    auto* panel = new Notification();
    panel->buildUI("/Varno/Data/Notifications/Standard_Notification.xml");
    Notification::NotificationTransitionBehavior enter;
    enter.baseScale = Tavrin::Vector2(1.0f, 1.0f);
    panel->setEnterBehavior(enter);
    overlay->addTemplate("standard", panel);
    overlay->setBusyIndicatorActive(true);
    float dt = 1.0f / 60.0f;
    overlay->update(&dt);
    // The subtitle came first, so the notice waits; let it in by hand.
    overlay->setSubtitleFinished(true);
    overlay->notify("Achievement unlocked: First Trickle", "standard", -1.0f, 0);
    overlay->update(&dt);
    overlay->setSubtitleFinished(false);
    return overlay;
}

void finish()
{
    NotificationSingleton::destroyInstance();
    Tavrin::FontManager::getInstancePtr()->removeAllFonts();
    Tavrin::FileManager::getInstancePtr()->getDefaultHandler()->removeSearchPrefix(kContent);
}

void overlayFrame(benchmark::State& state, bool drawn)
{
    if (!Bench::prepareGLContext(state))
        return;
    NotificationSingleton* overlay = busyOverlay();
    float dt = 1.0f / 60.0f;
    for (auto _ : state) {
        // Kept on: it would switch itself off after a minute of frames.
        overlay->setBusyIndicatorActive(true);
        overlay->update(&dt);
        if (drawn)
            overlay->draw(nullptr);
    }
    glFinish();
    state.counters["panel"] = overlay->getCurrentNotification() != nullptr ? 1 : 0;
    state.counters["subtitle"] = overlay->isSubtitleFinished() ? 0 : 1;
    finish();
}

void BM_OverlayFrame_Update(benchmark::State& state)
{
    overlayFrame(state, false);
}
void BM_OverlayFrame_UpdateAndDraw(benchmark::State& state)
{
    overlayFrame(state, true);
}

} // namespace

BENCHMARK(BM_OverlayFrame_Update)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OverlayFrame_UpdateAndDraw)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
