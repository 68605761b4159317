/*
 * Checks how a bitmap font breaks text into lines by words or by characters, and how it shrinks
 * the scale until the wrapped text fits a box. The fixture feeds a small font with round widths,
 * so the expected strings can be worked out by hand. The first tests wrap at a given scale; the
 * later ones also hand the chosen scale back through a reference. Wrapped words end in a space,
 * even the last one, unless a line feed or a hyphen ends them.
 */
#include "engine/graphics/BitmapFont.h"
#include "engine/graphics/TextLineInfo.h"

#include "engine/core/FileManager.h"
#include "engine/core/PropertyList.h"
#include "support/FontFeed.h"
#include "support/FontXml.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

using Tavrin::BitmapFont;
using Tavrin::FileManager;
using Tavrin::Vector2;
using TestSupport::FontXml;

namespace {

// No kerning anywhere: "aa" is 10 wide, a space 2, a hyphen 2, "c" 6, "W" 25,
// e-acute 6; lines are 20 high.
void loadWrapFont(BitmapFont& font)
{
    FontXml xml;
    xml.advance('a', 5).advance(' ', 2).advance('-', 2).advance('c', 6).advance('W', 25).advance(233, 6);
    TestSupport::feedFont(font, xml.text(), "/wrap.fnt");
}

struct WrapRow {
    char const* name;
    std::string text;
    float width;
    std::string expected;
    int lines;
};

class TextWrapTest : public ::testing::Test {
protected:
    void SetUp() override { loadWrapFont(font); }

    // Through wrapString, or straight through the character wrapping, which
    // leaves the last line as it falls.
    void expectRows(std::vector<WrapRow> const& rows, bool characterWrapping = false)
    {
        for (WrapRow const& row : rows) {
            SCOPED_TRACE(row.name);
            // Starts at 1 because character wrapping hands back the count it was given when the
            // text fits.
            int lines = 1;
            EXPECT_EQ(row.expected, characterWrapping ? font._wrapStringAtChar(lines, row.text, 1.0f, row.width)
                                                      : font.wrapString(lines, row.text, 1.0f, row.width));
            EXPECT_EQ(row.lines, lines);
        }
    }

    BitmapFont font;
};

} // namespace

TEST_F(TextWrapTest, WrapAtWord_BreaksBeforeTheWordThatDoesNotFit)
{
    // "aa aa" is 10 + 2 + 10 = 22 wide. At 22 it fits whole; at 21, 9 is left after "aa " and the
    // second word goes to a new line. The space after the last word of a line is not held against
    // the width, as the three words at 22 show.
    expectRows({
        {"too narrow for both", "aa aa", 15, "aa \naa ", 2},
        {"exactly the whole text", "aa aa", 22, "aa aa", 1},
        {"room 9 left for a word of 10", "aa aa", 21, "aa \naa ", 2},
        {"a word exactly as wide as the room fits", "aa aa aa", 22, "aa aa \naa ", 2},
        {"fitting text counts its line feeds", "aa\naa", 100, "aa\naa", 2},
        {"word ending in a line feed gets no space; the next has the full width", "aa aa\n aaaa", 21,
         "aa \naa\naaaa ", 3},
        {"a tail after a line feed continues the new line", "aa aa\naa aa", 21, "aa \naa\naa aa ", 3},
    });
}

TEST_F(TextWrapTest, WrapAtChar_BreaksBeforeTheCharacterThatDoesNotFit)
{
    font.mWrapMode = 0;
    // Three "c" take 18 and a fourth would need 24, so width 20 breaks after the third. At 11 one
    // "c" fits and two, 12 wide, do not; there the carriage return and the line feed each turn
    // into a break.
    expectRows({
        {"five of advance 6 at 20", "ccccc", 20, "ccc\ncc", 2},
        {"one character wider than the width", "W", 20, "\nW", 2},
        {"fitting text keeps its line count", "aa\naa", 100, "aa\naa", 1},
        {"carriage return and line feed give two breaks", "cc\r\ncc", 11, "c\nc\n\nc\nc", 5},
        {"multi-byte characters are copied whole", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 20,
         "\xC3\xA9\xC3\xA9\xC3\xA9\n\xC3\xA9", 2},
        {"a cut-off sequence ends the text", "cccc\xC3", 20, "ccc\nc", 2},
    }, true);
}

