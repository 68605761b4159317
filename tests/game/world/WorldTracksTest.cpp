// The tracks the World lays for objects that move along a motor path: a pipe
// per such object, from the shipped track definitions, shaped by the path.
#include "game/objects/Pipe.h"
#include "game/world/World.h"
#include "support/LogCapture.h"
#include "WorldTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace WorldTests;

namespace {

// Holds what each level here needs besides its own text: the two shipped track definitions and a
// box. The tests differ in the mover's gravity, path and closing flag, which loadMover writes into
// the level, and then look up the track the World added through trackOf.
class WorldTracksTest : public WorldFixture {
protected:
    void SetUp() override
    {
        // The base set-up has to come first, before anything is written into content.
        WorldFixture::SetUp();
        for (char const* file : {"obj_tracks.hs", "obj_tracks_smooth.hs"}) {
            std::ifstream in(std::filesystem::path(VARNO_CONTENT_BUILD_DIR) / "Varno/Objects" / file);
            std::stringstream text;
            text << in.rdbuf();
            // A file that cannot be opened also leaves the text empty, so this catches a missing
            // definition as well as an empty one and names it before a load can fail less clearly.
            ASSERT_FALSE(text.str().empty()) << file;
            content.write(std::string("Varno/Objects/") + file, text.str());
        }
        // A square of 2 x 2 units centred on the object's origin.
        content.write("Varno/Objects/box.hs",
                      "<InteractiveObject><Shapes><Shape><Point pos='-1 -1'/><Point pos='-1 1'/><Point pos='1 1'/>"
                      "<Point pos='1 -1'/></Shape></Shapes></InteractiveObject>");
    }

    // One box, on a path of three points when path is set, and a box that stays.
    std::unique_ptr<Varno::World> loadMover(std::string const& name, bool path, char const* gravity, char const* closed)
    {
        // gravity and closed go into the level as they stand, so callers pass property text such
        // as "0" or "1", not numbers.
        std::string mover = "<Object name='mover'><AbsoluteLocation value='2 3'/><Properties>"
                            "<Property name='Filename' value='/Varno/Objects/box.hs'/>"
                            "<Property name='GravityScale' value='" + std::string(gravity) + "'/>"
                            "<Property name='PathIsClosed' value='" + closed + "'/>";
        // The points count from the mover: 0 0 is its own place, (2, 3) in the world, and the path
        // then turns a corner at 10 0. Without them the mover is an object with no path at all.
        if (path)
            mover += "<Property name='PathPos0' value='0 0'/><Property name='PathPos1' value='10 0'/>"
                     "<Property name='PathPos2' value='10 10'/>";
        mover += "</Properties></Object>";
        // The still box has no path properties, so each of these levels loads two objects and a
        // third can only be a track.
        writeLevel(name, filled(20, 20, '.'),
                   "<Objects>" + mover +
                       "<Object name='still'><AbsoluteLocation value='0 0'/><Properties>"
                       "<Property name='Filename' value='/Varno/Objects/box.hs'/></Properties></Object></Objects>");
        return load(name);
    }

