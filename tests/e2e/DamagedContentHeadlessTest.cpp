// The real game on damaged content and old saves, headless: a level picture
// cut short is reported on standard error and the player is led back to the
// level select; a save of an earlier build still lists its levels.
#include "HeadlessGame.h"

#include "support/FileText.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class DamagedContentHeadlessTest : public E2E::HeadlessGameTest {
protected:
    // The built content again, file by file as links, so one file can be
    // replaced without touching the build's own folder.
    void linkContentFileByFile()
    {
        fs::path const folder = mDir.file("Varno");
        fs::remove(folder);
        fs::path const content = fs::path(VARNO_CONTENT_DIR) / "Varno";
        fs::create_directory(folder);
        for (fs::directory_entry const& entry : fs::recursive_directory_iterator(content)) {
            fs::path const target = folder / fs::relative(entry.path(), content);
            if (entry.is_directory())
                fs::create_directory(target);
            else
                fs::create_symlink(entry.path(), target);
        }
    }

    // The file below Varno/ replaced by its first half.
    void cutShort(std::string const& relative)
    {
        fs::path const file = fs::path(mDir.file("Varno")) / relative;
        std::string const whole = TestSupport::readWholeFile(fs::read_symlink(file).string());
        ASSERT_GT(whole.size(), 100u);
        fs::remove(file);
        std::ofstream(file.string(), std::ios::binary) << whole.substr(0, whole.size() / 2);
    }

    // The first level's file below Varno/ cut short: past the tutorial, entering
    // the level logs the World's lines given and the screen's refusal, and
    // leads back to the level select.
    void expectTheFirstLevelRefused(std::string const& relative, std::vector<std::string> const& worldSays)
    {
        linkContentFileByFile();
        ASSERT_NO_FATAL_FAILURE(cutShort(relative));
        ASSERT_NO_FATAL_FAILURE(passTutorial());

        std::string script;
        E2E::enterFirstLevelFromMainMenu(script);
        // The lines come in the frame the level starts loading, before the wait above has heard its own.
        script += E2E::waitFor("[Screen_LevelSelect] enter") + E2E::capture(60, "back") + "61 quit\n";
        TestSupport::ProgramRun const run = runGame({"--script=" + mDir.write("input.txt", script),
                                                     "--quit-frame=5000", "--capture-dir=" + mDir.file("frames")});
        ASSERT_FALSE(run.timedOut) << run.output;
        ASSERT_EQ(0, run.exitStatus) << run.output;
        ASSERT_EQ("", E2E::waitRanOut(run)) << run.output;
        // Said on standard error with its tag and severity, by the World and by the screen.
        for (std::string const& line : worldSays)
            EXPECT_NE(std::string::npos, run.output.find(line)) << line << "\n" << run.output;
        size_t const said = run.output.find("[HVQ] error: Screen_Game: level '");
        ASSERT_NE(std::string::npos, said) << run.output;
        EXPECT_NE(std::string::npos, run.output.find("LP_ONE/first_drops.png' did not load", said)) << run.output;
        EXPECT_EQ(2u, E2E::occurrences(run.output, "[Screen_LevelSelect] enter")) << run.output;
        EXPECT_TRUE(E2E::Frame(shotPath("back")).loaded());
    }

    // Play on the menu of a fresh folder, whose first Play shows the tutorial;
    // the run says what it met.
    void expectPlayLeadsOnToTheTutorial(std::string const& said)
    {
        std::string const script = E2E::firstPlayScript() + E2E::waitFor("[Screen_Tutorial] enter", 400) +
                                   E2E::capture(30, "tutorial") + "31 quit\n";
        TestSupport::ProgramRun const run = runGame({"--script=" + mDir.write("input.txt", script),
                                                     "--quit-frame=3000", "--capture-dir=" + mDir.file("frames")});
        ASSERT_FALSE(run.timedOut) << run.output;
        ASSERT_EQ(0, run.exitStatus) << run.output;
        ASSERT_EQ("", E2E::waitRanOut(run)) << run.output;
        EXPECT_NE(std::string::npos, run.output.find(said)) << run.output;
        EXPECT_TRUE(E2E::Frame(shotPath("tutorial")).loaded());
    }
};

TEST_F(DamagedContentHeadlessTest, ALevelPictureCutShortIsReportedAndLeadsBackToTheLevelSelect)
{
    expectTheFirstLevelRefused("Levels/LP_ONE/first_drops.png", {"[HVQ] error: World: level image"});
}

// A level file cut in half would open a level without its goal, which no
// play could win: it is refused as a damaged picture is.
TEST_F(DamagedContentHeadlessTest, ALevelObjectFileCutInHalfIsRefusedAndLeadsBackToTheLevelSelect)
{
    expectTheFirstLevelRefused("Levels/LP_ONE/first_drops.xml",
                               {"[HVQ] error: World: object file", "does not read as an Objects file; the level is refused"});
}

