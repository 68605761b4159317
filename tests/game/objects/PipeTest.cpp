// Pipes loaded from the shipped definition files: the path's length and the
// point at a fraction of it, the mitred and the curved outlines, and bursts.
#include "ObjectTestSupport.h"

#include "engine/core/FileManager.h"
#include "engine/core/FH_StandardFileSystem.h"
#include "game/objects/Pipe.h"
#include "support/FileSearchScope.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using ObjectTests::props;
using Tavrin::Vector2;
using Varno::Pipe;

namespace {

// Loads pipes through the same calls in each test and checks the geometry that comes out: path
// length, the point at a fraction, outline polygons and the explosions of a burst. The fixture
// opens a file search scope first, then make creates a pipe, gives it the fake world and runs init
// with the test's rows laid over the definition file. Path points drive everything after that,
// since lengths, outline and burst positions are derived from them. Bursts advance only through
// update, and their explosions collect in the shared world.
std::string const SEGMENTED = "/Varno/Objects/pipe_segmented.hs";
// Tests using this file rely on what it sets: a smooth pipe of half width 0.6, 10 samples per
// curve and no collision polygon.
std::string const TRACK_SMOOTH = "/Varno/Objects/obj_tracks_smooth.hs";

// The pipes are declared last and so destroyed first, before the world and the completion receiver
// they were given pointers to.
class PipeTest : public ::testing::Test {
protected:
    // Must be in place before make, since init looks up the definition file through it.
    void SetUp() override { search.reset(new TestSupport::FileSearchScope(VARNO_CONTENT_BUILD_DIR, {""})); }
    void TearDown() override { search.reset(); }

    // A pipe at (x, y) of scale 1, loaded like the World loads one.
    Pipe& make(std::string const& file, std::vector<std::pair<std::string, std::string>> const& rows,
               Vector2 const& at = Vector2(0.0f, 0.0f))
    {
        // Held by pointer so that a returned reference stays valid when a later make grows the
        // vector.
        pipes.emplace_back(new Pipe(at, 0.0f, Vector2(1.0f, 1.0f)));
        Pipe& pipe = *pipes.back();
        pipe.setWorld(&world);
        pipe.init(file, props(rows), done.callback());
        return pipe;
    }

    static std::vector<Vector2> const& outline(Pipe& pipe)
    {
        // The function returns a reference, so a pipe without a polygon needs an empty vector that
        // outlives the call.
        static std::vector<Vector2> const none;
        return pipe.getLocalShapes().empty() ? none : pipe.getLocalShapes()[0];
    }

    // The tolerance scales with each expected component, with a floor of 1e-4 so that an expected
    // zero can still match: 1.8 at 0.002 allows 0.0036.
    static void expectNear(Vector2 const& expected, Vector2 const& got, float relative)
    {
        EXPECT_NEAR(expected.x, got.x, std::max(std::fabs(expected.x) * relative, 1e-4f));
        EXPECT_NEAR(expected.y, got.y, std::max(std::fabs(expected.y) * relative, 1e-4f));
    }

