/*
 * Checks how keyframe curves evaluate, load from XML and pass through binary buffers, mostly by
 * running tables of inputs against hand-worked results. Small builders supply the curves: a
 * two-key linear ramp for loop and refusal tests, and a three-key Hermite sample for the
 * serialised forms. The binary tests write a curve with a set of flags and two quantisation
 * records, then read it into a second curve; the flags and records are not in the bytes, so both
 * calls must be given the same ones. Curves are built afresh inside the tests, and only constant
 * tables are shared.
 */
#include "engine/core/BezierCurve.h"
#include "engine/core/BufferWriter.h"
#include "engine/core/Curve.h"
#include "engine/core/HermiteCurve.h"
#include "engine/core/LinearCurve.h"
#include "engine/core/TweenedLinearCurve.h"

#include "support/CurveFromXml.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace {

using Tavrin::CompressionRecord;
using Tavrin::Curve;
using Tavrin::CurveKey;
using Tavrin::LinearCurve;

// Starting from a zeroed key matters because handleRightY has no parameter here, and one test
// compares whole keys byte by byte.
CurveKey key(float position, float value, float tangentIn = 0.0f, float tangentOut = 0.0f, int continuity = 0)
{
    CurveKey k = {};
    k.position = position;
    k.value = value;
    k.tangentIn = tangentIn;
    k.tangentOut = tangentOut;
    k.continuity = continuity;
    return k;
}

// Keys (0, 0) and (1, 10) with the linear kind's slope tangents.
std::unique_ptr<LinearCurve> ramp(int preLoop, int postLoop)
{
    // Keys go in by rising position, and computeTangents() runs after them because the slope comes
    // from neighbouring keys, here 10 / 1 = 10. With a range of exactly 1 starting at 0, the whole
    // part of a later position is its cycle number and the fraction is the place within the ramp.
    std::unique_ptr<LinearCurve> curve(new LinearCurve());
    curve->addCurveKey(key(0, 0));
    curve->addCurveKey(key(1, 10));
    curve->computeTangents();
    curve->mPreLoop = preLoop;
    curve->setPostLoop(postLoop);
    return curve;
}

// One position outside the ramp and the value expected there. The loop is a plain int so that a
// number outside the enumeration can be tried too.
struct LoopRow {
    char const* what;
    int loop;
    float position;
    float expected;
};

// Worked from value = 10 * position inside the ramp. Cycle at -0.25 wraps to 0.75, giving 7.5; at
// -1 the cycle is -2, so -1 + 2 = 1 lands on the last key. CycleOffset adds the 10 gained per
// range: -1.5 is 0.5 in cycle -2, so 5 - 20 = -15. Oscillate mirrors odd cycles: 1.25 is read at
// 0.75, while -1.25, in cycle -2, runs forward at 0.75. Linear continues the slope: 10 + 1 * 10 =
// 20.
std::vector<LoopRow> const LOOP_ROWS = {
    { "constant before", Curve::LOOP_CONSTANT, -5.0f, 0.0f },
    { "constant after", Curve::LOOP_CONSTANT, 7.0f, 10.0f },
    { "cycle after", Curve::LOOP_CYCLE, 1.25f, 2.5f },
    { "cycle far after", Curve::LOOP_CYCLE, 3.5f, 5.0f },
    { "cycle before", Curve::LOOP_CYCLE, -0.25f, 7.5f },
    { "cycle one range before lands on last key", Curve::LOOP_CYCLE, -1.0f, 10.0f },
    { "cycle offset after", Curve::LOOP_CYCLE_OFFSET, 1.25f, 12.5f },
    { "cycle offset two ranges after", Curve::LOOP_CYCLE_OFFSET, 2.5f, 25.0f },
    { "cycle offset before", Curve::LOOP_CYCLE_OFFSET, -0.25f, -2.5f },
    { "cycle offset far before", Curve::LOOP_CYCLE_OFFSET, -1.5f, -15.0f },
    { "oscillate second repetition runs back", Curve::LOOP_OSCILLATE, 1.25f, 7.5f },
    { "oscillate third repetition runs forward", Curve::LOOP_OSCILLATE, 2.25f, 2.5f },
    { "oscillate before runs back", Curve::LOOP_OSCILLATE, -0.25f, 2.5f },
    { "oscillate two before runs forward", Curve::LOOP_OSCILLATE, -1.25f, 7.5f },
    { "unlisted loop number oscillates", 9, 1.25f, 7.5f },
    { "linear after", Curve::LOOP_LINEAR, 2.0f, 20.0f },
    { "linear before", Curve::LOOP_LINEAR, -1.0f, -10.0f },
};

// The sign of the position decides which side gets the tested rule, which works because the ramp
// starts at 0 and no row lies inside it.
TEST(Curve, Evaluate_LoopRuleOnTheSideOfThePosition)
{
    for (LoopRow const& row : LOOP_ROWS) {
        SCOPED_TRACE(row.what);
        // The other side is Linear, which would give a different value.
        bool const before = row.position < 0.0f;
        std::unique_ptr<LinearCurve> curve = before ? ramp(row.loop, Curve::LOOP_LINEAR)
                                                    : ramp(Curve::LOOP_LINEAR, row.loop);
        EXPECT_NEAR(row.expected, curve->evaluate(row.position), 1e-5f);
    }
}

