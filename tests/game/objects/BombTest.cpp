// The bomb: its blast properties handed with every report, the first particle
// after the absorb period swallowed and lighting it, the flash, the explosion
// and the removal with their sounds, a chain's immediate explosion, a second
// lighting ignored; and the shipped bomb as the player sees it, flashing.
#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpriteBatch.h"
#include "game/fluids/Fluids.h"
#include "game/objects/Bomb.h"
#include "game/objects/ObjectTestSupport.h"
#include "game/objects/SoundsByLength.h"
#include "support/LogCapture.h"
#include "support/ShippedPixelTest.h"
#include "support/SpriteFrames.h"

#include <gtest/gtest.h>

#include <memory>

using namespace ObjectTests;
using Varno::Bomb;

namespace {

// Step counts below turn into time through this: 30 steps are the half second of flash, 15 the
// quarter second of explosion.
constexpr float STEP = 1.0f / 60.0f;

// Records the bomb's reports.
struct StateLog {
    // One report adds one entry to each list, so the same index in all five belongs to the same
    // report.
    void onState(void* p)
    {
        auto const* record = static_cast<Bomb::BombStateCallbackParameters const*>(p);
        states.push_back(record->state);
        radii.push_back(record->radius);
        powers.push_back(record->power);
        bombs.push_back(record->bomb);
        positions.push_back(record->position);
    }
    // The callback points at this very object, so the log has to stay at its address for as long
    // as the bomb may report. As a fixture member it outlives the bombs that the tests hold in
    // local variables.
    Tavrin::SharedPtr<Tavrin::Callback> callback()
    {
        return Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::MemberCallback<StateLog>(this, &StateLog::onState));
    }
    std::vector<int> states;
    std::vector<float> radii;
    std::vector<float> powers;
    std::vector<Bomb*> bombs;
    std::vector<Vector2> positions;
};

// A bomb of side 2 at (3, 4) whose flash lasts 0.5 s and explosion 0.25 s.
class ShapedBomb : public Bomb {
public:
    ShapedBomb() : Bomb(Vector2(3, 4), 0.0f, Vector2(1, 1)) {}
    // With the bomb at (3, 4) the box covers x from 2 to 4 and y from 3 to 5.
    void shapes() { setLocalShapes({{Vector2(-1, -1), Vector2(-1, 1), Vector2(1, 1), Vector2(1, -1)}}); }
};

Tavrin::Sprite* bombSprite()
{
    auto* sprite = new Tavrin::Sprite("bomb", Vector2(0, 0), 0.0f, Vector2(1, 1), 0);
    sprite->addAnimation(TestSupport::framedAnimation("BOMB_IDLE", 1, 4.0f, Tavrin::SpriteAnimation::PM_LOOP));
    // Two frames at 4 a second give the 0.5 s of flash, and the single explosion frame below gives
    // 0.25 s. Both play once, since the bomb moves on when they end; the step counts in the tests
    // rest on these numbers.
    sprite->addAnimation(TestSupport::framedAnimation("BOMB_FLASH", 2, 4.0f, Tavrin::SpriteAnimation::PM_ONCE));
    sprite->addAnimation(TestSupport::framedAnimation("BOMB_EXPLODE", 1, 4.0f, Tavrin::SpriteAnimation::PM_ONCE));
    return sprite;
}

// Sounds 60 and 61 are 60 and 61 bytes long, so their plays show by length.
class BombTest : public testing::Test {
protected:
    BombTest() : fluids(400, Tavrin::AABB(Vector2(-50, -50), Vector2(50, 50))) {}

    // Built anew for each test, so the play counts start from zero.
    void SetUp() override { mSounds.reset(new SoundsByLength({Bomb::SOUND_GROUP_FLASH, Bomb::SOUND_GROUP_EXPLODE})); }
    void TearDown() override { mSounds.reset(); }

    size_t plays(int group) const { return mSounds->plays(group); }

    // The sprite and the callback are in place before init, because init already looks for a
    // sprite and logs when there is none. The box is set after init.
    std::unique_ptr<Bomb> makeBomb(std::vector<std::pair<std::string, std::string>> const& rows = {}, bool sprite = true)
    {
        std::unique_ptr<ShapedBomb> made(new ShapedBomb());
        if (sprite)
            made->addSprite(bombSprite(), Vector2(0, 0), 0.0f, Vector2(1, 1), true, Bomb::DL_BACK);
        made->setStateChangeCallback(log.callback());
        made->init("", props(rows), Tavrin::SharedPtr<Tavrin::Callback>());
        made->shapes();
        return std::unique_ptr<Bomb>(made.release());
    }

