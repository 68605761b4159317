// Level object files with hostile numbers, read through the World's own load
// chain and factory: every count is held to what the game can draw, with one
// warning naming the file, the object and the value, and no load may take
// more memory than the ceiling this test sets (its operator new is counted
// by support/AllocationCount.h, which another source of this executable includes).
#include "game/objects/Pipe.h"
#include "game/objects/Portal.h"
#include "game/objects/PropertyLimits.h"
#include "game/objects/Spout.h"
#include "game/objects/StarSeed.h"
#include "game/objects/WaterBalloon.h"
#include "game/world/World.h"
#include "engine/core/FH_StandardFileSystem.h"
#include "engine/core/FileManager.h"
#include "support/FileSearchScope.h"
#include "support/LogCapture.h"
#include "support/MemoryCeiling.h"
#include "WorldTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

using namespace WorldTests;
using TestSupport::MemoryCeiling;

// ---------------------------------------------------------------- cases

namespace {

// A level load of shipped size holds a few megabytes; a count let through
// asks for gigabytes.
long long const ALLOWANCE = 256ll << 20;

// The value a case reads back from the object; NONE checks only the load and the warning.
int const NONE = -1000;

// One row of the table: a level with a single object of this type, whose property key is set to
// value exactly as the text stands. The strings are pasted into the XML unescaped, so a single
// quote or an angle bracket in value would break the level file instead of testing the number.
struct HostileCase {
    char const* label;
    char const* type;
    char const* key;
    char const* value;
    char const* extra; // further properties, as XML
    // Compared for equality with what the log holds, so a false row also proves that a legal
    // number such as three doors or a zero rate stays silent.
    bool warns;
    int expected;
    // May be null where the object offers nothing to read back. It is also not called when
    // expected is NONE, as in RateNaN, where only the load and the warning count.
    std::function<int(Varno::InteractiveObject*)> read;
};

// The readers below use the cast's result unchecked, so a row's type must build the class its
// reader casts to: "portal" goes with doors, "pipe" with segments.
int doors(Varno::InteractiveObject* o) { return int(dynamic_cast<Varno::Portal*>(o)->getDoors().size()); }
int segments(Varno::InteractiveObject* o) { return dynamic_cast<Varno::Pipe*>(o)->getSegmentsPerCurve(); }
int spoutRate(Varno::InteractiveObject* o) { return dynamic_cast<Varno::Spout*>(o)->getParticlesPerSecond(); }
// Folds two facts into one int so the table can tell them apart: -1 for an endless spout,
// otherwise the queue's length. An empty queue gives 0, which is how SupplyZero and SupplyEndless
// differ.
int queued(Varno::InteractiveObject* o)
{
    auto* spout = dynamic_cast<Varno::Spout*>(o);
    return spout->isEndless() ? -1 : int(spout->getQueueLength());
}
int balloonMax(Varno::InteractiveObject* o) { return dynamic_cast<Varno::WaterBalloon*>(o)->getMaxParticles(); }
int hatch(Varno::InteractiveObject* o) { return dynamic_cast<Varno::StarSeed*>(o)->getParticlesToHatch(); }

// The expected ceilings come from the same constants the game declares, so changing a limit there
// moves the expectations with it.
int const MANY = Varno::PropertyLimits::MAX_PARTICLE_COUNT;
int const RATE = Varno::PropertyLimits::MAX_PARTICLES_PER_SECOND;
int const PIECES = Varno::PropertyLimits::MAX_SEGMENTS;
int const DOORS = Varno::PropertyLimits::MAX_PORTAL_DOORS;
char const* const WATER = "<Property name='FluidType' value='water'/>";

// The table is a local static, built on the first call, so it does not depend on the order in
// which other sources' globals are initialised.
std::vector<HostileCase> const& cases()
{
    // Three kinds of bad number end differently. Too large is held to the upper limit: 2147483647
    // doors become DOORS, and so does 1e39, which is beyond the largest float (about 3.4e38). Too
    // small goes to the lowest usable value: 0 curve segments become 2. NaN has no nearest limit,
    // so the rows expect a separate value: 10 segments, or one door.
    static std::vector<HostileCase> const table = {
        // A portal takes NumberDoors only above 0; its default is one door.
        {"DoorsZero", "portal", "NumberDoors", "0", "", true, 1, doors},
        {"DoorsMinusOne", "portal", "NumberDoors", "-1", "", true, 1, doors},
        {"DoorsHuge", "portal", "NumberDoors", "2147483647", "", true, DOORS, doors},
        {"DoorsNaN", "portal", "NumberDoors", "NaN", "", true, 1, doors},
        {"DoorsOverflow", "portal", "NumberDoors", "1e39", "", true, DOORS, doors},
        {"DoorsFew", "portal", "NumberDoors", "3", "", false, 3, doors},
        {"CurveZero", "pipe", "Smooth_SegmentsPerCurve", "0", "", true, 2, segments},
        {"CurveMinusOne", "pipe", "Smooth_SegmentsPerCurve", "-1", "", true, 2, segments},
        {"CurveHuge", "pipe", "Smooth_SegmentsPerCurve", "2147483647", "", true, PIECES, segments},
        {"CurveNaN", "pipe", "Smooth_SegmentsPerCurve", "NaN", "", true, 10, segments},
        {"CurveOverflow", "pipe", "Smooth_SegmentsPerCurve", "1e39", "", true, PIECES, segments},
        {"RateZero", "spout", "ParticlesPerSecond", "0", "", false, 0, spoutRate},
        {"RateMinusOne", "spout", "ParticlesPerSecond", "-1", "", true, 0, spoutRate},
        {"RateHuge", "spout", "ParticlesPerSecond", "2147483647", "", true, RATE, spoutRate},
        {"RateNaN", "spout", "ParticlesPerSecond", "NaN", "", true, NONE, spoutRate},
        {"RateOverflow", "spout", "ParticlesPerSecond", "1e39", "", true, RATE, spoutRate},
        // -1 is a spout that never runs dry, 0 one that holds nothing.
        {"SupplyZero", "spout", "NumberParticles", "0", WATER, false, 0, queued},
        {"SupplyEndless", "spout", "NumberParticles", "-1", WATER, false, -1, queued},
        {"SupplyHuge", "spout", "NumberParticles", "2147483647", WATER, true, NONE, nullptr},
        {"SupplyNaN", "spout", "NumberParticles", "NaN", WATER, true, -1, queued},
        {"SupplyOverflow", "spout", "NumberParticles", "1e39", WATER, true, NONE, nullptr},
        {"GeneratorRateHuge", "generator", "ParticlesPerSecond", "2147483647", "", true, NONE, nullptr},
        {"GeneratorRateNaN", "generator", "ParticlesPerSecond", "NaN", "", true, NONE, nullptr},
        {"IcyHotRateHuge", "icyhot", "ParticlesPerSecond", "2147483647", "", true, NONE, nullptr},
        {"BalloonMaxZero", "waterballoon", "MaxParticles", "0", "", false, 0, balloonMax},
        {"BalloonMaxMinusOne", "waterballoon", "MaxParticles", "-1", "", true, 0, balloonMax},
        {"BalloonMaxHuge", "waterballoon", "MaxParticles", "2147483647",
         "<Property name='InitialParticles' value='water 2147483647'/>", true, MANY, balloonMax},
        {"BalloonMaxNaN", "waterballoon", "MaxParticles", "NaN", "", true, NONE, nullptr},
        {"BalloonMaxOverflow", "waterballoon", "MaxParticles", "1e39", "", true, MANY, balloonMax},
        {"StrandZero", "waterballoon", "StringSegments", "0", "<Property name='HasString' value='1'/>", true, NONE,
         nullptr},
        {"StrandHuge", "waterballoon", "StringSegments", "2147483647", "<Property name='HasString' value='1'/>", true,
         NONE, nullptr},
        {"StrandNaN", "waterballoon", "StringSegments", "NaN", "<Property name='HasString' value='1'/>", true, NONE,
         nullptr},
        {"StrandOverflow", "waterballoon", "StringSegments", "1e39", "<Property name='HasString' value='1'/>", true,
         NONE, nullptr},
        {"HatchHuge", "star", "NumParticlesToHatch", "2147483647", "", true, MANY, hatch},
        {"HatchMinusOne", "star", "NumParticlesToHatch", "-1", "", true, 0, hatch},
        {"HatchNaN", "star", "NumParticlesToHatch", "NaN", "", true, GC::NUMBER_WATER_PARTICLES_FOR_SEED_HATCH, hatch},
        {"AlgaeHuge", "algaehider", "AlgaeCount", "2147483647", "", true, NONE, nullptr},
        {"AlgaeOverflow", "algaehider", "AlgaeCount", "1e39", "", true, NONE, nullptr},
        {"MirrorPointsHuge", "mirror", "MirrorPointCount", "2147483647", "", true, NONE, nullptr},
        // Numbers that are no count: out of range, not finite.
        {"AngleNaN", "portal", "Angle", "NaN", "", true, NONE, nullptr},
        {"AngleOverflow", "portal", "Angle", "1e39", "", true, NONE, nullptr},
        {"PathPointInfinite", "pipe", "PathPoints", "0 0,1e39 0,5 5", "", true, NONE, nullptr},
        {"SpawnOffsetNaN", "generator", "SpawnOffset", "NaN 0", "", true, NONE, nullptr},
        {"BlastRadiusHuge", "bomb", "BlastRadius", "2147483647", "", true, NONE, nullptr},
    };
    return table;
}

// The label becomes the end of the test's name, so GoogleTest needs it to be unique and made of
// letters, digits and underscores only.
std::string caseName(testing::TestParamInfo<HostileCase> const& info) { return info.param.label; }

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// HostileCase. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(HostileCase const& c, std::ostream* out) { *out << c.label << ": " << c.key << " '" << c.value << "'"; }

} // namespace