// Both end keys count as inside the range, so positions 0 and 1 give the key values themselves
// with no cycle offset or mirroring applied.
TEST(Curve, Evaluate_InsideTheRangeIgnoresLoops)
{
    std::unique_ptr<LinearCurve> curve = ramp(Curve::LOOP_CYCLE_OFFSET, Curve::LOOP_OSCILLATE);
    EXPECT_FLOAT_EQ(0.0f, curve->evaluate(0.0f));
    EXPECT_FLOAT_EQ(5.0f, curve->evaluate(0.5f));
    EXPECT_FLOAT_EQ(10.0f, curve->evaluate(1.0f));
}

// The second argument of _evaluateCurve is an offset added to the result: 0 + 2 = 2 without keys,
// 6 + 1 = 7 with one key. The single key has tangents of 5, so a Linear loop that extrapolated
// from it would miss 6 at -3 and 4.
TEST(Curve, Evaluate_EmptyCurveIsZeroAndOneKeyIsConstant)
{
    for (int loop = Curve::LOOP_CONSTANT; loop <= Curve::LOOP_LINEAR; ++loop) {
        SCOPED_TRACE(loop);
        LinearCurve empty;
        empty.mPreLoop = loop;
        empty.setPostLoop(loop);
        for (float position : { -3.0f, 0.0f, 4.0f }) {
            EXPECT_EQ(0.0f, empty.evaluate(position));
            EXPECT_EQ(2.0f, empty._evaluateCurve(position, 2.0f));
        }

        LinearCurve single;
        single.addCurveKey(key(1, 6, 5, 5));
        single.mPreLoop = loop;
        single.setPostLoop(loop);
        // One key has a range of 0, so the stored reciprocal is 1 / 0, infinity. Evaluation must
        // settle the one-key case before using it, since 0 * infinity is NaN.
        EXPECT_TRUE(std::isinf(single.mInverseTimeRange));
        for (float position : { -3.0f, 1.0f, 4.0f }) {
            EXPECT_EQ(6.0f, single.evaluate(position));
            EXPECT_EQ(7.0f, single._evaluateCurve(position, 1.0f));
        }
    }
}

// A zero-width segment must not turn into a division by zero. EXPECT_EQ also catches NaN, which
// equals nothing, so these checks cover finiteness as well as the value.
TEST(Curve, Evaluate_CoincidentKeysAndZeroRangeStayFinite)
{
    // Quantised files can place keys at one position; their stored range is then 0.
    for (int loop = Curve::LOOP_CONSTANT; loop <= Curve::LOOP_LINEAR; ++loop) {
        SCOPED_TRACE(loop);
        LinearCurve curve;
        // Appending straight to the array is needed because addCurveKey drops a key that is not
        // after the last one.
        curve.mKeys.append(key(1, 5));
        curve.mKeys.append(key(1, 7));
        curve.computeTangents();
        curve.mPreLoop = loop;
        curve.setPostLoop(loop);
        curve.mTimeRange = 0.0f;
        curve.mInverseTimeRange = std::numeric_limits<float>::infinity();
        // The slope would be (7 - 5) / 0; computeTangents() has to store 0 instead, which also
        // keeps the Linear loop flat on both sides.
        EXPECT_EQ(0.0f, curve.mKeys[0].tangentOut);
        // At the shared position the first key wins; before it the first value holds and after it
        // the last, whatever the loop.
        EXPECT_EQ(5.0f, curve.evaluate(1.0f));
        EXPECT_EQ(5.0f, curve.evaluate(0.0f));
        EXPECT_EQ(7.0f, curve.evaluate(2.0f));
    }
}

// With a range of 0 there is no cycle length to wrap by, so Cycle and Oscillate fall back to the
// nearest end key: 0 before the ramp, 10 after it.
TEST(Curve, Evaluate_RepeatingLoopsWithoutStoredRangeHoldEndValues)
{
    // A compressed curve keeps 0 in its range fields.
    std::unique_ptr<LinearCurve> curve = ramp(Curve::LOOP_CYCLE, Curve::LOOP_OSCILLATE);
    curve->mTimeRange = 0.0f;
    curve->mInverseTimeRange = 0.0f;
    EXPECT_EQ(0.0f, curve->evaluate(-0.5f));
    EXPECT_EQ(10.0f, curve->evaluate(1.5f));
}

// Expected result of one findSegment call: the two key indices and how far the position lies
// between them, from 0 to 1.
struct SegmentRow {
    float position;
    int i0;
    int i1;
    float fraction;
};

