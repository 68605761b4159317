/*
 * Tests the registry that loads bitmap fonts under names and ties them to cached page textures. A
 * test typically writes page pictures and a font description to disk, calls addFont(), which reads
 * both at once, and checks the font from getFont() against the texture manager's cache. Page paths
 * are the manager's folder joined to the page name in the file. The font manager is a shared
 * instance, so the fixture clears its fonts and folder around each test. Reference counts show
 * when a font has let its pages go.
 */
#include "engine/graphics/FontManager.h"

#include "engine/graphics/GraphicsGL.h"
#include "support/FontXml.h"
#include "support/GLCallLog.h"
#include "support/LogCapture.h"
#include "support/TextureFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Tavrin::BitmapFont;
using Tavrin::Color;
using Tavrin::FontManager;
using Tavrin::SharedPtr;
using Tavrin::Texture;
using Tavrin::Vector2;
using TestSupport::FontXml;

namespace {

// A font of one page whose A and B only advance.
FontXml fontOn(std::string const& face, std::vector<std::string> const& pages)
{
    FontXml xml;
    xml.face = face;
    xml.pages = pages;
    // 65 and 66 are A and B, so "AB" measures 6 + 7 = 13 wide at scale 1.
    xml.advance(65, 6).advance(66, 7);
    return xml;
}

class FontManagerTest : public TestSupport::TextureFixture {
protected:
    void SetUp() override
    {
        TextureFixture::SetUp();
        if (HasFatalFailure())
            return;
        fonts = FontManager::getInstancePtr();
        // The instance carries over from earlier tests, so fonts left in it would otherwise answer
        // getFont().
        fonts->removeAllFonts();
        fonts->mFontFolder = "/Fonts/";
    }
    void TearDown() override
    {
        // Still null when SetUp() stopped early, in which case there is nothing here to undo.
        if (fonts != nullptr) {
            // Before the texture cache is emptied: the fonts hold page textures.
            fonts->removeAllFonts();
            // removeAllFonts() keeps the folder, so it is cleared separately.
            fonts->mFontFolder.clear();
        }
        TextureFixture::TearDown();
    }

    void writeFont(std::string const& path, FontXml const& xml) { writeText(path, xml.text()); }
    void writeSolidPage(std::string const& name, Color const& colour, int size = 4)
    {
        writePng(name, size, size, TestSupport::Colors(size_t(size) * size, colour));
    }
    // How many hold the cached texture, the cache included; 0 when it is not cached.
    int holders(std::string const& name) const
    {
        // Looks in the cache map directly, since getTexture() could load the picture or add a
        // holder and so change the very count being read. With one font using the page the result
        // is 2.
        auto const found = textures->textures.find(name);
        return found != textures->textures.end() ? found->second.getCount() : 0;
    }