    std::unique_ptr<TestSupport::FileSearchScope> search;
    ObjectTests::FakeWorld world;
    ObjectTests::Completion done;
    std::vector<std::unique_ptr<Pipe>> pipes;
};

TEST_F(PipeTest, AStraightPipeIsABoxAroundItsPathAndItsLengthIsThePath)
{
    Pipe& pipe = make(SEGMENTED, {{"PathPoints", "0 0,10 0"}});
    ASSERT_EQ(1u, done.objects.size());
    EXPECT_EQ(Varno::InteractiveObject::OT_PIPE, pipe.getObjectType());
    EXPECT_FLOAT_EQ(10.0f, pipe._getTotalLength());
    // The outline goes out along one side and comes back along the other, at half the file's width
    // of 3.6.
    std::vector<Vector2> const expected = {{0, -1.8f}, {10, -1.8f}, {10, 1.8f}, {0, 1.8f}};
    ASSERT_EQ(expected.size(), outline(pipe).size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        // The fast inverse square root is good to 0.2 %.
        expectNear(expected[i], outline(pipe)[i], 0.002f);
    }
    EXPECT_NEAR(-1.8f, pipe.getShapes()[0][0].y, 0.004f) << "the world outline follows";
}

TEST_F(PipeTest, JointsAreMitredUpToARightTurnAndBevelledBeyond)
{
    struct Row {
        char const* path;
        size_t points;
        float cornerOffset; // distance of the outline's corner point from the joint, 0: not checked
    };
    float const h = 1.8f;
    // A turn of 2θ: mitred at h / cos θ; bevelled at h / cos(θ / 2), with one extra point.
    float const gentle = std::atan2(5.0f, 10.0f) / 2.0f;
    // Three path points give 6 outline points when mitred and 7 with a bevel. The exact right turn
    // already expects the extra point, like the sharper one after it. On the straight path cos 0 =
    // 1, so the corner lies at h itself.
    std::vector<Row> const rows = {
        {"0 0,10 0,20 5", 6, h / std::cos(gentle)},
        {"0 0,10 0,10 10", 7, 0.0f},
        {"0 0,10 0,0 5", 7, 0.0f},
        {"0 0,10 0,20 0,30 0", 8, h},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.path);
        Pipe& pipe = make(SEGMENTED, {{"PathPoints", row.path}});
        std::vector<Vector2> const& points = outline(pipe);
        ASSERT_EQ(row.points, points.size());
        for (Vector2 const& p : points)
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
        if (row.cornerOffset > 0.0f) {
            Vector2 const joint(10.0f, 0.0f);
            EXPECT_NEAR(row.cornerOffset, (points[1] - joint).length(), 0.002f * row.cornerOffset);
            // The second side is stored backwards, so the first joint is at index 1 on one side
            // and second from the end on the other.
            EXPECT_NEAR(row.cornerOffset, (points[points.size() - 2] - joint).length(), 0.002f * row.cornerOffset);
        }
    }
}

TEST_F(PipeTest, ThePointAtAFractionWalksThePathAndClamps)
{
    Pipe& pipe = make(SEGMENTED, {{"PathPoints", "0 0,10 0,10 10"}});
    struct Row {
        float fraction;
        Vector2 point;
    };
    // The path is 20 long: 0.25 is 5 along the first leg, and 0.75 is 15, which is the whole first
    // leg plus 5 up the second.
    std::vector<Row> const rows = {
        {-0.5f, {0, 0}}, {0.0f, {0, 0}}, {0.25f, {5, 0}}, {0.5f, {10, 0}}, {0.75f, {10, 5}}, {1.0f, {10, 10}}, {1.5f, {10, 10}},
    };
    EXPECT_FLOAT_EQ(20.0f, pipe._getTotalLength());
    for (Row const& row : rows) {
        SCOPED_TRACE(row.fraction);
        expectNear(row.point, pipe._interpPosition(row.fraction), 1e-5f);
    }
    Pipe& single = make(SEGMENTED, {{"PathPoints", "3 4"}});
    EXPECT_EQ(Vector2(3.0f, 4.0f), single._interpPosition(0.5f)) << "no length: the last point";
    EXPECT_TRUE(outline(single).empty());
}

TEST_F(PipeTest, SmoothPathsAreChainsOfCubicCurves)
{
    struct Row {
        char const* path;
        size_t curves;
    };
    // A curve needs 4 points and each further one shares its start, so n curves take 3n + 1. Seven
    // points make two; with six, the last two are left over and ignored; three make none.
    std::vector<Row> const rows = {
        {"0 0,0 5,10 5,10 0,10 -5,20 -5,20 0", 2},
        {"0 0,0 5,10 5,10 0,10 -5,20 -5", 1},
        {"0 0,0 5,10 5", 0},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.path);
        Pipe& pipe = make(SEGMENTED, {{"PipeType", "Smooth"}, {"PathPoints", row.path}});
        EXPECT_EQ(Pipe::PT_SMOOTH, pipe.getPipeType());
        EXPECT_EQ(row.curves, pipe.getSegmentLengths().size());
        EXPECT_EQ(row.curves * 2 * 10, outline(pipe).size()) << "two sides of 10 samples per curve";
        if (row.curves == 0)
            continue;
        // The first curve runs from (0, 0) over the top to (10, 0): longer than its chord, shorter than its hull.
        EXPECT_GT(pipe.getSegmentLengths()[0], 10.0f);
        EXPECT_LT(pipe.getSegmentLengths()[0], 20.0f);
        // The cubic at its middle is (0 + 3·0 + 3·10 + 10) / 8 = 5 across and (3·5 + 3·5) / 8 =
        // 3.75 up. With two curves of equal length, that point is at a quarter of the path.
        expectNear(Vector2(5.0f, 3.75f), pipe._interpPosition(0.5f / float(row.curves)), 1e-4f);
    }
}

