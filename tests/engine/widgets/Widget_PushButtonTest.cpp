// Push and timed buttons driven by scripted fingers through the widget
// manager: presses, drags off, react-on-down reports, disabled buttons, text
// fitting, scrolling UVs, the countdown, and copies that leave labels behind.
#include "TextWidgetFixture.h"

#include "engine/widgets/Widget_Label.h"
#include "engine/widgets/Widget_PushButton.h"
#include "engine/widgets/Widget_TimedButton.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using Tavrin::Color;
using Tavrin::Vector2;
using Tavrin::Widget_PushButton;
using Tavrin::Widget_TimedButton;
using TestSupport::DrawnQuads;

class PushButtonTest : public TestSupport::TextWidgetFixture {
protected:
    Widget_PushButton* addButton(bool reactOnDown, std::string const& label = "")
    {
        // The button spans x 100 to 300 and y 75 to 125. Textures 2 and 3 tell the normal and the
        // highlighted look apart in a drawn batch.
        auto* button = new Widget_PushButton(7, Vector2(200, 100), Vector2(200, 50),
                                             TestSupport::standInTexture("/normal.png", 2),
                                             TestSupport::standInTexture("/hilight.png", 3), reactOnDown, label,
                                             "normal");
        manager.addWidget(button, 0);
        return button;
    }
    // Each frame's report values, -1 for a frame without a report.
    std::vector<int> reports(std::vector<std::vector<TestSupport::ReportLog::Event>> const& frames)
    {
        // A true report becomes 1 and a false one 0. Should a frame hold several, the last one
        // counts.
        std::vector<int> out;
        for (auto const& events : frames) {
            int value = -1;
            for (auto const& event : events)
                value = event.ret.boolValue ? 1 : 0;
            out.push_back(value);
        }
        return out;
    }
};

TEST_F(PushButtonTest, FingerScriptsReportPressesAsTheyShould)
{
    struct Row {
        char const* name;
        bool reactOnDown;
        bool enabled;
        bool dragOff;
        std::vector<int> expected; // per frame: down, (move), up, one more
    };
    // A plain button reports true once, at the release, and only if the finger is still on it. A
    // button that reacts on down reports true at the press and false when the finger lifts or
    // leaves, after which lifting adds nothing. The last frame of each script must stay silent, so
    // a repeated report would show.
    std::vector<Row> const rows = {
        {"press and release inside", false, true, false, {-1, 1, -1}},
        {"press, drag off, release", false, true, true, {-1, -1, -1, -1}},
        {"react on down, lift", true, true, false, {1, 0, -1}},
        {"react on down, leave", true, true, true, {1, 0, -1, -1}},
        {"disabled swallows", false, false, false, {-1, -1, -1}},
        {"disabled react on down swallows", true, false, false, {-1, -1, -1}},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets a fresh button, so no pressed state or pending report carries over from
        // the row before.
        manager.clearAndDestroyAllWidgets();
        Widget_PushButton* button = addButton(row.reactOnDown);
        button->setEnabled(row.enabled);
        std::vector<std::vector<TestSupport::ReportLog::Event>> frames;
        down(1, 200, 100);
        frames.push_back(frame());
        // A disabled button also takes the press and counts as down; only its reports are held
        // back.
        EXPECT_TRUE(button->isDown());
        if (row.dragOff) {
            move(1, 600, 600);
            frames.push_back(frame());
            EXPECT_FALSE(button->isDown());
        }
        up(1);
        frames.push_back(frame());
        frames.push_back(frame());
        EXPECT_EQ(reports(frames), row.expected);
        EXPECT_FALSE(button->isDown());
    }
}

TEST_F(PushButtonTest, SecondFingerIsDeclinedWhileTheFirstIsHeld)
{
    Widget_PushButton* button = addButton(false);
    down(1, 200, 100);
    frame();
    // (210, 100) is inside the button too, so the refusal can only come from the finger already
    // holding it.
    down(2, 210, 100);
    frame();
    EXPECT_NE(manager.getFinger(2)->focusWidget, button);
    up(2);
    EXPECT_TRUE(frame().empty());
    up(1);
    EXPECT_EQ(frame().size(), 1u);
}

