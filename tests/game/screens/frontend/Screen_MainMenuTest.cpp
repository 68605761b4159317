// The main menu on the content the build assembles: the staged loading of a
// first start and a later visit, Play and the way out, the gnome, faucet and
// leaves, the back key with its quit dialogue, and the messages it answers.
#include "game/screens/frontend/Screen_MainMenu.h"

#include "engine/animation/Animation.h"
#include "engine/animation/AnimationEventCallbackParameters.h"
#include "engine/animation/CharacterManager.h"
#include "engine/animation/SkeletonActor.h"
#include "engine/core/BroadcastManager.h"
#include "engine/core/Callback.h"
#include "engine/core/DatabaseManager.h"
#include "engine/core/Message.h"
#include "engine/core/MessageReceiver.h"
#include "engine/core/ScreenCoord.h"
#include "engine/core/TextManager.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpriteAnimation.h"
#include "engine/particles/ParticleEmitter.h"
#include "engine/screens/ScreenManager.h"
#include "engine/sound/SoundManager.h"
#include "engine/widgets/WidgetManager.h"
#include "engine/graphics/Texture.h"
#include "engine/widgets/Widget_Label.h"
#include "engine/widgets/Widget_ProgressBar.h"
#include "game/app/GameSettings.h"
#include "game/app/ScreenTypes.h"
#include "game/app/s3e_shims.h"
#include "support/ProbeScreen.h"
#include "game/screens/ingame/Notification.h"
#include "game/screens/ingame/NotificationSingleton.h"
#include "support/FileSearchScope.h"
#include "support/GameMessageLog.h"
#include "support/GLTest.h"
#include "support/HeadlessPlatformScope.h"
#include "support/LogCapture.h"
#include "support/StandInLoader.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Tavrin::Message;
using Tavrin::Property;
using Tavrin::PropertyList;
using Tavrin::ScreenManager;
using Tavrin::Vector2;
using Varno::GameSettings;
using Varno::Notification;
using Varno::NotificationSingleton;
using Varno::Screen_MainMenu;

// One step of a 60 Hz game, the unit in which the tests count time: 6 frames are 0.1 s, 30 frames
// 0.5 s and 120 frames 2 s. Where a comment speaks of updates, one call of frames(1) is one of
// them.
float const FRAME = 1.0f / 60.0f;

using MessageLog = TestSupport::GameMessageLog;

// 2026-12-14 was a Monday, the 15th a Tuesday (noon, so every zone agrees).
std::time_t monday()
{
    return std::time_t(1797249600);
}

std::time_t tuesday()
{
    return std::time_t(1797249600 + 86400);
}

// Past the 32-bit clocks: 2039-01-03 was a Monday, after signed 32-bit seconds
// end; 2106-02-08 a Monday, after unsigned 32-bit seconds end.
std::time_t mondayIn2039()
{
    // Noon UTC of that Monday. The largest signed 32-bit value is 2147483647, so 2177668800 does
    // not fit; wrapped to a negative number it would land on a Friday in 1902, and the Monday case
    // of the Play test would fail.
    return std::time_t(2177668800LL);
}

std::time_t tuesdayIn2039()
{
    return std::time_t(2177668800LL + 86400);
}

std::time_t mondayIn2106()
{
    // 106304 seconds past 2^32. Cut to 32 bits it would read as 106304, which is Friday the 2nd of
    // January 1970, so the weekday comes out wrong unless the whole value is carried through.
    return std::time_t(4295073600LL);
}

std::time_t tuesdayIn2106()
{
    return std::time_t(4295073600LL + 86400);
}

// Fixture that gives each test its own copy of the seed database, a fixed 1280 x 720 screen,
// English as the language and a loader for the screens. A test pushes a menu through push() or one
// of its two short forms, then steps it with frames() and looks at its widgets, at the messages it
// sends, or at the screen now on top. Screens, actors, language and clock live in static or shared
// managers, so TearDown puts them back for the next test.
class Screen_MainMenuTest : public TestSupport::GLTest {
protected:
    void SetUp() override
    {
        // The base class goes first, and the old screen size is saved before it is overwritten.
        // Expected pixel positions further down, such as 0.14 * 1280, depend on the size set here.
        TestSupport::GLTest::SetUp();
        mSavedSize = Tavrin::ScreenCoord::sScreenSize;
        Tavrin::ScreenCoord::sScreenSize = Vector2(1280, 720);
        Tavrin::ScreenCoord::sDesignRes = Vector2(320, 480);
        // The tests rewrite rows of Settings and PlayerData, so they work on a copy and the seed
        // stays as built. The copy has to be closed before the database is opened, otherwise its
        // last bytes could still sit in the stream's buffer.
        std::ifstream seed(VARNO_SEED_DATABASE, std::ios::binary);
        std::ofstream copy(mDir.file("save.db"), std::ios::binary);
        copy << seed.rdbuf();
        copy.close();
        ASSERT_TRUE(Tavrin::DatabaseManager::openDatabase(mDir.file("save.db")));
        // The same object is needed again in TearDown to take the loader out, hence the member.
        // The tests on the dialogues find a ProbeScreen where the menu opened one, and read from
        // it the properties the menu passed.
        mLoader = Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::Callback(&TestSupport::loadOrStandIn<Varno::ST_MAIN_MENU, Screen_MainMenu>));
        ScreenManager::addScreenLoader(50, mLoader);
        Tavrin::TextManager::setCurrentLanguage(Tavrin::LANGUAGE_ENGLISH_NTSC);
    }

    void TearDown() override
    {
        // The screens go first, while the database and the actors they may use are still there.
        // The hero belongs to the CharacterManager and outlives the menu, so it is destroyed by
        // its id; left in place, the next test would find it already loaded.
        ScreenManager::deleteAllScreens();
        ScreenManager::removeScreenLoader(mLoader);
        Tavrin::CharacterManager::getInstancePtr()->destroySkeletonActorWithID(Screen_MainMenu::HERO_ACTOR_ID);
        Tavrin::DatabaseManager::closeDatabase();
        Screen_MainMenu::setClock(nullptr);
        Tavrin::TextManager::setCurrentLanguage(Tavrin::LANGUAGE_ENGLISH_NTSC);
        Tavrin::ScreenCoord::sScreenSize = mSavedSize;
    }

    // Pushes a menu, first load or not; the change lands with the next
    // update, which is also the menu's first.
    Screen_MainMenu* push(PropertyList const& list)
    {
        // Everything on the stack is popped first, so a test can call this in a loop and gets a
        // fresh menu each time; pointers to the former menu are no longer good. Because one update
        // has already run on return, a first load that takes 28 updates needs 27 more. The cast
        // yields null when the top screen is not a menu.
        ScreenManager::popAllScreens();
        ScreenManager::pushScreen(Varno::ST_MAIN_MENU, list);
        ScreenManager::commitScreenChanges();
        frames(1);
        return dynamic_cast<Screen_MainMenu*>(ScreenManager::peekTop());
    }

    Screen_MainMenu* pushFirstLoad()
    {
        PropertyList list;
        // This key alone selects the staged loading. On return the menu has done one step of it,
        // so most of its widgets are still hidden and it is not loaded yet.
        list.setValueForKey("FirstLoad", Property(1));
        return push(list);
    }

    // A menu that is live: pushed without "FirstLoad", messages sent.
    Screen_MainMenu* pushLive() { return push(PropertyList()); }

    static void frames(int count, float dt = FRAME)
    {
        // The static manager is updated rather than one menu, so pending pushes and pops take
        // effect here too and whatever is on top gets its turn.
        for (int i = 0; i < count; ++i)
            ScreenManager::update(dt);
    }

    static void send(int id, PropertyList const& list = PropertyList())
    {
        // Broadcasts to the registered receivers, so the answer to whether a message was consumed
        // is lost. Tests that need that answer call messageRx on the menu themselves.
        Message message(16, id);
        message.mProperties = list;
        Tavrin::BroadcastManager::getInstancePtr()->messageTx(message);
    }

    static std::string gnomeState(Screen_MainMenu* menu)
    {
        // Name of the animation the gnome is playing, with an empty string when there is no gnome
        // or no current animation. The comparison then fails with a readable message instead of a
        // crash.
        return menu->gnome() != nullptr && !menu->gnome()->getCurrentAnimation().isNull()
                   ? menu->gnome()->getCurrentAnimation()->getName()
                   : std::string();
    }

    // Members are destroyed in reverse order, so mFiles ends before mDir does. That matters
    // because some tests point mFiles at the folder of mDir.
    TestSupport::TempDir mDir;
    TestSupport::FileSearchScope mFiles{VARNO_CONTENT_BUILD_DIR};
    Tavrin::SharedPtr<Tavrin::Callback> mLoader;
    Vector2 mSavedSize;
};

