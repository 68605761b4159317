// What a level-select frame costs on the content the build assembles,
// headless: twenty level buttons (eight calendars waiting on their days),
// fifty gift particles falling, updated alone and updated and drawn.
#include "engine/core/DatabaseManager.h"
#include "engine/core/FileManager.h"
#include "engine/core/FH_StandardFileSystem.h"
#include "engine/graphics/TextureManager.h"
#include "engine/particles/ParticleSet.h"
#include "engine/screens/ScreenManager.h"
#include "game/app/GameSettings.h"
#include "game/app/ScreenTypes.h"
#include "game/screens/StandInScreen.h"
#include "game/screens/progression/Screen_LevelSelect.h"
#include "bench/BenchContext.h"

#include <GLES/gl.h>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace {

float const DT = 1.0f / 60.0f;

void loadScreen(void* data)
{
    auto* record = static_cast<Tavrin::ScreenManager::ScreenLoaderCallbackParameters*>(data);
    if (record->name == Varno::ST_LEVEL_SELECT)
        record->screen = new Varno::Screen_LevelSelect();
    else
        record->screen = new Varno::StandInScreen(record->name, "bench", Tavrin::Color(0, 0, 0));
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
    Tavrin::FileManager* files = Tavrin::FileManager::getInstancePtr();
    files->getDefaultHandler()->clearSearchPrefixes();
    files->getDefaultHandler()->addSearchPrefix(1, VARNO_CONTENT_BUILD_DIR);
    Tavrin::TextureManager::getInstancePtr()->loadTextureSettings("/Varno/Data/textureSettings.xml");
    std::string const copy = (std::filesystem::temp_directory_path() / "bench_level_select.db").string();
    std::filesystem::copy_file(std::string(VARNO_CONTENT_BUILD_DIR) + "/Varno/Data/varno.db", copy,
                               std::filesystem::copy_options::overwrite_existing);
    Tavrin::DatabaseManager::openDatabase(copy);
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
    Tavrin::ScreenManager::mLayerCount = 2;
    Tavrin::ScreenManager::addScreenLoader(50, Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::Callback(&loadScreen)));
}

void BM_LevelSelectFrame(benchmark::State& state)
{
    if (!Bench::prepareGLContext(state))
        return;
    prepareContent();
    bool const drawn = state.range(0) != 0;
    // Each run opens the dated level anew.
    Tavrin::DatabaseManager::queryDatabase("UPDATE LevelInfo SET Unlocked = 0 WHERE Name = 'bench1'");
    Tavrin::ScreenManager::popAllScreens();
    Tavrin::ScreenManager::pushScreen(Varno::ST_LEVEL_SELECT);
    Tavrin::ScreenManager::commitScreenChanges();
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
            // Waiting for the rasteriser is not this frame's CPU.
            state.PauseTiming();
            glFinish();
            state.ResumeTiming();
        }
    }
    state.SetLabel(drawn ? "update and draw" : "update");
}
BENCHMARK(BM_LevelSelectFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
