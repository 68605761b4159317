// The door: quotas shared among its generators, the column-by-column fill
// with rising ticks, counting as full, overflow for two seconds, the stripe
// pattern and its animations, flashes, the frame's fade and the faults of
// doors with too many inputs or no light markers.
#include "engine/graphics/Sprite.h"
#include "game/objects/Door.h"
#include "game/objects/Generator.h"
#include "game/objects/ObjectTestSupport.h"
#include "engine/core/FH_StandardFileSystem.h"
#include "engine/core/FileManager.h"
#include "engine/sound/ChannelTable.h"
#include "engine/sound/SoundManager.h"
#include "support/LogCapture.h"
#include "support/ChannelTableScope.h"
#include "support/FileSearchFront.h"
#include "support/MediaCallLog.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>

using namespace ObjectTests;
using Varno::Door;
using Varno::Generator;

namespace {

constexpr float STEP = 1.0f / 60.0f;

// A door that keeps the sounds it plays.
class HeardDoor : public Door {
public:
    HeardDoor() : Door(Vector2(0, 0), 0.0f, Vector2(1, 1)) {}
    // The arguments of one _playSound call.
    struct Heard {
        int group;
        float pitch;
    };
    std::vector<Heard> sounds;
    // Also plays them through the sound manager.
    bool audible = false;
    // Keeps the order of playing, so tests can check how the pitch rises or falls.
    std::vector<float> pitches(int group) const
    {
        std::vector<float> out;
        for (Heard const& s : sounds)
            if (s.group == group)
                out.push_back(s.pitch);
        return out;
    }

protected:
    // Records first and passes the call on only when audible, so most tests can check sounds
    // without any sound manager set up.
    void _playSound(int group, float pitch) override
    {
        sounds.push_back({group, pitch});
        if (audible)
            Door::_playSound(group, pitch);
    }
};

Tavrin::Sprite* sprite() { return new Tavrin::Sprite("part", Vector2(0, 0), 0.0f, Vector2(1, 1), 0); }

// Sprites as the shipped door has them: frame, slab, the two light markers.
std::unique_ptr<HeardDoor> door(std::vector<std::pair<std::string, std::string>> extra = {}, bool markers = true,
                                std::string const& name = "door")
{
    // The sprite indices in the rows follow the order of the addSprite calls: 0 the frame, 1 the
    // slab, 2 and 3 the markers. Adding a sprite between them would shift the keys.
    std::unique_ptr<HeardDoor> d(new HeardDoor());
    d->setName(name);
    d->addSprite(sprite(), Vector2(0, 0), 0.0f, Vector2(4, 6), true, Door::DL_BACK);
    d->addSprite(sprite(), Vector2(0, 0), 0.0f, Vector2(3, 5), true, Door::DL_BACK);
    std::vector<std::pair<std::string, std::string>> rows = {{"DoorFrameIndex", "0"}, {"DoorSpriteIndex", "1"}};
    if (markers) {
        d->addSprite(sprite(), Vector2(-1, 2.5f), 0.0f, Vector2(1, 1), true, Door::DL_FRONT);
        d->addSprite(sprite(), Vector2(1, -2), 0.0f, Vector2(1, 1), true, Door::DL_FRONT);
        rows.push_back({"LightUpperLeft", "2"});
        rows.push_back({"LightLowerRight", "3"});
    }
    // Extra rows go last. The test with marker indices outside the list repeats keys already set
    // here and relies on the later row winning.
    rows.insert(rows.end(), extra.begin(), extra.end());
    complete(*d, props(rows));
    return d;
}

// The fluids are a list of names separated by spaces, such as "steam water".
std::unique_ptr<Generator> generator(char const* fluids = "water")
{
    std::unique_ptr<Generator> g(new Generator(Vector2(0, 0), 0.0f, Vector2(1, 1)));
    complete(*g, props({{"AllowedFluids", fluids}}));
    return g;
}

// Lists lit lights by rising index. A light's index is its column times 5 plus its row, over four
// columns of five rows, so 17 is column 3, row 2.
std::vector<int> litLights(Door const& d)
{
    std::vector<int> out;
    for (int k = 0; k < d.getNumLights(); ++k)
        if (d.isLightOn(k))
            out.push_back(k);
    return out;
}

// Steps until the door counts as full, at most limit steps; the steps taken.
int stepUntilFull(Door& d, int limit = 600)
{
    // A door that never fills gives back the limit instead of hanging the test; 600 steps are ten
    // seconds.
    int steps = 0;
    while (!d.isFull() && steps < limit) {
        d.update(STEP);
        ++steps;
    }
    return steps;
}

} // namespace

