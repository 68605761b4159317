// The water balloon: growth with its fill, the reports of every fill, untying
// and pop, taps, rays, the stretch pop, the grid it lets its fluid out on,
// tying to and untying from a spout with the spout's reports, and the string that hangs from its mouth.
#include "ObjectTestSupport.h"

#include "engine/core/ScreenCoord.h"
#include "engine/graphics/Sprite.h"
#include "engine/particles/ParticleSet.h"
#include "game/fluids/Fluids.h"
#include "game/fluids/SeaweedStrand.h"
#include "game/objects/FluidConverter.h"
#include "game/objects/Spout.h"
#include "game/objects/WaterBalloon.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

using namespace ObjectTests;
using Varno::SeaweedStrand;
using Varno::Spout;
using Varno::WaterBalloon;

namespace {

// Every report a balloon makes, copied while the record lives.
struct Reports {
    struct Report {
        int reason;
        // A copy of the list, so a report still shows what the balloon held after the balloon has
        // been emptied.
        std::vector<GC::FluidType> contents;
        GC::FluidType fluid;
    };
    void onReport(void* p)
    {
        // The cast is unchecked, so the callback belongs on a balloon and nowhere else.
        auto const* record = static_cast<WaterBalloon::WaterBalloonCallbackParameters const*>(p);
        list.push_back(Report{record->reason, record->contents, record->fluidType});
    }
    // Holds a plain pointer to this object, which therefore has to outlive the balloons. The
    // fixture owns it and the balloons are locals of the tests.
    Tavrin::SharedPtr<Tavrin::Callback> callback()
    {
        return Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::MemberCallback<Reports>(this, &Reports::onReport));
    }
    // Drops the contents and keeps the order, so one comparison checks which reports came, how
    // many, and in what sequence.
    std::vector<int> reasons() const
    {
        std::vector<int> out;
        for (Report const& r : list)
            out.push_back(r.reason);
        return out;
    }
    std::vector<Report> list;
};

// A square skin of side 2 (clockwise), completed like the World completes one.
class Balloon : public WaterBalloon {
public:
    Balloon(Reports& reports, std::vector<std::pair<std::string, std::string>> const& rows = {},
            Vector2 const& at = Vector2(0, 0))
        : WaterBalloon(at, 0.0f, Vector2(1, 1))
    {
        // Set before complete, because InitialParticles fills the balloon in there and those fills
        // are reported.
        setBalloonCallback(reports.callback());
        // The first corner, (-1, -1), becomes point mass 0, which is the balloon's mouth. It lies
        // sqrt(2) from the centre, the length several tests rely on.
        setLocalShapes({{Vector2(-1, -1), Vector2(-1, 1), Vector2(1, 1), Vector2(1, -1)}});
        complete(*this, props(rows));
    }
    // The same, with a mouth sprite (index 0) at the given local place.
    Balloon(Reports& reports, std::vector<std::pair<std::string, std::string>> rows, Vector2 const& mouth, bool)
        : WaterBalloon(Vector2(0, 0), 0.0f, Vector2(1, 1))
    {
        setBalloonCallback(reports.callback());
        setLocalShapes({{Vector2(-1, -1), Vector2(-1, 1), Vector2(1, 1), Vector2(1, -1)}});
        // Added before complete, which reads the MouthSpriteIndex that names it. The unnamed bool
        // just tells this constructor from the other.
        addSprite(new Tavrin::Sprite("mouth", Vector2(0, 0), 0.0f, Vector2(1, 1), 0), mouth, 0.0f, Vector2(1, 1), true,
                  DL_BACK);
        rows.push_back({"MouthSpriteIndex", "0"});
        complete(*this, props(rows));
    }
};

// A balloon of unit scale (a square of side 2 about the origin) with a string.
std::vector<std::pair<std::string, std::string>> withString(std::vector<std::pair<std::string, std::string>> rows)
{
    // Equal minimum and maximum scales hold the size at 1 whatever the fill, so the square's edges
    // stay one unit from the centre and positions can be worked out by hand.
    rows.insert(rows.begin(), {{"MinScale", "1 1"}, {"MaxScale", "1 1"}, {"HasString", "1"}});
    return rows;
}

class WaterBalloonTest : public ::testing::Test {
protected:
    // Shared by the balloons of a test. Filling already reports, so most tests clear the list just
    // before the step they examine.
    Reports reports;

