// Every shipped level on the in-game screen: from its first frame the HUD
// shows one empty circle per star seed the level holds and no other; won, its
// closing zoom towards the goal never shows past the level's edge, on its way
// or where it stays.
#include "GameScreenFixture.h"

#include "engine/core/DatabaseManager.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/CameraController.h"
#include "engine/widgets/Widget_Label.h"
#include "engine/widgets/WidgetManager.h"
#include "game/world/GameState.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace GameScreenTests;

class Screen_GameShippedLevelsTest : public GameScreenFixture {
protected:
    std::vector<std::string> shippedLevels()
    {
        return rows("SELECT Filename FROM LevelInfo WHERE Filename != '' ORDER BY ID");
    }
    // The level started through the navigation and loaded.
    Screen_Game* start(std::string const& level)
    {
        Screen_Game* screen = play(level);
        for (int i = 0; screen != nullptr && i < 400 && !screen->finishedLoading(); ++i)
            frames(*screen, 1, 0.05f);
        return screen;
    }
};

} // namespace

TEST_F(Screen_GameShippedLevelsTest, EveryShippedLevelsHudShowsOneEmptyCirclePerSeedFromTheFirstFrame)
{
    std::vector<std::string> const levels = shippedLevels();
    ASSERT_GE(levels.size(), 20u);
    for (std::string const& level : levels) {
        SCOPED_TRACE(level);
        Screen_Game* screen = start(level);
        ASSERT_NE(nullptr, screen);
        ASSERT_TRUE(screen->finishedLoading());
        int seeds = 0;
        for (Varno::InteractiveObject* object : screen->getWorld()->getObjects())
            seeds += object->getObjectType() == Varno::InteractiveObject::OT_STAR_SEED ? 1 : 0;
        ASSERT_LE(seeds, 3);
        EXPECT_EQ(seeds, screen->getWorld()->getGameState()->getNumSecondaryGoalsOfType(-1));
        Tavrin::WidgetManager* widgets = screen->getWidgetManager();
        for (int slot = 0; slot < 3; ++slot) {
            SCOPED_TRACE(slot);
            auto* icon = dynamic_cast<Tavrin::Widget_Label*>(widgets->getWidget(Screen_Game::WI_GOAL_ICON_FIRST + slot));
            ASSERT_NE(nullptr, icon);
            EXPECT_EQ(slot < seeds, icon->isVisible());
            if (slot < seeds) {
                ASSERT_NE(nullptr, icon->getBGTexture().get());
                EXPECT_NE(std::string::npos, icon->getBGTexture()->getFileName().find("gnome_hud_head_empty"));
            }
        }
        TestSupport::clearScreens();
    }
}

TEST_F(Screen_GameShippedLevelsTest, EveryShippedLevelsWinZoomStaysInsideTheLevel)
{
    // No voice lines: nothing but the zoom moves the camera.
    ASSERT_TRUE(Tavrin::DatabaseManager::queryDatabase("DELETE FROM VoiceInfo"));
    std::vector<std::string> const levels = shippedLevels();
    ASSERT_GE(levels.size(), 20u);
    for (std::string const& level : levels) {
        SCOPED_TRACE(level);
        Screen_Game* screen = start(level);
        ASSERT_NE(nullptr, screen);
        // The intro pan over the level first.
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
