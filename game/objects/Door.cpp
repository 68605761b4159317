// The door: collecting its generators' particles, lighting up column by
// column, the full-door pattern and animations, flashes, the frame's fade,
// its ticks, overflow loop and opening sound, and drawing the light grid.
#include "game/objects/Door.h"

#include "engine/core/Logger.h"
#include "engine/core/MemberCallback.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpriteBatch.h"
#include "engine/sound/SoundEffectInstance.h"
#include "engine/sound/SoundManager.h"
#include "game/objects/Generator.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace Varno {

using Tavrin::Color;
using Tavrin::Property;
using Tavrin::PropertyList;
using Tavrin::Vector2;

// Turns the particles that linked generators deliver into a rising count of lit lights, and that
// count into the door's on state. Linking a generator sets the quotas, _initFinished checks the
// sprite indices and sizes the light lists, and update then runs in a fixed order: arrivals, full
// check, at most one new light, sound, idle blink or flash, full pattern, fade. mLitCount is the
// real progress, while mLightsOn is just the picture, which blinks, flashes and patterns
// overwrite. Drawing reads each light's state from that picture.
Color const Door::COLOR_TOP_COOL(45, 223, 229, 255);
Color const Door::COLOR_BOTTOM_COOL(45, 149, 229, 255);
Color const Door::COLOR_TOP_HEAT(253, 185, 19, 255);
Color const Door::COLOR_BOTTOM_HEAT(217, 83, 30, 255);
Color const Door::COLOR_OFF(53, 64, 73, 255);

namespace {

constexpr float PI = 3.14159265358979323846f;

float clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Clamps before narrowing, since a plain cast to a byte would wrap 256 round to 0.
uint8_t channel(int value) { return uint8_t(value < 0 ? 0 : (value > 255 ? 255 : value)); }

// from + trunc((to - from) x t), per channel.
Color blend(Color const& from, Color const& to, float t)
{
    auto mix = [t](uint8_t a, uint8_t b) { return channel(int(a) + int((float(b) - float(a)) * t)); };
    return Color(mix(from.r, to.r), mix(from.g, to.g), mix(from.b, to.b), mix(from.a, to.a));
}

} // namespace

// The overflow loop is handed over through _gotSE, so mLoopSound may still be null at any later
// point and each use checks for that first.
Door::Door(Vector2 const& position, float angle, Vector2 const& scale)
    : InteractiveObject(position, angle, scale, false, false), mBottomColor(COLOR_BOTTOM_COOL),
      mTopColor(COLOR_TOP_COOL)
{
    setObjectType(OT_DOOR);
    Tavrin::SoundManager::getInstancePtr()->newSoundFromGroup(
        SG_OVERFLOW, Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::MemberCallback<Door>(this, &Door::_gotSE)),
        PropertyList());
}

Door::~Door()
{
    if (!mLoopSound.isNull())
        mLoopSound->stop();
    mLoopSound = Tavrin::SharedPtr<Tavrin::SoundEffectInstance>();
}

// The loop is paused rather than stopped, so the next overflow can resume it. Clearing the timer
// keeps update from counting down a hum that is already silent.
void Door::stopSounds()
{
    InteractiveObject::stopSounds();
    if (!mLoopSound.isNull() && mLoopSound->getState() == Tavrin::SoundEffectInstance::STATE_PLAYING)
        mLoopSound->pause();
    mLoopSoundTimer = 0.0f;
}

void Door::_gotSE(void* parameters)
{
    // The cast is unchecked, so this method may only be bound as a callback that passes this
    // record type.
    auto* record = static_cast<Tavrin::SoundManager::SoundEffectInstanceLoadedParameters*>(parameters);
    if (record == nullptr || record->group != SG_OVERFLOW)
        return;
    mLoopSound = record->instance;
}

