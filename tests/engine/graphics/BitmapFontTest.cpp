/*
 * Exercises the bitmap font end to end: parsing its XML description, decoding UTF-8, measuring
 * text, adding glyphs by hand and drawing on a GL surface. Most tests build a small font text,
 * push it through feedFont and inspect the public members it fills, so they need neither a file
 * nor a texture. The file tests go through load() with a temporary content folder and a callback
 * receiver. The drawing tests also need a page texture, which they load and append to
 * mPageTextures themselves, because feeding the XML records only the page file names. Expected
 * numbers derive from the same tiny font throughout: advances 6, 7 and 5 for codes 65, 66 and 233,
 * a kerning of -1 for 65 before 66, line height 20 and base 16.
 */
#include "engine/graphics/BitmapFont.h"

#include "engine/core/FH_StandardFileSystem.h"
#include "engine/core/FileManager.h"
#include "engine/core/MemberCallback.h"
#include "engine/core/PropertyList.h"
#include "engine/graphics/GraphicsGL.h"
#include "engine/graphics/Texture2D.h"
#include "platform/PngWriter.h"
#include "support/FileSearchScope.h"
#include "support/FontFeed.h"
#include "support/FontXml.h"
#include "support/LogCapture.h"
#include "support/PixelTest.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using Tavrin::BitmapFont;
using Tavrin::Callback;
using Tavrin::Color;
using Tavrin::FileManager;
using Tavrin::Rect;
using Tavrin::SharedPtr;
using Tavrin::Texture;
using Tavrin::Vector2;
using TestSupport::FontXml;

namespace {

// Records each font handed to a load callback, so a test can tell success from failure by whether
// the list is empty. The callback is built from this object's address, so the receiver has to
// outlive any load that may still report to it.
struct LoadReceiver {
    // The argument points to a BitmapFont pointer, not to the font itself, hence the cast to a
    // double pointer and the dereference. Casting straight to BitmapFont* would record the address
    // of the pointer variable.
    void onLoaded(void* p) { fonts.push_back(*static_cast<BitmapFont**>(p)); }
    // Wraps onLoaded in a new MemberCallback owned by a SharedPtr, then casts that to the base
    // type load() takes. Every call creates a separate callback, all of them feeding the same
    // list.
    SharedPtr<Callback> callback()
    {
        return Tavrin::static_pointer_cast<Callback>(SharedPtr<Tavrin::MemberCallback<LoadReceiver>>(
            new Tavrin::MemberCallback<LoadReceiver>(this, &LoadReceiver::onLoaded)));
    }
    // Raw pointers kept for comparison only; the receiver does not own the fonts.
    std::vector<BitmapFont*> fonts;
};

// A texture that only carries a storage size, for glyphs added by hand.
SharedPtr<Texture> sizedTexture(std::string const& name, int width, int height)
{
    // The size is written directly into the texture and nothing is loaded, which is enough for
    // addGlyphKey: it divides pixel rectangles by the texture size to get texture coordinates.
    SharedPtr<Texture> texture = Tavrin::static_pointer_cast<Texture>(Tavrin::createTexture2D(name));
    texture->mWidth = width;
    texture->mHeight = height;
    return texture;
}

// Checks for the placeholder glyph that has no picture and no advance. The code is compared
// separately because the entries for line breaks keep their own code, such as 10, while the
// fallback from getGlyph carries 0.
bool isZeroGlyph(BitmapFont::GlyphInfo const& g, uint32_t code)
{
    return g.code == code && g.textureRect == Rect() && g.size == Vector2() && g.offset == Vector2()
           && g.xAdvance == 0.0f && g.page == 0;
}

} // namespace

// The null callback matters beyond construction: most tests here feed a font without setting one,
// so parsing has to work with nobody to notify.
TEST(BitmapFontTest, Constructor_IsEmptyWrapsAtWordsAndModulates)
{
    BitmapFont font;
    EXPECT_TRUE(font.mFace.empty());
    EXPECT_TRUE(font.mGlyphs.empty());
    EXPECT_TRUE(font.mKernings.empty());
    EXPECT_TRUE(font.mPageFileNames.empty());
    EXPECT_TRUE(font.mPageTextures.empty());
    EXPECT_EQ(1u, font.mWrapMode);
    EXPECT_EQ(Tavrin::VCBM_MODULATE, font.mVertexColorBlendMode);
    EXPECT_TRUE(font.mLoadCallback.isNull());
}

// Checks every kind of data in one pass. Glyph B is moved to a second page so that a page index
// other than 0 is read as well.
TEST(BitmapFontTest, Load_ReadsFaceMetricsPagesGlyphsAndKerning)
{
    FontXml xml = FontXml::tiny();
    xml.pages = {"tiny_0.png", "tiny_1.png"};
    xml.glyphs[1].page = 1;
    BitmapFont font;
    TestSupport::feedFont(font, xml.text());

    EXPECT_EQ("Tiny", font.mFace);
    EXPECT_FLOAT_EQ(20.0f, font.mLineHeight);
    EXPECT_FLOAT_EQ(16.0f, font.mBase);
    EXPECT_FLOAT_EQ(1.0f, font.mDrawScale);
    EXPECT_EQ((std::vector<std::string>{"tiny_0.png", "tiny_1.png"}), font.mPageFileNames);
    // One vertex buffer exists per listed page although no texture has been attached yet.
    EXPECT_EQ(2u, font.mPageVertexBuffers.size());

    BitmapFont::GlyphInfo const& a = font.mGlyphs.at(65);
    EXPECT_EQ(65u, a.code);
    // Texture rectangles are fractions of the page, not pixels: a 4x5 glyph on a 16x16 page gives
    // 4/16 = 0.25 and 5/16. The rectangle for 233 below starts at pixel 8, so its origin is 8/16 =
    // 0.5.
    EXPECT_EQ(Rect(0.0f, 0.0f, 0.25f, 5.0f / 16.0f), a.textureRect);
    EXPECT_EQ(Vector2(4, 5), a.size);
    EXPECT_EQ(Vector2(1, 2), a.offset);
    EXPECT_FLOAT_EQ(6.0f, a.xAdvance);
    EXPECT_EQ(0, a.page);
    EXPECT_EQ(1, font.mGlyphs.at(66).page);
    EXPECT_EQ(Rect(0.5f, 0.0f, 0.25f, 5.0f / 16.0f), font.mGlyphs.at(233).textureRect);

    // Kerning is keyed by both codes in decimal, joined by an underscore in reading order, so
    // 65_66 and 66_65 are different entries.
    EXPECT_EQ((std::map<std::string, float>{{"65_66", -1.0f}}), font.mKernings);
}

