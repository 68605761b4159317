/*
 * Checks how an iris of blades closes over the screen and opens again. The first group of tests
 * calls setup on a transition, steps update by hand and compares the returned phase (1 closing, 2
 * covered, 3 opening, 4 done) and the members with worked values. The second group draws over a
 * white frame and reads pixels back, so a gap between the blades shows up as white. Setup comes
 * before the first update, and the drawing tests either step the iris or set its pose by hand
 * before they draw.
 */
#include "engine/screens/Transition_Iris.h"

#include "ScreenSizeTest.h"
#include "engine/core/ScreenCoord.h"
#include "engine/graphics/TextureManager.h"
#include "support/LogCapture.h"
#include "support/PixelTest.h"
#include "support/SolidTexture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using Tavrin::Color;
using Tavrin::Property;
using Tavrin::PropertyList;
using Tavrin::Transition;
using Tavrin::Transition_Iris;
using Tavrin::Vector2;

namespace {

// The expected values are worked out for this screen size: the centre is (640, 360) and R comes to
// about 734.3.
const float W = 1280.0f;
const float H = 720.0f;
const float PI = 3.1415927f;
// Half the diagonal of the 1280 by 720 screen.
const float R = std::sqrt(640.0f * 640.0f + 360.0f * 360.0f);

class Transition_IrisTest : public ScreenTestKit::ScreenSizeTest {
protected:
    static PropertyList options(std::vector<std::pair<std::string, Property>> const& entries)
    {
        // An empty list of entries gives an empty PropertyList, which is how the "defaults" row
        // further down runs.
        PropertyList list;
        for (auto const& entry : entries)
            list.setValueForKey(entry.first, entry.second);
        return list;
    }
};

TEST_F(Transition_IrisTest, DefaultBlades_SitEvenlyOnTheCircleThroughTheCorners)
{
    Transition_Iris iris;
    iris.setup(0.5f);
    ASSERT_EQ(8u, iris.mBlades.size());
    for (size_t i = 0; i < 8; ++i) {
        // Eight blades lie 45 degrees apart. Blade 2, for example, sits at a quarter turn, so its
        // anchor is (640, 360 + 734.3), well past the 720 edge of the screen.
        float const a = float(i) * PI / 4.0f;
        Vector2 const anchor = iris.mBlades[i].anchor;
        EXPECT_NEAR(0.5f * W + R * std::cos(a), anchor.x, 0.01f) << i;
        EXPECT_NEAR(0.5f * H + R * std::sin(a), anchor.y, 0.01f) << i;
        // Pointing away from the centre; atan2 answers within half a turn either side.
        EXPECT_NEAR(std::cos(a), std::cos(iris.mBlades[i].angle), 1e-5f) << i;
        // Sine and cosine are compared because the raw angles may differ by a full turn: blade 5
        // is at 225 degrees here but is stored as -135. Blade 4 lies on the cut, where plus and
        // minus half a turn are both right.
        EXPECT_NEAR(std::sin(a), std::sin(iris.mBlades[i].angle), 1e-5f) << i;
        EXPECT_LE(std::fabs(iris.mBlades[i].angle), PI) << i;
    }
}

TEST_F(Transition_IrisTest, ThreeBlades_StoreAnglesWrappedIntoAHalfTurnEitherSide)
{
    Transition_Iris iris;
    iris.setup(0.5f, options({{Transition::tk_irisBladeCount, Property(3)}}));
    // Stops the test on a wrong count, because the checks below index into the vector.
    ASSERT_EQ(3u, iris.mBlades.size());
    EXPECT_NEAR(0.0f, iris.mBlades[0].angle, 1e-5f);
    EXPECT_NEAR(2.0944f, iris.mBlades[1].angle, 1e-4f);
    // The third blade is at 240 degrees, or 4.1888; taking off a full turn of 6.2832 leaves
    // -2.0944.
    EXPECT_NEAR(-2.0944f, iris.mBlades[2].angle, 1e-4f);
    EXPECT_NEAR(0.5f * W + R, iris.mBlades[0].anchor.x, 0.01f);
}

TEST_F(Transition_IrisTest, HalfSecond_SwingsInHoldsTheCoverAndSwingsOut)
{
    Transition_Iris iris;
    iris.setup(0.5f);
    // Steps of 1/32 s stay under the 1/30 s limit, so the times are exact.
    struct Row {
        int updates; // after this many steps
        unsigned int phase;
        float rotation;
        float scale;
    };
    // Each half of the 0.5 s lasts 0.25 s, or eight steps. With t as the share of the half done,
    // closing gives rotation 90 * t and scale 1.8 - 0.8 * t: after one step t = 0.125, so 11.25
    // and 1.7. Opening runs the same path backwards. Update 9 reports the cover and keeps the
    // closed pose although e is already 0.28125, so the blades first move again on update 10.
    std::vector<Row> rows = {
        {1, 1, 11.25f, 1.7f},
        {4, 1, 45.0f, 1.4f}, // e = 0.125
        {8, 1, 90.0f, 1.0f}, // e = 0.25: the cover, drawn once
        {9, 2, 90.0f, 1.0f},
        {10, 3, 67.5f, 1.2f}, // e = 0.3125: a quarter of the way out
        {15, 3, 11.25f, 1.7f},
        {16, 4, 11.25f, 1.7f}, // e = 0.5: done, the blades stay where they were
        {17, 4, 11.25f, 1.7f},
    };
    // Counts the updates over the whole table, since the rows share one iris. The rows must
    // therefore stand in rising order; a row that needs no further step would leave phase at 0 and
    // fail.
    int done = 0;
    for (Row const& row : rows) {
        unsigned int phase = 0;
        while (done < row.updates) {
            phase = iris.update(1.0f / 32.0f);
            ++done;
        }
        EXPECT_EQ(row.phase, phase) << "update " << row.updates;
        EXPECT_NEAR(row.rotation, iris.mRotation, 1e-3f) << "update " << row.updates;
        EXPECT_NEAR(row.scale, iris.mScale, 1e-5f) << "update " << row.updates;
    }
}

TEST_F(Transition_IrisTest, FrameStep_AdvancesAtMostOneThirtiethOfASecond)
{
    float const nan = std::numeric_limits<float>::quiet_NaN();
    struct Row {
        float dt;
        float elapsed;
    };
    // Steps above the limit are cut to 1/30 s, 0.02 passes unchanged, and zero, negative and NaN
    // steps add nothing. The phase is still 1 in each case, so a bad frame time does not end the
    // transition.
    std::vector<Row> rows = {{0.1f, 1.0f / 30.0f}, {1e30f, 1.0f / 30.0f}, {0.02f, 0.02f},
                             {0.0f, 0.0f},     {-0.5f, 0.0f},         {nan, 0.0f}};
    for (Row const& row : rows) {
        // A fresh iris for each row makes mElapsed equal to that single step.
        Transition_Iris iris;
        iris.setup(0.5f);
        EXPECT_EQ(1u, iris.update(row.dt)) << row.dt;
        EXPECT_NEAR(row.elapsed, iris.mElapsed, 1e-7f) << row.dt;
    }
}

TEST_F(Transition_IrisTest, Pause_HoldsTheBladesClosed)
{
    Transition_Iris iris;
    // The pause sits between the halves: closing ends at 0.25, opening starts at 0.35 and the end
    // moves from 0.5 to 0.6.
    iris.setup(0.5f, options({{Transition::tk_pauseLength, Property(0.1f)}}));
    EXPECT_FLOAT_EQ(0.1f, iris.mPauseLength);
    std::vector<unsigned int> phases;
    for (int i = 0; i < 8; ++i) // e = 0.25
        phases.push_back(iris.update(1.0f / 32.0f));
    phases.push_back(iris.update(1.0f / 32.0f)); // covered
    for (int i = 0; i < 2; ++i) {               // e = 0.34375, inside the pause
        phases.push_back(iris.update(1.0f / 32.0f));
        EXPECT_FLOAT_EQ(90.0f, iris.mRotation);
        EXPECT_FLOAT_EQ(1.0f, iris.mScale);
    }
    EXPECT_EQ(std::vector<unsigned int>({1, 1, 1, 1, 1, 1, 1, 1, 2, 3, 3}), phases);
    // The update inside the check is what advances mElapsed and ends this loop. It stops at
    // 0.59375, which is still short of 0.6.
    while (iris.mElapsed < 0.59f)
        EXPECT_EQ(3u, iris.update(1.0f / 32.0f)) << iris.mElapsed;
    // This step reaches 0.625 and passes the end; its phase is left unchecked, and the one after
    // it must be 4.
    iris.update(1.0f / 32.0f);
    EXPECT_EQ(4u, iris.update(1.0f / 32.0f)) << iris.mElapsed;
}

TEST_F(Transition_IrisTest, CaptionColour_FadesInWhileClosingAndOutWhileOpening)
{
    Transition_Iris iris;
    iris.setup(0.25f, options({{Transition::tk_fontName, Property("normal")},
                               {Transition::tk_fontColor, Property(Color(200, 100, 0, 255))}}));
    // Before the first update the caption is fully clear, even though an opaque font colour was
    // given.
    EXPECT_EQ(Color(0, 0, 0, 0), iris.mFontDrawColor);
    // Both ways cut fractions towards zero, so they do not mirror each other exactly. At a quarter
    // in, alpha is int(63.75) = 63; at three quarters out it is 255 + int(-191.25) = 64.
    struct Row {
        unsigned int phase;
        Color caption;
    };
    // Steps of 1/32 s over a half of 1/8 s: t = 0.25 per step.
    std::vector<Row> rows = {
        {1, Color(50, 25, 0, 63)},   {1, Color(100, 50, 0, 127)}, {1, Color(150, 75, 0, 191)},
        {1, Color(150, 75, 0, 191)}, // the cover keeps the last colour
        {2, Color(150, 75, 0, 191)}, // e is already a quarter of the way out
        {3, Color(100, 50, 0, 128)}, // t = 0.5: 200 + int(-100), 255 + int(-127.5)
        {3, Color(50, 25, 0, 64)},
    };
    // One update per row, so the row order is the time line.
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].phase, iris.update(1.0f / 32.0f)) << "update " << i;
        EXPECT_EQ(rows[i].caption, iris.mFontDrawColor) << "update " << i;
    }
}

