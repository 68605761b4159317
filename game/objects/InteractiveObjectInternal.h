// Vector arithmetic and the sprite frame size that several parts of the
// level object base share; only the objects folder includes it.
#pragma once

#include "engine/core/Vector2.h"
#include "engine/graphics/Sprite.h"

#include <cmath>

namespace Varno::detail::objects {

using Tavrin::Vector2;

inline constexpr float PI = 3.14159265358979323846f;
inline constexpr float DEG_TO_RAD = PI / 180.0f;

inline float dot(Vector2 const& a, Vector2 const& b) { return a.x * b.x + a.y * b.y; }

inline Vector2 rotate(Vector2 const& v, float angle)
{
    float const c = std::cos(angle);
    float const s = std::sin(angle);
    return Vector2(v.x * c - v.y * s, v.x * s + v.y * c);
}

// Unit length, or left as it is when too short to divide by.
inline Vector2 unit(Vector2 const& v)
{
    float const length = v.length();
    return length > 1e-8f ? v * (1.0f / length) : v;
}

inline float clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

inline Vector2 frameSize(Tavrin::Sprite* sprite)
{
    if (sprite == nullptr || sprite->getCurrentAnimation().isNull())
        return Vector2(0.0f, 0.0f);
    return sprite->getCurrentAnimation()->getFrameSize();
}

} // namespace Varno::detail::objects
