// Runs the real game headless with scripted input and looks at what a player
// would see (the saved frames) and at the order of its shut-down.
#include "support/ImageFiles.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// One saved frame, top row first.
class Frame {
public:
    explicit Frame(std::string const& path) : mImage(TestSupport::ImageFiles::readPngFile(path)) {}

    bool loaded() const { return mImage.width == 1280 && mImage.height == 720; }
    unsigned char const* at(int x, int y) const
    {
        return mImage.rgba.data() + (static_cast<size_t>(y) * mImage.width + x) * 4;
    }
    bool bright(int x, int y) const { return at(x, y)[0] > 200 && at(x, y)[1] > 200; }
    // The main menu's stand-in picture: (30, 60, 150).
    bool mainMenu(int x, int y) const
    {
        return near(at(x, y)[0], 30) && near(at(x, y)[1], 60) && near(at(x, y)[2], 150);
    }

private:
    static bool near(int value, int wanted) { return value >= wanted - 8 && value <= wanted + 8; }

    TestSupport::RgbaImage mImage;
};

// Where each of the lines first appears in the text; npos when missing.
std::vector<size_t> positions(std::string const& text, std::vector<std::string> const& lines)
{
    std::vector<size_t> found;
    for (std::string const& line : lines)
        found.push_back(text.find(line));
    return found;
}

size_t occurrences(std::string const& text, std::string const& fragment)
{
    size_t count = 0;
    for (size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1))
        ++count;
    return count;
}

class VarnoHeadlessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string const content = std::string(VARNO_CONTENT_DIR) + "/Varno";
        ASSERT_EQ(0, symlink(content.c_str(), mDir.file("Varno").c_str()));
    }

    TestSupport::ProgramRun runGame(std::vector<std::string> const& arguments)
    {
        std::vector<std::string> all = {"--headless"};
        all.insert(all.end(), arguments.begin(), arguments.end());
        return TestSupport::ProgramRun::run(VARNO_EXECUTABLE, all, mDir.path(), 120.0);
    }

    TestSupport::TempDir mDir;
};

TEST_F(VarnoHeadlessTest, PointerInputReachesTheScreenAndShutDownRunsInOrder)
{
    // Events of frame N are delivered after frame N is saved, so frame N+1 is
    // the first to show them.
    std::string const script = mDir.write("input.txt",
                                          "5 press 200 150\n"
                                          "8 move 600 400\n"
                                          "11 release 600 400\n"
                                          "12 key 412 press\n"
                                          "13 key 412 release\n");
    TestSupport::ProgramRun const run = runGame({"--script=" + script, "--quit-frame=20", "--capture=3,6,9,15",
                                                 "--capture-dir=" + mDir.file("frames")});
    ASSERT_FALSE(run.timedOut) << run.output;
    ASSERT_EQ(0, run.exitStatus) << run.output;

    Frame const before(mDir.file("frames/frame-000003.png"));
    Frame const pressed(mDir.file("frames/frame-000006.png"));
    Frame const moved(mDir.file("frames/frame-000009.png"));
    Frame const released(mDir.file("frames/frame-000015.png"));
    ASSERT_TRUE(before.loaded() && pressed.loaded() && moved.loaded() && released.loaded());

    EXPECT_TRUE(before.mainMenu(200, 150));
    EXPECT_TRUE(before.mainMenu(640, 360));

    EXPECT_TRUE(pressed.bright(200, 150));
    EXPECT_TRUE(pressed.bright(215, 135));
    EXPECT_TRUE(pressed.mainMenu(260, 150));
    EXPECT_TRUE(pressed.mainMenu(600, 400));
    EXPECT_TRUE(pressed.mainMenu(5, 5));
    EXPECT_TRUE(pressed.mainMenu(1270, 710));

    EXPECT_TRUE(moved.bright(600, 400));
    EXPECT_TRUE(moved.bright(585, 415));
    EXPECT_TRUE(moved.mainMenu(200, 150));
    EXPECT_TRUE(moved.mainMenu(600, 460));

    // The square stays where the pointer was let go.
    EXPECT_TRUE(released.bright(600, 400));
    EXPECT_TRUE(released.mainMenu(200, 150));

    EXPECT_NE(std::string::npos, run.output.find("pbuffer surface 1280x720 opened")) << run.output;
    EXPECT_NE(std::string::npos,
              run.output.find("main: custom cursor name = " + mDir.path() + "/Varno/Cursors/ovtvpg4blankcursor.png\n"))
        << run.output;
    EXPECT_EQ(1u, occurrences(run.output, "Screen_MainMenu: back key\n")) << run.output;

    std::vector<size_t> const order =
        positions(run.output, {"Screen_MainMenu: back key", "main: shut-down: screens deleted",
                               "main: shut-down: graphics released",
                               "main: shut-down: default cursor", "main: shut-down: media finalised",
                               "main: shut-down: platform finalised", "main: shut-down: stack limit restored"});
    for (size_t i = 0; i < order.size(); ++i) {
        ASSERT_NE(std::string::npos, order[i]) << "step " << i << " missing:\n" << run.output;
        if (i > 0) {
            EXPECT_LT(order[i - 1], order[i]) << "step " << i << " out of order:\n" << run.output;
        }
    }
}

