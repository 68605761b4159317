// Reads the texture settings file: one settings record per "Texture" element,
// in document order, for the texture manager to store by base name.
#pragma once

#include "engine/graphics/TextureSettings.h"

#include <string>
#include <vector>

struct _xmlNode;

namespace Tavrin {

class TextureSettingsFile {
public:
    struct Entry {
        // The "name" attribute as written; its base name keys the record.
        std::string name;
        TextureSettings settings;
    };

    // Appends one entry per usable "Texture" child of the "TextureSettings"
    // root. False (with a diagnostic, nothing appended) when the buffer does
    // not parse or has another root. The buffer stays the caller's. The
    // change flags are set as the attributes ask; clearing them for textures
    // that are not loaded is the caller's business.
    static bool parse(char* buffer, unsigned int length, std::vector<Entry>& entries);

    // Builds a record from the defaults and the element's attributes. A value
    // that is not accepted leaves that field at its default, with a
    // diagnostic. False, with a diagnostic, for an element without a name.
    static bool parseTexture(_xmlNode* node, Entry& entry);
};

} // namespace Tavrin
