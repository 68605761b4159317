// The fonts "normal" and "outlined" per language, their picture glyphs, and
// the fluid textures, on the shipped content.
#include "game/app/GameSettings.h"

#include "engine/core/Callback.h"
#include "engine/core/FH_StandardFileSystem.h"
#include "engine/core/FileManager.h"
#include "engine/core/Logger.h"
#include "engine/core/TextManager.h"
#include "engine/graphics/FontManager.h"
#include "engine/graphics/SpriteBatch.h"
#include "engine/graphics/TextureManager.h"
#include "game/app/GameConstants.h"
#include "support/FileSearchFront.h"
#include "support/FileSearchScope.h"
#include "support/FileText.h"
#include "support/ImageFiles.h"
#include "support/LogCapture.h"
#include "support/PixelTest.h"
#include "support/TempDir.h"
#include "support/TextTableRows.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Tavrin::BitmapFont;
using Tavrin::FontManager;
using Tavrin::Language;
using Tavrin::TextManager;
using Varno::GameSettings;

int gReloadsTold = 0;
void countReload(void*)
{
    ++gReloadsTold;
}

class GameSettingsFontsTest : public TestSupport::PixelTest {
protected:
    void SetUp() override
    {
        TestSupport::PixelTest::SetUp();
        mPrefix = VARNO_CONTENT_BUILD_DIR;
        Tavrin::FileManager::getInstancePtr()->getDefaultHandler()->addSearchPrefix(1, mPrefix);
        FontManager::getInstancePtr()->removeAllFonts();
        gReloadsTold = 0;
        GameSettings::setFontsReloadedCallback(
            Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::Callback(&countReload)));
    }

    void TearDown() override
    {
        GameSettings::setFontsReloadedCallback(Tavrin::SharedPtr<Tavrin::Callback>());
        FontManager::getInstancePtr()->removeAllFonts();
        TextManager::setCurrentLanguage(Tavrin::LANGUAGE_ENGLISH_NTSC);
        Tavrin::FileManager::getInstancePtr()->getDefaultHandler()->removeSearchPrefix(mPrefix);
        TestSupport::PixelTest::TearDown();
    }

    static BitmapFont* font(char const* name) { return FontManager::getInstancePtr()->getFont(name); }

    static bool has(BitmapFont* font, unsigned int code) { return font->mGlyphs.count(code) == 1; }

    void reloadIn(Language language)
    {
        TextManager::setCurrentLanguage(language);
        GameSettings::reloadGameFonts();
    }

    std::string mPrefix;
};

TEST_F(GameSettingsFontsTest, ASecondReloadInTheSameLanguageLoadsNothingAndTellsNobody)
{
    reloadIn(Tavrin::LANGUAGE_ENGLISH_NTSC);
    BitmapFont* first = font("normal");
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(1, gReloadsTold);
    reloadIn(Tavrin::LANGUAGE_FRENCH_NTSC); // same pair
    EXPECT_EQ(first, font("normal"));
    EXPECT_EQ(1, gReloadsTold);
    EXPECT_FALSE(GameSettings::isReloadingFonts);
}

