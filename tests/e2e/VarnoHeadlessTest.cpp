// Runs the real game headless with scripted input and looks at what a player
// would see (the saved frames) and at the order of its shut-down.
#include "HeadlessGame.h"
#include "support/FileText.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using E2E::Frame;
using E2E::occurrences;
using E2E::positions;

class VarnoHeadlessTest : public E2E::HeadlessGameTest {};

// The loading bar spans x 340 to 940 at y 400: its fill is yellow, the rest dark.
bool barFilledAt(Frame const& frame, int x)
{
    return frame.is(x, 400, 250, 200, 40);
}

bool barEmptyAt(Frame const& frame, int x)
{
    return frame.is(x, 400, 30, 30, 40);
}

// The logo's yellow letters inside its box (340, 55) to (940, 205).
int logoPixels(Frame const& frame)
{
    int count = 0;
    for (int y = 55; y < 205; y += 2)
        for (int x = 340; x < 940; x += 2)
            if (frame.is(x, y, 250, 220, 60))
                ++count;
    return count;
}

TEST_F(VarnoHeadlessTest, MainMenuLoadsBehindABarThenShowsLogoAndPlay_APressWhileLoadingIsIgnored)
{
    // Play stands at (610, 360) to (910, 440) once loaded. Drawn with 4
    // samples as on the television, the one run that asks for them.
    std::string const script = mDir.write("input.txt", "11 press 640 400\n12 release 640 400\n");
    TestSupport::ProgramRun const run = runGame({"--script=" + script, "--quit-frame=90", "--capture=1,10,20,80",
                                                 "--capture-dir=" + mDir.file("frames"), "--samples=4"});
    ASSERT_FALSE(run.timedOut) << run.output;
    ASSERT_EQ(0, run.exitStatus) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("pbuffer surface 1280x720 opened, 4 samples")) << run.output;
    Frame const first(mDir.file("frames/frame-000001.png"));
    Frame const tenth(mDir.file("frames/frame-000010.png"));
    Frame const twentieth(mDir.file("frames/frame-000020.png"));
    Frame const loaded(mDir.file("frames/frame-000080.png"));
    ASSERT_TRUE(first.loaded() && tenth.loaded() && twentieth.loaded() && loaded.loaded());

    // About half full at frame 10, full from the 19th update on.
    EXPECT_TRUE(barFilledAt(first, 345));
    EXPECT_TRUE(barEmptyAt(first, 500));
    EXPECT_TRUE(barFilledAt(tenth, 600));
    EXPECT_TRUE(barEmptyAt(tenth, 720));
    EXPECT_TRUE(barFilledAt(twentieth, 720));
    EXPECT_EQ(0, logoPixels(tenth));

    // Loaded: logo and Play shown, bar gone; the press during loading did nothing.
    EXPECT_GT(logoPixels(loaded), 500);
    EXPECT_FALSE(barFilledAt(loaded, 345));
    EXPECT_TRUE(loaded.greenButton(640, 430));
    EXPECT_TRUE(loaded.greenButton(880, 430));
    EXPECT_EQ(1u, occurrences(run.output, "[Screen_MainMenu] enter")) << run.output;
}

TEST_F(VarnoHeadlessTest, PlayLeadsToTheTutorialOnceThenToTheWorldSelect)
{
    std::string const user = userDatabase();
    std::string const script = mDir.write("input.txt", "70 press 640 400\n72 release 640 400\n");
    struct Visit {
        char const* name;
        // A point that shows where the run went, and its colour.
        int x, y, r, g, b;
        // The bottom-left corner.
        int cornerR, cornerG, cornerB;
    };
    // The tutorial (its middle panel and its frame), then the world select (the ribbon of the first pack's
    // tile, leftmost, and the tube's dark edge).
    for (Visit const& visit : {Visit{"first run", 640, 360, 236, 226, 196, 22, 60, 64},
                               Visit{"second run", E2E::packTileX(0) - 110, 268, 60, 140, 200, 20, 40, 61}}) {
        SCOPED_TRACE(visit.name);
        TestSupport::ProgramRun const run = runGame({"--script=" + script, "--quit-frame=400", "--capture=60,399",
                                                     "--capture-dir=" + mDir.file("frames")});
        ASSERT_FALSE(run.timedOut) << run.output;
        ASSERT_EQ(0, run.exitStatus) << run.output;
        Frame const menu(mDir.file("frames/frame-000060.png"));
        Frame const after(mDir.file("frames/frame-000399.png"));
        ASSERT_TRUE(menu.loaded() && after.loaded());
        EXPECT_GT(logoPixels(menu), 500);
        EXPECT_TRUE(after.is(visit.x, visit.y, visit.r, visit.g, visit.b));
        EXPECT_TRUE(after.is(5, 715, visit.cornerR, visit.cornerG, visit.cornerB));
        EXPECT_EQ(std::vector<std::string>{"0"},
                  TestSupport::TestDatabase::rows(user, "SELECT Value FROM Settings WHERE Name = 'FirstActivation'"));
    }
}