    // A water particle inside the bomb, offered as the World would; true when swallowed.
    bool touch(Bomb& bomb)
    {
        // The particle rests at (3.2, 4.1), inside the box around (3, 4). The collision is called
        // directly, without a World, so the result depends only on the bomb's state and the time
        // it has been updated.
        Varno::ParticleDescription d;
        d.fluidType = GC::FLUID_TYPE_WATER;
        d.particleIndex = fluids.addParticle(GC::FLUID_TYPE_WATER, 1.0f, Vector2(3.2f, 4.1f), Vector2(3.2f, 4.1f), 0.0f);
        bool remove = false;
        bomb.particleHasCollided(&fluids, d, 0, remove);
        // Taken out whether or not it was swallowed, so that repeated touches leave no particles
        // behind.
        fluids.removeParticle(d);
        return remove;
    }

    // Reads the first sprite without a check, so it is only for bombs made with one.
    static std::string animation(Bomb& bomb) { return bomb.getSpriteAt(0)->getCurrentAnimation()->getName(); }

    static void steps(Bomb& bomb, int count)
    {
        for (int i = 0; i < count; ++i)
            bomb.update(STEP);
    }

    std::unique_ptr<SoundsByLength> mSounds;
    Varno::Fluids fluids;
    StateLog log;
};

} // namespace

// A missing key keeps its default, 15 for the radius and 4000 for the power, and setting one
// leaves the other alone: the second row changes only the radius.
TEST_F(BombTest, Properties_TheBlastIsReadAndHandedWithEveryReport)
{
    struct Row {
        std::vector<std::pair<std::string, std::string>> properties;
        float radius;
        float power;
    };
    std::vector<Row> const rows = {
        {{}, 15.0f, 4000.0f},
        {{{"BlastRadius", "30"}}, 30.0f, 4000.0f},
        {{{"BlastRadius", "30"}, {"BlastPower", "250.5"}}, 30.0f, 250.5f},
    };
    for (Row const& row : rows) {
        // The sum merely labels the row: 4015, 4030 and 280.5 are all different.
        SCOPED_TRACE(row.radius + row.power);
        // Empties the log in place before the next bomb is made, so its reports start at index 0.
        log = StateLog();
        auto bomb = makeBomb(row.properties);
        EXPECT_EQ(Varno::InteractiveObject::OT_BOMB, bomb->getObjectType());
        EXPECT_TRUE(bomb->isOn());
        EXPECT_FALSE(bomb->isInteractive());
        EXPECT_EQ("BOMB_IDLE", animation(*bomb));
        // Exploding at once leaves only the 0.25 s of explosion to run, and 20 steps are 0.33 s.
        bomb->setToExplode(true);
        steps(*bomb, 20);
        ASSERT_EQ((std::vector<int>{Bomb::BS_LIT, Bomb::BS_EXPLODING, Bomb::BS_DONE}), log.states);
        EXPECT_EQ(std::vector<float>(3, row.radius), log.radii);
        EXPECT_EQ(std::vector<float>(3, row.power), log.powers);
        EXPECT_EQ(std::vector<Bomb*>(3, bomb.get()), log.bombs);
        // Index 1 is the BS_EXPLODING report, the one that carries the blast.
        EXPECT_EQ(Vector2(3, 4), log.positions[1]);
    }
}

