// The temperature ray: its keys, the firing cycle (switching on, firing off
// after an effect, the flash), touch handling, its reports to the World and
// the impact sprites.
#include "game/objects/TemperatureRay.h"

#include "engine/core/Logger.h"
#include "engine/core/MemberCallback.h"
#include "engine/core/PropertyList.h"
#include "engine/core/StringHelper.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpriteAnimation.h"
#include "engine/graphics/TextureManager.h"
#include "engine/sound/SoundManager.h"

#include <cmath>
#include <string>

namespace Varno {

using Tavrin::Property;
using Tavrin::Vector2;

char const* const TemperatureRay::HEAT_TEXTURE = "/Varno/Textures/part_heat_texture.png";
char const* const TemperatureRay::FREEZE_TEXTURE = "/Varno/Textures/part_freeze_texture.png";

namespace {

constexpr float DEGREES_TO_RADIANS = 0.017453292f;
constexpr float TWO_PI = 6.2831855f;
// The impact sprites' size against the beam's half width.
constexpr float IMPACT_SCALE = 3.5f;
// The beam's tint: white taken 15 % toward black.
constexpr float BEAM_DARKENING = 0.15f;

} // namespace

// The default angle of half pi aims the beam along the object's local +y axis, since _muzzle
// builds the direction from its cosine and sine.
TemperatureRay::TemperatureRay(Vector2 const& position, float angle, Vector2 const& scale, Fluids* fluids)
    : InteractiveObject(position, angle, scale, true, false), mFluids(fluids), mRayAngle(float(M_PI) / 2.0f)
{
    setObjectType(OT_TEMPERATURE_RAY);
    // Handed to each raycast of the two traces, so that the beam does not stop on the ray's own
    // body at the muzzle.
    mRaycastFilterCallback = Tavrin::SharedPtr<Tavrin::Callback>(
        new Tavrin::MemberCallback<TemperatureRay>(this, &TemperatureRay::_raycastFilter));
    mTransparentMaterials.push_back(GC::MATERIAL_ALGAE);
    // The muzzle and a point per cast at most: no growth while tracing.
    mRayPoints.reserve(size_t(MAX_CASTS + 1));
    mSegments.reserve(size_t(MAX_CASTS));
    for (Tavrin::Color& colour : mBeamColors)
        colour = Tavrin::Color(0, 0, 0, 255);
}

TemperatureRay::~TemperatureRay() = default;

// A missing key leaves its setting as it was. The order of the reads matters: the temperature type
// picks the sound that StartActive may play, a touch ray is switched off before StartActive can
// switch it on, and the glow's position falls back to the start offset read before it.
void TemperatureRay::setProperties(Tavrin::PropertyList const& list)
{
    InteractiveObject::setProperties(list);

    // A word other than these two leaves both the type and the texture unchanged.
    if (Property const* p = list.getValueForKey("TemperatureType")) {
        std::string const kind = Tavrin::StringHelper::toLower(p->asString());
        if (kind == "hot") {
            mTemperatureType = TT_HOT;
            mBeamTexture = Tavrin::TextureManager::getInstancePtr()->getTexture(HEAT_TEXTURE);
        } else if (kind == "cold") {
            mTemperatureType = TT_COLD;
            mBeamTexture = Tavrin::TextureManager::getInstancePtr()->getTexture(FREEZE_TEXTURE);
        }
    }
    if (Property const* p = list.getValueForKey("RayBeamType")) {
        std::string const kind = Tavrin::StringHelper::toLower(p->asString());
        if (kind == "oneshot") {
            mBeamType = BT_ONE_SHOT;
        } else if (kind == "touch") {
            mBeamType = BT_TOUCH;
            setOn(false);
            setInteractive(true);
        }
    }
    if (Property const* p = list.getValueForKey("RayStartOffset"))
        mRayStartOffset = p->asVector2();
    if (Property const* p = list.getValueForKey("RayAngle"))
        mRayAngle = p->asFloat() * DEGREES_TO_RADIANS;
    // If no state callback is set yet, _tellState returns without marking the state as reported,
    // and _initFinished tells it later.
    if (Property const* p = list.getValueForKey("StartActive"))
        _setActive(p->asInt() == 1);
    if (Property const* p = list.getValueForKey("ButtonIndex"))
        mButtonIndex = p->asInt();
    if (Property const* p = list.getValueForKey("RayIndex"))
        mRayIndex = p->asInt();
    if (Property const* p = list.getValueForKey("ImpactSprite")) {
        // This is the wanted size, not yet a sprite scale: with the half width of 0.8 it is the
        // world scale times 2.8. _gotImpactSprite divides it by the frame size once the sprite has
        // loaded.
        Vector2 const scale = getWorldScale() * (mRayHalfWidth * IMPACT_SCALE);
        for (std::unique_ptr<Tavrin::Sprite>& sprite : mImpactSprites) {
            // The member must own the sprite before loading starts, because the callback
            // recognises each sprite by comparing its pointer with these two.
            sprite.reset(new Tavrin::Sprite("IMPACT", getWorldPosition(), 0.0f, scale, 0));
            sprite->loadFromXML(p->asString(), Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::MemberCallback<TemperatureRay>(
                                                   this, &TemperatureRay::_gotImpactSprite)));
        }
    }
    if (Property const* p = list.getValueForKey("BeamTextureSpeed"))
        mBeamTextureSpeed = p->asFloat();
    if (Property const* p = list.getValueForKey("BeamTextureFlips")) {
        mBeamTextureFlips = p->asInt() == 1;
        if (mBeamTextureFlips) {
            if (Property const* duration = list.getValueForKey("BeamTextureFlipDuration"))
                mBeamTextureFlipDuration = duration->asFloat();
            mBeamTextureFlipTimer = mBeamTextureFlipDuration;
        }
    }
    if (Property const* p = list.getValueForKey("HeatGlowTexture")) {
        mHeatGlowTexture = Tavrin::TextureManager::getInstancePtr()->getTexture(p->asString());
        Property const* size = list.getValueForKey("HeatGlowTextureSize");
        // Without a size the glow is a quad of zero size; without a position it sits at the beam's
        // start.
        mHeatGlowSize = size != nullptr ? size->asVector2() : Vector2(0.0f, 0.0f);
        Property const* position = list.getValueForKey("HeatGlowTexturePosition");
        mHeatGlowPosition = position != nullptr ? position->asVector2() : mRayStartOffset;
        mHeatGlowPhase = 0.0f;
    }
}