TEST_F(TextWrapTest, WrapString_AnyModeButOneWrapsAtCharacters)
{
    struct Row {
        uint32_t mode;
        std::string expected;
    };
    // The word is 25 wide. Word wrapping moves it whole to a second line and leaves the first
    // empty; character wrapping puts 15 of the 17 on the first line.
    for (Row const& row : std::vector<Row>{{1, "\naaaaa "}, {0, "aaa\naa"}, {2, "aaa\naa"}}) {
        SCOPED_TRACE(row.mode);
        font.mWrapMode = row.mode;
        EXPECT_EQ(row.expected, font.wrapString("aaaaa", 1.0f, 17));
    }
}

TEST_F(TextWrapTest, WrapString_MeasuresAtTheScaleGiven)
{
    int lines = 1;
    // At scale 2 the text is 44 wide and breaks at 40; at 0.5 it is 11 wide and just fits 11.
    EXPECT_EQ("aa \naa ", font.wrapString(lines, "aa aa", 2.0f, 40));
    EXPECT_EQ(2, lines);
    EXPECT_EQ("aa aa", font.wrapString("aa aa", 0.5f, 11));
}

TEST_F(TextWrapTest, WrapText_CountsNoLineFeedsOfFittingTextAndMeasuresWidestLineOfAWord)
{
    int lines = 1;
    EXPECT_EQ("aa\naa", font._wrapText(lines, "aa\naa", 1.0f, 100));
    EXPECT_EQ(1, lines);
    // "aa\naaaa" is one word 20 wide: it does not fit the 9 left after "aa ".
    EXPECT_EQ("aa \naa\naaaa ", font._wrapText(lines, "aa aa\naaaa", 1.0f, 21));
    // Counts the break that was put in, not the line feed the text came with, although the result
    // has three lines.
    EXPECT_EQ(2, lines);
}

TEST_F(TextWrapTest, WrapStringInSize_HyphenatedWordMayBreakAfterItsHyphen)
{
    float scale = 0.0f;
    // "aa-" is 12 wide and "aa" 10, 22 in all against 20, so the break falls after the hyphen.
    // Three lines of 20 fit the height of 100, so the scale stays 1.
    EXPECT_EQ("aa-\naa \naa ", font.wrapStringInSize(scale, "aa-aa aa", 1.0f, Vector2(20, 100)));
    EXPECT_FLOAT_EQ(1.0f, scale);
}