// The draw scale is applied once, at load time, to everything measured in pixels, including
// kerning. Texture rectangles stay put because they address the page picture, whose size does not
// change.
TEST(BitmapFontTest, Load_DrawScaleScalesMetricsButNotTextureRectangles)
{
    struct Row {
        std::string drawScale;
        float expected;
    };
    // The empty string stands for a font without a chosen draw scale and must behave as 1. With 2,
    // the line height becomes 40 and the kerning -2; with 0.5 they become 10 and -0.5.
    for (Row const& row : std::vector<Row>{{"", 1.0f}, {"2", 2.0f}, {"0.5", 0.5f}}) {
        SCOPED_TRACE("drawScale '" + row.drawScale + "'");
        FontXml xml = FontXml::tiny();
        xml.drawScale = row.drawScale;
        BitmapFont font;
        TestSupport::feedFont(font, xml.text());
        float const k = row.expected;
        BitmapFont::GlyphInfo const& a = font.mGlyphs.at(65);
        EXPECT_FLOAT_EQ(20.0f * k, font.mLineHeight);
        EXPECT_FLOAT_EQ(16.0f * k, font.mBase);
        EXPECT_EQ(Vector2(4 * k, 5 * k), a.size);
        EXPECT_EQ(Vector2(1 * k, 2 * k), a.offset);
        EXPECT_FLOAT_EQ(6.0f * k, a.xAdvance);
        EXPECT_FLOAT_EQ(-1.0f * k, font.mKernings.at("65_66"));
        EXPECT_EQ(Rect(0.0f, 0.0f, 0.25f, 5.0f / 16.0f), a.textureRect);
    }
}

// The load-time draw scale and the scale passed to measureString multiply: 32 * 0.5 gives a line
// height of 16, and two lines at scale 2 give 2 * 16 * 2 = 64.
TEST(BitmapFontTest, Load_HalfDrawScaleHalvesLineHeightOfMeasuredLines)
{
    FontXml xml = FontXml::tiny();
    xml.lineHeight = 32;
    xml.drawScale = "0.5";
    BitmapFont font;
    TestSupport::feedFont(font, xml.text());
    EXPECT_FLOAT_EQ(16.0f, font.mLineHeight);
    EXPECT_FLOAT_EQ(64.0f, font.measureString("A\nB", 2.0f).y);
}

// The file may define glyphs for line breaks, but the font's own zero glyphs win. Otherwise a
// break would draw a picture or add its advance, 9 in these entries, to the line.
TEST(BitmapFontTest, Load_LineBreakAndZeroCodesAreAlwaysZeroGlyphs)
{
    FontXml xml = FontXml::tiny();
    xml.glyphs.push_back({10, 1, 1, 3, 3, 1, 1, 9, 0});
    xml.glyphs.push_back({13, 1, 1, 3, 3, 1, 1, 9, 0});
    BitmapFont font;
    TestSupport::feedFont(font, xml.text());
    // Only 10 and 13 are given in the XML; 0 and 8232, the Unicode line separator, must be present
    // without any entry.
    for (uint32_t code : {0u, 10u, 13u, 8232u}) {
        SCOPED_TRACE(code);
        ASSERT_EQ(1u, font.mGlyphs.count(code));
        EXPECT_TRUE(isZeroGlyph(font.mGlyphs.at(code), code));
    }
}

// Fixes which repeated elements count. The second info comes after common and is ignored, as is
// the second chars block, while both kernings blocks are read.
TEST(BitmapFontTest, Load_ReadsOnlyUpToFirstCommonAndOnlyFirstCharsButEveryKerningsElement)
{
    std::string const text = "<font>"
                             "<info face=\"First\"/>"
                             "<common lineHeight=\"10\" base=\"8\" scaleW=\"16\" scaleH=\"16\" pages=\"1\"/>"
                             "<info face=\"Late\"/>"
                             "<pages><page id=\"0\" file=\"p.png\"/></pages>"
                             "<chars><char id=\"65\" x=\"0\" y=\"0\" width=\"1\" height=\"1\" xoffset=\"0\" "
                             "yoffset=\"0\" xadvance=\"4\" page=\"0\"/></chars>"
                             "<chars><char id=\"66\" x=\"0\" y=\"0\" width=\"1\" height=\"1\" xoffset=\"0\" "
                             "yoffset=\"0\" xadvance=\"4\" page=\"0\"/></chars>"
                             "<kernings><kerning first=\"65\" second=\"65\" amount=\"1\"/></kernings>"
                             "<kernings><kerning first=\"65\" second=\"65\" amount=\"3\"/>"
                             "<kerning first=\"65\" second=\"66\" amount=\"2\"/></kernings>"
                             "</font>";
    BitmapFont font;
    TestSupport::feedFont(font, text);
    EXPECT_EQ("First", font.mFace);
    EXPECT_EQ(1u, font.mGlyphs.count(65));
    EXPECT_EQ(0u, font.mGlyphs.count(66));
    // The pair 65_65 appears in both blocks with 1 and then 3, so the later amount replaces the
    // earlier one.
    EXPECT_EQ((std::map<std::string, float>{{"65_65", 3.0f}, {"65_66", 2.0f}}), font.mKernings);
}

// Gives load() a real file to find: a temporary folder is made the search location, and the
// receiver shows whether the load reported success.
class BitmapFontFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = FileManager::getInstancePtr();
        // The tags are tried in this order, so a file with -HD in its name is preferred and the
        // plain name is the fallback.
        scope.reset(new TestSupport::FileSearchScope(content.path(), {"-HD", ""}));
    }
    void TearDown() override
    {
        // The scope is declared before content, so by member order it would be destroyed after the
        // folder it searches. Resetting it here ends the search scope while the folder object
        // still exists.
        scope.reset();
    }

    FileManager* manager = nullptr;
    std::unique_ptr<TestSupport::FileSearchScope> scope;
    TestSupport::TempDir content;
    LoadReceiver receiver;
};

TEST_F(BitmapFontFileTest, Load_ReadsTheFileAndHandsTheFontToTheCallback)
{
    content.write("/Fonts/tiny.fnt", FontXml::tiny().text());
    BitmapFont font;
    font.load("/Fonts/tiny.fnt", receiver.callback());
    // Exactly one call is expected, and it must carry this very font, not a copy.
    EXPECT_EQ(std::vector<BitmapFont*>{&font}, receiver.fonts);
    EXPECT_EQ("Tiny", font.mFace);
    // Width of the kerned pair: 6 - 1 + 7 = 12, which shows that glyphs and kerning both arrived
    // through the file path.
    EXPECT_FLOAT_EQ(12.0f, font.measureString("AB", 1.0f).x);
}

