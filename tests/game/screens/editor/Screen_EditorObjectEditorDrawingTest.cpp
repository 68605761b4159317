// What the shape editor shows: the red outline of the edited shape with its
// points, the other shapes in grey, the cross through a point being moved,
// a path as a polyline or as a Bezier chain with its handles, the ghosts of
// the object at a path's points, and the buttons over it all. With
// VARNO_OBJECT_EDITOR_FRAME_DIR set the frames are saved there as PNG files.
#include "ObjectEditorFixture.h"

#include "engine/graphics/GraphicsGL.h"
#include "platform/PngWriter.h"
#include "support/GLContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using namespace EditorTests;
using TestSupport::GLContext;

namespace {

class Screen_EditorObjectEditorDrawingTest : public ObjectEditorFixture {
protected:
    // Every screen on the stack, both layers, on black.
    void drawFrame(std::string const& name)
    {
        Tavrin::GraphicsGL::setViewport(0, 0, GLContext::WIDTH, GLContext::HEIGHT);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        unsigned int const layers = Tavrin::ScreenManager::mLayerCount;
        Tavrin::ScreenManager::mLayerCount = 2;
        Tavrin::ScreenManager::draw(Tavrin::ScreenManager::DRAW_ALL);
        Tavrin::ScreenManager::mLayerCount = layers;
        char const* folder = std::getenv("VARNO_OBJECT_EDITOR_FRAME_DIR");
        if (folder == nullptr)
            return;
        int const height = GLContext::HEIGHT;
        size_t const row = size_t(GLContext::WIDTH) * 4;
        std::vector<uint8_t> const frame = gl().readPixels(0, 0, GLContext::WIDTH, height);
        // Rows come bottom first from GL.
        std::vector<uint8_t> flipped(frame.size());
        for (int y = 0; y < height; ++y)
            std::copy(frame.begin() + y * row, frame.begin() + (y + 1) * row, flipped.begin() + (height - 1 - y) * row);
        Ovtv::PngWriter::save(std::string(folder) + "/" + name + ".png", GLContext::WIDTH, height, flipped.data());
    }

    // The pixel under a world point of the screen's view.
    GLContext::Pixel at(ShapeEditor* screen, Vector2 const& world)
    {
        Vector2 const p = screen->_worldToScreen(world);
        return gl().readPixel(int(p.x), GLContext::HEIGHT - 1 - int(p.y));
    }
    GLContext::Pixel atPixel(Vector2 const& p) { return gl().readPixel(int(p.x), GLContext::HEIGHT - 1 - int(p.y)); }

