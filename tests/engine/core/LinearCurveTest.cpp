/*
 * Loads linear curves from XML in which each key is an element with position and value attributes,
 * then checks sampling, loops, defaults and the handling of misplaced keys. Values between two
 * keys are blended in proportion to position. Loading also fills in the tangents with segment
 * slopes, and these carry the curve past its end keys when a loop is Linear.
 */
#include "engine/core/LinearCurve.h"

#include "support/CurveFromXml.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Tavrin::Curve;
using Tavrin::CurveKey;
using Tavrin::LinearCurve;

// Wraps the body in a Curve element whose type attribute is "linear" unless a test says otherwise.
std::unique_ptr<Curve> load(std::string const& body, std::string const& type = "linear")
{
    return TestSupport::curveFromXml("<Curve type=\"" + type + "\">" + body + "</Curve>");
}

TEST(LinearCurve, Xml_ReadsLoopsAndKeysAndEvaluatesBetweenThem)
{
    std::unique_ptr<Curve> curve = load("<PreLoop value=\"Cycle\"/><PostLoop value=\"Oscillate\"/>"
                                        "<Keys><Key position=\"0\" value=\"0\"/><Key position=\"1\" value=\"10\"/>"
                                        "<Key position=\"3\" value=\"0\"/></Keys>");
    ASSERT_NE(nullptr, curve);
    EXPECT_EQ(Curve::LOOP_CYCLE, curve->mPreLoop);
    EXPECT_EQ(Curve::LOOP_OSCILLATE, curve->getPostLoop());
    ASSERT_EQ(3u, curve->mKeys.mCount);
    // Position 2 is halfway from (1, 10) to (3, 0), which gives 5; 0.75 is three quarters of the
    // way from 0 to 10.
    EXPECT_FLOAT_EQ(5.0f, curve->evaluate(2.0f));
    EXPECT_FLOAT_EQ(7.5f, curve->evaluate(0.75f));
    EXPECT_FLOAT_EQ(3.0f, curve->mTimeRange);
}

TEST(LinearCurve, Xml_TangentsAreTheSegmentSlopes)
{
    std::unique_ptr<Curve> curve = load("<Keys><Key position=\"0\" value=\"0\"/><Key position=\"1\" value=\"10\"/>"
                                        "<Key position=\"3\" value=\"0\"/></Keys>");
    ASSERT_NE(nullptr, curve);
    ASSERT_EQ(3u, curve->mKeys.mCount);
    // The slopes are 10 / 1 = 10 and -10 / 2 = -5, per unit of position. The middle key takes one
    // from each side, while an end key uses its single segment for both tangents.
    float const expected[3][2] = { { 10, 10 }, { 10, -5 }, { -5, -5 } };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(expected[i][0], curve->mKeys[i].tangentIn);
        EXPECT_FLOAT_EQ(expected[i][1], curve->mKeys[i].tangentOut);
    }
}

TEST(LinearCurve, Xml_LinearLoopsExtendTheEndSegments)
{
    std::unique_ptr<Curve> curve = load("<PreLoop value=\"Linear\"/><PostLoop value=\"Linear\"/>"
                                        "<Keys><Key position=\"0\" value=\"0\"/><Key position=\"1\" value=\"10\"/>"
                                        "</Keys>");
    ASSERT_NE(nullptr, curve);
    // One unit past the last key adds the slope once, 10 + 10 = 20; one unit before the first key
    // takes it off, 0 - 10 = -10.
    EXPECT_FLOAT_EQ(20.0f, curve->evaluate(2.0f));
    EXPECT_FLOAT_EQ(-10.0f, curve->evaluate(-1.0f));
}

