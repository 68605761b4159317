/*
 * Draws quads through QuadHelper and checks the pixels that land on screen, the coordinates and
 * colours left in the helper's static arrays, and the GL state that remains after a draw. The
 * tests share a fixture whose makeTexture uploads a small four-colour texture and whose TearDown
 * puts texture state back for the next test. Pixels are looked up by world position, and the loops
 * over case tables clear the screen before a draw so that an earlier quad cannot satisfy a later
 * check.
 */
#include "engine/graphics/QuadHelper.h"
#include "engine/graphics/GraphicsGL.h"
#include "support/PixelTest.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Tavrin::Color;
using Tavrin::GraphicsGL;
using Tavrin::QuadHelper;
using Tavrin::Rect;
using Tavrin::Vector2;

Color const BLACK(0, 0, 0);
Color const RED(255, 0, 0);
Color const GREEN(0, 255, 0);
Color const BLUE(0, 0, 255);
Color const WHITE(255, 255, 255);

class QuadHelperTest : public TestSupport::PixelTest {
protected:
    void TearDown() override
    {
        if (mTexture != 0) {
            // Unbinding through GraphicsGL keeps its record right. Deleting a bound texture resets
            // GL's own binding to 0, and the cache would go on holding the dead name.
            GraphicsGL::bindTexture(0);
            glDeleteTextures(1, &mTexture);
        }
        GraphicsGL::setTextureEnabled(false);
        GraphicsGL::setTexCoordArrayEnabled(false);
        PixelTest::TearDown();
    }

    // A 2x2 texture: first row red, green; second row blue, white.
    unsigned makeTexture()
    {
        // Texels are RGBA bytes. The first row uploaded lies at v = 0, which drawQuad puts at the
        // top of the quad.
        unsigned char const texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
        glGenTextures(1, &mTexture);
        GraphicsGL::bindTexture(mTexture);
        // The default minifying filter needs mipmaps, and with a single level uploaded the texture
        // would count as incomplete. Nearest also keeps the four colours unmixed.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
        return mTexture;
    }

    GLuint mTexture = 0;
};

struct ColouredRow {
    Vector2 centre;
    float angle;
    Vector2 size;
    std::vector<Vector2> inside; // offsets from the centre
    std::vector<Vector2> outside;
};

// Offsets sit just inside or outside the edges. Unturned, 40 by 20 reaches 20 across and 10 up, so
// (19, 9) is covered and (21, 0) is not; at 90 degrees the reaches swap. At 45 degrees the long
// bar follows the line y = x: (30, 30) is about 42 from the centre, within the half length of 50,
// while (30, -30) would be hit only if the turn went the other way.
TEST_F(QuadHelperTest, ColouredQuadCoversItsRotatedRectangle)
{
    std::vector<ColouredRow> const rows = {
        {{100, 50}, 0, {40, 20}, {{-19, -9}, {19, 9}, {0, 0}}, {{21, 0}, {-21, 0}, {0, 11}, {0, -11}}},
        {{-200, -100}, 90, {40, 20}, {{-9, -19}, {9, 19}}, {{11, 0}, {-11, 0}, {0, 21}}},
        {{0, 0}, 45, {100, 10}, {{30, 30}, {-30, -30}}, {{30, -30}, {-30, 30}, {50, 0}}},
    };
    for (ColouredRow const& row : rows) {
        glClear(GL_COLOR_BUFFER_BIT);
        QuadHelper::drawQuadColored(row.centre, row.angle, row.size, BLUE);
        std::string const what = "angle " + std::to_string(row.angle);
        for (Vector2 const& offset : row.inside)
            EXPECT_TRUE(isColour(worldPixel(row.centre + offset), BLUE)) << what << " inside " << offset.x << ", " << offset.y;
        for (Vector2 const& offset : row.outside)
            EXPECT_TRUE(isColour(worldPixel(row.centre + offset), BLACK)) << what << " outside " << offset.x << ", " << offset.y;
    }
}

