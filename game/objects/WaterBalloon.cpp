// The water balloon's keys, fill, growth, lift, pops, release of its fluid,
// its mouth on a spout, the neck it draws there and its string.
#include "game/objects/WaterBalloon.h"

#include "engine/core/Logger.h"
#include "engine/core/ScreenCoord.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpriteAnimation.h"
#include "engine/graphics/SpriteBatch.h"
#include "engine/graphics/TextureManager.h"
#include "engine/particles/ParticleSet.h"
#include "game/fluids/Fluids.h"
#include "game/fluids/SeaweedStrand.h"
#include "game/objects/InteractiveObjectInternal.h"
#include "game/objects/Spout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>

namespace Varno {

using Tavrin::Property;
using Tavrin::PropertyList;
using Tavrin::Vector2;
using namespace detail::objects;

namespace {

// Writes out only when the key is present, so a missing key keeps the member's default or earlier
// value. The primary template has no body, so a type needs its own specialization before it can be
// read.
template <typename T> void readValue(PropertyList const& list, char const* key, T& out);
template <> void readValue<float>(PropertyList const& list, char const* key, float& out)
{
    if (Property const* p = list.getValueForKey(key))
        out = p->asFloat();
}
template <> void readValue<int32_t>(PropertyList const& list, char const* key, int32_t& out)
{
    if (Property const* p = list.getValueForKey(key))
        out = p->asInt();
}
template <> void readValue<Vector2>(PropertyList const& list, char const* key, Vector2& out)
{
    if (Property const* p = list.getValueForKey(key))
        out = p->asVector2();
}

// Divides component by component; a zero divisor gives 0 on that axis instead of infinity or NaN.
Vector2 divided(Vector2 const& a, Vector2 const& b)
{
    return Vector2(b.x != 0.0f ? a.x / b.x : 0.0f, b.y != 0.0f ? a.y / b.y : 0.0f);
}

// A quarter turn that keeps the length: (1, 0) becomes (0, 1).
Vector2 perpendicular(Vector2 const& d) { return Vector2(-d.y, d.x); }

} // namespace

WaterBalloon::WaterBalloon(Vector2 const& position, float angle, Vector2 const& scale)
    : Floater(position, angle, scale)
{
    setObjectType(OT_WATER_BALLOON);
}

// The spout may already be gone when the World empties itself; while the
// level runs, each is told of the other's removal.
WaterBalloon::~WaterBalloon() {}

// ---------------------------------------------------------------- properties

void WaterBalloon::setProperties(PropertyList const& list)
{
    Floater::setProperties(list);
    // Clearing first makes a repeated load replace the fill instead of adding to it; without the
    // key the present fill stays.
    if (Property const* p = list.getValueForKey("InitialParticles")) {
        mHeldFluids.clear();
        _readInitialParticles(p->asString());
    }
    readValue(list, "MinParticles", mMinParticles);
    readValue(list, "MaxParticles", mMaxParticles);
    readValue(list, "MinScale", mMinScale);
    readValue(list, "MaxScale", mMaxScale);
    readValue(list, "AttachVertIndex", mAttachVertIndex);
    readValue(list, "MouthSpriteIndex", mMouthSpriteIndex);
    readValue(list, "MouthSpriteAttachScaleFactor", mMouthSpriteAttachScaleFactor);
    readValue(list, "StretchPopThresholdMin", mStretchPopThresholdMin);
    readValue(list, "StretchPopThresholdMax", mStretchPopThresholdMax);
    readValue(list, "StretchPopVertThreshold", mStretchPopVertThreshold);
    if (Property const* p = list.getValueForKey("FingerPoppable"))
        mFingerPoppable = p->asInt() == 1;
    // Must follow the reading of MouthSpriteIndex, because _buildString starts the strand at that
    // sprite.
    if (Property const* p = list.getValueForKey("HasString")) {
        if (p->asInt() == 1)
            _buildString(list);
    }
}

// Reads pairs of a fluid name and a count separated by white space. A last name without its count
// is dropped with a warning, but the pairs before it have already been added.
void WaterBalloon::_readInitialParticles(std::string const& text)
{
    std::istringstream words(text);
    std::string name;
    std::string count;
    while (words >> name) {
        if (!(words >> count)) {
            Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_WARNING,
                                   "WaterBalloon: InitialParticles '%s' ends in a fluid without a count, ignored",
                                   text.c_str());
            return;
        }
        int n = 0;
        // %i also takes hexadecimal and octal, so "0x10" is 16 and "010" is 8. An unreadable, zero
        // or negative count skips its pair in silence; testing n > 0 before the cast keeps -1 from
        // becoming a huge unsigned number.
        if (std::sscanf(count.c_str(), "%i", &n) == 1 && n > 0)
            addFluidParticles(GC::stringToFluidType(name), unsigned(n));
    }
}

