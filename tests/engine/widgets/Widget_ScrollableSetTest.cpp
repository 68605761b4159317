// The scrollable set under scripted fingers: page offsets, settling by
// quarters, one page per quick swipe, elastic ends, dollies, a linked slider,
// and sets that cannot scroll (one page, zero spacing) staying finite.
#include "support/GestureFixture.h"

#include "engine/widgets/Widget_Group.h"
#include "engine/widgets/Widget_ScrollableSet.h"
#include "engine/widgets/Widget_Slider.h"
#include "support/SpriteFrames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using Tavrin::Vector2;
using Tavrin::Widget_Group;
using Tavrin::Widget_ScrollableSet;
using Tavrin::Widget_Slider;

// Builds a set of pages, drags it with finger 1 and records how it settles. The set and its groups
// go to the manager, and the pointers kept here hold until those widgets are destroyed.
class ScrollableSetTest : public TestSupport::GestureFixture {
protected:
    Widget_ScrollableSet* addSet(int pages, float distance = 256)
    {
        set = new Widget_ScrollableSet(100, Vector2(640, 360), Vector2(1280, 720));
        set->setDistanceBetween(distance);
        manager.addWidget(set, 0);
        for (int i = 0; i < pages; ++i) {
            auto* group = new Widget_Group(200 + i, Vector2(0, 300), Vector2(10, 10));
            manager.addWidget(group, 5);
            set->addGroup(group);
            groups.push_back(group);
        }
        return set;
    }
    // A drag with the given moves, one per update, then a still update when slow.
    void drag(std::vector<float> const& steps, bool holdStill)
    {
        // Starts at the set's centre. The takeover pixel is not scrolled, so the offset follows
        // the sum of the steps.
        float x = 640;
        down(1, x, 360);
        frame();
        x -= 1;
        move(1, x, 360); // the set takes the finger as it starts to move
        frame();
        for (float step : steps) {
            x += step;
            move(1, x, 360);
            frame();
        }
        // An update without movement brings the measured speed down before the lift, which makes
        // the drag a slow one. Without it the last step's speed survives and the release counts as
        // a swipe.
        if (holdStill)
            frame();
        up(1);
    }
    std::vector<float> settle(int updates)
    {
        std::vector<float> offsets;
        for (int i = 0; i < updates; ++i) {
            frame();
            offsets.push_back(set->getOffset());
        }
        return offsets;
    }

    Widget_ScrollableSet* set = nullptr;
    std::vector<Widget_Group*> groups;
};

// Page i stands at 640 + 256 * i + offset, so page three is at 640 + 512 = 1152 at first and in
// the centre, 640, once it is the current page.
TEST_F(ScrollableSetTest, PagesInViewAtZeroMinus256AndMinus512)
{
    addSet(3);
    std::vector<float> offsets;
    std::vector<float> pageThree;
    for (int page = 0; page < 3; ++page) {
        set->setIndex(page);
        frame();
        offsets.push_back(set->getOffset());
        pageThree.push_back(groups[2]->getWorldPosition().x);
    }
    EXPECT_EQ(offsets, (std::vector<float>{0, -256, -512}));
    EXPECT_EQ(pageThree, (std::vector<float>{1152, 896, 640}));
}

// 100 pixels is less than half of 256, so page 0 stays the target. The gap loses a quarter per
// update: 100, 75, 56.25. Quartering alone never reaches 0, so the exact comparison at the end
// also checks that the last bit is snapped.
TEST_F(ScrollableSetTest, ASlowDragLessThanHalfAPageSettlesBackByQuarters)
{
    addSet(3);
    drag({-25, -25, -25, -25}, true);
    EXPECT_FLOAT_EQ(set->getOffset(), -100);
    std::vector<float> offsets = settle(3);
    EXPECT_EQ(set->getPage(), 0);
    EXPECT_NEAR(offsets[0], -75, 1e-3);
    EXPECT_NEAR(offsets[1], -56.25, 1e-3);
    settle(40);
    EXPECT_FLOAT_EQ(set->getOffset(), 0);
}

// 40 pixels is far below half a page, so here the speed at release turns the page and not the
// distance.
TEST_F(ScrollableSetTest, AQuickSwipeTurnsOnePageInItsDirection)
{
    addSet(3);
    drag({-40}, false);
    settle(1);
    EXPECT_EQ(set->getPage(), 1);
    settle(60);
    EXPECT_FLOAT_EQ(set->getOffset(), -256);

    drag({40}, false); // back toward the first page
    settle(60);
    EXPECT_EQ(set->getPage(), 0);
    EXPECT_FLOAT_EQ(set->getOffset(), 0);
}

