// The dialogue screen: its buttons per type, the answer messages with the
// asker's id, the back key, and its opening and closing.
#include "game/screens/ingame/Screen_Dialogue.h"

#include "engine/core/BroadcastManager.h"
#include "engine/core/Callback.h"
#include "engine/core/Message.h"
#include "engine/core/MessageReceiver.h"
#include "engine/core/PropertyList.h"
#include "engine/screens/ScreenManager.h"
#include "engine/widgets/Widget_Label.h"
#include "engine/widgets/Widget_PushButton.h"
#include "support/ScreenSteps.h"
#include "tests/game/screens/ingame/OverlayTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Tavrin::ScreenManager;
using Varno::Screen_Dialogue;

// The answers the dialogue broadcasts: (message id, "ID").
class AnswerLog : public Tavrin::MessageReceiver {
public:
    // Hands the base class the dialogue's message category, the one whose messages this log is
    // built to receive.
    AnswerLog() : Tavrin::MessageReceiver(Screen_Dialogue::MESSAGE_CATEGORY) {}
    // Keeps the four answers and skips other messages of the category, so an empty list means that
    // no button's answer went out.
    bool messageRx(Tavrin::Message const& message) override
    {
        if (message.mId == Screen_Dialogue::DA_YES || message.mId == Screen_Dialogue::DA_NO
            || message.mId == Screen_Dialogue::DA_OK || message.mId == Screen_Dialogue::DA_SHARE) {
            Tavrin::Property const* id = message.mProperties.getValueForKey("ID");
            // An answer without an "ID" property is logged as -100. That stays apart from -1,
            // which the dialogue itself sends when the asker gave no id.
            answers.push_back({message.mId, id != nullptr ? id->asInt() : -100});
            Tavrin::Property const* text = message.mProperties.getValueForKey("message");
            // Rewritten with each logged answer, so it holds the text of the latest one and is
            // empty if that answer carried no "message".
            shared = text != nullptr ? text->asString() : std::string();
        }
        return false;
    }
    std::vector<std::pair<int, int>> answers;
    std::string shared;
};

// Leaves the record untouched for any other screen type, so this loader only ever supplies the
// dialogue.
void loadDialogue(void* record)
{
    auto* load = static_cast<ScreenManager::ScreenLoaderCallbackParameters*>(record);
    if (load->name == Screen_Dialogue::SCREEN_TYPE)
        load->screen = new Screen_Dialogue();
}

class Screen_DialogueTest : public OverlayTest::OverlayFixture {
protected:
    void SetUp() override
    {
        OverlayTest::OverlayFixture::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be asked
        // for here before the screens are used.
        if (HasFatalFailure())
            return;
        ScreenManager::deleteAllScreens();
        ScreenManager::addScreenLoader(50, mLoader);
    }

    // Takes the set-up down in reverse: the screens first, then the loader, and the base fixture
    // last, once nothing here needs it.
    void TearDown() override
    {
        ScreenManager::deleteAllScreens();
        ScreenManager::removeScreenLoader(mLoader);
        ScreenManager::update(0.0f);
        OverlayTest::OverlayFixture::TearDown();
    }

    // Pushes the dialogue and lets it open fully.
    Screen_Dialogue* ask(Tavrin::PropertyList const& parameters)
    {
        ScreenManager::pushScreen(Screen_Dialogue::SCREEN_TYPE, parameters);
        ScreenManager::commitScreenChanges();
        ScreenManager::update(0.0f);
        // The opening takes 0.5 s, so 0.6 s brings the dialogue past it, with its widgets at rest
        // where a tap expects them.
        TestSupport::runScreens(0.6f);
        // Null when the top screen is not a dialogue; the callers assert on it before going on.
        return dynamic_cast<Screen_Dialogue*>(ScreenManager::peekTop());
    }

    // Builds the parameters an asker would push. An id of -1 leaves the "ID" property out
    // altogether instead of sending -1.
    static Tavrin::PropertyList question(int type, int id)
    {
        Tavrin::PropertyList parameters;
        parameters.setValueForKey("DialogueType", Tavrin::Property(type));
        parameters.setValueForKey("Header", Tavrin::Property("Quit?"));
        parameters.setValueForKey("Body", Tavrin::Property("Are you sure?"));
        if (id != -1)
            parameters.setValueForKey("ID", Tavrin::Property(id));
        return parameters;
    }

