// The progress reset on the built content: the sequence 5, 2, 7, the two
// dialogues, the wipe that asks for a fresh save once, the save that then
// equals the seed but for the language kept, the notice that tells the truth
// when the save could not be replaced, and the return to the profile.
#include "game/screens/frontend/Screen_SettingsReset.h"

#include "engine/core/BroadcastManager.h"
#include "engine/core/DatabaseManager.h"
#include "engine/core/Message.h"
#include "engine/core/MessageReceiver.h"
#include "engine/core/PlatformManager.h"
#include "engine/core/TextManager.h"
#include "game/app/GraphicsLevel.h"
#include "game/app/ProgressResetResult.h"
#include "game/app/ScreenSettings.h"
#include "game/app/ScreenTypes.h"
#include "support/ProbeScreen.h"
#include "support/GameMessageLog.h"
#include "support/SettingsScreenFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using Tavrin::ScreenManager;
using Varno::Screen_SettingsReset;

// Stands where the game's own receiver stands: it answers the reset request
// by putting a fresh seed copy in place of the open save, or, told to fail,
// by leaving the old file as the game's reset rule does.
class ResetAnswer : public Tavrin::MessageReceiver {
public:
    // Registers for category 16, the category `answer()` sends on, so this receiver also gets the
    // dialogue answers and has to sort them out by id.
    ResetAnswer(std::string save, bool succeed) : Tavrin::MessageReceiver(16), mSave(std::move(save)), mSucceed(succeed) {}
    bool messageRx(Tavrin::Message const& message) override
    {
        // The dialogue answers arrive here too. Returning false leaves them alone and keeps
        // `requests` a count of reset requests only.
        if (message.mId != Screen_SettingsReset::RM_RESET_PROGRESS)
            return false;
        ++requests;
        // The order matters: the open save is closed before its file is overwritten, then opened
        // again so that later reads and writes go to the fresh copy. When told to fail, nothing
        // touches the file or the connection.
        if (mSucceed) {
            Tavrin::DatabaseManager::closeDatabase();
            TestSupport::SettingsScreenFixture::copySeed(mSave);
            Tavrin::DatabaseManager::openDatabase(mSave);
        }
        // Recorded on success and on failure alike, because the screen picks its notice from this
        // result once the request has been sent.
        Varno::ProgressResetResult::record(mSucceed);
        return true;
    }
    int requests = 0;

private:
    std::string mSave;
    bool mSucceed;
};

// Adds the graphics flag to what the base fixture sets up and restores, since a successful reset
// changes it.
class Screen_SettingsResetTest : public TestSupport::SettingsScreenFixture {
protected:
    void SetUp() override
    {
        SettingsScreenFixture::SetUp();
        // The level lives in a singleton that outlasts the test, so it is remembered here and put
        // back in `TearDown()` before the base fixture is taken down.
        mSavedFlag = Tavrin::PlatformManager::getInstancePtr()->getGraphicsLevel();
    }
    void TearDown() override
    {
        Varno::GraphicsLevel::setFlag(mSavedFlag);
        SettingsScreenFixture::TearDown();
    }

    // Returns null when the screen on top is not the reset screen, which is why the tests assert
    // on the pointer before they use it.
    Screen_SettingsReset* open()
    {
        build(Varno::ST_SETTINGS_RESET, [] { return new Screen_SettingsReset(); });
        Varno::ScreenSettings::goSettingsReset(true);
        settle();
        return top<Screen_SettingsReset>();
    }

    // Presses the panel's buttons by index (button 110 + index).
    static void pressAll(Screen_SettingsReset* screen, std::vector<int> const& indices)
    {
        // The sequence is given in indices, not widget ids: index 5 presses button 115.
        for (int index : indices)
            press(screen, Screen_SettingsReset::RW_FIRST_BUTTON + index);
    }

    // Gives the dialogue on top of the stack, or null when the top is no probe or a probe of
    // another name. Call `settle()` first, so that a dialogue just asked for has arrived.
    static TestSupport::ProbeScreen* dialogue()
    {
        TestSupport::ProbeScreen* shown = top<TestSupport::ProbeScreen>();
        return shown != nullptr && shown->getName() == Varno::ST_DIALOGUE ? shown : nullptr;
    }

    // Imitates a dialogue's button: the message id says which button, the "ID" property which
    // dialogue was answered. The receivers have run when this returns, so a test may check
    // `requests` without a frame in between.
    static void answer(int id, int dialogueId)
    {
        Tavrin::Message message(16, id);
        message.mProperties.setValueForKey("ID", Tavrin::Property(dialogueId));
        Tavrin::BroadcastManager::getInstancePtr()->messageTx(message);
    }

