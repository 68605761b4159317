// The puppet show drawn on the headless context: the camera quad's picture
// fitted into the off-screen buffer, the puppets stacked by depth whatever
// their names, and puppets put back where they were after a draw.
#include "game/screens/ingame/ParallaxPuppetShow.h"

#include "engine/graphics/RenderTexture2D.h"
#include "engine/graphics/Sprite.h"
#include "support/PixelTest.h"
#include "support/ShowFolder.h"

#include <gtest/gtest.h>

#include <GLES/gl.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Tavrin::Color;
using Tavrin::Vector2;
using Varno::ParallaxPuppetShow;

// Loads small puppet shows, draws them on a headless GL context and checks single pixels, the
// camera quad's texture coordinates and the off-screen buffer. Images go into mFolder first, then
// load writes the show file there and updates the show until it is ready. After that drawFrame
// paints one frame, and at reads a pixel back by its world position. A second load in the same
// test replaces the show of the first.
class ParallaxPuppetShowDrawingTest : public TestSupport::PixelTest {
protected:
    void SetUp() override
    {
        TestSupport::PixelTest::SetUp();
        if (HasFatalFailure())
            return;
        mFolder.reset(new TestSupport::ShowFolder());
    }
    // The show goes first, while the GL context for its graphics objects and the folder it was
    // loaded from still exist. The base class ends the context last.
    void TearDown() override
    {
        mShow.reset();
        mFolder.reset();
        TestSupport::PixelTest::TearDown();
    }

    ParallaxPuppetShow& load(std::string const& body)
    {
        mShow.reset(new ParallaxPuppetShow());
        mShow->init(mFolder->show("/show.ps", body));
        // A show loads over several updates. Updates of 0 s pass no show time, and the bound of 50
        // makes a show that never loads fail the check below instead of hanging.
        for (int i = 0; i < 50 && !mShow->isLoaded(); ++i)
            mShow->update(0.0f);
        EXPECT_TRUE(mShow->isLoaded());
        return *mShow;
    }

    // The frame as the puppet-show screen draws it, over black.
    void drawFrame()
    {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        // These factors suit premultiplied colours: the source is added as it stands over what is
        // left of the background. An opaque puppet therefore covers whatever was drawn before it.
        Tavrin::GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        mShow->draw();
    }

    // The pixel at a world point of a 16 x 9 main camera centred on the origin.
    TestSupport::GLContext::Pixel at(float x, float y)
    {
        // The camera spans -8 to 8 across, so x = 4 lies at 4 / 16 + 0.5 = 0.75 of the width. x =
        // 8 would already be one pixel past the edge.
        int const px = static_cast<int>((x / 16.0f + 0.5f) * TestSupport::GLContext::WIDTH);
        int const py = static_cast<int>((y / 9.0f + 0.5f) * TestSupport::GLContext::HEIGHT);
        return gl().readPixel(px, py);
    }

    std::unique_ptr<TestSupport::ShowFolder> mFolder;
    std::unique_ptr<ParallaxPuppetShow> mShow;
};

TEST_F(ParallaxPuppetShowDrawingTest, CameraQuadPictureFitsTheBuffer)
{
    struct Row {
        char const* size;
        Vector2 uvs[4];
        int pictureWidth;
        int pictureHeight;
    };
    // The picture's longer side fills the 512 of the buffer and the shorter takes 512 * 9 / 16 =
    // 288, so its texture coordinate stops at 288 / 512 = 0.5625. The corners run top left, top
    // right, bottom left, bottom right, as in quadPoints.
    std::vector<Row> const rows = {
        {"16 9", {Vector2(0, 0.5625f), Vector2(1, 0.5625f), Vector2(0, 0), Vector2(1, 0)}, 512, 288},
        {"9 16", {Vector2(0, 1), Vector2(0.5625f, 1), Vector2(0, 0), Vector2(0.5625f, 0)}, 288, 512},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.size);
        load(std::string("<Scene><Camera isMainCamera=\"true\" size=\"16 9\"/><Camera name=\"V\" size=\"") + row.size
             + "\"/><RenderBuffer sizeByScreenWidthPercent=\"50\"/></Scene><Elements><Element name=\"q\" "
               "type=\"camera_quad\" camera=\"V\" quadPoints=\"-8 4.5; 8 4.5; -8 -4.5; 8 -4.5\"/></Elements>");
        ASSERT_FALSE(mShow->getRenderBuffer().isNull());
        EXPECT_EQ(512.0f, mShow->getRenderBuffer()->getContentSize().x);
        EXPECT_EQ(512.0f, mShow->getRenderBuffer()->getContentSize().y);
        drawFrame();
        // The coordinates belong to the class and not to one show, so they are read after this
        // row's draw and before the next one.
        Vector2 const* uvs = ParallaxPuppetShow::getQuadUVs();
        for (int corner = 0; corner < 4; ++corner) {
            SCOPED_TRACE(corner);
            EXPECT_NEAR(row.uvs[corner].x, uvs[corner].x, 1e-6f);
            EXPECT_NEAR(row.uvs[corner].y, uvs[corner].y, 1e-6f);
        }
        // The screen's viewport comes back once the buffer is let go.
        EXPECT_EQ(int(TestSupport::GLContext::WIDTH), Tavrin::GraphicsGL::getState().viewport[2]);
    }
}

