// A box of whole pixels in a viewport: where a box of world units lands under
// the projection and model view in force, so that clears and full-view quads
// can be kept to the part of a frame that drawing can change.
#pragma once

#include "engine/core/Vector2.h"

namespace Tavrin {

class ScreenBox {
public:
    // Empty.
    ScreenBox() = default;
    ScreenBox(int x, int y, int width, int height);

    // The pixels (x, y, width, height of viewport) whose centres the world box
    // min..max can cover, grown by margin pixels and kept inside the viewport.
    // Matrices are column-major, as glGetFloatv gives them. An inverted world
    // box (min past max) gives an empty one.
    static ScreenBox fromWorld(Vector2 const& min, Vector2 const& max, float const* projection,
                               float const* modelview, int const* viewport, int margin);

    // Grown by margin pixels on every side, kept inside the viewport.
    ScreenBox grown(int margin, int const* viewport) const;
    // The same part of the view in another viewport that shows the whole of
    // it (an off-screen target laid over the screen), rounded outwards and
    // grown by margin pixels of that viewport, kept inside it.
    ScreenBox mappedTo(int const* from, int const* to, int margin) const;

    bool isEmpty() const { return mWidth <= 0 || mHeight <= 0; }
    int x() const { return mX; }
    int y() const { return mY; }
    int width() const { return mWidth; }
    int height() const { return mHeight; }
    bool operator==(ScreenBox const& other) const;

private:
    // From corner to corner, x0 <= x1, kept inside the viewport; empty when no pixel is left.
    static ScreenBox _clamped(double x0, double y0, double x1, double y1, int const* viewport);

    int mX = 0;
    int mY = 0;
    int mWidth = 0;
    int mHeight = 0;
};

} // namespace Tavrin
