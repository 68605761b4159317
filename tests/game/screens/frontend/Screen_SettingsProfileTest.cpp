// The profile settings on the built content: the four platform answers and
// what each reveals, the one-second collapse of a disconnected account, the
// list closing up, the two stored switches and the cloud sync asked for on
// leaving only when it is on.
#include "game/screens/frontend/Screen_SettingsProfile.h"

#include "engine/core/BroadcastManager.h"
#include "engine/core/Message.h"
#include "engine/core/ScreenCoord.h"
#include "engine/widgets/Widget_Label.h"
#include "engine/widgets/Widget_Toggle.h"
#include "game/app/GameSettings.h"
#include "game/app/ScreenSettings.h"
#include "game/app/ScreenTypes.h"
#include "support/GameMessageLog.h"
#include "support/SettingsScreenFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Tavrin::ScreenManager;
using Varno::GameSettings;
using Varno::Screen_SettingsProfile;
using P = Varno::Screen_SettingsProfile;

// Drives the screen from both sides: answer() plays the platform, while press() and the back key
// play the user. Widgets, stored settings and logged messages are then checked for the result.
class Screen_SettingsProfileTest : public TestSupport::SettingsScreenFixture {
protected:
    Screen_SettingsProfile* open()
    {
        build(Varno::ST_SETTINGS_PROFILE, [] { return new Screen_SettingsProfile(); });
        Varno::ScreenSettings::goSettingsProfile(true);
        settle();
        return top<Screen_SettingsProfile>();
    }

    // The answers differ only in their id and in the one property they carry. The tests look at
    // the widgets right after this call, so an answer has to take effect during delivery and not
    // at the next update.
    static void answer(int id, char const* key, int value)
    {
        Tavrin::Message message(16, id);
        message.mProperties.setValueForKey(key, Tavrin::Property(value));
        Tavrin::BroadcastManager::getInstancePtr()->messageTx(message);
    }

    static bool shown(Screen_SettingsProfile* screen, int id)
    {
        // Both conditions are needed, since an entry can be put away by its visibility flag or by
        // being shrunk to a height of zero.
        Tavrin::Widget* w = widget(screen, id);
        return w->isVisible() && w->getLocalScale().y > 0.0f;
    }
};

TEST_F(Screen_SettingsProfileTest, TheBuiltLayoutShowsOnlyTheResetButtonAndAsksThePlatformFourTimes)
{
    // Created before the screen opens, because the four queries are sent during opening and would
    // otherwise be missed.
    TestSupport::GameMessageLog log;
    Screen_SettingsProfile* screen = open();
    ASSERT_NE(nullptr, screen);
    EXPECT_TRUE(shown(screen, P::PW_RESET));
    for (int id : {int(P::PW_DISCONNECT_FACEBOOK), int(P::PW_DISCONNECT_TWITTER), int(P::PW_CLOUD_GROUP), int(P::PW_FACEBOOK_GROUP)}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(widget(screen, id)->isVisible());
        EXPECT_EQ(0.0f, widget(screen, id)->getLocalScale().y);
    }
    // Members hide with their group.
    EXPECT_FALSE(widget(screen, P::PW_CLOUD_TOGGLE)->isVisible());
    EXPECT_FALSE(widget(screen, P::PW_PLATFORM_SYNC)->isVisible());
    EXPECT_FALSE(widget(screen, P::PW_PLATFORM_ACCOUNT)->isVisible());
    std::vector<int> queries;
    // Other messages may be logged as well, so only the four queries are kept, in the order sent.
    // Each answer id used in the tests below is one higher than a query id here, for example 84
    // and 85.
    for (int id : log.ids)
        if (id == 84 || id == 7 || id == 62 || id == 55)
            queries.push_back(id);
    EXPECT_EQ((std::vector<int>{84, 7, 62, 55}), queries);
}

