// The fan's blades, gears and shaking, and its running reports to the World.
#include "game/objects/Fan.h"

#include "engine/core/Logger.h"
#include "engine/core/StringHelper.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpriteAnimation.h"
#include "game/objects/InteractiveObjectInternal.h"
#include "game/objects/Spout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace Varno {

using Tavrin::Vector2;
using namespace detail::objects;

namespace {

// Reads lists of sprite indices from the properties, then animates those sprites and reports
// running changes through two callbacks. _initFinished must drop bad indices and record the rest
// poses before the shaking can work. Each update animates from the state left by the previous
// step, and only then compares that state with the source's vacuum, so gears start turning one
// step after the "on" report. The source is the connected drain if there is one, otherwise the fan
// itself.
void appendIndices(std::string const& text, std::vector<int>& out)
{
    std::istringstream words(text);
    std::string word;
    while (words >> word) {
        int index = 0;
        // %i takes the base from the prefix, so "010" reads as 8 and "0x10" as 16. A word that is
        // no number becomes index 0, the first sprite.
        if (std::sscanf(word.c_str(), "%i", &index) != 1)
            index = 0;
        out.push_back(index);
    }
}

} // namespace

Fan::Fan(Vector2 const& position, float angle, Vector2 const& scale)
    : InteractiveObject(position, angle, scale, false, false)
{
    setObjectType(OT_FAN);
}

Fan::~Fan() {}

void Fan::setProperties(Tavrin::PropertyList const& list)
{
    InteractiveObject::setProperties(list);
    // Indices are appended, so a second call with the same key extends the list instead of
    // replacing it.
    if (Tavrin::Property const* p = list.getValueForKey("Gears"))
        appendIndices(p->asString(), mGears);
    if (Tavrin::Property const* p = list.getValueForKey("FanType"))
        mFanType = Tavrin::StringHelper::toLower(p->asString()) == "vacuum" ? FT_VACUUM_MACHINE : FT_FAN;
    if (Tavrin::Property const* p = list.getValueForKey("Fans"))
        appendIndices(p->asString(), mFans);
}

void Fan::_dropBadIndices(std::vector<int>& indices, char const* key)
{
    size_t const count = getSpriteCount();
    auto const bad = [count](int index) { return index < 0 || size_t(index) >= count; };
    // Warns in a separate pass because remove_if moves elements, after which the bad values could
    // no longer be listed reliably.
    for (int index : indices) {
        if (bad(index))
            Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_WARNING,
                                   "Fan '%s': %s index %d is not one of its %zu sprites; ignored", getName(), key,
                                   index, count);
    }
    indices.erase(std::remove_if(indices.begin(), indices.end(), bad), indices.end());
}

void Fan::_initFinished()
{
    // Comes before the blades loop below, which uses each sprite without a null check.
    _dropBadIndices(mGears, "Gears");
    _dropBadIndices(mFans, "Fans");
    size_t const count = getSpriteCount();
    mSpriteRestPositions.clear();
    mSpriteRestAngles.clear();
    for (size_t i = 0; i < count; ++i) {
        Tavrin::Sprite* sprite = getSpriteAt(int(i));
        mSpriteRestPositions.push_back(sprite->getLocalPosition());
        mSpriteRestAngles.push_back(sprite->getLocalAngle());
    }
    for (int index : mFans) {
        Tavrin::Sprite* blades = getSpriteAt(index);
        blades->playAnimation("On", 0.01f);
        // The animation stays current but frozen; update then drives its speed.
        if (!blades->getCurrentAnimation().isNull())
            blades->getCurrentAnimation()->mSpeed = 0.0f;
    }
    // A fan that starts on spins at full speed at once; one that starts off stands still.
    setVacuumSwitchTime(GC::FAN_ACTIVATE_LENGTH);
}

InteractiveObject* Fan::_source() { return mDrain != nullptr ? static_cast<InteractiveObject*>(mDrain) : this; }

