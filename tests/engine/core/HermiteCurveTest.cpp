/*
 * Builds Hermite curves, either from XNA content XML or key by key, and checks sampling, loops,
 * tolerance of odd input and the computing of tangents. The Keys text is a run of five tokens per
 * key: position, value, incoming tangent, outgoing tangent and continuity word. Loading keeps the
 * tangents given in the text, while ComputeTangent and ComputeTangents overwrite them from the
 * neighbouring keys. Between two smooth keys the tangents count as changes in value over the whole
 * segment, whatever its length.
 */
#include "engine/core/HermiteCurve.h"

#include "support/CurveFromXml.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Tavrin::Curve;
using Tavrin::CurveKey;
using Tavrin::HermiteCurve;

// Wraps the children in an asset element; the type can be changed to see how a document of another
// type is read.
std::string asset(std::string const& children, std::string const& type = "Framework:Curve")
{
    return "<XnaContent xmlns:Framework=\"Microsoft.Xna.Framework\"><Asset Type=\"" + type + "\">" + children
        + "</Asset></XnaContent>";
}

TEST(HermiteCurve, Xml_StepKeysJumpOnlyOnReachingTheNextKey)
{
    std::unique_ptr<Curve> curve = TestSupport::curveFromXml(asset("<Keys>0 0 0 0 Step 1 1 0 0 Step</Keys>"));
    ASSERT_NE(nullptr, curve);
    ASSERT_EQ(2u, curve->mKeys.mCount);
    // A continuity of 1 marks a step key, which holds its value until the next key's position is
    // reached.
    EXPECT_EQ(1, curve->mKeys[0].continuity);
    EXPECT_EQ(0.0f, curve->evaluate(0.5f));
    EXPECT_EQ(0.0f, curve->evaluate(0.999f));
    EXPECT_EQ(1.0f, curve->evaluate(1.0f));
}

TEST(HermiteCurve, Xml_SmoothKeysFollowTheHermiteBasis)
{
    std::unique_ptr<Curve> curve = TestSupport::curveFromXml(asset("<Keys>0 0 0 0 Smooth 1 1 0 0 Smooth</Keys>"));
    ASSERT_NE(nullptr, curve);
    EXPECT_FLOAT_EQ(0.5f, curve->evaluate(0.5f));
    // With zero tangents only the value basis is left: 3t² - 2t³ at t = 0.25 is 0.1875 - 0.03125 =
    // 0.15625.
    EXPECT_FLOAT_EQ(0.15625f, curve->evaluate(0.25f));
}

TEST(HermiteCurve, Hermite_TangentsAreChangesOverTheWholeSegment)
{
    CurveKey k0 = {};
    CurveKey k1 = {};
    k1.position = 4.0f; // the segment's length does not scale the tangents
    k1.value = 1.0f;
    // At the midpoint these add 0.125 * 2 and -0.125 * -1 to the 0.5 from the values, giving
    // 0.875. Scaled by the segment's length of 4 they would give 2 instead.
    k0.tangentOut = 2.0f;
    k1.tangentIn = -1.0f;
    // t = 0.5: h00 = h01 = 0.5, h10 = 0.125, h11 = -0.125.
    EXPECT_FLOAT_EQ(0.5f + 0.25f + 0.125f, HermiteCurve::Hermite(k0, k1, 0.5f));
    // At both ends the tangent terms vanish, so the curve passes exactly through the key values.
    EXPECT_FLOAT_EQ(0.0f, HermiteCurve::Hermite(k0, k1, 0.0f));
    EXPECT_FLOAT_EQ(1.0f, HermiteCurve::Hermite(k0, k1, 1.0f));
}

TEST(HermiteCurve, Xml_ReadsLoopsFromTextAndIgnoresAnIncompleteLastGroup)
{
    std::unique_ptr<Curve> curve = TestSupport::curveFromXml(
        asset("<PreLoop>CycleOffset</PreLoop><PostLoop>Linear</PostLoop>"
              "<Keys>0 1 2 3 Smooth 4 5 6 7 Step 8</Keys>"));
    ASSERT_NE(nullptr, curve);
    EXPECT_EQ(Curve::LOOP_CYCLE_OFFSET, curve->mPreLoop);
    EXPECT_EQ(Curve::LOOP_LINEAR, curve->getPostLoop());
    // The text has eleven tokens: two full groups of five and a lone "8", which makes no key.
    ASSERT_EQ(2u, curve->mKeys.mCount);
    CurveKey const& second = curve->mKeys[1];
    EXPECT_EQ(4.0f, second.position);
    EXPECT_EQ(5.0f, second.value);
    EXPECT_EQ(6.0f, second.tangentIn);
    EXPECT_EQ(7.0f, second.tangentOut);
    EXPECT_EQ(1, second.continuity);
    // The file's own tangents drive the Linear loop.
    EXPECT_FLOAT_EQ(5.0f + 7.0f * 2.0f, curve->evaluate(6.0f));
}

