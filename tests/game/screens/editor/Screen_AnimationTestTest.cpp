// The animation test on the built content: the camera from the main menu's
// parameters, where and how large the first actor stands, the choice of
// animation, the character switch with its wraps, every shipped rig's
// animations, the rigs the content lacks, and the way back.
#include "game/screens/editor/Screen_AnimationTest.h"

#include "DeveloperScreenFixture.h"
#include "engine/animation/AnimationManager.h"
#include "engine/animation/Skeleton.h"
#include "engine/animation/SkeletonActor.h"
#include "engine/graphics/Camera.h"
#include "engine/screens/ScreenManager.h"
#include "engine/widgets/Widget_Label.h"
#include "engine/widgets/Widget_Toggle.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/FileSearchFront.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

using Tavrin::Property;
using Tavrin::PropertyList;
using Tavrin::ScreenManager;
using Tavrin::Vector2;
using Varno::Screen_AnimationTest;

using Widget = Screen_AnimationTest::AnimationWidget;

// The rigs the content ships, by their row, in the order the next button reaches them from row 1.
std::vector<int> const kShipped = {3, 5, 6, 0};

class Screen_AnimationTestTest : public TestSupport::DeveloperScreenFixture {
protected:
    void SetUp() override
    {
        DeveloperScreenFixture::SetUp();
        if (HasFatalFailure())
            return;
        build(Screen_AnimationTest::SCREEN_TYPE, [] { return new Screen_AnimationTest; });
    }

    // Opened as the main menu opens it, or with the list given.
    Screen_AnimationTest* open(PropertyList const& list = fromMenu())
    {
        // Clears what an earlier open() left, so a test can open the screen several times in a
        // loop and still find it alone on the stack.
        ScreenManager::popAllScreens();
        ScreenManager::pushScreen(Screen_AnimationTest::SCREEN_TYPE, list);
        ScreenManager::commitScreenChanges();
        settle();
        return top<Screen_AnimationTest>();
    }

    // The height of 96 is what counts here. The width of 64 is not kept: the camera test expects
    // 170.6667, which is 96 * 1280 / 720.
    static PropertyList fromMenu()
    {
        PropertyList list;
        list.setValueForKey("CameraSize", Property(Vector2(64.0f, 96.0f)));
        list.setValueForKey("CameraPos", Property(Vector2(0.0f, 0.0f)));
        return list;
    }

    // Text of the name label, or "(no label)" when the layout has none, so a missing label is not
    // taken for an empty name.
    static std::string name(Screen_AnimationTest* screen)
    {
        auto* label = dynamic_cast<Tavrin::Widget_Label*>(widget(screen, Widget::AW_NAME));
        return label != nullptr ? label->getText() : std::string("(no label)");
    }

    // Presses the character buttons until the row shows.
    static void switchTo(Screen_AnimationTest* screen, int row)
    {
        // The count bounds the loop, so a row that never shows ends it instead of hanging the
        // test; the rig tests assert the row afterwards. If the row shows already, nothing is
        // pressed and no switch takes place.
        for (int i = 0; i < Screen_AnimationTest::NUMBER_SKELETON_ACTORS && screen->currentActorIndex() != row; ++i)
            press(screen, Widget::AW_NEXT_CHARACTER);
    }
};

