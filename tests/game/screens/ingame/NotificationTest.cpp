// The notification panel: its label, its enter/show/exit animation and its text fitting.
#include "engine/core/ScreenCoord.h"
#include "engine/core/TextManager.h"
#include "engine/graphics/BitmapFont.h"
#include "engine/widgets/Widget_Label.h"
#include "game/screens/ingame/HDAssetsNotification.h"
#include "game/screens/ingame/Notification.h"
#include "tests/game/screens/ingame/OverlayTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using Varno::HDAssetsNotification;
using Varno::Notification;
using Slot = Varno::Notification::NotificationTransitionBehavior;

// Drives notification panels by hand with buildUI, goNotify and updates of a fixed length, then
// checks the state, timer, label text, scale and colours they report. Panels come straight from a
// layout or from the templates in OverlayTest. buildUI has to run first, because the label comes
// from the layout, and the behaviours have to be set before goNotify, which already applies the
// start of the entry. The HD-assets fixture further down derives from this one and adds a
// ready-built notice and simulated button presses.
class NotificationTest : public OverlayTest::OverlayFixture {
protected:
    // Frames of dt until update returns the state, the frame that does included; -1 when never.
    static int framesUntil(Notification& notification, int state, float dt, int limit = 10000)
    {
        // The limit turns a state that never comes into -1 instead of an endless loop. The timing
        // checks then fail plainly: -1 * 0.05 is -0.05, far outside 0.5 plus or minus 0.1.
        for (int frame = 1; frame <= limit; ++frame)
            if (notification.update(dt) == state)
                return frame;
        return -1;
    }
};

TEST_F(NotificationTest, AOneWidgetLayoutGivesTheLabelAndOthersNone)
{
    Notification standard;
    standard.buildUI(OverlayTest::kStandardLayout);
    ASSERT_NE(nullptr, standard.getLabel());
    EXPECT_EQ(standard.getWidgetManager().getWidget(1), standard.getLabel());

    Notification five;
    five.buildUI(OverlayTest::kHDLayout);
    EXPECT_EQ(nullptr, five.getLabel()) << "five widgets: no label of its own";
    five.goNotify("text", 1.0f);
    EXPECT_EQ(Notification::NS_HIDDEN, five.getState()) << "without a label goNotify does nothing";

    // The same layout file gave the plain panel no label, so the difference comes from the class
    // and not from the file.
    HDAssetsNotification hd;
    hd.buildUI(OverlayTest::kHDLayout);
    EXPECT_EQ(hd.getWidgetManager().getWidget(1), hd.getLabel()) << "the HD notice takes widget 1";
}

TEST_F(NotificationTest, AMissingLayoutLeavesNoWidgetsAndNoLabel)
{
    Notification notification;
    notification.buildUI("/Varno/Data/Notifications/none.xml");
    EXPECT_EQ(nullptr, notification.getLabel());
    // The panel has neither widgets nor a label here, so goNotify and the update after it must
    // both cope with an empty layout.
    notification.goNotify("text", 1.0f);
    EXPECT_EQ(Notification::NS_HIDDEN, notification.update(0.1f));
}

TEST_F(NotificationTest, TheStandardPanelEntersShowsAndLeavesAtTwiceTheFrameTime)
{
    // Enter over 1 s of curve time, shown for 6: 0.5 s, 3 s and 0.5 s of real time.
    std::unique_ptr<Notification> panel(OverlayTest::standardTemplate(1.0f));
    // The timer runs at twice the frame time, so an update of 0.05 s moves it by 0.1, and the 6
    // units of display take about 60 updates, or 3 s.
    panel->goNotify("Achievement unlocked: First Trickle", 6.0f);
    EXPECT_EQ(Notification::NS_ENTER, panel->getState());
    float const dt = 0.05f;
    // The three counts run one after another on the same panel. Each starts with the update after
    // the one that reported the previous state, so these calls must keep their order.
    int const entering = framesUntil(*panel, Notification::NS_SHOW, dt);
    int const showing = framesUntil(*panel, Notification::NS_EXIT, dt);
    int const leaving = framesUntil(*panel, Notification::NS_HIDDEN, dt);
    // States change only on whole frames and only once a limit is passed, so each phase may be a
    // frame or so longer than its nominal length. The tolerance is two frames, 0.1 s.
    EXPECT_NEAR(0.5f, entering * dt, 2 * dt);
    EXPECT_NEAR(3.0f, showing * dt, 2 * dt);
    // The template sets no exit curves. Leaving plays the entry backwards and so takes as long as
    // entering did.
    EXPECT_NEAR(0.5f, leaving * dt, 2 * dt);
    EXPECT_EQ(0.0f, panel->getTimer()) << "back to hidden with the timer at 0";
}