TEST_F(Screen_MainMenuTest, FirstLoad_TakesTwentyEightUpdatesWhileTheBarFills)
{
    // The log has to exist before the push, since the first update runs inside it and its messages
    // would otherwise be missed.
    MessageLog log;
    Screen_MainMenu* menu = pushFirstLoad();
    ASSERT_NE(nullptr, menu);
    // The bar counts 19 steps, but the menu is loaded only after 28 updates, so the last nine pass
    // with a full bar.
    ASSERT_EQ(19, menu->loadProgressTotal());
    for (int id : {11, 100, 200, 202, 204, 210})
        EXPECT_FALSE(menu->widget(id)->isVisible()) << id;
    for (int id : {50, 60})
        EXPECT_TRUE(menu->widget(id)->isVisible()) << id;
    auto* bar = dynamic_cast<Tavrin::Widget_ProgressBar*>(menu->widget(60));
    ASSERT_NE(nullptr, bar);
    // Update 1 already ran inside pushFirstLoad, so the loop steps only from the second on. After
    // update 5 the bar stands at 5/19, about 0.263, and from update 19 on it stays at 1. The end
    // of loading is announced in update 28, and the two messages of a live menu follow one update
    // later, in 29.
    for (int update = 1; update <= 29; ++update) {
        SCOPED_TRACE(update);
        if (update > 1)
            frames(1);
        EXPECT_EQ(update < 28, !menu->isLoaded());
        float const wanted = update >= 19 ? 1.0f : float(update) / 19.0f;
        if (update <= 28) {
            EXPECT_NEAR(wanted, bar->getValue(), 1e-5f);
        }
        // The hero is fetched after the atlases (14 updates) and its own step.
        EXPECT_EQ(update >= 15, menu->hero() != nullptr);
        EXPECT_EQ(update >= 28 ? 1u : 0u, log.count(Screen_MainMenu::MM_LOADING_DONE));
        EXPECT_EQ(update >= 29 ? 1u : 0u, log.count(Screen_MainMenu::MM_LOADED));
        EXPECT_EQ(update >= 29 ? 1u : 0u, log.count(Screen_MainMenu::MM_LOADED_SECOND));
        EXPECT_EQ(update >= 19 ? 1u : 0u, log.count(Screen_MainMenu::MM_SOUNDS_LOADED));
    }
    // The loading widgets 50 and 60 have traded places with the menu's own. Widget 210 was hidden
    // during loading and stays hidden afterwards, unlike the other five.
    for (int id : {11, 100, 200, 202, 204})
        EXPECT_TRUE(menu->widget(id)->isVisible()) << id;
    for (int id : {50, 60, 210})
        EXPECT_FALSE(menu->widget(id)->isVisible()) << id;
    // 35 before 23, 23 before 39.
    auto at = [&](int id) { return std::find(log.ids.begin(), log.ids.end(), id) - log.ids.begin(); };
    // The lambda gives the position of an id's first entry. An id that was never logged yields the
    // length of the log and so counts as last, which is why order alone does not prove that a
    // message was sent.
    EXPECT_LT(at(35), at(23));
    EXPECT_LT(at(23), at(39));
}

TEST_F(Screen_MainMenuTest, LaterVisit_IsLiveAtOnceWithTheHeroPlaced)
{
    MessageLog log;
    Screen_MainMenu* menu = push(PropertyList());
    ASSERT_NE(nullptr, menu);
    // Without "FirstLoad" the one update inside push() is enough: the hero is there, the loading
    // widgets are hidden and the live messages are out. The 30 further updates show that these are
    // not repeated, and that the message for the end of a staged load is not sent on this path.
    EXPECT_TRUE(menu->isLoaded());
    ASSERT_NE(nullptr, menu->hero());
    EXPECT_FALSE(menu->widget(50)->isVisible());
    EXPECT_FALSE(menu->widget(60)->isVisible());
    EXPECT_TRUE(menu->widget(200)->isVisible());
    // Both in the first update, 23 first.
    EXPECT_EQ(1u, log.count(Screen_MainMenu::MM_LOADED));
    EXPECT_EQ(1u, log.count(Screen_MainMenu::MM_LOADED_SECOND));
    frames(30);
    EXPECT_EQ(1u, log.count(Screen_MainMenu::MM_LOADED));
    EXPECT_EQ(0u, log.count(Screen_MainMenu::MM_LOADING_DONE));
}