TEST_F(GameSettingsFontsTest, ALanguageChangeSwapsThePairItsBreakingAndItsPictureGlyphs)
{
    struct Row {
        Language language;
        char const* face;
        uint32_t wrapMode;
        bool circleC;
        float gnomeHeight; // large set 42, small set 34
    };
    for (Row const& row : {Row{Tavrin::LANGUAGE_ENGLISH_NTSC, "Las Vegas OT", 1, false, 42},
                           Row{Tavrin::LANGUAGE_JAPANESE, "DFHSGothic-W7", 0, true, 34},
                           Row{Tavrin::LANGUAGE_ENGLISH_NTSC, "Las Vegas OT", 1, false, 42},
                           Row{Tavrin::LANGUAGE_KOREAN, "KoreanFont", 0, true, 42},
                           Row{Tavrin::LANGUAGE_CHINESE_SIMPLIFIED, "DFPYuanW9-GB", 0, true, 34},
                           Row{Tavrin::LANGUAGE_CHINESE_TRADITIONAL, "DFPNYuanXBold-B5", 0, true, 34},
                           Row{Tavrin::LANGUAGE_RUSSIAN, "BlocTT", 1, false, 42}}) {
        SCOPED_TRACE(row.face);
        reloadIn(row.language);
        BitmapFont* normal = font("normal");
        BitmapFont* outlined = font("outlined");
        ASSERT_NE(nullptr, normal);
        ASSERT_NE(nullptr, outlined);
        EXPECT_EQ(row.face, normal->mFace);
        EXPECT_EQ(row.face, outlined->mFace);
        EXPECT_EQ(row.wrapMode, normal->mWrapMode);
        EXPECT_EQ(row.wrapMode, outlined->mWrapMode);
        EXPECT_EQ(Tavrin::VCBM_ADD, outlined->mVertexColorBlendMode);
        EXPECT_EQ(Tavrin::VCBM_MODULATE, normal->mVertexColorBlendMode);
        EXPECT_EQ(row.circleC, has(normal, 169));
        ASSERT_TRUE(has(normal, 9734));
        EXPECT_FLOAT_EQ(row.gnomeHeight, normal->mGlyphs.at(9734).size.y);
        // The globe only in "outlined"; the currencies, the figure and the file only in "normal".
        EXPECT_TRUE(has(outlined, 9992));
        EXPECT_FALSE(has(normal, 9992));
        for (unsigned int code : {36u, 8364u, 165u, 163u, 9734u, 9856u}) {
            EXPECT_TRUE(has(normal, code)) << code;
            EXPECT_FALSE(has(outlined, code)) << code;
        }
        for (unsigned int code : {10030u, 10031u}) {
            EXPECT_TRUE(has(normal, code)) << code;
            EXPECT_TRUE(has(outlined, code)) << code;
        }
        // The picture is drawn from its own generated texture, not the placeholder.
        Tavrin::SharedPtr<Tavrin::Texture> globe =
            outlined->mPageTextures.at(static_cast<size_t>(outlined->mGlyphs.at(9992).page));
        EXPECT_EQ(Tavrin::Vector2(42, 42), globe->mContentSize);
    }
}

// Every character of every language's column in the shipped text tables has a
// glyph in the pair that language loads, drawn from a page the build made.
TEST_F(GameSettingsFontsTest, EveryCharacterOfTheShippedTextsHasAGlyphInItsLanguagesFonts)
{
    std::set<Language> const offered = {
        Tavrin::LANGUAGE_ENGLISH_NTSC,         Tavrin::LANGUAGE_FRENCH_NTSC,   Tavrin::LANGUAGE_RUSSIAN,
        Tavrin::LANGUAGE_ITALIAN,              Tavrin::LANGUAGE_GERMAN,        Tavrin::LANGUAGE_DUTCH,
        Tavrin::LANGUAGE_SPANISH_NTSC,         Tavrin::LANGUAGE_CASTILIAN_SPANISH, Tavrin::LANGUAGE_JAPANESE,
        Tavrin::LANGUAGE_KOREAN,               Tavrin::LANGUAGE_CHINESE_SIMPLIFIED, Tavrin::LANGUAGE_CHINESE_TRADITIONAL,
        Tavrin::LANGUAGE_PORTUGUESE_BRAZILIAN};
    std::string const root = VARNO_CONTENT_BUILD_DIR;
    for (char const* table : {"/Varno/Script/Zeph.txt", "/Varno/Script/VO.txt"}) {
        std::vector<std::vector<std::string>> const rows = TestSupport::textTableRows(root + table);
        ASSERT_GT(rows.size(), 1u) << table;
        std::set<Language> found;
        for (size_t column = 1; column < rows[0].size(); ++column) {
            Language language = Tavrin::LANGUAGE_UNKNOWN;
            if (!TextManager::stringToLanguage(rows[0][column], language))
                continue;
            SCOPED_TRACE(std::string(table) + " " + rows[0][column]);
            found.insert(language);
            reloadIn(language);
            BitmapFont* normal = font("normal");
            BitmapFont* outlined = font("outlined");
            ASSERT_NE(nullptr, normal);
            ASSERT_NE(nullptr, outlined);
            std::string missing;
            for (size_t r = 1; r < rows.size(); ++r) {
                std::string const& cell = column < rows[r].size() ? rows[r][column] : std::string();
                for (unsigned int i = 0; i < cell.size(); ++i) {
                    unsigned int const code = normal->_getGlyphKey(i, cell);
                    for (BitmapFont* each : {normal, outlined}) {
                        auto const glyph = each->mGlyphs.find(code);
                        if (glyph == each->mGlyphs.end()) {
                            char name[16];
                            std::snprintf(name, sizeof(name), " U+%04X", code);
                            missing += name + (" (" + rows[r][0] + ")");
                            continue;
                        }
                        // A page the font file lists, not a picture glyph's texture.
                        size_t const page = size_t(glyph->second.page);
                        if (page < each->mPageFileNames.size()) {
                            EXPECT_EQ(Tavrin::Vector2(512, 512), each->mPageTextures.at(page)->mContentSize)
                                << rows[r][0];
                        }
                    }
                }
            }
            EXPECT_EQ("", missing);
        }
        EXPECT_EQ(offered, found) << table << " has a column for each language the settings offer";
    }
}

