/*
 * Checks how a black panel the size of the screen slides in to cover it and slides on to reveal it
 * again. setup() turns a duration and options into start, cover and end centres; update() moves
 * the drawn centre between them and returns a phase from 1 to 4; the pixel tests then draw and
 * read the screen back. Positions are panel centres in pixels, with y growing downwards. The
 * updates of one wipe must run in order, because each position depends on the time stepped before
 * it.
 */
#include "engine/screens/Transition_Wipe.h"

#include "ScreenSizeTest.h"
#include "TransitionSteps.h"
#include "engine/core/ScreenCoord.h"
#include "support/LogCapture.h"
#include "support/PixelTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Tavrin::Property;
using Tavrin::PropertyList;
using Tavrin::Transition;
using Tavrin::Transition_Wipe;
using Tavrin::Vector2;

namespace {

// Expected positions are multiples of this size, so it has to agree with the screen the wipe is
// set up for. A centre of 0.5W, 0.5H (640, 360) covers the screen, and a centre one full width or
// height away from that is just out of sight.
const float W = 1280.0f;
const float H = 720.0f;

class Transition_WipeTest : public ScreenTestKit::ScreenSizeTest {
};

// A failure is reported at the lines inside this helper, not at the caller, so `what` has to name
// the row and the position being compared. The tolerance of a hundredth of a pixel leaves room for
// float rounding in the easing.
void expectNear(Vector2 const& expected, Vector2 const& actual, std::string const& what)
{
    EXPECT_NEAR(expected.x, actual.x, 0.01f) << what;
    EXPECT_NEAR(expected.y, actual.y, 0.01f) << what;
}

TEST_F(Transition_WipeTest, DirectionOptions_SetWhereThePanelEntersAndLeaves)
{
    Vector2 const below(0.5f * W, 1.5f * H);
    // The default exit ends two screen heights above the centre, at -1080. Direction 2 also enters
    // from below and leaves upwards but stops at -0.5H (-360), so leaving the option out is not
    // the same as passing 2.
    Vector2 const farAbove(0.5f * W, -1.5f * H);
    struct Row {
        char const* name;
        std::vector<std::pair<std::string, Property>> options;
        Vector2 start;
        Vector2 end;
    };
    // Entry and exit fall back separately: setting one side leaves the other at its default.
    // Values outside 0 to 3 and values of another type count as not given, and the key for one
    // side wins over the key for both, as in the row that enters from above but still leaves to
    // the left.
    std::vector<Row> rows = {
        {"default", {}, below, farAbove},
        {"0", {{Transition::tk_wipeDirection, Property(0)}}, Vector2(1.5f * W, 0.5f * H), Vector2(-0.5f * W, 0.5f * H)},
        {"1", {{Transition::tk_wipeDirection, Property(1)}}, Vector2(-0.5f * W, 0.5f * H), Vector2(1.5f * W, 0.5f * H)},
        {"2", {{Transition::tk_wipeDirection, Property(2)}}, Vector2(0.5f * W, 1.5f * H), Vector2(0.5f * W, -0.5f * H)},
        {"3", {{Transition::tk_wipeDirection, Property(3)}}, Vector2(0.5f * W, -0.5f * H), Vector2(0.5f * W, 1.5f * H)},
        {"in only", {{Transition::tk_wipeDirectionIn, Property(1)}}, Vector2(-0.5f * W, 0.5f * H), farAbove},
        {"out only", {{Transition::tk_wipeDirectionOut, Property(3)}}, below, Vector2(0.5f * W, 1.5f * H)},
        {"in and out apart",
         {{Transition::tk_wipeDirectionIn, Property(0)}, {Transition::tk_wipeDirectionOut, Property(0)}},
         Vector2(1.5f * W, 0.5f * H), Vector2(-0.5f * W, 0.5f * H)},
        {"in overrides the pair",
         {{Transition::tk_wipeDirection, Property(0)}, {Transition::tk_wipeDirectionIn, Property(3)}},
         Vector2(0.5f * W, -0.5f * H), Vector2(-0.5f * W, 0.5f * H)},
        {"out of range", {{Transition::tk_wipeDirection, Property(4)}}, below, farAbove},
        {"negative", {{Transition::tk_wipeDirectionOut, Property(-1)}}, below, farAbove},
        {"not a number", {{Transition::tk_wipeDirection, Property("left")}}, below, farAbove},
        {"a vector", {{Transition::tk_wipeDirectionIn, Property(Vector2(1.0f, 0.0f))}}, below, farAbove},
    };
    for (Row const& row : rows) {
        PropertyList options;
        for (auto const& option : row.options)
            options.setValueForKey(option.first, option.second);
        Transition_Wipe wipe;
        wipe.setup(2.0f, options);
        expectNear(row.start, wipe.mStartCentre, std::string(row.name) + " start");
        // Before the first update the drawn centre already equals the start, so a draw straight
        // after setup shows no panel.
        expectNear(row.start, wipe.mDrawCentre, std::string(row.name) + " drawn");
        expectNear(row.end, wipe.mEndCentre, std::string(row.name) + " end");
        expectNear(Vector2(0.5f * W, 0.5f * H), wipe.mCoverCentre, std::string(row.name) + " cover");
    }
}

TEST_F(Transition_WipeTest, FromTheRight_PanelEasesToTheCentreAndOnToTheLeft)
{
    Transition_Wipe wipe;
    PropertyList options;
    options.setValueForKey(Transition::tk_wipeDirection, Property(0));
    wipe.setup(2.0f, options);
    struct Row {
        float dt;
        unsigned int phase;
        float x;
    };
    // Covering takes half of the 2 seconds, so the first three steps add up to 1. The second row
    // is at 0.75 of that: the cosine is about -0.707, the remaining share 0.146, and x is 640 +
    // 187.5, about 827.5. The zero-length step reports phase 2 without moving the panel.
    std::vector<Row> rows = {
        {0.5f, 1, W},            // s(0.5) = 0.5 of the way from 1.5W to 0.5W
        {0.25f, 1, 0.5f * W + W * (0.5f + 0.5f * std::cos(0.75f * 3.1415927f))},
        {0.25f, 1, 0.5f * W},    // the cover
        {0.0f, 2, 0.5f * W},
        {0.5f, 3, 0.0f},         // half-way to -0.5W
        {0.5f, 4, -0.5f * W},
    };
    ScreenTestKit::stepThrough(wipe, rows, [&](Row const& row) {
        EXPECT_NEAR(row.x, wipe.mDrawCentre.x, 0.01f);
        EXPECT_NEAR(0.5f * H, wipe.mDrawCentre.y, 0.01f);
    });
}

TEST_F(Transition_WipeTest, WithoutOptions_RevealingTravelsTwiceAsFarAsCovering)
{
    Transition_Wipe wipe;
    wipe.setup(1.0f);
    float const startY = wipe.mDrawCentre.y;
    wipe.update(0.5f);
    float const coverY = wipe.mDrawCentre.y;
    // This is the separate step at the cover. Giving it no time leaves the two quarter-second
    // steps below to fill the half-second reveal exactly.
    wipe.update(0.0f);
    wipe.update(0.25f);
    float const halfOutY = wipe.mDrawCentre.y;
    wipe.update(0.25f);
    float const endY = wipe.mDrawCentre.y;
    EXPECT_FLOAT_EQ(1.5f * H, startY);
    EXPECT_FLOAT_EQ(0.5f * H, coverY);
    // The reveal runs from 360 to -1080 in the same time that covering took from 1080 to 360.
    // Half-way through it the panel is therefore a whole screen height past the centre, at -360.
    EXPECT_NEAR(-0.5f * H, halfOutY, 0.01f);
    EXPECT_FLOAT_EQ(-1.5f * H, endY);
    EXPECT_FLOAT_EQ(2.0f * (startY - coverY), coverY - endY);
}

TEST_F(Transition_WipeTest, Pause_HoldsThePanelCentred)
{
    Transition_Wipe wipe;
    PropertyList options;
    options.setValueForKey(Transition::tk_pauseLength, Property(0.5f));
    wipe.setup(1.0f, options);
    std::vector<unsigned int> phases;
    for (float dt : {0.5f, 0.1f, 0.3f})
        phases.push_back(wipe.update(dt));
    // The third update already returns 3 although the panel is still centred, so phase 3 includes
    // the rest of the pause and does not prove that revealing has begun.
    EXPECT_EQ(std::vector<unsigned int>({1, 2, 3}), phases);
    expectNear(Vector2(0.5f * W, 0.5f * H), wipe.mDrawCentre, "pause");
    EXPECT_EQ(3u, wipe.update(0.35f));
    EXPECT_LT(wipe.mDrawCentre.y, 0.5f * H);
    EXPECT_EQ(4u, wipe.update(0.35f));
}

TEST_F(Transition_WipeTest, InAndOutKeys_EachSetsItsOwnFlag)
{
    struct Row {
        std::string key;
        int value;
        bool in;
        bool out;
    };
    // A key that is not given leaves its flag on. The value is not read as "anything but zero": 5
    // switches the flag off just as 0 does, while 1 keeps it on.
    std::vector<Row> rows = {
        {Transition::tk_wipeIn, 0, false, true},
        {Transition::tk_wipeOut, 0, true, false},
        {Transition::tk_wipeIn, 1, true, true},
        {Transition::tk_wipeOut, 5, true, false},
    };
    for (Row const& row : rows) {
        PropertyList options;
        options.setValueForKey(row.key, Property(row.value));
        Transition_Wipe wipe;
        wipe.setup(1.0f, options);
        EXPECT_EQ(row.in, wipe.mTransitionIn) << row.key << " " << row.value;
        EXPECT_EQ(row.out, wipe.mTransitionOut) << row.key << " " << row.value;
    }
}

TEST_F(Transition_WipeTest, ZeroDuration_CoversAtOnceThenEnds)
{
    Transition_Wipe wipe;
    wipe.setup(0.0f);
    // With no duration each update still advances one stage, so the cover is reached and can be
    // drawn before the end. Phase 3 is skipped. A position worked out by dividing zero by zero
    // would be NaN and fail the comparisons here.
    EXPECT_EQ(1u, wipe.update(0.0f));
    expectNear(Vector2(0.5f * W, 0.5f * H), wipe.mDrawCentre, "cover");
    EXPECT_EQ(2u, wipe.update(0.0f));
    EXPECT_EQ(4u, wipe.update(0.0f));
    expectNear(Vector2(0.5f * W, -1.5f * H), wipe.mDrawCentre, "end");
}

// ---- pixels ----

class Transition_WipePixelTest : public TestSupport::PixelTest {
};

// Half-way through covering, direction 0 has its centre at x = 1280; with a half width of 640 its
// left edge is at 640, so the right half is black and the left half untouched. These tests form
// their own suite because googletest wants one fixture class per suite.
TEST_F(Transition_WipePixelTest, QuarterWayIn_PanelCoversTheHalfItEntersFrom)
{
    struct Row {
        int direction;
        Vector2 covered;   // screen pixels, y down
        Vector2 uncovered;
    };
    std::vector<Row> rows = {
        {0, Vector2(0.75f * W, 0.5f * H), Vector2(0.25f * W, 0.5f * H)},
        {1, Vector2(0.25f * W, 0.5f * H), Vector2(0.75f * W, 0.5f * H)},
        {2, Vector2(0.5f * W, 0.75f * H), Vector2(0.5f * W, 0.25f * H)},
        {3, Vector2(0.5f * W, 0.25f * H), Vector2(0.5f * W, 0.75f * H)},
    };
    Tavrin::Color const white(255, 255, 255, 255);
    Tavrin::Color const black(0, 0, 0, 255);
    for (Row const& row : rows) {
        // The panel is black, so the screen is cleared to white first; otherwise a pixel the panel
        // missed could pass as covered.
        glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        Transition_Wipe wipe;
        PropertyList options;
        options.setValueForKey(Tavrin::Transition::tk_wipeDirection, Property(row.direction));
        wipe.setup(2.0f, options);
        // Half-way through covering: the panel's near edge is at the screen's middle.
        wipe.update(0.5f);
        wipe.draw();
        TestSupport::GLContext::Pixel const covered = screenPixel(row.covered);
        TestSupport::GLContext::Pixel const uncovered = screenPixel(row.uncovered);
        EXPECT_TRUE(isColour(covered, black)) << row.direction << " " << describe(covered);
        EXPECT_TRUE(isColour(uncovered, white)) << row.direction << " " << describe(uncovered);
    }
}

TEST_F(Transition_WipePixelTest, AtTheCover_WholeScreenIsBlack)
{
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    Transition_Wipe wipe;
    wipe.setup(1.0f);
    wipe.update(0.5f);
    wipe.draw();
    // The corners are the last pixels a panel that is slightly too small or off centre would
    // reach. W - 1 and H - 1 are the highest coordinates still on the screen.
    for (Vector2 const& point : {Vector2(0.0f, 0.0f), Vector2(W - 1.0f, 0.0f), Vector2(0.0f, H - 1.0f),
                                 Vector2(W - 1.0f, H - 1.0f), Vector2(0.5f * W, 0.5f * H)}) {
        TestSupport::GLContext::Pixel const pixel = screenPixel(point);
        EXPECT_TRUE(isColour(pixel, Tavrin::Color(0, 0, 0, 255))) << point.x << "," << point.y << " " << describe(pixel);
    }
}

} // namespace
