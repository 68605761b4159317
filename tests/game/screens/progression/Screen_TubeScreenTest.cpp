// The tube-screen base: the segments that lengthen the tube to its content, the
// door's place below it, the door's end leading on, and the order in which the
// widget bands, the door and its frame are drawn.
#include "game/screens/progression/Screen_TubeScreen.h"

#include "engine/core/MemberCallback.h"
#include "engine/core/ScreenCoord.h"
#include "engine/graphics/AnimationEventType.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/TextureManager.h"
#include "engine/widgets/WidgetHelper.h"
#include "engine/widgets/WidgetManager.h"
#include "platform/PngWriter.h"
#include "support/FileSearchScope.h"
#include "support/LogCapture.h"
#include "support/PixelTest.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Tavrin::Vector2;

// Half a turn in radians. The segment test compares it with getLocalAngle() to tell a turned-over
// segment from an upright one.
float const PI = 3.14159265358979f;

// A tube screen that builds the layout it is given and counts its door's ends.
class TubeUnderTest : public Varno::Screen_TubeScreen {
public:
    // The screen type passed to the base is a fixed choice for all tests here. The layout path is
    // only stored, because loading waits until enter() calls _buildUI().
    explicit TubeUnderTest(std::string const& layout) : Screen_TubeScreen(Varno::ST_LEVEL_SELECT), mLayout(layout) {}

    // Entering does nothing but build the widgets, so a test sees the effects of the layout and of
    // _finalizeWidgets and no others.
    void enter() override { _buildUI(); }
    void _buildUI() override
    {
        // The loader reports back through the callback, which is bound to this object. Finalizing
        // therefore hangs on the load's outcome and not on _buildUI having returned.
        Tavrin::WidgetHelper::loadWidgetsXML(
            mLayout, &widgetManager(),
            Tavrin::SharedPtr<Tavrin::Callback>(
                new Tavrin::MemberCallback<TubeUnderTest>(this, &TubeUnderTest::_finishedLoadingWidgets)));
    }
    void draw(int layer) override { Screen_TubeScreen::draw(layer, false); }
    // Counts instead of leading to another screen. Tests can then tell one lead-on from two, which
    // a flag could not show.
    void _nextScreen() override { ++nextScreens; }

    // The argument is an untyped pointer to a bool. Null or false skips _finalizeWidgets, so after
    // a missing or unreadable layout the screen stays without a door sprite or a door anchor. The
    // tests for those layouts depend on this path.
    void _finishedLoadingWidgets(void* built)
    {
        if (built != nullptr && *static_cast<bool*>(built))
            _finalizeWidgets(nullptr);
    }
    Tavrin::Widget* widget(int id) { return widgetManager().getWidget(id); }

    int nextScreens = 0;

private:
    std::string mLayout;
};

// The numbers a test may vary in the generated layout. With the defaults the content ends at 300 +
// 100 / 2 = 350, well inside the 720 high screen, so the screen's height and not the content
// decides how far the tube reaches.
struct Layout {
    float step = 100.0f;           // widget 11 below widget 10
    float contentY = 300.0f;       // centre of content widget 40
    float contentHeight = 100.0f;
    float frameHeight = 80.0f;     // widget 31
    // Where widget 30 lies relative to widget 31. layoutXml adds it to 31's position of (300,
    // 200), so the default puts the door widget at (300, 190).
    Vector2 doorOffset = Vector2(0.0f, -10.0f);
    // Extra widget lines.
    std::string extra;
};

