// The icy-hot's intake of steam, its drip of water, the icicle's shine and
// the glow drawn with a multiplying blend under its body.
#include "game/objects/IcyHot.h"

#include "engine/core/StringHelper.h"
#include "engine/graphics/GraphicsGL.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpriteBatch.h"
#include "engine/particles/FastSqrt.h"
#include "game/fluids/Fluids.h"
#include "game/objects/InteractiveObjectInternal.h"
#include "game/objects/SpawnClearing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace Varno {

using Tavrin::Vector2;
using namespace detail::objects;

// The fluid is borrowed: the destructor frees nothing. It may be null, in which case steam is
// still taken in and queued, but _emit makes no drop.
IcyHot::IcyHot(Vector2 const& position, float angle, Vector2 const& scale, Fluids* fluids)
    : InteractiveObject(position, angle, scale, false, false)
    , mFluids(fluids)
{
    setObjectType(OT_ICY_HOT);
}

IcyHot::~IcyHot() {}

// Text is compared in lower case, and a value that matches no known word leaves the default
// standing: cold for the temperature, a plain emitter for the kind.
void IcyHot::setProperties(Tavrin::PropertyList const& list)
{
    InteractiveObject::setProperties(list);
    if (Tavrin::Property const* p = list.getValueForKey("TemperatureType")) {
        std::string const text = Tavrin::StringHelper::toLower(p->asString());
        if (text == "hot")
            mTemperatureType = TT_HOT;
        else if (text == "cold")
            mTemperatureType = TT_COLD;
    }
    if (Tavrin::Property const* p = list.getValueForKey("ObjectType")) {
        if (Tavrin::StringHelper::toLower(p->asString()) == "icicle")
            mObjectKind = OK_ICICLE;
    }
    if (Tavrin::Property const* p = list.getValueForKey("ParticleSpeed"))
        mParticleSpeed = p->asFloat();
    if (Tavrin::Property const* p = list.getValueForKey("ParticlesPerSecond"))
        mParticlesPerSecond = p->asInt();
    if (Tavrin::Property const* p = list.getValueForKey("OffsetVariation"))
        mOffsetVariation = p->asFloat();
    // Offsets are numbered from 0 without gaps, since the first missing number ends the list. Each
    // gets a range of whole percent for the roll in _emit. Two offsets of 0.5 give 0 to 49 and 50
    // to 100; the roll stops at 99, so both get fifty chances.
    for (int i = 0;; ++i) {
        Tavrin::Property const* offset = list.getValueForKey("SpawnOffset" + std::to_string(i));
        if (offset == nullptr)
            break;
        float probability = 1.0f;
        if (Tavrin::Property const* p = list.getValueForKey("SpawnOffsetProbability" + std::to_string(i)))
            probability = p->asFloat();
        // Later ranges hold one value more than their weight, as the level files expect.
        int const weight = int(std::trunc(probability * 100.0f));
        int const low = mSpawnRanges.empty() ? 0 : mSpawnRanges.back().second + 1;
        int const high = mSpawnRanges.empty() ? weight - 1 : low + weight;
        mSpawnOffsets.push_back(offset->asVector2());
        mSpawnRanges.emplace_back(low, high);
    }
    if (Tavrin::Property const* p = list.getValueForKey("ShowGlow"))
        mShowGlow = p->asInt() != 0;
    // The pulse starts at a random point between 0 and 5 seconds, the whole span of GLOW_DURATION,
    // so objects made together need not pulse in step. Without the pulse the glow keeps a fixed
    // full tint.
    if (mShowGlow) {
        mGlowTimer = float(std::rand() % 10001) * 0.0005f;
    } else if (SPRITE_GLOW < int(getSpriteCount())) {
        getSpriteAt(SPRITE_GLOW)->setTint(Tavrin::Color(255, 255, 255, 255));
    }
}

void IcyHot::_initFinished()
{
    // Repeats the tint of setProperties, which skips it when the glow sprite has not been added by
    // then.
    if (!mShowGlow && SPRITE_GLOW < int(getSpriteCount()))
        getSpriteAt(SPRITE_GLOW)->setTint(Tavrin::Color(255, 255, 255, 255));
    if (_isIcicle()) {
        if (Tavrin::Sprite* body = getSpriteAt(SPRITE_BODY))
            body->playAnimation("ICICLE_IDLE");
    }
}

