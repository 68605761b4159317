// The world select end to end: the real game headless from the main menu to
// the pack tiles, the locked pack's prompt, the open pack's door into its
// level select, and a pack that unlocks when the stars are in.
#include "HeadlessGame.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using E2E::Frame;

class WorldSelectHeadlessTest : public E2E::HeadlessGameTest {
protected:
    // A fresh folder's first Play shows the tutorial; this run passes it.
    void passFirstPlay()
    {
        ASSERT_NO_FATAL_FAILURE(passTutorial());
    }

    // Play, then the lines below count from the world select's start.
    static std::string fromTheMenu()
    {
        return E2E::waitFor("[Screen_MainMenu] enter") + E2E::tap(70, 640, 400) + E2E::waitFor("[Screen_WorldSelect] enter");
    }

    TestSupport::ProgramRun play(std::string const& script)
    {
        TestSupport::ProgramRun run =
            runGame({"--script=" + script, "--quit-frame=5000", "--capture-dir=" + mDir.file("frames")});
        EXPECT_EQ("", E2E::waitRanOut(run)) << run.output;
        return run;
    }

    std::string packUnlocked(std::string const& pack)
    {
        std::vector<std::string> const rows = TestSupport::TestDatabase::rows(
            userDatabase(), "SELECT Unlocked FROM LevelPackInfo WHERE PackName = '" + pack + "'");
        return rows.empty() ? std::string("none") : rows[0];
    }

    // Under each pack tile's title band runs a ribbon of the pack's own colour
    // (the generated pack pictures), looked at near the tile's left edge.
    static int bandX(int place) { return E2E::packTileX(place) - 110; }
    static int const kBandY = 268;
    static bool packOne(Frame const& frame) { return frame.is(bandX(0), kBandY, 60, 140, 200); }
    static bool packTwo(Frame const& frame) { return frame.is(bandX(1), kBandY, 200, 110, 40); }
    static bool packBonus(Frame const& frame) { return frame.is(bandX(2), kBandY, 120, 60, 170); }
    // The locked look's grey bars.
    static bool lockedBars(Frame const& frame, int x, int y)
    {
        return frame.is(x, y, 110, 110, 120) || frame.is(x, y, 80, 80, 90);
    }
    // White text pixels in the box from (left, top) up to (right, bottom).
    static int whitePixels(Frame const& frame, int left, int top, int right, int bottom)
    {
        int count = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                count += frame.at(x, y)[0] > 225 && frame.at(x, y)[1] > 225 && frame.at(x, y)[2] > 225 ? 1 : 0;
        return count;
    }
};

// Tiles from some 100 frames after the world select's start, four to the screen:
// LP_ONE, LP_TWO, LP_BONUS, LP_THREE from the left.
TEST_F(WorldSelectHeadlessTest, ALockedPackAsksAndAnOpenPackLeadsIntoItsLevelSelect)
{
    passFirstPlay();
    // From the world select's start: the locked pack, the prompt's OK, the open pack.
    std::string const script = mDir.write(
        "input.txt", fromTheMenu() + E2E::capture(98, "tiles") + E2E::tap(118, E2E::packTileX(1), E2E::kPackTileY) + E2E::capture(178, "prompt") +
                         E2E::tap(198, 640, 480) + E2E::capture(248, "answered") + E2E::tap(258, E2E::packTileX(0), E2E::kPackTileY) +
                         E2E::capture(428, "level-select") + "438 quit\n");
    TestSupport::ProgramRun const run = play(script);
    Frame const tiles(shotPath("tiles"));
    Frame const prompt(shotPath("prompt"));
    Frame const answered(shotPath("answered"));
    Frame const levelSelect(shotPath("level-select"));
    ASSERT_TRUE(tiles.loaded() && prompt.loaded() && answered.loaded() && levelSelect.loaded());

    EXPECT_TRUE(packOne(tiles));
    EXPECT_TRUE(lockedBars(tiles, bandX(1), kBandY) || lockedBars(tiles, bandX(1), kBandY + 10));
    EXPECT_TRUE(packBonus(tiles));
    EXPECT_FALSE(packTwo(tiles));
    // "Locked" in sight on the locked tile's lowest band, below its lock keeper
    // and between the two bubbles.
    EXPECT_GT(whitePixels(tiles, E2E::packTileX(1) - 40, 408, E2E::packTileX(1) + 40, 438), 20);

    // The prompt's OK button over the dimmed tiles, then the tiles again.
    EXPECT_TRUE(prompt.greenButton(640, 480));
    EXPECT_FALSE(packOne(prompt));
    EXPECT_TRUE(packOne(answered));

    // The door led into the first pack's level select; the pack tiles are gone.
    EXPECT_NE(std::string::npos, run.output.find("[Screen_LevelSelect] enter LP_ONE 0/9")) << run.output;
    EXPECT_FALSE(packOne(levelSelect));
    EXPECT_EQ("0", packUnlocked("LP_TWO"));
}

