// A curve of straight lines between its keys: the default curve kind of curve
// files, and the one puppet shows build key by key.
#pragma once

#include "engine/core/Curve.h"

namespace Tavrin {

class LinearCurve : public Curve {
public:
    LinearCurve();
    ~LinearCurve() override;

    // A "Curve" element: "PreLoop", "PostLoop" and "Keys" of "Key" elements.
    void loadFromXmlNode(_xmlNode* node) override;
    // Every key's tangents become the slopes of its segments, per unit of position.
    void computeTangents() override;
    float _evaluateCurve(float position, float offset) const override;
};

} // namespace Tavrin