// Both files exist and differ only in face name, so the face tells which one was opened.
TEST_F(BitmapFontFileTest, Load_PrefersThePlatformTaggedFile)
{
    FontXml tagged = FontXml::tiny();
    tagged.face = "Tagged";
    content.write("/Fonts/tiny.fnt", FontXml::tiny().text());
    content.write("/Fonts/tiny-HD.fnt", tagged.text());
    BitmapFont font;
    font.load("/Fonts/tiny.fnt", receiver.callback());
    EXPECT_EQ("Tagged", font.mFace);
}

// After a failed load the font must still be usable: every query returns a neutral value instead
// of failing, and the callback is not called.
TEST_F(BitmapFontFileTest, Load_MissingFileLeavesAnEmptyFontThatMeasuresNothing)
{
    TestSupport::LogCapture log;
    BitmapFont font;
    font.load("/Fonts/absent.fnt", receiver.callback());
    EXPECT_TRUE(receiver.fonts.empty());
    EXPECT_TRUE(font.mGlyphs.empty());
    EXPECT_TRUE(font.mPageFileNames.empty());
    // Even text with a line feed has no height here, because the line height of an unloaded font
    // is 0.
    EXPECT_EQ(Vector2(0, 0), font.measureString("AB\nA", 1.0f));
    EXPECT_EQ(Vector2(0, 0), font.measureCharacter(65, 1.0f));
    unsigned int index = 0;
    EXPECT_TRUE(isZeroGlyph(font.getGlyph(index, "A"), 0));
    // Starts at 0 so that the later check proves wrapStringInSize wrote the requested scale of 1.
    // The text comes back unchanged even though the 1x1 box is tiny, since nothing in it has a
    // size.
    float scale = 0.0f;
    EXPECT_EQ("AB AB", font.wrapStringInSize(scale, "AB AB", 1.0f, Vector2(1, 1)));
    EXPECT_FLOAT_EQ(1.0f, scale);
    EXPECT_TRUE(log.contains("not found"));
}

// Each row breaks the description in a different way, and all must end alike: no callback, no
// glyphs, no face, zero line height and at least one warning. No half-read font may remain.
TEST(BitmapFontTest, Load_UnusableFileLeavesTheFontEmptyWithADiagnostic)
{
    FontXml noLineHeight = FontXml::tiny();
    std::string withoutLineHeight = noLineHeight.text();
    // Cuts out the whole attribute including its value. The text must contain it, because
    // std::string::replace throws when find returns npos.
    withoutLineHeight.replace(withoutLineHeight.find("lineHeight="), std::strlen("lineHeight=\"20\""), "");
    FontXml zeroScale = FontXml::tiny();
    // Glyph rectangles are divided by the page size, so a width of 0 cannot give usable texture
    // coordinates.
    zeroScale.scaleW = 0;
    std::string const common = "<common lineHeight=\"20\" base=\"16\" scaleW=\"16\" scaleH=\"16\" pages=\"1\"/>";
    struct Row {
        char const* name;
        std::string text;
    };
    std::vector<Row> const rows = {
        {"not well-formed", "<font><common lineHeight=\"20\""},
        {"another root", "<fnt>" + common + "</fnt>"},
        {"no common", "<font><chars><char id=\"65\"/></chars></font>"},
        {"common without lineHeight", withoutLineHeight},
        {"zero scaleW", zeroScale.text()},
        {"lineHeight not a number", "<font><common lineHeight=\"tall\" base=\"16\" scaleW=\"16\" scaleH=\"16\" "
                                    "pages=\"1\"/></font>"},
        {"empty file", ""},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        TestSupport::LogCapture log;
        LoadReceiver receiver;
        BitmapFont font;
        // The callback is set on the member because feedFont hands over text without going through
        // load(), which otherwise receives it. The receiver is declared before the font and
        // therefore outlives it.
        font.mLoadCallback = receiver.callback();
        TestSupport::feedFont(font, row.text);
        EXPECT_TRUE(receiver.fonts.empty());
        EXPECT_TRUE(font.mGlyphs.empty());
        EXPECT_TRUE(font.mFace.empty());
        EXPECT_FLOAT_EQ(0.0f, font.mLineHeight);
        EXPECT_EQ(Vector2(0, 0), font.measureString("AB", 1.0f));
        EXPECT_GE(log.countAtLeast(Tavrin::Logger::LOG_WARNING), 1u);
    }
}

// A tiny file can claim a huge page count, so the count has to be checked before any per-page
// storage is sized from it. The number of listed page elements is checked as well, since it can
// differ from the claim.
TEST(BitmapFontTest, Load_PageCountsPastTheLimitAreRefusedBeforeAllocating)
{
    // Builds a font listing the given number of pages. A non-empty second argument overwrites only
    // the declared count, so the claim and the list can disagree, as with 65 pages listed but 1
    // declared.
    auto withPages = [](size_t listed, std::string const& declared) {
        FontXml xml = FontXml::tiny();
        xml.pages.clear();
        for (size_t i = 0; i < listed; ++i)
            xml.pages.push_back("tiny_" + std::to_string(i) + ".png");
        std::string text = xml.text();
        std::string const count = "pages=\"" + std::to_string(listed) + "\"";
        if (!declared.empty())
            text.replace(text.find(count), count.size(), "pages=\"" + declared + "\"");
        return text;
    };
    struct Row {
        char const* name;
        std::string text;
        size_t pages;
        char const* logged;
    };
    // Taken from the class, so the rows sit exactly at the limit and one above it.
    size_t const most = size_t(BitmapFont::MAX_PAGES);
    std::vector<Row> const rows = {
        {"90-byte style claim", withPages(1, "2000000000"), 0, "more than 64"},
        {"one past the limit", withPages(most + 1, ""), 0, "more than 64"},
        {"listed past the limit", withPages(most + 1, "1"), 0, "pages listed, more than 64"},
        {"at the limit", withPages(most, ""), most, nullptr},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        TestSupport::LogCapture log;
        BitmapFont font;
        TestSupport::feedFont(font, row.text);
        EXPECT_EQ(row.pages, font.mPageVertexBuffers.size());
        EXPECT_EQ(row.pages, font.mPageFileNames.size());
        // A refused font has no glyphs either, while the one at the limit is read in full.
        EXPECT_EQ(row.pages != 0, !font.mGlyphs.empty());
        if (row.logged != nullptr)
            EXPECT_TRUE(log.contains(row.logged));
        else
            EXPECT_EQ(0u, log.countAtLeast(3));
    }
}

