/*
 * Queues fluid particles and lets them out at a mouth, or takes in particles that touch it,
 * depending on the spout type. addParticles fills the queue; update tests the mouth for terrain
 * and, while the spout is on and the mouth is free, _release pays entries out at a steady rate
 * into the fluids or a tied balloon. In the other direction particleHasCollided lets a drain
 * remove a drop and a forwarder pass it to a connected spout and the first generator. An endless
 * spout is a queue whose single entry is never popped. Callbacks tell outside code what went in
 * and out.
 */
#include "game/objects/Spout.h"

#include "engine/core/Logger.h"
#include "engine/core/MemberCallback.h"
#include "engine/core/PropertyList.h"
#include "engine/core/StringHelper.h"
#include "engine/graphics/AnimationEventType.h"
#include "engine/graphics/Sprite.h"
#include "engine/particles/ParticleEmitter.h"
#include "engine/sound/SoundManager.h"
#include "game/fluids/Fluids.h"
#include "game/objects/FluidConverter.h"
#include "game/objects/Generator.h"
#include "game/objects/SpawnClearing.h"
#include "game/objects/WaterBalloon.h"
#include "game/objects/WorldServices.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace Varno {

using Tavrin::Property;
using Tavrin::PropertyList;
using Tavrin::Vector2;

namespace {

constexpr float DEG_TO_RAD = 0.017453292f;
// Half a turn in radians, used when the list has no EmitterAngle.
constexpr float EMITTER_DEFAULT_ANGLE = 3.14159274f;

Property const* find(PropertyList const& list, char const* key) { return list.getValueForKey(key); }

// The angle is in radians: (1, 0) turned by a quarter turn gives (0, 1).
Vector2 rotated(Vector2 const& v, float angle)
{
    float const c = std::cos(angle);
    float const s = std::sin(angle);
    return Vector2(v.x * c - v.y * s, v.x * s + v.y * c);
}

// Decides only whether _fillFromFluidType warns; the conversion itself is done by
// GC::stringToFluidType.
bool namesFluid(std::string const& text)
{
    std::string const lower = Tavrin::StringHelper::toLower(text);
    return lower == "steam" || lower == "water" || lower == "blackooze";
}

// The words replace the set instead of adding to it, so an empty text empties it.
void readFluidSet(std::string const& text, std::set<GC::FluidType>& out)
{
    out.clear();
    for (std::string const& word : Tavrin::StringHelper::split(text, ' ')) {
        if (!word.empty())
            out.insert(GC::stringToFluidType(word));
    }
}

// A missing key gives an empty list, which _readParticlinatorPieces takes as no animation names.
std::vector<std::string> words(PropertyList const& list, char const* key)
{
    Property const* p = find(list, key);
    return p != nullptr ? Tavrin::StringHelper::split(p->asString(), ' ') : std::vector<std::string>();
}

} // namespace

Spout::Spout(Vector2 const& position, float angle, Vector2 const& scale, Fluids* fluids)
    : InteractiveObject(position, angle, scale, true, false)
    , mRecentParticles(RECENT_PARTICLES)
    , mFluids(fluids)
{
    setObjectType(OT_SPOUT);
    // Made here so that it exists before setProperties hands it to sprites through _watchSprite.
    mSpriteCallback = Tavrin::SharedPtr<Tavrin::Callback>(
        new Tavrin::MemberCallback<Spout>(this, &Spout::_particlinatorSpriteCallback));
}

Spout::~Spout() { _deleteEmitter(); }

void Spout::_deleteEmitter()
{
    // The node leaves the spout's children as it goes.
    delete mEmitter;
    // update, draw and _updateParticlinator test this pointer, so it must not outlive the node.
    // Deleting null does nothing, which makes a call without an emitter harmless.
    mEmitter = nullptr;
}

// ---------------------------------------------------------------- properties

