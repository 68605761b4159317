// The water-demo offer on the built content: the network test and the
// download's messages, the restart at a completed download, the reset when it
// stops, the close, the gear's turn and the widgets' fly-in.
#include "game/screens/editor/Screen_WaterDemo.h"

#include "engine/core/BroadcastManager.h"
#include "engine/core/Message.h"
#include "engine/core/MessageCategory.h"
#include "engine/widgets/Widget_Label.h"
#include "engine/widgets/Widget_ProgressBar.h"
#include "game/app/ScreenTypes.h"
#include "support/GameMessageLog.h"
#include "support/SettingsScreenFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using Tavrin::ScreenManager;
using Varno::Screen_WaterDemo;

// Each test opens the screen through open() or openDownloading(), drives it with presses and
// broadcast messages, and then reads its widgets, the screen stack and the messages logged in
// mMessages. Varno::downloading is a global that no screen object owns, so it is cleared on both
// sides of a test to keep a started download from leaking into the next one.
class Screen_WaterDemoTest : public TestSupport::SettingsScreenFixture {
protected:
    void SetUp() override
    {
        SettingsScreenFixture::SetUp();
        Varno::downloading = false;
    }
    void TearDown() override
    {
        Varno::downloading = false;
        SettingsScreenFixture::TearDown();
    }

    Screen_WaterDemo* open()
    {
        build(Varno::ST_WATER_DEMO, [] { return new Screen_WaterDemo(); });
        ScreenManager::pushScreen(Varno::ST_WATER_DEMO);
        ScreenManager::commitScreenChanges();
        settle();
        return top<Screen_WaterDemo>();
    }

    // Sends under category 16, which these tests use for all their messages. The tests check the
    // screen straight after a call, without an update between, so they rely on the message being
    // handled before messageTx returns.
    static void send(int id, Tavrin::PropertyList const& properties = Tavrin::PropertyList())
    {
        Tavrin::Message message(Tavrin::MessageCategory(16), id);
        message.mProperties = properties;
        Tavrin::BroadcastManager::getInstancePtr()->messageTx(message);
    }
    static void answerNetwork(int connected)
    {
        Tavrin::PropertyList answer;
        answer.setValueForKey("IsConnected", Tavrin::Property(connected));
        send(Screen_WaterDemo::WM_NETWORK_ANSWER, answer);
    }
    // The value is sent as it is, without clamping, so a test can report more than a whole
    // download, such as 1.5.
    static void progress(float value)
    {
        Tavrin::PropertyList list;
        list.setValueForKey("downloadProgress", Tavrin::Property(value));
        send(Screen_WaterDemo::WM_PROGRESS, list);
    }
    // Download pressed and the network found.
    Screen_WaterDemo* openDownloading()
    {
        Screen_WaterDemo* screen = open();
        // Returns null instead of asserting, because gtest's ASSERT macros work only in functions
        // that return void. Callers assert on the result.
        if (screen == nullptr)
            return nullptr;
        // The order matters: the press sends the network test, and the answer to it is what starts
        // the download.
        press(screen, Screen_WaterDemo::WW_DOWNLOAD);
        answerNetwork(1);
        return screen;
    }
    // A widget that is missing counts as not shown, so a false result alone does not prove that
    // the widget exists.
    static bool shown(Screen_WaterDemo* screen, int id)
    {
        Tavrin::Widget* found = widget(screen, id);
        return found != nullptr && found->isVisible();
    }
    // A null list or an absent key gives "(none)", so a message that was never sent fails the
    // comparison with readable text instead of a null access.
    static std::string text(Tavrin::PropertyList const* list, char const* key)
    {
        Tavrin::Property const* value = list != nullptr ? list->getValueForKey(key) : nullptr;
        return value != nullptr ? value->asString() : std::string("(none)");
    }
    static bool onStack(unsigned int type)
    {
        std::vector<unsigned int> const types = stackTypes();
        return std::find(types.begin(), types.end(), type) != types.end();
    }

    // Keeps what was sent over the whole test, so counts add up across several downloads unless a
    // test empties the log.
    TestSupport::GameMessageLog mMessages;
};