    // Ties the balloon to the spout and runs both for ten frames.
    static void tieAndPour(Balloon& balloon, Spout& spout)
    {
        balloon.attachToSpout(&spout);
        // Ten frames are a sixth of a second. At the 60 particles a second the callers set, that
        // is time enough for their three particles, with some frames to spare.
        for (int i = 0; i < 10; ++i) {
            spout.update(1.0f / 60.0f);
            balloon.update(1.0f / 60.0f);
        }
    }
};

} // namespace

TEST_F(WaterBalloonTest, Scale_GrowsFromTheMinimumToTheMaximumWithTheFill)
{
    struct Row {
        unsigned held;
        float scale;
    };
    // Growth starts above 15 held particles and is spread over the next 35. For 33 that is 18 / 35
    // of the 1.65 between 2.35 and 4, about 3.2. The 80 shows the cap: 50 are kept and the scale
    // stays at 4.
    for (Row const& row : std::vector<Row>{{0, 2.35f}, {15, 2.35f}, {33, 2.35f + 1.65f * 18.0f / 35.0f}, {50, 4.0f}, {80, 4.0f}}) {
        SCOPED_TRACE(row.held);
        Balloon balloon(reports);
        balloon.addFluidParticles(GC::FLUID_TYPE_WATER, row.held);
        EXPECT_EQ(std::min(row.held, 50u), balloon.getHeldFluids().size());
        EXPECT_NEAR(row.scale, balloon.getLocalScale().x, 1e-4);
        EXPECT_NEAR(row.scale, balloon.getLocalScale().y, 1e-4);
        // The mouth (point mass 0) lies sqrt(2) out at scale 1.
        EXPECT_NEAR(row.scale * std::sqrt(2.0f), balloon.getAttachRadius(), 1e-4);
    }
    // Checks the table's own arithmetic, so a slip in the formula cannot hide behind the same slip
    // in the row.
    EXPECT_NEAR(3.2f, 2.35f + 1.65f * 18.0f / 35.0f, 0.01f);
    Balloon balloon(reports);
    EXPECT_FLOAT_EQ(0.0f, balloon.getGravityScale());
    // The mouth's point has an ordinary mass while the balloon is free.
    EXPECT_FLOAT_EQ(1.0f, balloon.getBody()->getParticle(0)->mass);
}

TEST_F(WaterBalloonTest, Fill_TenIntoFortyFiveTakesFiveReportsThemAndComesOffItsSpout)
{
    Spout spout(Vector2(0, 5), 0.0f, Vector2(1, 1), nullptr);
    Balloon balloon(reports);
    // Filled before it is tied, and the list cleared after, so the reports below belong to the
    // overflowing fill alone.
    balloon.addFluidParticles(GC::FLUID_TYPE_WATER, 45);
    balloon.attachToSpout(&spout);
    reports.list.clear();
    balloon.addFluidParticles(GC::FLUID_TYPE_STEAM, 10);
    EXPECT_EQ(50u, balloon.getHeldFluids().size());
    // The order matters: the fill is reported while the balloon is still tied, hence FROM_SPOUT,
    // and being full then unties it. Both entries are indexed below, so a wrong count has to stop
    // the test here.
    ASSERT_EQ((std::vector<int>{WaterBalloon::WBCR_FILLED_FROM_SPOUT, WaterBalloon::WBCR_DETACHED}), reports.reasons());
    // 50 - 45 = 5 fit, and the report lists those five and not the ten offered.
    EXPECT_EQ(std::vector<GC::FluidType>(5, GC::FLUID_TYPE_STEAM), reports.list[0].contents);
    EXPECT_EQ(GC::FLUID_TYPE_STEAM, reports.list[0].fluid);
    EXPECT_TRUE(reports.list[1].contents.empty());
    // The link is held at both ends, and both must be cleared.
    EXPECT_EQ(nullptr, balloon.getAttachedSpout());
    EXPECT_EQ(nullptr, spout.getBalloon());

    // Full: nothing more comes in, and nothing is reported.
    balloon.addFluidParticles(GC::FLUID_TYPE_WATER, 1);
    EXPECT_EQ(2u, reports.list.size());
}

