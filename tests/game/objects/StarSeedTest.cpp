// The star seed: one particle per absorb period, the reports before the
// hatch, the sponge, poison and ignored fluids, dying at once, the faults of
// seeds that need no particles, its properties and the teleport's jumps.
#include "engine/graphics/Sprite.h"
#include "game/objects/ObjectTestSupport.h"
#include "game/objects/StarSeed.h"
#include "support/LogCapture.h"
#include "support/StarSeedReports.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

using namespace ObjectTests;
using Varno::StarSeed;

namespace {

// One 60 Hz frame, far shorter than any absorb period. It suits tests that run time on in small
// steps, while those about the period itself pass larger times to update.
constexpr float STEP = 1.0f / 60.0f;

// A seed with a square shape, so a hatch can be seen to take it away.
class ShapedStar : public StarSeed {
public:
    ShapedStar() : StarSeed(Vector2(0, 0), 0.0f, Vector2(1, 1))
    {
        setLocalShapes({{Vector2(-1, -1), Vector2(-1, 1), Vector2(1, 1), Vector2(1, -1)}});
    }
};

typedef std::vector<std::pair<std::string, std::string>> Rows;

// Puts together a seed ready to be fed, with recorders for its state and goal reports. The seed is
// at age zero when the constructor ends, so a test controls all the time that passes for it.
struct Fixture {
    explicit Fixture(Rows const& rows = Rows(), bool sprites = false)
        : star(new ShapedStar())
    {
        star->setName("star");
        // The sprites go in before complete() applies the rows, because a VortexSpriteIndex row is
        // checked against the number of sprites the seed has by then.
        if (sprites) {
            for (int i = 0; i < 4; ++i)
                star->addSprite(new Tavrin::Sprite("part", Vector2(0, 0), 0.0f, Vector2(1, 1), 0), Vector2(0, 0.5f),
                                0.0f, Vector2(2, 2), true, StarSeed::DL_FRONT);
        }
        star->setStateCallback(states.callback());
        star->setGoalCallback(goals.callback());
        complete(*star, props(rows));
    }

    // What the seed decides for one particle; remove starts as `before`.
    bool touch(GC::FluidType fluid, bool before = false)
    {
        // The starting value tells two refusals apart. Started as true, a result of false means
        // the seed cleared the flag itself, and a result of true means it took the particle or
        // left the flag alone.
        bool remove = before;
        Varno::ParticleDescription particle;
        particle.fluidType = fluid;
        star->particleHasCollided(nullptr, particle, 0, remove);
        return remove;
    }
    // Lets the absorb period pass, then one particle.
    bool feed(GC::FluidType fluid)
    {
        // 0.16 s is just over the ordinary period of 0.15 s but short of the mega seed's 0.175 s,
        // so one call makes only an ordinary seed ready.
        star->update(0.16f);
        return touch(fluid);
    }

    // The recorders stand before the seed because members are destroyed in reverse order: the
    // seed, which was given their callbacks, goes first.
    TestSupport::StarStateReports states;
    TestSupport::StarGoalReports goals;
    std::unique_ptr<ShapedStar> star;
};

} // namespace

TEST(StarSeedTest, AbsorbPeriod_IsTheSeedsOrTheMegaSeeds)
{
    EXPECT_FLOAT_EQ(0.15f, Fixture().star->getAbsorbPeriod());
    // Of the two special kinds tried here only the mega seed has a longer period; a teleporting
    // one keeps the ordinary 0.15 s.
    EXPECT_FLOAT_EQ(0.15f, Fixture(Rows{{"StarType", "teleport"}}).star->getAbsorbPeriod());
    EXPECT_FLOAT_EQ(0.175f, Fixture(Rows{{"StarType", "MEGA"}}).star->getAbsorbPeriod());
}

