/*
 * Checks curves whose keys carry a left and a right handle: reading them from XML, evaluating
 * between keys, finding value ranges and writing them to a buffer and back. Most cases build their
 * curve through load and share S_CURVE, whose handle heights match their keys' values and so give
 * a smooth rise from 0 to 1. Evaluation uses the handles' y alone, while the range query also
 * takes in their x.
 */
#include "engine/core/BezierCurve.h"

#include "support/CurveFromXml.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using Tavrin::BezierCurve;
using Tavrin::CompressionRecord;
using Tavrin::Curve;
using Tavrin::CurveKey;
using Tavrin::Vector2;

// Wraps the given Key elements in a bezier curve with a Cycle post loop. Callers check the result
// for null before using it.
std::unique_ptr<Curve> load(std::string const& keys)
{
    return TestSupport::curveFromXml("<Curve type=\"bezier\"><PostLoop value=\"Cycle\"/><Keys>" + keys
                                     + "</Keys></Curve>");
}

// Keys (0, 0) with right handle (0.5, 0) and (1, 1) with left handle (0.5, 1).
std::string const S_CURVE = "<Key position=\"0\" value=\"0\" handle_left=\"-0.5 0\" handle_right=\"0.5 0\"/>"
                            "<Key position=\"1\" value=\"1\" handle_left=\"0.5 1\" handle_right=\"1.5 1\"/>";

// The final check finds tangentIn of the second key equal to 0.5, the x of its left handle.
TEST(BezierCurve, Xml_ReadsHandlesIntoTheKeySlots)
{
    std::unique_ptr<Curve> curve = load(S_CURVE);
    ASSERT_NE(nullptr, curve);
    ASSERT_EQ(2u, curve->mKeys.mCount);
    EXPECT_EQ(Curve::LOOP_CYCLE, curve->getPostLoop());
    EXPECT_EQ(Vector2(-0.5f, 0.0f), curve->mKeys[0].getHandleLeft());
    EXPECT_EQ(Vector2(0.5f, 0.0f), curve->mKeys[0].getHandleRight());
    EXPECT_EQ(Vector2(0.5f, 1.0f), curve->mKeys[1].getHandleLeft());
    EXPECT_EQ(Vector2(1.5f, 1.0f), curve->mKeys[1].getHandleRight());
    // No tangents are computed over the handles.
    EXPECT_EQ(0.5f, curve->mKeys[1].tangentIn);
}

TEST(BezierCurve, Evaluate_FollowsTheHandlesValues)
{
    std::unique_ptr<Curve> curve = load(S_CURVE);
    ASSERT_NE(nullptr, curve);
    // With values 0 and 1 and handle heights 0 and 1 the curve is 3t²(1 - t) + t³. At 0.25 that is
    // 0.140625 + 0.015625 = 0.15625. Position 1 gives the last key's value and does not wrap to 0,
    // despite the Cycle post loop.
    std::vector<std::pair<float, float>> const rows = {
        { 0.0f, 0.0f }, { 0.5f, 0.5f }, { 0.25f, 0.15625f }, { 1.0f, 1.0f },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.first);
        EXPECT_FLOAT_EQ(row.second, curve->evaluate(row.first));
    }
}

TEST(BezierCurve, BezierInterp_HandleXDoesNotMoveTheValue)
{
    CurveKey k0 = {};
    CurveKey k1 = {};
    k1.position = 1.0f;
    k1.value = 1.0f;
    k0.setHandles(Vector2(0, 0), Vector2(0.5f, 0));
    k1.setHandles(Vector2(0.5f, 1), Vector2(0, 0));
    // By the same formula the value at 0.3 is 0.189 + 0.027 = 0.216. Moving the handles' x to 40
    // and -7 must leave it there, while a right handle height of 2 adds 3 · 0.3 · 0.49 · 2 =
    // 0.882.
    float const reference = BezierCurve::BezierInterp(k0, k1, 0.3f);
    k0.setHandles(Vector2(0, 0), Vector2(40.0f, 0));
    k1.setHandles(Vector2(-7.0f, 1), Vector2(0, 0));
    EXPECT_FLOAT_EQ(reference, BezierCurve::BezierInterp(k0, k1, 0.3f));
    // Raising the first key's right handle lifts the early part of the segment.
    k0.setHandles(Vector2(0, 0), Vector2(0.5f, 2.0f));
    EXPECT_GT(BezierCurve::BezierInterp(k0, k1, 0.3f), reference);
}

