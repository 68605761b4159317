// Key storage, evaluation with the loop rules, the XML factory and the full and
// compressed serialised forms shared by every curve kind.
#include "engine/core/Curve.h"

#include "engine/core/BezierCurve.h"
#include "engine/core/BufferReader.h"
#include "engine/core/BufferWriter.h"
#include "engine/core/HermiteCurve.h"
#include "engine/core/LinearCurve.h"
#include "engine/core/Logger.h"
#include "engine/core/NumberScan.h"
#include "engine/core/StringHelper.h"
#include "engine/core/TweenedLinearCurve.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlmemory.h>

#include <cmath>
#include <limits>

namespace Tavrin {

namespace {

// Turns a sorted list of keys into a value for a float position, and moves those keys to and from
// bytes and XML. evaluate settles empty and single-key curves itself, sends positions between the
// end keys to the kind's _evaluateCurve, and sends positions outside them through _evaluateLoop,
// which folds them back into the key range with calcCycle. addCurveKey keeps the time range and
// its reciprocal in step with the keys, while the binary readers append keys directly and store or
// reset the ranges themselves. The writers and readers here are mirror images, so a change to the
// field order on one side needs the same change on the other.
unsigned int const FULL_KEY_SIZE = 24;
// Count, then preLoop, postLoop, timeRange, inverseTimeRange.
unsigned int const FULL_FORM_OVERHEAD = 20;

// A range that cannot be stepped through stores every quantity as step 0.
float quantisationStep(CompressionRecord const& record, float steps)
{
    // The number of steps is the largest stored number, so both ends of the range can be stored
    // exactly: a range of 0 to 51 in 8 bits gives 51 / 255 = 0.2 per step.
    return (record.highest - record.lowest) / steps;
}

// Rounds to the nearest step and clamps to 0..steps. With a range of 0 to 51 and 255 steps, 10
// becomes 10 / 0.2 = 50, while 60 would be 300 and is stored as 255, which reads back as 51.
uint32_t quantise(float v, CompressionRecord const& record, float steps)
{
    float const step = quantisationStep(record, steps);
    if (step == 0.0f || !std::isfinite(step))
        return 0;
    float q = std::round((v - record.lowest) / step);
    // Written as a negated comparison so that a value that is not a number also ends up at 0; it
    // would pass a plain q < 0 test and reach the integer conversion, which is undefined for it.
    if (!(q >= 0.0f))
        q = 0.0f;
    if (q > steps)
        q = steps;
    return uint32_t(q);
}

// The inverse of quantise for the same record and step count. Step 50 of the range 0 to 51 gives 0
// + 50 * 0.2 = 10; a record whose ends are equal gives its lowest value for any q.
float dequantise(uint32_t q, CompressionRecord const& record, float steps)
{
    return record.lowest + float(q) * quantisationStep(record, steps);
}

// Six fields of four bytes make the 24 of FULL_KEY_SIZE. The continuity goes out as an integer, so
// the float bits a Bezier key keeps there pass through unchanged.
void writeFullKey(BufferWriter& out, CurveKey const& key)
{
    out.writeFloat(key.position);
    out.writeFloat(key.value);
    out.writeFloat(key.tangentIn);
    out.writeFloat(key.tangentOut);
    out.writeI32(key.continuity);
    out.writeFloat(key.handleRightY);
}

// Ignores the results of the reads, so the caller must already have checked that the whole key
// lies inside the buffer.
void readFullKey(BufferReader& in, CurveKey& key)
{
    in.readFloat(key.position);
    in.readFloat(key.value);
    in.readFloat(key.tangentIn);
    in.readFloat(key.tangentOut);
    in.readI32(key.continuity);
    in.readFloat(key.handleRightY);
}

// Writes one byte or two. Nothing in the data marks which, so the reader must be given the same
// width and the same record.
void writeQuantity(BufferWriter& out, float v, CompressionRecord const& record, bool eightBit)
{
    if (eightBit)
        out.writeU8(uint8_t(quantise(v, record, 255.0f)));
    else
        out.writeU16(uint16_t(quantise(v, record, 65535.0f)));
}

float readQuantity(BufferReader& in, CompressionRecord const& record, bool eightBit)
{
    if (eightBit) {
        uint8_t q = 0;
        in.readU8(q);
        return dequantise(q, record, 255.0f);
    }
    uint16_t q = 0;
    in.readU16(q);
    return dequantise(q, record, 65535.0f);
}

} // namespace

Curve::Curve()
    : mPreLoop(LOOP_CONSTANT)
    , mTimeRange(0.0f)
    , mInverseTimeRange(0.0f)
    , mPostLoop(LOOP_CONSTANT)
{
}

Curve::~Curve()
{
}

// The two early returns mean that the kinds are called from here with at least two keys. A
// position exactly on the first or last key counts as inside and does not go through the loop
// rules.
float Curve::evaluate(float position) const
{
    unsigned int const n = mKeys.mCount;
    if (n == 0)
        return 0.0f;
    if (n == 1)
        return mKeys[0].value;
    if (position < mKeys[0].position)
        return _evaluateLoop(position, mPreLoop, true);
    if (position > mKeys[n - 1].position)
        return _evaluateLoop(position, mPostLoop, false);
    // Inside the range, and also a position that is not a number.
    return _evaluateCurve(position, 0.0f);
}

// Expects at least two keys, which evaluate has checked. The loop rule comes in as a parameter
// because the two sides of the curve have separate ones.
float Curve::_evaluateLoop(float position, int32_t loop, bool before) const
{
    CurveKey const& first = mKeys[0];
    CurveKey const& last = mKeys[mKeys.mCount - 1];
    float const endValue = before ? first.value : last.value;
    if (loop == LOOP_CONSTANT)
        return endValue;
    // Continues along a straight line with the end key's tangent as slope. A last key at position
    // 4 with value 10 and tangentOut 2 gives 10 - 2 * (4 - 6) = 14 at position 6.
    if (loop == LOOP_LINEAR) {
        if (before)
            return first.value - first.tangentIn * (first.position - position);
        return last.value - last.tangentOut * (last.position - position);
    }

    float const cycle = calcCycle(position);
    // Repeating needs a positive range; ranges read from a file may lack one.
    if (!(mTimeRange > 0.0f) || !std::isfinite(cycle))
        return endValue;
    // The distance into the current repetition, measured from its start. For keys from 0 to 10,
    // position 23 is in cycle 2 with local 3, and position -3 is in cycle -1 with local -3 + 10 =
    // 7.
    float const local = position - (first.position + cycle * mTimeRange);
    if (loop == LOOP_CYCLE)
        return _evaluateCurve(first.position + local, 0.0f);
    // Each repetition starts where the one before ended. If the curve rises from 1 to 4, cycle 2
    // adds 2 * 3 = 6; cycles before the first key are negative and subtract.
    if (loop == LOOP_CYCLE_OFFSET)
        return _evaluateCurve(first.position + local, cycle * (last.value - first.value));
    // Oscillate, and any unlisted loop number. fmod keeps huge cycle numbers
    // away from an integer conversion that could overflow.
    bool const odd = std::fmod(cycle, 2.0f) != 0.0f;
    // Odd repetitions run backwards from the last key. For keys from 0 to 10, position 13 has
    // cycle 1 and local 3 and is evaluated at 7; position -3 has cycle -1 and local 7 and is
    // evaluated at 3.
    return _evaluateCurve(odd ? last.position - local : first.position + local, 0.0f);
}

void Curve::addCurveKey(CurveKey key)
{
    // Needs its own test, because the ordering check below compares false for such a position and
    // would let it in.
    if (std::isnan(key.position)) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "Curve key dropped: its position is not a number");
        return;
    }
    if (mKeys.mCount > 0) {
        float const lastPosition = mKeys[mKeys.mCount - 1].position;
        if (lastPosition >= key.position) {
            Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "Curve key at %f dropped: not after the previous key at %f",
                           double(key.position), double(lastPosition));
            return;
        }
    }
    mKeys.append(key);
    // Updated on every accepted key, so the curve can be evaluated between additions. Keys at 2
    // and 6 give a range of 4 and a reciprocal of 0.25.
    mTimeRange = mKeys[mKeys.mCount - 1].position - mKeys[0].position;
    // A single key has no range; its reciprocal is never used.
    mInverseTimeRange = mTimeRange > 0.0f ? 1.0f / mTimeRange : std::numeric_limits<float>::infinity();
}

