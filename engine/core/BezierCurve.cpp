// Bezier interpolation and the Bezier XML form.
#include "engine/core/BezierCurve.h"

#include "engine/core/Logger.h"
#include "engine/core/NumberScan.h"
#include "engine/core/VectorTools.h"

namespace Tavrin {

namespace {

// "%f %f"; components that do not parse stay 0.
Vector2 parsePair(std::string const& text)
{
    float values[2] = { 0.0f, 0.0f };
    NumberScan::readFloats(text.c_str(), values, 2);
    return Vector2(values[0], values[1]);
}

} // namespace

BezierCurve::BezierCurve()
{
}

BezierCurve::~BezierCurve()
{
}

void BezierCurve::loadFromXmlNode(_xmlNode* node)
{
    auto readKey = [this](_xmlNode* keyNode, CurveKey& key) {
        // Both handles are set before the key is handed to the curve.
        key.setHandles(parsePair(_getAttribute(keyNode, "handle_left")),
                       parsePair(_getAttribute(keyNode, "handle_right")));
        addCurveKey(key);
    };
    _readXmlKeys(node, readKey, nullptr);
}

Vector2 BezierCurve::getMinMaxNonTimeValue() const
{
    if (mKeys.mCount == 0)
        return Vector2(0.0f, 0.0f);
    // Starting from the first key's value and not from zero keeps zero out of the range of a curve
    // that never comes near it.
    Vector2 range(mKeys[0].value, mKeys[0].value);
    for (unsigned int i = 1; i < mKeys.mCount; ++i) {
        CurveKey const& key = mKeys[i];
        Vector2 const left = key.getHandleLeft();
        Vector2 const right = key.getHandleRight();
        _takeIn(range, key.value);
        _takeIn(range, left.x);
        _takeIn(range, left.y);
        _takeIn(range, right.x);
        _takeIn(range, right.y);
    }
    return range;
}

unsigned int BezierCurve::getWriteSize(unsigned int flags) const
{
    // Has to agree with writeToBuffer, which writes nothing for nonzero flags; a caller sizing its
    // buffer from this gets 0 for the same flags.
    return flags == 0 ? Curve::getWriteSize(0) : 0;
}

unsigned int BezierCurve::writeToBuffer(char* buffer) const
{
    return Curve::writeToBuffer(buffer);
}

unsigned int BezierCurve::writeToBuffer(char* buffer, unsigned int flags, CompressionRecord const& positionRecord,
                                        CompressionRecord const& valueRecord) const
{
    if (flags == 0)
        return Curve::writeToBuffer(buffer, 0, positionRecord, valueRecord);
    Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "Bezier curves have no compressed form (flags %u); nothing written", flags);
    return 0;
}

float BezierCurve::_evaluateCurve(float position, float offset) const
{
    // With fewer than two keys there is no segment to search, so the base class supplies the
    // value.
    if (mKeys.mCount < 2)
        return _shortCurveValue() + offset;
    int i0 = 0;
    int i1 = 0;
    // findSegment picks the two keys around the position and returns the fraction between them.
    // The offset is added after interpolation, so it shifts the value and not the time.
    float const t = findSegment(position, i0, i1);
    return BezierInterp(mKeys[i0], mKeys[i1], t) + offset;
}

float BezierCurve::BezierInterp(CurveKey const& k0, CurveKey const& k1, float t)
{
    // The fraction is used directly as the Bezier parameter and only y is kept. With key values 0
    // and 10 and both inner handles at y 10, t = 0.5 gives (0 + 30 + 30 + 10) / 8 = 8.75, where a
    // straight line would give 5.
    Vector2 const start(k0.position, k0.value);
    Vector2 const end(k1.position, k1.value);
    return VectorTools::bezierInterp(start, k0.getHandleRight(), end, k1.getHandleLeft(), t).y;
}

} // namespace Tavrin
