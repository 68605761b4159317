/*
 * Checks a keyed curve in which each segment between two keys runs through its own easing
 * function. Curves are parsed from XML or built key by key, then compared by evaluated value, by
 * their per-key arrays and by their binary forms. Keys, durations and easings are parallel arrays,
 * so parsing and reading must keep them equally long. The binary tests share one three-key curve,
 * which they write out and read into a fresh curve, sometimes after damaging the bytes.
 */
#include "engine/core/TweenedLinearCurve.h"

#include "engine/core/BufferWriter.h"

#include "support/CurveFromXml.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using Tavrin::CompressionRecord;
using Tavrin::Curve;
using Tavrin::CurveKey;
using Tavrin::Tweens;
using Tavrin::TweenedLinearCurve;

// Returns null when the parser yields nothing or a curve of another class, so callers assert on
// the result before using it.
std::unique_ptr<TweenedLinearCurve> load(std::string const& body)
{
    std::unique_ptr<Curve> curve = TestSupport::curveFromXml("<Curve type=\"tweenedlinear\">" + body + "</Curve>");
    TweenedLinearCurve* tweened = dynamic_cast<TweenedLinearCurve*>(curve.get());
    // Ownership moves only when the cast worked. Without the release both pointers would delete
    // the same object; after a failed cast the first pointer still destroys it.
    if (tweened != nullptr)
        curve.release();
    return std::unique_ptr<TweenedLinearCurve>(tweened);
}

// The easing sits on the first key because a key's easing governs the segment that starts there.
// Position 1 is halfway, where a straight line gives 5.
std::string firstSegment(std::string const& tweenAttributes)
{
    return "<Keys><Key position=\"0\" value=\"0\" " + tweenAttributes + "/><Key position=\"2\" value=\"10\"/></Keys>";
}

TEST(TweenedLinearCurve, Evaluate_EachSegmentFollowsItsEasing)
{
    struct Row {
        char const* attributes;
        float atOne;
    };
    // The tween value picks a direction by its sign once the fraction is dropped: -3 acts like -1,
    // while 0.5 and -0.9 act like 0 and give the straight line. Halfway, quadratic in gives 10 *
    // 0.5^2 = 2.5, quadratic out 10 - 2.5 = 7.5 and cubic in 10 * 0.5^3 = 1.25. The value -1e30 is
    // far outside the range of an int and must still count as negative.
    std::vector<Row> const rows = {
        { "tween=\"quadratic\" tweenValue=\"-1\"", 2.5f },
        { "tween=\"quadratic\" tweenValue=\"1\"", 7.5f },
        { "tween=\"quadratic\" tweenValue=\"0.5\"", 5.0f },
        { "tween=\"quadratic\" tweenValue=\"-0.9\"", 5.0f },
        { "tween=\"quadratic\"", 5.0f },
        { "tween=\"cubic\" tweenValue=\"-3\"", 1.25f },
        { "tween=\"wobbly\" tweenValue=\"-1\"", 5.0f },
        { "tween=\"quadratic\" tweenValue=\"-1e30\"", 2.5f },
        { "", 5.0f },
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.attributes);
        std::unique_ptr<TweenedLinearCurve> curve = load(firstSegment(row.attributes));
        ASSERT_NE(nullptr, curve);
        EXPECT_FLOAT_EQ(row.atOne, curve->evaluate(1.0f));
        EXPECT_FLOAT_EQ(0.0f, curve->evaluate(0.0f));
        EXPECT_FLOAT_EQ(10.0f, curve->evaluate(2.0f));
        EXPECT_FLOAT_EQ(10.0f, curve->evaluate(5.0f));
    }
}