// The quota is 20 divided by the number of inputs, rounded down, and the remainder is given to
// nobody: three inputs get 6 each, which makes 18.
TEST(DoorTest, Quotas_TwentyParticlesAreSharedOutWhole)
{
    struct Case {
        int inputs;
        int quota;
    };
    for (Case const& c : {Case{1, 20}, Case{2, 10}, Case{3, 6}, Case{7, 2}, Case{20, 1}}) {
        SCOPED_TRACE(c.inputs);
        std::unique_ptr<HeardDoor> d = door();
        std::vector<std::unique_ptr<Generator>> generators;
        for (int i = 0; i < c.inputs; ++i) {
            generators.push_back(generator());
            d->addGenerator(generators.back().get());
        }
        ASSERT_EQ(size_t(c.inputs), d->getInputs().size());
        // All inputs hold the same quota, so adding a generator also lowers the share of those
        // added before it.
        for (Door::InputData const& input : d->getInputs())
            EXPECT_EQ(c.quota, input.quota);
        // Each generator was told of the door.
        for (auto const& g : generators)
            EXPECT_EQ(std::vector<Door*>{d.get()}, g->getDoors());
    }
}

TEST(DoorTest, Fill_ColumnThreeFirstOneLightAtATimeWithTicksRisingPerColumn)
{
    std::unique_ptr<HeardDoor> d = door();
    std::unique_ptr<Generator> g = generator();
    d->addGenerator(g.get());
    // Exactly the quota of a single input, so every light comes on and nothing overflows.
    ASSERT_TRUE(g->addParticles(GC::FLUID_TYPE_WATER, 20, 0.0f));

    std::vector<int> litAt;
    int lit = 0;
    for (int step = 0; step < 200 && !d->isFull(); ++step) {
        d->update(STEP);
        if (d->getLitCount() != lit) {
            // One update may light one light at most, even with all 20 particles already
            // delivered.
            ASSERT_EQ(lit + 1, d->getLitCount());
            lit = d->getLitCount();
            litAt.push_back(step);
        }
        if (lit == 5) {
            // Column 3 first, row 0 to row 4.
            EXPECT_EQ((std::vector<int>{15, 16, 17, 18, 19}), litLights(*d));
        }
        // Two lights into the next column: column 3 stays lit in full while column 2 starts again
        // from row 0 with lights 10 and 11.
        if (lit == 7) {
            EXPECT_EQ((std::vector<int>{10, 11, 15, 16, 17, 18, 19}), litLights(*d));
        }
    }
    ASSERT_EQ(20u, litAt.size());
    // Checks the pause between two neighbouring lights by turning the gap in steps back into
    // seconds.
    for (size_t i = 1; i < litAt.size(); ++i)
        EXPECT_GE(float(litAt[i] - litAt[i - 1]) * STEP, Door::DELAY_LENGTH);
    EXPECT_TRUE(d->isFull());

    std::vector<float> ticks = d->pitches(Door::SG_LIGHT);
    ASSERT_FALSE(ticks.empty());
    // Runs of equal pitches are folded into one entry, leaving one pitch for each column.
    std::vector<float> distinct;
    for (size_t i = 0; i < ticks.size(); ++i) {
        if (i > 0) {
            EXPECT_GE(ticks[i], ticks[i - 1]);
        }
        if (distinct.empty() || ticks[i] != distinct.back())
            distinct.push_back(ticks[i]);
    }
    ASSERT_EQ(4u, distinct.size());
    // The pitch climbs by 0.1625 per column, from 1 for column 3 to 1.4875 for column 0.
    EXPECT_FLOAT_EQ(1.0f, distinct[0]);
    EXPECT_FLOAT_EQ(1.1625f, distinct[1]);
    EXPECT_FLOAT_EQ(1.325f, distinct[2]);
    EXPECT_FLOAT_EQ(1.4875f, distinct[3]);
}

