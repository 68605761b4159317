/*
 * Renders the start-up screen and reads pixels back to check that a square follows the pointer
 * over a plain background. Each touch call is followed by a draw of layer 0 before the pixels are
 * read. The last test covers the loader callback that creates the screen for its own type.
 */
#include "game/app/BootScreen.h"

#include "engine/screens/ScreenManager.h"
#include "support/PixelTest.h"

#include <gtest/gtest.h>

#include <memory>

using Tavrin::Vector2;
using Varno::BootScreen;

namespace {

class BootScreenTest : public TestSupport::PixelTest {
protected:
    bool showsSquare(Vector2 const& p) { return isColour(screenPixel(p), BootScreen::SQUARE_COLOUR); }
    bool showsBackground(Vector2 const& p) { return isColour(screenPixel(p), BootScreen::BACKGROUND_COLOUR); }

    BootScreen mScreen;
};

TEST_F(BootScreenTest, BeforeAnyTouch_TheWholeScreenIsDark)
{
    mScreen.draw(0);
    for (Vector2 p : {Vector2(0, 0), Vector2(640, 360), Vector2(1279, 719), Vector2(200, 150)})
        EXPECT_TRUE(showsBackground(p)) << p.x << "," << p.y;
}

TEST_F(BootScreenTest, SquareFollowsThePointerInScreenPixels)
{
    struct Step {
        void (*act)(BootScreen&);
        Vector2 shown;
        Vector2 gone;
    };
    // The steps build on one another: from the second on, the last point is where the square stood
    // one step earlier. A release moves the square as well and leaves it visible.
    Step const steps[] = {
        {[](BootScreen& s) { s.touchDown(0, Vector2(200, 150)); }, Vector2(200, 150), Vector2(600, 400)},
        {[](BootScreen& s) { s.touchMoved(0, Vector2(600, 400), Vector2(200, 150)); }, Vector2(600, 400),
         Vector2(200, 150)},
        {[](BootScreen& s) { s.touchUp(0, Vector2(1000, 100)); }, Vector2(1000, 100), Vector2(600, 400)},
    };
    for (Step const& step : steps) {
        step.act(mScreen);
        mScreen.draw(0);
        // The probes sit 3 pixels either side of the square's edge, so rounding at the edge itself
        // cannot decide the result.
        float const inside = BootScreen::SQUARE_SIZE / 2.0f - 3.0f;
        float const outside = BootScreen::SQUARE_SIZE / 2.0f + 3.0f;
        EXPECT_TRUE(showsSquare(step.shown)) << step.shown.x << "," << step.shown.y;
        EXPECT_TRUE(showsSquare(step.shown + Vector2(inside, inside)));
        EXPECT_TRUE(showsSquare(step.shown - Vector2(inside, inside)));
        EXPECT_TRUE(showsBackground(step.shown + Vector2(outside, 0)));
        EXPECT_TRUE(showsBackground(step.shown - Vector2(0, outside)));
        EXPECT_TRUE(showsBackground(step.gone));
    }
}

TEST_F(BootScreenTest, OnlyLayerZeroDraws)
{
    // Clears first, so that black at the centre shows that layer 1 painted neither square nor
    // background.
    glClear(GL_COLOR_BUFFER_BIT);
    mScreen.draw(1);
    EXPECT_TRUE(isColour(screenPixel(Vector2(640, 360)), Tavrin::Color(0, 0, 0)));
}

TEST(BootScreenLoaderTest, MakesTheStartUpScreenOnlyForItsType)
{
    Tavrin::ScreenManager::ScreenLoaderCallbackParameters record = {BootScreen::SCREEN_TYPE, nullptr};
    BootScreen::screenFromName(&record);
    std::unique_ptr<Tavrin::GameScreen> made(record.screen);
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(BootScreen::SCREEN_TYPE, made->mName);

    Tavrin::ScreenManager::ScreenLoaderCallbackParameters other = {500, nullptr};
    BootScreen::screenFromName(&other);
    EXPECT_EQ(nullptr, other.screen);

    // A screen an earlier loader made is kept.
    BootScreen earlier;
    // The type matches here, yet the loader fills only an empty slot. Replacing the pointer would
    // lose the screen already made.
    Tavrin::ScreenManager::ScreenLoaderCallbackParameters taken = {BootScreen::SCREEN_TYPE, &earlier};
    BootScreen::screenFromName(&taken);
    EXPECT_EQ(&earlier, taken.screen);
}

} // namespace
