/*
 * Simulates a hanging strand of linked points for seconds of frames and checks its shape with
 * tolerances instead of exact positions. Point 0 is the pinned end and the highest index the free
 * end, so a strand of 15 segments runs from point 0 to point 15. The physics tests set the global
 * screen conversion to one, so that positions read back in the units passed in, while the drawing
 * test needs a GL context for its texture and error check. A strand takes its forces and texture
 * after a successful init.
 */
#include "game/fluids/SeaweedStrand.h"

#include "engine/core/ScreenCoord.h"
#include "engine/core/Vector2.h"
#include "support/GLTest.h"
#include "support/SolidTexture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Tavrin::Vector2;
using Varno::SeaweedStrand;

class SeaweedStrandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The conversion factor is static and outlives the test, so the old value is kept for
        // TearDown to put back.
        saved = Tavrin::ScreenCoord::sResConvert;
        Tavrin::ScreenCoord::sResConvert = Vector2(1, 1);
    }
    void TearDown() override { Tavrin::ScreenCoord::sResConvert = saved; }

    // The water balloon's string, hung downward.
    void balloonString(SeaweedStrand& strand)
    {
        ASSERT_TRUE(strand.init(0.25f, 14.0f, 15, Vector2(0, 0), 3.0f, 0.0f, Vector2(0, -1)));
        // The product is -60, the same pull the settling test passes directly.
        strand.setGravity(10.0f * -0.2f * 30.0f);
        strand.setSwayForce(10.0f);
        strand.setDampingFactor(0.992f);
    }
    Vector2 saved;
};

TEST_F(SeaweedStrandTest, SettlesAlongGravityWithTheSegmentsNearTheirLength)
{
    SeaweedStrand strand;
    // The strand starts out sideways, so only gravity can bring its end below the pin during the
    // ten simulated seconds.
    ASSERT_TRUE(strand.init(0.25f, 14.0f, 15, Vector2(0, 0), 3.0f, 0.0f, Vector2(1, 0)));
    strand.setGravity(-60.0f);
    strand.setSwayForce(0.0f);
    for (int frame = 0; frame < 600; ++frame)
        strand.update(1.0f / 60.0f);
    Vector2 const end = *strand.getPointPosition(15);
    // Hanging straight down from the pin, a little stretched by its weight.
    EXPECT_NEAR(0.0f, end.x, 0.5f);
    EXPECT_LT(end.y, -12.0f);
    EXPECT_GT(end.y, -16.0f);
    EXPECT_EQ(Vector2(0, 0), *strand.getPointPosition(0));
}

TEST_F(SeaweedStrandTest, SwaySwingsThePointsNearThePin)
{
    SeaweedStrand strand;
    balloonString(strand);
    float widest = 0.0f;
    for (int frame = 0; frame < 300; ++frame) {
        strand.update(1.0f / 60.0f);
        widest = std::max(widest, std::fabs(strand.getPointPosition(2)->x));
    }
    // The lower bound shows that the sway force moves a strand hung straight down; the upper bound
    // keeps point 2 close to the pin.
    EXPECT_GT(widest, 1e-3f);
    EXPECT_LT(widest, 2.0f);
}

TEST_F(SeaweedStrandTest, AJumpOfTheAttachmentDragsTheRestAfterIt)
{
    SeaweedStrand strand;
    balloonString(strand);
    strand.setBottomPosition(Vector2(10, 0));
    EXPECT_EQ(Vector2(10, 0), *strand.getPointPosition(0));
    for (int frame = 0; frame < 300; ++frame)
        strand.update(1.0f / 60.0f);
    EXPECT_NEAR(10.0f, strand.getPointPosition(15)->x, 1.0f);
}

TEST_F(SeaweedStrandTest, FewerThanTwoSegmentsAreRefused)
{
    SeaweedStrand strand;
    EXPECT_FALSE(strand.init(1.0f, 2.0f, 1, Vector2(0, 0), 1.0f, 0.0f, Vector2(0, -1)));
    // A refused strand has no points, yet it must still take these calls, and even point 0 reads
    // as null.
    strand.update(1.0f / 60.0f);
    strand.setBottomPosition(Vector2(1, 1));
    EXPECT_EQ(nullptr, strand.getPointPosition(0));
}

class SeaweedStrandDrawTest : public TestSupport::GLTest {};

TEST_F(SeaweedStrandDrawTest, BandRunsTheTextureFromPinToEnd)
{
    SeaweedStrand strand;
    ASSERT_TRUE(strand.init(2.0f, 4.0f, 4, Vector2(0, 0), 1.0f, 0.0f, Vector2(0, -1)));
    strand.setTexture(TestSupport::SolidTexture::make(Tavrin::Color::White));
    strand.draw(nullptr);
    std::vector<Tavrin::PositionTextureColorVert> const& v = strand.getVertices();
    ASSERT_EQ(12u, v.size());
    EXPECT_EQ(v[0].x, v[1].x);
    EXPECT_FLOAT_EQ(1.0f, v[1].v);
    EXPECT_FLOAT_EQ(0.0f, v[11].v);
    // Vertices 1 and 2 are the two edges of the band at the pin, as far apart as the width of 2
    // given to init.
    EXPECT_FLOAT_EQ(2.0f, std::fabs(v[1].x - v[2].x));
    EXPECT_EQ(0u, Tavrin::GraphicsGL::checkForError());
}

} // namespace