TEST_F(WaterBalloonTest, Fill_InitialParticlesAreReportedAsAFreeFillAndAHalfPairIsLogged)
{
    // Opened before the balloon, whose constructor already reads the keys and logs.
    TestSupport::LogCapture log;
    // Read as pairs of a name, in any case, and a count. The last name has no count, so it adds
    // nothing and is logged.
    Balloon balloon(reports, {{"InitialParticles", "water 3 Steam 2 blackooze"}});
    EXPECT_EQ(3, balloon.numParticlesOfFluidType(GC::FLUID_TYPE_WATER));
    EXPECT_EQ(2, balloon.numParticlesOfFluidType(GC::FLUID_TYPE_STEAM));
    EXPECT_FALSE(balloon.containsFluidType(GC::FLUID_TYPE_BLACK_OOZE));
    // One report for each complete pair, as free fills, because no spout is tied.
    EXPECT_EQ((std::vector<int>{WaterBalloon::WBCR_FILLED_FREE, WaterBalloon::WBCR_FILLED_FREE}), reports.reasons());
    EXPECT_TRUE(log.contains("without a count"));
}

// The same press and release in four situations. What the release does depends on how long the
// press lasted, whether a spout is tied, and the FingerPoppable key, so each row changes one of
// these against the free balloon.
TEST_F(WaterBalloonTest, Tap_AShortTapUntiesATiedBalloonPopsAFreeOneAndLeavesAnUnpoppableOne)
{
    struct Row {
        char const* what;
        bool tied;
        char const* poppable;
        // Seconds between press and release. 0.2 s counts as a tap and 0.6 s does not, so the
        // limit lies somewhere between the two.
        float held;
        std::vector<int> reasons;
        bool removed;
    };
    std::vector<Row> const rows = {
        {"tied", true, "1", 0.2f, {WaterBalloon::WBCR_DETACHED}, false},
        {"free", false, "1", 0.2f, {WaterBalloon::WBCR_TAPPED}, true},
        {"not poppable", false, "0", 0.2f, {}, false},
        {"held too long", false, "1", 0.6f, {}, false},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        Spout spout(Vector2(0, 5), 0.0f, Vector2(1, 1), nullptr);
        Balloon balloon(reports, {{"FingerPoppable", row.poppable}});
        balloon.addFluidParticles(GC::FLUID_TYPE_WATER, 3);
        if (row.tied)
            balloon.attachToSpout(&spout);
        // The fill has reported by now; without this its entry would stand before the tap's.
        reports.list.clear();
        balloon.handleTouchDown(Vector2(0, 0));
        EXPECT_FLOAT_EQ(GC::INTERACTIVE_OBJECT_TOUCH_SLOP_RADIUS, balloon.getTouchRadiusSlop());
        // The time is counted in updates, 12 for 0.2 s and 36 for 0.6 s, so the balloon has to be
        // stepped between press and release.
        for (int i = 0; i < int(row.held * 60.0f); ++i)
            balloon.update(1.0f / 60.0f);
        balloon.handleTouchUp(Vector2(0, 0));
        EXPECT_EQ(row.reasons, reports.reasons());
        EXPECT_EQ(row.removed, balloon.getRemove());
        EXPECT_FALSE(balloon.handleLostTouch());
    }
    // A release without a press is no tap.
    Balloon balloon(reports);
    reports.list.clear();
    balloon.handleTouchUp(Vector2(0, 0));
    EXPECT_TRUE(reports.list.empty());
    EXPECT_FALSE(balloon.getRemove());
}

