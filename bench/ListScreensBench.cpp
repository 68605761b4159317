// What the collectibles list costs on the content the build assembles,
// headless: a frame of a list of 30 rows that keeps scrolling (its update, and
// its drawing up to the software GL's own rasterising), and building the list
// from the first pack's data (the seed's rows), layout included.
#include "engine/core/AchievementManager.h"
#include "engine/core/Callback.h"
#include "engine/core/DatabaseManager.h"
#include "engine/core/TextManager.h"
#include "engine/screens/ScreenManager.h"
#include "game/app/GameSettings.h"
#include "game/app/ScreenTypes.h"
#include "game/screens/progression/Screen_Achievements.h"
#include "game/screens/progression/Screen_Collectibles.h"
#include "bench/BenchContext.h"
#include "bench/ScreenBenchSupport.h"

#include <GLES/gl.h>
#include <benchmark/benchmark.h>

#include <string>

namespace {

float const DT = 1.0f / 60.0f;
// Three collectibles fill one row, so setRows inserts 3 * 30 = 90 items for this count, and the
// scrolling benchmark looks for a button 90 past the first row-button id.
int const ROWS = 30;

// Both lists are measured, so this loader builds either; other screens are never pushed.
void loadList(void* data)
{
    // The record carries data both ways: its name says which screen is wanted, and the new screen
    // goes back through its screen field. For a name other than these two the field stays as it
    // came.
    auto* record = static_cast<Tavrin::ScreenManager::ScreenLoaderCallbackParameters*>(data);
    if (record->name == Varno::ST_COLLECTIBLES)
        record->screen = new Varno::Screen_Collectibles();
    else if (record->name == Varno::ST_ACHIEVEMENTS)
        record->screen = new Varno::Screen_Achievements();
}

void prepareContent()
{
    // The library may call a benchmark function several times while it settles the iteration
    // count, and both benchmarks come through here, so the flag keeps the database, script, fonts
    // and loader to one setup per process.
    static bool ready = false;
    if (ready)
        return;
    ready = true;
    Bench::useBuiltContent("bench_list_screens.db");
    Tavrin::TextManager::loadScriptFromTSV("/Varno/Script/Zeph.txt", {Tavrin::LANGUAGE_ENGLISH_NTSC});
    Varno::GameSettings::reloadGameFonts();
    Tavrin::AchievementManager::getInstancePtr()->mImagePathPrefix = "Varno/Textures/Achievements/";
    Tavrin::AchievementManager::getInstancePtr()->loadAchievements("Achievements");
    Tavrin::ScreenManager::mLayerCount = 2;
    Tavrin::ScreenManager::addScreenLoader(50, Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::Callback(&loadList)));
}

// The seed's collectibles, or 30 rows of found ones of one type.
void setRows(bool thirtyRows)
{
    // Both benchmarks fill this one table and both number their items from 1, so the earlier rows
    // must go first. Otherwise the list would mix the two sets.
    Tavrin::DatabaseManager::queryDatabase("DELETE FROM CollectibleInfo");
    if (!thirtyRows) {
        Tavrin::DatabaseManager::queryDatabase(
            "INSERT INTO CollectibleInfo (ID, Type, IconTexture, FullTexture, BaseName, LevelFile) VALUES "
            "(1, 0, 'pebble_icon.png', 'pebble_full.png', 'pebble', ''), "
            "(2, 0, 'shell_icon.png', 'shell_full.png', 'shell', ''), "
            "(3, 1, 'gear_icon.png', 'gear_full.png', 'gear', '/Varno/Levels/LP_BONUS/ooze_garden'), "
            "(4, 0, 'lantern_icon.png', 'lantern_full.png', 'lantern', '/Varno/Levels/LP_TWO/float_up')");
        return;
    }
    // Ids run from 1 to 90, all unlocked. HasViewed is id % 2, so item 1 is viewed, item 2 is not,
    // and the list holds 45 of each.
    for (int id = 1; id <= 3 * ROWS; ++id)
        Tavrin::DatabaseManager::queryDatabase(
            "INSERT INTO CollectibleInfo (ID, Unlocked, HasViewed, Type, IconTexture, FullTexture, BaseName, "
            "LevelFile) VALUES (" + std::to_string(id) + ", 1, " + std::to_string(id % 2) +
            ", 0, 'pebble_icon.png', 'pebble_full.png', 'item" + std::to_string(id) +
            "', '/Varno/Levels/LP_TWO/float_up')");
}

void BM_ListScrollingFrame(benchmark::State& state)
{
    if (!Bench::prepareGLContext(state))
        return;
    prepareContent();
    setRows(true);
    bool const drawn = state.range(0) != 0;
    Bench::showOnly(Varno::ST_COLLECTIBLES);
    // These frames are drawn even when only updates are measured, and glFinish drains the GL work
    // of each one, so none of it is left over for the timed loop.
    for (int i = 0; i < 30; ++i) {
        Tavrin::ScreenManager::update(DT);
        Tavrin::ScreenManager::draw(Tavrin::ScreenManager::DrawMode(15));
        glFinish();
    }
    auto* screen =
        dynamic_cast<Varno::Screen_Collectibles*>(Tavrin::ScreenManager::getScreenWithName(Varno::ST_COLLECTIBLES));
    // A list that came out short, or one that still blocks touches, would give a plausible but
    // meaningless time, so the run ends with an error before the timed loop starts.
    if (screen == nullptr || screen->buttonInfo(Varno::Screen_ScrollGroup::LW_ROW_BUTTON + 3 * ROWS) == nullptr ||
        screen->touchesBlocked()) {
        state.SkipWithError("the list did not build its 30 rows");
        return;
    }
    int frame = 0;
    for (auto _ : state) {
        // A wheel notch every 10 frames, down and then up again.
        if (++frame % 10 == 0) {
            // The direction follows the hundreds of the frame number: frames 10 to 90 scroll down
            // nine notches, 100 to 190 scroll up ten, 200 to 290 down again.
            if ((frame / 100) % 2 == 0)
                screen->scrollWheelDown();
            else
                screen->scrollWheelUp();
        }
        if (!drawn) {
            // The screen is updated directly, not through ScreenManager, so the manager's own work
            // stays out of the figure.
            screen->update(DT, true);
            continue;
        }
        screen->update(DT, true);
        screen->draw(1);
        Bench::finishOutsideTiming(state);
    }
    state.counters["rows"] = ROWS;
    state.SetLabel(drawn ? "update+draw" : "update");
}
BENCHMARK(BM_ListScrollingFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_ListBuild(benchmark::State& state)
{
    if (!Bench::prepareGLContext(state))
        return;
    prepareContent();
    // The scrolling benchmark is registered first and leaves its 90 items in the table, so the
    // small set has to be put back before building is timed.
    setRows(false);
    unsigned int const type = state.range(0) == 0 ? Varno::ST_COLLECTIBLES : Varno::ST_ACHIEVEMENTS;
    // Warm: the layout's textures are in the cache.
    Bench::showOnly(type);
    Tavrin::ScreenManager::update(0.0f);
    for (auto _ : state) {
        Bench::showOnly(type);
        // A step of zero gives the manager its update after the switch without moving the screen's
        // time forward.
        Tavrin::ScreenManager::update(0.0f);
    }
    state.SetLabel(type == Varno::ST_COLLECTIBLES ? "collectibles" : "achievements");
}
BENCHMARK(BM_ListBuild)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
