/*
 * Turns boxes given in world units, or in the pixels of another viewport, into whole-pixel boxes
 * held inside a viewport. Each conversion works out its edges in double precision, adds the margin
 * and hands them to one shared clamping step, which alone converts back to integers. Boxes with no
 * pixels left come out as the default empty box, and the conversions from a box pass that
 * emptiness on.
 */
#include "engine/graphics/ScreenBox.h"

#include <algorithm>
#include <cmath>

namespace Tavrin {

ScreenBox::ScreenBox(int x, int y, int width, int height) : mX(x), mY(y), mWidth(width), mHeight(height) {}

bool ScreenBox::operator==(ScreenBox const& other) const
{
    // Empty boxes are equal whatever their position, so the fields are compared just when both
    // hold pixels.
    if (isEmpty() || other.isEmpty())
        return isEmpty() == other.isEmpty();
    return mX == other.mX && mY == other.mY && mWidth == other.mWidth && mHeight == other.mHeight;
}

ScreenBox ScreenBox::_clamped(double x0, double y0, double x1, double y1, int const* viewport)
{
    double const left = std::max(x0, double(viewport[0]));
    double const bottom = std::max(y0, double(viewport[1]));
    double const right = std::min(x1, double(viewport[0]) + double(viewport[2]));
    double const top = std::min(y1, double(viewport[1]) + double(viewport[3]));
    // Written as negated comparisons so that a NaN edge also ends up empty. Past this test the
    // edges lie within the viewport, which keeps the integer conversions in range.
    if (!(right > left) || !(top > bottom))
        return ScreenBox();
    return ScreenBox(int(left), int(bottom), int(right - left), int(top - bottom));
}

ScreenBox ScreenBox::fromWorld(Vector2 const& min, Vector2 const& max, float const* projection,
                               float const* modelview, int const* viewport, int margin)
{
    if (!(min.x <= max.x) || !(min.y <= max.y))
        return ScreenBox();
    double x0 = HUGE_VAL;
    double y0 = HUGE_VAL;
    double x1 = -HUGE_VAL;
    double y1 = -HUGE_VAL;
    // Bit 0 of corner picks the x edge and bit 1 the y edge. All four corners are needed because a
    // rotated view can put the extremes on any of them.
    for (int corner = 0; corner < 4; ++corner) {
        double const wx = (corner & 1) ? max.x : min.x;
        double const wy = (corner & 2) ? max.y : min.y;
        // Eye, then clip coordinates; z is 0 as the 2-D vertices leave it.
        double eye[4];
        for (int row = 0; row < 4; ++row)
            eye[row] = modelview[row] * wx + modelview[4 + row] * wy + modelview[12 + row];
        double clip[4];
        for (int row = 0; row < 4; ++row)
            clip[row] = projection[row] * eye[0] + projection[4 + row] * eye[1] + projection[8 + row] * eye[2]
                        + projection[12 + row] * eye[3];
        // A corner behind the eye: anything may be covered.
        if (!(clip[3] > 0.0))
            return ScreenBox(viewport[0], viewport[1], viewport[2], viewport[3]);
        // Maps -1..1 onto the viewport: 0.5 in a view 800 wide starting at 0 gives 1.5 * 0.5 * 800
        // = 600.
        double const px = viewport[0] + (clip[0] / clip[3] + 1.0) * 0.5 * viewport[2];
        double const py = viewport[1] + (clip[1] / clip[3] + 1.0) * 0.5 * viewport[3];
        x0 = std::min(x0, px);
        y0 = std::min(y0, py);
        x1 = std::max(x1, px);
        y1 = std::max(y1, py);
    }
    return _clamped(std::floor(x0) - margin, std::floor(y0) - margin, std::ceil(x1) + margin,
                    std::ceil(y1) + margin, viewport);
}

ScreenBox ScreenBox::grown(int margin, int const* viewport) const
{
    if (isEmpty())
        return ScreenBox();
    return _clamped(double(mX) - margin, double(mY) - margin, double(mX) + mWidth + margin,
                    double(mY) + mHeight + margin, viewport);
}

ScreenBox ScreenBox::mappedTo(int const* from, int const* to, int margin) const
{
    if (isEmpty() || from[2] <= 0 || from[3] <= 0)
        return ScreenBox();
    // From 800 pixels across to 400 the factor is 0.5: x 101 with width 50 spans 50.5 to 75.5,
    // widened to 50 and 76.
    double const sx = double(to[2]) / double(from[2]);
    double const sy = double(to[3]) / double(from[3]);
    double const x0 = to[0] + (mX - from[0]) * sx;
    double const y0 = to[1] + (mY - from[1]) * sy;
    double const x1 = to[0] + (mX + mWidth - from[0]) * sx;
    double const y1 = to[1] + (mY + mHeight - from[1]) * sy;
    return _clamped(std::floor(x0) - margin, std::floor(y0) - margin, std::ceil(x1) + margin,
                    std::ceil(y1) + margin, to);
}

} // namespace Tavrin