void WaterBalloon::_buildString(PropertyList const& list)
{
    float width = 0.25f;
    float length = 14.0f;
    int32_t segments = 15;
    float mass = 3.0f;
    std::string texture = "/Varno/Textures/white.png";
    readValue(list, "StringWidth", width);
    readValue(list, "StringLength", length);
    readValue(list, "StringSegments", segments);
    readValue(list, "StringParticleMass", mass);
    if (Property const* p = list.getValueForKey("StringTexture"))
        texture = p->asString();
    Tavrin::Sprite* mouth = _mouthSprite();
    Vector2 const base = mouth != nullptr ? mouth->getWorldPosition() : getWorldPosition();
    // Built apart from mString and moved in only after init succeeds, so the member never holds a
    // half-made strand. A refusal also drops the string from an earlier load.
    std::unique_ptr<SeaweedStrand> string(new SeaweedStrand());
    // The strand itself says why it refuses.
    if (!string->init(width, length, segments, base, mass, 0.0f, Vector2(0.0f, -1.0f))) {
        mString.reset();
        return;
    }
    string->setTexture(Tavrin::TextureManager::getInstancePtr()->getTexture(texture));
    string->setGravity(GC::GRAVITY_MAG * -0.2f * Tavrin::ScreenCoord::sResConvert.y);
    string->setSwayForce(10.0f);
    string->setDampingFactor(0.992f);
    mString = std::move(string);
    // The unshrunk length, 14 / 15 or about 0.93 by default. update shortens the string from this
    // value each step, so the shrinking does not compound.
    mStringSegmentLength = length / float(segments);
}

// ---------------------------------------------------------------- fill and growth

void WaterBalloon::addFluidParticles(GC::FluidType fluid, unsigned int n)
{
    // Signed 64-bit arithmetic lets room go negative when more is held than the maximum, and keeps
    // a large n from wrapping. With 45 held, a maximum of 50 and n = 10, only 5 go in.
    int64_t const room = int64_t(mMaxParticles) - int64_t(mHeldFluids.size());
    int64_t const count = std::min(int64_t(n), room);
    if (count <= 0)
        return;
    mHeldFluids.insert(mHeldFluids.end(), size_t(count), fluid);
    _updateScale();
    // A fill report lists just the particles added now, while a pop report lists everything held.
    // The scale is already updated, so the callback sees the new size.
    mScratchFluids.assign(size_t(count), fluid);
    _report(mAttachedSpout != nullptr ? WBCR_FILLED_FROM_SPOUT : WBCR_FILLED_FREE, mScratchFluids, fluid);
    // A full balloon lets go of its spout by itself, after the fill report, so the callback hears
    // of the fill first. The spout is tested again because the callback may already have untied
    // it.
    if (int64_t(mHeldFluids.size()) == int64_t(mMaxParticles) && mAttachedSpout != nullptr)
        _detachFromSpout();
}