// Pops the balloon in five ways, twice each. The reason has to come through unchanged, the
// contents have to be those from before the pop, and the second hit has to find nothing left to
// report.
TEST_F(WaterBalloonTest, Pop_EveryReasonReportsWhatItHeldOnce)
{
    struct Row {
        char const* what;
        std::function<void(WaterBalloon&)> hit;
        int reason;
    };
    std::vector<Row> const rows = {
        {"hot ray", [](WaterBalloon& b) { b.hitByTemperatureRay(1); }, WaterBalloon::WBCR_HOT_RAY},
        {"cold ray", [](WaterBalloon& b) { b.hitByTemperatureRay(0); }, WaterBalloon::WBCR_COLD_RAY},
        {"explosion", [](WaterBalloon& b) { b.doPop(WaterBalloon::WBCR_EXPLOSION); }, WaterBalloon::WBCR_EXPLOSION},
        {"coal", [](WaterBalloon& b) { b.doPop(WaterBalloon::WBCR_COAL); }, WaterBalloon::WBCR_COAL},
        {"popping object", [](WaterBalloon& b) { b.doPop(WaterBalloon::WBCR_POPPING_OBJECT); },
         WaterBalloon::WBCR_POPPING_OBJECT},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        Balloon balloon(reports);
        balloon.addFluidParticles(GC::FLUID_TYPE_STEAM, 4);
        reports.list.clear();
        row.hit(balloon);
        // Hit again on purpose: once popped, the balloon stays in memory until its owner takes it
        // away, and further hits in that time must not report.
        row.hit(balloon);
        ASSERT_EQ(std::vector<int>{row.reason}, reports.reasons());
        EXPECT_EQ(std::vector<GC::FluidType>(4, GC::FLUID_TYPE_STEAM), reports.list[0].contents);
        EXPECT_TRUE(balloon.getRemove());
    }
    Balloon balloon(reports);
    reports.list.clear();
    // 2 is neither kind, so the ray does nothing.
    balloon.hitByTemperatureRay(2);
    EXPECT_TRUE(reports.list.empty());
}

TEST_F(WaterBalloonTest, Pop_StretchedAtFourPointsItPops)
{
    // Nothing pulls the points back within the step.
    Balloon balloon(reports, {{"MinScale", "1 1"}, {"MaxScale", "1 1"}, {"ShapeMatchingK", "0"}, {"EdgeSpringK", "0"}});
    // A step at rest comes first, to show that the loose springs alone do not pop it.
    balloon.update(1.0f / 60.0f);
    ASSERT_FALSE(balloon.getRemove());
    reports.list.clear();
    // Each point pulled out by more than half the mouth's radius (sqrt 2).
    for (int i = 0; i < 4; ++i) {
        Tavrin::Particle& p = *balloon.getBody()->getParticle(i);
        // Works because the balloon sits at the origin: each corner goes from 1.41 to 4.24 out, a
        // stretch of 2.83 against the 0.71 allowed.
        p.pos = p.pos * 3.0f;
        // With the old position equal to the new one the point has no velocity, so the stretch
        // comes from the placement alone.
        p.oldPos = p.pos;
    }
    balloon.update(1.0f / 60.0f);
    EXPECT_EQ(std::vector<int>{WaterBalloon::WBCR_STRETCHED}, reports.reasons());
    EXPECT_TRUE(balloon.getRemove());
    // The points are still far out, yet a balloon already popped must not report a second time.
    balloon.update(1.0f / 60.0f);
    EXPECT_EQ(1u, reports.list.size());
}

