// The level object base: its life cycle, the frame step (gravity, drag,
// timers, motor, vacuum, pumps), touch and dragging, and the neutral answers
// to what only some kinds of object answer.
#include "game/objects/InteractiveObject.h"

#include "engine/core/MemberCallback.h"
#include "engine/graphics/Sprite.h"
#include "engine/sound/SoundEffectInstance.h"
#include "engine/sound/SoundManager.h"
#include "game/objects/InteractiveObjectInternal.h"

#include <cmath>

namespace Varno {

using Tavrin::PropertyList;
using Tavrin::Vector2;
using namespace detail::objects;

// ---------------------------------------------------------------- life

InteractiveObject::InteractiveObject(Vector2 const& position, float angle, Vector2 const& scale, bool active,
                                     bool interactive)
    : mInteractive(interactive), mActive(active), mMaxDragVelocity(GC::INTERACTIVE_OBJECT_MAX_DRAG_VEL),
      mCellSize(scale)
{
    setLocalPosition(position);
    setLocalAngle(angle);
    setLocalScale(scale);
    // Read after the position is set, so the first update does not take the whole way from the
    // origin for movement when it sets the pitch.
    mLastPosition = getWorldPosition();
    mBaseAngle = angle;
    mVacuumIgnoredMaterials.push_back(GC::MATERIAL_ALGAE);
    // The sound is handed over through _gotSE, and mSound may be null until then, so every use of
    // it goes through the check in _soundPlaying.
    Tavrin::SoundManager::getInstancePtr()->newSoundFromGroup(
        SOUND_GROUP_OBJECT,
        Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::MemberCallback<InteractiveObject>(this, &InteractiveObject::_gotSE)),
        PropertyList());
}

// The pivots of both pump lists belong to this object and are freed here, so no one else may
// delete them or keep them beyond its life.
InteractiveObject::~InteractiveObject()
{
    removeAllSprites();
    for (PumpInfo& pump : mPumps)
        delete pump.pivot;
    for (PumpInfo& pump : mBackgroundPumps)
        delete pump.pivot;
    mPumps.clear();
    mBackgroundPumps.clear();
}

void InteractiveObject::_gotSE(void* parameters)
{
    // Only a record of this object's own sound group is accepted; anything else leaves mSound as
    // it was.
    auto* record = static_cast<Tavrin::SoundManager::SoundEffectInstanceLoadedParameters*>(parameters);
    if (record == nullptr || record->group != SOUND_GROUP_OBJECT)
        return;
    mSound = record->instance;
}

bool InteractiveObject::_soundPlaying() const
{
    // A muted object counts as silent even if its instance is running, so neither stopSounds nor
    // the pitch change in update touches it.
    return !mSound.isNull() && !mMute && mSound->getState() == Tavrin::SoundEffectInstance::STATE_PLAYING;
}

void InteractiveObject::stopSounds()
{
    if (_soundPlaying())
        mSound->pause();
}

// ---------------------------------------------------------------- update

void InteractiveObject::update(float dt)
{
    mVacuumSwitchTime += dt;
    mWindScrollTime += dt;

    // A running motor clears the velocity every step, so gravity cannot build up behind it and be
    // let loose when the motor stops.
    if (mMotorRunning)
        mVelocity = Vector2(0.0f, 0.0f);
    else
        mVelocity = mVelocity + mGravityDirection * (mGravityScale * GC::GRAVITY_MAG * dt);

    // The timers follow one another in a ring, by at most one place a step. The excess carries
    // over: at a duration of 2, an elapsed 2.05 starts the next timer at 0.05. A duration of zero
    // or less passes on at the next step.
    if (!mTimers.empty()) {
        mTimerElapsed += dt;
        float const duration = mTimers[size_t(mTimerIndex)].duration;
        if (mTimerElapsed > duration || duration <= 0.0f) {
            mTimerIndex = (mTimerIndex + 1) % int32_t(mTimers.size());
            mTimerElapsed -= duration;
        }
    }

    Vector2 const position = getWorldPosition();
    // The speed that would reach the target in one step, capped, then cut to nine tenths. With a
    // step of 0.02 and a gap of 1 that is 50, then 45, so the object closes 0.9 of the gap and
    // eases in. It replaces what gravity added above, and the test of dt keeps the division from a
    // zero step.
    if (mDraggable && mDragging && dt > 0.0f) {
        Vector2 v = (mDragTarget - position) * (1.0f / dt);
        float const speed = v.length();
        if (speed > mMaxDragVelocity)
            v = v * (mMaxDragVelocity / speed);
        mVelocity = v * 0.9f;
    }
    if (mVelocity.x != 0.0f || mVelocity.y != 0.0f)
        setLocalPosition(getLocalPosition() + mVelocity * dt);
    if (mAngularVelocity != 0.0f)
        setLocalAngle(getLocalAngle() + dt * mAngularVelocity);

    // These steps come after the move above, so they work from this step's position and angle, not
    // the last one's.
    _updateMotor(dt);
    _applyConstraints();
    _updateGlobalShape(false);
    _updateVacuum();

    // The damping is a factor per call, not per second, so more and shorter steps slow an object
    // more over the same time. It comes after the move, so it first shows in the next step.
    mVelocity = mVelocity * mVelDamping;
    mAngularVelocity *= mOmegaDamping;

    for (SpriteInfo& info : mSprites)
        info.sprite->update(dt);
    for (SpriteInfo& info : mBackgroundSprites)
        info.sprite->update(dt);

    // The pitch rises with the distance covered in this step: 1 at rest, 1.2 for a move of 0.2,
    // and 1.5 from 0.5 upwards. It needs mLastPosition to hold the previous step's place, which is
    // why that is renewed only at the end.
    Vector2 const now = getWorldPosition();
    if (_soundPlaying())
        mSound->setPitch(1.0f + clampf((now - mLastPosition).length(), 0.0f, 0.5f));

    if (mActive) {
        // The pumps squash and stretch, wide while low: at s = 1 a pivot is 1.2 by 0.8, at s = -1
        // it is 0.8 by 1.2. Each pump runs a quarter turn ahead of the one before it in its list,
        // so every fifth moves alike.
        for (std::vector<PumpInfo>* pumps : {&mPumps, &mBackgroundPumps}) {
            for (size_t i = 0; i < pumps->size(); ++i) {
                double const s = std::sin(double(i) * 3.14159265358979323846 / 2.0 + 10.0 * double(mVacuumSwitchTime));
                (*pumps)[i].pivot->setLocalScale(Vector2(float(1.0 + 0.2 * s), float(1.0 - 0.2 * s)));
            }
        }
    }

    // Called once a step for as long as the vacuum is on. The record lives on the stack, so a
    // listener must not keep its address.
    if (mVacuumOn && !mVacuumParticleCallback.isNull()) {
        VacuumParticleCallbackParameters record;
        record.object = this;
        mVacuumParticleCallback->invoke(&record);
    }
    mLastPosition = now;
}

