// What the list screens' tests share, beyond a screen test's ground: the
// game's achievements, a caller screen with the pressed button, and a screen
// manager that builds the host and the two lists.
#pragma once

#include "engine/core/AchievementManager.h"
#include "engine/core/DatabaseManager.h"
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
#include "support/ScreenStackFixture.h"

#include <string>
#include <vector>

namespace ListTests {

using Tavrin::ScreenManager;
using Varno::Screen_Achievements;
using Varno::Screen_Collectibles;
using Varno::Screen_ScrollGroup;

using Pushed = TestSupport::ScreenStackFixture::Pushed;

// The screen whose button opens the host: a world select with its two buttons.
class CallerScreen : public Varno::ZephScreen {
public:
    // Static, so a test can ask for the position without holding the caller screen.
    static Tavrin::Vector2 buttonPosition() { return Tavrin::Vector2(920.0f, 60.0f); }
    CallerScreen() : ZephScreen(Varno::ST_WORLD_SELECT) {}
    void enter() override
    {
        // The two ids that openFromCaller takes: 210 opens the collectibles and 211 the
        // achievements. Both buttons stand on the same spot, so they differ by id and not by
        // position.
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

// Builds the list screens, their host and the caller for the screen manager, and gives tests the
// steps to open them, run them and read back what was pushed. Tests that change the Achievements
// table must call reloadAchievements() before opening a list.
class ListScreenFixture : public TestSupport::ScreenStackFixture {
protected:
    // Frame step: T runs 0.5, 0.4375, ... so every threshold falls on a frame.
    static constexpr float STEP = 0.0625f;

    // Other types give null, so a type that a test needs built here must get its own case.
    Tavrin::GameScreen* makeOwnScreen(unsigned int type) override
    {
        switch (type) {
        case Varno::ST_SCROLL_GROUP:
            return new Screen_ScrollGroup(Varno::ST_SCROLL_GROUP);
        case Varno::ST_COLLECTIBLES:
            return new Screen_Collectibles();
        case Varno::ST_ACHIEVEMENTS:
            return new Screen_Achievements();
        case Varno::ST_WORLD_SELECT:
            return new CallerScreen();
        default:
            return nullptr;
        }
    }

    // The flag is static and would otherwise carry over from one test to the next.
    void resetState() override { Varno::GameSettings::game2collectible = false; }

    void addHelpers() override { reloadAchievements(); }

    // Also called again by tests that rewrite the table, since the manager works from what it
    // loaded. The prefix is set first so that it is in place when the loading runs.
    void reloadAchievements()
    {
        Tavrin::AchievementManager* achievements = Tavrin::AchievementManager::getInstancePtr();
        achievements->mImagePathPrefix = "Varno/Textures/Achievements/";
        achievements->loadAchievements("Achievements");
    }

    std::string cell(std::string const& select) const { return firstRow(select); }

    // The caller, then the host over it as its button opens it.
    void openFromCaller(int button)
    {
        // The caller must be on the stack before its button's action runs. Both updates pass zero
        // seconds, so no screen time has gone by when this returns, and the test steps the opening
        // itself. Any id but 210 opens the achievements.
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
        // Null if the screen is missing or of another class, in which case nothing is run; tests
        // assert on the result before using it. The pointer is good only while the screen stays on
        // the stack.
        T* screen = dynamic_cast<T*>(ScreenManager::getScreenWithName(type));
        if (screen != nullptr)
            run(0.25f);
        return screen;
    }

    static void run(float seconds, float step = STEP) { stepScreens(seconds, step); }

    // Returns copies in the order of the pushes, so a result stays valid after pushes() is
    // cleared.
    static std::vector<Pushed> pushedOf(unsigned int type)
    {
        std::vector<Pushed> found;
        for (Pushed const& pushed : pushes())
            if (pushed.type == type)
                found.push_back(pushed);
        return found;
    }

    // The marker tells a key that was not passed from one passed with an empty value.
    static std::string text(Tavrin::PropertyList const& list, std::string const& key)
    {
        Tavrin::Property const* value = list.getValueForKey(key);
        return value != nullptr ? value->asString() : std::string("(absent)");
    }

    // The types in the order in which the screen manager's stack holds them.
    static std::vector<unsigned int> stackTypes()
    {
        std::vector<unsigned int> types;
        for (Tavrin::GameScreen* screen : ScreenManager::mScreenStack)
            types.push_back(screen->getName());
        return types;
    }
};

} // namespace ListTests
