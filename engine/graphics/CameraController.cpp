// The camera controller's movement queue.
#include "engine/graphics/CameraController.h"

#include "engine/core/Logger.h"
#include "engine/graphics/Camera.h"

namespace Tavrin {

// Plays queued camera moves one at a time as update is called with the step in seconds.
// queueMovement appends to six parallel lists and clears mIdle. update then takes the front entry
// through its delay, starts a dolly and a zoom, waits until the camera stops animating, counts the
// hold and removes the entry. initCamera has to supply the camera first; it also records the view
// that restoreOrig puts back.
CameraController::CameraController()
    : mCamera(nullptr), mOrigPosition(0.0f, 0.0f), mOrigSize(1.0f, 1.0f), mIdle(true), mTimer(0.0f),
      mCurrentIndex(0)
{
}

void CameraController::initCamera(Camera* camera)
{
    mCamera = camera;
    if (mCamera == nullptr)
        return;
    mOrigPosition = mCamera->mPosition;
    mOrigSize = mCamera->mSize;
}

void CameraController::setMovement(Vector2 position, Vector2 size)
{
    if (mCamera == nullptr)
        return;
    // The camera refuses both calls while it has an animation queued, a shake included, so the
    // view then stays as it is.
    mCamera->setPosition(position);
    mCamera->setSize(size);
}

void CameraController::queueMovement(Vector2 position, Vector2 size, float duration, float delay, float hold,
                                     bool linear)
{
    mTargetPositions.push_back(position);
    mTargetSizes.push_back(size);
    mDurations.push_back(duration);
    mDelays.push_back(delay);
    mHoldTimes.push_back(hold);
    mLinear.push_back(linear);
    mIdle = false;
}

void CameraController::update(float dt)
{
    if (mIdle)
        return;
    if (mCamera == nullptr) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "CameraController: moves queued without a camera");
        return;
    }
    if (mCamera->isAnimating())
        return;
    if (mTargetPositions.empty()) {
        mIdle = true;
        return;
    }

    size_t const front = static_cast<size_t>(mCurrentIndex);
    float const delay = mDelays[front];
    // mTimer is tested before dt is added: with a delay of 0.5 and steps of 0.25, two updates
    // count up to 0.5 and the third starts the move.
    if (mTimer >= delay && delay != STARTED) {
        if (mLinear[front])
            mCamera->linearDollyToPosition(mTargetPositions[front], mDurations[front]);
        else
            mCamera->dollyToPosition(mTargetPositions[front], mDurations[front]);
        mCamera->zoomToWidth(mTargetSizes[front].x, mDurations[front]);
        mTimer = 0.0f;
        // The mark keeps the entry from starting twice and sends later updates to the hold test,
        // with mTimer counting from zero again.
        mDelays[front] = STARTED;
        return;
    }
    if (mTimer >= mHoldTimes[front] && delay == STARTED) {
        _removeFront();
        mTimer = 0.0f;
        if (mTargetPositions.empty())
            mIdle = true;
        return;
    }
    mTimer += dt;
}

void CameraController::clearQueue()
{
    mTargetPositions.clear();
    mTargetSizes.clear();
    mDurations.clear();
    mDelays.clear();
    mHoldTimes.clear();
    mLinear.clear();
    if (mCamera != nullptr)
        mCamera->clearAnimations();
    mIdle = true;
}

void CameraController::restoreOrig()
{
    if (mCamera != nullptr)
        mCamera->clearAnimations();
    clearQueue();
    if (mCamera == nullptr)
        return;
    mCamera->setPosition(mOrigPosition);
    mCamera->setSize(mOrigSize);
}

void CameraController::endMovement(bool snap)
{
    if (mCamera != nullptr)
        mCamera->endAnimations(snap);
}

bool CameraController::isAnimating() const
{
    bool const cameraAnimating = mCamera != nullptr && mCamera->isAnimating();
    // Delays and holds count as animating too, although the camera itself stands still then.
    return cameraAnimating || !mIdle;
}

void CameraController::_removeFront()
{
    // Every list has to lose the same index, or later moves would mix their values. The queue must
    // not be empty here.
    size_t const front = static_cast<size_t>(mCurrentIndex);
    mTargetPositions.erase(mTargetPositions.begin() + front);
    mTargetSizes.erase(mTargetSizes.begin() + front);
    mDurations.erase(mDurations.begin() + front);
    mDelays.erase(mDelays.begin() + front);
    mHoldTimes.erase(mHoldTimes.begin() + front);
    mLinear.erase(mLinear.begin() + front);
}

} // namespace Tavrin