TEST(StarSeedTest, Particles_TheFirstIsTakenOnlyOnceThePeriodHasPassedSinceCreation)
{
    Fixture f;
    f.star->update(0.14f);
    // At 0.14 s the period is not over. The flag goes in as true and comes back false, so a
    // particle that comes too early is actively kept in the fluid.
    EXPECT_FALSE(f.touch(GC::FLUID_TYPE_WATER, true));
    EXPECT_EQ(0, f.star->getAbsorbed());
    // 0.14 + 0.02 = 0.16 s, now past 0.15 s. The time adds up over updates, and the seed's
    // creation counts as the start of the first period.
    f.star->update(0.02f);
    EXPECT_TRUE(f.touch(GC::FLUID_TYPE_WATER));
    EXPECT_EQ(1, f.star->getAbsorbed());
    // The next one waits a whole period again.
    f.star->update(0.1f);
    EXPECT_FALSE(f.touch(GC::FLUID_TYPE_WATER));
    EXPECT_EQ(1, f.star->getAbsorbed());
}

TEST(StarSeedTest, Hatch_FourReportsOfStateZeroThenTheHatchAndTheShapeGoes)
{
    Fixture f;
    // Without a NumParticlesToHatch row the seed needs five particles, so these four each report
    // state zero and the fifth, below, hatches it.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(f.feed(GC::FLUID_TYPE_WATER));
    EXPECT_EQ((std::vector<int>{0, 0, 0, 0}), f.states.states);
    EXPECT_TRUE(f.goals.successes.empty());
    EXPECT_FALSE(f.star->getShapes().empty());
    EXPECT_TRUE(f.feed(GC::FLUID_TYPE_WATER));
    EXPECT_EQ((std::vector<int>{0, 0, 0, 0, StarSeed::SS_HATCHED}), f.states.states);
    EXPECT_EQ(std::vector<bool>{true}, f.goals.successes);
    EXPECT_EQ(StarSeed::SS_HATCHED, f.star->getState());
    EXPECT_TRUE(f.star->getShapes().empty());
    // Every report carries the seed's place, its fluid and its blast power.
    for (auto const& record : f.states.records) {
        EXPECT_EQ(f.star.get(), record.star);
        EXPECT_TRUE(record.flag);
        EXPECT_EQ(GC::FLUID_TYPE_WATER, record.fluidType);
        EXPECT_FLOAT_EQ(2000.0f, record.power);
    }
    // Taking nothing more, it fades for 0.25 s and asks to be deleted.
    EXPECT_FALSE(f.feed(GC::FLUID_TYPE_WATER));
    // The feed above was refused but still ran 0.16 s of the fade. The next 0.1 s brings it to
    // 0.26 s, past the 0.25 s limit.
    EXPECT_FALSE(f.star->getRemove());
    f.star->update(0.1f);
    EXPECT_TRUE(f.star->getRemove());
}

TEST(StarSeedTest, Fluids_AWaterSeedIgnoresSteamAndOneOozeParticleKillsIt)
{
    Fixture f;
    // An ignored particle is left as the caller had it.
    EXPECT_TRUE(f.feed(GC::FLUID_TYPE_WATER));
    // A full period passes first, so the steam is turned away for its kind and not for coming too
    // early.
    f.star->update(0.16f);
    EXPECT_TRUE(f.touch(GC::FLUID_TYPE_STEAM, true));
    EXPECT_FALSE(f.touch(GC::FLUID_TYPE_STEAM, false));
    EXPECT_EQ(1, f.star->getAbsorbed());
    // No update lies between the steam and this ooze, yet the ooze acts at once: an ignored
    // particle does not make the seed wait again.
    EXPECT_TRUE(f.touch(GC::FLUID_TYPE_BLACK_OOZE));
    EXPECT_EQ((std::vector<int>{0, StarSeed::SS_DEAD}), f.states.states);
    EXPECT_EQ(std::vector<bool>{false}, f.goals.successes);
    EXPECT_EQ(StarSeed::SS_DEAD, f.star->getState());
    // Dead, it takes nothing and fades out in 0.25 s.
    EXPECT_FALSE(f.feed(GC::FLUID_TYPE_WATER));
    f.star->update(0.1f);
    EXPECT_TRUE(f.star->getRemove());
    // Neither the refused water nor the fade added a report after the one for the death.
    EXPECT_EQ(2u, f.states.states.size());
}