// A position exactly on an inner key is the end of the earlier segment, so 1 gives keys 0 and 1
// with fraction 1, not keys 1 and 2 with fraction 0. Position 2 gives (2 - 1) / (3 - 1) = 0.5.
// Past the last key both indices name that key, and NaN ends there too because it compares false
// with every key position.
TEST(Curve, FindSegment_PositionBelongsToTheSegmentEndingAtItsKey)
{
    LinearCurve curve;
    curve.addCurveKey(key(0, 0));
    curve.addCurveKey(key(1, 10));
    curve.addCurveKey(key(3, 0));
    std::vector<SegmentRow> const rows = {
        { 0.0f, 0, 1, 0.0f },
        { 0.5f, 0, 1, 0.5f },
        { 1.0f, 0, 1, 1.0f },
        { 2.0f, 1, 2, 0.5f },
        { 3.0f, 1, 2, 1.0f },
        { 5.0f, 2, 2, 1.0f },
        { std::nanf(""), 2, 2, 1.0f },
    };
    for (SegmentRow const& row : rows) {
        SCOPED_TRACE(row.position);
        int i0 = -1;
        int i1 = -1;
        EXPECT_FLOAT_EQ(row.fraction, curve.findSegment(row.position, i0, i1));
        EXPECT_EQ(row.i0, i0);
        EXPECT_EQ(row.i1, i1);
    }
    // Past the last key every kind gives the last value.
    EXPECT_EQ(0.0f, curve._evaluateCurve(5.0f, 0.0f));
}

// Without a segment the return value is the position, not a fraction, and i1 is still -1
// afterwards. Callers must deal with fewer than two keys before using either result, as indexing
// with i1 would go out of bounds.
TEST(Curve, FindSegment_FewerThanTwoKeysReturnsPositionUnchanged)
{
    LinearCurve curve;
    int i0 = -1;
    int i1 = -1;
    EXPECT_EQ(2.5f, curve.findSegment(2.5f, i0, i1));
    EXPECT_EQ(0, i0);
    EXPECT_EQ(-1, i1);
    curve.addCurveKey(key(1, 1));
    EXPECT_EQ(2.5f, curve.findSegment(2.5f, i0, i1));
    EXPECT_EQ(-1, i1);
}

// Before the curve the count is the truncated quotient minus one, not a plain floor: -0.25 gives 0
// - 1 = -1 and -1 gives -1 - 1 = -2. This is what makes Cycle at -1 land on the last key rather
// than the first. An empty curve has no range and gives 0.
TEST(Curve, CalcCycle_CountsWholeRangesRoundingDownBeforeTheCurve)
{
    std::unique_ptr<LinearCurve> curve = ramp(0, 0);
    std::vector<std::pair<float, float>> const rows = {
        { 0.5f, 0.0f }, { 1.25f, 1.0f }, { 2.0f, 2.0f }, { -0.25f, -1.0f }, { -1.0f, -2.0f }, { -1.5f, -2.0f },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.first);
        EXPECT_EQ(row.second, curve->calcCycle(row.first));
    }
    LinearCurve empty;
    EXPECT_EQ(0.0f, empty.calcCycle(5.0f));
}

// Positions must rise strictly, so an equal one is refused as well as a smaller one. NaN is in the
// list because a test written as "position <= last" is false for it and would let it in. A refused
// key leaves the keys and the range alone and logs exactly one message.
TEST(Curve, AddCurveKey_DropsKeysNotAfterTheLastWithADiagnostic)
{
    std::vector<float> const badPositions = { 1.0f, 0.5f, std::nanf("") };
    for (float position : badPositions) {
        SCOPED_TRACE(position);
        std::unique_ptr<LinearCurve> curve = ramp(0, 0);
        TestSupport::LogCapture capture;
        curve->addCurveKey(key(position, 99));
        EXPECT_EQ(2u, curve->mKeys.mCount);
        EXPECT_EQ(10.0f, curve->mKeys[1].value);
        EXPECT_EQ(1.0f, curve->mTimeRange);
        EXPECT_EQ(1u, capture.countAtLeast(Tavrin::Logger::LOG_TRACE));
    }
}

// Six keys outgrow the initial capacity of 4, so the earlier ones must survive the growth. The
// range is last minus first position, 4.5 - 2 = 2.5, and the reciprocal follows it as 1 / 2.5 =
// 0.4.
TEST(Curve, AddCurveKey_KeepsRangeAndReciprocal)
{
    LinearCurve curve;
    EXPECT_EQ(4u, curve.mKeys.mCapacity);
    EXPECT_EQ(0.0f, curve.mTimeRange);
    EXPECT_EQ(0.0f, curve.mInverseTimeRange);
    for (int i = 0; i < 6; ++i)
        curve.addCurveKey(key(2.0f + 0.5f * i, float(i)));
    EXPECT_EQ(6u, curve.mKeys.mCount);
    EXPECT_FLOAT_EQ(2.5f, curve.mTimeRange);
    EXPECT_FLOAT_EQ(0.4f, curve.mInverseTimeRange);
}

