// Reading an emitter description, and the spawn events that turn it into
// particles placed, launched and sized by the node's world transform.
#include "engine/particles/ParticleEmitter.h"

#include "engine/core/FileManager.h"
#include "engine/core/Logger.h"
#include "engine/core/MemberCallback.h"
#include "engine/core/Property.h"
#include "engine/core/PropertyList.h"
#include "engine/core/XMLDocument.h"
#include "engine/graphics/TextureManager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Tavrin {

namespace {

// Turns an XML tree into ranges, zones, directions and textures, and rolls particles from them
// whenever a spawn event falls due. loadFromXML starts the read, _xmlFileLoaded parses and frees
// the buffer and then reports to the caller's callback. After that update drives the emitter: it
// spends the timer on _emit, steps the particle set and adds gravity to the forces. Emission needs
// mActive, a nonzero mEmitCount and a nonzero mEmitInterval; the interval is first rolled by the
// parser and again at the end of _emit. The rolls come from std::rand, so adding or reordering one
// changes the sequence of all later ones.
float const TWO_PI = 6.2831855f;
// A full turn in 10000 steps of rand() mod 10001.
float const ZONE_ANGLE_STEP = 0.0006283185f;

// Reads a range element: false without its low attribute; the high one defaults to the low one.
bool readRange(XMLDocument::Iterator const& element, char const* low, char const* high, Property& min,
               Property& max)
{
    if (!element.getAttribute(low, min))
        return false;
    if (!element.getAttribute(high, max))
        max = min;
    return true;
}

// Without a min attribute both values stay as they were, so the constructor's defaults survive an
// incomplete element. A lone min gives a fixed value, since readRange copies it to max.
void readFloatRange(XMLDocument::Iterator const& element, float& min, float& max)
{
    Property low, high;
    if (!readRange(element, "min", "max", low, high))
        return;
    min = low.asFloat();
    max = high.asFloat();
}

void readVectorRange(XMLDocument::Iterator const& element, Vector2& min, Vector2& max)
{
    Property low, high;
    if (!readRange(element, "min", "max", low, high))
        return;
    min = low.asVector2();
    max = high.asVector2();
}

// A vector of length 1e-8 or less comes back unchanged, which avoids dividing by zero; callers can
// therefore get a zero vector instead of a unit one.
Vector2 normalised(Vector2 v)
{
    float const length = v.length();
    if (length > 1e-8f)
        v /= length;
    return v;
}

} // namespace

// A fresh emitter stays idle: mActive is false and mEmitInterval is 0, and update tests both. An
// mEmitCount of -1 means no limit, because update counts down positive values only.
ParticleEmitter::ParticleEmitter(int maxParticles)
    : mGravityScale(1.0f)
    , mEmitCount(-1)
    , mActive(false)
    , mScreenSpace(false)
    , mSizeMin(1.0f, 1.0f)
    , mSizeMax(1.0f, 1.0f)
    , mStartSizeMin(1.0f, 1.0f)
    , mStartSizeMax(1.0f, 1.0f)
    , mGrowToSizeMin(1.0f, 1.0f)
    , mGrowToSizeMax(1.0f, 1.0f)
    , mSpeedMin(0.0f)
    , mSpeedMax(0.0f)
    , mScreenSpeedMin(0.0f)
    , mScreenSpeedMax(0.0f)
    , mRateMin(0.0f)
    , mRateMax(0.0f)
    , mMassMin(1.0f)
    , mMassMax(1.0f)
    , mAngleMin(0.0f)
    , mAngleMax(0.0f)
    , mOmegaMin(0.0f)
    , mOmegaMax(0.0f)
    , mLifeTimeMin(0.0f)
    , mLifeTimeMax(0.0f)
    , mFadeTimeMin(0.5f)
    , mFadeTimeMax(0.5f)
    , mApexStart(0.0f)
    , mApexEnd(0.0f)
    , mSizeSlerpStart(false)
    , mSizeSlerpEnd(false)
    , mEmitInterval(0.0f)
    , mEmitTimer(0.0f)
    , mParticleSet(maxParticles > 0 ? unsigned(maxParticles) : 0u)
    , mHasGravity(false)
{
}

