// The star seed: its properties, filling one particle per absorb period,
// the sponge, hatching and dying, the fades, bob and bounce, teleporting and
// the reports to the World and the level rules.
#include "game/objects/StarSeed.h"

#include "engine/core/Curve.h"
#include "engine/core/CurveManager.h"
#include "engine/core/Logger.h"
#include "engine/core/MemberCallback.h"
#include "engine/core/StringHelper.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpriteAnimation.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureManager.h"
#include "game/objects/InteractiveObjectInternal.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Varno {

using Tavrin::Property;
using Tavrin::PropertyList;
using Tavrin::Vector2;
using namespace detail::objects;

char const* const StarSeed::BOB_CURVE = "/Varno/Curves/test_curve_1.xml";
char const* const StarSeed::SCALE_CURVE = "/Varno/Curves/StarScaleCurve.xml";
char const* const StarSeed::DEFAULT_FILL_TEXTURE = "/Varno/Textures/seed_water_tile.png";

namespace {

// Clamps before the cast, so a value outside 0 to 255 cannot wrap round, and drops the fraction
// instead of rounding: 191.25 gives 191, 300 gives 255.
uint8_t byteOf(float value) { return uint8_t(value <= 0.0f ? 0 : (value >= 255.0f ? 255 : int(value))); }

// 255 at f <= 0, 0 at f >= 1.
uint8_t fadeByte(float f)
{
    if (f <= 0.0f)
        return 255;
    if (f >= 1.0f)
        return 0;
    return byteOf(255.0f - 255.0f * f);
}

// Maps travel progress q to eased progress. The curves agree at the ends, 0 giving 0 and 1 giving
// 1, so a move starts and lands exactly on its waypoints. At q = 0.5 EASE_IN gives about 0.29,
// EASE_OUT about 0.71 and EASE_BOTH 0.5; any other kind is linear.
float ease(int kind, float q)
{
    switch (kind) {
    case InteractiveObject::EASE_IN: return 1.0f - std::cos(q * PI * 0.5f);
    case InteractiveObject::EASE_OUT: return std::sin(q * PI * 0.5f);
    case InteractiveObject::EASE_BOTH: return 0.5f - 0.5f * std::cos(q * PI);
    default: return q;
    }
}

} // namespace

StarSeed::StarSeed(Vector2 position, float angle, Vector2 scale)
    : InteractiveObject(position, angle, scale, true, false), mCutRadius(float(GC::STAR_SEED_CUT_RADIUS)),
      mParticlesToHatch(GC::NUMBER_WATER_PARTICLES_FOR_SEED_HATCH)
{
    setObjectType(OT_STAR_SEED);
    Tavrin::CurveManager* curves = Tavrin::CurveManager::getInstancePtr();
    curves->getCurve(&mBobCurve, BOB_CURVE,
                     Tavrin::SharedPtr<Tavrin::Callback>(
                         new Tavrin::MemberCallback<StarSeed>(this, &StarSeed::_curveLoadCallback)));
    curves->getCurve(&mScaleCurve, SCALE_CURVE, Tavrin::SharedPtr<Tavrin::Callback>());
    // The C library's numbers, in this order: bob phase, spin, its sign.
    mBobPhase = float(std::rand() % 10001) * 0.0001f;
    // The size lies between 0.01 and 0.015 and the next roll picks the direction. update adds this
    // to the angle of sprite 0 on each call.
    mSpin = 0.01f + float(std::rand() % 10001) * 5e-7f;
    if (std::rand() % 2 == 0)
        mSpin = -mSpin;
    mFillTexture = Tavrin::TextureManager::getInstancePtr()->getTexture(DEFAULT_FILL_TEXTURE);
    for (Tavrin::PositionTwoTextureColorVert& v : mFillVertices)
        v = Tavrin::PositionTwoTextureColorVert{0, 0, 0, 0, 0, 0, 255, 255, 255, 255};
}

StarSeed::~StarSeed() = default;