bool WaterBalloon::containsFluidType(int fluid)
{
    return std::find(mHeldFluids.begin(), mHeldFluids.end(), fluid) != mHeldFluids.end();
}

int WaterBalloon::numParticlesOfFluidType(int fluid) const
{
    return int(std::count(mHeldFluids.begin(), mHeldFluids.end(), fluid));
}

// How far the fill lies between the minimum and the maximum, not the share of the maximum. With 15
// and 50, holding 15 or fewer gives 0, 32 gives 17 / 35 or about 0.49, and 50 gives 1. Scale, mass
// and stretch limit all follow it.
float WaterBalloon::getCapacityInterpVal() const
{
    float const held = float(mHeldFluids.size());
    // An empty range would divide by zero: it is full at its one value.
    if (mMaxParticles <= mMinParticles)
        return held >= float(mMaxParticles) ? 1.0f : 0.0f;
    return clampf((held - float(mMinParticles)) / float(mMaxParticles - mMinParticles), 0.0f, 1.0f);
}

// Derives the size from the fill and the shrink progress, then what depends on size. With the
// default scales, c = 0.5 gives 2.35 + 1.65 * 0.5 = 3.175; halfway through a shrink to 0.2, d is
// 0.6 and the scale 1.905. It starts from the limits each time, never from the current scale, so
// repeated calls do not drift.
void WaterBalloon::_updateScale()
{
    float const c = getCapacityInterpVal();
    float d = 1.0f;
    if (mScalingDown) {
        // A duration of zero or less counts as finished, which also avoids dividing by zero.
        float const progress = mScaleDownDuration > 0.0f ? clampf(mScaleDownTime / mScaleDownDuration, 0.0f, 1.0f) : 1.0f;
        d = 1.0f + progress * (mScaleDownFactor - 1.0f);
    }
    Vector2 const scale = (mMinScale + (mMaxScale - mMinScale) * c) * d;
    setLocalScale(scale);
    _updateSpringDs();
    auto const& shapes = getLocalShapes();
    // With no outline, or an index outside it, the last radius stays in force.
    if (!shapes.empty() && mAttachVertIndex >= 0 && size_t(mAttachVertIndex) < shapes[0].size()) {
        // The attach vertex's distance from the centre at this scale; update measures stretch in
        // units of it.
        Vector2 const v = shapes[0][size_t(mAttachVertIndex)];
        mAttachRadius = Vector2(scale.x * v.x, scale.y * v.y).length();
    }
    mStretchPopThreshold = mStretchPopThresholdMin + c * (mStretchPopThresholdMax - mStretchPopThresholdMin);
}

// Both bounds start at 1, so the mass is 1 at every fill until they are made to differ.
void WaterBalloon::_updateMass() { _setPointMassMass(mMinMass + getCapacityInterpVal() * (mMaxMass - mMinMass)); }

// Only starts the clock; update advances it and resizes. The first call wins: later ones are
// ignored, and nothing in this class clears the flag again.
void WaterBalloon::goScaleDown(float duration, float factor)
{
    if (mScalingDown)
        return;
    mScalingDown = true;
    mScaleDownDuration = duration;
    mScaleDownTime = 0.0f;
    mScaleDownFactor = factor;
}

// ---------------------------------------------------------------- life

void WaterBalloon::_initFinished()
{
    Floater::_initFinished();
    setGravityScale(0.0f);
    // Can only be checked once the body exists. _drawAttachMouth fetches this point mass without a
    // range test of its own, so it relies on the repair here.
    if (getBody() != nullptr && (mAttachVertIndex < 0 || mAttachVertIndex >= getBodySize())) {
        Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_WARNING,
                               "WaterBalloon: AttachVertIndex %d names no point mass of %d, 0 taken", mAttachVertIndex,
                               getBodySize());
        mAttachVertIndex = 0;
    }
    // Comes after the index repair, since the attach radius is taken from that vertex.
    _updateScale();
    _updateMass();
    setLocalPosition(getLocalPosition());
    _applyConstraints();
    // The body starts at its fill's size: grown by the pull alone, it would
    // be stretched past its limit and pop before it ever moved.
    _updateGlobalShape(true);
    _updateGlobalShape(false);
    // Taken before _placeMouth first overwrites the sprite. Later placements start from these rest
    // values, so neither scale nor angle builds up from step to step.
    if (Tavrin::Sprite* mouth = _mouthSprite()) {
        mMouthRestScale = mouth->getLocalScale();
        mMouthRestAngle = mouth->getLocalAngle();
    }
}

