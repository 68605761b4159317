// The full-screen alert on the content the build assembles: the layout built
// only once its curve is there, the opening spin, grow and fade, the closing
// by the back key or the button, the guards on second presses and
// transitions, and the pause while another screen covers it.
#include "game/screens/frontend/Screen_FullScreenAlert.h"

#include "engine/core/CurveManager.h"
#include "engine/core/FH_StandardFileSystem.h"
#include "engine/core/FileManager.h"
#include "engine/core/ScreenCoord.h"
#include "engine/core/TextManager.h"
#include "engine/graphics/FontManager.h"
#include "engine/screens/ScreenManager.h"
#include "engine/widgets/Widget_Label.h"
#include "game/app/GameSettings.h"
#include "game/app/ScreenTypes.h"
#include "support/HoldingHandler.h"
#include "support/PixelTest.h"
#include "support/ScreenSteps.h"
#include "support/StandInLoader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using Tavrin::ScreenManager;
using Varno::Screen_FullScreenAlert;

// The fade has to bring the text back to exactly this colour, full alpha included.
Tavrin::Color const kLayoutTextColour(120, 60, 10, 255); // the outline of the outlined font

class Screen_FullScreenAlertTest : public TestSupport::PixelTest {
protected:
    void SetUp() override
    {
        TestSupport::PixelTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be
        // checked here before going on.
        if (HasFatalFailure())
            return;
        // The prefix comes first because the script below is named by a path inside the built
        // content.
        Tavrin::FileManager::getInstancePtr()->getDefaultHandler()->addSearchPrefix(1, mPrefix);
        Tavrin::FontManager::getInstancePtr()->removeAllFonts();
        Varno::GameSettings::reloadGameFonts();
        Tavrin::TextManager::clearAll();
        Tavrin::TextManager::loadScriptFromTSV("/Varno/Script/Zeph.txt",
                                               std::vector<Tavrin::Language>{Tavrin::LANGUAGE_ENGLISH_NTSC});
        ScreenManager::deleteAllScreens();
        ScreenManager::addScreenLoader(50, mLoader);
    }

    void TearDown() override
    {
        // Screens go first, while the loader and the content they came from are still in place.
        ScreenManager::deleteAllScreens();
        ScreenManager::removeScreenLoader(mLoader);
        ScreenManager::update(0.0f);
        Tavrin::FileManager::getInstancePtr()->getDefaultHandler()->removeSearchPrefix(mPrefix);
        TestSupport::PixelTest::TearDown();
    }

    // Over a stand-in of the level select, with a plain push, as the level select pushes it.
    Screen_FullScreenAlert* push(char const* text)
    {
        // Gives the alert a screen to return to, which the closing tests look for once it has
        // popped itself.
        ScreenManager::pushScreen(Varno::ST_LEVEL_SELECT);
        Tavrin::PropertyList parameters;
        // With null the "Text" key is left out altogether, which is not the same as passing an
        // empty text.
        if (text != nullptr)
            parameters.setValueForKey("Text", Tavrin::Property(text));
        ScreenManager::pushScreen(Screen_FullScreenAlert::SCREEN_TYPE, parameters);
        ScreenManager::commitScreenChanges();
        // An update of zero length, so the caller gets the alert before any of its opening has
        // run.
        ScreenManager::update(0.0f);
        return dynamic_cast<Screen_FullScreenAlert*>(ScreenManager::peekTop());
    }

    static Tavrin::Widget_Label* label(Screen_FullScreenAlert* alert, int id)
    {
        return dynamic_cast<Tavrin::Widget_Label*>(alert->getWidgetManager()->getWidget(id));
    }

    static void step(float seconds)
    {
        // The slack of 0.005 absorbs rounding in t, so step(0.3f) makes six updates of 0.05 and
        // not a seventh.
        for (float t = 0.0f; t + 0.005f < seconds; t += 0.05f)
            ScreenManager::update(0.05f);
    }

    static bool sameColour(Tavrin::Color const& a, Tavrin::Color const& b)
    {
        return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
    }

    std::string mPrefix = VARNO_CONTENT_BUILD_DIR;
    // Kept as a member because the same callback must be handed to both addScreenLoader and
    // removeScreenLoader.
    Tavrin::SharedPtr<Tavrin::Callback> mLoader = Tavrin::SharedPtr<Tavrin::Callback>(
        new Tavrin::Callback(&TestSupport::loadOrStandIn<Screen_FullScreenAlert::SCREEN_TYPE, Screen_FullScreenAlert>));
};