TEST_F(PushButtonTest, TappedBetweenUpdatesStillPressesOnce)
{
    addButton(false);
    down(1, 200, 100);
    up(1);
    // Press and release both came before any update, so the button has to remember the press until
    // this update reports it.
    auto events = frame();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(events[0].ret.boolValue);
    EXPECT_EQ(events[0].id, 7);
}

TEST_F(PushButtonTest, HighlightTextureAndColoursFollowTheFingerAndTheEnabledFlag)
{
    Widget_PushButton* button = addButton(false, "ok");
    button->setHilightColor(Color(255, 0, 0));
    button->setTextHilightColor(Color(0, 255, 0));
    button->setDisabledColor(Color(1, 2, 3));
    button->setDisabledTextColor(Color(4, 5, 6));
    struct Row {
        char const* name;
        bool pressed;
        bool enabled;
        unsigned texture;
        Color quad;
        Color text;
    };
    // The disabled row keeps the normal texture and changes only the two colours.
    for (Row const& row : std::vector<Row>{
             {"up", false, true, 2, Color(255, 255, 255), Color(0, 0, 0)},
             {"down", true, true, 3, Color(255, 0, 0), Color(0, 255, 0)},
             {"disabled", false, false, 2, Color(1, 2, 3), Color(4, 5, 6)},
         }) {
        SCOPED_TRACE(row.name);
        button->setEnabled(row.enabled);
        if (row.pressed) {
            down(1, 200, 100);
            frame();
        }
        Tavrin::SpriteBatch batch;
        batch.start();
        button->draw(&batch);
        // The box is drawn on layer 1 and its text one layer above.
        DrawnQuads quad = DrawnQuads::of(batch, 1, row.texture);
        ASSERT_TRUE(quad.any());
        EXPECT_NEAR(quad.minX, 100, 1e-3);
        EXPECT_NEAR(quad.maxY, 125, 1e-3);
        EXPECT_EQ(quad.colour, row.quad);
        DrawnQuads text = DrawnQuads::of(batch, 2, PAGE);
        ASSERT_TRUE(text.any());
        EXPECT_EQ(text.colour, row.text);
        // "ok" is 20 x 20 at scale 1, centred on the button.
        EXPECT_NEAR(text.minX, 190, 1e-3);
        EXPECT_NEAR(text.maxX, 210, 1e-3);
        // The rows share one button, so the finger is lifted again to let the next row start with
        // the button up.
        if (row.pressed) {
            up(1);
            frame();
        }
    }
}

TEST_F(PushButtonTest, WithoutANormalTextureNothingIsDrawn)
{
    auto* button = new Widget_PushButton(1, Vector2(100, 100), Vector2(100, 40));
    // The text is set so that an empty batch shows that a missing texture holds back the text as
    // well as the box.
    button->setText("hello");
    manager.addWidget(button, 0);
    Tavrin::SpriteBatch batch;
    batch.start();
    button->draw(&batch);
    EXPECT_TRUE(batch.getLayers().empty());
}

TEST_F(PushButtonTest, TextIsFittedIntoTheBoxLessItsPaddings)
{
    struct Row {
        int characters;
        Vector2 size;
        Vector2 padding;
        float scale;
    };
    // The padding is the total taken off each axis, not an amount per side: 200 - 20 = 180, and
    // 180 / 360 = 0.5. Spare room never enlarges the text, so 50 wide into 180 stays at 1. A box
    // smaller than its padding, 10 - 20, gives 0 rather than a negative scale.
    for (Row const& row : std::vector<Row>{
             {5, {200, 50}, {20, 5}, 1.0f},     // short text stays at 1
             {36, {200, 50}, {20, 5}, 0.5f},    // 360 wide into 180
             {4, {200, 15}, {20, 5}, 0.5f},     // 20 high into 10
             {0, {200, 50}, {20, 5}, 1.0f},     // empty text
             {10, {10, 4}, {20, 5}, 0.0f},      // box smaller than its paddings
         }) {
        SCOPED_TRACE(row.characters);
        Widget_PushButton button(1, Vector2(0, 0), row.size, TestSupport::standInTexture(), false,
                                 text(row.characters), "normal");
        // The text was given to the constructor, before this padding, so changing the padding has
        // to fit it again.
        button.setEdgePadding(row.padding);
        EXPECT_FLOAT_EQ(button.getTextScale(), row.scale);
        EXPECT_TRUE(std::isfinite(button.getTextScale()));
    }
}

