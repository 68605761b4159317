// The fan: its gears' speed from the vacuum force, its blades spinning up and
// down, the shaking machine, its reports only on changes, following its
// drain (and forgetting it when it goes) and the wind its vacuum blows.
#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpriteAnimation.h"
#include "game/fluids/Fluids.h"
#include "game/objects/Fan.h"
#include "game/objects/ObjectTestSupport.h"
#include "game/objects/Spout.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>

using namespace ObjectTests;
using Varno::Fan;

namespace {

// Records every report a fan makes.
struct FanReports {
    // One recorded report, shared by both lists below. Its source pointer is for comparing only:
    // once a test destroys the drain, a record naming it still holds the old address.
    struct State {
        Varno::InteractiveObject* source;
        int fromDrain;
        bool on;
    };
    // Copies the fields out of the untyped payload instead of keeping the pointer, so the records
    // can still be read after the call. The cast is unchecked, so this handler must be installed
    // as the state callback and no other.
    void onState(void* p)
    {
        auto const* r = static_cast<Fan::FanStateCallbackParameters const*>(p);
        states.push_back(State{r->object, r->fromDrain, r->on});
    }
    void onParticle(void* p)
    {
        auto const* r = static_cast<Fan::FanParticleCallbackParameters const*>(p);
        // The particle request is recorded without a switch state, so `on` is filled with true
        // just to complete the shared struct; the tests read only the source and the drain flag
        // here.
        particles.push_back(State{r->object, r->fromDrain, true});
    }
    // Both callbacks point back at this recorder without owning it, so it has to outlive the fan.
    // The tests declare the recorder before the fan, which makes it the later of the two to be
    // destroyed.
    void install(Fan& fan)
    {
        fan.setStateCallback(
            Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::MemberCallback<FanReports>(this, &FanReports::onState)));
        fan.setParticleCallback(Tavrin::SharedPtr<Tavrin::Callback>(
            new Tavrin::MemberCallback<FanReports>(this, &FanReports::onParticle)));
    }
    std::vector<State> states;
    std::vector<State> particles;
};

// A sprite with an animation "On", as the blades have.
Tavrin::Sprite* bladeSprite()
{
    auto* sprite = new Tavrin::Sprite("blades", Vector2(0, 0), 0.0f, Vector2(1, 1), 0);
    Tavrin::SharedPtr<Tavrin::SpriteAnimation> on(new Tavrin::SpriteAnimation());
    on->mName = "On";
    sprite->addAnimation(on);
    return sprite;
}

// Sprites: 0 blades, 1 gear at (1, 0), 2 body at (0, 2); a vacuum zone
// blowing to the right.
std::unique_ptr<Fan> fan(std::vector<std::pair<std::string, std::string>> extra, FanReports* reports = nullptr)
{
    std::unique_ptr<Fan> f(new Fan(Vector2(0, 0), 0.0f, Vector2(1, 1)));
    // Installed before the sprites and the completion, so a report made during setup would be
    // counted too.
    if (reports != nullptr)
        reports->install(*f);
    // The order of these three calls fixes the indices that the Fans and Gears properties refer
    // to. The sprites must be in place before complete(), since indices beyond the list are
    // dropped by the time this helper returns.
    f->addSprite(bladeSprite(), Vector2(0, 0), 0.0f, Vector2(1, 1), true, Fan::DL_FRONT);
    f->addSprite(new Tavrin::Sprite("gear", Vector2(0, 0), 0.0f, Vector2(1, 1), 0), Vector2(1, 0), 0.0f,
                 Vector2(1, 1), true, Fan::DL_FRONT);
    f->addSprite(new Tavrin::Sprite("body", Vector2(0, 0), 0.0f, Vector2(1, 1), 0), Vector2(0, 2), 0.0f,
                 Vector2(1, 1), true, Fan::DL_FRONT);
    std::vector<std::pair<std::string, std::string>> rows = {
        {"Fans", "0"}, {"Gears", "1"}, {"VacuumMaxD", "8"}, {"VacuumBlows", "1"}, {"VacuumMinAngle", "-20"},
        {"VacuumMaxAngle", "20"}};
    // The extras go after the defaults, so a repeated key replaces the default: with Gears "1"
    // followed by Gears "7 -1 1", the fan takes the second list.
    rows.insert(rows.end(), extra.begin(), extra.end());
    complete(*f, props(rows));
    return f;
}