// Lets fluid out in both ways: pop puts the particles where the balloon was, in their own fluid;
// convertToWater turns them into water and puts them 5 higher. Unit scales keep the box at 2 x 2,
// so the grid can be worked out by hand.
TEST_F(WaterBalloonTest, Release_TenParticlesFillAFourByFourGridRowByRowAndColdOnesRiseAsWater)
{
    Varno::Fluids fluids(100, Tavrin::AABB(Vector2(-50, -50), Vector2(50, 50)));
    Balloon balloon(reports, {{"MinScale", "1 1"}, {"MaxScale", "1 1"}}, Vector2(10, 0));
    balloon.addFluidParticles(GC::FLUID_TYPE_STEAM, 10);
    // The box is 2 x 2: cells of 0.475, starting two cells below and left of the centre.
    balloon.pop(&fluids);
    EXPECT_TRUE(balloon.getHeldFluids().empty());
    Tavrin::FluidParticleSet* steam = fluids.getParticlesForFluid(GC::FLUID_TYPE_STEAM);
    // Stops here if the count is off, since the loop below indexes ten particles.
    ASSERT_EQ(10, steam->getLiveCount());
    float const cell = 0.475f;
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        // Ten particles need a grid of four a side. The last, i = 9, is in column 1 of row 2: x =
        // 10 + 0.475 - 0.95 = 9.525 and y = 0.95 - 0.95 = 0.
        Vector2 const expected = Vector2(10, 0) + Vector2(float(i % 4) * cell - 2.0f * cell, float(i / 4) * cell - 2.0f * cell);
        EXPECT_NEAR(expected.x, steam->getParticle(i)->pos.x, 1e-4);
        EXPECT_NEAR(expected.y, steam->getParticle(i)->pos.y, 1e-4);
        // The particles are let out at rest, without a push from the pop.
        EXPECT_EQ(steam->getParticle(i)->pos, steam->getParticle(i)->oldPos);
    }

    Balloon cold(reports, {{"MinScale", "1 1"}, {"MaxScale", "1 1"}}, Vector2(-10, 0));
    cold.addFluidParticles(GC::FLUID_TYPE_BLACK_OOZE, 4);
    // Returns the description of the last particle made, which the position checks below use to
    // find it in the water.
    Varno::ParticleDescription const last = cold.convertToWater(&fluids);
    EXPECT_EQ(GC::FLUID_TYPE_WATER, last.fluidType);
    Tavrin::FluidParticleSet* water = fluids.getParticlesForFluid(GC::FLUID_TYPE_WATER);
    ASSERT_EQ(4, water->getLiveCount());
    // Four on a 2 x 2 grid of 0.95 cells, 5 higher: the last one at the centre's height plus 5.
    EXPECT_NEAR(-10.0f, water->getParticle(last.particleIndex)->pos.x, 1e-3);
    EXPECT_NEAR(5.0f, water->getParticle(last.particleIndex)->pos.y, 1e-3);
    // The ooze becomes water on its way out and does not pass through its own fluid's particles.
    EXPECT_EQ(0, fluids.getParticlesForFluid(GC::FLUID_TYPE_BLACK_OOZE)->getLiveCount());

    Balloon empty(reports);
    // With nothing to let out the description comes back zeroed. A particle index of 0 is
    // therefore no proof that a particle was made.
    Varno::ParticleDescription const none = empty.convertToWater(&fluids);
    EXPECT_EQ(0, none.fluidType);
    EXPECT_EQ(0, none.particleIndex);
}

TEST_F(WaterBalloonTest, ScaleDown_TheFirstCallHoldsAndTheBalloonShrinksToItsFactor)
{
    Balloon balloon(reports, {{"MinScale", "2 2"}, {"MaxScale", "2 2"}});
    balloon.goScaleDown(0.5f, 0.2f);
    // Must change nothing: with these values the balloon would end at 2 x 0.9 = 1.8.
    balloon.goScaleDown(3.0f, 0.9f);
    EXPECT_FLOAT_EQ(0.5f, balloon.getScaleDownDuration());
    EXPECT_FLOAT_EQ(0.2f, balloon.getScaleDownFactor());
    // One second, twice the duration, so the check also shows that the shrinking stops at 2 x 0.2
    // = 0.4.
    for (int i = 0; i < 60; ++i)
        balloon.update(1.0f / 60.0f);
    EXPECT_NEAR(0.4f, balloon.getLocalScale().x, 1e-4);
}

// Walks the link between balloon and spout through its changes: nothing to untie, tied, taken over
// by a second balloon, and one side told that the other is gone. Each side holds a pointer to the
// other, so a side left uncleared would dangle in the game.
TEST_F(WaterBalloonTest, Spout_TyingPinsTheMouthBelowTheSpoutAndUntyingLetsItGo)
{
    Spout spout(Vector2(3, 10), 0.0f, Vector2(1, 1), nullptr);
    complete(spout, props({{"OffsetToMouth", "0 -1"}}));
    Balloon balloon(reports, {}, Vector2(3, 6));
    reports.list.clear();

    // Null on a free balloon: nothing to untie.
    balloon.attachToSpout(nullptr);
    EXPECT_TRUE(reports.list.empty());

    balloon.attachToSpout(&spout);
    EXPECT_EQ(&spout, balloon.getAttachedSpout());
    EXPECT_EQ(&balloon, spout.getBalloon());
    // The tie sets up the link; this step puts the mouth in its place.
    balloon.update(1.0f / 60.0f);
    Tavrin::Particle const& mouth = *balloon.getBody()->getParticle(0);
    EXPECT_NEAR(3.0f, mouth.pos.x, 1e-5);
    // The spout's own mouth is at 10 - 1 = 9, and the balloon's mouth hangs 0.4 below it, at 8.6.
    EXPECT_NEAR(10.0f - 1.4f, mouth.pos.y, 1e-5);
    // Pinned without velocity, so nothing is left to swing it off the spout.
    EXPECT_EQ(mouth.pos, mouth.oldPos);

    // A second balloon takes the spout from the first.
    Balloon other(reports, {}, Vector2(8, 6));
    // A spout holds one balloon, so tying another has to clear the first balloon's pointer too.
    other.attachToSpout(&spout);
    EXPECT_EQ(nullptr, balloon.getAttachedSpout());
    EXPECT_EQ(&other, spout.getBalloon());

    // The spout removed from the level: the balloon forgets it and reports it free.
    reports.list.clear();
    // Stands in for the level's notice; the spout itself is still alive here.
    other.notifyObjectDestroyed(&spout);
    EXPECT_EQ(nullptr, other.getAttachedSpout());
    EXPECT_EQ(std::vector<int>{WaterBalloon::WBCR_DETACHED}, reports.reasons());
    // A step with no spout must run: the balloon may not reach for the one it was told is gone.
    other.update(1.0f / 60.0f);
    // And a spout told of a removed balloon lets go of it.
    balloon.attachToSpout(&spout);
    spout.notifyObjectDestroyed(&balloon);
    EXPECT_EQ(nullptr, spout.getBalloon());
}

