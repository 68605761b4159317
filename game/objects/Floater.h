// A soft-bodied level object (floaters, temperature balls, water balloons):
// a ring of point masses whose outline is the object's first shape. The World
// keeps the ring out of terrain and objects; the kinds of soft body move it.
#pragma once

#include "game/objects/InteractiveObject.h"

#include <memory>
#include <vector>

namespace Tavrin {
class ParticleSet;
} // namespace Tavrin

namespace Varno {

class Floater : public InteractiveObject {
public:
    Floater(Tavrin::Vector2 const& position, float angle, Tavrin::Vector2 const& cellSize);
    ~Floater() override;

    // Whether the body meets that object at all; every object by default.
    virtual bool shouldCollideWithInteractiveObject(InteractiveObject* object);
    // Shape 0 follows the point masses.
    void _updateGlobalShape(bool force) override;

    // The point masses in ring order; null before the body is made.
    Tavrin::ParticleSet* getBody() { return mBody.get(); }
    int32_t getBodySize() const { return mBodySize; }
    float getBounce() const { return mBounce; }
    float getFriction() const { return mFriction; }

protected:
    // Makes the ring at these world points, each of the given mass (0 pins it).
    void makeBody(std::vector<Tavrin::Vector2> const& points, float mass);
    void setBounce(float bounce) { mBounce = bounce; }
    void setFriction(float friction) { mFriction = friction; }

private:
    std::unique_ptr<Tavrin::ParticleSet> mBody;
    int32_t mBodySize = 0;
    float mBounce = 0.5f;
    float mFriction = 0.5f;
    // The outline in the object's own space, kept so a refresh allocates nothing.
    std::vector<std::vector<Tavrin::Vector2>> mOutline;
    bool mRefreshing = false;
};

} // namespace Varno
