// The puppet-show player on small show files: what the format reads (camera
// sizes, quad corners, layers, keywords, skipped children, refused values),
// how loading is paced, which events fire when, the end of a show, and shows
// that never load.
#include "game/screens/ingame/ParallaxPuppetShow.h"

#include "engine/graphics/DrawableNode.h"
#include "engine/graphics/Sprite.h"
#include "support/LogCapture.h"
#include "support/ShowFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Tavrin::Vector2;
using Varno::ParallaxPuppetShow;

// Feeds the puppet-show player small XML bodies and checks what it read, logged, moved or refused.
// Nothing is drawn, so a plain test base without a GL context is enough. load writes the body to a
// show file and updates by 0 s until the show is ready, so playback tests begin at time 0 and call
// start themselves. Tests that look at the log create their LogCapture before loading, because the
// messages come while the file is being read.
class ParallaxPuppetShowTest : public ::testing::Test {
protected:
    void SetUp() override { mFolder.reset(new TestSupport::ShowFolder()); }
    // The show is released before the folder that its files came from.
    void TearDown() override
    {
        mShow.reset();
        mFolder.reset();
    }

    // The show made from `body`, loaded to its end (at most 50 updates).
    ParallaxPuppetShow& load(std::string const& body)
    {
        // The previous show is destroyed here, so references and element pointers taken from it
        // are no longer valid after another load.
        mShow.reset(new ParallaxPuppetShow());
        mShow->init(mFolder->show("/show.ps", body));
        // Reaching the bound is no error here: the show is returned loaded or not, and the tests
        // that need it loaded check that themselves.
        for (int i = 0; i < 50 && !mShow->isLoaded(); ++i)
            mShow->update(0.0f);
        return *mShow;
    }

    ParallaxPuppetShow::ShowElement const* element(std::string const& name) const
    {
        // A name the show did not keep gives null. A found pointer leads into the show's own
        // container and lives no longer than the show.
        auto found = mShow->getElements().find(name);
        return found == mShow->getElements().end() ? nullptr : &found->second;
    }

    Vector2 cameraSize(std::string const& name) const
    {
        // A missing camera gives (-1, -1), so a size check fails with readable numbers instead of
        // reading past the end of the map.
        auto found = mShow->getCameras().find(name);
        return found == mShow->getCameras().end() ? Vector2(-1.0f, -1.0f) : found->second.camera.mSize;
    }

    std::unique_ptr<TestSupport::ShowFolder> mFolder;
    std::unique_ptr<ParallaxPuppetShow> mShow;
};

TEST_F(ParallaxPuppetShowTest, CameraSizeFollowsAspectAndHeightOrWidth)
{
    struct Row {
        char const* attributes;
        float width;
        float height;
    };
    // Height 9 at 16:9 gives width 9 * 16 / 9 = 16, and width 10 at an aspect of 2 gives height 5.
    // A full size wins over both aspect and height. An aspect that cannot be read acts as 1, so
    // height 2 gives 2 by 2.
    std::vector<Row> const rows = {
        {"aspect=\"16:9\" height=\"9\"", 16.0f, 9.0f},
        {"aspect=\"2\" width=\"10\"", 10.0f, 5.0f},
        {"aspect=\"4:3\" size=\"7 3\" height=\"9\"", 7.0f, 3.0f},
        {"aspect=\"x:y\" height=\"2\"", 2.0f, 2.0f},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.attributes);
        load(std::string("<Scene><Camera name=\"C\" ") + row.attributes + "/></Scene>");
        Vector2 const size = cameraSize("C");
        EXPECT_NEAR(row.width, size.x, 1e-4f);
        EXPECT_NEAR(row.height, size.y, 1e-4f);
    }
}

TEST_F(ParallaxPuppetShowTest, CameraWithoutAViewOrWithAZeroSidedAspectIsRefused)
{
    struct Row {
        char const* camera;
        bool declared;
        // 0 goes with cameras that are refused. -1 marks a camera that is kept but whose width
        // depends on the screen's aspect, so only its height is checked.
        float width;
    };
    // A zero side would divide by zero; the aspect then falls back to the screen's, the view to none.
    std::vector<Row> const rows = {
        {"<Camera name=\"C\" aspect=\"16:9\"/>", false, 0.0f},
        {"<Camera name=\"C\" aspect=\"16:0\" width=\"16\"/>", true, 16.0f},
        {"<Camera name=\"C\" aspect=\"0\" height=\"9\"/>", true, -1.0f},
        {"<Camera name=\"C\" size=\"16 0\"/>", false, 0.0f},
        {"<Camera name=\"C\" height=\"0\"/>", false, 0.0f},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.camera);
        TestSupport::LogCapture log;
        load(std::string("<Scene>") + row.camera + "</Scene>");
        EXPECT_EQ(row.declared ? 1u : 0u, mShow->getCameras().size());
        if (row.declared && row.width > 0.0f) {
            EXPECT_NEAR(row.width, cameraSize("C").x, 1e-4f);
        }
        if (row.declared) {
            EXPECT_GT(cameraSize("C").y, 0.0f);
        }
        // A camera that is kept with a fallback is logged just like one that is refused, so the
        // message is expected for each row.
        EXPECT_TRUE(log.contains("ParallaxPuppetShow: camera 'C'"));
    }
}