// Scans for the first key at or after position. With keys at 0, 4 and 10, position 7 gives the
// segment (1, 2) and 0.5, and position 4 gives (0, 1) and 1, the end of the earlier segment. A
// position before the first key gives the first segment and a negative fraction.
float Curve::findSegment(float position, int& i0, int& i1) const
{
    i0 = 0;
    int const n = int(mKeys.mCount);
    if (n < 2)
        return position;
    for (int i = 1; i < n; ++i) {
        i1 = i;
        if (position <= mKeys[i].position) {
            double const start = mKeys[i - 1].position;
            double const d = double(mKeys[i].position) - start;
            // Coincident keys (possible in quantised files) make no segment.
            return d > 1e-10 ? float((double(position) - start) / d) : 0.0f;
        }
        i0 = i;
    }
    // Past the last key: a zero-length segment on it, fully travelled, so
    // every kind gives the last key's value.
    i0 = n - 1;
    // A position that is not a number gets here too, since it fails each comparison in the loop,
    // and so takes the last key's value.
    i1 = n - 1;
    return 1.0f;
}

float Curve::calcCycle(float position) const
{
    if (mKeys.mCount == 0)
        return 0.0f;
    float a = (position - mKeys[0].position) * mInverseTimeRange;
    // Truncation rounds towards zero, so without this shift the stretch just before the first key
    // would share cycle 0 with the curve itself. With keys from 0 to 10, position -3 gives -0.3 -
    // 1 = -1.3 and so cycle -1. Position -10 gives -2, whose local distance of 10 lands on the
    // last key.
    if (a < 0.0f)
        a -= 1.0f;
    return std::trunc(a);
}