TEST_F(PipeTest, PipeTypeTakesItsTwoWordsInAnyCaseOnly)
{
    struct Row {
        char const* text;
        int32_t type;
    };
    // The file already says smooth, so an unknown word such as curvy shows that the earlier value
    // is kept, while Segmented shows that a known one replaces it.
    std::vector<Row> const rows = {{"smooth", 1}, {"SMOOTH", 1}, {"Segmented", 0}, {"curvy", 1}, {"", 1}};
    for (Row const& row : rows) {
        SCOPED_TRACE(row.text);
        Pipe& pipe = make(TRACK_SMOOTH, {{"PipeType", row.text}});
        EXPECT_EQ(row.type, pipe.getPipeType()) << "the definition says smooth";
    }
}

TEST_F(PipeTest, FewerThanTwoSamplesPerCurveCountAsTwo)
{
    for (char const* samples : {"1", "0", "-3"}) {
        SCOPED_TRACE(samples);
        Pipe& pipe = make(TRACK_SMOOTH, {{"Smooth_SegmentsPerCurve", samples}, {"PathPoints", "0 0,0 5,10 5,10 0"}});
        EXPECT_EQ(2, pipe.getSegmentsPerCurve());
        std::vector<Vector2> const& points = pipe.getSmoothOutline();
        // Two samples on each of two sides, for one curve.
        ASSERT_EQ(4u, points.size());
        for (Vector2 const& p : points)
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << p.x << " " << p.y;
        EXPECT_NEAR(0.6f, points[0].length(), 0.002f) << "half the width off the curve's start";
    }
}

TEST_F(PipeTest, ATrackWithoutCollisionKeepsNoShapeButStillOutlinesItsCurve)
{
    Pipe& pipe = make(TRACK_SMOOTH, {{"PathPoints", "0 0,0 5,10 5,10 0"}});
    EXPECT_TRUE(pipe.getLocalShapes().empty());
    // The path passed here is at most 2 + 4 + 2 = 8 long, so a length above 10 afterwards can only
    // come from the pipe's own points.
    pipe.updateCollisionByPath({Vector2(0, 0), Vector2(0, 2), Vector2(4, 2), Vector2(4, 0)});
    EXPECT_TRUE(pipe.getLocalShapes().empty());
    EXPECT_EQ(20u, pipe.getSmoothOutline().size());
    EXPECT_GT(pipe._getTotalLength(), 10.0f) << "its own path keeps its length";
}

