// The mirror and its stopper twin: their keys, and which world points lie on
// the reflecting run of edges of the chosen polygon.
#include "game/objects/Mirror.h"
#include "game/objects/MirrorStopper.h"
#include "game/objects/ObjectTestSupport.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>

using namespace ObjectTests;
using Varno::Mirror;

namespace {

constexpr float DEG = 3.14159265f / 180.0f;

// A mirror whose polygons the test gives.
template <class Kind>
class Shaped : public Kind {
public:
    Shaped(Vector2 const& at, float angle) : Kind(at, angle, Vector2(1, 1)) {}
    void shapes(std::vector<std::vector<Vector2>> const& polygons) { this->setLocalShapes(polygons); }
};

// A square of side 2 from the origin: edge 0 runs up the left side (0,0)-(0,2),
// 1 along the top, 2 down the right side, 3 back along the bottom.
std::vector<Vector2> const SQUARE = {Vector2(0, 0), Vector2(0, 2), Vector2(2, 2), Vector2(2, 0)};

} // namespace

TEST(MirrorTest, PointsOnTheReflectingRunOfEdges)
{
    // Points on the middle of each edge, and just off the left one.
    Vector2 const left(0, 1);
    Vector2 const top(1, 2);
    Vector2 const right(2, 1);
    Vector2 const bottom(1, 0);
    struct Case {
        char const* what;
        std::vector<std::pair<std::string, std::string>> rows;
        std::vector<bool> onLeftTopRightBottom;
    };
    std::vector<Case> const cases = {
        {"defaults: the first edge only", {}, {true, false, false, false}},
        {"from point 1, two edges", {{"MirrorStartPoint", "1"}, {"MirrorPointCount", "2"}}, {false, true, true, false}},
        {"the last point's edge closes the polygon", {{"MirrorStartPoint", "3"}}, {false, false, false, true}},
        {"a run past the polygon's end stops there",
         {{"MirrorStartPoint", "2"}, {"MirrorPointCount", "5"}},
         {false, false, true, true}},
        {"no edges", {{"MirrorPointCount", "0"}}, {false, false, false, false}},
        {"a start past the last point", {{"MirrorStartPoint", "4"}}, {false, false, false, false}},
        {"no reflecting polygon", {{"MirrorShapeIndex", "-1"}}, {false, false, false, false}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        Shaped<Mirror> mirror(Vector2(0, 0), 0.0f);
        mirror.shapes({SQUARE});
        complete(mirror, props(c.rows));
        std::vector<bool> on;
        for (Vector2 const& p : {left, top, right, bottom})
            on.push_back(mirror.pointIsOnMirror(p));
        EXPECT_EQ(c.onLeftTopRightBottom, on);
    }
}

TEST(MirrorTest, WithinAHundredthOfTheEdgeInWorldSpace)
{
    // Moved to (10, 5) and turned a quarter: the left edge now runs from (10, 5) to (8, 5).
    Shaped<Mirror> mirror(Vector2(10, 5), 90.0f * DEG);
    mirror.shapes({SQUARE});
    complete(mirror, props({}));
    struct Case {
        Vector2 point;
        bool on;
    };
    for (Case const& c : {Case{Vector2(9, 5), true}, Case{Vector2(9, 5.005f), true}, Case{Vector2(9, 5.02f), false},
                          Case{Vector2(0, 1), false}, Case{Vector2(7.9f, 5), false}}) {
        SCOPED_TRACE(testing::Message() << c.point.x << " " << c.point.y);
        EXPECT_EQ(c.on, mirror.pointIsOnMirror(c.point));
    }
}

TEST(MirrorTest, APolygonIndexPastItsPolygonsIsLoggedAndReflectsNothing)
{
    TestSupport::LogCapture log;
    Shaped<Mirror> mirror(Vector2(0, 0), 0.0f);
    mirror.shapes({SQUARE});
    complete(mirror, props({{"MirrorShapeIndex", "1"}}));
    EXPECT_EQ(-1, mirror.getMirrorShapeIndex());
    EXPECT_TRUE(log.contains("MirrorShapeIndex 1 is outside its 1 polygons"));
    EXPECT_FALSE(mirror.pointIsOnMirror(Vector2(0, 1)));
}

TEST(MirrorTest, Stopper_TheMirrorsKeysUnderItsOwnType)
{
    Shaped<Varno::MirrorStopper> stopper(Vector2(0, 0), 0.0f);
    stopper.shapes({SQUARE});
    complete(stopper, props({{"MirrorStartPoint", "1"}, {"MirrorPointCount", "2"}}));
    EXPECT_EQ(int(Varno::InteractiveObject::OT_MIRROR_STOPPER), int(stopper.getObjectType()));
    EXPECT_EQ(1, stopper.getMirrorStartPoint());
    EXPECT_EQ(2, stopper.getMirrorPointCount());
    EXPECT_TRUE(stopper.isOn());
    EXPECT_FALSE(stopper.isInteractive());
    Mirror plain(Vector2(0, 0), 0.0f, Vector2(1, 1));
    EXPECT_EQ(int(Varno::InteractiveObject::OT_MIRROR), int(plain.getObjectType()));
}
