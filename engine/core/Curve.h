// A value that varies along one float position, defined by keys: the base of
// every curve kind that animations, menus and level objects evaluate.
#pragma once

#include "engine/core/CompressionRecord.h"
#include "engine/core/CurveKey.h"
#include "engine/core/DynamicArray.h"
#include "engine/core/Noncopyable.h"
#include "engine/core/Vector2.h"

#include <cstdint>
#include <functional>
#include <string>

struct _xmlNode;

namespace Tavrin {

class Curve : private Utilities::noncopyable_::noncopyable {
public:
    // What the curve does before its first and after its last key.
    enum LoopType : int32_t {
        LOOP_CONSTANT = 0,
        LOOP_CYCLE = 1,
        LOOP_CYCLE_OFFSET = 2,
        LOOP_OSCILLATE = 3,
        LOOP_LINEAR = 4
    };

    // Bits of the compression flags; 0 is the full form.
    enum CompressionFlag : unsigned int {
        COMPRESS_8BIT = 1,
        // Ignored when the 8-bit bit is set too.
        COMPRESS_16BIT = 2,
        COMPRESS_POSITION_VALUE_ONLY = 4
    };

    Curve();
    virtual ~Curve();

    // Missing elements leave the defaults.
    virtual void loadFromXmlNode(_xmlNode* node) = 0;
    // Bytes writeToBuffer writes for these flags; 0 for flags that select no form.
    virtual unsigned int getWriteSize(unsigned int flags) const;
    // Ranges as (minimum, maximum); an empty curve gives (0, 0).
    virtual Vector2 getMinMaxNonTimeValue() const;
    virtual Vector2 getMinMaxKeyValue() const;
    virtual Vector2 getMinMaxKeyPosition() const;
    // The full form. The destination holds at least getWriteSize(0) bytes.
    virtual unsigned int writeToBuffer(char* buffer) const;
    // The form the flags select, quantised over the two records.
    virtual unsigned int writeToBuffer(char* buffer, unsigned int flags, CompressionRecord const& positionRecord,
                                       CompressionRecord const& valueRecord) const;
    virtual void computeTangents();
    // The kind's interpolation at a position inside the key range, plus offset.
    virtual float _evaluateCurve(float position, float offset) const = 0;

    // Replace this curve's contents with a serialised form read from buffer at
    // readPosition, which ends up just past it. A buffer too short for the form
    // (or a count larger than what remains) is refused: false, and neither the
    // curve nor readPosition changes.
    virtual bool readFromBuffer(char const* buffer, unsigned int length, unsigned int& readPosition);
    // Flags 0 read the full form. Compressed forms carry no loops or ranges.
    virtual bool readFromBuffer(char const* buffer, unsigned int length, unsigned int& readPosition,
                                unsigned int flags, CompressionRecord const& positionRecord,
                                CompressionRecord const& valueRecord);

    // No keys evaluate to 0, one key to its value everywhere.
    float evaluate(float position) const;
    // Keys must come in strictly increasing position; others are dropped.
    void addCurveKey(CurveKey key);
    // The fraction of position within the segment (i0, i1) holding it. With
    // fewer than two keys position comes back unchanged and i1 is untouched;
    // beyond the last key both indices are the last key and the fraction is 1.
    float findSegment(float position, int& i0, int& i1) const;
    float calcCycle(float position) const;

    // Exact names; anything else is Constant.
    static int curveLoopTypeFromString(std::string& text);
    // The caller owns the new curve; null for a node that holds no curve.
    static Curve* loadFromXml(_xmlNode* node);
    // Reads the file straight from disk, not through the file manager.
    static Curve* loadFromXml(std::string const& path);

    DynamicArray<CurveKey> mKeys;
    int32_t mPreLoop;
    float mTimeRange;
    float mInverseTimeRange;

    // How the curve goes on past its last key (one of the loop types).
    int32_t getPostLoop() const { return mPostLoop; }
    void setPostLoop(int32_t loop) { mPostLoop = loop; }

protected:
    int32_t mPostLoop;

    // For kinds asked to interpolate fewer than two keys: 0, or the one value.
    float _shortCurveValue() const;
    // Extends a range by one quantity.
    static void _takeIn(Vector2& range, float value);
    // Bytes per key of the compressed form the flags select, 0 when none.
    static unsigned int _compressedKeySize(unsigned int flags);

    // XML reading shared by the kinds.
    static bool _isElement(_xmlNode* node, char const* name);
    // A missing attribute reads as empty text.
    static std::string _getAttribute(_xmlNode* node, char const* name);
    static std::string _getContent(_xmlNode* node);
    // Reads like "%f": a missing or unparsable number is 0.
    static float _parseFloat(std::string const& text);
    // Takes a "PreLoop" or "PostLoop" element's "value" attribute; false for
    // any other node.
    bool _readLoopAttribute(_xmlNode* node);
    // The key-list XML form: walks node's children, taking the loop elements,
    // and hands every "Key" of each "Keys" element to readKey with its
    // position and value read; readKey adds it. keysRead, when set, runs after
    // each "Keys" element. A null node reads nothing.
    void _readXmlKeys(_xmlNode* node, std::function<void(_xmlNode* keyNode, CurveKey& key)> const& readKey,
                      std::function<void()> const& keysRead);

private:
    float _evaluateLoop(float position, int32_t loop, bool before) const;
};

} // namespace Tavrin
