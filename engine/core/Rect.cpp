// The unit rectangle constant.
#include "engine/core/Rect.h"

namespace Tavrin {

const Rect Rect::UnitRect(0.0f, 0.0f, 1.0f, 1.0f);

} // namespace Tavrin
