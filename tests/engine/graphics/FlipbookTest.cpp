/*
 * Tests how a Flipbook turns an XML file into tiles and durations, and how update() moves through
 * them. The tests write a file into a temporary folder, construct the flipbook from its path, and
 * then read mFrames, mCurrentFrame, mTimeLeft and the captured log. Construction does the loading,
 * so the file and its texture must exist beforehand. Playback state is the pair of current frame
 * and time left, which starts as 0 and 0, so the first positive step moves straight past frame 0.
 * A second fixture draws the current tile and reads pixels back.
 */
#include "engine/graphics/Flipbook.h"

#include "engine/core/FH_StandardFileSystem.h"
#include "engine/core/FileManager.h"
#include "engine/graphics/GraphicsGL.h"
#include "engine/graphics/SpriteBatch.h"
#include "engine/graphics/TextureManager.h"
#include "platform/PngWriter.h"
#include "support/FileSearchScope.h"
#include "support/ConsoleSilence.h"
#include "support/LogCapture.h"
#include "support/PixelTest.h"
#include "support/TempDir.h"
#include "support/TextureFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using Tavrin::Color;
using Tavrin::Flipbook;
using Tavrin::Rect;
using Tavrin::SharedPtr;
using Tavrin::Texture;
using Tavrin::Vector2;

namespace {

Color const RED(220, 30, 30);
Color const GREEN(30, 200, 40);

// A 4x2 picture: its left half red, its right half green.
TestSupport::Colors halves()
{
    TestSupport::Colors pixels;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            pixels.push_back(x < 2 ? RED : GREEN);
    return pixels;
}

// Each string becomes the attribute text of one Frame element, unescaped. An empty string gives a
// Frame with no attributes, which the skipped-frame test relies on.
std::string frames(std::vector<std::string> const& attributes)
{
    std::string text;
    for (std::string const& a : attributes)
        text += "  <Frame " + a + "/>\n";
    return text;
}

// A flipbook over /fb/tiles.png with the given root attributes and children.
std::string flipbookXml(std::string const& rootAttributes, std::string const& children)
{
    return "<?xml version=\"1.0\"?>\n<Flipbook texture=\"/fb/tiles.png\" " + rootAttributes + ">\n" + children +
           "</Flipbook>\n";
}

void expectRect(Rect const& expected, Rect const& actual)
{
    // Texture coordinates such as 1/3 and 2/3 have no exact float form, so the comparison allows
    // for rounding. The checks don't stop at the first mismatch, so all four numbers are reported.
    EXPECT_FLOAT_EQ(expected.origin.x, actual.origin.x);
    EXPECT_FLOAT_EQ(expected.origin.y, actual.origin.y);
    EXPECT_FLOAT_EQ(expected.size.x, actual.size.x);
    EXPECT_FLOAT_EQ(expected.size.y, actual.size.y);
}

} // namespace

class FlipbookTest : public TestSupport::TextureFixture {
protected:
    void SetUp() override
    {
        TextureFixture::SetUp();
        // A fatal assertion in the base SetUp() only returns from that function, so without this
        // check the fixture would carry on half built.
        if (HasFatalFailure())
            return;
        writePng("/fb/tiles.png", 4, 2, halves());
    }

    // The flipbook file is read by its full path, not through the file manager.
    std::string writeFlipbook(std::string const& xml) { return content.write("/fb/book.xml", xml); }

    TestSupport::LogCapture log;
};

