// Eased segments, their XML form and their serialised extras.
#include "engine/core/TweenedLinearCurve.h"

#include "engine/core/BufferReader.h"
#include "engine/core/BufferWriter.h"
#include "engine/core/Logger.h"

#include <libxml/tree.h>

#include <cmath>

namespace Tavrin {

TweenedLinearCurve::TweenedLinearCurve()
{
}

TweenedLinearCurve::~TweenedLinearCurve()
{
}

// Reads the keys together with their easings, which must stay parallel: mEasings[i] shapes the
// stretch from key i to key i + 1. Durations and tangents come last, since they are derived from
// the key list.
void TweenedLinearCurve::loadFromXmlNode(_xmlNode* node)
{
    auto readKey = [this](_xmlNode* keyNode, CurveKey& key) {
        // addCurveKey reports no refusal here; an unchanged count is the sign that the key was
        // dropped.
        unsigned int const before = mKeys.mCount;
        addCurveKey(key);
        // A dropped key takes its easing with it, keeping the lists in step.
        if (mKeys.mCount == before)
            return;
        // A key without a "tween" attribute gets the straight line, so each accepted key still
        // adds one easing.
        Tweens::EasingFunction easing = &Tweens::linearTween;
        if (xmlHasProp(keyNode, reinterpret_cast<xmlChar const*>("tween")) != nullptr) {
            float const direction = _parseFloat(_getAttribute(keyNode, "tweenValue"));
            // Truncated toward zero; only the sign matters, so huge numbers
            // are clamped first to keep the conversion defined.
            int const whole = std::isnan(direction) ? 0 : int(std::fmax(-1e6f, std::fmin(1e6f, direction)));
            easing = Tweens::getEasingFunctionForString(_getAttribute(keyNode, "tween"), whole);
        }
        mEasings.append(easing);
    };
    _readXmlKeys(node, readKey, [this] {
        _computeDurations();
        computeTangents();
    });
}

// Makes one entry per key, a count that readFromBuffer insists on. Keys at positions 0 and 2 with
// values 1 and 5 give the first entry change 4 and duration 2. It must run again whenever the keys
// change, or evaluation uses old spans.
void TweenedLinearCurve::_computeDurations()
{
    unsigned int const n = mKeys.mCount;
    mDurations.resize(n);
    if (n == 0)
        return;
    // Written as i + 1 < n because n is unsigned. The last key has no successor and gets the fixed
    // entry below, with a duration that is not zero.
    for (unsigned int i = 0; i + 1 < n; ++i) {
        mDurations[i].change = mKeys[i + 1].value - mKeys[i].value;
        mDurations[i].duration = mKeys[i + 1].position - mKeys[i].position;
    }
    mDurations[n - 1].change = 0.0f;
    mDurations[n - 1].duration = 1.0f;
}

// Finds the stretch around the position and hands its easing the distance from the first key, the
// start value, the change and the duration. With keys (0, 1) and (2, 5), position 1 passes 1, 1, 4
// and 2, for which a straight line gives 3. The offset is added on each path.
float TweenedLinearCurve::_evaluateCurve(float position, float offset) const
{
    // A stretch needs two keys; with fewer there is nothing to search or ease.
    if (mKeys.mCount < 2)
        return _shortCurveValue() + offset;
    int i0 = 0;
    int i1 = 0;
    float const t = findSegment(position, i0, i1);
    unsigned int const segment = unsigned(i0);
    // Keys added without their easing (addCurveKey called directly) fall back
    // to the straight line instead of reading past the easing list.
    if (segment >= mEasings.mCount || segment >= mDurations.mCount || mEasings[segment] == nullptr)
        return mKeys[i0].value + t * (mKeys[i1].value - mKeys[i0].value) + offset;
    // Past the last key: its own value, even for a position that is not a number.
    if (i0 == i1)
        return mKeys[i0].value + offset;
    KeyToKeyDuration const& span = mDurations[segment];
    return mEasings[segment](position - mKeys[i0].position, mKeys[i0].value, span.change, span.duration) + offset;
}

// Must agree with what writeToBuffer produces. Without flags the extras are a 4-byte count, 8
// bytes per duration and 1 per easing, so three keys add 4 + 24 + 3 = 31 bytes. With flags only
// the easing bytes are added, as the reader computes the durations anew.
unsigned int TweenedLinearCurve::getWriteSize(unsigned int flags) const
{
    unsigned int const base = LinearCurve::getWriteSize(flags);
    if (base == 0)
        return 0;
    if (flags == 0)
        return base + 4 + 8 * mDurations.mCount + mEasings.mCount;
    return base + mEasings.mCount;
}

// One byte per easing with no count in front. The reader takes the count from the keys, so both
// lists must have the same length when written.
unsigned int TweenedLinearCurve::_writeEasingTypes(char* buffer) const
{
    BufferWriter out(buffer);
    for (unsigned int i = 0; i < mEasings.mCount; ++i)
        out.writeU8(uint8_t(Tweens::getTweenTypeForEasingFunction(mEasings[i])));
    return out.written();
}

// The order is the base curve, the duration count, the change and duration pairs, then the easing
// bytes. readFromBuffer steps through the same order, so change both together.
unsigned int TweenedLinearCurve::writeToBuffer(char* buffer) const
{
    unsigned int written = LinearCurve::writeToBuffer(buffer);
    BufferWriter out(buffer + written);
    out.writeU32(mDurations.mCount);
    for (unsigned int i = 0; i < mDurations.mCount; ++i) {
        out.writeFloat(mDurations[i].change);
        out.writeFloat(mDurations[i].duration);
    }
    written += out.written();
    return written + _writeEasingTypes(buffer + written);
}

// Flags of 0 mean the uncompressed form, which does store durations. When the base writes nothing,
// no easing bytes may follow, matching the size of 0 from getWriteSize.
unsigned int TweenedLinearCurve::writeToBuffer(char* buffer, unsigned int flags,
                                               CompressionRecord const& positionRecord,
                                               CompressionRecord const& valueRecord) const
{
    if (flags == 0)
        return writeToBuffer(buffer);
    unsigned int const written = LinearCurve::writeToBuffer(buffer, flags, positionRecord, valueRecord);
    if (written == 0)
        return 0;
    return written + _writeEasingTypes(buffer + written);
}

// Needs the keys to be read already, since their count says how many bytes belong here. The space
// is checked before the old easings are emptied, and readPosition moves only on success.
bool TweenedLinearCurve::_readEasingTypes(char const* buffer, unsigned int length, unsigned int& readPosition)
{
    unsigned int at = readPosition;
    BufferReader in(buffer, length, at);
    unsigned int const n = mKeys.mCount;
    if (!in.holds(n, 1))
        return false;
    mEasings.resize(0);
    mEasings.reserve(n);
    for (unsigned int i = 0; i < n; ++i) {
        uint8_t type = 0;
        in.readU8(type);
        mEasings.append(Tweens::getEasingFunctionForTweenType(Tweens::Type(type)));
    }
    readPosition = at;
    return true;
}

// Two keys need 4 bytes for the count, 2 * 24 + 16 = 64 for the base curve, 4 for the duration
// count and 2 * 8 + 2 = 18 for durations and easings, 90 in all. readPosition moves only when the
// whole record fits.
bool TweenedLinearCurve::readFromBuffer(char const* buffer, unsigned int length, unsigned int& readPosition)
{
    // Measure the whole record before touching the curve, so a refusal leaves it as it was.
    unsigned int at = readPosition;
    BufferReader in(buffer, length, at);
    uint32_t keyCount = 0;
    uint32_t durationCount = 0;
    // Computed in 64 bits, so a huge count cannot wrap round to a small size and pass. Once it has
    // passed, the 32-bit step below cannot overflow either, because the bytes lie within the
    // buffer.
    bool fits = in.readU32(keyCount) && in.holds(1, uint64_t(keyCount) * 24 + 16);
    if (fits) {
        at += keyCount * 24 + 16;
        fits = in.readU32(durationCount) && durationCount == keyCount
            && in.holds(1, uint64_t(durationCount) * 8 + keyCount);
    }
    if (!fits) {
        // The comparison keeps the unsigned subtraction from wrapping when the position is already
        // past the end.
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_ERROR, "Tweened curve refused: %u keys and %u durations in %u bytes", keyCount,
                       durationCount, length > readPosition ? length - readPosition : 0);
        return false;
    }

