// Shared ground of the in-game screen tests: the built content behind a temp
// content folder, a save database made from the seed, the screen manager with
// the in-game screen, the results pop-up and the pause menu, and small level
// images and objects written by the tests.
#pragma once

#include "engine/core/DatabaseManager.h"
#include "engine/core/FH_StandardFileSystem.h"
#include "engine/core/FileManager.h"
#include "engine/core/ScreenCoord.h"
#include "engine/graphics/TextureManager.h"
#include "engine/screens/GameScreen.h"
#include "engine/screens/ScreenManager.h"
#include "engine/screens/Transition.h"
#include "game/app/GameConstants.h"
#include "game/app/GameSettings.h"
#include "game/app/ScreenTypes.h"
#include "game/app/VoiceController.h"
#include "game/objects/InteractiveObject.h"
#include "game/screens/ingame/Screen_Game.h"
#include "game/screens/ingame/Screen_MenuOverlay.h"
#include "game/screens/ingame/Screen_Popup.h"
#include "game/world/BuiltInObjectTypes.h"
#include "game/world/World.h"
#include "platform/PngWriter.h"
#include "support/BlankScreen.h"
#include "support/FileText.h"
#include "support/GLTest.h"
#include "support/LevelImage.h"
#include "support/ScreenClearing.h"
#include "support/SeededContent.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"

#include <memory>
#include <string>
#include <vector>

namespace GameScreenTests {

using Tavrin::ScreenManager;
using Tavrin::Vector2;
using Varno::GameSettings;
using Varno::Screen_Game;

// A level object the test switches: a goal portal that is on when lit, or a
// star seed.
class SwitchedObject : public Varno::InteractiveObject {
public:
    SwitchedObject(int32_t type, Vector2 const& position)
        : InteractiveObject(position, 0.0f, Vector2(1.0f, 1.0f), true, false)
    {
        setObjectType(type);
        setLocalShapes({{Vector2(-1, -1), Vector2(-1, 1), Vector2(1, 1), Vector2(1, -1)}});
        setOn(false);
    }
    std::vector<int> getAcceptableFluids() override { return {GC::FLUID_TYPE_WATER}; }
};


inline void makeScreen(void* data)
{
    auto* record = static_cast<ScreenManager::ScreenLoaderCallbackParameters*>(data);
    if (record->name == Varno::ST_GAME)
        record->screen = new Screen_Game();
    else if (record->name == Varno::ST_POPUP)
        record->screen = new Varno::Screen_Popup();
    else if (record->name == Varno::ST_MENU_OVERLAY)
        record->screen = new Varno::Screen_MenuOverlay();
    else
        record->screen = new TestSupport::BlankScreen(record->name);
}

class GameScreenFixture : public TestSupport::GLTest {
protected:
    void SetUp() override
    {
        TestSupport::GLTest::SetUp();
        if (HasFatalFailure())
            return;
        mSavedScreen = Tavrin::ScreenCoord::sScreenSize;
        Tavrin::ScreenCoord::sScreenSize = Vector2(1280.0f, 720.0f);
        TestSupport::searchInFrontOf(content.path(), VARNO_CONTENT_BUILD_DIR);
        dbPath = dir.file("save.db");
        ASSERT_TRUE(TestSupport::openSeededSave(dbPath, VARNO_SEED_SQL));
        GameSettings::reloadGameFonts();
        GameSettings::musicOn = false;
        mLoader = Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::Callback(&makeScreen));
        ScreenManager::addScreenLoader(40, mLoader);
        mPrepared = true;
    }

    void TearDown() override
    {
        if (!mPrepared)
            return;
        TestSupport::clearScreens();
        ScreenManager::removeScreenLoader(mLoader);
        Varno::clearObjectTypes();
        TestSupport::dropSeededContent();
        Tavrin::ScreenCoord::sScreenSize = mSavedScreen;
        GameSettings::currentLevelName = "";
        GameSettings::currentLevelIndex = -1;
        GameSettings::currentLevelPackName = "";
        GameSettings::currentLevelPackIndex = -1;
        GameSettings::currentLevelIsBonus = false;
        GameSettings::currentLevelIsSecret = false;
    }