TEST_F(Screen_SettingsProfileTest, EachAnswerRevealsItsWidgetsAndIsConsumedWhateverItsValue)
{
    struct Case {
        int id;
        char const* key;
        int value;
        int publishing;
        bool cloud;
        std::vector<int> revealed;
    };
    // A publishing value of -1 means no choice has been made, and the Facebook group then stays
    // hidden even when logged in; 0 and 1 both reveal it. The cloud row with value 2 shows that
    // only an answer of exactly 1 counts as available.
    std::vector<Case> const cases = {
        {63, "isLoggedIn", 1, -1, false, {P::PW_DISCONNECT_FACEBOOK}},
        {63, "isLoggedIn", 1, 1, false, {P::PW_DISCONNECT_FACEBOOK, P::PW_FACEBOOK_GROUP}},
        {63, "isLoggedIn", 1, 0, false, {P::PW_DISCONNECT_FACEBOOK, P::PW_FACEBOOK_GROUP}},
        {85, "iCloudAvailable", 1, -1, true, {P::PW_CLOUD_GROUP}},
        {56, "isLoggedInTwitter", 1, -1, false, {P::PW_DISCONNECT_TWITTER}},
        {8, "loggedIn", 1, -1, false, {P::PW_PLATFORM_ACCOUNT}},
        {63, "isLoggedIn", 0, 1, false, {}},
        {85, "iCloudAvailable", 2, -1, true, {}},
        {56, "isLoggedInTwitter", 0, -1, false, {}},
        {8, "loggedIn", 0, -1, false, {}},
    };
    // Every entry is checked in every case, so an answer that reveals a widget belonging to
    // another account fails too.
    std::vector<int> const all = {P::PW_DISCONNECT_FACEBOOK, P::PW_DISCONNECT_TWITTER, P::PW_CLOUD_GROUP,
                                  P::PW_FACEBOOK_GROUP, P::PW_PLATFORM_ACCOUNT};
    for (Case const& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " = " + std::to_string(c.value));
        // Both settings are put in place before the screen opens, so its switches have a known
        // state to show once an answer reveals them.
        GameSettings::setAllowFacebookPublishing(c.publishing);
        GameSettings::setCloudSyncSetting(c.cloud);
        Screen_SettingsProfile* screen = open();
        ASSERT_NE(nullptr, screen);
        TestSupport::GameMessageLog after;
        answer(c.id, c.key, c.value);
        // A count of zero means the screen stopped the message before it reached this log. That
        // must hold for refusals too, not only for answers that reveal something.
        EXPECT_EQ(0u, after.count(c.id)) << "consumed";
        for (int id : all) {
            bool const expected = std::find(c.revealed.begin(), c.revealed.end(), id) != c.revealed.end();
            EXPECT_EQ(expected, widget(screen, id)->isVisible()) << id;
        }
        if (c.id == 63 && c.value == 1 && c.publishing >= 0) {
            auto* toggle = dynamic_cast<Tavrin::Widget_Toggle*>(widget(screen, P::PW_FACEBOOK_TOGGLE));
            EXPECT_EQ(c.publishing == 1, toggle->isOn());
            EXPECT_EQ(c.publishing == 1 ? "On" : "Off", dynamic_cast<Tavrin::Widget_Label*>(widget(screen, P::PW_FACEBOOK_LABEL))->getText());
        }
        if (c.id == 85 && c.value == 1) {
            EXPECT_TRUE(dynamic_cast<Tavrin::Widget_Toggle*>(widget(screen, P::PW_CLOUD_TOGGLE))->isOn());
        }
        // A revealed widget would stay visible into the next case, so each case gets a new screen.
        ScreenManager::deleteAllScreens();
        ScreenManager::update(0.0f);
    }
}

TEST_F(Screen_SettingsProfileTest, ARevealedGroupStandsDirectlyBelowTheResetButton)
{
    Screen_SettingsProfile* screen = open();
    ASSERT_NE(nullptr, screen);
    answer(85, "iCloudAvailable", 1);
    Tavrin::Widget* reset = widget(screen, P::PW_RESET);
    Tavrin::Widget* group = widget(screen, P::PW_CLOUD_GROUP);
    float const gap = 0.01f * 720.0f;
    // Positions are centres, hence the half heights. With a gap of 7.2 the two edges lie 14.4
    // apart: a reset button centred at 100 and 40 high puts a group 60 high at 100 + 20 + 14.4 +
    // 30 = 164.4.
    EXPECT_FLOAT_EQ(reset->getLocalPosition().y + 0.5f * reset->getBaseSize().y + gap + gap + 0.5f * group->getBaseSize().y,
                    group->getLocalPosition().y);
    EXPECT_FLOAT_EQ(reset->getLocalPosition().x, group->getLocalPosition().x);
    // Its members came along.
    EXPECT_TRUE(widget(screen, P::PW_CLOUD_TOGGLE)->isVisible());
}

TEST_F(Screen_SettingsProfileTest, DisconnectingTwitterFadesThenShrinksTheButtonOverOneSecondAndTheListClosesUp)
{
    Screen_SettingsProfile* screen = open();
    ASSERT_NE(nullptr, screen);
    // Both entries are revealed first, so the group's position is recorded while the button still
    // takes up room in the list. Only then can the later comparison show it moving up.
    answer(56, "isLoggedInTwitter", 1);
    answer(85, "iCloudAvailable", 1);
    Tavrin::Widget* twitter = widget(screen, P::PW_DISCONNECT_TWITTER);
    Tavrin::Widget* group = widget(screen, P::PW_CLOUD_GROUP);
    float const groupBefore = group->getLocalPosition().y;
    TestSupport::GameMessageLog log;
    press(screen, P::PW_DISCONNECT_TWITTER);
    EXPECT_EQ(1u, log.count(58));
    // Disabled at once, so that a second press during the collapse cannot ask for another
    // disconnect.
    EXPECT_FALSE(twitter->isEnabled());
    // The press started the collapse and took its first step.
    EXPECT_NEAR(0.99f, screen->timerOf(P::PW_DISCONNECT_TWITTER), 1e-4f);
    // Each step and the scale it leaves: full while fading, half way at 0.25 s left, gone at 0.
    struct Step {
        float dt;
        float scale;
    };
    // From 0.99 the time left goes to 0.75, 0.5, 0.25 and 0. The height stays full down to 0.5 and
    // then follows time left divided by 0.5, so 0.25 gives half height.
    std::vector<Step> const steps = {{0.24f, 1.0f}, {0.25f, 1.0f}, {0.25f, 0.5f}, {0.25f, 0.0f}};
    for (Step const& step : steps) {
        screen->update(step.dt, true);
        EXPECT_NEAR(step.scale, twitter->getLocalScale().y, 1e-3f) << screen->timerOf(P::PW_DISCONNECT_TWITTER);
    }
    // Collapsed for good: no later answer brings it back, and the group took its room.
    screen->update(0.05f, true);
    // The same answer revealed the button earlier in this test. After the collapse it must have no
    // effect, or a late reply would bring back an account the user has just disconnected.
    answer(56, "isLoggedInTwitter", 1);
    EXPECT_EQ(0.0f, twitter->getLocalScale().y);
    EXPECT_LT(group->getLocalPosition().y, groupBefore);
    Tavrin::Widget* reset = widget(screen, P::PW_RESET);
    // The same sum as for a group revealed alone, with 2 * 7.2 as the two gaps: the collapsed
    // button leaves neither height nor spacing behind.
    EXPECT_FLOAT_EQ(reset->getLocalPosition().y + 0.5f * reset->getBaseSize().y + 2.0f * 7.2f + 0.5f * group->getBaseSize().y,
                    group->getLocalPosition().y);
}