// The finger goes 80 pixels past the first page and the content follows by 40. After the lift the
// gap is halved per update, 20 and then 10, faster than the quarters used between pages.
TEST_F(ScrollableSetTest, PastEitherEndTheContentFollowsAtHalfSpeedAndSpringsBack)
{
    addSet(3);
    drag({40, 40}, true);
    EXPECT_FLOAT_EQ(set->getOffset(), 40);
    std::vector<float> offsets = settle(2);
    EXPECT_NEAR(offsets[0], 20, 1e-3);
    EXPECT_NEAR(offsets[1], 10, 1e-3);
    settle(10);
    EXPECT_FLOAT_EQ(set->getOffset(), 0);
    EXPECT_EQ(set->getPage(), 0);
}

// Three pages make two steps, so the slider's values 0, 0.5 and 1 stand for pages 0, 1 and 2. The
// slider spans x = 490 to 790, and a finger at 900 pushes it to its end.
TEST_F(ScrollableSetTest, LinkedSliderShowsAndSetsThePage)
{
    addSet(3);
    auto* slider = new Widget_Slider(110, Vector2(640, 680), Vector2(300, 40), TestSupport::standInTexture("/t.png", 2),
                                     TestSupport::standInTexture("/h.png", 3), Vector2(20, 40), 0, 1, 0.001f);
    manager.addWidget(slider, 0);
    set->linkSlider(slider);
    EXPECT_EQ(slider->getStepCount(), 2);
    // Dragging the slider to its right end shows the last page.
    down(2, 630, 680);
    frame();
    move(2, 900, 680);
    frame();
    up(2);
    EXPECT_EQ(set->getPage(), 2);
    EXPECT_FLOAT_EQ(set->getOffset(), -512);
    // Paging the set moves the handle without a report from the slider.
    set->setIndex(1);
    // A report here would mean that the set's own change came back as if the user had moved the
    // slider.
    auto events = frame();
    for (auto const& event : events)
        EXPECT_NE(event.id, 110);
    EXPECT_NEAR(slider->getValue(), 0.5f, 0.006f);
}

// The motion runs from offsets[1] to offsets[5], four frames of 0.25 s for the one second asked
// for, and passes half of -512 in the middle.
TEST_F(ScrollableSetTest, ADollyEasesToItsPageAndEnds)
{
    addSet(3);
    set->dollyTo(2, 1.0f);
    std::vector<float> offsets;
    for (int i = 0; i < 8; ++i) {
        frame(0.25f);
        offsets.push_back(set->getOffset());
    }
    EXPECT_FLOAT_EQ(offsets[1], 0);      // the quarter-second pause
    EXPECT_NEAR(offsets[3], -256, 1e-3); // halfway through the motion
    EXPECT_NEAR(offsets[5], -512, 1e-3);
    EXPECT_FALSE(set->isDollying());
    EXPECT_EQ(set->getPage(), 2);
}

// One page leaves no steps between pages and zero spacing no distance to divide by, so a careless
// division would give NaN or infinity in the offset or the slider.
TEST_F(ScrollableSetTest, OnePageOrZeroSpacingStaysFinite)
{
    struct Row {
        char const* name;
        int pages;
        float distance;
    };
    for (Row const& row : std::vector<Row>{{"one page", 1, 256}, {"no page", 0, 256}, {"zero spacing", 3, 0}}) {
        SCOPED_TRACE(row.name);
        // The rows reuse the same widget ids, so the old widgets go first. That leaves the
        // pointers in groups dangling, hence the clear after it.
        manager.clearAndDestroyAllWidgets();
        groups.clear();
        addSet(row.pages, row.distance);
        auto* slider = new Widget_Slider(110, Vector2(640, 680), Vector2(300, 40),
                                         TestSupport::standInTexture("/t.png", 2),
                                         TestSupport::standInTexture("/h.png", 3), Vector2(20, 40), 0, 1, 0.001f);
        manager.addWidget(slider, 0);
        set->linkSlider(slider);
        drag({-40, -40}, false);
        settle(20);
        set->dollyTo(1, 1.0f);
        settle(10);
        EXPECT_TRUE(std::isfinite(set->getOffset()));
        EXPECT_TRUE(std::isfinite(slider->getValue()));
        EXPECT_TRUE(std::isfinite(slider->getPosition()));
        EXPECT_GE(set->getPage(), 0);
    }
}

} // namespace
