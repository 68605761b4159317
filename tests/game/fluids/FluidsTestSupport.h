// Shared ground of the fluid tests: a fluid over a 100 x 60 level on the
// headless context, the box walls a world would apply, contact recorders and
// tuning values put back after the test.
#pragma once

#include "engine/core/AABB.h"
#include "engine/core/MemberCallback.h"
#include "engine/core/SharedPtr.h"
#include "engine/core/ValueTweaker.h"
#include "engine/core/Vector2.h"
#include "game/fluids/Fluids.h"
#include "support/FluidWalls.h"
#include "support/GLTest.h"

#include <memory>
#include <string>
#include <vector>

namespace FluidsTests {

using Tavrin::Vector2;

// Collects every batch of contacts a reaction receives.
struct ContactLog {
    void onContacts(void* p)
    {
        auto* records = static_cast<std::vector<Varno::Fluids::FluidCollisionRecord>*>(p);
        batches.push_back(*records);
    }
    Tavrin::SharedPtr<Tavrin::Callback> callback()
    {
        return Tavrin::static_pointer_cast<Tavrin::Callback>(Tavrin::SharedPtr<Tavrin::MemberCallback<ContactLog>>(
            new Tavrin::MemberCallback<ContactLog>(this, &ContactLog::onContacts)));
    }
    std::vector<std::vector<Varno::Fluids::FluidCollisionRecord>> batches;
};

// A float tuning value for the test's length, then the value it had (or none).
class ScopedTweak {
public:
    ScopedTweak(std::string const& name, std::string const& text, std::string const& restore)
        : mName(name), mRestore(restore)
    {
        Tavrin::ValueTweaker::setTweakableValue(name, text, Tavrin::ValueTweaker::VALUE_TYPE_FLOAT);
    }
    ~ScopedTweak()
    {
        Tavrin::ValueTweaker::setTweakableValue(mName, mRestore, Tavrin::ValueTweaker::VALUE_TYPE_FLOAT);
    }

private:
    std::string mName;
    std::string mRestore;
};

using TestSupport::applyWalls;

class FluidsFixture : public TestSupport::GLTest {
protected:
    static constexpr float DT = 1.0f / 60.0f;

    void makeFluids(Tavrin::AABB const& bounds = Tavrin::AABB(Vector2(0, 0), Vector2(100, 60)), int max = 400)
    {
        fluids.reset(new Varno::Fluids(max, bounds));
    }

    int add(int type, Vector2 const& pos, float temperature = 0.0f)
    {
        return fluids->addParticle(type, GC::FluidDescriptions[type].particleMass, pos, temperature);
    }

    Tavrin::FluidParticle& particle(int type, int slot) { return *fluids->getParticlesForFluid(type)->getParticle(slot); }

    // What the world's step does, with walls standing in for the terrain.
    void worldStep(Tavrin::AABB const& box)
    {
        fluids->update(DT);
        for (int pass = 0; pass < 2; ++pass) {
            fluids->applyParticleConstraints();
            applyWalls(box);
        }
    }

    void applyWalls(Tavrin::AABB const& box) { FluidsTests::applyWalls(*fluids, box); }

    // Particles of a type on a square lattice from a corner.
    void block(int type, Vector2 const& corner, int across, int up, float spacing)
    {
        for (int y = 0; y < up; ++y)
            for (int x = 0; x < across; ++x)
                add(type, corner + Vector2(x * spacing, y * spacing));
    }

    std::unique_ptr<Varno::Fluids> fluids;
};

} // namespace FluidsTests
