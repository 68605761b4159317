// What the player sees of the shipped temperature rays: the beam drawn as a
// strip of its kind's colour from the muzzle, twice as wide at the height of
// the flash after firing, and gone once the flash is over.
#include "ObjectTestSupport.h"

#include "engine/graphics/SpriteBatch.h"
#include "game/objects/TemperatureRay.h"
#include "support/ShippedPixelTest.h"

#include <gtest/gtest.h>

#include <memory>

using namespace ObjectTests;
using Varno::InteractiveObject;
using Varno::TemperatureRay;

namespace {

// 20 pixels per world unit.
constexpr float PIXELS = 20.0f;

class TemperatureRayDrawingTest : public TestSupport::ShippedPixelTest {
protected:

    // A shipped one-shot ray standing at (0, -14) and shooting up through an empty world.
    std::unique_ptr<TemperatureRay> makeRay(char const* file)
    {
        std::unique_ptr<TemperatureRay> ray(new TemperatureRay(Vector2(0, -14), 0.0f, Vector2(1, 1), nullptr));
        ray->setWorld(&mWorld);
        Completion done;
        ray->init(file, props({}), done.callback());
        EXPECT_EQ(1u, done.objects.size());
        return ray;
    }

    void drawFrame(InteractiveObject& object)
    {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glScalef(PIXELS, PIXELS, 1.0f);
        Tavrin::SpriteBatch batch;
        batch.start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
        for (int layer = 0; layer < 3; ++layer)
            object.draw(&batch, InteractiveObject::DrawLayer(layer), false, 0.2f);
        batch.flush();
        glLoadIdentity();
    }
    TestSupport::GLContext::Pixel at(Vector2 const& world) { return worldPixel(world * PIXELS); }
    static bool dark(TestSupport::GLContext::Pixel const& p) { return p[0] < 16 && p[1] < 16 && p[2] < 16; }

    FakeWorld mWorld;
};

} // namespace

TEST_F(TemperatureRayDrawingTest, Beam_AStripOfItsKindsColourUpFromTheMuzzle)
{
    struct Case {
        char const* file;
        bool hot;
    };
    for (Case const& c : {Case{"/Varno/Objects/temperature_ray_hot.hs", true},
                          Case{"/Varno/Objects/temperature_ray_cold.hs", false}}) {
        SCOPED_TRACE(c.file);
        std::unique_ptr<TemperatureRay> ray = makeRay(c.file);
        ray->update(1.0f / 60.0f);
        ASSERT_EQ(2u, ray->getRayPoints().size());
        drawFrame(*ray);
        TestSupport::GLContext::Pixel const beam = at(Vector2(0.0f, 5.0f));
        EXPECT_GT(int(beam[0]) + int(beam[1]) + int(beam[2]), 300) << describe(beam);
        if (c.hot)
            EXPECT_GT(int(beam[0]), int(beam[2]) + 20) << "warm " << describe(beam);
        else
            EXPECT_GT(int(beam[2]), int(beam[0]) + 20) << "cold " << describe(beam);
        // The strip is 1.6 wide: a unit to the side is dark.
        EXPECT_TRUE(dark(at(Vector2(1.0f, 5.0f)))) << describe(at(Vector2(1.0f, 5.0f)));
        EXPECT_TRUE(dark(at(Vector2(-1.0f, 5.0f)))) << describe(at(Vector2(-1.0f, 5.0f)));
    }
}

TEST_F(TemperatureRayDrawingTest, Flash_TwiceAsWideAtAQuarterSecondAndGoneAfterHalfASecond)
{
    std::unique_ptr<TemperatureRay> ray = makeRay("/Varno/Objects/temperature_ray_hot.hs");
    ray->update(1.0f / 60.0f);
    ray->_fired();
    for (int i = 0; i < 15; ++i)
        ray->update(1.0f / 60.0f);
    drawFrame(*ray);
    EXPECT_FALSE(dark(at(Vector2(1.0f, 5.0f)))) << describe(at(Vector2(1.0f, 5.0f)));
    EXPECT_TRUE(dark(at(Vector2(2.5f, 5.0f)))) << describe(at(Vector2(2.5f, 5.0f)));
    for (int i = 0; i < 20; ++i)
        ray->update(1.0f / 60.0f);
    drawFrame(*ray);
    EXPECT_TRUE(dark(at(Vector2(0.0f, 5.0f)))) << describe(at(Vector2(0.0f, 5.0f)));
}
