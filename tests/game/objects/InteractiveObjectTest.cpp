// The plain level object's shapes: containment, nearest points, rays and the
// load report.
#include "engine/core/MemberCallback.h"
#include "game/objects/InteractiveObject.h"

#include <gtest/gtest.h>

using Tavrin::Vector2;
using Varno::InteractiveObject;

namespace {

// A square with sides of 2 units, centred on the position it is given.
class Square : public InteractiveObject {
public:
    // Clockwise, so the edge normals point out of it.
    explicit Square(Vector2 const& at) : InteractiveObject(at, 0.0f, Vector2(1.0f, 1.0f), true, false)
    {
        setLocalShapes({{Vector2(-1, -1), Vector2(-1, 1), Vector2(1, 1), Vector2(1, -1)}});
    }
};

// Collects the objects reported as loaded, without owning them, so a test can check how often and
// for which object the report came.
struct Loaded {
    // The argument is the address of an object pointer, not the object itself, hence the cast to a
    // double pointer.
    void onLoaded(void* p) { objects.push_back(*static_cast<InteractiveObject**>(p)); }
    std::vector<InteractiveObject*> objects;
};

} // namespace

// At (3, 0) the square spans x from 2 to 4. Both normals point away from it: right at the nearest
// point (4, 0), and left, towards the ray's start, where the ray enters at x = 2.
TEST(InteractiveObjectTest, Shapes_ContainNearestPointAndRayHit)
{
    Square square(Vector2(3, 0));
    int shape = -1;
    EXPECT_TRUE(square.contains(Vector2(3.5f, 0.5f), shape));
    EXPECT_EQ(0, shape);
    EXPECT_FALSE(square.contains(Vector2(5.0f, 0.0f), shape));
    EXPECT_FLOAT_EQ(2.0f, square.getWorldAABB().min.x);
    Vector2 point;
    Vector2 normal;
    // The call returns a distance, 2 here, so the assertion passes for a non-zero one.
    ASSERT_TRUE(square.getClosestPoint(Vector2(6, 0), point, normal));
    EXPECT_EQ(Vector2(4, 0), point);
    EXPECT_EQ(Vector2(1, 0), normal);
    float distance = 0.0f;
    Vector2 hit;
    ASSERT_TRUE(square.rayIntersect(Vector2(0, 0), Vector2(10, 0), distance, hit, normal, true));
    EXPECT_FLOAT_EQ(2.0f, distance);
    EXPECT_EQ(Vector2(-1, 0), normal);
}

// The report arrives within init itself, as no update runs before it is checked. Values are given
// as text and converted, and a 2 counts as true for ClearMaterialGrid.
TEST(InteractiveObjectTest, Init_KeepsTheBasePropertiesAndReportsAtOnce)
{
    InteractiveObject plain(Vector2(0, 0), 0.0f, Vector2(0.8f, 0.8f), true, false);
    Tavrin::PropertyList properties;
    properties.setValueForKey("Parent", Tavrin::Property("rock"));
    properties.setValueForKey("GravityScale", Tavrin::Property("0.5"));
    properties.setValueForKey("ClearMaterialGrid", Tavrin::Property("2"));
    Loaded loaded;
    plain.init("/Varno/Objects/x.hs", properties,
               Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::MemberCallback<Loaded>(&loaded, &Loaded::onLoaded)));
    ASSERT_EQ(1u, loaded.objects.size());
    EXPECT_EQ(&plain, loaded.objects[0]);
    EXPECT_EQ("rock", plain.getParentName());
    EXPECT_FLOAT_EQ(0.5f, plain.getGravityScale());
    EXPECT_TRUE(plain.getClearMaterialGrid());
    EXPECT_EQ(InteractiveObject::OT_PLAIN, plain.getObjectType());
    EXPECT_FALSE(plain.isInteractive());
    EXPECT_TRUE(plain.handleLostTouch());
}