void WaterBalloon::update(float dt)
{
    Floater::update(dt);
    Tavrin::ParticleSet* body = getBody();
    if (body != nullptr && dt > 0.0f) {
        // Dividing by dt cancels the step length: once integrated, the force closes 1% of the gap
        // to LIFT_SPEED per step, however long the step. At rest that adds 0.01 * 8 = 0.08 to the
        // upward speed; above 8 the sign flips and it brakes.
        float const lift = 0.01f * (LIFT_SPEED - getVelocity().y) / dt;
        for (int32_t i = 0; i < getBodySize(); ++i) {
            Tavrin::Particle& p = *body->getParticle(i);
            p.force.y += p.mass * lift;
        }
    }
    // Follows the base update so that the pinned vertex overrides where the simulation moved it,
    // and precedes the stretch test and the string, which both use the result.
    _placeMouth();
    _updateGlobalShape(false);

    if (body != nullptr && mAttachRadius > 0.0f && !getRemove()) {
        std::vector<Vector2> const& targets = getShapeTargets();
        int stretched = 0;
        for (int32_t i = 0; i < getBodySize() && size_t(i) < targets.size(); ++i) {
            // Stretch is relative to size: with a radius of 3 and a threshold of 0.5, a point mass
            // counts once it is 1.5 units from its target.
            if ((body->getParticle(i)->pos - targets[size_t(i)]).length() / mAttachRadius >= mStretchPopThreshold)
                ++stretched;
        }
        // Several points must be over the limit at once, 4 by default, so one vertex pulled by the
        // spout does not burst the balloon.
        if (stretched >= mStretchPopVertThreshold)
            _popWith(WBCR_STRETCHED);
    }

    _updateString(dt);

    // The clock advances before the resize, so the last step reaches or passes the duration, is
    // clamped to 1 and lands on the final size. After that the branch is no longer entered.
    if (mScalingDown && mScaleDownTime < mScaleDownDuration) {
        mScaleDownTime += dt;
        if (mString) {
            float const L = mStringSegmentLength;
            // Shrinks each segment from L to 0.05 L in step with the balloon; halfway it is 0.525
            // L.
            mString->setSegmentLength(L + clampf(mScaleDownTime / mScaleDownDuration, 0.0f, 1.0f) * (0.05f * L - L));
        }
        _updateScale();
    }
    if (mTouching)
        mTouchTime += dt;
}

void WaterBalloon::notifyObjectDestroyed(InteractiveObject* object)
{
    // The spout is gone: forget it before untying, so nothing writes into it.
    if (object != nullptr && object == static_cast<InteractiveObject*>(mAttachedSpout)) {
        mAttachedSpout = nullptr;
        mScratchFluids.clear();
        // The pointer is already null here, so a callback asking for the attached spout gets none;
        // in _detachFromSpout it is still set during the report.
        _report(WBCR_DETACHED, mScratchFluids, GC::FLUID_TYPE_WATER);
        if (Tavrin::Sprite* mouth = _mouthSprite()) {
            mouth->setVisible(true);
            mouth->playAnimation("bind");
            mouth->setLocalAngle(mMouthRestAngle);
        }
    }
}

// ---------------------------------------------------------------- touch

void WaterBalloon::handleTouchDown(Vector2 const&)
{
    mTouching = true;
    mTouchTime = 0.0f;
}

