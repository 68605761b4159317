// A level object with a reflecting edge: a temperature ray's beam that meets
// the edge bounces off it, one that meets the rest of the shape stops there.
// For fluid it is an ordinary solid object.
#pragma once

#include "engine/core/Vector2.h"
#include "game/objects/InteractiveObject.h"

#include <cstdint>

namespace Varno {

class Mirror : public InteractiveObject {
public:
    // World units within which a point counts as on the reflecting edge.
    static constexpr float ON_EDGE_TOLERANCE = 0.01f;

    Mirror(Tavrin::Vector2 const& position, float angle, Tavrin::Vector2 const& scale);
    ~Mirror() override;

    void setProperties(Tavrin::PropertyList const& list) override;
    void _initFinished() override;

    // Whether a world point lies on the reflecting edge.
    bool pointIsOnMirror(Tavrin::Vector2 const& point) const;

    int32_t getMirrorShapeIndex() const { return mMirrorShapeIndex; }
    int32_t getMirrorStartPoint() const { return mMirrorStartPoint; }
    int32_t getMirrorPointCount() const { return mMirrorPointCount; }

protected:
    // The stopper shares the mirror's keys under its own type.
    Mirror(Tavrin::Vector2 const& position, float angle, Tavrin::Vector2 const& scale, int32_t type);

private:
    // The polygon (negative: none) and its run of edges that reflect.
    int32_t mMirrorShapeIndex = 0;
    int32_t mMirrorStartPoint = 0;
    int32_t mMirrorPointCount = 1;
};

} // namespace Varno