// Shared by the table test and the single tests below. It keeps no state of its own; the
// completion counter done belongs to WorldFixture and is not reset here, so a test that loads more
// than once must clear it itself.
class HostileLevelFixture : public WorldFixture {
protected:
    // The level of one object named "hostile" with its type and the case's properties.
    std::unique_ptr<Varno::World> loadHostile(std::string const& location, std::string const& properties)
    {
        // The grid is 24 by 16 cells, and the bounds in the location test are worked out from
        // these two numbers; change them together.
        writeLevel("lv", filled(24, 16, '.'),
                   "<Objects><Object name='hostile'>" + location + "<Properties>" + properties +
                       "</Properties></Object></Objects>");
        // In force from here until the function returns, so it covers the load and the frames but
        // not the writing of the file. 256ll << 20 is 268435456 bytes; 2147483647 elements of even
        // one byte would need eight times that.
        MemoryCeiling ceiling(ALLOWANCE);
        auto world = load("lv");
        // A few frames are run under the ceiling as well, since a count may cost nothing at load
        // and take memory only once the object starts to emit.
        for (int i = 0; i < 4; ++i) {
            world->preUpdate(1.0f / 60.0f);
            world->update(1.0f / 60.0f);
            world->postUpdate(1.0f / 60.0f);
        }
        return world;
    }

