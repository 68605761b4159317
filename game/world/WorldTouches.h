// The touches the World is given, queued until its next frame, and where each
// one goes then: to the interactive object it lands on, or into the terrain
// as a dig. It counts the cuts: the strokes that removed dirt.
#pragma once

#include "engine/core/Noncopyable.h"
#include "engine/core/Vector2.h"
#include "game/app/GameConstants.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace Varno {

class InteractiveObject;

class WorldTouches : private Tavrin::Utilities::noncopyable_::noncopyable {
public:
    // What the routing asks of its World.
    struct Routes {
        // The object a touch at the point goes to; null for a dig.
        std::function<InteractiveObject*(Tavrin::Vector2 const& pos)> ownerAt;
        // Digs the stroke from one point to another; the removed types.
        std::function<std::vector<GC::MaterialType>(Tavrin::Vector2 const& from, Tavrin::Vector2 const& to)> dig;
        // A finger is lifted.
        std::function<void()> lifted;
    };

    explicit WorldTouches(Routes routes);

    void touchDown(int touchId, Tavrin::Vector2 const& pos);
    void touchMoved(int touchId, Tavrin::Vector2 const& pos, Tavrin::Vector2 const& prevPos);
    void touchUp(int touchId, Tavrin::Vector2 const& pos);
    // The queued touches in order, each to its owner; the queue is empty after.
    void route();
    // The touches an object held dig from now on.
    void forgetObject(InteractiveObject const* object);
    // The queue and the touches' owners dropped.
    void dropTouches();
    // No cut made yet.
    void resetCuts();
    int getCutCount() const { return mCutCount; }
    size_t getQueueLength() const { return mTouchQueue.size(); }

private:
    enum TouchType : int32_t { TOUCH_DOWN = 0, TOUCH_MOVED = 1, TOUCH_UP = 2 };
    enum TouchOwnerType : int32_t { OWNER_DIG = 0, OWNER_OBJECT = 1 };

    struct TouchEvent {
        int32_t type = TOUCH_DOWN;
        int32_t touchId = 0;
        Tavrin::Vector2 pos;
        Tavrin::Vector2 prevPos;
    };

    struct TouchOwner {
        int32_t type = OWNER_DIG;
        InteractiveObject* object = nullptr;
    };

    void _cutBookkeeping(TouchEvent const& event, std::vector<GC::MaterialType> const& removed, bool idTest);

    Routes mRoutes;
    std::vector<TouchEvent> mTouchQueue;
    std::map<int, TouchOwner> mTouchOwners;
    int mFirstDigTouchId = -1;
    bool mTouchDug = false;
    int mCutCount = 0;
};

} // namespace Varno