TEST_F(Screen_FullScreenAlertTest, TheLayoutWaitsForItsCurve)
{
    // Drops curves loaded by earlier tests, so the alert has to ask for its curve again while the
    // handler below holds files back.
    Tavrin::CurveManager::destroyInstance();
    TestSupport::HoldingHandler holding;
    Tavrin::FileManager::getInstancePtr()->addFileHandler(0, &holding);
    Screen_FullScreenAlert* alert = push("Not yet!");
    ASSERT_NE(nullptr, alert);
    step(0.3f);
    EXPECT_EQ(nullptr, alert->getWidgetManager()->getWidget(Screen_FullScreenAlert::AW_TEXT));
    EXPECT_LE(alert->getAnimationTimer(), 0.0f) << "nothing animates before the layout";
    // The layout is built within this call: the label is looked up right after it, with no update
    // between.
    holding.release();
    // The handler is a local object, so the file manager must let go of it before the test ends.
    Tavrin::FileManager::getInstancePtr()->removeFileHandler(&holding);
    Tavrin::Widget_Label* text = label(alert, Screen_FullScreenAlert::AW_TEXT);
    ASSERT_NE(nullptr, text);
    EXPECT_EQ("Not yet!", text->getText());
    // The opening starts in full when the layout arrives. The 0.3 seconds spent waiting have used
    // up none of it.
    EXPECT_FLOAT_EQ(Screen_FullScreenAlert::ANIMATION_LENGTH, alert->getAnimationTimer());
}

TEST_F(Screen_FullScreenAlertTest, OpensTurningGrowingAndFadingInThenHoldsStill)
{
    Screen_FullScreenAlert* alert = push("This level opens on 24 December 2026.");
    ASSERT_NE(nullptr, alert);
    Tavrin::Widget_Label* text = label(alert, Screen_FullScreenAlert::AW_TEXT);
    Tavrin::Widget_Label* panel = label(alert, 10);
    ASSERT_NE(nullptr, text);
    ASSERT_NE(nullptr, panel);
    // Entered at the opening's first moment: half the wrapped size.
    float const half = text->getTextScale();

    ScreenManager::update(0.05f);
    // The opening turns from -INTRO_SPIN up to 0, and after a single step it has hardly left its
    // starting angle.
    EXPECT_NEAR(-Screen_FullScreenAlert::INTRO_SPIN, text->getLocalAngle(), 0.05f) << "turned back by 0.3";
    EXPECT_LT(text->getLocalScale().x, 0.6f) << "half its size";
    EXPECT_LT(text->getTextColor().a, 60);
    EXPECT_LT(panel->getBGColor().a, 60) << "every label with a picture fades";
    EXPECT_TRUE(sameColour(Tavrin::Color(255, 255, 255, 255), text->getBGColor()))
        << "a label without a picture keeps the colour that draws no box behind its text";
    EXPECT_FLOAT_EQ(0.0f, panel->getLocalAngle()) << "only the text turns";
    EXPECT_FLOAT_EQ(1.0f, panel->getLocalScale().x) << "only the text grows";

    step(0.5f);
    EXPECT_FLOAT_EQ(0.0f, alert->getAnimationTimer());
    EXPECT_FLOAT_EQ(0.0f, text->getLocalAngle());
    EXPECT_FLOAT_EQ(1.0f, text->getLocalScale().x);
    EXPECT_FLOAT_EQ(2.0f * half, text->getTextScale()) << "grown to the wrapped size";
    EXPECT_TRUE(sameColour(kLayoutTextColour, text->getTextColor()));
    EXPECT_TRUE(sameColour(Tavrin::Color(255, 255, 255, 255), panel->getBGColor()));
    // Another second with no input shows that the alert does not close on a timer.
    step(1.0f);
    EXPECT_EQ(alert, ScreenManager::peekTop()) << "it stays until it is closed";
}

TEST_F(Screen_FullScreenAlertTest, WithoutTextTheLabelKeepsItsLayoutTextAndGrowsTowardsScaleOne)
{
    Screen_FullScreenAlert* alert = push(nullptr);
    ASSERT_NE(nullptr, alert);
    Tavrin::Widget_Label* text = label(alert, Screen_FullScreenAlert::AW_TEXT);
    ASSERT_NE(nullptr, text);
    EXPECT_EQ("", alert->getText());
    EXPECT_EQ("", text->getText()) << "the layout's own text";
    step(0.6f);
    // With no text passed in there is no wrapped size to grow to, so the scale ends at 1.
    EXPECT_FLOAT_EQ(1.0f, text->getTextScale());
}

TEST_F(Screen_FullScreenAlertTest, BackOrTheButtonClosesItInReverseAndItPopsItselfOnce)
{
    struct Case {
        char const* name;
        bool button;
    };
    for (Case const c : {Case{"back key", false}, Case{"button", true}}) {
        SCOPED_TRACE(c.name);
        ScreenManager::deleteAllScreens();
        Screen_FullScreenAlert* alert = push("Not yet!");
        ASSERT_NE(nullptr, alert);
        // Long enough for the opening to finish, so the closing starts from rest.
        step(0.6f);
        if (c.button) {
            TestSupport::tapWidget(alert, Screen_FullScreenAlert::AW_CLOSE);
        } else {
            ScreenManager::backButtonOnRemotePressed();
            ScreenManager::update(0.0f);
        }
        ASSERT_TRUE(alert->isClosing());
        step(0.25f);
        Tavrin::Widget_Label* text = label(alert, Screen_FullScreenAlert::AW_TEXT);
        ASSERT_NE(nullptr, text);
        // The closing goes on past 0 towards +INTRO_SPIN instead of running back to the negative
        // angle of the opening.
        EXPECT_GT(text->getLocalAngle(), 0.02f) << "turning the other way";
        EXPECT_LT(text->getLocalAngle(), Screen_FullScreenAlert::INTRO_SPIN);
        // A second press does not start the closing again.
        ScreenManager::backButtonOnRemotePressed();
        ScreenManager::update(0.0f);
        // That makes 0.55 seconds since the first press, enough for a closing that simply ran on,
        // but only 0.3 since the second.
        step(0.3f);
        // A last update of no length gives the manager the chance to carry out the pop that the
        // alert asked for.
        ScreenManager::update(0.0f);
        ASSERT_NE(nullptr, ScreenManager::peekTop());
        // A second pop would have taken the level select away as well.
        EXPECT_EQ(unsigned(Varno::ST_LEVEL_SELECT), ScreenManager::peekTop()->getName());
    }
}