TEST_F(Screen_MainMenuTest, FirstLoadWinsOverReloadAtlases_AndLoadingPausesUnderAnotherScreen)
{
    PropertyList list;
    list.setValueForKey("FirstLoad", Property(1));
    list.setValueForKey("ReloadAtlases", Property(1));
    Screen_MainMenu* menu = push(list);
    ASSERT_NE(nullptr, menu);
    EXPECT_FALSE(menu->isLoaded());
    frames(4);
    // One update from push() and four from here make five steps. The ten updates under the
    // dialogue add none, and the 23 after it bring the sum to 5 + 23 = 28, the same total as a
    // load without a pause.
    EXPECT_EQ(5, menu->loadProgress());
    ScreenManager::pushScreen(Varno::ST_DIALOGUE);
    ScreenManager::commitScreenChanges();
    frames(10);
    EXPECT_EQ(5, menu->loadProgress());
    ScreenManager::popScreen();
    ScreenManager::commitScreenChanges();
    frames(23);
    EXPECT_TRUE(menu->isLoaded());
}

TEST_F(Screen_MainMenuTest, MissingFilesAndASecondFirstLoad_StillLoadIn28UpdatesAndReuseTheHero)
{
    TestSupport::LogCapture quiet;
    // The temporary folder holds little more than save.db, so the files looked up through this
    // scope are not found. The count of updates must not change because of that: 1 + 26 leaves the
    // menu one short, and the next update completes it.
    mFiles.setFolder(mDir.path());
    MessageLog log;
    Screen_MainMenu* menu = pushFirstLoad();
    ASSERT_NE(nullptr, menu);
    frames(26);
    EXPECT_FALSE(menu->isLoaded());
    frames(1);
    EXPECT_TRUE(menu->isLoaded());
    EXPECT_EQ(1u, log.count(Screen_MainMenu::MM_SOUNDS_LOADED));
    // Both notice templates exist even without their layout files.
    NotificationSingleton* overlay = NotificationSingleton::getInstancePtr();
    ASSERT_NE(nullptr, overlay->getTemplate("standard"));
    EXPECT_NE(nullptr, overlay->getTemplate("hd_assets"));

    mFiles.setFolder(VARNO_CONTENT_BUILD_DIR);
    // The pointer is taken before the second load and compared after it. A load that made a second
    // actor instead of fetching the existing one by its id would fail here.
    Tavrin::SkeletonActor* hero = Tavrin::CharacterManager::getInstancePtr()->getSkeletonActorWithID(1000);
    menu = pushFirstLoad();
    frames(27);
    EXPECT_TRUE(menu->isLoaded());
    EXPECT_EQ(hero, menu->hero());
    // The log spans both loads, so two means one message for each of them.
    EXPECT_EQ(2u, log.count(Screen_MainMenu::MM_SOUNDS_LOADED));
    // The templates are built anew, now with the bounce and fade curves.
    Notification* standard = overlay->getTemplate("standard");
    ASSERT_NE(nullptr, standard);
    EXPECT_NE(nullptr, overlay->getTemplate("hd_assets"));
    EXPECT_FLOAT_EQ(2.0f, standard->getTimeScale());
    Notification::NotificationTransitionBehavior const& enter = standard->getEnterBehavior();
    // The entrance scales the notice but does not slide it: there is a curve for the x scale and
    // none for the x position.
    EXPECT_FALSE(enter.curves[Notification::NotificationTransitionBehavior::CS_SCALE_X].isNull());
    EXPECT_TRUE(enter.curves[Notification::NotificationTransitionBehavior::CS_POSITION_X].isNull());
    EXPECT_GT(enter.duration, 0.0f);
    EXPECT_EQ(Tavrin::Color(5, 57, 105, 255), enter.textColor);
}

TEST_F(Screen_MainMenuTest, Play_RunsTheDaysEntranceAndIgnoresEverythingAfter)
{
    // Each case swaps in a clock function, pushes a new menu and presses Play. Mondays must give
    // "t" and Tuesdays "s", in the near future as well as beyond the 32-bit limits.
    struct Case {
        char const* name;
        Screen_MainMenu::Clock clock;
        char const* animation;
    };
    for (Case const c : {Case{"Monday", &monday, "t"}, Case{"Tuesday", &tuesday, "s"},
                         Case{"Monday in 2039", &mondayIn2039, "t"}, Case{"Tuesday in 2039", &tuesdayIn2039, "s"},
                         Case{"Monday in 2106", &mondayIn2106, "t"}, Case{"Tuesday in 2106", &tuesdayIn2106, "s"}}) {
        SCOPED_TRACE(c.name);
        Screen_MainMenu::setClock(c.clock);
        MessageLog log;
        Screen_MainMenu* menu = pushLive();
        ASSERT_NE(nullptr, menu->hero());
        Tavrin::Widget::WidgetActionRet press;
        // boolValue tells a press from a release; the faucet test uses false for the release. Play
        // is handed over straight to handleEvent, without a touch on the screen.
        press.boolValue = true;
        menu->handleEvent(Screen_MainMenu::MW_PLAY, press, menu->widget(200));
        EXPECT_TRUE(menu->isPlayPressed());
        EXPECT_EQ(c.animation, menu->hero()->getCurrentAnimationName());
        // Any later widget event is dropped: more games would send 10.
        menu->handleEvent(Screen_MainMenu::MW_MORE_GAMES, press, menu->widget(201));
        EXPECT_EQ(0u, log.count(Screen_MainMenu::MM_MORE_GAMES));
        // The buttons leave: Play to the left, settings (lowest quarter) down.
        frames(40);
        // After 40 frames, two thirds of a second, the moves are over. Play ends left of x = 0 and
        // keeps its height of 400, since the lowest quarter of a 720 pixel screen begins at 540.
        // The settings button ends at 900, below the lower edge.
        EXPECT_FLOAT_EQ(-640.0f, menu->widget(200)->getLocalPosition().x);
        EXPECT_FLOAT_EQ(900.0f, menu->widget(202)->getLocalPosition().y);
        EXPECT_FLOAT_EQ(400.0f, menu->widget(200)->getLocalPosition().y);
    }
}

