// The registry of a level's objects and the World's lists of them.
#include "game/world/WorldObjects.h"

#include "engine/core/Logger.h"
#include "game/objects/Bomb.h"
#include "game/objects/IcyHot.h"
#include "game/objects/InteractiveObject.h"

#include <algorithm>

namespace Varno {

// Keeps the objects of a level as raw pointers in one ordered vector, with side lists that point
// into it for quick access by role. Ownership rests with that vector alone: emptying it through
// deleteAll, as happens here on destruction, deletes the objects, while the side lists merely drop
// pointers. Taking an object out therefore needs two calls, remove for the vector and unlist for
// the side lists. The entry points list and isListed cover all kinds of list, while enter, append,
// leave and clearList act on some of them and ignore the rest.
WorldObjects::~WorldObjects() { deleteAll(); }

bool WorldObjects::holds(InteractiveObject const* object) const
{
    return std::find(mObjects.begin(), mObjects.end(), object) != mObjects.end();
}

bool WorldObjects::remove(InteractiveObject* object)
{
    auto const found = std::find(mObjects.begin(), mObjects.end(), object);
    if (found == mObjects.end())
        return false;
    // Erasing shifts the later objects down by one, so their drawing order is kept. The caller now
    // holds the pointer, and deleteAll will no longer delete it.
    mObjects.erase(found);
    return true;
}

bool WorldObjects::moveToStart(InteractiveObject* object)
{
    auto const found = std::find(mObjects.begin(), mObjects.end(), object);
    if (object == nullptr || found == mObjects.end())
        return false;
    // Rotating moves one object and keeps the order of the others: with A, B, C, D and C found,
    // the range A to C becomes C, A, B and D stays last.
    std::rotate(mObjects.begin(), found, found + 1);
    return true;
}

bool WorldObjects::moveToEnd(InteractiveObject* object)
{
    auto const found = std::find(mObjects.begin(), mObjects.end(), object);
    if (object == nullptr || found == mObjects.end())
        return false;
    // The mirror of moveToStart: with A, B, C, D and B found, the result is A, C, D, B.
    std::rotate(found, found + 1, mObjects.end());
    return true;
}

void WorldObjects::deleteAll()
{
    // The lists go first, so none of them points to a deleted object while the loop runs.
    clearLists();
    while (!mObjects.empty()) {
        InteractiveObject* object = mObjects.back();
        // Taken out before the delete, so the vector never holds a dangling pointer, even while
        // the object's destructor runs.
        mObjects.pop_back();
        delete object;
    }
}

std::vector<InteractiveObject*>* WorldObjects::_objectVector(ObjectList list)
{
    // The const overload holds the one switch; casting const away is allowed because this overload
    // is called on a non-const object.
    return const_cast<std::vector<InteractiveObject*>*>(static_cast<WorldObjects const*>(this)->_objectVector(list));
}

std::vector<InteractiveObject*> const* WorldObjects::_objectVector(ObjectList list) const
{
    switch (list) {
    case OL_PORTALS: return &mPortals;
    case OL_SPOUTS: return &mSpouts;
    case OL_STAR_SEEDS: return &mStarSeeds;
    case OL_PRESSED_SWITCHES: return &mPressedSwitches;
    // Lit bombs and icy-hots end here too: their vectors have other element types and can't be
    // returned as vectors of base pointers.
    default: return nullptr;
    }
}

void WorldObjects::list(ObjectList list, InteractiveObject* object)
{
    // Only objects the World owns: anything else would outlive its entry.
    if (object == nullptr || std::find(mObjects.begin(), mObjects.end(), object) == mObjects.end()) {
        Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_WARNING,
                               "World: an object the World does not hold is not listed");
        return;
    }
    if (list == OL_SWITCH_ANIMS) {
        // Assignment overwrites a running pulse: one at step 3 goes back to step 0 with no time
        // elapsed.
        mSwitchAnims[object] = SwitchAnimInfo();
    } else if (list == OL_LIT_BOMBS) {
        // A null result covers both an object of another type and a failed cast, so one test below
        // handles the two.
        Bomb* bomb = object->getObjectType() == InteractiveObject::OT_BOMB ? dynamic_cast<Bomb*>(object) : nullptr;
        if (bomb == nullptr)
            Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_WARNING,
                                   "World: '%s' is no bomb and is not listed as lit", object->getName());
        else if (std::find(mLitBombs.begin(), mLitBombs.end(), bomb) == mLitBombs.end())
            mLitBombs.push_back(bomb);
    } else if (list == OL_BONUS_BALLOON) {
        // The previous balloon only loses this slot; it stays among the objects.
        mBonusBalloon = object;
    } else if (list == OL_BONUS_VACUUM) {
        mBonusVacuum = object;
    } else if (list == OL_ICY_HOTS) {
        // Only a real icy-hot has the kind the list is for.
        IcyHot* icyHot = dynamic_cast<IcyHot*>(object);
        if (icyHot == nullptr)
            Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_WARNING,
                                   "World: '%s' is no icy-hot and is not listed as one", object->getName());
        else if (std::find(mIcyHots.begin(), mIcyHots.end(), icyHot) == mIcyHots.end())
            mIcyHots.push_back(icyHot);
    } else if (std::vector<InteractiveObject*>* entries = _objectVector(list)) {
        if (std::find(entries->begin(), entries->end(), object) == entries->end())
            entries->push_back(object);
    }
}