TEST_F(NotificationTest, ThePanelGrowsAndFadesInWithItsCurves)
{
    std::unique_ptr<Notification> panel(OverlayTest::standardTemplate(1.0f));
    panel->goNotify("Hello", 6.0f);
    Tavrin::Widget_Label* label = panel->getLabel();
    // No update has run yet: goNotify itself applies the curves at time 0, which keeps the label
    // from showing at full size for one frame.
    EXPECT_EQ(0.0f, label->getLocalScale().x) << "the first drawn frame shows the start";
    EXPECT_EQ(0, label->getTextColor().a);
    for (int frame = 0; frame < 5; ++frame)
        panel->update(0.05f);
    // Each frame applies the curves, then advances the timer by twice dt: the
    // fifth frame shows curve time 0.4.
    EXPECT_NEAR(0.4f, label->getLocalScale().x, 0.01f);
    EXPECT_NEAR(0.4f, label->getLocalScale().y, 0.01f);
    // Colours are multiplied by the curve's value: 0.4 * 255 = 102 for the white background, and
    // 0.4 * 105 = 42 for the blue of the text.
    EXPECT_NEAR(102, label->getBGColor().r, 1);
    EXPECT_NEAR(42, label->getTextColor().b, 1);
}

TEST_F(NotificationTest, ColourCurvesSaturateAndBottomOut)
{
    struct Case {
        float value;
        Tavrin::Color background;
        Tavrin::Color text;
    };
    // Each channel, alpha included, is multiplied and then held within 0 to 255 on its own. At 2.0
    // the text's red 100 becomes 200, while its 200s would be 400 and stop at 255. At 0.5 the 255s
    // give 127.5, which is cut to 127.
    std::vector<Case> const cases = {
        {2.0f, Tavrin::Color(255, 255, 255, 255), Tavrin::Color(200, 255, 255, 255)},
        {-1.0f, Tavrin::Color(0, 0, 0, 0), Tavrin::Color(0, 0, 0, 0)},
        {0.5f, Tavrin::Color(127, 127, 127, 127), Tavrin::Color(50, 100, 100, 127)},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.value);
        Notification panel;
        panel.buildUI(OverlayTest::kStandardLayout);
        Slot enter;
        // A flat curve has the same value at any time, so the result does not depend on which
        // moment of the entry is shown.
        enter.curves[Slot::CS_COLOR] = OverlayTest::line(c.value, c.value, 1.0f);
        enter.baseScale = Tavrin::Vector2(1.0f, 1.0f);
        enter.backgroundColor = Tavrin::Color::White;
        enter.textColor = Tavrin::Color(100, 200, 200, 255);
        enter.duration = 1.0f;
        panel.setEnterBehavior(enter);
        panel.goNotify("x", 1.0f);
        EXPECT_EQ(c.background, panel.getLabel()->getBGColor());
        EXPECT_EQ(c.text, panel.getLabel()->getTextColor());
    }
}

TEST_F(NotificationTest, WithoutScaleOrPositionCurvesThePanelKeepsItsBaseScaleAndStart)
{
    Notification panel;
    panel.buildUI(OverlayTest::kStandardLayout);
    Slot enter;
    // The two axes differ, so a mix-up of x and y would show. Without a scale curve the base scale
    // is used as it stands.
    enter.baseScale = Tavrin::Vector2(0.75f, 1.25f);
    enter.startPosition = Tavrin::Vector2(30.0f, -40.0f);
    enter.duration = 1.0f;
    panel.setEnterBehavior(enter);
    panel.goNotify("x", 1.0f);
    // Five updates of 0.1 s stay within the entry of 1 s, so what is checked is the entry itself
    // and not the state after it.
    for (int frame = 0; frame < 5; ++frame) {
        panel.update(0.1f);
        EXPECT_EQ(Tavrin::Vector2(0.75f, 1.25f), panel.getLabel()->getLocalScale());
        // The position belongs to the layout's root widget, while the scale is set on the label.
        EXPECT_EQ(Tavrin::Vector2(30.0f, -40.0f), panel.getWidgetManager().mRoot->getLocalPosition());
    }
}

