/*
 * Checks what the transition base class does for its subclasses: storing a duration, letting
 * common options replace a subclass's defaults, preparing a caption and drawing it. Most tests
 * call one of the two `setup` overloads on a small subclass and read the public fields, so they
 * need a screen size but no rendering. Font lookup adds a fixture that registers fonts from a
 * temporary directory. The last two tests bypass `setup`, write the caption fields directly, draw,
 * and read pixels back, which separates faults in option handling from faults in drawing.
 */
#include "engine/screens/Transition.h"

#include "ScreenSizeTest.h"
#include "TinyCaptionFont.h"
#include "engine/core/FH_StandardFileSystem.h"
#include "engine/core/FileManager.h"
#include "engine/core/ScreenCoord.h"
#include "engine/graphics/BitmapFont.h"
#include "engine/graphics/FontManager.h"
#include "engine/graphics/SpriteBatch.h"
#include "support/FileSearchScope.h"
#include "support/FontXml.h"
#include "support/PixelTest.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using Tavrin::Color;
using Tavrin::Property;
using Tavrin::PropertyList;
using Tavrin::Transition;
using Tavrin::Vector2;

namespace {

// Like a concrete transition: its own setup sets its defaults, which the
// common options may then override.
class DefaultsTransition : public Transition {
public:
    using Transition::setup;
    // Declaring this override hides the base class's other `setup` overloads, so the
    // using-declaration above is what lets tests call the two-argument form on this type. That
    // form has to come back here through the virtual call for these defaults to take effect.
    void setup(float duration) override
    {
        // Counted so a test can tell that the two-argument form runs this exactly once, neither
        // skipping it nor repeating it.
        ++mOwnSetups;
        mDuration = duration;
        // Differs from the 0.25 that a test passes as an option, so the final value shows which of
        // the two was written last.
        mPauseLength = 0.75f;
    }
    int mOwnSetups = 0;
};

// Supplies the screen size that caption positions are scaled by; the expected values below work
// out to 1280 by 720.
class TransitionTest : public ScreenTestKit::ScreenSizeTest {
protected:
    // Holds just the name that turns a caption on and its text, so position, scale, justification
    // and colour fall to their defaults unless a test adds them to the returned list.
    static PropertyList captionOptions()
    {
        PropertyList options;
        options.setValueForKey(Transition::tk_fontName, Property("normal"));
        options.setValueForKey(Transition::tk_fontText, Property("Loading"));
        return options;
    }
};

// Compares the duration, pause, colour and caption fields, with the font compared by pointer.
// Floats are compared exactly, because both sides should have gone through the same assignments.
// Run state such as `mElapsed` and the in and out flags are not covered, so a test that cares
// about those must check them itself.
void expectSameState(Transition const& a, Transition const& b)
{
    EXPECT_EQ(a.mDuration, b.mDuration);
    EXPECT_EQ(a.mPauseLength, b.mPauseLength);
    EXPECT_EQ(a.mColor, b.mColor);
    EXPECT_EQ(a.mFont, b.mFont);
    EXPECT_EQ(a.mFontText, b.mFontText);
    EXPECT_EQ(a.mFontPosition, b.mFontPosition);
    EXPECT_EQ(a.mFontScale, b.mFontScale);
    EXPECT_EQ(a.mFontJustification, b.mFontJustification);
    EXPECT_EQ(a.mFontStartColor, b.mFontStartColor);
    EXPECT_EQ(a.mFontColor, b.mFontColor);
    EXPECT_EQ(a.mFontDrawColor, b.mFontDrawColor);
}

// The caption colours start opaque here, whereas setting up a caption makes the start and draw
// colours transparent. Tests further down rely on that difference to tell whether caption set-up
// ran.
TEST_F(TransitionTest, Constructor_StartsOpaqueBlackWithNoCaptionAndBothParts)
{
    Transition transition;
    EXPECT_EQ(0.0f, transition.mElapsed);
    EXPECT_FALSE(transition.mCovered);
    EXPECT_EQ(Color(0, 0, 0, 255), transition.mColor);
    EXPECT_TRUE(transition.mTransitionIn);
    EXPECT_TRUE(transition.mTransitionOut);
    EXPECT_EQ(Color(0, 0, 0, 255), transition.mFontStartColor);
    EXPECT_EQ(Color(0, 0, 0, 255), transition.mFontColor);
    EXPECT_EQ(Color(0, 0, 0, 255), transition.mFontDrawColor);
    EXPECT_EQ(nullptr, transition.mFont);
    EXPECT_TRUE(transition.mFontText.empty());
    EXPECT_EQ(Vector2(0, 0), transition.mFontPosition);
}

// Phase 4 is the one that ends a transition. The base class answers it after 0.02 of 0.5 seconds,
// so a subclass without its own `update` cannot hold up a screen change. The `draw` call has no
// expectation: it only has to return with no caption set.
TEST_F(TransitionTest, UpdateNotOverridden_ReportsDoneAtOnce)
{
    Transition transition;
    transition.setup(0.5f);
    EXPECT_EQ(4u, transition.update(0.02f));
    transition.draw();
}

// An empty list must not switch the caption on. If it did, `mFontColor` would become white, the
// caption default, instead of staying at the constructor's opaque black.
TEST_F(TransitionTest, SetupWithEmptyOptions_IsExactlySetupWithoutThem)
{
    DefaultsTransition plain;
    plain.setup(0.5f);
    DefaultsTransition withList;
    withList.setup(0.5f, PropertyList());
    expectSameState(plain, withList);
    EXPECT_EQ(1, withList.mOwnSetups);
    EXPECT_EQ(Color(0, 0, 0, 255), withList.mFontColor);
}

// Depends on order: the subclass's defaults must be written before the options are read. The other
// way round, the pause would end as 0.75 and not 0.25. The duration has no option here and stays
// as passed, and a colour given as three channels gets alpha 255.
TEST_F(TransitionTest, CommonOptions_OverrideTheTransitionsOwnDefaults)
{
    DefaultsTransition transition;
    PropertyList options;
    options.setValueForKey(Transition::tk_pauseLength, Property(0.25f));
    options.setValueForKey(Transition::tk_color, Property(Color(10, 20, 30)));
    transition.setup(2.0f, options);
    EXPECT_EQ(1, transition.mOwnSetups);
    EXPECT_FLOAT_EQ(2.0f, transition.mDuration);
    EXPECT_FLOAT_EQ(0.25f, transition.mPauseLength);
    EXPECT_EQ(Color(10, 20, 30, 255), transition.mColor);
}

// The font name is the switch for the whole caption; without it the other caption options are
// ignored. The position and colour given here differ from the untouched state, so reading even one
// of them would make the comparison fail.
TEST_F(TransitionTest, FontTextWithoutFontName_LeavesTheCaptionOff)
{
    DefaultsTransition plain;
    plain.setup(0.5f);
    DefaultsTransition transition;
    PropertyList options;
    options.setValueForKey(Transition::tk_fontText, Property("Loading"));
    options.setValueForKey(Transition::tk_fontPos, Property(Vector2(0.1f, 0.1f)));
    options.setValueForKey(Transition::tk_fontColor, Property(Color::Red));
    transition.setup(0.5f, options);
    expectSameState(plain, transition);
}

// With no position given, the caption goes to the middle of the screen: half of 1280 is 640 and
// half of 720 is 360. The draw colour equals the start colour until updates move it towards
// `mFontColor`, so a caption drawn before the first update is invisible.
TEST_F(TransitionTest, Caption_DefaultsToTheScreenCentreWhiteAndFadingInFromTransparent)
{
    DefaultsTransition transition;
    transition.setup(0.5f, captionOptions());
    EXPECT_EQ("Loading", transition.mFontText);
    EXPECT_EQ(Vector2(640.0f, 360.0f), transition.mFontPosition);
    EXPECT_FLOAT_EQ(1.0f, transition.mFontScale);
    EXPECT_EQ(0, transition.mFontJustification);
    EXPECT_EQ(Color(0, 0, 0, 0), transition.mFontStartColor);
    EXPECT_EQ(Color::White, transition.mFontColor);
    EXPECT_EQ(Color(0, 0, 0, 0), transition.mFontDrawColor);
}

// The old text is planted before `setup`, so an empty result proves that set-up cleared it and not
// merely that nothing had written to the field.
TEST_F(TransitionTest, CaptionWithoutFontText_HasAnEmptyText)
{
    DefaultsTransition transition;
    PropertyList options;
    options.setValueForKey(Transition::tk_fontName, Property("normal"));
    transition.mFontText = "left over";
    transition.setup(0.5f, options);
    EXPECT_TRUE(transition.mFontText.empty());
}

// A caption font registered without pages, so no texture (and no GL) is involved.
class TransitionFontTest : public TransitionTest {
protected:
    // The font manager is shared by the whole process, so fonts left by earlier tests are dropped
    // before new ones are added. The search scope and the font file must both be in place before
    // `addFont`, which is given a path relative to that scope.
    void SetUp() override
    {
        TransitionTest::SetUp();
        files = Tavrin::FileManager::getInstancePtr();
        scope.reset(new TestSupport::FileSearchScope(content.path()));
        fonts = Tavrin::FontManager::getInstancePtr();
        fonts->removeAllFonts();
        TestSupport::FontXml xml;
        xml.pages.clear();
        content.write("/Fonts/caption.fnt", xml.text());
        fonts->addFont("normal", "/Fonts/caption.fnt");
        fonts->addFont("outlined", "/Fonts/caption.fnt");
    }
    // Undoes the set-up in reverse: fonts go first, then the search path they were found through,
    // then the base fixture.
    void TearDown() override
    {
        fonts->removeAllFonts();
        scope.reset();
        TransitionTest::TearDown();
    }