// The spout has real fluids to pour into, so a count of zero there shows that the balloon took the
// particles directly.
TEST_F(WaterBalloonTest, Spout_ATiedBalloonTakesEveryReleasedParticleAndNoneEntersTheFluids)
{
    Varno::Fluids fluids(100, Tavrin::AABB(Vector2(-50, -50), Vector2(50, 50)));
    FakeWorld world;
    Spout spout(Vector2(0, 10), 0.0f, Vector2(1, 1), &fluids);
    spout.setWorld(&world);
    complete(spout, props({{"OffsetToMouth", "0 -1"}, {"FluidType", "steam"}, {"NumberParticles", "3"},
                           {"ParticlesPerSecond", "60"}}));
    Balloon balloon(reports, {}, Vector2(0, 6));
    balloon.setWorld(&world);
    tieAndPour(balloon, spout);
    EXPECT_EQ(3, balloon.numParticlesOfFluidType(GC::FLUID_TYPE_STEAM));
    EXPECT_EQ(0, fluids.getParticlesForFluid(GC::FLUID_TYPE_STEAM)->getLiveCount());
    // Nothing is left waiting, so the three in the balloon are the whole release.
    EXPECT_EQ(0u, spout.getQueueLength());
}

// Builds a balloon per row and compares the string's points with a straight line. A string of n
// segments has n + 1 points.
TEST_F(WaterBalloonTest, String_IsBuiltFromItsKeysHangingStraightDownFromTheMouth)
{
    struct Row {
        char const* what;
        std::vector<std::pair<std::string, std::string>> rows;
        int points; // 0: no string
        float segment;
    };
    std::vector<Row> const rows = {
        {"the defaults", {{"HasString", "1"}}, 16, 14.0f / 15.0f},
        {"its own keys", {{"HasString", "1"}, {"StringLength", "3"}, {"StringSegments", "6"}, {"StringWidth", "1"}}, 7,
         0.5f},
        {"a single segment is refused", {{"HasString", "1"}, {"StringSegments", "1"}}, 0, 0.0f},
        {"HasString 0", {{"HasString", "0"}}, 0, 0.0f},
        {"no HasString", {}, 0, 0.0f},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        Balloon balloon(reports, row.rows, Vector2(3, 5));
        SeaweedStrand* string = balloon.getString();
        // No string is expected, and the checks below would follow the null pointer.
        if (row.points == 0) {
            EXPECT_EQ(nullptr, string);
            continue;
        }
        ASSERT_NE(nullptr, string);
        ASSERT_EQ(row.points, string->getPointCount());
        EXPECT_NEAR(row.segment, string->getSegmentLength(), 1e-6f);
        // A fifth of the game's gravity, pointing down and converted to the screen's units.
        EXPECT_FLOAT_EQ(GC::GRAVITY_MAG * -0.2f * Tavrin::ScreenCoord::sResConvert.y, string->getGravity());
        // Without a mouth sprite the base is the balloon's place; the rest hangs below it.
        for (int i = 0; i < row.points; ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(3.0f, string->getPointPosition(i)->x, 1e-5f);
            // With its own keys the last point, i = 6, lies at 5 - 6 x 0.5 = 2.
            EXPECT_NEAR(5.0f - float(i) * row.segment, string->getPointPosition(i)->y, 1e-4f);
        }
    }
}