void WaterBalloon::handleTouchMoved(Vector2 const&, Vector2 const&) {}

// A press shorter than TAP_TIME is a tap. On a tied balloon it only unties, so popping it by
// finger takes another tap; a longer press does neither.
void WaterBalloon::handleTouchUp(Vector2 const&)
{
    // A release without a press is no tap.
    if (mTouching && mTouchTime < TAP_TIME) {
        if (mAttachedSpout != nullptr)
            _detachFromSpout();
        else if (mFingerPoppable)
            _popWith(WBCR_TAPPED);
    }
    mTouching = false;
    mTouchTime = -1.0f;
}

bool WaterBalloon::handleLostTouch() { return false; }

// The wide margin helps a finger find the balloon and lasts for the first SLOP_TIME of the press;
// after that the finger gets no extra reach.
float WaterBalloon::getTouchRadiusSlop()
{
    return !mTouching || mTouchTime < SLOP_TIME ? GC::INTERACTIVE_OBJECT_TOUCH_SLOP_RADIUS : 0.0f;
}

// ---------------------------------------------------------------- pops and release

void WaterBalloon::_report(int reason, std::vector<GC::FluidType>& contents, GC::FluidType fluid)
{
    if (mBalloonCallback.isNull())
        return;
    WaterBalloonCallbackParameters record;
    record.balloon = this;
    record.reason = reason;
    // Swapped in and back, so a report allocates nothing once warm.
    record.contents.swap(contents);
    record.fluidType = fluid;
    // This copy keeps the callback alive for the whole call, even if its handler replaces
    // mBalloonCallback.
    Tavrin::SharedPtr<Tavrin::Callback> const callback = mBalloonCallback;
    callback->invoke(&record);
    record.contents.swap(contents);
}

void WaterBalloon::_popWith(int reason)
{
    // A balloon already popped is not popped, or reported, twice.
    if (getRemove())
        return;
    // Reports a copy, so mHeldFluids stays whole for pop or convertToWater to release.
    mScratchFluids.assign(mHeldFluids.begin(), mHeldFluids.end());
    _report(reason, mScratchFluids, GC::FLUID_TYPE_WATER);
    setRemove(true);
}

void WaterBalloon::doPop(int reason) { _popWith(reason); }

void WaterBalloon::hitByTemperatureRay(int type)
{
    if (type == 1)
        doPop(WBCR_HOT_RAY);
    else if (type == 0)
        doPop(WBCR_COLD_RAY);
}

// Releases the fluid only; it neither reports a pop nor marks the balloon for removal. The fill is
// cleared before untying, so a callback that hears of the untying finds the balloon empty, and a
// second call releases nothing.
void WaterBalloon::pop(Fluids* fluids)
{
    _release(fluids, Vector2(0.0f, 0.0f), false);
    mHeldFluids.clear();
    if (mAttachedSpout != nullptr)
        _detachFromSpout();
}

ParticleDescription WaterBalloon::convertToWater(Fluids* fluids)
{
    // The index in the result is -1 when the fluids refused the last particle, so callers must
    // test it before use.
    ParticleDescription const last = _release(fluids, Vector2(0.0f, 5.0f), true);
    mHeldFluids.clear();
    if (mAttachedSpout != nullptr)
        _detachFromSpout();
    return last;
}