// The comparison is case-sensitive. The text is not changed, but the non-const reference means
// callers must pass a named string, not a temporary.
int Curve::curveLoopTypeFromString(std::string& text)
{
    if (text == "Constant")
        return LOOP_CONSTANT;
    if (text == "Cycle")
        return LOOP_CYCLE;
    if (text == "CycleOffset")
        return LOOP_CYCLE_OFFSET;
    if (text == "Oscillate")
        return LOOP_OSCILLATE;
    if (text == "Linear")
        return LOOP_LINEAR;
    return LOOP_CONSTANT;
}

// Does nothing at this level, so a kind that does not override it keeps the tangents its keys
// carry.
void Curve::computeTangents()
{
}

float Curve::_shortCurveValue() const
{
    return mKeys.mCount == 0 ? 0.0f : mKeys[0].value;
}

// The range must start from a real quantity of the curve; starting from zeros would force 0 into
// it. A value that is not a number fails both comparisons and leaves the range alone.
void Curve::_takeIn(Vector2& range, float value)
{
    if (value < range.x)
        range.x = value;
    if (value > range.y)
        range.y = value;
}

// Looks at every key instead of just the two ends, because keys read from a buffer are not checked
// for order.
Vector2 Curve::getMinMaxKeyPosition() const
{
    if (mKeys.mCount == 0)
        return Vector2(0.0f, 0.0f);
    Vector2 range(mKeys[0].position, mKeys[0].position);
    for (unsigned int i = 1; i < mKeys.mCount; ++i)
        _takeIn(range, mKeys[i].position);
    return range;
}

