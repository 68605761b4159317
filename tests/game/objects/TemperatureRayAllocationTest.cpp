// Two rays of eleven bounces each over 1200 live particles, which they search
// every step: once warm, their steps allocate nothing.
#include "game/objects/TwoRayScene.h"
#include "support/AllocationCount.h"

#include <gtest/gtest.h>

using ObjectTests::TwoRayScene;

TEST(TemperatureRayAllocationTest, TwoRaysOfElevenBouncesOverTwelveHundredParticlesAllocateNothingOnceWarm)
{
    TwoRayScene scene;
    EXPECT_EQ(1220, scene.liveParticles());
    for (int i = 0; i < 10; ++i)
        scene.step();
    TestSupport::countAllocations(true);
    for (int i = 0; i < 30; ++i)
        scene.step();
    TestSupport::countAllocations(false);
    EXPECT_EQ(0, TestSupport::allocationCount());
    for (Varno::TemperatureRay* ray : scene.rays) {
        EXPECT_TRUE(ray->isOn());
        EXPECT_EQ(13u, ray->getRayPoints().size()) << "eleven bounces and the end";
    }
    EXPECT_EQ(0, scene.level.poolChanges) << "no particle lies on a beam";
    EXPECT_EQ(0, scene.level.explosions) << "the beams do not cross";
}
