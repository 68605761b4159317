// Toggles, sliders and progress bars through scripted fingers: one flip per
// touch-down, stepped slider values with grab offsets and jumps, clamped
// progress, and values that cannot be divided by giving no NaN or infinity.
#include "TextWidgetFixture.h"

#include "engine/widgets/Widget_ProgressBar.h"
#include "engine/widgets/Widget_Slider.h"
#include "engine/widgets/Widget_Toggle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using Tavrin::Vector2;
using Tavrin::Widget_ProgressBar;
using Tavrin::Widget_Slider;
using Tavrin::Widget_Toggle;
using TestSupport::DrawnQuads;

// Checks the position and texture coordinates of each queued vertex. An empty batch also passes,
// so a test that expects something drawn has to check that as well.
bool allFinite(Tavrin::SpriteBatch& batch)
{
    for (auto const& layer : batch.getLayers())
        for (auto* action : layer.second)
            for (auto const& v : action->verts)
                if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.u) || !std::isfinite(v.v))
                    return false;
    return true;
}

class ToggleTest : public TestSupport::GestureFixture {};

TEST_F(ToggleTest, FlipsOncePerTouchDownAndReportsInTheSameFrame)
{
    auto* toggle = new Widget_Toggle(2, Vector2(100, 100), Vector2(80, 40), TestSupport::standInTexture("/on.png", 2),
                                     TestSupport::standInTexture("/off.png", 3), "on", "off", "normal");
    manager.addWidget(toggle, 0);
    std::vector<int> reported;
    // The toggle starts off, so two touches report 1 and then 0. That leaves it off again, which
    // the disabled case below relies on: a flip there would show as on.
    for (int touch = 0; touch < 2; ++touch) {
        down(1, 100, 100);
        auto events = frame();
        ASSERT_EQ(events.size(), 1u);
        reported.push_back(events[0].ret.boolValue);
        move(1, 105, 100);
        EXPECT_TRUE(frame().empty()) << "dragging does not flip again";
        up(1);
        EXPECT_TRUE(frame().empty());
    }
    EXPECT_EQ(reported, (std::vector<int>{1, 0}));

    toggle->setEnabled(false);
    down(1, 100, 100);
    EXPECT_TRUE(frame().empty());
    EXPECT_FALSE(toggle->isOn());
}

TEST_F(ToggleTest, DrawsTheTextureOfItsState)
{
    Widget_Toggle toggle(2, Vector2(100, 100), Vector2(80, 40), TestSupport::standInTexture("/on.png", 2),
                         TestSupport::standInTexture("/off.png", 3), "", "", "normal");
    for (bool on : {false, true}) {
        toggle.setOn(on);
        Tavrin::SpriteBatch batch;
        batch.start();
        toggle.draw(&batch);
        EXPECT_EQ(DrawnQuads::of(batch, 1, 2).any(), on);
        EXPECT_EQ(DrawnQuads::of(batch, 1, 3).any(), !on);
    }
}

class SliderTest : public TestSupport::GestureFixture {
protected:
    // Track from x 500 to 780 around the centre 640.
    Widget_Slider* addSlider(float minimum, float maximum, float step, Vector2 handle = Vector2(20, 40))
    {
        // The handle's centre travels the box width less the handle width: 300 - 20 = 280, which
        // gives x 500 to 780. A value is then (x - 500) / 280 of the range, cut down to a whole
        // step.
        auto* slider = new Widget_Slider(9, Vector2(640, 360), Vector2(300, 40), TestSupport::standInTexture("/t.png", 2),
                                         TestSupport::standInTexture("/h.png", 3), handle, minimum, maximum, step);
        manager.addWidget(slider, 0);
        return slider;
    }
    float lastValue(std::vector<TestSupport::ReportLog::Event> const& events)
    {
        // NaN equals nothing, so a missing report fails the comparison instead of reading from an
        // empty list.
        return events.empty() ? std::numeric_limits<float>::quiet_NaN() : events.back().ret.floatValue1;
    }
};

TEST_F(SliderTest, TouchedAtTheMiddleThenDraggedToTheEnd)
{
    Widget_Slider* slider = addSlider(0, 10, 1);
    EXPECT_EQ(slider->getStepCount(), 10);
    down(1, 640, 360);
    EXPECT_FLOAT_EQ(lastValue(frame()), 5.0f);
    move(1, 800, 360);
    EXPECT_FLOAT_EQ(lastValue(frame()), 10.0f);
    // Only x counts here: (700 - 500) / 280 * 10 = 7.14, which steps down to 7.
    move(1, 700, 600); // outside the box: the slider keeps its finger
    EXPECT_FLOAT_EQ(lastValue(frame()), 7.0f);
    up(1);
    frame();
    EXPECT_EQ(slider->getHeldFinger(), nullptr);
}

TEST_F(SliderTest, OnTheHandleTheGrabOffsetStaysAwayTheHandleJumps)
{
    Widget_Slider* slider = addSlider(0, 10, 1);
    slider->setValue(5);
    // The press alone proves little, since a jump to 655 would give 5.54 and also step down to 5.
    // The move tells the two apart: with the 15 kept, the handle goes to 710 and the value to 7.5,
    // reported as 7; without it, 725 would give 8.04, reported as 8.
    down(1, 655, 360); // 15 right of the handle's centre
    EXPECT_FLOAT_EQ(lastValue(frame()), 5.0f);
    move(1, 725, 360);
    EXPECT_FLOAT_EQ(lastValue(frame()), 7.0f); // 70 of 140 past the centre: 7.5 in whole steps
    up(1);
    frame();
    // x = 570 is a quarter along the track, so the value is 2.5 and steps down to 2.
    down(2, 500 + 280 * 0.25f, 360); // far from the handle: it jumps under the finger
    EXPECT_FLOAT_EQ(lastValue(frame()), 2.0f);
}

