// A shipped level lost on the in-game screen: first_drops' pool let out past
// its plug leaves too little water for the goal; the screen takes the loss,
// names it for want of water (the fail line's event) and replays the level by
// itself. condenser's steam shut away from its icicle is named for that.
#include "GameScreenFixture.h"

#include "engine/core/BroadcastManager.h"
#include "engine/core/DatabaseManager.h"
#include "engine/core/Message.h"
#include "engine/core/MessageReceiver.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/CameraController.h"
#include "game/screens/ingame/Screen_GameInternal.h"
#include "game/world/GameState.h"
#include "support/LevelPlaying.h"

#include <gtest/gtest.h>

namespace {

using namespace GameScreenTests;

// The fail events the screen broadcasts, by their "type".
class FailEvents : public Tavrin::MessageReceiver {
public:
    FailEvents() : MessageReceiver(Varno::detail::game_screen::kGameCategory) {}
    bool messageRx(Tavrin::Message const& message) override
    {
        Tavrin::Property const* action = message.mProperties.getValueForKey("action");
        Tavrin::Property const* type = message.mProperties.getValueForKey("type");
        if (message.mId == Screen_Game::GM_ANALYTICS && action != nullptr && action->asString() == "fail")
            types.push_back(type != nullptr ? type->asString() : std::string());
        return false;
    }
    std::vector<std::string> types;
};

class Screen_GameOutcomeTest : public GameScreenFixture {
protected:
    // The level played, its camera through the opening pan.
    Screen_Game* playSettled(char const* level)
    {
        Screen_Game* screen = play(level);
        for (int i = 0; screen != nullptr && i < 200 && screen->getCameraController()->isAnimating(); ++i)
            frames(*screen, 1, 0.1f);
        return screen;
    }
};

TEST_F(Screen_GameOutcomeTest, FirstDrops_LettingThePoolOutPastThePlugLosesForWantOfWaterAndReplays)
{
    // No voice lines: the replay waits only for the hero's fail animation.
    ASSERT_TRUE(Tavrin::DatabaseManager::queryDatabase("DELETE FROM VoiceInfo"));
    FailEvents events;
    Screen_Game* screen = playSettled("/Varno/Levels/LP_ONE/first_drops");
    ASSERT_NE(nullptr, screen);
    Varno::World* world = screen->getWorld();
    ASSERT_NE(nullptr, world);
    int const loads = screen->getFinalLoadSteps();
    ASSERT_EQ(GC::MATERIAL_DIRT, world->getMaterialInfo(138, 46)->material);

    // A finger down the plug's right side, as a player cuts it.
    auto cell = [&](int x, int y) { return world->getGrid()->getCellPos(Varno::GridCell{x, y}); };
    Vector2 const from = cell(139, 44) + Vector2(0.4f, 0.0f);
    Vector2 const to = cell(139, 49) + Vector2(0.4f, 0.4f);
    world->handleTouchDown(1, from);
    frames(*screen, 1, 0.05f);
    world->handleTouchMoved(1, to, from);
    frames(*screen, 1, 0.05f);
    world->handleTouchUp(1, to);
    frames(*screen, 1, 0.05f);
    ASSERT_EQ(GC::MATERIAL_EMPTY, world->getMaterialInfo(138, 46)->material);

    Tavrin::FluidParticleSet* water = world->getFluids()->getParticlesForFluid(GC::FLUID_TYPE_WATER);
    int const start = water->getLiveCount();
    // The level plays on for a moment after the rules call it lost, so the
    // player sees the water go before the camera turns to the hero.
    float played = 0.0f;
    float ruledAt = -1.0f;
    for (int i = 0; i < 600 && !screen->isLost(); ++i) {
        frames(*screen, 1, 0.1f);
        played += 0.1f;
        if (ruledAt < 0.0f && world->getGameState()->isGameOver())
            ruledAt = played;
    }
    ASSERT_TRUE(screen->isLost());
    ASSERT_GE(ruledAt, 0.0f);
    EXPECT_GE(played - ruledAt + 1e-3f, Screen_Game::LOSS_SHOW_DELAY);
    EXPECT_EQ(Varno::GameState::LOSS_NO_FLUID, world->getGameState()->getLossReason());
    // Taken as soon as the goal cannot be filled, not when the last drop has gone.
    EXPECT_LT(water->getLiveCount(), start);
    EXPECT_GT(water->getLiveCount(), 0);
    EXPECT_EQ(std::vector<std::string>{"out_of_water"}, events.types);

    // The level comes back by itself, plug and pool whole.
    for (int i = 0; i < 600 && screen->getFinalLoadSteps() == loads; ++i)
        frames(*screen, 1, 0.1f);
    EXPECT_EQ(loads + 1, screen->getFinalLoadSteps());
    frames(*screen, 10, 0.1f);
    world = screen->getWorld();
    ASSERT_NE(nullptr, world);
    EXPECT_EQ(GC::MATERIAL_DIRT, world->getMaterialInfo(138, 46)->material);
    EXPECT_EQ(start, world->getFluids()->getParticlesForFluid(GC::FLUID_TYPE_WATER)->getLiveCount());
    EXPECT_FALSE(screen->isLost());
}

// condenser's steam let up into the cave sealed in rock instead of the flue:
// the screen takes the loss for the steam shut away from the icicle, and the
// fail line it asks for says so, not that the water ran out.
TEST_F(Screen_GameOutcomeTest, Condenser_TheSteamLetIntoTheSealedCaveLosesForTheStrandedSteam)
{
    ASSERT_TRUE(Tavrin::DatabaseManager::queryDatabase("DELETE FROM VoiceInfo"));
    FailEvents events;
    Screen_Game* screen = playSettled("/Varno/Levels/LP_TWO/condenser");
    ASSERT_NE(nullptr, screen);
    Varno::World* world = screen->getWorld();
    ASSERT_NE(nullptr, world);
    auto cell = [&](int x, int y) { return world->getGrid()->getCellPos(Varno::GridCell{x, y}); };
    TestSupport::strokeWorld(*world, cell(39, 61), cell(39, 55), [&] { frames(*screen, 1, TestSupport::LEVEL_STEP); });
    for (int i = 0; i < 600 && !screen->isLost(); ++i)
        frames(*screen, 1, 0.1f);
    ASSERT_TRUE(screen->isLost());
    EXPECT_EQ(Varno::GameState::LOSS_STEAM_STRANDED, world->getGameState()->getLossReason());
    EXPECT_EQ(std::vector<std::string>{"steam_stranded"}, events.types);
}

// A finger still on the play field when the level is lost: the camera does not
// swing to the door under it, nor until a moment after it leaves; the replay waits for that turn.
TEST_F(Screen_GameOutcomeTest, FirstDrops_TheCameraTurnsToTheDoorOnlyAMomentAfterTheFingerLeaves)
{
    ASSERT_TRUE(Tavrin::DatabaseManager::queryDatabase("DELETE FROM VoiceInfo"));
    Screen_Game* screen = playSettled("/Varno/Levels/LP_ONE/first_drops");
    ASSERT_NE(nullptr, screen);
    ASSERT_FALSE(screen->getCameraController()->isAnimating());
    Varno::World* world = screen->getWorld();
    ASSERT_NE(nullptr, world);
    int const loads = screen->getFinalLoadSteps();

    // The plug cut by a finger on the screen, which then stays down in the cut.
    auto cell = [&](int x, int y) { return world->getGrid()->getCellPos(Varno::GridCell{x, y}); };
    Vector2 const from = screen->_worldToScreen(cell(139, 44) + Vector2(0.4f, 0.0f));
    Vector2 const to = screen->_worldToScreen(cell(139, 49) + Vector2(0.4f, 0.4f));
    screen->touchDown(1, from);
    frames(*screen, 1, 0.05f);
    for (int step = 1; step <= 5; ++step) {
        Vector2 const last = from + (to - from) * (static_cast<float>(step - 1) / 5.0f);
        screen->touchMoved(1, from + (to - from) * (static_cast<float>(step) / 5.0f), last);
        frames(*screen, 1, 0.05f);
    }
    ASSERT_EQ(GC::MATERIAL_EMPTY, world->getMaterialInfo(138, 46)->material);

    Vector2 const position = screen->getCamera()->mPosition;
    Vector2 const size = screen->getCamera()->mSize;
    for (int i = 0; i < 600 && !screen->isLost(); ++i)
        frames(*screen, 1, 0.1f);
    ASSERT_TRUE(screen->isLost());
    // Held on past the fail animation and the replay's own wait.
    for (int i = 0; i < 40; ++i) {
        frames(*screen, 1, 0.1f);
        ASSERT_FALSE(screen->getCameraController()->isAnimating()) << "turned with the finger down, frame " << i;
    }
    EXPECT_FLOAT_EQ(position.x, screen->getCamera()->mPosition.x);
    EXPECT_FLOAT_EQ(position.y, screen->getCamera()->mPosition.y);
    EXPECT_FLOAT_EQ(size.x, screen->getCamera()->mSize.x);
    EXPECT_EQ(loads, screen->getFinalLoadSteps()) << "replayed before the loss was shown";

    screen->touchUp(1, to);
    float const frame = 0.05f;
    float waited = 0.0f;
    while (!screen->getCameraController()->isAnimating() && waited < 5.0f) {
        frames(*screen, 1, frame);
        waited += frame;
    }
    ASSERT_TRUE(screen->getCameraController()->isAnimating());
    EXPECT_GE(waited + 1e-3f, Screen_Game::CAMERA_WAIT_AFTER_TOUCH);
    EXPECT_LE(waited, Screen_Game::CAMERA_WAIT_AFTER_TOUCH + 2.0f * frame);
    for (int i = 0; i < 600 && screen->getFinalLoadSteps() == loads; ++i)
        frames(*screen, 1, 0.1f);
    EXPECT_EQ(loads + 1, screen->getFinalLoadSteps());
}

} // namespace