// Being full compares the number of lit lights with each input's quota, not what each input
// delivered. Ten lights from the first generator therefore satisfy the second one's quota of 10 as
// well, though it has sent nothing.
TEST(DoorTest, Fill_TwoInputsCountAsFullOnceTheFirstHasDeliveredItsTen)
{
    std::unique_ptr<HeardDoor> d = door();
    std::unique_ptr<Generator> a = generator();
    std::unique_ptr<Generator> b = generator();
    d->addGenerator(a.get());
    d->addGenerator(b.get());
    ASSERT_TRUE(a->addParticles(GC::FLUID_TYPE_WATER, 10, 0.0f));
    stepUntilFull(*d);
    EXPECT_TRUE(d->isFull());
    EXPECT_EQ(10, d->getLitCount());
    // Two more seconds without particles: counting as full does not light the remaining ten.
    for (int i = 0; i < 120; ++i)
        d->update(STEP);
    EXPECT_EQ(10, d->getLitCount());
}

TEST(DoorTest, Fill_ThreeInputsLightAtMostNineteen)
{
    std::unique_ptr<HeardDoor> d = door();
    std::vector<std::unique_ptr<Generator>> generators;
    for (int i = 0; i < 3; ++i) {
        generators.push_back(generator());
        d->addGenerator(generators.back().get());
    }
    // The first input alone fills its share of 6 lights, and 6 lights meet every quota of 6.
    ASSERT_TRUE(generators[0]->addParticles(GC::FLUID_TYPE_WATER, 6, 0.0f));
    stepUntilFull(*d);
    EXPECT_TRUE(d->isFull());
    EXPECT_EQ(6, d->getLitCount());
    // Each input now gets far more than its share of 6, so a lack of particles cannot be what
    // stops the lights.
    for (auto& g : generators)
        ASSERT_TRUE(g->addParticles(GC::FLUID_TYPE_WATER, 30, 0.0f));
    for (int i = 0; i < 600; ++i)
        d->update(STEP);
    // The last light stays dark, because 20 does not divide by three.
    EXPECT_EQ(19, d->getLitCount());
}

TEST(DoorTest, Overflow_CountsForTwoSecondsAfterTheLastLight)
{
    std::unique_ptr<HeardDoor> d = door();
    std::unique_ptr<Generator> g = generator();
    d->addGenerator(g.get());
    ASSERT_TRUE(g->addParticles(GC::FLUID_TYPE_WATER, 23, 0.0f));
    d->update(STEP);
    // The three beyond the quota of 20 are counted in the update that takes the particles in, long
    // before the lights have caught up.
    EXPECT_EQ(3, d->getOverflow());
    while (d->getLitCount() < d->getNumLights())
        d->update(STEP);
    // The overflow loop plays for each arrival once every light is on.
    for (int i = 0; i < 100; ++i)
        d->update(STEP);
    ASSERT_TRUE(g->addParticles(GC::FLUID_TYPE_WATER, 4, 0.0f));
    d->update(STEP);
    // 101 steps after the last light are about 1.7 s, still inside the two seconds, so the four
    // are added to the three.
    EXPECT_EQ(7, d->getOverflow());
    for (int i = 0; i < 20; ++i)
        d->update(STEP);
    // Twenty more steps bring it to 121, or 2.02 s, just past the limit.
    ASSERT_GT(d->getFullTime(), Door::OVERFLOW_SHUTOFF_DURATION);
    ASSERT_TRUE(g->addParticles(GC::FLUID_TYPE_WATER, 5, 0.0f));
    d->update(STEP);
    EXPECT_EQ(7, d->getOverflow());
    // Late particles are no longer counted but are still taken from the generator, so none pile up
    // in it.
    EXPECT_EQ(0, g->getParticleData());
}

