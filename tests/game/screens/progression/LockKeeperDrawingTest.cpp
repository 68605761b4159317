// The shipped lock keeper as the world select draws him on a locked tile: a
// screen-space skeleton, whose parts must stand the right way up there.
#include "engine/animation/Skeleton.h"
#include "engine/animation/SkeletonActor.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpriteBatch.h"
#include "support/ShippedPixelTest.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Tavrin::Vector2;

class LockKeeperDrawingTest : public TestSupport::ShippedPixelTest {};

// Each probe names a spot of a part's picture as the texture tool draws it
// (texels of the 64-texel cell, y down the picture) and the colour there; on
// the screen the spot must show that colour, and its mirror across the
// part's middle row must not.
TEST_F(LockKeeperDrawingTest, HisCapIsAboveHisFaceAndTheKeysBitHangsDown)
{
    float const scale = 3.0f;
    Tavrin::SkeletonActor keeper;
    keeper.loadSkeletonWithAnimationDescriptions("LOCKSMITH_1", "/Varno/Skeletons/locksmith.skeleton",
                                                 "/Varno/Animations/locksmith.xml");
    ASSERT_NE(nullptr, keeper.getSkeleton());
    keeper.init(Vector2(640.0f, 400.0f), std::string(), Vector2(scale, scale), true);

    Tavrin::SpriteBatch::setDefaultProjectionMatrix();
    Tavrin::SpriteBatch batch;
    batch.start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
    keeper.draw(&batch, true);
    batch.flush();

    struct Probe {
        char const* part;
        char const* what;
        Vector2 texel;
        Tavrin::Color colour;
    };
    Probe const probes[] = {
        {"head", "the cap over the face", Vector2(32, 17), Tavrin::Color(60, 60, 60)},
        {"head", "the eyes over the middle", Vector2(25, 38), Tavrin::Color(30, 30, 40)},
        {"body", "the apron on the lower half", Vector2(32, 52), Tavrin::Color(150, 110, 70)},
        {"key", "the bit below the shaft", Vector2(51, 42), Tavrin::Color(230, 200, 70)},
    };
    for (Probe const& probe : probes) {
        SCOPED_TRACE(probe.what);
        Tavrin::Sprite* sprite = keeper.getSkeleton()->getSprite(probe.part);
        ASSERT_NE(nullptr, sprite);
        Vector2 const middle = sprite->getWorldPosition();
        Vector2 const fromMiddle = (probe.texel + Vector2(0.5f, 0.5f) - Vector2(32.0f, 32.0f)) * scale;
        Vector2 const shows = middle + fromMiddle;
        Vector2 const mirrored = middle + Vector2(fromMiddle.x, -fromMiddle.y);
        EXPECT_TRUE(isColour(screenPixel(shows), probe.colour)) << describe(screenPixel(shows));
        EXPECT_FALSE(isColour(screenPixel(mirrored), probe.colour)) << describe(screenPixel(mirrored));
    }
}

} // namespace
