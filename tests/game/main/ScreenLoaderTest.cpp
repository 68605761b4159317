// The screen loaders' tables: which class each screen type builds and which
// type that screen records, the types that build nothing, and the loader at
// work inside the screen manager.
#include "game/main/DemoScreenLoader.h"
#include "game/main/ScreenLoader.h"
#include "game/screens/frontend/Screen_MainMenu.h"
#include "game/screens/frontend/Screen_MenuBackground.h"

#include "engine/core/MemberCallback.h"
#include "engine/core/ScreenCoord.h"
#include "engine/screens/ScreenManager.h"
#include "support/ProbeScreen.h"
#include "game/screens/ingame/Screen_Game.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using Tavrin::ScreenManager;
using TestSupport::ProbeScreen;

// The type asked for and the type the screen records are kept apart because they can differ: 533
// records 529, and 534 to 536 all record 504.
struct Row {
    unsigned int type;
    char const* className; // empty: nothing is built
    unsigned int recorded;
};

// Every number from 499 to 537, for the game's table.
std::vector<Row> const kTable = {
    {499, "", 0},
    {500, "Screen_Achievements", 500},
    {501, "Screen_AchievementsTest", 501},
    {502, "Screen_AnimationTest", 502},
    {503, "Screen_Collectibles", 503},
    {504, "Screen_Credits", 504},
    {505, "Screen_DebugMenu", 505},
    {506, "Screen_Dialogue", 506},
    {507, "Screen_ComicStrip", 507},
    {508, "Screen_Editor", 508},
    {509, "Screen_EditorLevelSelect", 509},
    {510, "Screen_EditorObjectEditor", 510},
    {511, "Screen_EditorObjectSelect", 511},
    {512, "Screen_FullScreenAlert", 512},
    {513, "Screen_Game", 513},
    {514, "Screen_GraphicsContextRestore", 514},
    {515, "Screen_Hub", 515},
    {516, "", 0},
    {517, "Screen_LevelSelect", 517},
    {518, "Screen_MainMenu", 518},
    {519, "Screen_MenuBackground", 519},
    {520, "Screen_MenuOverlay", 520},
    {521, "Screen_PerformanceTest", 521},
    {522, "Screen_Popup", 522},
    {523, "Screen_PuppetShow", 523},
    {524, "Screen_ScrollGroup", 524},
    {525, "Screen_Settings", 525},
    {526, "Screen_SettingsBackground", 526},
    {527, "Screen_SettingsProfile", 527},
    {528, "Screen_SettingsReset", 528},
    {529, "", 0},
    {530, "", 0},
    {531, "Screen_WorldSelect", 531},
    {532, "Screen_WaterDemo", 532},
    {533, "Screen_GameTransition", 529},
    {534, "Screen_TermsOfService", 504},
    {535, "Screen_Privacy", 504},
    {536, "Screen_Tutorial", 504},
    {537, "", 0},
};

// Each of these types also has a class in kTable, so the demo loader is checked against the same
// rows with all other types expected to build nothing.
std::set<unsigned int> const kDemoTypes = {502, 512, 513, 517, 518, 519, 520, 522, 523, 525, 526, 533};

