// The objects of a level in drawing order, and the lists that name some of
// them for the World's steps. An object that leaves is taken out of every
// list; what the registry still holds is deleted when it is emptied.
#pragma once

#include "engine/core/Noncopyable.h"

#include <cstdint>
#include <map>
#include <vector>

namespace Varno {

class Bomb;
class IcyHot;
class InteractiveObject;

class WorldObjects : private Tavrin::Utilities::noncopyable_::noncopyable {
public:
    enum ObjectList : int32_t {
        OL_PORTALS = 0,
        OL_SPOUTS = 1,
        OL_STAR_SEEDS = 2,
        OL_ICY_HOTS = 3,
        OL_LIT_BOMBS = 4,
        OL_PRESSED_SWITCHES = 5,
        OL_SWITCH_ANIMS = 6,
        OL_BONUS_BALLOON = 7,
        OL_BONUS_VACUUM = 8,
    };

    // A running switch pulse: seconds since the switch fired, pulses so far.
    struct SwitchAnimInfo {
        float elapsed = 0.0f;
        int32_t step = 0;
    };

    WorldObjects() = default;
    ~WorldObjects();

    // The objects, drawn first to last.
    std::vector<InteractiveObject*> const& all() const { return mObjects; }
    bool holds(InteractiveObject const* object) const;
    void append(InteractiveObject* object) { mObjects.push_back(object); }
    // Out of the objects, not deleted; false for one not held. Its list
    // entries stay: unlist takes it out of those.
    bool remove(InteractiveObject* object);
    // First (drawn first) or last; false for one not held.
    bool moveToStart(InteractiveObject* object);
    bool moveToEnd(InteractiveObject* object);
    // Every list emptied, then every object deleted, the last first.
    void deleteAll();

    // Enters an object held in a list once (a pulse starts afresh); the bonus
    // balloon and vacuum are replaced. Anything else is logged and not listed.
    void list(ObjectList list, InteractiveObject* object);
    bool isListed(ObjectList list, InteractiveObject const* object) const;
    // The entries the World's own steps make, without the checks of list:
    // enter adds once, append adds again, leave takes the first entry out.
    void enter(ObjectList list, InteractiveObject* object);
    void append(ObjectList list, InteractiveObject* object);
    void leave(ObjectList list, InteractiveObject const* object);
    void clearList(ObjectList list);
    // Out of every list.
    void unlist(InteractiveObject* object);
    void clearLists();

    std::vector<InteractiveObject*> const& portals() const { return mPortals; }
    std::vector<InteractiveObject*> const& spouts() const { return mSpouts; }
    std::vector<InteractiveObject*> const& starSeeds() const { return mStarSeeds; }
    std::vector<IcyHot*> const& icyHots() const { return mIcyHots; }
    std::vector<Bomb*> const& litBombs() const { return mLitBombs; }
    std::vector<InteractiveObject*> const& pressedSwitches() const { return mPressedSwitches; }
    // The pulses, which the effects' step advances and ends.
    std::map<InteractiveObject*, SwitchAnimInfo>& switchAnims() { return mSwitchAnims; }
    InteractiveObject* bonusBalloon() const { return mBonusBalloon; }
    InteractiveObject* bonusVacuum() const { return mBonusVacuum; }

private:
    // The list as a vector; null for the map and the two single pointers.
    std::vector<InteractiveObject*>* _objectVector(ObjectList list);
    std::vector<InteractiveObject*> const* _objectVector(ObjectList list) const;

    std::vector<InteractiveObject*> mObjects;
    // The lists refer to objects of mObjects; the lit bombs are bombs, the
    // icy-hots icy-hots, the others hold base pointers.
    std::vector<InteractiveObject*> mPortals;
    std::vector<InteractiveObject*> mSpouts;
    std::vector<InteractiveObject*> mStarSeeds;
    std::vector<IcyHot*> mIcyHots;
    std::vector<Bomb*> mLitBombs;
    std::vector<InteractiveObject*> mPressedSwitches;
    std::map<InteractiveObject*, SwitchAnimInfo> mSwitchAnims;
    InteractiveObject* mBonusBalloon = nullptr;
    InteractiveObject* mBonusVacuum = nullptr;
};

} // namespace Varno