    // Back to the start of the record, because the base class reads the key count itself.
    at = readPosition;
    LinearCurve::readFromBuffer(buffer, length, at);
    // Skips the duration count, which was read and compared with the key count while measuring.
    at += 4;
    BufferReader durations(buffer, length, at);
    mDurations.resize(0);
    mDurations.reserve(durationCount);
    for (uint32_t i = 0; i < durationCount; ++i) {
        KeyToKeyDuration span = { 0.0f, 0.0f };
        durations.readFloat(span.change);
        durations.readFloat(span.duration);
        mDurations.append(span);
    }
    _readEasingTypes(buffer, length, at);
    readPosition = at;
    return true;
}

// Flags of 0 lead to the uncompressed reader, mirroring writeToBuffer. In the compressed form
// there are no stored durations.
bool TweenedLinearCurve::readFromBuffer(char const* buffer, unsigned int length, unsigned int& readPosition,
                                        unsigned int flags, CompressionRecord const& positionRecord,
                                        CompressionRecord const& valueRecord)
{
    if (flags == 0)
        return readFromBuffer(buffer, length, readPosition);
    unsigned int const keySize = _compressedKeySize(flags);
    unsigned int at = readPosition;
    BufferReader in(buffer, length, at);
    uint32_t keyCount = 0;
    // The extra byte per key is its easing type, which follows the compressed keys.
    if (!in.readU32(keyCount) || (keySize > 0 && !in.holds(1, uint64_t(keyCount) * (keySize + 1)))) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_ERROR, "Tweened curve refused: %u compressed keys in %u bytes", keyCount,
                       length > readPosition ? length - readPosition : 0);
        return false;
    }
    at = readPosition;
    LinearCurve::readFromBuffer(buffer, length, at, flags, positionRecord, valueRecord);
    _readEasingTypes(buffer, length, at);
    // Derived from the keys just read, so this has to come after the base class has filled them.
    _computeDurations();
    readPosition = at;
    return true;
}

} // namespace Tavrin
