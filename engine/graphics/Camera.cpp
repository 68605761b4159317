// The camera's conversions, projection and animation queue.
#include "engine/graphics/Camera.h"

#include "engine/core/Logger.h"
#include "engine/core/ScreenCoord.h"

#include <GLES/gl.h>

#include <cmath>

namespace Tavrin {

namespace {

float const PI = 3.1415927f;
double const PI_D = 3.1415927;

// A zero screen or view size would turn a conversion into inf/nan; that axis
// falls back to 0 instead.
float ratio(float numerator, float denominator)
{
    if (denominator == 0.0f) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "Camera: conversion over a zero size");
        return 0.0f;
    }
    return numerator / denominator;
}

// Maps progress 0..1 onto a cosine curve that is flat at both ends, so movement starts and stops
// gently: 0 gives 0, 0.25 about 0.15, 0.5 gives 0.5, 1 gives 1.
float eased(float u)
{
    return 0.5f - 0.5f * std::cos(PI * u);
}

// At v = 0 the phase is a quarter turn, where the cosine term cancels the sine term, so the curve
// starts from 0. The two waves can also add up: count 1 at v = 0.5 gives -2 times the magnitude.
double shakeCurve(double magnitude, double count, double v)
{
    double const phase = PI_D * (2.0 * v + 0.5);
    return magnitude * (std::sin(count * phase) + std::cos((count + 1.0) * phase));
}

} // namespace

// The view starts empty, so updateViewport loads only the identity until a size is set.
Camera::Camera() : Camera(Vector2(0.0f, 0.0f), Vector2(0.0f, 0.0f)) {}

Camera::Camera(Vector2 position, Vector2 size)
    : mPosition(position), mSize(size), mIdle(true), mSpeed(1.0f), mShakeOrigin(0.0f, 0.0f)
{
}

// Like the other direct setters, refuses with false while anything is queued, because update would
// overwrite the value or build on it.
bool Camera::setPosition(Vector2 position)
{
    if (!mIdle)
        return false;
    mPosition = position;
    return true;
}

bool Camera::setSize(Vector2 size)
{
    if (!mIdle)
        return false;
    mSize = size;
    return true;
}

// A negative aspect stands for the screen's own. Width 8 with aspect 2 gives a view of 8 x 4.
bool Camera::setWidth(float width, float aspect)
{
    if (!mIdle)
        return false;
    if (aspect < 0.0f)
        aspect = _screenAspect();
    if (aspect == 0.0f) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "Camera: refused a width with aspect 0");
        return false;
    }
    mSize = Vector2(width, width / aspect);
    return true;
}

bool Camera::setHeight(float height, float aspect)
{
    if (!mIdle)
        return false;
    if (aspect < 0.0f)
        aspect = _screenAspect();
    mSize = Vector2(height * aspect, height);
    return true;
}

bool Camera::changePosition(Vector2 delta)
{
    if (!mIdle)
        return false;
    mPosition += delta;
    return true;
}

int Camera::numAnimationType(CameraMovement kind) const
{
    int count = 0;
    for (CameraMovement queued : mAnimTypes)
        if (queued == kind)
            ++count;
    return count;
}

// Shakes alone do not count here, yet they still clear mIdle, so the setters can refuse while this
// returns false.
bool Camera::isAnimating() const
{
    if (mIdle)
        return false;
    for (CameraMovement queued : mAnimTypes)
        if (queued != CM_SHAKE)
            return true;
    return false;
}

// mPosition is the centre of the view, and y is flipped: down on the screen, up in the world. With
// the camera at (0, 0), a view of 8 x 6 and a screen of 800 x 600, the corner (0, 0) becomes (-4,
// 3).
Vector2 Camera::screenToWorld(Vector2 const& p) const
{
    Vector2 const& screen = ScreenCoord::sScreenSize;
    return Vector2(mPosition.x - mSize.x / 2.0f + mSize.x * ratio(p.x, screen.x),
                   mPosition.y + mSize.y / 2.0f - ratio(p.y, screen.y) * mSize.y);
}