// The node's own destructor unlinks the emitter from its parent, so it may go
// before the bone or spout it hangs from.
ParticleEmitter::~ParticleEmitter() {}

void ParticleEmitter::loadFromXML(std::string const& path, SharedPtr<Callback> loaded)
{
    mLoadedCallback = loaded;
    SharedPtr<Callback> read = static_pointer_cast<Callback>(SharedPtr<MemberCallback<ParticleEmitter>>(
        new MemberCallback<ParticleEmitter>(this, &ParticleEmitter::_xmlFileLoaded)));
    FileManager::getInstancePtr()->readFile(path, read, PropertyList(), FileManager::PLATFORM_TAGGED_FIRST);
}

// Takes over the record's buffer: it is freed once _parse has returned and its document is gone,
// and the pointer is nulled so the record no longer refers to freed memory. The flag passed on
// says that a buffer arrived, not that it held a usable description; it stays true when _parse
// finds no "Emitter" root.
void ParticleEmitter::_xmlFileLoaded(void* params)
{
    auto* record = static_cast<FileManager::ReadFileCallbackParameters*>(params);
    bool read = record != nullptr && record->buffer != nullptr;
    if (read) {
        _parse(record->buffer, record->length);
        delete[] record->buffer;
        record->buffer = nullptr;
    } else {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "ParticleEmitter: could not read \"%s\"",
                       record != nullptr ? record->path.c_str() : "");
    }
    if (!mLoadedCallback.isNull()) {
        // Held for the call: the receiver may load another description.
        SharedPtr<Callback> loaded = mLoadedCallback;
        // The receiver gets a pointer to a local bool, so it must read the value during the call
        // and not keep the pointer.
        loaded->invoke(&read);
    }
}