    // The player's progress: a won level's stars and a switched-off sound.
    void playSomeProgress()
    {
        ASSERT_TRUE(Tavrin::DatabaseManager::updateEntry("Settings", "Value=0", "Name='AudioOn'"));
        // Must differ from the seed's 1, so that reading 1 at the end of the reset test proves the
        // row came from the fresh copy.
        ASSERT_TRUE(Tavrin::DatabaseManager::updateEntry("Settings", "Value=0", "Name='FirstActivation'"));
        ASSERT_TRUE(Tavrin::DatabaseManager::updateEntry("PlayerData", "EventValue=9", "EventName='StarSeedsKilled'"));
    }

    unsigned int mSavedFlag = 0;
};

TEST_F(Screen_SettingsResetTest, OnlyTheSequenceInItsOrderOpensTheQuestion)
{
    struct Case {
        std::vector<int> presses;
        bool asks;
    };
    // A wrong press sets the progress back to nothing and does not itself count as a new start. In
    // 5, 5, 2, 7 the second 5 is wrong, so 2 and 7 find no progress and nothing is asked; in 5, 2,
    // 6, 5, 2, 7 the 6 clears it and the full sequence after it asks.
    std::vector<Case> const cases = {
        {{5, 2, 7}, true},
        {{0, 5, 2, 7}, true},
        {{5, 2, 6, 7}, false},
        {{5, 5, 2, 7}, false},
        {{5, 2, 6, 5, 2, 7}, true},
        {{7, 2, 5}, false},
        {{5, 2}, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.presses));
        Screen_SettingsReset* screen = open();
        ASSERT_NE(nullptr, screen);
        pressAll(screen, c.presses);
        settle();
        TestSupport::ProbeScreen* question = dialogue();
        EXPECT_EQ(c.asks, question != nullptr);
        if (question != nullptr) {
            EXPECT_EQ(1, question->properties().getValueForKey("DialogueType")->asInt());
            EXPECT_EQ(0, question->properties().getValueForKey("ID")->asInt());
            EXPECT_EQ(Tavrin::TextManager::getString("ARE_YOU_SURE"), question->properties().getValueForKey("Header")->asString());
            // Asking uses up the sequence, so a further question needs all three presses again.
            EXPECT_EQ(0, screen->progress());
        }
        // Empties the stack so that the next case gets a new screen, with no progress or dialogue
        // left from this one.
        ScreenManager::deleteAllScreens();
        ScreenManager::update(0.0f);
    }
}

TEST_F(Screen_SettingsResetTest, YesResetsOnceAndTheSaveThenEqualsTheSeedButForTheKeptLanguage)
{
    playSomeProgress();
    // Starts from a level other than the 512 expected after the reset, so the check below shows a
    // real change.
    Varno::GraphicsLevel::setFlag(Varno::GraphicsLevel::GF_LOW);
    ResetAnswer game(mDatabase, true);
    Screen_SettingsReset* screen = open();
    ASSERT_NE(nullptr, screen);
    pressAll(screen, {5, 2, 7});
    settle();
    ASSERT_NE(nullptr, dialogue());
    // YES goes out as a message of its own, so the question probe stays as it is and the screen
    // alone reacts.
    answer(Screen_SettingsReset::RM_YES, Screen_SettingsReset::RD_CONFIRM);
    EXPECT_EQ(1, game.requests);
    EXPECT_EQ(512u, Tavrin::PlatformManager::getInstancePtr()->getGraphicsLevel());
    settle();
    TestSupport::ProbeScreen* notice = dialogue();
    ASSERT_NE(nullptr, notice);
    EXPECT_EQ(0, notice->properties().getValueForKey("DialogueType")->asInt());
    EXPECT_EQ(1, notice->properties().getValueForKey("ID")->asInt());
    EXPECT_EQ(Tavrin::TextManager::getString("GAME_IS_RESET"), notice->properties().getValueForKey("Body")->asString());

    // OK: the language is stored again and the screen goes back by itself.
    answer(Screen_SettingsReset::RM_OK, Screen_SettingsReset::RD_NOTICE);
    EXPECT_EQ(3, screen->returnCountdown());
    screen->backKeyPressed();
    EXPECT_FALSE(screen->isLeaving()) << "the back key waits for the countdown";
    // Four rounds let the countdown of 3 run out and the move to the profile finish.
    for (int i = 0; i < 4; ++i)
        settle();
    EXPECT_EQ((std::vector<unsigned int>{Varno::ST_SETTINGS_BACKGROUND, Varno::ST_SETTINGS_PROFILE}), stackTypes());

    std::string const fresh = mDir.file("fresh.db");
    copySeed(fresh);
    std::vector<std::string> expected = TestSupport::TestDatabase::dump(fresh);
    // Two empty dumps would compare equal, so this makes sure there is something to compare.
    ASSERT_FALSE(expected.empty());
    std::vector<std::string> actual = TestSupport::TestDatabase::dump(mDatabase);
    // The one row allowed to differ: the seed holds -1 and an empty text, the reset save 0 and the
    // current language's name. Each form is taken out of its own dump, and the rest must match row
    // for row, in order.
    std::string const kept = "PlayerData: 2|PreferredLanguage|0|" +
                             Tavrin::TextManager::languageToString(Tavrin::TextManager::getCurrentLanguage());
    auto const language = std::find(actual.begin(), actual.end(), kept);
    ASSERT_NE(actual.end(), language);
    actual.erase(language);
    expected.erase(std::find(expected.begin(), expected.end(), std::string("PlayerData: 2|PreferredLanguage|-1|")));
    EXPECT_EQ(expected, actual);
    // A first run's Play shows the tutorial.
    EXPECT_EQ("1", settingsRow("FirstActivation"));
}

