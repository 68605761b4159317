#include "engine/graphics/ScreenBox.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace {

using Tavrin::ScreenBox;
using Tavrin::Vector2;

// glOrtho's matrix, column-major, for a camera over left..right, bottom..top.
std::vector<float> ortho(float left, float right, float bottom, float top)
{
    std::vector<float> m(16, 0.0f);
    m[0] = 2.0f / (right - left);
    m[5] = 2.0f / (top - bottom);
    m[10] = -1.0f;
    m[12] = -(right + left) / (right - left);
    m[13] = -(top + bottom) / (top - bottom);
    m[15] = 1.0f;
    return m;
}

std::vector<float> translation(float x, float y, float z)
{
    std::vector<float> m(16, 0.0f);
    m[0] = m[5] = m[10] = m[15] = 1.0f;
    m[12] = x;
    m[13] = y;
    m[14] = z;
    return m;
}

}  // namespace

namespace Tavrin {
void PrintTo(ScreenBox const& box, std::ostream* out)
{
    *out << "(" << box.x() << ", " << box.y() << ", " << box.width() << " x " << box.height() << ")";
}
}  // namespace Tavrin

namespace {

TEST(ScreenBox, FromWorld_PixelsTheBoxCanCoverUnderTheCamera)
{
    // A camera over 128 x 64 units and a 1024 x 512 viewport: 8 pixels a unit.
    std::vector<float> const camera = ortho(0.0f, 128.0f, 0.0f, 64.0f);
    int const screen[4] = {0, 0, 1024, 512};
    struct Row {
        Vector2 min;
        Vector2 max;
        std::vector<float> modelview;
        int margin;
        ScreenBox expected;
    };
    std::vector<Row> const rows = {
        // Whole pixels stay whole; a margin grows every side.
        {{32, 0}, {96, 64}, translation(0, 0, 0), 0, ScreenBox(256, 0, 512, 512)},
        {{32, 0}, {96, 64}, translation(0, 0, 0), 2, ScreenBox(254, 0, 516, 512)},
        // Parts of a pixel round outwards.
        {{32.1f, 10.1f}, {32.2f, 10.2f}, translation(0, 0, 0), 0, ScreenBox(256, 80, 2, 2)},
        // A z offset, as the world stacks its layers, changes nothing; a shift moves the box.
        {{32, 0}, {96, 64}, translation(0, 0, -0.6f), 0, ScreenBox(256, 0, 512, 512)},
        {{32, 8}, {64, 16}, translation(8, 0, 0), 0, ScreenBox(320, 64, 256, 64)},
        // Past the view: cut at its edges, or nothing at all.
        {{-50, -50}, {10, 10}, translation(0, 0, 0), 1, ScreenBox(0, 0, 81, 81)},
        {{200, 10}, {300, 20}, translation(0, 0, 0), 4, ScreenBox()},
        // An inverted box (no vertex) covers nothing.
        {{1, 1}, {-1, -1}, translation(0, 0, 0), 4, ScreenBox()},
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        Row const& row = rows[i];
        EXPECT_EQ(row.expected,
                  ScreenBox::fromWorld(row.min, row.max, camera.data(), row.modelview.data(), screen, row.margin));
    }
}

TEST(ScreenBox, FromWorld_KeepsToAViewportAwayFromTheOrigin)
{
    // 16 pixels a unit across, 8 up.
    std::vector<float> const camera = ortho(0.0f, 16.0f, 0.0f, 16.0f);
    std::vector<float> const identity = translation(0, 0, 0);
    int const viewport[4] = {100, 50, 256, 128};
    EXPECT_EQ(ScreenBox(132, 66, 32, 16),
              ScreenBox::fromWorld({2, 2}, {4, 4}, camera.data(), identity.data(), viewport, 0));
    EXPECT_EQ(ScreenBox(100, 50, 256, 128),
              ScreenBox::fromWorld({-5, -5}, {20, 20}, camera.data(), identity.data(), viewport, 3));
}

TEST(ScreenBox, MappedTo_TheSameViewInAnotherViewport)
{
    int const target[4] = {0, 0, 640, 360};
    int const screen[4] = {0, 0, 1280, 720};
    struct Row {
        ScreenBox box;
        int const* from;
        int const* to;
        int margin;
        ScreenBox expected;
    };
    std::vector<Row> const rows = {
        {ScreenBox(10, 20, 30, 40), target, screen, 0, ScreenBox(20, 40, 60, 80)},
        {ScreenBox(10, 20, 30, 40), target, screen, 2, ScreenBox(18, 38, 64, 84)},
        // Down to a smaller viewport, odd corners round outwards.
        {ScreenBox(11, 21, 31, 41), screen, target, 0, ScreenBox(5, 10, 16, 21)},
        {ScreenBox(600, 300, 100, 100), target, screen, 4, ScreenBox(1196, 596, 84, 124)},
        {ScreenBox(), target, screen, 4, ScreenBox()},
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].expected, rows[i].box.mappedTo(rows[i].from, rows[i].to, rows[i].margin));
    }
}

TEST(ScreenBox, Grown_KeepsInsideTheViewportAndEmptyStaysEmpty)
{
    int const viewport[4] = {0, 0, 1280, 720};
    EXPECT_EQ(ScreenBox(6, 16, 38, 48), ScreenBox(10, 20, 30, 40).grown(4, viewport));
    EXPECT_EQ(ScreenBox(0, 0, 1280, 720), ScreenBox(2, 2, 1276, 716).grown(4, viewport));
    EXPECT_TRUE(ScreenBox().grown(4, viewport).isEmpty());
}

}  // namespace
