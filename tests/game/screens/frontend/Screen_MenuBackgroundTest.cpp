// The menu backdrop: which widgets follow a slide, how fast the pattern's
// texture moves over the slide, slides asked for before the layout exists,
// and a rebuilt layout.
#include "game/screens/frontend/Screen_MenuBackground.h"

#include "engine/core/PropertyList.h"
#include "engine/widgets/WidgetManager.h"
#include "engine/widgets/Widget_Label.h"
#include "support/FileSearchScope.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Tavrin::Property;
using Tavrin::Vector2;
using Varno::Screen_MenuBackground;

// Labels without textures: the slide moves their texture window all the same.
std::string label(int id)
{
    // The tests find widgets by id alone, and the id also decides how a slide treats the widget,
    // so position and size are the same throughout.
    return "<Widget id=\"" + std::to_string(id) + "\" type=\"WT_LABEL\" pos=\"0 0 640 360\" size=\"0 0 100 100\"/>";
}

// Placed exactly like a label, but the widget it makes is no Widget_Label, so offsetOf() cannot
// read a texture offset from it.
std::string button(int id)
{
    return "<Widget id=\"" + std::to_string(id) + "\" type=\"WT_PUSH_BUTTON\" pos=\"0 0 640 360\" size=\"0 0 100 100\"/>";
}

// Each test writes its own small layout into a temporary directory, and the screen loads it in
// enter(). A test can therefore ask for slides before there are any widgets, simply by calling
// animate() or loadPropertyList() first.
class Screen_MenuBackgroundTest : public ::testing::Test {
protected:
    void writeLayout(std::string const& widgets)
    {
        // Must run before enter(), which looks the layout up under this relative path. A test that
        // skips the call gets a screen without a layout.
        mDir.write("Varno/Data/SN_MenuBackground.xml", "<?xml version=\"1.0\"?>\n<Widgets>" + widgets + "</Widgets>\n");
    }

    Vector2 offsetOf(Screen_MenuBackground& background, int id)
    {
        // An unknown id and a widget that is no label both end as null here. The (-999, -999)
        // returned then differs from the (0, 0) of a widget that has not moved, so a failed lookup
        // cannot pass for a held widget.
        auto* found = dynamic_cast<Tavrin::Widget_Label*>(background.getWidgetManager()->getWidget(id));
        return found != nullptr ? found->getUVRect().origin : Vector2(-999.0f, -999.0f);
    }

    // How far label 10's texture moves over one step of dt starting at time t.
    Vector2 stepAt(Screen_MenuBackground& background, float& clock, float t, float dt)
    {
        // The clock is a sum of rounded steps and may land a hair short of t; the margin prevents
        // one step too many. The caller's clock is advanced too, so successive calls on one screen
        // must ask for rising times.
        while (clock + 1e-4f < t) {
            background.update(0.01f, true);
            clock += 0.01f;
        }
        Vector2 const before = offsetOf(background, 10);
        background.update(dt, true);
        clock += dt;
        Vector2 const after = offsetOf(background, 10);
        return Vector2(after.x - before.x, after.y - before.y);
    }

    // The order matters: mFiles is initialised from mDir.path(), and members are destroyed in
    // reverse, so the search scope ends before the directory it points to.
    TestSupport::TempDir mDir;
    TestSupport::FileSearchScope mFiles{mDir.path()};
};

TEST_F(Screen_MenuBackgroundTest, PushedWithDirectionAndDuration_StartsAtFullSpeedAndComesToRest)
{
    writeLayout(label(10) + label(20));
    Screen_MenuBackground background;
    Tavrin::PropertyList list;
    list.setValueForKey("AnimateDirection", Property(Vector2(0, 1)));
    list.setValueForKey("AnimateDuration", Property(0.5f));
    background.loadPropertyList(list);
    // Loading the keys only records the slide, since no widgets exist yet. It is enter() that
    // starts it and clears the pending state.
    EXPECT_TRUE(background.isSlidePending());
    background.enter();
    EXPECT_FALSE(background.isSlidePending());
    EXPECT_EQ(519u, background.getName());

    float clock = 0.0f;
    // Widget 10 moves at twice the slide speed: 2.0 texture units a second at first.
    Vector2 const first = stepAt(background, clock, 0.0f, 0.001f);
    EXPECT_NEAR(0.0f, first.x, 1e-6f);
    // Dividing the movement by the step length gives a speed. The tolerance leaves room for the
    // slowing within the first millisecond.
    EXPECT_NEAR(2.0f, first.y / 0.001f, 0.02f);
    Vector2 const late = stepAt(background, clock, 0.4f, 0.01f);
    EXPECT_GT(late.y, 0.0f);
    // With 0.4 of 0.5 seconds gone the speed must be below 0.8, which is 40 percent of the
    // starting 2.0. This demands slowing down without fixing the exact curve.
    EXPECT_LT(late.y / 0.01f, 2.0f * 0.4f);
    // Rest once the half second has run out.
    Vector2 const rest = stepAt(background, clock, 0.55f, 0.01f);
    EXPECT_FLOAT_EQ(0.0f, rest.y);
    // The held widget never moved.
    EXPECT_EQ(Vector2(0, 0), offsetOf(background, 20));
}