// Zones, textures and directions are appended, so parsing a second description adds to those
// lists, while the ranges and flags it mentions are overwritten. Children are handled in document
// order, which matters where two elements write the same field.
void ParticleEmitter::_parse(char* buffer, uint32_t length)
{
    XMLDocument document(buffer, length, "Emitter");
    if (document.mRootNode == nullptr) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "ParticleEmitter: no \"Emitter\" description, nothing loaded");
        return;
    }
    XMLDocument::Iterator root(document.mRootNode);
    Property value;
    if (root.getAttribute("name", value))
        setName(value.asString());
    if (root.getAttribute("maxParticles", value)) {
        int const count = value.asInt();
        // A negative count would wrap to an enormous allocation, a huge one is one.
        if (count >= 0 && count <= MAX_PARTICLES)
            mParticleSet.initParticles(unsigned(count));
        else
            Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "ParticleEmitter: maxParticles %d ignored (0 to %d)", count, MAX_PARTICLES);
    }
    if (root.getAttribute("active", value))
        mActive = value.asInt() != 0;

    for (XMLDocument::Iterator child = root.getChildIterator(); child.mCurrent != nullptr; ++child) {
        std::string const name = child.getNodeName();
        if (name == "EmitterZones") {
            for (XMLDocument::NamedIterator zone = child.getChildNamedIterator("EmitterZone");
                 zone.mCurrent != nullptr; ++zone) {
                EmitterZone z;
                if (zone.getAttribute("position", value))
                    z.position = value.asVector2();
                if (zone.getAttribute("radius", value))
                    z.radius = value.asFloat();
                if (zone.getAttribute("rect", value))
                    z.rect = value.asVector2();
                // A rejected count leaves the zone's default ringParticles in place, and the rest
                // of the zone is still used.
                if (zone.getAttribute("ringparticles", value) && acceptRingParticles(value.asInt()))
                    z.ringParticles = value.asInt();
                if (zone.getAttribute("ringradius", value))
                    z.ringRadius = value.asFloat();
                mZones.push_back(z);
            }
        } else if (name == "Textures") {
            for (XMLDocument::NamedIterator texture = child.getChildNamedIterator("Texture");
                 texture.mCurrent != nullptr; ++texture) {
                // An entry without a path takes no place in mTextures, so the indices given to
                // particles run over the loaded entries alone.
                if (texture.getAttribute("path", value))
                    mTextures.push_back(TextureManager::getInstancePtr()->getTexture(value.asString()));
            }
        } else if (name == "Gravity") {
            if (child.getAttribute("force", value)) {
                mGravity = value.asVector2();
                mHasGravity = true;
            }
        } else if (name == "Particles") {
            // Counts spawn events, not particles: a number of 5 with a ring zone of 8 can yield 40
            // particles. 0 emits nothing and a negative number never runs out.
            if (child.getAttribute("number", value))
                mEmitCount = value.asInt();
            for (XMLDocument::Iterator range = child.getChildIterator(); range.mCurrent != nullptr; ++range) {
                std::string const kind = range.getNodeName();
                if (kind == "Size") {
                    readVectorRange(range, mSizeMin, mSizeMax);
                    // Size also fills the grow-to range, as a default for descriptions without
                    // GrowToSize. A GrowToSize element must therefore come after Size, or this
                    // line overwrites it. The two are rolled separately in _emit, so a range of 10
                    // to 20 may give a size of 12 that moves on to 18.
                    readVectorRange(range, mGrowToSizeMin, mGrowToSizeMax);
                } else if (kind == "StartSize") {
                    readVectorRange(range, mStartSizeMin, mStartSizeMax);
                } else if (kind == "GrowToSize") {
                    readVectorRange(range, mGrowToSizeMin, mGrowToSizeMax);
                } else if (kind == "Directions") {
                    for (XMLDocument::NamedIterator direction = range.getChildNamedIterator("Direction");
                         direction.mCurrent != nullptr; ++direction) {
                        Property low, high;
                        // Directions are kept in radians for the cos and sin in _emit, while the
                        // Angle and Omega ranges stay in degrees, as the particle stores them.
                        if (readRange(direction, "min", "max", low, high))
                            mDirections.push_back(std::make_pair(low.asFloat() * ParticleSet::DEGREES_TO_RADIANS,
                                                                 high.asFloat() * ParticleSet::DEGREES_TO_RADIANS));
                    }
                } else if (kind == "Speed") {
                    readFloatRange(range, mSpeedMin, mSpeedMax);
                } else if (kind == "ScreenSpeed") {
                    readFloatRange(range, mScreenSpeedMin, mScreenSpeedMax);
                } else if (kind == "ParticlesPerSecond") {
                    Property low, high;
                    if (readRange(range, "min", "max", low, high)) {
                        mRateMin = low.asFloat();
                        mRateMax = high.asFloat();
                        // update does nothing while the interval is 0, and _emit rolls a new one
                        // only after an event, so the first interval has to be rolled here.
                        mEmitInterval = _nextInterval();
                    }
                } else if (kind == "Mass") {
                    readFloatRange(range, mMassMin, mMassMax);
                } else if (kind == "Angle") {
                    readFloatRange(range, mAngleMin, mAngleMax);
                } else if (kind == "Omega") {
                    readFloatRange(range, mOmegaMin, mOmegaMax);
                } else if (kind == "LifeTime") {
                    readFloatRange(range, mLifeTimeMin, mLifeTimeMax);
                } else if (kind == "FadeTime") {
                    readFloatRange(range, mFadeTimeMin, mFadeTimeMax);
                } else if (kind == "Apex") {
                    Property start, end;
                    // A lone start sets both ages, so the growth from the start size ends at the
                    // same age at which the move to the grow-to size begins.
                    if (readRange(range, "start", "end", start, end)) {
                        mApexStart = start.asFloat();
                        mApexEnd = end.asFloat();
                    }
                } else if (kind == "SizeSlerp") {
                    Property start, end;
                    if (readRange(range, "start", "end", start, end)) {
                        mSizeSlerpStart = start.asInt() != 0;
                        mSizeSlerpEnd = end.asInt() != 0;
                    }
                }
            }
        }
    }
}

// Tests the upper bound alone. Zero or a negative count passes and makes the ring loop in _emit
// run no times, so such a zone uses up events without adding particles.
bool ParticleEmitter::acceptRingParticles(int count)
{
    if (count <= MAX_PARTICLES)
        return true;
    Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "ParticleEmitter: ringparticles %d ignored (at most %d)", count, MAX_PARTICLES);
    return false;
}

