// Every shipped level won on the in-game screen: the closing zoom towards the
// goal never shows past the level's edge, on its way or where it stays.
#include "GameScreenFixture.h"

#include "engine/core/DatabaseManager.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/CameraController.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace GameScreenTests;

class Screen_GameWinZoomTest : public GameScreenFixture {};

} // namespace

TEST_F(Screen_GameWinZoomTest, EveryShippedLevelsWinZoomStaysInsideTheLevel)
{
    // No voice lines: nothing but the zoom moves the camera.
    ASSERT_TRUE(Tavrin::DatabaseManager::queryDatabase("DELETE FROM VoiceInfo"));
    std::vector<std::string> const levels = rows("SELECT Filename FROM LevelInfo WHERE Filename != '' ORDER BY ID");
    ASSERT_GE(levels.size(), 20u);
    for (std::string const& level : levels) {
        SCOPED_TRACE(level);
        Screen_Game* screen = play(level);
        ASSERT_NE(nullptr, screen);
        // The intro pan over the level first.
        for (int i = 0; i < 400 && !screen->finishedLoading(); ++i)
            frames(*screen, 1, 0.05f);
        for (int i = 0; i < 400 && screen->getCameraController()->isAnimating(); ++i)
            frames(*screen, 1, 0.05f);
        Varno::World* world = screen->getWorld();
        ASSERT_NE(nullptr, world);
        ASSERT_TRUE(world->hasLevel());
        Tavrin::AABB const bounds = world->getBounds();
        Tavrin::Camera* camera = screen->getCamera();
        // The play view may stand a fraction of a cell past a side (the
        // screen's aspect against the level's cells); the zoom no further.
        float const slackX = std::max(0.0f, camera->mSize.x - (bounds.max.x - bounds.min.x)) * 0.5f + 0.01f;
        float const slackY = std::max(0.0f, camera->mSize.y - (bounds.max.y - bounds.min.y)) * 0.5f + 0.01f;
        screen->_gameWon();
        ASSERT_TRUE(screen->isWon());
        float smallest = camera->mSize.y;
        // Past the zoom's delay and its movement, until the results come.
        for (int i = 0; i < 60; ++i) {
            frames(*screen, 1, 0.05f);
            Vector2 const low = camera->mPosition - camera->mSize * 0.5f;
            Vector2 const high = camera->mPosition + camera->mSize * 0.5f;
            ASSERT_GE(low.x, bounds.min.x - slackX) << "frame " << i;
            ASSERT_GE(low.y, bounds.min.y - slackY) << "frame " << i;
            ASSERT_LE(high.x, bounds.max.x + slackX) << "frame " << i;
            ASSERT_LE(high.y, bounds.max.y + slackY) << "frame " << i;
            smallest = std::min(smallest, camera->mSize.y);
        }
        // A bonus level keeps its view; every other one zooms in on its goal.
        if (!world->isBonusLevel() && !GameSettings::currentLevelIsBonus) {
            EXPECT_LT(smallest, 0.9f * screen->getCameraSize().y);
        }
        TestSupport::clearScreens();
    }
}
