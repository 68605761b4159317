// The registry of the program's bitmap fonts by name: it owns them, reads
// their files and fetches their page textures from the texture cache.
#pragma once

#include "engine/core/Noncopyable.h"
#include "engine/graphics/BitmapFont.h"

#include <map>
#include <string>

namespace Tavrin {

class FontManager : private Utilities::noncopyable_::noncopyable {
public:
    static FontManager* getInstancePtr();

    // Replaces (and deletes) a font already registered under the name, so
    // whoever held the old one asks again by name.
    void addFont(std::string const& name, std::string const& fileName);
    // Load callback of a font: parameters is a BitmapFont**.
    void _fontLoaded(void* parameters);
    // Null for a name nobody registered.
    BitmapFont* getFont(std::string const& name) const;
    // Every font pointer handed out becomes invalid; the folder stays.
    void removeAllFonts();

    // Put in front of every page file name of a font (plain concatenation);
    // the game writes it before adding its fonts.
    std::string mFontFolder;
    std::map<std::string, BitmapFont*> mFonts;

    static FontManager* instance;

private:
    FontManager();
    ~FontManager();
};

} // namespace Tavrin
