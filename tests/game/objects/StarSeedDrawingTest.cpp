// The star seed's fill, drawn with two texture units and read back: the
// fluid covers none, the lower half or all of the fill sprite's picture as
// the seed is empty, half or wholly filled, rising or sinking, and a seed
// that needs no particles counts as full. The GL state it borrowed goes back.
#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpriteBatch.h"
#include "game/objects/ObjectTestSupport.h"
#include "game/objects/StarSeed.h"
#include "support/PixelTest.h"
#include "engine/graphics/TextureManager.h"
#include "platform/PngWriter.h"
#include "support/FileSearchScope.h"
#include "support/SolidTexture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace ObjectTests;
using Tavrin::Color;
using Varno::StarSeed;

namespace {

Color const RED(255, 0, 0);
Color const BLUE(0, 0, 255);
Color const GREEN(0, 255, 0);

class StarSeedDrawingTest : public TestSupport::PixelTest {
protected:
    void SetUp() override
    {
        TestSupport::PixelTest::SetUp();
        if (HasFatalFailure())
            return;
        picture = Tavrin::SharedPtr<Tavrin::Texture>(new TestSupport::TwoRowTexture());
        scope.reset(new TestSupport::FileSearchScope(content.path()));
        Tavrin::TextureManager::getInstancePtr()->reset();
        // The fluid: clear in its first and last rows, green between; held at
        // its edges, as the shipped tile is up and down.
        std::vector<uint8_t> rgba;
        for (int row = 0; row < 8; ++row) {
            uint8_t const on = row > 0 && row < 7 ? 255 : 0;
            rgba.insert(rgba.end(), {0, on, 0, on});
        }
        std::vector<uint8_t> const png = Ovtv::PngWriter::encode(1, 8, rgba.data());
        content.write("fluid.png", std::string(png.begin(), png.end()));
    }
    void TearDown() override
    {
        picture = Tavrin::SharedPtr<Tavrin::Texture>();
        Tavrin::TextureManager::getInstancePtr()->reset();
        scope.reset();
        TestSupport::PixelTest::TearDown();
    }

    // A 200-unit seed at the origin whose fill sprite shows red above blue.
    std::unique_ptr<StarSeed> seed(std::vector<std::pair<std::string, std::string>> rows)
    {
        std::unique_ptr<StarSeed> star(new StarSeed(Vector2(0, 0), 0.0f, Vector2(1, 1)));
        for (int i = 0; i < 4; ++i) {
            Tavrin::Sprite* sprite =
                i == 2 ? new Tavrin::Sprite("fill", picture, Vector2(0, 0), Vector2(1, 1), 0.0f, "EMPTY", 0)
                       : new Tavrin::Sprite("part", Vector2(0, 0), 0.0f, Vector2(1, 1), 0);
            star->addSprite(sprite, Vector2(0, 0), 0.0f, Vector2(200, 200), true, StarSeed::DL_FRONT);
        }
        rows.push_back({"FillTexture", "/fluid.png"});
        complete(*star, props(rows));
        return star;
    }

    static void fill(StarSeed& star, int particles)
    {
        for (int i = 0; i < particles; ++i) {
            star.update(0.16f);
            bool remove = false;
            Varno::ParticleDescription water;
            water.fluidType = GC::FLUID_TYPE_WATER;
            star.particleHasCollided(nullptr, water, 0, remove);
        }
    }

    // Enough frames for the level to settle; the last one stays on screen.
    static void drawFrames(StarSeed& star)
    {
        Tavrin::SpriteBatch batch;
        for (int frame = 0; frame < 24; ++frame) {
            glClear(GL_COLOR_BUFFER_BIT);
            batch.start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
            for (int layer = StarSeed::DL_BACK; layer <= StarSeed::DL_FRONT; ++layer)
                star.draw(&batch, StarSeed::DrawLayer(layer), false, 1.0f);
            batch.flush();
        }
    }

    // The picture's top row lies on the quad's first vertices, below the
    // centre in this y-up projection: red there, blue above.
    std::string pictureTop() { return describe(worldPixel(Vector2(0, -50))); }
    std::string pictureBottom() { return describe(worldPixel(Vector2(0, 50))); }
    static std::string of(Color const& c) { return describe(TestSupport::GLContext::Pixel{{c.r, c.g, c.b, 255}}); }