// A missing key leaves its member as it was. Sprite indices are stored unchecked here;
// _initFinished validates them.
void Door::setProperties(PropertyList const& list)
{
    InteractiveObject::setProperties(list);
    if (Property const* p = list.getValueForKey("DoorSpriteIndex"))
        mDoorSpriteIndex = p->asInt();
    if (Property const* p = list.getValueForKey("DoorFrameIndex"))
        mDoorFrameIndex = p->asInt();
    Property const* upperLeft = list.getValueForKey("LightUpperLeft");
    Property const* lowerRight = list.getValueForKey("LightLowerRight");
    // The markers count only as a pair, because one corner alone cannot span the grid.
    if (upperLeft != nullptr && lowerRight != nullptr) {
        mLightUpperLeftIndex = upperLeft->asInt();
        mLightLowerRightIndex = lowerRight->asInt();
    }
    if (Property const* p = list.getValueForKey("DoorAnimation")) {
        std::string const text = p->asString();
        if (text == "Blink")
            mDoorAnimation = DA_BLINK;
        else if (text == "BlinkAlt")
            mDoorAnimation = DA_BLINK_ALT;
        else if (text == "Pulse")
            mDoorAnimation = DA_PULSE;
        else
            Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_WARNING,
                                   "Door '%s': DoorAnimation '%s' is not Blink, BlinkAlt or Pulse; animation %d kept",
                                   getName(), text.c_str(), int(mDoorAnimation));
    }
}

int Door::_checkedIndex(int index)
{
    // An index outside the sprite list counts as none (getSpriteAt logs it).
    return index != -1 && getSpriteAt(index) == nullptr ? -1 : index;
}

void Door::_initFinished()
{
    mDoorSpriteIndex = _checkedIndex(mDoorSpriteIndex);
    mDoorFrameIndex = _checkedIndex(mDoorFrameIndex);
    // If either marker is unusable both are cleared, which lets the rest of the class test
    // mLightUpperLeftIndex alone before using the two.
    if (mLightUpperLeftIndex != -1 || mLightLowerRightIndex != -1) {
        if (_checkedIndex(mLightUpperLeftIndex) == -1 || _checkedIndex(mLightLowerRightIndex) == -1) {
            mLightUpperLeftIndex = -1;
            mLightLowerRightIndex = -1;
        }
    }
    if (mDoorSpriteIndex != -1)
        getSpriteAt(mDoorSpriteIndex)->playAnimation("CLOSED");
    // The light lists get their full size even without markers. Until this runs they are empty,
    // which is why update and drawLights test for that before touching a light.
    mNumLights = LIGHT_ROWS * LIGHT_COLS;
    mLightsOn.assign(size_t(mNumLights), false);
    mLightsBefore.assign(size_t(mNumLights), false);
    if (mLightUpperLeftIndex != -1) {
        Tavrin::Sprite* upperLeft = getSpriteAt(mLightUpperLeftIndex);
        Tavrin::Sprite* lowerRight = getSpriteAt(mLightLowerRightIndex);
        // The marker sprites serve only as grid corners: their positions are kept in the door's
        // own frame and the sprites themselves are hidden.
        mLightUpperLeft = upperLeft->getLocalPosition();
        mLightLowerRight = lowerRight->getLocalPosition();
        upperLeft->setVisible(false);
        lowerRight->setVisible(false);
    }
    if (!mInputs.empty())
        _logMissingMarkers();
}

// Called both on completion and on linking a generator, as either may come last. Before completion
// the marker indices are unchecked, so it stays quiet until then, and it warns once at most.
void Door::_logMissingMarkers()
{
    if (mMissingMarkersLogged || mLightUpperLeftIndex != -1 || !isComplete())
        return;
    mMissingMarkersLogged = true;
    Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_WARNING,
                           "Door '%s' has generators but no light markers: it never lights up or counts as full",
                           getName());
}

// ---------------------------------------------------------------- generators