    FontManager* fonts = nullptr;
};

TEST_F(FontManagerTest, GetFont_IsNullForNamesNeverAdded)
{
    EXPECT_EQ(nullptr, fonts->getFont("normal"));
    EXPECT_EQ(nullptr, fonts->getFont(""));
    writeSolidPage("/Fonts/tiny_0.png", Color::Red);
    writeFont("/Fonts/tiny.fnt", fontOn("Tiny", {"tiny_0.png"}));
    fonts->addFont("normal", "/Fonts/tiny.fnt");
    EXPECT_NE(nullptr, fonts->getFont("normal"));
    // Lookup is by exact name: a name not added is not found, and case matters.
    EXPECT_EQ(nullptr, fonts->getFont("outlined"));
    EXPECT_EQ(nullptr, fonts->getFont("Normal"));
}

TEST_F(FontManagerTest, AddFont_ReadsTheFileAtOnceAndLoadsEveryPage)
{
    writeSolidPage("/Fonts/tiny_0.png", Color::Red);
    writeFont("/Fonts/tiny.fnt", fontOn("Tiny", {"tiny_0.png"}));
    fonts->addFont("normal", "/Fonts/tiny.fnt");
    BitmapFont* font = fonts->getFont("normal");
    ASSERT_NE(nullptr, font);
    EXPECT_EQ("Tiny", font->mFace);
    EXPECT_FLOAT_EQ(20.0f, font->mLineHeight);
    EXPECT_EQ(Vector2(13, 20), font->measureString("AB", 1));
    ASSERT_EQ(1u, font->mPageTextures.size());
    EXPECT_GE(font->mPageTextures[0]->mGLName, 0);
    EXPECT_EQ(Vector2(4, 4), font->mPageTextures[0]->mContentSize);
}

TEST_F(FontManagerTest, PageTextures_AreTheCachedTexturesOfFolderPlusPageInFileOrder)
{
    writeSolidPage("/Fonts/b.png", Color::Green);
    writeSolidPage("/Fonts/a.png", Color::Red);
    // The pages are listed out of alphabetical order, so the expected result can only come from
    // the file's order.
    FontXml xml = fontOn("Two", {"b.png", "a.png"});
    // glyphs[1] is B. Its page number indexes mPageTextures, so B now belongs to a.png.
    xml.glyphs[1].page = 1;
    writeFont("/Fonts/two.fnt", xml);
    fonts->addFont("normal", "/Fonts/two.fnt");
    BitmapFont* font = fonts->getFont("normal");
    ASSERT_NE(nullptr, font);
    ASSERT_EQ(2u, font->mPageTextures.size());
    EXPECT_EQ(textures->textures.at("/Fonts/b.png").get(), font->mPageTextures[0].get());
    EXPECT_EQ(textures->textures.at("/Fonts/a.png").get(), font->mPageTextures[1].get());
    EXPECT_EQ(1, font->mGlyphs.at(66).page);
    EXPECT_EQ(2u, textures->textures.size());
}

TEST_F(FontManagerTest, PageFolder_IsPutInFrontByPlainConcatenation)
{
    struct Row {
        std::string folder;
        std::string page;
        std::string path;
    };
    // No separator is added or removed, so either side may carry the slash, and "/Fonts/sub" with
    // "a.png" becomes "/Fonts/suba.png".
    for (Row const& row : std::vector<Row>{{"/Fonts/", "a.png", "/Fonts/a.png"},
                                           {"/Fonts", "/a.png", "/Fonts/a.png"},
                                           {"", "/Fonts/a.png", "/Fonts/a.png"},
                                           {"/Fonts/sub", "a.png", "/Fonts/suba.png"}}) {
        SCOPED_TRACE(row.folder + " + " + row.page);
        writeSolidPage(row.path, Color::Blue);
        writeFont("/font.fnt", fontOn("Tiny", {row.page}));
        fonts->mFontFolder = row.folder;
        fonts->addFont("normal", "/font.fnt");
        BitmapFont* font = fonts->getFont("normal");
        ASSERT_NE(nullptr, font);
        ASSERT_EQ(1u, font->mPageTextures.size());
        ASSERT_EQ(1u, textures->textures.count(row.path));
        EXPECT_EQ(textures->textures.at(row.path).get(), font->mPageTextures[0].get());
        EXPECT_GE(font->mPageTextures[0]->mGLName, 0);
        // Three of the rows lead to the same path, so fonts and textures are both emptied to make
        // the next row load its page anew. The fonts go first because they hold the textures.
        fonts->removeAllFonts();
        textures->reset();
    }
}

TEST_F(FontManagerTest, PageTextures_PreferThePlatformTaggedFile)
{
    writeSolidPage("/Fonts/page.png", Color::Red, 4);
    // Differs in size as well as colour: a content size of 8 by 8 tells that the -HD file was the
    // one read.
    writeSolidPage("/Fonts/page-HD.png", Color::Green, 8);
    writeFont("/Fonts/tiny.fnt", fontOn("Tiny", {"page.png"}));
    fonts->addFont("normal", "/Fonts/tiny.fnt");
    BitmapFont* font = fonts->getFont("normal");
    ASSERT_NE(nullptr, font);
    ASSERT_EQ(1u, font->mPageTextures.size());
    EXPECT_EQ(Vector2(8, 8), font->mPageTextures[0]->mContentSize);
}

TEST_F(FontManagerTest, FontsSharingAPageName_ShareOneTextureReadOnce)
{
    writeSolidPage("/Fonts/shared.png", Color::Red);
    writeFont("/Fonts/plain.fnt", fontOn("Plain", {"shared.png"}));
    writeFont("/Fonts/outline.fnt", fontOn("Outline", {"shared.png"}));
    fonts->addFont("normal", "/Fonts/plain.fnt");
    fonts->addFont("outlined", "/Fonts/outline.fnt");
    BitmapFont* plain = fonts->getFont("normal");
    BitmapFont* outlined = fonts->getFont("outlined");
    ASSERT_NE(nullptr, plain);
    ASSERT_NE(nullptr, outlined);
    EXPECT_NE(plain, outlined);
    ASSERT_EQ(1u, plain->mPageTextures.size());
    ASSERT_EQ(1u, outlined->mPageTextures.size());
    EXPECT_EQ(plain->mPageTextures[0].get(), outlined->mPageTextures[0].get());
    EXPECT_EQ(1, reads("/Fonts/shared.png"));
    // Two fonts and the cache make three holders of one texture.
    EXPECT_EQ(3, holders("/Fonts/shared.png"));
}

TEST_F(FontManagerTest, GlyphsOfEachPage_DrawFromThatPagesTexture)
{
    writeSolidPage("/Fonts/red.png", Color::Red);
    writeSolidPage("/Fonts/green.png", Color::Green);
    FontXml xml;
    // The page is 4 by 4 texels, so each glyph covers a whole page. Both glyphs use the same
    // rectangle, so only the page number can make their colours differ.
    xml.scaleW = 4;
    xml.scaleH = 4;
    xml.pages = {"red.png", "green.png"};
    xml.glyphs = {{65, 0, 0, 4, 4, 0, 0, 5, 0}, {66, 0, 0, 4, 4, 0, 0, 5, 1}};
    writeFont("/Fonts/two.fnt", xml);
    fonts->addFont("normal", "/Fonts/two.fnt");
    BitmapFont* font = fonts->getFont("normal");
    ASSERT_NE(nullptr, font);

    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Bottom and top are swapped so that y grows downwards from the top left corner, one unit to a
    // pixel.
    glOrthof(0, TestSupport::GLContext::WIDTH, TestSupport::GLContext::HEIGHT, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    Tavrin::GraphicsGL::setViewport(0, 0, TestSupport::GLContext::WIDTH, TestSupport::GLContext::HEIGHT);
    Tavrin::GraphicsGL::setAlphaBlending(true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // A covers x 100 to 132, B from the pen at 100 + 5 * 8.
    font->drawString("AB", Vector2(100, 100), 0, 8, Color::White, BitmapFont::JUSTIFY_LEFT);
    // readPixel() counts rows from the bottom, so y is turned over: 116 from the top is row HEIGHT
    // - 117.
    auto at = [&](int x, int y) { return gl().readPixel(x, TestSupport::GLContext::HEIGHT - 1 - y); };
    // The middles of the two glyphs: A spans 100 to 132, and B, with its pen at 140, spans 140 to
    // 172.
    TestSupport::GLContext::Pixel const a = at(116, 116);
    TestSupport::GLContext::Pixel const b = at(156, 116);
    EXPECT_EQ(255, a[0]);
    EXPECT_EQ(0, a[1]);
    EXPECT_EQ(0, b[0]);
    EXPECT_EQ(255, b[1]);
}

TEST_F(FontManagerTest, AddFontTwiceUnderOneName_KeepsTheSecondAndReleasesTheFirst)
{
    writeSolidPage("/Fonts/first.png", Color::Red);
    writeSolidPage("/Fonts/second.png", Color::Green);
    writeFont("/Fonts/first.fnt", fontOn("First", {"first.png"}));
    writeFont("/Fonts/second.fnt", fontOn("Second", {"second.png"}));
    fonts->addFont("normal", "/Fonts/first.fnt");
    EXPECT_EQ(2, holders("/Fonts/first.png"));

    // Replacing releases the first font, so a pointer fetched before this call must not be used
    // after it; hence the new getFont() below.
    fonts->addFont("normal", "/Fonts/second.fnt");
    BitmapFont* font = fonts->getFont("normal");
    ASSERT_NE(nullptr, font);
    EXPECT_EQ("Second", font->mFace);
    EXPECT_EQ(1u, fonts->mFonts.size());
    // The first font is gone: only the cache still holds its page.
    EXPECT_EQ(1, holders("/Fonts/first.png"));
    EXPECT_EQ(2, holders("/Fonts/second.png"));
    // Drops textures that only the cache holds, so the first page goes while the second, still
    // held by its font, stays.
    textures->memoryWarning(false);
    EXPECT_EQ(0u, textures->textures.count("/Fonts/first.png"));
    EXPECT_EQ(1u, textures->textures.count("/Fonts/second.png"));
}

TEST_F(FontManagerTest, AddTheSameFileAgainUnderItsName_LeavesOneFontHoldingThePage)
{
    writeSolidPage("/Fonts/tiny_0.png", Color::Red);
    writeFont("/Fonts/tiny.fnt", fontOn("Tiny", {"tiny_0.png"}));
    for (int i = 0; i < 3; ++i)
        fonts->addFont("normal", "/Fonts/tiny.fnt");
    EXPECT_EQ(1u, fonts->mFonts.size());
    // Each replaced font gives up its hold, so the count stays at 2, the cache and one font,
    // rather than growing to 4. The page stays cached throughout, which is why the picture is read
    // once.
    EXPECT_EQ(2, holders("/Fonts/tiny_0.png"));
    EXPECT_EQ(1, reads("/Fonts/tiny_0.png"));
}

TEST_F(FontManagerTest, RemoveAllFonts_ForgetsEveryNameKeepsTheFolderAndReleasesPages)
{
    writeSolidPage("/Fonts/plain.png", Color::Red);
    writeSolidPage("/Fonts/outline.png", Color::Green);
    writeFont("/Fonts/plain.fnt", fontOn("Plain", {"plain.png"}));
    writeFont("/Fonts/outline.fnt", fontOn("Outline", {"outline.png"}));
    fonts->addFont("normal", "/Fonts/plain.fnt");
    fonts->addFont("outlined", "/Fonts/outline.fnt");

    fonts->removeAllFonts();
    EXPECT_EQ(nullptr, fonts->getFont("normal"));
    EXPECT_EQ(nullptr, fonts->getFont("outlined"));
    EXPECT_TRUE(fonts->mFonts.empty());
    EXPECT_EQ("/Fonts/", fonts->mFontFolder);
    EXPECT_EQ(1, holders("/Fonts/plain.png"));
    EXPECT_EQ(1, holders("/Fonts/outline.png"));

    // As after a change of language: the registry fills again.
    fonts->addFont("normal", "/Fonts/outline.fnt");
    ASSERT_NE(nullptr, fonts->getFont("normal"));
    EXPECT_EQ("Outline", fonts->getFont("normal")->mFace);
}

TEST_F(FontManagerTest, UnusableFontFile_LeavesAnEmptyFontThatMeasuresAndDrawsNothing)
{
    struct Row {
        char const* what;
        std::string text; // not written when empty
    };
    // The missing row has to stay first: the later rows leave bad.fnt on disk, so after them the
    // file would exist.
    for (Row const& row : std::vector<Row>{{"missing", ""},
                                           {"not a font document", "<?xml version=\"1.0\"?><notfont/>"},
                                           {"no common element", "<font><info face=\"X\"/></font>"},
                                           {"not XML", "lineHeight=20"}}) {
        SCOPED_TRACE(row.what);
        if (!row.text.empty())
            writeText("/Fonts/bad.fnt", row.text);
        // One capture per row, so that the message found below belongs to this row. It must give
        // the name the font was added under, as the path has no "normal" in it.
        TestSupport::LogCapture capture;
        fonts->addFont("normal", "/Fonts/bad.fnt");
        BitmapFont* font = fonts->getFont("normal");
        // A failed load still registers a font, so the caller gets an object with nothing in it
        // rather than null.
        ASSERT_NE(nullptr, font);
        EXPECT_TRUE(capture.contains("normal")) << "no diagnostic names the font";
        EXPECT_TRUE(font->mPageTextures.empty());
        // With no pages known, no texture is requested, not even a placeholder.
        EXPECT_TRUE(textures->textures.empty());
        EXPECT_EQ(Vector2(0, 0), font->measureString("AB", 1));
        EXPECT_EQ(Vector2(0, 0), font->measureString("A\nB", 2));
        {
            TestSupport::GLCallLog log;
            font->drawString("AB", Vector2(100, 100), 0, 1, Color::White, BitmapFont::JUSTIFY_LEFT);
            EXPECT_EQ(0u, log.count("glDrawArrays"));
        }
        fonts->removeAllFonts();
    }
}

TEST_F(FontManagerTest, ShippedGameFont_LoadsItsGeneratedPageAndMeasuresAWord)
{
    // Switches from files the test writes itself to the built game content, which therefore has to
    // be generated before this test runs.
    scope->setFolder(VARNO_CONTENT_BUILD_DIR);
    // The font file names its page without a folder, so this prefix has to be the folder where the
    // page lies.
    fonts->mFontFolder = "/Varno/Fonts/";
    fonts->addFont("normal", "/Varno/Fonts/LasVegas-42.fnt");
    BitmapFont* font = fonts->getFont("normal");
    ASSERT_NE(nullptr, font);
    EXPECT_EQ("Las Vegas OT", font->mFace);
    ASSERT_EQ(1u, font->mPageTextures.size());
    EXPECT_EQ(textures->textures.at("/Varno/Fonts/LasVegas-42_0.png").get(), font->mPageTextures[0].get());
    EXPECT_GE(font->mPageTextures[0]->mGLName, 0);
    // The generated page itself, not the placeholder.
    EXPECT_EQ(Vector2(512, 512), font->mPageTextures[0]->mContentSize);
    // Five glyphs of advance 24 on a line of 42.
    EXPECT_EQ(Vector2(120, 42), font->measureString("VARNO", 1));
    // Scale applies to both directions: half of 120 by 42.
    EXPECT_EQ(Vector2(60, 21), font->measureString("VARNO", 0.5f));
}

} // namespace