TEST_F(PushButtonTest, TileAnimationShiftsTheUVsOncePerUpdateWhateverTheTimeStep)
{
    Widget_PushButton* button = addButton(false);
    button->setTile(Vector2(2, 3));
    EXPECT_FLOAT_EQ(button->getNormalUVRect().size.x, 2.0f);
    EXPECT_FLOAT_EQ(button->getNormalUVRect().size.y, 3.0f);
    button->setTileAnimation(Vector2(0.01f, 0));
    frame(0.5f);
    frame(0.001f);
    EXPECT_NEAR(button->getNormalUVRect().origin.x, 0.02f, 1e-6);
    // Both rectangles move together, by 0.01 in each of the two updates, so pressing the button
    // does not make the pattern jump.
    EXPECT_NEAR(button->getHilightUVRect().origin.x, 0.02f, 1e-6);
    EXPECT_FLOAT_EQ(button->getNormalUVRect().origin.y, 0.0f);
}

TEST_F(PushButtonTest, LabelsMoveAndTakeTheTextColourWithTheButton)
{
    Widget_PushButton* button = addButton(false);
    // The label sits (20, 10) from the button's centre, and that offset must survive the move:
    // (300, 200) gives (320, 210).
    auto* label = new Tavrin::Widget_Label(8, Vector2(220, 110), Vector2(50, 20));
    manager.addWidget(label, 1);
    button->addLabel(label);
    button->setTextColor(Color(9, 8, 7));
    button->setLocalPosition(Vector2(300, 200));
    EXPECT_EQ(label->getWorldPosition(), Vector2(320, 210));
    Tavrin::SpriteBatch batch;
    batch.start();
    button->draw(&batch);
    EXPECT_EQ(label->getTextColor(), Color(9, 8, 7));
    // A label destroyed by the manager is no longer touched.
    manager.removeAndDestroyWidget(label);
    // The manager has deleted the label by now. The button must have dropped its reference, or
    // this draw and the update after it would use freed memory.
    button->draw(&batch);
    frame();
}

TEST_F(PushButtonTest, ACopyTakesTheSettingsButNotTheLabels)
{
    Widget_PushButton* source = addButton(true, "go");
    auto* label = new Tavrin::Widget_Label(8, Vector2(220, 110), Vector2(50, 20));
    manager.addWidget(label, 1);
    source->addLabel(label);
    source->setTextColor(Color(1, 2, 3));

    // The copy starts without text and stays outside the manager, so the text checked below comes
    // from the assignment, and the test has to delete the copy itself.
    auto* copy = new Widget_PushButton(9, Vector2(0, 0), Vector2(10, 10));
    *copy = *source;
    copy->setName(Tavrin::Widget::_generateWidgetName(9));
    // A label follows one button only. If the copy took the labels over, moving either button
    // would pull at the same label.
    EXPECT_TRUE(copy->getLabels().empty());
    EXPECT_EQ(copy->getTextColor(), Color(1, 2, 3));
    EXPECT_TRUE(copy->getReactOnDown());
    EXPECT_EQ(copy->getText(), "go");
    // Each deletes only its own group; the source's label still follows the source.
    delete copy;
    source->setLocalPosition(Vector2(0, 0));
    EXPECT_EQ(label->getWorldPosition(), Vector2(20, 10));
}

