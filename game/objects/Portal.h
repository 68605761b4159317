// The goal of a level: a stack of doors at one spot. It opens each full door
// but the last so the next one shows, fades the opened ones out, and counts
// as reached once every door is full, which the level rules turn into a win.
#pragma once

#include "game/objects/InteractiveObject.h"

#include <vector>

namespace Varno {

class Door;

class Portal : public InteractiveObject {
public:
    // Seconds from the latest opening until the opened doors fade out.
    static constexpr float DOOR_FADE_DELAY = 1.0f;
    // The definition file of every portal door.
    static constexpr char const* DOOR_FILE = "/Varno/Objects/door.hs";

    Portal(Tavrin::Vector2 const& position, float angle, Tavrin::Vector2 const& scale);
    // The doors belong to the World that adopted them, not to the portal.
    ~Portal() override;

    void setProperties(Tavrin::PropertyList const& list) override;
    void update(float dt) override;
    void draw(Tavrin::SpriteBatch* batch, DrawLayer layer, bool debug, float lineWidth) override;
    // Makes the doors; whoever holds the portal gives them their file and adopts them.
    void _initFinished() override;
    void notifyObjectDestroyed(InteractiveObject* object) override;

    void openAllDoors();
    // The first door not yet opened; -1 when all are, or there are none.
    int getLowestOpenDoorIndex() const;
    Door* getLowestOpenDoor() const;
    int getOverflow() override;
    // The doors' sum; none once the portal is on.
    int getParticlesNeeded() override;
    std::vector<int> getAcceptableFluids() override;
    void _clearDoors();

    std::vector<Door*> const& getDoors() const { return mDoors; }
    int getNumberDoors() const { return mNumberDoors; }
    float getDoorFadeTimer() const { return mDoorFadeTimer; }
    bool isFull() const { return isOn(); }

private:
    int32_t mNumberDoors = 1;
    std::vector<Door*> mDoors;
    int32_t mDoorGuideSpriteIndex = -1;
    float mDoorFadeTimer = 0.0f;
};

} // namespace Varno