void IcyHot::particleHasCollided(Fluids* fluids, ParticleDescription const& particle, int shape, bool& remove)
{
    // Anything but steam stays in its fluid and gets the ordinary collision answer of the base
    // class.
    if (particle.fluidType != GC::FLUID_TYPE_STEAM) {
        remove = false;
        _handleCollision(fluids, particle, shape);
        return;
    }
    // The read part of the queue is cut off only once it makes up at least half the buffer, so an
    // erase never moves more entries than it drops. With 6 entries and 3 read, 3 go and 3 move to
    // the front. The head must return to 0 with it, or unread drops would be skipped.
    if (mQueueHead > 0 && mQueueHead * 2 >= mQueue.size()) {
        mQueue.erase(mQueue.begin(), mQueue.begin() + long(mQueueHead));
        mQueueHead = 0;
    }
    // The drop is queued before the callback runs, so a listener asking for getQueuedCount already
    // finds it counted.
    mQueue.push_back(GC::FLUID_TYPE_WATER);
    remove = true;
    if (mStateChangeCallback.isNull())
        return;
    StateChangeCallbackParameters record;
    record.state = STATE_STEAM_TAKEN;
    // The position is looked up from the particle itself; if its fluid set or slot is not found,
    // the record keeps its default position and is still sent.
    if (fluids != nullptr) {
        Tavrin::FluidParticleSet* set = fluids->getParticlesForFluid(particle.fluidType);
        if (Tavrin::FluidParticle* p = set != nullptr ? set->getParticle(particle.particleIndex) : nullptr)
            record.position = p->pos;
    }
    // The local copy keeps the callback alive through the call, even if the listener sets another
    // one on this object meanwhile.
    Tavrin::SharedPtr<Tavrin::Callback> const callback = mStateChangeCallback;
    callback->invoke(&record);
}

void IcyHot::update(float dt)
{
    InteractiveObject::update(dt);
    // The timer runs for every kind but only an icicle shines. It restarts from 0 and does not
    // carry the excess, so a long step gives one shine, not several.
    mAnimationTimer += dt;
    if (mAnimationTimer >= ANIMATION_TIMER) {
        mAnimationTimer = 0.0f;
        if (_isIcicle()) {
            if (Tavrin::Sprite* body = getSpriteAt(SPRITE_BODY))
                body->playAnimation("ICICLE_SHINE");
        }
    }
    // The timer runs up to GLOW_DURATION and back down to 0, clamped at both ends, so a full pulse
    // takes 10 seconds.
    if (mShowGlow) {
        if (mGlowRising) {
            mGlowTimer += dt;
            if (mGlowTimer >= GLOW_DURATION) {
                mGlowTimer = GLOW_DURATION;
                mGlowRising = false;
            }
        } else {
            mGlowTimer -= dt;
            if (mGlowTimer <= 0.0f) {
                mGlowTimer = 0.0f;
                mGlowRising = true;
            }
        }
        // The sine eases the turn at both ends. A timer of 0 gives wave 0 and a grey of about 128,
        // 2.5 gives 0.5 and 160, and 5 gives 1 and 192.
        float const wave = 0.5f + 0.5f * std::sin(mGlowTimer / GLOW_DURATION * PI - PI / 2.0f);
        int const g = std::min(255, std::max(0, int(128.0f + wave * 64.0f)));
        if (SPRITE_GLOW < int(getSpriteCount()))
            getSpriteAt(SPRITE_GLOW)->setTint(Tavrin::Color(uint8_t(g), uint8_t(g), uint8_t(g), uint8_t(g)));
    }
    // Comes after the base update has moved the object, so drops start from this step's position.
    _emit(dt);
}

// Each drop within the kernel radius goes to just past it, by the fluid's own
// estimates of the distance and of its inverse.
void IcyHot::_pushAside(Vector2 const& spawn, float h)
{
    // The push works on squared distances and takes a root only for drops inside the radius; false
    // means the drop stays where it is.
    auto const push = [&spawn, h](Vector2 const& position, Vector2& shift) {
        Vector2 const toSpawn = spawn - position;
        float const distSqr = dot(toSpawn, toSpawn);
        if (distSqr >= h * h)
            return false;
        // A drop on the spawn point itself goes the way the drops fall.
        Vector2 const away = distSqr > 0.0f ? toSpawn * -Tavrin::fastInverseSqrt(distSqr) : Vector2(0.0f, -1.0f);
        // With h at 10 and a drop 4 away, the shift is about 6.001, which leaves it about 10.001
        // from the spawn point. The extra 0.001 puts it outside the radius tested above.
        shift = away * (h - Tavrin::fastSqrt(distSqr) + 0.001f);
        return true;
    };
    // The fluid is used unchecked here, so the caller must have ruled out null, as _emit does.
    clearSpawn(*mFluids, mRecentParticles, NUM_LOOPS_FIND_SPAWN_POS, push);
}

