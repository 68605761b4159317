// The portal: making its doors, opening and fading them as they fill, and
// drawing their lights before its own sprites.
#include "game/objects/Portal.h"

#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpriteBatch.h"
#include "game/objects/Door.h"

#include <algorithm>
#include <set>

namespace Varno {

using Tavrin::Property;
using Tavrin::PropertyList;
using Tavrin::Vector2;

// Runs a group of doors that share one position and decides when the portal turns on. The door
// count has to be read from the properties before _initFinished creates the doors. While the
// portal is off, each update opens doors that have filled, and turns it on once all are full or
// none are left. Each opening restarts one shared timer, and when that runs out the leading opened
// doors fade. The remaining queries gather their answers from the doors.
Portal::Portal(Vector2 const& position, float angle, Vector2 const& scale)
    : InteractiveObject(position, angle, scale, false, false)
{
    setObjectType(OT_PORTAL);
}

Portal::~Portal() { _clearDoors(); }

void Portal::setProperties(PropertyList const& list)
{
    InteractiveObject::setProperties(list);
    if (Property const* p = list.getValueForKey("NumberDoors")) {
        // A count of zero or less is ignored and the earlier value stays.
        int const count = p->asInt();
        if (count > 0)
            mNumberDoors = count;
    }
    if (Property const* p = list.getValueForKey("DoorGuideSpriteIndex"))
        mDoorGuideSpriteIndex = p->asInt();
}

void Portal::_initFinished()
{
    // Without a guide the doors stand on the portal itself.
    Vector2 position = getWorldPosition();
    if (mDoorGuideSpriteIndex != -1) {
        // An index without a sprite falls back to the portal's own position, just as -1 does.
        if (Tavrin::Sprite* guide = getSpriteAt(mDoorGuideSpriteIndex)) {
            guide->setVisible(false);
            position = guide->getWorldPosition();
        }
    }
    // Emptying the list first keeps a repeated call from adding a second set of doors.
    _clearDoors();
    float const angle = getWorldAngle();
    Vector2 const scale = getWorldScale();
    for (int i = 0; i < mNumberDoors; ++i)
        mDoors.push_back(new Door(position, angle, scale));
}

void Portal::_clearDoors() { mDoors.clear(); }

void Portal::notifyObjectDestroyed(InteractiveObject* object)
{
    auto found = std::find(mDoors.begin(), mDoors.end(), object);
    if (found != mDoors.end())
        mDoors.erase(found);
}

void Portal::update(float dt)
{
    InteractiveObject::update(dt);
    if (!isOn()) {
        if (mDoors.empty()) {
            setOn(true);
        } else {
            int full = 0;
            bool all = true;
            for (Door* door : mDoors) {
                if (door->isFull())
                    ++full;
                else
                    all = false;
            }
            int const count = int(mDoors.size());
            // Raising full on each opening also limits how many open at once. With three doors,
            // two of them full, the first opens and full becomes 3, so the second waits for the
            // next update.
            for (Door* door : mDoors) {
                // Never the last door to fill: the count already holds it.
                if (door->isFull() && !door->isOpened() && full + 1 <= count) {
                    door->open();
                    mDoorFadeTimer = DOOR_FADE_DELAY;
                    ++full;
                }
            }
            if (all)
                setOn(true);
        }
    }
    if (mDoorFadeTimer > 0.0f) {
        // This is the first door not yet opened, so only the unbroken run before it fades: for
        // open, closed, open it is 1 and just door 0 fades. When every door is open it is -1 and
        // the loop does nothing.
        int const first = getLowestOpenDoorIndex();
        mDoorFadeTimer -= dt;
        if (mDoorFadeTimer <= 0.0f) {
            mDoorFadeTimer = 0.0f;
            for (int i = 0; i < first; ++i) {
                if (mDoors[size_t(i)]->isOpened())
                    mDoors[size_t(i)]->fadeDoor(false);
            }
        }
    }
}

void Portal::draw(Tavrin::SpriteBatch* batch, DrawLayer layer, bool debug, float lineWidth)
{
    if (batch == nullptr)
        return;
    for (Door* door : mDoors)
        door->drawLights(batch, layer);
    // The lights go out with what the batch held, before the portal's own sprites.
    batch->flush();
    batch->start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
    InteractiveObject::draw(batch, layer, debug, lineWidth);
}

void Portal::openAllDoors()
{
    // This goes past the rule in update() that holds back the last door, and it does not start the
    // fade timer.
    for (Door* door : mDoors)
        door->open();
}

int Portal::getLowestOpenDoorIndex() const
{
    // The search is for a door that is not opened, whatever the name suggests; -1 means there is
    // none, also for an empty list.
    for (size_t i = 0; i < mDoors.size(); ++i) {
        if (!mDoors[i]->isOpened())
            return int(i);
    }
    return -1;
}

Door* Portal::getLowestOpenDoor() const
{
    int const index = getLowestOpenDoorIndex();
    return index < 0 ? nullptr : mDoors[size_t(index)];
}

int Portal::getOverflow()
{
    int overflow = 0;
    for (Door* door : mDoors)
        overflow += door->getOverflow();
    return overflow;
}

int Portal::getParticlesNeeded()
{
    // Once on, the portal asks for nothing, even if its doors still report a need.
    if (isOn())
        return 0;
    int needed = 0;
    for (Door* door : mDoors)
        needed += door->getParticlesNeeded();
    return needed;
}

std::vector<int> Portal::getAcceptableFluids()
{
    // The set merges fluids that several doors accept and returns them in ascending order.
    std::set<int> fluids;
    for (Door* door : mDoors) {
        for (int fluid : door->getAcceptableFluids())
            fluids.insert(fluid);
    }
    return std::vector<int>(fluids.begin(), fluids.end());
}

} // namespace Varno