TEST(StarSeedTest, Fluids_AnOozeSeedTakesOozeAndDiesOfWater)
{
    // The roles are set by the rows. Water is ignored here, so it neither feeds nor harms the
    // seed; steam, neither allowed nor ignored, is what kills it.
    Fixture f(Rows{{"AllowedFluid", "BlackOoze"}, {"IgnoreFluid", "water"}});
    EXPECT_TRUE(f.feed(GC::FLUID_TYPE_BLACK_OOZE));
    f.star->update(0.16f);
    EXPECT_FALSE(f.touch(GC::FLUID_TYPE_WATER));
    EXPECT_TRUE(f.touch(GC::FLUID_TYPE_STEAM));
    EXPECT_EQ((std::vector<int>{0, StarSeed::SS_DEAD}), f.states.states);
    // The report of the death names the fluid the seed takes, not the steam that killed it.
    EXPECT_EQ(GC::FLUID_TYPE_BLACK_OOZE, f.states.records.back().fluidType);
}

TEST(StarSeedTest, Sponge_SoaksEarlyParticlesAndTakesThemInOnePerPeriod)
{
    Fixture f(Rows{{"IsSponge", "1"}, {"NumParticlesToHatch", "3"}});
    // Too early for an ordinary seed: soaked, as many as it still needs.
    EXPECT_TRUE(f.touch(GC::FLUID_TYPE_WATER));
    EXPECT_TRUE(f.touch(GC::FLUID_TYPE_WATER));
    EXPECT_TRUE(f.touch(GC::FLUID_TYPE_WATER));
    // Three are soaked and three are needed, so a fourth is refused although nothing has been
    // absorbed yet.
    EXPECT_FALSE(f.touch(GC::FLUID_TYPE_WATER));
    EXPECT_EQ(3, f.star->getSoakedCount());
    // Soaking does not shorten the period: at 0.1 s all three particles are still only soaked.
    f.star->update(0.1f);
    EXPECT_EQ(0, f.star->getAbsorbed());
    for (int i = 1; i <= 2; ++i) {
        f.star->update(0.16f);
        EXPECT_EQ(i, f.star->getAbsorbed());
    }
    // The third particle meets the need, and the hatch is reported in place of another state zero.
    f.star->update(0.16f);
    EXPECT_EQ((std::vector<int>{0, 0, StarSeed::SS_HATCHED}), f.states.states);
    EXPECT_EQ(std::vector<bool>{true}, f.goals.successes);
    // Hatched by the sponge it keeps its shape, but takes nothing in.
    EXPECT_FALSE(f.star->getShapes().empty());
    EXPECT_FALSE(f.feed(GC::FLUID_TYPE_WATER));
}

TEST(StarSeedTest, Sponge_ASoakedPoisonKillsItAtTheNextPeriodWithGoodParticlesStillSoaked)
{
    Fixture f(Rows{{"IsSponge", "1"}});
    EXPECT_TRUE(f.touch(GC::FLUID_TYPE_WATER));
    EXPECT_TRUE(f.touch(GC::FLUID_TYPE_BLACK_OOZE));
    // Only the first poison is soaked.
    EXPECT_FALSE(f.touch(GC::FLUID_TYPE_BLACK_OOZE));
    // The soaked poison does not close the sponge to good particles; with two waters held it still
    // has room under the default need of five.
    EXPECT_TRUE(f.touch(GC::FLUID_TYPE_WATER));
    EXPECT_TRUE(f.states.states.empty());
    // The poison is dealt with ahead of the water soaked before it, so the death is the only
    // report and no state zero precedes it.
    f.star->update(0.16f);
    EXPECT_EQ(std::vector<int>{StarSeed::SS_DEAD}, f.states.states);
    EXPECT_EQ(std::vector<bool>{false}, f.goals.successes);
    EXPECT_FALSE(f.star->isSponge());
    f.star->update(0.16f);
    EXPECT_EQ(1u, f.states.states.size());
}