TEST_F(BombTest, Swallow_OnlyAfterTheAbsorbPeriodAndOnlyWhileIdle)
{
    auto bomb = makeBomb();
    // At the start of the level, and 0.05 s in: the particle only bounces.
    EXPECT_FALSE(touch(*bomb));
    steps(*bomb, 3);
    EXPECT_FALSE(touch(*bomb));
    EXPECT_EQ(Bomb::BS_IDLE, bomb->getBombState());
    // A particle that bounces off causes no report.
    EXPECT_TRUE(log.states.empty());
    // A tenth of a second in: swallowed, and with no capacity it lights.
    steps(*bomb, 3);
    EXPECT_TRUE(touch(*bomb));
    EXPECT_EQ(Bomb::BS_LIT, bomb->getBombState());
    EXPECT_EQ("BOMB_FLASH", animation(*bomb));
    EXPECT_EQ(std::vector<int>{Bomb::BS_LIT}, log.states);
    EXPECT_EQ(1u, plays(Bomb::SOUND_GROUP_FLASH));
    EXPECT_EQ(0u, plays(Bomb::SOUND_GROUP_EXPLODE));
    // Lit, it lets every later particle bounce off.
    steps(*bomb, 12);
    // Twelve steps are 0.2 s, well past the absorb period but still within the half second of
    // flash, so it is the lit state that refuses the particle and not the clock.
    EXPECT_FALSE(touch(*bomb));
    // The particle that lit the bomb was swallowed but is not counted as absorbed.
    EXPECT_EQ(0, bomb->getAbsorbed());
}

TEST_F(BombTest, Sequence_FlashThenExplodeThenTheBlastThenRemoved)
{
    auto bomb = makeBomb();
    bomb->setToExplode(false);
    // Half a second of flash.
    steps(*bomb, 29);
    // 29 steps are 0.483 s and the 31 reached next 0.517 s. Staying a step clear of the exact half
    // second on both sides keeps rounding from deciding the test.
    EXPECT_EQ("BOMB_FLASH", animation(*bomb));
    steps(*bomb, 2);
    EXPECT_EQ("BOMB_EXPLODE", animation(*bomb));
    EXPECT_EQ(1u, plays(Bomb::SOUND_GROUP_EXPLODE));
    // The start of the explosion animation is not reported. BS_EXPLODING comes with the blast at
    // its end, so anything that listens for the blast hears it a quarter second after the sound.
    EXPECT_EQ(std::vector<int>{Bomb::BS_LIT}, log.states);
    // A quarter second of explosion, then the blast, done in the same update.
    steps(*bomb, 13);
    // 44 steps in all are 0.733 s, just short of 0.75 s; two more make 0.767 s.
    EXPECT_FALSE(bomb->getRemove());
    steps(*bomb, 2);
    EXPECT_EQ((std::vector<int>{Bomb::BS_LIT, Bomb::BS_EXPLODING, Bomb::BS_DONE}), log.states);
    EXPECT_EQ(Bomb::BS_DONE, bomb->getBombState());
    EXPECT_TRUE(bomb->getRemove());
    // Another second of updates on a finished bomb must repeat neither a report nor a sound.
    steps(*bomb, 60);
    EXPECT_EQ(3u, log.states.size());
    EXPECT_EQ(1u, plays(Bomb::SOUND_GROUP_FLASH));
    EXPECT_EQ(1u, plays(Bomb::SOUND_GROUP_EXPLODE));
}

// The flash is skipped but BS_LIT is still reported, so listeners get the same three states in the
// same order either way.
TEST_F(BombTest, Chain_SetOffImmediatelyItSkipsTheFlash)
{
    auto bomb = makeBomb();
    bomb->setToExplode(true);
    EXPECT_EQ("BOMB_EXPLODE", animation(*bomb));
    EXPECT_EQ(0u, plays(Bomb::SOUND_GROUP_FLASH));
    EXPECT_EQ(1u, plays(Bomb::SOUND_GROUP_EXPLODE));
    // 16 steps are 0.267 s, just over the explosion's 0.25 s.
    steps(*bomb, 16);
    EXPECT_EQ((std::vector<int>{Bomb::BS_LIT, Bomb::BS_EXPLODING, Bomb::BS_DONE}), log.states);
    EXPECT_EQ(1u, plays(Bomb::SOUND_GROUP_EXPLODE));
}

TEST_F(BombTest, Lighting_ALitOrSpentBombIgnoresItWithoutSoundOrReport)
{
    auto bomb = makeBomb();
    bomb->setToExplode(false);
    // An immediate explosion asked for during the flash does not cut it short; the bomb keeps to
    // the way it was first lit.
    bomb->setToExplode(true);
    bomb->setToExplode(false);
    EXPECT_EQ("BOMB_FLASH", animation(*bomb));
    EXPECT_EQ(1u, plays(Bomb::SOUND_GROUP_FLASH));
    EXPECT_EQ(0u, plays(Bomb::SOUND_GROUP_EXPLODE));
    EXPECT_EQ(1u, log.states.size());
    // The whole sequence takes about 45 steps, so 60 leave the bomb spent.
    steps(*bomb, 60);
    ASSERT_EQ(Bomb::BS_DONE, bomb->getBombState());
    bomb->setToExplode(true);
    EXPECT_EQ(3u, log.states.size());
    EXPECT_EQ(1u, plays(Bomb::SOUND_GROUP_EXPLODE));
}

