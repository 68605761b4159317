// The editor's canvas arithmetic: snaps, the screen-to-world map, the pinch,
// the two-finger turn and the track layout, at the numbers the editor gives.
#include "game/screens/editor/EditorGeometry.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using Tavrin::Vector2;
using Varno::EditorGeometry;

namespace {

// Runs the functions of EditorGeometry on plain numbers and compares each result with expected
// values, in several tests as rows of a table. Angles are radians on both sides of the calls, so
// rows written in degrees are converted through PI or degrees(). Pixels count downwards while
// world units count upwards, and the signs expected of the map, the pinch and the turn follow from
// that. pinchView changes the position and size handed to it, and layTrack fills a layout and
// returns whether it could; the others return their result.
constexpr float PI = 3.14159265358979f;
// Takes degrees and returns radians, the unit snapAngle works in: degrees(180) is about 3.14159.
float degrees(float d)
{
    return d / 57.2957763671875f;
}

} // namespace

// The second argument is the half cell itself, 0.4, not the cell. 0.6 / 0.4 = 1.5 rounds away from
// zero to 2 steps and gives 0.8, -0.6 mirrors it, and 0.19 / 0.4 = 0.475 falls back to 0.
TEST(EditorGeometryTest, SnapCoordinate_GoesToNearestHalfCellWithHalvesAwayFromZero)
{
    struct Row {
        float value;
        float expected;
    };
    // Cell 0.8: half-cell points are multiples of 0.4.
    std::vector<Row> const rows = {
        {0.6f, 0.8f}, {-0.6f, -0.8f}, {0.2f, 0.4f}, {-0.2f, -0.4f}, {0.19f, 0.0f},
        {-0.19f, 0.0f}, {0.0f, 0.0f}, {0.5f, 0.4f}, {1.0f, 1.2f}, {-3.3f, -3.2f},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.value);
        EXPECT_NEAR(EditorGeometry::snapCoordinate(row.value, 0.4f), row.expected, 1e-5f);
    }
}

// Here the whole cell is passed and the function halves it. The sign of the cell must not matter:
// -0.8 still gives steps of 0.4, so 0.6 goes to 0.8, while 2.0 gives steps of 1, so 0.7 goes to 1.
TEST(EditorGeometryTest, SnapPoint_UsesHalfTheCellOfEachAxisWhateverItsSign)
{
    Vector2 const snapped = EditorGeometry::snapPoint(Vector2(0.6f, 0.7f), Vector2(-0.8f, 2.0f));
    EXPECT_NEAR(snapped.x, 0.8f, 1e-5f);
    EXPECT_NEAR(snapped.y, 1.0f, 1e-5f);
}

TEST(EditorGeometryTest, SnapCoordinate_WithoutACellOrANumberLeavesTheValue)
{
    EXPECT_FLOAT_EQ(EditorGeometry::snapCoordinate(0.63f, 0.0f), 0.63f);
    EXPECT_FLOAT_EQ(EditorGeometry::snapCoordinate(0.63f, -0.4f), 0.63f);
    // Neighbouring floats are 65536 apart at 1e12, so a step of 0.4 has no meaning there and the
    // value must come back as it went in.
    EXPECT_FLOAT_EQ(EditorGeometry::snapCoordinate(1e12f, 0.4f), 1e12f);
    // NaN is unequal to itself, so an equality check could not show that it came through.
    EXPECT_TRUE(std::isnan(EditorGeometry::snapCoordinate(std::nanf(""), 0.4f)));
}

// -93 / 5 = -18.6 goes to -19 steps, which is -95 degrees. No row sits on a half step such as 2.5,
// where rounding in the conversion to radians could tip the result either way.
TEST(EditorGeometryTest, SnapAngle_GoesToMultiplesOfFiveDegrees)
{
    struct Row {
        float degreesIn;
        float degreesOut;
    };
    std::vector<Row> const rows = {
        {0.0f, 0.0f},   {2.4f, 0.0f},     {2.6f, 5.0f},   {-2.6f, -5.0f}, {7.4f, 5.0f},
        {12.6f, 15.0f}, {-93.0f, -95.0f}, {181.0f, 180.0f}, {-44.0f, -45.0f},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.degreesIn);
        EXPECT_NEAR(EditorGeometry::snapAngle(degrees(row.degreesIn)), degrees(row.degreesOut), 1e-5f);
    }
}

