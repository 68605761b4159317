// What one frame of the level editor costs with 200 objects on screen: a
// hundred source spouts and a hundred drains each fed by one of them, all
// selected, so every outline and every link line with its arrowhead is
// drawn over the level, the objects and the tool panel. The update alone,
// and the update with the drawing built and handed to GL (the rasteriser's
// own work is waited for outside the timing).
#include "engine/core/FH_StandardFileSystem.h"
#include "engine/core/FileManager.h"
#include "engine/screens/ScreenManager.h"
#include "game/app/GameSettings.h"
#include "game/app/ScreenTypes.h"
#include "game/screens/editor/Screen_Editor.h"
#include "bench/BenchContext.h"
#include "bench/ScreenBenchSupport.h"
#include "support/LevelImage.h"
#include "support/TempDir.h"

#include <benchmark/benchmark.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using Tavrin::Vector2;
using Varno::Screen_Editor;

float const DT = 1.0f / 25.0f;
int const COLUMNS = 20;
int const ROWS = 5;

Tavrin::GameScreen* makeEditor()
{
    return new Screen_Editor();
}

// A full-size level (213 by 120 cells) whose rows of spouts and drains
// alternate, 8 units apart, each drain fed by the spout beside it.
std::string prepareLevel()
{
    static TestSupport::TempDir content;
    static bool ready = false;
    if (ready)
        return "/Varno/Levels/bench_links.png";
    ready = true;
    Bench::useBuiltContent("bench_editor_frame.db");
    Tavrin::FileManager::getInstancePtr()->getDefaultHandler()->addSearchPrefix(0, content.path());
    Varno::GameSettings::reloadGameFonts();
    std::ostringstream xml;
    xml << "<Objects>";
    for (int row = 0; row < ROWS; ++row) {
        for (int column = 0; column < COLUMNS; ++column) {
            int const n = row * COLUMNS + column;
            float const x = -76.0f + 8.0f * float(column);
            float const y = -36.0f + 16.0f * float(row);
            xml << "<Object name=\"src" << n << "\"><AbsoluteLocation value=\"" << x << " " << y
                << "\"/><Properties><Property name=\"Type\" value=\"spout\"/><Property name=\"Filename\" "
                << "value=\"/Varno/Objects/spout.hs\"/></Properties></Object>";
            xml << "<Object name=\"drain" << n << "\"><AbsoluteLocation value=\"" << x + 4.0f << " " << y + 8.0f
                << "\"/><Properties><Property name=\"Type\" value=\"spout\"/><Property name=\"Filename\" "
                << "value=\"/Varno/Objects/basic_drain.hs\"/><Property name=\"ConnectedSpout0\" value=\"src" << n
                << "\"/></Properties></Object>";
        }
    }
    xml << "</Objects>";
    std::vector<std::string> rows(120, std::string(213, '.'));
    for (int r = 100; r < 120; ++r)
        rows[size_t(r)] = std::string(213, 'd');
    TestSupport::writeLevelImage(content, "Varno/Levels/bench_links", rows);
    content.write("Varno/Levels/bench_links.xml", xml.str());
    Bench::addScreenLoader(Varno::ST_EDITOR, &makeEditor);
    return "/Varno/Levels/bench_links.png";
}

void BM_EditorFrame(benchmark::State& state)
{
    if (!Bench::prepareGLContext(state))
        return;
    std::string const level = prepareLevel();
    bool const drawn = state.range(0) != 0;
    bool const selected = state.range(0) != 2;
    Tavrin::PropertyList parameters;
    parameters.setValueForKey("Level", Tavrin::Property(level));
    parameters.setValueForKey("CameraSize", Tavrin::Property(Vector2(64.0f, 96.0f)));
    parameters.setValueForKey("CameraPos", Tavrin::Property(Vector2(0.0f, 0.0f)));
    Bench::showOnly(Varno::ST_EDITOR, parameters);
    Tavrin::ScreenManager::update(DT);
    auto* editor = dynamic_cast<Screen_Editor*>(Tavrin::ScreenManager::getScreenWithName(Varno::ST_EDITOR));
    if (editor == nullptr || editor->getRecords().size() != size_t(2 * COLUMNS * ROWS)) {
        state.SkipWithError("the editor did not load its 200 objects");
        return;
    }
    if (selected)
        editor->handleEvent(Screen_Editor::WIDGET_SELECT_ALL, Tavrin::Widget::WidgetActionRet(), nullptr);
    // Warm: the batch, the link lines and the widgets have their room.
    for (int i = 0; i < 10; ++i) {
        Tavrin::ScreenManager::update(DT);
        Tavrin::ScreenManager::draw(Tavrin::ScreenManager::DRAW_ALL);
    }
    for (auto _ : state) {
        Tavrin::ScreenManager::update(DT);
        if (drawn) {
            Tavrin::ScreenManager::draw(Tavrin::ScreenManager::DRAW_ALL);
            Bench::finishOutsideTiming(state);
        }
    }
    state.SetLabel(!drawn ? "update" : (selected ? "update and draw" : "update and draw, nothing selected"));
}
// 0: the update, 1: update and draw, 2: the same with nothing selected.
BENCHMARK(BM_EditorFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