Vector2 Curve::getMinMaxKeyValue() const
{
    if (mKeys.mCount == 0)
        return Vector2(0.0f, 0.0f);
    Vector2 range(mKeys[0].value, mKeys[0].value);
    for (unsigned int i = 1; i < mKeys.mCount; ++i)
        _takeIn(range, mKeys[i].value);
    return range;
}

// Covers the kinds of quantity that the compressed form spreads over its value record: values and
// both tangents.
Vector2 Curve::getMinMaxNonTimeValue() const
{
    if (mKeys.mCount == 0)
        return Vector2(0.0f, 0.0f);
    // The first key contributes its value only, not its tangents.
    Vector2 range(mKeys[0].value, mKeys[0].value);
    for (unsigned int i = 1; i < mKeys.mCount; ++i) {
        _takeIn(range, mKeys[i].value);
        _takeIn(range, mKeys[i].tangentIn);
        _takeIn(range, mKeys[i].tangentOut);
    }
    return range;
}

// With position and value alone, a key takes two quantities of 1 or 2 bytes, or two plain floats
// when no width bit is set. Otherwise it takes four quantities and a continuity byte: 4 + 1 = 5 or
// 8 + 1 = 9. The 8-bit test comes first, so it wins when both width bits are set.
unsigned int Curve::_compressedKeySize(unsigned int flags)
{
    if (flags & COMPRESS_POSITION_VALUE_ONLY) {
        if (flags & COMPRESS_8BIT)
            return 2;
        if (flags & COMPRESS_16BIT)
            return 4;
        return 8;
    }
    if (flags & COMPRESS_8BIT)
        return 5;
    if (flags & COMPRESS_16BIT)
        return 9;
    return 0;
}

// Must agree with what writeToBuffer writes, since that is given no buffer length to check. Three
// keys take 3 * 24 + 20 = 92 bytes in full, and 3 * 9 + 4 = 31 in the 16-bit form with tangents.
unsigned int Curve::getWriteSize(unsigned int flags) const
{
    if (flags == 0)
        return FULL_KEY_SIZE * mKeys.mCount + FULL_FORM_OVERHEAD;
    unsigned int const keySize = _compressedKeySize(flags);
    if (keySize == 0)
        return 0;
    return keySize * mKeys.mCount + 4;
}

unsigned int Curve::writeToBuffer(char* buffer) const
{
    BufferWriter out(buffer);
    out.writeU32(mKeys.mCount);
    for (unsigned int i = 0; i < mKeys.mCount; ++i)
        writeFullKey(out, mKeys[i]);
    out.writeI32(mPreLoop);
    out.writeI32(mPostLoop);
    out.writeFloat(mTimeRange);
    out.writeFloat(mInverseTimeRange);
    return out.written();
}

unsigned int Curve::writeToBuffer(char* buffer, unsigned int flags, CompressionRecord const& positionRecord,
                                  CompressionRecord const& valueRecord) const
{
    if (flags == 0)
        return writeToBuffer(buffer);
    unsigned int const keySize = _compressedKeySize(flags);
    if (keySize == 0)
        return 0;

    BufferWriter out(buffer);
    out.writeU32(mKeys.mCount);
    for (unsigned int i = 0; i < mKeys.mCount; ++i) {
        CurveKey const& key = mKeys[i];
        // A size of 8 arises just for position and value without a width bit; these go out as
        // plain floats and the two records are not used.
        if (keySize == 8) {
            out.writeFloat(key.position);
            out.writeFloat(key.value);
            continue;
        }
        bool const eightBit = (flags & COMPRESS_8BIT) != 0;
        writeQuantity(out, key.position, positionRecord, eightBit);
        writeQuantity(out, key.value, valueRecord, eightBit);
        if (flags & COMPRESS_POSITION_VALUE_ONLY)
            continue;
        writeQuantity(out, key.tangentIn, valueRecord, eightBit);
        writeQuantity(out, key.tangentOut, valueRecord, eightBit);
        // Smooth (0) and step (1) both fit in the single byte this form has for continuity.
        out.writeU8(uint8_t(key.continuity & 0xFF));
    }
    return out.written();
}