TEST(LinearCurve, Xml_MissingPiecesKeepTheDefaults)
{
    struct Row {
        char const* body;
        unsigned int keys;
        int preLoop;
        float at1;
    };
    // A loop element without a value leaves the default 0, and of two PreLoop elements the later
    // one wins, here Linear as 4. In the row with "x" the keys become (0, 4) and (2, 0), so
    // position 1 gives 2. A lone key gives its value at any position, so the row with "1.5abc"
    // expects 3.
    std::vector<Row> const rows = {
        { "", 0, 0, 0.0f },
        { "<PreLoop/>", 0, 0, 0.0f },
        { "<PreLoop value=\"Cycle\"/><PreLoop value=\"Linear\"/>", 0, 4, 0.0f },
        { "<Keys/>", 0, 0, 0.0f },
        // Missing or unparsable numbers read as 0.
        { "<Keys><Key value=\"4\"/><Key position=\"2\" value=\"x\"/></Keys>", 2, 0, 2.0f },
        { "<Keys><Key position=\"1.5abc\" value=\"3\"/></Keys>", 1, 0, 3.0f },
        // Other children of Keys are skipped; several Keys add up.
        { "<Keys><Frame position=\"0\" value=\"9\"/><Key position=\"0\" value=\"1\"/></Keys>"
          "<Junk/><Keys><Key position=\"2\" value=\"3\"/></Keys>",
          2, 0, 2.0f },
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.body);
        std::unique_ptr<Curve> curve = load(row.body);
        ASSERT_NE(nullptr, curve);
        EXPECT_EQ(row.keys, curve->mKeys.mCount);
        EXPECT_EQ(row.preLoop, curve->mPreLoop);
        EXPECT_EQ(Curve::LOOP_CONSTANT, curve->getPostLoop());
        EXPECT_FLOAT_EQ(row.at1, curve->evaluate(1.0f));
    }
}

TEST(LinearCurve, Xml_KeyOutOfOrderIsDroppedWithADiagnostic)
{
    TestSupport::LogCapture capture;
    std::unique_ptr<Curve> curve = load("<Keys><Key position=\"0\" value=\"0\"/><Key position=\"2\" value=\"4\"/>"
                                        "<Key position=\"2\" value=\"8\"/><Key position=\"1\" value=\"9\"/>"
                                        "<Key position=\"3\" value=\"6\"/></Keys>");
    ASSERT_NE(nullptr, curve);
    // A key must lie beyond the last one accepted. The second key at 2 and the one at 1 do not,
    // which leaves positions 0, 2 and 3.
    ASSERT_EQ(3u, curve->mKeys.mCount);
    // Of the two keys at position 2 the first is kept, hence 4 and not 8.
    EXPECT_FLOAT_EQ(4.0f, curve->evaluate(2.0f));
    EXPECT_FLOAT_EQ(5.0f, curve->evaluate(2.5f));
    // One message for each of the two dropped keys.
    EXPECT_EQ(2u, capture.countAtLeast(Tavrin::Logger::LOG_TRACE));
}

TEST(LinearCurve, ComputeTangents_NeedsTwoKeys)
{
    LinearCurve curve;
    CurveKey k = {};
    k.position = 1.0f;
    k.value = 2.0f;
    k.tangentIn = 7.0f;
    k.tangentOut = 8.0f;
    curve.addCurveKey(k);
    curve.computeTangents();
    // A single key has no segment to take a slope from, so the tangents it came with stay as they
    // were.
    EXPECT_EQ(7.0f, curve.mKeys[0].tangentIn);
    EXPECT_EQ(8.0f, curve.mKeys[0].tangentOut);
}

TEST(LinearCurve, EvaluateCurve_AddsTheOffset)
{
    std::unique_ptr<Curve> curve = load("<Keys><Key position=\"0\" value=\"0\"/><Key position=\"1\" value=\"10\"/>"
                                        "</Keys>");
    ASSERT_NE(nullptr, curve);
    // The curve gives 5 at 0.5, and the second argument is added to that: 5 - 20 = -15.
    EXPECT_FLOAT_EQ(-15.0f, curve->_evaluateCurve(0.5f, -20.0f));
}

} // namespace