    // Returns null when the object was dropped during the load, so callers assert on it before
    // use. The pointer is borrowed from the world and must not outlive it.
    Varno::InteractiveObject* hostile(Varno::World& world)
    {
        for (Varno::InteractiveObject* object : world.getObjects()) {
            if (std::string(object->getName()) == "hostile")
                return object;
        }
        return nullptr;
    }
};

// The parameter is mixed in here and not in the base, so that the tests without a table can share
// the same loader through TEST_F.
class WorldHostileLevelTest : public HostileLevelFixture, public testing::WithParamInterface<HostileCase> {};

TEST_P(WorldHostileLevelTest, TheCountIsHeldAndNamedAndTheLevelLoads)
{
    HostileCase const& c = GetParam();
    // Has to exist before the load, because the warnings are written while the level is being
    // read.
    TestSupport::LogCapture log;
    auto world = loadHostile("<AbsoluteLocation value='0 0'/>",
                             std::string("<Property name='Type' value='") + c.type + "'/><Property name='" + c.key +
                                 "' value='" + c.value + "'/>" + c.extra);
    // The completion callback must have come exactly once: a load that gives up silently leaves 0,
    // one that reports twice leaves 2. The checks after it make sense only on a finished level,
    // hence ASSERT.
    ASSERT_EQ(1, done.count);
    Varno::InteractiveObject* object = hostile(*world);
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(object->isComplete());
    // The warning quotes the value as written in the file, not the number it was held to. For
    // DoorsHuge the text is "'/lv.xml', object 'hostile': NumberDoors '2147483647'".
    std::string const warning = "'/lv.xml', object 'hostile': " + std::string(c.key) + " '" + c.value + "'";
    EXPECT_EQ(c.warns, log.contains(warning)) << log.text();
    // NONE is -1000 and not -1, because -1 is a real result here: the endless spout.
    if (c.read && c.expected != NONE) {
        EXPECT_EQ(c.expected, c.read(object));
    }
    // Checked for every row, but it carries the most weight for AngleNaN and AngleOverflow, which
    // have no reader: a NaN or infinite angle that got through would show here.
    EXPECT_TRUE(std::isfinite(object->getWorldPosition().x) && std::isfinite(object->getWorldAngle()));
}

