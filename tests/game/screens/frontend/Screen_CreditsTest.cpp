// The credits on the built content: the version line from the shipped version
// file, filled in as text (never as a format), the bands' sway, the hero's
// ten-second restart, its buttons and its way back.
#include "game/screens/frontend/Screen_Credits.h"

#include "engine/animation/CharacterManager.h"
#include "engine/core/BroadcastManager.h"
#include "engine/core/Message.h"
#include "engine/widgets/Widget_Label.h"
#include "game/app/GameSettings.h"
#include "game/app/ScreenSettings.h"
#include "game/app/ScreenTypes.h"
#include "support/FileText.h"
#include "support/GameMessageLog.h"
#include "support/SettingsScreenFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using Tavrin::ScreenManager;
using Varno::GameSettings;
using Varno::Screen_Credits;

class Screen_CreditsTest : public TestSupport::SettingsScreenFixture {
protected:
    void SetUp() override
    {
        SettingsScreenFixture::SetUp();
        mSavedVersion = GameSettings::versionNumberString;
    }
    void TearDown() override
    {
        GameSettings::versionNumberString = mSavedVersion;
        SettingsScreenFixture::TearDown();
    }

    Screen_Credits* open()
    {
        build(Varno::ST_CREDITS, [] { return new Screen_Credits(); });
        Varno::ScreenSettings::goCredits(true);
        settle();
        return top<Screen_Credits>();
    }

    static Tavrin::Widget_Label* label(Screen_Credits* screen, int id)
    {
        return dynamic_cast<Tavrin::Widget_Label*>(widget(screen, id));
    }

    std::string mSavedVersion;
};

TEST_F(Screen_CreditsTest, TheVersionLineShowsTheShippedVersionFile)
{
    std::string const shipped = TestSupport::readWholeFile(std::string(VARNO_CONTENT_BUILD_DIR) + "/Varno/Data/version.txt");
    ASSERT_FALSE(shipped.empty());
    GameSettings::versionNumberString = shipped;
    Screen_Credits* screen = open();
    ASSERT_NE(nullptr, screen);
    EXPECT_EQ("Version 1.0.0-varno", label(screen, Screen_Credits::CW_VERSION)->getText());
}

TEST_F(Screen_CreditsTest, TheLineIsFilledAsTextWhateverPerCentSignsItHolds)
{
    struct Case {
        char const* line;
        std::string version;
        std::string expected;
    };
    std::vector<Case> const cases = {
        {"Version %s", "2.1", "Version 2.1"},
        // Conversions that would read missing arguments stay as they are.
        {"%d %n %x %s %%", "v9", "%d %n %x v9 %%"},
        {"%s", "%s%n%d", "%s%n%d"},
        // Filled once, a line keeps its text.
        {"Version 2.1", "3.0", "Version 2.1"},
        {"No placeholder at all %", "3.0", "No placeholder at all %"},
        {"V %s", std::string(200, 'x'), "V " + std::string(125, 'x')},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(c.expected, Screen_Credits::formatVersionLine(c.line, c.version));
    }
}

TEST_F(Screen_CreditsTest, ALaterMessage20FormatsTheCurrentTextAgainAndIsNeverConsumed)
{
    GameSettings::versionNumberString = "%n%s";
    Screen_Credits* screen = open();
    ASSERT_NE(nullptr, screen);
    EXPECT_EQ("Version %n%s", label(screen, Screen_Credits::CW_VERSION)->getText());
    TestSupport::GameMessageLog after;
    GameSettings::versionNumberString = "7";
    Tavrin::BroadcastManager::getInstancePtr()->messageTx(Tavrin::Message(16, Screen_Credits::CM_VERSION));
    EXPECT_EQ("Version %n7", label(screen, Screen_Credits::CW_VERSION)->getText());
    EXPECT_EQ(1u, after.count(Screen_Credits::CM_VERSION));
}

TEST_F(Screen_CreditsTest, TheBandsSwayWithTheirOwnAmplitudesFromAPhaseThatIsNotZero)
{
    Screen_Credits* screen = open();
    ASSERT_NE(nullptr, screen);
    Tavrin::Widget_Label* first = label(screen, Screen_Credits::CW_BAND_1);
    Tavrin::Widget_Label* second = label(screen, Screen_Credits::CW_BAND_2);
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    screen->update(0.02f, true);
    EXPECT_NE(0.0f, first->getUVRect().origin.x);
    EXPECT_NE(0.0f, second->getUVRect().origin.x);
    float widest1 = 0.0f;
    float widest2 = 0.0f;
    // Past one whole sway (6 pi seconds).
    for (int frame = 0; frame < 1000; ++frame) {
        screen->update(0.02f, true);
        widest1 = std::max(widest1, std::fabs(first->getUVRect().origin.x));
        widest2 = std::max(widest2, std::fabs(second->getUVRect().origin.x));
        EXPECT_EQ(0.0f, first->getUVRect().origin.y);
    }
    EXPECT_NEAR(0.2f, widest1, 1e-3f);
    EXPECT_NEAR(0.15f, widest2, 1e-3f);
}

TEST_F(Screen_CreditsTest, TheAnimationTimerDropsWhatIsPastTenSecondsInTheRestartFrame)
{
    Screen_Credits* screen = open();
    ASSERT_NE(nullptr, screen);
    EXPECT_EQ(nullptr, screen->hero()) << "no hero was made in this test";
    // Counted from entry, the slide in included.
    float const start = screen->animationTimer();
    ASSERT_LT(start, 9.0f);
    screen->update(9.5f - start, true);
    EXPECT_FLOAT_EQ(9.5f, screen->animationTimer());
    screen->update(1.5f, true);
    EXPECT_FLOAT_EQ(0.0f, screen->animationTimer());
    screen->update(0.25f, true);
    EXPECT_FLOAT_EQ(0.25f, screen->animationTimer());
}