TEST_F(PipeTest, ABurstExplodesEveryTenthOfASecondFromTheNearEndAndThenRemovesThePipe)
{
    // Width 1: a step of 4 along 40 units gives 11 explosions.
    Pipe& pipe = make(SEGMENTED, {{"PipeWidth", "1"}, {"PathPoints", "0 0,40 0"}}, Vector2(5.0f, 0.0f));
    // The pipe stands at x = 5, so its ends are at 5 and 45 in the world; the point given is
    // nearest the far end, and the burst runs from there.
    pipe.explode(Vector2(45.5f, 0.0f));
    EXPECT_TRUE(pipe.isBursting());
    int updates = 0;
    std::vector<int> explodedAt;
    float outlineEndAfterFirst = 0.0f;
    // The limit of 100 updates ends the loop if the pipe is never removed.
    while (!pipe.getRemove() && updates < 100) {
        size_t const before = world.explosions.size();
        pipe.update(0.05f);
        ++updates;
        if (world.explosions.size() != before)
            explodedAt.push_back(updates);
        if (world.explosions.size() == 1 && before == 0) {
            for (Vector2 const& p : outline(pipe))
                outlineEndAfterFirst = std::max(outlineEndAfterFirst, p.x);
        }
    }
    ASSERT_EQ(11u, world.explosions.size());
    // Two updates of 0.05 s make one interval, so explosions fall on the even updates and the
    // eleventh on update 22.
    EXPECT_EQ((std::vector<int>{2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22}), explodedAt);
    EXPECT_TRUE(pipe.getRemove()) << "in the update of the last explosion";
    EXPECT_FALSE(pipe.isBursting());
    for (size_t i = 0; i < world.explosions.size(); ++i) {
        SCOPED_TRACE(i);
        ObjectTests::FakeWorld::Explosion const& e = world.explosions[i];
        expectNear(Vector2(45.0f - 4.0f * float(i), 0.0f), e.pos, 1e-5f);
        EXPECT_FLOAT_EQ(3.0f, e.radius);
        EXPECT_FLOAT_EQ(1000.0f, e.power);
        EXPECT_FALSE(e.explodePipes);
        EXPECT_TRUE(e.destroySpouts);
    }
    // The trim takes an equal share per explosion, 40 / 11 = 3.64, rather than the 4 units between
    // explosions. It is measured in local coordinates, so the pipe's offset of 5 doesn't appear.
    EXPECT_NEAR(40.0f - 40.0f / 11.0f, outlineEndAfterFirst, 0.01f) << "trimmed behind the first explosion";
}

TEST_F(PipeTest, AShortOrFlatPipeBurstsAtItsEndOnce)
{
    struct Row {
        char const* width;
        char const* path;
        Vector2 end; // the end the explosion reaches
    };
    // A length of 2 is shorter than the step of 4, so one explosion is the whole burst, at
    // whichever end was hit. Zero width would make the step zero and zero length leaves nothing to
    // divide; both must still end after one explosion.
    std::vector<Row> const rows = {
        {"1", "0 0,2 0", {0.0f, 0.0f}},
        {"1", "0 0,2 0", {2.0f, 0.0f}},
        {"0", "0 0,20 0", {20.0f, 0.0f}},
        {"1", "0 0,0 0", {0.0f, 0.0f}},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(std::string(row.path) + " width " + row.width);
        // The world is shared by the rows, so the earlier explosions have to go before counting.
        world.explosions.clear();
        TestSupport::LogCapture log;
        Pipe& pipe = make(SEGMENTED, {{"PipeWidth", row.width}, {"PathPoints", row.path}});
        pipe.explode(row.end);
        for (int i = 0; i < 10 && !pipe.getRemove(); ++i)
            pipe.update(0.1f);
        ASSERT_EQ(1u, world.explosions.size());
        expectNear(row.end, world.explosions[0].pos, 1e-5f);
        EXPECT_TRUE(pipe.getRemove());
        for (Vector2 const& p : outline(pipe))
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    }
}

TEST_F(PipeTest, AnExplosionAtBothEndsBurstsThereAndBackAgain)
{
    Pipe& pipe = make(SEGMENTED, {{"PipeWidth", "1"}, {"PathPoints", "0 0,8 0"}});
    pipe.explode(Vector2(0.0f, 0.0f));
    pipe.explode(Vector2(8.0f, 0.0f));
    for (int i = 0; i < 20 && !pipe.getRemove(); ++i)
        pipe.update(0.1f);
    std::vector<float> xs;
    for (ObjectTests::FakeWorld::Explosion const& e : world.explosions)
        xs.push_back(std::round(e.pos.x));
    // Length 8 with a step of 4 gives three explosions per run. The end given last goes first, 8
    // to 0, and then the run from the other end follows; the pipe must not be removed between
    // them.
    EXPECT_EQ((std::vector<float>{8, 4, 0, 0, 4, 8}), xs);
}

} // namespace