// Registered for the bob curve alone; the scale curve is requested with an empty callback. The
// phase in update grows without limit, so it relies on the looping set here.
void StarSeed::_curveLoadCallback(void* record)
{
    auto* loaded = static_cast<Tavrin::CurveManager::CurveLoadedCallbackParameters*>(record);
    // The bob repeats forever.
    if (loaded != nullptr && loaded->name == BOB_CURVE && !loaded->curve.isNull())
        loaded->curve->setPostLoop(1);
}

// Ignores case. Text that matches none of the names gives a normal seed, so a misspelt type raises
// no error here.
int StarSeed::strToStarType(std::string const& text)
{
    std::string const lower = Tavrin::StringHelper::toLower(text);
    if (lower == "mega")
        return ST_MEGA;
    if (lower == "baby")
        return ST_BABY;
    if (lower == "teleport")
        return ST_TELEPORT;
    return ST_NORMAL;
}

// A key that is absent leaves its field as it was, so defaults and earlier values survive a
// partial list. The base class reads the list first, and the vortex lookup below needs the
// object's sprites to be there already.
void StarSeed::setProperties(PropertyList const& list)
{
    InteractiveObject::setProperties(list);
    if (Property const* p = list.getValueForKey("AllowedFluid"))
        mAllowedFluid = GC::stringToFluidType(p->asString());
    if (Property const* p = list.getValueForKey("IgnoreFluid"))
        mIgnoreFluid = GC::stringToFluidType(p->asString());
    if (Property const* p = list.getValueForKey("StarType"))
        mStarType = strToStarType(p->asString());
    if (Property const* p = list.getValueForKey("CutRadius"))
        mCutRadius = p->asFloat();
    if (Property const* p = list.getValueForKey("NumParticlesToHatch"))
        mParticlesToHatch = p->asInt();
    if (Property const* p = list.getValueForKey("FillTexture"))
        mFillTexture = Tavrin::TextureManager::getInstancePtr()->getTexture(p->asString());
    // Text other than "down" or "up" leaves the direction unchanged.
    if (Property const* p = list.getValueForKey("FillDirection")) {
        std::string const direction = Tavrin::StringHelper::toLower(p->asString());
        if (direction == "down")
            mFillDirection = FD_DOWN;
        else if (direction == "up")
            mFillDirection = FD_UP;
    }
    if (Property const* p = list.getValueForKey("BlastRadius"))
        mBlastRadius = p->asFloat();
    if (Property const* p = list.getValueForKey("BlastPower"))
        mBlastPower = p->asFloat();
    if (Property const* p = list.getValueForKey("TeleportID"))
        mTeleportID = p->asInt();
    if (Property const* p = list.getValueForKey("TeleportWaitTime"))
        mTeleportWaitTime = p->asFloat();
    if (Property const* p = list.getValueForKey("VortexSpriteIndex")) {
        // An index outside the sprite list counts as none (logged once).
        Tavrin::Sprite* vortex = getSpriteAt(p->asInt());
        mVortexSpriteIndex = vortex != nullptr ? p->asInt() : -1;
        mVortexBaseScale = vortex != nullptr ? vortex->getWorldScale() : Vector2(0.0f, 0.0f);
    }
    if (Property const* p = list.getValueForKey("IsSponge"))
        mIsSponge = p->asInt() != 0;
    if (Property const* p = list.getValueForKey("TeleportMoveTime"))
        mTeleportMoveTime = p->asFloat();
    if (Property const* p = list.getValueForKey("CutsRock"))
        mCutsRock = p->asInt() != 0;
    if (Property const* p = list.getValueForKey("TeleportMoveEase"))
        mTeleportMoveEase = strToMoveEase(p->asString());
}