// Inverse of screenToWorld: with the same numbers, world (0, 0) becomes (400, 300).
Vector2 Camera::worldToScreen(Vector2 const& p) const
{
    Vector2 const& screen = ScreenCoord::sScreenSize;
    return Vector2(ratio(p.x - (mPosition.x - mSize.x / 2.0f), mSize.x) * screen.x,
                   ratio(-(p.y - (mPosition.y + mSize.y / 2.0f)), mSize.y) * screen.y);
}

// For lengths, not points: the camera position plays no part and y keeps its sign.
Vector2 Camera::screenSizeToWorldSize(Vector2 const& s) const
{
    Vector2 const& screen = ScreenCoord::sScreenSize;
    return Vector2(ratio(s.x, screen.x) * mSize.x, ratio(s.y, screen.y) * mSize.y);
}

Vector2 Camera::worldSizeToScreenSize(Vector2 const& s) const
{
    Vector2 const& screen = ScreenCoord::sScreenSize;
    return Vector2(ratio(s.x, mSize.x) * screen.x, ratio(s.y, mSize.y) * screen.y);
}

// Leaves GL_PROJECTION as the current matrix mode, so a caller must select the model-view matrix
// itself before changing it.
void Camera::updateViewport() const
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // GL rejects an empty box; the identity then stays loaded.
    if (mSize.x == 0.0f || mSize.y == 0.0f) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "Camera: no projection for an empty view (%f x %f)", mSize.x, mSize.y);
        return;
    }
    glOrthof(mPosition.x - mSize.x / 2.0f, mPosition.x + mSize.x / 2.0f, mPosition.y - mSize.y / 2.0f,
             mPosition.y + mSize.y / 2.0f, VIEW_NEAR, VIEW_FAR);
}

// Brings back no saved matrix: it sets up screen coordinates, with (0, 0) at the top left and y
// growing downwards.
void Camera::restoreViewport() const
{
    Vector2 const& screen = ScreenCoord::sScreenSize;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrthof(0.0f, screen.x, screen.y, 0.0f, -1.0f, 1.0f);
}

// The start is the position at the time of this call, even if another dolly is still running.
void Camera::dollyToPosition(Vector2 target, float duration)
{
    animate(CM_EASED_DOLLY, mPosition, target, duration);
}

void Camera::linearDollyToPosition(Vector2 target, float duration)
{
    animate(CM_LINEAR_DOLLY, mPosition, target, duration);
}

void Camera::zoomToWidth(float width, float duration)
{
    animate(CM_EASED_ZOOM, mSize, Vector2(width, width / _screenAspect()), duration);
}

void Camera::zoomToHeight(float height, float duration)
{
    animate(CM_EASED_ZOOM, mSize, Vector2(height * _screenAspect(), height), duration);
}

// The factor is a magnification, so the view shrinks by it: 8 x 6 with factor 2 becomes 4 x 3.
void Camera::zoomToFactor(float factor, float duration)
{
    if (factor == 0.0f) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "Camera: ignored a zoom by factor 0");
        return;
    }
    animate(CM_EASED_ZOOM, mSize, mSize * (1.0f / factor), duration);
}

// A shake has no end value. Its start pair carries magnitude and count instead, which update
// unpacks, and the origin is kept for endAnimations to snap back to.
void Camera::shake(float magnitude, float count, float duration)
{
    mShakeOrigin = mPosition;
    animate(CM_SHAKE, Vector2(magnitude, count), Vector2(0.0f, 0.0f), duration);
}

void Camera::halfShake(float magnitude, float count, float duration)
{
    mShakeOrigin = mPosition;
    animate(CM_SHAKE, Vector2(magnitude, count), Vector2(0.0f, 0.0f), 2.0f * duration, 0.5f);
}

void Camera::animate(CameraMovement kind, Vector2 start, Vector2 end, float duration)
{
    animate(kind, start, end, duration, 0.0f);
}

// The five vectors run in parallel, one index per entry, so each must grow and shrink together
// with the others.
void Camera::animate(CameraMovement kind, Vector2 start, Vector2 end, float duration, float startElapsed)
{
    mAnimTypes.push_back(kind);
    mStartValues.push_back(start);
    mEndValues.push_back(end);
    mDurations.push_back(duration);
    mElapsedTimes.push_back(startElapsed);
    mIdle = false;
}