// Anything but an exact match, including a trailing space or different case, falls back to 0, the
// Constant loop, with no sign of failure to the caller.
TEST(Curve, CurveLoopTypeFromString_IsExactAndCaseSensitive)
{
    std::vector<std::pair<std::string, int>> const rows = {
        { "Constant", 0 }, { "Cycle", 1 }, { "CycleOffset", 2 }, { "Oscillate", 3 }, { "Linear", 4 },
        { "cycle", 0 }, { "Cycle ", 0 }, { "", 0 }, { "LINEAR", 0 },
    };
    for (auto row : rows) {
        SCOPED_TRACE(row.first);
        EXPECT_EQ(row.second, Curve::curveLoopTypeFromString(row.first));
    }
}

TEST(Curve, CurveContinuityFromString_OnlyStepIsAStep)
{
    std::vector<std::pair<std::string, int>> const rows = {
        { "Step", 1 }, { "Smooth", 0 }, { "step", 0 }, { "", 0 },
    };
    for (auto row : rows) {
        SCOPED_TRACE(row.first);
        EXPECT_EQ(row.second, CurveKey::curveContinuityFromString(row.first));
    }
}

// Without keys the ranges are (0, 0). The non-time range takes in the first key's value but not
// its tangents: here the maximum 5 is that first value, and the minimum -1 is the second key's
// outgoing tangent.
TEST(Curve, Ranges_CoverKeysAndLaterTangents)
{
    Tavrin::HermiteCurve curve;
    EXPECT_EQ(Tavrin::Vector2(0, 0), curve.getMinMaxKeyPosition());
    EXPECT_EQ(Tavrin::Vector2(0, 0), curve.getMinMaxKeyValue());
    EXPECT_EQ(Tavrin::Vector2(0, 0), curve.getMinMaxNonTimeValue());

    // The first key's tangents are outside the non-time range.
    curve.addCurveKey(key(-2, 5, -100, 100));
    curve.addCurveKey(key(1, 2, 3, -1));
    curve.addCurveKey(key(4, 4, 0, 0));
    EXPECT_EQ(Tavrin::Vector2(-2, 4), curve.getMinMaxKeyPosition());
    EXPECT_EQ(Tavrin::Vector2(2, 5), curve.getMinMaxKeyValue());
    EXPECT_EQ(Tavrin::Vector2(-1, 5), curve.getMinMaxNonTimeValue());
}

// ---- the XML factory

enum Kind { NONE, LINEAR, TWEENED, BEZIER, HERMITE };

// The order of the casts matters: a cast to LinearCurve also succeeds for any class derived from
// it, so the tweened kind is asked about first. NONE stands for a null pointer as well as for a
// curve of no listed kind.
Kind kindOf(Curve const* curve)
{
    if (curve == nullptr)
        return NONE;
    if (dynamic_cast<Tavrin::TweenedLinearCurve const*>(curve) != nullptr)
        return TWEENED;
    if (dynamic_cast<LinearCurve const*>(curve) != nullptr)
        return LINEAR;
    if (dynamic_cast<Tavrin::BezierCurve const*>(curve) != nullptr)
        return BEZIER;
    if (dynamic_cast<Tavrin::HermiteCurve const*>(curve) != nullptr)
        return HERMITE;
    return NONE;
}

// The element name is matched exactly but the type attribute ignores case. XnaContent alone
// selects Hermite; a Curve element with a missing or unlisted type, even "hermite", becomes
// linear. An element without keys still yields a curve.
TEST(Curve, LoadFromXml_PicksTheKindByElementAndType)
{
    std::vector<std::pair<char const*, Kind>> const rows = {
        { "<XnaContent/>", HERMITE },
        { "<Curve type=\"linear\"/>", LINEAR },
        { "<Curve type=\"LINEAR\"/>", LINEAR },
        { "<Curve type=\"tweenedlinear\"/>", TWEENED },
        { "<Curve type=\"TweenedLinear\"/>", TWEENED },
        { "<Curve type=\"bezier\"/>", BEZIER },
        { "<Curve type=\"Bezier\"/>", BEZIER },
        { "<Curve type=\"hermite\"/>", LINEAR },
        { "<Curve/>", LINEAR },
        { "<Curves type=\"linear\"/>", NONE },
        { "<curve type=\"linear\"/>", NONE },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.first);
        std::unique_ptr<Curve> curve = TestSupport::curveFromXml(row.first);
        EXPECT_EQ(row.second, kindOf(curve.get()));
    }
    // The cast selects the overload that takes a node, not the one that takes a file path.
    EXPECT_EQ(nullptr, Curve::loadFromXml(static_cast<_xmlNode*>(nullptr)));
}

// Halfway between (0, 1) and (2, 3) is 2, so the keys must have been read and not just the
// element. Malformed XML, a foreign root element and a missing file all give null.
TEST(Curve, LoadFromXmlPath_ReadsTheFileItself)
{
    TestSupport::TempDir dir;
    std::string const good = dir.write("bounce.xml",
                                       "<Curve type=\"linear\"><Keys><Key position=\"0\" value=\"1\"/>"
                                       "<Key position=\"2\" value=\"3\"/></Keys></Curve>");
    std::string const broken = dir.write("broken.xml", "<Curve type=\"linear\"><Keys>");
    std::string const other = dir.write("other.xml", "<Sprite/>");

    std::unique_ptr<Curve> curve(Curve::loadFromXml(good));
    ASSERT_NE(nullptr, curve);
    EXPECT_FLOAT_EQ(2.0f, curve->evaluate(1.0f));
    EXPECT_EQ(nullptr, Curve::loadFromXml(broken));
    EXPECT_EQ(nullptr, Curve::loadFromXml(other));
    EXPECT_EQ(nullptr, Curve::loadFromXml(dir.file("missing.xml")));
}