// Captures the resting scale and position of sprite 2, which the bob, the absorb pulse and both
// fades later use as their base. It has to run before the first of those steps and while the
// sprite is still at rest, or the changed values would become the new base.
void StarSeed::_initFinished()
{
    if (Tavrin::Sprite* fill = _sprite(2)) {
        fill->playAnimation("EMPTY");
        mBaseScale = fill->getLocalScale();
        mBasePosition = fill->getLocalPosition();
    }
    // Mega and baby seeds start out waiting: they take in no particles and update keeps their fill
    // hidden until the state changes.
    if (mStarType == ST_MEGA || mStarType == ST_BABY)
        mState = SS_WAITING;
    mFillLevel = mFillDirection == FD_DOWN ? 0.85f : -0.85f;
    if (mStarType == ST_TELEPORT) {
        TeleportWaypoint own;
        own.position = getWorldPosition();
        own.waitTime = mTeleportWaitTime;
        own.moveTime = mTeleportMoveTime;
        own.ease = mTeleportMoveEase;
        own.cutsRock = mCutsRock;
        mWaypoints.push_back(own);
        // Only the wait is added, not the move time, because the seed already stands on its own
        // waypoint. With a wait of 2 the timer starts at 2, so _teleportStep computes a progress
        // of 1 and holds the seed in place instead of sliding it in from the last waypoint.
        mTeleportTimer += mTeleportWaitTime;
    }
}

float StarSeed::getAbsorbPeriod() const
{
    return mStarType == ST_MEGA ? GC::MEGASEED_ABSORB_PERIOD : GC::SEED_ABSORB_PERIOD;
}

Tavrin::Sprite* StarSeed::_sprite(int index) const
{
    // The fixed roles (0 to 3) are optional: a missing one is not a fault.
    return index >= 0 && size_t(index) < getSpriteCount() ? const_cast<StarSeed*>(this)->getSpriteAt(index) : nullptr;
}

// ---------------------------------------------------------------- reports

void StarSeed::_report(int32_t state, bool flag, float radius, bool cutsRock)
{
    Vector2 const at = getWorldPosition();
    _report(state, flag, radius, cutsRock, at, at);
}

// The record lives on the stack, so a receiver must copy what it wants to keep. position repeats
// the end point of the move, and fluidType is the fluid the seed accepts, not the one that touched
// it.
void StarSeed::_report(int32_t state, bool flag, float radius, bool cutsRock, Vector2 const& from, Vector2 const& to)
{
    if (mStateCallback.isNull())
        return;
    StarSeedStateCallbackParameters record;
    record.star = this;
    record.state = state;
    record.position = to;
    record.flag = flag;
    record.radius = radius;
    record.power = mBlastPower;
    record.cutsRock = cutsRock;
    record.fromPosition = from;
    record.fluidType = mAllowedFluid;
    // Held for the call: the receiver may drop the seed's own reference.
    Tavrin::SharedPtr<Tavrin::Callback> callback = mStateCallback;
    callback->invoke(&record);
}

void StarSeed::_reportGoal(bool success)
{
    if (mGoalCallback.isNull())
        return;
    StarSeedGoalCallbackParameters record;
    record.star = this;
    record.success = success;
    record.failure = !success;
    Tavrin::SharedPtr<Tavrin::Callback> callback = mGoalCallback;
    callback->invoke(&record);
}

// The state changes before the reports go out, so a receiver that looks at the seed finds it
// hatched with its count at zero. mStateTimer is not reset here although the exit fade in update
// is measured from it, so the caller should have set it to 0 first.
void StarSeed::_hatch()
{
    mAbsorbed = 0;
    mState = SS_HATCHED;
    _report(SS_HATCHED, true, 0.0f, mCutsRock);
    _reportGoal(true);
    if (Tavrin::Sprite* fill = _sprite(2)) {
        if (!fill->getCurrentAnimation().isNull())
            fill->getCurrentAnimation()->stop();
        fill->playAnimation("FULL");
    }
}

// Like _hatch, leaves mStateTimer alone; the callers zero it first so that the death fade plays
// from its start. Removal follows in update once EXIT_TIME has passed.
void StarSeed::_die()
{
    mState = SS_DEAD;
    _report(SS_DEAD, true, 0.0f, mCutsRock);
    _reportGoal(false);
}