bool Curve::readFromBuffer(char const* buffer, unsigned int length, unsigned int& readPosition)
{
    // The reader advances this copy. The caller's position is updated at the very end, so a
    // refused buffer leaves it where it was.
    unsigned int at = readPosition;
    BufferReader in(buffer, length, at);
    uint32_t count = 0;
    // The count's own 4 bytes are already read, so three keys still need 72 + 16 = 88 bytes. The
    // product is formed in 64 bits because 178956971 keys would wrap to 8 bytes in 32. This check
    // also comes before the keys are cleared and memory is reserved, and the unchecked reads below
    // depend on it.
    if (!in.readU32(count) || !in.holds(1, uint64_t(count) * FULL_KEY_SIZE + FULL_FORM_OVERHEAD - 4)) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_ERROR, "Curve refused: %u keys do not fit in the %u bytes left", count,
                       length > readPosition ? length - readPosition : 0);
        return false;
    }
    mKeys.resize(0);
    mKeys.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        CurveKey key = {};
        readFullKey(in, key);
        mKeys.append(key);
    }
    // Loops and ranges are kept as stored, not re-computed.
    in.readI32(mPreLoop);
    in.readI32(mPostLoop);
    in.readFloat(mTimeRange);
    in.readFloat(mInverseTimeRange);
    readPosition = at;
    return true;
}

bool Curve::readFromBuffer(char const* buffer, unsigned int length, unsigned int& readPosition, unsigned int flags,
                           CompressionRecord const& positionRecord, CompressionRecord const& valueRecord)
{
    // Names the base version explicitly, so this call does not go to a kind's override.
    if (flags == 0)
        return Curve::readFromBuffer(buffer, length, readPosition);

    unsigned int at = readPosition;
    BufferReader in(buffer, length, at);
    uint32_t count = 0;
    unsigned int const keySize = _compressedKeySize(flags);
    if (!in.readU32(count) || (keySize > 0 && !in.holds(count, keySize))) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_ERROR, "Curve refused: %u compressed keys do not fit in the %u bytes left", count,
                       length > readPosition ? length - readPosition : 0);
        return false;
    }
    mKeys.resize(0);
    // This form stores neither loops nor ranges, so whatever the curve held before must be
    // cleared. With a time range of 0, a cycling or oscillating loop set later still gives the end
    // value.
    mPreLoop = LOOP_CONSTANT;
    mPostLoop = LOOP_CONSTANT;
    mTimeRange = 0.0f;
    mInverseTimeRange = 0.0f;
    // Flags with none of the three known bits, such as 8, take in the count alone and leave an
    // empty curve.
    if (keySize == 0) {
        readPosition = at;
        return true;
    }

    mKeys.reserve(count);
    bool const eightBit = (flags & COMPRESS_8BIT) != 0;
    for (uint32_t i = 0; i < count; ++i) {
        // Zeroed first, so a form without tangents gives flat tangents and smooth continuity.
        CurveKey key = {};
        if (keySize == 8) {
            in.readFloat(key.position);
            in.readFloat(key.value);
        } else {
            key.position = readQuantity(in, positionRecord, eightBit);
            key.value = readQuantity(in, valueRecord, eightBit);
            if (!(flags & COMPRESS_POSITION_VALUE_ONLY)) {
                key.tangentIn = readQuantity(in, valueRecord, eightBit);
                key.tangentOut = readQuantity(in, valueRecord, eightBit);
                uint8_t continuity = 0;
                in.readU8(continuity);
                key.continuity = continuity;
            }
        }
        // Stored keys are taken as they come, without the ordering check.
        mKeys.append(key);
    }
    readPosition = at;
    return true;
}

// The type is checked as well as the name because libxml2 gives text and comment nodes names of
// their own.
bool Curve::_isElement(_xmlNode* node, char const* name)
{
    return node != nullptr && node->type == XML_ELEMENT_NODE
        && xmlStrcmp(node->name, reinterpret_cast<xmlChar const*>(name)) == 0;
}

