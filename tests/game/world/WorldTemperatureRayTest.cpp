// Temperature rays in a real World: the beam's path off mirrors, through
// stoppers and algae, the particle it picks, what it does to pools, ice, star
// seeds and balloons, the explosion where a hot and a cold beam cross, the
// fire-off with its sounds, and the World's count of active rays.
#include "engine/sound/SoundManager.h"
#include "game/fluids/Fluids.h"
#include "game/objects/Mirror.h"
#include "game/objects/MirrorStopper.h"
#include "game/objects/StarSeed.h"
#include "game/objects/TemperatureRay.h"
#include "game/objects/WaterBalloon.h"
#include "game/world/World.h"
#include "support/ChannelTableScope.h"
#include "support/MediaCallLog.h"
#include "WorldTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace WorldTests;
using Varno::InteractiveObject;
using Varno::Mirror;
using Varno::TemperatureRay;
using Varno::World;

namespace {

// Each update below passes this step, so counts of updates read as time: 60 updates are one
// second, and the 130 of the timer test are about 2.2 seconds.
constexpr float STEP = 1.0f / 60.0f;
// Multiplying by this turns degrees into the radians the mirror constructors are given, and
// heading divides by it to get degrees back from atan2.
constexpr float DEG = 3.14159265f / 180.0f;

// A plank 4 long and 0.5 thick whose upper face (its second edge) reflects.
char const* const PLANK_FILE = "<InteractiveObject><Shapes><Shape><Point pos='-2 -0.25'/><Point pos='-2 0.25'/>"
                               "<Point pos='2 0.25'/><Point pos='2 -0.25'/></Shape></Shapes><DefaultProperties>"
                               "<Property name='MirrorStartPoint' value='1'/></DefaultProperties></InteractiveObject>";
// The same, 40 long.
char const* const LONG_PLANK_FILE = "<InteractiveObject><Shapes><Shape><Point pos='-20 -0.25'/><Point pos='-20 0.25'/>"
                                    "<Point pos='20 0.25'/><Point pos='20 -0.25'/></Shape></Shapes><DefaultProperties>"
                                    "<Property name='MirrorStartPoint' value='1'/></DefaultProperties></InteractiveObject>";
// A star seed's polygon of radius 1.4 and nothing else.
char const* const STAR_FILE = "<InteractiveObject><Shapes><Shape><Point pos='0 1.4'/><Point pos='1.35 0.45'/>"
                              "<Point pos='0.85 -1.15'/><Point pos='-0.85 -1.15'/><Point pos='-1.35 0.45'/>"
                              "</Shape></Shapes></InteractiveObject>";

// A sound's file is 320 bytes a unit of its group, so the bytes played tell the group.
uint32_t bytesOf(int group) { return uint32_t(group) * 320u; }

// Gives each test a private sound list, three small object files and a world loaded on demand. A
// test opens a level, puts mirrors, fluids or targets in it, adds its rays and then runs updates.
// Results are read back from the ray's points and flags, the live particle counts, the cell
// materials and the logged sound buffers. No object comes from the level file here, so each test
// decides what the beam can meet.
class WorldTemperatureRayTest : public WorldFixture {
protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so without this
        // check the setup would carry on with a fixture that is not ready.
        if (HasFatalFailure())
            return;
        mSound.reset(new TestSupport::ChannelTableScope());
        std::string xml = "<SoundList>";
        for (int group : {300, 301, 310, 311, 320, 321}) {
            std::string const file = "/Varno/Audio/g" + std::to_string(group) + ".raw";
            // The content helper takes a path relative to its root, so the leading slash is cut
            // off, while the sound list keeps it. Sizes differ by group: 300 gets 96000 bytes and
            // 301 gets 96320, which is what lets plays tell them apart.
            content.write(file.substr(1), std::string(bytesOf(group), 'x'));
            // Only groups 320 and 321 loop; the other four are one-shot sounds, so each firing or
            // activation can be counted by its buffer.
            std::string const loop = group >= 320 ? " loop=\"true\"" : "";
            xml += "<Group id=\"" + std::to_string(group) + "\"" + loop + "><Sound filename=\"" + file + "\"/></Group>";
        }
        content.write("Varno/Audio/sounds.xml", xml + "</SoundList>");
        Tavrin::SoundManager::getInstancePtr()->init("/Varno/Audio/sounds.xml", 16000);
        content.write("obj/plank.hs", PLANK_FILE);
        content.write("obj/long_plank.hs", LONG_PLANK_FILE);
        content.write("obj/star.hs", STAR_FILE);
    }
    void TearDown() override
    {
        // The world goes first, while the channel table is still in place. Left to the destructor,
        // the order would be the reverse, because mSound is declared after world and members are
        // destroyed from last to first.
        world.reset();
        mSound.reset();
        WorldFixture::TearDown();
    }