// The second key repeats position 0, so it is dropped together with its cubic easing. If only the
// key went, the later easings would be off by one and the segment from 2 to 4 would ease as cubic.
TEST(TweenedLinearCurve, Xml_KeepsKeysDurationsAndEasingsInStep)
{
    TestSupport::LogCapture capture;
    std::unique_ptr<TweenedLinearCurve> curve
        = load("<PostLoop value=\"Cycle\"/><Keys>"
               "<Key position=\"0\" value=\"0\" tween=\"quadratic\" tweenValue=\"1\"/>"
               "<Key position=\"0\" value=\"50\" tween=\"cubic\" tweenValue=\"-1\"/>"
               "<Key position=\"2\" value=\"10\" tween=\"quadratic\" tweenValue=\"-1\"/>"
               "<Key position=\"4\" value=\"30\"/></Keys>");
    ASSERT_NE(nullptr, curve);
    ASSERT_EQ(3u, curve->mKeys.mCount);
    ASSERT_EQ(3u, curve->mEasings.mCount);
    ASSERT_EQ(3u, curve->mDurations.mCount);
    EXPECT_EQ(1u, capture.countAtLeast(Tavrin::Logger::LOG_TRACE));
    EXPECT_EQ(&Tweens::quadraticEaseOut, curve->mEasings[0]);
    EXPECT_EQ(&Tweens::quadraticEaseIn, curve->mEasings[1]);
    EXPECT_EQ(&Tweens::linearTween, curve->mEasings[2]);
    // The first segment eases out, 0 + 10 * 0.75 = 7.5; the second eases in, 10 + 20 * 0.25 = 15.
    EXPECT_FLOAT_EQ(7.5f, curve->evaluate(1.0f));
    EXPECT_FLOAT_EQ(15.0f, curve->evaluate(3.0f));
    EXPECT_EQ(Curve::LOOP_CYCLE, curve->getPostLoop());
    // The linear kind's tangents are there too.
    EXPECT_FLOAT_EQ(10.0f, curve->mKeys[2].tangentOut);

    // Each row holds the change in value and in position up to the next key. The last key has no
    // next one and gets change 0 over duration 1, which leaves its own value unchanged.
    float const expected[3][2] = { { 10, 2 }, { 20, 2 }, { 0, 1 } };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(expected[i][0], curve->mDurations[i].change);
        EXPECT_EQ(expected[i][1], curve->mDurations[i].duration);
    }
}

TEST(TweenedLinearCurve, Evaluate_AtAndAfterTheLastKeyIsTheLastValue)
{
    std::unique_ptr<TweenedLinearCurve> curve = load(firstSegment("tween=\"quartic\" tweenValue=\"1\""));
    ASSERT_NE(nullptr, curve);
    EXPECT_EQ(10.0f, curve->evaluate(2.0f));
    EXPECT_EQ(10.0f, curve->evaluate(100.0f));
    // Past the last key inside the interpolation itself, and for a non-number.
    EXPECT_EQ(10.0f, curve->_evaluateCurve(3.0f, 0.0f));
    // Ordered comparisons with NaN are false, so a key search can end without a match. The result
    // must then be the last value, not a read beyond the keys.
    EXPECT_EQ(10.0f, curve->_evaluateCurve(std::nanf(""), 0.0f));
}

// No easing is given with these keys, so the curve must evaluate as a straight line both before
// and after the durations are computed.
TEST(TweenedLinearCurve, Evaluate_KeysAddedWithoutEasingsFallBackToStraightLines)
{
    TweenedLinearCurve curve;
    CurveKey k = {};
    curve.addCurveKey(k);
    k.position = 2.0f;
    k.value = 8.0f;
    curve.addCurveKey(k);
    EXPECT_FLOAT_EQ(4.0f, curve.evaluate(1.0f));
    curve._computeDurations();
    EXPECT_FLOAT_EQ(4.0f, curve.evaluate(1.0f));
}

TEST(TweenedLinearCurve, ComputeDurations_EmptyStaysEmpty)
{
    TweenedLinearCurve curve;
    curve._computeDurations();
    EXPECT_EQ(0u, curve.mDurations.mCount);
    EXPECT_EQ(0.0f, curve.evaluate(1.0f));
}