TEST_F(BombTest, NoSprite_ALitBombGoesOffInItsNextUpdateWithALine)
{
    // Started before the bomb is made, since the line is logged while it is being made.
    TestSupport::LogCapture capture;
    auto bomb = makeBomb({}, false);
    EXPECT_TRUE(capture.contains("no sprite to flash and explode with"));
    bomb->setToExplode(false);
    EXPECT_EQ(std::vector<int>{Bomb::BS_LIT}, log.states);
    // With no animation to wait for, one update brings both the blast and the end. Only BS_LIT was
    // reported by the lighting itself.
    bomb->update(STEP);
    EXPECT_EQ((std::vector<int>{Bomb::BS_LIT, Bomb::BS_EXPLODING, Bomb::BS_DONE}), log.states);
    EXPECT_TRUE(bomb->getRemove());
}

namespace {

// 20 pixels per world unit.
constexpr float PIXELS = 20.0f;

class BombDrawingTest : public TestSupport::ShippedPixelTest {
protected:

    // The matrix scales world units to pixels, and all background layers are drawn before the
    // first front one. The flush has to come before the identity is loaded again, or what it draws
    // would lose the scale.
    void drawFrame(Bomb& bomb)
    {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glScalef(PIXELS, PIXELS, 1.0f);
        Tavrin::SpriteBatch batch;
        batch.start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
        for (int layer = 0; layer < 3; ++layer)
            bomb.drawBackground(&batch, Varno::InteractiveObject::DrawLayer(layer), false, 0.2f);
        for (int layer = 0; layer < 3; ++layer)
            bomb.draw(&batch, Varno::InteractiveObject::DrawLayer(layer), false, 0.2f);
        batch.flush();
        glLoadIdentity();
    }
    // Applies the same scale as drawFrame, so a sample point can be given in world units.
    TestSupport::GLContext::Pixel at(Vector2 const& world) { return worldPixel(world * PIXELS); }
};

Tavrin::Color const IRON(50, 52, 64);
Tavrin::Color const RED_HOT(235, 60, 40);
// The colour drawFrame clears to, so it means that nothing was drawn at that point.
Tavrin::Color const BLACK(0, 0, 0);

} // namespace

TEST_F(BombDrawingTest, Shipped_IdleItIsIronLitItFlashesRedHot)
{
    Bomb bomb(Vector2(0, 0), 0.0f, Vector2(1, 1));
    Completion done;
    bomb.init("/Varno/Objects/bomb.hs", props({}), done.callback());
    // Loading has to be reported before the bomb is used; the assertion stops the test here if it
    // was not.
    ASSERT_EQ(1u, done.objects.size());
    ASSERT_EQ(1u, bomb.getSpriteCount());
    // One point on the bomb's body and one outside it. The second shows that the first colour
    // comes from the bomb and not from a filled screen.
    Vector2 const shell(0.4f, -0.6f);
    Vector2 const beside(3.5f, 0.0f);
    drawFrame(bomb);
    EXPECT_TRUE(isColour(at(shell), IRON)) << describe(at(shell));
    EXPECT_TRUE(isColour(at(beside), BLACK)) << describe(at(beside));

    bomb.setToExplode(false);
    bomb.update(STEP);
    drawFrame(bomb);
    EXPECT_TRUE(isColour(at(shell), RED_HOT)) << describe(at(shell));
    // An eighth of a second later the flash is dark again, then red once more.
    for (int i = 0; i < 8; ++i)
        bomb.update(STEP);
    // Nine steps since the lighting are 0.15 s, in the dark frame between 0.125 and 0.25 s. The
    // next eight make 17 steps or 0.283 s, inside the second red one.
    drawFrame(bomb);
    EXPECT_TRUE(isColour(at(shell), IRON)) << describe(at(shell));
    for (int i = 0; i < 8; ++i)
        bomb.update(STEP);
    drawFrame(bomb);
    EXPECT_TRUE(isColour(at(shell), RED_HOT)) << describe(at(shell));
}
