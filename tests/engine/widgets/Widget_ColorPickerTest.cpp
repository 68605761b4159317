/*
 * Tests a grid of colour swatches that can be picked by finger or by colour: how it is built, how
 * a choice is found and reported, and how it is drawn. Swatches lie row by row, so the index used
 * for lookups and reports is column + row * columns, with the last column a grey ramp. Tests that
 * need no touch routing build a picker directly and read its state, while the fixture tests send
 * fingers through a manager and read what a frame reports. The drawing tests look at the batch's
 * layers when textures are set and at real pixels when they are not.
 */
#include "engine/widgets/Widget_ColorPicker.h"

#include "engine/graphics/SpriteBatch.h"
#include "support/GestureFixture.h"
#include "support/LogCapture.h"
#include "support/PixelTest.h"
#include "support/SpriteFrames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <tuple>
#include <vector>

using Tavrin::Color;
using Tavrin::SpriteBatch;
using Tavrin::Vector2;
using Tavrin::Widget;
using Tavrin::Widget_ColorPicker;

namespace {

// Widens the channels to int so that a failed comparison prints numbers, and so that a colour can
// be a key in the sets of the drawing test.
std::vector<int> rgba(Color const& c)
{
    return {c.r, c.g, c.b, c.a};
}

// Hue in degrees of a colour, from its channels.
float hueOf(Color const& c)
{
    // Needs a colour that is not grey: with equal channels d is 0 and the divisions below have no
    // meaning. The callers keep to the hue columns for this reason.
    float const r = c.r / 255.0f, g = c.g / 255.0f, b = c.b / 255.0f;
    float const mx = std::max({r, g, b}), mn = std::min({r, g, b});
    float const d = mx - mn;
    float h;
    // The largest channel picks the 120-degree sector, and the other two give the place within it.
    // For (255, 219, 0) red is largest, so h is 0.859 and the hue about 51.5 degrees.
    if (mx == r)
        h = std::fmod((g - b) / d, 6.0f);
    else if (mx == g)
        h = (b - r) / d + 2.0f;
    else
        h = (r - g) / d + 4.0f;
    h *= 60.0f;
    // fmod keeps the sign of its first argument, so a red with more blue than green comes out
    // negative. (255, 0, 37) gives about -8.7, which wraps to 351.3.
    return h < 0.0f ? h + 360.0f : h;
}

Tavrin::FingerInfo fingerAt(float x, float y)
{
    // Only the position is filled in; the other fields keep what the default constructor gives
    // them.
    Tavrin::FingerInfo finger;
    finger.curPos = Vector2(x, y);
    return finger;
}

// 8 columns by 5 rows of 20x20 cells with a 30-pixel margin, centred at (640, 360):
// the grid runs from x 560 to 720 and from y 310 to 410.
class ColorPickerTest : public TestSupport::GestureFixture {
protected:
    Widget_ColorPicker* add()
    {
        // The cell size follows from the margins: (220 - 2 * 30) / 8 = 20 wide and (160 - 2 * 30)
        // / 5 = 20 high.
        auto* picker = new Widget_ColorPicker(4, Vector2(640, 360), Vector2(220, 160), 8, 5, 1.0f, 30,
                                              Tavrin::SharedPtr<Tavrin::Texture>(),
                                              Tavrin::SharedPtr<Tavrin::Texture>(),
                                              Tavrin::SharedPtr<Tavrin::Texture>());
        // The test keeps a plain pointer for later calls and does not delete the picker after
        // handing it to the manager.
        manager.addWidget(picker, 1);
        return picker;
    }

    // (index, final) of each report of one frame.
    std::vector<std::pair<int, bool>> reports()
    {
        // Each call runs a frame, so two calls in a row compare two successive frames. A second,
        // empty result shows that the first report was not repeated.
        std::vector<std::pair<int, bool>> out;
        for (auto const& event : frame())
            out.push_back({event.ret.intValue1, event.ret.boolValue});
        return out;
    }

