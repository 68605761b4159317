// The real game on damaged content, headless: a level picture cut short is
// reported on standard error and the player is led back to the level select.
#include "HeadlessGame.h"

#include "support/FileText.h"

#include <gtest/gtest.h>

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

    // Play on the menu of a fresh folder, whose first Play shows the tutorial.
    void expectPlayLeadsOnToTheTutorial()
    {
        std::string const script = E2E::firstPlayScript() + E2E::waitFor("[Screen_Tutorial] enter", 400) +
                                   E2E::capture(30, "tutorial") + "31 quit\n";
        TestSupport::ProgramRun const run = runGame({"--script=" + mDir.write("input.txt", script),
                                                     "--quit-frame=3000", "--capture-dir=" + mDir.file("frames")});
        ASSERT_FALSE(run.timedOut) << run.output;
        ASSERT_EQ(0, run.exitStatus) << run.output;
        ASSERT_EQ("", E2E::waitRanOut(run)) << run.output;
        EXPECT_NE(std::string::npos, run.output.find("the hero cannot play its entrance")) << run.output;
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

// A hero whose skeleton or animations cannot be read cannot run Play's
// entrance; Play must still lead on.
TEST_F(DamagedContentHeadlessTest, PlayLeadsOnWithTheHerosSkeletonDeleted)
{
    linkContentFileByFile();
    fs::remove(fs::path(mDir.file("Varno")) / "Skeletons/varno-skel.skeleton");
    expectPlayLeadsOnToTheTutorial();
}

TEST_F(DamagedContentHeadlessTest, PlayLeadsOnWithTheHerosAnimationsGarbage)
{
    linkContentFileByFile();
    fs::path const file = fs::path(mDir.file("Varno")) / "Animations/varno-skel-anims.xml";
    fs::remove(file);
    std::ofstream(file.string(), std::ios::binary) << "\x7fgarbage <Anim";
    expectPlayLeadsOnToTheTutorial();
}

// A main menu whose layout is garbage has no buttons; the back key still
// brings the quit dialogue, and the fault is logged as an error.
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