// ---------------------------------------------------------------- touch

void InteractiveObject::handleTouchDown(Vector2 const& pos)
{
    if (!mDraggable)
        return;
    Vector2 const position = getWorldPosition();
    mDragging = true;
    mDragMoved = false;
    // The offset between finger and object is kept, so grabbing it off centre does not make it
    // jump. The target is its own position, so a touch without movement leaves it in place.
    mGrabOffset = pos - position;
    mDragTarget = position;
    mVelocity = Vector2(0.0f, 0.0f);
    _playTouchSprites("TOUCHED");
}

void InteractiveObject::handleTouchMoved(Vector2 const& pos, Vector2 const&)
{
    if (!mDraggable || !mDragging)
        return;
    // The first move only anchors the grab anew, so the way the finger went before it is dropped.
    // With the object at 8 and a first move to 13 the offset becomes 5; a second move to 14 then
    // sets the target to 9.
    if (!mDragMoved) {
        Vector2 const position = getWorldPosition();
        mDragMoved = true;
        mGrabOffset = pos - position;
        mDragTarget = position;
        mVelocity = Vector2(0.0f, 0.0f);
        return;
    }
    mDragTarget = pos - mGrabOffset;
}

void InteractiveObject::handleTouchUp(Vector2 const&)
{
    if (!mDraggable)
        return;
    mDragging = false;
    // The drag speed is cleared, so a released object is not thrown but starts again from rest.
    mVelocity = Vector2(0.0f, 0.0f);
    _playTouchSprites("IDLE");
}

bool InteractiveObject::handleLostTouch() { return true; }
float InteractiveObject::getTouchRadiusSlop() { return GC::INTERACTIVE_OBJECT_TOUCH_SLOP_RADIUS; }
// A plain object blocks a vacuum's pull; a grate overrides this to block only while enough fluid
// presses on it.
bool InteractiveObject::shouldOccludeVacuums() { return true; }
void InteractiveObject::notifyObjectDestroyed(InteractiveObject*) {}
void InteractiveObject::objectHasCollided(int, InteractiveObject*) {}

void InteractiveObject::setFanCallbacks(Tavrin::SharedPtr<Tavrin::Callback> const& state,
                                        Tavrin::SharedPtr<Tavrin::Callback> const& particle)
{
    // Either callback may be null; update checks the particle callback before each call.
    mVacuumStateCallback = state;
    mVacuumParticleCallback = particle;
}

// ---------------------------------------------------------------- answers of other kinds

void InteractiveObject::doPop(int) {}

void InteractiveObject::goScaleDown(float, float) {}

Tavrin::Vector2 InteractiveObject::_interpPosition(float) { return Tavrin::Vector2(0.0f, 0.0f); }

void InteractiveObject::explode(Tavrin::Vector2 const&) {}

// An empty list is the answer of an object that takes no fluid; a generator returns its allowed
// ones.
std::vector<int> InteractiveObject::getAcceptableFluids() { return std::vector<int>(); }

int InteractiveObject::getOverflow() { return 0; }
int InteractiveObject::getParticlesNeeded() { return 0; }
bool InteractiveObject::passesParticlesOn() { return false; }

// Fluid types are used as indexes into GC::FluidDescriptions, so -1 cannot be mistaken for a real
// one.
int InteractiveObject::getFirstQueuedFluid() { return -1; }

bool InteractiveObject::isMouthBlocked() { return false; }

int InteractiveObject::nextFluidInQueue() { return -1; }

bool InteractiveObject::isBroken() { return false; }

// Zero matches KH_NEUTRAL of the generator, neither cold nor hot.
int InteractiveObject::getKillHeat() { return 0; }

bool InteractiveObject::containsFluidType(int) { return false; }





} // namespace Varno