// Steps the balloon's string beside a twin that has no balloon around it. Both feel the same
// gravity, sway and damping, so a difference between them comes from the balloon's push.
TEST_F(WaterBalloonTest, String_APointInsideTheBalloonIsPushedTowardTheNearestEdge)
{
    // Hung from the centre: point 1 lies half a unit above the bottom edge.
    Balloon balloon(reports, withString({{"StringLength", "3"}, {"StringSegments", "6"}}));
    SeaweedStrand* string = balloon.getString();
    ASSERT_NE(nullptr, string);
    int shape = -1;
    // Checks the setup first: point 1, at y = -0.5, is inside the square, and point 4, at y = -2,
    // is below it.
    ASSERT_TRUE(balloon.contains(*string->getPointPosition(1), shape));
    ASSERT_FALSE(balloon.contains(*string->getPointPosition(4), shape));

    // The same strand with nothing pushing it.
    SeaweedStrand twin;
    // The values have to match those the balloon gives its own string; otherwise the comparison
    // would measure the mismatch.
    ASSERT_TRUE(twin.init(0.25f, 3.0f, 6, Vector2(0, 0), 3.0f, 0.0f, Vector2(0, -1)));
    twin.setGravity(string->getGravity());
    twin.setSwayForce(10.0f);
    twin.setDampingFactor(0.992f);

    balloon.update(1.0f / 60.0f);
    twin.update(1.0f / 60.0f);
    // Puts the twin's base where the balloon's string has its own, so a moved base is not taken
    // for a push.
    twin.setBottomPosition(*string->getPointPosition(0));
    // Held by its neighbours it moves little, but only the push parts the two.
    Vector2 const push = *string->getPointPosition(1) - *twin.getPointPosition(1);
    EXPECT_LT(push.y, -1e-6f) << "pushed down, toward the bottom edge";
    // The nearest edge is straight below, so what sideways motion there is must stay under a tenth
    // of the push.
    EXPECT_LT(std::fabs(push.x), 0.1f * std::fabs(push.y));
}

TEST_F(WaterBalloonTest, String_ItsBaseIsPinnedToTheMouthEveryStep)
{
    // The mouth is point mass 0, the lower left corner; its sprite starts at the top.
    Balloon balloon(reports, withString({{"StringLength", "3"}, {"StringSegments", "6"}}), Vector2(0, 1), true);
    SeaweedStrand* string = balloon.getString();
    ASSERT_NE(nullptr, string);
    Tavrin::Sprite* mouth = balloon.getSpriteAt(0);
    ASSERT_NE(nullptr, mouth);
    EXPECT_NEAR(1.0f, string->getPointPosition(0)->y, 1e-5f) << "built at the mouth sprite";
    balloon.update(1.0f / 60.0f);
    // The sprite went down to the mouth, and the base with it.
    Vector2 last = mouth->getWorldPosition();
    EXPECT_LT(last.y, -0.5f);
    // Exactly equal, which holds only if the base is set after the sprite has moved in the same
    // step; set before, it would trail one step behind.
    EXPECT_EQ(last, *string->getPointPosition(0));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // The mouth pulled aside: the sprite and the string's base follow it.
        Tavrin::Particle& corner = *balloon.getBody()->getParticle(0);
        corner.pos = corner.pos + Vector2(0.5f, 0.0f);
        // Moved without velocity, so the sideways motion comes from the pull itself.
        corner.oldPos = corner.pos;
        balloon.update(1.0f / 60.0f);
        Vector2 const at = mouth->getWorldPosition();
        // The body draws the corner back within the step, so not the full 0.5 arrives; clear
        // movement to the right is enough.
        EXPECT_GT(at.x, last.x + 0.05f);
        EXPECT_EQ(at, *string->getPointPosition(0));
        last = at;
    }
}

