// The real game headless with its graphics context lost in the middle of
// first_drops: the restore page reloads every texture, the level is drawn as
// before and is then dug through and won as always.
#include "HeadlessGame.h"

#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using E2E::Frame;

class ContextLossHeadlessTest : public E2E::HeadlessGameTest {};

// Of sample points over the whole screen, how many differ by more than 24 in a channel.
int changedSamples(Frame const& a, Frame const& b)
{
    int changed = 0;
    for (int y = 4; y < 720; y += 16)
        for (int x = 4; x < 1280; x += 16) {
            unsigned char const* p = a.at(x, y);
            unsigned char const* q = b.at(x, y);
            for (int c = 0; c < 3; ++c)
                if (std::abs(int(p[c]) - int(q[c])) > 24) {
                    ++changed;
                    break;
                }
        }
    return changed;
}

TEST_F(ContextLossHeadlessTest, ALevelRestoredAfterALostContextIsDrawnAsBeforeAndCanStillBeWon)
{
    ASSERT_NO_FATAL_FAILURE(passTutorial());
    // The intro lines' subtitles run over both pictures at moments of their
    // own; without them the two show only the level.
    ASSERT_TRUE(TestSupport::TestDatabase::make(userDatabase(), {"UPDATE Settings SET Value = 0 WHERE Name = 'SubtitlesOn'"}));

    std::string lines;
    E2E::enterFirstLevelFromMainMenu(lines);
    // Once the level lies still after its intro pan: a picture, then the loss.
    lines += E2E::capture(260, "before") + "261 losecontext\n";
    lines += E2E::waitFor("[Screen_GraphicsContextRestore] restored", 600);
    lines += E2E::capture(3, "after");
    E2E::digThroughFirstDropsShelf(lines);
    lines += E2E::waitFor("_publishLevelResultsToFacebook()") + "5 quit\n";
    std::string const script = mDir.write("input.txt", lines);
    TestSupport::ProgramRun const run =
        runGame({"--script=" + script, "--quit-frame=6000", "--capture-dir=" + mDir.file("frames")});
    ASSERT_EQ(0, run.exitStatus) << run.output;
    ASSERT_EQ("", E2E::waitRanOut(run)) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("graphics context lost")) << "the platform took the objects";

    Frame const before(shotPath("before"));
    Frame const after(shotPath("after"));
    ASSERT_TRUE(before.loaded());
    ASSERT_TRUE(after.loaded());
    // The hero and the water move a little meanwhile; the terrain, the
    // backdrop and the display are back where they were.
    EXPECT_LT(changedSamples(before, after), 80 * 45 / 20);

    std::vector<std::string> const unlocked = TestSupport::TestDatabase::rows(
        userDatabase(), "SELECT Unlocked FROM LevelInfo WHERE Filename = '/Varno/Levels/LP_ONE/down_the_chute'");
    ASSERT_EQ(1u, unlocked.size());
    EXPECT_EQ("1", unlocked[0]) << "the win was written";
}

} // namespace