    static bool isRed(GLContext::Pixel const& p) { return p[0] > 200 && p[1] < 60 && p[2] < 60; }
    static bool isGrey(GLContext::Pixel const& p)
    {
        return p[0] > 100 && p[0] < 160 && std::abs(int(p[0]) - int(p[1])) < 8 && std::abs(int(p[0]) - int(p[2])) < 8;
    }
    static bool isYellow(GLContext::Pixel const& p) { return p[0] > 200 && p[1] > 200 && p[2] < 80; }
    static std::string describe(GLContext::Pixel const& p)
    {
        return "(" + std::to_string(p[0]) + ", " + std::to_string(p[1]) + ", " + std::to_string(p[2]) + ")";
    }
};

TEST_F(Screen_EditorObjectEditorDrawingTest, TheShapeIsOutlinedInRedWithItsPointsAndTheOtherShapesInGrey)
{
    writeShape("/Varno/Objects/t_square.hs", {Vector2(-2, -2), Vector2(-2, 2), Vector2(2, 2), Vector2(2, -2)});
    ShapeEditor* screen = openShape("/Varno/Objects/t_square.hs");
    ASSERT_NE(nullptr, screen);
    selectPoints(screen, {0});
    drawFrame("shape_square");
    // The closing edge too, and the inside shows the dark backdrop.
    for (Vector2 const& edge : {Vector2(0, 2), Vector2(2, 0), Vector2(0, -2), Vector2(-2, 0)})
        EXPECT_TRUE(isRed(at(screen, edge))) << edge.x << " " << edge.y << " " << describe(at(screen, edge));
    EXPECT_EQ(0, at(screen, Vector2(0, 0))[0]);
    // The selected point is a red disc three line widths across, the others grey ones of two.
    float const u = 0.005f * 12.0f;
    Vector2 const inSelected(-2 + 2.5f * u, -2);
    Vector2 const inOther(2 + 1.5f * u, 2);
    EXPECT_TRUE(isRed(at(screen, inSelected))) << describe(at(screen, inSelected));
    EXPECT_TRUE(isGrey(at(screen, inOther))) << describe(at(screen, inOther));
    EXPECT_FALSE(isGrey(at(screen, Vector2(2 + 2.5f * u, 2))));
    // The back button is drawn over the view.
    GLContext::Pixel const back = atPixel(widget(screen, ShapeEditor::OW_BACK)->getWorldPosition() + Vector2(-80, 0));
    EXPECT_GT(int(back[1]), 60) << describe(back);

    // A point moved: a grey cross through the whole view.
    Vector2 const row(40, pixelOf(screen, 0).y);
    EXPECT_EQ(0, atPixel(row)[0]);
    fingerDown(pixelOf(screen, 0));
    dragBy(screen, Vector2(3, 0));
    drawFrame("shape_square_moving");
    EXPECT_TRUE(isGrey(atPixel(row))) << describe(atPixel(row));
    send(screen, Tavrin::Widget_Canvas::EVENT_RELEASE);

    // Another shape: the square becomes grey where the triangle does not cover it.
    press(screen, ShapeEditor::OW_ADD_SHAPE);
    drawFrame("shape_two");
    EXPECT_TRUE(isGrey(at(screen, Vector2(-2, 0.5f)))) << describe(at(screen, Vector2(-2, 0.5f)));
    EXPECT_TRUE(isRed(at(screen, Vector2(1, 0)))) << describe(at(screen, Vector2(1, 0)));
}

TEST_F(Screen_EditorObjectEditorDrawingTest, APathIsAPolylineOrInCurveModeABezierChainWithHandles)
{
    // Clear of the buttons down the right edge.
    std::vector<Vector2> const points = {Vector2(-3, -2), Vector2(-3, 2), Vector2(3, 2), Vector2(3, -2)};
    // The curve at t = 4/9 and 5/9: the line between them runs level at this height.
    float const curveTop = 702.0f / 729.0f;
    struct Case {
        bool curve;
        bool straightLines;
    };
    for (Case const& c : {Case{false, true}, Case{true, false}}) {
        SCOPED_TRACE(c.curve);
        ShapeEditor* screen = openPath(points, c.curve);
        ASSERT_NE(nullptr, screen);
        drawFrame(c.curve ? "path_curve" : "path_polyline");
        Vector2 const chord(0, 2);
        Vector2 const onCurve(0, curveTop);
        EXPECT_EQ(c.straightLines, isRed(at(screen, chord))) << describe(at(screen, chord));
        EXPECT_EQ(!c.straightLines, isRed(at(screen, onCurve))) << describe(at(screen, onCurve));
        // The open polyline has no closing edge; the curve's handles are grey.
        EXPECT_FALSE(isRed(at(screen, Vector2(0, -2))));
        if (c.curve) {
            EXPECT_TRUE(isGrey(at(screen, Vector2(-3, 0)))) << describe(at(screen, Vector2(-3, 0)));
            EXPECT_TRUE(isGrey(at(screen, Vector2(3, 0)))) << describe(at(screen, Vector2(3, 0)));
        } else {
            EXPECT_TRUE(isRed(at(screen, Vector2(-3, 0))));
        }
        // The path's backdrop.
        EXPECT_EQ(50, at(screen, Vector2(0, -1))[0]);
        TestSupport::clearScreens();
    }
}

TEST_F(Screen_EditorObjectEditorDrawingTest, GhostsOfTheObjectStandAtThePathsPoints)
{
    writeDefinition("/Varno/Objects/t_box.hs", {});
    Screen_Editor* editor = pushEditor(writeLevel(
        "ghosts", object("mover", Vector2(10, 5), {{"Filename", "/Varno/Objects/t_box.hs"}})));
    ASSERT_NE(nullptr, editor);
    InteractiveObject* mover = objectNamed(*editor, "mover");
    ASSERT_NE(nullptr, mover);
    Tavrin::PropertyList parameters = pathParameters("mover", {Vector2(0, 0), Vector2(0, 6)});
    parameters.setValueForKey("DrawObjectGhostsAtPoints", Tavrin::Property(1));
    parameters.setValueForKey("CamPos", Tavrin::Property(mover->transformPoint(Vector2(0, 3))));
    parameters.setValueForKey("CamSize", Tavrin::Property(Vector2(24, 13.5f)));
    ShapeEditor* screen = push(parameters);
    ASSERT_NE(nullptr, screen);
    drawFrame("path_ghosts");
    // The box's right edge beside each point, and the path between them in red.
    float const half = mover->getShapes()[0][2].x - mover->getWorldPosition().x;
    for (Vector2 const& local : {Vector2(0, 0), Vector2(0, 6)}) {
        Vector2 const edge = mover->transformPoint(local) + Vector2(half, 0);
        EXPECT_TRUE(isYellow(at(screen, edge))) << describe(at(screen, edge));
    }
    EXPECT_TRUE(isRed(at(screen, mover->transformPoint(Vector2(0, 3)))));
}

TEST_F(Screen_EditorObjectEditorDrawingTest, AShippedObjectShowsItsSpritesUnderTheOutline)
{
    ShapeEditor* screen = openShape("/Varno/Objects/spout.hs");
    ASSERT_NE(nullptr, screen);
    selectPoints(screen, {2});
    drawFrame("shape_spout");
    // Inside the outline the spout's picture, not the backdrop.
    GLContext::Pixel const inside = at(screen, Vector2(0.5f, 1.0f));
    EXPECT_GT(int(inside[0]) + int(inside[1]) + int(inside[2]), 60) << describe(inside);
    EXPECT_TRUE(isRed(at(screen, Vector2(0, 2)))) << describe(at(screen, Vector2(0, 2)));
}

} // namespace