// The Cyrillic letters drawn as their Latin twins, which look the same.
unsigned int latinTwin(unsigned int code)
{
    static std::map<unsigned int, unsigned int> const twins = {
        {0x410, 'A'}, {0x412, 'B'}, {0x415, 'E'}, {0x41A, 'K'}, {0x41C, 'M'}, {0x41D, 'H'}, {0x41E, 'O'},
        {0x420, 'P'}, {0x421, 'C'}, {0x422, 'T'}, {0x425, 'X'}, {0x430, 'a'}, {0x435, 'e'}, {0x43E, 'o'},
        {0x440, 'p'}, {0x441, 'c'}, {0x443, 'y'}, {0x445, 'x'}};
    auto const twin = twins.find(code);
    return twin == twins.end() ? code : twin->second;
}

// Every character of every language's texts is drawn by a picture of its own:
// no two characters share one, a small letter is not its capital, an
// accented letter not its plain one. Only a Cyrillic letter and the Latin
// letter of the same look may share.
TEST_F(GameSettingsFontsTest, EveryCharacterOfTheShippedTextsIsDrawnByAGlyphOfItsOwn)
{
    std::string const root = VARNO_CONTENT_BUILD_DIR;
    std::map<Language, std::set<unsigned int>> used;
    for (char const* table : {"/Varno/Script/Zeph.txt", "/Varno/Script/VO.txt"}) {
        std::vector<std::vector<std::string>> const rows = TestSupport::textTableRows(root + table);
        ASSERT_GT(rows.size(), 1u) << table;
        for (size_t column = 1; column < rows[0].size(); ++column) {
            Language language = Tavrin::LANGUAGE_UNKNOWN;
            if (!TextManager::stringToLanguage(rows[0][column], language))
                continue;
            BitmapFont decoder;
            for (size_t r = 1; r < rows.size(); ++r) {
                std::string const& cell = column < rows[r].size() ? rows[r][column] : std::string();
                for (unsigned int i = 0; i < cell.size(); ++i)
                    used[language].insert(decoder._getGlyphKey(i, cell));
            }
        }
    }
    ASSERT_EQ(13u, used.size());
    for (auto const& language : used) {
        reloadIn(language.first);
        for (char const* name : {"normal", "outlined"}) {
            SCOPED_TRACE(std::string(name) + " of language " + std::to_string(int(language.first)));
            BitmapFont* each = font(name);
            ASSERT_NE(nullptr, each);
            std::map<std::string, std::set<unsigned int>> byPicture;
            for (unsigned int code : language.second) {
                auto const glyph = each->mGlyphs.find(code);
                if (glyph == each->mGlyphs.end() || glyph->second.size.x <= 0.0f)
                    continue; // missing ones are the test above's; a space has no picture
                Tavrin::Rect const& r = glyph->second.textureRect;
                std::ostringstream key;
                key << glyph->second.page << " " << r.origin.x << " " << r.origin.y << " " << r.size.x << " "
                    << r.size.y;
                byPicture[key.str()].insert(latinTwin(code));
            }
            std::string shared;
            for (auto const& picture : byPicture) {
                if (picture.second.size() < 2)
                    continue;
                char codes[64] = "";
                for (unsigned int code : picture.second)
                    std::snprintf(codes + std::strlen(codes), sizeof(codes) - std::strlen(codes), " U+%04X", code);
                shared += std::string(" [") + codes + " ]";
            }
            EXPECT_EQ("", shared) << "characters drawn by one picture";
        }
    }
}

