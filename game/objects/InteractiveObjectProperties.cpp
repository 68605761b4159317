// The properties every level object reads: movement, path or pin, motor,
// vacuum zone, timers, pumping sprites and touch sprites.
#include "game/objects/InteractiveObject.h"

#include "engine/graphics/Sprite.h"
#include "game/objects/InteractiveObjectInternal.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace Varno {

using Tavrin::Property;
using Tavrin::PropertyList;
using Tavrin::Vector2;
using namespace detail::objects;

namespace {

// Null stands for an absent key. The readers below take it as "leave the setting as it is", so a
// list needs to hold just the keys it changes.
Property const* find(PropertyList const& list, std::string const& key) { return list.getValueForKey(key); }

// The target is written only when the key is present, so a default or a value from an earlier list
// survives a missing key. The result tells the caller whether the key was there, not what its
// value was.
bool readFloat(PropertyList const& list, char const* key, float& out)
{
    if (Property const* p = find(list, key)) {
        out = p->asFloat();
        return true;
    }
    return false;
}

// Any nonzero integer is true here, unlike readOne: a value of 2 turns a flag on through this
// reader and off through that one.
bool readBool(PropertyList const& list, char const* key, bool& out)
{
    if (Property const* p = find(list, key)) {
        out = p->asInt() != 0;
        return true;
    }
    return false;
}

// Exactly 1 counts; any other value is false.
bool readOne(PropertyList const& list, char const* key, bool& out)
{
    if (Property const* p = find(list, key)) {
        out = p->asInt() == 1;
        return true;
    }
    return false;
}

// Items separated by single spaces, each read with %i; what does not parse is 0.
void readIntList(std::string const& text, std::vector<int>& out)
{
    size_t start = 0;
    // After the last item, start is size() + 1, which ends the loop. An empty text gives one pass
    // with an empty item and adds nothing.
    while (start <= text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos)
            end = text.size();
        std::string const item = text.substr(start, end - start);
        // Two spaces in a row make an empty item, which is skipped, so "3  7" gives 3 and 7.
        if (!item.empty()) {
            int value = 0;
            // The %i format follows the prefix: "0x10" is 16 and "010" is 8. An unreadable item
            // still adds its 0, so the items after it keep their positions, which _applyPumps uses
            // to match offsets to indices.
            if (std::sscanf(item.c_str(), "%i", &value) != 1)
                value = 0;
            out.push_back(value);
        }
        start = end + 1;
    }
}

} // namespace

// ---------------------------------------------------------------- properties