// A bad entry costs only itself. Code 66 lacks an advance, 67 names page 3 when only page 0 is
// listed, 68 has a negative page, and one kerning has no amount; that makes the four warnings
// expected at the end.
TEST(BitmapFontTest, Load_SkipsBrokenCharsAndKerningsAndKeepsTheRest)
{
    std::string const text = "<font><common lineHeight=\"20\" base=\"16\" scaleW=\"16\" scaleH=\"16\" pages=\"1\"/>"
                             "<pages><page id=\"0\" file=\"p.png\"/></pages><chars>"
                             "<char id=\"65\" x=\"0\" y=\"0\" width=\"1\" height=\"1\" xoffset=\"0\" yoffset=\"0\" "
                             "xadvance=\"6\" page=\"0\"/>"
                             "<char id=\"66\" x=\"0\" y=\"0\" width=\"1\" height=\"1\" xoffset=\"0\" yoffset=\"0\" "
                             "page=\"0\"/>"
                             "<char id=\"67\" x=\"0\" y=\"0\" width=\"1\" height=\"1\" xoffset=\"0\" yoffset=\"0\" "
                             "xadvance=\"6\" page=\"3\"/>"
                             "<char id=\"68\" x=\"0\" y=\"0\" width=\"1\" height=\"1\" xoffset=\"0\" yoffset=\"0\" "
                             "xadvance=\"6\" page=\"-1\"/>"
                             "</chars><kernings><kerning first=\"65\" second=\"65\"/>"
                             "<kerning first=\"65\" second=\"66\" amount=\"2\"/></kernings></font>";
    TestSupport::LogCapture log;
    BitmapFont font;
    TestSupport::feedFont(font, text);
    EXPECT_EQ(1u, font.mGlyphs.count(65));
    EXPECT_EQ(0u, font.mGlyphs.count(66)) << "no xadvance";
    EXPECT_EQ(0u, font.mGlyphs.count(67)) << "page the file does not list";
    EXPECT_EQ(0u, font.mGlyphs.count(68)) << "negative page";
    // The pair 65_65 must be absent altogether, not stored with an amount of 0.
    EXPECT_EQ((std::map<std::string, float>{{"65_66", 2.0f}}), font.mKernings);
    EXPECT_GE(log.countAtLeast(Tavrin::Logger::LOG_WARNING), 4u);
}

// The index is left on the last byte of the decoded character, not behind it, so a caller loop has
// to add one itself to move on. For the euro sign at index 1, bytes 1 to 3 are used and the index
// ends at 3.
TEST(BitmapFontTest, GetGlyphKey_DecodesUtf8AndLeavesIndexOnLastByte)
{
    struct Row {
        char const* name;
        std::string text;
        unsigned int start;
        unsigned int code;
        unsigned int end;
    };
    // A continuation byte without a lead is returned as its own value, 0xA9 giving 169. At or past
    // the end, and for a sequence cut off by the end, the result is 0 and the index stays where it
    // was, so no byte beyond the text is needed.
    std::vector<Row> const rows = {
        {"ASCII", "AB", 1, 66, 1},
        {"two bytes", "\xC3\xA9", 0, 233, 1},
        {"three bytes", "x\xE2\x82\xAC", 1, 8364, 3},
        {"four bytes", "\xF0\x9F\x98\x80", 0, 128512, 3},
        {"stray continuation byte", "\xA9", 0, 169, 0},
        {"at the end", "A", 1, 0, 1},
        {"past the end", "A", 7, 0, 7},
        {"two-byte lead at the end", "A\xC3", 1, 0, 1},
        {"three bytes cut after two", "A\xE2\x82", 1, 0, 1},
        {"four bytes cut after three", "\xF0\x9F\x98", 0, 0, 0},
    };
    BitmapFont font;
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        unsigned int index = row.start;
        EXPECT_EQ(row.code, font._getGlyphKey(index, row.text));
        EXPECT_EQ(row.end, index);
    }
}

// Width is that of the widest line and height is the number of lines times line height and scale.
// An empty text has no line at all and measures 0 by 0.
TEST(BitmapFontTest, MeasureString_AddsAdvancesAndKerningPerLine)
{
    BitmapFont font;
    TestSupport::feedFont(font, FontXml::tiny().text());
    struct Row {
        char const* name;
        std::string text;
        float scale;
        Vector2 size;
    };
    // In "A\nBB" the second line wins with 7 + 7 = 14. "AZB" gives 6 + 7 = 13, since the missing Z
    // separates the pair and its -1 kerning does not apply. The string with a zero byte needs its
    // explicit length of 3, or the constructor would stop before B. The split literal after the
    // line separator keeps the B from being read as part of the hex escape.
    std::vector<Row> const rows = {
        {"empty", "", 1, {0, 0}},
        {"one glyph", "A", 1, {6, 20}},
        {"kerned pair", "AB", 1, {12, 20}},
        {"pair without kerning", "BA", 1, {13, 20}},
        {"scaled", "AB", 2, {24, 40}},
        {"two-byte glyph", "A\xC3\xA9", 1, {11, 20}},
        {"widest line wins", "A\nBB", 1, {14, 40}},
        {"ends with a line feed", "A\n", 1, {6, 40}},
        {"carriage return and line feed are two breaks", "A\r\nB", 1, {7, 60}},
        {"line separator", "A\xE2\x80\xA8" "B", 1, {7, 40}},
        {"glyph the font lacks", "Z", 2, {0, 40}},
        {"lacking glyph breaks no kerning but adds nothing", "AZB", 1, {13, 20}},
        {"zero byte ends the text", std::string("A\0B", 3), 1, {6, 20}},
        {"cut-off sequence at the end", "AB\xC3", 1, {12, 20}},
        {"cut-off three-byte sequence", "A\xE2\x82", 1, {6, 20}},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        Vector2 const size = font.measureString(row.text, row.scale);
        EXPECT_FLOAT_EQ(row.size.x, size.x);
        EXPECT_FLOAT_EQ(row.size.y, size.y);
    }
}

// The end of the text counts as code 0 when looking up kerning, so a 66_0 entry changes the last
// glyph's width: 7 + 4 = 11. In "BA" the B is followed by A, so it keeps its plain 7 once A's 6 is
// subtracted.
TEST(BitmapFontTest, MeasureString_KernsTheLastGlyphWithTheTerminatingZero)
{
    FontXml xml = FontXml::tiny();
    xml.kernings.push_back({66, 0, 4});
    BitmapFont font;
    TestSupport::feedFont(font, xml.text());
    EXPECT_FLOAT_EQ(11.0f, font.measureString("B", 1.0f).x);
    EXPECT_FLOAT_EQ(7.0f, font.measureString("BA", 1.0f).x - 6.0f);
}