// Every label of the layouts that uses the outlined font has a text colour
// that its outline shows in: the font adds the colour to its page, whose
// letters are white, so a light colour would make the outline as light as
// the letter and fill its counters.
TEST_F(GameSettingsFontsTest, EveryOutlinedLabelOfTheLayoutsHasADarkOutlineColour)
{
    std::string const folder = std::string(VARNO_CONTENT_BUILD_DIR) + "/Varno/Data/";
    std::regex const widget("<Widget\\b[^>]*>");
    std::regex const colour("textColorRGB=\"(\\d+) (\\d+) (\\d+)\"");
    int outlined = 0;
    for (std::filesystem::directory_entry const& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".xml")
            continue;
        std::string const name = entry.path().filename().string();
        std::string const layout = TestSupport::readWholeFile(entry.path().string());
        for (std::sregex_iterator it(layout.begin(), layout.end(), widget), end; it != end; ++it) {
            std::string const element = it->str();
            if (element.find("font=\"outlined\"") == std::string::npos)
                continue;
            SCOPED_TRACE(name + ": " + element);
            ++outlined;
            std::smatch rgb;
            ASSERT_TRUE(std::regex_search(element, rgb, colour));
            int const luminance = (std::stoi(rgb[1]) * 3 + std::stoi(rgb[2]) * 6 + std::stoi(rgb[3])) / 10;
            EXPECT_LT(luminance, 120);
        }
    }
    EXPECT_GE(outlined, 5) << "the layouts' outlined labels were found";
}

// Where Debian's unifont package puts the files the build draws from.
char const* const kUnifontHex = "/usr/share/unifont/unifont.hex";
char const* const kUnifontJapaneseHex = "/usr/share/unifont/unifont_jp.hex";

// The 16-pixel rows of one glyph of a Unifont hex file, as its hex digits;
// empty when the file lacks the code point.
std::string unifontGlyph(std::string const& path, unsigned int code)
{
    char key[16];
    std::snprintf(key, sizeof(key), "%04X:", code);
    std::istringstream lines(TestSupport::readWholeFile(path));
    std::string line;
    while (std::getline(lines, line))
        if (line.compare(0, std::strlen(key), key) == 0)
            return line.substr(std::strlen(key));
    return std::string();
}