TEST_F(WorldSelectHeadlessTest, FourStarsUnlockTheSecondPackOnTheSpot)
{
    passFirstPlay();
    ASSERT_TRUE(TestSupport::TestDatabase::make(userDatabase(), {"UPDATE LevelInfo SET Stars = 3 WHERE ID = 1",
                                                                 "UPDATE LevelInfo SET Stars = 1 WHERE ID = 2"}));
    ASSERT_EQ("0", packUnlocked("LP_TWO"));
    std::string const script =
        mDir.write("input.txt", fromTheMenu() + E2E::capture(98, "waiting") + E2E::capture(548, "unlocked") + "558 quit\n");
    TestSupport::ProgramRun const run = play(script);
    Frame const waiting(shotPath("waiting"));
    Frame const unlocked(shotPath("unlocked"));
    ASSERT_TRUE(waiting.loaded() && unlocked.loaded());
    EXPECT_TRUE(lockedBars(waiting, bandX(1), kBandY) || lockedBars(waiting, bandX(1), kBandY + 10));
    EXPECT_TRUE(packTwo(unlocked));
    EXPECT_TRUE(packOne(unlocked));
    EXPECT_EQ("1", packUnlocked("LP_TWO"));
}

// With four stars from the first pack in the save, Chapter Two's tile opens
// at once and its first level, steam_rising, loads and shows.
TEST_F(WorldSelectHeadlessTest, FourStarsOpenChapterTwoAndItsFirstLevelPlays)
{
    passFirstPlay();
    ASSERT_TRUE(TestSupport::TestDatabase::make(userDatabase(), {"UPDATE LevelInfo SET Stars = 3 WHERE ID = 1",
                                                                 "UPDATE LevelInfo SET Stars = 1 WHERE ID = 2"}));
    std::string const script = mDir.write(
        "input.txt", fromTheMenu() + E2E::tap(560, E2E::packTileX(1), E2E::kPackTileY) + E2E::waitFor("[Screen_LevelSelect] enter LP_TWO") +
                         E2E::tap(90, 400, 180) + E2E::waitFor("[Screen_Game] loading /Varno/Levels/LP_TWO/steam_rising") +
                         E2E::capture(240, "level") + "250 quit\n");
    TestSupport::ProgramRun const run = play(script);
    ASSERT_FALSE(run.timedOut) << run.output;
    ASSERT_EQ(0, run.exitStatus) << run.output;
    EXPECT_EQ("1", packUnlocked("LP_TWO"));
    Frame const level(shotPath("level"));
    ASSERT_TRUE(level.loaded());
    // The level across the screen: the dark shaft up its middle, grey rock
    // out to both sides, and the pack tiles gone.
    unsigned char const* shaft = level.at(640, 300);
    EXPECT_TRUE(shaft[0] < 80 && shaft[1] < 80 && shaft[2] < 80);
    for (int x : {100, 1200}) {
        unsigned char const* rock = level.at(x, 400);
        EXPECT_TRUE(rock[0] > 80 && std::abs(int(rock[0]) - int(rock[2])) < 30) << x;
    }
    EXPECT_FALSE(packTwo(level));
}

} // namespace
