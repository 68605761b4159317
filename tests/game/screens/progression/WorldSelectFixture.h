// What the world-select tests share: the built content behind a folder of the
// test's own, a save database made from the seed with the test's own packs and
// stars, the game's texts, the unlock sound, and a screen manager that builds
// the world select and records every other screen pushed with its parameters.
#pragma once

#include "engine/core/CurveManager.h"
#include "engine/core/DatabaseManager.h"
#include "engine/core/FH_StandardFileSystem.h"
#include "engine/core/FileManager.h"
#include "engine/core/ScreenCoord.h"
#include "engine/core/TextManager.h"
#include "engine/graphics/TextureManager.h"
#include "engine/screens/GameScreen.h"
#include "engine/screens/ScreenManager.h"
#include "game/app/GameSettings.h"
#include "game/app/ScreenTypes.h"
#include "game/screens/progression/Screen_WorldSelect.h"
#include "support/ButtonSounds.h"
#include "support/FileText.h"
#include "support/GLTest.h"
#include "support/SeededContent.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace WorldSelectTests {

using Tavrin::ScreenManager;
using Varno::GameSettings;
using Varno::Screen_WorldSelect;

// Every screen pushed other than the world select: its type and parameters.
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

inline void makeScreen(void* data)
{
    auto* record = static_cast<ScreenManager::ScreenLoaderCallbackParameters*>(data);
    if (record->name == Varno::ST_WORLD_SELECT)
        record->screen = new Screen_WorldSelect();
    else
        record->screen = new RecordingScreen(record->name);
}

// One row of LevelPackInfo as a test writes it.
struct Pack {
    int id;
    std::string name;
    int unlocked;
    int starsRequired;
    int isLevelPack = 1;
    std::string album = "NULL";
    int hidden = 0;
};

class WorldSelectFixture : public TestSupport::GLTest {
protected:
    void SetUp() override
    {
        TestSupport::GLTest::SetUp();
        if (HasFatalFailure())
            return;
        mSavedScreen = Tavrin::ScreenCoord::sScreenSize;
        Tavrin::ScreenCoord::sScreenSize = Tavrin::Vector2(1280.0f, 720.0f);
        TestSupport::searchInFrontOf(mFront.path(), VARNO_CONTENT_BUILD_DIR);
        Tavrin::CurveManager::destroyInstance();
        freshDatabase("save.db");
        Tavrin::TextManager::clearAll();
        Tavrin::TextManager::loadScriptFromTSV("/Varno/Script/Zeph.txt", {Tavrin::LANGUAGE_ENGLISH_NTSC});
        GameSettings::reloadGameFonts();
        GameSettings::currentLevelPackName = "";
        GameSettings::currentLevelPackIndex = -1;
        GameSettings::selectedLevelPackName = "";
        GameSettings::currentLevelPackFacebookName = "";
        mSounds.reset(new TestSupport::ButtonSounds({Screen_WorldSelect::WS_UNLOCK}));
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
        mSounds.reset();
        TestSupport::dropSeededContent();
        Tavrin::CurveManager::destroyInstance();
        Tavrin::ScreenCoord::sScreenSize = mSavedScreen;
        GameSettings::currentLevelPackName = "";
        GameSettings::currentLevelPackIndex = -1;
        GameSettings::selectedLevelPackName = "";
        GameSettings::currentLevelPackFacebookName = "";
        pushes().clear();
    }

    // A new save database from the seed, open from now on.
    void freshDatabase(std::string const& name)
    {
        Tavrin::DatabaseManager::closeDatabase();
        mDbPath = mDir.file(name);
        ASSERT_TRUE(TestSupport::openSeededSave(mDbPath, VARNO_SEED_SQL));
    }