void InteractiveObject::setProperties(PropertyList const& list)
{
    // The object's stored list is merged, with new values replacing old ones, but the code below
    // reads from the incoming list alone. Keys from earlier lists are therefore not applied a
    // second time.
    for (auto const& entry : list)
        mProperties.setValueForKey(entry.first, entry.second);

    if (Property const* p = find(list, "Parent"))
        mParentName = p->asString();
    readBool(list, "Interactive", mInteractive);
    readFloat(list, "VelDamping", mVelDamping);
    readFloat(list, "OmegaDamping", mOmegaDamping);
    readFloat(list, "MaxDragVelocity", mMaxDragVelocity);
    readBool(list, "Draggable", mDraggable);
    readBool(list, "Mute", mMute);
    // The key is stored inverted: 0 turns the pulse on and any other value turns it off.
    if (Property const* p = find(list, "NoPulse"))
        mPulse = p->asInt() == 0;

    // The offset is stretched by the local scale and added to the world position; the object's
    // angle does not turn it. With the object at (100, 50), scale (2, 1) and offset (10, 0), the
    // pin lands at (120, 50).
    if (Property const* p = find(list, "PinOffset")) {
        Vector2 const offset = p->asVector2();
        Vector2 const scale = getLocalScale();
        Vector2 const pin = getWorldPosition() + Vector2(offset.x * scale.x, offset.y * scale.y);
        // The limits are in degrees until the call below converts them. A limit without its key
        // stays a quarter turn to its side.
        float minAngle = -90.0f;
        float maxAngle = 90.0f;
        readFloat(list, "PinMinAngle", minAngle);
        readFloat(list, "PinMaxAngle", maxAngle);
        constrainRotation(pin, minAngle * DEG_TO_RAD, maxAngle * DEG_TO_RAD);
    }
    // PathPos0 decides whether the list holds a path at all; without it the numbered points after
    // it are not looked at and the present path stays.
    if (find(list, "PathPos0") != nullptr) {
        bool global = false;
        readBool(list, "PathIsGlobal", global);
        // A path that is not global starts from where the object stands at this moment. A global
        // one drops that base, but its points are still multiplied by the world scale.
        Vector2 const base = global ? Vector2(0.0f, 0.0f) : getWorldPosition();
        Vector2 const scale = getWorldScale();
        std::vector<Vector2> points;
        // The numbering must have no gaps, because the first missing key ends the path: PathPos0,
        // PathPos1 and PathPos3 give two points.
        for (int n = 0;; ++n) {
            Property const* p = find(list, "PathPos" + std::to_string(n));
            if (p == nullptr)
                break;
            Vector2 const v = p->asVector2();
            points.push_back(base + Vector2(v.x * scale.x, v.y * scale.y));
        }
        // This comes before the motor tables, whose size is taken from mPath.
        constrainToPath(points);
    }
    readBool(list, "PathIsClosed", mPathIsClosed);
    readFloat(list, "GravityScale", mGravityScale);
    readBool(list, "PopsBalloons", mPopsBalloons);
    readBool(list, "FluidsCollide", mFluidsCollide);

    // Every list rebuilds the motor tables, one entry per path point plus one.
    size_t const entries = mPath.size() + 1;
    // A list without motor keys puts the tables back to these defaults, so per-point values must
    // come in the same list as any later change that should keep them.
    mMotorMoveSpeeds.assign(entries, 1.0f);
    mMotorWaitTimes.assign(entries, 0.0f);
    mMotorTurnSpeeds.assign(entries, 0.0f);
    mMotorWaitTurns.assign(entries, 0.0f);
    // The plain key fills the whole table, then numbered keys overwrite it from entry 0 up to the
    // first gap. With three path points, MotorMoveSpeed 2, MotorMoveSpeed0 5 and MotorMoveSpeed1 3
    // give 5, 3, 2, 2. Numbers past the end of the table are not read.
    auto readTable = [&](char const* key, std::vector<float>& table, float factor) {
        if (Property const* p = find(list, key))
            std::fill(table.begin(), table.end(), p->asFloat() * factor);
        if (find(list, std::string(key) + "0") == nullptr)
            return;
        for (size_t n = 0; n < table.size(); ++n) {
            Property const* p = find(list, key + std::to_string(n));
            if (p == nullptr)
                break;
            table[n] = p->asFloat() * factor;
        }
    };
    readTable("MotorMoveSpeed", mMotorMoveSpeeds, 1.0f);
    readTable("MotorWaitTime", mMotorWaitTimes, 1.0f);
    // The two turning tables are given in degrees and kept in radians, so 90 is stored as about
    // 1.571.
    readTable("MotorTurnSpeed", mMotorTurnSpeeds, DEG_TO_RAD);
    readTable("MotorWaitTurn", mMotorWaitTurns, DEG_TO_RAD);

    readBool(list, "MotorPingPong", mMotorPingPong);
    if (Property const* p = find(list, "GearIndex"))
        mGearIndex = p->asInt();
    // Must be read before SwitchBehavior, since the gravity branch takes the sign of its angle
    // limit from this speed.
    if (Property const* p = find(list, "DegreesPerSecond"))
        mRotationSpeed = p->asFloat() * DEG_TO_RAD;
    if (Property const* p = find(list, "SwitchBehavior")) {
        std::string const behaviour = p->asString();
        // A recognised name also sets the motor running; an unknown one changes neither the
        // behaviour nor the motor. MotorOn is handled further down, so its value is applied after
        // this.
        if (behaviour == "ReverseDirection") {
            mSwitchBehavior = SB_REVERSE_DIRECTION;
            mMotorRunning = true;
        } else if (behaviour == "Pause") {
            mSwitchBehavior = SB_PAUSE;
            mMotorRunning = true;
        } else if (behaviour == "Gravity") {
            mSwitchBehavior = SB_GRAVITY;
            if (Property const* limit = find(list, "MaxRelativeAngle")) {
                // A rotation speed of zero has no sign; it swings the positive way.
                float const sign = mRotationSpeed < 0.0f ? -1.0f : 1.0f;
                // The limit lies on the side the motor turns to: 45 degrees with a speed of -30
                // degrees per second is stored as about -0.785.
                mMaxRelativeAngle = limit->asFloat() * DEG_TO_RAD * sign;
            }
            mMotorRunning = true;
            mRotationDirection = -1.0f;
        }
    }
    readBool(list, "ClearMaterialGrid", mClearMaterialGrid);
    // Applies to a motor that was already running before this list, since the branches above start
    // it only when SwitchBehavior is present.
    if (mMotorRunning && find(list, "DegreesPerSecond") == nullptr && find(list, "SwitchBehavior") == nullptr)
        _inferMotorPosition();

    // Starts false on each call, so a list without the key goes on to the vacuum settings below,
    // even if an earlier list removed the zone.
    bool ignoreVacuum = false;
    readOne(list, "IgnoreVacuum", ignoreVacuum);
    if (ignoreVacuum) {
        // A zone only requested has no polygon yet: the request goes, the
        // object's own polygons stay.
        if (mVacuumShapeIndex >= 0 && mVacuumShapeIndex != VACUUM_REQUESTED && !mShapes.empty()) {
            // pop_back takes the zone away because _buildVaccuum appends it as the last polygon.
            // This holds only while no polygon is added after the zone and while the local and
            // global lists stay in step.
            mShapes.pop_back();
            mGlobalShapes.pop_back();
            mWindVertices.clear();
            mWindTexCoords.clear();
            mWindColors.clear();
            mVacuumRayCount = 0;
            mVacuumCenterCount = 0;
        }
        // With -1 there is no zone, so a pending request is dropped too and a later list may ask
        // for a new one.
        mVacuumShapeIndex = -1;
    } else {
        // Only these keys bring the zone settings into play. VacuumBaseAngle, VacuumBlows and the
        // centre offsets are not among them: in a list with none of the keys named here they are
        // ignored.
        static char const* const triggers[] = {"VacuumMaxD",     "VacuumForce",    "VacuumMaxForce",
                                               "VacuumOn",       "VacuumFriction", "VacuumMinAngle",
                                               "VacuumMaxAngle", "VacuumRaycastOffset"};
        bool any = false;
        for (char const* key : triggers)
            any = any || find(list, key) != nullptr;
        if (any) {
            readFloat(list, "VacuumMaxD", mVacuumMaxDistance);
            readFloat(list, "VacuumMinAngle", mVacuumMinAngle);
            readFloat(list, "VacuumMaxAngle", mVacuumMaxAngle);
            readFloat(list, "VacuumForce", mVacuumForce);
            readFloat(list, "VacuumMaxForce", mVacuumMaxForce);
            readFloat(list, "VacuumBaseAngle", mVacuumBaseAngle);
            // The callback needs the key in this very list with the value 1; a zone left on by an
            // earlier list does not call it again. It runs before the blow flag, the centres and
            // the friction are read, so a listener still sees their previous values.
            if (readOne(list, "VacuumOn", mVacuumOn) && mVacuumOn && !mVacuumStateCallback.isNull()) {
                VacuumStateCallbackParameters record;
                record.object = this;
                mVacuumStateCallback->invoke(&record);
            }
            readOne(list, "VacuumBlows", mVacuumBlows);
            // Offset A alone moves both centres together and gives a zone with a single origin.
            // Offset B has to be read after it, or A would overwrite it.
            if (Property const* p = find(list, "VacuumCenterOffsetA")) {
                mVacuumCenterOffsetA = p->asVector2();
                mVacuumCenterOffsetB = mVacuumCenterOffsetA;
            }
            if (Property const* p = find(list, "VacuumCenterOffsetB"))
                mVacuumCenterOffsetB = p->asVector2();
            readFloat(list, "VacuumFriction", mVacuumFriction);
            readFloat(list, "VacuumRaycastOffset", mVacuumRaycastOffset);
            // Only an object without a zone asks for one. A zone already built keeps its polygon,
            // so new angles or a new distance do not reshape its stored outline here.
            if (mVacuumShapeIndex == -1)
                mVacuumShapeIndex = VACUUM_REQUESTED;
        }
    }

    // Each timer packs its state in x and its duration in y: (1, 2.5) is on with a duration of
    // 2.5. Numbering stops at the first gap, and the entries are added behind those of earlier
    // lists.
    for (int n = 0;; ++n) {
        Property const* p = find(list, "Timer" + std::to_string(n));
        if (p == nullptr)
            break;
        Vector2 const v = p->asVector2();
        TimerSetting setting;
        setting.on = v.x > 0.5f;
        setting.duration = v.y;
        // Tested before the push, so only the object's very first timer sets the active state.
        if (mTimers.empty())
            mActive = setting.on;
        mTimers.push_back(setting);
    }
    if (Property const* p = find(list, "MotorOn"))
        setMotorOn(p->asInt() != 0);
    readOne(list, "IgnoreInEditorObjectSelect", mIgnoreInEditorObjectSelect);
    // The sprites must already have been added, because the pump indices are checked against the
    // lists as they are now.
    _applyPumps(list);
    if (Property const* p = find(list, "TouchSprites")) {
        std::vector<int> indices;
        // The indices are not checked here; _playTouchSprites skips those out of range. They join
        // the ones from earlier lists.
        readIntList(p->asString(), indices);
        mTouchSprites.insert(indices.begin(), indices.end());
    }
}