// Differs from measureString in two ways: a line break returns the plain line height whatever the
// scale, and a code the font lacks returns 0 by 0 instead of a line's height. Ordinary glyphs
// scale as usual, code 65 at scale 2 giving 12 by 40.
TEST(BitmapFontTest, MeasureCharacter_LineBreaksGiveUnscaledLineHeight)
{
    BitmapFont font;
    TestSupport::feedFont(font, FontXml::tiny().text());
    struct Row {
        unsigned int code;
        float scale;
        Vector2 size;
    };
    for (Row const& row : std::vector<Row>{{10, 2, {0, 20}},
                                           {13, 3, {0, 20}},
                                           {8232, 2, {0, 20}},
                                           {65, 2, {12, 40}},
                                           {233, 1, {5, 20}},
                                           {90, 2, {0, 0}}}) {
        SCOPED_TRACE(row.code);
        EXPECT_EQ(row.size, font.measureCharacter(row.code, row.scale));
    }
}

// Three fonts cover the three outcomes: the glyph itself, the question mark (code 63) if the font
// has one, and otherwise a zero glyph with code 0.
TEST(BitmapFontTest, GetGlyph_FallsBackToQuestionMarkThenToZeroGlyph)
{
    FontXml withQuestion = FontXml::tiny();
    withQuestion.advance(63, 8);
    BitmapFont font;
    TestSupport::feedFont(font, withQuestion.text());
    BitmapFont plain;
    TestSupport::feedFont(plain, FontXml::tiny().text());
    BitmapFont empty;

    unsigned int index = 0;
    EXPECT_EQ(233u, font.getGlyph(index, "\xC3\xA9!").code);
    // The index again stops on the last byte of the two-byte character, and the exclamation mark
    // after it is untouched. It is set back to 0 before each further lookup because getGlyph
    // changes it.
    EXPECT_EQ(1u, index);
    index = 0;
    EXPECT_EQ(63u, font.getGlyph(index, "Z").code);
    index = 0;
    EXPECT_TRUE(isZeroGlyph(plain.getGlyph(index, "Z"), 0));
    index = 0;
    EXPECT_TRUE(isZeroGlyph(empty.getGlyph(index, "A"), 0));
    index = 0;
    EXPECT_TRUE(isZeroGlyph(plain.getGlyph(index, "\xC3"), 0)) << "a cut-off sequence reads as the end";
}

// The order of the pair matters: A before B is kerned, B before A is not.
TEST(BitmapFontTest, GetKern_IsZeroForPairsWithoutEntry)
{
    BitmapFont font;
    TestSupport::feedFont(font, FontXml::tiny().text());
    BitmapFont::GlyphInfo const& a = font.mGlyphs.at(65);
    BitmapFont::GlyphInfo const& b = font.mGlyphs.at(66);
    EXPECT_FLOAT_EQ(-1.0f, font._getKern(a, b));
    EXPECT_FLOAT_EQ(0.0f, font._getKern(b, a));
    EXPECT_FLOAT_EQ(0.0f, font._getKern(a, a));
}

// A glyph taller than the line is scaled down to fit, keeping its proportions. Here 28 pixels must
// fit 26, a factor of about 0.929, which turns the width 29 into 26.93 and the advance 30 into
// 27.86.
TEST(BitmapFontTest, AddGlyphKey_ShrinksATallGlyphToTheLineHeight)
{
    FontXml xml = FontXml::tiny();
    xml.lineHeight = 26;
    BitmapFont font;
    TestSupport::feedFont(font, xml.text());
    SharedPtr<Texture> picture = sizedTexture("/circle-c.png", 32, 32);
    font.addGlyphKey(169, Rect(0, 0, 29, 28), Vector2(29, 28), Vector2(0, 0), 30, picture);

    BitmapFont::GlyphInfo const& g = font.mGlyphs.at(169);
    EXPECT_EQ(169u, g.code);
    // Still 29/32 and 28/32: shrinking changes the drawn size, not the part of the texture that is
    // read.
    EXPECT_EQ(Rect(0.0f, 0.0f, 0.90625f, 0.875f), g.textureRect);
    EXPECT_NEAR(26.93f, g.size.x, 0.01f);
    EXPECT_FLOAT_EQ(26.0f, g.size.y);
    EXPECT_NEAR(27.86f, g.xAdvance, 0.01f);
    EXPECT_EQ(Vector2(0, 0), g.offset);
    // Feeding the XML attached no texture, so the added picture takes the first slot, page 0.
    ASSERT_EQ(1u, font.mPageTextures.size());
    EXPECT_EQ(picture.get(), font.mPageTextures[0].get());
    EXPECT_EQ(0, g.page);
}

// The glyph's page is the position of its texture in mPageTextures. A texture already in the list
// keeps its position, and only an unknown one is appended, so adding many glyphs from one picture
// does not grow the list.
TEST(BitmapFontTest, AddGlyphKey_ReusesAKnownTextureAndAppendsANewOne)
{
    FontXml xml = FontXml::tiny();
    xml.drawScale = "2";
    BitmapFont font;
    TestSupport::feedFont(font, xml.text());
    SharedPtr<Texture> page = sizedTexture("/page.png", 16, 16);
    SharedPtr<Texture> other = sizedTexture("/other.png", 8, 8);
    // Puts the first texture at index 0 by hand, so the unknown one must become index 1.
    font.mPageTextures.push_back(page);

    font.addGlyphKey(65, Rect(0, 0, 4, 4), Vector2(4, 4), Vector2(1, -1), 5, other);
    font.addGlyphKey(66, Rect(8, 8, 8, 8), Vector2(8, 8), Vector2(0, 0), 9, page);

    EXPECT_EQ(2u, font.mPageTextures.size());
    BitmapFont::GlyphInfo const& a = font.mGlyphs.at(65);
    EXPECT_EQ(1, a.page);
    // Each rectangle is divided by its own texture's size: 4/8 = 0.5 here, and 8/16 = 0.5 for code
    // 66 on the larger page.
    EXPECT_EQ(Rect(0.0f, 0.0f, 0.5f, 0.5f), a.textureRect);
    EXPECT_EQ(Vector2(8, 8), a.size) << "draw scale 2, no shrinking below the line height";
    EXPECT_EQ(Vector2(2, -2), a.offset);
    EXPECT_FLOAT_EQ(10.0f, a.xAdvance);
    EXPECT_EQ(0, font.mGlyphs.at(66).page);
    EXPECT_EQ(Rect(0.5f, 0.5f, 0.5f, 0.5f), font.mGlyphs.at(66).textureRect);
}

