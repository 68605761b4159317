// An area the World covers with algae when the level loads: the hider keeps
// the cells placed for it, up to its count, and can give them all back.
#pragma once

#include "engine/core/Callback.h"
#include "engine/core/SharedPtr.h"
#include "game/fluids/GridCell.h"
#include "game/objects/InteractiveObject.h"

#include <cstdint>
#include <vector>

namespace Varno {

class AlgaeHider : public InteractiveObject {
public:
    // What the algae callback receives for each removed cell; valid only during the call.
    struct AlgaeCallbackParameters {
        AlgaeHider* hider = nullptr;
        GridCell cell;
    };
    // A hider whose level gives no "AlgaeCount" holds no cells.
    static constexpr int32_t DEFAULT_ALGAE_COUNT = 0;

    AlgaeHider(Tavrin::Vector2 const& position, float angle, Tavrin::Vector2 const& scale);
    ~AlgaeHider() override;

    void setProperties(Tavrin::PropertyList const& list) override;
    // Particles pass through the hider's shape untouched.
    void particleHasCollided(Fluids* fluids, ParticleDescription const& particle, int shape, bool& remove) override;

    // Appends the cell while the hider holds fewer than its count; answers
    // whether it still holds fewer afterwards.
    bool addAlgae(GridCell const& cell);
    // Empties the list from the back, telling the callback of each cell first.
    void removeAll();

    void setAlgaeCallback(Tavrin::SharedPtr<Tavrin::Callback> const& callback) { mAlgaeCallback = callback; }
    int32_t getAlgaeCount() const { return mAlgaeCount; }
    std::vector<GridCell> const& getAlgaeCells() const { return mAlgaeCells; }

private:
    Tavrin::SharedPtr<Tavrin::Callback> mAlgaeCallback;
    int32_t mAlgaeCount = DEFAULT_ALGAE_COUNT;
    std::vector<GridCell> mAlgaeCells;
};

} // namespace Varno