TEST_F(Screen_MainMenuTest, Play_TakesTheWeekdayFromAHeadlessRunsDate)
{
    // With no clock function set, the date has to come from the platform, which each case starts
    // anew with its own --date option. The second Monday in December 2026, the 21st, shows that
    // the weekday decides and not one particular date.
    Screen_MainMenu::setClock(nullptr);
    struct Case {
        char const* date;
        char const* animation;
    };
    for (Case const c : {Case{"2026-12-14", "t"}, Case{"2026-12-15", "s"}, Case{"2026-12-21", "t"},
                         Case{"2039-01-03", "t"}, Case{"2039-01-04", "s"}, Case{"2106-02-08", "t"},
                         Case{"2106-02-09", "s"}}) {
        SCOPED_TRACE(c.date);
        TestSupport::HeadlessPlatformScope platform({std::string("--date=") + c.date});
        ASSERT_TRUE(platform.started());
        Screen_MainMenu* menu = pushLive();
        ASSERT_NE(nullptr, menu->hero());
        Tavrin::Widget::WidgetActionRet press;
        press.boolValue = true;
        menu->handleEvent(Screen_MainMenu::MW_PLAY, press, menu->widget(200));
        EXPECT_EQ(c.animation, menu->hero()->getCurrentAnimationName());
    }
}

TEST_F(Screen_MainMenuTest, PlayWithAHeroThatCannotMove_LeadsOnAtOnceAndSaysWhy)
{
    // The first menu only serves to get the hero loaded as in normal play. It must be gone, with
    // one update to carry out the pop, before its actor is destroyed, or it would be left holding
    // a pointer to a dead actor.
    pushLive();
    // Gone while the menu was away (a level unloads it), and nothing to load it from.
    ScreenManager::popAllScreens();
    ScreenManager::commitScreenChanges();
    frames(1);
    Tavrin::CharacterManager::getInstancePtr()->destroySkeletonActorWithID(1000);
    mFiles.setFolder(mDir.path());
    TestSupport::LogCapture log;
    Screen_MainMenu* menu = pushLive();
    Tavrin::Widget::WidgetActionRet press;
    press.boolValue = true;
    // No widget is passed, so Play must not depend on the sender. With no hero to finish an
    // entrance, the menu has to move on by itself, and the tutorial must have replaced it within
    // the 120 frames.
    menu->handleEvent(Screen_MainMenu::MW_PLAY, press, nullptr);
    EXPECT_TRUE(menu->isPlayPressed());
    frames(120);
    EXPECT_NE(nullptr, ScreenManager::getScreenWithName(Varno::ST_TUTORIAL));
    EXPECT_EQ(nullptr, ScreenManager::getScreenWithName(Varno::ST_MAIN_MENU));
    EXPECT_TRUE(log.contains("cannot play its entrance"));
}

TEST_F(Screen_MainMenuTest, TheEntranceEnds_InTheTutorialOnceThenInTheWorldSelect)
{
    // The order of the two cases matters, as they share one database. The first finds the seed's
    // row, opens the tutorial and leaves "0" behind; the second finds that "0" and goes to the
    // world select.
    struct Case {
        char const* animation;
        unsigned int screen;
        char const* row;
    };
    for (Case const c : {Case{"main_jump_in_can", Varno::ST_TUTORIAL, "0"},
                         Case{"main_elevator_can", Varno::ST_WORLD_SELECT, "0"}}) {
        SCOPED_TRACE(c.animation);
        Screen_MainMenu* menu = pushLive();
        // The end of the entrance is reported by hand with a bare animation of the right name, so
        // no skeleton has to play it through. The name does not choose the screen:
        // "main_jump_in_can" leads to the tutorial here and to the world select at the end of the
        // test.
        Tavrin::Animation animation(c.animation, nullptr);
        Tavrin::AnimationEventCallbackParameters record = {&animation, -1, Tavrin::AET_FINISHED};
        menu->_animationEventCallback(&record);
        frames(120);
        EXPECT_NE(nullptr, ScreenManager::getScreenWithName(c.screen));
        EXPECT_EQ(nullptr, ScreenManager::getScreenWithName(Varno::ST_MAIN_MENU));
        EXPECT_EQ(std::vector<std::string>{c.row},
                  TestSupport::TestDatabase::rows(mDir.file("save.db"),
                                                  "SELECT Value FROM Settings WHERE Name = 'FirstActivation'"));
    }
    // Without the row the world select opens.
    Tavrin::DatabaseManager::updateEntry("Settings", "Name='Gone'", "Name='FirstActivation'");
    Screen_MainMenu* menu = pushLive();
    Tavrin::Animation other("main_jump_in_can", nullptr);
    Tavrin::AnimationEventCallbackParameters record = {&other, -1, Tavrin::AET_FINISHED};
    menu->_animationEventCallback(&record);
    frames(120);
    EXPECT_NE(nullptr, ScreenManager::getScreenWithName(Varno::ST_WORLD_SELECT));
}

TEST_F(Screen_MainMenuTest, TheGnomeDucksMovesToItsOtherPlaceAndComesBack)
{
    Screen_MainMenu* menu = pushLive();
    ASSERT_NE(nullptr, menu->gnome());
    EXPECT_EQ("gnome", gnomeState(menu));
    EXPECT_FALSE(menu->gnome()->isVisible());
    // The gnome starts hidden and shows up within 0.1 s, so a tap is tried only after that.
    frames(6);
    EXPECT_TRUE(menu->gnome()->isVisible());
    Tavrin::Widget::WidgetActionRet press;
    struct Step {
        char const* before;
        char const* during;
        Vector2 place;
        char const* after;
    };
    // The two places in pixels are (179.2, 612) on the ground and (512, 468) in the tree. They are
    // fractions of the screen size set in SetUp.
    Vector2 const ground(0.14f * 1280, 0.85f * 720);
    Vector2 const tree(0.4f * 1280, 0.65f * 720);
    // Each step starts from the animation the one before ended with. The third repeats the trip to
    // the tree from "up" instead of the initial "gnome", so the round trip can go on from either
    // ground state.
    for (Step const s : {Step{"gnome", "down", tree, "treegnenter"}, Step{"treegnenter", "treegnexit", ground, "up"},
                         Step{"up", "down", tree, "treegnenter"}}) {
        SCOPED_TRACE(s.before);
        ASSERT_EQ(s.before, gnomeState(menu));
        menu->handleEvent(Screen_MainMenu::MW_GNOME, press, menu->widget(410));
        EXPECT_EQ(s.during, gnomeState(menu));
        // A tap while it goes does nothing.
        menu->handleEvent(Screen_MainMenu::MW_GNOME, press, menu->widget(410));
        EXPECT_EQ(s.during, gnomeState(menu));
        // A trip has two halves. After 60 frames the gnome is still hidden but already stands at
        // the new place, so the jump is never seen; 31 frames later, about 1.5 s after the tap, it
        // is back with its entering animation.
        frames(60);
        EXPECT_FALSE(menu->gnome()->isVisible());
        EXPECT_EQ(s.place, menu->gnome()->getLocalPosition());
        frames(31);
        EXPECT_TRUE(menu->gnome()->isVisible());
        EXPECT_EQ(s.after, gnomeState(menu));
    }
}