// Only the first character names the glyph. The euro sign takes three bytes and decodes to 8364;
// the words after it are ignored.
TEST(BitmapFontTest, AddGlyph_DecodesTheFirstCharacter)
{
    BitmapFont font;
    TestSupport::feedFont(font, FontXml::tiny().text());
    font.addGlyph("\xE2\x82\xAC and more", Rect(0, 0, 4, 4), Vector2(4, 4), Vector2(0, 0), 7,
                  sizedTexture("/euro.png", 4, 4));
    ASSERT_EQ(1u, font.mGlyphs.count(8364));
    EXPECT_FLOAT_EQ(7.0f, font.measureString("\xE2\x82\xAC", 1.0f).x);
}

// Both a null texture and one of size 0 by 0 are turned away, because texture coordinates need a
// size to divide by. Neither may leave a glyph or a page entry behind, and each logs one warning.
TEST(BitmapFontTest, AddGlyphKey_WithoutATextureSizeIsRefused)
{
    BitmapFont font;
    TestSupport::feedFont(font, FontXml::tiny().text());
    TestSupport::LogCapture log;
    font.addGlyphKey(169, Rect(0, 0, 4, 4), Vector2(4, 4), Vector2(0, 0), 7, SharedPtr<Texture>());
    font.addGlyphKey(170, Rect(0, 0, 4, 4), Vector2(4, 4), Vector2(0, 0), 7, sizedTexture("/unloaded.png", 0, 0));
    EXPECT_EQ(0u, font.mGlyphs.count(169));
    EXPECT_EQ(0u, font.mGlyphs.count(170));
    EXPECT_TRUE(font.mPageTextures.empty());
    EXPECT_EQ(2u, log.countAtLeast(Tavrin::Logger::LOG_WARNING));
}

// Checks the font files from the content build rather than made-up text: they must parse without a
// warning and contain every character in the list below.
TEST(BitmapFontTest, ShippedFonts_CoverDigitsLettersAndPunctuationOnTheirPage)
{
    struct Row {
        char const* file;
        char const* page;
    };
    for (Row const& row : std::vector<Row>{{"LasVegas-42.fnt", "LasVegas-42_0.png"},
                                           {"LasVegas-42-outline.fnt", "LasVegas-42-outline_0.png"}}) {
        SCOPED_TRACE(row.file);
        // Read in binary mode so the parser gets the bytes exactly as stored. The ASSERT that
        // follows leaves the test before a null handle could reach fread.
        FILE* in = std::fopen((std::string(VARNO_CONTENT_BUILD_DIR) + "/Varno/Fonts/" + row.file).c_str(), "rb");
        ASSERT_NE(nullptr, in);
        std::string text;
        char chunk[4096];
        size_t got = 0;
        while ((got = std::fread(chunk, 1, sizeof(chunk), in)) > 0)
            text.append(chunk, got);
        std::fclose(in);

        TestSupport::LogCapture log;
        BitmapFont font;
        TestSupport::feedFont(font, text, row.file);
        EXPECT_EQ(0u, log.countAtLeast(Tavrin::Logger::LOG_WARNING));
        EXPECT_EQ("Las Vegas OT", font.mFace);
        EXPECT_FLOAT_EQ(42.0f, font.mLineHeight);
        EXPECT_EQ(std::vector<std::string>{row.page}, font.mPageFileNames);
        for (char c : std::string("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ .,!?-:'")) {
            auto const found = font.mGlyphs.find(static_cast<unsigned char>(c));
            // An ASSERT, because the lines below dereference the iterator and must not run when
            // the character is missing.
            ASSERT_NE(font.mGlyphs.end(), found) << c;
            Rect const& r = found->second.textureRect;
            // The rectangle has to lie within the page, whose coordinates run from 0 to 1;
            // anything beyond would sample outside the picture.
            EXPECT_TRUE(r.origin.x >= 0 && r.origin.y >= 0 && r.origin.x + r.size.x <= 1 && r.origin.y + r.size.y <= 1)
                << c;
            // A taller glyph would reach past its own line.
            EXPECT_LE(found->second.size.y, font.mLineHeight) << c;
        }
    }
}