void Door::addGenerator(Generator* generator)
{
    if (generator == nullptr)
        return;
    InputData input;
    input.generator = generator;
    mInputs.push_back(input);
    generator->addDoor(this);
    // Whole division, redone for every input because each new one shrinks the share: one input
    // needs 20, two need 10 each, three need 6 each. The list was just added to, so the divisor is
    // at least 1.
    int const quota = GOAL_PARTICLES / int(mInputs.size());
    for (InputData& entry : mInputs)
        entry.quota = quota;
    // Must follow the push_back, since the colours are taken from the newest input.
    _setLightColors();
    _logMissingMarkers();
}

// The inputs that remain keep their quotas: when one of two leaves, the other still needs 10.
// Returns false if the generator was not linked.
bool Door::removeGenerator(Generator* generator)
{
    for (auto it = mInputs.begin(); it != mInputs.end(); ++it) {
        if (it->generator == generator) {
            generator->removeDoor(this);
            mInputs.erase(it);
            return true;
        }
    }
    return false;
}

bool Door::hasGenerator(Generator* generator) const
{
    for (InputData const& input : mInputs) {
        if (input.generator == generator)
            return true;
    }
    return false;
}

std::vector<Generator*> Door::getGenerators() const
{
    std::vector<Generator*> out;
    for (InputData const& input : mInputs)
        out.push_back(input.generator);
    return out;
}

std::vector<int> Door::getAcceptableFluids()
{
    std::set<int> fluids;
    for (InputData const& input : mInputs) {
        for (GC::FluidType fluid : input.generator->getAllowedFluids())
            fluids.insert(fluid);
    }
    return std::vector<int>(fluids.begin(), fluids.end());
}

int Door::getOverflow()
{
    int overflow = 0;
    // Clamped per input, so one input's shortage cannot hide another's surplus: with quotas of 10,
    // receiving 14 and 6 gives an overflow of 4, not 0.
    for (InputData const& input : mInputs)
        overflow += std::max(0, input.received - input.quota);
    return overflow;
}

int Door::getParticlesNeeded()
{
    // Full is judged by the lit count, not by what each input received, so an input may still be
    // short of its quota here; a full door reports 0 regardless.
    if (isFull())
        return 0;
    int needed = 0;
    for (InputData const& input : mInputs)
        needed += std::max(0, input.quota - input.received);
    return needed;
}

void Door::notifyObjectDestroyed(InteractiveObject* object)
{
    // A deleted generator no longer feeds the door; its quota share stays.
    for (auto it = mInputs.begin(); it != mInputs.end(); ++it) {
        // Only addresses are compared. Unlike removeGenerator, this makes no call on the
        // generator, which is going away.
        if (static_cast<InteractiveObject*>(it->generator) == object) {
            mInputs.erase(it);
            return;
        }
    }
}

void Door::_setLightColors()
{
    if (mInputs.empty())
        return;
    // Each fluid overwrites the colours of the one before, so the last allowed fluid of the newest
    // input decides. update also calls this to restore the colours after a flash.
    for (GC::FluidType fluid : mInputs.back().generator->getAllowedFluids()) {
        bool const heat = fluid == GC::FLUID_TYPE_STEAM;
        mTopColor = heat ? COLOR_TOP_HEAT : COLOR_TOP_COOL;
        mBottomColor = heat ? COLOR_BOTTOM_HEAT : COLOR_BOTTOM_COOL;
    }
}

// ---------------------------------------------------------------- lights

int Door::fillIndex(int i) const
{
    // Lights are numbered down each column, and filling starts at the last column, going from row
    // 0 downwards. With 20 lights, i = 0 gives d = 19 and light 15, i = 4 gives d = 15 and light
    // 19, and i = 5 gives d = 14 and light 10. i must be below mNumLights.
    int const d = mNumLights - 1 - i;
    return LIGHT_ROWS * (d / LIGHT_ROWS) + (LIGHT_ROWS - 1) - (d % LIGHT_ROWS);
}

bool Door::isLightOn(int index) const
{
    return index >= 0 && size_t(index) < mLightsOn.size() && mLightsOn[size_t(index)];
}

