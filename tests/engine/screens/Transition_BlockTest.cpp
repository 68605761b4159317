/*
 * Checks a transition that hides the screen behind a grid of blocks and then uncovers it. Set-up
 * turns options into a grid, a colour and flags; updates then switch entries of `mBlocks` on and
 * off, and drawing fills one cell for each entry that is on. The phases run 1 while covering, 2
 * once when covered, 3 while paused or revealing, and 4 when finished. Covering takes the first
 * half of the duration and revealing the second, with the pause between them. Most tests count
 * visible blocks; the pixel test sets chosen blocks by hand.
 */
#include "engine/screens/Transition_Block.h"

#include "ScreenSizeTest.h"
#include "TransitionSteps.h"
#include "engine/core/ScreenCoord.h"
#include "support/LogCapture.h"
#include "support/PixelTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

using Tavrin::Color;
using Tavrin::Property;
using Tavrin::PropertyList;
using Tavrin::Transition;
using Tavrin::Transition_Block;
using Tavrin::Vector2;

namespace {

// The screen size from which the expected block sizes and sample points are worked out.
const float W = 1280.0f;
const float H = 720.0f;

class Transition_BlockTest : public ScreenTestKit::ScreenSizeTest {
protected:
    void SetUp() override
    {
        ScreenSizeTest::SetUp();
        // Makes anything drawn from `std::rand` repeat from run to run. The tests still assert
        // only how many blocks are visible, never which ones, so they do not depend on the
        // sequence.
        std::srand(7);
    }

    static int visible(Transition_Block const& block)
    {
        return static_cast<int>(std::count(block.mBlocks.begin(), block.mBlocks.end(), true));
    }