TEST(BezierCurve, Xml_MissingHandleComponentsReadAsZero)
{
    // The first right handle has an x but no y, and the second key has no handles at all. The gaps
    // become 0, not the key's own position or value.
    std::unique_ptr<Curve> curve = load("<Key position=\"0\" value=\"2\" handle_right=\"0.5\"/>"
                                        "<Key position=\"1\" value=\"3\"/>");
    ASSERT_NE(nullptr, curve);
    EXPECT_EQ(Vector2(0.5f, 0.0f), curve->mKeys[0].getHandleRight());
    EXPECT_EQ(Vector2(0.0f, 0.0f), curve->mKeys[1].getHandleLeft());
}

TEST(BezierCurve, MinMaxNonTimeValue_TakesInEveryLaterHandleCoordinate)
{
    BezierCurve empty;
    EXPECT_EQ(Vector2(0, 0), empty.getMinMaxNonTimeValue());

    // The first key's handles are left out; the later handles' x are taken in.
    std::unique_ptr<Curve> curve = load("<Key position=\"0\" value=\"1\" handle_left=\"-50 -50\" handle_right=\"50 50\"/>"
                                        "<Key position=\"1\" value=\"2\" handle_left=\"-3 1.5\" handle_right=\"0.5 4\"/>");
    ASSERT_NE(nullptr, curve);
    // The second key's handles offer -3, 1.5, 0.5 and 4. The minimum -3 is an x and the maximum 4
    // is a y, so both axes are mixed into one range.
    EXPECT_EQ(Vector2(-3.0f, 4.0f), curve->getMinMaxNonTimeValue());
    EXPECT_EQ(Vector2(1.0f, 2.0f), curve->getMinMaxKeyValue());
}

TEST(BezierCurve, FullForm_RoundTripsTheHandles)
{
    std::unique_ptr<Curve> source = load(S_CURVE);
    ASSERT_NE(nullptr, source);
    std::vector<char> bytes(source->getWriteSize(0));
    // Two keys at 24 bytes and 20 further bytes make 68.
    ASSERT_EQ(24u * 2 + 20, bytes.size());
    EXPECT_EQ(bytes.size(), source->writeToBuffer(bytes.data()));
    BezierCurve copy;
    unsigned int position = 0;
    ASSERT_TRUE(copy.readFromBuffer(bytes.data(), unsigned(bytes.size()), position));
    // The keys must match byte for byte, so the round trip may not lose any precision.
    EXPECT_EQ(0, std::memcmp(source->mKeys.mData, copy.mKeys.mData, 2 * sizeof(CurveKey)));
    EXPECT_EQ(Curve::LOOP_CYCLE, copy.getPostLoop());
    EXPECT_FLOAT_EQ(0.15625f, copy.evaluate(0.25f));
}

TEST(BezierCurve, CompressedForms_AreNotWritten)
{
    std::unique_ptr<Curve> source = load(S_CURVE);
    ASSERT_NE(nullptr, source);
    CompressionRecord const record = { 0.0f, 1.0f };
    char bytes[64];
    std::memset(bytes, 0x5A, sizeof(bytes));
    for (unsigned int flags : { 1u, 2u, 4u, 5u, 6u }) {
        SCOPED_TRACE(flags);
        // A new capture for each flag value starts the count at zero. The size query and the write
        // together must log exactly one line.
        TestSupport::LogCapture capture;
        EXPECT_EQ(0u, source->getWriteSize(flags));
        EXPECT_EQ(0u, source->writeToBuffer(bytes, flags, record, record));
        // The fill byte is still in place, so the refused write did not touch the start of the
        // buffer.
        EXPECT_EQ(0x5A, bytes[0]);
        EXPECT_EQ(1u, capture.countAtLeast(Tavrin::Logger::LOG_TRACE));
    }
    // With flags 0 the records do not prevent the full form from being written. It needs 68 bytes,
    // more than the 64 in bytes, hence the separate buffer.
    std::vector<char> full(source->getWriteSize(0));
    EXPECT_EQ(full.size(), source->writeToBuffer(full.data(), 0, record, record));
}

} // namespace
