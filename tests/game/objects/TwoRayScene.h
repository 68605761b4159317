// Two rays, a cold and a hot one, each bouncing eleven times between a pair
// of facing mirror planks, over 1200 live particles of the three fluids well
// below the beams, with twenty water particles resting in the planks' far
// ends. A step is what the World does for them: the updates, the particles'
// collisions with the planks and the crossing check. The allocation test and
// the objects benchmark share it.
#pragma once

#include "game/fluids/Fluids.h"
#include "game/objects/Mirror.h"
#include "game/objects/ObjectTestSupport.h"
#include "game/objects/TemperatureRay.h"

#include <memory>
#include <utility>
#include <vector>

namespace ObjectTests {

struct TwoRayScene {
    static constexpr float STEP = 1.0f / 60.0f;

    // A plank 60 long whose upper face reflects.
    class Plank : public Varno::Mirror {
    public:
        Plank(Vector2 const& at, float angle) : Mirror(at, angle, Vector2(1, 1))
        {
            setLocalShapes({{Vector2(-30, -0.25f), Vector2(-30, 0.25f), Vector2(30, 0.25f), Vector2(30, -0.25f)}});
        }
    };

    TwoRayScene() : fluids(2000, Tavrin::AABB(Vector2(-60, -60), Vector2(60, 60)))
    {
        for (int pair = 0; pair < 2; ++pair) {
            float const y = 20.0f * float(pair);
            for (float angle : {0.0f, 3.14159265f}) {
                owned.emplace_back(new Plank(Vector2(0, y + (angle == 0.0f ? -3.0f : 3.0f)), angle));
                owned.back()->setWorld(&level);
                complete(*owned.back(), props({{"MirrorStartPoint", "1"}}));
            }
            auto* ray = new Varno::TemperatureRay(Vector2(-25, y), 0.0f, Vector2(1, 1), &fluids);
            owned.emplace_back(ray);
            ray->setWorld(&level);
            // Steep enough to bounce a dozen times within the planks' length.
            complete(*ray, props({{"TemperatureType", pair == 0 ? "cold" : "hot"}, {"RayStartOffset", "0 0"},
                                  {"RayAngle", "80"}}));
            rays.push_back(ray);
        }
        for (auto const& object : owned)
            level.objects.push_back(object.get());
        for (int fluid = 0; fluid < 3; ++fluid) {
            for (int i = 0; i < 400; ++i)
                fluids.addParticle(fluid, 1.0f, Vector2(-40.0f + 0.2f * float(i), -20.0f - 2.0f * float(fluid)), 0.0f);
        }
        for (int i = 0; i < 20; ++i) {
            Varno::InteractiveObject* plank = owned[size_t(i % 2)].get();
            Vector2 const at = plank->getWorldPosition() + Vector2(28.0f - 0.1f * float(i), 0.0f);
            Varno::ParticleDescription d;
            d.fluidType = GC::FLUID_TYPE_WATER;
            d.particleIndex = fluids.addParticle(GC::FLUID_TYPE_WATER, 1.0f, at, at, 0.0f);
            touching.push_back({plank, d});
        }
    }

    void step()
    {
        for (Varno::InteractiveObject* object : level.objects)
            object->update(STEP);
        for (auto const& contact : touching) {
            bool remove = false;
            contact.first->particleHasCollided(&fluids, contact.second, 0, remove);
        }
        for (Varno::TemperatureRay* ray : rays)
            ray->rayIntersectCheck();
    }

    int liveParticles()
    {
        int count = 0;
        for (int fluid = 0; fluid < 3; ++fluid)
            count += fluids.getParticlesForFluid(fluid)->getLiveCount();
        return count;
    }

    ObjectsWorld level;
    Varno::Fluids fluids;
    std::vector<std::unique_ptr<Varno::InteractiveObject>> owned;
    std::vector<Varno::TemperatureRay*> rays;
    std::vector<std::pair<Varno::InteractiveObject*, Varno::ParticleDescription>> touching;
};

} // namespace ObjectTests
