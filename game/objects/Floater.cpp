// The soft body's ring of point masses and its outline.
#include "game/objects/Floater.h"

#include "engine/particles/ParticleSet.h"

namespace Varno {

Floater::Floater(Tavrin::Vector2 const& position, float angle, Tavrin::Vector2 const& cellSize)
    : InteractiveObject(position, angle, cellSize, true, false)
{
    setObjectType(OT_FLOATER);
}

Floater::~Floater() {}

bool Floater::shouldCollideWithInteractiveObject(InteractiveObject*) { return true; }

void Floater::makeBody(std::vector<Tavrin::Vector2> const& points, float mass)
{
    mBody.reset(new Tavrin::ParticleSet(unsigned(points.size())));
    mBodySize = 0;
    for (Tavrin::Vector2 const& point : points) {
        int index = -1;
        // Life -1: the point masses never expire.
        if (mBody->addParticle(mass, point, point, 0.0f, Tavrin::Vector2(1.0f, 1.0f), Tavrin::Vector2(0.0f, 0.0f),
                               Tavrin::Vector2(0.0f, 0.0f), -1.0f, 0.0f, 0, index))
            ++mBodySize;
    }
    mOutline.assign(1, std::vector<Tavrin::Vector2>(size_t(mBodySize)));
    _updateGlobalShape(true);
}

void Floater::_updateGlobalShape(bool force)
{
    // setLocalShapes comes back here; that inner call is the base's refresh.
    if (mRefreshing || !mBody) {
        InteractiveObject::_updateGlobalShape(force);
        return;
    }
    for (int32_t i = 0; i < mBodySize; ++i)
        mOutline[0][size_t(i)] = inverseTransformPoint(mBody->getParticle(i)->pos);
    mRefreshing = true;
    setLocalShapes(mOutline);
    mRefreshing = false;
}

} // namespace Varno