// The roll covers 0 to 10000, so both ends can come up. For a = 2 and b = 6, a roll of 2500 gives
// 2 + 2500 * 0.0004 = 3. Equal ends still use up one rand() call.
float ParticleEmitter::_random(float a, float b)
{
    return a + float(std::rand() % 10001) * ((b - a) / 10000.0f);
}

// The two rolls sit in separate statements because C++ leaves the evaluation order of arguments
// open; this way x is always rolled before y. The axes are independent, so proportions vary
// between the two ends.
Vector2 ParticleEmitter::_randomVector(Vector2 const& a, Vector2 const& b)
{
    float const x = _random(a.x, b.x);
    float const y = _random(a.y, b.y);
    return Vector2(x, y);
}

// Turns events per second into seconds between events: a rate of 20 gives 0.05. A rate of 0 gives
// 0 instead of dividing by it, and update takes that as no emission.
float ParticleEmitter::_nextInterval() const
{
    float const rate = _random(mRateMin, mRateMax);
    return rate != 0.0f ? 1.0f / rate : 0.0f;
}

// New particles are added before the set is stepped, so they take part in this frame's step.
// Gravity is added after it and so counts from the next step on.
void ParticleEmitter::update(float dt)
{
    if (mActive && mEmitCount != 0 && mEmitInterval != 0.0f) {
        mEmitTimer += dt;
        // With an interval of 0.05 and 0.12 on the timer, due is 2.4: two events run and 0.02
        // stays on the timer for the next frame.
        float const due = mEmitTimer / mEmitInterval;
        if (due >= 1.0f) {
            // Every due event is spent, but no more run than the set has slots:
            // the ones past that could only be skipped, and a runaway rate
            // would otherwise hold the frame for millions of them.
            float const whole = std::floor(due);
            // The remainder must be taken before the loop, since _emit replaces mEmitInterval. If
            // the division overflowed to infinity, the subtraction would spoil the timer for good,
            // so it restarts at 0.
            mEmitTimer = std::isfinite(whole) ? mEmitTimer - mEmitInterval * whole : 0.0f;
            int const capacity = std::max(int(mParticleSet.getCapacity()), 1);
            // Comparing as floats first keeps a value too large for int from being converted,
            // which would be undefined.
            int const events = whole < float(capacity) ? int(whole) : capacity;
            for (int i = 0; i < events && mEmitCount != 0; ++i) {
                _emit();
                if (mEmitCount > 0)
                    --mEmitCount;
            }
        }
    }

    mParticleSet.updateParticles(dt);

    Vector2 const pull = mGravity * mGravityScale;
    // The highest index is inclusive; the capacity test ends the loop before the first dereference
    // when the pool has no slots.
    for (int32_t i = 0; i <= mParticleSet.getHighestIndex() && unsigned(i) < mParticleSet.getCapacity(); ++i) {
        Particle& p = *mParticleSet.getParticle(i);
        if (p.alive && p.useForce)
            p.force += pull;
    }
}