TEST_F(ParallaxPuppetShowDrawingTest, PuppetsStackByDepthNotByName)
{
    mFolder->solidPng("/red.png", 4, 4, Color(255, 0, 0, 255));
    mFolder->solidPng("/green.png", 4, 4, Color(0, 255, 0, 255));
    mFolder->solidPng("/blue.png", 4, 4, Color(0, 0, 255, 255));
    // In name order the nearest comes first, so submission order alone would bury it.
    load("<Scene><Camera isMainCamera=\"true\" aspect=\"16:9\" height=\"9\"/></Scene><Elements>"
         "<Element name=\"a_near\" spriteImage=\"/blue.png\" size=\"2 -2\" depth=\"0.5\"/>"
         "<Element name=\"b_middle\" spriteImage=\"/green.png\" size=\"4 -4\" depth=\"0\"/>"
         "<Element name=\"c_far\" spriteImage=\"/red.png\" size=\"6 -6\" depth=\"-2\"/>"
         "<Element name=\"d_hidden\" spriteImage=\"/red.png\" size=\"1 -1\" depth=\"3\" visible=\"false\"/>"
         "</Elements>");
    drawFrame();
    struct Probe {
        float x;
        Color colour;
    };
    // The puppets reach 1, 2 and 3 units from the centre, so each probe lands where the next one
    // back is uncovered, and 3.5 is past them all. Blue at 0 also shows that the hidden red
    // puppet, the nearest by depth, was left out.
    std::vector<Probe> const probes = {
        {0.0f, Color(0, 0, 255, 255)},
        {1.5f, Color(0, 255, 0, 255)},
        {2.5f, Color(255, 0, 0, 255)},
        {3.5f, Color(0, 0, 0, 255)},
    };
    for (Probe const& probe : probes) {
        SCOPED_TRACE(probe.x);
        TestSupport::GLContext::Pixel const pixel = at(probe.x, 0.0f);
        EXPECT_TRUE(isColour(pixel, probe.colour)) << describe(pixel);
    }
}

TEST_F(ParallaxPuppetShowDrawingTest, DepthShiftsAPuppetAwayFromTheCameraOnlyWhileItIsDrawn)
{
    mFolder->solidPng("/green.png", 4, 4, Color(0, 255, 0, 255));
    // Camera centre (-1, 0): a puppet at (1, 0) with depth 1 shows at (3, 0).
    load("<Scene><Camera isMainCamera=\"true\" size=\"16 9\" pos=\"-1 0\"/></Scene><Elements>"
         "<Element name=\"p\" spriteImage=\"/green.png\" pos=\"1 0\" size=\"1 -1\" depth=\"1\"/></Elements>");
    // Depth adds the puppet's offset from the camera times the depth: (1 - (-1)) * 1 = 2, and 1 +
    // 2 = 3.
    drawFrame();
    // The picture is seen through a camera one unit left of the origin.
    EXPECT_TRUE(isColour(at(3.0f + 1.0f, 0.0f), Color(0, 255, 0, 255))) << describe(at(4.0f, 0.0f));
    // This is where the puppet would appear without the shift. Shifted and one unit wide, it
    // covers 3.5 to 4.5 on this scale, so the point must be black.
    EXPECT_TRUE(isColour(at(1.0f + 1.0f, 0.0f), Color(0, 0, 0, 255))) << describe(at(2.0f, 0.0f));
    // The show has a single element, so the first entry is the puppet. Had the draw left it at 3,
    // the next draw would shift it again, to 3 + (3 + 1) = 7.
    auto const* sprite = static_cast<Tavrin::Sprite const*>(mShow->getElements().begin()->second.node);
    EXPECT_EQ(1.0f, sprite->getLocalPosition().x);
}

TEST_F(ParallaxPuppetShowDrawingTest, ContextRebuildGivesABufferOfTheStandardSize)
{
    load("<Scene><Camera isMainCamera=\"true\" size=\"16 9\"/></Scene>");
    // A show that declares no buffer has none after loading, so the one found below was made by
    // the rebuild.
    EXPECT_TRUE(mShow->getRenderBuffer().isNull());
    mShow->recreateGraphicsContext();
    ASSERT_FALSE(mShow->getRenderBuffer().isNull());
    EXPECT_EQ(512.0f, mShow->getRenderBuffer()->getContentSize().x);
    EXPECT_TRUE(mShow->getRenderBuffer()->hasFramebuffer());
}

} // namespace