TEST(HermiteCurve, Xml_OddTokensAndMissingPieces)
{
    struct Row {
        std::string xml;
        unsigned int keys;
        float firstValue;
    };
    // A document without an asset or keys still gives a curve, an empty one that evaluates to 0.
    // In "1  2 3 4 Smooth" the empty token shifts the rest along, so the key has position 1 and
    // value 0, and "Smooth" is left over as an incomplete group. In the last row two keys share
    // position 0 and the first one's value is returned.
    std::vector<Row> const rows = {
        { "<XnaContent/>", 0, 0.0f },
        { "<XnaContent><Other/></XnaContent>", 0, 0.0f },
        { asset(""), 0, 0.0f },
        { asset("<Keys></Keys>"), 0, 0.0f },
        // Two adjacent spaces make an empty token, which reads as 0.
        { asset("<Keys>1  2 3 4 Smooth</Keys>"), 1, 0.0f },
        { asset("<Keys>0 abc 0 0 Smooth</Keys>"), 1, 0.0f },
        { asset("<Keys>0 3 0 0 Smooth</Keys>", "Framework:Sprite"), 1, 3.0f },
        { asset("<Keys>0 3 0 0 Smooth 0 4 0 0 Smooth</Keys>"), 1, 3.0f },
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.xml);
        std::unique_ptr<Curve> curve = TestSupport::curveFromXml(row.xml);
        ASSERT_NE(nullptr, curve);
        EXPECT_EQ(row.keys, curve->mKeys.mCount);
        EXPECT_EQ(row.firstValue, curve->evaluate(0.0f));
    }
}

TEST(HermiteCurve, Xml_WrongAssetTypeIsReadWithADiagnostic)
{
    TestSupport::LogCapture capture;
    std::unique_ptr<Curve> curve = TestSupport::curveFromXml(asset("<Keys>0 3 0 0 Smooth</Keys>", "Other"));
    ASSERT_NE(nullptr, curve);
    EXPECT_EQ(1u, curve->mKeys.mCount);
    // The message names the type that was expected; the key is loaded all the same.
    EXPECT_TRUE(capture.contains("Framework:Curve"));

    // Empties the capture so that the count below covers only the well-formed document.
    capture.clear();
    std::unique_ptr<Curve> good = TestSupport::curveFromXml(asset("<Keys>0 3 0 0 Smooth</Keys>"));
    EXPECT_EQ(0u, capture.countAtLeast(Tavrin::Logger::LOG_DETAIL));
}

// The tangents start at 99, a value no computation here yields, so an untouched tangent can be
// told from one computed as 0.
CurveKey keyAt(float position, float value)
{
    CurveKey k = {};
    k.position = position;
    k.value = value;
    k.tangentIn = 99.0f;
    k.tangentOut = 99.0f;
    return k;
}

struct TangentRow {
    char const* what;
    HermiteCurve::HermiteCurveTangent in;
    HermiteCurve::HermiteCurveTangent out;
    int index;
    float tangentIn;
    float tangentOut;
};