class TimedButtonTest : public TestSupport::GestureFixture {
protected:
    Widget_TimedButton* addButton(float maxTime)
    {
        auto* button = new Widget_TimedButton(4, Vector2(100, 100), Vector2(60, 60),
                                              TestSupport::standInTexture("/on.png", 2),
                                              TestSupport::standInTexture("/off.png", 3), maxTime);
        manager.addWidget(button, 0);
        return button;
    }
};

TEST_F(TimedButtonTest, StartedWithThreeSecondsItReportsEveryUpdateUntilTheTimeRunsOut)
{
    Widget_TimedButton* button = addButton(3.0f);
    // 5 is cut to the maximum of 3. This arms the button without starting it: the update of 1
    // second below takes nothing off, since the first report after the touch is 2 and not 1.
    button->setTimeRemaining(5.0f);
    EXPECT_FLOAT_EQ(button->getTimeRemaining(), 3.0f);
    EXPECT_TRUE(button->isArmed());
    EXPECT_TRUE(frame(1.0f).empty()) << "nothing reports before the first touch";
    down(1, 100, 100);
    up(1);
    std::vector<float> left;
    std::vector<int> running;
    // Five updates are run for three reports. The one that reaches 0 still reports, with the
    // running flag at 0, and the two after it are silent.
    for (int i = 0; i < 5; ++i) {
        auto events = frame(1.0f);
        if (events.empty())
            continue;
        left.push_back(events[0].ret.floatValue1);
        running.push_back(events[0].ret.intValue1);
    }
    EXPECT_EQ(left, (std::vector<float>{2.0f, 1.0f, 0.0f}));
    EXPECT_EQ(running, (std::vector<int>{1, 1, 0}));
    EXPECT_FALSE(button->isArmed());
}

TEST_F(TimedButtonTest, ATouchWhileRunningStopsTheTimer)
{
    Widget_TimedButton* button = addButton(3.0f);
    button->setTimeRemaining(3.0f);
    down(1, 100, 100);
    up(1);
    auto first = frame(0.5f);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_TRUE(first[0].ret.boolValue);
    EXPECT_FALSE(frame(0.5f)[0].ret.boolValue) << "running updates report without a switch";
    down(2, 100, 100);
    up(2);
    // The stop is reported once, with the running flag at 0, although the time has not run out;
    // after that the button is silent.
    auto stopped = frame(0.5f);
    ASSERT_EQ(stopped.size(), 1u);
    EXPECT_EQ(stopped[0].ret.intValue1, 0);
    EXPECT_FALSE(button->isRunning());
    EXPECT_TRUE(frame(0.5f).empty());
}

TEST_F(TimedButtonTest, ZeroMaximumTimeReportsAndDrawsNoNaN)
{
    Widget_TimedButton* button = addButton(0.0f);
    // 2 is cut to the maximum of 0, so no time is left and the button is not armed.
    button->setTimeRemaining(2.0f);
    EXPECT_FALSE(button->isArmed());
    // A disarmed button would decline the touch, so it is enabled by hand to get a report at all.
    button->setEnabled(true);
    down(1, 100, 100);
    up(1);
    auto events = frame(0.1f);
    ASSERT_EQ(events.size(), 1u);
    // Dividing 0 seconds left by a maximum of 0 would give NaN, and this comparison fails on NaN
    // as well.
    EXPECT_FLOAT_EQ(events[0].ret.floatValue2, 0.0f);
    EXPECT_TRUE(std::isfinite(button->getFraction()));
}

TEST_F(TimedButtonTest, DisarmedButtonDeclinesTouches)
{
    Widget_TimedButton* button = addButton(3.0f);
    down(1, 100, 100);
    up(1);
    EXPECT_TRUE(frame().empty());
    button->setTimeRemaining(1.0f);
    // The first touch was declined because no time had been set. Now there is time, so only the
    // disabling can make the button decline.
    button->setEnabled(false);
    down(2, 100, 100);
    up(2);
    EXPECT_TRUE(frame().empty());
}

} // namespace