TEST_F(VarnoHeadlessTest, BackWhileLoadingDoesNothing_NoKeepsPlaying_YesQuitsAndShutsDownInOrder)
{
    // Back at frame 5 (loading: ignored), at 60 (the quit question opens), at 80
    // (answers no), at 130 (asks again); then a press on "yes" (button 300).
    std::string const script = mDir.write("input.txt",
                                          "5 key 412 press\n6 key 412 release\n"
                                          "60 key 412 press\n61 key 412 release\n"
                                          "80 key 412 press\n81 key 412 release\n"
                                          "130 key 412 press\n131 key 412 release\n"
                                          "170 press 470 480\n172 release 470 480\n");
    TestSupport::ProgramRun const run = runGame({"--script=" + script, "--quit-frame=400", "--capture=50,75,125,165,399",
                                                 "--capture-dir=" + mDir.file("frames")});
    ASSERT_FALSE(run.timedOut) << run.output;
    ASSERT_EQ(0, run.exitStatus) << run.output;
    Frame const menu(mDir.file("frames/frame-000050.png"));
    Frame const asking(mDir.file("frames/frame-000075.png"));
    Frame const answeredNo(mDir.file("frames/frame-000125.png"));
    Frame const askingAgain(mDir.file("frames/frame-000165.png"));
    ASSERT_TRUE(menu.loaded() && asking.loaded() && answeredNo.loaded() && askingAgain.loaded());
    EXPECT_GT(logoPixels(menu), 500);
    // The dimmed backdrop darkens the logo while the question shows.
    EXPECT_LT(logoPixels(asking), logoPixels(menu) / 2);
    EXPECT_GT(logoPixels(answeredNo), 500);
    EXPECT_LT(logoPixels(askingAgain), logoPixels(menu) / 2);
    // "yes" ended the program long before the scripted last frame.
    EXPECT_FALSE(Frame(mDir.file("frames/frame-000399.png")).loaded());

    std::vector<size_t> const order =
        positions(run.output, {"main: cursor shape 9", "main: shut-down: screens deleted",
                               "main: shut-down: graphics released", "main: shut-down: default cursor",
                               "main: shut-down: sound stopped", "main: shut-down: media finalised",
                               "main: shut-down: platform finalised", "main: shut-down: stack limit restored"});
    for (size_t i = 0; i < order.size(); ++i) {
        ASSERT_NE(std::string::npos, order[i]) << "step " << i << " missing:\n" << run.output;
        if (i > 0) {
            EXPECT_LT(order[i - 1], order[i]) << "step " << i << " out of order:\n" << run.output;
        }
    }
    // The shut-down's empty music source stops the music without a complaint.
    EXPECT_EQ(std::string::npos, run.output.find("cannot open the music file")) << run.output;
}

TEST_F(VarnoHeadlessTest, PlaySlidesTheButtonsOffTheScreen)
{
    std::string const script = mDir.write("input.txt", "70 press 640 400\n72 release 640 400\n");
    TestSupport::ProgramRun const run = runGame({"--script=" + script, "--quit-frame=120", "--capture=68,115",
                                                 "--capture-dir=" + mDir.file("frames")});
    ASSERT_FALSE(run.timedOut) << run.output;
    ASSERT_EQ(0, run.exitStatus) << run.output;
    Frame const before(mDir.file("frames/frame-000068.png"));
    Frame const after(mDir.file("frames/frame-000115.png"));
    ASSERT_TRUE(before.loaded() && after.loaded());
    // Play and quit to the left, settings (lowest quarter) down; the logo stays.
    for (int y : {430, 530, 680}) {
        int const x = y == 680 ? 1120 : 760;
        EXPECT_TRUE(before.greenButton(x, y)) << y;
        EXPECT_FALSE(after.greenButton(x, y)) << y;
    }
    EXPECT_GT(logoPixels(after), 500);
}