// A drain whose force of 100 differs from the fan's own in the drain test, so the gear speed shows
// which of the two is being followed.
std::unique_ptr<Varno::Spout> drain(bool vacuumOn)
{
    std::unique_ptr<Varno::Spout> d(new Varno::Spout(Vector2(10, 0), 0.0f, Vector2(1, 1), nullptr));
    complete(*d, props({{"SpoutType", "drain"}, {"VacuumMaxD", "4"}, {"VacuumForce", "100"},
                        {"VacuumOn", vacuumOn ? "1" : "0"}}));
    return d;
}

// Reads the blades' speed through the current animation of sprite 0, with no null check, so it
// needs a fan whose blades already have a current animation.
float bladeSpeed(Fan& f) { return f.getSpriteAt(0)->getCurrentAnimation()->mSpeed; }

} // namespace

TEST(FanTest, Gears_TurnFrom90To360DegreesASecondWithTheVacuumForce)
{
    struct Row {
        char const* force;
        float degreesPerSecond;
    };
    // Between forces 10 and 100 the speed is 90 + 3 x (force - 10), so 40 gives 180 and 55 gives
    // 225. Outside that range it is held at the nearer end, which the rows for 0 and 250 check.
    std::vector<Row> const rows = {{"0", 90.0f}, {"10", 90.0f}, {"40", 180.0f}, {"55", 225.0f},
                                   {"100", 360.0f}, {"250", 360.0f}};
    for (Row const& row : rows) {
        SCOPED_TRACE(row.force);
        // A new fan for each row, so no angle or running state carries over from the force before.
        std::unique_ptr<Fan> f = fan({{"VacuumOn", "1"}, {"VacuumForce", row.force}});
        Tavrin::Sprite* gear = f->getSpriteAt(1);
        // The first step finds it running; the gears turn from the next.
        f->update(0.25f);
        ASSERT_TRUE(f->isFanOn());
        float const before = gear->getLocalAngle();
        f->update(0.5f);
        // Half a second's turn, converted from degrees to radians: at force 40, 180 x 0.5 = 90
        // degrees, about 1.5708.
        EXPECT_NEAR(row.degreesPerSecond * 0.5f * 0.017453292f, gear->getLocalAngle() - before, 1e-4f);
    }
}

TEST(FanTest, Gears_StandStillWhileTheFanIsOff)
{
    std::unique_ptr<Fan> f = fan({{"VacuumOn", "0"}, {"VacuumForce", "100"}});
    // Taken before any update, so a turn in the very first step would show as well.
    float const before = f->getSpriteAt(1)->getLocalAngle();
    for (int i = 0; i < 10; ++i)
        f->update(0.1f);
    EXPECT_FALSE(f->isFanOn());
    EXPECT_FLOAT_EQ(before, f->getSpriteAt(1)->getLocalAngle());
}

TEST(FanTest, Blades_SpinUpAndRunDownOverTwoSecondsAfterTheVacuumSwitches)
{
    std::unique_ptr<Fan> f = fan({{"VacuumOn", "1"}});
    // Started on: at full (double) speed at once.
    f->update(0.1f);
    EXPECT_FLOAT_EQ(2.0f, bladeSpeed(*f));
    f->setMotorOn(false);
    struct Row {
        float dt;
        float speed;
    };
    // Off: 2 x (1 - t / 2) after t seconds, then still.
    for (Row const& row : {Row{0.5f, 1.5f}, Row{0.5f, 1.0f}, Row{1.0f, 0.0f}, Row{1.0f, 0.0f}}) {
        f->update(row.dt);
        EXPECT_NEAR(row.speed, bladeSpeed(*f), 1e-5f);
    }
    f->setMotorOn(true);
    // Spinning up gains 1 per second from standstill: 0.5 after half a second, 1.5 after one and a
    // half, and then 2.0, because the last step would reach 2.5 but stops at full speed.
    for (Row const& row : {Row{0.5f, 0.5f}, Row{1.0f, 1.5f}, Row{1.0f, 2.0f}}) {
        f->update(row.dt);
        EXPECT_NEAR(row.speed, bladeSpeed(*f), 1e-5f);
    }
}