// The first update of a full door lays the stripes and the second shows the first frame of its
// animation. Blink turns everything off, BlinkAlt lights the odd indices, and Pulse moves each
// column down a row.
TEST(DoorTest, Full_LaysTheStripePatternThenRunsItsAnimation)
{
    // Three lights to a column, each column one row lower than the one before and wrapping at the
    // bottom: rows 0 to 2 in column 0, rows 1 to 3 in column 1, and rows 3, 4 and 0 in column 3.
    // Under Pulse, light 14 at the foot of column 2 wraps to light 10 at its top.
    std::vector<int> const stripes = {0, 1, 2, 6, 7, 8, 12, 13, 14, 15, 18, 19};
    struct Case {
        char const* text;
        int animation;
        std::vector<int> nextFrame;
    };
    // Pulse turns every column down by one row: row 0 takes row 4.
    std::vector<Case> const cases = {
        {"Blink", Door::DA_BLINK, {}},
        {"BlinkAlt", Door::DA_BLINK_ALT, {1, 3, 5, 7, 9, 11, 13, 15, 17, 19}},
        {"Pulse", Door::DA_PULSE, {1, 2, 3, 7, 8, 9, 10, 13, 14, 15, 16, 19}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.text);
        std::unique_ptr<HeardDoor> d = door({{"DoorAnimation", c.text}});
        EXPECT_EQ(c.animation, d->getDoorAnimation());
        // Without inputs a door counts as full from its first update.
        d->update(0.05f);
        EXPECT_TRUE(d->isFull());
        EXPECT_EQ(int(Door::PS_FULL), d->getFullPatternStage());
        EXPECT_EQ(stripes, litLights(*d));
        d->update(0.05f);
        EXPECT_EQ(c.nextFrame, litLights(*d));
    }
}

// Names must match in case as well. "pulse" ends up as DA_PULSE only because that is the default,
// so the logged line is what shows it was not recognised.
TEST(DoorTest, BadInput_AnUnknownDoorAnimationKeepsPulseAndIsLogged)
{
    for (char const* text : {"pulse", "BLINK", "blinkalt", "Strobe", ""}) {
        SCOPED_TRACE(text);
        TestSupport::LogCapture log;
        std::unique_ptr<HeardDoor> d = door({{"DoorAnimation", text}}, true, "gate7");
        EXPECT_EQ(Door::DA_PULSE, d->getDoorAnimation());
        // The line names both the door and the key, so the faulty entry can be found.
        EXPECT_TRUE(log.contains("gate7"));
        EXPECT_TRUE(log.contains("DoorAnimation"));
    }
}

// With 21 inputs, 20 / 21 rounds down to a quota of 0. Whatever divides by a quota has to cope
// with that.
TEST(DoorTest, Fault_MoreInputsThanParticlesNeverDividesByZero)
{
    std::unique_ptr<HeardDoor> d = door();
    std::vector<std::unique_ptr<Generator>> generators;
    for (int i = 0; i < 21; ++i) {
        generators.push_back(generator());
        d->addGenerator(generators.back().get());
    }
    for (Door::InputData const& input : d->getInputs())
        EXPECT_EQ(0, input.quota);
    ASSERT_TRUE(generators[20]->addParticles(GC::FLUID_TYPE_WATER, 3, 0.0f));
    for (int i = 0; i < 120; ++i)
        d->update(STEP);
    // An input that needs nothing is complete: the last one's single share lights.
    EXPECT_TRUE(d->isFull());
    EXPECT_GE(d->getLitCount(), 0);
    EXPECT_LE(d->getLitCount(), 1);
    // With a quota of 0 all three particles are surplus, even if one of them also lights a light.
    EXPECT_EQ(3, d->getOverflow());
}