// Writes the layout as text, so that a test goes through the real XML loader. The last two numbers
// of pos and size are the ones that vary and give the pixels; a segment written at "0 0 640 0" is
// later found at x 640.
std::string layoutXml(Layout const& layout)
{
    std::ostringstream xml;
    // Widget 10 sits at y 0 and widget 11 at y step, so their distance is the spacing of the
    // segments. Only widget 10 has a picture; 11 is there for its position alone.
    xml << "<Widgets texturePath=\"/Varno/Textures/\">\n"
        << "  <Widget id=\"10\" type=\"WT_LABEL\" pos=\"0 0 640 0\" size=\"0 0 200 100\" texBGName=\"seg.png\" layer=\"0\"/>\n"
        << "  <Widget id=\"11\" type=\"WT_LABEL\" pos=\"0 0 640 " << layout.step << "\" size=\"0 0 10 10\" layer=\"0\"/>\n"
        << "  <Widget id=\"31\" type=\"WT_LABEL\" pos=\"0 0 300 200\" size=\"0 0 100 " << layout.frameHeight
        << "\" layer=\"0\"/>\n"
        << "  <Widget id=\"30\" type=\"WT_LABEL\" pos=\"0 0 " << 300.0f + layout.doorOffset.x << " "
        << 200.0f + layout.doorOffset.y << "\" size=\"0 0 10 10\" layer=\"0\"/>\n"
        << "  <Widget id=\"40\" type=\"WT_LABEL\" pos=\"0 0 640 " << layout.contentY << "\" size=\"0 0 100 "
        << layout.contentHeight << "\" layer=\"8\"/>\n"
        << layout.extra << "</Widgets>\n";
    return xml.str();
}

// One solid colour, w x h.
void writePng(std::string const& path, int w, int h, std::vector<uint8_t> const& rgba)
{
    // Repeats the four bytes of rgba w * h times. The colour has to hold exactly four values, or
    // the buffer would not match the size given to the writer.
    std::vector<uint8_t> texels;
    for (int i = 0; i < w * h; ++i)
        texels.insert(texels.end(), rgba.begin(), rgba.end());
    // A failed assertion in a helper leaves only the helper. The calling test is marked as failed
    // but goes on to its next line.
    ASSERT_TRUE(Ovtv::PngWriter::save(path, w, h, texels.data()));
}

char const* const DOOR_SPRITE = R"(<Sprite>
    <Animation name="CLOSED" atlas="/Varno/Textures/doors.imagelist" fps="4" playbackMode="loop" textureBasePath="/Varno/Textures/doors/">
        <Frame name="door.png"/>
    </Animation>
    <Animation name="OPEN" atlas="/Varno/Textures/doors.imagelist" fps="10" playbackMode="once" textureBasePath="/Varno/Textures/doors/">
        <Frame name="door.png"/>
        <Frame name="door.png"/>
        <Frame name="door.png"/>
    </Animation>
</Sprite>
)";

// A single looping frame, cut from the part of the atlas that is blue on its right half and clear
// on its left, so the door can be seen through the frame.
char const* const FRAME_SPRITE = R"(<Sprite>
    <Animation name="IDLE" atlas="/Varno/Textures/doors.imagelist" fps="4" playbackMode="loop" textureBasePath="/Varno/Textures/doors/">
        <Frame name="frame.png"/>
    </Animation>
</Sprite>
)";

