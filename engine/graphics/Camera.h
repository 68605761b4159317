// The 2-D view onto a world: a centre and a view size in world units, the
// screen/world conversions, the matching projection and timed dollies, zooms and shakes.
#pragma once

#include "engine/core/Vector2.h"

#include <vector>

namespace Tavrin {

class Camera {
public:
    enum CameraMovement {
        CM_EASED_DOLLY = 0,
        CM_LINEAR_DOLLY = 1,
        CM_EASED_ZOOM = 2,
        CM_SHAKE = 3,
    };

    // Depth span of the world projection. Geometry lies at depth 0, so the
    // span contains 0 (and all of 0.05..5 in front of the eye) instead of
    // starting at a positive near plane, which a strict GL would clip away.
    static constexpr float VIEW_NEAR = -5.0f;
    static constexpr float VIEW_FAR = 5.0f;

    Camera();
    Camera(Vector2 position, Vector2 size);

    // All refused (false, nothing changed) while any animation is queued.
    bool setPosition(Vector2 position);
    bool setSize(Vector2 size);
    // A negative aspect stands for the screen's width over height.
    bool setWidth(float width, float aspect);
    bool setHeight(float height, float aspect);
    bool changePosition(Vector2 delta);

    int numAnimationType(CameraMovement kind) const;
    // Shakes alone do not count as animating.
    bool isAnimating() const;

    Vector2 screenToWorld(Vector2 const& p) const;
    Vector2 worldToScreen(Vector2 const& p) const;
    Vector2 screenSizeToWorldSize(Vector2 const& s) const;
    Vector2 worldSizeToScreenSize(Vector2 const& s) const;

    // Both leave the projection matrix selected.
    void updateViewport() const;
    void restoreViewport() const;

    void dollyToPosition(Vector2 target, float duration);
    void linearDollyToPosition(Vector2 target, float duration);
    void zoomToWidth(float width, float duration);
    void zoomToHeight(float height, float duration);
    void zoomToFactor(float factor, float duration);
    void shake(float magnitude, float count, float duration);
    // The second half of a shake twice as long.
    void halfShake(float magnitude, float count, float duration);
    void animate(CameraMovement kind, Vector2 start, Vector2 end, float duration);
    void animate(CameraMovement kind, Vector2 start, Vector2 end, float duration, float startElapsed);

    void update(float dt);
    void clearAnimations();
    void endAnimations(bool snap);

    Vector2 mPosition; // world centre of the view
    Vector2 mSize;     // view width and height in world units

private:
    // Screen width over height; 1 while the screen size is not known.
    static float _screenAspect();
    void _removeAnimation(size_t index);

    // Parallel lists, one entry per queued animation.
    std::vector<CameraMovement> mAnimTypes;
    std::vector<Vector2> mStartValues;
    std::vector<Vector2> mEndValues;
    std::vector<float> mDurations;    // seconds
    std::vector<float> mElapsedTimes; // seconds
    bool mIdle;
    float mSpeed;
    Vector2 mShakeOrigin;
};

} // namespace Tavrin