// ---- serialised forms

std::unique_ptr<Tavrin::HermiteCurve> sampleCurve()
{
    // Values and tangents differ so that swapped fields show up, and they fit the records used for
    // compression below. The two loops differ from each other and from Constant, so a swap or a
    // reset is visible too.
    std::unique_ptr<Tavrin::HermiteCurve> curve(new Tavrin::HermiteCurve());
    curve->addCurveKey(key(0, -10, 1, 2, 0));
    curve->addCurveKey(key(1, 10, -3, 4, 1));
    curve->addCurveKey(key(3, 5, 6, -7, 0));
    curve->mPreLoop = Curve::LOOP_CYCLE;
    curve->setPostLoop(Curve::LOOP_LINEAR);
    return curve;
}

// Assembles the number byte by byte, so the check holds on a host of either byte order; the
// unsigned char view stops bytes above 127 from being sign-extended. There is no bounds check:
// offset + 4 must not pass the end.
uint32_t u32At(std::vector<char> const& bytes, size_t offset)
{
    unsigned char const* b = reinterpret_cast<unsigned char const*>(bytes.data() + offset);
    return uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
}

float floatAt(std::vector<char> const& bytes, size_t offset)
{
    uint32_t bits = u32At(bytes, offset);
    float f = 0.0f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// The size is a 4-byte count, 24 bytes a key and a 16-byte tail of two loops, range and
// reciprocal: 4 + 72 + 16 = 92. Asserting it first keeps the fixed offsets below inside the
// buffer.
TEST(Curve, FullForm_LaysOutCountKeysLoopsAndRangesLittleEndian)
{
    std::unique_ptr<Tavrin::HermiteCurve> curve = sampleCurve();
    ASSERT_EQ(24u * 3 + 20, curve->getWriteSize(0));
    std::vector<char> bytes(curve->getWriteSize(0));
    EXPECT_EQ(bytes.size(), curve->writeToBuffer(bytes.data()));

    EXPECT_EQ(3u, u32At(bytes, 0));
    // Second key: position, value, tangents, continuity.
    EXPECT_EQ(1.0f, floatAt(bytes, 4 + 24));
    EXPECT_EQ(10.0f, floatAt(bytes, 8 + 24));
    EXPECT_EQ(-3.0f, floatAt(bytes, 12 + 24));
    EXPECT_EQ(4.0f, floatAt(bytes, 16 + 24));
    EXPECT_EQ(1u, u32At(bytes, 20 + 24));
    // The tail starts after the count and the three keys, at byte 4 + 72 = 76, with the pre-loop
    // first.
    EXPECT_EQ(uint32_t(Curve::LOOP_CYCLE), u32At(bytes, 4 + 72));
    EXPECT_EQ(uint32_t(Curve::LOOP_LINEAR), u32At(bytes, 8 + 72));
    EXPECT_EQ(3.0f, floatAt(bytes, 12 + 72));
    EXPECT_FLOAT_EQ(1.0f / 3.0f, floatAt(bytes, 16 + 72));
}

TEST(Curve, FullForm_RoundTripsAndKeepsStoredRangesAsTheyAre)
{
    std::unique_ptr<Tavrin::HermiteCurve> source = sampleCurve();
    // A range that disagrees with the keys proves the reader does not re-compute.
    source->mInverseTimeRange = 123.0f;
    // Eight spare bytes in front make the form start at a nonzero position, showing that the
    // reader works from the position it is handed and advances it by exactly the bytes used.
    std::vector<char> bytes(source->getWriteSize(0) + 8, 0);
    unsigned int const written = source->writeToBuffer(bytes.data() + 8);

    Tavrin::HermiteCurve copy;
    unsigned int position = 8;
    ASSERT_TRUE(copy.readFromBuffer(bytes.data(), unsigned(bytes.size()), position));
    EXPECT_EQ(8 + written, position);
    ASSERT_EQ(3u, copy.mKeys.mCount);
    // A byte comparison is sound because the six four-byte fields fill the 24-byte key without
    // padding.
    EXPECT_EQ(0, std::memcmp(source->mKeys.mData, copy.mKeys.mData, 3 * sizeof(CurveKey)));
    EXPECT_EQ(Curve::LOOP_CYCLE, copy.mPreLoop);
    EXPECT_EQ(Curve::LOOP_LINEAR, copy.getPostLoop());
    EXPECT_EQ(3.0f, copy.mTimeRange);
    EXPECT_EQ(123.0f, copy.mInverseTimeRange);
}

// Reading replaces the two ramp keys instead of appending, leaving 3 keys and not 5. The bytes
// carry no curve kind, so a linear curve accepts what a Hermite curve wrote.
TEST(Curve, FullForm_ReadReplacesEarlierKeys)
{
    std::unique_ptr<Tavrin::HermiteCurve> source = sampleCurve();
    std::vector<char> bytes(source->getWriteSize(0));
    source->writeToBuffer(bytes.data());
    std::unique_ptr<LinearCurve> target = ramp(0, 0);
    unsigned int position = 0;
    ASSERT_TRUE(target->readFromBuffer(bytes.data(), unsigned(bytes.size()), position));
    EXPECT_EQ(3u, target->mKeys.mCount);
    EXPECT_EQ(-10.0f, target->mKeys[0].value);
}

// One flag combination, the bytes it spends per key, and whether tangents and continuity are
// stored at all.
struct FormRow {
    unsigned int flags;
    unsigned int keySize;
    bool tangents;
    // Half a quantisation step of the position and value records below.
    float positionTolerance;
    float valueTolerance;
};

// Bit 1 selects one-byte fields and bit 2 two-byte fields, with bit 1 winning when both are set,
// as in 3 and 7. Bit 4 drops tangents and continuity; without bits 1 and 2 it stores two plain
// floats, hence the zero tolerances. Flags 2 give 4 * 2 + 1 = 9 bytes, the continuity taking one
// byte.
std::vector<FormRow> const FORMS = {
    { 1, 5, true, 0.5f, 10.0f / 255.0f },
    { 3, 5, true, 0.5f, 10.0f / 255.0f },
    { 2, 9, true, 127.5f / 65535.0f, 10.0f / 65535.0f },
    { 5, 2, false, 0.5f, 10.0f / 255.0f },
    { 7, 2, false, 0.5f, 10.0f / 255.0f },
    { 6, 4, false, 127.5f / 65535.0f, 10.0f / 65535.0f },
    { 4, 8, false, 0.0f, 0.0f },
    { 12, 8, false, 0.0f, 0.0f },
};

// Lowest and highest storable position. In the one-byte forms the step is 255 / 255 = 1, so the
// sample positions 0, 1 and 3 are hit exactly.
CompressionRecord const POSITIONS = { 0.0f, 255.0f };
// Used for tangents as well as values. The width of 20 gives a one-byte step of 20 / 255, about
// 0.078, and rounding costs at most half of that.
CompressionRecord const VALUES = { -10.0f, 10.0f };

TEST(Curve, CompressedForms_RoundTripWithinOneQuantisationStep)
{
    std::unique_ptr<Tavrin::HermiteCurve> source = sampleCurve();
    for (FormRow const& form : FORMS) {
        SCOPED_TRACE(form.flags);
        unsigned int const size = source->getWriteSize(form.flags);
        ASSERT_EQ(form.keySize * 3 + 4, size);
        std::vector<char> bytes(size + 3, 0x5A);
        EXPECT_EQ(size, source->writeToBuffer(bytes.data(), form.flags, POSITIONS, VALUES));
        // Nothing written past the announced size.
        EXPECT_EQ(0x5A, bytes[size]);
        EXPECT_EQ(3u, u32At(bytes, 0));

        Tavrin::HermiteCurve copy;
        unsigned int position = 0;
        ASSERT_TRUE(copy.readFromBuffer(bytes.data(), size, position, form.flags, POSITIONS, VALUES));
        EXPECT_EQ(size, position);
        ASSERT_EQ(3u, copy.mKeys.mCount);
        // Compressed forms hold only the count and the keys. The loops therefore come back as
        // Constant and both range fields as 0, though the source had Cycle and Linear.
        EXPECT_EQ(Curve::LOOP_CONSTANT, copy.mPreLoop);
        EXPECT_EQ(Curve::LOOP_CONSTANT, copy.getPostLoop());
        EXPECT_EQ(0.0f, copy.mTimeRange);
        EXPECT_EQ(0.0f, copy.mInverseTimeRange);
        for (unsigned int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            CurveKey const& in = source->mKeys[i];
            CurveKey const& out = copy.mKeys[i];
            // The extra 1e-4 absorbs float rounding in the conversion, which the half-step
            // tolerance does not cover.
            EXPECT_NEAR(in.position, out.position, form.positionTolerance + 1e-4f);
            EXPECT_NEAR(in.value, out.value, form.valueTolerance + 1e-4f);
            EXPECT_NEAR(form.tangents ? in.tangentIn : 0.0f, out.tangentIn, form.valueTolerance + 1e-4f);
            EXPECT_NEAR(form.tangents ? in.tangentOut : 0.0f, out.tangentOut, form.valueTolerance + 1e-4f);
            EXPECT_EQ(form.tangents ? in.continuity : 0, out.continuity);
            EXPECT_EQ(0.0f, out.handleRightY);
        }
    }
}

// A record of 0 to 255 makes one step equal to 1, so the stored byte is the rounded number itself.
// 2.5 must give 3, where rounding halves to even would give 2. 300 must be clamped before
// narrowing, since its low byte alone would be 44.
TEST(Curve, CompressedForms_QuantiseRoundingHalvesUpAndClampingToTheRecord)
{
    Tavrin::HermiteCurve curve;
    curve.addCurveKey(key(2.5f, 300.0f, -4.0f, 1.5f, 0x101));
    CompressionRecord const unitSteps = { 0.0f, 255.0f };
    std::vector<char> bytes(curve.getWriteSize(1));
    ASSERT_EQ(9u, curve.writeToBuffer(bytes.data(), 1, unitSteps, unitSteps));
    unsigned char const* b = reinterpret_cast<unsigned char const*>(bytes.data());
    EXPECT_EQ(3, b[4]);   // 2.5 rounds away from zero
    EXPECT_EQ(255, b[5]); // above the record
    EXPECT_EQ(0, b[6]);   // below the record
    EXPECT_EQ(2, b[7]);   // 1.5 rounds away from zero
    EXPECT_EQ(1, b[8]);   // the continuity's low byte
}

// With lowest equal to highest, scaling would divide by a width of 0. Every quantised field
// collapses to the lowest value, 4, so the original positions and values are lost. Flags 4 are
// left out because that form stores plain floats and ignores the records.
TEST(Curve, CompressedForms_RecordWithoutWidthStoresLowestWithoutDividingByZero)
{
    std::unique_ptr<Tavrin::HermiteCurve> source = sampleCurve();
    CompressionRecord const flat = { 4.0f, 4.0f };
    for (unsigned int flags : { 1u, 2u, 5u, 6u }) {
        SCOPED_TRACE(flags);
        std::vector<char> bytes(source->getWriteSize(flags));
        source->writeToBuffer(bytes.data(), flags, flat, flat);
        Tavrin::HermiteCurve copy;
        unsigned int position = 0;
        ASSERT_TRUE(copy.readFromBuffer(bytes.data(), unsigned(bytes.size()), position, flags, flat, flat));
        for (unsigned int i = 0; i < copy.mKeys.mCount; ++i) {
            EXPECT_EQ(4.0f, copy.mKeys[i].position);
            EXPECT_EQ(4.0f, copy.mKeys[i].value);
        }
        // All keys at one position: evaluation must still be defined.
        EXPECT_EQ(4.0f, copy.evaluate(4.0f));
        EXPECT_EQ(4.0f, copy.evaluate(9.0f));
    }
}

// Bit 8 alone picks no form, so both the size and the write return 0; callers can take 0 as
// "nothing written", since even an empty curve has a count in the other forms.
TEST(Curve, CompressedForms_FlagsSelectingNoFormWriteNothing)
{
    std::unique_ptr<Tavrin::HermiteCurve> source = sampleCurve();
    char bytes[8] = { 0 };
    EXPECT_EQ(0u, source->getWriteSize(8));
    EXPECT_EQ(0u, source->writeToBuffer(bytes, 8, POSITIONS, VALUES));
    // Flags 0 are the full form on both sides.
    std::vector<char> full(source->getWriteSize(0));
    EXPECT_EQ(full.size(), source->writeToBuffer(full.data(), 0, POSITIONS, VALUES));
    Tavrin::HermiteCurve copy;
    unsigned int position = 0;
    ASSERT_TRUE(copy.readFromBuffer(full.data(), unsigned(full.size()), position, 0, POSITIONS, VALUES));
    // Only the full form stores loops, so getting Linear back proves that flags 0 were not treated
    // as compressed.
    EXPECT_EQ(Curve::LOOP_LINEAR, copy.getPostLoop());
}

// The whole size has to be checked before the curve is changed. In the full form, lengths 76 to 91
// hold all three keys but cut into the tail, so a reader that stored keys as it went would already
// have replaced the ramp's two.
TEST(Curve, Readers_RefuseEveryTruncatedBufferAndLeaveCurveUntouched)
{
    std::unique_ptr<Tavrin::HermiteCurve> source = sampleCurve();
    for (unsigned int flags : { 0u, 1u, 2u, 4u, 5u, 6u }) {
        SCOPED_TRACE(flags);
        std::vector<char> bytes(source->getWriteSize(flags));
        source->writeToBuffer(bytes.data(), flags, POSITIONS, VALUES);
        for (unsigned int length = 0; length < bytes.size(); ++length) {
            SCOPED_TRACE(length);
            // Only the first length bytes exist, so the rest must never be read.
            std::vector<char> cut(bytes.begin(), bytes.begin() + length);
            std::unique_ptr<LinearCurve> target = ramp(Curve::LOOP_CYCLE, Curve::LOOP_CYCLE);
            unsigned int position = 0;
            TestSupport::LogCapture capture;
            EXPECT_FALSE(target->readFromBuffer(cut.data(), length, position, flags, POSITIONS, VALUES));
            EXPECT_EQ(0u, position);
            EXPECT_EQ(2u, target->mKeys.mCount);
            EXPECT_EQ(Curve::LOOP_CYCLE, target->mPreLoop);
            EXPECT_TRUE(capture.countAtLeast(Tavrin::Logger::LOG_TRACE) > 0);
        }
    }
}

// One key fits in 64 bytes in all four forms, the full one needing 4 + 24 + 16 = 44. The count
// 0x0AAAAAAB times 24 is 2^32 + 8, which wraps to 8 in 32 bits and would seem to fit, so the size
// check must not overflow.
TEST(Curve, Readers_RefuseCountsLargerThanTheBuffer)
{
    for (uint32_t count : { 1u, 1000u, 0x0AAAAAABu, 0xFFFFFFFFu }) {
        SCOPED_TRACE(count);
        std::vector<char> bytes(64, 0);
        Tavrin::BufferWriter(bytes.data()).writeU32(count);
        for (unsigned int flags : { 0u, 1u, 2u, 4u }) {
            LinearCurve target;
            unsigned int position = 0;
            EXPECT_EQ(count == 1, target.readFromBuffer(bytes.data(), 64, position, flags, POSITIONS, VALUES));
        }
    }
}

// A position past the end is the delicate case: 4 - 9 in unsigned arithmetic wraps to a huge
// remainder, so the position must be compared with the size before subtracting. A refusal leaves
// the position where it was.
TEST(Curve, Readers_NullBufferOrPositionAtTheEndIsRefused)
{
    LinearCurve target;
    unsigned int position = 0;
    EXPECT_FALSE(target.readFromBuffer(nullptr, 100, position));
    char bytes[4] = { 0 };
    position = 4;
    EXPECT_FALSE(target.readFromBuffer(bytes, 4, position));
    position = 9;
    EXPECT_FALSE(target.readFromBuffer(bytes, 4, position, 1, POSITIONS, VALUES));
    EXPECT_EQ(9u, position);
}

// The position left by the first read is the start of the second form. The first takes 4 + 3 * 9 =
// 31 bytes, so the second begins at an odd offset and the reader cannot rely on alignment.
TEST(Curve, Readers_ReadBackToBackFormsFromOneBuffer)
{
    std::unique_ptr<Tavrin::HermiteCurve> first = sampleCurve();
    std::unique_ptr<LinearCurve> second = ramp(0, 0);
    unsigned int const firstSize = first->getWriteSize(2);
    std::vector<char> bytes(firstSize + second->getWriteSize(2));
    first->writeToBuffer(bytes.data(), 2, POSITIONS, VALUES);
    second->writeToBuffer(bytes.data() + firstSize, 2, POSITIONS, VALUES);

    Tavrin::HermiteCurve a;
    LinearCurve b;
    unsigned int position = 0;
    ASSERT_TRUE(a.readFromBuffer(bytes.data(), unsigned(bytes.size()), position, 2, POSITIONS, VALUES));
    ASSERT_TRUE(b.readFromBuffer(bytes.data(), unsigned(bytes.size()), position, 2, POSITIONS, VALUES));
    EXPECT_EQ(bytes.size(), position);
    EXPECT_EQ(3u, a.mKeys.mCount);
    ASSERT_EQ(2u, b.mKeys.mCount);
    EXPECT_NEAR(10.0f, b.mKeys[1].value, 1e-3f);
}

// The full form stores these fields in the same order and at the same spacing, so moving, adding
// or resizing one would part the struct from existing data.
TEST(CurveKey, LayoutMatchesTheStoredKey)
{
    EXPECT_EQ(24u, sizeof(CurveKey));
    EXPECT_EQ(0u, offsetof(CurveKey, position));
    EXPECT_EQ(4u, offsetof(CurveKey, value));
    EXPECT_EQ(8u, offsetof(CurveKey, tangentIn));
    EXPECT_EQ(12u, offsetof(CurveKey, tangentOut));
    EXPECT_EQ(16u, offsetof(CurveKey, continuity));
    EXPECT_EQ(20u, offsetof(CurveKey, handleRightY));
}

// The left handle takes tangentIn and tangentOut, and the right one takes continuity and
// handleRightY. A key therefore holds either tangents or handles, not both.
TEST(CurveKey, HandlesLiveInTheFourSlotsAfterTheValue)
{
    CurveKey k = key(1, 2);
    k.setHandles(Tavrin::Vector2(0.25f, -3.0f), Tavrin::Vector2(1.75f, 8.0f));
    EXPECT_EQ(0.25f, k.tangentIn);
    EXPECT_EQ(-3.0f, k.tangentOut);
    float rightX = 0.0f;
    // The float's bits sit in an int field, so they are copied out; converting the int by value
    // would give an unrelated number. For the same reason continuity is no step flag on a key with
    // handles.
    std::memcpy(&rightX, &k.continuity, 4);
    EXPECT_EQ(1.75f, rightX);
    EXPECT_EQ(8.0f, k.handleRightY);
    EXPECT_EQ(Tavrin::Vector2(0.25f, -3.0f), k.getHandleLeft());
    EXPECT_EQ(Tavrin::Vector2(1.75f, 8.0f), k.getHandleRight());
}

} // namespace
