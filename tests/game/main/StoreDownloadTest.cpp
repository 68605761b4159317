// The water demo's download end to end in one process: the offer's button,
// the platform's stand-in store (the sample store the build makes, as a
// folder and as an archive), the bridge's messages, the pack's check and
// install, the hand-over and the restart, after which the pack's level is one
// of the bonus pack's and its files are found. Also a download with no store
// and one of a pack that is refused.
#include "game/main/ContentPack.h"
#include "game/main/StoreBridge.h"
#include "game/main/initgame.h"
#include "game/screens/editor/Screen_WaterDemo.h"

#include "engine/core/FileManager.h"
#include "engine/core/Message.h"
#include "engine/core/MessageCategory.h"
#include "game/app/GameSettings.h"
#include "game/app/ScreenTypes.h"
#include "game/objects/InteractiveObject.h"
#include "game/world/World.h"
#include "support/GameMessageLog.h"
#include "support/HeadlessPlatformScope.h"
#include "support/LogCapture.h"
#include "support/SettingsScreenFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Tavrin::ScreenManager;
using Varno::Screen_WaterDemo;

char const* const kLevel = "/Packs/Water-Demo-Content/water_demo";

class StoreDownloadTest : public TestSupport::SettingsScreenFixture {
protected:
    void SetUp() override
    {
        SettingsScreenFixture::SetUp();
        Varno::downloading = false;
        mUserStore = mDir.file("user");
        mSave = mDatabase;
        Varno::ContentPack::addSearchPrefix(mUserStore);
    }
    void TearDown() override
    {
        mBridge.reset();
        mPlatform.reset();
        Varno::downloading = false;
        SettingsScreenFixture::TearDown();
    }

    // The platform with these arguments, the bridge, and the offer on top.
    Screen_WaterDemo* open(std::vector<std::string> const& arguments)
    {
        mPlatform.reset(new TestSupport::HeadlessPlatformScope(arguments));
        if (!mPlatform->started())
            return nullptr;
        mBridge.reset(new Varno::StoreBridge(mUserStore));
        build(Varno::ST_WATER_DEMO, [] { return new Screen_WaterDemo(); });
        ScreenManager::pushScreen(Varno::ST_WATER_DEMO);
        ScreenManager::commitScreenChanges();
        settle();
        return top<Screen_WaterDemo>();
    }

    // Frames of the platform and the screens until the offer is gone or the
    // download stopped; false when neither came.
    bool runDownload(Screen_WaterDemo* screen)
    {
        press(screen, Screen_WaterDemo::WW_DOWNLOAD);
        for (int frame = 0; frame < 100; ++frame) {
            mPlatform->frames(1);
            ScreenManager::update(0.02f);
            if (top<Screen_WaterDemo>() == nullptr || mMessages.count(Varno::StoreBridge::SM_STOPPED) != 0)
                return true;
        }
        return false;
    }

    // The bonus pack's levels in the open save, read through a connection of the test's.
    int bonusLevels() const
    {
        return int(TestSupport::TestDatabase::rows(mSave, "SELECT Name FROM LevelInfo WHERE PackName = 'LP_BONUS'").size());
    }

    std::string mSave;
    std::string mUserStore;
    TestSupport::GameMessageLog mMessages;
    std::unique_ptr<TestSupport::HeadlessPlatformScope> mPlatform;
    std::unique_ptr<Varno::StoreBridge> mBridge;
};

