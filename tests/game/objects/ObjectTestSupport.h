// What the level-object tests share: a small stand-in for the World's
// services, property lists written as rows, an object that shows its shape,
// and drops placed by hand for an emitter to push aside.
#pragma once

#include "engine/core/AABB.h"
#include "engine/core/MemberCallback.h"
#include "engine/core/PropertyList.h"
#include "engine/particles/FluidParticle.h"
#include "game/objects/InteractiveObject.h"
#include "game/objects/WorldServices.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace ObjectTests {

using Tavrin::Vector2;

// Answers rays with one hit at a fixed distance (or none) and counts them.
class FakeWorld : public Varno::WorldServices {
public:
    bool raycast(Vector2 const& from, Vector2 const& to, float, Tavrin::SharedPtr<Tavrin::Callback>,
                 std::vector<GC::MaterialType>&, RaycastResults& results) override
    {
        ++rays;
        results = RaycastResults();
        if (hitDistance < 0.0f)
            return false;
        results.distance = hitDistance;
        Vector2 const d = to - from;
        results.hitPoint = from + d * (hitDistance / d.length());
        return true;
    }
    // Dirt inside the solid boxes, empty elsewhere.
    int getMaterialForPosition(Vector2 const& pos) const override
    {
        for (Tavrin::AABB const& box : solid) {
            if (box.contains(pos))
                return GC::MATERIAL_DIRT;
        }
        return GC::MATERIAL_EMPTY;
    }
    float getCellSize() const override { return 1.0f; }
    bool isLevelEditorMode() const override { return editor; }
    void goExplosion(Vector2 const& pos, float radius, float power, bool explodePipes, bool destroySpouts) override
    {
        explosions.push_back(Explosion{pos, radius, power, explodePipes, destroySpouts});
    }
    void rebuildSpoutSupplyFlags(int spoutType) override { supplyRebuilds.push_back(spoutType); }

    struct Explosion {
        Vector2 pos;
        float radius;
        float power;
        bool explodePipes;
        bool destroySpouts;
    };
    std::vector<Explosion> explosions;
    std::vector<int> supplyRebuilds;
    std::vector<Tavrin::AABB> solid;
    int rays = 0;
    float hitDistance = -1.0f;
    bool editor = false;
};

// Open terrain with objects in it: rays hit the nearest polygon edge of the
// objects the filter keeps, as the World's do, and the objects are the level's list.
class ObjectsWorld : public Varno::WorldServices {
public:
    bool raycast(Vector2 const& from, Vector2 const& to, float, Tavrin::SharedPtr<Tavrin::Callback> filter,
                 std::vector<GC::MaterialType>&, RaycastResults& results) override
    {
        results = RaycastResults();
        float best = (to - from).length();
        for (Varno::InteractiveObject* object : objects) {
            if (!filter.isNull()) {
                RaycastFilterParameters parameters;
                parameters.object = object;
                filter->invoke(&parameters);
                if (parameters.ignore)
                    continue;
            }
            float distance = best;
            Vector2 hit;
            Vector2 normal;
            if (object->rayIntersect(from, to, distance, hit, normal, true) && distance < best) {
                best = distance;
                results.object = object;
                results.hitPoint = hit;
                results.normal = normal;
                results.distance = distance;
            }
        }
        return results.object != nullptr;
    }
    int getMaterialForPosition(Vector2 const&) const override { return GC::MATERIAL_EMPTY; }
    float getCellSize() const override { return 1.0f; }
    bool isLevelEditorMode() const override { return false; }
    void goExplosion(Vector2 const&, float, float, bool, bool) override { ++explosions; }
    void rebuildSpoutSupplyFlags(int) override {}
    int changePoolTemperature(Varno::ParticleDescription const&, TempChange, float, bool) override
    {
        ++poolChanges;
        return 1;
    }
    std::vector<Varno::InteractiveObject*> const& getObjects() const override { return objects; }

    std::vector<Varno::InteractiveObject*> objects;
    int explosions = 0;
    int poolChanges = 0;
};

inline Tavrin::PropertyList props(std::vector<std::pair<std::string, std::string>> const& rows)
{
    Tavrin::PropertyList list;
    for (auto const& row : rows)
        list.setValueForKey(row.first, Tavrin::Property(row.second));
    return list;
}

// Counts the completion reports an object sends.
struct Completion {
    void onDone(void* p) { objects.push_back(*static_cast<Varno::InteractiveObject**>(p)); }
    Tavrin::SharedPtr<Tavrin::Callback> callback()
    {
        return Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::MemberCallback<Completion>(this, &Completion::onDone));
    }
    std::vector<Varno::InteractiveObject*> objects;
};

// A plain object that takes its polygons from the test.
class ShapedObject : public Varno::InteractiveObject {
public:
    explicit ShapedObject(Vector2 const& at = Vector2(0.0f, 0.0f), Vector2 const& scale = Vector2(1.0f, 1.0f))
        : InteractiveObject(at, 0.0f, scale, true, false)
    {
    }
    void shapes(std::vector<std::vector<Vector2>> const& polygons) { setLocalShapes(polygons); }
};

// A plain object completed with only the given properties.
inline void complete(Varno::InteractiveObject& object, Tavrin::PropertyList const& list)
{
    object.init("", list, Tavrin::SharedPtr<Tavrin::Callback>());
}

// A drop an emitter made, put by hand where a test wants it (at rest there),
// and where it should be once the next drop has pushed it aside.
struct PushedDrop {
    Vector2 offset;
    Vector2 landed;
};

inline void placeAtRest(Tavrin::FluidParticle& drop, Vector2 const& at)
{
    drop.pos = at;
    drop.oldPos = at;
}

// The drop stands at `offset` from `origin`, moved whole: still at rest.
inline void expectLandedAtRest(Tavrin::FluidParticle const& drop, Vector2 const& origin, Vector2 const& offset)
{
    EXPECT_NEAR(offset.x, drop.pos.x - origin.x, 1e-4f);
    EXPECT_NEAR(offset.y, drop.pos.y - origin.y, 1e-4f);
    EXPECT_NEAR(0.0f, (drop.pos - drop.oldPos).length(), 1e-5f);
}

} // namespace ObjectTests