    // Declared before `scope` so the directory outlives the scope pointing at it, even if the
    // explicit reset in `TearDown` is not reached.
    TestSupport::TempDir content;
    std::unique_ptr<TestSupport::FileSearchScope> scope;
    Tavrin::FileManager* files = nullptr;
    Tavrin::FontManager* fonts = nullptr;
};

// The lookup is by registered name and not by file, as both known names share one file. An unknown
// name leaves the font null without failing the set-up.
TEST_F(TransitionFontTest, Caption_TakesTheRegisteredFontNamedInTheOptions)
{
    struct Row {
        std::string name;
        bool known;
    };
    for (Row const& row : std::vector<Row>{{"normal", true}, {"outlined", true}, {"missing", false}}) {
        SCOPED_TRACE(row.name);
        DefaultsTransition transition;
        PropertyList options = captionOptions();
        options.setValueForKey(Transition::tk_fontName, Property(row.name));
        transition.setup(0.5f, options);
        EXPECT_EQ(fonts->getFont(row.name), transition.mFont);
        // Needed beside the comparison above: if every lookup returned null, that one would still
        // pass for all three rows.
        EXPECT_EQ(row.known, transition.mFont != nullptr);
    }
}

// Positions are given as fractions of the screen: 0.5 of 1280 is 640 and 0.25 of 720 is 180.
// Setting a caption colour changes the colour faded towards, while the draw colour still starts
// transparent.
TEST_F(TransitionTest, CaptionOptions_PositionScaleAndColour)
{
    DefaultsTransition transition;
    PropertyList options = captionOptions();
    options.setValueForKey(Transition::tk_fontPos, Property(Vector2(0.5f, 0.25f)));
    options.setValueForKey(Transition::tk_fontScale, Property(1.5f));
    options.setValueForKey(Transition::tk_fontColor, Property(Color(1, 2, 3)));
    transition.setup(0.5f, options);
    EXPECT_EQ(Vector2(640.0f, 180.0f), transition.mFontPosition);
    EXPECT_FLOAT_EQ(1.5f, transition.mFontScale);
    EXPECT_EQ(Color(1, 2, 3, 255), transition.mFontColor);
    EXPECT_EQ(Color(0, 0, 0, 0), transition.mFontDrawColor);
}

// The stored codes are 2 for left, 1 for right and 0 for centred. Anything that isn't a whole
// match for left or right, such as the cut-off "lef" or an empty text, ends up centred.
TEST_F(TransitionTest, CaptionJustification_ReadsLeftAndRightInAnyCase)
{
    struct Row {
        char const* text;
        int justification;
    };
    std::vector<Row> rows = {{"left", 2}, {"LEFT", 2}, {"Right", 1}, {"right", 1}, {"Center", 0}, {"", 0}, {"lef", 0}};
    for (Row const& row : rows) {
        DefaultsTransition transition;
        // No valid code is 7, so a 0 afterwards must have been written by `setup` and cannot be a
        // value left from construction.
        transition.mFontJustification = 7;
        PropertyList options = captionOptions();
        options.setValueForKey(Transition::tk_fontJustification, Property(row.text));
        transition.setup(0.5f, options);
        EXPECT_EQ(row.justification, transition.mFontJustification) << row.text;
    }
}

// These texts are what option lists are looked up by, so changing one would stop existing lists
// that spell the key out from being understood.
TEST_F(TransitionTest, OptionKeys_HaveTheirTexts)
{
    struct Row {
        // A reference member makes the row unassignable but still copyable, which is all the
        // vector needs to be built from its initialiser list.
        std::string const& key;
        char const* text;
    };
    std::vector<Row> rows = {
        {Transition::tk_color, "color"},
        {Transition::tk_pauseLength, "pauseLength"},
        {Transition::tk_fontName, "fontName"},
        {Transition::tk_fontText, "fontText"},
        {Transition::tk_fontPos, "fontPosition"},
        {Transition::tk_fontScale, "fontScale"},
        {Transition::tk_fontColor, "fontColor"},
        {Transition::tk_fontJustification, "fontJustification"},
        {Transition::tk_blockDimensions, "blockDimensions"},
        {Transition::tk_irisBladeCount, "irisBladeCount"},
        {Transition::tk_irisTextureName, "irisTextureName"},
        {Transition::tk_irisMaxAngle, "irisMaxAngle"},
        {Transition::tk_slideMaskTexture, "slideMaskTexture"},
        {Transition::tk_slideMaskSize, "slideMaskSize"},
        {Transition::tk_slideDirection, "slideDirection"},
        {Transition::tk_wipeDirection, "wipeDirection"},
        {Transition::tk_wipeDirectionIn, "wipeDirectionIn"},
        {Transition::tk_wipeDirectionOut, "wipeDirectionOut"},
        {Transition::tk_highestWidgetIndex, "highestWidgetIndex"},
        {Transition::tk_numScreensInStack, "numScreensInStack"},
        {Transition::tk_slideDirectionIn, "startPos"},
        {Transition::tk_slideDirectionOut, "startPos"},
        {Transition::tk_slideStagger, "slideStagger"},
        {Transition::tk_blockIn, "blockIn"},
        {Transition::tk_blockOut, "blockOut"},
        {Transition::tk_fadeIn, "fadeIn"},
        {Transition::tk_fadeOut, "fadeOut"},
        {Transition::tk_irisIn, "irisIn"},
        {Transition::tk_irisOut, "irisOut"},
        {Transition::tk_slideIn, "slideIn"},
        {Transition::tk_slideOut, "slideOut"},
        {Transition::tk_wipeIn, "wipeIn"},
        {Transition::tk_wipeOut, "wipeOut"},
        {Transition::tk_widgetSlideIn, "widgetSlideIn"},
        {Transition::tk_widgetSlideOut, "widgetSlideOut"},
    };
    for (Row const& row : rows)
        EXPECT_EQ(row.text, row.key);
}

} // namespace