void Fan::update(float dt)
{
    InteractiveObject::update(dt);
    if (mFanOn) {
        float const force = _source()->getVacuumForce();
        // Force 10 or less gives 90 degrees a second, 55 gives 225, and 100 or more gives 360.
        float const speed =
            GEAR_SPEED_MIN + (GEAR_SPEED_MAX - GEAR_SPEED_MIN) * clampf((force - 10.0f) / 90.0f, 0.0f, 1.0f);
        for (int index : mGears) {
            // Checked against the list once the fan completed; until then an index may name nothing.
            if (Tavrin::Sprite* gear = getSpriteAt(index))
                gear->setLocalAngle(gear->getLocalAngle() + dt * speed * DEG_TO_RAD);
        }
        if (mFanType == FT_VACUUM_MACHINE) {
            float const t = getVacuumSwitchTime();
            float const a = 0.1f * std::cos(10.0f * t);
            float const phi = std::sin(20.0f * t);
            // The offset is never longer than 0.1 and is added to the rest position, not the
            // current one, so the shaking cannot drift.
            Vector2 const shake(a * std::cos(phi), a * std::sin(phi));
            for (size_t k = 0; k < mSpriteRestPositions.size() && k < getSpriteCount(); ++k) {
                Tavrin::Sprite* sprite = getSpriteAt(int(k));
                sprite->setLocalPosition(mSpriteRestPositions[k] + shake);
                // Gears are left out because their angle builds up from step to step; resetting it
                // to the rest angle would undo their turning.
                if (std::find(mGears.begin(), mGears.end(), int(k)) == mGears.end())
                    sprite->setLocalAngle(mSpriteRestAngles[k] + 0.075f * std::sin(8.0f * t));
            }
        }
    }
    if (mFanType == FT_FAN) {
        float const s = clampf(getVacuumSwitchTime() / GC::FAN_ACTIVATE_LENGTH, 0.0f, 1.0f);
        // Blades ramp with the fan's own vacuum switch, not the drain's: up to 2 when on and down
        // to 0 when off, passing 1 halfway either way.
        float const speed = isVacuumOn() ? 2.0f * s : 2.0f * (1.0f - s);
        for (int index : mFans) {
            Tavrin::Sprite* blades = getSpriteAt(index);
            if (blades != nullptr && !blades->getCurrentAnimation().isNull())
                blades->getCurrentAnimation()->mSpeed = speed;
        }
    }
    // A running fan that lost its drain stops under the drain's flag, and
    // starts again under its own if its own vacuum is on.
    if (mFanOn && mReportedFromDrain != (mDrain != nullptr ? 1 : 0))
        _setState(false);
    // A drain connected in mid-run is handled the same way: "off" goes out under flag 0, then "on"
    // under flag 1 in the same update if the drain's vacuum is on.
    InteractiveObject* const source = _source();
    bool const running = source->isVacuumOn();
    if (running != mFanOn)
        _setState(running);
    if (running && !mParticleCallback.isNull()) {
        FanParticleCallbackParameters record;
        record.object = source;
        record.fromDrain = mDrain != nullptr ? 1 : 0;
        // The local copy keeps the callback alive even if the handler replaces mParticleCallback
        // while it runs.
        Tavrin::SharedPtr<Tavrin::Callback> const callback = mParticleCallback;
        callback->invoke(&record);
    }
}

void Fan::_setState(bool on)
{
    // The flag is fixed when the fan starts, so the matching "off" carries it even if the drain
    // has changed since. Setting the state it already has reports nothing.
    if (on != mFanOn && on)
        mReportedFromDrain = mDrain != nullptr ? 1 : 0;
    if (on != mFanOn && !mStateCallback.isNull()) {
        FanStateCallbackParameters record;
        record.object = _source();
        record.fromDrain = mReportedFromDrain;
        record.on = on;
        Tavrin::SharedPtr<Tavrin::Callback> const callback = mStateCallback;
        callback->invoke(&record);
    }
    // Assigned after the callback, so a handler that asks isFanOn() still sees the old state.
    mFanOn = on;
}

void Fan::particleHasCollided(Fluids* fluids, ParticleDescription const& particle, int shape, bool& remove)
{
    // Touching the fan never uses up a particle.
    remove = false;
    _handleCollision(fluids, particle, shape);
}

void Fan::notifyObjectDestroyed(InteractiveObject* object)
{
    // If the fan was running from this drain, the next update sees the changed flag and reports
    // the stop.
    if (object != nullptr && object == static_cast<InteractiveObject*>(mDrain))
        mDrain = nullptr;
}

} // namespace Varno
