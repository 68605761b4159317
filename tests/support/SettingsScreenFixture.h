// Base fixture for the settings screens' tests: the built content in front of
// the file search, a fresh copy of the seed save open, the texts of three
// languages, the fonts and the sounds, a 1280 x 720 screen, and a screen
// loader that builds the real screens a test names and stand-ins otherwise.
// Header only: it needs the test's content and seed paths and the screens.
#pragma once

#include "engine/core/Callback.h"
#include "engine/core/DatabaseManager.h"
#include "engine/core/ScreenCoord.h"
#include "engine/core/SharedPtr.h"
#include "engine/core/TextManager.h"
#include "engine/core/Vector2.h"
#include "engine/screens/GameScreen.h"
#include "engine/screens/ScreenManager.h"
#include "engine/sound/SoundManager.h"
#include "engine/widgets/WidgetManager.h"
#include "game/app/GameSettings.h"
#include "support/ProbeScreen.h"
#include "support/ChannelTableScope.h"
#include "support/FileSearchScope.h"
#include "support/GLTest.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"

#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace TestSupport {

class SettingsScreenFixture : public GLTest {
public:
    using Factory = std::function<Tavrin::GameScreen*()>;

    // A fresh copy of the seed save at the path.
    static void copySeed(std::string const& path)
    {
        std::ifstream seed(VARNO_SEED_DATABASE, std::ios::binary);
        std::ofstream copy(path, std::ios::binary);
        copy << seed.rdbuf();
    }

protected:
    void SetUp() override
    {
        GLTest::SetUp();
        if (HasFatalFailure())
            return;
        mSavedSize = Tavrin::ScreenCoord::sScreenSize;
        Tavrin::ScreenCoord::sScreenSize = Tavrin::Vector2(1280, 720);
        mDatabase = mDir.file("save.db");
        copySeed(mDatabase);
        ASSERT_TRUE(Tavrin::DatabaseManager::openDatabase(mDatabase));
        factories() = &mFactories;
        mLoader = Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::Callback(&_load));
        Tavrin::ScreenManager::addScreenLoader(50, mLoader);
        Tavrin::TextManager::setCurrentLanguage(Tavrin::LANGUAGE_ENGLISH_NTSC);
        Tavrin::TextManager::clearAll();
        Tavrin::TextManager::loadScriptFromTSV(
            "/Varno/Script/Zeph.txt",
            {Tavrin::LANGUAGE_ENGLISH_NTSC, Tavrin::LANGUAGE_FRENCH_NTSC, Tavrin::LANGUAGE_RUSSIAN});
        Varno::GameSettings::reloadGameFonts();
        mChannels.reset(new ChannelTableScope);
        Tavrin::SoundManager::getInstancePtr()->init("/Varno/Audio/sounds.xml", 16000);
    }

    void TearDown() override
    {
        Tavrin::ScreenManager::deleteAllScreens();
        Tavrin::ScreenManager::removeScreenLoader(mLoader);
        Tavrin::ScreenManager::update(0.0f);
        factories() = nullptr;
        mChannels.reset();
        Tavrin::DatabaseManager::closeDatabase();
        Tavrin::ScreenCoord::sScreenSize = mSavedSize;
    }

    // The loader builds this screen for the type from now on.
    void build(unsigned int type, Factory factory) { mFactories[type] = factory; }

    // Updates until no change is queued and no transition runs, then one more.
    static void settle()
    {
        for (int i = 0; i < 200 && (Tavrin::ScreenManager::isTransitioning() || !Tavrin::ScreenManager::mPrepList.empty());
             ++i)
            Tavrin::ScreenManager::update(0.05f);
        Tavrin::ScreenManager::update(0.05f);
    }

    // The top screen as its class, null when it is another.
    template <class Screen>
    static Screen* top()
    {
        return dynamic_cast<Screen*>(Tavrin::ScreenManager::peekTop());
    }

    static std::vector<unsigned int> stackTypes()
    {
        std::vector<unsigned int> types;
        for (int i = 0; Tavrin::ScreenManager::getScreenAt(i) != nullptr; ++i)
            types.push_back(Tavrin::ScreenManager::getScreenAt(i)->getName());
        return types;
    }

    static Tavrin::Widget* widget(Tavrin::GameScreen* screen, int widgetId)
    {
        return screen != nullptr && screen->getWidgetManager() != nullptr
                   ? screen->getWidgetManager()->getWidget(widgetId)
                   : nullptr;
    }

    // A finger down and up on the widget's centre, as the player presses it.
    static void press(Tavrin::GameScreen* screen, int widgetId)
    {
        Tavrin::Widget* pressed = widget(screen, widgetId);
        ASSERT_NE(nullptr, pressed) << widgetId;
        Tavrin::Vector2 const at = pressed->getWorldPosition() / Tavrin::ScreenCoord::sScreenSize;
        Tavrin::ScreenManager::touchDown(0, at);
        Tavrin::ScreenManager::update(0.01f);
        Tavrin::ScreenManager::touchUp(0, at);
        Tavrin::ScreenManager::update(0.01f);
    }

    // Value of a Settings row in the open save, "(none)" without the row.
    std::string settingsRow(std::string const& name) const
    {
        std::vector<std::string> const values =
            TestDatabase::rows(mDatabase, "SELECT Value FROM Settings WHERE Name = '" + name + "'");
        return values.empty() ? std::string("(none)") : values[0];
    }

    TempDir mDir;
    FileSearchScope mFiles{VARNO_CONTENT_BUILD_DIR};
    std::string mDatabase;

private:
    static std::map<unsigned int, Factory>*& factories()
    {
        static std::map<unsigned int, Factory>* current = nullptr;
        return current;
    }

    static void _load(void* data)
    {
        auto* record = static_cast<Tavrin::ScreenManager::ScreenLoaderCallbackParameters*>(data);
        std::map<unsigned int, Factory>* known = factories();
        auto const found = known != nullptr ? known->find(record->name) : std::map<unsigned int, Factory>::iterator();
        if (known != nullptr && found != known->end())
            record->screen = found->second();
        else
            record->screen = new TestSupport::ProbeScreen(record->name, "probe", Tavrin::Color(0, 0, 0));
    }

    std::map<unsigned int, Factory> mFactories;
    std::unique_ptr<ChannelTableScope> mChannels;
    Tavrin::SharedPtr<Tavrin::Callback> mLoader;
    Tavrin::Vector2 mSavedSize;
};

} // namespace TestSupport
