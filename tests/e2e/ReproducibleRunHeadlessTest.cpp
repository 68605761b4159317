// A headless run reads no wall clock: the same script in two fresh folders
// gives the same pictures and the same sound, byte for byte, and the same
// save database, on an idle and on a busy machine; and a win leaves the save
// pinned in tests/golden, which the x86-64 and the 32-bit ARM build must both
// leave, row for row.
#include "HeadlessGame.h"
#include "support/BusyLoad.h"
#include "support/FileText.h"
#include "support/GoldenFile.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class ReproducibleRunHeadlessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (TestSupport::BusyLoad::requested())
            mLoad.reset(new TestSupport::BusyLoad());
    }
    void TearDown() override { mLoad.reset(); }

    // Main menu, Play (the hero's entrance with its sounds), frames on the way.
    TestSupport::ProgramRun runIn(TestSupport::TempDir const& folder)
    {
        std::string const content = std::string(VARNO_CONTENT_DIR) + "/Varno";
        EXPECT_EQ(0, symlink(content.c_str(), folder.file("Varno").c_str()));
        std::string const script = folder.write("input.txt", "60 press 640 400\n61 release 640 400\n");
        return TestSupport::ProgramRun::run(VARNO_EXECUTABLE,
                                            {"--headless", "--script=" + script, "--quit-frame=150",
                                             "--capture=" + kFrames, "--capture-dir=" + folder.file("frames"),
                                             "--wav=" + folder.file("sound.wav"), "--date=2026-12-15"},
                                            folder.path(), 600.0);
    }

    // Both wins start from the save a first Play leaves.
    void passTutorialIn(TestSupport::TempDir const& folder, TestSupport::TempDir const& other)
    {
        std::string const content = std::string(VARNO_CONTENT_DIR) + "/Varno";
        ASSERT_EQ(0, symlink(content.c_str(), folder.file("Varno").c_str()));
        ASSERT_EQ(0, symlink(content.c_str(), other.file("Varno").c_str()));
        ASSERT_NO_FATAL_FAILURE(E2E::writeSaveAfterFirstPlay(folder));
        ASSERT_NO_FATAL_FAILURE(E2E::writeSaveAfterFirstPlay(other));
    }

    // first_drops won from the main menu, with a picture of each stage and the run's sound.
    TestSupport::ProgramRun winIn(TestSupport::TempDir const& folder)
    {
        std::string lines = E2E::capture(60, "menu");
        E2E::enterFirstLevelFromMainMenu(lines);
        lines += E2E::capture(30, "level");
        unsigned const dig = E2E::digThroughFirstDropsShelf(lines);
        lines += E2E::capture(dig - 5, "dig") + E2E::capture(dig + 60, "fall");
        lines += E2E::waitFor("_publishLevelResultsToFacebook()") + E2E::capture(250, "results") + "260 quit\n";
        std::string const script = folder.write("win.txt", lines);
        return TestSupport::ProgramRun::run(VARNO_EXECUTABLE,
                                            {"--headless", "--script=" + script, "--quit-frame=6000",
                                             "--capture-dir=" + folder.file("frames"),
                                             "--wav=" + folder.file("sound.wav"), "--date=2026-12-15"},
                                            folder.path(), 600.0);
    }

    static std::vector<std::string> savedRows(TestSupport::TempDir const& folder)
    {
        std::string const database = folder.file(".ovapp_user_data/user_varno.db");
        std::vector<std::string> rows = TestSupport::TestDatabase::rows(database, "SELECT * FROM LevelInfo ORDER BY Filename");
        for (std::string const& row :
             TestSupport::TestDatabase::rows(database, "SELECT * FROM LevelPackInfo ORDER BY PackName"))
            rows.push_back(row);
        return rows;
    }

    std::string const kFrames = "1,20,62,100,150";
    TestSupport::TempDir mFirst;
    TestSupport::TempDir mSecond;
    std::unique_ptr<TestSupport::BusyLoad> mLoad;
};