// Lights are laid out between the two markers, so without them there is nothing to light and the
// door can never meet a quota.
TEST(DoorTest, Fault_ADoorWithInputsButNoLightMarkersNeverFillsAndSaysSo)
{
    TestSupport::LogCapture log;
    std::unique_ptr<HeardDoor> d = door({}, false, "blind_door");
    // Lacking markers is no fault in itself. The door complains only once a generator is attached,
    // because only then does it have something to fill.
    EXPECT_FALSE(log.contains("blind_door"));
    std::unique_ptr<Generator> g = generator();
    d->addGenerator(g.get());
    EXPECT_TRUE(log.contains("blind_door"));
    EXPECT_TRUE(log.contains("light markers"));
    // Twice the full quota, and five seconds of updates to use it.
    ASSERT_TRUE(g->addParticles(GC::FLUID_TYPE_WATER, 40, 0.0f));
    for (int i = 0; i < 300; ++i)
        d->update(STEP);
    EXPECT_EQ(0, d->getLitCount());
    EXPECT_FALSE(d->isFull());
}

TEST(DoorTest, BadInput_MarkerIndicesOutsideTheSpriteListCountAsNone)
{
    TestSupport::LogCapture log;
    // The door has sprites 0 to 3, so 9 lies past the end and -5 before the start. LightUpperLeft
    // is valid, which shows that one bad marker is enough to lose both.
    std::unique_ptr<HeardDoor> d = door({{"LightUpperLeft", "2"}, {"LightLowerRight", "9"}, {"DoorSpriteIndex", "-5"}});
    EXPECT_FALSE(d->hasLightMarkers());
    EXPECT_TRUE(log.contains("outside"));
    // The slab's index was thrown out too, so there is nothing to open and the call has no effect.
    d->open();
    EXPECT_FALSE(d->isOpened());
}

TEST(DoorTest, Flash_BlinksThreeTimesWithFallingTicksThenTheFluidColoursReturn)
{
    std::unique_ptr<HeardDoor> d = door();
    std::unique_ptr<Generator> g = generator();
    d->addGenerator(g.get());
    Tavrin::Color const red(255, 0, 0, 255);
    Tavrin::Color const blue(0, 0, 255, 255);
    d->flashAllLights(red, blue, 3, false);
    // A flash begins with its dark phase, so the lights are off before the first update.
    EXPECT_TRUE(litLights(*d).empty());
    int onPhases = 0;
    bool wasOn = false;
    bool sawRed = false;
    for (int i = 0; i < 60 * 4; ++i) {
        d->update(STEP);
        bool const on = d->isLightOn(0);
        // Counts only the change from off to on, because one phase lasts many steps. All 20 lights
        // must come on together.
        if (on && !wasOn) {
            ++onPhases;
            EXPECT_EQ(20u, litLights(*d).size());
        }
        // Looks at the first lit phase only, where top and bottom both take the first colour
        // given.
        if (onPhases == 1 && on)
            sawRed = sawRed || (d->getTopColor() == red && d->getBottomColor() == red);
        wasOn = on;
    }
    EXPECT_EQ(3, onPhases);
    EXPECT_TRUE(sawRed);
    std::vector<float> ticks = d->pitches(Door::SG_LIGHT);
    ASSERT_EQ(3u, ticks.size());
    // One tick for each lit phase, and the drop grows: 0.125 from the first to the second, then
    // 0.25 to the third.
    EXPECT_NEAR(0.8f, ticks[0], 1e-4f);
    EXPECT_NEAR(0.675f, ticks[1], 1e-4f);
    EXPECT_NEAR(0.425f, ticks[2], 1e-4f);
    EXPECT_EQ(0, d->getFlashRemaining());
    // The cool pair comes back because the attached generator carries water; the flash's own
    // colours do not stay.
    EXPECT_EQ(Door::COLOR_TOP_COOL, d->getTopColor());
    EXPECT_EQ(Door::COLOR_BOTTOM_COOL, d->getBottomColor());
}

TEST(DoorTest, Flash_ASilentFlashMakesNoSound)
{
    std::unique_ptr<HeardDoor> d = door();
    std::unique_ptr<Generator> g = generator();
    d->addGenerator(g.get());
    // The last argument silences the flash. The door still blinks to its end, and the empty list
    // covers sounds of every group.
    d->flashAllLights(Tavrin::Color(255, 0, 0, 255), Tavrin::Color(0, 0, 255, 255), 2, true);
    for (int i = 0; i < 60 * 3; ++i)
        d->update(STEP);
    EXPECT_EQ(0, d->getFlashRemaining());
    EXPECT_TRUE(d->sounds.empty());
}