bool WorldObjects::isListed(ObjectList list, InteractiveObject const* object) const
{
    // An empty bonus slot is null, so without this test a null object would count as listed there.
    if (object == nullptr)
        return false;
    if (list == OL_SWITCH_ANIMS) {
        // The map's keys are pointers to non-const, so its find can't take this const pointer; the
        // entries are compared one by one instead.
        for (auto const& entry : mSwitchAnims) {
            if (entry.first == object)
                return true;
        }
        return false;
    }
    if (list == OL_LIT_BOMBS)
        return std::find(mLitBombs.begin(), mLitBombs.end(), object) != mLitBombs.end();
    if (list == OL_BONUS_BALLOON)
        return mBonusBalloon == object;
    if (list == OL_BONUS_VACUUM)
        return mBonusVacuum == object;
    if (list == OL_ICY_HOTS)
        return std::find(mIcyHots.begin(), mIcyHots.end(), object) != mIcyHots.end();
    std::vector<InteractiveObject*> const* entries = _objectVector(list);
    return entries != nullptr && std::find(entries->begin(), entries->end(), object) != entries->end();
}

// Lit bombs and icy-hots have no branch here and get null from _objectVector, so nothing is
// entered for them; list, which does the casts, is what fills those two.
void WorldObjects::enter(ObjectList list, InteractiveObject* object)
{
    if (list == OL_SWITCH_ANIMS) {
        mSwitchAnims[object] = SwitchAnimInfo();
    } else if (list == OL_BONUS_BALLOON) {
        mBonusBalloon = object;
    } else if (list == OL_BONUS_VACUUM) {
        mBonusVacuum = object;
    } else if (std::vector<InteractiveObject*>* entries = _objectVector(list)) {
        if (std::find(entries->begin(), entries->end(), object) == entries->end())
            entries->push_back(object);
    }
}

// Entries added twice need leave twice, or a single unlist. Kinds without a base-pointer vector
// are ignored.
void WorldObjects::append(ObjectList list, InteractiveObject* object)
{
    if (std::vector<InteractiveObject*>* entries = _objectVector(list))
        entries->push_back(object);
}

void WorldObjects::leave(ObjectList list, InteractiveObject const* object)
{
    if (list == OL_BONUS_BALLOON) {
        // Compared first, so an object that has already been replaced in the slot doesn't clear
        // its successor.
        if (mBonusBalloon == object)
            mBonusBalloon = nullptr;
    } else if (list == OL_BONUS_VACUUM) {
        if (mBonusVacuum == object)
            mBonusVacuum = nullptr;
    } else if (std::vector<InteractiveObject*>* entries = _objectVector(list)) {
        // With P, Q, P listed, leaving P gives Q, P: the second entry still stands.
        auto const found = std::find(entries->begin(), entries->end(), object);
        if (found != entries->end())
            entries->erase(found);
    }
}

void WorldObjects::clearList(ObjectList list)
{
    // Reaches just the four base-pointer vectors; for the other kinds the call does nothing, and
    // clearLists is what empties them.
    if (std::vector<InteractiveObject*>* entries = _objectVector(list))
        entries->clear();
}

void WorldObjects::unlist(InteractiveObject* object)
{
    // These are exactly the four kinds for which _objectVector returns a vector, which is why the
    // result is dereferenced untested. A kind added here needs its case there.
    for (ObjectList list : {OL_PORTALS, OL_SPOUTS, OL_STAR_SEEDS, OL_PRESSED_SWITCHES}) {
        std::vector<InteractiveObject*>& entries = *_objectVector(list);
        // Removes repeated entries as well, which append can create: P, Q, P becomes Q.
        entries.erase(std::remove(entries.begin(), entries.end(), object), entries.end());
    }
    mIcyHots.erase(std::remove(mIcyHots.begin(), mIcyHots.end(), object), mIcyHots.end());
    mLitBombs.erase(std::remove(mLitBombs.begin(), mLitBombs.end(), object), mLitBombs.end());
    mSwitchAnims.erase(object);
    if (mBonusBalloon == object)
        mBonusBalloon = nullptr;
    if (mBonusVacuum == object)
        mBonusVacuum = nullptr;
}

// The objects themselves stay held and alive; only deleteAll goes on to delete them.
void WorldObjects::clearLists()
{
    mPortals.clear();
    mSpouts.clear();
    mStarSeeds.clear();
    mIcyHots.clear();
    mLitBombs.clear();
    mPressedSwitches.clear();
    mSwitchAnims.clear();
    mBonusBalloon = nullptr;
    mBonusVacuum = nullptr;
}

} // namespace Varno