TEST_F(Screen_MainMenuTest, TheFaucetSpurtsOnceOrTwiceAndATapRestartsItsJiggle)
{
    Screen_MainMenu* menu = pushLive();
    ASSERT_NE(nullptr, menu->faucetEmitter());
    Tavrin::Widget::WidgetActionRet release;
    release.boolValue = false;
    // Letting go must not start anything, so the jiggle time is still zero.
    menu->handleEvent(Screen_MainMenu::MW_FAUCET, release, menu->widget(310));
    EXPECT_FLOAT_EQ(0.0f, menu->jiggleTimeLeft(310));
    Tavrin::Widget::WidgetActionRet press;
    press.boolValue = true;
    // The number of spurts may be one or two, so several taps are tried and both counts accepted.
    // The jiggle lasts 0.5 s; six frames leave 0.4 s, and the next tap sets it back to 0.5 s
    // instead of adding to make 0.9 s.
    for (int tap = 0; tap < 8; ++tap) {
        menu->handleEvent(Screen_MainMenu::MW_FAUCET, press, menu->widget(310));
        int const count = menu->faucetEmitter()->getEmitCount();
        EXPECT_TRUE(count == 1 || count == 2) << count;
        EXPECT_FLOAT_EQ(0.5f, menu->jiggleTimeLeft(310));
        frames(6);
        EXPECT_NEAR(0.4f, menu->jiggleTimeLeft(310), 1e-3f);
    }
    // The widget squashes during the jiggle and ends at its own scale.
    frames(40);
    EXPECT_FLOAT_EQ(0.0f, menu->jiggleTimeLeft(310));
    EXPECT_NEAR(1.0f, menu->widget(310)->getLocalScale().x, 1e-4f);
}

TEST_F(Screen_MainMenuTest, LeavesFollowTheFingerEveryStepOfTheirDistance)
{
    Screen_MainMenu* menu = pushLive();
    ASSERT_NE(nullptr, menu->leafEmitter());
    // Clear of every button.
    Vector2 const start(1000, 250);
    menu->touchDown(0, start);
    // The touch shows its effect in an update, and a step of one millisecond lets hardly any time
    // pass for the emitter before its count is read. The touch itself starts five leaves at the
    // finger.
    frames(1, 0.001f);
    EXPECT_EQ(5, menu->leafEmitter()->getEmitCount());
    EXPECT_EQ(start, menu->leafEmitter()->getLocalPosition());
    struct Move {
        float x;
        bool emits;
    };
    // 73.4 pixels from the last leaf point starts one more.
    for (Move const m : {Move{1050, false}, Move{1070, false}, Move{1080, true}, Move{1140, false}, Move{1160, true}}) {
        SCOPED_TRACE(m.x);
        // Cleared before each move so that a count left from the touch or an earlier move is not
        // taken for a new leaf.
        menu->leafEmitter()->setEmitCount(0);
        menu->touchMoved(0, Vector2(m.x, 250), Vector2(m.x - 1, 250));
        frames(1, 0.001f);
        EXPECT_EQ(m.emits ? 1 : 0, menu->leafEmitter()->getEmitCount());
    }
    menu->touchUp(0, Vector2(1160, 250));
}

TEST_F(Screen_MainMenuTest, AudioRowsSetTheFlagsAndTheVolumes)
{
    struct Case {
        char const* name;
        char const* value; // null: the row is gone
        bool GameSettingsFlag;
        float volume; // of the row's channel; negative: left as it was
    };
    // Differs from each volume the menu sets, which are 0, 0.25, 0.5 and 1, so an untouched
    // channel can be told from one that was set.
    float const untouched = 0.75f;
    // A row of "1" turns the flag on and gives the channel its own volume: 0.25 for music, 1 for
    // voice, 0.5 for sound. A row of "0" clears both. A missing row counts as on, but leaves the
    // volume alone.
    for (Case const c : {Case{"MusicOn", "0", false, 0.0f}, Case{"MusicOn", "1", true, 0.25f},
                         Case{"MusicOn", nullptr, true, -1.0f}, Case{"SubtitlesOn", "0", false, -1.0f},
                         Case{"SubtitlesOn", nullptr, true, -1.0f}, Case{"VoiceOn", "1", true, 1.0f},
                         Case{"VoiceOn", "0", false, 0.0f}, Case{"AudioOn", "0", false, 0.0f},
                         Case{"AudioOn", "1", true, 0.5f}}) {
        SCOPED_TRACE(std::string(c.name) + (c.value ? c.value : "-"));
        std::string const where = std::string("Name='") + c.name + "'";
        if (c.value != nullptr)
            Tavrin::DatabaseManager::updateEntry("Settings", std::string("Value=") + c.value, where);
        else
            Tavrin::DatabaseManager::updateEntry("Settings", std::string("Name='X") + c.name + "'", where);
        // The flags are static and keep their value between cases, so they are set before each
        // menu reads the rows. The sound flag starts as the opposite of what is expected.
        GameSettings::musicOn = GameSettings::subtitlesOn = GameSettings::voiceOn = false;
        GameSettings::soundOn = !c.GameSettingsFlag;
        Tavrin::SoundManager* sounds = Tavrin::SoundManager::getInstancePtr();
        sounds->setSoundVolume(untouched);
        sounds->setMusicVolume(untouched);
        sounds->setVoiceVolume(untouched);
        pushLive();
        std::string const name = c.name;
        bool const flag = name == "MusicOn"       ? GameSettings::musicOn
                          : name == "SubtitlesOn" ? GameSettings::subtitlesOn
                          : name == "VoiceOn"     ? GameSettings::voiceOn
                                                  : GameSettings::soundOn;
        EXPECT_EQ(c.GameSettingsFlag, flag);
        float const volume = name == "MusicOn" ? sounds->mMusicVolume
                             : name == "VoiceOn" ? sounds->mVoiceVolume
                                                 : sounds->mSoundVolume;
        // Subtitles have no channel. The choice above falls through to the sound volume, which the
        // AudioOn row governs, so checking it here would say nothing about this case.
        if (name != "SubtitlesOn") {
            EXPECT_FLOAT_EQ(c.volume < 0.0f ? untouched : c.volume, volume);
        }
        // The row gets its name back, so that the next case starts with the full set again.
        if (c.value == nullptr)
            Tavrin::DatabaseManager::updateEntry("Settings", std::string("Name='") + c.name + "'",
                                                 std::string("Name='X") + c.name + "'");
    }
}