namespace {

// Draws nothing of its own, only its caption, the way the concrete
// transitions do after drawing themselves.
class CaptionTransition : public Transition {
public:
    // The caption goes into the batch, so it has to be issued between `start` and `flush`. The
    // flush must also happen before a test reads pixels back.
    void draw() override
    {
        mSpriteBatch.start();
        _drawFont();
        mSpriteBatch.flush();
    }
};

class TransitionCaptionTest : public TestSupport::PixelTest {
protected:
    void SetUp() override
    {
        PixelTest::SetUp();
        // A fatal assertion inside the base `SetUp` only returns from that function, so without
        // this check the fixture would carry on with no usable rendering context.
        if (HasFatalFailure())
            return;
        freshStateCache();
        files = Tavrin::FileManager::getInstancePtr();
        scope.reset(new TestSupport::FileSearchScope(content.path()));

        // One glyph, A: a 4x5 red block that advances 6.
        ASSERT_TRUE(tiny.load(content));
        Tavrin::SpriteBatch::setDefaultProjectionMatrix();
    }

    void TearDown() override
    {
        // `TearDown` runs even after a failed `SetUp`. A null `files` means set-up stopped before
        // the search scope was made.
        if (files != nullptr) {
            scope.reset();
        }
        PixelTest::TearDown();
    }

