// How long the editor's level browser takes to open on a folder of 100 level
// images, headless, from its push to its first frame drawn and finished: the
// layout, the listing answered from disk, the rows, and in the icon view the
// small copies of the pictures in sight. Each opening starts with no texture
// cached, as the first visit does.
#include "engine/core/FH_StandardFileSystem.h"
#include "engine/core/FileManager.h"
#include "engine/graphics/TextureManager.h"
#include "engine/screens/ScreenManager.h"
#include "game/app/GameSettings.h"
#include "game/app/ScreenTypes.h"
#include "game/main/FolderListing.h"
#include "game/screens/editor/Screen_EditorLevelSelect.h"
#include "bench/BenchContext.h"
#include "bench/ScreenBenchSupport.h"

#include <GLES/gl.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace {

float const DT = 1.0f / 60.0f;
int const LEVELS = 100;

Tavrin::GameScreen* makeBrowser()
{
    return new Varno::Screen_EditorLevelSelect();
}

// A content folder of 100 copies of a shipped level image, searched before
// the built content and listed by the platform's folder listing.
void prepareContent()
{
    static bool ready = false;
    static std::unique_ptr<FolderListing> listing;
    if (ready)
        return;
    ready = true;
    Bench::useBuiltContent("bench_editor_level_select.db");
    Varno::GameSettings::reloadGameFonts();
    std::filesystem::path const root = std::filesystem::temp_directory_path() / "bench_editor_levels";
    std::filesystem::path const folder = root / "Varno" / "Levels" / "Bench";
    std::filesystem::create_directories(folder);
    std::string const source = std::string(VARNO_CONTENT_BUILD_DIR) + "/Varno/Levels/LP_ONE/first_drops.png";
    for (int i = 0; i < LEVELS; ++i) {
        char name[32];
        std::snprintf(name, sizeof(name), "level_%03d.png", i);
        std::filesystem::copy_file(source, folder / name, std::filesystem::copy_options::overwrite_existing);
    }
    Tavrin::FileManager::getInstancePtr()->getDefaultHandler()->addSearchPrefix(0, root.string());
    listing.reset(new FolderListing(root.string()));
    Bench::addScreenLoader(Varno::ST_EDITOR_LEVEL_SELECT, &makeBrowser);
}

void BM_EditorLevelSelectOpen(benchmark::State& state)
{
    if (!Bench::prepareGLContext(state))
        return;
    prepareContent();
    bool const iconView = state.range(0) != 0;
    Tavrin::PropertyList parameters;
    parameters.setValueForKey("Folder0", Tavrin::Property("Bench"));
    parameters.setValueForKey("FolderSize", Tavrin::Property(1));
    parameters.setValueForKey("EditMode", Tavrin::Property(1));
    size_t rows = 0;
    for (auto _ : state) {
        Bench::showOnly(Varno::ST_EDITOR_LEVEL_SELECT, parameters);
        Tavrin::ScreenManager::update(DT);
        auto* browser = dynamic_cast<Varno::Screen_EditorLevelSelect*>(Tavrin::ScreenManager::peekTop());
        if (browser == nullptr) {
            state.SkipWithError("the browser did not open");
            return;
        }
        if (iconView)
            browser->handleEvent(Varno::Screen_EditorLevelSelect::BW_VIEW_SWITCH, Tavrin::Widget::WidgetActionRet(), nullptr);
        Tavrin::ScreenManager::draw(Tavrin::ScreenManager::DrawMode(15));
        glFinish();
        rows = Varno::GameSettings::mLevelList.size() + browser->subfolders().size();
        state.PauseTiming();
        Tavrin::ScreenManager::deleteAllScreens();
        Tavrin::ScreenManager::update(0.0f);
        Tavrin::TextureManager::getInstancePtr()->memoryWarning(true);
        state.ResumeTiming();
    }
    if (rows != size_t(LEVELS))
        state.SkipWithError("the listing did not give one row per level image");
    state.counters["rows"] = double(rows);
    state.SetLabel(iconView ? "icon view" : "text view");
}
BENCHMARK(BM_EditorLevelSelectOpen)->Arg(0)->Arg(1)->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