TEST_F(Screen_FullScreenAlertTest, BackDuringTheOpeningClosesFromTheFullyShownState)
{
    Screen_FullScreenAlert* alert = push("Not yet!");
    ASSERT_NE(nullptr, alert);
    // Two updates leave the opening part way, with the text still clearly below full size.
    step(0.1f);
    Tavrin::Widget_Label* text = label(alert, Screen_FullScreenAlert::AW_TEXT);
    ASSERT_NE(nullptr, text);
    ASSERT_LT(text->getLocalScale().x, 0.9f);
    alert->backKeyPressed();
    ScreenManager::update(0.01f);
    // After 0.01 seconds of closing the text is almost at full size and upright, so it jumped to
    // the shown state and did not shrink from where the opening had got to.
    EXPECT_GT(text->getLocalScale().x, 0.97f);
    EXPECT_NEAR(0.0f, text->getLocalAngle(), 0.02f);
}

TEST_F(Screen_FullScreenAlertTest, BackDuringAScreenTransitionIsIgnored)
{
    Screen_FullScreenAlert* alert = push("Not yet!");
    ASSERT_NE(nullptr, alert);
    step(0.6f);
    ScreenManager::pushScreen(Varno::ST_DIALOGUE);
    ScreenManager::commitScreenChanges(1, 1.0f);
    // Only a small part of the one-second transition has passed, so the press below falls inside
    // it.
    ScreenManager::update(0.05f);
    ASSERT_TRUE(ScreenManager::isTransitioning());
    alert->backKeyPressed();
    EXPECT_FALSE(alert->isClosing());
    EXPECT_FALSE(alert->isExiting()) << "the press does not count";
}

TEST_F(Screen_FullScreenAlertTest, CoveredByAnotherScreenItsAnimationStandsStill)
{
    Screen_FullScreenAlert* alert = push("Not yet!");
    ASSERT_NE(nullptr, alert);
    // Stops in mid-turn, so that a frozen angle and timer can be told from a finished opening.
    step(0.1f);
    Tavrin::Widget_Label* text = label(alert, Screen_FullScreenAlert::AW_TEXT);
    ASSERT_NE(nullptr, text);
    float const angle = text->getLocalAngle();
    float const timer = alert->getAnimationTimer();
    ScreenManager::pushScreen(Varno::ST_DIALOGUE);
    ScreenManager::commitScreenChanges();
    // Uncovered, a second would have been more than enough to finish the opening.
    step(1.0f);
    EXPECT_FLOAT_EQ(angle, text->getLocalAngle());
    EXPECT_FLOAT_EQ(timer, alert->getAnimationTimer());
    ScreenManager::popScreen();
    ScreenManager::commitScreenChanges();
    // With the cover gone the opening goes on from where it stood and reaches its end.
    step(0.6f);
    EXPECT_FLOAT_EQ(0.0f, text->getLocalAngle());
}

TEST_F(Screen_FullScreenAlertTest, WithoutItsLayoutTheBackKeyStillClosesIt)
{
    // The prefix is away only during the push, so the layout cannot be found. It is put back
    // before the first assertion, which leaves TearDown its usual state.
    Tavrin::FileManager::getInstancePtr()->getDefaultHandler()->removeSearchPrefix(mPrefix);
    Screen_FullScreenAlert* alert = push("Not yet!");
    Tavrin::FileManager::getInstancePtr()->getDefaultHandler()->addSearchPrefix(1, mPrefix);
    ASSERT_NE(nullptr, alert);
    step(0.3f);
    // The files can be reached again by now, but the alert does not try its layout a second time.
    EXPECT_EQ(nullptr, alert->getWidgetManager()->getWidget(Screen_FullScreenAlert::AW_TEXT));
    alert->backKeyPressed();
    // The closing runs on its timer even with no widgets to move, and the alert still pops itself
    // at the end.
    step(0.6f);
    ScreenManager::update(0.0f);
    ASSERT_NE(nullptr, ScreenManager::peekTop());
    EXPECT_EQ(unsigned(Varno::ST_LEVEL_SELECT), ScreenManager::peekTop()->getName());
}

} // namespace