// One event picks one zone, one point and one base direction, shared by all particles of the ring;
// speed, sizes, mass, spin, life and texture are rolled per particle. Without zones a single
// particle starts at the node's world position.
void ParticleEmitter::_emit()
{
    Vector2 const worldScale = getWorldScale();
    Vector2 point = getWorldPosition();
    int ringCount = 1;
    float ringRadius = 0.0f;
    if (!mZones.empty()) {
        EmitterZone const& zone = mZones[size_t(std::rand()) % mZones.size()];
        // The radius is rolled evenly, not the area, so points gather toward the centre: half of
        // them land in the inner half of the radius, a quarter of the disc. The box offset is
        // added on top, so a zone with both radius and rect spreads over their sum.
        float const r = _random(0.0f, zone.radius);
        float const t = float(std::rand() % 10001) * ZONE_ANGLE_STEP;
        float const boxX = _random(-zone.rect.x / 2.0f, zone.rect.x / 2.0f);
        float const boxY = _random(-zone.rect.y / 2.0f, zone.rect.y / 2.0f);
        point += (zone.position + Vector2(std::cos(t), std::sin(t)) * r) * worldScale +
                 Vector2(boxX, boxY) * worldScale;
        // Owners may append zones at run time; a ring never outgrows the largest set.
        ringCount = std::min(zone.ringParticles, int32_t(MAX_PARTICLES));
        ringRadius = zone.ringRadius;
    }

    float base = 0.0f;
    if (!mDirections.empty()) {
        std::pair<float, float> const& range = mDirections[size_t(std::rand()) % mDirections.size()];
        base = _random(range.first, range.second);
    }

    for (int i = 0; i < ringCount; ++i) {
        // Spaces the ring evenly: four particles get 0, a quarter, a half and three quarters of a
        // turn. The base direction is added for the launch but not for the place on the ring, so
        // before the node's transform a base of 0 flies outward and a base of half a turn flies
        // inward.
        float const a = float(i) * TWO_PI / float(ringCount);
        float const speed = mScreenSpace ? _random(mScreenSpeedMin, mScreenSpeedMax) : _random(mSpeedMin, mSpeedMax);
        // Normalised after the transform, so that a scaled node does not change the launch speed.
        Vector2 const direction = normalised(transformVector(Vector2(std::cos(base + a), std::sin(base + a))));
        Vector2 const velocity = direction * speed;

        Vector2 position = point;
        if (ringRadius > 0.0f) {
            // A lone particle is moved ringRadius along its own flight direction, without the
            // world scale that rings get. At speed 0 there is no direction and it stays at the
            // point.
            if (ringCount < 2)
                position = point + normalised(velocity) * ringRadius;
            else
                position = point + Vector2(std::cos(a) * ringRadius * worldScale.x,
                                           std::sin(a) * ringRadius * worldScale.y);
        }

        // The node's scale is baked into the sizes at spawn, so scaling the node later does not
        // resize particles already in flight.
        Vector2 const size = _randomVector(mSizeMin, mSizeMax) * worldScale;
        Vector2 const growToSize = _randomVector(mGrowToSizeMin, mGrowToSizeMax) * worldScale;
        Vector2 const startSize = _randomVector(mStartSizeMin, mStartSizeMax) * worldScale;
        float const mass = _random(mMassMin, mMassMax);
        float const angle = _random(mAngleMin, mAngleMax);
        float const omega = _random(mOmegaMin, mOmegaMax);
        float const life = _random(mLifeTimeMin, mLifeTimeMax);
        float const fadeTime = _random(mFadeTimeMin, mFadeTimeMax);
        // Without textures no index is valid; -1 keeps the particle from being drawn.
        int const texture = mTextures.empty() ? -1 : int(size_t(std::rand()) % mTextures.size());

        // A full set skips the particle; its draws are made all the same.
        int index = -1;
        // The launch speed is carried by the gap between the position and the previous one; the
        // velocity and force arguments start at zero.
        if (!mParticleSet.addParticle(mass, position, position - velocity, angle, size, Vector2(), Vector2(), life,
                                      omega, texture, index))
            continue;
        Particle& p = *mParticleSet.getParticle(index);
        // These fields must be set after addParticle: spawn turns useForce on, sets growToSize to
        // the size and fadeOutTime to 0.5. It does not touch startSize, the apex ages or the slerp
        // flags, so a reused slot would otherwise keep those of its former particle.
        p.useForce = mHasGravity;
        p.startSize = startSize;
        p.growToSize = growToSize;
        p.fadeOutTime = fadeTime;
        p.apexStart = mApexStart;
        p.apexEnd = mApexEnd;
        p.sizeSlerpStart = mSizeSlerpStart;
        p.sizeSlerpEnd = mSizeSlerpEnd;
    }

    // Rolled even when the set was full. If several events run in one update, the last roll is the
    // one that times the next event.
    mEmitInterval = _nextInterval();
}

// Live particles hold indices into mTextures, so the list may grow between frames, but reordering
// it would change what they show.
void ParticleEmitter::draw(SpriteBatch* batch)
{
    if (batch == nullptr)
        return;
    mParticleSet.drawParticles(*batch, mTextures, Color(255, 255, 255, 255), DRAW_LAYER);
}

} // namespace Tavrin
