// What a tap on the level editor's canvas costs among 200 objects: the pick
// that searches them from the top, with the selection, buttons and label it
// refreshes. A miss searches every object; a hit on the bottom one too.
#include "engine/core/FH_StandardFileSystem.h"
#include "engine/core/FileManager.h"
#include "game/objects/InteractiveObject.h"
#include "game/screens/editor/Screen_Editor.h"
#include "bench/BenchContext.h"
#include "support/LevelImage.h"
#include "support/TempDir.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Tavrin::Vector2;
using Varno::Screen_Editor;

int const COLUMNS = 20;
int const ROWS = 10;

// 200 boxes of an eight-sided outline, 1.6 units across, 3 units apart.
struct CrowdedEditor {
    TestSupport::TempDir content;
    std::unique_ptr<Screen_Editor> editor;

    CrowdedEditor()
    {
        Tavrin::FileManager* files = Tavrin::FileManager::getInstancePtr();
        files->getDefaultHandler()->clearSearchPrefixes();
        files->getDefaultHandler()->addSearchPrefix(1, content.path());
        files->getDefaultHandler()->addSearchPrefix(2, VARNO_CONTENT_BUILD_DIR);
        content.write("Varno/Objects/box.hs",
                      "<InteractiveObject><Shapes><Shape><Point pos=\"-1 -0.4\"/><Point pos=\"-1 0.4\"/>"
                      "<Point pos=\"-0.4 1\"/><Point pos=\"0.4 1\"/><Point pos=\"1 0.4\"/><Point pos=\"1 -0.4\"/>"
                      "<Point pos=\"0.4 -1\"/><Point pos=\"-0.4 -1\"/></Shape></Shapes><DefaultProperties>"
                      "<Property name=\"Shade\" value=\"red\"/></DefaultProperties></InteractiveObject>");
        std::ostringstream xml;
        xml << "<Objects>";
        for (int row = 0; row < ROWS; ++row) {
            for (int column = 0; column < COLUMNS; ++column) {
                xml << "<Object name=\"box" << row * COLUMNS + column << "\"><AbsoluteLocation value=\""
                    << 3 * column << " " << 3 * row << "\"/><Properties><Property name=\"Filename\" "
                    << "value=\"/Varno/Objects/box.hs\"/></Properties></Object>";
            }
        }
        xml << "</Objects>";
        TestSupport::writeLevelImage(content, "Varno/Levels/crowd",
                                     std::vector<std::string>(60, std::string(90, '.')));
        content.write("Varno/Levels/crowd.xml", xml.str());
        editor.reset(new Screen_Editor());
        Tavrin::PropertyList parameters;
        parameters.setValueForKey("Level", Tavrin::Property(std::string("/Varno/Levels/crowd.png")));
        editor->loadPropertyList(parameters);
    }
};

void pick(benchmark::State& state, Vector2 const& point, bool hit)
{
    if (!Bench::prepareGLContext(state))
        return;
    CrowdedEditor crowd;
    if (crowd.editor->getRecords().size() != size_t(COLUMNS * ROWS)) {
        state.SkipWithError("the level did not load its 200 objects");
        return;
    }
    for (auto _ : state) {
        bool const found = crowd.editor->selectObject(point, nullptr);
        if (found != hit) {
            state.SkipWithError("the pick found what it should not");
            return;
        }
        // A hit toggles nothing but grows the selection: start afresh.
        crowd.editor->selectObject(nullptr, true);
        benchmark::DoNotOptimize(found);
    }
}

// Between the boxes: every object is searched.
void BM_EditorPickMiss(benchmark::State& state)
{
    pick(state, Vector2(1.5f, 1.5f), false);
}
BENCHMARK(BM_EditorPickMiss)->Unit(benchmark::kMicrosecond);

// The bottom object, found last.
void BM_EditorPickBottom(benchmark::State& state)
{
    pick(state, Vector2(0.1f, 0.1f), true);
}
BENCHMARK(BM_EditorPickBottom)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