    // The player's stars, spread over the seed's first three levels.
    void setStars(int stars)
    {
        std::vector<std::string> statements = {"UPDATE LevelInfo SET Stars = 0"};
        for (int id = 1; id <= 3; ++id) {
            int const here = std::min(3, std::max(0, stars - 3 * (id - 1)));
            statements.push_back("UPDATE LevelInfo SET Stars = " + std::to_string(here) +
                                 " WHERE ID = " + std::to_string(id));
        }
        ASSERT_TRUE(TestSupport::TestDatabase::make(mDbPath, statements));
        ASSERT_EQ(stars, GameSettings::getStarCount(GameSettings::currentStoryline));
    }

    // Replaces the seed's packs.
    void setPacks(std::vector<Pack> const& packs)
    {
        std::vector<std::string> statements = {"DELETE FROM LevelPackInfo"};
        for (Pack const& pack : packs) {
            std::string const id = std::to_string(pack.id);
            statements.push_back(
                "INSERT INTO LevelPackInfo (ID, PackName, Hidden, Unlocked, StarsRequired, TitleText, SubtitleText, "
                "LockedText, MainTexture, FrameTexture, LockedTexture, IsLevelPack, FB_AlbumName) VALUES (" +
                id + ", '" + pack.name + "', " + std::to_string(pack.hidden) + ", " + std::to_string(pack.unlocked) +
                ", " + std::to_string(pack.starsRequired) + ", 'LP_ONE_TITLE', 'LP_ONE_SUBTITLE', 'LP_ONE_LOCKED', " +
                "'pack_one.png', 'pack_frame.png', 'pack_locked.png', " + std::to_string(pack.isLevelPack) + ", " +
                pack.album + ")");
        }
        ASSERT_TRUE(TestSupport::TestDatabase::make(mDbPath, statements));
    }

    std::string packColumn(int id, std::string const& column)
    {
        std::vector<std::string> const rows = TestSupport::TestDatabase::rows(
            mDbPath, "SELECT " + column + " FROM LevelPackInfo WHERE ID = " + std::to_string(id));
        return rows.empty() ? std::string("none") : rows[0];
    }

    // Pushes the world select and lets it build.
    Screen_WorldSelect* open(Tavrin::PropertyList const& parameters = Tavrin::PropertyList())
    {
        ScreenManager::pushScreen(Varno::ST_WORLD_SELECT, parameters);
        ScreenManager::commitScreenChanges();
        ScreenManager::update(0.0f);
        return dynamic_cast<Screen_WorldSelect*>(ScreenManager::getScreenWithName(Varno::ST_WORLD_SELECT));
    }

    static void run(float seconds, float step = 0.05f)
    {
        for (float t = 0.0f; t < seconds - 1e-4f; t += step)
            ScreenManager::update(step);
    }

    // As the widget manager reports a press; the screens it queues are made.
    static void press(Screen_WorldSelect* screen, int id)
    {
        screen->handleEvent(id, Tavrin::Widget::WidgetActionRet(), screen->widget(id));
        ScreenManager::update(0.0f);
    }

    static int countPushed(unsigned int type)
    {
        int count = 0;
        for (Pushed const& pushed : pushes())
            count += pushed.type == type ? 1 : 0;
        return count;
    }

    static std::vector<unsigned int> pushedTypes()
    {
        std::vector<unsigned int> types;
        for (Pushed const& pushed : pushes())
            types.push_back(pushed.type);
        return types;
    }

    int unlockSounds() const
    {
        int count = 0;
        for (int group : mSounds->played())
            count += group == Screen_WorldSelect::WS_UNLOCK ? 1 : 0;
        return count;
    }

    TestSupport::TempDir mDir;
    // In front of the built content, for the tests' own versions of content files.
    TestSupport::TempDir mFront;
    std::string mDbPath;
    std::unique_ptr<TestSupport::ButtonSounds> mSounds;
    Tavrin::SharedPtr<Tavrin::Callback> mLoader;
    Tavrin::Vector2 mSavedScreen;
    bool mPrepared = false;
};

} // namespace WorldSelectTests
