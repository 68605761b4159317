// A curve whose every segment travels to the next key along its own easing,
// so designers can ease in, out or both between keys.
#pragma once

#include "engine/core/LinearCurve.h"
#include "engine/core/Tweens.h"

namespace Tavrin {

class TweenedLinearCurve : public LinearCurve {
public:
    // The segment from one key to the next (8 bytes, also in files).
    struct KeyToKeyDuration {
        float change;
        float duration;
    };

    TweenedLinearCurve();
    ~TweenedLinearCurve() override;

    // A "Curve" element whose keys may name a "tween" and a "tweenValue".
    void loadFromXmlNode(_xmlNode* node) override;
    unsigned int getWriteSize(unsigned int flags) const override;
    // The base form, then the durations (full form only) and one easing type
    // byte per key.
    unsigned int writeToBuffer(char* buffer) const override;
    unsigned int writeToBuffer(char* buffer, unsigned int flags, CompressionRecord const& positionRecord,
                               CompressionRecord const& valueRecord) const override;
    // A duration count other than the key count is refused like a short buffer.
    bool readFromBuffer(char const* buffer, unsigned int length, unsigned int& readPosition) override;
    // Compressed forms carry no durations; they are re-computed from the keys.
    bool readFromBuffer(char const* buffer, unsigned int length, unsigned int& readPosition, unsigned int flags,
                        CompressionRecord const& positionRecord, CompressionRecord const& valueRecord) override;
    float _evaluateCurve(float position, float offset) const override;

    // One entry per key; the last one (change 0, duration 1) holds the last value.
    void _computeDurations();

    DynamicArray<KeyToKeyDuration> mDurations;
    DynamicArray<Tweens::EasingFunction> mEasings;

private:
    unsigned int _writeEasingTypes(char* buffer) const;
    // Reads one type byte per key, refusing a short buffer.
    bool _readEasingTypes(char const* buffer, unsigned int length, unsigned int& readPosition);
};

static_assert(sizeof(TweenedLinearCurve::KeyToKeyDuration) == 8, "durations are stored as 8 bytes");

} // namespace Tavrin
