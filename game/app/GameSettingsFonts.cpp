// Fonts and fluid textures per language: the font pair each language reads,
// its picture glyphs, and the water textures the fluids draw with.
#include "game/app/GameSettings.h"

#include "engine/core/FileManager.h"
#include "engine/core/Logger.h"
#include "engine/core/Rect.h"
#include "engine/core/Vector2.h"
#include "engine/graphics/FontManager.h"
#include "engine/graphics/TextureManager.h"

#include <string>
#include <vector>

namespace Varno {

Tavrin::SharedPtr<Tavrin::Callback> GameSettings::sFontsReloadedCallback;

namespace {

char const* const kFontFolder = "/Varno/Fonts/";

struct FontChoice {
    char const* normal;
    char const* outlined;
    char const* face;
    bool breakAnywhere; // also carries the circle-c glyph and the small picture set
    bool smallPictures;
};

FontChoice fontChoiceFor(Tavrin::Language language)
{
    switch (language) {
    case Tavrin::LANGUAGE_JAPANESE:
        return {"HeiSeiGothic-26.fnt", "HeiSeiGothic-26-outline.fnt", "DFHSGothic-W7", true, true};
    case Tavrin::LANGUAGE_KOREAN:
        return {"KoreanFont.fnt", "KoreanFont-outline.fnt", "KoreanFont", true, false};
    case Tavrin::LANGUAGE_CHINESE_SIMPLIFIED:
        return {"DFPYuanW9-26.fnt", "DFPYuanW9-26-outline.fnt", "DFPYuanW9-GB", true, true};
    case Tavrin::LANGUAGE_CHINESE_TRADITIONAL:
        return {"DFNYuanXBold-26.fnt", "DFNYuanXBold-26-outline.fnt", "DFPNYuanXBold-B5", true, true};
    case Tavrin::LANGUAGE_RUSSIAN:
        return {"Bloc-42.fnt", "Bloc-42-outline.fnt", "BlocTT", false, false};
    default:
        return {"LasVegas-42.fnt", "LasVegas-42-outline.fnt", "Las Vegas OT", false, false};
    }
}

struct PictureGlyph {
    unsigned int code;
    bool outlined; // the font it goes to
    char const* texture;
    float width, height; // the source rectangle
    float sizeX, sizeY;
    float offsetX, offsetY;
    float advance;
};

PictureGlyph const kLargePictures[] = {
    {9734, false, "gnome_char.png", 29, 42, 29, 42, 0, 0, 29},
    {9856, false, "file_char.png", 38, 40, 38, 40, 0, 0, 38},
    {10031, false, "twitter_char_white.png", 50, 36, 50, 36, -8, 1, 50},
    {10031, true, "twitter_char_white_outlined.png", 50, 36, 50, 36, -8, 1, 50},
    {10030, false, "facebook_char.png", 36, 36, 36, 36, -10, 5, 36},
    {10030, true, "facebook_char.png", 36, 36, 36, 36, -10, 5, 36},
    {9992, true, "globe-34.png", 42, 42, 42, 42, 0, 0, 43},
    {36, false, "currency_dollar-34.png", 18, 26, 18, 26, 0, 7, 17},
    {8364, false, "currency_euro-34.png", 22, 27, 22, 27, -2, 6, 19},
    {165, false, "currency_yen-34.png", 22, 27, 22, 27, -2, 6, 19},
    {163, false, "currency_pound-34.png", 19, 27, 19, 27, -1, 7, 17},
};

PictureGlyph const kSmallPictures[] = {
    {9734, false, "gnome_char.png", 29, 42, 23, 34, 0, -5, 29},
    {9856, false, "file_char.png", 38, 40, 31, 32, 0, -5, 38},
    {10031, false, "twitter_char_white-22.png", 40, 29, 40, 29, -8, -4, 40},
    {10031, true, "twitter_char_white_outlined-22.png", 40, 29, 40, 29, -8, -4, 40},
    {10030, false, "facebook_char-22.png", 29, 29, 29, 29, -10, -3, 29},
    {10030, true, "facebook_char-22.png", 29, 29, 29, 29, -10, -3, 29},
    {36, false, "currency_dollar-22.png", 14, 20, 14, 20, 0, 5, 14},
    {8364, false, "currency_euro-22.png", 19, 22, 19, 22, -1, 4, 17},
    {165, false, "currency_yen-22.png", 16, 20, 16, 20, -1, 4, 17},
    {163, false, "currency_pound-22.png", 14, 20, 14, 20, 0, 5, 15},
    {9992, true, "globe-34.png", 42, 42, 42, 42, 0, -2, 43},
};

PictureGlyph const kCircleC = {169, false, "circle-c.png", 29, 28, 29, 28, 0, 0, 30};

void addPicture(Tavrin::BitmapFont* normal, Tavrin::BitmapFont* outlined, PictureGlyph const& picture)
{
    Tavrin::BitmapFont* font = picture.outlined ? outlined : normal;
    if (font == nullptr)
        return;
    Tavrin::SharedPtr<Tavrin::Texture> texture = Tavrin::TextureManager::getInstancePtr()->getTexture(
        std::string(kFontFolder) + picture.texture, Tavrin::SharedPtr<Tavrin::Callback>(),
        Tavrin::FileManager::PLATFORM_TAGGED_FIRST, false);
    font->addGlyphKey(picture.code, Tavrin::Rect(0, 0, picture.width, picture.height),
                      Tavrin::Vector2(picture.sizeX, picture.sizeY), Tavrin::Vector2(picture.offsetX, picture.offsetY),
                      picture.advance, texture);
}

// The fonts that stood in last for files that could not be read, so a later
// reload for the same language keeps them instead of reading (and
// reporting) the damaged files again.
Tavrin::BitmapFont* gStandInNormal = nullptr;
std::string gStandInFace;

// A page whose picture did not load would leave holes in every label that
// uses its glyphs. Checked as the fonts are read, so drawing costs no more.
bool hasEveryPage(Tavrin::BitmapFont const& font)
{
    for (size_t page = 0; page < font.mPageFileNames.size(); ++page)
        if (page >= font.mPageTextures.size() || font.mPageTextures[page].isNull() || font.mPageTextures[page]->mGLName < 0)
            return false;
    return true;
}

// Registers under name the first of the files that reads with all its pages,
// the language's own file first; each file that does not read is reported
// once, by the font manager or the texture of the page. Null when none reads.
Tavrin::BitmapFont* addReadableFont(std::string const& name, std::vector<char const*> const& files, bool& standsIn)
{
    Tavrin::FontManager* fonts = Tavrin::FontManager::getInstancePtr();
    standsIn = true;
    for (char const* file : files) {
        fonts->addFont(name, std::string(kFontFolder) + file);
        Tavrin::BitmapFont* font = fonts->getFont(name);
        if (font == nullptr || font->mGlyphs.empty() || !hasEveryPage(*font))
            continue;
        standsIn = file != files.front();
        if (standsIn)
            Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_WARNING,
                                   "GameSettings: font '%s' reads %s%s in place of %s%s", name.c_str(), kFontFolder, file,
                                   kFontFolder, files.front());
        return font;
    }
    return nullptr;
}

// The language's pair first, then the default pair, then the pages drawn
// from Unifont, which hold every script the texts use.
std::vector<char const*> fontFiles(FontChoice const& choice, bool outlined)
{
    FontChoice const fallbacks[] = {fontChoiceFor(Tavrin::LANGUAGE_ENGLISH_NTSC), fontChoiceFor(Tavrin::LANGUAGE_JAPANESE)};
    std::vector<char const*> files;
    auto add = [&files](char const* file) {
        for (char const* known : files)
            if (std::string(known) == file)
                return;
        files.push_back(file);
    };
    add(outlined ? choice.outlined : choice.normal);
    add(outlined ? choice.normal : choice.outlined);
    for (FontChoice const& other : fallbacks) {
        add(outlined ? other.outlined : other.normal);
        add(outlined ? other.normal : other.outlined);
    }
    return files;
}

char const* const kWaterColor = "/Varno/Textures/water_color.png";
char const* const kWaterAlpha = "/Varno/Textures/water_alpha.png";

Tavrin::SharedPtr<Tavrin::Texture> fetchTexture(char const* path)
{
    return Tavrin::TextureManager::getInstancePtr()->getTexture(path, Tavrin::SharedPtr<Tavrin::Callback>(),
                                                                 Tavrin::FileManager::PLATFORM_TAGGED_FIRST, false);
}

} // namespace