ParticleDescription WaterBalloon::_release(Fluids* fluids, Vector2 const& offset, bool water)
{
    ParticleDescription last;
    last.fluidType = 0;
    last.particleIndex = 0;
    size_t const held = mHeldFluids.size();
    if (fluids == nullptr || held == 0)
        return last;
    Tavrin::AABB const& box = getWorldAABB();
    Vector2 const size = (box.max - box.min) * 0.95f;
    // The smallest square grid that holds them all: 50 particles need 8 by 8, filling six rows and
    // two cells of the seventh.
    int const g = int(std::ceil(std::sqrt(float(held))));
    Vector2 const cell = size * (1.0f / float(g));
    // The integer half makes an odd grid sit centred, with g = 7 running from -3 to +3 cells,
    // while an even one sits half a cell low and left, with g = 8 running from -4 to +3.
    Vector2 const start = getWorldPosition() - cell * float(g / 2) + offset;
    size_t next = 0;
    for (int r = 0; r < g && next < held; ++r) {
        for (int k = 0; k < g && next < held; ++k, ++next) {
            int const fluid = water ? GC::FLUID_TYPE_WATER : int(mHeldFluids[next]);
            Vector2 const at = start + Vector2(float(k) * cell.x, float(r) * cell.y);
            // Looked up by the type being added, so converted particles get water's mass and not
            // that of the fluid they were.
            float const mass = GC::FluidDescriptions[fluid].particleMass;
            last.fluidType = fluid;
            last.particleIndex = fluids->addParticle(fluid, mass, at, at, 0.0f);
            // An index of -1 means no particle was made, so there is nothing to damp.
            if (last.particleIndex != -1)
                fluids->addParticleDamping(last, 0.1f, 8);
        }
    }
    return last;
}

// ---------------------------------------------------------------- the spout

void WaterBalloon::attachToSpout(Spout* spout)
{
    if (spout == nullptr) {
        // Only a tied balloon has anything to untie.
        if (mAttachedSpout != nullptr)
            _detachFromSpout();
        return;
    }
    // Tying to the same spout again must not untie first, or the callback would get a detachment
    // that never took place.
    if (spout == mAttachedSpout)
        return;
    // One spout each, one balloon each.
    if (mAttachedSpout != nullptr)
        _detachFromSpout();
    // The other balloon goes first, because its untying sets the spout's balloon to null; done
    // after _setBalloon(this) it would wipe out the new link.
    if (WaterBalloon* other = spout->getBalloon())
        other->_detachFromSpout();
    mAttachedSpout = spout;
    spout->_setBalloon(this);
    if (Tavrin::Sprite* mouth = _mouthSprite()) {
        // The sprite is hidden while tied, but its current animation still supplies the texture
        // frame for the neck in _drawAttachMouth.
        mouth->playAnimation("spout");
        mouth->setVisible(false);
    }
}

// Breaks both ends of the link. The spout forgets the balloon before the report, while
// mAttachedSpout is cleared after it, so the callback can still read which spout was left. A free
// balloon would report a detachment too, so test for a spout before calling.
void WaterBalloon::_detachFromSpout()
{
    if (mAttachedSpout != nullptr)
        mAttachedSpout->_setBalloon(nullptr);
    mScratchFluids.clear();
    _report(WBCR_DETACHED, mScratchFluids, GC::FLUID_TYPE_WATER);
    mAttachedSpout = nullptr;
    if (Tavrin::Sprite* mouth = _mouthSprite()) {
        mouth->setVisible(true);
        mouth->playAnimation("bind");
        mouth->setLocalAngle(mMouthRestAngle);
    }
}

// Needs an attached spout. Scales the offset before turning it, so the scale acts along the
// spout's own axes; the direction points from the spout's centre out through its mouth. Unturned,
// an offset of (2, 0) at scale 1.5 gives (3, 0) and (1, 0).
void WaterBalloon::_spoutMouth(Vector2& offset, Vector2& direction) const
{
    Vector2 const m = mAttachedSpout->getOffsetToMouth();
    Vector2 const s = mAttachedSpout->getWorldScale();
    offset = rotate(Vector2(m.x * s.x, m.y * s.y), mAttachedSpout->getWorldAngle());
    direction = unit(offset);
}