// Tiles count row by row from texture coordinate (0, 0); tiling is truncated.
TEST_F(FlipbookTest, Frames_NameTheirTileRowByRow)
{
    struct Row {
        std::string tiling;
        int img;
        Rect expected;
    };
    // With c columns, tile n sits at column n % c and row n / c, and is 1/columns wide and 1/rows
    // high. For "3.9 2" the grid is 3 by 2, so img 4 is column 1, row 1, at (1/3, 1/2).
    std::vector<Row> const rows = {
        {"4 2", 0, Rect(0.0f, 0.0f, 0.25f, 0.5f)},
        {"4 2", 3, Rect(0.75f, 0.0f, 0.25f, 0.5f)},
        {"4 2", 5, Rect(0.25f, 0.5f, 0.25f, 0.5f)},
        {"4 2", 7, Rect(0.75f, 0.5f, 0.25f, 0.5f)},
        {"3.9 2", 4, Rect(1.0f / 3.0f, 0.5f, 1.0f / 3.0f, 0.5f)},
        {"2.5 1.99", 1, Rect(0.5f, 0.0f, 0.5f, 1.0f)},
        {"1 1", 0, Rect(0.0f, 0.0f, 1.0f, 1.0f)},
        {"1 3", 2, Rect(0.0f, 2.0f / 3.0f, 1.0f, 1.0f / 3.0f)},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.tiling + " img " + std::to_string(row.img));
        std::string const frame = "img=\"" + std::to_string(row.img) + "\"";
        Flipbook book(writeFlipbook(flipbookXml("tiling=\"" + row.tiling + "\"", frames({frame}))));
        ASSERT_EQ(1u, book.mFrames.size());
        expectRect(row.expected, book.mFrames[0].mTexRect);
    }
}

TEST_F(FlipbookTest, Frames_KeepFileOrderAndIgnoreOtherChildren)
{
    // Other elements and comments take no slot, even when they carry an img, so the frames are 5,
    // 0, 7 as written, not sorted by tile.
    Flipbook book(writeFlipbook(flipbookXml(
        "tiling=\"4 2\"", "  <Frame img=\"5\"/>\n  <Other img=\"1\"/>\n  <!-- a note -->\n  <Frame img=\"0\"/>\n"
                          "  <Frame img=\"7\"/>\n")));
    ASSERT_EQ(3u, book.mFrames.size());
    expectRect(Rect(0.25f, 0.5f, 0.25f, 0.5f), book.mFrames[0].mTexRect);
    expectRect(Rect(0.0f, 0.0f, 0.25f, 0.5f), book.mFrames[1].mTexRect);
    expectRect(Rect(0.75f, 0.5f, 0.25f, 0.5f), book.mFrames[2].mTexRect);
    EXPECT_TRUE(log.contains("Flipbook frame 5: column 1, row 1"));
    EXPECT_TRUE(log.contains("Flipbook frame 7: column 3, row 1"));
}

TEST_F(FlipbookTest, Texture_ComesFromTheTextureManagerAtOnce)
{
    Flipbook book(writeFlipbook(flipbookXml("tiling=\"2 1\"", frames({"img=\"0\""}))));
    ASSERT_FALSE(book.mTexture.isNull());
    EXPECT_GE(book.mTexture->mGLName, 0);
    // The manager hands back the same object, and the single read shows that this second request
    // was met from its cache.
    EXPECT_EQ(book.mTexture.get(), textures->getTexture("/fb/tiles.png").get());
    EXPECT_EQ(1, reads("/fb/tiles.png"));
}

// Unusable durations fall back rather than stall or run the update backwards.
TEST_F(FlipbookTest, Durations_ComeFromFrameOrFileDefault)
{
    struct Row {
        std::string rootAttributes;
        std::string frameAttributes;
        float expected;
        std::string diagnostic; // empty: none expected
    };
    // A frame's own duration wins over defaultDuration, and 0.1 applies where the default is
    // absent or unusable. Zero is accepted as a real length. Negative, infinite, NaN and
    // non-numeric values are refused with a log line: a frame of -1 under a default of 0.25 lasts
    // 0.25.
    std::vector<Row> const rows = {
        {"", "", 0.1f, ""},
        {"defaultDuration=\"0.25\"", "", 0.25f, ""},
        {"defaultDuration=\"0.25\"", "duration=\"0.5\"", 0.5f, ""},
        {"", "duration=\"2\"", 2.0f, ""},
        {"", "duration=\"0\"", 0.0f, ""},
        {"defaultDuration=\"0.25\"", "duration=\"-1\"", 0.25f, "unusable frame duration"},
        {"defaultDuration=\"0.25\"", "duration=\"nan\"", 0.25f, "unusable frame duration"},
        {"defaultDuration=\"0.25\"", "duration=\"inf\"", 0.25f, "unusable frame duration"},
        {"defaultDuration=\"0.25\"", "duration=\"soon\"", 0.25f, "unusable frame duration"},
        {"defaultDuration=\"-0.5\"", "", 0.1f, "unusable defaultDuration"},
        {"defaultDuration=\"never\"", "", 0.1f, "unusable defaultDuration"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.rootAttributes + " / " + row.frameAttributes);
        // Cleared for each row, or a message from an earlier row could satisfy or spoil this one.
        log.clear();
        Flipbook book(writeFlipbook(flipbookXml("tiling=\"2 1\" " + row.rootAttributes,
                                                frames({"img=\"1\" " + row.frameAttributes}))));
        ASSERT_EQ(1u, book.mFrames.size());
        EXPECT_FLOAT_EQ(row.expected, book.mFrames[0].mDuration);
        if (row.diagnostic.empty()) {
            EXPECT_FALSE(log.contains("unusable"));
        } else {
            EXPECT_TRUE(log.contains(row.diagnostic));
        }
    }
}