// Marks the seed for removal at once instead of waiting for the death fade. The old state is
// remembered so that the death itself is reported once, however often this is called.
void StarSeed::killMe()
{
    int32_t const was = mState;
    mState = SS_DEAD;
    if (was != SS_DEAD)
        _report(SS_DEAD, true, 0.0f, mCutsRock);
    // Told again even when it was dead already.
    _reportGoal(false);
    setRemove(true);
}

// ---------------------------------------------------------------- particles

void StarSeed::particleHasCollided(Fluids*, ParticleDescription const& particle, int, bool& remove)
{
    // In these states particles are left in the fluid and nothing is counted.
    if (mState == SS_WAITING || mState == SS_ENTERING || mState == SS_HATCHED || mState == SS_DEAD) {
        remove = false;
        return;
    }
    int const fluid = particle.fluidType;
    // The seed takes at most one particle directly per absorb period, since taking one sets the
    // timer back to 0. A fluid that is neither the allowed nor the ignored one kills it here.
    if (mStateTimer > getAbsorbPeriod()) {
        if (fluid == mAllowedFluid && mState == SS_IDLE) {
            mAbsorbed += 1;
            mStateTimer = 0.0f;
            remove = true;
            // Still short of the goal: the report tells of one more particle taken in, with the
            // state unchanged. The last particle skips this and is reported by _hatch instead.
            if (mAbsorbed < mParticlesToHatch) {
                _report(mState, true, 0.0f, mCutsRock);
                return;
            }
        } else if (fluid != mIgnoreFluid) {
            mStateTimer = 0.0f;
            remove = true;
            _die();
        }
        // With nothing left to take in it hatches; a seed that just died stays dead.
        if (mAbsorbed >= mParticlesToHatch && mState != SS_DEAD) {
            _hatch();
            // Without shapes the fading seed no longer takes part in collisions.
            setLocalShapes(std::vector<std::vector<Vector2>>());
        }
        return;
    }
    // Between two absorptions an ordinary seed lets particles bounce off, while a sponge goes on
    // to store them for later.
    if (!mIsSponge) {
        remove = false;
        return;
    }
    if (fluid == mAllowedFluid) {
        // Stored and absorbed particles together may not exceed the goal. With a goal of 10, 4
        // absorbed and 5 stored, one more is taken because 9 < 10; the next one stays in the
        // fluid.
        remove = mSoakedCount + mAbsorbed < mParticlesToHatch;
        if (remove)
            mSoakedCount += 1;
    } else if (fluid != mIgnoreFluid && mSoakedClean) {
        // One wrong particle is swallowed and only marks the store as spoiled. The seed dies
        // later, when _sponge runs at the end of the absorb period; further wrong particles are
        // left alone.
        mSoakedClean = false;
        remove = true;
    } else {
        remove = false;
    }
}

// Called from update when an absorb period has run out on an idle sponge. It moves one particle
// from the store to the absorbed count, so their sum stays the same and the seed fills at its
// normal pace however fast it soaked. Spoilage is checked first: a single wrong particle kills the
// seed even if enough good ones are stored. With an empty store the timer runs on, and the next
// touching particle is absorbed directly.
void StarSeed::_sponge()
{
    if (!mSoakedClean) {
        mIsSponge = false;
        mStateTimer = 0.0f;
        _die();
    } else if (mSoakedCount > 0) {
        mSoakedCount -= 1;
        mAbsorbed += 1;
        mStateTimer = 0.0f;
        if (mAbsorbed < mParticlesToHatch)
            _report(mState, true, 0.0f, mCutsRock);
        else
            _hatch();
    }
}

// ---------------------------------------------------------------- update

void StarSeed::_fadeStep(float f, bool baby)
{
    // Here f = 0 is fully visible and f = 1 is gone. Hatching runs f upwards and entering runs it
    // downwards, so one step serves both. At f = 0.5 the alpha is 127, a baby has half its base
    // scale and other seeds have twice theirs; at f = 1 a baby has shrunk to nothing and the
    // others have reached three times their size.
    uint8_t const a = fadeByte(f);
    mColor = Tavrin::Color(255, 255, 255, a);
    Vector2 const scale = baby ? mBaseScale * (1.0f - f) : mBaseScale * (1.0f + 2.0f * f);
    for (int i = 2; i <= 3; ++i) {
        if (Tavrin::Sprite* sprite = _sprite(i))
            sprite->setLocalScale(scale);
    }
    // Premultiplied by the alpha.
    Tavrin::Color const tint(uint8_t(mColor.r * a / 255), uint8_t(mColor.g * a / 255), uint8_t(mColor.b * a / 255), a);
    for (size_t i = 0; i < getSpriteCount(); ++i)
        _sprite(int(i))->setTint(tint);
    mShowFill = true;
}