Color Door::getLightColor(int index) const
{
    if (!isLightOn(index))
        return COLOR_OFF;
    int const row = index % LIGHT_ROWS;
    // Rows 0 to 4 map to 0, 0.25 up to 1, so the last row has exactly the bottom colour. For a
    // cool door, green in row 1 is 223 + trunc(-74 x 0.25) = 205.
    return blend(mTopColor, mBottomColor, float(row) * 0.25f);
}

void Door::_setAllLights(bool on) { std::fill(mLightsOn.begin(), mLightsOn.end(), on); }

// Clears the picture but not mLitCount, so progress survives the flash. Starting with all lights
// off makes the first timer tick in update switch them on in colour a; a count of 0 starts no
// flash.
void Door::flashAllLights(Color const& a, Color const& b, int count, bool silent)
{
    mFlashCount = count;
    mFlashRemaining = count;
    mFlashColorA = a;
    mFlashColorB = b;
    _setAllLights(false);
    mLightTimer = 0.0f;
    mFlashSilent = silent;
}

void Door::_runFullAnimationFrame()
{
    if (mLightsOn.empty())
        return;
    // Each new state is worked out from this copy. Shifting in place would read rows that had
    // already been overwritten.
    mLightsBefore = mLightsOn;
    bool const first = mLightsBefore[0];
    for (size_t k = 0; k < mLightsOn.size(); ++k) {
        if (mDoorAnimation == DA_BLINK) {
            mLightsOn[k] = !first;
        } else if (mDoorAnimation == DA_BLINK_ALT) {
            // Neighbouring indices always get opposite states, and each frame swaps them because
            // light 0 flips.
            mLightsOn[k] = k % 2 == 0 ? !first : first;
        } else {
            size_t const column = k / LIGHT_ROWS;
            size_t const row = k % LIGHT_ROWS;
            // Each light takes the state of the row above, and row 0 takes that of row 4, so the
            // pattern moves down one row per frame and wraps within its column.
            mLightsOn[k] = mLightsBefore[column * LIGHT_ROWS + (row + LIGHT_ROWS - 1) % LIGHT_ROWS];
        }
    }
}

// ---------------------------------------------------------------- doors

void Door::open()
{
    // Without a door sprite mOpened stays false and no sound plays.
    if (mOpened || mDoorSpriteIndex == -1)
        return;
    if (Tavrin::Sprite* sprite = getSpriteAt(mDoorSpriteIndex))
        sprite->playAnimation("OPEN");
    _playSound(SG_OPEN, 1.0f);
    mOpened = true;
}

void Door::fadeDoor(bool fadeIn) { mFadeState = fadeIn ? FS_IN : FS_OUT; }

void Door::_playSound(int group, float pitch)
{
    Tavrin::SoundManager::getInstancePtr()->playSoundFromGroup(group, 1.0f, pitch);
}

// ---------------------------------------------------------------- step