TEST_F(VarnoHeadlessTest, PlatformThatCannotStart_ExitsWithOneAndRunsNothing)
{
    TestSupport::ProgramRun const run = runGame({"--quit-frame=soon"});
    ASSERT_FALSE(run.timedOut) << run.output;
    EXPECT_EQ(1, run.exitStatus) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("surface")) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("shut-down")) << run.output;
}

TEST_F(VarnoHeadlessTest, MediaThatCannotStart_FinalisesThePlatformAndExitsWithOne)
{
    TestSupport::ProgramRun const run = runGame({"--unavailable=media", "--quit-frame=30", "--log-level=trace"});
    ASSERT_FALSE(run.timedOut) << run.output;
    EXPECT_EQ(1, run.exitStatus) << run.output;
    std::vector<size_t> const order = positions(
        run.output, {"started the headless platform", "the media service is unavailable", "finalised the headless platform"});
    for (size_t i = 0; i < order.size(); ++i) {
        ASSERT_NE(std::string::npos, order[i]) << "step " << i << " missing:\n" << run.output;
        if (i > 0) {
            EXPECT_LT(order[i - 1], order[i]) << "step " << i << " out of order:\n" << run.output;
        }
    }
    // Nothing after the media: no surface, no cursor, no game, no shut-down.
    for (char const* later : {"OpenGLES_Initialize", "cursor", "[Screen_MainMenu]", "shut-down"})
        EXPECT_EQ(std::string::npos, run.output.find(later)) << later << "\n" << run.output;
    EXPECT_TRUE(TestSupport::readWholeFile(userDatabase()).empty()) << "no save was made";
}

TEST_F(VarnoHeadlessTest, GraphicsThatCannotStart_SkipTheGameAndStillShutDownInFull)
{
    TestSupport::ProgramRun const run =
        runGame({"--unavailable=display", "--quit-frame=30", "--capture=1", "--capture-dir=" + mDir.file("frames")});
    ASSERT_FALSE(run.timedOut) << run.output;
    EXPECT_EQ(0, run.exitStatus) << run.output;
    std::vector<size_t> const order =
        positions(run.output, {"OpenGLES_Initialize: OVTV_SYSTEM_GetDisplayId failed", "main: cursor shape 9",
                               "main: no graphics, the game does not run", "main: shut-down: graphics released",
                               "main: shut-down: default cursor", "main: shut-down: sound stopped",
                               "main: shut-down: media finalised", "main: shut-down: platform finalised",
                               "main: shut-down: stack limit restored"});
    for (size_t i = 0; i < order.size(); ++i) {
        ASSERT_NE(std::string::npos, order[i]) << "step " << i << " missing:\n" << run.output;
        if (i > 0) {
            EXPECT_LT(order[i - 1], order[i]) << "step " << i << " out of order:\n" << run.output;
        }
    }
    // No start-up of the game and no frame: no save copied, no menu, nothing captured.
    EXPECT_EQ(std::string::npos, run.output.find("[Screen_MainMenu]")) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("main: shut-down: screens deleted")) << run.output;
    EXPECT_TRUE(TestSupport::readWholeFile(userDatabase()).empty()) << "no save was made";
    EXPECT_FALSE(Frame(mDir.file("frames/frame-000001.png")).loaded());
}

TEST_F(VarnoHeadlessTest, QuitAtTheFirstFrame_StillEndsCleanly)
{
    TestSupport::ProgramRun const run = runGame({"--quit-frame=1", "--capture=1", "--capture-dir=" + mDir.path()});
    ASSERT_FALSE(run.timedOut) << run.output;
    EXPECT_EQ(0, run.exitStatus) << run.output;
    Frame const first(mDir.file("frame-000001.png"));
    ASSERT_TRUE(first.loaded());
    EXPECT_TRUE(first.loadingBar());
    EXPECT_NE(std::string::npos, run.output.find("main: shut-down: stack limit restored")) << run.output;
}