    // Collects the buttons in the fixed order of the list, so the result compares directly with an
    // expected vector in ascending order. A button that does not exist and one that is hidden are
    // both left out.
    static std::vector<int> visibleButtons(Screen_Dialogue* dialogue)
    {
        std::vector<int> shown;
        for (int id : {300, 310, 320, 400, 410})
            if (Tavrin::Widget* widget = dialogue->getWidgetManager()->getWidget(id))
                if (widget->isVisible())
                    shown.push_back(id);
        return shown;
    }

    // The cast is unchecked, so the id must belong to a push button that the dialogue really has,
    // such as 300 or 310.
    static std::string caption(Screen_Dialogue* dialogue, int id)
    {
        return static_cast<Tavrin::Widget_PushButton*>(dialogue->getWidgetManager()->getWidget(id))->getText();
    }

    // Kept as a member because removeScreenLoader must be given the same callback that
    // addScreenLoader got.
    Tavrin::SharedPtr<Tavrin::Callback> mLoader =
        Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::Callback(&loadDialogue));
};

TEST_F(Screen_DialogueTest, EachTypeShowsItsButtons)
{
    struct Case {
        int type;
        std::vector<int> buttons;
    };
    // Types 1 and 4 show the same pair and differ only in their answer to the back key, tested
    // further down. Type 7 is expected to show no button at all.
    std::vector<Case> const cases = {
        {0, {320}}, {1, {300, 310}}, {2, {300, 310, 320}}, {3, {320, 400, 410}}, {4, {300, 310}}, {7, {}}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.type);
        // Drops the dialogue of the row before, so the one that ask() returns is this row's.
        ScreenManager::deleteAllScreens();
        Screen_Dialogue* dialogue = ask(question(c.type, 1));
        ASSERT_NE(nullptr, dialogue);
        EXPECT_EQ(c.buttons, visibleButtons(dialogue));
    }
}

TEST_F(Screen_DialogueTest, YesAnswersFourteenWithTheAskersIdAndPopsTheDialogue)
{
    AnswerLog log;
    Tavrin::PropertyList parameters = question(Screen_Dialogue::DT_YES_NO, 7);
    parameters.setValueForKey("YesText", Tavrin::Property("Quit now"));
    Screen_Dialogue* dialogue = ask(parameters);
    ASSERT_NE(nullptr, dialogue);
    EXPECT_EQ("Quit now", caption(dialogue, 300)) << "shown as given";
    EXPECT_EQ("No", caption(dialogue, 310)) << "the localised NO";
    EXPECT_EQ("Quit?", static_cast<Tavrin::Widget_Label*>(dialogue->getWidgetManager()->getWidget(100))->getText());

    // The tap only starts the closing. The answer goes out when the closing has run, which is why
    // the log is checked both before and after the next 0.6 s.
    TestSupport::tapWidget(dialogue, Screen_Dialogue::DW_YES);
    EXPECT_TRUE(dialogue->isClosing());
    EXPECT_TRUE(log.answers.empty()) << "only once closed";
    TestSupport::runScreens(0.6f);
    EXPECT_EQ((std::vector<std::pair<int, int>>{{14, 7}}), log.answers);
    // One more update before the look at the stack, which must then be empty since the dialogue
    // was its only screen.
    ScreenManager::update(0.0f);
    EXPECT_EQ(nullptr, ScreenManager::peekTop());
}

TEST_F(Screen_DialogueTest, EachButtonSendsItsAnswer)
{
    struct Case {
        int type;
        int button;
        int answer;
    };
    // The answer follows the button and not the type: 310 sends 15 for types 1 and 4, and 320
    // sends 16 for types 0 and 2.
    std::vector<Case> const cases = {{1, 310, 15}, {0, 320, 16}, {2, 320, 16}, {4, 300, 14}, {4, 310, 15}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.button);
        // The old dialogue goes before the new log is made, and each row has its own log, so no
        // answer is counted in the wrong row.
        ScreenManager::deleteAllScreens();
        AnswerLog log;
        Screen_Dialogue* dialogue = ask(question(c.type, 3));
        ASSERT_NE(nullptr, dialogue);
        TestSupport::tapWidget(dialogue, c.button);
        TestSupport::runScreens(0.6f);
        EXPECT_EQ((std::vector<std::pair<int, int>>{{c.answer, 3}}), log.answers);
    }
}