void Spout::setProperties(PropertyList const& list)
{
    // The order of the keys below matters. SpoutType comes before FluidType because addParticles
    // tests the type and the on state, FluidTemperature comes before it because _fillFromFluidType
    // turns it into a number, and OffsetToMouth comes before ParticleEmitter because the emitter
    // is placed there. A missing key leaves its field alone.
    InteractiveObject::setProperties(list);

    if (Property const* p = find(list, "SpoutType"))
        _setSpoutType(p->asString());
    // Angles come in degrees and are kept in radians: 90 becomes about 1.571.
    if (Property const* p = find(list, "ExpulsionAngle"))
        mExpulsionAngle = p->asFloat() * DEG_TO_RAD;
    if (Property const* p = find(list, "ExpulsionAngleVariation"))
        mExpulsionAngleVariation = p->asFloat() * DEG_TO_RAD;
    if (Property const* p = find(list, "ParticleSpeed"))
        mParticleSpeed = p->asFloat();
    if (Property const* p = find(list, "OffsetToMouth"))
        mOffsetToMouth = p->asVector2();
    if (Property const* p = find(list, "OffsetVariation"))
        mOffsetVariation = p->asFloat();
    // The key is the opposite of the field: 1 clears mCutHole and 0 sets it.
    if (Property const* p = find(list, "NoCutHole"))
        mCutHole = p->asInt() == 0;
    if (Property const* p = find(list, "FluidTemperature")) {
        std::string const lower = Tavrin::StringHelper::toLower(p->asString());
        if (lower == "hot")
            mFluidTemperature = FT_HOT;
        else if (lower == "cold")
            mFluidTemperature = FT_COLD;
    }
    if (Property const* p = find(list, "FluidType"))
        _fillFromFluidType(list, p->asString());
    if (Property const* p = find(list, "ParticleQueueThreshold"))
        mParticleQueueThreshold = p->asInt();
    if (Property const* p = find(list, "ParticlesPerSecond"))
        mParticlesPerSecond = p->asInt();
    if (Property const* p = find(list, "Goal")) {
        // A Goal of 0 does not clear an earlier 1, and GoalPreset is read whatever the number is,
        // as long as the Goal key is there.
        if (p->asInt() != 0)
            mIsGoal = true;
        if (Property const* preset = find(list, "GoalPreset")) {
            mGoalPreset = preset->asString();
            if (mGoalPreset == "Tolvar") {
                if (Tavrin::Sprite* second = _sprite(1))
                    second->setVisible(false);
            }
        }
    }
    if (Property const* p = find(list, "ValveIndex"))
        mValveIndex = p->asInt();
    if (Property const* p = find(list, "DrainSprite")) {
        mDrainSprite = p->asInt();
        _watchSprite(mDrainSprite);
    }
    if (Property const* p = find(list, "ParticleEmitter"))
        _replaceEmitter(p->asString(), list);
    if (Property const* p = find(list, "AllowedFluids"))
        readFluidSet(p->asString(), mAllowedFluids);
    if (Property const* p = find(list, "BlockedFluids"))
        readFluidSet(p->asString(), mBlockedFluids);
    if (Property const* p = find(list, "ParticlinatorSprites"))
        _readParticlinatorPieces(list, p->asString());
}

void Spout::_setSpoutType(std::string const& text)
{
    std::string const lower = Tavrin::StringHelper::toLower(text);
    if (lower == "openspout") {
        mSpoutType = ST_OPEN;
    } else if (lower == "touchspout") {
        mSpoutType = ST_TOUCH;
    } else if (lower == "drain") {
        mSpoutType = ST_DRAIN;
    } else if (lower == "particlinator") {
        mSpoutType = ST_PARTICLINATOR;
    } else {
        // The word forwarder itself also lands here, only without the warning.
        mSpoutType = ST_FORWARDER;
        if (lower != "forwarder")
            Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_WARNING,
                                   "Spout '%s': SpoutType '%s' names no kind of spout; a forwarder is made", getName(),
                                   text.c_str());
    }
    // A touch spout starts off and is the one type that takes touches, since handleTouchDown and
    // handleTouchUp switch it. The other types start on.
    setOn(mSpoutType != ST_TOUCH);
    setInteractive(mSpoutType == ST_TOUCH);
}

// NumberParticles chooses the supply: -1 or no key makes the spout endless, a positive count
// queues that many, and any other value only ends an endless supply.
void Spout::_fillFromFluidType(PropertyList const& list, std::string const& text)
{
    if (!namesFluid(text))
        Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_WARNING,
                               "Spout '%s': FluidType '%s' names no fluid; water is taken", getName(), text.c_str());
    int const fluidType = GC::stringToFluidType(text);
    // Hot and cold become plus and minus the same threshold; without either the particles carry 0.
    float temperature = 0.0f;
    if (mFluidTemperature == FT_HOT)
        temperature = GC::TEMP_THRESHOLD;
    else if (mFluidTemperature == FT_COLD)
        temperature = -GC::TEMP_THRESHOLD;

    Property const* countProperty = find(list, "NumberParticles");
    int const count = countProperty != nullptr ? countProperty->asInt() : -1;
    if (count == -1) {
        mEndless = true;
        // The endless entry must be alone in the queue, because addParticles later ends the
        // endless state with a single pop.
        _queueClear();
        QueuedParticle entry;
        entry.fluidType = fluidType;
        entry.temperature = temperature;
        _queuePush(entry, 1);
    } else if (count > 0) {
        // Going through addParticles means its tests, its callback and its limit per call hold
        // here too.
        addParticles(fluidType, count, temperature);
    } else if (mEndless) {
        mEndless = false;
        _queuePop();
    }
}