// The value -1 means no sprite and passes without a warning. Any other index outside the list,
// such as 3 with three sprites, is logged and becomes -1, so the rest of the class need only test
// for index >= 0.
void TemperatureRay::_checkSpriteIndex(int32_t& index, char const* key)
{
    if (index == -1 || (index >= 0 && size_t(index) < getSpriteCount()))
        return;
    Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_WARNING,
                           "TemperatureRay '%s': %s %d is outside its %d sprites; no sprite taken", getName(), key,
                           int(index), int(getSpriteCount()));
    index = -1;
}

void TemperatureRay::_initFinished()
{
    InteractiveObject::_initFinished();
    if (getWorld() != nullptr) {
        float const cell = std::fabs(getWorld()->getCellSize());
        mGridCellSize = Vector2(cell, cell);
    }
    // Six cross-sections of the strip, each a pair of offset along the beam and half height across
    // it, in half widths. The first three round off the start and the last three the end;
    // buildBeamStrip relies on this split at index 3.
    mBeamShape = {{-1.0f, 0.1f}, {-0.707f, 0.707f}, {0.0f, 1.0f}, {0.0f, 1.0f}, {0.707f, 0.707f}, {1.0f, 0.1f}};
    // 255 * 0.15 is 38.25, cut to 38, which gives a shade of 217.
    int const shade = 255 + int((0.0f - 255.0f) * BEAM_DARKENING);
    for (Tavrin::Color& colour : mBeamColors)
        colour = Tavrin::Color(uint8_t(shade), uint8_t(shade), uint8_t(shade), 255);
    // Both indices are checked before their first use as sprite indices below and in update.
    _checkSpriteIndex(mButtonIndex, "ButtonIndex");
    _checkSpriteIndex(mRayIndex, "RayIndex");
    if (mRayIndex >= 0)
        getSpriteAt(mRayIndex)->playAnimation("IDLE");
    _playOnSprites(isOn() ? "SHOOT" : "IDLE");
    _tellState();
}

