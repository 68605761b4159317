// An empty region: no size, both corners at the origin, no flags.
#include "engine/graphics/TextureData.h"

namespace Tavrin {

TextureData::TextureData() : width(0), height(0), flags(0) {}

} // namespace Tavrin
