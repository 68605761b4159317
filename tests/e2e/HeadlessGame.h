// What the end-to-end tests share: a run of the real game headless in a
// temporary folder, its saved frames, and the scripted steps into a level.
#pragma once

#include "support/BusyLoad.h"
#include "support/ImageFiles.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace E2E {

// One saved frame, top row first.
class Frame {
public:
    explicit Frame(std::string const& path);

    bool loaded() const;
    unsigned char const* at(int x, int y) const;
    // Within 8 of the colour in each channel.
    bool is(int x, int y, int r, int g, int b) const;
    // The menu buttons' own picture, green (its edges blend with the white frame).
    bool greenButton(int x, int y) const;
    // The main menu's loading bar, drawn from the first frame.
    bool loadingBar() const;

private:
    TestSupport::RgbaImage mImage;
};

// Script lines: a wait for a printed line (format in platform/EventScript.h),
// a tap (press, release two frames later), a named capture.
std::string waitFor(std::string const& text, unsigned frames = 1500);
std::string tap(unsigned frame, int x, int y);
std::string capture(unsigned frame, std::string const& name);
// A stroke pressed at (x0, y0) on frame start, moved in eight steps, released
// at (x1, y1) on frame start + 9.
std::string stroke(unsigned start, int x0, int y0, int x1, int y1);
// The world select's pack tiles, four to a screen: the middle of the tile at
// `place` on the strip (0 first) before the strip is dragged.
int packTileX(int place);
int const kPackTileY = 330;
// The platform's report of a wait that ran out, empty when none did.
std::string waitRanOut(TestSupport::ProgramRun const& run);
// The frames at which the run's waits heard their lines, in order.
std::vector<unsigned> heardFrames(TestSupport::ProgramRun const& run);

// Where each of the lines first appears in the text; npos when missing.
std::vector<size_t> positions(std::string const& text, std::vector<std::string> const& lines);
size_t occurrences(std::string const& text, std::string const& fragment);

// The game's folder: the built content linked in, the save database written
// under it on the first run. With VARNO_BUSY_LOAD=1 every core is kept busy
// for the test's length.
class HeadlessGameTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    TestSupport::ProgramRun runGame(std::vector<std::string> const& arguments);
    // The save a first Play that showed the tutorial leaves, so later runs go
    // straight on to the world select.
    void passTutorial();
    // The frame saved under --capture-dir=frames for frame number f.
    std::string framePath(unsigned f) const;
    // The script's capture NAME under --capture-dir=frames.
    std::string shotPath(std::string const& name) const;
    std::string userDatabase() const;
    // The save's LevelInfo COLUMNS of LEVEL (its file name without the
    // extension), "|"-joined, or "no row".
    std::string levelRow(std::string const& level, std::string const& columns) const;
    // The option that names the sample store the build makes, as a folder.
    static std::string sampleStoreOption();

    TestSupport::TempDir mDir;
    std::unique_ptr<TestSupport::BusyLoad> mLoad;
};

// The steps from the main menu into the first pack's first level
// (first_drops), as script lines; later lines count from the level's start.
// The tutorial comes only on a fresh folder's first Play, so a run that
// passed it already must come first (firstPlayScript).
void enterFirstLevelFromMainMenu(std::string& script);
// The same steps on a save whose tutorial was never seen (a fresh seed's
// copy): Play shows it, and its forward button goes on to the world select.
void enterFirstLevelPastTheTutorial(std::string& script);
// Writes into the folder the save a first Play leaves (HeadlessGameTest::passTutorial).
void writeSaveAfterFirstPlay(TestSupport::TempDir const& folder);
// A run whose Play shows the tutorial once, so later runs go straight on.
std::string const& firstPlayScript();
// The same Play, quitting as soon as the tutorial shows (some 130 frames
// after the tap): the save has then stored that it was seen.
std::string const& passTutorialScript();

// Three strokes down through first_drops' shelf, after the intro pan onto the
// hero's home, counted from the level's start; returns the frame of the first
// stroke. The water then falls into the goal chamber and the level is won
// some 200 frames later.
unsigned digThroughFirstDropsShelf(std::string& script);

// first_drops won with its three star seeds, counted from the level's start:
// a cut through the basin's side wall, then two strokes down through the
// shelf; returns the frame of the first cut.
unsigned winFirstDropsWithThreeStars(std::string& script);

// Once a win's results are published, a tap on the pop-up's Next as soon as
// its buttons take one.
void nextFromResults(std::string& script);

// Pixels of first_drops' goal door in the strong cyan of its lit lights.
int litDoorLights(Frame const& frame);

} // namespace E2E