// The animation lists run parallel to the sprite indices, and a shorter one leaves empty names.
// With sprites "2 3" and one idle name, sprite 2 gets that name and sprite 3 gets none.
void Spout::_readParticlinatorPieces(PropertyList const& list, std::string const& sprites)
{
    std::vector<std::string> const indices = Tavrin::StringHelper::split(sprites, ' ');
    std::vector<std::string> const idle = words(list, "IdleAnimation");
    std::vector<std::string> const shoot = words(list, "ShootAnimation");
    std::vector<std::string> const broken = words(list, "BreakAnimation");
    for (size_t i = 0; i < indices.size(); ++i) {
        ParticlinatorPiece piece;
        // The %i format also reads hexadecimal and octal, so 010 means 8. A word it cannot read
        // gives sprite 0.
        if (std::sscanf(indices[i].c_str(), "%i", &piece.spriteIndex) != 1)
            piece.spriteIndex = 0;
        piece.idleAnimation = i < idle.size() ? idle[i] : std::string();
        piece.shootAnimation = i < shoot.size() ? shoot[i] : std::string();
        piece.breakAnimation = i < broken.size() ? broken[i] : std::string();
        mParticlinatorPieces.push_back(piece);
        _watchSprite(piece.spriteIndex);
    }
}

// EmitterAngle counts only in a list that also names a ParticleEmitter, since it is read nowhere
// else here.
void Spout::_replaceEmitter(std::string const& file, PropertyList const& list)
{
    _deleteEmitter();
    mEmitter = new Tavrin::ParticleEmitter(0);
    mEmitter->loadFromXML(file, Tavrin::SharedPtr<Tavrin::Callback>());
    addChild(mEmitter);
    mEmitter->setLocalPosition(mOffsetToMouth);
    float angle = EMITTER_DEFAULT_ANGLE;
    if (Property const* p = find(list, "EmitterAngle"))
        angle = p->asFloat() * DEG_TO_RAD;
    mEmitter->setLocalAngle(angle);
}

Tavrin::Sprite* Spout::_sprite(int index)
{
    // The base logs an index outside the list once and answers none.
    return getSpriteAt(index);
}

// The watched sprites share one callback, so _particlinatorSpriteCallback has to tell events apart
// by the animation name.
void Spout::_watchSprite(int index)
{
    if (Tavrin::Sprite* sprite = _sprite(index))
        sprite->setAnimationEventCallback(mSpriteCallback);
}

void Spout::_initFinished() {}

// ---------------------------------------------------------------- queue

int Spout::getFirstQueuedFluid() { return _queueEmpty() ? -1 : _queueFront().fluidType; }

// Answers a copy, which stays valid when the queue is compacted or cleared later. An empty queue
// gives a default entry.
Spout::QueuedParticle Spout::getQueueFront() const
{
    return _queueEmpty() ? QueuedParticle() : _queueFront();
}

// True tells the caller that the particles are taken, and a forwarder then removes the drop it
// passed on. False leaves them with the caller.
bool Spout::addParticles(int fluidType, int count, float temperature)
{
    if (getRemove())
        return false;
    if (mSpoutType != ST_PARTICLINATOR) {
        // The threshold is compared with the length before the add, so one call may go past it:
        // with a threshold of 10 and 9 queued, 5 more make 14. A particlinator skips these tests.
        if (!isOn() || int(getQueueLength()) >= mParticleQueueThreshold || mMouthBlocked)
            return false;
    } else if (fluidType == GC::FLUID_TYPE_BLACK_OOZE) {
        // Ooze is never queued in a particlinator; it breaks the machine and counts as taken.
        _breakParticlinator();
        return true;
    }
    if (!mParticleAddCallback.isNull()) {
        SpoutParticleCallbackParameters record;
        record.spout = this;
        record.fluidType = fluidType;
        record.count = count;
        mParticleAddCallback->invoke(&record);
        // The callback may change the count through the record, and 0 refuses the particles. This
        // comes before the endless supply is ended, so a refused add leaves an endless spout as it
        // was.
        count = record.count;
        if (count == 0)
            return false;
    }
    // The first real supply ends the endless one. The pop must come before the push, as it takes
    // the entry at the front.
    if (mEndless) {
        mEndless = false;
        _queuePop();
    }
    if (count <= 0)
        return true;
    if (count > MAX_PARTICLES_PER_ADD) {
        Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_WARNING,
                               "Spout '%s': %d particles asked for at once; %d queued", getName(), count,
                               MAX_PARTICLES_PER_ADD);
        count = MAX_PARTICLES_PER_ADD;
    }
    QueuedParticle entry;
    entry.fluidType = fluidType;
    entry.temperature = temperature;
    _queuePush(entry, count);
    // Each add starts the shooting time afresh; _updateParticlinator counts it down.
    mShootTimer = SHOOT_TIME;
    if (mSpoutType == ST_PARTICLINATOR && !mParticlinatorSoundPlayed) {
        mParticlinatorSoundPlayed = true;
        Tavrin::SoundManager::getInstancePtr()->playSoundFromGroup(SOUND_GROUP_PARTICLINATOR, 1.0f, 1.0f);
    }
    return true;
}