TEST_F(Screen_MainMenuTest, GoingLive_SendsTheLanguageNoticeOfTheLanguage)
{
    struct Case {
        Tavrin::Language language;
        size_t selectable;
        size_t plain;
    };
    // The notices exclude each other: French gets the selectable one, English the plain one and
    // American neither. The layout message comes once in each case, which shows that the menu did
    // go live even when no notice was sent.
    for (Case const c : {Case{Tavrin::LANGUAGE_ENGLISH_NTSC, 0, 1}, Case{Tavrin::LANGUAGE_FRENCH_NTSC, 1, 0},
                         Case{Tavrin::LANGUAGE_AMERICAN, 0, 0}}) {
        SCOPED_TRACE(int(c.language));
        Tavrin::TextManager::setCurrentLanguage(c.language);
        MessageLog log;
        pushLive();
        EXPECT_EQ(c.selectable, log.count(Screen_MainMenu::MM_LANGUAGE_SELECTABLE));
        EXPECT_EQ(c.plain, log.count(Screen_MainMenu::MM_LANGUAGE_DEFAULT));
        EXPECT_EQ(1u, log.count(Screen_MainMenu::MM_LAYOUT_BUILT));
    }
}

TEST_F(Screen_MainMenuTest, FirstLoad_TakesTheStoredLanguageWhenItDiffers)
{
    struct Case {
        char const* stored;
        int eventValue;
        Tavrin::Language expected;
        size_t notices;
    };
    // Only the first case may switch. The others keep English because the stored language is
    // already the current one, because an EventValue of -1 makes the row not count although its
    // text is valid, or because the text names no known language. A notice goes out only for a
    // real change.
    for (Case const c : {Case{"FRENCH_PAL", 0, Tavrin::LANGUAGE_FRENCH_PAL, 1},
                         Case{"ENGLISH_NTSC", 0, Tavrin::LANGUAGE_ENGLISH_NTSC, 0},
                         Case{"FRENCH_PAL", -1, Tavrin::LANGUAGE_ENGLISH_NTSC, 0},
                         Case{"KLINGON", 0, Tavrin::LANGUAGE_ENGLISH_NTSC, 0}}) {
        SCOPED_TRACE(std::string(c.stored) + " " + std::to_string(c.eventValue));
        Tavrin::TextManager::setCurrentLanguage(Tavrin::LANGUAGE_ENGLISH_NTSC);
        Tavrin::DatabaseManager::updateEntry("PlayerData",
                                             "EventValue=" + std::to_string(c.eventValue) +
                                                 ", EventStringValue=" + Tavrin::DatabaseManager::quote(c.stored),
                                             "EventName='PreferredLanguage'");
        MessageLog log;
        // The single update inside is enough: the stored language is taken at the very start of
        // the staged load, long before the menu is live.
        pushFirstLoad();
        EXPECT_EQ(c.expected, Tavrin::TextManager::getCurrentLanguage());
        EXPECT_EQ(c.notices, log.count(Screen_MainMenu::MM_LANGUAGE_CHANGED));
    }
}

TEST_F(Screen_MainMenuTest, BackKey_AsksOnlyWhenTheLoadedMenuIsOnTop)
{
    Screen_MainMenu* menu = pushFirstLoad();
    // During the staged load the key is ignored. The 28 frames that follow make 29 updates in all,
    // one more than the load needs, and then the same key opens the dialogue.
    menu->backKeyPressed();
    EXPECT_FALSE(menu->isLeaving());
    frames(28);
    menu->backKeyPressed();
    ASSERT_TRUE(menu->isLeaving());
    // The push is only carried out in the next update; until then the menu is still the top screen
    // although it already counts as leaving.
    frames(1);
    auto* dialogue = dynamic_cast<TestSupport::ProbeScreen*>(ScreenManager::peekTop());
    ASSERT_NE(nullptr, dialogue);
    EXPECT_EQ(506u, dialogue->getName());
    PropertyList const& asked = dialogue->properties();
    // The dialogue sends its answer with this ID, and the menu compares it to tell its own
    // question from those of others. The tests below answer with 7 for that reason, and with 3 or
    // 8 for a foreign dialogue.
    EXPECT_EQ(7, asked["ID"].asInt());
    EXPECT_EQ(1, asked["DialogueType"].asInt());
    EXPECT_EQ(Tavrin::TextManager::getString("ARE_YOU_SURE_BASIC"), asked["Header"].asString());
    EXPECT_EQ(Tavrin::TextManager::getString("QUIT_APP"), asked["Body"].asString());
    // Open: a second back key changes nothing.
    menu->backKeyPressed();
    EXPECT_EQ(dialogue, ScreenManager::peekTop());

    // "No" from another dialogue is not ours; ours clears the flag.
    PropertyList other;
    other.setValueForKey("ID", Property(3));
    // Broadcast while the dialogue lies on top, so the menu must still hear messages when it is
    // covered.
    send(Screen_MainMenu::MM_DIALOGUE_NO, other);
    EXPECT_TRUE(menu->isLeaving());
    PropertyList ours;
    ours.setValueForKey("ID", Property(7));
    send(Screen_MainMenu::MM_DIALOGUE_NO, ours);
    EXPECT_FALSE(menu->isLeaving());
}

TEST_F(Screen_MainMenuTest, YesToTheQuitDialogue_AsksToQuitOnce)
{
    Screen_MainMenu* menu = pushLive();
    // A static flag that outlives the test. It is cleared here so that an earlier value cannot
    // pass for the menu's work, and again at the end so that later tests do not run in an app that
    // is about to quit.
    GameSettings::terminatingApp = false;
    Message noId(16, Screen_MainMenu::MM_DIALOGUE_YES);
    Message otherYes(16, Screen_MainMenu::MM_DIALOGUE_YES);
    otherYes.mProperties.setValueForKey("ID", Property(8));
    // A yes without an ID, or with another one, must be passed on rather than consumed, since some
    // other receiver may be waiting for it.
    EXPECT_FALSE(menu->messageRx(noId));
    EXPECT_FALSE(menu->messageRx(otherYes));
    EXPECT_FALSE(GameSettings::terminatingApp);
    Message yes(16, Screen_MainMenu::MM_DIALOGUE_YES);
    yes.mProperties.setValueForKey("ID", Property(7));
    EXPECT_TRUE(menu->messageRx(yes));
    EXPECT_TRUE(GameSettings::terminatingApp);
    // Once asked, a second yes is passed on.
    EXPECT_FALSE(menu->messageRx(yes));
    GameSettings::terminatingApp = false;
}