// For pixel (320, 540), x is 320 / 1280 = 0.25 of the width, so 10 + (0.25 - 0.5) * 160 = -30. y
// is 0.75 of the way down, so 20 + (0.5 - 0.75) * 90 = -2.5; the swapped subtraction is what turns
// y upwards.
TEST(EditorGeometryTest, ScreenToWorld_MapsTheScreenOntoTheViewWithYUp)
{
    struct Row {
        Vector2 pixel;
        Vector2 world;
    };
    // View centred at (10, 20), 160 by 90 units, on 1280 by 720 pixels.
    std::vector<Row> const rows = {
        {{0.0f, 0.0f}, {-70.0f, 65.0f}},
        {{1280.0f, 720.0f}, {90.0f, -25.0f}},
        {{640.0f, 360.0f}, {10.0f, 20.0f}},
        {{320.0f, 540.0f}, {-30.0f, -2.5f}},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(testing::Message() << row.pixel.x << "," << row.pixel.y);
        Vector2 const w = EditorGeometry::screenToWorld(row.pixel, Vector2(10.0f, 20.0f), Vector2(160.0f, 90.0f),
                                                        Vector2(1280.0f, 720.0f));
        EXPECT_NEAR(w.x, row.world.x, 1e-4f);
        EXPECT_NEAR(w.y, row.world.y, 1e-4f);
    }
}

// The arguments are the two old finger places, the two new ones, the screen, then the view to
// change. The width shrinks by the growth of the spread in world units, not by its ratio: 200 more
// pixels * 160 / 1280 = 25, so 160 becomes 135 and not 80. The height then follows the screen's
// shape.
TEST(EditorGeometryTest, PinchView_SpreadingFrom200To400PixelsTakes160UnitsTo135)
{
    Vector2 pos(5.0f, -3.0f);
    Vector2 size(160.0f, 90.0f);
    // About the screen's centre, so the midpoint does not move.
    EditorGeometry::pinchView(Vector2(540.0f, 360.0f), Vector2(740.0f, 360.0f), Vector2(440.0f, 360.0f),
                              Vector2(840.0f, 360.0f), Vector2(1280.0f, 720.0f), pos, size);
    EXPECT_NEAR(size.x, 135.0f, 1e-4f);
    EXPECT_NEAR(size.y, 135.0f * 720.0f / 1280.0f, 1e-4f);
    EXPECT_NEAR(pos.x, 5.0f, 1e-4f);
    EXPECT_NEAR(pos.y, -3.0f, 1e-4f);
}

// The spread stays at 200 pixels, so only the position may change. 64 * 160 / 1280 = 8 and 72 * 90
// / 720 = 9: the view goes left by 8 and up by 9, which keeps the world under the fingers.
TEST(EditorGeometryTest, PinchView_FingersMovingTogetherPanTheViewAgainstThem)
{
    Vector2 pos(0.0f, 0.0f);
    Vector2 size(160.0f, 90.0f);
    // Both fingers 64 pixels right and 72 down: 8 units each way on this view.
    EditorGeometry::pinchView(Vector2(500.0f, 300.0f), Vector2(700.0f, 300.0f), Vector2(564.0f, 372.0f),
                              Vector2(764.0f, 372.0f), Vector2(1280.0f, 720.0f), pos, size);
    EXPECT_NEAR(size.x, 160.0f, 1e-4f);
    EXPECT_NEAR(pos.x, -8.0f, 1e-4f);
    EXPECT_NEAR(pos.y, 9.0f, 1e-4f);
}