TEST(StarSeedTest, KillMe_DiesAtOnceAndTellsTheRulesAgainWhenAlreadyDead)
{
    Fixture f;
    // Unlike a death by poison there is no fade: the seed asks to be removed before any update has
    // run.
    f.star->killMe();
    EXPECT_EQ(StarSeed::SS_DEAD, f.star->getState());
    EXPECT_TRUE(f.star->getRemove());
    f.star->killMe();
    // The second call adds a goal report but no state report, so the two lists differ in length.
    EXPECT_EQ(std::vector<int>{StarSeed::SS_DEAD}, f.states.states);
    EXPECT_EQ((std::vector<bool>{false, false}), f.goals.successes);
    EXPECT_FALSE(f.feed(GC::FLUID_TYPE_WATER));
}

// With nothing to take in, the first particle handled hatches the seed, but
// a poisoning one kills it for good: a dead seed never hatches.
TEST(StarSeedTest, NothingToHatch_TheFirstParticleDecidesAndADeadSeedStaysDead)
{
    struct Case {
        char const* need;
        GC::FluidType fluid;
        std::vector<int> states;
        std::vector<bool> goals;
    };
    // Steam, which an ordinary water seed ignores, hatches a seed that needs nothing. A negative
    // need is tried with ooze and ends as zero does, in death.
    for (Case const& c : {Case{"0", GC::FLUID_TYPE_WATER, {StarSeed::SS_HATCHED}, {true}},
                          Case{"0", GC::FLUID_TYPE_STEAM, {StarSeed::SS_HATCHED}, {true}},
                          Case{"0", GC::FLUID_TYPE_BLACK_OOZE, {StarSeed::SS_DEAD}, {false}},
                          Case{"-3", GC::FLUID_TYPE_BLACK_OOZE, {StarSeed::SS_DEAD}, {false}}}) {
        SCOPED_TRACE(std::string(c.need) + " " + std::to_string(c.fluid));
        Fixture f(Rows{{"NumParticlesToHatch", c.need}});
        f.feed(c.fluid);
        EXPECT_EQ(c.states, f.states.states);
        EXPECT_EQ(c.goals, f.goals.successes);
        EXPECT_EQ(c.states.back(), f.star->getState());
        // Thirty steps make 0.5 s, twice the fade, so a late change of state would show and the
        // removal must have been asked for.
        for (int i = 0; i < 30; ++i)
            f.star->update(STEP);
        EXPECT_EQ(c.states.back(), f.star->getState());
        EXPECT_TRUE(f.star->getRemove());
    }
}

TEST(StarSeedTest, Properties_KindsDirectionsAndTheirFallbacks)
{
    EXPECT_EQ(StarSeed::ST_NORMAL, StarSeed::strToStarType("nonsense"));
    EXPECT_EQ(StarSeed::ST_BABY, StarSeed::strToStarType("Baby"));
    // The values are matched whatever their case: "mega" and "DOWN" here, "MEGA" in the test of
    // the absorb period.
    Fixture mega(Rows{{"StarType", "mega"}, {"FillDirection", "DOWN"}, {"CutRadius", "2.5"}, {"BlastPower", "10"}});
    EXPECT_EQ(StarSeed::ST_MEGA, mega.star->getStarType());
    // A mega seed waits after loading: it takes nothing and shows no fill.
    EXPECT_EQ(StarSeed::SS_WAITING, mega.star->getState());
    EXPECT_FALSE(mega.feed(GC::FLUID_TYPE_WATER));
    EXPECT_FALSE(mega.star->isFillShown());
    EXPECT_EQ(StarSeed::FD_DOWN, mega.star->getFillDirection());
    // Nothing has been drawn, so this is the level the fill starts from. Its sign follows the
    // direction: 0.85 when filling downwards, -0.85 when filling upwards, as below.
    EXPECT_FLOAT_EQ(0.85f, mega.star->getFillLevel());
    EXPECT_FLOAT_EQ(2.5f, mega.star->getCutRadius());
    Fixture odd(Rows{{"FillDirection", "sideways"}, {"AllowedFluid", "lava"}});
    EXPECT_EQ(StarSeed::FD_UP, odd.star->getFillDirection());
    EXPECT_FLOAT_EQ(-0.85f, odd.star->getFillLevel());
    EXPECT_EQ(GC::FLUID_TYPE_WATER, odd.star->getAllowedFluid());
}