// A character our block designs lack is Unifont's glyph at twice its size, in
// whole pixels, from the hex file its pair reads; a letter we designed keeps
// its block glyph in every pair.
TEST_F(GameSettingsFontsTest, ACharacterWithoutABlockDesignIsItsUnifontGlyphAtTwiceItsSize)
{
    struct Row {
        Language language;
        unsigned int code;
        char const* hexFile;
    };
    for (Row const& row : {Row{Tavrin::LANGUAGE_JAPANESE, 0x8A2D, kUnifontJapaneseHex},       // the 設 of 設定
                           Row{Tavrin::LANGUAGE_KOREAN, 0xD55C, kUnifontHex},            // 한
                           Row{Tavrin::LANGUAGE_CHINESE_SIMPLIFIED, 0x6C34, kUnifontHex},  // 水
                           Row{Tavrin::LANGUAGE_CHINESE_TRADITIONAL, 0x95DC, kUnifontHex}}) { // 關
        SCOPED_TRACE(row.code);
        reloadIn(row.language);
        BitmapFont* normal = font("normal");
        ASSERT_NE(nullptr, normal);
        std::string const hex = unifontGlyph(row.hexFile, row.code);
        ASSERT_EQ(64u, hex.size()) << "a 16-wide glyph";
        auto const glyph = normal->mGlyphs.find(row.code);
        ASSERT_NE(normal->mGlyphs.end(), glyph);
        EXPECT_EQ(Tavrin::Vector2(32, 32), glyph->second.size);
        ASSERT_LT(size_t(glyph->second.page), normal->mPageFileNames.size());
        TestSupport::RgbaImage const page = TestSupport::ImageFiles::readPngFile(
            std::string(VARNO_CONTENT_BUILD_DIR) + "/Varno/Fonts/" + normal->mPageFileNames[size_t(glyph->second.page)]);
        ASSERT_EQ(512, page.width);
        int const left = int(glyph->second.textureRect.origin.x * 512.0f + 0.5f);
        int const top = int(glyph->second.textureRect.origin.y * 512.0f + 0.5f);
        int wrong = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                int const digit = std::stoi(hex.substr(size_t((y / 2) * 4 + x / 8), 1), nullptr, 16);
                bool const lit = (digit >> (3 - (x / 2) % 4)) & 1;
                bool const drawn = page.rgba[(size_t(top + y) * 512 + size_t(left + x)) * 4 + 3] > 127;
                wrong += lit != drawn ? 1 : 0;
            }
        EXPECT_EQ(0, wrong) << "pixels that differ from the hex file's, doubled";
        ASSERT_EQ(1u, normal->mGlyphs.count('A'));
        EXPECT_EQ(Tavrin::Vector2(20, 28), normal->mGlyphs.at('A').size) << "the block capital";
    }
}

TEST_F(GameSettingsFontsTest, FluidTexturesGoInTheDescriptionsAndAReloadKeepsTheObjects)
{
    GameSettings::loadFluidTextures();
    Tavrin::TextureManager* textures = Tavrin::TextureManager::getInstancePtr();
    Tavrin::SharedPtr<Tavrin::Texture> colour = textures->getTexture("/Varno/Textures/water_color.png");
    Tavrin::SharedPtr<Tavrin::Texture> alpha = textures->getTexture("/Varno/Textures/water_alpha.png");
    ASSERT_NE(colour.get(), alpha.get());
    for (GC::FluidDescription const& description : GC::FluidDescriptions) {
        EXPECT_EQ(colour.get(), description.colorTexture.get());
        EXPECT_EQ(colour.get(), description.colorTexture2.get());
        EXPECT_EQ(alpha.get(), description.alphaTexture.get());
    }
    GameSettings::reloadFluidTextures();
    for (GC::FluidDescription const& description : GC::FluidDescriptions) {
        EXPECT_EQ(colour.get(), description.colorTexture.get());
        EXPECT_EQ(alpha.get(), description.alphaTexture.get());
    }
    EXPECT_GE(colour->mGLName, 0);
    for (GC::FluidDescription& description : GC::FluidDescriptions)
        description.colorTexture = description.colorTexture2 = description.alphaTexture = Tavrin::SharedPtr<Tavrin::Texture>();
}

} // namespace