TEST_F(ParallaxPuppetShowTest, QuadPointsNeedExactlyFourParts)
{
    struct Row {
        char const* points;
        Vector2 topLeft;
        Vector2 bottomRight;
    };
    // Three or five parts leave the corners at zero rather than filling in some of them. Within a
    // part a missing second number counts as 0, so "1" becomes (1, 0).
    std::vector<Row> const rows = {
        {"1 2; 3 4; 5 6; 7 8", Vector2(1, 2), Vector2(7, 8)},
        {"1 2; 3 4; 5 6", Vector2(0, 0), Vector2(0, 0)},
        {"1 2; 3 4; 5 6; 7 8; 9 10", Vector2(0, 0), Vector2(0, 0)},
        {"1; 3 4; 5 6; 7", Vector2(1, 0), Vector2(7, 0)},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.points);
        // No camera "C" is declared in this show. The quad is read and kept all the same.
        load(std::string("<Elements><Element name=\"q\" type=\"camera_quad\" camera=\"C\" quadPoints=\"") + row.points
             + "\"/></Elements>");
        ParallaxPuppetShow::ShowElement const* quad = element("q");
        ASSERT_NE(nullptr, quad);
        EXPECT_EQ(ParallaxPuppetShow::ET_CAMERA_QUAD, quad->type);
        EXPECT_EQ(row.topLeft.x, quad->quadPoints[0].x);
        EXPECT_EQ(row.topLeft.y, quad->quadPoints[0].y);
        EXPECT_EQ(row.bottomRight.x, quad->quadPoints[3].x);
        EXPECT_EQ(row.bottomRight.y, quad->quadPoints[3].y);
    }
}

TEST_F(ParallaxPuppetShowTest, LayersComeFromDepthsShiftedPastTheDeepestAndTheBias)
{
    struct Row {
        char const* depths[2];
        int biases[2];
        int layers[2];
    };
    // A layer is 100 times the shifted depth, plus the bias. The shift is the whole part of the
    // deepest negative depth: for -2.5 it is 2, so -2.5 gives -0.5 * 100 = -50 and 1 gives 3 * 100
    // = 300. For -0.9 the shift is 0, which gives -90, and 0.5 with bias 2 gives 50 + 2 = 52.
    std::vector<Row> const rows = {
        {{"-2.5", "1"}, {0, 0}, {-50, 300}},
        {{"0.3", "0.5"}, {0, 0}, {30, 50}},
        {{"-0.9", "0.5"}, {0, 2}, {-90, 52}},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(std::string(row.depths[0]) + " " + row.depths[1]);
        std::string body = "<Elements>";
        for (int i = 0; i < 2; ++i)
            body += "<Element name=\"e" + std::to_string(i) + "\" spriteFile=\"/none.xml\" depth=\"" + row.depths[i]
                    + "\" layer_bias=\"" + std::to_string(row.biases[i]) + "\"/>";
        load(body + "</Elements>");
        for (int i = 0; i < 2; ++i) {
            ParallaxPuppetShow::ShowElement const* e = element("e" + std::to_string(i));
            ASSERT_NE(nullptr, e);
            // The test never writes /none.xml, yet the element must get a node, since the node is
            // what carries the layer.
            ASSERT_NE(nullptr, e->node);
            EXPECT_EQ(row.layers[i], e->node->getLayer());
        }
    }
}