// The rectangle is x, y, width, height in texture space. The first two vertices take v = y +
// height = 0.75 and the last two v = y = 0.5, with u going from 0.25 to 0.25 + 0.5 = 0.75 in both
// pairs.
TEST_F(QuadHelperTest, TextureRectangleGivesTheCornersTextureCoordinates)
{
    makeTexture();
    QuadHelper::drawQuad(mTexture, Vector2(0, 0), 0, Vector2(10, 10), Rect(0.25f, 0.5f, 0.5f, 0.25f), WHITE);
    float const expected[8] = {0.25f, 0.75f, 0.75f, 0.75f, 0.25f, 0.5f, 0.75f, 0.5f};
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(expected[i], QuadHelper::mCustomTexCoords[i]) << "coordinate " << i;
}

TEST_F(QuadHelperTest, TexturedFormsShowTheirPartOfTheTexture)
{
    struct Row {
        char const* what;
        std::function<void(unsigned)> draw;
        // Quadrants of the quad on screen: top left, top right, bottom left, bottom right (y up).
        Color topLeft, topRight, bottomLeft, bottomRight;
    };
    Vector2 const centre(0, 0);
    Vector2 const size(200, 200);
    // Rect(0.5, 0, 0.5, 1) spans the right half of u, so green sits above white. Half a turn swaps
    // diagonal corners. Tinting multiplies per channel: magenta keeps red and blue, turns green
    // black and white magenta.
    std::vector<Row> const rows = {
        {"whole texture", [&](unsigned t) { QuadHelper::drawQuad(t, centre, 0, size, WHITE); }, RED, GREEN, BLUE, WHITE},
        {"bound texture", [&](unsigned) { QuadHelper::drawQuad(centre, 0, size, WHITE); }, RED, GREEN, BLUE, WHITE},
        {"right column", [&](unsigned t) { QuadHelper::drawQuad(t, centre, 0, size, Rect(0.5f, 0, 0.5f, 1), WHITE); },
         GREEN, GREEN, WHITE, WHITE},
        {"one texel, full form",
         [&](unsigned t) {
             QuadHelper::drawQuad(t, centre, 0, size, Rect(0, 0.5f, 0.5f, 0.5f), GL_REPEAT, GL_REPEAT, WHITE, true);
         },
         BLUE, BLUE, BLUE, BLUE},
        {"whole texture, turned half way", [&](unsigned t) { QuadHelper::drawQuad(t, centre, 180, size, WHITE); },
         WHITE, BLUE, GREEN, RED},
        {"tinted", [&](unsigned t) { QuadHelper::drawQuad(t, centre, 0, size, Color(255, 0, 255)); }, RED, BLACK, BLUE,
         Color(255, 0, 255)},
    };
    unsigned const texture = makeTexture();
    for (Row const& row : rows) {
        glClear(GL_COLOR_BUFFER_BIT);
        // One case passes no texture and draws with whatever is bound, so binding has to come
        // before the draw.
        GraphicsGL::bindTexture(texture);
        row.draw(texture);
        struct Spot {
            char const* name;
            Vector2 at;
            Color colour;
        };
        for (Spot const& spot : {Spot{"top left", {-50, 50}, row.topLeft}, Spot{"top right", {50, 50}, row.topRight},
                                 Spot{"bottom left", {-50, -50}, row.bottomLeft},
                                 Spot{"bottom right", {50, -50}, row.bottomRight}}) {
            auto const pixel = worldPixel(spot.at);
            EXPECT_TRUE(isColour(pixel, spot.colour)) << row.what << ", " << spot.name << ": " << describe(pixel);
        }
        EXPECT_TRUE(isColour(worldPixel(Vector2(110, 0)), BLACK)) << row.what;
    }
}