TEST_F(SliderTest, DrawsTheHandleAtTheSteppedValue)
{
    Widget_Slider* slider = addSlider(0, 10, 1);
    // 5.8 steps down to 5, the middle of the track. Without the stepping the handle would sit at
    // 500 + 0.58 * 280 = 662.4.
    slider->setValue(5.8f);
    Tavrin::SpriteBatch batch;
    batch.start();
    slider->draw(&batch);
    DrawnQuads handle = DrawnQuads::of(batch, 1, 3);
    EXPECT_NEAR((handle.minX + handle.maxX) / 2, 640, 1e-3);
}

TEST_F(SliderTest, UnusableStepsRangesAndTracksGiveFiniteValues)
{
    struct Row {
        char const* name;
        float minimum, maximum, step;
        Vector2 handle;
        int stepCount; // forced when not -2
    };
    // The rows bring in the divisors that can be zero: the step, the range, the number of steps
    // and the track length, which is 300 - 300 = 0 in the last row. The count of -3 covers a value
    // below zero.
    for (Row const& row : std::vector<Row>{
             {"zero step", 0, 10, 0, {20, 40}, -2},
             {"empty range", 3, 3, 1, {20, 40}, -2},
             {"no intervals", 0, 1, 0.5f, {20, 40}, 0},
             {"negative step count", 0, 1, 0.5f, {20, 40}, -3},
             {"track no longer than the handle", 0, 10, 1, {300, 40}, -2},
         }) {
        SCOPED_TRACE(row.name);
        // The slider of the previous row sits at the same place, so it has to go before the new
        // one is touched.
        manager.clearAndDestroyAllWidgets();
        Widget_Slider* slider = addSlider(row.minimum, row.maximum, row.step, row.handle);
        slider->setStepTexture(TestSupport::standInTexture("/step.png", 4));
        slider->setLineTexture(TestSupport::standInTexture("/line.png", 5));
        if (row.stepCount != -2)
            slider->setStepCount(row.stepCount);
        slider->setValue(2);
        down(1, 700, 360);
        std::vector<TestSupport::ReportLog::Event> events = frame();
        move(1, 520, 360);
        for (auto const& event : frame())
            events.push_back(event);
        // This loop passes when there are no reports at all, so the value and position are also
        // read from the slider directly.
        for (auto const& event : events)
            EXPECT_TRUE(std::isfinite(event.ret.floatValue1));
        EXPECT_TRUE(std::isfinite(slider->getValue()));
        EXPECT_TRUE(std::isfinite(slider->getPosition()));
        Tavrin::SpriteBatch batch;
        batch.start();
        slider->draw(&batch);
        EXPECT_TRUE(allFinite(batch));
        up(1);
        frame();
    }
}

TEST(ProgressBar, ValuesAreClampedIntoZeroToOne)
{
    struct Row {
        float given, reported;
    };
    // A NaN fails both bounds comparisons, so plain clamping can let it through; it must come out
    // as 0. Infinity is simply above the range and becomes 1.
    for (Row const& row : std::vector<Row>{{1.7f, 1.0f},
                                           {-0.2f, 0.0f},
                                           {0.25f, 0.25f},
                                           {std::numeric_limits<float>::quiet_NaN(), 0.0f},
                                           {std::numeric_limits<float>::infinity(), 1.0f}}) {
        Widget_ProgressBar bar(1, Vector2(0, 0), Vector2(100, 10));
        bar.updateValue(row.given);
        Tavrin::Widget::WidgetActionRet ret;
        EXPECT_TRUE(bar.update(0.0f, ret));
        EXPECT_FLOAT_EQ(ret.floatValue1, row.reported);
        EXPECT_FALSE(bar.update(0.0f, ret)) << "one report per change";
    }
}

TEST(ProgressBar, AHalfStretchedFillStartsAtThePaddedLeftEdge)
{
    Widget_ProgressBar bar(1, Vector2(200, 100), Vector2(200, 20), TestSupport::standInTexture("/bg.png", 2),
                           TestSupport::standInTexture("/fill.png", 3), 0.1f, 0.1f, 0.0f, 0.0f,
                           Widget_ProgressBar::FM_STRETCH);
    bar.updateValue(0.5f);
    Tavrin::SpriteBatch batch;
    batch.start();
    bar.draw(&batch);
    // The bar spans x 100 to 300. Padding of 0.1 takes 20 off each side and leaves 120 to 280, and
    // half of those 160 is 80, so the fill ends at 200.
    DrawnQuads fill = DrawnQuads::of(batch, 2, 3);
    EXPECT_NEAR(fill.minX, 120, 1e-3);
    EXPECT_NEAR(fill.maxX, 200, 1e-3);
    EXPECT_TRUE(DrawnQuads::of(batch, 1, 2).any());
}

TEST(ProgressBar, ZeroRepeatStepDrawsNothingInfinite)
{
    Widget_ProgressBar bar(1, Vector2(200, 100), Vector2(200, 20), TestSupport::standInTexture("/bg.png", 2),
                           TestSupport::standInTexture("/fill.png", 3), 0.0f, Widget_ProgressBar::FM_REPEAT);
    // A step of 0 cannot divide the filled part into repeats. The fill must still appear, which
    // also keeps the finite check from passing on an empty batch.
    bar.setRepeatStep(0.0f);
    bar.updateValue(0.5f);
    Tavrin::SpriteBatch batch;
    batch.start();
    bar.draw(&batch);
    EXPECT_TRUE(allFinite(batch));
    EXPECT_TRUE(DrawnQuads::of(batch, 2, 3).any());
}

} // namespace