// Puts a pivot node between the object and each pumped sprite, so that moving the pivot moves the
// sprite with it.
void InteractiveObject::_applyPumps(PropertyList const& list)
{
    Property const* indicesProperty = find(list, "PumpIndices");
    if (indicesProperty == nullptr)
        return;
    std::vector<int> indices;
    readIntList(indicesProperty->asString(), indices);
    for (size_t p = 0; p < indices.size(); ++p) {
        Vector2 offset(0.0f, 0.0f);
        // The number in the key is the position within PumpIndices, not the sprite's index: with
        // "4 7", PumpOffset1 belongs to sprite 7.
        if (Property const* o = find(list, "PumpOffset" + std::to_string(p)))
            offset = o->asVector2();
        bool background = false;
        if (Property const* b = find(list, "PumpIsBG" + std::to_string(p)))
            background = b->asInt() == 1;
        // The same index means a different sprite in each list, so the background flag has to be
        // known before the index is checked.
        std::vector<SpriteInfo>& sprites = background ? mBackgroundSprites : mSprites;
        int const index = indices[p];
        if (index < 0 || size_t(index) >= sprites.size() || sprites[size_t(index)].sprite == nullptr) {
            _logBadSpriteIndex(index, sprites.size());
            // A rejected index adds no pump. Later pumps move up in their list, so "4 99 7" with
            // 99 out of range leaves two pivots, numbered 0 and 1.
            continue;
        }
        Tavrin::Sprite* sprite = sprites[size_t(index)].sprite;
        auto* pivot = new Tavrin::Node("PumpOffsetNode", -1);
        pivot->setLocalPosition(offset);
        pivot->setLocalAngle(0.0f);
        pivot->setLocalScale(Vector2(1.0f, 1.0f));
        // The world position is taken before the sprite changes parent. The pivot must also hang
        // on the object before the point is converted back, as its world transform depends on that
        // parent. Together these keep the sprite where it was; the pivot's zero angle and unit
        // scale add no turn or stretch.
        Vector2 const at = sprite->getWorldPosition();
        addChild(pivot);
        pivot->addChild(sprite);
        sprite->setLocalPosition(pivot->inverseTransformPoint(at));
        PumpInfo info;
        info.pivot = pivot;
        (background ? mBackgroundPumps : mPumps).push_back(info);
    }
}

bool InteractiveObject::isTimerOn() const
{
    // An object without timers counts as permanently on. With timers, mTimerIndex has to be a
    // valid position in the list.
    return mTimers.empty() || mTimers[size_t(mTimerIndex)].on;
}

} // namespace Varno