// The queue is a vector with a head index, so a pop moves no entries. Compacting waits until at
// least half the vector has been released, which keeps the cost of the moves low: with the head at
// 6 of 10 the 4 remaining entries move to the front, while at 4 of 10 nothing moves.
void Spout::_queuePush(QueuedParticle const& entry, int count)
{
    // Drop what has been released before growing the buffer.
    if (mQueueHead > 0 && mQueueHead * 2 >= mParticleQueue.size()) {
        mParticleQueue.erase(mParticleQueue.begin(), mParticleQueue.begin() + long(mQueueHead));
        mQueueHead = 0;
    }
    mParticleQueue.insert(mParticleQueue.end(), size_t(count), entry);
}

void Spout::_queuePop()
{
    if (_queueEmpty())
        return;
    // When the last entry goes, storage and head are reset together, so a queue that runs empty
    // does not keep its released entries.
    if (++mQueueHead == mParticleQueue.size())
        _queueClear();
}

void Spout::_queueClear()
{
    mParticleQueue.clear();
    mQueueHead = 0;
}

// ---------------------------------------------------------------- step

Vector2 Spout::getMouthPosition()
{
    // The offset is scaled first and turned second, so it stays fixed to the spout's own shape. An
    // offset of (0, 10) at scale 2 and a quarter turn puts the mouth at (-20, 0) from the spout.
    Vector2 const scale = getWorldScale();
    Vector2 const offset(mOffsetToMouth.x * scale.x, mOffsetToMouth.y * scale.y);
    return getWorldPosition() + rotated(offset, getWorldAngle());
}

void Spout::update(float dt)
{
    InteractiveObject::update(dt);

    // Timers, where there are any, decide the on state of an open spout at every step and override
    // what was set before.
    if (mSpoutType == ST_OPEN && !getTimers().empty())
        setOn(isTimerOn());

    // Only these two types test the mouth again. For the others mMouthBlocked stays as it is,
    // which is how a broken forwarder stays broken.
    if (mSpoutType == ST_OPEN || mSpoutType == ST_TOUCH) {
        bool const wasBlocked = mMouthBlocked;
        _testMouth();
        if (wasBlocked != mMouthBlocked && getWorld() != nullptr) {
            // The flags are rebuilt only when the mouth changed state, and for an open spout only
            // while its supply is endless.
            if (mSpoutType == ST_TOUCH || mEndless)
                getWorld()->rebuildSpoutSupplyFlags(mSpoutType);
        }
    }

    // Comes after the mouth test, so a mouth that has just been covered lets nothing out in this
    // step.
    if (isOn() && !mMouthBlocked)
        _release(dt);

    // Runs while the spout is off as well, because the valve has to turn back.
    _updateValve(dt);
    if (mEmitter != nullptr)
        mEmitter->update(dt);
}

// Samples nine points one cell apart around the mouth, and a single one that is not empty blocks
// it. With a cell size of 4 and the mouth at (100, 50) the points lie at x 96, 100, 104 and y 46,
// 50, 54. Without a world the mouth counts as free.
void Spout::_testMouth()
{
    mMouthBlocked = false;
    WorldServices* world = getWorld();
    if (world == nullptr)
        return;
    float const w = world->getCellSize();
    float const h = w;
    Vector2 const mouth = getMouthPosition();
    for (int i = -1; i <= 1 && !mMouthBlocked; ++i) {
        for (int j = -1; j <= 1; ++j) {
            if (world->getMaterialForPosition(mouth + Vector2(float(j) * w, float(i) * h)) != GC::MATERIAL_EMPTY) {
                mMouthBlocked = true;
                // This leaves only the inner loop; the condition of the outer one ends the rest.
                break;
            }
        }
    }
}