void WaterBalloon::_placeMouth()
{
    Tavrin::ParticleSet* body = getBody();
    bool const tied = mAttachedSpout != nullptr;
    Vector2 m;
    Vector2 u;
    if (tied)
        _spoutMouth(m, u);
    Vector2 mouthPoint = getWorldPosition();
    if (body != nullptr && mAttachVertIndex >= 0 && mAttachVertIndex < getBodySize()) {
        Tavrin::Particle& p = *body->getParticle(mAttachVertIndex);
        if (tied) {
            // Holds the vertex MOUTH_HANG beyond the spout's mouth. Old position and velocity are
            // reset with it, or the jump would be carried into the next step as motion.
            p.pos = mAttachedSpout->getWorldPosition() + m + u * MOUTH_HANG;
            p.oldPos = p.pos;
            p.vel = Vector2(0.0f, 0.0f);
        }
        mouthPoint = p.pos;
    }
    // The sprite sits right at the spout's mouth, not at the vertex hanging a little beyond it.
    if (tied)
        mouthPoint = mAttachedSpout->getWorldPosition() + m;
    Tavrin::Sprite* mouth = _mouthSprite();
    if (mouth == nullptr)
        return;
    Vector2 const scale = getWorldScale();
    mouth->setLocalPosition(rotate(divided(mouthPoint - getWorldPosition(), scale), -getWorldAngle()));
    // While shrinking, the local scale is left alone, so the mouth shrinks along with the balloon.
    if (!mScalingDown) {
        float const f = tied ? mMouthSpriteAttachScaleFactor : 1.0f;
        // Cancels the balloon's growth so the mouth keeps its size in the world: at scale 4 the
        // factor is 2.35 / 4 = 0.5875, and 0.5875 * 4 is 2.35 again.
        Vector2 const keep = divided(mMinScale, scale);
        mouth->setLocalScale(Vector2(f * mMouthRestScale.x * keep.x, f * mMouthRestScale.y * keep.y));
    }
    if (tied) {
        float a = mAttachedSpout->getWorldAngle() - getWorldAngle() + mMouthRestAngle + PI * 0.5f;
        // Brings the angle into the range above -PI up to and including PI: 1.5 PI becomes -0.5
        // PI, and -PI itself becomes PI.
        while (a > PI)
            a -= 2.0f * PI;
        while (a <= -PI)
            a += 2.0f * PI;
        mouth->setLocalAngle(a);
    }
}

// Null when the index names no sprite. Callers then skip the mouth or, for the string, use the
// balloon's centre.
Tavrin::Sprite* WaterBalloon::_mouthSprite()
{
    if (mMouthSpriteIndex < 0 || size_t(mMouthSpriteIndex) >= getSpriteCount())
        return nullptr;
    return getSpriteAt(mMouthSpriteIndex);
}

// ---------------------------------------------------------------- the string

void WaterBalloon::_updateString(float dt)
{
    if (!mString)
        return;
    for (int i = 0; i < mString->getPointCount(); ++i) {
        Vector2 const* at = mString->getPointPosition(i);
        int shape = -1;
        if (at == nullptr || !contains(*at, shape))
            continue;
        Vector2 q;
        Vector2 n;
        getClosestPoint(*at, q, n);
        // Pushes a point that has got inside the balloon towards the nearest place on its outline,
        // harder the deeper it is: 0.5 units in gives a force of 30.
        mString->addForce(i, (q - *at) * 60.0f);
    }
    mString->update(dt);
    Tavrin::Sprite* mouth = _mouthSprite();
    // Ties the strand's bottom to the mouth again after its step, so the string follows wherever
    // the balloon has moved.
    mString->setBottomPosition(mouth != nullptr ? mouth->getWorldPosition() : getWorldPosition());
}

// ---------------------------------------------------------------- drawing

void WaterBalloon::drawBackground(Tavrin::SpriteBatch* batch, DrawLayer layer, bool debug, float lineWidth)
{
    _draw(batch, layer, debug, lineWidth);
    int const steam = numParticlesOfFluidType(GC::FLUID_TYPE_STEAM);
    // True when steam is at least half of the fill: 25 of 50 passes, 24 does not. An empty balloon
    // passes as well, since 0 >= 0.
    if (layer == DL_BACK && steam >= int(mHeldFluids.size()) - steam && mAttachedSpout == nullptr)
        InteractiveObject::draw(batch, DL_BACK, debug, lineWidth);
}

