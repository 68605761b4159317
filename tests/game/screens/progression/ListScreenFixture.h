// What the list screens' tests share: the built content behind a folder of the
// test's own, a save database made from the seed with the test's own rows, the
// game's texts and achievements, a caller screen with the pressed button, and
// a screen manager that builds the host and the two lists and records every
// other screen pushed with its parameters.
#pragma once

#include "engine/core/AchievementManager.h"
#include "engine/core/CurveManager.h"
#include "engine/core/DatabaseManager.h"
#include "engine/core/ScreenCoord.h"
#include "engine/core/TextManager.h"
#include "engine/screens/GameScreen.h"
#include "engine/screens/ScreenManager.h"
#include "engine/widgets/Widget_PushButton.h"
#include "game/app/GameSettings.h"
#include "game/app/ScreenSettings.h"
#include "game/app/ScreenTypes.h"
#include "game/app/ZephScreen.h"
#include "game/screens/progression/Screen_Achievements.h"
#include "game/screens/progression/Screen_Collectibles.h"
#include "game/screens/progression/Screen_ScrollGroup.h"
#include "support/GLTest.h"
#include "support/SeededContent.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"

#include <memory>
#include <string>
#include <vector>

namespace ListTests {

using Tavrin::ScreenManager;
using Varno::Screen_Achievements;
using Varno::Screen_Collectibles;
using Varno::Screen_ScrollGroup;

struct Pushed {
    unsigned int type;
    Tavrin::PropertyList parameters;
};

inline std::vector<Pushed>& pushes()
{
    static std::vector<Pushed> list;
    return list;
}

class RecordingScreen : public Tavrin::GameScreen {
public:
    explicit RecordingScreen(unsigned int type) : GameScreen(type) {}
    void enter() override {}
    void exit() override {}
    void update(float, bool) override {}
    void draw(int) override {}
    void loadPropertyList(Tavrin::PropertyList const& parameters) override
    {
        pushes().push_back({mName, parameters});
    }
};

// The screen whose button opens the host: a world select with its two buttons.
class CallerScreen : public Varno::ZephScreen {
public:
    static Tavrin::Vector2 buttonPosition() { return Tavrin::Vector2(920.0f, 60.0f); }
    CallerScreen() : ZephScreen(Varno::ST_WORLD_SELECT) {}
    void enter() override
    {
        for (int id : {210, 211}) {
            auto* button = new Tavrin::Widget_PushButton(id, buttonPosition(), Tavrin::Vector2(260.0f, 60.0f));
            button->setText("LIST");
            widgetManager().addWidget(button, 0);
        }
    }
    void exit() override {}
    void update(float, bool) override {}
    void draw(int) override {}
};

inline void makeScreen(void* data)
{
    auto* record = static_cast<ScreenManager::ScreenLoaderCallbackParameters*>(data);
    switch (record->name) {
    case Varno::ST_SCROLL_GROUP:
        record->screen = new Screen_ScrollGroup(Varno::ST_SCROLL_GROUP);
        break;
    case Varno::ST_COLLECTIBLES:
        record->screen = new Screen_Collectibles();
        break;
    case Varno::ST_ACHIEVEMENTS:
        record->screen = new Screen_Achievements();
        break;
    case Varno::ST_WORLD_SELECT:
        record->screen = new CallerScreen();
        break;
    default:
        record->screen = new RecordingScreen(record->name);
        break;
    }
}

class ListScreenFixture : public TestSupport::GLTest {
protected:
    // Frame step: T runs 0.5, 0.4375, ... so every threshold falls on a frame.
    static constexpr float STEP = 0.0625f;

