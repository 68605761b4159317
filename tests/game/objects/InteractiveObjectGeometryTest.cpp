// Polygons of an object: containment by winding, nearest edge points with
// their normals, and segment hits.
#include "game/objects/InteractiveObject.h"
#include "game/objects/ObjectTestSupport.h"

#include <gtest/gtest.h>

using namespace ObjectTests;

namespace {

// Counter-clockwise, so its normals point inward.
std::vector<Vector2> const SQUARE = {Vector2(0, 0), Vector2(2, 0), Vector2(2, 2), Vector2(0, 2)};

} // namespace

// Of two opposite edges just one belongs to the polygon. On the square from 0 to 2, (1, 0) on the
// bottom edge counts as inside and (1, 2) on the top edge as outside, so squares stacked on each
// other would not both claim a point on their shared edge.
TEST(InteractiveObjectGeometryTest, Contains_BottomEdgeInsideTopEdgeOutside)
{
    ShapedObject object;
    object.shapes({SQUARE});
    struct Row {
        Vector2 p;
        bool inside;
    };
    for (Row const& row : std::vector<Row>{{Vector2(1, 1), true},
                                           {Vector2(3, 1), false},
                                           {Vector2(1, 0), true},
                                           {Vector2(1, 2), false}}) {
        SCOPED_TRACE(testing::Message() << row.p.x << "," << row.p.y);
        // Starts at 7, which is neither expected answer, so a call that left it untouched would
        // fail the row. A miss has to write -1.
        int shape = 7;
        EXPECT_EQ(row.inside, object.contains(row.p, shape));
        EXPECT_EQ(row.inside ? 0 : -1, shape);
    }
}

// (1.5, 1.5) lies in all three polygons and index 0 is reported. (2.5, 2.5) is beyond both copies
// of the square, so the answer is 1.
TEST(InteractiveObjectGeometryTest, Contains_OverlappingPolygonsReportTheLowerIndex)
{
    ShapedObject object;
    object.shapes({SQUARE, {Vector2(1, 1), Vector2(3, 1), Vector2(3, 3), Vector2(1, 3)}, SQUARE});
    int shape = -1;
    EXPECT_TRUE(object.contains(Vector2(1.5f, 1.5f), shape));
    EXPECT_EQ(0, shape);
    EXPECT_TRUE(object.contains(Vector2(2.5f, 2.5f), shape));
    EXPECT_EQ(1, shape);
}

// Edge 0 runs from (0, 0) to (2, 0), and t is the fraction of the way along it. (1, -1) projects
// onto the middle, giving t = 0.5 and distance 1.
TEST(InteractiveObjectGeometryTest, ClosestPoint_OnTheFirstEdgeAndBeyondItsEnd)
{
    ShapedObject object;
    object.shapes({SQUARE});
    Vector2 point;
    Vector2 normal;
    float t = -1.0f;
    EXPECT_FLOAT_EQ(1.0f, object.getClosestPointOnEdge(Vector2(1, -1), 0, 0, point, normal, t));
    EXPECT_EQ(Vector2(1, 0), point);
    EXPECT_FLOAT_EQ(0.5f, t);
    EXPECT_EQ(Vector2(0, 1), normal);

    // (3, 0) would project to t = 1.5. It is clamped to 1, so the nearest point is the corner (2,
    // 0) and the distance is taken from there.
    EXPECT_FLOAT_EQ(1.0f, object.getClosestPointOnEdge(Vector2(3, 0), 0, 0, point, normal, t));
    EXPECT_EQ(Vector2(2, 0), point);
    EXPECT_EQ(1.0f, t);

    int edge = -1;
    // From (1.5, 1) the right edge is 0.5 away, the bottom and top 1, the left 1.5, hence edge 1.
    EXPECT_FLOAT_EQ(0.5f, object.getClosestPointOnShape(Vector2(1.5f, 1), 0, point, normal, edge, t));
    EXPECT_EQ(1, edge);
    EXPECT_EQ(Vector2(2, 1), point);
}

// With nothing to measure against, 1000 stands for the distance and the point is overwritten with
// zero, not with the object's own position (5, 5). Asking for polygon 0 by index gives 1000 as
// well.
TEST(InteractiveObjectGeometryTest, ClosestPoint_NoPolygonsAnswer1000AndContainNothing)
{
    ShapedObject object(Vector2(5, 5));
    Vector2 point(9, 9);
    Vector2 normal(9, 9);
    EXPECT_FLOAT_EQ(1000.0f, object.getClosestPoint(Vector2(5, 5), point, normal));
    EXPECT_EQ(Vector2(0, 0), point);
    int shape = 0;
    EXPECT_FALSE(object.contains(Vector2(5, 5), shape));
    int edge = 3;
    float t = 3.0f;
    EXPECT_FLOAT_EQ(1000.0f, object.getClosestPointOnShape(Vector2(5, 5), 0, point, normal, edge, t));
}