TEST_F(Screen_MenuBackgroundTest, EasedSlide_PeaksHalfWayInTheNormalisedDirection)
{
    writeLayout(label(10) + label(20));
    Screen_MenuBackground background;
    background.enter();
    // Passing false as the last argument gives a slide that starts and ends slowly. The direction
    // has length 3 and is stored as (0, -1), so its length does not add speed.
    background.animate(Vector2(0, -3), 1.0f, false);
    EXPECT_EQ(Vector2(0, -1), background.slideDirection());

    float clock = 0.0f;
    // A step this short makes the average speed over it almost the speed at that instant.
    float const dt = 0.001f;
    float const start = stepAt(background, clock, 0.0f, dt).y / dt;
    float const middle = stepAt(background, clock, 0.5f, dt).y / dt;
    // The approach in steps of 0.01 lands at about 0.992, so the measured step still ends before
    // the full second. That is why the speed may be small but must still be negative.
    float const end = stepAt(background, clock, 0.99f, dt).y / dt;
    EXPECT_NEAR(0.0f, start, 0.05f);
    EXPECT_NEAR(-2.0f, middle, 0.02f);
    EXPECT_NEAR(0.0f, end, 0.1f);
    EXPECT_LT(end, 0.0f);
}

TEST_F(Screen_MenuBackgroundTest, ZeroDirection_RunsDownWithoutMovingAnything)
{
    writeLayout(label(10));
    Screen_MenuBackground background;
    background.enter();
    background.animate(Vector2(0, 0), 0.5f, false);
    // A zero vector has no length to divide by. The stored direction has to stay exactly zero,
    // because a NaN would fail this comparison and spoil every offset computed from it.
    EXPECT_EQ(Vector2(0, 0), background.slideDirection());
    // Sixty steps make 0.6 seconds, longer than the slide, so the remaining time must stop at 0
    // and not run on to -0.1.
    for (int i = 0; i < 60; ++i)
        background.update(0.01f, true);
    EXPECT_EQ(Vector2(0, 0), offsetOf(background, 10));
    Tavrin::Widget* ten = background.getWidgetManager()->getWidget(10);
    ASSERT_NE(nullptr, background.animationInfoFor(ten));
    EXPECT_FLOAT_EQ(0.0f, background.animationInfoFor(ten)->timeLeft);
}

TEST_F(Screen_MenuBackgroundTest, ASlideAskedForBeforeTheLayout_WaitsAndTheLastAskWins)
{
    writeLayout(label(10));
    Screen_MenuBackground background;
    background.animate(Vector2(1, 0), 2.0f, false);
    background.animate(Vector2(0, 1), 0.5f, true);
    EXPECT_TRUE(background.isSlidePending());
    // An update without a layout must not use up the waiting slide: after enter() the full 0.5
    // seconds are still left, not 0.4.
    background.update(0.1f, true);
    background.enter();
    EXPECT_FALSE(background.isSlidePending());
    Tavrin::Widget* ten = background.getWidgetManager()->getWidget(10);
    ASSERT_NE(nullptr, background.animationInfoFor(ten));
    EXPECT_FLOAT_EQ(0.5f, background.animationInfoFor(ten)->timeLeft);
    background.update(0.1f, true);
    // No movement in x shows that nothing of the first request, which pointed along x, was mixed
    // into the second.
    EXPECT_FLOAT_EQ(0.0f, offsetOf(background, 10).x);
    EXPECT_GT(offsetOf(background, 10).y, 0.0f);
}