// Asks for the animation only on sprites that are not showing it yet, because update calls this on
// every step.
void TemperatureRay::_playOnSprites(char const* name)
{
    for (size_t i = 0; i < getSpriteCount(); ++i) {
        Tavrin::Sprite* sprite = getSpriteAt(int(i));
        Tavrin::SharedPtr<Tavrin::SpriteAnimation> const& current = sprite->getCurrentAnimation();
        if (current.isNull() || current->getName() != name)
            sprite->playAnimation(name);
    }
}

void TemperatureRay::_tellState()
{
    // The World counts active rays by type: it hears each change once, and an
    // idle ray that never was on tells it nothing that would lower another's count.
    if (mStateChangeCallback.isNull() || mReportedActive == isOn())
        return;
    // Stored before the call, so that a callback which leads back here finds nothing new to tell.
    // The record lives on the stack and is valid only during the call.
    mReportedActive = isOn();
    StateChangeCallbackParameters record;
    record.rayType = mTemperatureType;
    record.on = mReportedActive;
    mStateChangeCallback->invoke(&record);
}

// The sound plays only on a change from off to on: group 300 for a cold ray, 301 for a hot one.
// Switching off is silent here; _fired adds its own sound.
void TemperatureRay::_setActive(bool active)
{
    if (!isOn() && active)
        Tavrin::SoundManager::getInstancePtr()->playSoundFromGroup(SOUND_GROUP_ACTIVATE + mTemperatureType, 1.0f, 1.0f);
    setOn(active);
    _tellState();
}

// Ends a shot after an effect. Does nothing if the ray has been switched off since the hit, so
// there is then neither a flash nor a sound.
void TemperatureRay::_fired()
{
    if (!isOn())
        return;
    _setActive(false);
    // Starts the flash: while this is above zero, draw keeps showing the beam although the ray is
    // off.
    mFireCooldown = mFireCooldownDuration;
    Tavrin::SoundManager::getInstancePtr()->playSoundFromGroup(SOUND_GROUP_FIRED + mTemperatureType, 1.0f, 1.0f);
    if (mBeamType == BT_TOUCH && mButtonIndex >= 0)
        getSpriteAt(mButtonIndex)->playAnimation("IDLE");
}

void TemperatureRay::handleTouchDown(Vector2 const&)
{
    if (mBeamType != BT_TOUCH)
        return;
    // A press toggles the ray, so pressing the button of an active one switches it off. Holding
    // only changes the animations chosen in update.
    _setActive(!isOn());
    mTouchHeld = true;
}

void TemperatureRay::handleTouchUp(Vector2 const&)
{
    if (mBeamType == BT_TOUCH)
        mTouchHeld = false;
}