TEST_F(Screen_DialogueTest, TheBackKeyAnswersByTypeOnlyOnce)
{
    struct Case {
        int type;
        std::vector<std::pair<int, int>> answers;
    };
    // The back key stands for No (15) where type 1 offers yes and no, and for OK (16) with types 0
    // and 2. Types 3 and 4 send nothing.
    std::vector<Case> const cases = {{1, {{15, 7}}}, {0, {{16, 7}}}, {2, {{16, 7}}}, {3, {}}, {4, {}}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.type);
        ScreenManager::deleteAllScreens();
        AnswerLog log;
        ASSERT_NE(nullptr, ask(question(c.type, 7)));
        ScreenManager::backButtonOnRemotePressed();
        ScreenManager::update(0.01f);
        // The second press comes 0.01 s after the first, while the dialogue is still closing. The
        // 1.2 s that follow leave time for a second answer to show up if this press started one.
        ScreenManager::backButtonOnRemotePressed();
        ScreenManager::update(0.01f);
        TestSupport::runScreens(1.2f);
        EXPECT_EQ(c.answers, log.answers);
    }
}

TEST_F(Screen_DialogueTest, ShareSendsTheHeaderAndBodyAndCloseSendsNothing)
{
    AnswerLog log;
    Screen_Dialogue* dialogue = ask(question(Screen_Dialogue::DT_OK_SHARE, 4));
    ASSERT_NE(nullptr, dialogue);
    TestSupport::tapWidget(dialogue, Screen_Dialogue::DW_SHARE);
    TestSupport::runScreens(0.6f);
    EXPECT_EQ((std::vector<std::pair<int, int>>{{59, 4}}), log.answers);
    // Header, a dash, body and the tag, joined in that order from the texts that question() sets.
    EXPECT_EQ("Quit?-Are you sure? #Nembo", log.shared);

    ScreenManager::deleteAllScreens();
    // Only the answers are emptied; the shared text keeps its old value, and the second half does
    // not look at it.
    log.answers.clear();
    Tavrin::PropertyList parameters = question(Screen_Dialogue::DT_OK_SHARE, 4);
    // With this property set, type 3 loses button 410 from its usual 320, 400 and 410.
    parameters.setValueForKey("NoTwitter", Tavrin::Property(1));
    dialogue = ask(parameters);
    ASSERT_NE(nullptr, dialogue);
    EXPECT_EQ((std::vector<int>{320, 400}), visibleButtons(dialogue)) << "no share without sharing";
    TestSupport::tapWidget(dialogue, Screen_Dialogue::DW_CLOSE);
    TestSupport::runScreens(0.6f);
    EXPECT_TRUE(log.answers.empty());
    ScreenManager::update(0.0f);
    EXPECT_EQ(nullptr, ScreenManager::peekTop()) << "closed all the same";
}

TEST_F(Screen_DialogueTest, WithoutAnIdTheAnswerCarriesMinusOne)
{
    AnswerLog log;
    // Here -1 tells question() to leave the id out, so the -1 in the answer comes from the
    // dialogue. A missing property would have been logged as -100.
    Screen_Dialogue* dialogue = ask(question(Screen_Dialogue::DT_OK, -1));
    ASSERT_NE(nullptr, dialogue);
    TestSupport::tapWidget(dialogue, Screen_Dialogue::DW_OK);
    TestSupport::runScreens(0.6f);
    EXPECT_EQ((std::vector<std::pair<int, int>>{{16, -1}}), log.answers);
}

