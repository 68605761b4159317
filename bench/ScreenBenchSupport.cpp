/*
 * Sets up files, database and screen stack for benchmarks that run real screens. Registering a
 * screen stores its name and factory in two file-level variables, and the loader callback reads
 * them when a screen is requested, so registration has to come before the push.
 */
#include "bench/ScreenBenchSupport.h"

#include "engine/core/DatabaseManager.h"
#include "engine/core/FH_StandardFileSystem.h"
#include "engine/core/FileManager.h"
#include "engine/graphics/TextureManager.h"
#include "engine/screens/ScreenManager.h"
#include "support/ProbeScreen.h"

#include <GLES/gl.h>

#include <filesystem>

namespace Bench {

namespace {

unsigned int sMeasuredName = 0;
Tavrin::GameScreen* (*sMakeMeasured)() = nullptr;

void loadScreen(void* data)
{
    auto* record = static_cast<Tavrin::ScreenManager::ScreenLoaderCallbackParameters*>(data);
    if (sMakeMeasured != nullptr && record->name == sMeasuredName)
        record->screen = sMakeMeasured();
    else
        record->screen = new TestSupport::ProbeScreen(record->name, "bench", Tavrin::Color(0, 0, 0));
}

} // namespace

void useBuiltContent(std::string const& copyName)
{
    Tavrin::FileManager* files = Tavrin::FileManager::getInstancePtr();
    files->getDefaultHandler()->clearSearchPrefixes();
    files->getDefaultHandler()->addSearchPrefix(1, VARNO_CONTENT_BUILD_DIR);
    Tavrin::TextureManager::getInstancePtr()->loadTextureSettings("/Varno/Data/textureSettings.xml");
    std::string const copy = (std::filesystem::temp_directory_path() / copyName).string();
    // Overwriting discards what an earlier run wrote, so each run starts from the same data. A
    // failed copy throws.
    std::filesystem::copy_file(std::string(VARNO_CONTENT_BUILD_DIR) + "/Varno/Data/varno.db", copy,
                               std::filesystem::copy_options::overwrite_existing);
    Tavrin::DatabaseManager::openDatabase(copy);
}

void addScreenLoader(unsigned int name, Tavrin::GameScreen* (*make)())
{
    sMeasuredName = name;
    sMakeMeasured = make;
    Tavrin::ScreenManager::mLayerCount = 2;
    Tavrin::ScreenManager::addScreenLoader(50, Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::Callback(&loadScreen)));
}

void showOnly(unsigned int name, Tavrin::PropertyList const& parameters)
{
    // Popping and pushing only take effect together at the commit, so the next update already sees
    // the new screen.
    Tavrin::ScreenManager::popAllScreens();
    Tavrin::ScreenManager::pushScreen(name, parameters);
    Tavrin::ScreenManager::commitScreenChanges();
}

void finishOutsideTiming(benchmark::State& state)
{
    state.PauseTiming();
    glFinish();
    state.ResumeTiming();
}

} // namespace Bench