// Entries run side by side, not one after another. Where two write the same value, the later one
// in the queue wins the frame.
void Camera::update(float dt)
{
    if (mIdle)
        return;
    if (mAnimTypes.empty()) {
        mSpeed = 1.0f;
        mIdle = true;
        return;
    }

    double shakeOffset = 0.0;
    size_t i = 0;
    while (i < mAnimTypes.size()) {
        float const t = mElapsedTimes[i] + dt * mSpeed;
        mElapsedTimes[i] = t;
        float const duration = mDurations[i];
        // An entry without a positive duration lands on its end at once
        // rather than dividing by it.
        bool const instant = !(duration > 0.0f);
        float const u = instant ? 1.0f : t / duration;
        // These refer into the vectors, so they must not be used once _removeAnimation has shifted
        // the elements.
        Vector2 const& start = mStartValues[i];
        Vector2 const& end = mEndValues[i];

        switch (mAnimTypes[i]) {
        case CM_EASED_DOLLY:
            mPosition = start + (end - start) * eased(u);
            break;
        case CM_LINEAR_DOLLY:
            mPosition = start + (end - start) * u;
            break;
        case CM_EASED_ZOOM:
            mSize = start + (end - start) * eased(u);
            break;
        case CM_SHAKE:
            if (instant) {
                shakeOffset = 0.0;
            } else {
                // Whole counts only: the curve then returns to 0 at both ends.
                double const count = std::trunc(static_cast<double>(start.y));
                double const magnitude = start.x;
                // The position keeps the offsets already added, so only the change of the curve is
                // applied, not its full value.
                shakeOffset = shakeCurve(magnitude, count, static_cast<double>(t) / duration)
                    - shakeCurve(magnitude, count, (static_cast<double>(t) - dt) / duration);
            }
            break;
        }

        // Removal moves the next entry into index i, so i advances only when the entry stays;
        // otherwise one would be skipped.
        if (instant || t > duration)
            _removeAnimation(i);
        else
            ++i;
    }

    // Added after the loop, so that a dolly, which assigns the position outright, cannot wipe out
    // the shake whatever their order.
    mPosition.y += static_cast<float>(shakeOffset);

    // Resetting the speed here keeps a fast finish from carrying over to the next animation.
    if (mAnimTypes.empty()) {
        mSpeed = 1.0f;
        mIdle = true;
    }
}

// Position and size stay where the last update left them, and the setters work again at once.
void Camera::clearAnimations()
{
    mAnimTypes.clear();
    mStartValues.clear();
    mEndValues.clear();
    mDurations.clear();
    mElapsedTimes.clear();
    mIdle = true;
    mSpeed = 1.0f;
}

// Without snap the queue plays on at four times the speed, including entries added before it runs
// empty. With snap the end values are applied in queue order, so of two zooms the later one
// stands.
void Camera::endAnimations(bool snap)
{
    if (!snap) {
        mSpeed = 4.0f;
        return;
    }
    for (size_t i = 0; i < mAnimTypes.size(); ++i) {
        switch (mAnimTypes[i]) {
        case CM_EASED_DOLLY:
        case CM_LINEAR_DOLLY:
            mPosition = mEndValues[i];
            break;
        case CM_EASED_ZOOM:
            mSize = mEndValues[i];
            break;
        case CM_SHAKE:
            mPosition = mShakeOrigin;
            break;
        }
    }
    clearAnimations();
}

// The fallback of 1 keeps the result above 0, which zoomToWidth relies on when it divides by it.
float Camera::_screenAspect()
{
    Vector2 const& screen = ScreenCoord::sScreenSize;
    if (screen.x <= 0.0f || screen.y <= 0.0f) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "Camera: screen size unknown, aspect 1 used");
        return 1.0f;
    }
    return screen.x / screen.y;
}

void Camera::_removeAnimation(size_t index)
{
    mAnimTypes.erase(mAnimTypes.begin() + index);
    mStartValues.erase(mStartValues.begin() + index);
    mEndValues.erase(mEndValues.begin() + index);
    mDurations.erase(mDurations.begin() + index);
    mElapsedTimes.erase(mElapsedTimes.begin() + index);
}

} // namespace Tavrin