void Spout::_release(float dt)
{
    // The fraction is carried over, so the rate holds at any step length: 30 particles per second
    // with a step of 1/60 add 0.5 each time, and one is let out every second step.
    mEmitAccumulator += float(mParticlesPerSecond) * dt;
    int const n = int(mEmitAccumulator);
    mEmitAccumulator -= float(n);
    bool const emits = mSpoutType == ST_OPEN || mSpoutType == ST_TOUCH;
    for (int i = 0; i < n && !_queueEmpty(); ++i) {
        // A particle that could not be made stays at the front and is tried again in a later step.
        // Types other than open and touch spouts use up their entries at the same rate without
        // putting them into the fluids.
        if (emits && !_emitOne(_queueFront(), dt))
            break;
        if (!mEndless)
            _queuePop();
    }
    if (mSpoutType == ST_PARTICLINATOR)
        _updateParticlinator(dt);
}

float Spout::_randomSpread(float halfWidth) const
{
    if (halfWidth == 0.0f)
        return 0.0f;
    // The factor is 2 to the power of -31, so a draw of 1073741824 with a half width of 0.2 gives
    // 0.1. A second draw turns the sign for 50 of 100 values.
    float value = halfWidth * (float(std::rand()) * 4.656612873077393e-10f);
    if (std::rand() % 100 <= 49)
        value = -value;
    return value;
}

// True means the entry is spent and _release may pop it; false keeps it in the queue.
bool Spout::_emitOne(QueuedParticle const& entry, float dt)
{
    // A converter decides the fluid for both paths below, whatever was queued.
    int const fluidType = mConverter != nullptr ? int(mConverter->getCurrentFluid()) : entry.fluidType;
    if (mBalloon != nullptr) {
        // A tied balloon takes the particle: none enters the fluids, and the
        // entry counts as let out whatever the balloon makes of it.
        _report(getMouthPosition(), fluidType, entry.temperature);
        if (fluidType >= GC::FLUID_TYPE_STEAM && fluidType <= GC::FLUID_TYPE_BLACK_OOZE)
            mBalloon->addFluidParticles(GC::FluidType(fluidType), 1);
        return true;
    }
    if (mFluids == nullptr)
        return false;
    float const worldAngle = getWorldAngle();
    float const angle = worldAngle + mExpulsionAngle + _randomSpread(mExpulsionAngleVariation);
    Vector2 const direction(std::cos(angle), std::sin(angle));
    float const axisAngle = worldAngle + mExpulsionAngle;
    // The axis stands at right angles to the expulsion angle without its random part, so the
    // offset slides the spawn point sideways across the mouth. At angle 0 the flow goes along (1,
    // 0) and the axis is (0, 1).
    Vector2 const axis(-std::sin(axisAngle), std::cos(axisAngle));
    Vector2 const mouth = getMouthPosition();
    Vector2 const spawn = mouth + axis * _randomSpread(mOffsetVariation);

    // Must come before the new particle is added, so that the earlier drops have already moved out
    // of its way.
    _clearSpawn(spawn, direction);

    // The range test guards the table; a fluid type outside it gets a mass of 1.
    float const mass = fluidType >= 0 && fluidType < 3 ? GC::FluidDescriptions[fluidType].particleMass : 1.0f;
    // The previous position lies one step's travel behind the spawn point, which gives the drop
    // its starting speed: at speed 60 and a step of 1/60 it is 1 unit back.
    int const index =
        mFluids->addParticle(fluidType, mass, spawn, spawn - direction * (mParticleSpeed * dt), entry.temperature);
    if (index == -1)
        return false;
    ParticleDescription made;
    made.fluidType = fluidType;
    made.particleIndex = index;
    // Only drops that were really made are remembered, for the next _clearSpawn to push away.
    mRecentParticles.push(made);
    _report(mouth, fluidType, entry.temperature);
    return true;
}