    // rows: one character per cell (WorldFixture::writeLevel), 0.8 units a cell;
    // a level of other rows needs a name of its own, as a read image is kept.
    void open(std::vector<std::string> const& rows, std::string const& name = "lv")
    {
        // The assertion below leaves only this function when it fails, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop the test too. A second call replaces the world, and the
        // new one is loaded before the old one is destroyed.
        writeLevel(name, rows);
        world = load(name);
        ASSERT_TRUE(world->hasLevel());
    }
    Vector2 cell(int x, int y) const { return world->getGrid()->getCellPos(Varno::GridCell{x, y}); }

    // The template hands back the caller's own pointer type, so a test can use StarSeed or Mirror
    // methods without a cast. The object joins the world before init is given its shape file and
    // properties.
    template <class T>
    T* addObject(T* object, char const* file, Tavrin::PropertyList const& properties = Tavrin::PropertyList())
    {
        world->addObject(object);
        object->init(file, properties, Tavrin::SharedPtr<Tavrin::Callback>());
        return object;
    }
    // A plank mirror (or stopper) centred at a point, turned by degrees.
    Mirror* mirror(Vector2 const& at, float degrees, bool stopper = false, char const* file = "/obj/plank.hs")
    {
        // At 0 degrees the reflecting face looks up, and a turn moves it counterclockwise. At -135
        // degrees it looks down and to the right, so a beam going up, (0, 1), leaves as (1, 0).
        Mirror* made = stopper ? new Varno::MirrorStopper(at, degrees * DEG, Vector2(1, 1))
                               : new Mirror(at, degrees * DEG, Vector2(1, 1));
        return addObject(made, file);
    }
    Varno::StarSeed* star(Vector2 const& at) { return addObject(new Varno::StarSeed(at, 0.0f, Vector2(1, 1)), "/obj/star.hs"); }

    // Runs one whole frame in the order preUpdate, update, postUpdate. Tests that look at a state
    // in the middle of a ray's firing call update alone instead.
    void step()
    {
        world->preUpdate(STEP);
        world->update(STEP);
        world->postUpdate(STEP);
    }

    // A row of particles of one fluid, 0.5 apart, from a point to the right.
    void fluidRow(int fluid, Vector2 const& from, int count, float temperature = 0.0f)
    {
        // Tests start the row to the left of the beam so that one particle lies exactly on its
        // centre line: from -2 with eight particles the offsets run to 1.5, and the fifth is at 0.
        for (int i = 0; i < count; ++i)
            world->getFluids()->addParticle(fluid, 1.0f, from + Vector2(0.5f * float(i), 0.0f), temperature);
    }
    int live(int fluid) const { return world->getFluids()->getParticlesForFluid(fluid)->getLiveCount(); }
    int plays(int group) const
    {
        // Counts the logged PlayBuffer calls whose length matches the group's file. This works
        // only while no two groups share a file size.
        int count = 0;
        for (TestSupport::MediaCallLog::Call const& call : media.named("PlayBuffer"))
            count += call.length == bytesOf(group) ? 1 : 0;
        return count;
    }
    bool inWorld(InteractiveObject const* object) const
    {
        // Searches the world's list by address and never looks inside the object, so it can be
        // asked first about an object the world may already have dropped.
        std::vector<InteractiveObject*> const& objects = world->getObjects();
        return std::find(objects.begin(), objects.end(), object) != objects.end();
    }

    TestSupport::MediaCallLog media;
    // Empty until a test calls open, so a test has to open its level before it uses cell, mirror,
    // star, fluidRow or step.
    std::unique_ptr<World> world;
    std::unique_ptr<TestSupport::ChannelTableScope> mSound;
};

