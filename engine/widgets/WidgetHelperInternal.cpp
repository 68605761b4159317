/*
 * Helpers that turn the attributes of a libxml element into plain values, vectors and textures. A
 * missing attribute does not stop the caller: it gets a fallback, a zero or a null texture.
 * Positions and sizes come out in pixels, because the screen coordinate and millimetre readers
 * scale by values held in ScreenCoord. Those values therefore have to be set before a layout is
 * read.
 */
#include "engine/widgets/WidgetHelperInternal.h"

#include "engine/core/NumberScan.h"
#include "engine/core/ScreenCoord.h"
#include "engine/core/XML.h"
#include "engine/graphics/TextureManager.h"
#include "engine/widgets/WidgetHelper.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace Tavrin {
namespace detail {
namespace widget_helper {

bool has(xmlNode* node, char const* name)
{
    std::string ignored;
    return XML::readAttribute(node, name, ignored);
}

std::string text(xmlNode* node, char const* name)
{
    return XML::parseString(node, name);
}

std::string lower(std::string value)
{
    // The lambda takes an unsigned char because std::tolower is undefined for negative values
    // other than EOF, which a plain char can hold for non-ASCII bytes.
    std::transform(value.begin(), value.end(), value.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return value;
}

int readInt(xmlNode* node, char const* name, int fallback)
{
    std::string value;
    if (!XML::readAttribute(node, name, value))
        return fallback;
    // The fallback is for a missing attribute only. Once the attribute has been read, the result
    // starts from 0 and the scan's count is not looked at.
    int number = 0;
    NumberScan::readInts(value.c_str(), &number, 1);
    return number;
}

float readFloat(xmlNode* node, char const* name, float fallback)
{
    return XML::parseFloat(node, name, fallback);
}

bool readBool(xmlNode* node, char const* name)
{
    return XML::parseBool(node, name, false);
}

Vector2 readPair(xmlNode* node, char const* name)
{
    float values[2] = {0.0f, 0.0f};
    std::string value;
    if (XML::readAttribute(node, name, value))
        NumberScan::readFloats(value.c_str(), values, 2);
    return Vector2(values[0], values[1]);
}

// Fractions of the screen plus whole pixels; fewer than three numbers give no pixels.
Vector2 readScreenCoord(xmlNode* node, char const* name)
{
    std::string value;
    if (!XML::readAttribute(node, name, value))
        return Vector2();
    float all[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    int const read = NumberScan::readFloats(value.c_str(), all, 4);
    // With the numbers 0.5, 1, -10.7 and 4 on an 800 by 600 screen, the pixels truncate to (-10,
    // 4) and the result is (390, 604). With three numbers the y pixels stay 0.
    Vector2 const pixels = read >= 3 ? Vector2(std::trunc(all[2]), std::trunc(all[3])) : Vector2();
    Vector2 const screen = ScreenCoord::sScreenSize;
    return Vector2(all[0] * screen.x + pixels.x, all[1] * screen.y + pixels.y);
}

Vector2 readMillimetres(xmlNode* node, char const* name)
{
    if (!has(node, name))
        return Vector2();
    return readPair(node, name) * ScreenCoord::sRealScreenConvert;
}

SharedPtr<Texture> readTexture(xmlNode* node, char const* name)
{
    std::string const value = text(node, name);
    // Without this test an empty name would ask the texture manager for the bare folder path.
    if (value.empty())
        return SharedPtr<Texture>();
    return TextureManager::getInstancePtr()->getTexture(WidgetHelper::texturePath + value, SharedPtr<Callback>(),
                                                        FileManager::PLATFORM_TAGGED_FIRST, false);
}

Vector2 drawnSize(Widget* widget)
{
    return widget->getDrawnSize();
}

// A size given in millimetres or as a screen coordinate, with an optional aspect.
Vector2 readSizedAttribute(xmlNode* node, char const* mm, char const* plain, char const* aspect)
{
    Vector2 size = readMillimetres(node, mm);
    // The test is on the value, so millimetres written as zero count as not given and the plain
    // attribute is used instead.
    if (size == Vector2()) {
        size = readScreenCoord(node, plain);
        if (has(node, aspect)) {
            float const ratio = XML::parseAspectRatio(node, aspect);
            // The aspect replaces whatever height was read: a width of 200 with a ratio of 2 gives
            // 100. A ratio of zero gives no height, which avoids the division.
            size.y = ratio != 0.0f ? size.x / ratio : 0.0f;
        }
    }
    return size;
}

} // namespace widget_helper
} // namespace detail
} // namespace Tavrin