TEST_F(Screen_SettingsProfileTest, DisconnectingFacebookUnsetsPublishingAndCollapsesTheButtonAndItsGroup)
{
    // Any value but -1 would do here; it is needed so that the login answer reveals the group
    // along with the button and both can collapse.
    GameSettings::setAllowFacebookPublishing(1);
    Screen_SettingsProfile* screen = open();
    ASSERT_NE(nullptr, screen);
    answer(63, "isLoggedIn", 1);
    TestSupport::GameMessageLog log;
    press(screen, P::PW_DISCONNECT_FACEBOOK);
    EXPECT_EQ(1u, log.count(65));
    // Disconnecting goes back to -1, no choice made, and not to 0, which would count as a refusal
    // and still reveal the group at the next login.
    EXPECT_EQ(-1, GameSettings::getAllowFacebookPublishing());
    // Twenty-five steps of 0.05 make 1.25 seconds, enough to carry the one-second collapse past
    // its end.
    for (int frame = 0; frame < 25; ++frame)
        screen->update(0.05f, true);
    EXPECT_EQ(0.0f, widget(screen, P::PW_DISCONNECT_FACEBOOK)->getLocalScale().y);
    EXPECT_EQ(0.0f, widget(screen, P::PW_FACEBOOK_GROUP)->getLocalScale().y);
}

TEST_F(Screen_SettingsProfileTest, TheSwitchesStoreTheirValues)
{
    GameSettings::setCloudSyncSetting(false);
    // Starts at 0 because -1 would keep the group with this switch hidden, leaving nothing to
    // press.
    GameSettings::setAllowFacebookPublishing(0);
    Screen_SettingsProfile* screen = open();
    ASSERT_NE(nullptr, screen);
    answer(85, "iCloudAvailable", 1);
    answer(63, "isLoggedIn", 1);
    press(screen, P::PW_CLOUD_TOGGLE);
    EXPECT_TRUE(GameSettings::getCloudSyncSetting());
    // The value in memory and the row in the database are checked separately, since a switch that
    // changed only the first would lose the choice at the next start.
    EXPECT_EQ("1", settingsRow("CloudSync"));
    // Publishing steps 0 -> 1 -> 0.
    std::vector<int> const publishing = {1, 0, 1};
    // The third press shows that the switch goes on alternating and never steps back to the unset
    // -1.
    for (int expected : publishing) {
        press(screen, P::PW_FACEBOOK_TOGGLE);
        EXPECT_EQ(expected, GameSettings::getAllowFacebookPublishing());
        EXPECT_EQ(std::to_string(expected), settingsRow("AllowFacebookPublishing"));
    }
}

TEST_F(Screen_SettingsProfileTest, LeavingAsksForACloudSyncOnlyWhenItIsOn)
{
    for (bool cloud : {true, false}) {
        SCOPED_TRACE(cloud);
        GameSettings::setCloudSyncSetting(cloud);
        Screen_SettingsProfile* screen = open();
        ASSERT_NE(nullptr, screen);
        // Created only after opening, so the count covers nothing but the messages sent on
        // leaving.
        TestSupport::GameMessageLog log;
        screen->backKeyPressed();
        settle();
        // Exactly one request when the setting is on, so leaving must not ask twice, and none when
        // it is off.
        EXPECT_EQ(cloud ? 1u : 0u, log.count(83));
        // The stack is the same in both rounds: only the profile screen goes, and the settings
        // menu below it returns to the top whether or not a sync was requested.
        EXPECT_EQ((std::vector<unsigned int>{Varno::ST_SETTINGS_BACKGROUND, Varno::ST_SETTINGS}), stackTypes());
    }
}

} // namespace
