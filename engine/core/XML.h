// Static helpers on parsed XML elements: finding a named descendant, reading
// "Property" children into a list, and typed attribute readers.
#pragma once

#include "engine/core/Color.h"

#include <string>

struct _xmlNode;

namespace Tavrin {

class PropertyList;

class XML {
public:
    // The first descendant of node (node itself excluded) with that name, in
    // document order; null when there is none.
    static _xmlNode* getNode(_xmlNode* node, std::string const& name);

    // Each "Property" child stores its "value" text under its "name" text; a
    // later child replaces an earlier one. A child without "name" is skipped,
    // one without "value" stores the empty text.
    static void parsePropertyList(_xmlNode* node, PropertyList& list);

    // Each reader gives defaultValue when the element or the attribute is absent.
    // 0 when the text does not begin with a number.
    static float parseFloat(_xmlNode* node, char const* name, float defaultValue = 0.0f);
    // Only "true", "True", "TRUE", "yes", "Yes" and "YES" are true.
    static bool parseBool(_xmlNode* node, char const* name, bool defaultValue = false);
    // "r g b", clamped, opaque; the default is what an empty text parses to.
    static Color parseColor8bit(_xmlNode* node, char const* name,
                                Color const& defaultValue = Color(0, 0, 0, 255));
    // "w:h" (each 1 when missing) gives w / h; any other text reads as a float.
    static float parseAspectRatio(_xmlNode* node, char const* name, float defaultValue = 1.0f);
    static std::string parseString(_xmlNode* node, char const* name,
                                   std::string const& defaultValue = std::string());

    // The attribute's text, or false (text untouched) when the element or
    // attribute is absent.
    static bool readAttribute(_xmlNode* node, char const* name, std::string& text);
};

} // namespace Tavrin
