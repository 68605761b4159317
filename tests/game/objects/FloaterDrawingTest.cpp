// What the player sees of the shipped soft bodies: the floater's cork as a mesh
// that follows its point masses, a tied balloon's neck into its spout, and the
// balloon's string, drawn with the first layer only.
#include "ObjectTestSupport.h"

#include "engine/graphics/SpriteBatch.h"
#include "engine/particles/ParticleSet.h"
#include "game/fluids/SeaweedStrand.h"
#include "game/objects/Floater.h"
#include "game/objects/Spout.h"
#include "game/objects/WaterBalloon.h"
#include "support/ShippedPixelTest.h"

#include <gtest/gtest.h>

#include <memory>

using namespace ObjectTests;
using Varno::InteractiveObject;

namespace {

// 20 pixels per world unit.
constexpr float PIXELS = 20.0f;

class FloaterDrawingTest : public TestSupport::ShippedPixelTest {
protected:
    // Every background layer, then the object's own layers, or only `onlyLayer` of them.
    void drawFrame(InteractiveObject& object, int onlyLayer = -1)
    {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glScalef(PIXELS, PIXELS, 1.0f);
        Tavrin::SpriteBatch batch;
        batch.start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
        for (int layer = 0; layer < 3; ++layer)
            object.drawBackground(&batch, InteractiveObject::DrawLayer(layer), false, 0.2f);
        for (int layer = 0; layer < 3; ++layer)
            if (onlyLayer < 0 || layer == onlyLayer)
                object.draw(&batch, InteractiveObject::DrawLayer(layer), false, 0.2f);
        batch.flush();
        glLoadIdentity();
    }
    TestSupport::GLContext::Pixel at(Vector2 const& world) { return worldPixel(world * PIXELS); }
};

Tavrin::Color const CORK(200, 150, 95);
Tavrin::Color const SKIN(220, 60, 90);
Tavrin::Color const BLACK(0, 0, 0);

} // namespace

TEST_F(FloaterDrawingTest, Floater_TheCorkIsDrawnOverThePointMassesAndFollowsThem)
{
    Varno::Floater floater(Vector2(0, 0), 0.0f, Vector2(1, 1));
    Completion done;
    floater.init("/Varno/Objects/floater.hs", props({}), done.callback());
    ASSERT_EQ(1u, done.objects.size());
    ASSERT_EQ(12, floater.getBodySize());
    ASSERT_EQ(25u, floater.getVertIndices().size());
    drawFrame(floater);
    EXPECT_TRUE(isColour(at(Vector2(0.0f, 1.0f)), CORK)) << describe(at(Vector2(0.0f, 1.0f)));
    EXPECT_TRUE(isColour(at(Vector2(0.0f, 3.0f)), BLACK)) << describe(at(Vector2(0.0f, 3.0f)));
    // The hidden sprite is not drawn as a square beside the mesh.
    EXPECT_TRUE(isColour(at(Vector2(1.9f, 1.9f)), BLACK)) << describe(at(Vector2(1.9f, 1.9f)));

    // The top point mass pulled up: the cork stretches after it.
    floater.getBody()->getParticle(0)->pos = Vector2(0.0f, 4.0f);
    drawFrame(floater);
    EXPECT_TRUE(isColour(at(Vector2(0.0f, 3.0f)), CORK)) << describe(at(Vector2(0.0f, 3.0f)));
}

TEST_F(FloaterDrawingTest, Balloon_TiedItDrawsANeckDownIntoTheSpoutAndFreeItDoesNot)
{
    Completion done;
    // Turned over, the spout pours upward, into the balloon above it.
    Varno::Spout spout(Vector2(0, -10), 3.14159265f, Vector2(1, 1), nullptr);
    spout.init("/Varno/Objects/spout.hs", props({}), done.callback());
    Varno::WaterBalloon balloon(Vector2(0, 0), 0.0f, Vector2(1, 1));
    balloon.init("/Varno/Objects/waterballoon.hs", props({{"HasString", "0"}}), done.callback());
    ASSERT_EQ(2u, done.objects.size());
    ASSERT_NE(nullptr, balloon.getBody());

    Vector2 const beside(1.25f, -5.5f);
    drawFrame(balloon);
    EXPECT_TRUE(isColour(at(Vector2(0.0f, 0.5f)), SKIN)) << describe(at(Vector2(0.0f, 0.5f)));
    EXPECT_TRUE(isColour(at(beside), BLACK)) << describe(at(beside));

    balloon.attachToSpout(&spout);
    balloon.update(1.0f / 60.0f);
    // The mouth hangs 0.4 beyond the spout's mouth, 2.8 above the spout.
    EXPECT_NEAR(-10.0f + 2.8f + 0.4f, balloon.getBody()->getParticle(balloon.getAttachVertIndex())->pos.y, 1e-4);
    drawFrame(balloon);
    EXPECT_TRUE(isColour(at(beside), SKIN)) << describe(at(beside));
    // From 0.2 beyond the spout's mouth to 0.7 inside it.
    EXPECT_NEAR(-10.0f + 2.8f + 0.2f, balloon.getNeckVertices()[2].y, 1e-4);
    EXPECT_NEAR(-10.0f + 2.8f - 0.7f, balloon.getNeckVertices()[4].y, 1e-4);

    balloon.attachToSpout(nullptr);
    drawFrame(balloon);
    EXPECT_TRUE(isColour(at(beside), BLACK)) << describe(at(beside));
}

TEST_F(FloaterDrawingTest, Balloon_ItsStringIsDrawnWithTheFirstLayerOnly)
{
    Completion done;
    Varno::WaterBalloon balloon(Vector2(0, 8), 0.0f, Vector2(1, 1));
    balloon.init("/Varno/Objects/waterballoon.hs", props({}), done.callback());
    ASSERT_EQ(1u, done.objects.size());
    Varno::SeaweedStrand* string = balloon.getString();
    ASSERT_NE(nullptr, string);
    balloon.update(1.0f / 60.0f);
    // Well below the skin, on the string's middle.
    Vector2 const middle = *string->getPointPosition(string->getPointCount() / 3);
    ASSERT_LT(middle.y, balloon.getWorldAABB().min.y - 1.0f);
    Tavrin::Color const WHITE(255, 255, 255);

    for (int layer = 0; layer < 3; ++layer) {
        SCOPED_TRACE(layer);
        drawFrame(balloon, layer);
        EXPECT_TRUE(isColour(at(middle), layer == 0 ? WHITE : BLACK)) << describe(at(middle));
    }
}