// Each drop within the fixed reach goes as far again from the spawn point.
void Spout::_clearSpawn(Vector2 const& spawn, Vector2 const& direction)
{
    auto const push = [&spawn, &direction](Vector2 const& position, Vector2& shift) {
        Vector2 const away = position - spawn;
        float const distSqr = away.x * away.x + away.y * away.y;
        if (distSqr >= GC::H_DISTANCE_SQR)
            return false;
        float const dist = std::sqrt(distSqr);
        // On the spawn point itself there is no away: it goes the way the flow goes.
        Vector2 const unit = dist > 0.0f ? away * (1.0f / dist) : direction;
        // A drop 3 units away ends at 6.001. The small extra makes even a drop at distance 0 move,
        // so the next pass has a direction to push it in.
        shift = unit * (dist + 0.001f);
        return true;
    };
    // _emitOne has already tested mFluids for null.
    detail::objects::clearSpawn(*mFluids, mRecentParticles, NUM_LOOPS_FIND_SPAWN_POS, push);
}

void Spout::_report(Vector2 const& position, int fluidType, float temperature)
{
    if (mStateCallback.isNull())
        return;
    // The record lives on the stack, so a receiver must copy what it wants to keep.
    SpoutStateCallbackParameters record;
    record.spout = this;
    record.state = SS_PARTICLE_OUT;
    record.position = position;
    record.fluidType = fluidType;
    record.temperature = temperature;
    record.silent = isMute();
    record.suction = getVacuumShapeIndex() >= 0;
    record.converter = mConverter;
    record.balloon = mBalloon;
    mStateCallback->invoke(&record);
}

void Spout::_updateValve(float dt)
{
    // The sign is tested first, because a negative index would become a huge number in the cast.
    if (mValveIndex < 0 || size_t(mValveIndex) >= getSpriteCount())
        return;
    Tavrin::Sprite* valve = getSpriteAt(mValveIndex);
    if (valve == nullptr)
        return;
    float const target = isOn() ? VALVE_OPEN_ANGLE : 0.0f;
    float const step = dt * VALVE_DEGREES_PER_SECOND * DEG_TO_RAD;
    float const angle = valve->getLocalAngle();
    // The valve turns by at most one step, and min and max stop it exactly on the target, so it
    // does not swing around it.
    if (angle < target)
        valve->setLocalAngle(std::min(target, angle + step));
    else if (angle > target)
        valve->setLocalAngle(std::max(target, angle - step));
}

void Spout::draw(Tavrin::SpriteBatch* batch, DrawLayer layer, bool debug, float lineWidth)
{
    InteractiveObject::draw(batch, layer, debug, lineWidth);
    // Once a frame, with the last layer: the emitter has a layer of its own.
    if (mEmitter != nullptr && batch != nullptr && layer == DL_FRONT)
        mEmitter->draw(batch);
}

// ---------------------------------------------------------------- touch

void Spout::handleTouchDown(Vector2 const&)
{
    Tavrin::SoundManager::getInstancePtr()->playSoundFromGroup(SOUND_GROUP_TOUCH_DOWN, 1.0f, 1.0f);
    // The spout runs only while it is touched: the release of the touch sets it off again.
    setOn(true);
}

void Spout::handleTouchMoved(Vector2 const&, Vector2 const&) {}

void Spout::handleTouchUp(Vector2 const&)
{
    Tavrin::SoundManager::getInstancePtr()->playSoundFromGroup(SOUND_GROUP_TOUCH_UP, 1.0f, 1.0f);
    setOn(false);
}

bool Spout::handleLostTouch() { return true; }

// ---------------------------------------------------------------- routing

void Spout::particleHasCollided(Fluids* fluids, ParticleDescription const& particle, int shape, bool& remove)
{
    remove = false;
    // A spout that is off takes no drops, and contacts with the vacuum shape are not for routing;
    // both go to the common handling.
    if (!isOn() || shape == getVacuumShapeIndex()) {
        _handleCollision(fluids, particle, shape);
        return;
    }
    if (mSpoutType == ST_DRAIN) {
        remove = true;
        return;
    }
    if (mSpoutType != ST_FORWARDER) {
        _handleCollision(fluids, particle, shape);
        return;
    }

    float temperature = 0.0f;
    Tavrin::FluidParticleSet* set = fluids != nullptr ? fluids->getParticlesForFluid(particle.fluidType) : nullptr;
    // The temperature is read from the live particle before it is removed, so that it travels on
    // with the drop. It stays 0 when the particle is not found.
    if (Tavrin::FluidParticle* p = set != nullptr ? set->getParticle(particle.particleIndex) : nullptr)
        temperature = p->temperature;

    if (particle.fluidType == GC::FLUID_TYPE_BLACK_OOZE && getVacuumShapeIndex() >= 0) {
        // mMouthBlocked serves as the mark of a broken forwarder, so later ooze is removed without
        // breaking it again.
        if (!mMouthBlocked)
            _breakForwarder();
        remove = true;
    }

    int const fluidType = mConverter != nullptr ? int(mConverter->getCurrentFluid()) : particle.fluidType;
    // One roll from 0 to 99 is held against every range, both ends included. A roll outside all of
    // them reaches no spout but can still go to the generator.
    int const roll = std::rand() % 100;
    for (size_t i = 0; i < mConnectedSpoutRanges.size(); ++i) {
        std::pair<int, int> const& range = mConnectedSpoutRanges[i];
        if (roll < range.first || roll > range.second)
            continue;
        // A refusal ends the routing: no other spout and no generator is tried, and the drop stays
        // unless it was already marked for removal above.
        if (!mConnectedSpouts[i]->addParticles(fluidType, 1, temperature))
            return;
        _reportForwarded();
        remove = true;
        break;
    }
    // Only the first generator is fed, also with what a spout took.
    if (!mGenerators.empty()) {
        if (!mGenerators.front()->addParticles(fluidType, 1, temperature))
            return;
        _reportForwarded();
        remove = true;
    }
}