TEST_F(VarnoHeadlessTest, FirstRunCopiesTheSeedAndLaterRunsKeepThePlayersFile)
{
    std::string const seed = std::string(VARNO_CONTENT_DIR) + "/Varno/Data/varno.db";
    std::string const user = userDatabase();
    TestSupport::ProgramRun const first =
        runGame({"--quit-frame=3", "--capture=2", "--capture-dir=" + mDir.file("frames")});
    ASSERT_FALSE(first.timedOut) << first.output;
    ASSERT_EQ(0, first.exitStatus) << first.output;
    Frame const menu(mDir.file("frames/frame-000002.png"));
    ASSERT_TRUE(menu.loaded());
    EXPECT_TRUE(menu.loadingBar());

    std::vector<std::string> const tables =
        TestSupport::TestDatabase::rows(seed, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
    ASSERT_FALSE(tables.empty());
    EXPECT_EQ(tables,
              TestSupport::TestDatabase::rows(user, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
    for (std::string const& table : tables) {
        SCOPED_TRACE(table);
        std::string const all = "SELECT * FROM " + table + " ORDER BY rowid";
        std::vector<std::string> rows = TestSupport::TestDatabase::rows(seed, all);
        // The one row the start adds: the content the save was brought up to.
        if (table == "PlayerData")
            rows.push_back(std::to_string(rows.size() + 1) + "|ContentVersion|0|1.0.0-varno");
        EXPECT_EQ(rows, TestSupport::TestDatabase::rows(user, all));
    }

    ASSERT_TRUE(TestSupport::TestDatabase::make(user, {"UPDATE LevelInfo SET Stars = 3 WHERE ID = 1"}));
    TestSupport::ProgramRun const second = runGame({"--quit-frame=3"});
    ASSERT_EQ(0, second.exitStatus) << second.output;
    EXPECT_EQ(std::vector<std::string>{"3"},
              TestSupport::TestDatabase::rows(user, "SELECT Stars FROM LevelInfo WHERE ID = 1"));
    EXPECT_EQ(std::vector<std::string>{"0"},
              TestSupport::TestDatabase::rows(seed, "SELECT Stars FROM LevelInfo WHERE ID = 1"));
}

// A save made by an older build, whose seed lacked rows this one ships, gets
// them at the next start; the player's progress in it stays as it was.
TEST_F(VarnoHeadlessTest, AnOldSaveGetsTheNewContentAtStartAndKeepsItsProgress)
{
    std::string const seed = std::string(VARNO_CONTENT_DIR) + "/Varno/Data/varno.db";
    std::string const user = userDatabase();
    TestSupport::ProgramRun const first = runGame({"--quit-frame=3"});
    ASSERT_EQ(0, first.exitStatus) << first.output;
    ASSERT_TRUE(TestSupport::TestDatabase::make(
        user, {"DELETE FROM LevelInfo WHERE PackName = 'LP_TWO' AND ID > 5", "DELETE FROM Achievements WHERE SortingGroup >= 9",
               "DELETE FROM PlayerData WHERE EventName = 'ContentVersion'",
               "UPDATE LevelInfo SET Stars = 3, BestScore = 2740, Unlocked = 1 WHERE ID IN (1, 2)",
               "UPDATE LevelInfo SET Unlocked = 1 WHERE ID = 3", "UPDATE Settings SET Value = 0 WHERE Name = 'MusicOn'"}));

    TestSupport::ProgramRun const update = runGame({"--quit-frame=3", "--log-level=notice"});
    ASSERT_EQ(0, update.exitStatus) << update.output;
    EXPECT_NE(std::string::npos, update.output.find("rows of content 1.0.0-varno added to the save")) << update.output;
    std::string const levels = "SELECT ID, Name, Unlocked FROM LevelInfo ORDER BY ID";
    std::vector<std::string> expected = TestSupport::TestDatabase::rows(seed, levels);
    for (std::string& row : expected) {
        if (row.rfind("1|", 0) == 0 || row.rfind("2|", 0) == 0 || row.rfind("3|", 0) == 0)
            row.back() = '1';
    }
    EXPECT_EQ(expected, TestSupport::TestDatabase::rows(user, levels));
    EXPECT_EQ(TestSupport::TestDatabase::rows(seed, "SELECT * FROM Achievements ORDER BY ID"),
              TestSupport::TestDatabase::rows(user, "SELECT * FROM Achievements ORDER BY ID"));
    EXPECT_EQ((std::vector<std::string>{"3|2740", "3|2740", "0|0"}),
              TestSupport::TestDatabase::rows(user, "SELECT Stars, BestScore FROM LevelInfo WHERE ID <= 3 ORDER BY ID"));
    EXPECT_EQ(std::vector<std::string>{"0"}, TestSupport::TestDatabase::rows(user, "SELECT Value FROM Settings WHERE Name = 'MusicOn'"));
    EXPECT_EQ(std::vector<std::string>{"1.0.0-varno"},
              TestSupport::TestDatabase::rows(user, "SELECT EventStringValue FROM PlayerData WHERE EventName = 'ContentVersion'"));

    // The next start has nothing to add.
    std::vector<std::string> const after = TestSupport::TestDatabase::dump(user);
    TestSupport::ProgramRun const again = runGame({"--quit-frame=3", "--log-level=notice"});
    ASSERT_EQ(0, again.exitStatus) << again.output;
    EXPECT_EQ(std::string::npos, again.output.find("added to the save")) << again.output;
    EXPECT_EQ(after, TestSupport::TestDatabase::dump(user));
}

// A save SQLite cannot read is kept aside under a new name, the seed is copied
// again, and the game starts and keeps progress as on a first run.
TEST_F(VarnoHeadlessTest, ADamagedSaveIsKeptAsideAndTheGameStartsOnAFreshOne)
{
    std::string const user = userDatabase();
    mDir.write(".ovapp_user_data/user_varno.db", std::string("SQLite format 3") + std::string(5000, '\x01'));
    TestSupport::ProgramRun const run = runGame({"--quit-frame=3"});
    ASSERT_EQ(0, run.exitStatus) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("is damaged; it is kept as .ovapp_user_data/user_varno.db.damaged and the seed is copied again"))
        << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("progress is not kept")) << run.output;
    EXPECT_EQ(std::string("SQLite format 3") + std::string(5000, '\x01'),
              TestSupport::readWholeFile(mDir.file(".ovapp_user_data/user_varno.db.damaged")));
    EXPECT_EQ(std::vector<std::string>{"0"}, TestSupport::TestDatabase::rows(user, "SELECT Stars FROM LevelInfo WHERE ID = 1"));
}

// first_drops: water on a dirt shelf over the goal chamber, where the hero
// stands by the goal door. One screen pixel row is 96 / 720 world units; the
// shelf's top (y = 8) is at pixel row 300.
TEST_F(VarnoHeadlessTest, ASelectPressStartsFirstDropsAndADigThroughTheShelfWinsIt)
{
    ASSERT_NO_FATAL_FAILURE(passTutorial());

    std::string lines;
    E2E::enterFirstLevelFromMainMenu(lines);
    unsigned const dig = E2E::digThroughFirstDropsShelf(lines);
    lines += E2E::capture(dig - 5, "before");
    std::vector<std::string> shots;
    for (unsigned f = dig + 20; f <= dig + 400; f += 10) {
        shots.push_back("after-" + std::to_string(f - dig));
        lines += E2E::capture(f, shots.back());
    }
    lines += std::to_string(dig + 401) + " quit\n";
    std::string const script = mDir.write("input.txt", lines);
    TestSupport::ProgramRun const run =
        runGame({"--script=" + script, "--quit-frame=5000", "--capture-dir=" + mDir.file("frames")});
    ASSERT_FALSE(run.timedOut) << run.output;
    ASSERT_EQ(0, run.exitStatus) << run.output;
    ASSERT_EQ("", E2E::waitRanOut(run)) << run.output;
    auto brown = [](Frame const& frame, int x, int y) {
        unsigned char const* p = frame.at(x, y);
        return p[0] > p[2] + 40 && p[1] > p[2] + 15;
    };
    Frame const shelf(shotPath("before"));
    ASSERT_TRUE(shelf.loaded());
    // Before the dig: the brown shelf under the water, the door dark.
    EXPECT_TRUE(brown(shelf, 636, 324));
    int const dark = E2E::litDoorLights(shelf);
    EXPECT_LT(dark, 120);
    // After it, some frame shows the shelf open and the door's lights lit.
    bool litFrame = false;
    for (std::string const& shot : shots) {
        Frame const frame(shotPath(shot));
        ASSERT_TRUE(frame.loaded()) << shot;
        if (!brown(frame, 636, 324) && E2E::litDoorLights(frame) > dark + 240)
            litFrame = true;
    }
    EXPECT_TRUE(litFrame);

    // The save database holds the play and the win, and the next level is open.
    std::string const user = userDatabase();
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