void StarSeed::_deathStep(float f)
{
    // All four channels carry the same value, which is white already multiplied by its alpha, so
    // the colour can go to the sprites unchanged. Background sprites fade too, unlike in
    // _fadeStep.
    uint8_t const g = fadeByte(f);
    mColor = Tavrin::Color(g, g, g, g);
    for (int i = 2; i <= 3; ++i) {
        if (Tavrin::Sprite* sprite = _sprite(i))
            sprite->setLocalScale(mBaseScale * (1.0f - f));
    }
    for (size_t i = 0; i < getSpriteCount(); ++i)
        _sprite(int(i))->setTint(mColor);
    for (size_t i = 0; i < getBackgroundSpriteCount(); ++i)
        getBackgroundSpriteAt(int(i))->setTint(mColor);
}

void StarSeed::update(float dt)
{
    InteractiveObject::update(dt);
    // Seconds since the last absorption or state change that reset it. The absorb period, the
    // fades and the scale pulse all read this one timer, so resetting it affects each of them.
    mStateTimer += dt;
    // One unit of the bob curve takes 7.5 seconds.
    mBobPhase += dt / 7.5f;
    mFillScroll += dt * mFillScrollSpeed;

    if (mState == SS_HATCHED || mState == SS_ENTERING) {
        float f = 1.0f;
        bool const baby = mStarType == ST_BABY;
        if (mState == SS_HATCHED) {
            if (mStateTimer <= EXIT_TIME) {
                f = mStateTimer / EXIT_TIME;
            } else {
                setRemove(true);
                f = 1.0f;
            }
        } else if (mStarType == ST_MEGA || baby) {
            float const entrance = mStarType == ST_MEGA ? MEGASEED_ENTRANCE_TIME : BABYSEED_ENTRANCE_TIME;
            // Runs from 1 down to 0 over the entrance; a quarter of the way in, f is 0.75.
            f = 1.0f - mStateTimer / entrance;
            if (f <= 0.0f) {
                f = 0.0f;
                // The blast report goes out while the state is still SS_ENTERING, and a baby
                // arrives without one. The seed turns idle straight afterwards and can then
                // absorb.
                if (mStarType == ST_MEGA)
                    _report(SS_ENTERING, false, mBlastRadius, mCutsRock);
                mState = SS_IDLE;
            }
        }
        _fadeStep(f, baby);
    } else if (mState == SS_DEAD) {
        float f = 1.0f;
        if (mStateTimer <= EXIT_TIME)
            f = mStateTimer / EXIT_TIME;
        else
            setRemove(true);
        _deathStep(f);
    } else if (mState == SS_WAITING) {
        mShowFill = false;
    } else {
        if (mStarType == ST_TELEPORT && !mWaypoints.empty())
            _teleportStep(dt);
        if (mAbsorbed > 0 && !mScaleCurve.isNull()) {
            // The timer was set to 0 by the last absorption, so the curve plays as a pulse after
            // each particle. A value of 0 is skipped, which keeps the sprites at their last scale
            // instead of making them vanish.
            float const s = mScaleCurve->evaluate(mStateTimer);
            if (s != 0.0f) {
                for (int i = 2; i <= 3; ++i) {
                    if (Tavrin::Sprite* sprite = _sprite(i))
                        sprite->setLocalScale(mBaseScale * s);
                }
            }
        }
        float const bob = mBobCurve.isNull() ? 0.0f : mBobCurve->evaluate(mBobPhase);
        // Every sprite, background ones included, gets this same position, taken from sprite 2. An
        // offset of its own that a sprite had is overwritten.
        Vector2 const at(mBasePosition.x, mBasePosition.y + ROCKING_FACTOR * bob);
        for (size_t i = 0; i < getSpriteCount(); ++i)
            _sprite(int(i))->setLocalPosition(at);
        for (size_t i = 0; i < getBackgroundSpriteCount(); ++i)
            getBackgroundSpriteAt(int(i))->setLocalPosition(at);
        _updateSpriteTransforms();
    }

    if (Tavrin::Sprite* spinner = _sprite(0))
        spinner->setLocalAngle(spinner->getLocalAngle() + mSpin);

    // Only an idle seed soaks in: a hatched or dead one takes nothing more.
    if (mIsSponge && mState == SS_IDLE && mStateTimer > getAbsorbPeriod())
        _sponge();
}