void IcyHot::_emit(float dt)
{
    // The fraction is carried over: 30 per second at a step of 1/60 adds 0.5, so a drop falls due
    // every second step. The whole part is spent even if nothing is queued, so idle time saves up
    // no burst for the next steam.
    mEmitAccumulator += float(mParticlesPerSecond) * dt;
    float const whole = std::trunc(mEmitAccumulator);
    mEmitAccumulator -= whole;
    int const n = int(whole);
    Vector2 offset(0.0f, 0.0f);
    for (int i = 0; i < n && mQueueHead < mQueue.size(); ++i) {
        if (mFluids == nullptr)
            break;
        GC::FluidType const fluid = mQueue[mQueueHead];
        // The first range holding the roll wins. If the ranges leave a gap at the top, a roll
        // there keeps the offset of the previous drop in this call, or zero for the first.
        int const roll = std::rand() % 100;
        for (size_t k = 0; k < mSpawnRanges.size(); ++k) {
            if (roll >= mSpawnRanges[k].first && roll <= mSpawnRanges[k].second) {
                offset = mSpawnOffsets[k];
                break;
            }
        }
        // Offsets are in the object's own frame, so they are scaled first and then turned with it.
        Vector2 const scale = getWorldScale();
        Vector2 spawn =
            getWorldPosition() + rotate(Vector2(offset.x * scale.x, offset.y * scale.y), getWorldAngle());
        // The scatter is added after the rotation, so it runs along the world's x axis whatever
        // the object's angle, to either side with equal chance.
        if (mOffsetVariation != 0.0f) {
            float v = mOffsetVariation * float(std::rand()) / 2147483648.0f;
            if (std::rand() % 100 < 50)
                v = -v;
            spawn.x += v;
        }
        // Room is made before the drop is added, so that it does not start on top of the ones
        // before it.
        _pushAside(spawn, GC::FluidDescriptions[fluid].h);
        int const slot = mFluids->addParticle(fluid, GC::FluidDescriptions[fluid].particleMass, spawn,
                                              spawn + Vector2(0.0f, dt * mParticleSpeed), 0.0f);
        // A full fluid keeps the drop queued for a later step, so none is lost.
        if (slot < 0)
            break;
        // Remembered so that the next drop can push this one aside. The head moves on only here,
        // after the particle was really made.
        ParticleDescription made;
        made.fluidType = fluid;
        made.particleIndex = slot;
        mRecentParticles.push(made);
        ++mQueueHead;
    }
    // Once all is read the buffer starts over from the front, which spares the erase in
    // particleHasCollided.
    if (mQueueHead == mQueue.size()) {
        mQueue.clear();
        mQueueHead = 0;
    }
}

void IcyHot::draw(Tavrin::SpriteBatch* batch, DrawLayer layer, bool debug, float lineWidth)
{
    // Once a frame, on the body's layer: the multiplying glow would darken with every pass.
    if (batch == nullptr || getSpriteCount() <= size_t(SPRITE_BODY) || layer != getSpriteLayer(SPRITE_BODY))
        return;
    // Batched sprites are drawn with the blend in force at the flush, so what is waiting must go
    // out before the blend changes, and the glow before it changes back.
    batch->flush();
    batch->start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
    // The background is multiplied by glow colour plus one minus glow alpha: where colour equals
    // alpha it stays as it was, where colour is lower it darkens.
    Tavrin::GraphicsGL::setAlphaBlending(true, GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA);
    getSpriteAt(SPRITE_GLOW)->draw(batch);
    batch->flush();
    // Returns to the blend for premultiplied alpha, which the body and whatever is drawn after
    // this object rely on.
    Tavrin::GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    batch->start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
    getSpriteAt(SPRITE_BODY)->draw(batch);
    if (debug)
        debugDrawShapes(batch, Tavrin::Color::Red, lineWidth);
}

} // namespace Varno
