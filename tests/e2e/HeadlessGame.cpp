#include "HeadlessGame.h"

#include "support/TestDatabase.h"

#include <unistd.h>

#include <filesystem>

#include <cstdio>

namespace E2E {

namespace {

// Frames from a screen's enter line until its buttons take a press, with the
// fixed 40 ms frame clock.
unsigned const kMenuReady = 70;
unsigned const kWorldSelectReady = 118;
unsigned const kLevelSelectReady = 90;
unsigned const kTutorialReady = 90;
// From first_drops' start to the end of its intro pan onto the hero's home.
unsigned const kFirstDropsPanned = 235;

bool near(int value, int wanted)
{
    return value >= wanted - 8 && value <= wanted + 8;
}

} // namespace

Frame::Frame(std::string const& path) : mImage(TestSupport::ImageFiles::readPngFile(path)) {}

bool Frame::loaded() const
{
    return mImage.width == 1280 && mImage.height == 720;
}

unsigned char const* Frame::at(int x, int y) const
{
    return mImage.rgba.data() + (static_cast<size_t>(y) * mImage.width + x) * 4;
}

bool Frame::is(int x, int y, int r, int g, int b) const
{
    return near(at(x, y)[0], r) && near(at(x, y)[1], g) && near(at(x, y)[2], b);
}

bool Frame::greenButton(int x, int y) const
{
    return at(x, y)[1] > at(x, y)[0] + 60 && at(x, y)[1] > at(x, y)[2] + 30;
}

bool Frame::loadingBar() const
{
    return is(900, 400, 30, 30, 40) || is(900, 400, 250, 200, 40);
}

std::string waitFor(std::string const& text, unsigned frames)
{
    return "wait \"" + text + "\" " + std::to_string(frames) + "\n";
}

std::string tap(unsigned frame, int x, int y)
{
    std::string const at = " " + std::to_string(x) + " " + std::to_string(y) + "\n";
    return std::to_string(frame) + " press" + at + std::to_string(frame + 2) + " release" + at;
}

std::string capture(unsigned frame, std::string const& name)
{
    return std::to_string(frame) + " capture " + name + "\n";
}

std::string waitRanOut(TestSupport::ProgramRun const& run)
{
    size_t const at = run.output.find("not printed within");
    if (at == std::string::npos)
        return std::string();
    size_t const start = run.output.rfind('\n', at);
    return run.output.substr(start == std::string::npos ? 0 : start + 1, run.output.find('\n', at) - start);
}

std::vector<unsigned> heardFrames(TestSupport::ProgramRun const& run)
{
    std::vector<unsigned> frames;
    std::string const mark = ": heard at frame ";
    for (size_t at = run.output.find(mark); at != std::string::npos; at = run.output.find(mark, at + 1))
        frames.push_back(static_cast<unsigned>(std::stoul(run.output.substr(at + mark.size()))));
    return frames;
}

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

void HeadlessGameTest::SetUp()
{
    std::string const content = std::string(VARNO_CONTENT_DIR) + "/Varno";
    ASSERT_EQ(0, symlink(content.c_str(), mDir.file("Varno").c_str()));
    // The intro show stands beside the Varno folder, at "/PuppetShows".
    std::string const shows = std::string(VARNO_CONTENT_DIR) + "/PuppetShows";
    ASSERT_EQ(0, symlink(shows.c_str(), mDir.file("PuppetShows").c_str()));
    if (TestSupport::BusyLoad::requested())
        mLoad.reset(new TestSupport::BusyLoad());
}

void HeadlessGameTest::TearDown() { mLoad.reset(); }

TestSupport::ProgramRun HeadlessGameTest::runGame(std::vector<std::string> const& arguments)
{
    std::vector<std::string> all = {"--headless"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    // A script's waits bound the run in frames; this bound is only for a run that hangs.
    return TestSupport::ProgramRun::run(VARNO_EXECUTABLE, all, mDir.path(), 600.0);
}

void HeadlessGameTest::passTutorial()
{
    ASSERT_NO_FATAL_FAILURE(writeSaveAfterFirstPlay(mDir));
}

void writeSaveAfterFirstPlay(TestSupport::TempDir const& folder)
{
    // What the first Play leaves in a fresh folder: the seed's copy with the
    // tutorial seen (the content version, noted at every start, follows on the
    // next). VarnoHeadlessTest plays that first Play itself.
    std::string const save = folder.file(".ovapp_user_data/user_varno.db");
    std::filesystem::create_directories(folder.file(".ovapp_user_data"));
    std::filesystem::copy_file(std::string(VARNO_CONTENT_DIR) + "/Varno/Data/varno.db", save);
    ASSERT_TRUE(TestSupport::TestDatabase::make(save, {"UPDATE Settings SET Value = 0 WHERE Name = 'FirstActivation'"}));
}

std::string HeadlessGameTest::framePath(unsigned f) const
{
    char name[64];
    std::snprintf(name, sizeof(name), "frames/frame-%06u.png", f);
    return mDir.file(name);
}

std::string HeadlessGameTest::shotPath(std::string const& name) const
{
    return mDir.file("frames/" + name + ".png");
}

std::string HeadlessGameTest::userDatabase() const
{
    return mDir.file(".ovapp_user_data/user_varno.db");
}

std::string HeadlessGameTest::levelRow(std::string const& level, std::string const& columns) const
{
    std::vector<std::string> const rows = TestSupport::TestDatabase::rows(
        userDatabase(), "SELECT " + columns + " FROM LevelInfo WHERE Filename = '" + level + "'");
    return rows.empty() ? std::string("no row") : rows[0];
}

std::string HeadlessGameTest::sampleStoreOption() { return std::string("--store=") + VARNO_STORE_DIR; }

std::string const& firstPlayScript()
{
    static std::string const script = waitFor("[Screen_MainMenu] enter") + tap(kMenuReady, 640, 400);
    return script;
}

std::string const& passTutorialScript()
{
    static std::string const script = firstPlayScript() + waitFor("[Screen_Tutorial] enter", 200) + "1 quit\n";
    return script;
}

int packTileX(int place)
{
    return 160 + 320 * place;
}

// Play leads to the world select, where the first pack's tile (leftmost) opens
// its door into the level select; there level "1" opens the tube's door, whose
// end starts the level behind a fade.
void enterFirstLevelFromMainMenu(std::string& script)
{
    script += waitFor("[Screen_MainMenu] enter") + tap(kMenuReady, 640, 400);
    script += waitFor("[Screen_WorldSelect] enter") + tap(kWorldSelectReady, packTileX(0), kPackTileY);
    script += waitFor("[Screen_LevelSelect] enter") + tap(kLevelSelectReady, 400, 180);
    script += waitFor("[Screen_Game] loading");
}

void enterFirstLevelPastTheTutorial(std::string& script)
{
    script += waitFor("[Screen_MainMenu] enter") + tap(kMenuReady, 640, 400);
    // The tutorial's forward button stands at (1110, 640).
    script += waitFor("[Screen_Tutorial] enter", 400) + tap(kTutorialReady, 1110, 640);
    script += waitFor("[Screen_WorldSelect] enter") + tap(kWorldSelectReady, packTileX(0), kPackTileY);
    script += waitFor("[Screen_LevelSelect] enter") + tap(kLevelSelectReady, 400, 180);
    script += waitFor("[Screen_Game] loading");
}

std::string stroke(unsigned start, int x0, int y0, int x1, int y1)
{
    std::string lines = std::to_string(start) + " press " + std::to_string(x0) + " " + std::to_string(y0) + "\n";
    for (int step = 1; step <= 8; ++step)
        lines += std::to_string(start + unsigned(step)) + " move " + std::to_string(x0 + (x1 - x0) * step / 8) + " " +
                 std::to_string(y0 + (y1 - y0) * step / 8) + "\n";
    return lines + std::to_string(start + 9) + " release " + std::to_string(x1) + " " + std::to_string(y1) + "\n";
}

unsigned digThroughFirstDropsShelf(std::string& script)
{
    // One screen pixel is 96 / 720 world units, a cell 6 pixels; the shelf's top is at row 300.
    unsigned const dig = kFirstDropsPanned;
    for (int n = 0; n < 3; ++n) {
        int const x = 576 + 60 * n;
        script += stroke(dig + unsigned(n) * 12, x, 280, x, 376);
    }
    return dig;
}

unsigned winFirstDropsWithThreeStars(std::string& script)
{
    unsigned const dig = kFirstDropsPanned;
    // Through the basin's right-hand dirt wall (cells 136 to 139, rows 44 to 49):
    // the water runs down the ramp over the corner's star seed.
    script += stroke(dig, 810, 285, 850, 285);
    // Then down through the shelf above the star seed in the fall; the rest of
    // the water falls past it to the chamber floor's seed and the intake.
    script += stroke(dig + 40, 600, 290, 600, 350);
    script += stroke(dig + 52, 610, 290, 610, 350);
    return dig;
}

void nextFromResults(std::string& script)
{
    // The buttons come in after the stars and the first notice, some 250 frames on.
    script += waitFor("_publishLevelResultsToFacebook()") + tap(300, 1170, 566);
}

// Unlit lights are dark grey; a lit one covers some 66 pixels, and the intro
// flashes one of them.
int litDoorLights(Frame const& frame)
{
    int lit = 0;
    for (int y = 410; y < 520; ++y)
        for (int x = 596; x < 686; ++x) {
            unsigned char const* p = frame.at(x, y);
            lit += (p[0] < 80 && p[1] > 150 && p[2] > 200) ? 1 : 0;
        }
    return lit;
}

} // namespace E2E
