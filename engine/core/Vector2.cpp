// The shared vector constants; the constexpr constructor makes them ready
// before any other static of the program is built.
#include "engine/core/Vector2.h"

namespace Tavrin {

const Vector2 Vector2::Zero(0.0f, 0.0f);
const Vector2 Vector2::One(1.0f, 1.0f);
const Vector2 Vector2::UnitX(1.0f, 0.0f);
const Vector2 Vector2::UnitY(0.0f, 1.0f);

} // namespace Tavrin
