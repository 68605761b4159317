// Hermite interpolation, tangent derivation and the curve asset reader.
#include "engine/core/HermiteCurve.h"

#include "engine/core/Logger.h"
#include "engine/core/StringHelper.h"

#include <libxml/tree.h>

#include <cmath>
#include <string>
#include <vector>

namespace Tavrin {

namespace {

// Absolute limit on the value difference between a key's neighbours, below which ComputeTangent
// makes the smooth tangent flat.
float const FLAT_ENOUGH = 1.1920929e-7f;

} // namespace

HermiteCurve::HermiteCurve()
{
}

HermiteCurve::~HermiteCurve()
{
}

// Without an "Asset" child the curve is left as it was. The children of the asset may come in any
// order, and a loop element that is absent leaves its setting unchanged.
void HermiteCurve::loadFromXmlNode(_xmlNode* node)
{
    if (node == nullptr)
        return;
    xmlNodePtr asset = node->children;
    while (asset != nullptr && !_isElement(asset, "Asset"))
        asset = asset->next;
    if (asset == nullptr)
        return;
    if (_getAttribute(asset, "Type") != "Framework:Curve")
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "Curve asset is not of type Framework:Curve; read as a curve anyway");

    for (xmlNodePtr child = asset->children; child != nullptr; child = child->next) {
        if (_isElement(child, "PreLoop")) {
            std::string text = _getContent(child);
            mPreLoop = curveLoopTypeFromString(text);
        } else if (_isElement(child, "PostLoop")) {
            std::string text = _getContent(child);
            mPostLoop = curveLoopTypeFromString(text);
        } else if (_isElement(child, "Keys")) {
            // Five tokens per key: position, value, tangent in, tangent out,
            // continuity. An incomplete last group is ignored.
            std::vector<std::string> tokens = StringHelper::split(_getContent(child), ' ');
            // Adding 5 to i rather than subtracting it from the unsigned size keeps the test right
            // for short lists: 12 tokens give keys at 0 and 5, and 3 tokens give none.
            for (size_t i = 0; i + 5 <= tokens.size(); i += 5) {
                CurveKey key = {};
                key.position = _parseFloat(tokens[i]);
                key.value = _parseFloat(tokens[i + 1]);
                key.tangentIn = _parseFloat(tokens[i + 2]);
                key.tangentOut = _parseFloat(tokens[i + 3]);
                key.continuity = CurveKey::curveContinuityFromString(tokens[i + 4]);
                addCurveKey(key);
            }
        }
    }
}

float HermiteCurve::_evaluateCurve(float position, float offset) const
{
    // A segment needs two keys; below that the base class supplies the value, and the offset is
    // added either way.
    if (mKeys.mCount < 2)
        return _shortCurveValue() + offset;
    int i0 = 0;
    int i1 = 0;
    float const t = findSegment(position, i0, i1);
    return Hermite(mKeys[i0], mKeys[i1], t) + offset;
}

float HermiteCurve::Hermite(CurveKey const& k0, CurveKey const& k1, float t)
{
    // Only the left key decides on a step: its value holds until t reaches 1.
    if (k0.continuity == CurveKey::CONTINUITY_STEP)
        return t >= 1.0f ? k1.value : k0.value;
    // The four weights blend the end values and tangents. For values 0 and 10 at t = 0.25 with
    // zero tangents, h01 is 0.15625 and the result 1.5625. With both tangents 10, h10 (0.140625)
    // and h11 (-0.046875) add 0.9375, giving 2.5, which lies on the straight line.
    float const t2 = t * t;
    float const t3 = t2 * t;
    float const h00 = 2.0f * t3 - 3.0f * t2 + 1.0f;
    float const h01 = 3.0f * t2 - 2.0f * t3;
    float const h10 = t3 - 2.0f * t2 + t;
    float const h11 = t3 - t2;
    return h00 * k0.value + h01 * k1.value + h10 * k0.tangentOut + h11 * k1.tangentIn;
}

void HermiteCurve::ComputeTangent(int index, HermiteCurveTangent tangentInKind, HermiteCurveTangent tangentOutKind)
{
    int const n = int(mKeys.mCount);
    if (index < 0 || index >= n)
        return;
    CurveKey& key = mKeys[index];
    // A missing neighbour is replaced by the key itself, so at the first key the linear and smooth
    // tangentIn are 0, and likewise tangentOut at the last.
    CurveKey const& previous = index > 0 ? mKeys[index - 1] : key;
    CurveKey const& next = index + 1 < n ? mKeys[index + 1] : key;
    float const p = key.position;
    float const v = key.value;
    float const pa = previous.position;
    float const va = previous.value;
    float const pb = next.position;
    float const vb = next.value;
    // Neighbours at one position (a lone key, or coincident keys) span no
    // range to spread the change over: the smooth tangent is then flat.
    bool const flat = std::fabs(vb - va) < FLAT_ENOUGH || pb - pa == 0.0f;

    // The change between the neighbours is shared out by segment length, so both sides have the
    // same slope. With neighbours at 0 and 3, the key at 1 and a change of 6, tangentIn is 2 and
    // tangentOut is 4.
    if (tangentInKind == TANGENT_SMOOTH)
        key.tangentIn = flat ? 0.0f : (vb - va) * std::fabs(pa - p) / (pb - pa);
    else if (tangentInKind == TANGENT_LINEAR)
        key.tangentIn = v - va;
    else
        key.tangentIn = 0.0f;

    if (tangentOutKind == TANGENT_SMOOTH)
        key.tangentOut = flat ? 0.0f : (vb - va) * std::fabs(pb - p) / (pb - pa);
    else if (tangentOutKind == TANGENT_LINEAR)
        key.tangentOut = vb - v;
    else
        key.tangentOut = 0.0f;
}

void HermiteCurve::ComputeTangent(int index, HermiteCurveTangent kind)
{
    ComputeTangent(index, kind, kind);
}

void HermiteCurve::ComputeTangents(HermiteCurveTangent tangentInKind, HermiteCurveTangent tangentOutKind)
{
    // The order of keys does not matter, since tangents are derived from positions and values
    // only. Keys added later need another call.
    for (int i = 0; i < int(mKeys.mCount); ++i)
        ComputeTangent(i, tangentInKind, tangentOutKind);
}

void HermiteCurve::ComputeTangents(HermiteCurveTangent kind)
{
    ComputeTangents(kind, kind);
}

} // namespace Tavrin