TEST(FanTest, State_ReportedOnlyWhenItChangesAndAirAskedForEveryRunningStep)
{
    FanReports reports;
    std::unique_ptr<Fan> f = fan({{"VacuumOn", "1"}}, &reports);
    f->update(0.1f);
    f->update(0.1f);
    ASSERT_EQ(1u, reports.states.size());
    EXPECT_EQ(f.get(), reports.states[0].source);
    EXPECT_EQ(0, reports.states[0].fromDrain);
    EXPECT_TRUE(reports.states[0].on);
    EXPECT_EQ(2u, reports.particles.size());

    f->setMotorOn(false);
    f->update(0.1f);
    f->update(0.1f);
    ASSERT_EQ(2u, reports.states.size());
    EXPECT_FALSE(reports.states[1].on);
    // Still the two requests from the running steps: none is made once the motor is off, even
    // though the blades take two seconds to run down.
    EXPECT_EQ(2u, reports.particles.size());
}

TEST(FanTest, Drain_TheConnectedDrainIsTheSourceUntilItIsDestroyed)
{
    FanReports reports;
    // The fan's own vacuum is off; the drain's is on.
    std::unique_ptr<Fan> f = fan({{"VacuumOn", "0"}, {"VacuumForce", "10"}}, &reports);
    std::unique_ptr<Varno::Spout> d = drain(true);
    ASSERT_TRUE(d->isVacuumOn());
    f->connectDrain(d.get());
    f->update(0.1f);
    f->update(0.5f);
    ASSERT_EQ(1u, reports.states.size());
    EXPECT_EQ(d.get(), reports.states[0].source);
    EXPECT_EQ(1, reports.states[0].fromDrain);
    EXPECT_TRUE(reports.states[0].on);
    ASSERT_EQ(2u, reports.particles.size());
    EXPECT_EQ(d.get(), reports.particles[1].source);
    EXPECT_EQ(1, reports.particles[1].fromDrain);
    // The gears follow the drain's force of 100, though the fan's own is 10.
    float const before = f->getSpriteAt(1)->getLocalAngle();
    f->update(0.5f);
    // The drain's 100 means 360 degrees a second, so 180 in this half second; the fan's own 10
    // would have given only 45.
    EXPECT_NEAR(180.0f * 0.017453292f, f->getSpriteAt(1)->getLocalAngle() - before, 1e-4f);

    // Told the drain is gone, the fan follows its own vacuum again, which is
    // off: it reports its stop under the drain's flag, where its start was.
    f->notifyObjectDestroyed(d.get());
    // Freed only after the fan has been told, because connectDrain() was given a raw pointer and
    // the next update must not follow it to a dead object.
    d.reset();
    EXPECT_EQ(nullptr, f->getDrain());
    f->update(0.1f);
    ASSERT_EQ(2u, reports.states.size());
    EXPECT_EQ(f.get(), reports.states[1].source);
    EXPECT_EQ(1, reports.states[1].fromDrain);
    EXPECT_FALSE(reports.states[1].on);
}

