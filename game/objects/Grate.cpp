// The grate's sieve and its count of the fluid held against it.
#include "game/objects/Grate.h"

#include <string>

namespace Varno {

Grate::Grate(Tavrin::Vector2 const& position, float angle, Tavrin::Vector2 const& scale)
    : InteractiveObject(position, angle, scale, true, false)
{
    setObjectType(OT_GRATE);
}

Grate::~Grate() {}

void Grate::setProperties(Tavrin::PropertyList const& list)
{
    InteractiveObject::setProperties(list);
    if (Tavrin::Property const* p = list.getValueForKey("CollideFluids")) {
        // Split on every space: two in a row give an empty word, which is water.
        std::string const text = p->asString();
        size_t start = 0;
        for (;;) {
            size_t const end = text.find(' ', start);
            std::string const word = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
            mCollideFluids.insert(GC::FluidType(GC::stringToFluidType(word)));
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
    }
    if (Tavrin::Property const* p = list.getValueForKey("CollideParticleOccludeCount"))
        mOccludeCount = p->asFloat();
}

void Grate::update(float dt)
{
    InteractiveObject::update(dt);
    mSampleTimer -= dt;
    if (mSampleTimer <= 0.0f) {
        // Reset, not carried: a long step closes one window only.
        mSampleTimer = SAMPLE_TIME;
        mCollisionSamples.push(mCollisionCount);
        mCollisionCount = 0;
    }
}

void Grate::particleHasCollided(Fluids* fluids, ParticleDescription const& particle, int shape, bool& remove)
{
    remove = false;
    if (mCollideFluids.count(GC::FluidType(particle.fluidType)) == 0)
        return;
    _handleCollision(fluids, particle, shape);
    ++mCollisionCount;
}

bool Grate::shouldOccludeVacuums()
{
    int const n = mCollisionSamples.getCount();
    if (n == 0)
        return false;
    float sum = 0.0f;
    for (int i = 0; i < n; ++i)
        sum += float(mCollisionSamples.getValue(i));
    return mOccludeCount <= sum / float(n);
}

} // namespace Varno