TEST_F(Transition_IrisTest, Options_SetBladesAngleAndFlagsAndFallBackWhenUnreadable)
{
    // Each row gives the options for one setup and the members that must result from it.
    struct Row {
        char const* name;
        std::vector<std::pair<std::string, Property>> options;
        size_t blades;
        float maxAngle;
        bool in;
        bool out;
        char const* diagnostic; // null: none
    };
    // A value that can't be read falls back to the default of 8 blades, 90 degrees or a flag that
    // is on, and logs why. A count of zero or below is readable and means no blades, while a huge
    // count goes back to 8 and is not cut to a maximum. Numbers given as text are accepted. The
    // flags are not plain non-zero tests: 0 turns one off, and so does 2.
    std::vector<Row> rows = {
        {"defaults", {}, 8, 90.0f, true, true, nullptr},
        {"twelve blades", {{Transition::tk_irisBladeCount, Property(12)}}, 12, 90.0f, true, true, nullptr},
        {"blade count as text", {{Transition::tk_irisBladeCount, Property("5")}}, 5, 90.0f, true, true, nullptr},
        {"no blades", {{Transition::tk_irisBladeCount, Property(0)}}, 0, 90.0f, true, true, nullptr},
        {"negative count", {{Transition::tk_irisBladeCount, Property(-3)}}, 0, 90.0f, true, true, nullptr},
        {"count not whole", {{Transition::tk_irisBladeCount, Property(2.5f)}}, 8, 90.0f, true, true,
         "is not a whole number"},
        {"far too many blades", {{Transition::tk_irisBladeCount, Property(100000000)}}, 8, 90.0f, true, true,
         "too many"},
        {"angle", {{Transition::tk_irisMaxAngle, Property(120.0f)}}, 8, 120.0f, true, true, nullptr},
        {"angle as text", {{Transition::tk_irisMaxAngle, Property("45.5")}}, 8, 45.5f, true, true, nullptr},
        {"angle a word", {{Transition::tk_irisMaxAngle, Property("wide")}}, 8, 90.0f, true, true,
         "is not a finite number"},
        {"angle not a number", {{Transition::tk_irisMaxAngle, Property("nan")}}, 8, 90.0f, true, true,
         "is not a finite number"},
        {"in off", {{Transition::tk_irisIn, Property(0)}}, 8, 90.0f, false, true, nullptr},
        {"out off", {{Transition::tk_irisOut, Property(2)}}, 8, 90.0f, true, false, nullptr},
        {"flag a word", {{Transition::tk_irisOut, Property("off")}}, 8, 90.0f, true, true, "is not a whole number"},
    };
    for (Row const& row : rows) {
        // Made before setup, and anew for each row, so a message from one row can't satisfy the
        // next.
        TestSupport::LogCapture capture;
        Transition_Iris iris;
        iris.setup(0.5f, options(row.options));
        EXPECT_EQ(row.blades, iris.mBlades.size()) << row.name;
        EXPECT_FLOAT_EQ(row.maxAngle, iris.mMaxAngle) << row.name;
        EXPECT_EQ(row.in, iris.mTransitionIn) << row.name;
        EXPECT_EQ(row.out, iris.mTransitionOut) << row.name;
        // A row without a diagnostic is held to the stricter rule that nothing mentioning
        // "Transition" was logged.
        if (row.diagnostic != nullptr)
            EXPECT_TRUE(capture.contains(row.diagnostic)) << row.name;
        else
            EXPECT_FALSE(capture.contains("Transition")) << row.name;
    }
}

