// The real game headless after a scripted win of first_drops: the results
// pop-up slides in over the level with its notices, Next goes on to
// down_the_chute and Replay plays first_drops again, both read back from the
// save database; Next into a down_the_chute that buries a collectible starts
// it and leaves it to the player. Each run waits for the screens' lines.
#include "HeadlessGame.h"

#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using E2E::Frame;

class ResultsHeadlessTest : public E2E::HeadlessGameTest {
protected:
    // The buttons wait until after the pop-up's first notice (some 90 frames
    // after the results are published).
    static unsigned const kNoticeShown = 250;
    static unsigned const kButtonsTaken = 300;

    // From the main menu to the published results of a win of first_drops,
    // with the level's picture before the dig ("playing") and the results
    // with their notice ("results"); then a tap at (x, 566) on the pop-up.
    std::string winThenTap(int x)
    {
        std::string lines;
        E2E::enterFirstLevelFromMainMenu(lines);
        unsigned const dig = E2E::digThroughFirstDropsShelf(lines);
        lines += E2E::capture(dig - 5, "playing");
        lines += E2E::waitFor("_publishLevelResultsToFacebook()");
        lines += E2E::capture(kNoticeShown, "results") + E2E::tap(kButtonsTaken, x, 566);
        return lines;
    }

    TestSupport::ProgramRun play(std::string const& lines)
    {
        std::string const script = mDir.write("input.txt", lines);
        return runGame({"--script=" + script, "--quit-frame=5000", "--capture-dir=" + mDir.file("frames")});
    }

    std::string level(std::string const& columns, char const* file)
    {
        std::vector<std::string> const found = TestSupport::TestDatabase::rows(
            userDatabase(), "SELECT " + columns + " FROM LevelInfo WHERE Filename = '/Varno/Levels/LP_ONE/" +
                                std::string(file) + "'");
        return found.empty() ? std::string("no row") : found[0];
    }

    // Pixels of the notice line's red text (under the score board).
    static int noticePixels(Frame const& frame)
    {
        int red = 0;
        for (int y = 490; y < 530; ++y)
            for (int x = 520; x < 1120; ++x) {
                unsigned char const* p = frame.at(x, y);
                red += (p[0] > 110 && p[0] > p[1] + 70 && p[0] > p[2] + 70) ? 1 : 0;
            }
        return red;
    }

    // Of sample points across the score board, how many changed from the frame before.
    static int boardChanged(Frame const& before, Frame const& after)
    {
        int changed = 0;
        for (int y = 100; y <= 560; y += 46)
            for (int x = 520; x <= 1120; x += 60) {
                unsigned char const* a = before.at(x, y);
                unsigned char const* b = after.at(x, y);
                int const d = std::abs(int(a[0]) - int(b[0])) + std::abs(int(a[1]) - int(b[1])) +
                              std::abs(int(a[2]) - int(b[2]));
                changed += d > 30 ? 1 : 0;
            }
        return changed;
    }

    // Of sample points over the whole screen, how many nothing was drawn on.
    static int undrawn(Frame const& frame)
    {
        int empty = 0;
        for (int y = 2; y < 720; y += 16)
            for (int x = 2; x < 1280; x += 16)
                empty += frame.at(x, y)[3] < 255 ? 1 : 0;
        return empty;
    }

    // The board over the level, with its notice; around it the pop-up's own
    // tube, with no part of the screen left undrawn once the level stops drawing.
    void expectResultsShown()
    {
        Frame const playing(shotPath("playing"));
        Frame const results(shotPath("results"));
        ASSERT_TRUE(playing.loaded());
        ASSERT_TRUE(results.loaded());
        EXPECT_GT(boardChanged(playing, results), 40);
        EXPECT_GT(noticePixels(results), 40);
        EXPECT_EQ(0, undrawn(results));
    }
};

// A copy of the built content whose down_the_chute buries the pebble first of its objects.
void buryPebbleInDownTheChute(std::string const& folder)
{
    namespace fs = std::filesystem;
    fs::path const built = fs::path(VARNO_CONTENT_DIR) / "Varno";
    fs::path const own = fs::path(folder) / "Varno";
    fs::remove(own);
    fs::create_directory(own);
    for (fs::directory_entry const& entry : fs::directory_iterator(built)) {
        if (entry.path().filename() != "Levels")
            fs::create_directory_symlink(entry.path(), own / entry.path().filename());
    }
    fs::copy(built / "Levels", own / "Levels", fs::copy_options::recursive);
    fs::path const level = own / "Levels" / "LP_ONE" / "down_the_chute.xml";
    std::stringstream text;
    text << std::ifstream(level).rdbuf();
    std::string xml = text.str();
    size_t const first = xml.find("<Object ");
    ASSERT_NE(std::string::npos, first);
    xml.insert(first, "<Object name=\"collectible\"><GridLocation value=\"20,10\"/><Properties>"
                      "<Property name=\"Type\" value=\"collectible\"/>"
                      "<Property name=\"Filename\" value=\"/Varno/Objects/collectible_pebble.hs\"/>"
                      "<Property name=\"CollectibleID\" value=\"pebble\"/></Properties></Object>\n  ");
    std::ofstream(level) << xml;
}

