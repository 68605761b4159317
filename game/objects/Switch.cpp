// The switch: its properties, turning on and off with the linked motors, the
// particles that trigger it, the buttons fluid presses and their sliding.
#include "game/objects/Switch.h"

#include "engine/core/Logger.h"
#include "engine/core/MemberCallback.h"
#include "engine/core/PropertyList.h"
#include "engine/core/StringHelper.h"
#include "engine/graphics/AnimationEventType.h"
#include "engine/graphics/Sprite.h"
#include "engine/particles/FluidParticleSet.h"
#include "engine/sound/SoundManager.h"
#include "game/fluids/Fluids.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace Varno {

using Tavrin::Property;
using Tavrin::Vector2;

Switch::Switch(Vector2 const& position, float angle, Vector2 const& scale)
    : InteractiveObject(position, angle, scale, false, false), mMomentaryTimeout(GC::SWITCH_MOMENTARY_DEFAULT_TIMEOUT)
{
    setObjectType(OT_SWITCH);
}

Switch::~Switch() = default;

void Switch::setProperties(Tavrin::PropertyList const& list)
{
    InteractiveObject::setProperties(list);

    // An unknown kind leaves the mode as it was, which is flip by default.
    if (Property const* p = list.getValueForKey("SwitchType")) {
        std::string const kind = Tavrin::StringHelper::toLower(p->asString());
        if (kind == "flip")
            mSwitchMode = SM_FLIP;
        else if (kind == "momentary")
            mSwitchMode = SM_MOMENTARY;
    }
    if (Property const* p = list.getValueForKey("MomentaryTimeout"))
        mMomentaryTimeout = p->asFloat();
    // Only the value 1 means on. Objects linked after this point are caught up by connectObject.
    if (Property const* p = list.getValueForKey("StartOn"))
        _setState(p->asInt() == 1);
    if (list.getValueForKey("Button0") != nullptr) {
        // Numbering must run without gaps: Button0, Button1 and Button3 give two buttons, as the
        // search stops at the missing Button2.
        for (int n = 0;; ++n) {
            Property const* p = list.getValueForKey("Button" + std::to_string(n));
            if (p == nullptr)
                break;
            mButtons.push_back(p->asInt());
        }
    }
    if (Property const* p = list.getValueForKey("ButtonIn"))
        mButtonIn = p->asFloat();
    if (Property const* p = list.getValueForKey("ButtonOut"))
        mButtonOut = p->asFloat();
    if (Property const* p = list.getValueForKey("SpoutCollisionIndex"))
        mTriggerShapeIndex = p->asInt();
    // The flags run parallel to mButtons, indexed by button number and not by sprite index, so
    // they are sized once the list is complete.
    mButtonsPressed.assign(mButtons.size(), false);
}

void Switch::_initFinished()
{
    InteractiveObject::_initFinished();
    // A bad index is only reported, not erased: the list keeps its numbering, and the code that
    // uses a button's sprite tests _validSprite first.
    for (int32_t button : mButtons) {
        if (!_validSprite(button))
            Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_WARNING,
                                   "Switch '%s': button sprite %d is outside its %d sprites; that button is left out",
                                   getName(), int(button), int(getSpriteCount()));
    }
    if (getSpriteCount() == 0)
        return;
    Tavrin::Sprite* first = getSpriteAt(0);
    // Goes straight to the idle animation, replacing the turning one that StartOn may have begun,
    // so the level opens with the switch at rest.
    first->playAnimation(mIsOn ? "IDLE_ON" : "IDLE");
    mAnimationCallback =
        Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::MemberCallback<Switch>(this, &Switch::_animationEvent));
    // Sprite 0 alone reports its events; _animationEvent then moves all the sprites on together.
    first->setAnimationEventCallback(mAnimationCallback);
}

// Turning on only animates and starts the motors; pressing a button is left to _triggerMomentary.
// Turning off also lets go of every pressed button. The animation plays even if the state stays
// the same.
void Switch::_setState(bool on)
{
    bool const changed = on != mIsOn;
    mIsOn = on;
    for (size_t i = 0; i < getSpriteCount(); ++i)
        getSpriteAt(int(i))->playAnimation(on ? "TURN_ON" : "TURN_OFF");
    // Linked motors count their switches: only a real change moves the count.
    if (changed) {
        for (InteractiveObject* object : mConnectedObjects)
            object->setMotorOn(on);
    }
    if (on)
        return;
    // Each pressed button plays its own release sound, but the callback is told once: two buttons
    // down give two sounds and one SS_RELEASED. A switch that turns off with no button down still
    // reports.
    bool released = false;
    for (size_t b = 0; b < mButtonsPressed.size(); ++b) {
        if (!mButtonsPressed[b])
            continue;
        Tavrin::SoundManager::getInstancePtr()->playSoundFromGroup(SOUND_GROUP_RELEASE, 1.0f, 1.0f);
        mButtonsPressed[b] = false;
        released = true;
    }
    // The World holds a pressed switch (and its sound) until it hears this.
    if (changed || released)
        _report(SS_RELEASED);
}

void Switch::_report(SwitchState state)
{
    if (mStateCallback.isNull())
        return;
    // The record lives on the stack, so a receiver must copy what it wants to keep after the call.
    SwitchCallbackParameters record;
    record.switchObject = this;
    record.state = state;
    mStateCallback->invoke(&record);
}

