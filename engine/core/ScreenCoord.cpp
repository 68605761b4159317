// Screen metrics start at zero until the game's start-up sets them.
#include "engine/core/ScreenCoord.h"

namespace Tavrin {

Vector2 ScreenCoord::sScreenSize(0.0f, 0.0f);
Vector2 ScreenCoord::sDesignRes(0.0f, 0.0f);
Vector2 ScreenCoord::sResConvert(0.0f, 0.0f);
Vector2 ScreenCoord::sRealScreenSize(0.0f, 0.0f);
Vector2 ScreenCoord::sRealScreenConvert(0.0f, 0.0f);

} // namespace Tavrin
