// What a level object may ask of the level it lives in: rays through terrain
// and objects, the material under a point, the cell size. The World answers.
#pragma once

#include "engine/core/Callback.h"
#include "engine/core/SharedPtr.h"
#include "engine/core/Vector2.h"
#include "game/app/GameConstants.h"
#include "game/fluids/GridCell.h"
#include "game/fluids/ParticleDescription.h"

#include <cstdint>
#include <vector>

namespace Varno {

class Fluids;
class InteractiveObject;
class WorldReports;

class WorldServices {
public:
    // Heat and cold on whole pools of fluid.
    enum TempChange : int32_t { TEMP_HEAT = 0, TEMP_COOL = 1, TEMP_NEUTRALISE = 2 };

    struct RaycastResults {
        InteractiveObject* object = nullptr;
        int32_t material = GC::MATERIAL_EMPTY;
        GridCell cell;
        Tavrin::Vector2 hitPoint;
        Tavrin::Vector2 normal;
        float distance = 0.0f;
    };

    // What a raycast filter receives; it sets ignore to skip the object.
    struct RaycastFilterParameters {
        InteractiveObject* object = nullptr;
        bool ignore = false;
    };

    virtual ~WorldServices() = default;

    // Nearest hit of objects the filter keeps and of terrain not in the list,
    // terrain counting only from minDistance on.
    virtual bool raycast(Tavrin::Vector2 const& from, Tavrin::Vector2 const& to, float minDistance,
                         Tavrin::SharedPtr<Tavrin::Callback> filter, std::vector<GC::MaterialType>& ignoreMaterials,
                         RaycastResults& results) = 0;
    virtual int getMaterialForPosition(Tavrin::Vector2 const& pos) const = 0;
    virtual float getCellSize() const = 0;
    // The level editor shows vacuum zones even without debug drawing.
    virtual bool isLevelEditorMode() const = 0;
    // The level's fluid, where objects release particles; none by default.
    virtual Fluids* getFluids() { return nullptr; }
    // Digs, pushes the fluid and reaches the objects within radius.
    virtual void goExplosion(Tavrin::Vector2 const& pos, float radius, float power, bool explodePipes,
                             bool destroySpouts) = 0;
    // Sets again which fluids the spouts of one kind (touch, or endless open)
    // can still give, from every such spout whose mouth is free.
    virtual void rebuildSpoutSupplyFlags(int spoutType) = 0;
    // Heat or cold on the pool round one particle, on the ice round one cell,
    // and a pool of ooze blown up; each answers the size of the pool it reached.
    virtual int changePoolTemperature(ParticleDescription const&, TempChange, float, bool) { return 0; }
    virtual int changeMaterialPoolTemperature(GridCell const&, TempChange) { return 0; }
    virtual int explodePool(ParticleDescription const&, float) { return 0; }
    // Where the objects' reports go; none by default.
    virtual WorldReports* getReports() { return nullptr; }
    // The level's objects in update order; none by default.
    virtual std::vector<InteractiveObject*> const& getObjects() const
    {
        static std::vector<InteractiveObject*> const none;
        return none;
    }
};

} // namespace Varno