namespace {

// The shipped fonts with damaged files in front of them, each test starting
// and ending with an empty texture cache.
class DamagedFontTest : public GameSettingsFontsTest {
protected:
    void SetUp() override
    {
        GameSettingsFontsTest::SetUp();
        Tavrin::TextureManager::getInstancePtr()->clearCache();
        mFront.reset(new TestSupport::FileSearchFront(mDamaged.path()));
    }
    void TearDown() override
    {
        mFront.reset();
        FontManager::getInstancePtr()->removeAllFonts();
        Tavrin::TextureManager::getInstancePtr()->clearCache();
        GameSettingsFontsTest::TearDown();
    }

    // The text drawn in white from pen as a label draws it, on black.
    void drawText(BitmapFont* font, std::string const& text, Tavrin::Vector2 const& pen)
    {
        freshStateCache();
        Tavrin::SpriteBatch::setDefaultProjectionMatrix();
        glClear(GL_COLOR_BUFFER_BIT);
        Tavrin::SpriteBatch batch;
        batch.start();
        batch.drawString(font, text, pen, 0.0f, 1.0f, Tavrin::Color::White, Tavrin::SpriteBatch::JUSTIFY_LEFT);
        batch.flush();
    }

    // The screen's pixels after drawText, rows bottom up.
    std::vector<uint8_t> drawnText(BitmapFont* font, std::string const& text, Tavrin::Vector2 const& pen)
    {
        drawText(font, text, pen);
        return gl().readPixels(0, 0, TestSupport::GLContext::WIDTH, TestSupport::GLContext::HEIGHT);
    }

    TestSupport::TempDir mDamaged;
    std::unique_ptr<TestSupport::FileSearchFront> mFront;
};

TEST_F(DamagedFontTest, AFontFileThatCannotBeReadGivesWayToTheOtherOfItsPairReportedOnce)
{
    struct Row {
        char const* name;
        std::string bytes;
    };
    std::string const shipped = TestSupport::readWholeFile(std::string(VARNO_CONTENT_BUILD_DIR) + "/Varno/Fonts/LasVegas-42.fnt");
    ASSERT_GT(shipped.size(), 100u);
    for (Row const& row : {Row{"garbage", "\x7f not a font <font"}, Row{"cut in half", shipped.substr(0, shipped.size() / 2)},
                           Row{"empty", ""}}) {
        SCOPED_TRACE(row.name);
        FontManager::getInstancePtr()->removeAllFonts();
        mDamaged.write("Varno/Fonts/LasVegas-42.fnt", row.bytes);
        TestSupport::LogCapture log;
        reloadIn(Tavrin::LANGUAGE_ENGLISH_NTSC);
        BitmapFont* normal = font("normal");
        ASSERT_NE(nullptr, normal);
        EXPECT_EQ("Las Vegas OT", normal->mFace);
        EXPECT_GT(normal->measureString("Play", 1.0f).x, 0.0f);
        EXPECT_TRUE(has(normal, 9734)) << "the picture glyphs go to the font that stands in";
        EXPECT_TRUE(log.contains("font 'normal' reads /Varno/Fonts/LasVegas-42-outline.fnt in place of /Varno/Fonts/LasVegas-42.fnt"))
            << log.text();
        EXPECT_EQ(1u, log.countAtLeast(Tavrin::Logger::LOG_ERROR)) << log.text();

        // The screens reload the fonts again and again: nothing more is read or said.
        log.clear();
        reloadIn(Tavrin::LANGUAGE_ENGLISH_NTSC);
        EXPECT_EQ(normal, font("normal"));
        EXPECT_EQ(0u, log.countAtLeast(Tavrin::Logger::LOG_NOTICE)) << log.text();
    }
    // Another language's pair is read as usual.
    reloadIn(Tavrin::LANGUAGE_RUSSIAN);
    EXPECT_EQ("BlocTT", font("normal")->mFace);
}

// Read by the font manager alone, with nothing to give way to, a page cut
// short draws nothing of its glyphs; a label drawn every frame says so once.
TEST_F(DamagedFontTest, APageCutShortIsReportedOnceHoweverOftenItsGlyphsAreDrawn)
{
    std::string const page = TestSupport::readWholeFile(std::string(VARNO_CONTENT_BUILD_DIR) + "/Varno/Fonts/LasVegas-42_0.png");
    ASSERT_GT(page.size(), 100u);
    mDamaged.write("Varno/Fonts/LasVegas-42_0.png", page.substr(0, page.size() / 2));
    TestSupport::LogCapture log;
    FontManager::getInstancePtr()->mFontFolder = "/Varno/Fonts/";
    FontManager::getInstancePtr()->addFont("normal", "/Varno/Fonts/LasVegas-42.fnt");
    BitmapFont* normal = font("normal");
    ASSERT_NE(nullptr, normal);
    for (int frame = 0; frame < 200; ++frame) {
        normal->drawString("Play", Tavrin::Vector2(100.0f, 100.0f), 0.0f, 1.0f, Tavrin::Color(), BitmapFont::JUSTIFY_LEFT);
        normal->flush();
    }
    size_t undrawn = 0;
    for (TestSupport::LogCapture::Line const& line : log.mLines)
        undrawn += line.text.find("page 0 (LasVegas-42_0.png) has no texture") != std::string::npos ? 1 : 0;
    EXPECT_EQ(1u, undrawn) << log.text();
    EXPECT_TRUE(log.contains("LasVegas-42_0.png' does not decode")) << log.text();
    EXPECT_EQ(2u, log.countAtLeast(Tavrin::Logger::LOG_WARNING)) << log.text();
}

// Any pixel not black in the screen rectangle [left, right) x [top, bottom).
bool anyLit(std::vector<uint8_t> const& pixels, int left, int right, int top, int bottom)
{
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            size_t const at = (size_t(TestSupport::GLContext::HEIGHT - 1 - y) * TestSupport::GLContext::WIDTH + size_t(x)) * 4;
            if (pixels[at] != 0 || pixels[at + 1] != 0 || pixels[at + 2] != 0)
                return true;
        }
    return false;
}