TEST_F(ReproducibleRunHeadlessTest, TwoRunsOfOneScriptGiveTheSameFramesAndSound)
{
    TestSupport::ProgramRun const first = runIn(mFirst);
    ASSERT_EQ(0, first.exitStatus) << first.output;
    TestSupport::ProgramRun const second = runIn(mSecond);
    ASSERT_EQ(0, second.exitStatus) << second.output;

    for (char const* name : {"frame-000001.png", "frame-000020.png", "frame-000062.png", "frame-000100.png",
                             "frame-000150.png"}) {
        SCOPED_TRACE(name);
        std::string const one = TestSupport::readWholeFile(mFirst.file(std::string("frames/") + name));
        ASSERT_FALSE(one.empty());
        EXPECT_TRUE(one == TestSupport::readWholeFile(mSecond.file(std::string("frames/") + name)));
    }
    std::string const sound = TestSupport::readWholeFile(mFirst.file("sound.wav"));
    // 150 frames of 40 ms: 96000 samples after the 44-byte header.
    ASSERT_EQ(44u + 2u * 96000u, sound.size());
    // Something was heard: the menu's music or the entrance's sounds.
    EXPECT_NE(std::string(sound.size() - 44, '\0'), sound.substr(44));
    EXPECT_TRUE(sound == TestSupport::readWholeFile(mSecond.file("sound.wav")));
}

TEST_F(ReproducibleRunHeadlessTest, AWinOfFirstDropsIsTheSameOnAnIdleAndOnABusyMachine)
{
    ASSERT_NO_FATAL_FAILURE(passTutorialIn(mFirst, mSecond));
    TestSupport::ProgramRun const idle = winIn(mFirst);
    ASSERT_EQ(0, idle.exitStatus) << idle.output;
    ASSERT_EQ("", E2E::waitRanOut(idle)) << idle.output;
    unsigned long long turns = 0;
    TestSupport::ProgramRun busy;
    {
        // The second win on two cores, both kept spinning: the game gets about
        // one core's time for all its threads, however many the machine has,
        // and the rest of the machine stays free for the other tests.
        TestSupport::BusyLoad load(600.0, 2);
        busy = winIn(mSecond);
        turns = load.turns();
    }
    ASSERT_EQ(0, busy.exitStatus) << busy.output;
    ASSERT_EQ("", E2E::waitRanOut(busy)) << busy.output;
    EXPECT_GT(turns, 0u);

    for (char const* name : {"menu", "level", "dig", "fall", "results"}) {
        SCOPED_TRACE(name);
        std::string const shot = std::string("frames/") + name + ".png";
        std::string const one = TestSupport::readWholeFile(mFirst.file(shot));
        ASSERT_FALSE(one.empty());
        EXPECT_TRUE(one == TestSupport::readWholeFile(mSecond.file(shot)));
    }
    // Both runs ended at the same frame, with the same sound.
    EXPECT_EQ(E2E::heardFrames(idle), E2E::heardFrames(busy));
    std::string const sound = TestSupport::readWholeFile(mFirst.file("sound.wav"));
    ASSERT_GT(sound.size(), 44u);
    EXPECT_TRUE(sound == TestSupport::readWholeFile(mSecond.file("sound.wav")));
    std::vector<std::string> const rows = savedRows(mFirst);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows, savedRows(mSecond));
}

// A fixture of its own, so that the armhf run picks this test alone.
class PinnedSaveHeadlessTest : public ReproducibleRunHeadlessTest {};

TEST_F(PinnedSaveHeadlessTest, AWinOfFirstDropsLeavesThePinnedSave)
{
    ASSERT_NO_FATAL_FAILURE(passTutorialIn(mFirst, mSecond));
    TestSupport::ProgramRun const run = winIn(mFirst);
    ASSERT_EQ(0, run.exitStatus) << run.output;
    ASSERT_EQ("", E2E::waitRanOut(run)) << run.output;
    std::vector<std::string> made;
    for (std::string const& row : TestSupport::TestDatabase::dump(mFirst.file(".ovapp_user_data/user_varno.db")))
        made.push_back(TestSupport::GoldenFile::oneLine(row));
    ASSERT_FALSE(made.empty());
    std::string const path = std::string(VARNO_SOURCE_DIR) + "/tests/golden/first_drops_win_save.txt";
    if (TestSupport::GoldenFile::repinning()) {
        ASSERT_TRUE(TestSupport::GoldenFile::write(
            path,
            "The save after first_drops is won from the main menu, headless on 2026-12-15:\n"
            "every table's rows (support/TestDatabase.h). Re-pinned by VARNO_REPIN=1 (docs/testing.md).",
            made));
        return;
    }
    std::vector<std::string> const pinned = TestSupport::GoldenFile::read(path);
    ASSERT_FALSE(pinned.empty()) << path << " is missing; VARNO_REPIN=1 writes it";
    EXPECT_EQ("", TestSupport::GoldenFile::firstDifference(pinned, made)) << path;
}

} // namespace