    // Takes any kind of `Property`, so the same helper can pass vectors, text and values that
    // should be refused.
    static PropertyList dimensions(Property const& value)
    {
        PropertyList options;
        options.setValueForKey(Transition::tk_blockDimensions, value);
        return options;
    }
};

// Each block is 1280 / 10 = 128 wide and 720 / 15 = 48 high. Set-up allocates the whole grid with
// every block hidden, so nothing shows before the first update.
TEST_F(Transition_BlockTest, DefaultGrid_HasTenColumnsOfFifteenRows)
{
    Transition_Block block;
    block.setup(1.0f);
    EXPECT_EQ(10, block.mColumns);
    EXPECT_EQ(15, block.mRows);
    EXPECT_EQ(150, block.mBlockCount);
    EXPECT_EQ(150u, block.mBlocks.size());
    EXPECT_EQ(Vector2(W / 10.0f, H / 15.0f), block.mBlockSize);
    EXPECT_EQ(0, visible(block));
}

// Covering runs to 0.5, the pause to 0.75 and revealing to 1.25. The steps are all exact in
// binary, so the boundaries are hit without rounding. At 0.875 a quarter of the reveal has passed:
// int(150 * 0.25) = 37 blocks are hidden and 113 remain. The truncation applies to the hidden
// count, which is why this is 113 and not 112.
TEST_F(Transition_BlockTest, Coverage_FollowsTheElapsedShareInAndOut)
{
    Transition_Block block;
    PropertyList options;
    options.setValueForKey(Transition::tk_pauseLength, Property(0.25f));
    block.setup(1.0f, options);
    struct Row {
        float dt;
        unsigned int phase;
        int visible;
    };
    std::vector<Row> rows = {
        {0.125f, 1, 37},  // int(150 * 0.25)
        {0.125f, 1, 75},
        {0.0f, 1, 75},    // no time, no change
        {0.125f, 1, 112}, // int(150 * 0.75)
        {0.125f, 1, 150}, // the cover
        {0.0f, 2, 150},
        {0.125f, 3, 150}, // paused
        {0.125f, 3, 150}, // the pause ends exactly here
        {0.125f, 3, 113}, // 37 hidden
        {0.25f, 3, 38},   // 112 hidden
        {0.125f, 4, 0},
    };
    ScreenTestKit::stepThrough(block, rows, [&](Row const& row) { EXPECT_EQ(row.visible, visible(block)); });
}

// Block size comes from the truncated counts, so 3.9 columns give 1280 / 3. Zero or negative
// counts are kept as given but yield no blocks and a zero size, which avoids dividing by zero. The
// both-negative row matters because -2 times -3 is a positive 6, so the product alone cannot
// decide whether the grid is empty.
TEST_F(Transition_BlockTest, Dimensions_SetTheGridAndItsBlocks)
{
    struct Row {
        char const* name;
        Property value;
        int columns;
        int rows;
        int count;
        Vector2 size;
    };
    std::vector<Row> rows = {
        {"4 by 2", Property(Vector2(4.0f, 2.0f)), 4, 2, 8, Vector2(W / 4.0f, H / 2.0f)},
        {"fractions truncate", Property(Vector2(3.9f, 1.5f)), 3, 1, 3, Vector2(W / 3.0f, H)},
        {"text form", Property("5 6"), 5, 6, 30, Vector2(W / 5.0f, H / 6.0f)},
        {"zero columns", Property(Vector2(0.0f, 4.0f)), 0, 4, 0, Vector2(0.0f, 0.0f)},
        {"both negative", Property(Vector2(-2.0f, -3.0f)), -2, -3, 0, Vector2(0.0f, 0.0f)},
    };
    for (Row const& row : rows) {
        Transition_Block block;
        block.setup(1.0f, dimensions(row.value));
        EXPECT_EQ(row.columns, block.mColumns) << row.name;
        EXPECT_EQ(row.rows, block.mRows) << row.name;
        EXPECT_EQ(row.count, block.mBlockCount) << row.name;
        EXPECT_EQ(size_t(row.count), block.mBlocks.size()) << row.name;
        EXPECT_EQ(row.size, block.mBlockSize) << row.name;
    }
}

// There are two kinds of refusal: values that don't read as a pair, and pairs that cannot make a
// grid. 100000 by 100000 is ten thousand million blocks, more than a 32-bit int holds, while 1e30
// and NaN have no int value at all. Each case must leave all of the default grid in place and log
// why.
TEST_F(Transition_BlockTest, UnusableDimensions_KeepTheDefaultGrid)
{
    struct Row {
        char const* name;
        Property value;
        char const* diagnostic;
    };
    std::vector<Row> rows = {
        {"an int", Property(4), "is not a pair of numbers"},
        {"one number", Property("4"), "is not a pair of numbers"},
        {"words", Property("wide tall"), "is not a pair of numbers"},
        {"a colour", Property(Color(4, 2, 0, 255)), "is not a pair of numbers"},
        {"too many blocks", Property(Vector2(100000.0f, 100000.0f)), "unusable"},
        {"beyond an int", Property(Vector2(1e30f, 2.0f)), "unusable"},
        {"not a number", Property("nan 2"), "unusable"},
    };
    for (Row const& row : rows) {
        // A new capture for each row, opened before `setup`, so a message from an earlier row
        // cannot satisfy this one.
        TestSupport::LogCapture capture;
        Transition_Block block;
        block.setup(1.0f, dimensions(row.value));
        EXPECT_EQ(10, block.mColumns) << row.name;
        EXPECT_EQ(15, block.mRows) << row.name;
        EXPECT_EQ(150, block.mBlockCount) << row.name;
        EXPECT_TRUE(capture.contains(row.diagnostic)) << row.name;
    }
}

// Covering takes half of the two seconds, so 0.75 is three quarters of it, and 8 * 0.75 = 6.
TEST_F(Transition_BlockTest, FourByTwo_ShowsSixBlocksAtThreeQuartersOfCovering)
{
    Transition_Block block;
    block.setup(2.0f, dimensions(Property(Vector2(4.0f, 2.0f))));
    EXPECT_EQ(1u, block.update(0.75f));
    EXPECT_EQ(6, visible(block));
}

TEST_F(Transition_BlockTest, GridWithoutBlocks_StillRunsThroughItsPhases)
{
    Transition_Block block;
    block.setup(1.0f, dimensions(Property(Vector2(0.0f, 0.0f))));
    std::vector<unsigned int> phases;
    for (float dt : {0.25f, 0.25f, 0.1f, 0.2f, 0.25f, 0.1f})
        phases.push_back(block.update(dt));
    EXPECT_EQ(std::vector<unsigned int>({1, 1, 2, 3, 4, 4}), phases);
    EXPECT_EQ(0, visible(block));
}

// The step jumps past the covering half, yet the first answer is still 1 with every block on. This
// gives the caller a fully covered frame to draw before phase 2 tells it the screen is hidden. The
// report itself changes no blocks.
TEST_F(Transition_BlockTest, OneLongFrameStep_CoversEverythingBeforeReportingIt)
{
    Transition_Block block;
    block.setup(1.0f);
    EXPECT_EQ(1u, block.update(0.8f));
    EXPECT_EQ(150, visible(block));
    EXPECT_EQ(2u, block.update(0.0f));
    EXPECT_EQ(150, visible(block));
    EXPECT_EQ(0, block.mBlocksChanged);
}

// A colour of the wrong kind or with unreadable text leaves the default black. The in and out
// flags are independent, so switching one off leaves the other on.
TEST_F(Transition_BlockTest, ColourAndFlags_ComeFromTheOptions)
{
    struct Row {
        char const* name;
        std::vector<std::pair<std::string, Property>> options;
        Color color;
        bool in;
        bool out;
    };
    std::vector<Row> rows = {
        {"defaults", {}, Color(0, 0, 0, 255), true, true},
        {"red", {{Transition::tk_color, Property(Color(255, 0, 0, 255))}}, Color(255, 0, 0, 255), true, true},
        {"colour text", {{Transition::tk_color, Property("0 0 255")}}, Color(0, 0, 255, 255), true, true},
        {"colour of the wrong kind", {{Transition::tk_color, Property(3)}}, Color(0, 0, 0, 255), true, true},
        {"colour not readable", {{Transition::tk_color, Property("dark")}}, Color(0, 0, 0, 255), true, true},
        {"in off", {{Transition::tk_blockIn, Property(0)}}, Color(0, 0, 0, 255), false, true},
        {"out off", {{Transition::tk_blockOut, Property(0)}}, Color(0, 0, 0, 255), true, false},
    };
    for (Row const& row : rows) {
        PropertyList options;
        for (auto const& option : row.options)
            options.setValueForKey(option.first, option.second);
        Transition_Block block;
        block.setup(1.0f, options);
        EXPECT_EQ(row.color, block.mColor) << row.name;
        EXPECT_EQ(row.in, block.mTransitionIn) << row.name;
        EXPECT_EQ(row.out, block.mTransitionOut) << row.name;
    }
}

// ---- pixels ----

class Transition_BlockPixelTest : public TestSupport::PixelTest {
};

// The white background makes an unfilled cell distinguishable from a filled one. Blocks are
// switched on directly because an update would not say which cells to expect.
TEST_F(Transition_BlockPixelTest, VisibleBlocks_FillTheirOwnCellsInTheBlockColour)
{
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    Transition_Block block;
    PropertyList options;
    options.setValueForKey(Transition::tk_blockDimensions, Property(Vector2(4.0f, 2.0f)));
    options.setValueForKey(Transition::tk_color, Property(Color(255, 0, 0, 255)));
    block.setup(1.0f, options);
    // Block 1: first row, second column; block 6: second row, third column.
    block.mBlocks[1] = true;
    block.mBlocks[6] = true;
    block.draw();

    Color const red(255, 0, 0, 255);
    Color const white(255, 255, 255, 255);
    for (int i = 0; i < 8; ++i) {
        // Blocks are numbered along each row, so with four columns `i % 4` is the column and `i /
        // 4` the row. Block 6 is column 2 of row 1, with its centre at (800, 540).
        Vector2 const centre((0.5f + float(i % 4)) * W / 4.0f, (0.5f + float(i / 4)) * H / 2.0f);
        // Two pixels inside the cell's corner: cells are 320 by 360, so half a cell less two is
        // (158, 178). For block 6 this gives (642, 362), which would show the wrong colour if the
        // cell were shifted or too small.
        Vector2 const nearCorner = centre - Vector2(W / 8.0f - 2.0f, H / 4.0f - 2.0f);
        for (Vector2 const& point : {centre, nearCorner}) {
            TestSupport::GLContext::Pixel const pixel = screenPixel(point);
            EXPECT_TRUE(isColour(pixel, i == 1 || i == 6 ? red : white)) << "block " << i << " " << describe(pixel);
        }
    }
}

} // namespace
