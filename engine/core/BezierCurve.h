// A curve of cubic Bezier segments shaped by handles on each key, for eased
// animations drawn in a curve editor.
#pragma once

#include "engine/core/Curve.h"

namespace Tavrin {

class BezierCurve : public Curve {
public:
    BezierCurve();
    ~BezierCurve() override;

    // A "Curve" element whose keys carry "handle_left" and "handle_right".
    void loadFromXmlNode(_xmlNode* node) override;
    // Values and every handle coordinate, x included.
    Vector2 getMinMaxNonTimeValue() const override;
    // The handles need six quantities per key, more than the compressed key
    // layouts carry, so Bezier curves are only stored in the full form.
    unsigned int getWriteSize(unsigned int flags) const override;
    unsigned int writeToBuffer(char* buffer) const override;
    unsigned int writeToBuffer(char* buffer, unsigned int flags, CompressionRecord const& positionRecord,
                               CompressionRecord const& valueRecord) const override;
    float _evaluateCurve(float position, float offset) const override;

    // The y of the segment from k0 (through its right handle) to k1 (through
    // its left handle) at fraction t; the handles' x do not matter.
    static float BezierInterp(CurveKey const& k0, CurveKey const& k1, float t);
};

} // namespace Tavrin
