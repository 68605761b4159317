#include "HeadlessGame.h"

#include <unistd.h>

#include <cstdio>

namespace E2E {

namespace {

// The level select is in place some 80 frames after the world select's press.
unsigned const kFirstLevelPressFrame = 460;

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
}

TestSupport::ProgramRun HeadlessGameTest::runGame(std::vector<std::string> const& arguments)
{
    std::vector<std::string> all = {"--headless"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return TestSupport::ProgramRun::run(VARNO_EXECUTABLE, all, mDir.path(), 120.0);
}

std::string HeadlessGameTest::framePath(unsigned f) const
{
    char name[64];
    std::snprintf(name, sizeof(name), "frames/frame-%06u.png", f);
    return mDir.file(name);
}

std::string HeadlessGameTest::userDatabase() const
{
    return mDir.file(".ovapp_user_data/user_varno.db");
}

std::string const& firstPlayScript()
{
    static std::string const script = "70 press 640 400\n72 release 640 400\n";
    return script;
}

// Play leads to the world select, where the first pack's tile (centred) opens
// its door into the level select; there level "1" opens the tube's door, whose
// end starts the level behind a fade.
unsigned enterFirstLevelFromMainMenu(std::string& script)
{
    script += "70 press 640 400\n72 release 640 400\n";
    script += "320 press 640 380\n322 release 640 380\n";
    script += std::to_string(kFirstLevelPressFrame) + " press 400 180\n" + std::to_string(kFirstLevelPressFrame + 2) +
              " release 400 180\n";
    return kFirstLevelPressFrame + 80;
}

unsigned digThroughFirstDropsShelf(std::string& script, unsigned playing)
{
    // The intro pan takes up to 4 s of game time, about 140 frames on a fast machine.
    // One screen pixel row is 96 / 720 world units; the shelf's top is at row 330.
    unsigned const dig = playing + 205;
    for (int stroke = 0; stroke < 3; ++stroke) {
        unsigned const start = dig + unsigned(stroke) * 12;
        int const x = 610 + 30 * stroke;
        script += std::to_string(start) + " press " + std::to_string(x) + " 320\n";
        for (int step = 1; step <= 8; ++step)
            script += std::to_string(start + unsigned(step)) + " move " + std::to_string(x) + " " +
                      std::to_string(320 + 6 * step) + "\n";
        script += std::to_string(start + 9) + " release " + std::to_string(x) + " 368\n";
    }
    return dig;
}

// Unlit lights are dark grey; the hero beside the door shows a little cyan.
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

} // namespace E2E