// White pixels in the box from (x0, y0) to (x1, y1), borders excluded.
int whiteIn(Frame const& frame, int x0, int y0, int x1, int y1)
{
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (frame.at(x, y)[0] > 240 && frame.at(x, y)[1] > 240 && frame.at(x, y)[2] > 240)
                ++count;
    return count;
}

TEST_F(VarnoHeadlessTest, MainMenuShowsItsLayoutsTitleAndAButtonLitWhileHeld)
{
    // The play button spans (490, 520) to (790, 600); the title's box (340, 80) to (940, 160).
    std::string const script = mDir.write("input.txt", "5 press 520 545\n12 release 520 545\n");
    TestSupport::ProgramRun const run = runGame({"--script=" + script, "--quit-frame=16", "--capture=3,8,14",
                                                 "--capture-dir=" + mDir.file("frames")});
    ASSERT_FALSE(run.timedOut) << run.output;
    ASSERT_EQ(0, run.exitStatus) << run.output;
    Frame const before(mDir.file("frames/frame-000003.png"));
    Frame const held(mDir.file("frames/frame-000008.png"));
    Frame const after(mDir.file("frames/frame-000014.png"));
    ASSERT_TRUE(before.loaded() && held.loaded() && after.loaded());

    // The title's glyphs are drawn inside its box and nothing white around it.
    EXPECT_GT(whiteIn(before, 340, 80, 940, 160), 200);
    EXPECT_EQ(0, whiteIn(before, 300, 40, 980, 80));
    EXPECT_EQ(0, whiteIn(before, 300, 160, 980, 200));
    EXPECT_TRUE(before.mainMenu(640, 360));

    // The button's own picture (green), its highlight (orange) while held, green again after.
    struct Sample {
        char const* name;
        Frame const* frame;
        bool lit;
    };
    for (Sample const& sample : {Sample{"before", &before, false}, Sample{"held", &held, true},
                                 Sample{"after", &after, false}}) {
        SCOPED_TRACE(sample.name);
        for (int x : {520, 760}) {
            unsigned char const* texel = sample.frame->at(x, 585);
            if (sample.lit) {
                EXPECT_GT(texel[0], texel[1]) << x;
                EXPECT_GT(texel[1], texel[2]) << x;
            } else {
                EXPECT_GT(texel[1], texel[0] + 60) << x;
                EXPECT_GT(texel[1], texel[2] + 30) << x;
            }
        }
    }
}

TEST_F(VarnoHeadlessTest, PlatformThatCannotStart_ExitsWithOneAndRunsNothing)
{
    TestSupport::ProgramRun const run = runGame({"--quit-frame=soon"});
    ASSERT_FALSE(run.timedOut) << run.output;
    EXPECT_EQ(1, run.exitStatus) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("surface")) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("shut-down")) << run.output;
}