size_t differingPixels(std::vector<uint8_t> const& a, std::vector<uint8_t> const& b)
{
    size_t count = 0;
    for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4)
        count += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2] ? 1 : 0;
    return count;
}

// A font whose description reads but one of whose pages does not load gives
// way as an unreadable file does: the label is drawn, pixel for pixel, by the
// next file of the list that has all its pages, each damaged page is said
// once, and drawing and reloading say nothing more. An undamaged font draws
// as its own file read alone does.
TEST_F(DamagedFontTest, APageThatCannotBeLoadedGivesWayToTheNextFontThatHasAllItsPages)
{
    struct Row {
        char const* name;
        Language language;
        std::string text;
        std::vector<std::string> cut;     // written back as their first half
        std::vector<std::string> missing; // taken out of the copy
        char const* own;                  // the file "normal" reads in that language
        char const* drawnLike;            // the file whose glyphs the label shows
    };
    std::string const built = std::string(VARNO_CONTENT_BUILD_DIR) + "/Varno/Fonts/";
    Tavrin::Vector2 const pen(100.0f, 100.0f);
    // イウ, both on the second page of the Japanese pair.
    std::string const katakana = "\xE3\x82\xA4\xE3\x82\xA6";
    for (Row const& row : {
             Row{"undamaged", Tavrin::LANGUAGE_ENGLISH_NTSC, "Play", {}, {}, "LasVegas-42.fnt", "LasVegas-42.fnt"},
             Row{"its page cut short", Tavrin::LANGUAGE_ENGLISH_NTSC, "Play", {"LasVegas-42_0.png"}, {}, "LasVegas-42.fnt",
                 "LasVegas-42-outline.fnt"},
             Row{"its page missing", Tavrin::LANGUAGE_ENGLISH_NTSC, "Play", {}, {"LasVegas-42_0.png"}, "LasVegas-42.fnt",
                 "LasVegas-42-outline.fnt"},
             Row{"the pages of both of the pair cut short", Tavrin::LANGUAGE_ENGLISH_NTSC, "Play",
                 {"LasVegas-42_0.png", "LasVegas-42-outline_0.png"}, {}, "LasVegas-42.fnt", "HeiSeiGothic-26.fnt"},
             Row{"a later page cut short", Tavrin::LANGUAGE_JAPANESE, katakana, {"HeiSeiGothic-26_1.png"}, {},
                 "HeiSeiGothic-26.fnt", "HeiSeiGothic-26-outline.fnt"},
         }) {
        SCOPED_TRACE(row.name);
        FontManager::getInstancePtr()->removeAllFonts();
        Tavrin::TextureManager::getInstancePtr()->clearCache();
        TestSupport::TempDir content;
        std::filesystem::create_directories(content.file("Varno"));
        std::filesystem::copy(built, content.file("Varno/Fonts"), std::filesystem::copy_options::recursive);
        for (std::string const& page : row.cut) {
            std::string const whole = TestSupport::readWholeFile(built + page);
            ASSERT_GT(whole.size(), 100u) << page;
            content.write("Varno/Fonts/" + page, whole.substr(0, whole.size() / 2));
        }
        for (std::string const& page : row.missing)
            ASSERT_TRUE(std::filesystem::remove(content.file("Varno/Fonts/" + page))) << page;
        TestSupport::FileSearchScope search(content.path());

        TestSupport::LogCapture log;
        reloadIn(row.language);
        BitmapFont* normal = font("normal");
        ASSERT_NE(nullptr, normal);
        std::vector<uint8_t> const drawn = drawnText(normal, row.text, pen);

        std::vector<std::string> damaged = row.cut;
        damaged.insert(damaged.end(), row.missing.begin(), row.missing.end());
        EXPECT_EQ(damaged.size(), log.countAtLeast(Tavrin::Logger::LOG_ERROR)) << log.text();
        for (std::string const& page : damaged) {
            size_t said = 0;
            for (TestSupport::LogCapture::Line const& line : log.mLines)
                said += line.severity >= Tavrin::Logger::LOG_ERROR && line.text.find(page) != std::string::npos ? 1 : 0;
            EXPECT_EQ(1u, said) << page << "\n" << log.text();
        }
        std::string const standIn = std::string("font 'normal' reads /Varno/Fonts/") + row.drawnLike + " in place of /Varno/Fonts/" + row.own;
        if (damaged.empty())
            EXPECT_EQ(0u, log.countAtLeast(Tavrin::Logger::LOG_WARNING)) << log.text();
        else
            EXPECT_TRUE(log.contains(standIn)) << log.text();

        // Drawn every frame and reloaded by the screens, it says nothing more.
        log.clear();
        for (int frame = 0; frame < 60; ++frame)
            drawText(normal, row.text, pen);
        reloadIn(row.language);
        EXPECT_EQ(normal, font("normal"));
        EXPECT_EQ(0u, log.countAtLeast(Tavrin::Logger::LOG_NOTICE)) << log.text();

        // The same pixels as the file it reads gives alone, and some in every letter's place.
        FontManager::getInstancePtr()->addFont("alone", std::string("/Varno/Fonts/") + row.drawnLike);
        BitmapFont* alone = font("alone");
        ASSERT_NE(nullptr, alone);
        std::vector<uint8_t> const expected = drawnText(alone, row.text, pen);
        EXPECT_EQ(0u, differingPixels(expected, drawn));
        float from = pen.x;
        for (unsigned int i = 0; i < row.text.size(); ++i) {
            unsigned int end = i;
            normal->_getGlyphKey(end, row.text);
            float const to = pen.x + normal->measureString(row.text.substr(0, end + 1), 1.0f).x;
            EXPECT_TRUE(anyLit(drawn, int(from), int(to), int(pen.y), int(pen.y + normal->mLineHeight)))
                << "letter at byte " << i << ", x " << from << " to " << to;
            from = to;
            i = end;
        }
    }
}

} // namespace