    // Gives the first object whose name starts with the track prefix. The result is null when
    // there is none, and also when that object is not a Pipe, so a non-null result proves the type
    // as well.
    static Varno::Pipe* trackOf(Varno::World& world)
    {
        for (Varno::InteractiveObject* object : world.getObjects()) {
            // With start position 0, rfind can match only at the very beginning of the name, so a
            // prefix further inside a name does not count.
            if (std::string(object->getName()).rfind(Varno::World::AUTOTRACK_PREFIX, 0) == 0)
                return dynamic_cast<Varno::Pipe*>(object);
        }
        return nullptr;
    }
};

TEST_F(WorldTracksTest, AnObjectOnAMotorPathGetsAPipeTrackAndTheLoadStillEndsOnce)
{
    TestSupport::LogCapture log;
    auto world = loadMover("lv", true, "0", "0");
    // The track is an object the level text does not name, yet its loading must belong to the same
    // load: one end is reported, and nothing is left pending when it is.
    EXPECT_EQ(1, done.count);
    EXPECT_EQ(0, world->getStats().pendingLoads);
    ASSERT_EQ(3u, world->getObjects().size()) << "one track, for the mover only";
    Varno::Pipe* track = trackOf(*world);
    ASSERT_NE(nullptr, track);
    EXPECT_EQ(Varno::InteractiveObject::OT_PIPE, track->getObjectType());
    EXPECT_TRUE(track->isComplete());
    EXPECT_EQ("mover", track->getProperties().getValueForKey("ReferenceObject")->asString());
    EXPECT_EQ(Varno::Pipe::PT_SEGMENTED, track->getPipeType()) << "no gravity: the straight track";
    EXPECT_TRUE(track->getShapes().empty()) << "fluid passes through a track";
    EXPECT_EQ(world.get(), static_cast<Varno::World*>(track->getWorld()));
    EXPECT_EQ(Vector2(2.0f, 3.0f), track->getWorldPosition());
    EXPECT_FLOAT_EQ(0.0f, track->_getTotalLength()) << "its own path stays as it is";
}

// Gravity 1 picks the smooth pipe where gravity 0 picked the segmented one. The closing flag then
// decides whether the three points are enough for an outline.
TEST_F(WorldTracksTest, ASwingingObjectsTrackCurvesAlongItsPathInWorldSpace)
{
    struct Row {
        char const* closed;
        size_t outlinePoints;
    };
    // Three points are no curve; closed, the first comes again at the end: one curve of 10 samples a side.
    std::vector<Row> const rows = {{"0", 0u}, {"1", 20u}};
    for (Row const& row : rows) {
        SCOPED_TRACE(row.closed);
        // The count runs on over both rows, so it starts again at zero before each load.
        done.count = 0;
        auto world = loadMover(std::string("lv") + row.closed, true, "1", row.closed);
        ASSERT_EQ(1, done.count);
        Varno::Pipe* track = trackOf(*world);
        ASSERT_NE(nullptr, track);
        EXPECT_EQ(Varno::Pipe::PT_SMOOTH, track->getPipeType());
        std::vector<Vector2> const& outline = track->getSmoothOutline();
        ASSERT_EQ(row.outlinePoints, outline.size());
        if (outline.empty())
            continue;
        // The path starts at the mover, (2, 3): the outline starts beside it, half the track's width off.
        Vector2 const start = track->transformPoint(outline.front());
        // The track's half width is 0.6 in its own units, so it grows and shrinks with the track's
        // scale in the world.
        float const halfWidth = 0.6f * track->getWorldScale().x;
        EXPECT_NEAR(halfWidth, (start - Vector2(2.0f, 3.0f)).length(), 0.01f);
    }
}

TEST_F(WorldTracksTest, ObjectsWithoutAPathGetNoTrackAndTrackNumbersRunOnAcrossLevels)
{
    auto none = loadMover("plain", false, "0", "0");
    EXPECT_EQ(nullptr, trackOf(*none));
    EXPECT_EQ(2u, none->getObjects().size());

    auto first = loadMover("one", true, "0", "0");
    auto second = loadMover("two", true, "0", "0");
    ASSERT_NE(nullptr, trackOf(*first));
    ASSERT_NE(nullptr, trackOf(*second));
    // The name is the prefix followed by a number. Only the difference between two tracks is
    // checked, because the count is not started again for a new World and its value depends on the
    // levels loaded before.
    int const a = std::stoi(std::string(trackOf(*first)->getName()).substr(Varno::World::AUTOTRACK_PREFIX.size()));
    int const b = std::stoi(std::string(trackOf(*second)->getName()).substr(Varno::World::AUTOTRACK_PREFIX.size()));
    EXPECT_EQ(a + 1, b);
}

TEST_F(WorldTracksTest, ALevelPipeIsAPipeThatAnExplosionAtItsEndBursts)
{
    content.write("Varno/Objects/pipe_segmented.hs",
                  "<InteractiveObject><Shapes><Shape><Point pos='0 0'/><Point pos='0 1'/><Point pos='1 0'/></Shape></Shapes>"
                  "</InteractiveObject>");
    writeLevel("piped", filled(40, 20, '.'),
               "<Objects><Object name='tube'><AbsoluteLocation value='0 0'/><Properties>"
               "<Property name='Type' value='Pipe'/>"
               "<Property name='Filename' value='/Varno/Objects/pipe_segmented.hs'/>"
               "<Property name='PathPoints' value='0 0,10 0'/></Properties></Object></Objects>");
    auto world = load("piped");
    // The pipe has a path of its own through PathPoints, but that asks for no track: the level
    // still holds one object.
    ASSERT_EQ(1u, world->getObjects().size());
    auto* pipe = dynamic_cast<Varno::Pipe*>(world->getObjects()[0]);
    ASSERT_NE(nullptr, pipe);
    // Position 1 is the far end of the path, 10 0 in the pipe's own units, and 10 x 0.8 gives the
    // 8 expected below.
    Vector2 const end = pipe->transformPoint(pipe->_interpPosition(1.0f));
    EXPECT_NEAR(8.0f, end.x, 1e-4f) << "built at the cell size 0.8";
    services(*world).goExplosion(end, 1.0f, 1000.0f, true, false);
    EXPECT_TRUE(pipe->isBursting());
}

} // namespace