    void SetUp() override
    {
        TestSupport::GLTest::SetUp();
        if (HasFatalFailure())
            return;
        mSavedScreen = Tavrin::ScreenCoord::sScreenSize;
        Tavrin::ScreenCoord::sScreenSize = Tavrin::Vector2(1280.0f, 720.0f);
        TestSupport::searchInFrontOf(mFront.path(), VARNO_CONTENT_BUILD_DIR);
        Tavrin::CurveManager::destroyInstance();
        Tavrin::DatabaseManager::closeDatabase();
        mDbPath = mDir.file("save.db");
        ASSERT_TRUE(TestSupport::openSeededSave(mDbPath, VARNO_SEED_SQL));
        Tavrin::TextManager::clearAll();
        Tavrin::TextManager::loadScriptFromTSV("/Varno/Script/Zeph.txt", {Tavrin::LANGUAGE_ENGLISH_NTSC});
        Varno::GameSettings::reloadGameFonts();
        Varno::GameSettings::game2collectible = false;
        reloadAchievements();
        pushes().clear();
        ScreenManager::deleteAllScreens();
        mLoader = Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::Callback(&makeScreen));
        ScreenManager::addScreenLoader(40, mLoader);
        mPrepared = true;
    }

    void TearDown() override
    {
        if (!mPrepared)
            return;
        ScreenManager::deleteAllScreens();
        ScreenManager::removeScreenLoader(mLoader);
        ScreenManager::update(0.0f);
        TestSupport::dropSeededContent();
        Tavrin::CurveManager::destroyInstance();
        Tavrin::ScreenCoord::sScreenSize = mSavedScreen;
        Varno::GameSettings::game2collectible = false;
        pushes().clear();
    }

    void reloadAchievements()
    {
        Tavrin::AchievementManager* achievements = Tavrin::AchievementManager::getInstancePtr();
        achievements->mImagePathPrefix = "Varno/Textures/Achievements/";
        achievements->loadAchievements("Achievements");
    }

    void sql(std::vector<std::string> const& statements)
    {
        ASSERT_TRUE(TestSupport::TestDatabase::make(mDbPath, statements));
    }

    std::string cell(std::string const& select)
    {
        std::vector<std::string> const rows = TestSupport::TestDatabase::rows(mDbPath, select);
        return rows.empty() ? std::string("none") : rows[0];
    }

    // The caller, then the host over it as its button opens it.
    void openFromCaller(int button)
    {
        ScreenManager::pushScreen(Varno::ST_WORLD_SELECT);
        ScreenManager::commitScreenChanges();
        ScreenManager::update(0.0f);
        if (button == 210)
            Varno::ScreenSettings::goCollectibles(button);
        else
            Varno::ScreenSettings::goAchievements(button);
        ScreenManager::update(0.0f);
    }

    // A list screen alone, its opening run to the end.
    template <typename T>
    T* openList(unsigned int type, Tavrin::PropertyList const& parameters = Tavrin::PropertyList())
    {
        ScreenManager::pushScreen(type, parameters);
        ScreenManager::commitScreenChanges();
        ScreenManager::update(0.0f);
        T* screen = dynamic_cast<T*>(ScreenManager::getScreenWithName(type));
        if (screen != nullptr)
            run(0.25f);
        return screen;
    }

    static void run(float seconds, float step = STEP)
    {
        for (float t = 0.0f; t < seconds - 1e-4f; t += step)
            ScreenManager::update(step);
    }

    template <typename T>
    static void press(T* screen, int id)
    {
        screen->handleEvent(id, Tavrin::Widget::WidgetActionRet(), screen->widget(id));
        ScreenManager::update(0.0f);
    }

    static std::vector<Pushed> pushedOf(unsigned int type)
    {
        std::vector<Pushed> found;
        for (Pushed const& pushed : pushes())
            if (pushed.type == type)
                found.push_back(pushed);
        return found;
    }

    static std::string text(Tavrin::PropertyList const& list, std::string const& key)
    {
        Tavrin::Property const* value = list.getValueForKey(key);
        return value != nullptr ? value->asString() : std::string("(absent)");
    }

    static std::vector<unsigned int> stackTypes()
    {
        std::vector<unsigned int> types;
        for (Tavrin::GameScreen* screen : ScreenManager::mScreenStack)
            types.push_back(screen->getName());
        return types;
    }

    TestSupport::TempDir mDir;
    TestSupport::TempDir mFront;
    std::string mDbPath;
    Tavrin::SharedPtr<Tavrin::Callback> mLoader;
    Tavrin::Vector2 mSavedScreen;
    bool mPrepared = false;
};

} // namespace ListTests