// The input added last decides the colours, and they are the hot ones only if steam is its sole
// fluid. Steam mixed with anything else counts as cool, in either order.
TEST(DoorTest, Colours_FollowTheLastInputsFluidsAndOnlySteamAloneIsHeat)
{
    struct Case {
        char const* fluids;
        bool heat;
    };
    for (Case const& c : {Case{"steam", true}, Case{"water", false}, Case{"blackooze", false},
                          Case{"steam water", false}, Case{"blackooze steam", false}}) {
        SCOPED_TRACE(c.fluids);
        std::unique_ptr<HeardDoor> d = door();
        // The first generator gets the opposite kind of fluid, so a door that went by its first
        // input would fail every case.
        std::unique_ptr<Generator> first = generator(c.heat ? "water" : "steam");
        std::unique_ptr<Generator> last = generator(c.fluids);
        d->addGenerator(first.get());
        d->addGenerator(last.get());
        EXPECT_EQ(c.heat ? Door::COLOR_TOP_HEAT : Door::COLOR_TOP_COOL, d->getTopColor());
        EXPECT_EQ(c.heat ? Door::COLOR_BOTTOM_HEAT : Door::COLOR_BOTTOM_COOL, d->getBottomColor());
    }
    // Lit lights shade from the top colour in row 0 to the bottom one in row 4.
    std::unique_ptr<HeardDoor> d = door();
    std::unique_ptr<Generator> steam = generator("steam");
    d->addGenerator(steam.get());
    // Five particles light just column 3, lights 15 to 19, whose rows 0 to 4 run through the whole
    // shading.
    ASSERT_TRUE(steam->addParticles(GC::FLUID_TYPE_STEAM, 5, 1.0f));
    for (int i = 0; i < 20; ++i)
        d->update(STEP);
    ASSERT_EQ(5, d->getLitCount());
    EXPECT_EQ(Door::COLOR_TOP_HEAT, d->getLightColor(15));
    // Row 2 of rows 0 to 4 lies halfway between the two colours.
    EXPECT_EQ(Tavrin::Color(235, 134, 24, 255), d->getLightColor(17));
    EXPECT_EQ(Door::COLOR_BOTTOM_HEAT, d->getLightColor(19));
    // Light 14 belongs to column 2, which is still dark; an unlit light gives the off colour and
    // no shade.
    EXPECT_EQ(Door::COLOR_OFF, d->getLightColor(14));
}

TEST(DoorTest, Generators_RemovingOneTellsItAndKeepsTheQuotas)
{
    std::unique_ptr<HeardDoor> d = door();
    std::unique_ptr<Generator> a = generator("water");
    std::unique_ptr<Generator> b = generator("steam");
    d->addGenerator(a.get());
    d->addGenerator(b.get());
    EXPECT_TRUE(d->hasGenerator(b.get()));
    // The fluids of all inputs are merged, and steam comes first although the water generator was
    // added first.
    EXPECT_EQ((std::vector<int>{GC::FLUID_TYPE_STEAM, GC::FLUID_TYPE_WATER}), d->getAcceptableFluids());
    EXPECT_TRUE(d->removeGenerator(a.get()));
    // Removing a generator the door no longer has is harmless and answers false.
    EXPECT_FALSE(d->removeGenerator(a.get()));
    EXPECT_TRUE(a->getDoors().empty());
    EXPECT_EQ(std::vector<Generator*>{b.get()}, d->getGenerators());
    // The quota stays at 10 and does not go back to 20: quotas are shared out when a generator is
    // added, not when one leaves.
    EXPECT_EQ(10, d->getInputs()[0].quota);
    EXPECT_EQ(std::vector<int>{GC::FLUID_TYPE_STEAM}, d->getAcceptableFluids());
}

