// A level object's motor, switched on and off, turning or running its path
// command by command, and the path or pin that holds the object.
#include "game/objects/InteractiveObject.h"

#include "engine/core/VectorTools.h"
#include "engine/graphics/Sprite.h"
#include "engine/sound/SoundEffectInstance.h"
#include "engine/sound/SoundManager.h"
#include "game/objects/InteractiveObjectInternal.h"

#include <cmath>

namespace Varno {

using Tavrin::Vector2;
using namespace detail::objects;

// ---------------------------------------------------------------- motors

void InteractiveObject::setMotorOn(bool on)
{
    // Several switches may hold one object, so ons and offs are counted. Two ons give 2, the first
    // off leaves 1 and the object still held, and the second brings it to 0, where the release
    // cases below apply.
    mMotorOnCount += on ? 1 : -1;
    bool toVacuum = false;
    switch (mSwitchBehavior) {
    case SB_REVERSE_DIRECTION:
        if (on)
            mRotationDirection = -1.0f;
        else if (mMotorOnCount <= 0)
            mRotationDirection = 1.0f;
        break;
    case SB_PAUSE:
        // The sense is inverted here: switching on stops the motor, and only the last release sets
        // it running again.
        if (on) {
            mRotationDirection = 0.0f;
            mMotorRunning = false;
        } else if (mMotorOnCount <= 0) {
            mRotationDirection = 1.0f;
            mMotorRunning = true;
        }
        break;
    case SB_GRAVITY:
        // Only the direction changes; _updateMotor then turns the object towards its greatest
        // angle while held and back to its base angle once released.
        if (on)
            mRotationDirection = 1.0f;
        else if (mMotorOnCount <= 0)
            mRotationDirection = -1.0f;
        break;
    default:
        break;
    }
    // Another switch still holds the object on.
    if (!on && mMotorOnCount > 0)
        toVacuum = true;
    if (!toVacuum) {
        bool const wasRunning = mMotorRunning;
        // The other behaviours have already settled mMotorRunning or leave it alone, so only the
        // plain switch copies its state.
        if (mSwitchBehavior == SB_NONE)
            mMotorRunning = on;
        // An object under gravity may have moved while the motor was off, so its place on the path
        // is found again. Without gravity the motor resumes from the stored command and progress.
        if (!wasRunning && mMotorRunning && mGravityScale != 0.0f)
            _inferMotorPosition();
        if (wasRunning && !mMotorRunning && _soundPlaying())
            mSound->pause();
    }
    if (mVacuumShapeIndex >= 0 && mVacuumShapeIndex != VACUUM_REQUESTED) {
        mVacuumOn = on;
        // A zero countdown lets _updateGlobalShape transform the zone afresh, and the zero switch
        // time below restarts the fade of the wind.
        if (on)
            mVacuumOcclusionCountdown = 0;
        mVacuumSwitchTime = 0.0f;
    }
    if (mGearIndex >= 0) {
        if (Tavrin::Sprite* gear = getSpriteAt(mGearIndex)) {
            char const* name = mMotorRunning ? "IDLE_ON" : "IDLE";
            // Asking for the animation already playing would start it over, so it is requested
            // only on a change.
            if (gear->getCurrentAnimation().isNull() || gear->getCurrentAnimation()->getName() != name)
                gear->playAnimation(name);
        }
    }
}

// The points are copied, and the object moves onto the path when _applyConstraints next runs. The
// motor reads its speed, turn and wait lists by path index, so these need entries to match the
// points.
void InteractiveObject::constrainToPath(std::vector<Vector2> const& points)
{
    mConstraintMode = CM_PATH;
    mPath = points;
}

// Takes the present pose as angle zero, so the object has to be in place before this call. The
// limits are radians relative to that pose.
void InteractiveObject::constrainRotation(Vector2 const& pin, float minAngle, float maxAngle)
{
    mConstraintMode = CM_PIN;
    mPinPoint = pin;
    mPinOffset = getWorldPosition() - pin;
    mPinBaseAngle = getLocalAngle();
    mPinAngle = 0.0f;
    mPinMinAngle = minAngle;
    mPinMaxAngle = maxAngle;
}

// An object without a path leaves both outputs untouched.
bool InteractiveObject::getMotorPath(std::vector<Vector2>& points, bool& closed)
{
    if (mPath.empty())
        return false;
    points = mPath;
    closed = mPathIsClosed;
    return true;
}

// The order matters: the constraints correct the requested position, and only then are the
// polygons rebuilt, so they match where the object really ended up.
void InteractiveObject::setPositionAngle(Vector2 const& position, float angle, Vector2 const& scale)
{
    setLocalPosition(position);
    setLocalAngle(angle);
    setLocalScale(scale);
    _applyConstraints();
    _updateGlobalShape(false);
}

// Unknown or empty text means no easing.
int InteractiveObject::strToMoveEase(std::string const& text)
{
    if (text == "in")
        return EASE_IN;
    if (text == "out")
        return EASE_OUT;
    if (text == "both")
        return EASE_BOTH;
    return EASE_NONE;
}

void InteractiveObject::_updateMotor(float dt)
{
    if (!mMotorRunning)
        return;
    // Turning takes precedence: with a rotation speed set, the path is not run at all.
    if (mRotationSpeed != 0.0f) {
        float const step = mRotationSpeed * mRotationDirection * dt;
        if (mSwitchBehavior == SB_GRAVITY) {
            float const a = getLocalAngle() + step;
            float rel = a - mBaseAngle;
            // Wraps the angle into the range above -PI up to PI, so whole turns do not upset the
            // limits; 3.5 becomes about -2.78.
            while (rel > PI)
                rel -= 2.0f * PI;
            while (rel <= -PI)
                rel += 2.0f * PI;
            // Measured in the direction of the speed, so one pair of tests serves both turning
            // senses. With speed 1 and a greatest angle of 1.5, s = 1.6 stops at base + 1.5 and s
            // = -0.1 stops at base. mMaxRelativeAngle is added with its own sign.
            float const s = rel * (mRotationSpeed < 0.0f ? -1.0f : 1.0f);
            if (std::fabs(mMaxRelativeAngle) < s)
                setLocalAngle(mBaseAngle + mMaxRelativeAngle);
            else if (s < 0.0f)
                setLocalAngle(mBaseAngle);
            else
                setLocalAngle(a);
        } else {
            setLocalAngle(getLocalAngle() + step);
        }
        return;
    }
    if (mPath.empty())
        return;
    // Command -1 means that none has been chosen yet, so the motor starts from wherever the object
    // is.
    if (mMotorCommand == -1)
        _inferMotorPosition();
    float progress = mMotorProgress + dt * mMotorProgressRate;
    // Steps that sum a hair short of one still end the command, so the stop
    // is not taken a step late with the object already in place.
    progress = progress > 0.99999f ? 1.0f : progress;
    mMotorProgress = progress > 0.0f ? progress : 0.0f;

    int const n = int(mPath.size());
    // A path of four points ends with segment 3 when closed, the one back to the start, and with
    // segment 2 when open.
    int const lastSegment = mPathIsClosed ? n - 1 : n - 2;
    // A wait is excluded because it shares its command number with the segment that follows it,
    // and that segment has yet to be run.
    bool const atEnd = mMotorProgress >= 1.0f && !mMotorWaiting &&
                       ((mMotorDirection == 1 && mMotorCommand == lastSegment) ||
                        (mMotorDirection == -1 && mMotorCommand == 0));
    if (!atEnd) {
        setLocalPosition(mMotorFrom + (mMotorTo - mMotorFrom) * mMotorProgress);
        setLocalAngle(mMotorAngleFrom + mMotorProgress * (mMotorAngleTo - mMotorAngleFrom));
        if (mMotorProgress >= 1.0f)
            _goNextMotorCommand();
        return;
    }
    if (mMotorPingPong) {
        if (mMotorDirection <= 0) {
            // Back at the start, the command goes from 0 to -1 and the direction to forward, so
            // _goNextMotorCommand adds one and arrives at 0, with the start's wait if it has one.
            mMotorCommand -= 1;
            mMotorDirection = 1;
        } else {
            mMotorCommand += 1;
            mMotorDirection = -1;
        }
        _goNextMotorCommand();
        return;
    }
    if (mPathIsClosed) {
        // Running forward, -1 plus one is 0, so the loop begins again at the first point,
        // including its wait.
        mMotorCommand = -1;
        _goNextMotorCommand();
        return;
    }
    // The motor is still running at the end of an open path, so this is reached on every step. The
    // stop sound needs a command that moved at least 1 unit or turned about 5 degrees, and an
    // object not yet in place; once it has been set there, the sound does not repeat.
    bool const moved = (mMotorTo - mMotorFrom).length() >= 1.0f ||
                       std::fabs(mMotorAngleTo - mMotorAngleFrom) >= 0.0872665f;
    bool const away = (getLocalPosition() - mMotorTo).length() > 0.01f ||
                      std::fabs(getLocalAngle() - mMotorAngleTo) > 0.00872665f;
    if (moved && away)
        Tavrin::SoundManager::getInstancePtr()->playSoundFromGroup(SOUND_GROUP_MOTOR_STOP, 1.0f, 1.0f);
    setLocalPosition(mMotorTo);
    setLocalAngle(mMotorAngleTo);
}

// Starts command k, either the move between point k and the next, wrapping to the first, or the
// wait at point k. The start angle is the present one, so turns add up from command to command.
void InteractiveObject::_applyCommand(int command, bool wait)
{
    int const n = int(mPath.size());
    if (n == 0)
        return;
    command = command < 0 ? 0 : (command >= n ? n - 1 : command);
    mMotorCommand = command;
    mMotorWaiting = wait;
    Vector2 const a = mPath[size_t(command)];
    Vector2 const b = mPath[size_t(command + 1 < n ? command + 1 : 0)];
    size_t const k = size_t(command);
    if (!wait) {
        mMotorFrom = mMotorDirection > 0 ? a : b;
        mMotorTo = mMotorDirection > 0 ? b : a;
        mMotorProgress = 0.0f;
        Vector2 const scale = getLocalScale();
        Vector2 const d = mMotorFrom - mMotorTo;
        // The speed applies to unscaled lengths. A segment of 100 units along x at x scale 2
        // counts as 50, which at speed 25 takes 2 seconds, a rate of 0.5. An axis with zero scale
        // adds nothing.
        float const length = Vector2(scale.x != 0.0f ? d.x / scale.x : 0.0f, scale.y != 0.0f ? d.y / scale.y : 0.0f).length();
        float const speed = mMotorMoveSpeeds[k];
        float const duration = speed != 0.0f ? length / speed : 0.0f;
        // A move that takes no time gets a huge rate, so it completes on the next step instead of
        // dividing by zero.
        mMotorProgressRate = duration > 0.0f ? 1.0f / duration : 1e9f;
        mMotorAngleFrom = getLocalAngle();
        mMotorAngleTo = mMotorAngleFrom + float(mMotorDirection) * mMotorTurnSpeeds[k] * duration;
    } else {
        // Both ends are the same point, so the object stays put while it turns by the whole wait
        // turn over the wait time.
        mMotorFrom = a;
        mMotorTo = a;
        mMotorProgress = 0.0f;
        mMotorAngleFrom = getLocalAngle();
        mMotorAngleTo = mMotorAngleFrom + float(mMotorDirection) * mMotorWaitTurns[k];
        float const time = mMotorWaitTimes[k];
        mMotorProgressRate = time > 0.0f ? 1.0f / time : 1e9f;
    }
}

// Running forward, the end of segment 0 leads to command 1, first as a wait if point 1 has a wait
// time and then as the move. The path must not be empty, as the wait times are read by index.
void InteractiveObject::_goNextMotorCommand()
{
    int k = mMotorCommand;
    bool const wasWaiting = mMotorWaiting;
    if (!wasWaiting && mMotorDirection > 0)
        k += 1;
    else if (wasWaiting && mMotorDirection < 0)
        k -= 1;
    int const n = int(mPath.size());
    int const lastSegment = mPathIsClosed ? n - 1 : n - 2;
    k = k > lastSegment ? lastSegment : k;
    k = k < 0 ? 0 : k;
    bool wait = false;
    // A wait is never followed by another, or the object would stay at the same point for good.
    if (!wasWaiting)
        wait = mMotorWaitTimes[size_t(k)] > 0.0f;
    _applyCommand(k, wait);
}

// Picks the segment nearest to the object and resumes there. Going forward on (0,0), (10,0),
// (10,10), an object at (10,4) gets command 1 with progress 0.4. A path of fewer than two points
// leaves the command as it was.
void InteractiveObject::_inferMotorPosition()
{
    mMotorWaiting = false;
    int const n = int(mPath.size());
    int const segments = mPathIsClosed ? n : n - 1;
    if (n < 2 || segments < 1)
        return;
    Vector2 const position = getWorldPosition();
    float best = 99999.9f;
    int bestSegment = 0;
    float bestT = 0.0f;
    for (int k = 0; k < segments; ++k) {
        float t = 0.0f;
        Vector2 const q = Tavrin::VectorTools::closestPointOnLineSegment(mPath[size_t(k)], mPath[size_t((k + 1) % n)],
                                                                        position, t);
        float const d = dot(q - position, q - position);
        if (d < best) {
            best = d;
            bestSegment = k;
            bestT = t;
        }
    }
    // Only an object standing at the very start begins with the wait there.
    bool const wait = bestSegment == 0 && bestT < 0.0001f && mMotorWaitTimes[0] > 0.0f;
    _applyCommand(bestSegment, wait);
    // This must follow _applyCommand, which resets the progress to zero.
    mMotorProgress = bestT;
}

// Puts the object back on its path or its arc around the pin and strips the velocity of what would
// carry it off.
void InteractiveObject::_applyConstraints()
{
    if (mConstraintMode == CM_PATH && !mPath.empty()) {
        int const n = int(mPath.size());
        int const segments = mPathIsClosed ? n : n - 1;
        Vector2 const position = getWorldPosition();
        Vector2 bestPoint = mPath[0];
        Vector2 direction(0.0f, 0.0f);
        // An open path of one point has no segments, so this stays true and the object is held at
        // that point without velocity.
        bool atEnd = true;
        float best = 1e9f;
        for (int k = 0; k < segments; ++k) {
            Vector2 const a = mPath[size_t(k)];
            Vector2 const b = mPath[size_t((k + 1) % n)];
            float t = 0.0f;
            Vector2 const q = Tavrin::VectorTools::closestPointOnLineSegment(a, b, position, t);
            float const d = dot(q - position, q - position);
            if (d < best) {
                best = d;
                bestPoint = q;
                direction = b - a;
                atEnd = (k == 0 && t <= 0.0f) || (k == segments - 1 && t >= 1.0f);
            }
        }
        direction = unit(direction);
        setLocalPosition(bestPoint);
        if (atEnd)
            mVelocity = Vector2(0.0f, 0.0f);
        else
            mVelocity = direction * dot(mVelocity, direction);
    } else if (mConstraintMode == CM_PIN) {
        Vector2 const u = unit(getWorldPosition() - mPinPoint);
        Vector2 const r = unit(mPinOffset);
        // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN.
        // It also gives no sign, so the cross product below supplies it: from (1, 0) to (0, 1) is
        // plus a quarter turn.
        float angle = std::acos(clampf(dot(r, u), -1.0f, 1.0f));
        if (r.y * u.x - r.x * u.y >= 0.0f)
            angle = -angle;
        if (angle <= mPinMinAngle)
            angle = mPinMinAngle;
        else if (angle >= mPinMaxAngle)
            angle = mPinMaxAngle;
        mPinAngle = angle;
        // Rotating the stored offset, not using the present one, keeps the distance to the pin
        // from drifting.
        Vector2 const offset = rotate(mPinOffset, mPinAngle);
        setLocalPosition(mPinPoint + offset);
        setLocalAngle(mPinBaseAngle + mPinAngle);
        Vector2 const t = unit(offset);
        Vector2 const tangent(-t.y, t.x);
        mVelocity = tangent * dot(tangent, mVelocity);
        // The exact comparison works because the clamp above assigned the limit itself.
        if (mPinAngle == mPinMinAngle || mPinAngle == mPinMaxAngle)
            mVelocity = Vector2(0.0f, 0.0f);
    }
}

} // namespace Varno