// Runs every row of kTable through the loader. Both loaders are used only through screenFromName,
// so a template serves them without a common base. A null set means that the whole table applies;
// otherwise a type must also be in the set to count as built.
template <class Loader>
void expectTable(Loader& loader, std::set<unsigned int> const* only)
{
    // A screen the record held before the call, which the loader must not keep.
    ProbeScreen earlier(1, "earlier", Tavrin::Color(0, 0, 0));
    for (Row const& row : kTable) {
        SCOPED_TRACE(row.type);
        bool const builds = row.className[0] != '\0' && (only == nullptr || only->count(row.type) != 0);
        // The record carries the type in and the screen out. It starts with a screen already in
        // it, so a loader that merely leaves the field alone for an unknown type such as 499 fails
        // the null check.
        ScreenManager::ScreenLoaderCallbackParameters record = {row.type, &earlier};
        loader.screenFromName(&record);
        // The caller owns what the loader builds; holding it here frees each screen at the end of
        // its turn, also when an ASSERT leaves the function early.
        std::unique_ptr<Tavrin::GameScreen> made(record.screen);
        if (!builds) {
            EXPECT_EQ(nullptr, record.screen);
            continue;
        }
        // The text typeid gives is implementation-defined and may carry more than the class name,
        // so the check below searches for the name instead of comparing the whole.
        Tavrin::GameScreen* screen = made.get();
        ASSERT_NE(nullptr, screen);
        // A stand-in names its class; a built screen is of that class.
        if (auto* standIn = dynamic_cast<ProbeScreen*>(screen))
            EXPECT_EQ(row.className, standIn->className());
        else
            EXPECT_NE(std::string::npos, std::string(typeid(*screen).name()).find(row.className));
        EXPECT_EQ(row.recorded, screen->getName());
        ASSERT_NE(nullptr, screen->getWidgetManager());
    }
}

class ScreenLoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The screen size is a static shared with other tests, so it is saved here and set to a
        // fixed size before any screen is built.
        mSavedSize = Tavrin::ScreenCoord::sScreenSize;
        Tavrin::ScreenCoord::sScreenSize = Tavrin::Vector2(1280, 720);
    }
    void TearDown() override { Tavrin::ScreenCoord::sScreenSize = mSavedSize; }

    Tavrin::Vector2 mSavedSize;
};

TEST_F(ScreenLoaderTest, BuildsTheClassOfEachTypeThatRecordsItsType)
{
    Varno::ScreenLoader loader;
    expectTable(loader, nullptr);
}

TEST_F(ScreenLoaderTest, DemoLoaderBuildsOnlyItsReducedTable)
{
    Varno::DemoScreenLoader loader;
    expectTable(loader, &kDemoTypes);
}

TEST_F(ScreenLoaderTest, InTheScreenManager_UnbuiltTypesAreDroppedAndTwoPushesMakeTwoScreens)
{
    Varno::ScreenLoader loader;
    // The callback calls into the local loader, so it must be removed before the test ends. The
    // pointer is kept for that, since removeScreenLoader is given the same callback.
    Tavrin::SharedPtr<Tavrin::Callback> callback(
        new Tavrin::MemberCallback<Varno::ScreenLoader>(&loader, &Varno::ScreenLoader::screenFromName));
    ScreenManager::addScreenLoader(50, callback);
    // 516 and 530 are gaps inside the table, 499 and 537 lie just beyond its ends, and 506 comes
    // twice. Six pushes should therefore leave two screens.
    for (unsigned int type : {516u, 530u, 499u, 537u, 506u, 506u})
        ScreenManager::pushScreen(type);
    // Pushes are requests, so the stack is examined only after the commit and an update.
    ScreenManager::commitScreenChanges();
    ScreenManager::update(0.0f);

    ASSERT_NE(nullptr, ScreenManager::getScreenAt(1));
    // Index 2 being empty shows that the four unbuilt types left no null entries behind.
    EXPECT_EQ(nullptr, ScreenManager::getScreenAt(2));
    EXPECT_EQ(506u, ScreenManager::getScreenAt(0)->getName());
    EXPECT_EQ(506u, ScreenManager::getScreenAt(1)->getName());
    // Equal type numbers must not make the loader or the manager share one object between two
    // pushes.
    EXPECT_NE(ScreenManager::getScreenAt(0), ScreenManager::getScreenAt(1));

    // The manager's stack is static, so it is emptied through the same commit and update before
    // the loader goes away, and the next test starts without screens.
    ScreenManager::popAllScreens();
    ScreenManager::commitScreenChanges();
    ScreenManager::update(0.0f);
    ScreenManager::removeScreenLoader(callback);
    EXPECT_EQ(nullptr, ScreenManager::peekTop());
}

} // namespace
