// The level rules of one World. Until the rules land it only counts its
// resets and steps, so the World's calls into it are in place.
#pragma once

namespace Varno {

class World;

class GameState {
public:
    explicit GameState(World* world) : mWorld(world) {}

    void reset() { ++mResetCount; }
    void update(float) { ++mUpdateCount; }

    int getResetCount() const { return mResetCount; }
    int getUpdateCount() const { return mUpdateCount; }
    World* getWorld() const { return mWorld; }

private:
    World* mWorld;
    int mResetCount = 0;
    int mUpdateCount = 0;
};

} // namespace Varno