void Switch::particleHasCollided(Fluids* fluids, ParticleDescription const& particle, int shape, bool& remove)
{
    remove = false;
    // If the particle can't be found, the position stays at the origin and is not used for the
    // containment test; only a direct hit on the trigger shape then counts.
    Vector2 position(0.0f, 0.0f);
    bool located = false;
    if (Tavrin::FluidParticleSet* set = fluids != nullptr ? fluids->getParticlesForFluid(particle.fluidType) : nullptr) {
        if (Tavrin::FluidParticle* p = set->getParticle(particle.particleIndex)) {
            position = p->pos;
            located = true;
        }
    }
    // A particle triggers by hitting the trigger shape or by having its position inside it, even
    // if the hit was reported for another shape. The default index of -1 means no particle ever
    // triggers.
    bool const triggers = mTriggerShapeIndex >= 0 &&
                          (shape == mTriggerShapeIndex || (located && shapeContains(position, mTriggerShapeIndex)));
    if (triggers) {
        // Only the particle that turns a flip switch on is swallowed; later ones find it on and
        // merely collide.
        if (!mIsOn) {
            _setState(true);
            if (mSwitchMode == SM_FLIP)
                remove = true;
        }
        // Runs for a switch that is already on too, so continued contact keeps restarting the
        // timeout.
        if (mSwitchMode == SM_MOMENTARY)
            _triggerMomentary(position);
    }
    _handleCollision(fluids, particle, shape);
}

void Switch::_triggerMomentary(Vector2 const& point)
{
    // Finds the nearest button by the world distance to its sprite; on a tie the lower number
    // wins. Without a valid button nothing is pressed and the timer is left alone.
    float best = 99999.9f;
    int found = -1;
    for (size_t b = 0; b < mButtons.size(); ++b) {
        if (!_validSprite(mButtons[b]))
            continue;
        float const d = (getSpriteAt(mButtons[b])->getWorldPosition() - point).length();
        if (d < best) {
            best = d;
            found = int(b);
        }
    }
    if (found < 0)
        return;
    // Sound and report come only when the button goes down, not on each further contact while it
    // is held.
    if (!mButtonsPressed[size_t(found)]) {
        Tavrin::SoundManager::getInstancePtr()->playSoundFromGroup(SOUND_GROUP_PRESS, 1.0f, 1.0f);
        _report(SS_PRESSED);
    }
    mButtonsPressed[size_t(found)] = true;
    // One timer serves all buttons, so pressing a second one also holds the first down, and they
    // are all released together.
    mMomentaryTimer = mMomentaryTimeout;
}

void Switch::update(float dt)
{
    InteractiveObject::update(dt);
    if (mSwitchMode == SM_MOMENTARY && mIsOn) {
        mMomentaryTimer -= dt;
        if (mMomentaryTimer <= 0.0f)
            _setState(false);
    }
    for (size_t b = 0; b < mButtons.size(); ++b) {
        if (!_validSprite(mButtons[b]))
            continue;
        Tavrin::Sprite* button = getSpriteAt(mButtons[b]);
        Vector2 const p = button->getLocalPosition();
        float l = p.length();
        // Buttons slide along the line from the local origin through their present position. One
        // that sits at the origin has no direction, and is left unnormalised to avoid dividing by
        // zero.
        Vector2 const direction = l > 1e-8f ? p * (1.0f / l) : p;
        float const target = mButtonsPressed[b] ? mButtonIn : mButtonOut;
        if (l < target)
            l += BUTTON_SPEED * dt;
        else if (l > target)
            l -= BUTTON_SPEED * dt;
        // Stops a step from overshooting. With the limits 2 and 4 and dt 0.1 a step is 0.4, so a
        // pressed button at 2.3 would reach 1.9 and is held at 2. This expects mButtonIn not to
        // exceed mButtonOut.
        l = std::min(std::max(l, mButtonIn), mButtonOut);
        button->setLocalPosition(direction * l);
    }
}

void Switch::connectObject(InteractiveObject* object)
{
    // The set refuses an object linked twice, which would otherwise be counted twice by its motor.
    if (object == nullptr || !mConnectedObjects.insert(object).second)
        return;
    // A switch already on (StartOn) holds its new object on like the others.
    if (mIsOn)
        object->setMotorOn(true);
}

// Drops the raw pointer, which _setState would otherwise still call after the object is gone.
void Switch::notifyObjectDestroyed(InteractiveObject* object) { mConnectedObjects.erase(object); }

void Switch::_animationEvent(void* record)
{
    auto const* event = static_cast<Tavrin::Sprite::AnimationEventCallbackParameters const*>(record);
    if (event == nullptr || event->event != Tavrin::AET_STOP || event->animation.isNull())
        return;
    // Other animations that stop, the idle ones included, are ignored, so idling does not restart
    // itself.
    std::string const& name = event->animation->getName();
    if (name != "TURN_ON" && name != "TURN_OFF")
        return;
    // The idle animation follows the current state, not the name of the animation that ended.
    for (size_t i = 0; i < getSpriteCount(); ++i)
        getSpriteAt(int(i))->playAnimation(mIsOn ? "IDLE_ON" : "IDLE");
}

} // namespace Varno
