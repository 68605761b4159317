// What the layout loader's files share: reading a widget element's attributes.
#pragma once

#include "engine/core/SharedPtr.h"
#include "engine/core/Vector2.h"
#include "engine/graphics/Texture.h"
#include "engine/widgets/Widget.h"

#include <libxml/tree.h>

#include <string>

namespace Tavrin {
namespace detail {
namespace widget_helper {

bool has(xmlNode* node, char const* name);
std::string text(xmlNode* node, char const* name);
std::string lower(std::string value);
int readInt(xmlNode* node, char const* name, int fallback);
float readFloat(xmlNode* node, char const* name, float fallback);
bool readBool(xmlNode* node, char const* name);
Vector2 readPair(xmlNode* node, char const* name);
// Fractions of the screen plus whole pixels; fewer than three numbers give no pixels.
Vector2 readScreenCoord(xmlNode* node, char const* name);
Vector2 readMillimetres(xmlNode* node, char const* name);
SharedPtr<Texture> readTexture(xmlNode* node, char const* name);
Vector2 drawnSize(Widget* widget);
// A size given in millimetres or as a screen coordinate, with an optional aspect.
Vector2 readSizedAttribute(xmlNode* node, char const* mm, char const* plain, char const* aspect);

} // namespace widget_helper
} // namespace detail
} // namespace Tavrin