void GameSettings::setFontsReloadedCallback(Tavrin::SharedPtr<Tavrin::Callback> callback)
{
    sFontsReloadedCallback = callback;
}

void GameSettings::reloadGameFonts()
{
    Tavrin::FontManager* fonts = Tavrin::FontManager::getInstancePtr();
    fonts->mFontFolder = kFontFolder;
    isReloadingFonts = true;
    FontChoice const choice = fontChoiceFor(Tavrin::TextManager::getCurrentLanguage());
    Tavrin::BitmapFont* current = fonts->getFont("normal");
    bool const standInsKept = current != nullptr && current == gStandInNormal && gStandInFace == choice.face;
    if (current != nullptr && (current->mFace == choice.face || standInsKept)) {
        isReloadingFonts = false;
        return;
    }
    fonts->removeAllFonts();
    bool normalStandsIn = false;
    bool outlinedStandsIn = false;
    addReadableFont("normal", fontFiles(choice, false), normalStandsIn);
    addReadableFont("outlined", fontFiles(choice, true), outlinedStandsIn);
    // When no file reads, the last one stays registered, empty: it measures and draws nothing.
    Tavrin::BitmapFont* normal = fonts->getFont("normal");
    Tavrin::BitmapFont* outlined = fonts->getFont("outlined");
    gStandInNormal = normalStandsIn || outlinedStandsIn ? normal : nullptr;
    gStandInFace = choice.face;
    if (choice.breakAnywhere) {
        for (Tavrin::BitmapFont* font : {normal, outlined})
            if (font != nullptr)
                font->mWrapMode = 0;
        addPicture(normal, outlined, kCircleC);
    }
    if (choice.smallPictures)
        for (PictureGlyph const& picture : kSmallPictures)
            addPicture(normal, outlined, picture);
    else
        for (PictureGlyph const& picture : kLargePictures)
            addPicture(normal, outlined, picture);
    if (outlined != nullptr)
        outlined->mVertexColorBlendMode = Tavrin::VCBM_ADD;
    if (!sFontsReloadedCallback.isNull())
        sFontsReloadedCallback->invoke(nullptr);
    isReloadingFonts = false;
}

void GameSettings::loadFluidTextures()
{
    Tavrin::SharedPtr<Tavrin::Texture> colour = fetchTexture(kWaterColor);
    Tavrin::SharedPtr<Tavrin::Texture> alpha = fetchTexture(kWaterAlpha);
    // The alpha texture goes in the third reference, as the fluid renderer reads it.
    for (GC::FluidDescription& description : GC::FluidDescriptions) {
        description.colorTexture = colour;
        description.colorTexture2 = colour;
        description.alphaTexture = alpha;
    }
}

void GameSettings::reloadFluidTextures()
{
    for (char const* path : {kWaterColor, kWaterAlpha})
        fetchTexture(path)->reload(Tavrin::SharedPtr<Tavrin::Callback>(), Tavrin::FileManager::PLATFORM_TAGGED_FIRST);
}

} // namespace Varno