// One run for what a win followed by Next shows: the pop-up with its notice,
// then down_the_chute started and, with the pebble buried in it, left to the
// player: not ended by itself, and its find's slot empty.
TEST_F(ResultsHeadlessTest, AWinShowsThePanelAndANoticeThenNextStartsDownTheChuteAndLeavesItToThePlayer)
{
    ASSERT_NO_FATAL_FAILURE(passTutorial());
    ASSERT_NO_FATAL_FAILURE(buryPebbleInDownTheChute(mDir.path()));
    // A count past 2^31 - 1 is counted on and written back whole.
    ASSERT_TRUE(TestSupport::TestDatabase::make(
        userDatabase(), {"UPDATE LevelInfo SET TimesPlayed = 4294967296 WHERE Filename = '/Varno/Levels/LP_ONE/down_the_chute'"}));
    // Next, then a look at the next level once it has started.
    std::string const lines =
        winThenTap(1170) + E2E::waitFor("[Screen_Game] loading /Varno/Levels/LP_ONE/down_the_chute") +
        E2E::capture(250, "started") + E2E::capture(390, "next") + "391 quit\n";
    TestSupport::ProgramRun const run = play(lines);
    ASSERT_EQ(0, run.exitStatus) << run.output;
    ASSERT_EQ("", E2E::waitRanOut(run)) << run.output;
    expectResultsShown();
    EXPECT_EQ("1", level("TimesFinished", "first_drops"));
    EXPECT_EQ("1", level("Unlocked", "down_the_chute"));
    EXPECT_EQ("4294967297", level("TimesPlayed", "down_the_chute"));
    // The level drawn: neither black nor left undrawn at its middle.
    Frame const started(shotPath("started"));
    ASSERT_TRUE(started.loaded());
    unsigned char const* middle = started.at(640, 360);
    EXPECT_TRUE(middle[3] == 255 && int(middle[0]) + int(middle[1]) + int(middle[2]) > 60);
    // Only first_drops' win is published: the next level does not end by itself.
    EXPECT_EQ(1u, E2E::occurrences(run.output, "_publishLevelResultsToFacebook()")) << run.output;
    // The pop-up is gone: no notice over the next level.
    Frame const next(shotPath("next"));
    ASSERT_TRUE(next.loaded());
    EXPECT_LT(noticePixels(next), 10) << "no results over the level";
    // The display's empty slot for the level's collectible, dark blue in its white ring.
    unsigned char const* slot = next.at(210, 40);
    EXPECT_GT(int(slot[2]), int(slot[0]) + 25);
}

TEST_F(ResultsHeadlessTest, ReplayPlaysFirstDropsAgain)
{
    ASSERT_NO_FATAL_FAILURE(passTutorial());
    int played = 0, retried = 0;
    ASSERT_EQ(2, std::sscanf(level("TimesPlayed, TimesRetried", "first_drops").c_str(), "%d|%d", &played, &retried));

    TestSupport::ProgramRun const run = play(winThenTap(470) + E2E::waitFor("[Screen_Game] loading /Varno/Levels/LP_ONE/first_drops") + "10 quit\n");
    ASSERT_EQ(0, run.exitStatus) << run.output;
    ASSERT_EQ("", E2E::waitRanOut(run)) << run.output;
    expectResultsShown();
    // The first play, and the replay with its retry.
    int playedAfter = 0, retriedAfter = 0;
    ASSERT_EQ(2, std::sscanf(level("TimesPlayed, TimesRetried", "first_drops").c_str(), "%d|%d", &playedAfter,
                             &retriedAfter));
    EXPECT_EQ(played + 2, playedAfter);
    EXPECT_EQ(retried + 1, retriedAfter);
}

// The player's route to all three star seeds: the pop-up shows three gold
// stars over their slots and the save keeps them.
TEST_F(ResultsHeadlessTest, AWinWithEveryStarSeedShowsThreeStarsAndKeepsThem)
{
    ASSERT_NO_FATAL_FAILURE(passTutorial());
    std::string lines;
    E2E::enterFirstLevelFromMainMenu(lines);
    E2E::winFirstDropsWithThreeStars(lines);
    lines += E2E::waitFor("_publishLevelResultsToFacebook()") + E2E::capture(kNoticeShown, "results") +
             std::to_string(kNoticeShown + 1) + " quit\n";
    TestSupport::ProgramRun const run = play(lines);
    ASSERT_EQ(0, run.exitStatus) << run.output;
    ASSERT_EQ("", E2E::waitRanOut(run)) << run.output;
    Frame const results(shotPath("results"));
    ASSERT_TRUE(results.loaded());
    // The stars' gold at the middle of each of the board's three star places.
    for (int x : {720, 820, 920})
        EXPECT_TRUE(results.is(x, 200, 250, 204, 60)) << "star at " << x;
    EXPECT_EQ("3|1", level("Stars, TimesFinished", "first_drops"));
}

} // namespace
