// The touch queue and its routing to objects and digs, with the cut count.
#include "game/world/WorldTouches.h"

#include "engine/core/AchievementManager.h"
#include "game/objects/InteractiveObject.h"

#include <algorithm>
#include <utility>

namespace Varno {

using Tavrin::Vector2;

WorldTouches::WorldTouches(Routes routes) : mRoutes(std::move(routes)) {}

// Nothing is delivered here: the event waits in the queue until route runs. A down or an up has no
// earlier point, so pos fills prevPos too.
void WorldTouches::touchDown(int touchId, Vector2 const& pos)
{
    mTouchQueue.push_back(TouchEvent{TOUCH_DOWN, touchId, pos, pos});
}

void WorldTouches::touchMoved(int touchId, Vector2 const& pos, Vector2 const& prevPos)
{
    mTouchQueue.push_back(TouchEvent{TOUCH_MOVED, touchId, pos, prevPos});
}

void WorldTouches::touchUp(int touchId, Vector2 const& pos)
{
    mTouchQueue.push_back(TouchEvent{TOUCH_UP, touchId, pos, pos});
}

// Both dig paths of route end here; only a dig that removed dirt changes anything. idTest is false
// for a down and true for a move.
void WorldTouches::_cutBookkeeping(TouchEvent const& event, std::vector<GC::MaterialType> const& removed, bool idTest)
{
    if (std::find(removed.begin(), removed.end(), GC::MATERIAL_DIRT) == removed.end())
        return;
    // The first finger to dig dirt is remembered until it lifts, and its moves alone never reach
    // the achievement check below.
    if (mFirstDigTouchId < 0) {
        mFirstDigTouchId = event.touchId;
    } else if (!idTest || event.touchId != mFirstDigTouchId) {
        // Downs and moves of the whole queue are counted, routed ones included, since route clears
        // it only at its end. With finger 1 remembered, a move of finger 1 and a dirt-cutting move
        // of finger 2 in one queue give 2, which reports.
        int count = 0;
        for (TouchEvent const& queued : mTouchQueue) {
            if (queued.type == TOUCH_DOWN || queued.type == TOUCH_MOVED)
                ++count;
        }
        if (count > 1)
            Tavrin::AchievementManager::getInstancePtr()->reportAchievement("ACH_EFFICIENT_CUT", 100.0f, true);
    }
    mTouchDug = true;
}

void WorldTouches::route()
{
    size_t const n = mTouchQueue.size();
    for (size_t i = 0; i < n; ++i) {
        // A copy, so the event stays valid if a handler queues another touch and the vector
        // reallocates.
        TouchEvent const event = mTouchQueue[i];
        if (event.type == TOUCH_DOWN) {
            // A down can arrive for an id that still holds an object; that object gets its touch
            // up before the owner is replaced.
            auto stale = mTouchOwners.find(event.touchId);
            if (stale != mTouchOwners.end() && stale->second.type == OWNER_OBJECT && stale->second.object != nullptr)
                stale->second.object->handleTouchUp(event.pos);
            TouchOwner owner;
            InteractiveObject* object = mRoutes.ownerAt(event.pos);
            if (object == nullptr) {
                _cutBookkeeping(event, mRoutes.dig(event.pos, event.pos), false);
            } else {
                // An object that is not interactive swallows the down without a dig, but the owner
                // stays OWNER_DIG, so later moves of this finger dig.
                if (object->isInteractive()) {
                    object->handleTouchDown(event.pos);
                    owner.type = OWNER_OBJECT;
                    owner.object = object;
                }
            }
            mTouchOwners[event.touchId] = owner;
        } else if (event.type == TOUCH_MOVED) {
            auto it = mTouchOwners.find(event.touchId);
            if (it == mTouchOwners.end())
                continue;
            TouchOwner& owner = it->second;
            if (owner.object == nullptr) {
                _cutBookkeeping(event, mRoutes.dig(event.prevPos, event.pos), true);
                continue;
            }
            owner.object->handleTouchMoved(event.pos, event.prevPos);
            InteractiveObject* other = mRoutes.ownerAt(event.pos);
            if (other != nullptr && other == owner.object)
                continue;
            // Off its object, the touch stays with it when handleLostTouch returns true. Otherwise
            // it passes to the interactive object under it or becomes a dig, effective from its
            // next move.
            if (owner.object->handleLostTouch())
                continue;
            if (other != nullptr && other->isInteractive()) {
                owner.object = other;
            } else {
                owner.type = OWNER_DIG;
                owner.object = nullptr;
            }
        } else {
            if (mFirstDigTouchId == event.touchId)
                mFirstDigTouchId = -1;
            auto it = mTouchOwners.find(event.touchId);
            if (it == mTouchOwners.end())
                continue;
            if (it->second.object != nullptr)
                it->second.object->handleTouchUp(event.pos);
            mTouchOwners.erase(it);
            mRoutes.lifted();
            if (mTouchDug) {
                ++mCutCount;
                mTouchDug = false;
            }
        }
    }
    mTouchQueue.clear();
}

// The owners are raw pointers that route calls through, so this must run before the object is
// destroyed.
void WorldTouches::forgetObject(InteractiveObject const* object)
{
    for (auto& entry : mTouchOwners) {
        if (entry.second.object == object) {
            entry.second.type = OWNER_DIG;
            entry.second.object = nullptr;
        }
    }
}

// A finger still down has no owner afterwards, so route skips its moves until a new down.
void WorldTouches::dropTouches()
{
    mTouchQueue.clear();
    mTouchOwners.clear();
}

void WorldTouches::resetCuts()
{
    mTouchDug = false;
    mCutCount = 0;
}

} // namespace Varno