INSTANTIATE_TEST_SUITE_P(Counts, WorldHostileLevelTest, testing::ValuesIn(cases()), caseName);

class WorldHostilePlaceTest : public HostileLevelFixture {};

TEST_F(WorldHostilePlaceTest, LocationsOutOfRangeAreHeldBesideTheLevelWithOneWarning)
{
    struct Place {
        char const* location;
        bool warns;
    };
    Place const places[] = {
        {"<AbsoluteLocation value='NaN NaN'/>", true},
        {"<AbsoluteLocation value='1e39 -1e39'/>", true},
        {"<AbsoluteLocation value='inf 0'/>", true},
        {"<GridLocation value='2147483647,-2147483647'/>", true},
        {"<AbsoluteLocation value='3 -2'/>", false},
    };
    for (Place const& place : places) {
        SCOPED_TRACE(place.location);
        TestSupport::LogCapture log;
        // The fixture's counter is shared by all passes of the loop; without the reset the second
        // place would report 2.
        done.count = 0;
        auto world = loadHostile(place.location, "<Property name='Type' value='portal'/>");
        ASSERT_EQ(1, done.count);
        Varno::InteractiveObject* object = hostile(*world);
        ASSERT_NE(object, nullptr);
        Vector2 const at = object->getWorldPosition();
        EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(at.y));
        // Within a level's size of its edges: 24 x 16 cells of 0.8.
        EXPECT_LE(std::fabs(at.x), 1.5f * 24 * 0.8f + 0.01f);
        // The level is 16 x 0.8 = 12.8 high with the origin in its middle, so an edge lies at 6.4
        // and one more height beyond it at 19.2, which is 1.5 x 12.8. The same sum gives 28.8
        // across. The 0.01 leaves room for float rounding.
        EXPECT_LE(std::fabs(at.y), 1.5f * 16 * 0.8f + 0.01f);
        // Matches only up to the word "location", so one string serves both the absolute and the
        // grid form. The ordinary place '3 -2' must leave no such line.
        EXPECT_EQ(place.warns, log.contains("'/lv.xml', object 'hostile': location")) << log.text();
    }
}