TEST_F(Screen_CreditsTest, ButtonsOpenTheTermsAndPrivacyAndBackReturnsToTheSettingsOnce)
{
    struct Case {
        int button;
        std::vector<unsigned int> stack;
    };
    std::vector<Case> const cases = {
        {Screen_Credits::CW_TERMS, {Varno::ST_MENU_BACKGROUND, Varno::ST_TERMS_OF_SERVICE}},
        {Screen_Credits::CW_PRIVACY, {Varno::ST_MENU_BACKGROUND, Varno::ST_PRIVACY}},
        {Screen_Credits::CW_BACK, {Varno::ST_SETTINGS_BACKGROUND, Varno::ST_SETTINGS}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.button);
        Screen_Credits* screen = open();
        ASSERT_NE(nullptr, screen);
        press(screen, c.button);
        settle();
        EXPECT_EQ(c.stack, stackTypes());
        ScreenManager::deleteAllScreens();
        ScreenManager::update(0.0f);
    }
}

// The fade into the level writes its caption where the hero stands, so he
// leaves with the press; the other ways out slide him away with the page.
TEST_F(Screen_CreditsTest, TheHeroIsGoneOnlyOnceTheLevelIsChosen)
{
    Tavrin::CharacterManager* characters = Tavrin::CharacterManager::getInstancePtr();
    characters->createSkeletonActorWithID(1000);
    struct Case {
        int button;
        bool heroDrawn;
    };
    std::vector<Case> const cases = {{Screen_Credits::CW_TERMS, true},
                                     {Screen_Credits::CW_BACK, true},
                                     {Screen_Credits::CW_PLAY_LEVEL, false}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.button);
        Screen_Credits* screen = open();
        ASSERT_NE(nullptr, screen);
        ASSERT_TRUE(screen->isHeroDrawn());
        press(screen, c.button);
        EXPECT_EQ(c.heroDrawn, screen->isHeroDrawn());
        ScreenManager::deleteAllScreens();
        ScreenManager::update(0.0f);
    }
    characters->destroySkeletonActorWithID(1000);
}

// The slide moves every widget on its own, so the texts part from the paper on
// the way in: each text stands on the layer that is cut to the paper, inside
// the paper at rest, and the paper lies within the panel's frame. The buttons,
// the back button off the paper among them, stand on other layers, uncut.
TEST_F(Screen_CreditsTest, TheTextsStandOnTheLayerCutToThePaperAndTheButtonsDoNot)
{
    Screen_Credits* screen = open();
    ASSERT_NE(nullptr, screen);
    auto box = [](Tavrin::Widget* w) {
        Tavrin::Vector2 const half = w->getDrawnSize() * 0.5f;
        Tavrin::Vector2 const at = w->getWorldPosition();
        return std::vector<float>{at.x - half.x, at.y - half.y, at.x + half.x, at.y + half.y};
    };
    auto inside = [](std::vector<float> const& inner, std::vector<float> const& outer) {
        return inner[0] >= outer[0] && inner[1] >= outer[1] && inner[2] <= outer[2] && inner[3] <= outer[3];
    };
    Tavrin::Widget* paper = widget(screen, Screen_Credits::CW_PAPER);
    Tavrin::Widget* panel = widget(screen, 10);
    ASSERT_NE(nullptr, paper);
    ASSERT_NE(nullptr, panel);
    EXPECT_TRUE(inside(box(paper), box(panel)));
    EXPECT_LT(paper->getDrawnSize().x, panel->getDrawnSize().x);
    EXPECT_LT(paper->getDrawnSize().y, panel->getDrawnSize().y);
    for (int id : {100, 200, 400, 401, 402, 403}) {
        SCOPED_TRACE(id);
        Tavrin::Widget_Label* text = label(screen, id);
        ASSERT_NE(nullptr, text);
        EXPECT_FALSE(text->getText().empty());
        EXPECT_EQ(int(Screen_Credits::PAPER_TEXT_LAYER), text->getLayer());
        EXPECT_TRUE(inside(box(text), box(paper)));
    }
    for (int id : {int(Screen_Credits::CW_TERMS), int(Screen_Credits::CW_PRIVACY), int(Screen_Credits::CW_BACK),
                   int(Screen_Credits::CW_PLAY_LEVEL)}) {
        SCOPED_TRACE(id);
        ASSERT_NE(nullptr, widget(screen, id));
        EXPECT_NE(int(Screen_Credits::PAPER_TEXT_LAYER), widget(screen, id)->getLayer());
    }
}

TEST_F(Screen_CreditsTest, ABackPressDuringATransitionIsIgnored)
{
    Screen_Credits* again = open();
    ASSERT_NE(nullptr, again);
    // A fade that covers the screen before a dialogue comes over it; the credits stay.
    ScreenManager::pushScreen(Varno::ST_DIALOGUE);
    ScreenManager::commitScreenChanges(1, 1.0f);
    ScreenManager::update(0.01f);
    ASSERT_TRUE(ScreenManager::isTransitioning());
    again->backKeyPressed();
    EXPECT_FALSE(again->isLeaving());
}

} // namespace