TEST_F(Screen_DialogueTest, ThePanelOpensFromHalfItsSizeOverHalfASecond)
{
    // Pushed by hand because ask() would already run the whole opening, and this test needs its
    // first moments.
    ScreenManager::pushScreen(Screen_Dialogue::SCREEN_TYPE, question(Screen_Dialogue::DT_OK, 1));
    ScreenManager::commitScreenChanges();
    ScreenManager::update(0.0f);
    auto* dialogue = dynamic_cast<Screen_Dialogue*>(ScreenManager::peekTop());
    ASSERT_NE(nullptr, dialogue);
    Tavrin::Widget* panel = dialogue->getWidgetManager()->getWidget(Screen_Dialogue::DW_PANEL);
    ASSERT_NE(nullptr, panel);
    EXPECT_FLOAT_EQ(0.5f, dialogue->getTimer());
    ScreenManager::update(0.01f);
    // The tolerance of 5 leaves room for what the panel has grown in the first 0.01 s.
    EXPECT_NEAR(330.0f, panel->getBaseSize().x, 5.0f) << "about half of 660";
    Tavrin::Widget* ok = dialogue->getWidgetManager()->getWidget(Screen_Dialogue::DW_OK);
    EXPECT_GT(ok->getLocalPosition().y, 720.0f) << "the OK button rises from below the screen";
    // Together with the 0.01 s before, this passes the 0.5 s of the opening, so the exact end
    // values can be expected.
    TestSupport::runScreens(0.5f);
    EXPECT_FLOAT_EQ(660.0f, panel->getBaseSize().x);
    EXPECT_FLOAT_EQ(480.0f, ok->getLocalPosition().y);
}

TEST_F(Screen_DialogueTest, AButtonWhileOpeningClosesFromTheFullyOpenedLook)
{
    AnswerLog log;
    ScreenManager::pushScreen(Screen_Dialogue::SCREEN_TYPE, question(Screen_Dialogue::DT_YES_NO, 2));
    ScreenManager::commitScreenChanges();
    ScreenManager::update(0.0f);
    auto* dialogue = dynamic_cast<Screen_Dialogue*>(ScreenManager::peekTop());
    ASSERT_NE(nullptr, dialogue);
    ScreenManager::update(0.1f);
    // Calls the handler directly, so the press does not depend on where a half-opened dialogue has
    // its button.
    dialogue->handleEvent(Screen_Dialogue::DW_NO, Tavrin::Widget::WidgetActionRet(), nullptr);
    EXPECT_TRUE(dialogue->isClosing());
    // The closing gets its full half second, although only 0.1 s of the opening had run.
    EXPECT_FLOAT_EQ(0.5f, dialogue->getTimer());
    ScreenManager::update(0.01f);
    Tavrin::Widget* panel = dialogue->getWidgetManager()->getWidget(Screen_Dialogue::DW_PANEL);
    // Close to the full 660, so the closing shrinks from the open size and not from the smaller
    // size reached when the button was pressed.
    EXPECT_NEAR(660.0f, panel->getBaseSize().x, 5.0f);
    TestSupport::runScreens(0.6f);
    EXPECT_EQ((std::vector<std::pair<int, int>>{{15, 2}}), log.answers);
}

TEST_F(Screen_DialogueTest, TheOpenDialogueDrawsItsPanelOverADimmedScreen)
{
    Screen_Dialogue* dialogue = ask(question(Screen_Dialogue::DT_OK, 1));
    ASSERT_NE(nullptr, dialogue);
    // A white ground makes the dimming measurable: over black, a black backdrop would change
    // nothing.
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    dialogue->draw(1);
    // Puts the clear colour back to black, since it is GL state that outlives this test.
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    // The backdrop's black at alpha 160 over white, outside the panel.
    TestSupport::GLContext::Pixel const dimmed = screenPixel(Tavrin::Vector2(100.0f, 100.0f));
    // Black at alpha 160 leaves 255 - 160 = 95 of the white; the 3 allows for rounding.
    EXPECT_NEAR(95, dimmed[0], 3) << describe(dimmed);
    // The panel's cream inside its frame, away from texts and buttons.
    TestSupport::GLContext::Pixel const panel = screenPixel(Tavrin::Vector2(360.0f, 400.0f));
    EXPECT_GT(panel[0], 200) << describe(panel);
    // More red than blue tells the cream from white or grey, which would pass the brightness check
    // alone.
    EXPECT_GT(panel[0], panel[2]) << describe(panel);
}

} // namespace