TEST_F(Screen_MainMenuTest, Messages_AnsweredSwallowedOrPassedOn)
{
    Screen_MainMenu* menu = pushLive();
    MessageLog log;
    struct Case {
        int id;
        char const* key;
        int value;
        bool consumed;
        int answer;
    };
    // Message 24 is answered with 25, while 26 and 113 are swallowed in silence and 20 is passed
    // on. Message 30 is taken, and answered with 114, only when "IsConnectedToWifi" is 1; a zero
    // or a missing key leaves it to others.
    for (Case const c : {Case{24, nullptr, 0, true, 25}, Case{26, nullptr, 0, true, 0}, Case{20, nullptr, 0, false, 0},
                         Case{30, "IsConnectedToWifi", 1, true, 114}, Case{30, "IsConnectedToWifi", 0, false, 0},
                         Case{30, nullptr, 0, false, 0}, Case{113, nullptr, 0, true, 0}}) {
        SCOPED_TRACE(c.id);
        // Cleared for each case. The message goes straight to messageRx and not through the
        // broadcast, so it does not show up in the log itself and an empty log really means no
        // answer.
        log.ids.clear();
        Message message(16, c.id);
        if (c.key != nullptr)
            message.mProperties.setValueForKey(c.key, Property(c.value));
        EXPECT_EQ(c.consumed, menu->messageRx(message));
        if (c.answer != 0)
            EXPECT_EQ(1u, log.count(c.answer));
        else
            EXPECT_TRUE(log.ids.empty());
    }
}

TEST_F(Screen_MainMenuTest, BuildInformation_ListsChaptersAndTheDatabaseVersion)
{
    Screen_MainMenu* menu = pushLive();
    Tavrin::DatabaseManager::updateEntry("Settings", "Value=5", "Name='DatabaseVersion'");
    int const chapters =
        Tavrin::DatabaseManager::numResults("ID", "LevelPackInfo", "ID > 0 AND IsLevelPack = 1 AND Storyline = 1000");
    Message message(16, Screen_MainMenu::MM_BUILD_INFO);
    message.mProperties.setValueForKey("buildInfo", Property(std::string("Build 12")));
    message.mProperties.setValueForKey("version", Property(std::string("1.2.3")));
    EXPECT_TRUE(menu->messageRx(message));
    frames(1);
    auto* dialogue = dynamic_cast<TestSupport::ProbeScreen*>(ScreenManager::peekTop());
    ASSERT_NE(nullptr, dialogue);
    EXPECT_EQ("Build 12", dialogue->properties()["Header"].asString());
    EXPECT_EQ("1.2.3\n" + std::to_string(chapters) + " Bodrick Chapters\nDB Version: 5",
              dialogue->properties()["Body"].asString());
    // Another dialogue type than the quit question, and no ID, so an answer to it can never be
    // mistaken for the quit dialogue's.
    EXPECT_EQ(0, dialogue->properties()["DialogueType"].asInt());
    EXPECT_FALSE(dialogue->properties().keyExists("ID"));

    // Without the keys or the row: empty texts and -1.
    Tavrin::DatabaseManager::updateEntry("Settings", "Name='OldVersion'", "Name='DatabaseVersion'");
    // The first dialogue has to go, otherwise the check on the top screen could find the old one
    // and its texts.
    ScreenManager::popScreen();
    ScreenManager::commitScreenChanges();
    frames(1);
    EXPECT_TRUE(menu->messageRx(Message(16, Screen_MainMenu::MM_BUILD_INFO)));
    frames(1);
    dialogue = dynamic_cast<TestSupport::ProbeScreen*>(ScreenManager::peekTop());
    ASSERT_NE(nullptr, dialogue);
    EXPECT_EQ("\n" + std::to_string(chapters) + " Bodrick Chapters\nDB Version: -1",
              dialogue->properties()["Body"].asString());
}

TEST_F(Screen_MainMenuTest, KindleFire_MovesTheSettingsAndLinksUpOnlyOnTheFirstLoadMenu)
{
    for (bool firstLoad : {true, false}) {
        SCOPED_TRACE(firstLoad);
        Screen_MainMenu* menu = firstLoad ? pushFirstLoad() : pushLive();
        float const before = menu->widget(202)->getLocalPosition().y;
        // A quarter of the button's height as drawn: a base height of 80 at scale 1 would give 20
        // pixels. It is read, like the starting height, before the message arrives, as the message
        // may move the widget.
        float const quarter = menu->widget(202)->getBaseSize().y * menu->widget(202)->getLocalScale().y * 0.25f;
        Message message(16, Screen_MainMenu::MM_DEVICE_MODEL);
        message.mProperties.setValueForKey("modelName", Property(std::string("Kindle Fire")));
        EXPECT_TRUE(menu->messageRx(message));
        // Up means a smaller y. The settings button is measured from the height noted above, the
        // other two from 660, where they stand before the move. A live menu takes the message too
        // but shifts nothing.
        for (int id : {202, 210, 211})
            EXPECT_FLOAT_EQ(firstLoad ? -quarter : 0.0f,
                            menu->widget(id)->getLocalPosition().y - (id == 202 ? before : 660.0f))
                << id;
        Message other(16, Screen_MainMenu::MM_DEVICE_MODEL);
        other.mProperties.setValueForKey("modelName", Property(std::string("Fire TV")));
        EXPECT_TRUE(menu->messageRx(other));
        // Another model name is taken without a further move, so the button stays where the first
        // message left it.
        EXPECT_FLOAT_EQ(firstLoad ? before - quarter : before, menu->widget(202)->getLocalPosition().y);
    }
}

TEST_F(Screen_MainMenuTest, VersionFile_IsReadToAtMost31Bytes)
{
    struct Case {
        char const* name;
        std::string contents;
        std::string expected;
    };
    std::string const longText(40, 'v');
    char cwd[4096];
    // The file is looked for relative to the working directory, which belongs to the whole
    // process. It is remembered here and restored at the end, or later tests would run in a folder
    // that is gone.
    ASSERT_NE(nullptr, getcwd(cwd, sizeof cwd));
    ASSERT_EQ(0, chdir(mDir.path().c_str()));
    // The line break is kept, 40 letters are cut to 31, and the text ends at the first zero byte.
    // The explicit length of 8 is needed for the last case, because a string made from the bare
    // literal would already stop at that zero.
    for (Case const& c : {Case{"short", "2.0.1\n", "2.0.1\n"}, Case{"long", longText, std::string(31, 'v')},
                          Case{"with a zero", std::string("1.0\0junk", 8), "1.0"}}) {
        SCOPED_TRACE(c.name);
        mDir.write("Varno/Data/version.txt", c.contents);
        GameSettings::versionNumberString = "unchanged";
        pushFirstLoad();
        EXPECT_EQ(c.expected, GameSettings::versionNumberString);
    }
    // Without the file the former version text must survive and not be emptied.
    std::remove(mDir.file("Varno/Data/version.txt").c_str());
    GameSettings::versionNumberString = "unchanged";
    pushFirstLoad();
    EXPECT_EQ("unchanged", GameSettings::versionNumberString);
    ASSERT_EQ(0, chdir(cwd));
}

