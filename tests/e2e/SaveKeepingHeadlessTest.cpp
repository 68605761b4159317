// Saves that cannot keep progress, met by the real game at start: one that
// refuses every write is kept aside and replaced, one another program holds
// or that cannot be opened leaves a session that still plays and says that
// its progress is not kept.
#include "HeadlessGame.h"
#include "support/FileText.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using E2E::Frame;

class SaveKeepingHeadlessTest : public E2E::HeadlessGameTest {
protected:
    // Into first_drops past the tutorial, the dig that wins it, the results
    // captured once published; a capture of the main menu some frames after
    // its enter line.
    std::string winScript()
    {
        std::string lines = E2E::waitFor("[Screen_MainMenu] enter") + E2E::capture(60, "menu");
        std::string rest;
        E2E::enterFirstLevelPastTheTutorial(rest);
        // The menu's own wait is already heard; the rest counts from it.
        lines += rest.substr(rest.find('\n') + 1);
        E2E::digThroughFirstDropsShelf(lines);
        lines += E2E::waitFor("_publishLevelResultsToFacebook()") + E2E::capture(40, "results") + "41 quit\n";
        return mDir.write("input.txt", lines);
    }

    TestSupport::ProgramRun runWin()
    {
        return runGame({"--script=" + winScript(), "--quit-frame=6000", "--log-level=notice", "--capture-dir=" + mDir.file("frames")});
    }

    std::string firstDrops(std::string const& columns) const { return levelRow("/Varno/Levels/LP_ONE/first_drops", columns); }
};

// The notice panel's dark blue letters, at the top of the screen (x 320 to
// 960, y 8 to 92); the main menu draws none of that colour there.
int noticeLetters(Frame const& frame)
{
    int count = 0;
    for (int y = 8; y < 92; ++y)
        for (int x = 320; x < 960; ++x)
            if (frame.is(x, y, 5, 57, 105))
                ++count;
    return count;
}

// A save whose level table became a view passes SQLite's own check but keeps
// nothing: the game keeps it aside whole and plays on a fresh copy of the
// seed, where the win stays.
TEST_F(SaveKeepingHeadlessTest, ASaveThatRefusesWritesIsKeptAsideAndTheWinOnTheFreshSaveStays)
{
    ASSERT_NO_FATAL_FAILURE(passTutorial());
    std::string const user = userDatabase();
    ASSERT_TRUE(TestSupport::TestDatabase::make(
        user, {"ALTER TABLE LevelInfo RENAME TO LevelInfoKept", "CREATE VIEW LevelInfo AS SELECT * FROM LevelInfoKept"}));
    std::string const bytes = TestSupport::readWholeFile(user);

    TestSupport::ProgramRun const run = runWin();
    ASSERT_FALSE(run.timedOut) << run.output;
    ASSERT_EQ(0, run.exitStatus) << run.output;
    ASSERT_EQ("", E2E::waitRanOut(run)) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("cannot keep progress; it is kept as .ovapp_user_data/user_varno.db.damaged "
                                                 "and the seed is copied again"))
        << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("progress is not kept")) << run.output;
    EXPECT_EQ(0, noticeLetters(Frame(shotPath("menu"))));
    EXPECT_TRUE(Frame(shotPath("results")).loaded());

    EXPECT_EQ(bytes, TestSupport::readWholeFile(mDir.file(".ovapp_user_data/user_varno.db.damaged")));
    // The win is in the save, and the next level is open.
    EXPECT_EQ("1|1", firstDrops("TimesPlayed, TimesFinished"));
    EXPECT_NE("0", firstDrops("BestScore"));
    EXPECT_EQ("1", levelRow("/Varno/Levels/LP_ONE/down_the_chute", "Unlocked"));
}

// Another program holds the save for the whole session: the game waits a
// few seconds, then plays on the seed's copy in memory and tells the player
// that this session's progress is not kept. The player's own file is untouched.
TEST_F(SaveKeepingHeadlessTest, ASaveLockedForTheSessionStillPlaysAndSaysProgressIsNotKept)
{
    ASSERT_NO_FATAL_FAILURE(passTutorial());
    std::string const user = userDatabase();
    ASSERT_TRUE(TestSupport::TestDatabase::make(user, {"UPDATE LevelInfo SET Stars = 2 WHERE Filename = '/Varno/Levels/LP_ONE/first_drops'"}));
    std::string const bytes = TestSupport::readWholeFile(user);
    sqlite3* holder = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open_v2(user.c_str(), &holder, SQLITE_OPEN_READWRITE, nullptr));
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr));

    TestSupport::ProgramRun const run = runWin();
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    ASSERT_FALSE(run.timedOut) << run.output;
    ASSERT_EQ(0, run.exitStatus) << run.output;
    ASSERT_EQ("", E2E::waitRanOut(run)) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("this session plays on a copy of Varno/Data/varno.db in memory, and its progress is not kept"))
        << run.output;
    EXPECT_NE(std::string::npos, run.output.find("Screen_MainMenu: progress is not kept this session; the player is told")) << run.output;
    // The notice shows over the main menu; the level was reached and won.
    EXPECT_GT(noticeLetters(Frame(shotPath("menu"))), 150);
    EXPECT_TRUE(Frame(shotPath("results")).loaded());

    EXPECT_EQ(bytes, TestSupport::readWholeFile(user));
    EXPECT_EQ("2|0", firstDrops("Stars, TimesFinished"));
    EXPECT_FALSE(std::filesystem::exists(mDir.file(".ovapp_user_data/user_varno.db.damaged")));
}

// No save can be made at all (a file stands where the save's folder goes):
// the packs are still there to play, with the same notice.
TEST_F(SaveKeepingHeadlessTest, ASaveThatCannotBeMadeStillLeavesThePacksToPlay)
{
    mDir.write(".ovapp_user_data", "a file, not a folder");
    std::string lines = E2E::waitFor("[Screen_MainMenu] enter") + E2E::capture(60, "menu");
    std::string rest;
    E2E::enterFirstLevelPastTheTutorial(rest);
    lines += rest.substr(rest.find('\n') + 1) + "1 quit\n";
    TestSupport::ProgramRun const run = runGame({"--script=" + mDir.write("input.txt", lines), "--quit-frame=3000",
                                                 "--log-level=notice", "--capture-dir=" + mDir.file("frames")});
    ASSERT_FALSE(run.timedOut) << run.output;
    ASSERT_EQ(0, run.exitStatus) << run.output;
    ASSERT_EQ("", E2E::waitRanOut(run)) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("this session plays on a copy of Varno/Data/varno.db in memory")) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("[Screen_Game] loading /Varno/Levels/LP_ONE/first_drops.png")) << run.output;
    EXPECT_GT(noticeLetters(Frame(shotPath("menu"))), 150);
    EXPECT_EQ("a file, not a folder", TestSupport::readWholeFile(mDir.file(".ovapp_user_data")));
}

} // namespace
