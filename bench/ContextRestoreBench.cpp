// What the restore after a lost graphics context costs on the built content,
// headless: the three levels of the first pack loaded (their terrain, object,
// fluid and display textures), the fonts and the shared atlases in the cache,
// every GL texture deleted and marked lost, then the restore page run until it
// has reloaded them all, re-attached the atlas pictures and left.
#include "engine/graphics/TextureManager.h"
#include "engine/screens/ScreenManager.h"
#include "game/app/GameSettings.h"
#include "game/screens/ingame/Screen_Game.h"
#include "game/screens/ingame/Screen_GraphicsContextRestore.h"
#include "bench/BenchContext.h"
#include "bench/ScreenBenchSupport.h"

#include <benchmark/benchmark.h>

#include <GLES/gl.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Varno::Screen_GraphicsContextRestore;

char const* const kLevels[] = {"/Varno/Levels/LP_ONE/first_drops.png", "/Varno/Levels/LP_ONE/down_the_chute.png",
                               "/Varno/Levels/LP_ONE/two_spouts.png"};
char const* const kAtlases[] = {"/Varno/Textures/ui_atlas.imagelist", "/Varno/Textures/objects.imagelist",
                                "/Varno/Textures/particles.imagelist", "/Varno/Textures/gnomes.imagelist"};

Tavrin::GameScreen* makeRestore()
{
    return new Screen_GraphicsContextRestore();
}

// The first pack's levels, kept loaded so their textures stay cached.
std::vector<std::unique_ptr<Varno::Screen_Game>>& firstPack()
{
    static std::vector<std::unique_ptr<Varno::Screen_Game>> levels;
    if (!levels.empty())
        return levels;
    Bench::useBuiltContent("bench_context_restore.db");
    Varno::GameSettings::reloadGameFonts();
    Varno::GameSettings::loadFluidTextures();
    for (char const* atlas : kAtlases)
        Tavrin::TextureManager::getInstancePtr()->loadTextureAtlas(atlas, Tavrin::SharedPtr<Tavrin::Callback>());
    for (char const* level : kLevels) {
        Tavrin::PropertyList parameters;
        parameters.setValueForKey("Level", Tavrin::Property(std::string(level)));
        parameters.setValueForKey("CameraSize", Tavrin::Property(Tavrin::Vector2(64.0f, 96.0f)));
        levels.emplace_back(new Varno::Screen_Game());
        levels.back()->loadPropertyList(parameters);
        levels.back()->enter();
        for (int i = 0; i < 20; ++i)
            levels.back()->update(1.0f / 25.0f, true);
        levels.back()->draw(0);
        levels.back()->draw(1);
    }
    glFinish();
    Bench::addScreenLoader(Screen_GraphicsContextRestore::SCREEN_TYPE, &makeRestore);
    return levels;
}

// What a lost context leaves: no texture object, every cached texture marked lost.
int loseEveryTexture()
{
    Tavrin::TextureManager* textures = Tavrin::TextureManager::getInstancePtr();
    std::vector<GLuint> names;
    for (auto const& entry : textures->textures)
        if (entry.second->mGLName > 0)
            names.push_back(GLuint(entry.second->mGLName));
    glDeleteTextures(GLsizei(names.size()), names.data());
    textures->invalidateTextures();
    return textures->countInvalidateTextures();
}

void BM_ContextRestore(benchmark::State& state)
{
    if (!Bench::prepareGLContext(state))
        return;
    firstPack();
    int lost = 0;
    int updates = 0;
    for (auto _ : state) {
        state.PauseTiming();
        lost = loseEveryTexture();
        state.ResumeTiming();
        Bench::showOnly(Screen_GraphicsContextRestore::SCREEN_TYPE);
        updates = 0;
        do {
            Tavrin::ScreenManager::update(1.0f / 55.0f);
            ++updates;
        } while (Tavrin::ScreenManager::peekTop() != nullptr);
        glFinish();
    }
    state.counters["textures"] = lost;
    state.counters["updates"] = updates;
}
BENCHMARK(BM_ContextRestore)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