    using Reports = std::vector<std::pair<int, bool>>;
};

TEST(ColorPickerSwatches, EightByFiveWithFullEdgeFade)
{
    Widget_ColorPicker picker(1, Vector2(0, 0), Vector2(160, 100), 8, 5, 1.0f);
    // An ASSERT, because the lookups below would read past the end of a shorter vector.
    ASSERT_EQ(picker.getSwatchColors().size(), 40u);
    EXPECT_FLOAT_EQ(picker.getCellWidth(), 20.0f);
    EXPECT_FLOAT_EQ(picker.getCellHeight(), 20.0f);

    struct Row {
        int row, column;
        Color colour;
    };
    std::vector<Row> const rows = {
        {2, 0, Color(255, 0, 0)},       // full red in the middle row
        {0, 0, Color(255, 255, 255)},   // top row faded fully to white
        {4, 0, Color(0, 0, 0)},         // bottom row fully to black
        {0, 7, Color(255, 255, 255)},   // grey ramp: white at the top
        {4, 7, Color(0, 0, 0)},         // and black at the bottom
    };
    // Row 4, column 7 is index 7 + 4 * 8 = 39, the last of the 40.
    for (Row const& row : rows)
        EXPECT_EQ(rgba(picker.getSwatchColors()[row.column + row.row * 8]), rgba(row.colour))
            << "row " << row.row << " column " << row.column;

    // Stops before column 7, which holds the greys and has no hue. The other seven columns share
    // the circle, 360 / 7 degrees apart.
    for (int c = 0; c < 7; ++c) {
        Color const& swatch = picker.getSwatchColors()[c + 2 * 8];
        // A largest channel of 255 with a smallest of 0 means full value and full saturation, so
        // the middle row carries no fade even at edge amount 1.
        EXPECT_EQ(std::max({swatch.r, swatch.g, swatch.b}), 255) << c;
        EXPECT_EQ(std::min({swatch.r, swatch.g, swatch.b}), 0) << c;
        // Channels are whole numbers, so a hue can't be hit exactly. One step of the middle
        // channel is 60 / 255, about 0.24 degrees, well inside the tolerance.
        EXPECT_NEAR(hueOf(swatch), c * 360.0f / 7.0f, 1.5f) << c; // 0, 51.43, 102.86 ... 308.57
    }
    // Mid grey in the middle of the ramp; the rows between step down evenly.
    Color const& mid = picker.getSwatchColors()[7 + 2 * 8];
    // Accepts 127 and 128, so the test does not depend on which way a half is rounded.
    EXPECT_NEAR(mid.r, 127.5, 1.0);
    EXPECT_TRUE(mid.r == mid.g && mid.g == mid.b);
    EXPECT_GT(picker.getSwatchColors()[7 + 1 * 8].r, mid.r);
    EXPECT_LT(picker.getSwatchColors()[7 + 3 * 8].r, mid.r);
    // Half-way rows: half saturation above, half value below.
    EXPECT_EQ(picker.getSwatchColors()[0 + 1 * 8].r, 255);
    // Row 1 is half-way between the white of row 0 and the red of row 2: red stays at 255 while
    // green has come down from 255 to about 127.
    EXPECT_NEAR(picker.getSwatchColors()[0 + 1 * 8].g, 127.5, 1.0);
    EXPECT_NEAR(picker.getSwatchColors()[0 + 3 * 8].r, 127.5, 1.0);
    EXPECT_EQ(picker.getSwatchColors()[0 + 3 * 8].g, 0);
}

TEST(ColorPickerSwatches, NoEdgeAmountKeepsEveryRowFullColour)
{
    // The last argument is the edge amount. At 0 the top and bottom rows get no white or black
    // mixed in, so column 0 is the same red all the way down.
    Widget_ColorPicker picker(1, Vector2(0, 0), Vector2(160, 100), 8, 5, 0.0f);
    for (int r = 0; r < 5; ++r)
        EXPECT_EQ(rgba(picker.getSwatchColors()[r * 8]), rgba(Color(255, 0, 0))) << r;
}

TEST(ColorPickerSwatches, ChangingCountsOrPaddingRebuildsButKeepsTheSelection)
{
    // Without counts there is nothing to build, so the list starts empty and fills once the
    // setters below have given both columns and rows.
    Widget_ColorPicker picker(1, Vector2(0, 0), Vector2(160, 100));
    EXPECT_TRUE(picker.getSwatchColors().empty());
    picker.setColumnCount(4);
    picker.setRowCount(3);
    picker.setEdgeAmount(1.0f);
    ASSERT_EQ(picker.getSwatchColors().size(), 12u);
    EXPECT_EQ(rgba(picker.getSwatchColors()[0]), rgba(Color(255, 255, 255)));
    // Four columns leave three hues, 0, 120 and 240 degrees, beside the greys. Blue is 240, hence
    // column 2, and it is unfaded in the middle one of three rows.
    picker.setSelection(Color(0, 0, 255), false);
    EXPECT_EQ(picker.getSelectedRow(), 1);
    EXPECT_EQ(picker.getSelectedColumn(), 2);
    picker.setEdgePadding(10);
    // The padding is taken off both sides: (160 - 2 * 10) / 4 = 35 and (100 - 2 * 10) / 3 = 26.67.
    EXPECT_FLOAT_EQ(picker.getCellWidth(), 35.0f);
    EXPECT_FLOAT_EQ(picker.getCellHeight(), 80.0f / 3.0f);
    // The selection is kept as a row and column, not as a colour. After this change column 2
    // stands for another hue, 2 * 360 / 5 = 144 degrees, yet the selection does not follow the
    // blue.
    picker.setColumnCount(6);
    EXPECT_EQ(picker.getSwatchColors().size(), 18u);
    EXPECT_EQ(picker.getSelectedRow(), 1);
    EXPECT_EQ(picker.getSelectedColumn(), 2);
}

TEST(ColorPickerSelection, NearestSwatchOrNone)
{
    Widget_ColorPicker picker(1, Vector2(0, 0), Vector2(160, 100), 8, 5, 1.0f);
    struct Row {
        Color colour;
        int row, column;
    };
    std::vector<Row> const rows = {
        {Color(250, 5, 5), 2, 0},
        {picker.getSwatchColors()[5 + 3 * 8], 3, 5},
        // White is both (0, 0) and (0, 7) and every top row: the first column wins.
        {Color(255, 255, 255), 0, 0},
        {Color(10, 10, 10), 4, 0},
        {Color(200, 40, 160), -1, -1}, // nowhere near a swatch
    };
    for (Row const& row : rows) {
        // Row 9 lies outside the five rows, so a call that left the old selection in place would
        // fail here. It matters most for the colour without a match, which must write -1.
        picker.setSelectedRow(9);
        picker.setSelection(row.colour, false);
        EXPECT_EQ(picker.getSelectedRow(), row.row);
        EXPECT_EQ(picker.getSelectedColumn(), row.column);
    }
    Widget::WidgetActionRet ret;
    EXPECT_FALSE(picker.update(0.0f, ret)); // not reported without the flag
}

TEST_F(ColorPickerTest, SetSelectionReportsAtTheNextUpdateWhenAsked)
{
    Widget_ColorPicker* picker = add();
    // Full red is row 2, column 0, so index 0 + 2 * 8 = 16. The report is not marked final,
    // because no finger made the choice.
    picker->setSelection(Color(255, 0, 0), true);
    EXPECT_EQ(reports(), (Reports{{16, false}}));
    EXPECT_EQ(reports(), Reports{});
    // No selection is reported as -1, not as an index made of the markers.
    picker->setSelection(Color(200, 40, 160), true);
    EXPECT_EQ(reports(), (Reports{{-1, false}}));
}

TEST_F(ColorPickerTest, TouchSelectsAtOnce)
{
    add();
    // (630 - 560) / 20 = 3.5 and (360 - 310) / 20 = 2.5, so column 3 and row 2, index 3 + 2 * 8 =
    // 19.
    down(1, 630, 360); // row 2, column 3
    EXPECT_EQ(reports(), (Reports{{19, true}}));
    EXPECT_EQ(reports(), Reports{});
    // (655 - 560) / 20 = 4.75 and (375 - 310) / 20 = 3.25 give index 4 + 3 * 8 = 28. Without
    // fire-on-up a change is final as soon as it is reported, so the lift below adds nothing.
    move(1, 655, 375); // row 3, column 4
    EXPECT_EQ(reports(), (Reports{{28, true}}));
    up(1);
    EXPECT_EQ(reports(), Reports{});
}

TEST_F(ColorPickerTest, FireOnUpReportsChangesThenTheChoiceAtTheLift)
{
    Widget_ColorPicker* picker = add();
    // In this mode the swatches passed on the way are reported as not final, and the lift repeats
    // the last one as final. A listener that acts only on final reports therefore hears once per
    // touch.
    picker->setFireOnUp(true);
    down(1, 630, 360);
    EXPECT_EQ(reports(), (Reports{{19, false}}));
    move(1, 570, 320); // row 0, column 0
    EXPECT_EQ(reports(), (Reports{{0, false}}));
    move(1, 630, 360);
    EXPECT_EQ(reports(), (Reports{{19, false}}));
    up(1);
    EXPECT_EQ(reports(), (Reports{{19, true}}));
}

TEST_F(ColorPickerTest, LiftFiresEvenWithoutATouchedSwatch)
{
    Widget_ColorPicker* picker = add();
    picker->setFireOnUp(true);
    // Sets the selection through the plain setters, which cause no report of their own: the frame
    // after the press is empty.
    picker->setSelectedRow(1);
    picker->setSelectedColumn(2);
    // The picker starts at (530, 280), so the press is inside it, but the point is 25 left of the
    // grid and 20 above it. The selection stays, and the lift reports it as 2 + 1 * 8 = 10.
    down(1, 535, 290); // in the margin, more than a cell from the grid
    EXPECT_EQ(reports(), Reports{});
    up(1);
    EXPECT_EQ(reports(), (Reports{{10, true}}));
}

TEST_F(ColorPickerTest, FingerLeavingThePickerIsLetGoWithTheSelectionKept)
{
    Widget_ColorPicker* picker = add();
    picker->setFireOnUp(true);
    down(1, 630, 360);
    // Uses up the report of the press, so that the empty result below speaks only of the finger
    // leaving.
    frame();
    move(1, 900, 100);
    // Cleared after the move and before the frame, because the release is logged while the frame
    // runs. Entry 0 below is then the leaving and not something from the press.
    log.focus.clear();
    EXPECT_EQ(reports(), Reports{});
    ASSERT_FALSE(log.focus.empty());
    EXPECT_EQ(log.focus[0].second, Tavrin::FE_RELEASED_LEFT);
    EXPECT_EQ(picker->getSelectedRow(), 2);
    EXPECT_EQ(picker->getSelectedColumn(), 3);
    // The picker no longer holds this finger, so even with fire-on-up its lift brings no final
    // report.
    up(1);
    EXPECT_EQ(reports(), Reports{});
}

TEST(ColorPickerFinger, PositionsToSwatches)
{
    Widget_ColorPicker picker(1, Vector2(640, 360), Vector2(220, 160), 8, 5, 1.0f, 30,
                              Tavrin::SharedPtr<Tavrin::Texture>(), Tavrin::SharedPtr<Tavrin::Texture>(),
                              Tavrin::SharedPtr<Tavrin::Texture>());
    float const inf = std::numeric_limits<float>::infinity();
    float const nan = std::numeric_limits<float>::quiet_NaN();
    struct Row {
        float x, y;
        int row, column; // -1, -1: no change
    };
    // Cells are found by dividing the distance from the grid's corner by 20. At x 550 that is -0.5
    // and still counts as column 0, while at 540 it is -1 and selects nothing. On the far side
    // there is no such tolerance: 720 gives 8.0, already past column 7.
    std::vector<Row> const rows = {
        {560, 310, 0, 0},        // the grid's top-left corner
        {580, 330, 1, 1},        // exactly on a border: the cell after it
        {719.9f, 409.9f, 4, 7},  // just inside the bottom-right corner
        {720, 360, -1, -1},      // the right edge is outside
        {640, 410, -1, -1},      // and so is the bottom edge
        {550, 360, 2, 0},        // less than a cell left of the grid: column 0
        {640, 295, 0, 4},        // less than a cell above: row 0
        {540, 360, -1, -1},      // a whole cell left: nothing
        {640, 290, -1, -1},      // a whole cell above
        {1e30f, 360, -1, -1},    // far enough to overflow an int
        {-1e30f, -1e30f, -1, -1},
        {inf, 360, -1, -1},
        {nan, 360, -1, -1},
    };
    for (Row const& row : rows) {
        // Clears what the previous row left behind. Without this, a point that selects nothing
        // would show the last hit and its changed flag.
        picker.setSelectedRow(-1);
        picker.setSelectedColumn(-1);
        picker.setSelectionChanged(false);
        Tavrin::FingerInfo finger = fingerAt(row.x, row.y);
        picker._updateFinger(&finger);
        EXPECT_EQ(picker.getSelectedRow(), row.row) << row.x << ", " << row.y;
        EXPECT_EQ(picker.getSelectedColumn(), row.column) << row.x << ", " << row.y;
        // The flag must rise with a hit and stay down otherwise, since a false change would be
        // reported at the next update.
        EXPECT_EQ(picker.isSelectionChanged(), row.row >= 0) << row.x << ", " << row.y;
    }
    // Passes by returning: a null finger has to be tolerated, and there is no result to check.
    picker._updateFinger(nullptr);
}

TEST(ColorPickerFinger, TurnedPickerReadsTheFingerInItsOwnAxes)
{
    // Landscape up is turned 90 degrees: the grid's x runs down the screen.
    Widget_ColorPicker picker(1, Vector2(640, 360), Vector2(160, 100), 8, 5, 1.0f);
    picker.setOrientation(Tavrin::WO_LANDSCAPE_UP);
    // The turn maps the screen offset (-40, -70) to (-70, 40). From the grid's corner at (-80,
    // -50) that is (10, 90), so column 0.5 and row 4.5. Unturned, y -70 would lie a whole cell
    // above the grid and select nothing.
    Tavrin::FingerInfo finger = fingerAt(640 - 40, 360 - 70); // grid point (-70, 40): column 0, row 4
    picker._updateFinger(&finger);
    EXPECT_EQ(picker.getSelectedRow(), 4);
    EXPECT_EQ(picker.getSelectedColumn(), 0);
}

TEST(ColorPickerFaults, UnusableGridsTakeNoTouchAndSelectNothing)
{
    float const nan = std::numeric_limits<float>::quiet_NaN();
    struct Row {
        int columns, rows;
        Vector2 size;
        int padding;
        size_t swatches;
    };
    // The first three rows have no usable count and so no swatches. The last three have good
    // counts but no usable room: the colours are built all the same, as they don't depend on the
    // size. A padding of 80 leaves 160 - 2 * 80 = 0 in width.
    std::vector<Row> const rows = {
        {0, 5, Vector2(160, 100), 0, 0u},
        {8, 0, Vector2(160, 100), 0, 0u},
        {-3, 5, Vector2(160, 100), 0, 0u},
        {8, 5, Vector2(0, 0), 0, 40u},
        {8, 5, Vector2(nan, 100), 0, 40u},
        {8, 5, Vector2(160, 100), 80, 40u}, // the margins leave no room
    };
    for (Row const& row : rows) {
        // Made before the picker so that it catches messages from the constructor and the setters
        // alike.
        TestSupport::LogCapture log;
        Widget_ColorPicker picker(1, Vector2(0, 0), Vector2(0, 0));
        picker.setBGTexture(TestSupport::standInTexture("/bg.png", 2));
        // Size and padding go in before the counts, so the grid is first built when the bad room
        // is already in place.
        picker.setBaseSize(row.size);
        picker.setEdgePadding(row.padding);
        picker.setColumnCount(row.columns);
        picker.setRowCount(row.rows);
        EXPECT_EQ(picker.getSwatchColors().size(), row.swatches);
        EXPECT_EQ(picker.getCellWidth(), 0.0f);
        // The message is expected only where there are swatches to place; a grid without columns
        // or rows is not asked to log it.
        if (row.swatches > 0u) {
            EXPECT_TRUE(log.contains("no room"));
        }
        Tavrin::FingerInfo finger = fingerAt(0, 0);
        picker.setSelectedRow(-1);
        picker.setSelectedColumn(-1);
        // The press is still accepted, though it can't select a swatch.
        EXPECT_TRUE(picker.acceptNewFingerDown(1, &finger));
        EXPECT_EQ(picker.getSelectedRow(), -1);
        picker.setSelection(Color(255, 255, 255), true);
        // Only checked without swatches. Matching by colour needs no room, so white may well be
        // found in the rows that have 40 colours.
        if (row.swatches == 0u) {
            EXPECT_EQ(picker.getSelectedRow(), -1);
        }
        Widget::WidgetActionRet ret;
        // The result doesn't matter here, only that an update with such a grid returns.
        picker.update(0.0f, ret);
        SpriteBatch batch;
        batch.start();
        // With a texture set, a drawn swatch would end up in the batch, where the check below can
        // see it. Untextured swatches are drawn at once and would be missed.
        picker.setSwatchTexture(TestSupport::standInTexture("/swatch.png", 3));
        picker.draw(&batch);
        EXPECT_EQ(batch.getLayers().count(1), 0u); // no swatch drawn
    }
}

TEST(ColorPickerFaults, SingleRowAndColumnBuildWithoutDividingByZero)
{
    // With one row there is no distance from top to bottom to divide by. The row counts as the
    // middle one: unfaded colours, and mid grey in the last column.
    Widget_ColorPicker row(1, Vector2(0, 0), Vector2(160, 20), 8, 1, 1.0f);
    EXPECT_EQ(rgba(row.getSwatchColors()[0]), rgba(Color(255, 0, 0))); // the middle row's full colour
    EXPECT_NEAR(row.getSwatchColors()[7].r, 127.5, 1.0);
    // A single column is also the last one, so it holds the greys and no hue.
    Widget_ColorPicker column(2, Vector2(0, 0), Vector2(20, 100), 1, 5, 1.0f);
    EXPECT_EQ(rgba(column.getSwatchColors()[0]), rgba(Color(255, 255, 255))); // only the grey ramp
    EXPECT_EQ(rgba(column.getSwatchColors()[4]), rgba(Color(0, 0, 0)));
}

TEST(ColorPickerDraw, TexturedBackgroundOnItsLayerGridAndIconAbove)
{
    // The second argument is the texture name that the draw actions carry, and it is how the
    // checks below tell the four pictures apart.
    auto bg = TestSupport::standInTexture("/bg.png", 2);
    auto swatch = TestSupport::standInTexture("/swatch.png", 3);
    auto hilight = TestSupport::standInTexture("/hilight.png", 4);
    auto icon = TestSupport::standInTexture("/icon.png", 5);
    // The margin of 10 leaves 80 x 40 for 4 x 3 cells, so a cell is 20 wide and 13.33 high.
    Widget_ColorPicker picker(1, Vector2(640, 360), Vector2(100, 60), 4, 3, 1.0f, 10, bg, swatch, hilight);
    picker.setIcon(icon, Vector2(16, 8));
    picker.setLayer(6);
    picker.setSelectedRow(1);
    picker.setSelectedColumn(2); // centre (640 - 40 + 10 + 40, 360 - 20 + 6.67 + 13.33) = (650, 360)
    SpriteBatch batch;
    batch.start();
    picker.draw(&batch);

    // Returns left, top, right and bottom around the vertices drawn with one texture on one layer,
    // and adds their colours to the set. A missing layer makes at() throw.
    auto boxOf = [&](int layer, unsigned texture, std::set<std::vector<int>>& colours) {
        // Starts inside out, so the first vertex sets all four sides. If nothing matches, the box
        // keeps these values and the comparison fails.
        float box[4] = {1e9f, 1e9f, -1e9f, -1e9f};
        for (auto* action : batch.getLayers().at(layer)) {
            if (action->textureName != texture)
                continue;
            for (auto const& v : action->verts) {
                box[0] = std::min(box[0], v.x);
                box[1] = std::min(box[1], v.y);
                box[2] = std::max(box[2], v.x);
                box[3] = std::max(box[3], v.y);
                colours.insert({v.r, v.g, v.b, v.a});
            }
        }
        return std::vector<float>(box, box + 4);
    };
    auto near = [](std::vector<float> const& box, std::vector<float> const& expected) {
        // This ASSERT leaves only the lambda, not the test, and compiles because the lambda
        // returns void.
        ASSERT_EQ(box.size(), expected.size());
        for (size_t i = 0; i < box.size(); ++i)
            EXPECT_NEAR(box[i], expected[i], 1e-3) << i;
    };
    std::set<std::vector<int>> colours;
    near(boxOf(6, 2, colours), {590, 330, 690, 390});
    EXPECT_EQ(colours, (std::set<std::vector<int>>{{255, 255, 255, 255}}));
    EXPECT_EQ(colours.size(), 1u); // no swatch on the background's layer

    std::set<std::vector<int>> swatchColours;
    near(boxOf(7, 3, swatchColours), {600, 340, 680, 380});
    std::set<std::vector<int>> expected;
    // A set drops repeats such as the whites of the top row, so this compares which colours were
    // drawn and not where.
    for (Color const& c : picker.getSwatchColors())
        expected.insert(rgba(c));
    EXPECT_EQ(swatchColours, expected);

    std::set<std::vector<int>> hilightColours;
    near(boxOf(7, 4, hilightColours), {640, 360 - 20.0f / 3.0f, 660, 360 + 20.0f / 3.0f});
    // The highlight is tinted with the colour of the swatch it marks, index 2 + 1 * 4 = 6.
    EXPECT_EQ(hilightColours, (std::set<std::vector<int>>{rgba(picker.getSwatchColors()[2 + 1 * 4])}));

    std::set<std::vector<int>> iconColours;
    // The icon is 16 x 8 and starts at x 690, the right edge of the whole picker with its margin.
    near(boxOf(7, 5, iconColours), {690, 387, 706, 395}); // right of the grid, toward its bottom
    EXPECT_EQ(iconColours, (std::set<std::vector<int>>{{255, 255, 255, 255}}));
}

TEST(ColorPickerDraw, NoHighlightWithoutASelection)
{
    auto bg = TestSupport::standInTexture("/bg.png", 2);
    auto swatch = TestSupport::standInTexture("/swatch.png", 3);
    auto hilight = TestSupport::standInTexture("/hilight.png", 4);
    Widget_ColorPicker picker(1, Vector2(640, 360), Vector2(100, 60), 4, 3, 1.0f, 10, bg, swatch, hilight);
    // No selection, then a row one past the last of three, then a column one past the last of
    // four. The setters take such values, so drawing has to check both.
    for (auto const& selection : std::vector<std::pair<int, int>>{{-1, -1}, {3, 0}, {0, 4}}) {
        picker.setSelectedRow(selection.first);
        picker.setSelectedColumn(selection.second);
        SpriteBatch batch;
        batch.start();
        picker.draw(&batch);
        // Layer 1 is one above the picker's own layer and holds the swatches, so at() finds it
        // even when no highlight is drawn.
        for (auto* action : batch.getLayers().at(1))
            EXPECT_NE(action->textureName, 4u);
    }
}

// Without textures everything is drawn at once: what the player sees.
class ColorPickerPixelTest : public TestSupport::PixelTest {};

TEST_F(ColorPickerPixelTest, UntexturedPickerShowsDimmedBackgroundSwatchesAndAFramedSelection)
{
    // A white ground makes the half-transparent background measurable: 255 * (255 - 153) / 255 =
    // 102.
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // 20 x 20 cells; the view is y up, so row 0 is the lowest on this screen.
    Widget_ColorPicker picker(1, Vector2(0, 0), Vector2(100, 80), 4, 3, 0.5f);
    // Leaves 80 x 60 for the grid, from (-40, -30) to (40, 30). The selected cell then runs from x
    // 0 to 20 and y -10 to 10.
    picker.setEdgePadding(10);
    picker.setSelectedRow(1);
    picker.setSelectedColumn(2);
    SpriteBatch batch;
    batch.start();
    picker.draw(&batch);
    batch.flush();

    struct Row {
        Vector2 at;
        Color colour;
    };
    // The points at x 21 and 23 bracket the frame's width: one unit past the cell is still frame,
    // three units past is the neighbour's own colour.
    std::vector<Row> const rows = {
        {Vector2(-45, 0), Color(102, 102, 102)}, // margin: black at 153 over white
        {Vector2(-30, -20), picker.getSwatchColors()[0]},
        {Vector2(30, 20), picker.getSwatchColors()[3 + 2 * 4]},
        {Vector2(10, 0), picker.getSwatchColors()[2 + 1 * 4]},
        {Vector2(21, 0), Color(255, 255, 255)}, // the highlight's frame over the next swatch
        {Vector2(10, 11), Color(255, 255, 255)},
        {Vector2(23, 0), picker.getSwatchColors()[3 + 1 * 4]},
    };
    for (Row const& row : rows) {
        TestSupport::GLContext::Pixel const pixel = worldPixel(row.at);
        EXPECT_TRUE(isColour(pixel, row.colour))
            << row.at.x << ", " << row.at.y << ": " << describe(pixel) << " wanted " << int(row.colour.r) << " "
            << int(row.colour.g) << " " << int(row.colour.b);
    }
}

} // namespace
