// The screen tour in English: every screen a player can reach is reached,
// pictured, and the game's log holds no line at warning or above that the
// tour does not expect by name.
#include "HeadlessGame.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <algorithm>
#include <string>

namespace {

class ScreenTourHeadlessTest : public E2E::HeadlessGameTest {
protected:
    // A leg a core: the legs are the longest run of the suite, and CTest
    // starts this test first.
    static int cores()
    {
        cpu_set_t set;
        CPU_ZERO(&set);
        return sched_getaffinity(0, sizeof(set), &set) == 0 ? std::max(1, CPU_COUNT(&set)) : 2;
    }
};

TEST_F(ScreenTourHeadlessTest, EveryScreenIsReachedInEnglishWithACleanLog)
{
    std::string const game = VARNO_EXECUTABLE;
    std::string const content = VARNO_CONTENT_DIR;
    TestSupport::ProgramRun const run = TestSupport::ProgramRun::run(
        VARNO_SCREEN_TOUR,
        {"--game=" + game, "--content=" + content, "--out=" + mDir.file("tour"),
         "--languages=English", "--jobs=" + std::to_string(cores())},
        mDir.path(), 840.0);
    ASSERT_FALSE(run.timedOut) << run.output;
    EXPECT_EQ(0, run.exitStatus) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("every screen reached, no unexpected line")) << run.output;
    E2E::Frame const menu(mDir.file("tour/English/main_menu.png"));
    EXPECT_TRUE(menu.loaded());
    TestSupport::RgbaImage const sheet = TestSupport::ImageFiles::readPngFile(mDir.file("tour/contact_English.png"));
    EXPECT_GT(sheet.width, 1280);
    EXPECT_GT(sheet.height, 720);
}

} // namespace