TEST_F(Screen_MainMenuTest, TheLogoFollowsTheLanguage_CastilianTakesTheSpanishOne)
{
    struct Case {
        Tavrin::Language language;
        char const* logo;
    };
    // Italian has no logo file of its own; American shares English's code.
    for (Case const c : {Case{Tavrin::LANGUAGE_ENGLISH_NTSC, "/Varno/Textures/ui_logo.png"},
                         Case{Tavrin::LANGUAGE_AMERICAN, "/Varno/Textures/ui_logo.png"},
                         Case{Tavrin::LANGUAGE_FRENCH_NTSC, "/Varno/Textures/ui_logo_fr.png"},
                         Case{Tavrin::LANGUAGE_SPANISH_NTSC, "/Varno/Textures/ui_logo_es.png"},
                         Case{Tavrin::LANGUAGE_CASTILIAN_SPANISH, "/Varno/Textures/ui_logo_es.png"},
                         Case{Tavrin::LANGUAGE_ITALIAN, "/Varno/Textures/ui_logo.png"}}) {
        SCOPED_TRACE(int(c.language));
        // Set before the push, because the logo is checked right after the new menu's first
        // update.
        Tavrin::TextManager::setCurrentLanguage(c.language);
        Screen_MainMenu* menu = pushLive();
        auto* logo = dynamic_cast<Tavrin::Widget_Label*>(menu->widget(100));
        ASSERT_NE(nullptr, logo);
        ASSERT_FALSE(logo->getBGTexture().isNull());
        EXPECT_EQ(c.logo, logo->getBGTexture()->getFileName());
    }
}

TEST_F(Screen_MainMenuTest, AMissingGnomeSpriteOrWidget_SkipsWhatNeedsIt)
{
    // A layout with Play and the gnome's area only, and no gnome sprite beside it.
    mDir.write("Varno/Data/SN_MainMenu.xml",
               "<?xml version=\"1.0\"?>\n<Widgets>"
               "<Widget id=\"200\" type=\"WT_PUSH_BUTTON\" pos=\"0 0 640 400\" size=\"0 0 300 80\"/>"
               "<Widget id=\"410\" type=\"WT_PUSH_BUTTON\" pos=\"0 0 100 600\" size=\"0 0 80 80\"/>"
               "</Widgets>\n");
    mFiles.setFolder(mDir.path());
    TestSupport::LogCapture log;
    Screen_MainMenu* menu = pushFirstLoad();
    ASSERT_NE(nullptr, menu);
    ASSERT_NE(nullptr, menu->widget(200));
    EXPECT_EQ(nullptr, menu->gnome());
    EXPECT_TRUE(log.contains("gnomeanim.sprite did not load"));
    EXPECT_TRUE(log.contains("the layout has no widget 11"));
    // The tap area exists in this layout but has no gnome to act on, so it is hidden.
    EXPECT_FALSE(menu->widget(410)->isVisible());
    frames(40);
    EXPECT_TRUE(menu->isLoaded());
    Tavrin::Widget::WidgetActionRet press;
    press.boolValue = true;
    // All of these except 410 have no widget here, so the lookup passes null to handleEvent.
    // Neither the events nor the 30 frames after them may trip over that.
    for (int id : {202, 204, 300, 310, 330, 410})
        menu->handleEvent(id, press, menu->widget(id));
    frames(30);
    // Widget 202 is missing: nothing moves, the message is still taken.
    Message message(16, Screen_MainMenu::MM_DEVICE_MODEL);
    message.mProperties.setValueForKey("modelName", Property(std::string("Kindle Fire")));
    EXPECT_TRUE(menu->messageRx(message));
    EXPECT_TRUE(log.contains("no widget 202 to move"));
    EXPECT_FLOAT_EQ(400.0f, menu->widget(200)->getLocalPosition().y);
}

} // namespace

namespace {

// The same fixture with one more thing to undo: the static flag for the developer buttons goes
// back to off, even when a test stops early at a failed assertion.
class Screen_MainMenuDeveloperTest : public Screen_MainMenuTest {
protected:
    void TearDown() override
    {
        GameSettings::developerEntries = false;
        Screen_MainMenuTest::TearDown();
    }
};

TEST_F(Screen_MainMenuDeveloperTest, DeveloperButtons_ShowOnlyWhenAskedForAndTheThirdOpensTheDebugMenu)
{
    int const developer[] = {Screen_MainMenu::MW_ANIMATION_TEST, Screen_MainMenu::MW_ACHIEVEMENTS_TEST,
                             Screen_MainMenu::MW_DEBUG_MENU};
    // The flag is set before each push, so the new menu sees it. Asked for comes last on purpose:
    // the menu left on top then has the buttons showing, and the code after the loop goes on with
    // it.
    for (bool asked : {false, true}) {
        SCOPED_TRACE(asked);
        GameSettings::developerEntries = asked;
        Screen_MainMenu* menu = pushLive();
        ASSERT_NE(nullptr, menu);
        for (int id : developer) {
            ASSERT_NE(nullptr, menu->widget(id)) << id;
            EXPECT_EQ(asked, menu->widget(id)->isVisible()) << id;
        }
    }
    Screen_MainMenu* menu = dynamic_cast<Screen_MainMenu*>(ScreenManager::peekTop());
    ASSERT_NE(nullptr, menu);
    menu->handleEvent(Screen_MainMenu::MW_DEBUG_MENU, Tavrin::Widget::WidgetActionRet(), menu->widget(222));
    frames(1);
    ASSERT_NE(nullptr, ScreenManager::peekTop());
    EXPECT_EQ(unsigned(Varno::ST_DEBUG_MENU), ScreenManager::peekTop()->getName());
    // The debug menu is laid over the main menu, which stays at the bottom of the stack, rather
    // than replacing it.
    EXPECT_EQ(menu, ScreenManager::getScreenAt(0));
}

} // namespace
