// Straight-line interpolation, slope tangents and the linear XML form.
#include "engine/core/LinearCurve.h"

namespace Tavrin {

LinearCurve::LinearCurve()
{
}

LinearCurve::~LinearCurve()
{
}

void LinearCurve::loadFromXmlNode(_xmlNode* node)
{
    // Each key is added as read, without further data from its node; the tangents are derived by
    // the second function because they depend on neighbouring keys.
    _readXmlKeys(node, [this](_xmlNode*, CurveKey& key) { addCurveKey(key); }, [this] { computeTangents(); });
}

void LinearCurve::computeTangents()
{
    unsigned int const n = mKeys.mCount;
    if (n < 2)
        return;
    for (unsigned int i = 1; i < n; ++i) {
        float const run = mKeys[i].position - mKeys[i - 1].position;
        // Coincident keys (only from files) are given a flat segment.
        float const slope = run != 0.0f ? (mKeys[i].value - mKeys[i - 1].value) / run : 0.0f;
        mKeys[i - 1].tangentOut = slope;
        mKeys[i].tangentIn = slope;
    }
    // The outer ends have no segment, so they repeat the nearest slope. Keys (0, 0), (2, 4) and
    // (3, 4) give slopes 2 and 0: the first key gets 2 on both sides, the middle one 2 and 0, the
    // last 0.
    mKeys[0].tangentIn = mKeys[0].tangentOut;
    mKeys[n - 1].tangentOut = mKeys[n - 1].tangentIn;
}

float LinearCurve::_evaluateCurve(float position, float offset) const
{
    if (mKeys.mCount < 2)
        return _shortCurveValue() + offset;
    int i0 = 0;
    int i1 = 0;
    float const t = findSegment(position, i0, i1);
    // Tangents play no part in this value.
    return mKeys[i0].value + t * (mKeys[i1].value - mKeys[i0].value) + offset;
}

} // namespace Tavrin