void Spout::_reportForwarded()
{
    Vector2 const scale = getLocalScale();
    Vector2 const intake = getWorldPosition() + rotated(Vector2(0.0f, -scale.y), getLocalAngle());
    // Forwarding is reported with a fluid type of -1 at the intake, one scaled height from the
    // centre toward negative y before turning.
    _report(intake, -1, 0.0f);
}

void Spout::_breakForwarder()
{
    // Nothing here frees the mouth of a forwarder again, so from now on addParticles refuses and
    // update skips _release.
    mMouthBlocked = true;
    _playPieces(&ParticlinatorPiece::breakAnimation, false);
    setVacuum(getVacuumShapeIndex(), false);
    Tavrin::SharedPtr<Tavrin::Callback> const& callback = getFanStateCallback();
    if (!callback.isNull()) {
        VacuumStateCallbackParameters record;
        record.object = this;
        record.fromDrain = 1;
        record.on = false;
        callback->invoke(&record);
    }
}

void Spout::addConnectedSpout(Spout* target, float probability)
{
    if (target == nullptr)
        return;
    // A share past any sense is logged and bounded; it cannot be made whole.
    if (!(probability >= -MAX_SHARE && probability <= MAX_SHARE)) {
        Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_WARNING,
                               "Spout '%s': share %f of a connected spout taken as 0", getName(), double(probability));
        probability = 0.0f;
    }
    // The bound above keeps this conversion within an int. NaN fails both of its comparisons and
    // has also become 0.
    int const p = int(probability * 100.0f);
    if (mConnectedSpouts.empty()) {
        mConnectedSpoutRanges.push_back(std::make_pair(0, p - 1));
    } else {
        int const h = mConnectedSpoutRanges.back().second;
        // Each range starts right after the one before. Two shares of 0.5 give 0 to 49 and 50 to
        // 100, so each gets 50 of the 100 possible rolls.
        mConnectedSpoutRanges.push_back(std::make_pair(h + 1, h + 1 + p));
    }
    // A touch spout that is fed by another gives up its own supply, endless or counted.
    if (target->mSpoutType == ST_TOUCH) {
        target->mEndless = false;
        target->_queueClear();
    }
    // Spouts and ranges are matched by index, so both lists must grow and shrink together.
    mConnectedSpouts.push_back(target);
}

void Spout::addGenerator(Generator* generator)
{
    if (generator == nullptr)
        return;
    mGenerators.push_back(generator);
    // The generator's wanted fluids tell the spout what to keep from it.
    std::set<GC::FluidType> const& allowed = generator->getAllowedFluids();
    if (!allowed.empty()) {
        // The set made from this generator's wishes replaces the one read from BlockedFluids: a
        // generator that wants water makes the spout block steam, and one that wants steam makes
        // it block water.
        mBlockedFluids.clear();
        for (GC::FluidType fluid : allowed) {
            if (fluid == GC::FLUID_TYPE_WATER)
                mBlockedFluids.insert(GC::FLUID_TYPE_STEAM);
            else if (fluid == GC::FLUID_TYPE_STEAM)
                mBlockedFluids.insert(GC::FLUID_TYPE_WATER);
        }
    }
    // Comes after the loop, which reads the generator's own set by reference. Empty sets are not
    // passed on, so they do not wipe what the generator has.
    if (!mAllowedFluids.empty())
        generator->setAllowedFluids(mAllowedFluids);
    if (!mBlockedFluids.empty())
        generator->setBlockedFluids(mBlockedFluids);
}