TEST_F(WorldHostilePlaceTest, ADefinitionFileCountIsHeldAndNamesTheDefinitionFile)
{
    TestSupport::LogCapture log;
    // The bad numbers sit in the object's definition, not in the level: a shape point with 1e39
    // and a default of 100000 doors. The level only refers to the file, so a warning that named
    // '/lv.xml' would send the reader to the wrong place.
    content.write("Varno/Objects/many.hs",
                  "<InteractiveObject><Shapes><Shape><Point pos='-1 -1'/><Point pos='-1 1e39'/><Point pos='1 1'/>"
                  "</Shape></Shapes><DefaultProperties><Property name='NumberDoors' value='100000'/>"
                  "</DefaultProperties></InteractiveObject>");
    // The location is left empty and NumberDoors is not repeated, so the door count can come only
    // from the definition's defaults.
    auto world = loadHostile("", "<Property name='Type' value='portal'/>"
                                 "<Property name='Filename' value='/Varno/Objects/many.hs'/>");
    ASSERT_EQ(1, done.count);
    EXPECT_EQ(Varno::PropertyLimits::MAX_PORTAL_DOORS, doors(hostile(*world)));
    EXPECT_TRUE(log.contains("'/Varno/Objects/many.hs', object 'hostile': NumberDoors '100000'")) << log.text();
    EXPECT_TRUE(log.contains("'/Varno/Objects/many.hs', object 'hostile': pos '-1 1e39'")) << log.text();
}

// Every shipped level's object file and every input the level-object fuzz
// target found, loaded on the assembled content as that target loads them.
TEST_F(WorldHostilePlaceTest, FuzzSeedsAndFindingsLoadOnTheShippedContent)
{
    namespace fs = std::filesystem;
    std::vector<fs::path> inputs;
    for (auto const& entry : fs::recursive_directory_iterator(fs::path(VARNO_CONTENT_BUILD_DIR) / "Varno" / "Levels")) {
        if (entry.path().extension() == ".xml")
            inputs.push_back(entry.path());
    }
    // Taken before the second folder is added, so the two kinds of input can be counted apart.
    size_t const shipped = inputs.size();
    for (auto const& entry : fs::directory_iterator(VARNO_FUZZ_REGRESSIONS_DIR))
        inputs.push_back(entry.path());
    // Guards against a test that passes by testing nothing: a wrong or half-built content folder
    // would give few levels, and an empty regressions folder would leave the total equal to
    // shipped.
    ASSERT_GE(shipped, 20u);
    ASSERT_GT(inputs.size(), shipped);

    // The assembled content, with the input read from this test's folder beside it.
    TestSupport::FileSearchScope scope(VARNO_CONTENT_BUILD_DIR, {""});
    Tavrin::FileManager::getInstancePtr()->getDefaultHandler()->addSearchPrefix(2u, content.path());
    for (fs::path const& input : inputs) {
        SCOPED_TRACE(input.string());
        // Binary, so that the bytes reach the loader unchanged; a fuzz finding may depend on a
        // stray control character or line ending.
        std::ifstream in(input, std::ios::binary);
        // Each input overwrites the same file, so the path given to loadLevel stays fixed;
        // SCOPED_TRACE above is what tells which input failed.
        content.write("fuzz_input.xml", std::string(std::istreambuf_iterator<char>(in), {}));
        done.count = 0;
        // Declared before the world and so destroyed after it: construction, load, frames and
        // teardown all run under the ceiling.
        MemoryCeiling ceiling(ALLOWANCE);
        Varno::World world(0.8f, 90);
        // The terrain picture is the same for each input, even for object files that belong to
        // another level; only the object file varies.
        world.loadLevel("/Varno/Levels/LP_ONE/first_drops.png", "/fuzz_input.xml", done.callback());
        for (int i = 0; i < 8; ++i) {
            world.preUpdate(1.0f / 60.0f);
            world.update(1.0f / 60.0f);
            world.postUpdate(1.0f / 60.0f);
        }
        // EXPECT and not ASSERT, so one bad input does not keep the remaining ones from being
        // tried. What the objects became is not checked, since an arbitrary input has no known
        // right answer.
        EXPECT_EQ(1, done.count);
    }
}