TEST(DoorTest, Open_OnceWithItsSoundAndOnlyWithADoorSprite)
{
    std::unique_ptr<HeardDoor> d = door();
    d->open();
    d->open();
    EXPECT_TRUE(d->isOpened());
    EXPECT_EQ(1u, d->pitches(Door::SG_OPEN).size());

    // A door with no sprites at all: open must neither mark it open nor play the sound.
    std::unique_ptr<HeardDoor> bare(new HeardDoor());
    complete(*bare, props({}));
    bare->open();
    EXPECT_FALSE(bare->isOpened());
    EXPECT_TRUE(bare->sounds.empty());
}

TEST(DoorTest, Fade_TheFrameGoesOutAndComesBackOverHalfASecond)
{
    std::unique_ptr<HeardDoor> d = door();
    Tavrin::Sprite* frame = d->getSpriteAt(0);
    ASSERT_NE(nullptr, frame);
    d->fadeDoor(false);
    d->update(0.25f);
    // Halfway through the half second, 127.5 is cut to 127. Alpha fades along with the colours.
    EXPECT_EQ(Tavrin::Color(127, 127, 127, 127), frame->getTint());
    d->update(0.25f);
    EXPECT_EQ(Tavrin::Color(0, 0, 0, 0), frame->getTint());
    EXPECT_EQ(int(Door::FS_STILL), d->getFadeState());
    // Once it is still, further updates must not carry the fade below zero.
    d->update(0.25f);
    EXPECT_EQ(Tavrin::Color(0, 0, 0, 0), frame->getTint());
    d->fadeDoor(true);
    d->update(0.25f);
    EXPECT_EQ(Tavrin::Color(127, 127, 127, 127), frame->getTint());
    // Only 0.25 s of the fade is left, so this update overshoots. The value has to stop at
    // FADE_DURATION and the tint at 255.
    d->update(0.5f);
    EXPECT_EQ(Tavrin::Color(255, 255, 255, 255), frame->getTint());
    EXPECT_FLOAT_EQ(Door::FADE_DURATION, d->getFadeValue());
}

namespace {

// Sounds 20 and 22 with as many bytes as their group number, so each play
// shows by its length; 21 loops, played in chunks.
class DoorSoundTest : public testing::Test {
protected:
    void SetUp() override
    {
        mSound.reset(new TestSupport::ChannelTableScope());
        mPrefix.reset(new TestSupport::FileSearchFront(mDir.path()));
        for (int group : {Door::SG_LIGHT, Door::SG_OVERFLOW, Door::SG_OPEN}) {
            std::string const file = "/fx/door" + std::to_string(group) + ".raw";
            // The overflow sound is two chunks long so that it is streamed and looped; its plays
            // show up with the length of a chunk, which sets them apart from the 20 and 22 bytes
            // of the others.
            size_t const bytes = group == Door::SG_OVERFLOW ? 2 * Tavrin::SOUND_CHUNK_BYTES : size_t(group);
            mDir.write(file, std::string(bytes, 's'));
            Tavrin::SoundManager::getInstancePtr()->addSound(unsigned(group), file, group == Door::SG_OVERFLOW, 1.0f,
                                                             false, false, false);
        }
    }
    void TearDown() override
    {
        mSound.reset();
        mPrefix.reset();
    }

    // Counts the recorded media calls of one name. A length of 0 accepts any, which suits Pause
    // and Resume, where only the number of calls matters.
    size_t count(char const* call, uint32_t length = 0) const
    {
        size_t n = 0;
        for (TestSupport::MediaCallLog::Call const& c : mMedia.named(call))
            n += length == 0 || c.length == length ? 1 : 0;
        return n;
    }

    TestSupport::TempDir mDir;
    TestSupport::MediaCallLog mMedia;
    std::unique_ptr<TestSupport::FileSearchFront> mPrefix;
    std::unique_ptr<TestSupport::ChannelTableScope> mSound;
};

} // namespace