TEST(StarSeedTest, VortexSpriteIndex_OutsideTheSpritesCountsAsNoneLoggedOnce)
{
    // The capture has to exist before the fixture, since the line is logged while the fixture's
    // constructor applies the rows.
    TestSupport::LogCapture capture;
    Fixture f(Rows{{"VortexSpriteIndex", "7"}}, true);
    EXPECT_EQ(-1, f.star->getVortexSpriteIndex());
    EXPECT_TRUE(capture.contains("sprite index 7 is outside its 4 sprites"));
    // A second bad index on the same seed stays silent, even though its number is a new one.
    f.star->setProperties(props({{"VortexSpriteIndex", "9"}}));
    EXPECT_FALSE(capture.contains("sprite index 9"));
    // Indices count from zero, so 3 is the last valid one for four sprites.
    Fixture good(Rows{{"VortexSpriteIndex", "3"}}, true);
    EXPECT_EQ(3, good.star->getVortexSpriteIndex());
}

TEST(StarSeedTest, Update_SpriteZeroTurnsEveryUpdateAndTheBobMovesAllSpritesWhileIdle)
{
    Fixture f(Rows(), true);
    Tavrin::Sprite* spinner = f.star->getSpriteAt(0);
    float const before = spinner->getLocalAngle();
    f.star->update(STEP);
    float const turn = spinner->getLocalAngle() - before;
    // The bounds are on the size of the turn, so either direction passes.
    EXPECT_GE(std::fabs(turn), 0.01f);
    EXPECT_LE(std::fabs(turn), 0.015f);
    // All the sprites were added at the same offset, so equal positions mean that the bob shifted
    // each by the same amount.
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(spinner->getLocalPosition(), f.star->getSpriteAt(i)->getLocalPosition());
    f.star->killMe();
    f.star->update(STEP);
    // Two updates have run since the first reading, one idle and one dead. The angle has moved by
    // two equal turns, so death does not stop the spin.
    EXPECT_NEAR(before + 2.0f * turn, spinner->getLocalAngle(), 1e-5f);
}

TEST(StarSeedTest, Teleport_WithTheDefaultsItJumpsInPlaceEveryFourSeconds)
{
    Fixture f(Rows{{"StarType", "teleport"}});
    // No waypoint was given, yet the seed has one, which leaves it only a single place to jump to.
    ASSERT_EQ(1u, f.star->getWaypoints().size());
    int jumps = 0;
    // 8.5 s is about 510 steps, enough for the jumps near 4 s and 8 s and well short of a third at
    // 12 s.
    for (int i = 0; i < int(8.5f / STEP); ++i) {
        f.star->update(STEP);
        for (auto const& record : f.states.records) {
            if (record.state == StarSeed::SS_TELEPORT_JUMP) {
                ++jumps;
                EXPECT_FALSE(record.flag);
                EXPECT_FLOAT_EQ(4.0f, record.radius);
            }
        }
        // Emptied after every step, or a jump already counted would be counted again in each later
        // one.
        f.states.records.clear();
    }
    EXPECT_EQ(2, jumps);
}
