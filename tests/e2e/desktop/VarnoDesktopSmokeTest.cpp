// Starts the real game on a (virtual) desktop: it must open its window, run
// its frames and end cleanly.
#include "support/ProgramRun.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

TEST(VarnoDesktopSmokeTest, OpensItsWindowAndQuitsCleanly)
{
    char const* display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == '\0')
        GTEST_SKIP() << "no X display";
    // No sound card is needed for this.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    TestSupport::TempDir dir;
    TestSupport::ProgramRun const run =
        TestSupport::ProgramRun::run(VARNO_EXECUTABLE, {"--desktop", "--quit-frame=30"}, dir.path(), 120.0);
    ASSERT_FALSE(run.timedOut) << run.output;
    if (run.exitStatus == 1 && run.output.find("no desktop") != std::string::npos)
        GTEST_SKIP() << "SDL cannot open video here:\n" << run.output;
    EXPECT_EQ(0, run.exitStatus) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("OpenGLES_Initialize: window surface 1280x720 opened")) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("main: shut-down: stack limit restored")) << run.output;
}

} // namespace