TEST_F(DoorSoundTest, Sounds_TicksWhileFillingTheOverflowHumWhileParticlesKeepComingAndTheOpening)
{
    std::unique_ptr<HeardDoor> d = door();
    // From here on the recorded sounds also reach the sound manager, so the two counts can be
    // compared.
    d->audible = true;
    std::unique_ptr<Generator> g = generator();
    d->addGenerator(g.get());
    ASSERT_TRUE(g->addParticles(GC::FLUID_TYPE_WATER, 20, 0.0f));
    while (d->getLitCount() < d->getNumLights())
        d->update(STEP);
    // Every tick the door asked for reached the media layer once, with none dropped or doubled.
    EXPECT_EQ(d->pitches(Door::SG_LIGHT).size(), count("PlayBuffer", 20));
    EXPECT_GE(count("PlayBuffer", 20), 4u);
    // The last light starts the hum instead of a tick; a quarter second later it pauses.
    size_t const chunks = count("PlayBuffer", Tavrin::SOUND_CHUNK_BYTES);
    EXPECT_GE(chunks, 1u);
    // 13 steps are 0.217 s, still short of the quarter second; three more make 0.267 s.
    for (int i = 0; i < 13; ++i)
        d->update(STEP);
    EXPECT_EQ(0u, count("Pause"));
    for (int i = 0; i < 3; ++i)
        d->update(STEP);
    EXPECT_EQ(1u, count("Pause"));

    // Particles still arriving at the full door bring it back for as long.
    ASSERT_TRUE(g->addParticles(GC::FLUID_TYPE_WATER, 2, 0.0f));
    d->update(STEP);
    // The hum is resumed from its pause and not started over, which the unchanged number of chunks
    // below confirms.
    EXPECT_EQ(1u, count("Resume"));
    for (int i = 0; i < 16; ++i)
        d->update(STEP);
    EXPECT_EQ(2u, count("Pause"));
    EXPECT_EQ(chunks, count("PlayBuffer", Tavrin::SOUND_CHUNK_BYTES));

    // Stopping the level's sounds holds a humming door at once.
    ASSERT_TRUE(g->addParticles(GC::FLUID_TYPE_WATER, 2, 0.0f));
    d->update(STEP);
    EXPECT_EQ(2u, count("Resume"));
    d->stopSounds();
    EXPECT_EQ(3u, count("Pause"));
    // Half a second more: the hum's own timer must not pause it a second time after stopSounds has
    // done so.
    for (int i = 0; i < 30; ++i)
        d->update(STEP);
    EXPECT_EQ(3u, count("Pause"));

    d->open();
    d->open();
    EXPECT_EQ(1u, count("PlayBuffer", 22));
}

TEST(DoorTest, Need_EachInputLacksWhatItsQuotaStillWantsAndAFullDoorNothing)
{
    std::unique_ptr<HeardDoor> d = door();
    std::vector<std::unique_ptr<Generator>> generators;
    for (int i = 0; i < 3; ++i) {
        generators.push_back(generator());
        d->addGenerator(generators.back().get());
    }
    // Three inputs of 20 / 3 = 6 each.
    EXPECT_EQ(18, d->getParticlesNeeded());
    // Four of the first input's six have come, which leaves 2 + 6 + 6 = 14.
    ASSERT_TRUE(generators[0]->addParticles(GC::FLUID_TYPE_WATER, 4, 0.0f));
    d->update(STEP);
    EXPECT_EQ(14, d->getParticlesNeeded());
    // Beyond its quota an input lacks nothing, and lends nothing to the others.
    ASSERT_TRUE(generators[0]->addParticles(GC::FLUID_TYPE_WATER, 9, 0.0f));
    d->update(STEP);
    // The first input has now had 13 against a quota of 6. Its need stops at 0 instead of going to
    // -7, so the sum is 0 + 6 + 6 = 12.
    EXPECT_EQ(12, d->getParticlesNeeded());
    stepUntilFull(*d);
    ASSERT_TRUE(d->isFull());
    // Two inputs have delivered nothing, yet the need is 0: six lit lights meet every quota, and a
    // full door asks for no more.
    EXPECT_EQ(0, d->getParticlesNeeded());
}