TEST_F(QuadHelperTest, QuadsLeaveTheirArraysOnAndTheModelviewAsItWas)
{
    unsigned const texture = makeTexture();
    // A modelview other than identity tells restoring the matrix apart from resetting it.
    glTranslatef(3, 4, 0);
    GLfloat before[16] = {};
    glGetFloatv(GL_MODELVIEW_MATRIX, before);

    QuadHelper::drawQuad(texture, Vector2(10, 10), 30, Vector2(5, 5), RED);
    // This refers to the live state, so the checks after the second draw see what that draw
    // changed.
    GraphicsGL::State const& state = GraphicsGL::getState();
    EXPECT_TRUE(state.textureUnits[state.activeTextureUnit].texCoordArrayEnabled);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
    EXPECT_EQ(texture, state.textureUnits[state.activeTextureUnit].boundTexture);

    // An untextured draw must switch off the texturing and the coordinate array that the textured
    // draw left on.
    QuadHelper::drawQuadColored(Vector2(10, 10), 30, Vector2(5, 5), RED);
    GLfloat after[16] = {};
    glGetFloatv(GL_MODELVIEW_MATRIX, after);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(before[i], after[i]) << "modelview element " << i;
    EXPECT_TRUE(state.blendingEnabled);
    EXPECT_TRUE(state.vertexArrayEnabled);
    EXPECT_TRUE(state.colorArrayEnabled);
    EXPECT_FALSE(state.textureUnits[state.activeTextureUnit].textureEnabled);
    EXPECT_FALSE(state.textureUnits[state.activeTextureUnit].texCoordArrayEnabled);
    EXPECT_TRUE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_TRUE(glIsEnabled(GL_COLOR_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(RED, Color(QuadHelper::mColors[i * 4], QuadHelper::mColors[i * 4 + 1], QuadHelper::mColors[i * 4 + 2],
                             QuadHelper::mColors[i * 4 + 3]));
}

// The side bars run the full outer height and the top and bottom bars fit between them, meeting at
// x = +-40 when unturned. The points (39, 30) and (41, 30) straddle that seam.
TEST_F(QuadHelperTest, OutlineBarsFrameTheRectangleWithoutOverlapping)
{
    struct Row {
        float angle;
        std::vector<Vector2> frame;  // points on the bars
        std::vector<Vector2> empty;  // inside and outside the frame
    };
    // A 100 by 60 rectangle, thickness 20: bars of 80 by 20 at (0, +-30), 20 by 80 at (+-50, 0).
    std::vector<Row> const rows = {
        {0,
         {{0, 30}, {0, -30}, {50, 0}, {-50, 0}, {55, 35}, {-55, -35}, {39, 30}, {41, 30}, {-39, -21}},
         {{0, 0}, {0, 45}, {65, 0}, {-61, 0}, {35, 15}, {0, -41}}},
        {90, {{-30, 0}, {30, 0}, {0, 50}, {0, -50}, {-35, 55}}, {{0, 0}, {45, 0}, {0, 65}}},
    };
    // Half-transparent: a pixel covered twice would come out brighter.
    Color const half(255, 0, 0, 128);
    // One plain quad in the same colour gives the reference pixel, so bar pixels can be compared
    // exactly, whatever rounding the blending does.
    glClear(GL_COLOR_BUFFER_BIT);
    QuadHelper::drawQuadColored(Vector2(0, 0), 0, Vector2(2, 2), half);
    auto const once = worldPixel(Vector2(0, 0));
    for (Row const& row : rows) {
        glClear(GL_COLOR_BUFFER_BIT);
        QuadHelper::drawQuadOutline(Vector2(0, 0), row.angle, Vector2(100, 60), 20, half);
        for (Vector2 const& p : row.frame) {
            auto const pixel = worldPixel(p);
            EXPECT_EQ(once, pixel) << "angle " << row.angle << " at " << p.x << ", " << p.y << ": " << describe(pixel);
        }
        for (Vector2 const& p : row.empty)
            EXPECT_TRUE(isColour(worldPixel(p), BLACK)) << "angle " << row.angle << " at " << p.x << ", " << p.y;
    }
    // Red 255 at alpha 128 over black gives about 128, and a second layer would give about 192.
    // The bounds show that blending was on; with opaque bars an overlap would go unseen.
    EXPECT_GT(once[0], 100);
    EXPECT_LT(once[0], 160);
}

} // namespace
