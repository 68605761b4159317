// What the player sees of an object: its sprites by layer from the shipped
// content, and the wind of a vacuum zone fading in and out.
#include "engine/core/FH_StandardFileSystem.h"
#include "engine/core/FileManager.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpriteBatch.h"
#include "engine/graphics/TextureManager.h"
#include "game/objects/InteractiveObject.h"
#include "game/objects/ObjectTestSupport.h"
#include "support/ShippedPixelTest.h"

#include <gtest/gtest.h>

#include <memory>

using namespace ObjectTests;
using Varno::InteractiveObject;

namespace {

class InteractiveObjectDrawingTest : public TestSupport::ShippedPixelTest {
protected:

    void drawFrame(InteractiveObject& object, bool foreground = true)
    {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        Tavrin::SpriteBatch batch;
        batch.start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
        for (int layer = 0; layer < 3; ++layer)
            object.drawBackground(&batch, InteractiveObject::DrawLayer(layer), false, 0.2f);
        for (int layer = 0; foreground && layer < 3; ++layer)
            object.draw(&batch, InteractiveObject::DrawLayer(layer), false, 0.2f);
        batch.flush();
    }

    // Sum of the red channel over a square of pixels around a point.
    int brightness(Vector2 const& centre, int half)
    {
        int sum = 0;
        for (int y = -half; y <= half; y += 2)
            for (int x = -half; x <= half; x += 2)
                sum += worldPixel(centre + Vector2(float(x), float(y)))[0];
        return sum;
    }
};

} // namespace

TEST_F(InteractiveObjectDrawingTest, Sprites_TheCrateShowsWhereItStands)
{
    // 40 pixels per unit: the crate's 4 x 4 sprite covers 160 x 160 pixels.
    InteractiveObject crate(Vector2(0, 0), 0.0f, Vector2(40, 40), true, false);
    Completion completion;
    crate.init("/Varno/Objects/crate.hs", props({}), completion.callback());
    ASSERT_EQ(1u, completion.objects.size());
    ASSERT_EQ(2u, crate.getSpriteCount());
    EXPECT_TRUE(crate.isDraggable());
    EXPECT_EQ(Vector2(160, 160), crate.getSpriteWorldSizeAt(0));
    drawFrame(crate);
    EXPECT_TRUE(isColour(worldPixel(Vector2(20, 0)), Tavrin::Color(170, 120, 60)))
        << describe(worldPixel(Vector2(20, 0)));
    EXPECT_TRUE(isColour(worldPixel(Vector2(240, 0)), Tavrin::Color(0, 0, 0)));
    // The gear sits above the crate, in steel: a machine's gear is no find.
    EXPECT_TRUE(isColour(worldPixel(Vector2(20, 96)), Tavrin::Color(176, 184, 198)))
        << describe(worldPixel(Vector2(20, 96)));

    drawFrame(crate, false);
    EXPECT_TRUE(isColour(worldPixel(Vector2(20, 0)), Tavrin::Color(0, 0, 0)));
}

// The World is y up: a picture's top is drawn up in the level, so the spout
// narrows down to its mouth, the goal machine's porthole, where its gear
// turns, sits above its striped foot, and the switch's lamp is at its top.
TEST_F(InteractiveObjectDrawingTest, Sprites_ObjectsStandTheRightWayUp)
{
    struct Row {
        char const* file;
        Vector2 shows;
        Tavrin::Color colour;
        Vector2 mirrored;
    };
    // 40 pixels per unit; the spout's sprite is 4 units square, the machine's and the switch's 6.
    Row const rows[] = {
        {"/Varno/Objects/spout.hs", Vector2(60, 60), Tavrin::Color(160, 160, 170), Vector2(60, -60)},
        {"/Varno/Objects/generator.hs", Vector2(0, 48), Tavrin::Color(28, 30, 38), Vector2(0, -48)},
        // The switch's lamp on the upper half of its plate, the lever rising from its top.
        {"/Varno/Objects/switch_flip.hs", Vector2(0, 48), Tavrin::Color(120, 40, 40), Vector2(0, -48)},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.file);
        InteractiveObject object(Vector2(0, 0), 0.0f, Vector2(40, 40), true, false);
        Completion completion;
        object.init(row.file, props({}), completion.callback());
        ASSERT_EQ(1u, completion.objects.size());
        drawFrame(object);
        EXPECT_TRUE(isColour(worldPixel(row.shows), row.colour)) << describe(worldPixel(row.shows));
        EXPECT_FALSE(isColour(worldPixel(row.mirrored), row.colour)) << describe(worldPixel(row.mirrored));
    }
}

TEST_F(InteractiveObjectDrawingTest, Wind_FadesInOverHalfASecondAndGoesAfterOne)
{
    FakeWorld world;
    InteractiveObject fan(Vector2(0, 0), 0.0f, Vector2(20, 20), true, false);
    fan.setWorld(&world);
    complete(fan, props({{"VacuumOn", "0"}, {"VacuumCenterOffsetA", "0 -4"}, {"VacuumCenterOffsetB", "0 4"}}));
    Vector2 const inside(40, 0);
    // The wind's colours carry their own alpha, as a premultiplied blend takes them.
    Tavrin::GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    for (int i = 0; i < 70; ++i)
        fan.update(1.0f / 60.0f);
    drawFrame(fan);
    EXPECT_EQ(0, brightness(inside, 20));

    fan.setMotorOn(true);
    fan.update(0.25f);
    drawFrame(fan);
    int const half = brightness(inside, 20);
    fan.update(0.5f);
    drawFrame(fan);
    int const full = brightness(inside, 20);
    EXPECT_GT(half, 0);
    EXPECT_GT(full, half);

    fan.setMotorOn(false);
    fan.update(1.0f);
    drawFrame(fan);
    EXPECT_EQ(0, brightness(inside, 20));
}

TEST_F(InteractiveObjectDrawingTest, DebugShape_IsOutlinedShiftedByTheOffset)
{
    ShapedObject object(Vector2(0, 0), Vector2(40, 40));
    object.shapes({{Vector2(-1, -1), Vector2(-1, 1), Vector2(1, 1), Vector2(1, -1)}});
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    Tavrin::SpriteBatch batch;
    batch.start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
    object.debugDrawShape(0, &batch, Tavrin::Color::Red, 6.0f, Vector2(200, 100));
    batch.flush();
    // The closing edge too, 200 to the right and 100 up; nothing where the polygon is.
    for (Vector2 const& edge : {Vector2(200, 140), Vector2(240, 100), Vector2(200, 60), Vector2(160, 100)})
        EXPECT_TRUE(isColour(worldPixel(edge), Tavrin::Color::Red)) << describe(worldPixel(edge));
    EXPECT_TRUE(isColour(worldPixel(Vector2(0, 40)), Tavrin::Color::Black));
}
