// A pair of floats: positions, sizes, velocities, directions and screen
// coordinates all over the engine. Copied by value, owns nothing.
#pragma once

#include <cmath>

namespace Tavrin {

class Vector2 {
public:
    constexpr Vector2() : x(0.0f), y(0.0f) {}
    constexpr Vector2(float inX, float inY) : x(inX), y(inY) {}

    float length() const { return std::sqrt(x * x + y * y); }

    // Returns the length measured before scaling; a vector too short to give a
    // direction is left as it is.
    float normalise()
    {
        float const len = length();
        if (len > 1e-8f) {
            float const inv = 1.0f / len;
            x *= inv;
            y *= inv;
        }
        return len;
    }

    Vector2 operator-() const { return Vector2(-x, -y); }
    Vector2 operator+(Vector2 const& o) const { return Vector2(x + o.x, y + o.y); }
    Vector2 operator-(Vector2 const& o) const { return Vector2(x - o.x, y - o.y); }
    // Component-wise, as when scaling a size per axis.
    Vector2 operator*(Vector2 const& o) const { return Vector2(x * o.x, y * o.y); }
    Vector2 operator/(Vector2 const& o) const { return Vector2(x / o.x, y / o.y); }
    Vector2 operator*(float s) const { return Vector2(x * s, y * s); }
    Vector2 operator/(float s) const { return Vector2(x / s, y / s); }

    Vector2& operator+=(Vector2 const& o) { x += o.x; y += o.y; return *this; }
    Vector2& operator-=(Vector2 const& o) { x -= o.x; y -= o.y; return *this; }
    Vector2& operator*=(Vector2 const& o) { x *= o.x; y *= o.y; return *this; }
    Vector2& operator/=(Vector2 const& o) { x /= o.x; y /= o.y; return *this; }
    Vector2& operator*=(float s) { x *= s; y *= s; return *this; }
    Vector2& operator/=(float s) { x /= s; y /= s; return *this; }

    bool operator==(Vector2 const& o) const { return x == o.x && y == o.y; }
    bool operator!=(Vector2 const& o) const { return !(*this == o); }

    static const Vector2 Zero;
    static const Vector2 One;
    static const Vector2 UnitX;
    static const Vector2 UnitY;

    float x;
    float y;
};

inline Vector2 operator*(float s, Vector2 const& v) { return Vector2(v.x * s, v.y * s); }

} // namespace Tavrin