// The two segments change by +10 and -20 and have different easings, so swapped entries show up.
// The pre-loop mode tells which binary forms carry loop modes.
std::unique_ptr<TweenedLinearCurve> sample()
{
    return load("<PreLoop value=\"Oscillate\"/><Keys>"
                "<Key position=\"0\" value=\"0\" tween=\"quadratic\" tweenValue=\"-1\"/>"
                "<Key position=\"2\" value=\"10\" tween=\"dual cubic\" tweenValue=\"1\"/>"
                "<Key position=\"4\" value=\"-10\"/></Keys>");
}

TEST(TweenedLinearCurve, FullForm_AppendsDurationsAndEasingTypes)
{
    std::unique_ptr<TweenedLinearCurve> source = sample();
    ASSERT_NE(nullptr, source);
    unsigned int const size = source->getWriteSize(0);
    // Each key takes 24 bytes, each duration 8 and each easing type 1. The other 24 are 20 bytes
    // ahead of the keys and a 4-byte duration count: 72 + 24 + 24 + 3 = 123.
    ASSERT_EQ(24u * 3 + 24 + 8 * 3 + 3, size);
    std::vector<char> bytes(size);
    EXPECT_EQ(size, source->writeToBuffer(bytes.data()));
    unsigned char const* b = reinterpret_cast<unsigned char const*>(bytes.data());
    // The duration count follows the keys at byte 92, low byte first. The easing types close the
    // buffer in key order.
    EXPECT_EQ(3, b[20 + 72]);
    EXPECT_EQ(Tweens::QUADRATIC_EASE_IN, b[size - 3]);
    EXPECT_EQ(Tweens::getTweenTypeForEasingFunction(source->mEasings[1]), b[size - 2]);
    EXPECT_EQ(Tweens::LINEAR_TWEEN, b[size - 1]);

    TweenedLinearCurve copy;
    unsigned int position = 0;
    ASSERT_TRUE(copy.readFromBuffer(bytes.data(), size, position));
    EXPECT_EQ(size, position);
    ASSERT_EQ(3u, copy.mKeys.mCount);
    ASSERT_EQ(3u, copy.mDurations.mCount);
    ASSERT_EQ(3u, copy.mEasings.mCount);
    EXPECT_EQ(Curve::LOOP_OSCILLATE, copy.mPreLoop);
    for (unsigned int i = 0; i < 3; ++i) {
        EXPECT_EQ(source->mEasings[i], copy.mEasings[i]);
        EXPECT_EQ(source->mDurations[i].change, copy.mDurations[i].change);
        EXPECT_EQ(source->mDurations[i].duration, copy.mDurations[i].duration);
    }
    // Position -1 lies before the first key, so it also compares the oscillating pre-loop.
    for (float x : { -1.0f, 0.5f, 1.0f, 3.0f, 4.0f })
        EXPECT_FLOAT_EQ(source->evaluate(x), copy.evaluate(x));
}