TEST(FanTest, VacuumMachine_ShakesWhileRunningAndStaysWhereItStoppedAtRest)
{
    std::unique_ptr<Fan> f = fan({{"VacuumOn", "1"}, {"FanType", "Vacuum"}});
    EXPECT_EQ(Fan::FT_VACUUM_MACHINE, f->getFanType());
    Tavrin::Sprite* body = f->getSpriteAt(2);
    f->update(0.1f);
    bool moved = false;
    for (int i = 0; i < 20; ++i) {
        f->update(0.05f);
        Vector2 const off = body->getLocalPosition() - Vector2(0, 2);
        // The shaking is an offset from the resting place (0, 2), at most 0.1 long. It must not
        // add up from step to step, or twenty steps could carry the body beyond that.
        EXPECT_LE(off.length(), 0.1f + 1e-5f);
        // A single visible offset is enough, since one step may happen to land close to the
        // resting place.
        moved = moved || off.length() > 1e-3f;
    }
    EXPECT_TRUE(moved);
    f->setMotorOn(false);
    f->update(0.05f);
    // Captured after one step with the motor off, in which the fan can take up the stop. From here
    // the pose must stay frozen, not return to (0, 2).
    Vector2 const stopped = body->getLocalPosition();
    float const angle = body->getLocalAngle();
    for (int i = 0; i < 10; ++i)
        f->update(0.05f);
    EXPECT_FLOAT_EQ(stopped.x, body->getLocalPosition().x);
    EXPECT_FLOAT_EQ(stopped.y, body->getLocalPosition().y);
    EXPECT_FLOAT_EQ(angle, body->getLocalAngle());
}

TEST(FanTest, SpriteIndices_OutsideTheSpriteListAreLoggedAndIgnored)
{
    // Has to exist before the fan is built, since the bad indices are logged while its properties
    // are read.
    TestSupport::LogCapture log;
    // With three sprites the valid indices are 0 to 2, so 3 is the first one too high. Of the
    // gears only 1 is kept, and the fan is left without blades.
    std::unique_ptr<Fan> f = fan({{"VacuumOn", "1"}, {"Gears", "7 -1 1"}, {"Fans", "3"}});
    EXPECT_EQ((std::vector<int>{1}), f->getGears());
    EXPECT_TRUE(f->getFans().empty());
    EXPECT_TRUE(log.contains("Gears index 7"));
    EXPECT_TRUE(log.contains("Gears index -1"));
    EXPECT_TRUE(log.contains("Fans index 3"));
    // Steps a running fan with an empty blade list, which must work without reaching for a missing
    // sprite.
    for (int i = 0; i < 5; ++i)
        f->update(0.1f);
}

TEST(FanTest, Wind_ItsVacuumPushesAParticleInFrontOfItAway)
{
    Varno::Fluids fluids(10, Tavrin::AABB(Vector2(-50, -50), Vector2(50, 50)));
    std::unique_ptr<Fan> f = fan({{"VacuumOn", "1"}, {"VacuumForce", "50"}, {"VacuumMaxForce", "500"}});
    FakeWorld world;
    f->setWorld(&world);
    f->update(0.1f);
    int const slot = fluids.addParticle(GC::FLUID_TYPE_WATER, 1.0f, Vector2(3, 0), Vector2(3, 0), 0.0f);
    // A negative slot would mean there is no particle to look up below, so the test ends here in
    // that case.
    ASSERT_GE(slot, 0);
    Varno::ParticleDescription d;
    d.fluidType = GC::FLUID_TYPE_WATER;
    d.particleIndex = slot;
    // Starts as true so that the check below proves the fan cleared it: blown particles stay in
    // the fluid.
    bool remove = true;
    // Hands the contact to the fan directly, naming its vacuum shape, so no physics step is needed
    // to bring the two together.
    f->particleHasCollided(&fluids, d, f->getVacuumShapeIndex(), remove);
    EXPECT_FALSE(remove);
    Tavrin::FluidParticle const* p = fluids.getParticlesForFluid(GC::FLUID_TYPE_WATER)->getParticle(slot);
    // Blown along the fan's axis, away from its mouth.
    EXPECT_GT(p->force.x, 0.0f);
    EXPECT_NEAR(0.0f, p->force.y, 1e-3f);
}
