// Every shipped level on the in-game screen: from its first frame the HUD
// shows one empty circle per star seed the level holds and no other; won, its
// closing zoom towards the goal never shows past the level's edge, on its way
// or where it stays; its find, where it has one, is taken by a dig and kept
// in the save with the win.
#include "GameScreenFixture.h"

#include "engine/core/DatabaseManager.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/CameraController.h"
#include "engine/widgets/Widget_Label.h"
#include "engine/widgets/WidgetManager.h"
#include "game/objects/Collectible.h"
#include "game/world/GameState.h"
#include "support/LevelPlaying.h"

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

// A dig through the find from one side to the other, as a player digs for it,
// on the in-game screen: the screen takes the find, the level is won, and the
// save holds the find in the level's row and in the gallery.
TEST_F(Screen_GameShippedLevelsTest, EveryShippedFindIsTakenByADigAndKeptInTheSaveWithTheWin)
{
    ASSERT_TRUE(Tavrin::DatabaseManager::queryDatabase("DELETE FROM VoiceInfo"));
    std::vector<std::string> withFinds;
    for (std::string const& level : shippedLevels()) {
        SCOPED_TRACE(level);
        Screen_Game* screen = start(level);
        ASSERT_NE(nullptr, screen);
        Varno::World* world = screen->getWorld();
        ASSERT_NE(nullptr, world);
        Varno::Collectible* find = nullptr;
        for (Varno::InteractiveObject* object : world->getObjects())
            if (auto* collectible = dynamic_cast<Varno::Collectible*>(object))
                find = collectible;
        if (find == nullptr) {
            TestSupport::clearScreens();
            continue;
        }
        withFinds.push_back(level);
        std::string const name = find->getBaseName();
        ASSERT_EQ(std::vector<std::string>{"|0"},
                  rows("SELECT CollectibleFound, TimesFinished FROM LevelInfo WHERE Filename = '" + level + "'"));
        Varno::GridCell const at = world->getGrid()->getCellForPos(find->getWorldPosition());
        auto step = [screen] { frames(*screen, 1, TestSupport::LEVEL_STEP); };
        TestSupport::strokeWorld(*world, world->getGrid()->getCellPos(Varno::GridCell{at.x - 6, at.y}),
                                 world->getGrid()->getCellPos(Varno::GridCell{at.x + 6, at.y}), step);
        for (int i = 0; i < 30; ++i)
            step();
        EXPECT_EQ(name, screen->getFoundCollectible());
        screen->_gameWon();
        for (int i = 0; i < 200 && !screen->isPaused(); ++i)
            frames(*screen, 1, 0.1f);
        ASSERT_TRUE(screen->isPaused()) << "no results";
        EXPECT_EQ((std::vector<std::string>{name + "|1"}),
                  rows("SELECT CollectibleFound, TimesFinished FROM LevelInfo WHERE Filename = '" + level + "'"));
        EXPECT_EQ(std::vector<std::string>{"1"},
                  rows("SELECT Unlocked FROM CollectibleInfo WHERE BaseName = '" + name + "'"));
        TestSupport::clearScreens();
    }
    // The first pack's three and the second pack's gear.
    EXPECT_EQ((std::vector<std::string>{"/Varno/Levels/LP_ONE/first_drops", "/Varno/Levels/LP_ONE/down_the_chute",
                                        "/Varno/Levels/LP_ONE/two_spouts", "/Varno/Levels/LP_TWO/valve_puzzle"}),
              withFinds);
}

// What a level shows it offers only what it holds: a level without star seeds
// counts no stars (so its level-select button has no dots for them), a level
// of an open pack with seeds counts them, and won with its find still buried
// and no seed hatched, the results show a chest only on a bonus level, where
// it leads to the finds that opened the level, and the stars' empty places
// only on a level with seeds.
TEST_F(Screen_GameShippedLevelsTest, EveryShippedLevelShowsOnlyTheStarsAndFindsItHolds)
{
    ASSERT_TRUE(Tavrin::DatabaseManager::queryDatabase("DELETE FROM VoiceInfo"));
    std::vector<std::string> const levels = shippedLevels();
    ASSERT_GE(levels.size(), 20u);
    for (std::string const& level : levels) {
        SCOPED_TRACE(level);
        std::vector<std::string> const row =
            rows("SELECT l.IgnoreInStarCount, p.IsLevelPack = 1 AND p.Hidden = 0 FROM LevelInfo l JOIN LevelPackInfo p "
                 "ON p.PackName = l.PackName WHERE l.Filename = '" + level + "'");
        ASSERT_EQ(1u, row.size());
        bool const countsNoStars = row[0][0] == '1';
        bool const onALevelSelect = row[0].back() == '1';
        Screen_Game* screen = start(level);
        ASSERT_NE(nullptr, screen);
        int seeds = 0;
        for (Varno::InteractiveObject* object : screen->getWorld()->getObjects())
            seeds += object->getObjectType() == Varno::InteractiveObject::OT_STAR_SEED ? 1 : 0;
        if (seeds == 0) {
            EXPECT_TRUE(countsNoStars) << "no seeds, yet stars to earn on its button";
        } else if (onALevelSelect) {
            EXPECT_FALSE(countsNoStars) << seeds << " seeds, none counted";
        }
        screen->_gameWon();
        for (int i = 0; i < 200 && !screen->isPaused(); ++i)
            frames(*screen, 1, 0.1f);
        ASSERT_TRUE(screen->isPaused()) << "no results";
        settle();
        auto* results = dynamic_cast<Varno::Screen_Popup*>(ScreenManager::getScreenWithName(Varno::ST_POPUP));
        ASSERT_NE(nullptr, results);
        Tavrin::WidgetManager* panel = results->getWidgetManager();
        Tavrin::Widget* chest = panel->getWidget(Varno::Screen_Popup::PW_COLLECTIBLES);
        ASSERT_NE(nullptr, chest);
        EXPECT_EQ(GameSettings::currentLevelIsBonus, chest->isVisible());
        // Won without a seed hatched: the empty places for the stars show
        // exactly where there were stars to earn.
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            Tavrin::Widget* slot = panel->getWidget(Varno::Screen_Popup::PW_STAR_SLOT_FIRST + i);
            Tavrin::Widget* star = panel->getWidget(Varno::Screen_Popup::PW_STAR_FIRST + i);
            ASSERT_NE(nullptr, slot);
            ASSERT_NE(nullptr, star);
            EXPECT_EQ(seeds > 0, slot->isVisible());
            EXPECT_FALSE(star->isVisible());
        }
        // So does the stars' score row; without it the rows under it close up.
        Tavrin::Widget* caption = panel->getWidget(Varno::Screen_Popup::PW_CAPTION_FIRST + 1);
        Tavrin::Widget* count = panel->getWidget(Varno::Screen_Popup::PW_SCORE_TIME + 1);
        Tavrin::Widget* time = panel->getWidget(Varno::Screen_Popup::PW_CAPTION_FIRST);
        Tavrin::Widget* overflow = panel->getWidget(Varno::Screen_Popup::PW_CAPTION_FIRST + 2);
        ASSERT_TRUE(caption != nullptr && count != nullptr && time != nullptr && overflow != nullptr);
        EXPECT_EQ(seeds > 0, caption->isVisible());
        EXPECT_EQ(seeds > 0, count->isVisible());
        float const rows = seeds > 0 ? 2.0f : 1.0f;
        EXPECT_NEAR(rows * (caption->getLocalPosition().y - time->getLocalPosition().y),
                    overflow->getLocalPosition().y - time->getLocalPosition().y, 0.5f);
        TestSupport::clearScreens();
    }
}