// Smooth takes the change from previous to next key and shares it out by distance: at (1, 2) that
// is 8 over a width of 4, so 8 * 1 / 4 = 2 coming in and 8 * 3 / 4 = 6 going out. Linear takes the
// plain difference to each neighbour, 2 - 0 and 8 - 2. At either end the missing neighbour is the
// key itself, so its linear difference on that side is 0.
TEST(HermiteCurve, ComputeTangent_ByKind)
{
    // Keys (0, 0), (1, 2), (4, 8).
    std::vector<TangentRow> const rows = {
        { "smooth middle", HermiteCurve::TANGENT_SMOOTH, HermiteCurve::TANGENT_SMOOTH, 1, 8.0f / 4.0f,
          8.0f * 3.0f / 4.0f },
        { "linear middle", HermiteCurve::TANGENT_LINEAR, HermiteCurve::TANGENT_LINEAR, 1, 2.0f, 6.0f },
        { "flat middle", HermiteCurve::TANGENT_FLAT, HermiteCurve::TANGENT_FLAT, 1, 0.0f, 0.0f },
        { "mixed middle", HermiteCurve::TANGENT_LINEAR, HermiteCurve::TANGENT_SMOOTH, 1, 2.0f, 6.0f },
        // The first key is its own previous key.
        { "smooth first", HermiteCurve::TANGENT_SMOOTH, HermiteCurve::TANGENT_SMOOTH, 0, 0.0f, 2.0f },
        { "linear last", HermiteCurve::TANGENT_LINEAR, HermiteCurve::TANGENT_LINEAR, 2, 6.0f, 0.0f },
        { "unknown kind is flat", HermiteCurve::HermiteCurveTangent(7), HermiteCurve::HermiteCurveTangent(7), 1,
          0.0f, 0.0f },
    };
    for (TangentRow const& row : rows) {
        SCOPED_TRACE(row.what);
        HermiteCurve curve;
        curve.addCurveKey(keyAt(0, 0));
        curve.addCurveKey(keyAt(1, 2));
        curve.addCurveKey(keyAt(4, 8));
        curve.ComputeTangent(row.index, row.in, row.out);
        EXPECT_FLOAT_EQ(row.tangentIn, curve.mKeys[row.index].tangentIn);
        EXPECT_FLOAT_EQ(row.tangentOut, curve.mKeys[row.index].tangentOut);
    }
}

TEST(HermiteCurve, ComputeTangent_OutsideTheKeysOrWithoutSpreadChangesNothingHarmful)
{
    HermiteCurve curve;
    // With no keys at all the call must simply return.
    curve.ComputeTangents(HermiteCurve::TANGENT_SMOOTH);
    curve.addCurveKey(keyAt(1, 5));
    // The curve has one key, so -1 and 1 lie just outside the valid indices on either side, and
    // the 99 set by keyAt has to survive both calls.
    curve.ComputeTangent(-1, HermiteCurve::TANGENT_LINEAR);
    curve.ComputeTangent(1, HermiteCurve::TANGENT_LINEAR);
    EXPECT_EQ(99.0f, curve.mKeys[0].tangentIn);
    // A lone key is its own neighbour on both sides.
    curve.ComputeTangent(0, HermiteCurve::TANGENT_SMOOTH);
    EXPECT_EQ(0.0f, curve.mKeys[0].tangentIn);
    EXPECT_EQ(0.0f, curve.mKeys[0].tangentOut);

    // Coincident keys from a file: no spread to divide by.
    HermiteCurve coincident;
    // Appended straight to the key array instead of through addCurveKey, so that two keys really
    // stand at position 2.
    coincident.mKeys.append(keyAt(2, 0));
    coincident.mKeys.append(keyAt(2, 6));
    coincident.ComputeTangents(HermiteCurve::TANGENT_SMOOTH);
    // The smooth formula would work out 6 * 0 / 0 here, which is not a number; a width of zero has
    // to give a flat tangent.
    EXPECT_EQ(0.0f, coincident.mKeys[0].tangentOut);
    EXPECT_EQ(0.0f, coincident.mKeys[1].tangentIn);
}

TEST(HermiteCurve, ComputeTangents_EveryKey)
{
    HermiteCurve curve;
    curve.addCurveKey(keyAt(0, 0));
    curve.addCurveKey(keyAt(1, 2));
    curve.addCurveKey(keyAt(4, 8));
    // The first kind applies to the incoming side and the second to the outgoing side of every
    // key.
    curve.ComputeTangents(HermiteCurve::TANGENT_LINEAR, HermiteCurve::TANGENT_FLAT);
    // Differences to the previous key: none for the first, then 2 - 0 and 8 - 2.
    float const expectedIn[3] = { 0.0f, 2.0f, 6.0f };
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(expectedIn[i], curve.mKeys[i].tangentIn);
        EXPECT_FLOAT_EQ(0.0f, curve.mKeys[i].tangentOut);
    }
}

} // namespace