TEST_F(Screen_SettingsResetTest, AFailedResetKeepsTheSaveAndTheFlagAndSaysSo)
{
    playSomeProgress();
    Varno::GraphicsLevel::setFlag(Varno::GraphicsLevel::GF_LOW);
    // Taken after the progress was written, so the comparison at the end covers the player's
    // changes and not just the seed's rows.
    std::vector<std::string> const before = TestSupport::TestDatabase::dump(mDatabase);
    ResetAnswer game(mDatabase, false);
    Screen_SettingsReset* screen = open();
    ASSERT_NE(nullptr, screen);
    pressAll(screen, {5, 2, 7});
    settle();
    answer(Screen_SettingsReset::RM_YES, Screen_SettingsReset::RD_CONFIRM);
    EXPECT_EQ(1, game.requests);
    settle();
    TestSupport::ProbeScreen* notice = dialogue();
    ASSERT_NE(nullptr, notice);
    EXPECT_EQ(Tavrin::TextManager::getString("RESET_FAILED"), notice->properties().getValueForKey("Body")->asString());
    // Guards against both keys giving the same text, in which case the check above would prove
    // nothing.
    EXPECT_NE(Tavrin::TextManager::getString("GAME_IS_RESET"), notice->properties().getValueForKey("Body")->asString());
    // The level that `GF_LOW` set before the reset, unlike the 512 of a successful one.
    EXPECT_EQ(64u, Tavrin::PlatformManager::getInstancePtr()->getGraphicsLevel());
    EXPECT_EQ(before, TestSupport::TestDatabase::dump(mDatabase));
}

TEST_F(Screen_SettingsResetTest, AResetRequestNobodyAnswersCountsAsFailed)
{
    Screen_SettingsReset* screen = open();
    ASSERT_NE(nullptr, screen);
    // Leaves an old success behind with no `ResetAnswer` listening. The screen must not take it
    // for the answer to its own request, or it would announce a reset that never happened.
    Varno::ProgressResetResult::record(true);
    answer(Screen_SettingsReset::RM_YES, Screen_SettingsReset::RD_CONFIRM);
    settle();
    TestSupport::ProbeScreen* notice = dialogue();
    ASSERT_NE(nullptr, notice);
    EXPECT_EQ(Tavrin::TextManager::getString("RESET_FAILED"), notice->properties().getValueForKey("Body")->asString());
}

TEST_F(Screen_SettingsResetTest, AnswersOfOtherDialoguesAndNoArePassedOn)
{
    ResetAnswer game(mDatabase, true);
    Screen_SettingsReset* screen = open();
    ASSERT_NE(nullptr, screen);
    TestSupport::GameMessageLog after;
    // An answer counts only as the right pair of button and dialogue. Here YES (14) names dialogue
    // 4, OK (16) names the question's 0 instead of the notice's 1, and 15 answers the question
    // without being YES. All three reach the log.
    answer(Screen_SettingsReset::RM_YES, 4);
    answer(Screen_SettingsReset::RM_OK, 0);
    answer(15, Screen_SettingsReset::RD_CONFIRM);
    EXPECT_EQ((std::vector<int>{14, 16, 15}), after.ids);
    EXPECT_EQ(0, game.requests);
    // -1 means no countdown is running; OK on the notice would have set it to 3.
    EXPECT_EQ(-1, screen->returnCountdown());
}

TEST_F(Screen_SettingsResetTest, EveryPanelPressJigglesItsButtonAndOthersDoNot)
{
    Screen_SettingsReset* screen = open();
    ASSERT_NE(nullptr, screen);
    Tavrin::Widget* pressed = widget(screen, 113);
    Tavrin::Widget* other = widget(screen, 114);
    press(screen, 113);
    bool moved = false;
    // Steps the screen directly through 0.4 s in frames of 0.05 s. `moved` latches, because the
    // swinging scale may be back at 1 in a given frame.
    for (int frame = 0; frame < 8; ++frame) {
        screen->update(0.05f, true);
        moved = moved || pressed->getLocalScale().x != 1.0f;
        // Stretched one way, squashed the other.
        EXPECT_NEAR(2.0f, pressed->getLocalScale().x + pressed->getLocalScale().y, 1e-4f);
        EXPECT_EQ(1.0f, other->getLocalScale().x);
    }
    EXPECT_TRUE(moved);
}

} // namespace