TEST_F(ParallaxPuppetShowTest, KeywordsIgnoreCase)
{
    struct Row {
        char const* text;
        int element;
        int transition;
    };
    // Each word is tried both as an element type and as a transition type. Where it means nothing
    // the default applies, sprite for elements and fade for transitions, so "WIPE" is a sprite to
    // one and a wipe to the other, and "iris" gives both defaults.
    std::vector<Row> const rows = {
        {"Camera_Quad", ParallaxPuppetShow::ET_CAMERA_QUAD, ParallaxPuppetShow::TT_FADE},
        {"SKELETON", ParallaxPuppetShow::ET_SKELETON, ParallaxPuppetShow::TT_FADE},
        {"sprites", ParallaxPuppetShow::ET_SPRITE, ParallaxPuppetShow::TT_FADE},
        {"WIPE", ParallaxPuppetShow::ET_SPRITE, ParallaxPuppetShow::TT_WIPE},
        {"Block", ParallaxPuppetShow::ET_SPRITE, ParallaxPuppetShow::TT_BLOCK},
        {"iris", ParallaxPuppetShow::ET_SPRITE, ParallaxPuppetShow::TT_FADE},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.text);
        std::string const type = std::string(" type=\"") + row.text + "\"";
        load("<Elements><Element name=\"e\"" + type + "/></Elements><Transitions><Transition time=\"1\"" + type
             + " duration=\"1\"/></Transitions>");
        ASSERT_NE(nullptr, element("e"));
        EXPECT_EQ(row.element, element("e")->type);
        ASSERT_EQ(1u, mShow->getTransitions().size());
        EXPECT_EQ(row.transition, mShow->getTransitions().begin()->second.type);
    }
}

TEST_F(ParallaxPuppetShowTest, UnknownRootChildrenAreSkippedButPaceTheLoad)
{
    // Names of root children are matched with their case, unlike the type keywords, so "elements"
    // is skipped. Nothing inside a skipped child is read either, which leaves "kept" as the only
    // element.
    ParallaxPuppetShow& show = load("<Bogus><Element name=\"inside\"/></Bogus><elements><Element name=\"lower\"/>"
                                    "</elements><Elements><Element name=\"kept\"/></Elements>");
    EXPECT_TRUE(show.isLoaded());
    EXPECT_FALSE(show.hasFailed());
    EXPECT_EQ(1u, show.getElements().size());
    EXPECT_NE(nullptr, element("kept"));
}

TEST_F(ParallaxPuppetShowTest, OneRootChildPerUpdate)
{
    // Five children: two elements, white space, a comment and a skipped one;
    // the first is read when the file arrives.
    mShow.reset(new ParallaxPuppetShow());
    mShow->init(mFolder->show("/show.ps", "<Scene/>\n<!-- note --><Bogus/><Elements/>"));
    // With the first of the five children read by init, four updates remain. Each of them returns
    // true, the last one included, and the show counts as loaded only after it.
    for (int update = 1; update <= 4; ++update) {
        SCOPED_TRACE(update);
        EXPECT_FALSE(mShow->isLoaded());
        EXPECT_TRUE(mShow->update(0.0f));
    }
    EXPECT_TRUE(mShow->isLoaded());
}