TEST_F(Screen_WaterDemoTest, DownloadTestsTheNetworkThenRequestsTheAssetOnce)
{
    Screen_WaterDemo* screen = open();
    ASSERT_NE(nullptr, screen);
    EXPECT_TRUE(shown(screen, Screen_WaterDemo::WW_DOWNLOAD));
    EXPECT_FALSE(shown(screen, Screen_WaterDemo::WW_PROGRESS));
    EXPECT_FALSE(shown(screen, Screen_WaterDemo::WW_GEAR));

    press(screen, Screen_WaterDemo::WW_DOWNLOAD);
    // The press alone may only ask about the network. The download request has to wait for the
    // answer.
    EXPECT_EQ(1u, mMessages.count(Screen_WaterDemo::WM_NETWORK_TEST));
    EXPECT_EQ(0u, mMessages.count(Screen_WaterDemo::WM_DOWNLOAD));

    answerNetwork(1);
    EXPECT_EQ("Water-Demo-Content", text(mMessages.last(Screen_WaterDemo::WM_DOWNLOAD), "AssetName"));
    Tavrin::PropertyList const* event = mMessages.last(Screen_WaterDemo::WM_ANALYTICS);
    EXPECT_EQ("game_action", text(event, "Event"));
    EXPECT_EQ("water_demo", text(event, "context"));
    EXPECT_EQ("download_assets", text(event, "action"));
    EXPECT_FALSE(shown(screen, Screen_WaterDemo::WW_DOWNLOAD));
    EXPECT_TRUE(shown(screen, Screen_WaterDemo::WW_PROGRESS));
    EXPECT_TRUE(shown(screen, Screen_WaterDemo::WW_GEAR));
    // The global flag goes up together with the request, not at the first progress message.
    EXPECT_TRUE(Varno::downloading);

    // A second answer while the download runs starts no second one.
    answerNetwork(1);
    EXPECT_EQ(1u, mMessages.count(Screen_WaterDemo::WM_DOWNLOAD));
}

TEST_F(Screen_WaterDemoTest, NoNetworkShowsTheErrorDialogueAndKeepsTheOffer)
{
    Screen_WaterDemo* screen = open();
    ASSERT_NE(nullptr, screen);
    press(screen, Screen_WaterDemo::WW_DOWNLOAD);
    answerNetwork(0);
    // The dialogue is on top of the stack only once the screen change has gone through.
    settle();
    auto* dialogue = dynamic_cast<TestSupport::ProbeScreen*>(ScreenManager::peekTop());
    ASSERT_NE(nullptr, dialogue);
    EXPECT_EQ(unsigned(Varno::ST_DIALOGUE), dialogue->getName());
    EXPECT_EQ("0", text(&dialogue->properties(), "DialogueType"));
    // Header and body are compared through their text keys, so rewording the script does not break
    // the test.
    EXPECT_EQ(Tavrin::TextManager::getString("WHOOPS"), text(&dialogue->properties(), "Header"));
    EXPECT_EQ(Tavrin::TextManager::getString("ERROR_NETWORK"), text(&dialogue->properties(), "Body"));
    EXPECT_EQ(0u, mMessages.count(Screen_WaterDemo::WM_DOWNLOAD));
    EXPECT_FALSE(screen->downloadStarted());
    EXPECT_TRUE(shown(screen, Screen_WaterDemo::WW_DOWNLOAD));
}