void Door::update(float dt)
{
    InteractiveObject::update(dt);

    // Time spent with the whole grid lit. Once it reaches OVERFLOW_SHUTOFF_DURATION, arrivals are
    // no longer counted and no longer feed the hum.
    if (mLitCount >= mNumLights)
        mFullTime += dt;
    mLightSoundCooldown -= dt;

    bool full = true;
    bool arrived = false;
    for (InputData& input : mInputs) {
        int const n = input.generator->getParticleData();
        if (n != 0 && mFullTime < OVERFLOW_SHUTOFF_DURATION) {
            input.received += n;
            arrived = true;
        }
        if (mLitCount < input.quota)
            full = false;
    }
    // Uses the lit count from before this step's new light, so the door turns on one update after
    // the light that completes it.
    setOn(full);

    int target = 0;
    if (mLightUpperLeftIndex != -1 && !mInputs.empty()) {
        float const per = float(mNumLights) / float(mInputs.size());
        for (size_t k = 0; k < mInputs.size(); ++k) {
            InputData const& input = mInputs[k];
            float const share = k + 1 < mInputs.size() ? std::floor(per) : std::ceil(per);
            // More inputs than particles leave a quota of 0: that input needs nothing.
            float const fraction =
                input.quota > 0 ? clampf(float(input.received) / float(input.quota), 0.0f, 1.0f) : 1.0f;
            // Each input fills its own share of the grid, and surplus from one cannot fill
            // another's. With two inputs of quota 10, receiving 5 and 14 gives 5 + 10 = 15 lights.
            target += int(share * fraction);
        }
    }

    bool sound = arrived;
    if (target > mLitCount) {
        // Lights follow the target one at a time, even if many particles arrive at once. At 60
        // updates a second the 0.025 delay takes two updates to run out, so a light comes on every
        // third update.
        if (mLightStepTimer > 0.0f) {
            mLightStepTimer -= dt;
            sound = false;
        } else {
            mLitCount += 1;
            mLightStepTimer = DELAY_LENGTH;
            // Rewrites all the filled lights, not just the new one, because an idle blink or a
            // flash may have left some of them off.
            for (int i = 0; i < mLitCount && i < mNumLights; ++i)
                mLightsOn[size_t(fillIndex(i))] = true;
            mLightTimer = 0.0f;
            sound = true;
        }
    }
    if (sound) {
        if (mLitCount >= mNumLights) {
            if (!mLoopSound.isNull()) {
                int const state = mLoopSound->getState();
                if (state == Tavrin::SoundEffectInstance::STATE_PAUSED)
                    mLoopSound->resume();
                else if (state != Tavrin::SoundEffectInstance::STATE_PLAYING)
                    mLoopSound->play(1.0f);
            }
            // Renewed by each arrival, so the hum lasts about a quarter of a second beyond the
            // last overflowing particle.
            mLoopSoundTimer = OVERFLOW_SOUND_DURATION;
        } else if (mLitCount % LIGHT_ROWS == 0 || mLightSoundCooldown <= 0.0f) {
            // The pitch rises per whole column: 10 lit lights are 2 of 4 columns, giving 1 + 0.65
            // x 0.5 = 1.325. A completed column ignores the cooldown that spaces out the other
            // ticks.
            int const columns = mNumLights / LIGHT_ROWS;
            float const step = columns > 0 ? clampf(float(mLitCount / LIGHT_ROWS) / float(columns), 0.0f, 1.0f) : 0.0f;
            _playSound(SG_LIGHT, DOOR_LIGHT_MIN_PITCH + (DOOR_LIGHT_MAX_PITCH - DOOR_LIGHT_MIN_PITCH) * step);
            mLightSoundCooldown = LIGHT_SOUND_DURATION;
        }
    }

    if (mLoopSoundTimer > 0.0f && !mLoopSound.isNull()) {
        mLoopSoundTimer -= dt;
        if (mLoopSoundTimer <= 0.0f && mLoopSound->getState() == Tavrin::SoundEffectInstance::STATE_PLAYING)
            mLoopSound->pause();
    }

    mLightTimer += dt;
    if (mLightTimer > LIGHT_IDLE_DURATION && !mLightsOn.empty()) {
        mLightTimer = 0.0f;
        if (mFlashRemaining > 0) {
            // Light 0 stands for the whole grid here. A flash is counted when it goes off, and
            // after the last one the door's own colours return.
            if (mLightsOn[0]) {
                mFlashRemaining -= 1;
                if (mFlashRemaining == 0)
                    _setLightColors();
            } else {
                // Runs from 1 on the first flash down towards 0, taking the colour from A towards
                // B and the pitch from 0.8 towards 0.3.
                float const t =
                    mFlashCount > 0 ? clampf(float(mFlashRemaining) / float(mFlashCount), 0.0f, 1.0f) : 0.0f;
                if (!mFlashSilent)
                    _playSound(SG_LIGHT, 0.3f + 0.5f * (0.5f + 0.5f * std::sin(PI * t - PI / 2.0f)));
                mTopColor = blend(mFlashColorB, mFlashColorA, t);
                mBottomColor = mTopColor;
            }
            for (size_t k = 0; k < mLightsOn.size(); ++k)
                mLightsOn[k] = !mLightsOn[k];
        } else if (mLitCount < mNumLights) {
            // While the door waits, the next light to be filled blinks; with nothing lit that is
            // light 15. The test on mLitCount keeps the index in range.
            size_t const next = size_t(fillIndex(mLitCount));
            mLightsOn[next] = !mLightsOn[next];
        }
    }

    if (isOn() && !mLightsOn.empty()) {
        if (mFullPatternStage == PS_FILLING) {
            // Lights three per column, one row lower in each: rows 0-2, 1-3, 2-4, then 3 and 4.
            // The third light of the last column wraps round to row 0, which the line after the
            // loop sets. Done once, as the animation frames then build on it.
            for (int k = 0; k < mNumLights; ++k)
                mLightsOn[size_t(k)] = k % 6 < 3;
            mLightsOn[size_t(mNumLights - LIGHT_ROWS)] = true;
            mFullPatternStage = PS_FULL;
        }
        mLightTimer += dt;
        if (mLightTimer >= LIGHT_DURATION) {
            mLightTimer = 0.0f;
            _runFullAnimationFrame();
        }
    }

    if (mFadeState != FS_STILL) {
        mFadeValue += mFadeState == FS_IN ? dt : -dt;
        if (mFadeValue >= FADE_DURATION) {
            mFadeValue = FADE_DURATION;
            mFadeState = FS_STILL;
        } else if (mFadeValue <= 0.0f) {
            mFadeValue = 0.0f;
            mFadeState = FS_STILL;
        }
        // The factor 2 matches the half-second FADE_DURATION: a fade value of 0.25 gives an
        // opacity of 127. The tint is still written in the step that ends the fade, so the frame
        // lands on exactly 0 or 255.
        uint8_t const opacity = uint8_t(255.0f * clampf(2.0f * mFadeValue, 0.0f, 1.0f));
        if (mDoorFrameIndex != -1) {
            if (Tavrin::Sprite* frame = getSpriteAt(mDoorFrameIndex))
                frame->setTint(Color(opacity, opacity, opacity, opacity));
        }
    }
}