    bool red(Vector2 const& p) { return isColour(screenPixel(p), Color::Red); }

    TestSupport::TempDir content;
    std::unique_ptr<TestSupport::FileSearchScope> scope;
    Tavrin::FileManager* files = nullptr;
    ScreenTestKit::TinyCaptionFont tiny;
    // Bound to a member of `tiny`, so it must stay declared after it.
    Tavrin::BitmapFont& font = tiny.mFont;
};

} // namespace

// At scale 4 an advance of 6 makes the text 24 wide. Left starts the pen at 640, centred moves it
// back by half the width to 628, and right moves it back by the whole width to 616.
TEST_F(TransitionCaptionTest, Draw_CaptionIsDrawnWithItsFontPositionScaleAndJustification)
{
    struct Row {
        int justification;
        float left; // where A's pen lands: 6 * 4 wide
    };
    for (Row const& row : std::vector<Row>{{2, 640}, {0, 628}, {1, 616}}) {
        // The three placements overlap, so a glyph left from the previous row could satisfy the
        // next row's checks.
        glClear(GL_COLOR_BUFFER_BIT);
        CaptionTransition transition;
        transition.mFont = &font;
        transition.mFontText = "A";
        transition.mFontPosition = Vector2(640, 360);
        transition.mFontScale = 4;
        transition.mFontDrawColor = Color::White;
        transition.mFontJustification = row.justification;
        transition.draw();
        // A at scale 4 is 16 by 20 from its pen.
        EXPECT_TRUE(red(Vector2(row.left + 0.5f, 360.5f))) << row.justification;
        EXPECT_TRUE(red(Vector2(row.left + 15.5f, 379.5f))) << row.justification;
        EXPECT_FALSE(red(Vector2(row.left - 0.5f, 370))) << row.justification;
        // Just past the 16-pixel block but still inside the 24-pixel advance, so this checks the
        // size of the drawn glyph and not that of the text.
        EXPECT_FALSE(red(Vector2(row.left + 16.5f, 370))) << row.justification;
    }
}

// White leaves the glyph's red unchanged, and zero alpha hides it even when the other channels are
// full. Without a font, `draw` has to skip the caption and not follow the null pointer.
TEST_F(TransitionCaptionTest, Draw_CaptionTakesTheDrawColourAndNeedsAFont)
{
    struct Row {
        char const* name;
        bool withFont;
        Color drawColour;
        bool shows;
    };
    std::vector<Row> const rows = {
        {"shown", true, Color::White, true},
        {"as a caption set-up leaves it: transparent", true, Color(0, 0, 0, 0), false},
        {"white but transparent", true, Color(255, 255, 255, 0), false},
        {"no font", false, Color::White, false},
    };
    for (Row const& row : rows) {
        glClear(GL_COLOR_BUFFER_BIT);
        CaptionTransition transition;
        transition.mFont = row.withFont ? &font : nullptr;
        transition.mFontText = "A";
        transition.mFontPosition = Vector2(100, 100);
        transition.mFontScale = 4;
        transition.mFontJustification = 2;
        transition.mFontDrawColor = row.drawColour;
        transition.draw();
        // The middle of the 16 by 20 block whose corner is at (100, 100).
        EXPECT_EQ(row.shows, red(Vector2(108, 110))) << row.name;
    }
}