TEST_F(Screen_AnimationTestTest, TheCamera_TakesTheHeightAndPlacesTheFirstActor)
{
    struct Case {
        char const* name;
        PropertyList list;
        Vector2 size, position, actorAt, actorScale;
    };
    // The scale is 0.18 times the pixels per world unit. From the menu that is 1280 / 170.6667 =
    // 7.5 pixels, so 1.35 both ways; without parameters 1280 / 16 = 80 and 720 / 24 = 30 give 14.4
    // and 5.4. The place follows from the scale: x is 640 less the x scale, y is 306 plus 17.5
    // times the y scale, so 306 + 23.625 = 329.625 in the first case.
    std::vector<Case> const cases = {
        {"from the main menu", fromMenu(), {170.6667f, 96.0f}, {0.0f, 0.0f}, {638.65f, 329.625f}, {1.35f, 1.35f}},
        {"without parameters", PropertyList(), {16.0f, 24.0f}, {32.0f, 48.0f}, {640.0f - 14.4f, 306.0f + 94.5f},
         {14.4f, 5.4f}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        Screen_AnimationTest* screen = open(c.list);
        ASSERT_NE(nullptr, screen);
        EXPECT_NEAR(c.size.x, screen->camera().mSize.x, 0.001f);
        EXPECT_NEAR(c.size.y, screen->camera().mSize.y, 0.001f);
        // The position is compared exactly because it is handed through unchanged, while the size,
        // place and scale are computed and need a tolerance.
        EXPECT_EQ(c.position.x, screen->camera().mPosition.x);
        EXPECT_EQ(c.position.y, screen->camera().mPosition.y);
        ASSERT_NE(nullptr, screen->actor());
        EXPECT_NEAR(c.actorAt.x, screen->actor()->getPosition().x, 0.01f);
        EXPECT_NEAR(c.actorAt.y, screen->actor()->getPosition().y, 0.01f);
        EXPECT_NEAR(c.actorScale.x, screen->actor()->mScale.x, 0.001f);
        EXPECT_NEAR(c.actorScale.y, screen->actor()->mScale.y, 0.001f);
    }
}

TEST_F(Screen_AnimationTestTest, WorldAndScreen_ConvertThroughTheCameraBothWays)
{
    Screen_AnimationTest* screen = open();
    ASSERT_NE(nullptr, screen);
    // The camera's centre is the screen's, its top left corner the screen's origin.
    Vector2 const centre = screen->_worldToScreen(Vector2(0.0f, 0.0f));
    EXPECT_NEAR(640.0f, centre.x, 0.01f);
    EXPECT_NEAR(360.0f, centre.y, 0.01f);
    Vector2 const corner = screen->_screenToWorld(Vector2(0.0f, 0.0f));
    // Half of 170.6667 lies to the left of the centre and half of 96 above it. World y grows
    // upwards and screen y downwards, so the top left corner has a positive y of 48.
    EXPECT_NEAR(-85.3333f, corner.x, 0.001f);
    EXPECT_NEAR(48.0f, corner.y, 0.001f);
    // A point away from the centre with different x and y, so that swapped axes or a sign lost in
    // one of the two conversions shows.
    Vector2 const back = screen->_worldToScreen(screen->_screenToWorld(Vector2(100.0f, 600.0f)));
    EXPECT_NEAR(100.0f, back.x, 0.01f);
    EXPECT_NEAR(600.0f, back.y, 0.01f);
}

TEST_F(Screen_AnimationTestTest, Entering_PlaysTheFirstAnimationAndNextShowsTheSecond)
{
    Screen_AnimationTest* screen = open();
    ASSERT_NE(nullptr, screen);
    Tavrin::SkeletonActor* actor = screen->actor();
    ASSERT_NE(nullptr, actor);
    // The test steps to index 1 and needs a second animation for that. The armature names are read
    // with the same index as the animation names.
    ASSERT_GE(actor->mAnimationNames.size(), 2u);
    EXPECT_EQ(0, actor->mCurrentAnimation);
    EXPECT_EQ(actor->mArmatureNames[0], name(screen));
    EXPECT_EQ(actor->mArmatureNames[0], actor->getCurrentArmatureAnimation());
    press(screen, Widget::AW_NEXT);
    EXPECT_EQ(1, actor->mCurrentAnimation);
    EXPECT_EQ(actor->mArmatureNames[1], name(screen));
    press(screen, Widget::AW_PREVIOUS);
    // The first previous goes from 1 to 0, the second wraps to the last index, the count minus
    // one.
    press(screen, Widget::AW_PREVIOUS);
    EXPECT_EQ(int(actor->mAnimationNames.size()) - 1, actor->mCurrentAnimation);
}

TEST_F(Screen_AnimationTestTest, ReplayAndPause_KeepTheNameAndPauseToggles)
{
    Screen_AnimationTest* screen = open();
    ASSERT_NE(nullptr, screen);
    press(screen, Widget::AW_NEXT);
    std::string const shown = name(screen);
    Tavrin::AnimationManager* animations = screen->actor()->getAnimationManager();
    ASSERT_NE(nullptr, animations);
    // Without a running animation to begin with, the check after the pause would prove nothing.
    ASSERT_TRUE(animations->isCurrentAnimationPlaying());
    press(screen, Widget::AW_PAUSE);
    EXPECT_FALSE(animations->isCurrentAnimationPlaying());
    EXPECT_EQ(shown, name(screen));
    // The same button resumes, so two presses end where they began.
    press(screen, Widget::AW_PAUSE);
    EXPECT_TRUE(animations->isCurrentAnimationPlaying());
    press(screen, Widget::AW_REPLAY);
    EXPECT_EQ(shown, name(screen));
    // Replay starts the chosen animation again and does not fall back to index 0.
    EXPECT_EQ(1, screen->actor()->mCurrentAnimation);
}

TEST_F(Screen_AnimationTestTest, TheLoopToggle_ChoosesBetweenPlayingOnceAndLooping)
{
    Screen_AnimationTest* screen = open();
    ASSERT_NE(nullptr, screen);
    auto* loop = dynamic_cast<Tavrin::Widget_Toggle*>(widget(screen, Widget::AW_LOOP));
    ASSERT_NE(nullptr, loop);
    Tavrin::SkeletonActor* actor = screen->actor();
    for (bool looping : {false, true}) {
        SCOPED_TRACE(looping);
        // The toggle is set before replay is pressed, so the animation starts under the new
        // choice.
        loop->setOn(looping);
        press(screen, Widget::AW_REPLAY);
        // Long past the end of any of the hero's animations.
        for (int i = 0; i < 40; ++i)
            ScreenManager::update(0.5f);
        // Forty updates of 0.5 s make 20 s. An animation played once has stopped by then, a
        // looping one is still playing.
        EXPECT_EQ(looping, actor->getAnimationManager()->isCurrentAnimationPlaying());
    }
}

TEST_F(Screen_AnimationTestTest, CharacterButtons_WrapBothWaysAndSwitchedActorsStandAtScaleOne)
{
    Screen_AnimationTest* screen = open();
    ASSERT_NE(nullptr, screen);
    for (int id = Widget::AW_FIRST_HERO_ONLY; id <= Widget::AW_LAST_HERO_ONLY; ++id) {
        // The identifier range may have gaps, so those without a widget are skipped. Before the
        // first switch the ones that exist are visible.
        if (widget(screen, id) != nullptr) {
            EXPECT_TRUE(widget(screen, id)->isVisible()) << id;
        }
    }
    struct Step {
        int button;
        int row;
    };
    // Previous from row 0 wraps to the last row, 6, and next from there wraps to 0; the last two
    // steps go to 1 and back.
    std::vector<Step> const steps = {
        {Widget::AW_PREVIOUS_CHARACTER, 6}, {Widget::AW_NEXT_CHARACTER, 0}, {Widget::AW_NEXT_CHARACTER, 1},
        {Widget::AW_PREVIOUS_CHARACTER, 0},
    };
    for (Step const& step : steps) {
        press(screen, step.button);
        EXPECT_EQ(step.row, screen->currentActorIndex());
        ASSERT_NE(nullptr, screen->actor());
        // The scale of 1.35 belongs to entering the screen: a switch leaves each actor at 1, the
        // returning hero included. An index of -1 means that no animation has been chosen yet.
        EXPECT_EQ(1.0f, screen->actor()->mScale.x);
        EXPECT_EQ(1.0f, screen->actor()->mScale.y);
        EXPECT_EQ(-1, screen->actor()->mCurrentAnimation);
    }
    // Back on the hero after others: his position as on entering, the hero's widgets still hidden.
    EXPECT_NEAR(638.65f, screen->actor()->getPosition().x, 0.01f);
    // Still the place worked out with the entry scale of 1.35, although the actor now stands at
    // scale 1.
    EXPECT_NEAR(329.625f, screen->actor()->getPosition().y, 0.01f);
    int hidden = 0;
    for (int id = Widget::AW_FIRST_HERO_ONLY; id <= Widget::AW_LAST_HERO_ONLY; ++id) {
        if (widget(screen, id) != nullptr) {
            EXPECT_FALSE(widget(screen, id)->isVisible()) << id;
            ++hidden;
        }
    }
    // Makes sure that the loops above checked at least one widget; a layout without any would
    // otherwise pass them.
    EXPECT_GT(hidden, 0);
}

TEST_F(Screen_AnimationTestTest, AfterASwitch_NothingPlaysUntilNextOrPreviousIsPressed)
{
    Screen_AnimationTest* screen = open();
    ASSERT_NE(nullptr, screen);
    std::string const before = name(screen);
    press(screen, Widget::AW_NEXT_CHARACTER);
    // Row 3 is a rig the content has, so the empty animation name below comes from the switch and
    // not from a missing skeleton.
    switchTo(screen, 3);
    Tavrin::SkeletonActor* actor = screen->actor();
    ASSERT_NE(nullptr, actor->getSkeleton());
    EXPECT_EQ("", actor->getCurrentArmatureAnimation());
    // The label is not touched by a switch: it keeps the last name shown for the hero until an
    // animation is chosen.
    EXPECT_EQ(before, name(screen));
    // From -1, next leads to index 0.
    press(screen, Widget::AW_NEXT);
    EXPECT_EQ(0, actor->mCurrentAnimation);
    press(screen, Widget::AW_PREVIOUS_CHARACTER);
    // Leaving row 3 and coming back is a new switch, so previous too is pressed with nothing
    // chosen and must lead to the last index. The actor is fetched from the screen again, since
    // the earlier pointer belongs to the time before the switch.
    press(screen, Widget::AW_NEXT_CHARACTER);
    press(screen, Widget::AW_PREVIOUS);
    EXPECT_EQ(int(screen->actor()->mAnimationNames.size()) - 1, screen->actor()->mCurrentAnimation);
}

TEST_F(Screen_AnimationTestTest, EveryShippedRig_PlaysEachOfItsAnimations)
{
    Screen_AnimationTest* screen = open();
    ASSERT_NE(nullptr, screen);
    // Away from the hero first, so that he too is loaded by a switch.
    press(screen, Widget::AW_NEXT_CHARACTER);
    // In this order the next button passes the rows without wrapping until it comes from 6 to 0,
    // so the hero is reached last.
    for (int row : kShipped) {
        SCOPED_TRACE(Screen_AnimationTest::SKELETON_ACTORS[row][0]);
        switchTo(screen, row);
        ASSERT_EQ(row, screen->currentActorIndex());
        Tavrin::SkeletonActor* actor = screen->actor();
        ASSERT_NE(nullptr, actor->getSkeleton());
        size_t const count = actor->mAnimationNames.size();
        ASSERT_GT(count, 0u);
        std::set<std::string> played;
        // The index starts at -1 after the switch, so press number i, counted from 0, shows
        // animation i and the loop visits each one once.
        for (size_t i = 0; i < count; ++i) {
            press(screen, Widget::AW_NEXT);
            ASSERT_EQ(int(i), actor->mCurrentAnimation);
            ScreenManager::update(0.05f);
            EXPECT_EQ(actor->mArmatureNames[i], actor->getCurrentArmatureAnimation()) << actor->mAnimationNames[i];
            EXPECT_EQ(actor->mArmatureNames[i], name(screen));
            // A name in the list with no animation behind it in the manager fails here.
            EXPECT_NE(nullptr, actor->getAnimationManager()->getAnimation(actor->mArmatureNames[i]))
                << actor->mAnimationNames[i];
            played.insert(actor->mAnimationNames[i]);
        }
        // A set drops duplicates, so equal sizes mean that no animation name occurs twice.
        EXPECT_EQ(count, played.size());
        // Next after the last starts over.
        press(screen, Widget::AW_NEXT);
        EXPECT_EQ(0, actor->mCurrentAnimation);
    }
}

TEST_F(Screen_AnimationTestTest, ARigTheContentLacks_ShowsNoSkeletonAndItsButtonsDoNothing)
{
    Screen_AnimationTest* screen = open();
    ASSERT_NE(nullptr, screen);
    for (int row = 0; row < Screen_AnimationTest::NUMBER_SKELETON_ACTORS; ++row) {
        // Leaves the rows that are not in kShipped, such as 1, 2 and 4.
        if (std::find(kShipped.begin(), kShipped.end(), row) != kShipped.end())
            continue;
        SCOPED_TRACE(row);
        // Made anew for each row and before the switch, because the missing rig is reported while
        // switching.
        TestSupport::LogCapture log;
        switchTo(screen, row);
        ASSERT_EQ(row, screen->currentActorIndex());
        EXPECT_EQ(nullptr, screen->actor()->getSkeleton());
        EXPECT_TRUE(log.contains("Screen_AnimationTest: rig"));
        for (int id : {int(Widget::AW_NEXT), int(Widget::AW_PREVIOUS), int(Widget::AW_REPLAY), int(Widget::AW_PAUSE)})
            press(screen, id);
        ScreenManager::update(0.05f);
        // The four buttons and an update have run without a skeleton, and the index must still say
        // that nothing is chosen.
        EXPECT_EQ(-1, screen->actor()->mCurrentAnimation);
    }
}

TEST_F(Screen_AnimationTestTest, BackTwice_LeavesForTheMainMenuOnce)
{
    Screen_AnimationTest* screen = open();
    ASSERT_NE(nullptr, screen);
    screen->backKeyPressed();
    screen->backKeyPressed();
    // True before settle() runs: the first press already marks the screen as leaving, and that
    // state is there when the second press arrives.
    EXPECT_TRUE(screen->isLeaving());
    settle();
    EXPECT_EQ((std::vector<unsigned int>{518}), stackTypes());
}

TEST_F(Screen_AnimationTestTest, ABrokenLayout_StartsNoAnimationAndOnlyBackWorks)
{
    TestSupport::TempDir dir;
    dir.write("Varno/Data/SN_AnimationTest.xml", "<NotALayout");
    TestSupport::FileSearchFront front(dir.path());
    TestSupport::LogCapture capture;
    Screen_AnimationTest* screen = open();
    ASSERT_NE(nullptr, screen);
    EXPECT_TRUE(capture.contains("Screen_AnimationTest: layout /Varno/Data/SN_AnimationTest.xml not built"));
    // The actor does not depend on the layout, so it exists even here; just its first animation is
    // not started.
    ASSERT_NE(nullptr, screen->actor());
    EXPECT_EQ(-1, screen->actor()->mCurrentAnimation);
    EXPECT_EQ(nullptr, widget(screen, Widget::AW_NEXT));
    ScreenManager::update(0.05f);
    screen->backKeyPressed();
    settle();
    EXPECT_EQ((std::vector<unsigned int>{518}), stackTypes());
}

} // namespace
