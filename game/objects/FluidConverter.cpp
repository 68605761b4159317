// The fluid converter: its cycle read from properties, the handle's swing and
// the sprites that show the leaving and the arriving fluid.
#include "game/objects/FluidConverter.h"

#include "engine/core/MemberCallback.h"
#include "engine/core/PropertyList.h"
#include "engine/core/StringHelper.h"
#include "engine/graphics/AnimationEventType.h"
#include "engine/graphics/Sprite.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Varno {

using Tavrin::Property;
using Tavrin::Vector2;

namespace {

// Steps a converter through its list of fluids with four states driven by touch, time and
// animation events. A touch on an idle dynamic converter starts the handle down; update swings it
// and, at the release angle, plays OUT on the current fluid's sprite. The end of OUT makes
// _animationEvent step the cycle and play IN, and the end of IN returns the state to idle.
// _initFinished hooks up those events, so setProperties must have read the sprite indices by then.
float const DEG_TO_RAD = 0.017453292f;

std::string numberedFluidKey(int n)
{
    char key[32];
    std::snprintf(key, sizeof key, "FluidType%i", n);
    return key;
}

void readIndex(Tavrin::PropertyList const& list, char const* key, int32_t& out)
{
    if (Property const* p = list.getValueForKey(key))
        out = p->asInt();
}

} // namespace

FluidConverter::FluidConverter(Vector2 const& position, float angle, Vector2 const& scale)
    : InteractiveObject(position, angle, scale, false, false)
{
    setObjectType(OT_FLUID_CONVERTER);
}

FluidConverter::~FluidConverter() = default;

void FluidConverter::setProperties(Tavrin::PropertyList const& list)
{
    InteractiveObject::setProperties(list);

    if (Property const* p = list.getValueForKey("ConverterType")) {
        std::string const kind = Tavrin::StringHelper::toLower(p->asString());
        if (kind == "static") {
            mConverterType = CT_STATIC;
        } else if (kind == "dynamic") {
            mConverterType = CT_DYNAMIC;
            setInteractive(true);
        }
    }
    if (Property const* p = list.getValueForKey("FluidType"))
        mFluidCycle.assign(1, GC::stringToFluidType(p->asString()));
    // Numbered keys replace a cycle set by the single FluidType key; without FluidType0 the cycle
    // is left alone.
    if (list.getValueForKey(numberedFluidKey(0)) != nullptr) {
        mFluidCycle.clear();
        // A longer cycle kept from the definition file must not outlive the new one.
        for (int n = 0; getProperties().getValueForKey(numberedFluidKey(n)) != nullptr; ++n)
            removeStoredProperty(numberedFluidKey(n));
        for (int n = 0;; ++n) {
            std::string const key = numberedFluidKey(n);
            Property const* p = list.getValueForKey(key);
            // The first missing number ends the cycle: FluidType0 and FluidType2 alone give one
            // entry.
            if (p == nullptr)
                break;
            mFluidCycle.push_back(GC::stringToFluidType(p->asString()));
            setStoredProperty(key, *p);
        }
    }
    readIndex(list, "SpriteIndexWater", mFluidSpriteIndices[GC::FLUID_TYPE_WATER]);
    readIndex(list, "SpriteIndexSteam", mFluidSpriteIndices[GC::FLUID_TYPE_STEAM]);
    readIndex(list, "SpriteIndexBlackOoze", mFluidSpriteIndices[GC::FLUID_TYPE_BLACK_OOZE]);
    readIndex(list, "HandleSpriteIndex", mHandleSpriteIndex);

    if (mFluidCycle.empty())
        mFluidCycle.push_back(GC::FLUID_TYPE_WATER);
    mCurrentFluidIndex = 0;
    if (Property const* p = list.getValueForKey("StartingFluidType")) {
        GC::FluidType const start = GC::stringToFluidType(p->asString());
        // A starting fluid outside the cycle leaves entry 0 current; one listed twice is taken at
        // its first place.
        auto const found = std::find(mFluidCycle.begin(), mFluidCycle.end(), start);
        if (found != mFluidCycle.end())
            mCurrentFluidIndex = int32_t(found - mFluidCycle.begin());
    }
}

GC::FluidType FluidConverter::getCurrentFluid() const
{
    if (mCurrentFluidIndex < 0 || size_t(mCurrentFluidIndex) >= mFluidCycle.size())
        return GC::FLUID_TYPE_WATER;
    return mFluidCycle[size_t(mCurrentFluidIndex)];
}

int32_t FluidConverter::getFluidSpriteIndex(int fluidType) const
{
    // The -1 is refused by _validSprite, so callers need no range check of their own.
    return fluidType >= 0 && fluidType < 3 ? mFluidSpriteIndices[fluidType] : -1;
}