    TestSupport::TempDir content;
    std::unique_ptr<TestSupport::FileSearchScope> scope;
    // Made once the context is current.
    Tavrin::SharedPtr<Tavrin::Texture> picture;
};

} // namespace

TEST_F(StarSeedDrawingTest, Fill_EmptyHalfAndFullShowTheFluidLineWhereTheLevelPutsIt)
{
    struct Case {
        char const* what;
        char const* direction;
        char const* need;
        int particles;
        float level;
        Color top;
        Color bottom;
    };
    for (Case const& c : {Case{"empty, rising", "up", "4", 0, -1.0f, RED, BLUE},
                          Case{"half, rising", "up", "4", 2, -0.5f, RED, GREEN},
                          Case{"three quarters, rising", "up", "4", 3, -0.25f, RED, GREEN},
                          Case{"half, sinking", "down", "4", 2, 0.5f, GREEN, BLUE},
                          Case{"empty, sinking", "down", "4", 0, 1.0f, RED, BLUE},
                          // Nothing to take in counts as full, not as a division by zero.
                          Case{"needing none", "up", "0", 0, 0.0f, GREEN, GREEN}}) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<StarSeed> star = seed({{"NumParticlesToHatch", c.need}, {"FillDirection", c.direction}});
        fill(*star, c.particles);
        drawFrames(*star);
        EXPECT_NEAR(c.level, star->getFillLevel(), 1e-3f);
        EXPECT_EQ(of(c.top), pictureTop());
        EXPECT_EQ(of(c.bottom), pictureBottom());
    }
}

TEST_F(StarSeedDrawingTest, Fill_HatchedItEasesTowardsTwoBeyondAndFadesWithoutTheOverlay)
{
    std::unique_ptr<StarSeed> star = seed({{"NumParticlesToHatch", "1"}});
    fill(*star, 1);
    ASSERT_EQ(StarSeed::SS_HATCHED, star->getState());
    drawFrames(*star);
    EXPECT_NEAR(-2.0f, star->getFillLevel(), 1e-3f);
    star->update(0.125f);
    EXPECT_EQ(127, int(star->getColor().a));
}

TEST_F(StarSeedDrawingTest, Fill_UsesTheSecondUnitAndPutsTheBorrowedStateBack)
{
    std::unique_ptr<StarSeed> star = seed({});
    Tavrin::GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE);
    drawFrames(*star);
    Tavrin::GraphicsGL::State const& state = Tavrin::GraphicsGL::getState();
    EXPECT_TRUE(state.blendingEnabled);
    EXPECT_EQ(unsigned(GL_ONE), state.blendSource);
    EXPECT_EQ(unsigned(GL_ONE), state.blendDestination);
    EXPECT_EQ(0, state.activeTextureUnit);
    EXPECT_FALSE(state.textureUnits[1].textureEnabled);
    EXPECT_FALSE(state.textureUnits[1].texCoordArrayEnabled);
    ASSERT_FALSE(star->getFillTexture().isNull());
    EXPECT_EQ(unsigned(star->getFillTexture()->getGLName()), state.textureUnits[1].boundTexture);
    Tavrin::GraphicsGL::setBlendingEnabled(false);
    drawFrames(*star);
    EXPECT_FALSE(Tavrin::GraphicsGL::getState().blendingEnabled);
    freshStateCache();
}

// The second unit's overlay is set through the state cache once; a drawer
// that puts the unit back to plain modulate between frames (as the terrain
// does) must not leave the next fill without it.
TEST_F(StarSeedDrawingTest, Fill_RightAgainAfterTheSecondUnitWasPutBackToModulate)
{
    std::unique_ptr<StarSeed> star = seed({{"NumParticlesToHatch", "4"}});
    fill(*star, 2);
    drawFrames(*star);
    ASSERT_EQ(of(GREEN), pictureBottom());
    Tavrin::GraphicsGL::setActiveTextureUnit(1);
    Tavrin::GraphicsGL::setVertexColorBlendMode(Tavrin::VCBM_MODULATE);
    Tavrin::GraphicsGL::setActiveTextureUnit(0);
    drawFrames(*star);
    EXPECT_EQ(of(GREEN), pictureBottom());
    EXPECT_EQ(of(RED), pictureTop());
    freshStateCache();
}