// Gives each test a temporary folder holding the textures, the atlas and the two sprites, under
// the paths the screen loads them from. A test then calls build() with a Layout, or makes a
// TubeUnderTest itself when the layout file has to be missing or broken.
class Screen_TubeScreenTest : public TestSupport::PixelTest {
protected:
    void SetUp() override
    {
        TestSupport::PixelTest::SetUp();
        // A fatal failure in the base's SetUp ends only that call. Without this check the code
        // below would carry on over a half-made fixture.
        if (HasFatalFailure())
            return;
        // Has to be in place before a screen loads anything: it makes paths such as
        // "/Varno/Textures/" lead into the temporary folder.
        mScope.reset(new TestSupport::FileSearchScope(mFolder.path()));
        std::string const textures = mFolder.path() + "/Varno/Textures/";
        // The empty file brings the Textures folder into being. The PNG writer is given a full
        // path right after and needs the folder to be there.
        mFolder.write("Varno/Textures/keep", "");
        writePng(textures + "seg.png", 4, 4, {90, 90, 90, 255});
        // The atlas: the door red on the left, the frame blue on its right half only.
        std::vector<uint8_t> atlas(64 * 32 * 4, 0);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 64; ++x) {
                // Four bytes per texel, rows of 64. For x = 48, y = 1 the texel is 1 * 64 + 48 =
                // 112 and its first byte 448.
                uint8_t* t = &atlas[(size_t(y) * 64 + x) * 4];
                // Columns 0 to 31 become opaque red and 48 to 63 opaque blue. Columns 32 to 47
                // match neither branch and keep the zeros of the buffer, alpha included, which
                // makes them clear.
                if (x < 32) {
                    t[0] = 255;
                    t[3] = 255;
                } else if (x >= 48) {
                    t[2] = 255;
                    t[3] = 255;
                }
            }
        ASSERT_TRUE(Ovtv::PngWriter::save(textures + "doors.png", 64, 32, atlas.data()));
        // Cuts the 64 x 32 picture into two squares. frame.png starts at column 32, so its own
        // columns 0 to 15 are the clear ones and 16 to 31 the blue ones.
        mFolder.write("Varno/Textures/doors.imagelist",
                      "<ImageList file=\"/Varno/Textures/doors.png\" imgSize=\"64 32\" "
                      "textureBasePath=\"/Varno/Textures/doors/\">\n"
                      "  <Image name=\"door.png\" rect=\"0 0 32 32\" offset=\"0 0\"/>\n"
                      "  <Image name=\"frame.png\" rect=\"32 0 32 32\" offset=\"0 0\"/>\n"
                      "</ImageList>\n");
        // The sprites are written before a screen exists because they are read while its widgets
        // are finalized. A test that wants another door overwrites this file before it calls
        // build().
        mFolder.write("Varno/Sprites/ui_door.sprite", DOOR_SPRITE);
        mFolder.write("Varno/Sprites/ui_door_frame.sprite", FRAME_SPRITE);
    }

    // Takes things down against the order of SetUp: first the screen that uses the textures, then
    // the texture manager's contents, then the file scope, and the base last. The manager is
    // shared between tests, and the next test writes files of the same names into another folder.
    void TearDown() override
    {
        mScreen.reset();
        Tavrin::TextureManager::getInstancePtr()->reset();
        mScope.reset();
        TestSupport::PixelTest::TearDown();
    }

    // Writes the layout and replaces the screen, so it can be called again for each case of a
    // table. The returned reference, and widget pointers taken from the earlier screen, end with
    // the next call.
    TubeUnderTest& build(Layout const& layout)
    {
        mFolder.write("Varno/Data/SN_Tube.xml", layoutXml(layout));
        mScreen.reset(new TubeUnderTest("/Varno/Data/SN_Tube.xml"));
        mScreen->enter();
        return *mScreen;
    }

    // Ids 12 up that exist.
    int segmentCount()
    {
        // Counts upwards until the first missing ID. A gap would end the count early, so an
        // expected count also proves that the IDs run on without one.
        int count = 0;
        while (mScreen->widget(12 + count) != nullptr)
            ++count;
        return count;
    }

    // Advances in steps of 0.05 seconds, as frames would, so a run of 1.0 takes about 20 updates.
    // An event that fired once per update would therefore show up as a count above one.
    void runDoor(float seconds)
    {
        for (float t = 0.0f; t < seconds; t += 0.05f)
            mScreen->update(0.05f, true);
    }

    // Members are destroyed in reverse order, so the folder outlives the scope and the screen even
    // when a test ends early.
    TestSupport::TempDir mFolder;
    std::unique_ptr<TestSupport::FileSearchScope> mScope;
    std::unique_ptr<TubeUnderTest> mScreen;
};