// Each row: frame durations, then (step, frame, time left) after each update.
TEST_F(FlipbookTest, Update_StepsThroughFramesAndLoops)
{
    struct Step {
        float dt;
        int frame;
        float left;
    };
    struct Row {
        std::string name;
        std::vector<std::string> durations;
        std::vector<Step> steps;
    };
    // A step first uses up the time left, then moves on through whole frames, and what remains is
    // spent in the frame where it stops. From fresh, 0.35 over frames of 0.1 uses frames 1, 2 and
    // 0 whole and 0.05 of frame 1, leaving 0.05. A step that ends exactly on a boundary stays on
    // the finished frame with 0 left, and the next positive step moves on. In the many-loops row,
    // 750.125 is 1000 loops of 0.75 plus 0.125.
    std::vector<Row> const rows = {
        {"half-frame steps", {"0.1", "0.1", "0.1"}, {{0.05f, 1, 0.05f}, {0.05f, 1, 0.0f}, {0.05f, 2, 0.05f}}},
        {"one step over three frames", {"0.1", "0.1", "0.1"}, {{0.35f, 1, 0.05f}}},
        {"a zero step keeps the fresh frame", {"0.25", "0.5"}, {{0.0f, 0, 0.0f}, {0.0f, 0, 0.0f}}},
        {"a step of a whole frame ends it at zero", {"0.25", "0.5"}, {{0.5f, 1, 0.0f}, {0.125f, 0, 0.125f}}},
        {"after the last frame comes the first", {"0.25", "0.5"}, {{0.125f, 1, 0.375f}, {0.5f, 0, 0.125f},
                                                                  {0.25f, 1, 0.375f}}},
        {"a zero-length frame is passed over", {"0.25", "0", "0.5"}, {{0.125f, 2, 0.375f}, {0.5f, 0, 0.125f},
                                                                     {0.125f, 0, 0.0f}, {0.0625f, 2, 0.4375f}}},
        {"many whole loops in one step", {"0.25", "0.5"}, {{750.125f, 1, 0.375f}, {0.375f, 1, 0.0f}}},
        {"a single frame loops onto itself", {"0.5"}, {{0.125f, 0, 0.375f}, {0.5f, 0, 0.375f}}},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> attributes;
        for (std::string const& d : row.durations)
            attributes.push_back("img=\"0\" duration=\"" + d + "\"");
        Flipbook book(writeFlipbook(flipbookXml("tiling=\"2 1\"", frames(attributes))));
        ASSERT_EQ(row.durations.size(), book.mFrames.size());
        EXPECT_EQ(0, book.mCurrentFrame);
        EXPECT_EQ(0.0f, book.mTimeLeft);
        for (size_t i = 0; i < row.steps.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i));
            book.update(row.steps[i].dt);
            EXPECT_EQ(row.steps[i].frame, book.mCurrentFrame);
            EXPECT_NEAR(row.steps[i].left, book.mTimeLeft, 1e-5);
        }
    }
}