TEST(InteractiveObjectGeometryTest, Shapes_FollowPositionAngleAndScale)
{
    ShapedObject object(Vector2(10, 0), Vector2(2, 2));
    object.shapes({SQUARE});
    // Scaled first, then moved: (2, 2) times 2 plus (10, 0) gives (14, 4).
    EXPECT_EQ(Vector2(14, 4), object.getShapes()[0][2]);
    object.setLocalAngle(3.14159265f / 2.0f);
    // Brings the world polygons up to the new angle before they are read. A quarter turn takes the
    // scaled corner (4, 0) to (0, 4), so it lands on (10, 4). The corner (0, 4) goes to (-4, 0),
    // which puts the box's left side at 6.
    object._updateGlobalShape(false);
    EXPECT_NEAR(10.0f, object.getShapes()[0][1].x, 1e-4f);
    EXPECT_NEAR(4.0f, object.getShapes()[0][1].y, 1e-4f);
    EXPECT_NEAR(6.0f, object.getWorldAABB().min.x, 1e-4f);
}

TEST(InteractiveObjectGeometryTest, Ray_NearestEdgeWinsAndAnEndOnTheEdgeCountsNoNearer)
{
    ShapedObject object;
    object.shapes({SQUARE});
    float distance = 0.0f;
    Vector2 hit;
    Vector2 normal(5, 5);
    // The ray crosses the left edge after 1 unit and the right edge after 3; the nearer one is
    // reported.
    ASSERT_TRUE(object.rayIntersect(Vector2(-1, 1), Vector2(5, 1), distance, hit, normal, false));
    EXPECT_FLOAT_EQ(1.0f, distance);
    EXPECT_EQ(Vector2(0, 1), hit);
    EXPECT_EQ(Vector2(1, 0), normal);

    normal = Vector2(5, 5);
    // This segment is 1 unit long and touches the edge exactly at its end. A hit must be nearer
    // than the end to count, so the call fails and the normal keeps the value passed in.
    EXPECT_FALSE(object.rayIntersect(Vector2(-1, 1), Vector2(0, 1), distance, hit, normal, false));
    EXPECT_FLOAT_EQ(1.0f, distance);
    EXPECT_EQ(Vector2(5, 5), normal);
}

TEST(InteractiveObjectGeometryTest, Shapes_EditedInPlaceAndRemovedWithTheVacuumZoneIndexFollowing)
{
    ShapedObject object;
    std::vector<Vector2> const far = {Vector2(5, 5), Vector2(6, 5), Vector2(6, 6)};
    object.shapes({SQUARE, far});
    complete(object, props({{"VacuumMinAngle", "-20"}, {"VacuumMaxAngle", "20"}}));
    // The zone is built as a polygon of its own behind the two given ones. With the next one added
    // the list is square, far, zone, far, so valid indices run from 0 to 3.
    ASSERT_EQ(2, object.getVacuumShapeIndex());
    object.addShape(far);
    EXPECT_EQ(nullptr, object.getEditableLocalShape(-1));
    EXPECT_EQ(nullptr, object.getEditableLocalShape(4));

    (*object.getEditableLocalShape(0))[2] = Vector2(4, 4);
    // The edit above changed the local polygon; this call carries it over to the world polygon.
    object.updateShapes();
    EXPECT_EQ(Vector2(4, 4), object.getShapes()[0][2]);

    // The rows build on each other, each removing from what the last one left: four polygons
    // become three, two and then one.
    struct Row {
        int removed;
        int vacuum;
        size_t left;
    };
    // After the zone it stays; before it, it moves down; the zone itself gone, there is none.
    for (Row const& row : std::vector<Row>{{3, 2, 3}, {0, 1, 2}, {1, -1, 1}}) {
        SCOPED_TRACE(row.removed);
        object.removeShape(row.removed);
        EXPECT_EQ(row.vacuum, object.getVacuumShapeIndex());
        EXPECT_EQ(row.left, object.getLocalShapes().size());
        EXPECT_EQ(row.left, object.getShapes().size());
    }
    // One polygon is left, at index 0, so removing index 1 changes nothing.
    object.removeShape(1);
    EXPECT_EQ(1u, object.getLocalShapes().size());
    EXPECT_EQ(far, object.getLocalShapes()[0]);
}