// False when the generator is not in the list, which includes null, as addGenerator stores none.
bool Spout::removeGenerator(Generator* generator)
{
    auto found = std::find(mGenerators.begin(), mGenerators.end(), generator);
    if (found == mGenerators.end())
        return false;
    mGenerators.erase(found);
    return true;
}

bool Spout::canConvertToWater() const
{
    return mConverter != nullptr && mConverter->getCurrentFluid() == GC::FLUID_TYPE_WATER;
}

bool Spout::hasGenerator(Generator* generator) const
{
    return std::find(mGenerators.begin(), mGenerators.end(), generator) != mGenerators.end();
}

// The spout owns none of these objects, so it has to forget each pointer here before a later step
// uses it.
void Spout::notifyObjectDestroyed(InteractiveObject* object)
{
    if (object == nullptr)
        return;
    if (object == mBalloon)
        mBalloon = nullptr;
    if (object->getObjectType() == OT_SPOUT) {
        for (size_t i = 0; i < mConnectedSpouts.size(); ++i) {
            if (mConnectedSpouts[i] == object) {
                mConnectedSpouts.erase(mConnectedSpouts.begin() + long(i));
                mConnectedSpoutRanges.erase(mConnectedSpoutRanges.begin() + long(i));
                return;
            }
        }
    } else if (object->getObjectType() == OT_GENERATOR) {
        removeGenerator(dynamic_cast<Generator*>(object));
    } else if (object == mConverter) {
        mConverter = nullptr;
    }
}

// ---------------------------------------------------------------- particlinator

void Spout::_playPieces(std::string ParticlinatorPiece::*animation, bool onlyWhenDifferent)
{
    // The member pointer picks which of the three names is played. With onlyWhenDifferent a piece
    // already showing that animation is left running; without it the calls made at each step would
    // start the animation over and over.
    for (ParticlinatorPiece const& piece : mParticlinatorPieces) {
        Tavrin::Sprite* sprite = _sprite(piece.spriteIndex);
        if (sprite == nullptr)
            continue;
        std::string const& wanted = piece.*animation;
        Tavrin::SharedPtr<Tavrin::SpriteAnimation> const& current = sprite->getCurrentAnimation();
        // No animation counts as an empty name, so a piece without a wanted name is left alone
        // while nothing plays.
        std::string const currentName = current.isNull() ? std::string() : current->getName();
        if (onlyWhenDifferent && currentName == wanted)
            continue;
        sprite->playAnimation(wanted);
    }
}

// Reached only through _release, so it stops once the machine is off or its mouth is blocked.
void Spout::_updateParticlinator(float dt)
{
    if (mEmitter != nullptr)
        mEmitter->setActive(mShootTimer > 0.0f);
    if (mShootTimer > 0.0f)
        mShootTimer -= dt;
    // Tested after the countdown, so the step in which the time runs out already shows the idle
    // animation, though the emitter was still set active in it.
    if (mShootTimer > 0.0f)
        _playPieces(&ParticlinatorPiece::shootAnimation, true);
    else
        _playPieces(&ParticlinatorPiece::idleAnimation, true);
}

void Spout::_breakParticlinator()
{
    _playPieces(&ParticlinatorPiece::breakAnimation, true);
    // Turning the machine off also keeps _updateParticlinator from replacing the break animation
    // with the idle one. The explosion follows when that animation stops.
    setOn(false);
}

void Spout::_particlinatorSpriteCallback(void* record)
{
    auto const* event = static_cast<Tavrin::Sprite::AnimationEventCallbackParameters const*>(record);
    if (event == nullptr || event->event != Tavrin::AET_STOP || mParticlinatorPieces.empty())
        return;
    // The first piece's break animation stands for the whole machine; the end of any other
    // animation is ignored.
    if (event->animation.isNull() || event->animation->getName() != mParticlinatorPieces.front().breakAnimation)
        return;
    // Several pieces may end the same break: the machine goes off once.
    if (getRemove())
        return;
    // Marked before the explosion is started, so the test above already turns away any further
    // stop event.
    setRemove(true);
    if (getWorld() == nullptr)
        return;
    Tavrin::AABB const& box = getWorldAABB();
    // The longer side of the box is the radius: a box of 30 by 50 gives 50.
    float const radius = std::max(box.max.x - box.min.x, box.max.y - box.min.y);
    getWorld()->goExplosion(getMouthPosition(), radius, PARTICLINATOR_EXPLOSION_POWER, true, false);
}

} // namespace Varno