TEST(EditorGeometryTest, PinchView_KeepsTheViewWhenASpreadWouldTurnItInsideOut)
{
    Vector2 pos(0.0f, 0.0f);
    Vector2 size(160.0f, 90.0f);
    // The spread grows from 80 to 2280 pixels, and 2200 * 160 / 1280 = 275 units would leave a
    // width of -115.
    EditorGeometry::pinchView(Vector2(600.0f, 360.0f), Vector2(680.0f, 360.0f), Vector2(-500.0f, 360.0f),
                              Vector2(1780.0f, 360.0f), Vector2(1280.0f, 720.0f), pos, size);
    EXPECT_FLOAT_EQ(size.x, 160.0f);
    EXPECT_FLOAT_EQ(size.y, 90.0f);

    // A screen without a size gives no scale from pixels to units. This call starts from the view
    // the first one left, so the checks below cover both.
    EditorGeometry::pinchView(Vector2(600.0f, 360.0f), Vector2(680.0f, 360.0f), Vector2(500.0f, 360.0f),
                              Vector2(780.0f, 360.0f), Vector2(0.0f, 0.0f), pos, size);
    EXPECT_FLOAT_EQ(size.x, 160.0f);
    EXPECT_FLOAT_EQ(pos.x, 0.0f);
}

// The result is in radians and is held to a quarter turn either way, so 135 degrees on the screen
// gives -90 and -170 gives 90.
TEST(EditorGeometryTest, FingerTurn_ClockwiseOnScreenIsNegativeInTheWorldAndAtMostAQuarter)
{
    struct Row {
        float screenDegrees; // the second finger's turn about the first, y down
        float worldDegrees;
    };
    std::vector<Row> const rows = {
        {30.0f, -30.0f}, {-30.0f, 30.0f}, {89.0f, -89.0f}, {135.0f, -90.0f}, {-170.0f, 90.0f}, {0.0f, 0.0f},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.screenDegrees);
        float const r = row.screenDegrees * PI / 180.0f;
        Vector2 const first(400.0f, 300.0f);
        // The first finger stays put, so the turn comes from the second alone. With y down, a
        // positive sine moves it down the screen, which the player sees as clockwise.
        float const turn = EditorGeometry::fingerTurn(first, first + Vector2(100.0f, 0.0f), first,
                                                      first + Vector2(100.0f * std::cos(r), 100.0f * std::sin(r)));
        EXPECT_NEAR(turn * 180.0f / PI, row.worldDegrees, 1e-2f);
    }
}

// Two fingers on one pixel have no direction between them. The first call has them together at the
// start, the second at the end.
TEST(EditorGeometryTest, FingerTurn_FingersOnOnePixelGiveNoTurn)
{
    Vector2 const p(400.0f, 300.0f);
    EXPECT_FLOAT_EQ(EditorGeometry::fingerTurn(p, p, p, p + Vector2(0.0f, 50.0f)), 0.0f);
    EXPECT_FLOAT_EQ(EditorGeometry::fingerTurn(p, p + Vector2(50.0f, 0.0f), p, p), 0.0f);
}

TEST(EditorGeometryTest, Rotate_TurnsCounterClockwise)
{
    Vector2 const v = EditorGeometry::rotate(Vector2(2.0f, 0.0f), PI / 2.0f);
    EXPECT_NEAR(v.x, 0.0f, 1e-5f);
    EXPECT_NEAR(v.y, 2.0f, 1e-5f);
}