    // Runs frames until the queued changes and their transitions are done.
    void settle()
    {
        for (int i = 0; i < 200 && (ScreenManager::isTransitioning() || !ScreenManager::mPrepList.empty()); ++i)
            ScreenManager::update(0.05f);
    }

    // The level as the game starts it, through the navigation; the in-game screen it pushed.
    Screen_Game* play(std::string const& filename)
    {
        GameSettings::goPlayLevel(filename, true, -1);
        settle();
        return dynamic_cast<Screen_Game*>(ScreenManager::getScreenWithName(Varno::ST_GAME));
    }

    // A screen made and entered as the screen manager does, for a level of the
    // given pack position and name.
    std::unique_ptr<Screen_Game> open(std::string const& level, int levelIndex = 1, Tavrin::PropertyList parameters = {},
                                      std::string const& levelName = "TEST_LEVEL")
    {
        GameSettings::currentLevelPackName = "LP_TEST";
        GameSettings::currentLevelPackIndex = 0;
        GameSettings::currentLevelIndex = levelIndex;
        GameSettings::currentLevelName = levelName;
        parameters.setValueForKey("Level", Tavrin::Property(level));
        if (parameters.getValueForKey("CameraSize") == nullptr)
            parameters.setValueForKey("CameraSize", Tavrin::Property(Vector2(64.0f, 96.0f)));
        std::unique_ptr<Screen_Game> screen(new Screen_Game());
        screen->loadPropertyList(parameters);
        screen->enter();
        return screen;
    }

    // One character per cell: . d r i (air, dirt, rock, ice); w water.
    void writeLevel(std::string const& name, std::vector<std::string> const& rows, std::string const& xml = "")
    {
        TestSupport::writeLevelImage(content, name, rows);
        content.write(name + ".xml", xml.empty() ? std::string("<Objects/>") : xml);
    }

    // A w by h level of air inside a rock floor row.
    void writeOpenLevel(std::string const& name, int w, int h, std::string const& xml = "")
    {
        std::vector<std::string> rows(size_t(h), std::string(size_t(w), '.'));
        rows.back() = std::string(size_t(w), 'r');
        writeLevel(name, rows, xml);
    }

    // A basin of water under open air, 90 by 30 cells, with the given objects.
    void writeBasinLevel(std::string const& name, std::string const& objectsXml)
    {
        std::vector<std::string> rows(30, std::string(90, '.'));
        for (int y = 20; y < 29; ++y)
            rows[size_t(y)] = std::string(30, 'r') + std::string(30, 'w') + std::string(30, 'r');
        rows[29] = std::string(90, 'r');
        writeLevel(name, rows, "<Objects>" + objectsXml + "</Objects>");
    }

    // Lights every goal portal, which the rules take for a win.
    static void light(Screen_Game& screen)
    {
        for (Varno::InteractiveObject* object : screen.getWorld()->getObjects())
            if (object->getObjectType() == Varno::InteractiveObject::OT_PORTAL)
                object->setOn(true);
    }

    // Objects of "Type" portal become goal portals the test can light.
    static void registerPortals()
    {
        Varno::registerObjectType("portal", [](Varno::World&, Vector2 const& position, float, Vector2 const&) {
            return static_cast<Varno::InteractiveObject*>(new SwitchedObject(Varno::InteractiveObject::OT_PORTAL, position));
        });
    }

    static std::string portalXml(int column, int row)
    {
        return "<Object name=\"goal\"><GridLocation value=\"" + std::to_string(column) + "," + std::to_string(row) +
               "\"/><Properties><Property name=\"Type\" value=\"portal\"/></Properties></Object>";
    }

    // Frames as the game runs them: the screen, then the voice lines' timers,
    // which the notification overlay advances once per frame.
    static void frames(Screen_Game& screen, int count, float dt)
    {
        for (int i = 0; i < count; ++i) {
            screen.update(dt, true);
            Varno::VoiceController::getInstancePtr()->update(dt);
        }
    }

    std::vector<std::string> rows(std::string const& select) { return TestSupport::TestDatabase::rows(dbPath, select); }

    TestSupport::TempDir content;
    TestSupport::TempDir dir;
    std::string dbPath;
    Vector2 mSavedScreen;
    Tavrin::SharedPtr<Tavrin::Callback> mLoader;
    bool mPrepared = false;
};

} // namespace GameScreenTests