void WaterBalloon::draw(Tavrin::SpriteBatch* batch, DrawLayer layer, bool, float) { _drawFG(batch, layer); }

void WaterBalloon::_drawFG(Tavrin::SpriteBatch* batch, DrawLayer layer)
{
    if (batch == nullptr)
        return;
    if (mAttachedSpout != nullptr)
        _drawAttachMouth(batch, layer);
    if (layer == DL_BACK && mString)
        mString->draw(batch);
}

void WaterBalloon::_drawAttachMouth(Tavrin::SpriteBatch* batch, DrawLayer)
{
    Tavrin::Sprite* mouth = _mouthSprite();
    Tavrin::ParticleSet* body = getBody();
    if (batch == nullptr || mouth == nullptr || mAttachedSpout == nullptr || body == nullptr ||
        mouth->getCurrentAnimation().isNull())
        return;
    Tavrin::SharedPtr<Tavrin::SpriteAnimation> const& animation = mouth->getCurrentAnimation();
    Vector2 at;
    float angle = 0.0f;
    Vector2 size;
    Tavrin::Rect frame;
    // Only frame is used afterwards; position, angle and size are projected because the call
    // returns them together.
    animation->projectCurrentFrame(Vector2(0.0f, 0.0f), 0.0f, Vector2(1.0f, 1.0f), at, angle, size, frame, false);
    Vector2 m;
    Vector2 u;
    _spoutMouth(m, u);
    Vector2 const centre = getWorldPosition();
    Vector2 const spout = mAttachedSpout->getWorldPosition();
    // The neck starts inside the balloon, 40% of the way from its centre to the attach vertex,
    // passes 0.2 beyond the spout's mouth and ends 0.7 back inside the spout.
    Vector2 const B = centre + (body->getParticle(mAttachVertIndex)->pos - centre) * 0.4f;
    Vector2 const S1 = spout + m + u * 0.2f;
    Vector2 const S2 = spout + m - u * 0.7f;
    Vector2 const d1 = unit(S1 - B);
    Vector2 const d2 = unit(S2 - S1);
    // The middle cut leans mostly with the spout's part of the neck and slightly with the
    // balloon's, which softens the bend between them.
    Vector2 const dm = unit(d2 * 0.9f + d1 * 0.1f);
    Vector2 const points[3] = {B, S1, S2};
    // Each half-width is 2, so the neck is 4 units wide at all three cuts.
    Vector2 const across[3] = {perpendicular(d1) * 2.0f, perpendicular(dm) * 2.0f, perpendicular(d2) * 2.0f};
    // Shares of the frame's height at each cut: a frame at y = 0.2 with height 0.5 is sampled at
    // 0.7, 0.475 and 0.35.
    float const heights[3] = {1.0f, 0.55f, 0.3f};
    float const x = frame.origin.x;
    float const y = frame.origin.y;
    float const w = frame.size.x;
    float const h = frame.size.y;
    for (int i = 0; i < 3; ++i) {
        // The two sides alternate, even indices on one and odd on the other; both arrays must keep
        // this order or the strip would cross itself.
        mNeckVertices[2 * i] = points[i] + across[i];
        mNeckVertices[2 * i + 1] = points[i] - across[i];
        mNeckTexCoords[2 * i] = Vector2(x, y + heights[i] * h);
        mNeckTexCoords[2 * i + 1] = Vector2(x + w, y + heights[i] * h);
    }
    batch->drawVerts(animation->_drawTexture(), 6, true, mNeckVertices, mNeckTexCoords, nullptr, Tavrin::VCBM_MODULATE);
}

} // namespace Varno