// ---------------------------------------------------------------- drawing

void Door::drawLights(Tavrin::SpriteBatch* batch, DrawLayer layer)
{
    if (batch == nullptr || layer != DL_FRONT || mLightUpperLeftIndex == -1 || mLightsOn.empty())
        return;
    // The markers sit in the door's own frame; the grid follows the door's
    // place and scale in the world.
    Vector2 const origin = transformPoint(mLightUpperLeft);
    Vector2 const span = transformPoint(mLightLowerRight) - origin;
    Vector2 const cell(span.x * 0.25f, span.y / float(LIGHT_ROWS));
    // A mirrored door gives a negative span. The signed cell still places the lights correctly,
    // but a quad needs a positive size.
    Vector2 const quad(std::fabs(cell.x), std::fabs(cell.y));
    for (int i = 0; i < LIGHT_COLS; ++i) {
        for (int j = 0; j < LIGHT_ROWS; ++j) {
            // The last row is squeezed: centred at 4.25 cells and 0.75 high, it covers 3.875 to
            // 4.625 of the 5 cells.
            float const rowCentre = j == LIGHT_ROWS - 1 ? 4.25f : float(j) + 0.5f;
            Vector2 const size(quad.x, j == LIGHT_ROWS - 1 ? quad.y * 0.75f : quad.y);
            Vector2 const centre = origin + Vector2((float(i) + 0.5f) * cell.x, rowCentre * cell.y);
            batch->drawQuadColored(0, centre, 0.0f, size, getLightColor(i * LIGHT_ROWS + j));
        }
    }
}

} // namespace Varno