TEST_F(FlipbookTest, Update_StepTooLargeToChangeByAFrameStillEndsInsideTheLoop)
{
    Flipbook book(writeFlipbook(
        flipbookXml("tiling=\"2 1\"", frames({"img=\"0\" duration=\"0.1\"", "img=\"1\" duration=\"0.2\""}))));
    // Floats near 1.0e9 are 64 apart, so subtracting 0.1 from such a step leaves it unchanged, and
    // a loop that only subtracted frame lengths would never finish. 3.0e38 is close to the largest
    // float.
    for (float dt : {1.0e9f, 3.0e38f}) {
        SCOPED_TRACE(dt);
        book.update(dt);
        // Where the step lands depends on rounding at this size, so the checks pin only the
        // invariant: a valid index, and a time left between 0 and that frame's duration.
        ASSERT_GE(book.mCurrentFrame, 0);
        ASSERT_LT(book.mCurrentFrame, 2);
        EXPECT_GE(book.mTimeLeft, 0.0f);
        EXPECT_LE(book.mTimeLeft, book.mFrames[size_t(book.mCurrentFrame)].mDuration);
    }
}

TEST_F(FlipbookTest, Update_IgnoresStepsThatAreNotNumbers)
{
    Flipbook book(writeFlipbook(
        flipbookXml("tiling=\"2 1\"", frames({"img=\"0\" duration=\"0.25\"", "img=\"1\" duration=\"0.5\""}))));
    // Puts the flipbook 0.125 s into frame 1, with 0.375 left, so that a change made by one of the
    // steps below would show.
    book.update(0.125f);
    for (float dt : {std::nanf(""), HUGE_VALF, -HUGE_VALF}) {
        book.update(dt);
        EXPECT_EQ(1, book.mCurrentFrame);
        EXPECT_FLOAT_EQ(0.375f, book.mTimeLeft);
    }
}

// Frames that all last 0 s would never use up a step: the flipbook holds still.
TEST_F(FlipbookTest, Update_HoldsStillWhenEveryFrameLastsZero)
{
    Flipbook book(
        writeFlipbook(flipbookXml("tiling=\"2 1\" defaultDuration=\"0\"", frames({"img=\"0\"", "img=\"1\""}))));
    ASSERT_EQ(2u, book.mFrames.size());
    EXPECT_TRUE(log.contains("will not advance"));
    book.update(1.0f);
    EXPECT_EQ(0, book.mCurrentFrame);
    EXPECT_EQ(0.0f, book.mTimeLeft);
}

TEST_F(FlipbookTest, Update_WithoutFramesDoesNothing)
{
    Flipbook book(writeFlipbook(flipbookXml("tiling=\"2 1\"", "")));
    EXPECT_TRUE(book.mFrames.empty());
    EXPECT_FALSE(book.mTexture.isNull());
    EXPECT_TRUE(log.contains("no usable frames"));
    book.update(1.0f);
    EXPECT_EQ(0, book.mCurrentFrame);
    EXPECT_EQ(0.0f, book.mTimeLeft);
}

TEST_F(FlipbookTest, Update_BringsAnOutOfRangeFrameBackToTheFirst)
{
    Flipbook book(writeFlipbook(
        flipbookXml("tiling=\"2 1\"", frames({"img=\"0\" duration=\"0.25\"", "img=\"1\" duration=\"0.5\""}))));
    // One past the last index, and a negative one. Both are treated as frame 0 with nothing left,
    // so 0.125 s leads into frame 1 with 0.5 - 0.125 = 0.375 left.
    for (int frame : {2, -1}) {
        book.mCurrentFrame = frame;
        book.mTimeLeft = 0.0f;
        book.update(0.125f);
        EXPECT_EQ(1, book.mCurrentFrame);
        EXPECT_FLOAT_EQ(0.375f, book.mTimeLeft);
    }
}

