// What a frame of a puppet show costs on the built content, headless: five
// parallax layers and fifteen puppets (twenty elements) on choreographed
// paths, a camera panning over them, and a camera quad showing a second
// camera's view through the off-screen buffer; the show's update and its draw,
// with the rasteriser's own work finished outside the timing.
#include "game/screens/ingame/ParallaxPuppetShow.h"
#include "bench/BenchContext.h"
#include "bench/ScreenBenchSupport.h"

#include "engine/core/FH_StandardFileSystem.h"
#include "engine/core/FileManager.h"

#include <benchmark/benchmark.h>

#include <GLES/gl.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

float const DT = 1.0f / 60.0f;

// Builds the show as one XML string. Elements, animations and cues grow in three separate strings
// because each has its own section, and a puppet's entries in them are tied together only by its
// name.
std::string showFile()
{
    char const* layers[5][3] = {{"sky", "show_sky", "-0.9"},
                                {"hills", "show_hills", "-0.6"},
                                {"town", "show_town", "-0.3"},
                                {"ground", "show_ground", "0"},
                                {"reeds", "show_reeds", "0.5"}};
    std::string elements;
    for (auto const& layer : layers)
        elements += std::string("<Element name=\"") + layer[0] + "\" spriteImage=\"/Varno/Textures/" + layer[1]
                    + ".png\" pos=\"0 4\" size=\"44 -9\" depth=\"" + layer[2] + "\"/>";
    std::string choreography;
    std::string cues;
    char const* pictures[3] = {"show_gnome", "show_drop", "show_star"};
    for (int i = 0; i < 15; ++i) {
        std::string const name = "puppet" + std::to_string(i);
        char position[64];
        // Puppet 0 starts at "-14 2", puppet 6 at "-2 3" and puppet 14 at "14 6". Puppet 7 starts
        // at "0 4", which is also where each path ends, so it stays in place.
        std::snprintf(position, sizeof(position), "%d %d", -14 + 2 * i, 2 + i % 5);
        elements += "<Element name=\"" + name + "\" spriteImage=\"/Varno/Textures/" + pictures[i % 3]
                    + ".png\" pos=\"" + position + "\" size=\"1.5 -1.5\" depth=\"" + std::to_string(0.05 * (i % 4))
                    + "\"/>";
        choreography += "<ElementAnimation name=\"go\" element=\"" + name + "\"><Movement time=\"0\" startPos=\""
                        + position + "\" endPos=\"0 4\" duration=\"60\"/></ElementAnimation>";
        cues += "<Cue time=\"0\" element=\"" + name + "\" name=\"go\"/>";
    }
    // The quad is 4 wide and 2.25 high, the same 16:9 shape as the DETAIL camera, so the view fits
    // it without stretching.
    elements += "<Element name=\"window\" type=\"camera_quad\" camera=\"DETAIL\" "
                "quadPoints=\"-7 8; -3 8; -7 5.75; -3 5.75\"/>";
    return "<?xml version=\"1.0\"?><PuppetShow><Scene><Camera isMainCamera=\"true\" aspect=\"16:9\" height=\"9\" "
           "pos=\"-8 4.5\"/><Camera name=\"DETAIL\" aspect=\"16:9\" height=\"3\" pos=\"0 5\"/><RenderBuffer/>"
           "</Scene><Elements>"
           + elements + "</Elements><Choreography>" + choreography + "</Choreography><AnimationCues>" + cues
           + "</AnimationCues><CameraMoves><CameraMove time=\"0.1\" cameraName=\"CAMERA\" startPos=\"-8 4.5\" "
             "endPos=\"8 4.5\" duration=\"120\"/></CameraMoves></PuppetShow>";
}

void BM_PuppetShowFrame(benchmark::State& state)
{
    if (!Bench::prepareGLContext(state))
        return;
    // This clears the search prefixes, so the folder with the show has to be added after it.
    Bench::useBuiltContent("bench_puppet_show.db");
    std::filesystem::path const folder = std::filesystem::temp_directory_path() / "bench_puppet_show";
    std::filesystem::create_directories(folder);
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the show reads it.
    std::ofstream(folder / "bench.ps") << showFile();
    Tavrin::FileManager::getInstancePtr()->getDefaultHandler()->addSearchPrefix(0, folder.string());

    Varno::ParallaxPuppetShow show;
    show.init("/bench.ps");
    // Loading is driven by updates. Steps of zero pass no show time, and the limit of 50 ends the
    // wait if loading never completes.
    for (int i = 0; i < 50 && !show.isLoaded(); ++i)
        show.update(0.0f);
    if (!show.isLoaded() || show.hasFailed()) {
        state.SkipWithError("the bench show did not load");
        return;
    }
    show.start();
    // Warm: the batch's actions and the animations' first passes.
    for (int i = 0; i < 10; ++i) {
        show.update(DT);
        show.draw();
    }
    // Drains the drawing queued by the warm-up, so the first timed frame does not pay for it.
    glFinish();
    for (auto _ : state) {
        show.update(DT);
        // Source colour is added without being scaled by its alpha, as premultiplied pictures
        // need. Setting it each frame keeps the draw independent of the blending the last one
        // left.
        Tavrin::GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        show.draw();
        Bench::finishOutsideTiming(state);
    }
    state.counters["elements"] = double(show.getElements().size());
    state.SetLabel("update and draw");
}
// The count is fixed to keep the show in motion: 10 warm-up and 2000 timed frames make 2010 / 60 =
// 33.5 seconds, short of the 60-second paths and the 120-second camera move.
BENCHMARK(BM_PuppetShowFrame)->Iterations(2000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
