// The collectible: its ghost look from the save database, the find reported
// once it is uncovered, the fade that removes it, and its sprites' wobble,
// pulse and spin.
#include "game/objects/Collectible.h"

#include "engine/core/DatabaseIterator.h"
#include "engine/core/DatabaseManager.h"
#include "engine/graphics/Sprite.h"
#include "engine/sound/SoundManager.h"
#include "game/app/GameConstants.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Varno {

using Tavrin::Property;
using Tavrin::PropertyList;
using Tavrin::Vector2;

namespace {

// Runs a buried item from covered to found and gone. setProperties looks the item up in the save
// database and may turn it into a ghost; setExposed records how far it is uncovered and only marks
// a find as pending. The next update reports that find, plays its sound and starts the fade, and
// later updates dim the sprites until removal is requested. mFadeTime ties the steps together:
// negative until the find, then the seconds since it.
float const kWobbleAngle = 8.0f * 3.14159265f / 180.0f;
// Radians per second of the wobble and the pulse.
float const kWaveRate = 8.0f;
float const kPulse = 0.1f;

uint8_t byteOf(float value)
{
    // The fraction is dropped before the clamp, so 127.5 gives 127 and 300 gives 255.
    int const v = static_cast<int>(value);
    return static_cast<uint8_t>(std::min(255, std::max(0, v)));
}

} // namespace

Tavrin::Color const Collectible::NORMAL_COLOR(255, 255, 255, 255);
Tavrin::Color const Collectible::GHOST_COLOR(127, 127, 127, 127);
float const Collectible::FADE_LENGTH = 1.0f;

Collectible::Collectible(Vector2 const& position, float angle, Vector2 const& scale)
    : InteractiveObject(position, angle, scale, false, true)
{
    setObjectType(OT_COLLECTIBLE);
    // The spin is between 0.01 and 0.015 radians per update, in either direction.
    mSpinRate = 0.01f + static_cast<float>(std::rand() % 10001) * 0.0000005f;
    if (std::rand() % 2 == 0)
        mSpinRate = -mSpinRate;
}

Collectible::~Collectible() = default;

void Collectible::setProperties(PropertyList const& list)
{
    InteractiveObject::setProperties(list);
    Property const* id = list.getValueForKey("CollectibleID");
    if (id == nullptr)
        return;
    mBaseName = id->asString();
    Tavrin::DatabaseIterator row(GC::CollectibleFieldNames[1], "CollectibleInfo",
                                 GC::CollectibleFieldNames[6] + " = " + Tavrin::DatabaseManager::quote(mBaseName));
    // An item with no row in the table keeps its normal look.
    if (row.next() && row.getBoolAtIndex(0))
        turnToGhost();
}

void Collectible::update(float dt)
{
    InteractiveObject::update(dt);
    mExposedTime += dt;
    if (mFadeTime >= 0.0f && !mFadedOut) {
        mFadeTime += dt;
        Tavrin::Sprite* inner = getBackgroundSpriteCount() > 1 ? getBackgroundSpriteAt(1) : nullptr;
        if (inner != nullptr)
            inner->setTint(Tavrin::Color(0, 0, 0, 0));
        if (mFadeTime < FADE_LENGTH) {
            // The subtraction gives the part of the fade still left only because FADE_LENGTH is 1.
            // At 0.25 seconds a normal item gets 191 in each channel and a ghost, with its factor
            // of 0.5, gets 95.
            uint8_t const v = byteOf((1.0f - mFadeTime) * mAlphaFactor * 255.0f);
            if (getBackgroundSpriteCount() > 0)
                getBackgroundSpriteAt(0)->setTint(Tavrin::Color(v, v, v, v));
        } else {
            mFadedOut = true;
            setRemove(true);
        }
    }
    if (mFoundPending) {
        mFoundPending = false;
        // An item covered again before this update loses its pending find without a report.
        if (mExposedState == ES_UNCOVERED) {
            if (!mFoundCallback.isNull()) {
                FoundRecord record;
                record.collectible = this;
                mFoundCallback->invoke(&record);
            }
            Tavrin::SoundManager::getInstancePtr()->playSoundFromGroup(SOUND_GROUP_FOUND, 1.0f, 1.0f);
            // The fade block above has already run, so the first fade step comes in the next
            // update.
            mFadeTime = 0.0f;
        }
    }
    _updateSprites();
}

void Collectible::_updateSprites()
{
    if (getBackgroundSpriteCount() < 2)
        return;
    Tavrin::Sprite* outer = getBackgroundSpriteAt(0);
    Tavrin::Sprite* inner = getBackgroundSpriteAt(1);
    if (mFadeTime < 0.0f) {
        float const wave = std::sin(kWaveRate * mExposedTime);
        if (mExposedState == ES_PARTLY) {
            inner->setLocalAngle(kWobbleAngle * wave);
        } else if (mExposedState == ES_UNCOVERED) {
            // The lower half of the wave is clamped away: a sine of 0.5 gives 1.05 and a sine of
            // -1 gives 1, so the sprite swells to 1.1 times its base scale and rests in between.
            float const k = 1.0f + std::min(1.0f, std::max(0.0f, kPulse * wave));
            inner->setLocalAngle(0.0f);
            inner->setLocalPosition(Vector2(0.0f, 0.0f));
            inner->setLocalScale(Vector2(mSpriteBaseScale.x * k, mSpriteBaseScale.y * k));
        } else {
            outer->setLocalPosition(Vector2(0.0f, 0.0f));
            inner->setLocalPosition(Vector2(0.0f, 0.0f));
        }
    }
    outer->setLocalAngle(outer->getLocalAngle() + mSpinRate);
}

void Collectible::particleHasCollided(Fluids*, ParticleDescription const&, int, bool& remove) { remove = false; }

void Collectible::handleTouchDown(Vector2 const&) {}

void Collectible::handleTouchMoved(Vector2 const&, Vector2 const&) {}

void Collectible::handleTouchUp(Vector2 const&) {}

bool Collectible::shouldOccludeVacuums() { return false; }

void Collectible::_initFinished()
{
    InteractiveObject::_initFinished();
    if (getBackgroundSpriteCount() > 1)
        mSpriteBaseScale = getBackgroundSpriteAt(1)->getLocalScale();
}

void Collectible::setExposed(ExposedState state)
{
    // Repeated reports of the same state must not restart the wave or mark a second find.
    if (state == mExposedState)
        return;
    mExposedState = state;
    setCollectibleState(state);
    mExposedTime = 0.0f;
    if (state == ES_UNCOVERED)
        mFoundPending = true;
}

void Collectible::turnToGhost()
{
    mColor = GHOST_COLOR;
    for (int i = 0; i < 2 && size_t(i) < getBackgroundSpriteCount(); ++i)
        getBackgroundSpriteAt(i)->setTint(GHOST_COLOR);
    // Half of 255 is cut to 127, so a ghost's fade starts from the level of GHOST_COLOR.
    mAlphaFactor = 0.5f;
    mGhost = true;
}

} // namespace Varno
