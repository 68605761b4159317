// The fonts "normal" and "outlined" per language, their picture glyphs, and
// the fluid textures, on the shipped content.
#include "game/app/GameSettings.h"

#include "engine/core/Callback.h"
#include "engine/core/FH_StandardFileSystem.h"
#include "engine/core/FileManager.h"
#include "engine/core/TextManager.h"
#include "engine/graphics/FontManager.h"
#include "engine/graphics/TextureManager.h"
#include "game/app/GameConstants.h"
#include "support/FileText.h"
#include "support/GLTest.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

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

class GameSettingsFontsTest : public TestSupport::GLTest {
protected:
    void SetUp() override
    {
        TestSupport::GLTest::SetUp();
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

// Every character of a language's column in the shipped text tables has a
// glyph in that language's pair.
TEST_F(GameSettingsFontsTest, EveryCharacterOfTheShippedTextsHasAGlyphInItsLanguagesFonts)
{
    struct Row {
        Language language;
        char const* column;
    };
    std::string const root = VARNO_CONTENT_BUILD_DIR;
    for (Row const& row : {Row{Tavrin::LANGUAGE_ENGLISH_NTSC, "English"}, Row{Tavrin::LANGUAGE_FRENCH_NTSC, "French"},
                           Row{Tavrin::LANGUAGE_RUSSIAN, "Russian"}}) {
        SCOPED_TRACE(row.column);
        reloadIn(row.language);
        size_t checked = 0;
        for (char const* table : {"/Varno/Script/Zeph.txt", "/Varno/Script/VO.txt"}) {
            std::string const text = TestSupport::readWholeFile(root + table);
            ASSERT_FALSE(text.empty()) << table;
            size_t const headerEnd = text.find('\n');
            std::vector<std::string> header;
            size_t start = 0;
            std::string const head = text.substr(0, headerEnd);
            for (size_t tab = head.find('\t'); ; tab = head.find('\t', start)) {
                header.push_back(head.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
                if (tab == std::string::npos)
                    break;
                start = tab + 1;
            }
            size_t column = 0;
            while (column < header.size() && header[column].compare(0, std::string(row.column).size(), row.column) != 0)
                ++column;
            ASSERT_LT(column, header.size()) << table;
            size_t lineStart = headerEnd + 1;
            while (lineStart < text.size()) {
                size_t lineEnd = text.find('\n', lineStart);
                if (lineEnd == std::string::npos)
                    lineEnd = text.size();
                std::string line = text.substr(lineStart, lineEnd - lineStart);
                lineStart = lineEnd + 1;
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                size_t cellStart = 0;
                for (size_t c = 0; c < column && cellStart != std::string::npos; ++c) {
                    size_t const tab = line.find('\t', cellStart);
                    cellStart = tab == std::string::npos ? std::string::npos : tab + 1;
                }
                if (cellStart == std::string::npos)
                    continue;
                std::string const cell = line.substr(cellStart, line.find('\t', cellStart) - cellStart);
                BitmapFont* normal = font("normal");
                for (unsigned int i = 0; i < cell.size(); ++i) {
                    unsigned int const code = normal->_getGlyphKey(i, cell);
                    ++checked;
                    EXPECT_TRUE(has(normal, code)) << table << ": U+" << std::hex << code << " in \"" << cell << "\"";
                    EXPECT_TRUE(has(font("outlined"), code)) << table << ": U+" << std::hex << code;
                }
            }
        }
        EXPECT_GT(checked, 200u) << "the columns were found and read";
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