// Degrees of a path segment's direction.
float heading(std::vector<Vector2> const& points, size_t segment)
{
    // Needs segment + 1 to be a valid index, so a path of n points has its last segment at n - 2.
    Vector2 const d = points[segment + 1] - points[segment];
    return std::atan2(d.y, d.x) / DEG;
}

} // namespace

TEST_F(WorldTemperatureRayTest, Trace_MirrorsStoppersAlgaeAndTerrainShapeTheBeam)
{
    // The ray sits at the foot of a 40 x 40 cave and shoots up; a mirror 10
    // units above it turns the beam as its face allows.
    struct Case {
        // Named in the trace output, since all cases run in one test body and a failed check would
        // otherwise not tell which row it belongs to.
        char const* what;
        int obstacle; // 0 none, 1 mirror, 2 stopper
        float degrees;
        char band; // the material of a band of cells across the path, 10 cells up
        // The expected number of path points, with the muzzle counted as the first: 2 is a
        // straight beam and 3 is a beam with one bounce.
        size_t points;
        float lastHeading;
        // Zero means this height is not checked through endY, either because the beam turned or
        // because the dirt case works out its end from the grid.
        float endY; // above the muzzle, when the beam ends short
    };
    // The plank's centre is 10 units up, its face 0.25 nearer, and the beam stops 0.8 short of
    // that, so a blocked beam ends at 8.95. An unblocked beam runs 500 units, far past the 32-unit
    // cave, so the level's edge does not end it. Behind a stopper the 500 units start again from
    // about 10, which gives 510.
    std::vector<Case> const cases = {
        {"open level", 0, 0.0f, '.', 2, 90.0f, 500.0f},
        {"face turned down-right sends it right", 1, -135.0f, '.', 3, 0.0f, 0.0f},
        {"face turned down-left sends it left", 1, 135.0f, '.', 3, 180.0f, 0.0f},
        {"head-on face ends it", 1, 180.0f, '.', 2, 90.0f, 10.0f - 0.25f - 0.8f},
        {"the mirror's back ends it", 1, 0.0f, '.', 2, 90.0f, 10.0f - 0.25f - 0.8f},
        {"a stopper lets it through and leaves no point", 2, -135.0f, '.', 2, 90.0f, 510.0f},
        {"algae lets it through", 0, 0.0f, 'a', 2, 90.0f, 500.0f},
        {"dirt ends it", 0, 0.0f, 'd', 2, 90.0f, 0.0f},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> rows = filled(40, 40, '.');
        // Rows 22 to 25, 11 to 14 cells above the muzzle's row.
        for (int y = 22; y <= 25; ++y)
            rows[size_t(y)] = std::string(40, c.band);
        // The band's character is part of the level name because the three kinds of rows need
        // three images. Cases with the same band have the same rows and can share a name.
        ASSERT_NO_FATAL_FAILURE(open(rows, std::string("band_") + c.band));
        Vector2 const muzzle = cell(20, 36);
        if (c.obstacle != 0)
            mirror(muzzle + Vector2(0.0f, 10.0f), c.degrees, c.obstacle == 2);
        TemperatureRay* ray = addTemperatureRay(*world, muzzle, 90.0f, "cold");
        step();
        std::vector<Vector2> const& points = ray->getRayPoints();
        // Fatal on purpose: the checks below index points[1] and points.size() - 2, and the
        // three-point check reads points[2].
        ASSERT_EQ(c.points, points.size());
        EXPECT_TRUE(ray->isOn()) << "nothing here takes the beam's effect";
        EXPECT_NEAR(muzzle.x, points[0].x, 1e-4f);
        EXPECT_NEAR(muzzle.y, points[0].y, 1e-4f);
        EXPECT_NEAR(c.lastHeading, heading(points, points.size() - 2), 0.05f);
        // Row 25 is 11 cells above the muzzle's row 36, so its centre is 8.8 units up and the beam
        // has to end 8.0 units up.
        if (c.band == 'd') {
            // The beam ends a half width short of the first dirt cell's centre.
            EXPECT_NEAR(cell(20, 25).y - 0.8f, points[1].y, 1e-3f);
        } else if (c.endY > 0.0f) {
            // Past a stopper the beam starts a fresh cast beyond it.
            EXPECT_NEAR(muzzle.y + c.endY, points.back().y, c.obstacle == 2 ? 1.0f : 1e-3f);
        }
        // The expected bounce height is 10 - 0.3536 - 0.8, about 8.85 units above the muzzle. The
        // leg after a bounce gets the full 500 units again rather than what the first leg left
        // over.
        if (c.points == 3) {
            // The upright beam meets the 45-degree face 0.25 / cos 45 below the plank's centre.
            EXPECT_NEAR(muzzle.y + 10.0f - 0.3536f - 0.8f, points[1].y, 0.01f) << "the bounce stands off the face";
            EXPECT_NEAR(500.0f, (points[2] - points[1]).length(), 0.01f);
        }
    }
}