TEST_F(Screen_WaterDemoTest, ProgressFillsTheBarAndAnythingFromOneRestartsThroughTheHandOver)
{
    // The literal 1.0000001f becomes the next float above 1, about 1.00000012, so a screen that
    // tested for equality with 1 would miss it. The row with 0.9999 makes sure that nothing is
    // rounded up to a completion.
    struct Row {
        float value;
        bool restarts;
    };
    // A completion that arrives a hair above 1 still completes.
    for (Row const& row : std::vector<Row>{{0.25f, false}, {0.9999f, false}, {1.0f, true}, {1.0000001f, true},
                                           {1.5f, true}}) {
        SCOPED_TRACE(row.value);
        Screen_WaterDemo* screen = openDownloading();
        ASSERT_NE(nullptr, screen);
        progress(row.value);
        auto* bar = dynamic_cast<Tavrin::Widget_ProgressBar*>(widget(screen, Screen_WaterDemo::WW_PROGRESS));
        ASSERT_NE(nullptr, bar);
        // The bar stops at full: 0.25 shows as 0.25, while 1.5 shows as 1.
        EXPECT_NEAR(std::min(row.value, 1.0f), bar->getValue(), 1e-6f);
        // Read before settle(), because a restart takes this screen off the stack and the pointer
        // must not be used after that.
        EXPECT_EQ(row.restarts, screen->closing());
        settle();
        if (row.restarts) {
            // The whole stack is compared, so nothing may be left under the hand-over screen.
            EXPECT_EQ(std::vector<unsigned int>{Varno::ST_GAME_TRANSITION}, stackTypes());
            auto* handOver = dynamic_cast<TestSupport::ProbeScreen*>(ScreenManager::peekTop());
            ASSERT_NE(nullptr, handOver);
            EXPECT_EQ("1", text(&handOver->properties(), "UnloadCharacters"));
        } else {
            // The same object must still be on top, not a newly built screen of the same type.
            EXPECT_EQ(screen, top<Screen_WaterDemo>());
        }
        // Each row starts with an empty stack and a lowered flag, so no row depends on how the one
        // before it ended.
        ScreenManager::deleteAllScreens();
        ScreenManager::update(0.0f);
        Varno::downloading = false;
    }
}

TEST_F(Screen_WaterDemoTest, AStoppedDownloadBringsTheOfferBackAndCanBeTriedAgain)
{
    Screen_WaterDemo* screen = openDownloading();
    ASSERT_NE(nullptr, screen);
    // The bar is moved off zero first, otherwise the check for 0 after the stop would prove
    // nothing.
    progress(0.5f);
    send(Screen_WaterDemo::WM_STOPPED);
    EXPECT_TRUE(shown(screen, Screen_WaterDemo::WW_DOWNLOAD));
    EXPECT_FALSE(shown(screen, Screen_WaterDemo::WW_PROGRESS));
    EXPECT_FALSE(shown(screen, Screen_WaterDemo::WW_GEAR));
    EXPECT_EQ(0.0f, dynamic_cast<Tavrin::Widget_ProgressBar*>(widget(screen, Screen_WaterDemo::WW_PROGRESS))->getValue());
    EXPECT_FALSE(Varno::downloading);
    EXPECT_FALSE(screen->downloadStarted());

    press(screen, Screen_WaterDemo::WW_DOWNLOAD);
    answerNetwork(1);
    // The log still holds the first request, so the second attempt brings the count to two.
    EXPECT_EQ(2u, mMessages.count(Screen_WaterDemo::WM_DOWNLOAD));
}

TEST_F(Screen_WaterDemoTest, CloseCancelsOnceAndLeavesForTheWorldSelectOverTheBackdrop)
{
    for (bool byButton : {true, false}) {
        SCOPED_TRACE(byButton ? "close button" : "back key");
        // Both passes share one log. It is emptied here so that the single cancel is counted for
        // each way of closing.
        mMessages.ids.clear();
        mMessages.lists.clear();
        Screen_WaterDemo* screen = openDownloading();
        ASSERT_NE(nullptr, screen);
        if (byButton)
            press(screen, Screen_WaterDemo::WW_CLOSE);
        else
            screen->backKeyPressed();
        // The cancel goes out with the press itself, before the fade has run.
        EXPECT_EQ(1u, mMessages.count(Screen_WaterDemo::WM_CANCEL));
        EXPECT_TRUE(ScreenManager::isTransitioning());
        // Pressed again during the fade: nothing more.
        screen->backKeyPressed();
        EXPECT_EQ(1u, mMessages.count(Screen_WaterDemo::WM_CANCEL));
        // The screen pointer is not used from here on, since the finished fade removes the screen
        // from the stack.
        settle();
        EXPECT_TRUE(onStack(Varno::ST_MENU_BACKGROUND));
        EXPECT_TRUE(onStack(Varno::ST_WORLD_SELECT));
        EXPECT_FALSE(onStack(Varno::ST_WATER_DEMO));
        ScreenManager::deleteAllScreens();
        ScreenManager::update(0.0f);
    }
}