void FluidConverter::_initFinished()
{
    InteractiveObject::_initFinished();
    // Set on the sprites before _updateFluidSprite plays the first IN, because the end of that
    // animation is what makes the converter idle.
    mAnimationCallback = Tavrin::SharedPtr<Tavrin::Callback>(
        new Tavrin::MemberCallback<FluidConverter>(this, &FluidConverter::_animationEvent));
    for (int32_t index : mFluidSpriteIndices) {
        if (_validSprite(index))
            getSpriteAt(index)->setAnimationEventCallback(mAnimationCallback);
    }
    _updateFluidSprite(0);
    // Read before the handle first turns: _updateHandleSprite overwrites the sprite's position,
    // and a later read could take a swung one as rest.
    if (_validSprite(mHandleSpriteIndex))
        mHandleRestPosition = getSpriteAt(mHandleSpriteIndex)->getLocalPosition();
    mHandleAngle = 0.0f;
}

void FluidConverter::_updateFluidSprite(int step)
{
    // Step 0 shows the current fluid without moving on. With three entries, 2 + 1 goes to 0.
    if (step != 0) {
        mCurrentFluidIndex += step;
        // Compared as unsigned, so an index below 0 wraps as well; an empty cycle stays at 0.
        if (size_t(uint32_t(mCurrentFluidIndex)) >= mFluidCycle.size())
            mCurrentFluidIndex = 0;
    }
    GC::FluidType const current = getCurrentFluid();
    for (int f = 0; f < 3; ++f) {
        int32_t const index = mFluidSpriteIndices[f];
        if (!_validSprite(index))
            continue;
        Tavrin::Sprite* sprite = getSpriteAt(index);
        if (f == current) {
            sprite->setVisible(true);
            sprite->playAnimation("IN");
        } else {
            sprite->setVisible(false);
        }
        mConverterState = CS_FLUID_ARRIVING;
    }
}

void FluidConverter::_updateHandleSprite()
{
    if (!_validSprite(mHandleSpriteIndex))
        return;
    Tavrin::Sprite* handle = getSpriteAt(mHandleSpriteIndex);
    float const c = std::cos(mHandleAngle);
    float const s = std::sin(mHandleAngle);
    Vector2 const& rest = mHandleRestPosition;
    // Turns the rest position about the object's origin, which acts as the pivot: (0, 10) at -90
    // degrees goes to (10, 0). Starting from rest each time keeps rounding errors from adding up.
    handle->setLocalPosition(Vector2(rest.x * c - rest.y * s, rest.x * s + rest.y * c));
    handle->setLocalAngle(mHandleAngle);
}

void FluidConverter::update(float dt)
{
    InteractiveObject::update(dt);
    if (mConverterState == CS_HANDLE_PULLED || mConverterState == CS_FLUID_LEAVING) {
        // The handle needs 0.5 s down to the release angle. With an even dt the first step back is
        // twice the last step down, so it clears the release angle and OUT is not started again.
        float const sense = mConverterState == CS_HANDLE_PULLED ? -1.0f : 2.0f;
        mHandleAngle += dt * HANDLE_SWING_SPEED * sense * DEG_TO_RAD;
        // Still the old fluid, since the index moves on only when OUT has ended.
        int32_t const leaving = getFluidSpriteIndex(getCurrentFluid());
        if (mHandleAngle <= HANDLE_RELEASE_ANGLE && _validSprite(leaving)) {
            getSpriteAt(leaving)->playAnimation("OUT");
            mConverterState = CS_FLUID_LEAVING;
        }
        mHandleAngle = std::min(std::max(mHandleAngle, HANDLE_DOWN_ANGLE), 0.0f);
    } else {
        // If OUT ends before the handle is back, the handle jumps to rest here.
        mHandleAngle = 0.0f;
    }
    _updateHandleSprite();
}

void FluidConverter::handleTouchDown(Vector2 const&)
{
    // A touch during a change is dropped, so a pull cannot skip a fluid.
    if (mConverterType == CT_DYNAMIC && mConverterState == CS_IDLE)
        mConverterState = CS_HANDLE_PULLED;
}

void FluidConverter::_animationEvent(void* record)
{
    auto const* event = static_cast<Tavrin::Sprite::AnimationEventCallbackParameters const*>(record);
    if (event == nullptr || event->event != Tavrin::AET_STOP || event->animation.isNull())
        return;
    std::string const& name = event->animation->getName();
    if (name == "OUT")
        _updateFluidSprite(1);
    else if (name == "IN")
        mConverterState = CS_IDLE;
}

} // namespace Varno
