// Runs the real game headless through the settings screen and the pause
// menu: a sound switch kept in the save database and drawn the same after a
// restart, and a level that falls silent while paused until resume.
#include "HeadlessGame.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using E2E::Frame;

class SettingsPauseHeadlessTest : public E2E::HeadlessGameTest {};

// The main menu's settings button; the settings' sound switch (96 x 48 around
// (710, 200)) and its music switch below it; the pause menu's resume button.
char const* const kOpenSettings = "70 press 1170 660\n72 release 1170 660\n";
int const kSwitchLeft = 662;
int const kSwitchTop = 176;
int const kMusicSwitchTop = 241;

// Pixels of the switch's green "on" track.
int greenSwitchPixels(Frame const& frame)
{
    int green = 0;
    for (int y = kSwitchTop; y < kSwitchTop + 48; ++y)
        for (int x = kSwitchLeft; x < kSwitchLeft + 96; ++x)
            green += frame.greenButton(x, y) ? 1 : 0;
    return green;
}

// The mono 16-bit samples of the run's sound file; empty when unreadable.
std::vector<int16_t> readSamples(std::string const& path)
{
    std::ifstream file(path, std::ios::binary);
    std::vector<char> const bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::string const text(bytes.begin(), bytes.end());
    size_t const data = text.find("data");
    if (data == std::string::npos || data + 8 > bytes.size())
        return {};
    uint32_t length = 0;
    std::memcpy(&length, &bytes[data + 4], 4);
    size_t const available = (bytes.size() - data - 8) / 2;
    std::vector<int16_t> samples(std::min<size_t>(length / 2, available));
    std::memcpy(samples.data(), &bytes[data + 8], samples.size() * 2);
    return samples;
}

// Each frame of the fixed 40 ms frame clock mixes this many samples at 16 kHz.
size_t const kFrameSamples = 640;

// The loudest sample the platform mixed for frames first to last (frame 1 first).
int loudest(std::vector<int16_t> const& samples, unsigned first, unsigned last)
{
    size_t const from = size_t(first - 1) * kFrameSamples;
    size_t const to = std::min(samples.size(), size_t(last) * kFrameSamples);
    int peak = 0;
    for (size_t i = from; i < to; ++i)
        peak = std::max(peak, std::abs(int(samples[i])));
    return peak;
}

TEST_F(SettingsPauseHeadlessTest, TheSoundSwitchIsStoredAndDrawnOffAfterARestart)
{
    std::string const switchOff = mDir.write("switch.txt", std::string(kOpenSettings) + "180 press 710 200\n182 release 710 200\n");
    TestSupport::ProgramRun const first = runGame({"--script=" + switchOff, "--quit-frame=220", "--capture=170,200",
                                                   "--capture-dir=" + mDir.file("frames")});
    ASSERT_FALSE(first.timedOut) << first.output;
    ASSERT_EQ(0, first.exitStatus) << first.output;
    Frame const before(framePath(170));
    Frame const after(framePath(200));
    ASSERT_TRUE(before.loaded() && after.loaded());
    EXPECT_GT(greenSwitchPixels(before), 1000) << "sound starts on";
    EXPECT_EQ(0, greenSwitchPixels(after));
    EXPECT_EQ(std::vector<std::string>{"0"},
              TestSupport::TestDatabase::rows(userDatabase(), "SELECT Value FROM Settings WHERE Name = 'AudioOn'"));

    std::string const look = mDir.write("look.txt", kOpenSettings);
    TestSupport::ProgramRun const second =
        runGame({"--script=" + look, "--quit-frame=220", "--capture=200", "--capture-dir=" + mDir.file("again")});
    ASSERT_FALSE(second.timedOut) << second.output;
    ASSERT_EQ(0, second.exitStatus) << second.output;
    Frame const restarted(mDir.file("again/frame-000200.png"));
    ASSERT_TRUE(restarted.loaded());
    EXPECT_EQ(0, greenSwitchPixels(restarted));
    // The other switches still show on.
    int green = 0;
    for (int y = kMusicSwitchTop; y < kMusicSwitchTop + 48; ++y)
        for (int x = kSwitchLeft; x < kSwitchLeft + 96; ++x)
            green += restarted.greenButton(x, y) ? 1 : 0;
    EXPECT_GT(green, 1000);
}

TEST_F(SettingsPauseHeadlessTest, BackInALevelShowsThePauseMenuAndTheLevelIsSilentUntilResume)
{
    ASSERT_NO_FATAL_FAILURE(passTutorial());

    std::string script;
    E2E::enterFirstLevelFromMainMenu(script);
    // Counted from the level's start: back once the intro pan is long over.
    unsigned const back = 370;
    unsigned const resume = back + 120;
    script += std::to_string(back) + " key 412 press\n" + std::to_string(back + 1) + " key 412 release\n";
    script += E2E::tap(resume, 930, 270);
    script += E2E::capture(back - 10, "level") + E2E::capture(back + 60, "paused") + E2E::capture(resume + 60, "resumed");
    script += std::to_string(resume + 100) + " quit\n";
    std::string const input = mDir.write("pause.txt", script);
    std::string const sound = mDir.file("sound.wav");
    TestSupport::ProgramRun const run =
        runGame({"--script=" + input, "--quit-frame=5000", "--wav=" + sound, "--capture-dir=" + mDir.file("frames")});
    ASSERT_FALSE(run.timedOut) << run.output;
    ASSERT_EQ(0, run.exitStatus) << run.output;
    ASSERT_EQ("", E2E::waitRanOut(run)) << run.output;
    std::vector<unsigned> const heard = E2E::heardFrames(run);
    ASSERT_EQ(4u, heard.size()) << run.output;
    // The sound is read by whole-run frames.
    unsigned const start = heard.back();

    Frame const level(shotPath("level"));
    Frame const paused(shotPath("paused"));
    Frame const resumed(shotPath("resumed"));
    ASSERT_TRUE(level.loaded() && paused.loaded() && resumed.loaded());
    // The pause menu's green resume button, where the level shows none.
    EXPECT_TRUE(paused.greenButton(930, 270));
    EXPECT_FALSE(level.greenButton(930, 270));
    EXPECT_FALSE(resumed.greenButton(930, 270));

    std::vector<int16_t> const samples = readSamples(sound);
    ASSERT_GE(samples.size(), size_t(start + resume + 90) * kFrameSamples);
    EXPECT_GT(loudest(samples, start + back - 60, start + back - 1), 1000) << "the level sounds before the pause";
    EXPECT_EQ(0, loudest(samples, start + back + 10, start + resume - 1));
    EXPECT_GT(loudest(samples, start + resume + 10, start + resume + 90), 1000) << "and again after resume";
}

} // namespace