// A file that cannot be used leaves no texture and no frames, and says why.
TEST_F(FlipbookTest, UnusableFile_LeavesAnEmptyFlipbook)
{
    struct Row {
        std::string name;
        std::string contents; // not written at all when "-"
        std::string diagnostic;
    };
    // 0.9 would truncate to zero columns and 1e20 does not fit an int, so both are refused in the
    // same way as a plain zero, a negative or a NaN.
    std::vector<Row> const rows = {
        {"missing file", "-", "missing or not well-formed"},
        {"empty file", "", "missing or not well-formed"},
        {"not well-formed", "<Flipbook tiling=\"2 1\" texture=\"/fb/tiles.png\"><Frame img=\"0\">",
         "missing or not well-formed"},
        {"other root", "<Sprite tiling=\"2 1\" texture=\"/fb/tiles.png\"><Frame img=\"0\"/></Sprite>",
         "no \"Flipbook\" root"},
        {"no tiling", "<Flipbook texture=\"/fb/tiles.png\"><Frame img=\"0\"/></Flipbook>", "lacks a tiling"},
        {"one tiling number", flipbookXml("tiling=\"4\"", frames({"img=\"0\""})), "lacks a tiling"},
        {"zero columns", flipbookXml("tiling=\"0 2\"", frames({"img=\"0\""})), "unusable tiling"},
        {"under one column", flipbookXml("tiling=\"0.9 2\"", frames({"img=\"0\""})), "unusable tiling"},
        {"zero rows", flipbookXml("tiling=\"2 0\"", frames({"img=\"0\""})), "unusable tiling"},
        {"negative rows", flipbookXml("tiling=\"2 -1\"", frames({"img=\"0\""})), "unusable tiling"},
        {"not a number", flipbookXml("tiling=\"nan 1\"", frames({"img=\"0\""})), "unusable tiling"},
        {"too many columns", flipbookXml("tiling=\"1e20 1\"", frames({"img=\"0\""})), "unusable tiling"},
        {"no texture", "<Flipbook tiling=\"2 1\"><Frame img=\"0\"/></Flipbook>", "names no texture"},
        {"empty texture", "<Flipbook tiling=\"2 1\" texture=\"\"><Frame img=\"0\"/></Flipbook>", "names no texture"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        log.clear();
        // An empty string is a case of its own, an existing file of no bytes, so the missing file
        // needs a separate mark.
        std::string const path = row.contents == "-" ? content.file("absent.xml") : writeFlipbook(row.contents);
        Flipbook book(path);
        EXPECT_TRUE(book.mTexture.isNull());
        EXPECT_TRUE(book.mFrames.empty());
        EXPECT_TRUE(log.contains(row.diagnostic));
        book.update(1.0f);
        EXPECT_EQ(0, book.mCurrentFrame);
        EXPECT_EQ(0.0f, book.mTimeLeft);
    }
}

TEST_F(FlipbookTest, UnusableFile_ParserErrorsGoToTheLoggerNotStderr)
{
    // The start tag is never closed, which makes libxml2 report an error. By default the library
    // prints such errors to standard error, so the empty capture and the "libxml2:" log line
    // together show that they were redirected.
    std::string const path = writeFlipbook("<Flipbook tiling=\"2 1\"");
    // The logger's own console lines aside, nothing may reach standard error.
    TestSupport::ConsoleSilence silence;
    testing::internal::CaptureStderr();
    Flipbook book(path);
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
    EXPECT_TRUE(log.contains("libxml2:"));
}

// A frame whose tile is not in the grid is skipped; the others stay.
TEST_F(FlipbookTest, Frames_OutsideTheGridAreSkipped)
{
    // No img, an empty one, a word, a negative, one past the last tile (a 4 by 2 grid ends at 7),
    // and a number too large for an int.
    std::vector<std::string> const bad = {"", "img=\"\"", "img=\"left\"", "img=\"-1\"", "img=\"8\"",
                                          "img=\"99999999999999999999\""};
    for (std::string const& attributes : bad) {
        SCOPED_TRACE(attributes);
        log.clear();
        Flipbook book(writeFlipbook(flipbookXml("tiling=\"4 2\"", frames({"img=\"6\"", attributes}))));
        ASSERT_EQ(1u, book.mFrames.size());
        expectRect(Rect(0.5f, 0.5f, 0.25f, 0.5f), book.mFrames[0].mTexRect);
        EXPECT_TRUE(log.contains("skipped"));
    }
}

// The user draws the current frame's tile; two tiles of different colours
// show at the times their frames cover.
class FlipbookDrawTest : public TestSupport::PixelTest {
protected:
    void SetUp() override
    {
        PixelTest::SetUp();
        if (HasFatalFailure())
            return;
        freshStateCache();
        files = Tavrin::FileManager::getInstancePtr();
        scope.reset(new TestSupport::FileSearchScope(content.path(), {"-HD", ""}));
        // The texture manager outlives a test, so a texture cached earlier under the same path
        // would be used instead of the file written below.
        Tavrin::TextureManager::getInstancePtr()->reset();

        std::vector<uint8_t> rgba;
        for (Color const& c : halves())
            rgba.insert(rgba.end(), {c.r, c.g, c.b, c.a});
        std::vector<uint8_t> png = Ovtv::PngWriter::encode(4, 2, rgba.data());
        content.write("/fb/tiles.png", std::string(png.begin(), png.end()));
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown() even after a fatal failure in SetUp(). A null files means
        // that the scope and the texture reset were never reached.
        if (files != nullptr) {
            Tavrin::TextureManager::getInstancePtr()->reset();
            scope.reset();
        }
        PixelTest::TearDown();
    }

    // A 200x200 quad of the current tile at the origin; the middle 100x100
    // samples only that tile's texels.
    void drawCurrent(Flipbook const& book)
    {
        glClear(GL_COLOR_BUFFER_BIT);
        Tavrin::SpriteBatch batch;
        batch.start(Tavrin::SpriteBatch::BM_IMMEDIATE);
        Rect const& tile = book.mFrames[size_t(book.mCurrentFrame)].mTexRect;
        batch.drawQuad(book.mTexture, Vector2(0, 0), 0.0f, Vector2(200, 200), tile, Color::White,
                       Tavrin::VCBM_MODULATE);
        batch.flush();
    }

    void expectShown(Color const& colour)
    {
        // The quad reaches 100 units from the origin, and a tile of 2x2 texels has its texel
        // centres 50 out. The points at 45 therefore lie where filtering can't mix in the
        // neighbouring tile, while 150 lies outside the quad, where the clear colour must remain.
        for (Vector2 const& p : {Vector2(0, 0), Vector2(-45, -45), Vector2(45, 45)}) {
            TestSupport::GLContext::Pixel const pixel = worldPixel(p);
            EXPECT_TRUE(isColour(pixel, colour)) << "at (" << p.x << ", " << p.y << "): " << describe(pixel);
        }
        EXPECT_TRUE(isColour(worldPixel(Vector2(150, 0)), Color::Black));
    }

    // Declared before scope, so it is destroyed after it and the folder outlives the search scope
    // that names it.
    TestSupport::TempDir content;
    Tavrin::FileManager* files = nullptr;
    std::unique_ptr<TestSupport::FileSearchScope> scope;
};

TEST_F(FlipbookDrawTest, CurrentTileShowsAtTheTimesItsFrameCovers)
{
    std::string const xml =
        flipbookXml("tiling=\"2 1\"", frames({"img=\"0\" duration=\"0.25\"", "img=\"1\" duration=\"0.5\""}));
    Flipbook book(content.write("/fb/book.xml", xml));
    // drawCurrent() indexes mFrames without a check, so an empty flipbook has to stop the test
    // here.
    ASSERT_EQ(2u, book.mFrames.size());
    ASSERT_GE(book.mTexture->mGLName, 0);

    // Tracing the table below: 0.125 s enters frame 1 with 0.375 left, and 0.25 more leaves 0.125.
    // The next 0.25 ends frame 1 and spends 0.125 in frame 0, which the following 0.125 finishes
    // without leaving. Then 0.0625 enters frame 1 again, and 1.5 is two loops of 0.75, back to the
    // same point.
    struct Row {
        float dt;
        Color shown;
    };
    // A fresh flipbook shows frame 0 until its first update, which leaves it.
    std::vector<Row> const rows = {
        {0.0f, RED}, {0.125f, GREEN}, {0.25f, GREEN}, {0.25f, RED}, {0.125f, RED}, {0.0625f, GREEN}, {1.5f, GREEN},
    };
    float time = 0.0f;
    for (Row const& row : rows) {
        time += row.dt;
        SCOPED_TRACE("at " + std::to_string(time) + " s");
        book.update(row.dt);
        drawCurrent(book);
        expectShown(row.shown);
    }
}