TEST_F(Transition_IrisTest, AWholeNumberPauseIsReadAsSecondsWithoutAWarning)
{
    // The game's default transition options set "pauseLength" as the int 0.
    TestSupport::LogCapture capture;
    Transition_Iris iris;
    iris.setup(0.5f, options({{Transition::tk_pauseLength, Property(2)}}));
    EXPECT_FLOAT_EQ(2.0f, iris.mPauseLength);
    Transition_Iris none;
    none.setup(0.5f, options({{Transition::tk_pauseLength, Property(0)}}));
    EXPECT_FLOAT_EQ(0.0f, none.mPauseLength);
    // The capture was started before both setups, so this one check covers the pause of 2 as well
    // as the pause of 0.
    EXPECT_FALSE(capture.contains("pauseLength"));
}

TEST_F(Transition_IrisTest, UnusableDurationOrPause_CountsAsZeroSoTheIrisStillEnds)
{
    float const nan = std::numeric_limits<float>::quiet_NaN();
    float const inf = std::numeric_limits<float>::infinity();
    struct Row {
        float duration;
        Property pause;
    };
    // Each row spoils either the duration or the pause and keeps the other at zero. The pauses
    // "nan" and "inf" are text, so they also go through the conversion from string to number.
    std::vector<Row> rows = {{0.0f, Property(0.0f)}, {nan, Property(0.0f)},   {-1.0f, Property(0.0f)},
                             {inf, Property(0.0f)},  {0.0f, Property("nan")}, {0.0f, Property(-2.0f)},
                             {0.0f, Property("inf")}};
    for (Row const& row : rows) {
        PropertyList list;
        list.setValueForKey(Transition::tk_pauseLength, row.pause);
        Transition_Iris iris;
        iris.setup(row.duration, list);
        // An exact comparison also catches a NaN that was kept, because NaN equals nothing. An
        // infinite time that was kept would put the end out of reach.
        EXPECT_EQ(0.0f, iris.mDuration) << row.duration << " " << row.pause.asString();
        EXPECT_EQ(0.0f, iris.mPauseLength) << row.duration << " " << row.pause.asString();
        std::vector<unsigned int> phases;
        for (int i = 0; i < 3; ++i)
            phases.push_back(iris.update(0.02f));
        // With no time to spend, the first update closes the iris at once but still returns 1,
        // which gives the cover a frame to be drawn in. The next reports 2, and 4 follows directly
        // because there is no opening left to show.
        EXPECT_EQ(std::vector<unsigned int>({1, 2, 4}), phases) << row.duration << " " << row.pause.asString();
        // Since phase 3 is skipped, the blades stay in the closed pose.
        EXPECT_FLOAT_EQ(90.0f, iris.mRotation) << row.duration;
    }
}

