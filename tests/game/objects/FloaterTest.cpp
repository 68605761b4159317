// The soft body's ring of point masses and the outline that follows it.
#include "engine/particles/ParticleSet.h"
#include "game/objects/Floater.h"

#include <gtest/gtest.h>

using Tavrin::Vector2;
using Varno::Floater;

namespace {

class Ring : public Floater {
public:
    Ring(Vector2 const& at, float angle, std::vector<Vector2> const& points)
        : Floater(at, angle, Vector2(0.8f, 0.8f))
    {
        if (!points.empty())
            makeBody(points, 2.0f);
    }
};

} // namespace

TEST(FloaterTest, Body_TheOutlineAndBoxFollowThePointMassesAtAnyAngle)
{
    std::vector<Vector2> const points = {Vector2(1, 1), Vector2(3, 1), Vector2(2, 3)};
    for (float angle : {0.0f, 1.2f}) {
        SCOPED_TRACE(angle);
        Ring ring(Vector2(2, 2), angle, points);
        EXPECT_EQ(Varno::InteractiveObject::OT_FLOATER, ring.getObjectType());
        ASSERT_EQ(3, ring.getBodySize());
        EXPECT_FLOAT_EQ(2.0f, ring.getBody()->getParticle(0)->mass);
        ring.getBody()->getParticle(2)->pos = Vector2(2, 5);
        ring._updateGlobalShape(false);
        ASSERT_EQ(1u, ring.getShapes().size());
        EXPECT_NEAR(5.0f, ring.getShapes()[0][2].y, 1e-4);
        EXPECT_NEAR(1.0f, ring.getShapes()[0][0].x, 1e-4);
        EXPECT_NEAR(5.0f, ring.getWorldAABB().max.y, 1e-4);
        int shape = -1;
        EXPECT_TRUE(ring.contains(Vector2(2, 4), shape));
        EXPECT_EQ(0, shape);
    }
}

TEST(FloaterTest, Body_WithoutPointsItIsAPlainShapelessObject)
{
    Ring ring(Vector2(0, 0), 0.0f, {});
    EXPECT_EQ(nullptr, ring.getBody());
    EXPECT_EQ(0, ring.getBodySize());
    ring._updateGlobalShape(true);
    EXPECT_TRUE(ring.getShapes().empty());
    EXPECT_TRUE(ring.shouldCollideWithInteractiveObject(&ring));
}
