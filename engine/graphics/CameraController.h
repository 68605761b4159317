// Drives one camera through a queue of timed moves: wait, dolly and zoom
// together, hold; and puts back the view the camera had when attached.
#pragma once

#include "engine/core/Vector2.h"

#include <vector>

namespace Tavrin {

class Camera;

class CameraController {
public:
    CameraController();

    void initCamera(Camera* camera);
    void setMovement(Vector2 position, Vector2 size);
    // Only the width of `size` is used; the height follows the screen's aspect.
    void queueMovement(Vector2 position, Vector2 size, float duration, float delay, float hold, bool linear);
    void update(float dt);
    void clearQueue();
    void restoreOrig();
    void endMovement(bool snap);
    bool isAnimating() const;

private:
    void _removeFront();

    Camera* mCamera; // not owned
    Vector2 mOrigPosition;
    Vector2 mOrigSize;
    // Parallel lists, one entry per queued movement.
    std::vector<Vector2> mTargetPositions;
    std::vector<Vector2> mTargetSizes;
    std::vector<float> mDurations; // seconds
    std::vector<float> mDelays;    // seconds; STARTED once the movement has begun
    std::vector<float> mHoldTimes; // seconds
    std::vector<bool> mLinear;
    bool mIdle;
    float mTimer; // seconds towards the front movement's delay or hold
    int mCurrentIndex; // always the front of the queue

    static constexpr float STARTED = -1.0f;
};

} // namespace Tavrin
