// The generator: feeding and killing, the gear's spin and the release of
// queued particles from its spawn point.
#include "game/objects/Generator.h"

#include "engine/core/Logger.h"
#include "engine/graphics/Sprite.h"
#include "game/fluids/Fluids.h"
#include "game/objects/Door.h"
#include "game/objects/WorldServices.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Varno {

using Tavrin::Property;
using Tavrin::PropertyList;
using Tavrin::Vector2;

namespace {

// Takes in fluid particles, stays on for a time after each feeding and gives the particles back at
// a set rate from a spawn point. In addParticles an accepted fluid restarts the spin timer and
// joins the queue, while one neither allowed nor blocked breaks the generator. update runs the
// timer down, turns the gear and calls _release, which moves queue entries into the fluids. The
// queue and mQueueHead belong together: entries before the head are already released.
Vector2 rotate(Vector2 const& v, float angle)
{
    float const c = std::cos(angle);
    float const s = std::sin(angle);
    return Vector2(v.x * c - v.y * s, v.x * s + v.y * c);
}

// Words separated by single spaces; empty words are skipped.
std::vector<std::string> words(std::string const& text)
{
    std::vector<std::string> out;
    size_t start = 0;
    // After the last word start is size() + 1, which ends the loop.
    while (start <= text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

} // namespace

Generator::Generator(Vector2 const& position, float angle, Vector2 const& scale)
    : InteractiveObject(position, angle, scale, false, false)
{
    setObjectType(OT_GENERATOR);
}

Generator::~Generator() = default;

void Generator::setProperties(PropertyList const& list)
{
    InteractiveObject::setProperties(list);
    if (Property const* p = list.getValueForKey("GearSpriteIndex"))
        mGearSpriteIndex = p->asInt();
    if (Property const* p = list.getValueForKey("AllowedFluids")) {
        mAllowedFluids.clear();
        for (std::string const& word : words(p->asString()))
            mAllowedFluids.insert(GC::stringToFluidType(word));
    }
    if (Property const* p = list.getValueForKey("SpawnOffset")) {
        mSpawnOffset = p->asVector2();
        // Without an offset, accepted particles are counted but not queued, so nothing comes out.
        mHasSpawnOffset = true;
    }
    if (Property const* p = list.getValueForKey("ParticleSpeed"))
        mParticleSpeed = p->asFloat();
    if (Property const* p = list.getValueForKey("ParticlesPerSecond")) {
        // The range is tested before the cast, as casting NaN or a huge float to an integer is
        // undefined. Fractions are cut: 12.9 gives 12 and 0.5 gives 0.
        float const rate = p->asFloat();
        // A rate that is no number or out of range releases nothing.
        mParticlesPerSecond = rate == rate && rate > 0.0f && rate < 1e6f ? int32_t(rate) : 0;
    }
    if (Property const* p = list.getValueForKey("SpawnDirection"))
        mSpawnDirection = p->asVector2();
    if (Property const* p = list.getValueForKey("GeneratorSprites")) {
        for (std::string const& word : words(p->asString())) {
            int index = 0;
            if (std::sscanf(word.c_str(), "%i", &index) != 1)
                index = 0;
            mGeneratorSprites.insert(index);
        }
    }
}

void Generator::_initFinished() {}

// Returns false when the particles are refused and true when they are taken in. Blocked fluids are
// tested first, so blocking wins over allowing. A broken generator refuses allowed fluids but
// still takes in harmful ones, without playing a second kill.
bool Generator::addParticles(int fluidType, int count, float temperature)
{
    GC::FluidType const fluid = GC::FluidType(fluidType);
    if (mBlockedFluids.count(fluid) != 0)
        return false;
    if (mAllowedFluids.count(fluid) != 0) {
        if (mBroken)
            return false;
        // Twice the duration gives the gear full speed in the first half and a slowdown in the
        // second.
        mSpinTimer = 2.0f * GC::MOMENTARY_DOOR_DURATION;
        mReceivedCount += count;
        setOn(true);
        if (mHasSpawnOffset) {
            // Drop what has been released before growing the buffer.
            if (mQueueHead > 0 && mQueueHead * 2 >= mParticleQueue.size()) {
                // Erasing moves the remaining entries, so it waits until at least half are spent:
                // with 100 entries, from a head of 50.
                mParticleQueue.erase(mParticleQueue.begin(), mParticleQueue.begin() + long(mQueueHead));
                mQueueHead = 0;
            }
            for (int i = 0; i < count; ++i)
                mParticleQueue.push_back(fluidType);
        }
        return true;
    }
    if (mBroken)
        return true;
    mBroken = true;
    char const* animation = "GOO_KILL";
    // The sign of temperature picks the animation and what getKillHeat reports; 0 is a goo kill
    // and reads as neutral.
    mKillHeat = 0.0f;
    if (temperature > 0.0f) {
        animation = "HEAT_KILL";
        mKillHeat = 1.0f;
    } else if (temperature < 0.0f) {
        animation = "COLD_KILL";
        mKillHeat = -1.0f;
    }
    for (int index : mGeneratorSprites) {
        if (Tavrin::Sprite* sprite = getSpriteAt(index))
            sprite->playAnimation(animation);
    }
    return true;
}

int Generator::getParticleData()
{
    // Reading empties the count, so a second call returns 0 until more is fed.
    int const count = mReceivedCount;
    mReceivedCount = 0;
    return count;
}

// Only looks at the entry, which stays queued; -1 means nothing waits.
int Generator::nextFluidInQueue() { return mQueueHead < mParticleQueue.size() ? mParticleQueue[mQueueHead] : -1; }

std::vector<int> Generator::getAcceptableFluids()
{
    return std::vector<int>(mAllowedFluids.begin(), mAllowedFluids.end());
}

int Generator::getKillHeat() { return mKillHeat > 0.0f ? KH_HOT : (mKillHeat < 0.0f ? KH_COLD : KH_NEUTRAL); }

bool Generator::addDoor(Door* door)
{
    mDoors.push_back(door);
    return true;
}

bool Generator::removeDoor(Door* door)
{
    auto found = std::find(mDoors.begin(), mDoors.end(), door);
    if (found == mDoors.end())
        return false;
    mDoors.erase(found);
    return true;
}

void Generator::notifyObjectDestroyed(InteractiveObject* object)
{
    // A deleted door is no longer powered.
    for (auto it = mDoors.begin(); it != mDoors.end(); ++it) {
        if (static_cast<InteractiveObject*>(*it) == object) {
            mDoors.erase(it);
            // Must leave at once, as the erase may have made the iterator invalid.
            return;
        }
    }
}

void Generator::update(float dt)
{
    InteractiveObject::update(dt);
    if (isOn()) {
        mSpinTimer -= dt;
        if (mSpinTimer <= 0.0f)
            setOn(false);
    }
    if ((mSpinTimer > 0.0f || isOn()) && mGearSpriteIndex != -1) {
        if (Tavrin::Sprite* gear = getSpriteAt(mGearSpriteIndex)) {
            // Half a duration left on the timer gives half speed; one duration or more gives full
            // speed.
            float const spin = std::min(std::max(mSpinTimer / GC::MOMENTARY_DOOR_DURATION, 0.0f), 1.0f);
            gear->setLocalAngle(gear->getLocalAngle() + dt * ROTATION_SPEED * spin);
        }
    }
    // Runs whether on or off, so queued particles still come out after the timer ends.
    _release(dt);
}

void Generator::_release(float dt)
{
    mEmitAccumulator += float(mParticlesPerSecond) * dt;
    // The fraction carries over: 30 per second at steps of 1/60 s gives 0.5, then 1, so one
    // particle every second step. Whole units are spent even when the queue is empty, so idle time
    // saves up no burst.
    float const whole = std::trunc(mEmitAccumulator);
    mEmitAccumulator -= whole;
    int const n = int(whole);
    for (int i = 0; i < n && mQueueHead < mParticleQueue.size(); ++i) {
        Vector2 const scale = getWorldScale();
        float const angle = getWorldAngle();
        Vector2 const at =
            getWorldPosition() + rotate(Vector2(mSpawnOffset.x * scale.x, mSpawnOffset.y * scale.y), angle);
        if (mFluids == nullptr) {
            // Looked up on first need. This step ends with the queue untouched, and a later one
            // releases the particle.
            mFluids = getWorld() != nullptr ? getWorld()->getFluids() : nullptr;
            return;
        }
        int const fluid = mParticleQueue[mQueueHead];
        // The old position lies one step of travel behind the spawn point, which gives the
        // particle its speed: 60 units per second over 1/60 s is 1 unit back.
        Vector2 const direction = rotate(mSpawnDirection, angle);
        float const mass = fluid >= 0 && fluid < 3 ? GC::FluidDescriptions[fluid].particleMass : 1.0f;
        // A full fluid keeps the particle queued for a later step, so none is lost.
        if (mFluids->addParticle(fluid, mass, at, at - direction * (mParticleSpeed * dt), 0.0f) < 0)
            break;
        ++mQueueHead;
    }
    if (mQueueHead == mParticleQueue.size()) {
        mParticleQueue.clear();
        mQueueHead = 0;
    }
}

} // namespace Varno