TEST_F(Screen_WaterDemoTest, TheGearTurnsTwoDegreesAnUpdateWhateverTheFrameTimeAndOnlyWhileDownloading)
{
    Screen_WaterDemo* screen = open();
    ASSERT_NE(nullptr, screen);
    Tavrin::Widget* gear = widget(screen, Screen_WaterDemo::WW_GEAR);
    ASSERT_NE(nullptr, gear);
    // Without a download an update must leave the angle exactly as it was, so no tolerance is
    // given.
    float before = gear->getLocalAngle();
    ScreenManager::update(0.05f);
    EXPECT_EQ(before, gear->getLocalAngle());

    press(screen, Screen_WaterDemo::WW_DOWNLOAD);
    answerNetwork(1);
    for (float dt : {0.001f, 0.016f, 0.05f, 0.5f}) {
        before = gear->getLocalAngle();
        ScreenManager::update(dt);
        // Angles are in radians: 2 * pi / 180 = 0.0349066. A turn scaled by time would differ
        // 500-fold between the 0.001 and 0.5 second updates, yet each must give this same step.
        EXPECT_NEAR(0.0349066f, gear->getLocalAngle() - before, 1e-5f) << dt;
    }
}

// slideTarget is static and works from its arguments alone, so this test needs no fixture and no
// layout.
TEST(Screen_WaterDemoSlide, WidgetsFlyInFromTheNearestEdge)
{
    struct Row {
        Tavrin::Vector2 position;
        Tavrin::Vector2 target;
    };
    // On this screen x = 575 leaves to the left at minus the width, -100, and x = 705 to the right
    // at 1280 + 100 = 1380, both keeping their y. In the centre column x is kept and y decides:
    // 359 goes up to -40, while 360, the exact middle, already goes down to 720 + 40 = 760. The
    // bounds 576 and 704 themselves belong to the column.
    Tavrin::Vector2 const screen(1280, 720);
    Tavrin::Vector2 const size(100, 40);
    // 0.45 W = 576 and 0.55 W = 704 bound the centre column.
    for (Row const& row : std::vector<Row>{{{575, 300}, {-100, 300}},
                                           {{705, 600}, {1380, 600}},
                                           {{640, 359}, {640, -40}},
                                           {{640, 360}, {640, 760}},
                                           {{576, 100}, {576, -40}},
                                           {{704, 700}, {704, 760}}}) {
        Tavrin::Vector2 const target = Screen_WaterDemo::slideTarget(row.position, size, screen);
        EXPECT_EQ(row.target.x, target.x) << row.position.x << "," << row.position.y;
        EXPECT_EQ(row.target.y, target.y) << row.position.x << "," << row.position.y;
    }
}

