/*
 * Checks a transition that slides a picture of the old screens out behind a mask and then slides
 * the new picture in. Most tests step update by hand and compare the returned phase (1 covering, 2
 * covered, 3 revealing, 4 done), the end points of the movement or the caption colour. Others draw
 * over a white frame and read one point in each half of the screen, in two cases by way of
 * ScreenManager. The screen stack and the render scale are shared by the whole program, so the
 * fixture resets or restores them around each test.
 */
#include "engine/screens/Transition_Slide.h"

#include "ScreenTestKit.h"
#include "TransitionSteps.h"
#include "engine/core/MemberCallback.h"
#include "engine/core/PlatformManager.h"
#include "engine/core/ScreenCoord.h"
#include "engine/graphics/GraphicsGL.h"
#include "engine/graphics/QuadHelper.h"
#include "engine/screens/GameScreen.h"
#include "engine/screens/ScreenManager.h"
#include "engine/screens/TransitionHelper.h"
#include "support/LogCapture.h"
#include "support/PixelTest.h"
#include "support/SolidTexture.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

using Tavrin::Color;
using Tavrin::Property;
using Tavrin::PropertyList;
using Tavrin::ScreenManager;
using Tavrin::Transition;
using Tavrin::Transition_Slide;
using Tavrin::Vector2;

namespace {

const float W = 1280.0f;
const float H = 720.0f;
// Where a picture or a mask rests when it fills the screen; the slide's end points are measured
// from here.
const Vector2 C(0.5f * W, 0.5f * H);

// Paints its top half in one colour and its bottom half in another, so a
// picture of it shows which way up it is.
class PaintedScreen : public Tavrin::GameScreen {
public:
    PaintedScreen(Color const& top, Color const& bottom) : GameScreen(500), mTop(top), mBottom(bottom) {}
    void enter() override {}
    void exit() override {}
    // Nothing changes over time, so a difference between two frames comes from the transition and
    // not from the screen.
    void update(float, bool) override {}
    void draw(int) override
    {
        // Sets up screen coordinates with y growing downward. The quads are given by centre and
        // size: a centre at y = 180 with a height of 360 fills 0 to 360, the top half.
        Tavrin::TransitionHelper::setOverlayProjection();
        Tavrin::QuadHelper::drawQuadColored(Vector2(0.5f * W, 0.25f * H), 0.0f, Vector2(W, 0.5f * H), mTop);
        Tavrin::QuadHelper::drawQuadColored(Vector2(0.5f * W, 0.75f * H), 0.0f, Vector2(W, 0.5f * H), mBottom);
    }

    // Open to the tests, so the swap test can tell which screen is left on the stack.
    Color mTop;
    Color mBottom;
};

using TestSupport::TwoRowTexture;

// What the texture cache hands out while the file is still being read.
class UnloadedTexture : public Tavrin::Texture {
public:
    // Goes through the base constructor alone and loads no picture, which is the state the mask
    // test needs.
    UnloadedTexture() : Texture("unloaded", TT_TEXTURE2D) {}
};

// The slide renders the screen stack, so every test starts with an empty
// stack and leaves one behind.
class Transition_SlideTest : public TestSupport::PixelTest {
protected:
    void SetUp() override
    {
        PixelTest::SetUp();
        // A fatal failure in the base SetUp returns to this function and does not leave it, so the
        // check is needed to stop here.
        if (HasFatalFailure())
            return;
        ScreenTestKit::resetScreenManager();
        // Kept because the render target test overwrites this program-wide value.
        mSavedRenderScale = Tavrin::PlatformManager::getInstancePtr()->mRenderScale;
    }
    void TearDown() override
    {
        // Done before the base TearDown, while the graphics set up by the base fixture are still
        // there for whatever the screens and transitions release.
        ScreenTestKit::resetScreenManager();
        Tavrin::PlatformManager::getInstancePtr()->mRenderScale = mSavedRenderScale;
        PixelTest::TearDown();
    }

    static PropertyList options(std::vector<std::pair<std::string, Property>> const& entries)
    {
        PropertyList list;
        for (auto const& entry : entries)
            list.setValueForKey(entry.first, entry.second);
        return list;
    }

