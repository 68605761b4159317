// The mirror: its keys and the test of a point against its reflecting edge.
#include "game/objects/Mirror.h"

#include "engine/core/Logger.h"
#include "engine/core/PropertyList.h"
#include "engine/core/VectorTools.h"

namespace Varno {

using Tavrin::Property;
using Tavrin::Vector2;

Mirror::Mirror(Vector2 const& position, float angle, Vector2 const& scale) : Mirror(position, angle, scale, OT_MIRROR) {}

// Both kinds of mirror are built here; the type passed in is what tells the stopper apart from the
// mirror.
Mirror::Mirror(Vector2 const& position, float angle, Vector2 const& scale, int32_t type)
    : InteractiveObject(position, angle, scale, true, false)
{
    setObjectType(type);
}

Mirror::~Mirror() = default;

void Mirror::setProperties(Tavrin::PropertyList const& list)
{
    // The base reads the common keys first. The mirror's own keys are stored unchecked:
    // _initFinished tests the polygon index, and pointIsOnMirror tests the start point whenever it
    // is asked.
    InteractiveObject::setProperties(list);
    if (Property const* p = list.getValueForKey("MirrorShapeIndex"))
        mMirrorShapeIndex = p->asInt();
    if (Property const* p = list.getValueForKey("MirrorStartPoint"))
        mMirrorStartPoint = p->asInt();
    if (Property const* p = list.getValueForKey("MirrorPointCount"))
        mMirrorPointCount = p->asInt();
}

void Mirror::_initFinished()
{
    // The polygons are known only now; an index past them reflects nothing.
    if (mMirrorShapeIndex >= 0 && size_t(mMirrorShapeIndex) >= getShapes().size()) {
        Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_WARNING,
                               "Mirror '%s': MirrorShapeIndex %d is outside its %d polygons; it reflects nothing",
                               getName(), int(mMirrorShapeIndex), int(getShapes().size()));
        // A negative index makes pointIsOnMirror answer false at its first test.
        mMirrorShapeIndex = -1;
    }
}

// Compares the point with the world polygon's edges one by one, from the start point on, and stops
// at the first that is near enough.
bool Mirror::pointIsOnMirror(Vector2 const& point) const
{
    if (mMirrorShapeIndex < 0 || mMirrorPointCount <= 0 || size_t(mMirrorShapeIndex) >= getShapes().size())
        return false;
    std::vector<Vector2> const& polygon = getShapes()[size_t(mMirrorShapeIndex)];
    int32_t const n = int32_t(polygon.size());
    if (mMirrorStartPoint < 0 || mMirrorStartPoint >= n)
        return false;
    for (int32_t i = 0; i < mMirrorPointCount; ++i) {
        int32_t const k = mMirrorStartPoint + i;
        // The run does not wrap past the last point. In a polygon of four points, start 2 with
        // count 2 tests the edges 2 to 3 and 3 to 0; start 3 with count 2 tests only 3 to 0 and
        // then answers false.
        if (k >= n)
            return false;
        // The polygon is closed: the last point's edge runs back to the first.
        Vector2 const& a = polygon[size_t(k)];
        Vector2 const& b = polygon[size_t(k + 1 < n ? k + 1 : 0)];
        float t = 0.0f;
        // Measured to the segment, not to the endless line through it, and the distance must be
        // strictly below the tolerance.
        if (Tavrin::VectorTools::distToLineSegment(a, b, point, t) < ON_EDGE_TOLERANCE)
            return true;
    }
    return false;
}

} // namespace Varno
