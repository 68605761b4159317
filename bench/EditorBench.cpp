// Loading the largest shipped level into the level editor: the editor's own
// World with terrain and objects, a record per object with its defaults, and
// the metafile looked for, as the level browser's open does it.
#include "engine/core/FH_StandardFileSystem.h"
#include "engine/core/FileManager.h"
#include "engine/core/PropertyList.h"
#include "engine/graphics/TextureManager.h"
#include "game/screens/editor/Screen_Editor.h"
#include "bench/BenchContext.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

void BM_EditorLoadsDownTheChute(benchmark::State& state)
{
    if (!Bench::prepareGLContext(state))
        return;
    Tavrin::FileManager* files = Tavrin::FileManager::getInstancePtr();
    files->getDefaultHandler()->clearSearchPrefixes();
    files->getDefaultHandler()->addSearchPrefix(1, VARNO_CONTENT_BUILD_DIR);
    Tavrin::TextureManager::getInstancePtr()->loadTextureSettings("/Varno/Data/textureSettings.xml");
    Tavrin::PropertyList parameters;
    parameters.setValueForKey("Level", Tavrin::Property("/Varno/Levels/LP_ONE/down_the_chute.png"));
    size_t records = 0;
    for (auto _ : state) {
        std::unique_ptr<Varno::Screen_Editor> editor(new Varno::Screen_Editor());
        editor->loadPropertyList(parameters);
        records = editor->getRecords().size();
        benchmark::DoNotOptimize(records);
        state.PauseTiming();
        editor.reset();
        state.ResumeTiming();
    }
    state.counters["records"] = double(records);
}
BENCHMARK(BM_EditorLoadsDownTheChute)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
