// Runs the real game headless through the settings, the profile and the
// progress reset: the sequence and yes give back the seed's save (every
// table, the language the player uses kept), and the next Play shows the
// tutorial again as on a first run.
#include "HeadlessGame.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using E2E::Frame;

class SettingsResetHeadlessTest : public E2E::HeadlessGameTest {};

// Each step waits for its screen, then presses after the slide has settled.
std::string resetScript()
{
    std::string script = E2E::waitFor("[Screen_MainMenu] enter") + E2E::tap(70, 1170, 660);
    // The settings' sound switch off, so the save holds some progress of its own.
    script += E2E::waitFor("[Screen_SettingsBackground] enter") + E2E::tap(60, 700, 190) + E2E::tap(80, 380, 570);
    script += E2E::waitFor("[Screen_SettingsProfile] enter") + E2E::tap(60, 640, 320);
    // Stones 6, 3 and 8, then yes in the question.
    script += E2E::waitFor("[Screen_SettingsReset] enter") + E2E::tap(60, 965, 340) + E2E::tap(70, 575, 340) +
              E2E::tap(80, 510, 470) + E2E::capture(110, "question") + E2E::tap(120, 470, 480);
    script += E2E::waitFor("[Screen_SettingsReset] reset done") + E2E::capture(40, "notice") + E2E::tap(50, 640, 480);
    script += E2E::waitFor("[Screen_SettingsProfile] enter") + E2E::capture(60, "profile") + "80 quit\n";
    return script;
}

TEST_F(SettingsResetHeadlessTest, TheSequenceAndYesGiveBackTheSeedAndTheNextPlayShowsTheTutorial)
{
    std::string const user = userDatabase();
    std::string const seed = std::string(VARNO_CONTENT_DIR) + "/Varno/Data/varno.db";
    ASSERT_NO_FATAL_FAILURE(passTutorial());
    ASSERT_EQ(std::vector<std::string>{"0"},
              TestSupport::TestDatabase::rows(user, "SELECT Value FROM Settings WHERE Name = 'FirstActivation'"));

    std::string const reset = mDir.write("reset.txt", resetScript());
    TestSupport::ProgramRun const wiped = runGame({"--script=" + reset, "--quit-frame=3000", "--capture-dir=" + mDir.file("frames")});
    ASSERT_FALSE(wiped.timedOut) << wiped.output;
    ASSERT_EQ(0, wiped.exitStatus) << wiped.output;
    ASSERT_EQ("", E2E::waitRanOut(wiped)) << wiped.output;
    for (char const* shot : {"question", "notice", "profile"})
        EXPECT_TRUE(Frame(shotPath(shot)).loaded()) << shot;

    std::vector<std::string> expected = TestSupport::TestDatabase::dump(seed);
    std::vector<std::string> actual = TestSupport::TestDatabase::dump(user);
    ASSERT_FALSE(expected.empty());
    // The language the player runs in is stored again after the reset.
    auto const kept = std::find_if(actual.begin(), actual.end(), [](std::string const& row) {
        return row.rfind("PlayerData: 2|PreferredLanguage|0|", 0) == 0;
    });
    ASSERT_NE(actual.end(), kept);
    actual.erase(kept);
    expected.erase(std::find(expected.begin(), expected.end(), std::string("PlayerData: 2|PreferredLanguage|-1|")));
    EXPECT_EQ(expected, actual);

    // Play on the reset save: the tutorial's middle panel and frame, as on a first run.
    std::string const play = mDir.write("play.txt", E2E::firstPlayScript());
    TestSupport::ProgramRun const again =
        runGame({"--script=" + play, "--quit-frame=400", "--capture=399", "--capture-dir=" + mDir.file("again")});
    ASSERT_FALSE(again.timedOut) << again.output;
    ASSERT_EQ(0, again.exitStatus) << again.output;
    Frame const after(mDir.file("again/frame-000399.png"));
    ASSERT_TRUE(after.loaded());
    EXPECT_TRUE(after.is(640, 360, 236, 226, 196));
    EXPECT_TRUE(after.is(5, 715, 22, 60, 64));
}

} // namespace