TEST_F(NotificationTest, APositionCurveMovesThePanelByItsOwnWidth)
{
    Notification panel;
    panel.buildUI(OverlayTest::kStandardLayout);
    Slot enter;
    // A position curve counts in panel widths, added to the start position: a value of 1 gives 10
    // + 1 * 640 = 650.
    enter.curves[Slot::CS_POSITION_X] = OverlayTest::line(1.0f, 1.0f, 1.0f);
    enter.baseScale = Tavrin::Vector2(1.0f, 1.0f);
    enter.startPosition = Tavrin::Vector2(10.0f, 0.0f);
    enter.duration = 1.0f;
    panel.setEnterBehavior(enter);
    panel.goNotify("x", 1.0f);
    // The layout's label is 640 wide.
    EXPECT_NEAR(650.0f, panel.getWidgetManager().mRoot->getLocalPosition().x, 0.5f);
}

TEST_F(NotificationTest, ANegativeDisplayDurationShowsUntilDismissed)
{
    std::unique_ptr<Notification> panel(OverlayTest::plainTemplate());
    panel->goNotify("x", -1.0f);
    // 2000 updates of 0.1 s are 200 s of showing, so a negative duration is not merely a short or
    // clamped one.
    for (int frame = 0; frame < 2000; ++frame)
        panel->update(0.1f);
    EXPECT_EQ(Notification::NS_SHOW, panel->getState());
    panel->goToNextState();
    EXPECT_EQ(Notification::NS_HIDDEN, panel->update(0.1f)) << "no exit behaviour and enter length 0";
}

TEST_F(NotificationTest, AnEnterLengthOfZeroShowsOnTheFirstUpdate)
{
    std::unique_ptr<Notification> panel(OverlayTest::plainTemplate());
    // The first update ends the entry. The third stands at a shown time of 0.1 + 0.1, which in
    // floats is exactly 0.2, so the comparison at the limit is reliable. The fourth is the first
    // one past it.
    panel->goNotify("x", 0.2f);
    EXPECT_EQ(Notification::NS_SHOW, panel->update(0.1f));
    EXPECT_EQ(Notification::NS_SHOW, panel->update(0.1f));
    EXPECT_EQ(Notification::NS_SHOW, panel->update(0.1f)) << "0.2 is not past 0.2";
    EXPECT_EQ(Notification::NS_EXIT, panel->update(0.1f));
    EXPECT_EQ(Notification::NS_HIDDEN, panel->update(0.1f));
}

TEST_F(NotificationTest, AnExitBehaviourPlaysItsOwnCurves)
{
    std::unique_ptr<Notification> panel(OverlayTest::plainTemplate());
    Slot exit;
    exit.curves[Slot::CS_SCALE_X] = OverlayTest::line(1.0f, 3.0f, 1.0f);
    exit.duration = 1.0f;
    panel->setExitBehavior(exit);
    // With a display time of 0 the first update ends the entry and the second is already past the
    // limit, so two updates reach the exit.
    panel->goNotify("x", 0.0f);
    panel->update(0.1f);
    EXPECT_EQ(Notification::NS_EXIT, panel->update(0.1f));
    EXPECT_EQ(0.0f, panel->getTimer()) << "an exit of its own starts at 0";
    // An update applies the curves before it advances the timer. This one draws time 0 and moves
    // on to 0.5, and the next draws time 0.5, where the scale is 1 + 0.5 * (3 - 1) = 2.
    panel->update(0.5f);
    panel->update(0.1f);
    EXPECT_NEAR(2.0f, panel->getLabel()->getLocalScale().x, 0.01f);
}