TEST_F(Screen_MenuBackgroundTest, WidgetsScrollByTheLastAnchorBeforeThem)
{
    struct Case {
        int id;
        bool scrolls;
        float speedScale;
    };
    // 5 comes before any anchor and is held; 15 is no label and cannot scroll.
    writeLayout(label(5) + label(10) + label(12) + button(15) + label(20) + label(25));
    // Has to exist before enter(), because the warning about widget 15 is logged while the layout
    // is taken in.
    TestSupport::LogCapture log;
    Screen_MenuBackground background;
    background.enter();
    EXPECT_TRUE(log.contains("widget 15 is no label"));
    background.animate(Vector2(1, 0), 1.0f, false);
    for (int i = 0; i < 50; ++i)
        background.update(0.01f, true);
    // Widget 15 still gets the 2.0 of anchor 10 although it is marked as not scrolling. The 0.0
    // for widget 5 means that its scale is not checked.
    for (Case const c : {Case{5, false, 0.0f}, Case{10, true, 2.0f}, Case{12, true, 2.0f}, Case{15, false, 2.0f},
                         Case{20, false, 0.5f}, Case{25, false, 0.5f}}) {
        SCOPED_TRACE(c.id);
        Tavrin::Widget* widget = background.getWidgetManager()->getWidget(c.id);
        ASSERT_NE(nullptr, background.animationInfoFor(widget));
        EXPECT_EQ(!c.scrolls, background.animationInfoFor(widget)->skipScroll);
        if (c.speedScale > 0.0f) {
            EXPECT_FLOAT_EQ(c.speedScale, background.animationInfoFor(widget)->speedScale);
        }
        // A button has no texture window, so offsetOf() would return its failure value and the
        // comparisons below would mean nothing.
        if (dynamic_cast<Tavrin::Widget_Label*>(widget) == nullptr)
            continue;
        if (c.scrolls)
            EXPECT_GT(offsetOf(background, c.id).x, 0.0f);
        else
            EXPECT_EQ(Vector2(0, 0), offsetOf(background, c.id));
    }
    EXPECT_FLOAT_EQ(offsetOf(background, 10).x, offsetOf(background, 12).x);
}

TEST_F(Screen_MenuBackgroundTest, ARebuiltLayout_GetsAFreshTable)
{
    writeLayout(label(10));
    Screen_MenuBackground background;
    background.enter();
    Tavrin::Widget* before = background.getWidgetManager()->getWidget(10);
    background.recreateGraphicsContext();
    Tavrin::Widget* after = background.getWidgetManager()->getWidget(10);
    ASSERT_NE(nullptr, after);
    // The allocator may place the new widget at the old address, and a lookup would then rightly
    // find the new entry. The old pointer serves only as a key and must not be dereferenced after
    // the rebuild.
    if (before != after) {
        EXPECT_EQ(nullptr, background.animationInfoFor(before));
    }
    background.animate(Vector2(0, 1), 0.5f, true);
    for (int i = 0; i < 10; ++i)
        background.update(0.01f, true);
    // Movement here shows that the table refers to the rebuilt widget and not to the one it
    // replaced.
    EXPECT_GT(offsetOf(background, 10).y, 0.0f);
}

TEST_F(Screen_MenuBackgroundTest, KeysWithoutBothValues_StartNoSlide)
{
    // Round 1 sets only the direction and round 2 only the duration. Neither is enough for a
    // slide, and no layout is needed because the screen is never entered.
    for (int keys : {1, 2}) {
        SCOPED_TRACE(keys);
        Screen_MenuBackground background;
        Tavrin::PropertyList list;
        if (keys == 1)
            list.setValueForKey("AnimateDirection", Property(Vector2(0, 1)));
        else
            list.setValueForKey("AnimateDuration", Property(0.5f));
        background.loadPropertyList(list);
        EXPECT_FALSE(background.isSlidePending());
    }
}

TEST_F(Screen_MenuBackgroundTest, AMissingLayout_LeavesAnEmptyBackdrop)
{
    Screen_MenuBackground background;
    background.enter();
    background.animate(Vector2(0, 1), 0.5f, false);
    // Without a layout enter() leaves nothing to animate, so the request keeps waiting. The update
    // after it has no expectation of its own; it only has to return normally.
    EXPECT_TRUE(background.isSlidePending());
    background.update(0.1f, true);
}

} // namespace