TEST_F(Transition_IrisTest, WithoutBlades_StillRunsThroughEveryPhase)
{
    Transition_Iris iris;
    iris.setup(0.125f, options({{Transition::tk_irisBladeCount, Property(0)}}));
    std::vector<unsigned int> phases;
    for (int i = 0; i < 9; ++i)
        phases.push_back(iris.update(1.0f / 64.0f));
    // Half of 0.125 s is four steps of 1/64 s. The fifth update reports the cover, the sixth and
    // seventh fall in the opening, and the eighth reaches 0.125 and ends it. The timing does not
    // depend on there being blades.
    EXPECT_EQ(std::vector<unsigned int>({1, 1, 1, 1, 2, 3, 3, 4, 4}), phases);
}

// ---- pixels ----

// What the texture cache hands out while the file is still being read.
class UnloadedTexture : public Tavrin::Texture {
public:
    // No file is loaded here, so mGLName stays at -1, which the test using this class asserts
    // first.
    UnloadedTexture() : Texture("unloaded", TT_TEXTURE2D) {}
};

class Transition_IrisPixelTest : public TestSupport::PixelTest {
protected:
    void clearWhite()
    {
        // White marks what the blades left uncovered: the plain greys end at 240, so they can't be
        // mistaken for it.
        glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    // A 9 by 5 grid over the whole screen, edges included.
    static std::vector<Vector2> grid()
    {
        // Points lie 160 apart across and 180 down. The last column would land on 1280 and the
        // last row on 720, one past the frame, so they are pulled back to 1279 and 719.
        std::vector<Vector2> points;
        for (int row = 0; row < 5; ++row)
            for (int column = 0; column < 9; ++column)
                points.push_back(Vector2(std::fmin(W - 1.0f, column * W / 8.0f), std::fmin(H - 1.0f, row * H / 4.0f)));
        return points;
    }

    static void advance(Transition_Iris& iris, int steps)
    {
        // The closing is walked in small steps because one big step would be cut to 1/30 s. On a
        // 0.5 s iris four steps reach the half-closed pose and eight the closed one.
        for (int i = 0; i < steps; ++i)
            iris.update(1.0f / 32.0f);
    }

    // Closes the iris over a white frame: no point of the grid may stay white.
    void expectClosedBladesHideTheFrame(Transition_Iris& iris)
    {
        // Expects an iris set up for 0.5 s and not yet updated, so that eight steps land exactly
        // on e = 0.25.
        advance(iris, 8);
        iris.draw();
        for (Vector2 const& point : grid())
            EXPECT_FALSE(isColour(screenPixel(point), Color::White)) << point.x << "," << point.y;
    }
};

TEST_F(Transition_IrisPixelTest, Open_ShowsTheWholeFrame)
{
    clearWhite();
    Transition_Iris iris;
    iris.setup(0.5f);
    // A step of zero runs the update without moving time, so the blades are drawn at the very
    // start of their swing.
    iris.update(0.0f);
    iris.draw();
    for (Vector2 const& point : grid())
        EXPECT_TRUE(isColour(screenPixel(point), Color::White)) << point.x << "," << point.y;
}

TEST_F(Transition_IrisPixelTest, HalfClosed_LeavesAHoleInTheMiddleOnly)
{
    clearWhite();
    Transition_Iris iris;
    iris.setup(0.5f);
    advance(iris, 4); // 45 degrees, scale 1.4
    iris.draw();
    EXPECT_TRUE(isColour(screenPixel(Vector2(640.0f, 360.0f)), Color::White))
        << describe(screenPixel(Vector2(640.0f, 360.0f)));
    // The blades come in from the rim, so the corners are hidden while the middle is still open.
    // The points lie one pixel inside the frame.
    for (Vector2 const& corner : {Vector2(1.0f, 1.0f), Vector2(W - 2.0f, 1.0f), Vector2(1.0f, H - 2.0f),
                                  Vector2(W - 2.0f, H - 2.0f)}) {
        TestSupport::GLContext::Pixel const pixel = screenPixel(corner);
        EXPECT_FALSE(isColour(pixel, Color::White)) << corner.x << "," << corner.y << " " << describe(pixel);
    }
}

TEST_F(Transition_IrisPixelTest, Closed_HidesEveryPixel)
{
    // Plain grey blades, and blades of a black texture.
    for (bool textured : {false, true}) {
        // Starting each pass from white keeps the first pass's blades from filling holes in the
        // second.
        clearWhite();
        Transition_Iris iris;
        iris.setup(0.5f);
        if (textured)
            iris.mBladeTexture = TestSupport::SolidTexture::make(Color::Black);
        advance(iris, 8);
        // Separates a mistake in timing from one in drawing: without the cover the pixel checks
        // below would mean nothing.
        ASSERT_TRUE(iris.mCovered);
        iris.draw();
        for (Vector2 const& point : grid()) {
            TestSupport::GLContext::Pixel const pixel = screenPixel(point);
            // The plain blades run from 128 to 240 in equal channels. Which blade lies on top at a
            // point is left open, so any shade in that range passes.
            if (textured)
                EXPECT_TRUE(isColour(pixel, Color::Black)) << point.x << "," << point.y << " " << describe(pixel);
            else
                EXPECT_TRUE(pixel[0] == pixel[1] && pixel[1] == pixel[2] && pixel[0] >= 128 && pixel[0] <= 240)
                    << point.x << "," << point.y << " " << describe(pixel);
        }
    }
}

TEST_F(Transition_IrisPixelTest, TextureWithoutGLTexture_BladesStillHideTheScreen)
{
    clearWhite();
    Transition_Iris iris;
    iris.setup(0.5f);
    Tavrin::SharedPtr<Tavrin::Texture> unloaded(new UnloadedTexture());
    ASSERT_EQ(-1, unloaded->mGLName);
    iris.mBladeTexture = unloaded;
    expectClosedBladesHideTheFrame(iris);
}

TEST_F(Transition_IrisPixelTest, TextureNameOfAMissingFile_BladesStillHideTheScreen)
{
    clearWhite();
    Transition_Iris iris;
    PropertyList list;
    list.setValueForKey(Transition::tk_irisTextureName, Property("/Varno/Textures/no_such_blade.png"));
    iris.setup(0.5f, list);
    // A name without a file still yields a texture object, so the draw has to cope with one that
    // has no picture.
    ASSERT_FALSE(iris.mBladeTexture.isNull());
    expectClosedBladesHideTheFrame(iris);
    // The iris gives up its reference first, so it holds no texture when the manager is reset.
    iris.mBladeTexture = Tavrin::SharedPtr<Tavrin::Texture>();
    Tavrin::TextureManager::getInstancePtr()->reset();
}

TEST_F(Transition_IrisPixelTest, PlainBlades_GreyUpBySixteenAndTheNinthIsBlack)
{
    clearWhite();
    Transition_Iris iris;
    // The lambda is called on the spot to build the list. Nine is one blade more than the default,
    // enough to go past the last grey.
    iris.setup(0.5f, [] {
        PropertyList list;
        list.setValueForKey(Transition::tk_irisBladeCount, Property(9));
        return list;
    }());
    // Nine 100-pixel squares side by side, each hanging from its anchor.
    iris.mRotation = 0.0f;
    // A blade's side is R at scale 1, so this scale makes it 100 pixels. The pose is set after
    // setup with no update in between, because an update would work out rotation and scale anew.
    iris.mScale = 100.0f / R;
    // The anchors are 130 apart, which leaves gaps of 30 pixels. The ninth square runs from 1080
    // to 1180 and still fits on the screen.
    for (size_t i = 0; i < iris.mBlades.size(); ++i)
        iris.mBlades[i] = {Vector2(40.0f + 130.0f * float(i), 300.0f), 0.0f};
    iris.draw();
    for (int i = 0; i < 9; ++i) {
        // Blade 7 has 128 + 112 = 240. One more step would be 256, which does not fit in a byte,
        // and black is expected there.
        uint8_t const grey = i < 8 ? uint8_t(128 + 16 * i) : 0;
        // Samples 50 pixels right of and below the anchor, the middle of the square, away from its
        // edges.
        TestSupport::GLContext::Pixel const pixel = screenPixel(Vector2(90.0f + 130.0f * float(i), 350.0f));
        EXPECT_TRUE(isColour(pixel, Color(grey, grey, grey, 255))) << i << " " << describe(pixel);
    }
}

} // namespace
