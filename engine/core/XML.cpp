// Attribute reads go through one guarded helper so that no reader ever looks
// at a missing attribute.
#include "engine/core/XML.h"

#include "engine/core/Logger.h"
#include "engine/core/NumberScan.h"
#include "engine/core/PropertyList.h"

#include <libxml/tree.h>
#include <libxml/xmlstring.h>

#include <vector>

namespace Tavrin {

namespace {

// Finds elements and converts their attributes to typed values, without keeping any state. Each
// typed reader asks readAttribute for the text, returns the caller's default when that fails, and
// converts the text otherwise. An attribute that is present but empty or malformed therefore goes
// through the conversion and does not bring back the default.
bool hasName(xmlNode const* node, char const* name)
{
    return xmlStrcmp(node->name, reinterpret_cast<xmlChar const*>(name)) == 0;
}

} // namespace

xmlNode* XML::getNode(xmlNode* node, std::string const& name)
{
    if (node == nullptr)
        return nullptr;
    // An explicit stack takes the place of recursion. It starts from the children, so the siblings
    // of node itself are never searched. With children a (holding b) and c, the visits run a, b,
    // c.
    std::vector<xmlNode*> stack;
    if (node->children != nullptr)
        stack.push_back(node->children);
    while (!stack.empty()) {
        xmlNode* current = stack.back();
        stack.pop_back();
        if (hasName(current, name.c_str()))
            return current;
        // The child goes on top so it is visited before the later sibling.
        if (current->next != nullptr)
            stack.push_back(current->next);
        if (current->children != nullptr)
            stack.push_back(current->children);
    }
    return nullptr;
}

void XML::parsePropertyList(xmlNode* node, PropertyList& list)
{
    if (node == nullptr)
        return;
    for (xmlNode* child = node->children; child != nullptr; child = child->next) {
        if (!hasName(child, "Property"))
            continue;
        std::string key;
        if (!readAttribute(child, "name", key)) {
            Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "XML: \"Property\" without \"name\" on line %ld skipped",
                           xmlGetLineNo(child));
            continue;
        }
        // Declared inside the loop, so a child without "value" cannot inherit the text of the
        // child before it.
        std::string value;
        readAttribute(child, "value", value);
        list.setValueForKey(key, Property(value));
    }
}

float XML::parseFloat(xmlNode* node, char const* name, float defaultValue)
{
    std::string text;
    if (!readAttribute(node, name, text))
        return defaultValue;
    // Set beforehand so that a text without a leading number still returns 0.
    float value = 0.0f;
    NumberScan::readFloats(text.c_str(), &value, 1);
    return value;
}

bool XML::parseBool(xmlNode* node, char const* name, bool defaultValue)
{
    std::string text;
    if (!readAttribute(node, name, text))
        return defaultValue;
    // Any other text is false even when defaultValue is true; "1" is one such text.
    return text == "true" || text == "True" || text == "TRUE" || text == "yes" || text == "Yes" ||
           text == "YES";
}

Color XML::parseColor8bit(xmlNode* node, char const* name, Color const& defaultValue)
{
    std::string text;
    if (!readAttribute(node, name, text))
        return defaultValue;
    return Color::parseColorFromString(text);
}

// "16:9" gives 16 / 9, about 1.78; ":9" keeps the preset width 1 and gives 1 / 9; "1.5" has no
// colon and is read directly.
float XML::parseAspectRatio(xmlNode* node, char const* name, float defaultValue)
{
    std::string text;
    if (!readAttribute(node, name, text))
        return defaultValue;
    if (text.find(':') == std::string::npos) {
        float value = 0.0f;
        NumberScan::readFloats(text.c_str(), &value, 1);
        return value;
    }
    int width = 1;
    int height = 1;
    size_t const colon = text.find(':');
    NumberScan::readInts(text.c_str(), &width, 1);
    // Reading starts just past the colon; with nothing after it, the height keeps its preset 1.
    NumberScan::readInts(text.c_str() + colon + 1, &height, 1);
    // A zero height has no ratio: the square one stands in.
    return height != 0 ? float(width) / float(height) : 1.0f;
}

std::string XML::parseString(xmlNode* node, char const* name, std::string const& defaultValue)
{
    std::string text;
    if (!readAttribute(node, name, text))
        return defaultValue;
    return text;
}

bool XML::readAttribute(xmlNode* node, char const* name, std::string& text)
{
    if (node == nullptr || name == nullptr)
        return false;
    // xmlGetProp returns a newly allocated copy, which must go back through xmlFree once the text
    // is taken over.
    xmlChar* value = xmlGetProp(node, reinterpret_cast<xmlChar const*>(name));
    if (value == nullptr)
        return false;
    text = reinterpret_cast<char const*>(value);
    xmlFree(value);
    return true;
}

} // namespace Tavrin