// Each step is the width less 0.1, and the count is the distance over the step, rounded, with at
// least one piece: 11 / 2.5 = 4.4 gives 4, 3.75 / 2.5 = 1.5 gives 2, and equal points give 1. The
// track starts at the lower end, or at the left one when both are level, and fromFirst tells
// whether that is the first point given.
TEST(EditorGeometryTest, LayTrack_CountsPiecesAndPlacesTheFarEnd)
{
    struct Row {
        Vector2 first;
        Vector2 last;
        int count;
        Vector2 start;
        float angleDegrees;
        bool fromFirst;
        Vector2 farEnd; // position(count)
    };
    // Pieces 2.6 wide: steps of 2.5.
    std::vector<Row> const rows = {
        {{0, 0}, {11, 0}, 4, {0, 0}, 0.0f, true, {10, 0}},
        {{0, 0}, {12, 0}, 5, {0, 0}, 0.0f, true, {12.5f, 0}},
        {{11, 0}, {0, 0}, 4, {0, 0}, 0.0f, false, {10, 0}},
        {{0, 0}, {3, 0}, 1, {0, 0}, 0.0f, true, {2.5f, 0}},
        {{0, 0}, {3.75f, 0}, 2, {0, 0}, 0.0f, true, {5, 0}},
        {{2, 2}, {2, 2}, 1, {2, 2}, 0.0f, true, {4.5f, 2}},
        {{0, 0}, {6, 8}, 4, {0, 0}, 53.130102f, true, {6, 8}},
        {{0, 0}, {6, -8}, 4, {6, -8}, 126.869898f, false, {0, 0}},
        // Upright pairs run upwards, from the lower end.
        {{0, 10}, {0, 0}, 4, {0, 0}, 90.0f, false, {0, 10}},
        {{0, 0}, {0, 10}, 4, {0, 0}, 90.0f, true, {0, 10}},
        {{1, 10}, {2, 0}, 4, {2, 0}, 95.710594f, false, {1.0049876f, 9.950372f}},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(testing::Message() << row.first.x << "," << row.first.y << " to " << row.last.x << ","
                                        << row.last.y);
        EditorGeometry::TrackLayout layout;
        ASSERT_TRUE(EditorGeometry::layTrack(row.first, row.last, 2.6f, layout));
        EXPECT_EQ(layout.count, row.count);
        EXPECT_NEAR(layout.step, 2.5f, 1e-5f);
        EXPECT_NEAR(layout.start.x, row.start.x, 1e-5f);
        EXPECT_NEAR(layout.start.y, row.start.y, 1e-5f);
        EXPECT_NEAR(layout.angle * 180.0f / PI, row.angleDegrees, 1e-3f);
        EXPECT_EQ(layout.fromFirst, row.fromFirst);
        // The far end lies on whole steps, not on the second point: four steps from (0, 0) towards
        // (11, 0) end at 10.
        Vector2 const end = layout.position(layout.count);
        EXPECT_NEAR(end.x, row.farEnd.x, 1e-4f);
        EXPECT_NEAR(end.y, row.farEnd.y, 1e-4f);
    }
}

// Widths of 0.1 and less leave a step of zero or below. 0.1001 leaves about 0.0001, or some 110000
// pieces over 11 units, and 1e6 units at 2.5 need 400000; both are refused for their count.
TEST(EditorGeometryTest, LayTrack_RefusesPiecesThatWouldNotAdvanceOrWouldNeverEnd)
{
    float const inf = std::numeric_limits<float>::infinity();
    struct Row {
        Vector2 last;
        float width;
    };
    std::vector<Row> const rows = {
        {{11, 0}, 0.1f},     {{11, 0}, 0.05f}, {{11, 0}, 0.0f},  {{11, 0}, -3.0f},
        {{11, 0}, std::nanf("")}, {{inf, 0}, 2.6f}, {{1e6f, 0}, 2.6f}, {{11, 0}, 0.1001f},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(testing::Message() << row.last.x << " width " << row.width);
        TestSupport::LogCapture capture;
        EditorGeometry::TrackLayout layout;
        // A count no layout can have, so that any write to the layout on refusal shows.
        layout.count = -7;
        EXPECT_FALSE(EditorGeometry::layTrack(Vector2(0, 0), row.last, row.width, layout));
        EXPECT_EQ(layout.count, -7);
        EXPECT_TRUE(capture.contains("EditorGeometry: no track"));
    }
}

TEST(EditorGeometryTest, LayTrack_TakesTheLongestTrackItAllows)
{
    EditorGeometry::TrackLayout layout;
    // Built from the constant, so the length follows when the limit is changed.
    float const length = 2.5f * (EditorGeometry::MAX_TRACK_PIECES - 1);
    ASSERT_TRUE(EditorGeometry::layTrack(Vector2(0, 0), Vector2(length, 0), 2.6f, layout));
    EXPECT_EQ(layout.count, EditorGeometry::MAX_TRACK_PIECES - 1);
}