// A save of an earlier build lacks the columns the level queries name; the
// start-up adds them, so the first pack's level select lists its levels and
// its first level starts.
TEST_F(DamagedContentHeadlessTest, ASaveOfAnEarlierSchemaStillListsAndStartsTheFirstPacksLevels)
{
    ASSERT_NO_FATAL_FAILURE(passTutorial());
    ASSERT_TRUE(TestSupport::TestDatabase::make(userDatabase(), {"DELETE FROM LevelInfo WHERE ID >= 9",
                                                                 "ALTER TABLE LevelInfo DROP COLUMN IsBonus",
                                                                 "ALTER TABLE LevelInfo DROP COLUMN ForceVO"}));
    std::string script;
    E2E::enterFirstLevelFromMainMenu(script);
    script += "1 quit\n";
    TestSupport::ProgramRun const run =
        runGame({"--script=" + mDir.write("input.txt", script), "--quit-frame=3000", "--log-level=notice"});
    ASSERT_FALSE(run.timedOut) << run.output;
    ASSERT_EQ(0, run.exitStatus) << run.output;
    ASSERT_EQ("", E2E::waitRanOut(run)) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("cannot be read")) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("ADD COLUMN \"IsBonus\"")) << run.output;
    EXPECT_EQ(TestSupport::TestDatabase::rows(mDir.file("Varno/Data/varno.db"), "SELECT COUNT(*) FROM LevelInfo"),
              TestSupport::TestDatabase::rows(userDatabase(), "SELECT COUNT(*) FROM LevelInfo"));
}

// Content is read from the content folder only: traced from the start to the
// main menu, no file is looked for as "/Varno/..." at the root, so a folder of
// that name on the device could never stand in for the game's own.
TEST_F(DamagedContentHeadlessTest, NoContentFileIsLookedForAtTheRoot)
{
    if (access("/usr/bin/strace", X_OK) != 0)
        GTEST_SKIP() << "strace is not installed (tools/install-deps.sh installs it)";
    std::string const script = E2E::waitFor("[Screen_MainMenu] enter") + "1 quit\n";
    std::string const trace = mDir.file("files.trace");
    TestSupport::ProgramRun const run = TestSupport::ProgramRun::run(
        "/usr/bin/strace", {"-f", "-qq", "-e", "trace=%file", "-o", trace, VARNO_EXECUTABLE, "--headless",
                            "--script=" + mDir.write("input.txt", script), "--quit-frame=2000"},
        mDir.path(), 600.0);
    ASSERT_FALSE(run.timedOut) << run.output;
    ASSERT_EQ(0, run.exitStatus) << run.output;
    ASSERT_EQ("", E2E::waitRanOut(run)) << run.output;
    std::string const calls = TestSupport::readWholeFile(trace);
    EXPECT_GT(E2E::occurrences(calls, "\"./Varno/"), 20u);
    size_t const atRoot = calls.find("\"/Varno/");
    EXPECT_EQ(std::string::npos, atRoot) << calls.substr(calls.rfind('\n', atRoot) + 1, 200);
}

// A hero whose skeleton or animations cannot be read cannot run Play's
// entrance; Play must still lead on.
TEST_F(DamagedContentHeadlessTest, PlayLeadsOnWithTheHerosSkeletonDeleted)
{
    linkContentFileByFile();
    fs::remove(fs::path(mDir.file("Varno")) / "Skeletons/varno-skel.skeleton");
    expectPlayLeadsOnToTheTutorial("the hero cannot play its entrance");
}

TEST_F(DamagedContentHeadlessTest, PlayLeadsOnWithTheHerosAnimationsGarbage)
{
    linkContentFileByFile();
    fs::path const file = fs::path(mDir.file("Varno")) / "Animations/varno-skel-anims.xml";
    fs::remove(file);
    std::ofstream(file.string(), std::ios::binary) << "\x7fgarbage <Anim";
    expectPlayLeadsOnToTheTutorial("the hero cannot play its entrance");
}

// A main menu whose layout is garbage gets the program's own Play, Settings
// and Quit; Play leads on.
TEST_F(DamagedContentHeadlessTest, PlayLeadsOnWithAGarbageMenuLayout)
{
    linkContentFileByFile();
    fs::path const file = fs::path(mDir.file("Varno")) / "Data/SN_MainMenu.xml";
    fs::remove(file);
    std::ofstream(file.string(), std::ios::binary) << "<Widgets><Widget type=";
    expectPlayLeadsOnToTheTutorial("could not be read; Play, Settings and Quit stand in its place");
}

// With a garbage menu layout the back key still brings the quit dialogue,
// and the fault is logged as an error.
TEST_F(DamagedContentHeadlessTest, AGarbageMenuLayoutIsLoggedAndTheBackKeyStillAsksToQuit)
{
    linkContentFileByFile();
    fs::path const file = fs::path(mDir.file("Varno")) / "Data/SN_MainMenu.xml";
    fs::remove(file);
    std::ofstream(file.string(), std::ios::binary) << "<Widgets><Widget type=";
    std::string const script = E2E::waitFor("[Screen_MainMenu] enter") + "70 key 412 press\n71 key 412 release\n" +
                               E2E::waitFor("[Screen_Dialogue] enter", 200) + E2E::capture(30, "asked") + "31 quit\n";
    TestSupport::ProgramRun const run = runGame({"--script=" + mDir.write("input.txt", script), "--quit-frame=3000",
                                                 "--capture-dir=" + mDir.file("frames")});
    ASSERT_FALSE(run.timedOut) << run.output;
    ASSERT_EQ(0, run.exitStatus) << run.output;
    ASSERT_EQ("", E2E::waitRanOut(run)) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("error: Screen_MainMenu: layout /Varno/Data/SN_MainMenu.xml could not be read"))
        << run.output;
    EXPECT_TRUE(E2E::Frame(shotPath("asked")).loaded());
}

} // namespace