// Plays one leg of the route. The timer counts down from move time plus wait time, the move coming
// first: with a move of 1 and a wait of 2 it starts at 3, the seed is halfway at 2.5, arrives at 2
// and rests until 0. A waypoint without move time is reached by a jump. The caller checks that
// there is a waypoint, which the modulo below depends on.
void StarSeed::_teleportStep(float dt)
{
    int const n = int(mWaypoints.size());
    int const i = mWaypointIndex;
    int const k = (i + 1) % n;
    TeleportWaypoint const& here = mWaypoints[size_t(i)];
    TeleportWaypoint const& next = mWaypoints[size_t(k)];
    mTeleportTimer -= dt;
    // Sent before the position changes below, so the report carries the place the seed is leaving.
    if (mTeleportTimer <= 0.0f && next.moveTime <= 0.0f)
        _report(SS_TELEPORT_JUMP, false, mCutRadius, next.cutsRock);
    if (next.moveTime <= 0.0f) {
        // Before a jump a circle opens around the seed, growing to mCutRadius as the timer reaches
        // 0. With a radius of 100, a span of 2 and 0.5 left, r is 75. The span never exceeds the
        // time spent at this stop.
        float const span = std::min(here.waitTime + here.moveTime, TELEPORT_CIRCLE_CLEAR_TIME);
        if (span > 0.0f && mTeleportTimer >= 0.0f && mTeleportTimer < span) {
            float const r = mCutRadius * (1.0f - mTeleportTimer / span);
            // Reports the circle only after it has grown by the threshold, not on every update.
            if (r - mLastClearRadius >= TELEPORT_CIRCLE_NEWCLEAR_THRESHOLD) {
                mLastClearRadius = r;
                _report(mState, false, r, next.cutsRock);
            }
        }
    }
    if (here.moveTime > 0.0f) {
        mLastWorldPosition = getWorldPosition();
        float const q = 1.0f - clampf((mTeleportTimer - here.waitTime) / here.moveTime, 0.0f, 1.0f);
        // The route is a ring: waypoint 0 is entered from the last one, and a lone waypoint from
        // itself.
        TeleportWaypoint const& from = mWaypoints[size_t(i == 0 ? n - 1 : i - 1)];
        float const e = ease(here.ease, q);
        setLocalPosition(from.position + (here.position - from.position) * e);
        if (!mMoveReported)
            _report(mState, false, mCutRadius, here.cutsRock, mLastWorldPosition, getWorldPosition());
        if (q <= 0.0f)
            mMoveReported = true;
    }
    if (mTeleportTimer <= 0.0f) {
        mWaypointIndex = k;
        // Added rather than assigned, so the overshoot carries over and the route keeps time: at
        // -0.02 with a wait of 2 and no move, the next leg starts at 1.98.
        mTeleportTimer += next.waitTime + next.moveTime;
        mLastClearRadius = 0.0f;
        // A jump lands at once; a moving leg is left where it is, because the next calls slide the
        // seed along.
        if (next.moveTime <= 0.0f)
            setLocalPosition(next.position);
        mMoveReported = false;
        mLastWorldPosition = getWorldPosition();
    }
}

} // namespace Varno
