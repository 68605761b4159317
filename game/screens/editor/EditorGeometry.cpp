// The level editor's canvas arithmetic, kept apart from the screen so that it
// runs and is tested without a world.
#include "game/screens/editor/EditorGeometry.h"

#include "engine/core/Logger.h"

#include <cmath>
#include <cstdio>
#include <utility>

namespace Varno {

std::string EditorGeometry::formatPosition(Tavrin::Vector2 const& position)
{
    int const length = std::snprintf(nullptr, 0, "%f %f", double(position.x), double(position.y));
    if (length <= 0)
        return "0 0";
    std::string text(size_t(length) + 1, '\0');
    std::snprintf(&text[0], text.size(), "%f %f", double(position.x), double(position.y));
    text.resize(size_t(length));
    return text;
}

using Tavrin::Logger;
using Tavrin::Vector2;

namespace {

constexpr float PI = 3.14159265358979f;
// The editor's own degree and 5-degree factors, so that snapped angles are
// the same numbers the level files were written with.
constexpr float DEGREES_PER_RADIAN = 57.2957763671875f;
constexpr float FIVE_DEGREES = 0.0872664600610733f;
// Pieces overlap by this much, world units.
constexpr float TRACK_OVERLAP = 0.1f;

float signOf(float v)
{
    return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f);
}

// int() of the game's snaps: truncation toward zero after adding a signed half.
float roundHalfAway(float q)
{
    return static_cast<float>(static_cast<int>(q + signOf(q) * 0.5f));
}

// False for a line too short to have a direction.
bool normalised(Vector2& v)
{
    float const len = v.length();
    if (!(len > 1e-8f))
        return false;
    v /= len;
    return true;
}

} // namespace

Vector2 EditorGeometry::TrackLayout::position(int i) const
{
    float const along = static_cast<float>(i) * step;
    return start + Vector2(along * std::cos(angle), along * std::sin(angle));
}

Vector2 EditorGeometry::screenToWorld(Vector2 const& point, Vector2 const& cameraPos, Vector2 const& cameraSize,
                                      Vector2 const& screenSize)
{
    return Vector2(cameraPos.x - cameraSize.x / 2.0f + cameraSize.x * (point.x / screenSize.x),
                   cameraPos.y + cameraSize.y / 2.0f - (point.y / screenSize.y) * cameraSize.y);
}

float EditorGeometry::snapCoordinate(float value, float half)
{
    if (!(half > 0.0f) || !std::isfinite(value))
        return value;
    float const q = value / half;
    // Far outside int's range there is nothing left to round.
    if (std::fabs(q) >= 2.0e9f)
        return value;
    return roundHalfAway(q) * half;
}

Vector2 EditorGeometry::snapPoint(Vector2 const& point, Vector2 const& cellSize)
{
    return Vector2(snapCoordinate(point.x, std::fabs(cellSize.x) / 2.0f),
                   snapCoordinate(point.y, std::fabs(cellSize.y) / 2.0f));
}

float EditorGeometry::snapAngle(float radians)
{
    float const q = radians * DEGREES_PER_RADIAN / 5.0f;
    if (!std::isfinite(q) || std::fabs(q) >= 2.0e9f)
        return radians;
    return roundHalfAway(q) * FIVE_DEGREES;
}

Vector2 EditorGeometry::rotate(Vector2 const& v, float radians)
{
    float const c = std::cos(radians);
    float const s = std::sin(radians);
    return Vector2(v.x * c - v.y * s, v.x * s + v.y * c);
}

float EditorGeometry::fingerTurn(Vector2 const& previousFirst, Vector2 const& previousSecond, Vector2 const& first,
                                 Vector2 const& second)
{
    Vector2 a = previousSecond - previousFirst;
    Vector2 b = second - first;
    // Two fingers on one pixel give no line to turn, not a quarter turn.
    if (!normalised(a) || !normalised(b))
        return 0.0f;
    float const dot = a.x * b.x + a.y * b.y;
    float delta = std::acos(std::fmin(std::fmax(dot, 0.0f), 1.0f));
    // Screen y points down and world y up: a clockwise turn on screen is a
    // positive cross product and a negative world angle.
    if (a.x * b.y - a.y * b.x >= 0.0f)
        delta = -delta;
    return delta;
}

void EditorGeometry::pinchView(Vector2 const& previousFirst, Vector2 const& previousSecond, Vector2 const& first,
                               Vector2 const& second, Vector2 const& screenSize, Vector2& cameraPos,
                               Vector2& cameraSize)
{
    if (!(screenSize.x > 0.0f) || !(screenSize.y > 0.0f))
        return;
    Vector2 const m0 = screenToWorld((previousFirst + previousSecond) * 0.5f, cameraPos, cameraSize, screenSize);
    Vector2 const m1 = screenToWorld((first + second) * 0.5f, cameraPos, cameraSize, screenSize);
    float const d0 = (previousSecond - previousFirst).length();
    float const d1 = (second - first).length();
    float const width = cameraSize.x + (d0 - d1) / screenSize.x * cameraSize.x;
    // Fingers spread wider than the screen in one event would turn the view
    // inside out; such a zoom is dropped and only the pan kept.
    if (width > 0.0f && std::isfinite(width)) {
        cameraSize.x = width;
        cameraSize.y = width / (screenSize.x / screenSize.y);
    }
    cameraPos -= m1 - m0;
}

bool EditorGeometry::layTrack(Vector2 const& first, Vector2 const& last, float pieceWidth, TrackLayout& out)
{
    float const step = pieceWidth - TRACK_OVERLAP;
    if (!(step > 0.0f) || !std::isfinite(step)) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING,
                       "EditorGeometry: no track of pieces %g wide, which would not advance", pieceWidth);
        return false;
    }
    bool fromFirst = first.x <= last.x;
    Vector2 left = fromFirst ? first : last;
    Vector2 right = fromFirst ? last : first;
    float const dx = left.x - right.x;
    float const dy = left.y - right.y;
    // The direction to the far end: what atan(dy / dx) gives, and its limit
    // where dx is 0.
    float angle = std::atan2(right.y - left.y, right.x - left.x);
    float const dist = std::sqrt(dx * dx + dy * dy);
    if (!std::isfinite(dist) || dist / step >= static_cast<float>(MAX_TRACK_PIECES)) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING,
                       "EditorGeometry: no track over %g units in steps of %g, more than %d pieces", dist, step,
                       MAX_TRACK_PIECES);
        return false;
    }
    // What is left after whole steps; count is dist / step rounded, halves up.
    float const rest = std::fmod(dist, step);
    int count = static_cast<int>(dist / step + 1.0f);
    if (step * 0.5f > rest && count > 1)
        --count;
    if (std::fabs(dx) < std::fabs(dy) && angle < 0.0f) {
        angle += PI;
        std::swap(left, right);
        fromFirst = !fromFirst;
    }
    out.start = left;
    out.angle = angle;
    out.step = step;
    out.count = count;
    out.fromFirst = fromFirst;
    return true;
}

} // namespace Varno
