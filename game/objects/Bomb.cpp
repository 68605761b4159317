// The bomb: its blast properties, the particle that lights it, the flash and
// explode animations with their sounds, and its reports to the World.
#include "game/objects/Bomb.h"

#include "engine/core/Logger.h"
#include "engine/core/MemberCallback.h"
#include "engine/core/PropertyList.h"
#include "engine/graphics/AnimationEventType.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpriteAnimation.h"
#include "engine/sound/SoundManager.h"

namespace Varno {

using Tavrin::Property;
using Tavrin::Vector2;

// Carries a bomb from idle through lit and exploding to done, in mBombState, and reports each step
// after idle through one callback. Swallowed particles or a direct call to setToExplode light it;
// the stop event of the flash animation then starts the explode animation, and the stop event of
// that one sets it off. update finishes the sequence, asks for removal, and also stands in for the
// animations when one cannot be played. Sprites must be attached before _initFinished, which hooks
// up the stop events.
Bomb::Bomb(Vector2 const& position, float angle, Vector2 const& scale)
    : InteractiveObject(position, angle, scale, true, false), mHatchCapacity(GC::NUMBER_WATER_PARTICLES_FOR_BOMB_HATCH)
{
    setObjectType(OT_BOMB);
}

Bomb::~Bomb() { mStateChangeCallback = Tavrin::SharedPtr<Tavrin::Callback>(); }

void Bomb::setProperties(Tavrin::PropertyList const& list)
{
    InteractiveObject::setProperties(list);
    if (Property const* p = list.getValueForKey("BlastRadius"))
        mBlastRadius = p->asFloat();
    if (Property const* p = list.getValueForKey("BlastPower"))
        mBlastPower = p->asFloat();
}

void Bomb::_initFinished()
{
    InteractiveObject::_initFinished();
    if (getSpriteCount() == 0) {
        Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_WARNING,
                               "Bomb '%s': no sprite to flash and explode with; it goes off as soon as it is lit",
                               getName());
        return;
    }
    _play("BOMB_IDLE");
    mAnimationCallback =
        Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::MemberCallback<Bomb>(this, &Bomb::_explosionAnimationFinished));
    getSpriteAt(0)->setAnimationEventCallback(mAnimationCallback);
}

bool Bomb::_play(char const* animation)
{
    if (getSpriteCount() == 0)
        return false;
    Tavrin::Sprite* sprite = getSpriteAt(0);
    if (!sprite->getCurrentAnimation().isNull())
        sprite->getCurrentAnimation()->stop();
    return !sprite->playAnimation(animation).isNull();
}

void Bomb::particleHasCollided(Fluids* fluids, ParticleDescription const& particle, int shape, bool& remove)
{
    // At most one particle is swallowed per BOMB_ABSORB_PERIOD, since each one sets the timer back
    // to zero. Until the period has passed, remove keeps the value the caller gave it.
    if (mAbsorbTimer >= GC::BOMB_ABSORB_PERIOD) {
        remove = false;
        if (mBombState == BS_IDLE) {
            ++mAbsorbed;
            mAbsorbTimer = 0.0f;
            remove = true;
            // Strictly more than the capacity: at a capacity of 2 the third swallowed particle
            // lights the bomb, at 0 the first.
            if (mAbsorbed > mHatchCapacity)
                setToExplode(false);
        }
    }
    _handleCollision(fluids, particle, shape);
}

void Bomb::setToExplode(bool immediate)
{
    if (mBombState != BS_IDLE)
        return;
    mAbsorbed = 0;
    // Set before _play, because the stop events that follow are ignored unless the bomb is lit.
    mBombState = BS_LIT;
    mAbsorbTimer = 0.0f;
    bool const played = _play(immediate ? "BOMB_EXPLODE" : "BOMB_FLASH");
    Tavrin::SoundManager::getInstancePtr()->playSoundFromGroup(immediate ? SOUND_GROUP_EXPLODE : SOUND_GROUP_FLASH,
                                                               1.0f, 1.0f);
    // Not here: the World may be walking its objects for another blast.
    mExplodeWithoutAnimation = !played;
    _report(BS_LIT);
}

void Bomb::_explosionAnimationFinished(void* record)
{
    auto const* event = static_cast<Tavrin::Sprite::AnimationEventCallbackParameters const*>(record);
    if (event == nullptr || event->event != Tavrin::AET_STOP || event->animation.isNull() || mBombState != BS_LIT)
        return;
    // The stop of another animation, such as BOMB_IDLE when the flash replaces it, matches neither
    // name and changes nothing.
    std::string const& name = event->animation->getName();
    if (name == "BOMB_FLASH") {
        if (!_play("BOMB_EXPLODE"))
            mExplodeWithoutAnimation = true;
        Tavrin::SoundManager::getInstancePtr()->playSoundFromGroup(SOUND_GROUP_EXPLODE, 1.0f, 1.0f);
    } else if (name == "BOMB_EXPLODE") {
        _explodeNow();
    }
}

void Bomb::_explodeNow()
{
    // Both callers check for BS_LIT first, and leaving that state here keeps the blast from being
    // reported twice.
    mExplodeWithoutAnimation = false;
    mBombState = BS_EXPLODING;
    _report(BS_EXPLODING);
}

void Bomb::update(float dt)
{
    InteractiveObject::update(dt);
    mAbsorbTimer += dt;
    // A bomb lit without a playable animation passes through both blocks in this one update, so
    // BS_EXPLODING and BS_DONE are reported back to back.
    if (mBombState == BS_LIT && mExplodeWithoutAnimation)
        _explodeNow();
    if (mBombState == BS_EXPLODING) {
        mBombState = BS_DONE;
        _report(BS_DONE);
        setRemove(true);
    }
}

void Bomb::_report(BombState state)
{
    if (mStateChangeCallback.isNull())
        return;
    BombStateCallbackParameters record;
    record.bomb = this;
    record.state = state;
    record.position = getWorldPosition();
    record.radius = mBlastRadius;
    record.power = mBlastPower;
    // Held for the call, as the receiver may drop it.
    Tavrin::SharedPtr<Tavrin::Callback> callback = mStateChangeCallback;
    callback->invoke(&record);
}

} // namespace Varno