TEST_F(Screen_WaterDemoTest, TheLayoutSlidesInFromItsTargetsAndRestsAfterHalfASecond)
{
    // Opened by hand rather than through open(), whose settle() would let the slide run out before
    // it can be watched.
    build(Varno::ST_WATER_DEMO, [] { return new Screen_WaterDemo(); });
    ScreenManager::pushScreen(Varno::ST_WATER_DEMO);
    ScreenManager::commitScreenChanges();
    ScreenManager::update(0.0f);
    Screen_WaterDemo* screen = top<Screen_WaterDemo>();
    ASSERT_NE(nullptr, screen);
    Tavrin::Widget* close = widget(screen, Screen_WaterDemo::WW_CLOSE);
    Tavrin::Widget* banner = widget(screen, Screen_WaterDemo::WW_BANNER);
    ASSERT_NE(nullptr, close);
    ASSERT_NE(nullptr, banner);
    // These point at the screen's own records, so timeLeft is seen falling as the updates below
    // run.
    Screen_WaterDemo::TransitionInfo const* closeSlide = screen->transitionOf(close);
    Screen_WaterDemo::TransitionInfo const* bannerSlide = screen->transitionOf(banner);
    ASSERT_NE(nullptr, closeSlide);
    ASSERT_NE(nullptr, bannerSlide);
    // The close button sits left of the centre column, the banner centred in the upper half.
    EXPECT_EQ(-close->getBaseSize().x, closeSlide->target.x);
    EXPECT_EQ(closeSlide->start.y, closeSlide->target.y);
    EXPECT_EQ(bannerSlide->start.x, bannerSlide->target.x);
    EXPECT_EQ(-banner->getBaseSize().y, bannerSlide->target.y);

    // Limits the loop to about ten updates, so a slide whose time never falls ends in a failed
    // check and not in an endless loop.
    float left = 0.5f;
    while (left > 0.0f && closeSlide->timeLeft > 0.0f) {
        ScreenManager::update(0.05f);
        left -= 0.05f;
        // Here start is the resting place and target the point off the screen, so f is the share
        // of the half second still to go. At f = 1, k is 1 and the widget is at target; at f =
        // 0.5, k is about 0.29; at f = 0, k is 0 and it rests at start.
        float const f = std::min(1.0f, std::max(0.0f, closeSlide->timeLeft / 0.5f));
        float const k = 1.0f - std::cos(3.14159265f * f / 2.0f);
        EXPECT_NEAR(closeSlide->start.x + k * (closeSlide->target.x - closeSlide->start.x),
                    close->getLocalPosition().x, 0.05f);
    }
    // Steps of 0.05 are not exact in floating point and may leave a sliver of time, so one more
    // update makes sure that the slide is over.
    ScreenManager::update(0.05f);
    EXPECT_NEAR(closeSlide->start.x, close->getLocalPosition().x, 1e-3f);
    EXPECT_NEAR(bannerSlide->start.y, banner->getLocalPosition().y, 1e-3f);
}

TEST(Screen_WaterDemoBanner, OnlyOtherLanguagesLookForTheirBannerWithSpanishAsEs)
{
    // An empty expected name means that there is no other banner to look for and the layout's own
    // stays.
    struct Row {
        char const* code;
        char const* expected;
    };
    for (Row const& row : std::vector<Row>{{"en", ""},
                                           {"nl", ""},
                                           {"es-sp", "/Varno/Textures/banner-es.png"},
                                           {"fr", "/Varno/Textures/banner-fr.png"},
                                           {"ru", "/Varno/Textures/banner-ru.png"}})
        EXPECT_EQ(row.expected, Screen_WaterDemo::localisedBannerName("/Varno/Textures/banner.png", row.code))
            << row.code;
    // A dot in a folder name is not an extension. Without one in the file name, the suffix goes at
    // the end and not in front of ".tures".
    EXPECT_EQ("/Varno/Tex.tures/banner-fr", Screen_WaterDemo::localisedBannerName("/Varno/Tex.tures/banner", "fr"));
}

TEST_F(Screen_WaterDemoTest, TheFrenchBannerReplacesTheLayoutsWhereItExists)
{
    // The language has to be set before the screen opens, since the banner is picked while it is
    // being built.
    Tavrin::TextManager::setCurrentLanguage(Tavrin::LANGUAGE_FRENCH_NTSC);
    Screen_WaterDemo* screen = open();
    // Set back before the first assertion, so a failure cannot leave French on for later tests.
    Tavrin::TextManager::setCurrentLanguage(Tavrin::LANGUAGE_ENGLISH_NTSC);
    ASSERT_NE(nullptr, screen);
    auto* banner = dynamic_cast<Tavrin::Widget_Label*>(widget(screen, Screen_WaterDemo::WW_BANNER));
    ASSERT_NE(nullptr, banner);
    // Fatal, because the next check reads through this texture.
    ASSERT_FALSE(banner->getBGTexture().isNull());
    EXPECT_NE(std::string::npos, banner->getBGTexture()->getFileName().find("water_demo_banner-fr.png"));
}

} // namespace
