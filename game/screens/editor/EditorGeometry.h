// The level editor's canvas arithmetic: screen pixels to world units, the
// half-cell and 5-degree snaps, the pinch zoom, the two-finger turn and the
// laying out of a track between two ends.
#pragma once

#include "engine/core/Vector2.h"

#include <string>

namespace Varno {

class EditorGeometry {
public:
    // A longer track is refused rather than filling the level with pieces.
    static constexpr int MAX_TRACK_PIECES = 500;

    // Where a track goes: pieces at start + i * step * (cos angle, sin angle)
    // for i = 1 .. count, the last place taken by the far end when count > 1.
    struct TrackLayout {
        Tavrin::Vector2 start;
        float angle = 0.0f; // radians
        float step = 0.0f;  // world units
        int count = 0;
        // True when the pieces run from the first end, false from the last.
        bool fromFirst = true;

        Tavrin::Vector2 position(int i) const;
    };

    // "x y" with six decimals, however long: what the level file and the
    // definition file writers both keep, so a far position reads back as written.
    static std::string formatPosition(Tavrin::Vector2 const& position);

    // Screen pixels (origin top left, y down) to world units (y up) through a
    // view of that centre and size.
    static Tavrin::Vector2 screenToWorld(Tavrin::Vector2 const& point, Tavrin::Vector2 const& cameraPos,
                                         Tavrin::Vector2 const& cameraSize, Tavrin::Vector2 const& screenSize);

    // The nearest multiple of half; halves go away from zero. A half of 0
    // leaves the value as it is.
    static float snapCoordinate(float value, float half);
    // Each coordinate onto the nearest half-cell point.
    static Tavrin::Vector2 snapPoint(Tavrin::Vector2 const& point, Tavrin::Vector2 const& cellSize);
    // Radians onto the nearest multiple of 5 degrees, halves away from zero.
    static float snapAngle(float radians);

    static Tavrin::Vector2 rotate(Tavrin::Vector2 const& v, float radians);
    // The turn in world radians (counter-clockwise positive) from the line
    // between the previous finger positions to the line between the current
    // ones, in pixels; at most 90 degrees either way, none when the fingers
    // of either pair are on one point.
    static float fingerTurn(Tavrin::Vector2 const& previousFirst, Tavrin::Vector2 const& previousSecond,
                            Tavrin::Vector2 const& first, Tavrin::Vector2 const& second);
    // Zooms by the change of the fingers' distance (spreading zooms in), the
    // height following the screen's aspect, and pans by the move of their
    // midpoint.
    static void pinchView(Tavrin::Vector2 const& previousFirst, Tavrin::Vector2 const& previousSecond,
                          Tavrin::Vector2 const& first, Tavrin::Vector2 const& second,
                          Tavrin::Vector2 const& screenSize, Tavrin::Vector2& cameraPos, Tavrin::Vector2& cameraSize);

    // Lays pieces pieceWidth wide (overlapping by 0.1) from the end with the
    // smaller x towards the other. False, leaving out alone, for a piece too
    // narrow to advance, ends that are not finite, or more than
    // MAX_TRACK_PIECES pieces.
    static bool layTrack(Tavrin::Vector2 const& first, Tavrin::Vector2 const& last, float pieceWidth,
                         TrackLayout& out);
};

} // namespace Varno
