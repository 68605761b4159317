// A curve of cubic Hermite segments with per-key tangents and step keys, read
// from curve assets in the XNA intermediate content format.
#pragma once

#include "engine/core/Curve.h"

namespace Tavrin {

class HermiteCurve : public Curve {
public:
    // The tangents ComputeTangent can derive.
    enum HermiteCurveTangent : int {
        TANGENT_FLAT = 0,
        TANGENT_LINEAR = 1,
        TANGENT_SMOOTH = 2
    };

    HermiteCurve();
    ~HermiteCurve() override;

    // An "XnaContent" element holding an "Asset" of type "Framework:Curve".
    void loadFromXmlNode(_xmlNode* node) override;
    float _evaluateCurve(float position, float offset) const override;

    // Tangents are value changes over the whole segment, not per unit of position.
    static float Hermite(CurveKey const& k0, CurveKey const& k1, float t);

    // An index outside the keys changes nothing.
    void ComputeTangent(int index, HermiteCurveTangent tangentInKind, HermiteCurveTangent tangentOutKind);
    void ComputeTangent(int index, HermiteCurveTangent kind);
    void ComputeTangents(HermiteCurveTangent tangentInKind, HermiteCurveTangent tangentOutKind);
    void ComputeTangents(HermiteCurveTangent kind);
};

} // namespace Tavrin