TEST_F(VarnoHeadlessTest, QuitAtTheFirstFrame_StillEndsCleanly)
{
    TestSupport::ProgramRun const run = runGame({"--quit-frame=1", "--capture=1", "--capture-dir=" + mDir.path()});
    ASSERT_FALSE(run.timedOut) << run.output;
    EXPECT_EQ(0, run.exitStatus) << run.output;
    Frame const first(mDir.file("frame-000001.png"));
    ASSERT_TRUE(first.loaded());
    EXPECT_TRUE(first.mainMenu(640, 360));
    EXPECT_NE(std::string::npos, run.output.find("main: shut-down: stack limit restored")) << run.output;
}

TEST_F(VarnoHeadlessTest, FirstRunCopiesTheSeedAndLaterRunsKeepThePlayersFile)
{
    std::string const seed = std::string(VARNO_CONTENT_DIR) + "/Varno/Data/varno.db";
    std::string const user = mDir.file(".ovapp_user_data/user_varno.db");
    TestSupport::ProgramRun const first =
        runGame({"--quit-frame=3", "--capture=2", "--capture-dir=" + mDir.file("frames")});
    ASSERT_FALSE(first.timedOut) << first.output;
    ASSERT_EQ(0, first.exitStatus) << first.output;
    Frame const menu(mDir.file("frames/frame-000002.png"));
    ASSERT_TRUE(menu.loaded());
    EXPECT_TRUE(menu.mainMenu(640, 360));
    EXPECT_TRUE(menu.mainMenu(5, 715));

    std::vector<std::string> const tables =
        TestSupport::TestDatabase::rows(seed, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
    ASSERT_FALSE(tables.empty());
    EXPECT_EQ(tables,
              TestSupport::TestDatabase::rows(user, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
    for (std::string const& table : tables) {
        SCOPED_TRACE(table);
        std::string const all = "SELECT * FROM " + table + " ORDER BY rowid";
        EXPECT_EQ(TestSupport::TestDatabase::rows(seed, all), TestSupport::TestDatabase::rows(user, all));
    }

    ASSERT_TRUE(TestSupport::TestDatabase::make(user, {"UPDATE LevelInfo SET Stars = 3 WHERE ID = 1"}));
    TestSupport::ProgramRun const second = runGame({"--quit-frame=3"});
    ASSERT_EQ(0, second.exitStatus) << second.output;
    EXPECT_EQ(std::vector<std::string>{"3"},
              TestSupport::TestDatabase::rows(user, "SELECT Stars FROM LevelInfo WHERE ID = 1"));
    EXPECT_EQ(std::vector<std::string>{"0"},
              TestSupport::TestDatabase::rows(seed, "SELECT Stars FROM LevelInfo WHERE ID = 1"));
}

// The steps from the main menu into the pack's first level, as script lines;
// the frame from which the level is on screen. Until the real menus exist,
// the main menu's play button starts the level.
unsigned enterFirstLevelFromMainMenu(std::string& script)
{
    script += "5 press 640 560\n7 release 640 560\n";
    return 45;
}

// Pixels of first_drops' goal door in the strong cyan of its lit lights
// (unlit ones are dark grey; the hero beside it shows a little of it).
int litDoorLights(Frame const& frame)
{
    int lit = 0;
    for (int y = 385; y < 440; ++y)
        for (int x = 620; x < 665; ++x) {
            unsigned char const* p = frame.at(x, y);
            lit += (p[0] < 80 && p[1] > 150 && p[2] > 200) ? 1 : 0;
        }
    return lit;
}

// first_drops: water on a dirt shelf over the goal chamber, where the hero
// stands by the goal door. One screen pixel row is 96 / 720 world units; the
// shelf's top (y = 4) is at pixel row 330.
TEST_F(VarnoHeadlessTest, ASelectPressStartsFirstDropsAndADigThroughTheShelfWinsIt)
{
    std::string lines;
    unsigned const playing = enterFirstLevelFromMainMenu(lines);
    // After the intro pan onto the hero's home (up to 4 s of game time,
    // about 140 frames on a fast machine), three strokes down through the shelf.
    unsigned const dig = playing + 205;
    for (int stroke = 0; stroke < 3; ++stroke) {
        unsigned const start = dig + unsigned(stroke) * 12;
        int const x = 610 + 30 * stroke;
        lines += std::to_string(start) + " press " + std::to_string(x) + " 320\n";
        for (int step = 1; step <= 8; ++step)
            lines += std::to_string(start + unsigned(step)) + " move " + std::to_string(x) + " " +
                     std::to_string(320 + 6 * step) + "\n";
        lines += std::to_string(start + 9) + " release " + std::to_string(x) + " 368\n";
    }
    std::string const script = mDir.write("input.txt", lines);
    unsigned const before = dig - 5;
    std::vector<unsigned> frames;
    std::string captures = std::to_string(before);
    for (unsigned f = dig + 20; f <= dig + 400; f += 10) {
        frames.push_back(f);
        captures += "," + std::to_string(f);
    }
    TestSupport::ProgramRun const run =
        runGame({"--script=" + script, "--quit-frame=" + std::to_string(dig + 600), "--capture=" + captures,
                 "--capture-dir=" + mDir.file("frames")});
    ASSERT_FALSE(run.timedOut) << run.output;
    ASSERT_EQ(0, run.exitStatus) << run.output;
    auto path = [this](unsigned f) {
        char name[64];
        std::snprintf(name, sizeof(name), "frames/frame-%06u.png", f);
        return mDir.file(name);
    };
    auto brown = [](Frame const& frame, int x, int y) {
        unsigned char const* p = frame.at(x, y);
        return p[0] > p[2] + 40 && p[1] > p[2] + 15;
    };
    Frame const shelf(path(before));
    ASSERT_TRUE(shelf.loaded());
    // Before the dig: the brown shelf under the water, the door dark.
    EXPECT_TRUE(brown(shelf, 640, 342));
    int const dark = litDoorLights(shelf);
    EXPECT_LT(dark, 30);
    // After it, some frame shows the shelf open and the door's lights lit.
    bool litFrame = false;
    for (unsigned f : frames) {
        Frame const frame(path(f));
        ASSERT_TRUE(frame.loaded()) << f;
        if (!brown(frame, 640, 342) && litDoorLights(frame) > dark + 60)
            litFrame = true;
    }
    EXPECT_TRUE(litFrame);

    // The save database holds the play and the win, and the next level is open.
    std::string const user = mDir.file(".ovapp_user_data/user_varno.db");
    std::vector<std::string> const first = TestSupport::TestDatabase::rows(
        user, "SELECT TimesPlayed, TimesFinished, BestScore, PlayTime, ParTime FROM LevelInfo "
              "WHERE Filename = '/Varno/Levels/LP_ONE/first_drops'");
    ASSERT_EQ(1u, first.size());
    int played = 0, finished = 0, best = 0, seconds = 0, par = 0;
    ASSERT_EQ(5, std::sscanf(first[0].c_str(), "%d|%d|%d|%d|%d", &played, &finished, &best, &seconds, &par));
    EXPECT_EQ(1, played);
    EXPECT_EQ(1, finished);
    // Time score (par minus whole seconds, times 20) plus 20 per overflowing particle; no stars here.
    int const timeScore = std::max(0, par - seconds) * 20;
    EXPECT_GT(best, 0);
    EXPECT_GE(best, timeScore);
    EXPECT_EQ(0, (best - timeScore) % 20);
    EXPECT_EQ(std::vector<std::string>{"1"},
              TestSupport::TestDatabase::rows(
                  user, "SELECT Unlocked FROM LevelInfo WHERE Filename = '/Varno/Levels/LP_ONE/down_the_chute'"));
}

} // namespace