TEST_F(WorldTemperatureRayTest, Trace_BetweenFacingMirrorsItStopsAfterElevenReflections)
{
    ASSERT_NO_FATAL_FAILURE(open(filled(60, 40, '.')));
    Vector2 const middle = cell(30, 20);
    // The lower plank faces up and the upper one is turned 180 degrees to face down, so the
    // reflecting faces are 5.5 units apart, at 2.75 on either side of the middle.
    mirror(middle + Vector2(0.0f, -3.0f), 0.0f, false, "/obj/long_plank.hs");
    mirror(middle + Vector2(0.0f, 3.0f), 180.0f, false, "/obj/long_plank.hs");
    // Steep enough to bounce a dozen times within the planks' length.
    TemperatureRay* ray = addTemperatureRay(*world, middle + Vector2(-18.0f, 0.0f), 80.0f, "hot");
    // At 80 degrees a leg moves right by at most 5.5 / tan 80, about 0.97 units. Twelve legs
    // therefore cover less than 12 of the 38 units of plank to the right of the muzzle, so the
    // path ends by its reflection limit and not by running off the planks.
    step();
    std::vector<Vector2> const& points = ray->getRayPoints();
    // The muzzle, eleven bounces and the twelfth hit where the beam ends.
    ASSERT_EQ(13u, points.size());
    for (size_t i = 1; i < points.size(); ++i)
        EXPECT_LT(std::fabs(points[i].y - middle.y), 3.0f) << "point " << i << " lies between the planks";
}