TEST(TweenedLinearCurve, CompressedForms_AppendEasingTypesAndRecomputeDurations)
{
    std::unique_ptr<TweenedLinearCurve> source = sample();
    ASSERT_NE(nullptr, source);
    CompressionRecord const positions = { 0.0f, 4.0f };
    CompressionRecord const values = { -10.0f, 10.0f };
    for (unsigned int flags : { 1u, 2u, 4u, 5u, 6u }) {
        SCOPED_TRACE(flags);
        unsigned int const size = source->getWriteSize(flags);
        // Only the easing types come on top of the linear form. Durations are not stored, so the
        // reader rebuilds them from the decoded keys, and the change of -20 is only met within a
        // tolerance.
        ASSERT_EQ(source->LinearCurve::getWriteSize(flags) + 3, size);
        std::vector<char> bytes(size);
        EXPECT_EQ(size, source->writeToBuffer(bytes.data(), flags, positions, values));

        TweenedLinearCurve copy;
        unsigned int position = 0;
        ASSERT_TRUE(copy.readFromBuffer(bytes.data(), size, position, flags, positions, values));
        EXPECT_EQ(size, position);
        ASSERT_EQ(3u, copy.mEasings.mCount);
        ASSERT_EQ(3u, copy.mDurations.mCount);
        EXPECT_EQ(&Tweens::quadraticEaseIn, copy.mEasings[0]);
        // The source oscillates, but the compressed forms do not carry loop modes.
        EXPECT_EQ(Curve::LOOP_CONSTANT, copy.mPreLoop);
        EXPECT_NEAR(-20.0f, copy.mDurations[1].change, 0.1f);
        EXPECT_EQ(1.0f, copy.mDurations[2].duration);
        EXPECT_NEAR(source->evaluate(1.0f), copy.evaluate(1.0f), 0.1f);
    }
    char none[4];
    EXPECT_EQ(0u, source->getWriteSize(8));
    EXPECT_EQ(0u, source->writeToBuffer(none, 8, positions, values));
}

TEST(TweenedLinearCurve, Readers_RefuseTruncatedBuffersAndMismatchedCounts)
{
    std::unique_ptr<TweenedLinearCurve> source = sample();
    ASSERT_NE(nullptr, source);
    CompressionRecord const record = { -10.0f, 10.0f };
    for (unsigned int flags : { 0u, 1u, 6u }) {
        SCOPED_TRACE(flags);
        std::vector<char> bytes(source->getWriteSize(flags));
        source->writeToBuffer(bytes.data(), flags, record, record);
        // Length 0 is included: the vector is then empty and its data pointer may be null, so the
        // length has to be checked before the first read.
        for (unsigned int length = 0; length < bytes.size(); ++length) {
            SCOPED_TRACE(length);
            std::vector<char> cut(bytes.begin(), bytes.begin() + length);
            TweenedLinearCurve target;
            unsigned int position = 0;
            EXPECT_FALSE(target.readFromBuffer(cut.data(), length, position, flags, record, record));
            // A refused read is all or nothing: the position stays put and the target gets no
            // keys, not even those that were complete in the buffer.
            EXPECT_EQ(0u, position);
            EXPECT_EQ(0u, target.mKeys.mCount);
            EXPECT_EQ(0u, target.mEasings.mCount);
        }
    }

    // A duration count that is not the key count would index past the durations.
    std::vector<char> bytes(source->getWriteSize(0));
    source->writeToBuffer(bytes.data());
    // The largest count also probes overflow: 0xFFFFFFFF * 8 wraps to 0xFFFFFFF8 in 32 bits, and
    // adding the offset 96 wraps again to 88, which would seem to fit in 123 bytes.
    for (uint32_t durations : { 2u, 4u, 0xFFFFFFFFu }) {
        SCOPED_TRACE(durations);
        Tavrin::BufferWriter(bytes.data() + 20 + 72).writeU32(durations);
        TweenedLinearCurve target;
        unsigned int position = 0;
        EXPECT_FALSE(target.readFromBuffer(bytes.data(), unsigned(bytes.size()), position));
        EXPECT_EQ(0u, target.mKeys.mCount);
    }
}

TEST(TweenedLinearCurve, Readers_UnknownEasingTypeIsLinear)
{
    std::unique_ptr<TweenedLinearCurve> source = sample();
    ASSERT_NE(nullptr, source);
    std::vector<char> bytes(source->getWriteSize(0));
    source->writeToBuffer(bytes.data());
    // This is the first key's easing type. 200 is outside the table of 0 to 16, and so is -56, its
    // value where char is signed.
    bytes[bytes.size() - 3] = char(200);
    TweenedLinearCurve copy;
    unsigned int position = 0;
    ASSERT_TRUE(copy.readFromBuffer(bytes.data(), unsigned(bytes.size()), position));
    EXPECT_EQ(&Tweens::linearTween, copy.mEasings[0]);
}

} // namespace