    void clearWhite()
    {
        // glClear pays no heed to the viewport; it is set for the drawing that follows, since a
        // slide also renders into a target of its own size.
        Tavrin::GraphicsGL::setViewport(0, 0, int(W), int(H));
        glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    // The colour at a point of the screen's top and bottom halves.
    Color topAndBottom(Color& bottom)
    {
        // The points are at y = 576 and y = 144, well clear of the seam at 360 and of the screen's
        // edges.
        TestSupport::GLContext::Pixel const low = screenPixel(Vector2(0.5f * W, 0.8f * H));
        TestSupport::GLContext::Pixel const high = screenPixel(Vector2(0.5f * W, 0.2f * H));
        // Alpha is set to 255 so the result can be compared with opaque colours. The bottom colour
        // goes out through the parameter, so callers must read it in a statement after the call.
        bottom = Color(low[0], low[1], low[2], 255);
        return Color(high[0], high[1], high[2], 255);
    }

    // TearDown also runs after a failed SetUp; if nothing was saved, this is the value it writes
    // back.
    float mSavedRenderScale = 1.0f;
};

void expectNear(Vector2 const& expected, Vector2 const& actual, std::string const& what)
{
    // A hundredth of a pixel leaves room for rounding in the sums of half sizes.
    EXPECT_NEAR(expected.x, actual.x, 0.01f) << what;
    EXPECT_NEAR(expected.y, actual.y, 0.01f) << what;
}

TEST_F(Transition_SlideTest, RenderTarget_IsTheScreenTimesTheRenderScaleInAPowerOfTwoTexture)
{
    float const nan = std::numeric_limits<float>::quiet_NaN();
    struct Row {
        float scale;
        int width;
        int height;
        bool diagnostic;
    };
    // Scale 2 doubles both sides. NaN, zero, a negative scale and one far too large fall back to
    // scale 1 and are logged.
    std::vector<Row> rows = {
        {2.0f, 2560, 1440, false}, {1.0f, 1280, 720, false}, {nan, 1280, 720, true},
        {0.0f, 1280, 720, true},   {-2.0f, 1280, 720, true}, {1e9f, 1280, 720, true},
    };
    for (Row const& row : rows) {
        TestSupport::LogCapture capture;
        Tavrin::PlatformManager::getInstancePtr()->mRenderScale = row.scale;
        // The scale must be set before the slide is made: the sizes are read below without a
        // setup, so the constructor has already worked them out.
        Transition_Slide slide;
        EXPECT_EQ(row.width, slide.mRenderWidth) << row.scale;
        EXPECT_EQ(row.height, slide.mRenderHeight) << row.scale;
        // 2560 x 1440 lies in 4096 x 2048, 1280 x 720 in 2048 x 1024: the same shares.
        EXPECT_FLOAT_EQ(0.625f, slide.mMaxU) << row.scale;
        // The part of the texture in use: 1440 / 2048 and 720 / 1024 are both 0.703125, as 2560 /
        // 4096 and 1280 / 2048 are both 0.625.
        EXPECT_FLOAT_EQ(0.703125f, slide.mMaxV) << row.scale;
        EXPECT_TRUE(slide.mRenderTexture->hasFramebuffer()) << row.scale;
        // Compared both ways, so a usable scale that logs a message fails too.
        EXPECT_EQ(row.diagnostic, capture.contains("render scale")) << row.scale;
    }
}

TEST_F(Transition_SlideTest, Phases_CoverReportCoveredOnceThenRevealToTheEnd)
{
    struct Row {
        char const* name;
        float duration;
        std::vector<float> steps;
        std::vector<unsigned int> phases;
    };
    float const nan = std::numeric_limits<float>::quiet_NaN();
    // In the first row the steps add up to 0.25, 0.45 and 0.5, and the update that reaches the
    // half returns 2 itself. Steps are not cut short here, yet a long one skips no phase: after
    // 2.0 s the next two updates return 3 and 4 even with a step of zero. NaN and negative
    // durations count as zero, and NaN and negative steps add no time.
    std::vector<Row> rows = {
        {"one second", 1.0f, {0.25f, 0.2f, 0.05f, 0.0f, 0.25f, 0.25f, 0.1f}, {1, 1, 2, 3, 3, 4, 4}},
        {"one long step", 1.0f, {2.0f, 0.0f, 0.0f}, {2, 3, 4}},
        {"zero duration", 0.0f, {0.0f, 0.0f, 0.0f}, {2, 3, 4}},
        {"unusable duration", nan, {0.02f, 0.02f, 0.02f}, {2, 3, 4}},
        {"negative duration", -1.0f, {0.02f, 0.02f, 0.02f}, {2, 3, 4}},
        {"unusable steps", 1.0f, {nan, -5.0f, 0.5f, 0.0f, nan, 0.5f}, {1, 1, 2, 3, 3, 4}},
    };
    for (Row const& row : rows) {
        // A new slide per row, as both the elapsed time and the state carry over between updates.
        Transition_Slide slide;
        slide.setup(row.duration);
        std::vector<unsigned int> phases;
        for (float dt : row.steps)
            phases.push_back(slide.update(dt));
        EXPECT_EQ(row.phases, phases) << row.name;
        // The end is told by the returned phase alone; the state stays at revealing.
        EXPECT_EQ(Transition_Slide::SLIDE_REVEALING, slide.mSlideState) << row.name;
    }
}

TEST_F(Transition_SlideTest, Directions_PlaceThePictureAndTheMaskForTheWayInAndOut)
{
    struct Row {
        char const* name;
        std::vector<std::pair<std::string, Property>> options;
        Vector2 away; // the intro picture's travel, reversed
    };
    // The travel is half the screen plus half the mask along the direction, the distance at which
    // picture and mask just touch. A band 100 wide gives 640 + 50 = 690, a mask 200 high gives 360
    // + 100 = 460, and a full-size mask gives a whole screen side.
    std::vector<Row> rows = {
        {"default: up", {}, Vector2(0.0f, H)},
        {"0: left with a band", {{Transition::tk_slideDirection, Property(0)},
                                 {Transition::tk_slideMaskSize, Property(Vector2(100.0f, 720.0f))}},
         Vector2(0.5f * W + 50.0f, 0.0f)},
        {"1: right", {{Transition::tk_slideDirection, Property(1)}}, Vector2(-W, 0.0f)},
        {"2: up with a short mask", {{Transition::tk_slideDirection, Property(2)},
                                     {Transition::tk_slideMaskSize, Property("1280 200")}},
         Vector2(0.0f, 0.5f * H + 100.0f)},
        {"3: down", {{Transition::tk_slideDirection, Property(3)}}, Vector2(0.0f, -H)},
    };
    for (Row const& row : rows) {
        Transition_Slide slide;
        slide.setup(1.0f, options(row.options));
        std::string const name = row.name;
        expectNear(C, slide.mPictureStart, name + " intro picture start");
        expectNear(C - row.away, slide.mPictureEnd, name + " intro picture end");
        // For the default, the picture goes from y = 360 to -360 while the mask follows from 1080
        // to 360.
        expectNear(C + row.away, slide.mMaskStart, name + " intro mask start");
        expectNear(C, slide.mMaskEnd, name + " intro mask end");
        slide.update(0.5f);
        // The step before reaches the half and reports the cover. This one, though of zero length,
        // starts the reveal and sets the end points for the way out.
        slide.update(0.0f);
        // The new picture enters from where the mask came in, and the mask leaves the way the old
        // picture went.
        expectNear(C + row.away, slide.mPictureStart, name + " outro picture start");
        expectNear(C, slide.mPictureEnd, name + " outro picture end");
        expectNear(C, slide.mMaskStart, name + " outro mask start");
        expectNear(C - row.away, slide.mMaskEnd, name + " outro mask end");
    }
}

TEST_F(Transition_SlideTest, Options_SetTheMaskAndFlagsAndFallBackWhenUnreadable)
{
    struct Row {
        char const* name;
        std::vector<std::pair<std::string, Property>> options;
        int direction;
        Vector2 maskSize;
        Color maskColor;
        bool in;
        bool out;
        char const* diagnostic; // null: none
    };
    Color const black(0, 0, 0, 255);
    // Unusable values fall back to the defaults: direction 2, a mask as big as the screen, and
    // black. A direction of 4 or -1 is neither wrapped nor cut to the nearest one, and a single
    // number is not taken as a square mask. As with the iris, a flag of 0 turns a half off, and so
    // does 3.
    std::vector<Row> rows = {
        {"defaults", {}, 2, Vector2(W, H), black, true, true, nullptr},
        {"red mask", {{Transition::tk_color, Property(Color(255, 0, 0, 255))}}, 2, Vector2(W, H),
         Color(255, 0, 0, 255), true, true, nullptr},
        {"mask colour a word", {{Transition::tk_color, Property("dark")}}, 2, Vector2(W, H), black, true, true,
         "is not a colour"},
        {"mask size", {{Transition::tk_slideMaskSize, Property(Vector2(300.0f, 50.0f))}}, 2, Vector2(300, 50), black,
         true, true, nullptr},
        {"mask size one number", {{Transition::tk_slideMaskSize, Property("300")}}, 2, Vector2(W, H), black, true,
         true, "is not a pair of numbers"},
        {"mask size not finite", {{Transition::tk_slideMaskSize, Property("inf 20")}}, 2, Vector2(W, H), black,
         true, true, "unusable"},
        {"direction 1", {{Transition::tk_slideDirection, Property(1)}}, 1, Vector2(W, H), black, true, true,
         nullptr},
        {"direction out of range", {{Transition::tk_slideDirection, Property(4)}}, 2, Vector2(W, H), black, true,
         true, "is not 0 to 3"},
        {"direction negative", {{Transition::tk_slideDirection, Property(-1)}}, 2, Vector2(W, H), black, true, true,
         "is not 0 to 3"},
        {"direction a vector", {{Transition::tk_slideDirection, Property(Vector2(1.0f, 0.0f))}}, 2, Vector2(W, H),
         black, true, true, "is not a whole number"},
        {"in off", {{Transition::tk_slideIn, Property(0)}}, 2, Vector2(W, H), black, false, true, nullptr},
        {"out off", {{Transition::tk_slideOut, Property(3)}}, 2, Vector2(W, H), black, true, false, nullptr},
    };
    for (Row const& row : rows) {
        // Has to exist before setup, where the options are read and the messages come from.
        TestSupport::LogCapture capture;
        Transition_Slide slide;
        slide.setup(1.0f, options(row.options));
        EXPECT_EQ(row.direction, slide.mSlideDirection) << row.name;
        EXPECT_EQ(row.maskSize, slide.mMaskSize) << row.name;
        EXPECT_EQ(row.maskColor, slide.mMaskColor) << row.name;
        EXPECT_EQ(row.in, slide.mTransitionIn) << row.name;
        EXPECT_EQ(row.out, slide.mTransitionOut) << row.name;
        if (row.diagnostic != nullptr)
            EXPECT_TRUE(capture.contains(row.diagnostic)) << row.name;
        else
            EXPECT_FALSE(capture.contains("Transition")) << row.name;
        // Whatever the options were, a quarter of a second into a one-second slide is still the
        // covering phase, also when the way in is switched off.
        EXPECT_EQ(1u, slide.update(0.25f)) << row.name;
    }
}

TEST_F(Transition_SlideTest, CaptionAlpha_StaysClearForAQuarterThenFadesInAndOut)
{
    Transition_Slide slide;
    slide.setup(1.0f, options({{Transition::tk_fontName, Property("normal")},
                               {Transition::tk_fontColor, Property(Color(200, 100, 0, 255))}}));
    // Clear before the first update, whatever font colour was given.
    EXPECT_EQ(Color(0, 0, 0, 0), slide.mFontDrawColor);
    struct Row {
        float dt;
        unsigned int phase;
        Color caption;
    };
    // The fade in fills the second quarter of the slide and the fade out the third. At e = 0.375
    // half the fade is done, giving int(127.5) = 127. On the way out 255 + int(-127.5) gives 128,
    // because the cut is towards zero, and from e = 0.75 on the caption is clear.
    std::vector<Row> rows = {
        {0.125f, 1, Color(0, 0, 0, 0)},
        {0.125f, 1, Color(0, 0, 0, 0)},     // e = D/4 has not passed it
        {0.125f, 1, Color(100, 50, 0, 127)}, // half-way in
        {0.125f, 2, Color(100, 50, 0, 127)}, // e = h: covered, unchanged
        {0.0f, 3, Color(100, 50, 0, 127)},
        {0.125f, 3, Color(100, 50, 0, 128)}, // half-way out: 200 + int(-100), 255 + int(-127.5)
        {0.125f, 3, Color(0, 0, 0, 0)},
        {0.25f, 4, Color(0, 0, 0, 0)},
    };
    // The lambda checks just the colour; the step and the phase of each row are left to the
    // helper.
    ScreenTestKit::stepThrough(slide, rows, [&](Row const& row) { EXPECT_EQ(row.caption, slide.mFontDrawColor); });
    // Just short of h the caption is nearly shown.
    Transition_Slide again;
    again.setup(1.0f, options({{Transition::tk_fontName, Property("normal")}}));
    again.update(0.49f);
    // The share is (0.49 - 0.25) / 0.25 = 0.96, and 255 * 0.96 = 244.8 is cut to 244. No font
    // colour was set, so this also shows that the default one is opaque.
    EXPECT_EQ(244, again.mFontDrawColor.a);
}

// ---- what the player sees ----

TEST_F(Transition_SlideTest, SwapWithSlide_OldPictureLeavesUpwardAndTheNewOneRisesBehindTheMask)
{
    Color const red(255, 0, 0, 255);
    Color const blue(0, 0, 255, 255);
    Color const green(0, 255, 0, 255);
    Color const yellow(255, 255, 0, 255);
    Color const black(0, 0, 0, 255);
    ScreenManager::mScreenStack.push_back(new PaintedScreen(red, blue));
    // A loader that makes the new screen, green above yellow.
    struct Painter {
        void load(void* parameters)
        {
            // The callback hands over an untyped pointer, so this cast must name the very type
            // that ScreenManager passes.
            auto* record = static_cast<ScreenManager::ScreenLoaderCallbackParameters*>(parameters);
            // Answers for the one screen this test asks for and leaves other records untouched.
            // The colours are spelled out again because a local struct can't use the variables of
            // the function around it.
            if (record->name == 501)
                record->screen = new PaintedScreen(Color(0, 255, 0, 255), Color(255, 255, 0, 255));
        }
    } painter;
    // The callback keeps a pointer to painter, a local of this test, so the loading has to happen
    // before the test returns.
    ScreenManager::addScreenLoader(
        50, Tavrin::static_pointer_cast<Tavrin::Callback>(Tavrin::SharedPtr<Tavrin::MemberCallback<Painter>>(
                new Tavrin::MemberCallback<Painter>(&painter, &Painter::load))));

    ScreenManager::swapScreen(501);
    // The 3 selects the slide, which the cast below confirms, and the slide lasts one second.
    ScreenManager::commitScreenChanges(3, 1.0f);
    ASSERT_EQ(1u, ScreenManager::mTransitions.size());
    ASSERT_NE(nullptr, dynamic_cast<Transition_Slide*>(ScreenManager::mTransitions[0]));

    struct Row {
        unsigned int phase;
        Color top;
        Color bottom;
    };
    // In frame 0 the old picture has moved up by 360 of its 720 and fills y = -360 to 360, which
    // puts its bottom half at the top of the screen. In frame 2 the new picture is centred on y =
    // 720, so its top half fills the bottom of the screen. Four different colours make a picture
    // that is upside down or missing show up as a wrong colour.
    std::vector<Row> rows = {
        {1, blue, black},  // e = 0.25: the old bottom half is up top, the mask follows it in
        {2, black, black}, // e = 0.5: the mask covers all
        // e = 0.75: the picture's top half has risen behind the mask, over the
        // new screen's own yellow bottom half
        {3, black, green},
        {4, green, yellow}, // done: the new screen itself
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        ScreenManager::update(0.25f);
        EXPECT_EQ(rows[i].phase, ScreenManager::mCurrentTransitionPhase) << "frame " << i;
        // Cleared after the update, just before the draw. White is none of the expected colours,
        // so a spot left undrawn is noticed.
        clearWhite();
        ScreenManager::draw(ScreenManager::DRAW_ALL);
        Color bottom;
        Color const top = topAndBottom(bottom);
        EXPECT_EQ(rows[i].top, top) << "frame " << i;
        EXPECT_EQ(rows[i].bottom, bottom) << "frame " << i;
    }
    // The update that reported phase 4 also finished the change, with no further update needed.
    EXPECT_FALSE(ScreenManager::isTransitioning());
    ASSERT_EQ(1u, ScreenManager::mScreenStack.size());
    // Tells the new screen from the old one, whose top was red.
    EXPECT_EQ(green, static_cast<PaintedScreen*>(ScreenManager::mScreenStack[0])->mTop);
}

TEST_F(Transition_SlideTest, NothingOnTheStack_SlidesEmptyPicturesAndEnds)
{
    // Pop the only screen: the picture coming in is of an empty stack.
    ScreenManager::mScreenStack.push_back(new PaintedScreen(Color(255, 0, 0, 255), Color(255, 0, 0, 255)));
    ScreenManager::popAllScreens();
    ScreenManager::commitScreenChanges(3, 1.0f);
    std::vector<unsigned int> phases;
    Color top;
    Color bottom;
    for (int i = 0; i < 4; ++i) {
        ScreenManager::update(0.25f);
        phases.push_back(ScreenManager::mCurrentTransitionPhase);
        clearWhite();
        ScreenManager::draw(ScreenManager::DRAW_ALL);
        // The third frame is at e = 0.75, when the mask is half-way out and the incoming picture
        // lies over the bottom half.
        if (i == 2)
            top = topAndBottom(bottom);
    }
    EXPECT_EQ(std::vector<unsigned int>({1, 2, 3, 4}), phases);
    EXPECT_TRUE(ScreenManager::mScreenStack.empty());
    // Half-way out the mask still covers the top; below it the empty picture shows the clear colour.
    EXPECT_EQ(Color(0, 0, 0, 255), top);
    EXPECT_EQ(Color(255, 255, 255, 255), bottom);

    // A slide set up over an empty stack runs just the same.
    Transition_Slide slide;
    slide.setup(1.0f);
    std::vector<unsigned int> alone;
    for (int i = 0; i < 4; ++i)
        alone.push_back(slide.update(0.25f));
    // Without ScreenManager the phases come out the same, so the timing rests on the slide alone.
    EXPECT_EQ(std::vector<unsigned int>({1, 2, 3, 4}), alone);
}

TEST_F(Transition_SlideTest, DrawDuringTheCapture_DrawsNothing)
{
    clearWhite();
    Transition_Slide slide;
    slide.setup(1.0f);
    slide.update(0.5f); // the mask covers all
    // Set by hand to stand for the moment when the slide is rendering the screen stack into its
    // texture. Drawing itself then would put the mask into the picture.
    slide.mRendering = true;
    slide.draw();
    Color bottom;
    EXPECT_EQ(Color(255, 255, 255, 255), topAndBottom(bottom));
    EXPECT_EQ(Color(255, 255, 255, 255), bottom);
    slide.mRendering = false;
    slide.draw();
    // The same slide at the same time now draws its black mask, so the white above came from the
    // flag and not from where the mask was.
    EXPECT_EQ(Color(0, 0, 0, 255), topAndBottom(bottom));
}

TEST_F(Transition_SlideTest, MaskTexture_IsDrawnUprightAndAnUnloadedOneGivesThePlainMask)
{
    struct Row {
        char const* name;
        Tavrin::SharedPtr<Tavrin::Texture> texture;
        Color top;
        Color bottom;
    };
    // Red over blue shows that the texture is drawn the right way up. A texture that is still
    // loading gives way to the mask colour in both halves.
    std::vector<Row> rows = {
        {"two rows", Tavrin::SharedPtr<Tavrin::Texture>(new TwoRowTexture()), Color(255, 0, 0, 255),
         Color(0, 0, 255, 255)},
        {"still loading", Tavrin::SharedPtr<Tavrin::Texture>(new UnloadedTexture()), Color(0, 255, 0, 255),
         Color(0, 255, 0, 255)},
    };
    for (Row const& row : rows) {
        clearWhite();
        Transition_Slide slide;
        // Green differs from the default black and from both rows of the texture, so it proves the
        // plain mask was used. It also shows that the mask colour does not tint a loaded texture,
        // since red times green would be black.
        slide.setup(1.0f, options({{Transition::tk_color, Property(Color(0, 255, 0, 255))}}));
        // Put in directly after setup and before the draw, which spares the test a texture file.
        slide.mMaskTexture = row.texture;
        slide.update(0.5f); // the mask at the centre
        slide.draw();
        Color bottom;
        // The top is checked first because this call also fills bottom for the next line.
        EXPECT_EQ(row.top, topAndBottom(bottom)) << row.name;
        EXPECT_EQ(row.bottom, bottom) << row.name;
    }
}

} // namespace