// Direct drawing, checked on pixels: a y-down projection of screen pixels,
// and a 16x16 page where A is red under a yellow top row, B green and
// e-acute blue.
class BitmapFontDrawTest : public TestSupport::PixelTest {
protected:
    void SetUp() override
    {
        PixelTest::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function, so it has to be checked
        // here before any GL call relies on the context.
        if (HasFatalFailure())
            return;
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // Bottom is the height and top is 0, so y grows downwards and one unit is one pixel; test
        // positions can be given as screen pixels.
        glOrthof(0, TestSupport::GLContext::WIDTH, TestSupport::GLContext::HEIGHT, 0, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        manager = FileManager::getInstancePtr();
        scope.reset(new TestSupport::FileSearchScope(content.path()));

        // Starts fully transparent, so parts of the page that no glyph covers add nothing when
        // blended.
        std::vector<uint8_t> rgba(16 * 16 * 4, 0);
        // Fills a rectangle that excludes its right and bottom edge. Pixels are four bytes each in
        // row order, so (4, 0) begins at byte 16.
        auto fill = [&](int x0, int y0, int w, int h, Color c) {
            for (int y = y0; y < y0 + h; ++y)
                for (int x = x0; x < x0 + w; ++x) {
                    uint8_t* t = &rgba[(size_t(y) * 16 + x) * 4];
                    t[0] = c.r, t[1] = c.g, t[2] = c.b, t[3] = c.a;
                }
        };
        fill(0, 0, 4, 5, Color::Red);
        // Must come after the red fill, whose top row it overwrites. The yellow row is what lets
        // the tests see whether a glyph is upright.
        fill(0, 0, 4, 1, Color::Yellow);
        fill(4, 0, 4, 5, Color::Green);
        fill(8, 0, 4, 5, Color::Blue);
        std::vector<uint8_t> png = Ovtv::PngWriter::encode(16, 16, rgba.data());
        content.write("/Fonts/tiny_0.png", std::string(png.begin(), png.end()));

        TestSupport::feedFont(font, FontXml::tiny().text());
        Tavrin::TextureSettings nearest;
        // Without filtering between texels, a glyph enlarged four times keeps hard edges, so
        // pixels right beside an edge can be compared with exact colours.
        nearest.minFilter = GL_NEAREST;
        nearest.magFilter = GL_NEAREST;
        SharedPtr<Tavrin::Texture2D> page = Tavrin::createTexture2D("/Fonts/tiny_0.png", nearest);
        page->loadFromFile(SharedPtr<Callback>(), FileManager::PLATFORM_PLAIN_ONLY);
        // The load got no callback, so the GL name is what shows that the texture was created.
        ASSERT_GE(page->mGLName, 0);
        // Makes the picture page 0, the page that A, B and e-acute refer to. Glyphs added later on
        // another texture start at page 1.
        font.mPageTextures.push_back(Tavrin::static_pointer_cast<Texture>(page));
    }
    void TearDown() override
    {
        // The manager is still null when SetUp gave up before creating the scope.
        if (manager != nullptr) {
            scope.reset();
        }
        PixelTest::TearDown();
    }

    void expectColour(Vector2 const& p, Color const& c, char const* why = "")
    {
        TestSupport::GLContext::Pixel const pixel = screenPixel(p);
        EXPECT_TRUE(isColour(pixel, c)) << why << " at (" << p.x << ", " << p.y << "): " << describe(pixel);
    }

    // A at scale 4 covers x + 4 .. x + 20 and y + 8 .. y + 28 from its pen.
    void expectA(Vector2 const& pen)
    {
        // The yellow row is one texel, so 4 pixels high: y + 8 to y + 11. Red follows from y + 12
        // to y + 27, and the black samples sit just outside the left, top and bottom edges.
        expectColour(pen + Vector2(4, 8), Color::Yellow);
        expectColour(pen + Vector2(19, 11), Color::Yellow);
        expectColour(pen + Vector2(4, 12), Color::Red);
        expectColour(pen + Vector2(19, 27), Color::Red);
        expectColour(pen + Vector2(3, 15), Color::Black);
        expectColour(pen + Vector2(12, 7), Color::Black);
        expectColour(pen + Vector2(12, 28), Color::Black);
    }

    FileManager* manager = nullptr;
    TestSupport::TempDir content;
    std::unique_ptr<TestSupport::FileSearchScope> scope;
    BitmapFont font;
};

// The glyph's offset (1, 2) is scaled along with its size (4, 5), so from the pen at (100, 200) it
// starts at (104, 208) and is 16 by 20 pixels. The last sample at x = 120 is the first column to
// its right.
TEST_F(BitmapFontDrawTest, DrawString_PutsGlyphAtPenPlusOffsetScaledAndUpright)
{
    font.drawString("A", Vector2(100, 200), 0, 4, Color::White, BitmapFont::JUSTIFY_LEFT);
    expectA(Vector2(100, 200));
    expectColour(Vector2(120, 215), Color::Black);
}

TEST_F(BitmapFontDrawTest, DrawString_AdvancesByKerningAndAdvanceAndSkipsLackingGlyphs)
{
    // (6 - 1) * 4 after A with the kerning; 6 * 4 when a lacking Z stands between.
    font.drawString("AB", Vector2(100, 200), 0, 4, Color::White, BitmapFont::JUSTIFY_LEFT);
    font.drawString("AZB", Vector2(100, 300), 0, 4, Color::White, BitmapFont::JUSTIFY_LEFT);
    expectA(Vector2(100, 200));
    // B starts at 100 + 20 = 120 and is 16 wide, so 135 is its last column and 136 is already
    // background.
    expectColour(Vector2(120, 208), Color::Green);
    expectColour(Vector2(135, 227), Color::Green);
    expectColour(Vector2(136, 215), Color::Black);
    expectA(Vector2(100, 300));
    expectColour(Vector2(122, 315), Color::Black, "the lacking Z leaves no gap and no picture");
    // With the missing Z in between, the kerning is lost and B starts at 100 + 24 = 124.
    expectColour(Vector2(124, 308), Color::Green);
    expectColour(Vector2(139, 327), Color::Green);
}

// Drawing moves down by the base, 16, whereas measureString counts the line height, 20, per line.
// Anyone changing the line step has to keep these two apart or adjust both sets of expectations.
TEST_F(BitmapFontDrawTest, DrawString_LineBreakStepsByBaseAndTwoByteGlyphsDraw)
{
    font.drawString("A\n\xC3\xA9", Vector2(100, 200), 0, 4, Color::White, BitmapFont::JUSTIFY_LEFT);
    expectA(Vector2(100, 200));
    // Next line one base (16 * 4) down; e-acute has no offset.
    expectColour(Vector2(100, 264), Color::Blue);
    expectColour(Vector2(115, 283), Color::Blue);
    expectColour(Vector2(116, 270), Color::Black);
}

// Both values give the same result, so JUSTIFY_RIGHT is expected to centre the text around the
// given position too.
TEST_F(BitmapFontDrawTest, DrawString_CentresForJustificationsZeroAndOne)
{
    for (BitmapFont::Justification j : {BitmapFont::JUSTIFY_CENTER, BitmapFont::JUSTIFY_RIGHT}) {
        SCOPED_TRACE(int(j));
        // Clears the first pass's picture, which would otherwise satisfy the checks of the second.
        glClear(GL_COLOR_BUFFER_BIT);
        // A is 6 * 4 wide: the pen starts 12 to the left.
        font.drawString("A", Vector2(112, 200), 0, 4, Color::White, j);
        expectA(Vector2(100, 200));
    }
}

// The rotation turns the whole offset glyph around the pen, not around its own centre. The upright
// area x 4 to 20, y 8 to 28 lands at x 272 to 292, y 204 to 220, with the yellow top row now on
// the right side.
TEST_F(BitmapFontDrawTest, DrawString_RotatesAboutThePenInDegrees)
{
    // At 90 degrees a corner (x, y) lands at (pen.x - y, pen.y + x).
    font.drawString("A", Vector2(300, 200), 90, 4, Color::White, BitmapFont::JUSTIFY_LEFT);
    expectColour(Vector2(300 - 9, 204), Color::Yellow);
    expectColour(Vector2(300 - 20, 212), Color::Red);
    expectColour(Vector2(300 - 27, 219), Color::Red);
    expectColour(Vector2(300 - 7, 212), Color::Black);
    expectColour(Vector2(312, 215), Color::Black, "nothing where the upright glyph would be");
}

// The text colour is multiplied with the texture per channel, alpha included. Cyan removes red, so
// the red body turns black and the yellow row keeps only its green; alpha 0 leaves the background
// unchanged.
TEST_F(BitmapFontDrawTest, DrawString_ColourModulatesTheGlyph)
{
    font.drawString("B", Vector2(100, 200), 0, 4, Color(255, 255, 255, 0), BitmapFont::JUSTIFY_LEFT);
    expectColour(Vector2(104, 215), Color::Black, "transparent colour");
    font.drawString("A", Vector2(200, 200), 0, 4, Color(0, 255, 255), BitmapFont::JUSTIFY_LEFT);
    expectColour(Vector2(208, 215), Color::Black, "red times cyan");
    expectColour(Vector2(208, 209), Color::Green, "yellow times cyan");
}

// Covers three ways to have nothing to draw: glyphs whose page has no texture, a font that was
// never loaded, and a null text. The first must also be logged.
TEST_F(BitmapFontDrawTest, DrawString_PageWithoutTextureAndEmptyFontDrawNothing)
{
    TestSupport::LogCapture log;
    font.mPageTextures.clear();
    font.drawString("AB", Vector2(100, 200), 0, 4, Color::White, BitmapFont::JUSTIFY_LEFT);
    BitmapFont empty;
    empty.drawString("AB", Vector2(100, 300), 0, 4, Color::White, BitmapFont::JUSTIFY_CENTER);
    empty.drawString(nullptr, Vector2(100, 300), 0, 4, Color::White, BitmapFont::JUSTIFY_LEFT);
    // Reads the whole surface instead of a few samples, so a stray pixel anywhere fails the test.
    // Alpha is left out of the comparison.
    std::vector<uint8_t> const pixels = gl().readPixels(0, 0, TestSupport::GLContext::WIDTH,
                                                        TestSupport::GLContext::HEIGHT);
    bool lit = false;
    for (size_t i = 0; i + 3 < pixels.size(); i += 4)
        lit = lit || pixels[i] != 0 || pixels[i + 1] != 0 || pixels[i + 2] != 0;
    EXPECT_FALSE(lit);
    EXPECT_TRUE(log.contains("no texture"));
}

// Vertices are collected in buffers kept by the font between calls, so every call has to start
// from empty ones. If not, the second call would draw A again next to B.
TEST_F(BitmapFontDrawTest, DrawString_ClearsLastTextAndLeavesArraysOff)
{
    font.drawString("A", Vector2(100, 200), 0, 4, Color::White, BitmapFont::JUSTIFY_LEFT);
    glClear(GL_COLOR_BUFFER_BIT);
    font.drawString("B", Vector2(300, 200), 0, 4, Color::White, BitmapFont::JUSTIFY_LEFT);
    expectColour(Vector2(104, 215), Color::Black, "the earlier text is not drawn again");
    expectColour(Vector2(304, 215), Color::Green);
    // One glyph is two triangles, 6 vertices; 12 would mean that the first text was still in the
    // buffer.
    EXPECT_EQ(6u, font.mPageVertexBuffers[0].size());
    Tavrin::GraphicsGL::State const& state = Tavrin::GraphicsGL::getState();
    // Blending stays on after drawing, while the vertex and colour arrays are switched off again.
    EXPECT_TRUE(state.blendingEnabled);
    EXPECT_FALSE(state.vertexArrayEnabled);
    EXPECT_FALSE(state.colorArrayEnabled);
}

TEST_F(BitmapFontDrawTest, AddedGlyphOnItsOwnTextureIsDrawnFromIt)
{
    // Reuses the page picture as a second texture: B's region under a new code.
    Tavrin::TextureSettings nearest;
    nearest.minFilter = GL_NEAREST;
    nearest.magFilter = GL_NEAREST;
    SharedPtr<Tavrin::Texture2D> extra = Tavrin::createTexture2D("/Fonts/tiny_0.png", nearest);
    extra->loadFromFile(SharedPtr<Callback>(), FileManager::PLATFORM_PLAIN_ONLY);
    ASSERT_GE(extra->mGLName, 0);
    font.addGlyphKey(169, Rect(4, 0, 4, 5), Vector2(4, 5), Vector2(0, 0), 5,
                     Tavrin::static_pointer_cast<Texture>(extra));
    // Although it comes from the same file, this is a separate texture object and therefore gets a
    // new page. Drawing from it needs a vertex buffer for that page too, beyond the single one
    // made when the XML was read.
    ASSERT_EQ(1, font.mGlyphs.at(169).page);
    font.drawString("\xC2\xA9", Vector2(100, 200), 0, 4, Color::White, BitmapFont::JUSTIFY_LEFT);
    // The glyph has no offset, so it begins exactly at the pen and covers 16 by 20 pixels; the
    // second sample is its bottom right corner.
    expectColour(Vector2(100, 200), Color::Green);
    expectColour(Vector2(115, 219), Color::Green);
}

// Runs the complete path with built content: load the description, take the page name from it,
// load that picture, attach it as page 0 and draw.
TEST_F(BitmapFontDrawTest, ShippedFontDrawsFromItsGeneratedPage)
{
    // Redirects the file search from the temporary folder to the content build folder; TearDown
    // ends the scope as usual.
    scope->setFolder(VARNO_CONTENT_BUILD_DIR);
    LoadReceiver receiver;
    BitmapFont shipped;
    shipped.load("/Varno/Fonts/LasVegas-42.fnt", receiver.callback());
    // The checks below index the first page name, so both the load and the page count have to be
    // confirmed first.
    ASSERT_EQ(1u, receiver.fonts.size());
    ASSERT_EQ(1u, shipped.mPageFileNames.size());
    SharedPtr<Tavrin::Texture2D> page = Tavrin::createTexture2D("/Varno/Fonts/" + shipped.mPageFileNames[0]);
    page->loadFromFile(SharedPtr<Callback>(), FileManager::PLATFORM_TAGGED_FIRST);
    ASSERT_GE(page->mGLName, 0);
    shipped.mPageTextures.push_back(Tavrin::static_pointer_cast<Texture>(page));

    // The hyphen's bar is the fourth of seven block rows: 12 to 16 pixels
    // below the glyph's top, which sits 6 below the pen.
    shipped.drawString("-", Vector2(100, 100), 0, 1, Color::White, BitmapFont::JUSTIFY_LEFT);
    // With the pen at y = 100 the bar covers 100 + 6 + 12 = 118 up to 122. The white samples at
    // 119 and 120 lie inside it, the black ones at 116 and 123 above and below, and the one at x =
    // 100 to its left.
    expectColour(Vector2(103, 119), Color::White);
    expectColour(Vector2(120, 120), Color::White);
    expectColour(Vector2(110, 116), Color::Black);
    expectColour(Vector2(110, 123), Color::Black);
    expectColour(Vector2(100, 119), Color::Black);
}