TEST_F(TextWrapTest, WrapStringInSize_FittingTextStillLosesSpaceAfterHyphenAndCarriageReturns)
{
    struct Row {
        char const* name;
        std::string text;
        std::string expected;
    };
    // The hyphen sets off the rewriting: with one, the carriage return goes; without one, it
    // stays.
    std::vector<Row> const rows = {
        {"spaced hyphen", "aa - aa", "aa -aa"},
        {"carriage return beside a hyphen", "aa-a\ra", "aa-aa"},
        {"no hyphen: unchanged", "aa\raa", "aa\raa"},
        {"hyphen at the end is kept", "aa-", "aa-"},
        {"line feed at the end is kept", "a-a\n", "a-a\n"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        float scale = 0.0f;
        EXPECT_EQ(row.expected, font.wrapStringInSize(scale, row.text, 1.0f, Vector2(200, 200)));
        EXPECT_FLOAT_EQ(1.0f, scale);
    }
}

TEST_F(TextWrapTest, WrapStringInSize_KeepsAHyphenEndingAWrappedText)
{
    float scale = 0.0f;
    EXPECT_EQ("aa \naa-", font.wrapStringInSize(scale, "aa aa-", 1.0f, Vector2(15, 100)));
}

TEST_F(TextWrapTest, WrapStringInSize_ShrinksTheScaleUntilTheWrappedTextFitsTheHeight)
{
    struct Row {
        char const* name;
        std::string text;
        Vector2 box;
    };
    // In the first row two words fit a line, so two lines of 20 stand 40 high against 30. In the
    // second, four lines make 80.
    std::vector<Row> const rows = {
        {"two lines into a box one and a half high", "aa aa aa", Vector2(22, 30)},
        {"many words into a short box", "aa aa aa aa aa aa aa aa", Vector2(30, 30)},
        {"hyphenated words", "aa-aa-aa-aa aa", Vector2(24, 40)},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        float scale = 0.0f;
        std::string const wrapped = font.wrapStringInSize(scale, row.text, 1.0f, row.box);
        EXPECT_LT(scale, 1.0f);
        EXPECT_GT(scale, 0.0f);
        int const lines = 1 + static_cast<int>(std::count(wrapped.begin(), wrapped.end(), '\n'));
        // One-sided: the text may end well below the box height, but may pass it by less than
        // SCALING_EPSILON.
        EXPECT_LT(lines * 20.0f * scale - row.box.y, BitmapFont::SCALING_EPSILON) << wrapped;
        std::string unwrapped;
        for (char c : wrapped)
            if (c != '\n' && c != ' ')
                unwrapped += c;
        std::string original;
        for (char c : row.text)
            if (c != ' ')
                original += c;
        EXPECT_EQ(original, unwrapped) << "only spaces and line breaks change";
    }
}

TEST_F(TextWrapTest, WrapStringInSize_LineCountFormLeavesItsIntegerAlone)
{
    int lines = 7;
    float scale = 0.0f;
    EXPECT_EQ("aa \naa ", font.wrapStringInSize(lines, scale, "aa aa", 1.0f, Vector2(15, 100)));
    EXPECT_EQ(7, lines);
    EXPECT_FLOAT_EQ(1.0f, scale);
}

TEST_F(TextWrapTest, RecursiveBinaryMeasure_StopsWithinToleranceAboveTheBox)
{
    // At 0.75 "aa aa" wraps into 2 lines of 15 at width 10: 30, 4 above 26.
    float scale = 0.0f;
    // 0.75 lies halfway between the bounds 1.0 and 0.5. The 4 above the box is accepted there, so
    // the scale is not lowered further.
    EXPECT_EQ("aa \naa ", font._recursiveBinaryMeasure(scale, "aa aa", 1.0f, 0.5f, Vector2(10, 26)));
    EXPECT_FLOAT_EQ(0.75f, scale);
}

TEST_F(TextWrapTest, RecursiveBinaryMeasure_EndsAndKeepsTheTextOnUnusableBounds)
{
    struct Row {
        char const* name;
        float high;
        float low;
    };
    // The checks ask that the search ends and loses no letter; no scale is expected from bounds
    // like these.
    for (Row const& row : std::vector<Row>{{"infinite", INFINITY, 0.0f},
                                           {"not a number", NAN, 0.5f},
                                           {"huge", 1e30f, 1e29f},
                                           {"crossed", 0.2f, 0.9f}}) {
        SCOPED_TRACE(row.name);
        float scale = 0.0f;
        std::string wrapped = font._recursiveBinaryMeasure(scale, "aa aa aa", row.high, row.low, Vector2(10, 26));
        wrapped.erase(std::remove_if(wrapped.begin(), wrapped.end(), [](char c) { return c == ' ' || c == '\n'; }),
                      wrapped.end());
        EXPECT_EQ("aaaaaa", wrapped);
    }
}

TEST_F(TextWrapTest, WrapTextScale_ThreeLinesThatFitTheHeightNeedNoSearch)
{
    float scale = 0.0f;
    // "aa " fills the width of 12, so each word gets its own line; 3 * 20 = 60 is below 100.
    EXPECT_EQ("aa \naa \naa ", font._wrapTextScale(scale, 1.0f, "aa aa aa", Vector2(12, 100)));
    EXPECT_FLOAT_EQ(1.0f, scale);
}

TEST_F(TextWrapTest, WrapTextScale_SearchesBelowHalfTheBoxPerLineWhenTooTall)
{
    // 3 lines of 20 in a box 30 high: the search runs between 0.375 and 0.75.
    float scale = 0.0f;
    std::string const wrapped = font._wrapTextScale(scale, 1.0f, "aa aa aa", Vector2(12, 30));
    EXPECT_GE(scale, 0.375f);
    EXPECT_LE(scale, 0.75f);
    int const lines = 1 + static_cast<int>(std::count(wrapped.begin(), wrapped.end(), '\n'));
    // Two-sided, unlike the check on wrapStringInSize: the result has to end near the box height
    // from above or below.
    EXPECT_LT(std::fabs(lines * 20.0f * scale - 30.0f), BitmapFont::SCALING_EPSILON) << wrapped;
}

TEST_F(TextWrapTest, WrapTextScale_FittingTextComesBackAtTheStartScale)
{
    float scale = 0.0f;
    EXPECT_EQ("aa aa", font._wrapTextScale(scale, 2.0f, "aa aa", Vector2(100, 100)));
    EXPECT_FLOAT_EQ(2.0f, scale);
}

TEST(TextLineInfoTest, HoldsTextAndItsMeasuredSize)
{
    BitmapFont font;
    loadWrapFont(font);
    Vector2 const size = font.measureString("aa aa", 2.0f);
    Tavrin::TextLineInfo const line("aa aa", size.x, size.y);
    EXPECT_EQ("aa aa", line.mText);
    // "aa aa" is 22 by 20 at scale 1, doubled here.
    EXPECT_FLOAT_EQ(44.0f, line.mWidth);
    EXPECT_FLOAT_EQ(40.0f, line.mHeight);
}