TEST_F(NotificationTest, GoToNextStateWalksEnterShowExitHidden)
{
    std::unique_ptr<Notification> panel(OverlayTest::standardTemplate(1.0f));
    EXPECT_EQ(Notification::NS_HIDDEN, panel->getState());
    panel->goToNextState();
    EXPECT_EQ(Notification::NS_HIDDEN, panel->getState()) << "only goNotify leaves hidden";
    panel->goNotify("x", 1.0f);
    // The second number is the timer right after each step. The exit starts at 1, the entry's
    // length, because it runs the entry's curves down to 0. No update comes between the steps, so
    // the values compare exactly.
    std::vector<std::pair<int, float>> const expected = {
        {Notification::NS_SHOW, 0.0f}, {Notification::NS_EXIT, 1.0f}, {Notification::NS_HIDDEN, 0.0f}};
    for (auto const& next : expected) {
        panel->goToNextState();
        EXPECT_EQ(next.first, panel->getState());
        EXPECT_EQ(next.second, panel->getTimer()) << "the entry plays backwards from its end";
    }
}

TEST_F(NotificationTest, ALongTextWrapsAtASmallerScale)
{
    std::unique_ptr<Notification> panel(OverlayTest::plainTemplate());
    Tavrin::BitmapFont* font = panel->getLabel()->getFont();
    ASSERT_NE(nullptr, font);
    // Scale times line height is the height of a line, so this is the scale at which a line is 42
    // high.
    float const start = 42.0f / font->mLineHeight;

    panel->goNotify("Hi", 1.0f);
    EXPECT_FLOAT_EQ(start, panel->getLabel()->getTextScale()) << "at 1280 wide: 42 / line height";

    std::string const text = "Achievement unlocked: a very long name that cannot fit in one line of the panel, "
                             "nor in two, nor even in three lines at the starting scale of the text";
    // The first message is still up when this one arrives, so goNotify has to fit the scale afresh
    // and not keep the one found for "Hi".
    panel->goNotify(text, 1.0f);
    EXPECT_LT(panel->getLabel()->getTextScale(), start);
    // The text holds no line break of its own, so any found here was put in by the fitting.
    EXPECT_NE(std::string::npos, panel->getLabel()->getText().find('\n'));
}

TEST_F(NotificationTest, TheStartingScaleFollowsTheScreenWidthAndLanguage)
{
    struct Case {
        float width;
        Tavrin::Language language;
        float factor; // times 1 / line height
    };
    // The narrow screen halves the base from 42 to 21 and also changes the language factor:
    // Japanese takes 0.8 on the wide screen but 0.5 on the narrow one, where English takes 0.8.
    std::vector<Case> const cases = {
        {1280.0f, Tavrin::LANGUAGE_ENGLISH_NTSC, 42.0f},
        {1280.0f, Tavrin::LANGUAGE_JAPANESE, 0.8f * 42.0f},
        {300.0f, Tavrin::LANGUAGE_ENGLISH_NTSC, 0.8f * 21.0f},
        {300.0f, Tavrin::LANGUAGE_JAPANESE, 0.5f * 21.0f},
    };
    Tavrin::Language const saved = Tavrin::TextManager::getCurrentLanguage();
    for (Case const& c : cases) {
        SCOPED_TRACE(c.width);
        std::unique_ptr<Notification> panel(OverlayTest::plainTemplate());
        Tavrin::BitmapFont* font = panel->getLabel()->getFont();
        ASSERT_NE(nullptr, font);
        // Screen width and language are shared by the whole program. They are changed after the
        // ASSERT, whose early return would leave them altered, and put back right after goNotify,
        // the one call that has to see them.
        Tavrin::ScreenCoord::sScreenSize.x = c.width;
        Tavrin::TextManager::setCurrentLanguage(c.language);
        panel->goNotify("Hi", 1.0f);
        Tavrin::ScreenCoord::sScreenSize.x = 1280.0f;
        Tavrin::TextManager::setCurrentLanguage(saved);
        EXPECT_FLOAT_EQ(c.factor / font->mLineHeight, panel->getLabel()->getTextScale());
    }
}

// --- the HD-assets notice ---------------------------------------------------

class HDAssetsNotificationTest : public NotificationTest {
protected:
    // The base set-up comes first because it adds the content folder that buildUI reads from. The
    // behaviour has neither curves nor a length, so the first update after goNotify brings the
    // notice to its shown state.
    void SetUp() override
    {
        NotificationTest::SetUp();
        mNotice.reset(new HDAssetsNotification());
        mNotice->buildUI(OverlayTest::kHDLayout);
        Slot enter;
        enter.baseScale = Tavrin::Vector2(1.0f, 1.0f);
        mNotice->setEnterBehavior(enter);
    }