TEST_F(StoreDownloadTest, TheDownloadInstallsThePackAndTheRestartedGameReachesItsLevel)
{
    int run = 0;
    for (char const* store : {VARNO_STORE_DIR, VARNO_STORE_ZIP}) {
        SCOPED_TRACE(store);
        fs::remove_all(mUserStore);
        Tavrin::DatabaseManager::closeDatabase();
        mSave = mDir.file("save-" + std::to_string(run++) + ".db");
        copySeed(mSave);
        ASSERT_TRUE(Tavrin::DatabaseManager::openDatabase(mSave));
        mMessages.ids.clear();
        mMessages.lists.clear();
        ASSERT_EQ(1, bonusLevels());

        Screen_WaterDemo* screen = open({std::string("--store=") + store});
        ASSERT_NE(nullptr, screen);
        ASSERT_TRUE(runDownload(screen));
        // Progress came in steps below 1 before the completion.
        EXPECT_GE(mMessages.count(Varno::StoreBridge::SM_PROGRESS), 2u);
        EXPECT_EQ(0u, mMessages.count(Varno::StoreBridge::SM_STOPPED));
        settle();
        ASSERT_EQ(std::vector<unsigned int>{Varno::ST_GAME_TRANSITION}, stackTypes());

        // The pack is in place and its level in the save before the restart.
        EXPECT_TRUE(fs::exists(Varno::ContentPack::installedFolder(mUserStore, "Water-Demo-Content") + "/water_demo.png"));
        EXPECT_EQ(2, bonusLevels());

        // The hand-over page's report restarts the game at the main menu.
        Tavrin::Message unloaded(Tavrin::MessageCategory(16), GMI_CHARACTERS_UNLOADED);
        EXPECT_TRUE(messageRx_game(unloaded));
        settle();
        EXPECT_EQ(unsigned(Varno::ST_MAIN_MENU), ScreenManager::peekTop()->getName());

        std::string packName = "(none)";
        std::string levelName = "(none)";
        std::string share;
        int packIndex = -1, levelIndex = -1, storyline = -1;
        bool bonus = false, secret = false, unlocked = false;
        Varno::GameSettings::packAndLevelInfoFromLevelFilename(kLevel, packName, packIndex, share, levelName,
                                                               levelIndex, storyline, bonus, secret, unlocked);
        EXPECT_EQ("LP_BONUS", packName);
        EXPECT_EQ("LEVEL_WATER_DEMO", levelName);
        EXPECT_TRUE(unlocked);
        for (char const* extension : {".png", ".xml"}) {
            static int found;
            found = 0;
            Tavrin::FileManager::getInstancePtr()->fileExists(
                std::string(kLevel) + extension, Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::Callback([](void* record) {
                    found += static_cast<Tavrin::FileManager::FileExistsCallbackParameters*>(record)->exists ? 1 : 0;
                })),
                Tavrin::PropertyList(), Tavrin::FileManager::PLATFORM_PLAIN_ONLY);
            EXPECT_EQ(1, found) << extension;
        }
        // And the level plays: a World builds its terrain and objects from the pack.
        static int loaded;
        loaded = 0;
        {
            Varno::World world(0.8f, 90);
            world.loadLevel(std::string(kLevel) + ".png",
                            Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::Callback([](void*) { ++loaded; })));
            EXPECT_TRUE(world.hasLevel());
            EXPECT_EQ(1, loaded);
            std::vector<std::string> names;
            for (Varno::InteractiveObject* object : world.getObjects())
                names.push_back(object->getName());
            EXPECT_NE(names.end(), std::find(names.begin(), names.end(), "goal"));
            EXPECT_NE(names.end(), std::find(names.begin(), names.end(), "intake"));
        }
        ScreenManager::deleteAllScreens();
        ScreenManager::update(0.0f);
        mBridge.reset();
        mPlatform.reset();
    }
}

TEST_F(StoreDownloadTest, WithoutAStoreTheDownloadStopsAndTheOfferComesBack)
{
    TestSupport::LogCapture log;
    Screen_WaterDemo* screen = open({});
    ASSERT_NE(nullptr, screen);
    ASSERT_TRUE(runDownload(screen));
    EXPECT_EQ(1u, mMessages.count(Varno::StoreBridge::SM_STOPPED));
    EXPECT_TRUE(log.contains("no store is named"));
    EXPECT_EQ(screen, top<Screen_WaterDemo>());
    EXPECT_FALSE(screen->downloadStarted());
    EXPECT_TRUE(screen->getWidgetManager()->getWidget(Screen_WaterDemo::WW_DOWNLOAD)->isVisible());
    EXPECT_FALSE(fs::exists(mUserStore + "/Packs"));
    EXPECT_EQ(1, bonusLevels());
}

TEST_F(StoreDownloadTest, ARefusedPackStopsTheDownloadAndTheGameKeepsItsContent)
{
    // The sample pack with a description that reaches into the shipped content.
    fs::copy(VARNO_STORE_DIR, mDir.file("store"), fs::copy_options::recursive);
    mDir.write("store/Water-Demo-Content/ArchiveDescription.xml",
               "<?xml version=\"1.0\"?><ArchiveDescription><Files><SQLScripts>"
               "<Script path=\"/Varno/Data/reset.sql\"/></SQLScripts></Files></ArchiveDescription>");
    TestSupport::LogCapture log;
    Screen_WaterDemo* screen = open({"--store=" + mDir.file("store")});
    ASSERT_NE(nullptr, screen);
    ASSERT_TRUE(runDownload(screen));
    EXPECT_EQ(1u, mMessages.count(Varno::StoreBridge::SM_STOPPED));
    EXPECT_TRUE(log.contains("ContentPack: the pack Water-Demo-Content is refused"));
    EXPECT_EQ(screen, top<Screen_WaterDemo>());
    EXPECT_FALSE(fs::exists(Varno::ContentPack::installedFolder(mUserStore, "Water-Demo-Content")));
    EXPECT_FALSE(fs::exists(Varno::ContentPack::downloadFolder(mUserStore, "Water-Demo-Content")));
    EXPECT_EQ(1, bonusLevels());
}

} // namespace