// xmlGetProp returns an allocated copy, which is moved into a string and released with xmlFree, so
// callers own nothing of libxml2's.
std::string Curve::_getAttribute(_xmlNode* node, char const* name)
{
    xmlChar* value = xmlGetProp(node, reinterpret_cast<xmlChar const*>(name));
    if (value == nullptr)
        return std::string();
    std::string text(reinterpret_cast<char const*>(value));
    xmlFree(value);
    return text;
}

std::string Curve::_getContent(_xmlNode* node)
{
    xmlChar* content = xmlNodeGetContent(node);
    if (content == nullptr)
        return std::string();
    std::string text(reinterpret_cast<char const*>(content));
    xmlFree(content);
    return text;
}

float Curve::_parseFloat(std::string const& text)
{
    float value = 0.0f;
    NumberScan::readFloats(text.c_str(), &value, 1);
    return value;
}

bool Curve::_readLoopAttribute(_xmlNode* node)
{
    if (_isElement(node, "PreLoop")) {
        std::string text = _getAttribute(node, "value");
        mPreLoop = curveLoopTypeFromString(text);
        return true;
    }
    if (_isElement(node, "PostLoop")) {
        std::string text = _getAttribute(node, "value");
        mPostLoop = curveLoopTypeFromString(text);
        return true;
    }
    return false;
}

// Loop elements may stand before or after the keys, since children are taken in document order.
// The key given to readKey starts zeroed, so the callback sets just the extra fields of its kind.
void Curve::_readXmlKeys(_xmlNode* node, std::function<void(_xmlNode* keyNode, CurveKey& key)> const& readKey,
                         std::function<void()> const& keysRead)
{
    if (node == nullptr)
        return;
    for (xmlNodePtr child = node->children; child != nullptr; child = child->next) {
        if (_readLoopAttribute(child) || !_isElement(child, "Keys"))
            continue;
        for (xmlNodePtr keyNode = child->children; keyNode != nullptr; keyNode = keyNode->next) {
            if (!_isElement(keyNode, "Key"))
                continue;
            CurveKey key = {};
            key.position = _parseFloat(_getAttribute(keyNode, "position"));
            key.value = _parseFloat(_getAttribute(keyNode, "value"));
            readKey(keyNode, key);
        }
        // Calling an empty std::function would throw, so a kind without a final step passes an
        // empty one and is skipped here.
        if (keysRead)
            keysRead();
    }
}

// The element name and type choose the class, and the new object then reads the node itself. The
// type is matched in any letter case, and a missing or unknown one gives a linear curve. The
// result is not null even if the element holds no keys.
Curve* Curve::loadFromXml(_xmlNode* node)
{
    if (node == nullptr)
        return nullptr;
    Curve* curve = nullptr;
    if (_isElement(node, "XnaContent")) {
        curve = new HermiteCurve();
    } else if (_isElement(node, "Curve")) {
        std::string const type = StringHelper::toLower(_getAttribute(node, "type"));
        if (type == "tweenedlinear")
            curve = new TweenedLinearCurve();
        else if (type == "bezier")
            curve = new BezierCurve();
        else
            curve = new LinearCurve();
    } else {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "No curve in an element named %s", reinterpret_cast<char const*>(node->name));
        return nullptr;
    }
    curve->loadFromXmlNode(node);
    return curve;
}

Curve* Curve::loadFromXml(std::string const& path)
{
    xmlDocPtr document = xmlReadFile(path.c_str(), nullptr, 0);
    if (document == nullptr) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_ERROR, "Curve file %s does not parse", path.c_str());
        return nullptr;
    }
    Curve* curve = nullptr;
    xmlNodePtr root = xmlDocGetRootElement(document);
    if (root != nullptr)
        curve = loadFromXml(root);
    // Freed after the curve has been built, because the nodes passed to loadFromXml belong to this
    // document.
    xmlFreeDoc(document);
    xmlCleanupMemory();
    return curve;
}

} // namespace Tavrin
