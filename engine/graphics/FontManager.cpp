// Font registration, page textures through the texture cache, and clean-up.
#include "engine/graphics/FontManager.h"

#include "engine/core/Logger.h"
#include "engine/core/MemberCallback.h"
#include "engine/graphics/TextureManager.h"

namespace Tavrin {

FontManager* FontManager::instance = nullptr;

FontManager* FontManager::getInstancePtr()
{
    if (instance == nullptr)
        instance = new FontManager();
    return instance;
}

FontManager::FontManager() {}

FontManager::~FontManager()
{
    removeAllFonts();
}

void FontManager::addFont(std::string const& name, std::string const& fileName)
{
    BitmapFont* font = new BitmapFont();
    BitmapFont*& slot = mFonts[name];
    // Only dropping the old font from the map would leak it and its pages.
    delete slot;
    slot = font;

    SharedPtr<Callback> loaded = static_pointer_cast<Callback>(SharedPtr<MemberCallback<FontManager>>(
        new MemberCallback<FontManager>(this, &FontManager::_fontLoaded)));
    font->load(fileName, loaded);

    // A font whose file could not be used stays registered, empty: it measures
    // (0, 0) and draws nothing, so callers need no special case. The font has
    // said what was wrong with the file; this only ties it to the name.
    if (font->mGlyphs.empty())
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_NOTICE, "Font '%s': '%s' gave no glyphs; the font will measure and draw nothing",
                       name.c_str(), fileName.c_str());
}

void FontManager::_fontLoaded(void* parameters)
{
    if (parameters == nullptr)
        return;
    BitmapFont* font = *static_cast<BitmapFont**>(parameters);
    if (font == nullptr)
        return;
    TextureManager* textures = TextureManager::getInstancePtr();
    // A glyph's page number is the index of its page file name.
    for (std::string const& page : font->mPageFileNames)
        font->mPageTextures.push_back(
            textures->getTexture(mFontFolder + page, SharedPtr<Callback>(), FileManager::PLATFORM_TAGGED_FIRST, false));
}

BitmapFont* FontManager::getFont(std::string const& name) const
{
    auto const found = mFonts.find(name);
    return found != mFonts.end() ? found->second : nullptr;
}

void FontManager::removeAllFonts()
{
    for (auto& entry : mFonts)
        delete entry.second;
    mFonts.clear();
}

} // namespace Tavrin
