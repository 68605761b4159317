// A headless run reads no wall clock: the same script in two fresh folders
// gives the same pictures and the same sound, byte for byte.
#include "HeadlessGame.h"
#include "support/FileText.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

namespace {

class ReproducibleRunHeadlessTest : public ::testing::Test {
protected:
    // Main menu, Play (the hero's entrance with its sounds), frames on the way.
    TestSupport::ProgramRun runIn(TestSupport::TempDir const& folder)
    {
        std::string const content = std::string(VARNO_CONTENT_DIR) + "/Varno";
        EXPECT_EQ(0, symlink(content.c_str(), folder.file("Varno").c_str()));
        std::string const script = folder.write("input.txt", "60 press 640 400\n61 release 640 400\n");
        return TestSupport::ProgramRun::run(VARNO_EXECUTABLE,
                                            {"--headless", "--script=" + script, "--quit-frame=150",
                                             "--capture=" + kFrames, "--capture-dir=" + folder.file("frames"),
                                             "--wav=" + folder.file("sound.wav"), "--date=2026-12-15"},
                                            folder.path(), 600.0);
    }

    std::string const kFrames = "1,20,62,100,150";
    TestSupport::TempDir mFirst;
    TestSupport::TempDir mSecond;
};

TEST_F(ReproducibleRunHeadlessTest, TwoRunsOfOneScriptGiveTheSameFramesAndSound)
{
    TestSupport::ProgramRun const first = runIn(mFirst);
    ASSERT_EQ(0, first.exitStatus) << first.output;
    TestSupport::ProgramRun const second = runIn(mSecond);
    ASSERT_EQ(0, second.exitStatus) << second.output;

    for (char const* name : {"frame-000001.png", "frame-000020.png", "frame-000062.png", "frame-000100.png",
                             "frame-000150.png"}) {
        SCOPED_TRACE(name);
        std::string const one = TestSupport::readWholeFile(mFirst.file(std::string("frames/") + name));
        ASSERT_FALSE(one.empty());
        EXPECT_TRUE(one == TestSupport::readWholeFile(mSecond.file(std::string("frames/") + name)));
    }
    std::string const sound = TestSupport::readWholeFile(mFirst.file("sound.wav"));
    // 150 frames of 40 ms: 96000 samples after the 44-byte header.
    ASSERT_EQ(44u + 2u * 96000u, sound.size());
    // Something was heard: the menu's music or the entrance's sounds.
    EXPECT_NE(std::string(sound.size() - 44, '\0'), sound.substr(44));
    EXPECT_TRUE(sound == TestSupport::readWholeFile(mSecond.file("sound.wav")));
}

} // namespace