TEST_F(WorldTemperatureRayTest, Effect_PoolsTakeTheBeamsHeatOrCold)
{
    // A row of particles lies across the beam 6 units above the muzzle.
    struct Case {
        char const* what;
        char const* temperature;
        int fluid;
        float fluidTemperature;
        int water;
        int steam;
        bool hits;
    };
    // The beam is 0.8 units wide to each side, so it does not reach the particle at offset -2, yet
    // all eight have to change: one hit converts the whole connected row. In the last case the
    // steam is left as it was and hasHit stays false.
    std::vector<Case> const cases = {
        {"heat turns water to steam", "hot", GC::FLUID_TYPE_WATER, 0.0f, 0, 8, true},
        {"cold condenses steam", "cold", GC::FLUID_TYPE_STEAM, 0.0f, 8, 0, true},
        {"heat passes steam by", "hot", GC::FLUID_TYPE_STEAM, 0.0f, 0, 8, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(open(filled(40, 40, '.')));
        Vector2 const muzzle = cell(20, 36);
        fluidRow(c.fluid, muzzle + Vector2(-2.0f, 6.0f), 8, c.fluidTemperature);
        TemperatureRay* ray = addTemperatureRay(*world, muzzle, 90.0f, c.temperature);
        // A single update is enough to trace the beam and apply its effect. The ray fires off only
        // in the following update, so hasHit is read here while the ray is still on.
        world->update(STEP);
        EXPECT_EQ(c.hits, ray->hasHit());
        EXPECT_EQ(c.water, live(GC::FLUID_TYPE_WATER));
        EXPECT_EQ(c.steam, live(GC::FLUID_TYPE_STEAM));
    }
}

TEST_F(WorldTemperatureRayTest, Effect_OozeOfTheBeamsKindCutsItOozeOfTheOtherExplodes)
{
    struct Case {
        char const* what;
        char const* temperature;
        float oozeTemperature;
        int oozeLeft;
        bool hits;
    };
    // The sign of the ooze's temperature is its kind, positive for hot and negative for cold. Ooze
    // of the beam's own kind keeps its eight particles and gives no hit, while the opposite kind
    // loses them all.
    std::vector<Case> const cases = {
        {"hot beam on hot ooze", "hot", 1.0f, 8, false},
        {"cold beam on cold ooze", "cold", -1.0f, 8, false},
        {"hot beam on cold ooze", "hot", -1.0f, 0, true},
        {"cold beam on hot ooze", "cold", 1.0f, 0, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(open(filled(40, 40, '.')));
        Vector2 const muzzle = cell(20, 36);
        fluidRow(GC::FLUID_TYPE_BLACK_OOZE, muzzle + Vector2(-2.0f, 6.0f), 8, c.oozeTemperature);
        TemperatureRay* ray = addTemperatureRay(*world, muzzle, 90.0f, c.temperature);
        world->update(STEP);
        EXPECT_EQ(c.hits, ray->hasHit());
        EXPECT_EQ(c.oozeLeft, live(GC::FLUID_TYPE_BLACK_OOZE));
        if (!c.hits) {
            // The beam ends at the ooze it could not change.
            ASSERT_EQ(2u, ray->getRayPoints().size());
            EXPECT_NEAR(muzzle.y + 6.0f, ray->getRayPoints()[1].y, 0.05f);
        }
    }
}

TEST_F(WorldTemperatureRayTest, Effect_TheNearestParticleOnAnySegmentIsTheOneTaken)
{
    ASSERT_NO_FATAL_FAILURE(open(filled(40, 40, '.')));
    Vector2 const muzzle = cell(10, 36);
    // The beam goes up 10 units, then right; a far pool lies on the first
    // leg, a near one (from the bounce) on the second.
    mirror(muzzle + Vector2(0.0f, 10.0f), -135.0f);
    // This row crosses the first leg 2 units above the muzzle, which is about 6.85 units from the
    // bounce.
    fluidRow(GC::FLUID_TYPE_WATER, muzzle + Vector2(-1.0f, 2.0f), 4);
    // The second leg runs about 8.85 units above the muzzle and this row lies at 9.2, about 0.35
    // off its centre line but inside the beam's width. Its first particle is about 4 units from
    // the bounce, nearer than the water's 6.85. Measured along the path from the muzzle, the water
    // would have come first.
    fluidRow(GC::FLUID_TYPE_STEAM, muzzle + Vector2(4.0f, 10.0f - 0.8f), 4);
    TemperatureRay* ray = addTemperatureRay(*world, muzzle, 90.0f, "cold");
    world->update(STEP);
    // Stops here if nothing was hit. The eight water particles expected next are the four that
    // were placed and the four condensed from steam.
    ASSERT_TRUE(ray->hasHit());
    // Ranges run from the start of the last leg: the steam is nearer and condenses.
    EXPECT_EQ(8, live(GC::FLUID_TYPE_WATER));
    EXPECT_EQ(0, live(GC::FLUID_TYPE_STEAM));
}

TEST_F(WorldTemperatureRayTest, Effect_HeatMeltsIceColdLeavesIt)
{
    for (char const* temperature : {"hot", "cold"}) {
        SCOPED_TRACE(temperature);
        // Both passes build the same rows, so they can share the default level name even though a
        // read image is kept.
        std::vector<std::string> rows = filled(40, 40, '.');
        for (int y = 20; y < 24; ++y)
            rows[size_t(y)] = std::string(40, 'i');
        ASSERT_NO_FATAL_FAILURE(open(rows));
        TemperatureRay* ray = addTemperatureRay(*world, cell(20, 36), 90.0f, temperature);
        world->update(STEP);
        bool const hot = std::string(temperature) == "hot";
        EXPECT_EQ(hot, ray->hasHit());
        // Row 23 is the sheet's lowest row and column 20 is the beam's own, so this is the first
        // ice the beam meets. The second cell checked is 17 columns away, well outside the beam.
        EXPECT_EQ(hot ? GC::MATERIAL_EMPTY : GC::MATERIAL_ICE, material(*world, 20, 23));
        EXPECT_EQ(hot ? GC::MATERIAL_EMPTY : GC::MATERIAL_ICE, material(*world, 3, 20)) << "the whole sheet melts";
    }
}

TEST_F(WorldTemperatureRayTest, Effect_AStarSeedDiesUnlessAPoolShieldsIt)
{
    struct Case {
        char const* what;
        char const* temperature;
        int fluid; // -1 none
        float fluidTemperature;
        bool seedDies;
    };
    // Water takes the beam's effect and so saves the seed. Hot ooze is not changed by a hot beam
    // and does not save it: the seed dies although the drawn path ends at the ooze, 7 units short
    // of the seed's centre.
    std::vector<Case> const cases = {
        {"open beam", "hot", -1, 0.0f, true},
        {"water before it", "hot", GC::FLUID_TYPE_WATER, 0.0f, false},
        {"hot ooze before a hot beam", "hot", GC::FLUID_TYPE_BLACK_OOZE, 1.0f, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(open(filled(40, 40, '.')));
        Vector2 const muzzle = cell(20, 36);
        Varno::StarSeed* seed = star(muzzle + Vector2(0.0f, 12.0f));
        if (c.fluid >= 0)
            fluidRow(c.fluid, muzzle + Vector2(-2.0f, 5.0f), 8, c.fluidTemperature);
        TemperatureRay* ray = addTemperatureRay(*world, muzzle, 90.0f, c.temperature);
        world->update(STEP);
        // The world is asked first, so the seed's state is read only while the world still lists
        // it. Either way of being gone counts as dead.
        EXPECT_EQ(c.seedDies, !inWorld(seed) || seed->getState() == Varno::StarSeed::SS_DEAD);
        if (c.fluid == GC::FLUID_TYPE_BLACK_OOZE) {
            EXPECT_NEAR(muzzle.y + 5.0f, ray->getRayPoints().back().y, 0.05f) << "the beam is cut at the ooze";
        }
    }
}

TEST_F(WorldTemperatureRayTest, Effect_ABalloonOnThePathPops)
{
    ASSERT_NO_FATAL_FAILURE(open(filled(40, 40, '.')));
    Vector2 const muzzle = cell(20, 36);
    auto* balloon = new TestBalloon(muzzle + Vector2(0.0f, 8.0f));
    world->addObject(balloon);
    TemperatureRay* ray = addTemperatureRay(*world, muzzle, 90.0f, "cold");
    world->update(STEP);
    // After update alone the balloon may still be listed with its remove flag set, so both
    // outcomes are accepted. The flag is read only if the world still holds the balloon.
    EXPECT_TRUE(!inWorld(balloon) || balloon->getRemove()) << ray->getRayPoints().size() << " " << ray->getRayPoints().back().y << " " << muzzle.y;
    // The full frame has to take the flagged balloon out of the world's list.
    step();
    EXPECT_FALSE(inWorld(balloon));
}

TEST_F(WorldTemperatureRayTest, Crossing_AHotAndAColdBeamExplodeOnceWhereTheyMeetAndBothFireOff)
{
    // Dirt all round two open corridors that cross at (20, 20).
    std::vector<std::string> rows = filled(41, 41, 'd');
    // The loop runs from 1 to 39, so the outermost cells stay dirt and both corridors are closed
    // at their ends.
    for (int i = 1; i < 40; ++i) {
        rows[20][size_t(i)] = '.';
        rows[size_t(i)][20] = '.';
    }
    ASSERT_NO_FATAL_FAILURE(open(rows));
    int explosions = 0;
    struct Counter {
        int* count;
        void onExplosion(void*) { ++*count; }
    } counter{&explosions};
    world->setExplosionCallback(Tavrin::SharedPtr<Tavrin::Callback>(
        new Tavrin::MemberCallback<Counter>(&counter, &Counter::onExplosion)));
    // Both muzzles are 18 cells, or 14.4 units, from the crossing cell, one shooting right along
    // row 20 and the other up along column 20.
    TemperatureRay* hot = addTemperatureRay(*world, cell(2, 20), 0.0f, "hot");
    TemperatureRay* cold = addTemperatureRay(*world, cell(20, 38), 90.0f, "cold");
    step();
    EXPECT_EQ(1, explosions);
    Vector2 const crossing = cell(20, 20);
    for (TemperatureRay* ray : {hot, cold}) {
        // The explosion cuts both paths at the crossing, so each beam is left with its muzzle and
        // the meeting point and does not reach the dirt at the corridor's far end.
        ASSERT_EQ(2u, ray->getRayPoints().size());
        EXPECT_NEAR(crossing.x, ray->getRayPoints()[1].x, 1e-3f);
        EXPECT_NEAR(crossing.y, ray->getRayPoints()[1].y, 1e-3f);
        EXPECT_TRUE(ray->hasHit());
    }
    // Radius 15 units: dirt 13.6 units off is gone, 15.8 units off is left.
    EXPECT_EQ(GC::MATERIAL_EMPTY, material(*world, 20 + 12, 20 + 12));
    EXPECT_EQ(GC::MATERIAL_DIRT, material(*world, 20 + 14, 20 + 14));
    // The hit was recorded in the first frame; this second one makes both rays fire off, each with
    // a single sound of its own temperature.
    step();
    EXPECT_FALSE(hot->isOn());
    EXPECT_FALSE(cold->isOn());
    EXPECT_EQ(1, plays(TemperatureRay::SOUND_GROUP_FIRED + TemperatureRay::TT_HOT));
    EXPECT_EQ(1, plays(TemperatureRay::SOUND_GROUP_FIRED + TemperatureRay::TT_COLD));
    EXPECT_EQ(1, explosions) << "idle rays do not cross";
}

TEST_F(WorldTemperatureRayTest, Crossing_ColdOrIdleRaysStartNoExplosion)
{
    struct Case {
        char const* what;
        char const* first;
        char const* second;
        bool secondIdle;
    };
    // An explosion needs one hot and one cold beam that are both on. Each case leaves out one part
    // of that while the two paths still cross at cell (20, 20).
    for (Case const& c : {Case{"two cold beams", "cold", "cold", false}, Case{"two hot beams", "hot", "hot", false},
                          Case{"a hot beam over an idle cold ray's path", "hot", "cold", true}}) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(open(filled(40, 40, '.')));
        int explosions = 0;
        struct Counter {
            int* count;
            void onExplosion(void*) { ++*count; }
        } counter{&explosions};
        world->setExplosionCallback(Tavrin::SharedPtr<Tavrin::Callback>(
            new Tavrin::MemberCallback<Counter>(&counter, &Counter::onExplosion)));
        TemperatureRay* first = addTemperatureRay(*world, cell(2, 20), 0.0f, c.first);
        Tavrin::PropertyList keys;
        if (c.secondIdle)
            keys.setValueForKey("StartActive", Tavrin::Property(0));
        addTemperatureRay(*world, cell(20, 38), 90.0f, c.second, keys);
        step();
        // The second frame matters because a ray that had hit something would go off only now, and
        // the isOn check below would then fail.
        step();
        EXPECT_EQ(0, explosions);
        EXPECT_TRUE(first->isOn());
    }
}

TEST_F(WorldTemperatureRayTest, Firing_AfterAnEffectTheRayFiresOffOnceAndFlashes)
{
    ASSERT_NO_FATAL_FAILURE(open(filled(40, 40, '.')));
    Vector2 const muzzle = cell(20, 36);
    fluidRow(GC::FLUID_TYPE_WATER, muzzle + Vector2(-2.0f, 6.0f), 8);
    TemperatureRay* ray = addTemperatureRay(*world, muzzle, 90.0f, "hot");
    // The ray is counted as soon as it is added, before any update has run.
    EXPECT_EQ(1, world->getStats().laserCount(World::RAY_HOT));
    world->update(STEP);
    EXPECT_TRUE(ray->hasHit());
    EXPECT_TRUE(ray->isOn()) << "it fires off at the start of the next update";
    world->update(STEP);
    EXPECT_FALSE(ray->isOn());
    EXPECT_EQ(0, world->getStats().laserCount(World::RAY_HOT));
    EXPECT_EQ(1, plays(TemperatureRay::SOUND_GROUP_FIRED + TemperatureRay::TT_HOT));
    // The flash time is set and reduced by one step within the same update, so one STEP is already
    // gone when it is read.
    EXPECT_NEAR(TemperatureRay::FIRE_FLASH_DURATION - STEP, ray->getFireCooldown(), 1e-5f);
    for (int i = 0; i < 60; ++i)
        world->update(STEP);
    // A further second of updates brings no second shot. The activation sound also stays silent,
    // because a ray that is on from the start was never switched on.
    EXPECT_EQ(1, plays(TemperatureRay::SOUND_GROUP_FIRED + TemperatureRay::TT_HOT));
    EXPECT_EQ(0, plays(TemperatureRay::SOUND_GROUP_ACTIVATE + TemperatureRay::TT_HOT));
    EXPECT_LE(ray->getFireCooldown(), 0.0f);
}

TEST_F(WorldTemperatureRayTest, Counts_ATimerDrivenRayKeepsTheWorldsActiveRayCountTrue)
{
    ASSERT_NO_FATAL_FAILURE(open(filled(40, 40, '.')));
    Tavrin::PropertyList keys;
    // On for a half second, off for a half second, again and again.
    keys.setValueForKey("Timer0", Tavrin::Property(Vector2(1.0f, 0.5f)));
    // In these entries x is the state, 1 for on and 0 for off, and y is how many seconds it lasts.
    keys.setValueForKey("Timer1", Tavrin::Property(Vector2(0.0f, 0.5f)));
    TemperatureRay* ray = addTemperatureRay(*world, cell(20, 36), 90.0f, "cold", keys);
    std::vector<int> counts;
    std::vector<bool> states;
    for (int i = 0; i < 130; ++i) {
        world->update(STEP);
        // Samples fall at i = 10, 30, 50, 70, 90 and 110, which makes six. They are a third of a
        // second apart, shorter than either half-second phase, so both the on and the off state
        // have to turn up.
        if (i % 20 == 10) {
            counts.push_back(world->getStats().laserCount(World::RAY_COLD));
            states.push_back(ray->isOn());
        }
    }
    // The count and the ray's own state were read after the same update, so they can be compared
    // pair by pair without relying on the exact moment the timer switches.
    ASSERT_EQ(6u, counts.size());
    for (size_t i = 0; i < counts.size(); ++i)
        EXPECT_EQ(states[i] ? 1 : 0, counts[i]) << "sample " << i;
    EXPECT_NE(std::count(states.begin(), states.end(), true), 0);
    EXPECT_NE(std::count(states.begin(), states.end(), false), 0);
    EXPECT_EQ(0, plays(TemperatureRay::SOUND_GROUP_ACTIVATE + TemperatureRay::TT_COLD)) << "the steps make no sound";
    ASSERT_NE(nullptr, world->getStats().laserSound(World::RAY_COLD));
}

TEST_F(WorldTemperatureRayTest, Counts_TwoRaysOneIdleFromTheStart)
{
    ASSERT_NO_FATAL_FAILURE(open(filled(40, 40, '.')));
    addTemperatureRay(*world, cell(10, 36), 90.0f, "cold");
    Tavrin::PropertyList idle;
    idle.setValueForKey("StartActive", Tavrin::Property(0));
    addTemperatureRay(*world, cell(30, 36), 90.0f, "cold", idle);
    // The idle one's start does not lower the count the active one raised.
    EXPECT_EQ(1, world->getStats().laserCount(World::RAY_COLD));
    Tavrin::PropertyList touch;
    touch.setValueForKey("RayBeamType", Tavrin::Property("touch"));
    TemperatureRay* button = addTemperatureRay(*world, cell(20, 36), 90.0f, "cold", touch);
    // A ray of the touch type starts switched off, so adding it leaves the count at the one active
    // ray.
    EXPECT_EQ(1, world->getStats().laserCount(World::RAY_COLD));
    // The first press switches the ray on, which raises the count to 2 and plays the activation
    // sound once.
    button->handleTouchDown(button->getWorldPosition());
    EXPECT_EQ(2, world->getStats().laserCount(World::RAY_COLD));
    EXPECT_EQ(1, plays(TemperatureRay::SOUND_GROUP_ACTIVATE + TemperatureRay::TT_COLD));
    // Lifting and pressing again switches the ray off: the count returns to 1 and the activation
    // sound is not played a second time.
    button->handleTouchUp(button->getWorldPosition());
    button->handleTouchDown(button->getWorldPosition());
    EXPECT_EQ(1, world->getStats().laserCount(World::RAY_COLD));
    EXPECT_EQ(1, plays(TemperatureRay::SOUND_GROUP_ACTIVATE + TemperatureRay::TT_COLD));
    EXPECT_EQ(0, plays(TemperatureRay::SOUND_GROUP_FIRED + TemperatureRay::TT_COLD)) << "a touch off is no firing";
}