TEST_F(ParallaxPuppetShowTest, ShowsThatCannotLoadEndAsFinished)
{
    struct Row {
        char const* name;
        char const* file; // null: no file at all
        char const* reason;
    };
    // An empty file is reported in the same words as a missing one. The other rows get past
    // reading and fail at the XML, at the root's name or at its contents.
    std::vector<Row> const rows = {
        {"missing", nullptr, "cannot be read"},
        {"empty", "", "cannot be read"},
        {"not XML", "this is not < xml", "not XML"},
        {"other root", "<Show><Elements/></Show>", "the root is not PuppetShow"},
        {"empty root", "<PuppetShow/>", "the root holds nothing"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh capture for each row keeps a reason logged by an earlier row from satisfying
        // this one.
        TestSupport::LogCapture log;
        if (row.file != nullptr)
            mFolder->write("/broken.ps", row.file);
        ParallaxPuppetShow show;
        show.init(row.file != nullptr ? "/broken.ps" : "/nowhere.ps");
        // Starting a failed show must not make it play. Its update returns false at once, so a
        // caller that waits for the end of the show is not kept waiting.
        show.start();
        EXPECT_TRUE(show.hasFailed());
        EXPECT_FALSE(show.update(0.1f));
        EXPECT_FALSE(show.isPlaying());
        EXPECT_TRUE(log.contains(std::string("ParallaxPuppetShow: cannot load")));
        EXPECT_TRUE(log.contains(row.reason));
    }
}

TEST_F(ParallaxPuppetShowTest, CameraCurvesThatNeverArriveEndTheShowAfterAWait)
{
    TestSupport::LogCapture log;
    ParallaxPuppetShow& show =
        load("<Scene><Camera isMainCamera=\"true\" height=\"9\"/><CameraCurves pos_x=\"/nope/x.xml\" "
             "pos_y=\"/nope/y.xml\" height=\"/nope/h.xml\"/></Scene>");
    // The load helper has given up after its 50 updates while the show is still waiting for its
    // curves.
    EXPECT_FALSE(show.isLoaded());
    // The whole wait returns true, including the update that gives up. Only the update after it
    // returns false, which is how a caller learns that the show is over.
    for (int i = 0; i <= ParallaxPuppetShow::CAMERA_CURVE_WAIT_UPDATES && !show.isLoaded(); ++i)
        EXPECT_TRUE(show.update(0.0f));
    EXPECT_TRUE(show.hasFailed());
    EXPECT_FALSE(show.update(0.0f));
    EXPECT_TRUE(log.contains("camera curves never arrived"));
}

// Every kind of event at `time`, each with a visible effect: the camera jumps,
// a transition runs, the sprite moves, changes colour and hides.
std::string allEventsAt(char const* time)
{
    // The movement starts and ends at the same point, so the sprite stands at (5, 5) however much
    // of it has run. The camera move has duration 0 and is a jump, and the fade lasts 5 s, so it
    // is still running when the test looks.
    std::string const t = std::string("time=\"") + time + "\"";
    return "<Scene><Camera isMainCamera=\"true\" size=\"16 9\" pos=\"0 0\"/></Scene>"
           "<Elements><Element name=\"s\" spriteFile=\"/none.xml\" pos=\"1 1\"/></Elements>"
           "<Choreography><ElementAnimation name=\"go\" element=\"s\">"
           "<Movement time=\"0\" startPos=\"5 5\" endPos=\"5 5\" duration=\"1\"/></ElementAnimation></Choreography>"
           "<AnimationCues><Cue " + t + " element=\"s\" name=\"go\"/></AnimationCues>"
           "<ColorCues><Cue " + t + " element=\"s\" color=\"10 20 30\"/></ColorCues>"
           "<VisibilityCues><Cue " + t + " element=\"s\" visible=\"false\"/></VisibilityCues>"
           "<CameraMoves><CameraMove " + t + " cameraName=\"CAMERA\" startPos=\"3 4\" duration=\"0\"/></CameraMoves>"
           "<Transitions><Transition " + t + " type=\"fade\" duration=\"5\"/></Transitions>";
}

TEST_F(ParallaxPuppetShowTest, ChainedMovementsWalkThroughEveryPointAndDropNoKey)
{
    // Each step starts where the last ended; the file rounds 0.417 + 0.417 to 0.833.
    TestSupport::LogCapture log;
    // The second step ends at 0.417 + 0.417 = 0.834, but the third is written to start at 0.833.
    // The two keys overlap by a thousandth of a second and have to be joined instead of one being
    // dropped as out of order.
    ParallaxPuppetShow& show = load(
        "<Scene><Camera isMainCamera=\"true\" size=\"16 9\" pos=\"0 0\"/></Scene>"
        "<Elements><Element name=\"s\" spriteFile=\"/none.xml\" pos=\"0 0\"/></Elements>"
        "<Choreography><ElementAnimation name=\"walk\" element=\"s\">"
        "<Movement time=\"0.000\" startPos=\"0 0\" endPos=\"2 1\" duration=\"0.417\"/>"
        "<Movement time=\"0.417\" startPos=\"2 1\" endPos=\"4 0\" duration=\"0.417\"/>"
        "<Movement time=\"0.833\" startPos=\"4 0\" endPos=\"6 1\" duration=\"0.417\"/>"
        "<Movement time=\"2.000\" startPos=\"8 0\" endPos=\"8 4\" duration=\"1.000\"/>"
        "</ElementAnimation></Choreography>"
        "<AnimationCues><Cue time=\"0\" element=\"s\" name=\"walk\"/></AnimationCues>");
    ASSERT_TRUE(show.isLoaded());
    EXPECT_FALSE(log.contains("dropped")) << "chained steps share their meeting key";
    show.start();
    ParallaxPuppetShow::ShowElement const* s = element("s");
    ASSERT_NE(nullptr, s);
    auto const* sprite = static_cast<Tavrin::Sprite const*>(s->node);
    struct Row {
        float at;
        float x;
        float y;
    };
    // The rows hold times since the start, while update takes the time since the last call, so the
    // difference is passed: 0.417 three times, then 0.749, then 1.
    float elapsed = 0.0f;
    // A later step that starts apart from the one before jumps to its own start.
    for (Row const& row : std::vector<Row>{{0.417f, 2.0f, 1.0f}, {0.834f, 4.0f, 0.0f}, {1.251f, 6.0f, 1.0f},
                                           {2.0f, 8.0f, 0.0f}, {3.0f, 8.0f, 4.0f}}) {
        SCOPED_TRACE(row.at);
        show.update(row.at - elapsed);
        elapsed = row.at;
        // The tolerance covers the rounded times. At 0.834 the third step has already run for
        // 0.001 s, so x is about 4 + 2 * 0.001 / 0.417 = 4.005.
        EXPECT_NEAR(row.x, sprite->getLocalPosition().x, 0.05f);
        EXPECT_NEAR(row.y, sprite->getLocalPosition().y, 0.05f);
    }
}

TEST_F(ParallaxPuppetShowTest, OnlyAnimationCuesFireAtTimeZero)
{
    struct Row {
        char const* time;
        bool othersFire;
    };
    // One update of 0.1 s passes both times, so the rows differ only in whether the cue stands at
    // the very start of the show.
    for (Row const& row : std::vector<Row>{{"0", false}, {"0.05", true}}) {
        SCOPED_TRACE(row.time);
        ParallaxPuppetShow& show = load(allEventsAt(row.time));
        ASSERT_TRUE(show.isLoaded());
        show.start();
        EXPECT_TRUE(show.update(0.1f));
        ParallaxPuppetShow::ShowElement const* s = element("s");
        ASSERT_NE(nullptr, s);
        auto const* sprite = static_cast<Tavrin::Sprite const*>(s->node);
        EXPECT_EQ(5.0f, sprite->getLocalPosition().x);
        // Comparing against the row's flag checks both ways: the cue must take effect at 0.05 and
        // must have no effect at 0.
        EXPECT_EQ(row.othersFire, !s->visible);
        EXPECT_EQ(row.othersFire, sprite->getTint() == Tavrin::Color(10, 20, 30, 255));
        EXPECT_EQ(row.othersFire, show.getRunningTransition() != nullptr);
        // The controller moves the camera on its next update.
        show.update(0.1f);
        EXPECT_EQ(row.othersFire ? 3.0f : 0.0f, show.getMainCamera()->camera.mPosition.x);
    }
}

TEST_F(ParallaxPuppetShowTest, PlaybackEndsOnTheUpdateThatPassesTheDuration)
{
    ParallaxPuppetShow& show = load("<Scene><Duration value=\"0.5\"/></Scene>");
    EXPECT_FALSE(show.update(0.25f)) << "loaded, not started";
    show.start();
    EXPECT_TRUE(show.update(0.25f));
    // 0.25 + 0.25 is exactly 0.5 in floats, so this update lands on the duration itself, and the
    // show ends only when the time is past it.
    EXPECT_TRUE(show.update(0.25f));
    EXPECT_TRUE(show.isPlaying()) << "at exactly the duration";
    // The update that passes the end still returns true although playing has stopped. The false
    // comes one call later.
    EXPECT_TRUE(show.update(0.01f));
    EXPECT_FALSE(show.isPlaying());
    EXPECT_FALSE(show.update(0.01f));
}

TEST_F(ParallaxPuppetShowTest, StartBeforeTheLoadEndsPlaysFromZeroOnceLoaded)
{
    mShow.reset(new ParallaxPuppetShow());
    mShow->init(mFolder->show("/show.ps", "<Scene/><Elements/>"));
    // The early start is remembered but does not count as playing until the load is done.
    mShow->start();
    EXPECT_FALSE(mShow->isPlaying());
    // init has read the first of the two children, so this one update finishes the load. Its 0.5 s
    // go to loading and are not added to the show's time, so no cue near the start is skipped.
    mShow->update(0.5f);
    EXPECT_TRUE(mShow->isLoaded());
    EXPECT_TRUE(mShow->isPlaying());
    EXPECT_EQ(0.0f, mShow->getTime());
}

TEST_F(ParallaxPuppetShowTest, CameraMoveWithAZeroHeightIsRefused)
{
    TestSupport::LogCapture log;
    ParallaxPuppetShow& show = load("<CameraMoves><CameraMove time=\"1\" cameraName=\"CAMERA\" startPos=\"0 0\" "
                                    "startHeight=\"0\" duration=\"1\"/><CameraMove time=\"2\" cameraName=\"CAMERA\" "
                                    "startPos=\"0 0\" startHeight=\"10\" duration=\"1\"/></CameraMoves>");
    // Only the move at 2 s is kept. Refusing the first one does not stop the rest of the list from
    // being read.
    ASSERT_EQ(1u, show.getCameraMoves().size());
    // The file gives no end height for this move, so it takes the start height of 10.
    EXPECT_EQ(10.0f, show.getCameraMoves().begin()->second.endHeight);
    EXPECT_TRUE(log.contains("camera move of 'CAMERA' at 1 s refused"));
}

} // namespace