// Runs in a fixed order: finish the last hit, move, apply the timer, trace, then affect what was
// traced. The animations are chosen last, from the resulting state.
void TemperatureRay::update(float dt)
{
    Vector2 const before = getWorldPosition();
    // The hit was set by the previous step's targeting or by rayIntersectCheck. Acting on it only
    // now leaves the beam on for the drawing in between.
    if (mHasHit) {
        mHasHit = false;
        _fired();
    }
    InteractiveObject::update(dt);
    if (mImpactSprites[0]) {
        mImpactSprites[0]->update(dt);
        mImpactSprites[1]->update(dt);
    }
    if (!getTimers().empty() && mBeamType != BT_TOUCH) {
        // The steps switch the ray without a sound; the World still hears of it.
        setOn(isTimerOn());
        _tellState();
    }
    if (mFireCooldown > 0.0f)
        mFireCooldown -= dt;
    if (isOn()) {
        // Targeting works on the points and the end record of this very trace, so the two calls
        // belong together.
        TraceEnd end;
        _traceActive(end);
        _targetAndAffect(end);
    } else if (getWorldPosition() != before) {
        // An idle ray that has not moved keeps the points of its last trace, and these are what
        // the flash draws after firing.
        _traceIdle();
    }
    bool const pressed = mBeamType == BT_TOUCH && mTouchHeld;
    _playOnSprites(isOn() ? (pressed ? "SHOOT_PRESSED" : "SHOOT") : (pressed ? "IDLE_PRESSED" : "IDLE"));
    mBeamTextureOffset.x += mBeamTextureSpeed * dt;
    if (mBeamTextureFlips) {
        mBeamTextureFlipTimer -= dt;
        if (mBeamTextureFlipTimer <= 0.0f) {
            mBeamTextureFlipped = !mBeamTextureFlipped;
            // The timer restarts from the full duration, so one update flips the texture once at
            // most, however long dt is.
            mBeamTextureFlipTimer = mBeamTextureFlipDuration;
        }
    }
    // The button stays upright while the ray turns.
    if (mButtonIndex >= 0)
        getSpriteAt(mButtonIndex)->setLocalAngle(-getWorldAngle());
    if (!mHeatGlowTexture.isNull()) {
        mHeatGlowPhase += dt;
        // The glow uses the sine of four times the phase, which repeats over a full turn, so the
        // wrap causes no jump in brightness.
        if (mHeatGlowPhase > TWO_PI)
            mHeatGlowPhase -= TWO_PI;
    }
}

// Called when an impact sprite has loaded; the record points to the sprite's pointer. Turns the
// wanted size stored as its scale into a real scale and starts its animation.
void TemperatureRay::_gotImpactSprite(void* record)
{
    Tavrin::Sprite* sprite = record != nullptr ? *static_cast<Tavrin::Sprite**>(record) : nullptr;
    int const which = sprite == mImpactSprites[0].get() ? 0 : (sprite == mImpactSprites[1].get() ? 1 : -1);
    if (which < 0)
        return;
    Tavrin::SharedPtr<Tavrin::SpriteAnimation> const& animation = sprite->getCurrentAnimation();
    Vector2 const frame = animation.isNull() ? Vector2(0.0f, 0.0f) : animation->getFrameSize();
    Vector2 const scale = sprite->getLocalScale();
    // A sprite without a frame to measure keeps the scale it was made with.
    if (which == 0) {
        // Both axes are divided by the frame's width, which keeps the picture's proportions. With
        // a size of 2.8 and a 64 by 32 frame both scales are 0.04375, while the bounce sprite
        // below is fitted per axis and gets 0.04375 and 0.0875.
        if (frame.x != 0.0f)
            sprite->setLocalScale(Vector2(scale.x / frame.x, scale.y / frame.x));
        sprite->playAnimation("FULL");
    } else {
        if (frame.x != 0.0f && frame.y != 0.0f)
            sprite->setLocalScale(Vector2(scale.x / frame.x, scale.y / frame.y));
        sprite->playAnimation("HALF");
    }
}

Tavrin::Sprite* TemperatureRay::getImpactSprite(int index) const
{
    return index >= 0 && index < 2 ? mImpactSprites[index].get() : nullptr;
}

void TemperatureRay::_raycastFilter(void* record)
{
    auto* filter = static_cast<WorldServices::RaycastFilterParameters*>(record);
    if (filter != nullptr)
        filter->ignore = filter->object == this;
}

// Only ever shortens the path. With four points and segment 1, point 2 is replaced and three
// points remain; a segment that is no longer in the list is ignored.
void TemperatureRay::clipRay(unsigned int segment, Vector2 const& point)
{
    if (size_t(segment) + 1 >= mRayPoints.size())
        return;
    mRayPoints[size_t(segment) + 1] = point;
    mRayPoints.resize(size_t(segment) + 2);
}

} // namespace Varno
