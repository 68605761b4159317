// The real game headless after a scripted win of first_drops: the results
// pop-up slides in over the level with its notices, Next goes on to
// down_the_chute and Replay plays first_drops again, both read back from the
// save database.
#include "HeadlessGame.h"

#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using E2E::Frame;

class ResultsHeadlessTest : public E2E::HeadlessGameTest {
protected:
    // The winning script from the main menu; the frame of the first stroke.
    unsigned winScript(std::string& lines)
    {
        unsigned const playing = E2E::enterFirstLevelFromMainMenu(lines);
        return E2E::digThroughFirstDropsShelf(lines, playing);
    }

    void passTutorial()
    {
        std::string const firstPlay = mDir.write("first.txt", E2E::firstPlayScript());
        TestSupport::ProgramRun const tutorial = runGame({"--script=" + firstPlay, "--quit-frame=300"});
        ASSERT_EQ(0, tutorial.exitStatus) << tutorial.output;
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

    // The frame from which the pop-up's notice shows, after the stroke at dig; 0 when none.
    unsigned findNotice(unsigned dig, unsigned& before)
    {
        std::string lines;
        winScript(lines);
        std::string const script = mDir.write("win.txt", lines);
        before = dig - 5;
        std::string captures = std::to_string(before);
        for (unsigned f = dig + 100; f <= dig + 1100; f += 10)
            captures += "," + std::to_string(f);
        TestSupport::ProgramRun const run =
            runGame({"--script=" + script, "--quit-frame=" + std::to_string(dig + 1110), "--capture=" + captures,
                     "--capture-dir=" + mDir.file("frames")});
        EXPECT_EQ(0, run.exitStatus) << run.output;
        EXPECT_NE(std::string::npos, run.output.find("_publishLevelResultsToFacebook()")) << run.output;
        for (unsigned f = dig + 100; f <= dig + 1100; f += 10) {
            Frame const frame(framePath(f));
            if (frame.loaded() && noticePixels(frame) > 40)
                return f;
        }
        return 0;
    }

    // After the tutorial is passed, the frame of the win's notice as findNotice gives it.
    unsigned winUntilNotice(unsigned& before)
    {
        passTutorial();
        std::string probe;
        unsigned const dig = winScript(probe);
        return findNotice(dig, before);
    }

    // The winning script with a tap at (x, 650) on the frame `press`, written as `name`.
    std::string winThenTap(char const* name, unsigned press, int x)
    {
        std::string lines;
        winScript(lines);
        std::string const at = " " + std::to_string(x) + " 650\n";
        lines += std::to_string(press) + " press" + at + std::to_string(press + 2) + " release" + at;
        return mDir.write(name, lines);
    }
};

TEST_F(ResultsHeadlessTest, AWinShowsThePanelAndANoticeThenNextPlaysDownTheChute)
{
    unsigned before = 0;
    unsigned const notice = winUntilNotice(before);
    ASSERT_NE(0u, notice) << "no notice after the win";
    Frame const playing(framePath(before));
    // The probe's last frame, long after the sequence: the held notice stays.
    Frame const results(framePath(before + 5 + 1100));
    ASSERT_TRUE(playing.loaded());
    ASSERT_TRUE(results.loaded());
    // The board covers the level; the notice is held (a new best score).
    EXPECT_GT(boardChanged(playing, results), 40);
    EXPECT_GT(noticePixels(results), 40);
    EXPECT_EQ("1", level("Unlocked", "down_the_chute"));
    std::string const playedBefore = level("TimesPlayed", "down_the_chute");

    // The same win again, then Next once the buttons are in.
    // Well after the notice: the buttons wait, and this run may be slower than the probe.
    unsigned const press = notice + 200;
    std::string const script = winThenTap("next.txt", press, 1170);
    // Loading the next level takes longer on a slow run: two looks, one must show it without the pop-up.
    std::vector<unsigned> const looks = {press + 390, press + 690};
    TestSupport::ProgramRun const run =
        runGame({"--script=" + script, "--quit-frame=" + std::to_string(press + 700),
                 "--capture=" + std::to_string(looks[0]) + "," + std::to_string(looks[1]),
                 "--capture-dir=" + mDir.file("next")});
    ASSERT_EQ(0, run.exitStatus) << run.output;
    EXPECT_EQ("1", level("Unlocked", "down_the_chute"));
    EXPECT_EQ(std::to_string(std::stoi(playedBefore) + 1), level("TimesPlayed", "down_the_chute"));
    // The pop-up is gone: no notice over the next level.
    int fewest = 1 << 30;
    for (unsigned f : looks) {
        char name[64];
        std::snprintf(name, sizeof name, "next/frame-%06u.png", f);
        Frame const next(mDir.file(name));
        ASSERT_TRUE(next.loaded()) << f;
        fewest = std::min(fewest, noticePixels(next));
    }
    EXPECT_LT(fewest, 10);
}

TEST_F(ResultsHeadlessTest, ReplayPlaysFirstDropsAgain)
{
    unsigned before = 0;
    unsigned const notice = winUntilNotice(before);
    ASSERT_NE(0u, notice) << "no notice after the win";
    int played = 0, retried = 0;
    ASSERT_EQ(2, std::sscanf(level("TimesPlayed, TimesRetried", "first_drops").c_str(), "%d|%d", &played, &retried));

    // Well after the notice: the buttons wait, and this run may be slower than the probe.
    unsigned const press = notice + 200;
    std::string const script = winThenTap("replay.txt", press, 470);
    TestSupport::ProgramRun const run = runGame({"--script=" + script, "--quit-frame=" + std::to_string(press + 400)});
    ASSERT_EQ(0, run.exitStatus) << run.output;
    // This run's first play, and the replay with its retry.
    int playedAfter = 0, retriedAfter = 0;
    ASSERT_EQ(2, std::sscanf(level("TimesPlayed, TimesRetried", "first_drops").c_str(), "%d|%d", &playedAfter,
                             &retriedAfter));
    EXPECT_EQ(played + 2, playedAfter);
    EXPECT_EQ(retried + 1, retriedAfter);
}

} // namespace