    // Taps the middle of nothing but the button's own world position with touch 0. An update
    // follows both the touch and the release, so the notice meets them in separate frames. A
    // missing button ends only this helper, not the calling test.
    void press(int id)
    {
        Tavrin::Widget* button = mNotice->getWidgetManager().getWidget(id);
        ASSERT_NE(nullptr, button);
        Tavrin::Vector2 const at = button->getWorldPosition();
        mNotice->touchDown(0, at);
        mNotice->update(0.01f);
        mNotice->touchUp(0, at);
        mNotice->update(0.01f);
    }

    std::unique_ptr<HDAssetsNotification> mNotice;
};

TEST_F(HDAssetsNotificationTest, TheSecondButtonEndsTheNoticeAndTheFirstDoesNothing)
{
    // The negative duration rules out an end by time, so leaving the shown state can only come
    // from a button.
    mNotice->goNotify("HD pictures are ready", -1.0f);
    EXPECT_EQ("HD pictures are ready", mNotice->getLabel()->getText()) << "shown as it stands";
    mNotice->update(0.01f);
    ASSERT_EQ(Notification::NS_SHOW, mNotice->getState());
    press(HDAssetsNotification::HW_FIRST_BUTTON);
    EXPECT_EQ(Notification::NS_SHOW, mNotice->getState());
    press(HDAssetsNotification::HW_SECOND_BUTTON);
    // The check names no state because the last update of the press may already have carried the
    // notice from exit to hidden.
    EXPECT_NE(Notification::NS_SHOW, mNotice->getState());
}

TEST_F(HDAssetsNotificationTest, TheFinishedHoldEndsTheShowJustPastTwoSeconds)
{
    mNotice->goNotify("x", -1.0f);
    mNotice->update(0.0f);
    mNotice->setPhase(HDAssetsNotification::HP_FINISHED);
    // 0.5 has an exact binary form, so four updates add up to exactly 2 and the limit itself is
    // tested.
    for (int frame = 0; frame < 4; ++frame)
        mNotice->update(0.5f);
    EXPECT_EQ(Notification::NS_SHOW, mNotice->getState()) << "exactly 2 s is not past 2";
    mNotice->update(0.01f);
    EXPECT_EQ(HDAssetsNotification::HP_DONE, mNotice->getPhase());
    // No exit curves and an entry of length 0: the exit ends in the same step.
    EXPECT_EQ(Notification::NS_HIDDEN, mNotice->getState());
}

TEST_F(HDAssetsNotificationTest, TheCrossFadeHidesTheMessageThenGoNotifyRestoresIt)
{
    Tavrin::WidgetManager& widgets = mNotice->getWidgetManager();
    mNotice->goNotify("x", -1.0f);
    mNotice->setPhase(HDAssetsNotification::HP_MESSAGE_FADING_OUT);
    // The message takes 0.5 s to fade. At 0.25 s its widgets are still visible, and at 0.5 s
    // widgets 1 to 3 are hidden and widget 4 takes over.
    mNotice->update(0.25f);
    EXPECT_TRUE(widgets.getWidget(1)->isVisible());
    mNotice->update(0.25f);
    for (int id : {1, 2, 3})
        EXPECT_FALSE(widgets.getWidget(id)->isVisible()) << id;
    EXPECT_TRUE(widgets.getWidget(4)->isVisible());
    EXPECT_EQ(HDAssetsNotification::HP_PROGRESS_FADING_IN, mNotice->getPhase());
    mNotice->update(0.5f);
    EXPECT_EQ(HDAssetsNotification::HP_PROGRESS, mNotice->getPhase());

    // The notice is in its progress phase here. goNotify has to undo all of that: the phase, which
    // widgets are visible, and the label's colour.
    mNotice->goNotify("again", -1.0f);
    for (int id : {1, 2, 3})
        EXPECT_TRUE(widgets.getWidget(id)->isVisible()) << id;
    for (int id : {4, 5})
        EXPECT_FALSE(widgets.getWidget(id)->isVisible()) << id;
    EXPECT_EQ(Tavrin::Color(5, 57, 105, 255), mNotice->getLabel()->getTextColor()) << "the layout's colour";
    EXPECT_EQ(HDAssetsNotification::HP_MESSAGE, mNotice->getPhase());
}

} // namespace