TEST_F(WaterBalloonTest, String_ShrinksToATwentiethOfItsSegmentsOverTheScaleDown)
{
    Balloon balloon(reports, withString({{"StringLength", "3"}, {"StringSegments", "6"}}));
    ASSERT_NE(nullptr, balloon.getString());
    // The 0.2 is for the balloon's own scale. The string shrinks by its own factor, to 0.05, over
    // the same second.
    balloon.goScaleDown(1.0f, 0.2f);
    struct Row {
        int steps; // in sixtieths of the one-second scale-down
        float share;
    };
    // Kept across the rows: their step counts run from the start of the scale-down, so each row
    // adds just the steps still missing.
    int done = 0;
    // L + t (0.05 L - L): 0.525 L at half time, 0.05 L from the end on.
    for (Row const& row : std::vector<Row>{{15, 0.7625f}, {30, 0.525f}, {60, 0.05f}, {90, 0.05f}}) {
        SCOPED_TRACE(row.steps);
        for (; done < row.steps; ++done)
            balloon.update(1.0f / 60.0f);
        EXPECT_NEAR(0.5f * row.share, balloon.getString()->getSegmentLength(), 1e-3f);
    }
}

// Follows three particles from the spout into the tied balloon and checks the report made for
// each. The rows change one thing at a time: the mute key, then a converter between spout and
// balloon.
TEST_F(WaterBalloonTest, Spout_EachParticleItFeedsATiedBalloonIsReportedFromItsMouthWithTheBalloon)
{
    struct Record {
        Varno::InteractiveObject* spout;
        int state;
        Vector2 position;
        int fluidType;
        bool silent;
        Varno::InteractiveObject* balloon;
        Varno::InteractiveObject* converter;
    };
    struct Heard {
        void got(void* p)
        {
            // Copied field by field, since the record is the spout's and is read again after the
            // pouring is over.
            auto const* r = static_cast<Spout::SpoutStateCallbackParameters const*>(p);
            list.push_back(Record{r->spout, r->state, r->position, r->fluidType, r->silent, r->balloon, r->converter});
        }
        std::vector<Record> list;
    };
    struct Row {
        char const* what;
        // Used twice: as the spout's Mute key and as the value expected in the reports.
        char const* mute;
        bool converted;
        GC::FluidType fluid;
    };
    std::vector<Row> const rows = {
        {"steam", "0", false, GC::FLUID_TYPE_STEAM},
        {"a muted spout", "1", false, GC::FLUID_TYPE_STEAM},
        {"through a converter of black ooze", "0", true, GC::FLUID_TYPE_BLACK_OOZE},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        Varno::Fluids fluids(100, Tavrin::AABB(Vector2(-50, -50), Vector2(50, 50)));
        FakeWorld world;
        Varno::FluidConverter converter(Vector2(20, 0), 0.0f, Vector2(1, 1));
        complete(converter, props({{"FluidType0", "blackooze"}}));
        Spout spout(Vector2(0, 10), 0.0f, Vector2(1, 1), &fluids);
        spout.setWorld(&world);
        complete(spout, props({{"OffsetToMouth", "0 -1"}, {"FluidType", "steam"}, {"NumberParticles", "3"},
                               {"ParticlesPerSecond", "60"}, {"Mute", row.mute}}));
        // The converter turns steam into black ooze on the way, so both the balloon's contents and
        // the reported fluid have to change.
        if (row.converted)
            spout.setConverter(&converter);
        Heard heard;
        spout.setStateCallback(Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::MemberCallback<Heard>(&heard, &Heard::got)));
        Balloon balloon(reports, {}, Vector2(0, 6));
        balloon.setWorld(&world);
        tieAndPour(balloon, spout);
        EXPECT_EQ(3, balloon.numParticlesOfFluidType(row.fluid));
        ASSERT_EQ(3u, heard.list.size());
        for (Record const& r : heard.list) {
            EXPECT_EQ(&spout, r.spout);
            EXPECT_EQ(Spout::SS_PARTICLE_OUT, r.state);
            EXPECT_NEAR(0.0f, r.position.x, 1e-5f);
            // The spout's mouth and not its centre: 10 - 1 = 9.
            EXPECT_NEAR(9.0f, r.position.y, 1e-5f);
            EXPECT_EQ(int(row.fluid), r.fluidType);
            // Muting does not hold the report back; it just marks it as silent.
            EXPECT_EQ(row.mute[0] == '1', r.silent);
            EXPECT_EQ(&balloon, r.balloon);
            EXPECT_EQ(row.converted ? &converter : nullptr, r.converter);
        }
    }
}