// The expected count is the number of whole steps in the height to cover, at most twelve. With 720
// to cover, a step of 100 gives 7 and a step of 144 exactly 5. Content at 5000 ends at 5050, which
// would take 50 steps and is cut to 12. A step of 1000 fits no time, and a step of zero or less
// gives no segments.
TEST_F(Screen_TubeScreenTest, SegmentsCoverTheContentUpToTwelve)
{
    struct Case {
        char const* name;
        float step;
        float contentY;
        int segments;
    };
    // The screen is 720 high; content at 300 fits, at 5000 reaches far below.
    std::vector<Case> const cases = {
        {"fits", 100.0f, 300.0f, 7},    {"exactly five", 144.0f, 300.0f, 5}, {"far below", 100.0f, 5000.0f, 12},
        {"step zero", 0.0f, 300.0f, 0}, {"step upwards", -50.0f, 300.0f, 0}, {"taller than a step", 1000.0f, 300.0f, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        Layout layout;
        layout.step = c.step;
        layout.contentY = c.contentY;
        build(layout);
        EXPECT_EQ(c.segments, segmentCount());
        // Segments start at widget 10's own y of 0 and each lies one step further down, so the
        // first lies exactly where the template lay.
        for (int i = 0; i < c.segments; ++i) {
            Tavrin::Widget* segment = mScreen->widget(12 + i);
            EXPECT_NEAR(i * c.step, segment->getLocalPosition().y, 0.01f) << i;
            EXPECT_TRUE(segment->isVisible());
        }
        // These four only lend their positions and sizes to the tube and the door, so they must
        // not show up themselves, whatever the number of segments.
        for (int id : {10, 11, 30, 31})
            EXPECT_FALSE(mScreen->widget(id)->isVisible()) << id;
    }
}

// Half of an odd count is rounded down: of five segments 5 / 2 = 2 are turned, IDs 12 and 13, and
// the other three stay upright. An even count would not show which way the rounding goes.
TEST_F(Screen_TubeScreenTest, TheFirstHalfOfTheSegmentsIsTurnedOver)
{
    Layout layout;
    layout.step = 144.0f;
    build(layout);
    ASSERT_EQ(5, segmentCount());
    std::vector<float> const angles = {PI, PI, 0.0f, 0.0f, 0.0f};
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(angles[size_t(i)], mScreen->widget(12 + i)->getLocalAngle(), 1e-4f) << 12 + i;
}

// The door hangs below the lower of two edges, the screen's at 720 and the content's. Content at
// 300 with height 100 ends at 350, so 720 counts; content at 1000 with height 200 ends at 1100,
// which counts instead. A quarter of the frame's 80 adds 20, giving 740 and 1120.
TEST_F(Screen_TubeScreenTest, TheDoorLiesAQuarterOfItsHeightBelowTheContent)
{
    struct Case {
        char const* name;
        float contentY;
        float contentHeight;
        float bottom;
    };
    std::vector<Case> const cases = {{"content on the screen", 300.0f, 100.0f, 720.0f},
                                     {"content below", 1000.0f, 200.0f, 1100.0f}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        Layout layout;
        layout.contentY = c.contentY;
        layout.contentHeight = c.contentHeight;
        layout.frameHeight = 80.0f;
        layout.doorOffset = Vector2(12.0f, -10.0f);
        build(layout);
        Vector2 const frame = mScreen->widget(31)->getLocalPosition();
        // The layout has widget 31 at x 300. It is moved to 640, the x that the content and the
        // segments share.
        EXPECT_NEAR(640.0f, frame.x, 0.01f);
        EXPECT_NEAR(c.bottom + 20.0f, frame.y, 0.01f);
        Vector2 const door = mScreen->widget(30)->getLocalPosition();
        // Widget 30 moves along with widget 31: the layout's distance between them, (12, -10),
        // must survive the move.
        EXPECT_NEAR(12.0f, door.x - frame.x, 0.01f);
        EXPECT_NEAR(-10.0f, door.y - frame.y, 0.01f);
        EXPECT_EQ(mScreen->widget(31), mScreen->doorAnchor());
    }
}

// Hands made-up event records straight to the callback, so each pair of animation and event is
// tried without playing anything. Both the name OPEN and the stop event have to match; CLOSED
// stopping or OPEN merely finishing must not lead on.
TEST_F(Screen_TubeScreenTest, OnlyTheEndOfOpenLeadsOn)
{
    build(Layout());
    ASSERT_NE(nullptr, mScreen->doorSprite());
    Tavrin::SharedPtr<Tavrin::SpriteAnimation> open = mScreen->doorSprite()->getAnimation("OPEN");
    Tavrin::SharedPtr<Tavrin::SpriteAnimation> closed = mScreen->doorSprite()->getAnimation("CLOSED");
    ASSERT_FALSE(open.isNull());
    ASSERT_FALSE(closed.isNull());
    struct Case {
        Tavrin::SharedPtr<Tavrin::SpriteAnimation> animation;
        int event;
        int leads;
    };
    std::vector<Case> const cases = {
        {open, Tavrin::AET_STOP, 1},     {open, Tavrin::AET_PLAY, 0},    {open, Tavrin::AET_LOOPED, 0},
        {open, Tavrin::AET_MARKER, 0},   {open, Tavrin::AET_FINISHED, 0}, {closed, Tavrin::AET_STOP, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.animation->getName() + " " + std::to_string(c.event));
        // One screen serves all the cases and its counter runs on, so each case looks at the
        // difference.
        int const before = mScreen->nextScreens;
        Tavrin::Sprite::AnimationEventCallbackParameters record = {mScreen->doorSprite(), c.animation, c.event, -1};
        mScreen->_spriteAnimationEventCallback(&record);
        EXPECT_EQ(c.leads, mScreen->nextScreens - before);
    }
}

// Plays the real animation instead of made-up events. After 0.1 of its 0.3 seconds nothing may
// have happened. The second run of a full second shows that a door standing open does not lead on
// again, and the last part that it can be opened anew.
TEST_F(Screen_TubeScreenTest, EachOpeningOfTheDoorLeadsOnOnceAtItsEnd)
{
    build(Layout());
    mScreen->_openDoor();
    EXPECT_TRUE(mScreen->isOpeningDoor());
    mScreen->update(0.1f, true);
    EXPECT_EQ(0, mScreen->nextScreens);
    runDoor(1.0f);
    EXPECT_EQ(1, mScreen->nextScreens);
    runDoor(1.0f);
    EXPECT_EQ(1, mScreen->nextScreens);
    mScreen->_openDoor();
    runDoor(1.0f);
    EXPECT_EQ(2, mScreen->nextScreens);
}

// If the screen waited for an end that cannot come, the player would be stuck at the door. A
// looping OPEN has no end, a sprite without OPEN has nothing to play, and a broken file gives no
// sprite; in each case _openDoor leads on within the call itself, and later updates must not do so
// a second time.
TEST_F(Screen_TubeScreenTest, ADoorThatCannotPlayOpenOnceLeadsOnAtOnce)
{
    struct Case {
        char const* name;
        std::string sprite;
    };
    std::string const loopingOpen =
        R"(<Sprite><Animation name="OPEN" atlas="/Varno/Textures/doors.imagelist" fps="4" playbackMode="loop" )"
        R"(textureBasePath="/Varno/Textures/doors/"><Frame name="door.png"/><Frame name="door.png"/></Animation></Sprite>)";
    std::string const noOpen =
        R"(<Sprite><Animation name="SHUT" atlas="/Varno/Textures/doors.imagelist" fps="4" playbackMode="once" )"
        R"(textureBasePath="/Varno/Textures/doors/"><Frame name="door.png"/></Animation></Sprite>)";
    std::vector<Case> const cases = {{"looping", loopingOpen}, {"no open", noOpen}, {"unreadable", "<Sprite"}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // Written before build(), which reads the sprite. A changed file would not reach a screen
        // that is already built.
        mFolder.write("Varno/Sprites/ui_door.sprite", c.sprite);
        build(Layout());
        TestSupport::LogCapture log;
        mScreen->_openDoor();
        EXPECT_EQ(1, mScreen->nextScreens);
        EXPECT_TRUE(log.contains("no play-once \"OPEN\""));
        runDoor(1.0f);
        EXPECT_EQ(1, mScreen->nextScreens);
    }
}

// Here the load fails, so _finalizeWidgets is not run and there is neither a sprite nor an anchor.
// Updating and drawing have to cope with that, and opening the door still leads on.
TEST_F(Screen_TubeScreenTest, AScreenWithoutItsLayoutStillUpdatesAndDraws)
{
    mScreen.reset(new TubeUnderTest("/Varno/Data/missing.xml"));
    mScreen->enter();
    EXPECT_EQ(nullptr, mScreen->doorSprite());
    mScreen->update(0.1f, true);
    mScreen->draw(1);
    TestSupport::LogCapture log;
    mScreen->_openDoor();
    EXPECT_EQ(1, mScreen->nextScreens);
}

TEST_F(Screen_TubeScreenTest, WidgetsMadeAgainWithoutTheirLayoutLeaveNoDoorBehind)
{
    build(Layout());
    ASSERT_NE(nullptr, mScreen->doorSprite());
    // Breaking the file between the two builds makes the first succeed and the second fail. The
    // sprite and the anchor of the first build must not be kept, or the update and the draw below
    // would work with a door whose widgets are gone.
    mFolder.write("Varno/Data/SN_Tube.xml", "<Widgets");
    mScreen->recreateGraphicsContext();
    EXPECT_EQ(nullptr, mScreen->doorSprite());
    EXPECT_EQ(nullptr, mScreen->doorAnchor());
    mScreen->update(0.1f, true);
    mScreen->draw(1);
}

// Unlike a missing file, this layout loads, so finalizing does run and meets a widget manager that
// has only the content. The log is captured before enter() because the messages are written during
// it.
TEST_F(Screen_TubeScreenTest, ALayoutWithoutTubeWidgetsBuildsNoSegmentsAndSaysSo)
{
    TestSupport::LogCapture log;
    mFolder.write("Varno/Data/SN_Bare.xml",
                  "<Widgets><Widget id=\"40\" type=\"WT_LABEL\" pos=\"0 0 640 300\" size=\"0 0 10 10\"/></Widgets>");
    mScreen.reset(new TubeUnderTest("/Varno/Data/SN_Bare.xml"));
    mScreen->enter();
    EXPECT_EQ(0, segmentCount());
    EXPECT_TRUE(log.contains("lacks tube widget"));
    EXPECT_TRUE(log.contains("lacks door widget"));
    mScreen->update(0.1f, true);
    mScreen->draw(1);
}

// The door sits over layers up to 5 and under 6 to 15; the frame over 6 to 15
// and under 16 up. The frame's left half is clear.
TEST_F(Screen_TubeScreenTest, DoorAndFrameAreDrawnBetweenTheWidgetBands)
{
    // The labels are centred on their positions. Widget 50 covers 540 to 740 across and 260 to 460
    // down; 51 covers the top left quarter of that square and 52 the bottom right one.
    std::string const widgets =
        "  <Widget id=\"50\" type=\"WT_LABEL\" pos=\"0 0 640 360\" size=\"0 0 200 200\" texBGName=\"green.png\" layer=\"5\"/>\n"
        "  <Widget id=\"51\" type=\"WT_LABEL\" pos=\"0 0 590 310\" size=\"0 0 100 100\" texBGName=\"white.png\" layer=\"10\"/>\n"
        "  <Widget id=\"52\" type=\"WT_LABEL\" pos=\"0 0 690 410\" size=\"0 0 100 100\" texBGName=\"yellow.png\" layer=\"16\"/>\n";
    writePng(mFolder.path() + "/Varno/Textures/green.png", 4, 4, {0, 255, 0, 255});
    writePng(mFolder.path() + "/Varno/Textures/white.png", 4, 4, {255, 255, 255, 255});
    writePng(mFolder.path() + "/Varno/Textures/yellow.png", 4, 4, {255, 255, 0, 255});
    Layout layout;
    layout.frameHeight = 200.0f;
    layout.doorOffset = Vector2(0.0f, 0.0f);
    layout.extra = widgets;
    // Widget 31 is 100 wide: widen it to the labels' square.
    build(layout);
    mScreen->widget(31)->setBaseSize(Vector2(200.0f, 200.0f));
    // Finalizing again makes the new size count. It has to come before the move below, since it
    // puts the anchor back under the screen, at 720 + 200 / 4 = 770, where no probe could see the
    // door.
    mScreen->_finalizeWidgets(nullptr);
    // The door follows its anchor: bring it onto the screen.
    mScreen->widget(31)->setLocalPosition(Vector2(640.0f, 360.0f));
    mScreen->draw(0);
    mScreen->draw(1);
    struct Probe {
        char const* where;
        Vector2 at;
        Tavrin::Color colour;
    };
    // Each point is the middle of one quarter of the square, 50 pixels from the quarter's edges,
    // so filtering at the edges cannot change the colour read there.
    std::vector<Probe> const probes = {
        {"top left: layer 10 over the door", Vector2(590.0f, 310.0f), Tavrin::Color(255, 255, 255)},
        {"bottom left: the door over layer 5", Vector2(590.0f, 410.0f), Tavrin::Color(255, 0, 0)},
        {"top right: the frame over layer 10", Vector2(690.0f, 310.0f), Tavrin::Color(0, 0, 255)},
        {"bottom right: layer 16 over the frame", Vector2(690.0f, 410.0f), Tavrin::Color(255, 255, 0)},
    };
    for (Probe const& probe : probes) {
        TestSupport::GLContext::Pixel const pixel = screenPixel(probe.at);
        EXPECT_TRUE(isColour(pixel, probe.colour)) << probe.where << ": " << describe(pixel);
    }
}

} // namespace
