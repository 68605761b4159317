// The collectibles list end to end: the real game headless from the world
// select's button through the animated host into the gallery, on a save whose
// first pack's level has had its collectible found; the found one shows its
// icon, and opening it is kept in the save database.
#include "HeadlessGame.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using E2E::Frame;

class CollectiblesHeadlessTest : public E2E::HeadlessGameTest {
protected:
    std::string column(std::string const& select)
    {
        std::vector<std::string> const rows = TestSupport::TestDatabase::rows(userDatabase(), select);
        return rows.empty() ? std::string("none") : rows[0];
    }

    // Pixels of the pebble icon's own grey in the box from (left, top) up to (right, bottom).
    static int pebblePixels(Frame const& frame, int left, int top, int right, int bottom)
    {
        int count = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                count += frame.is(x, y, 150, 150, 146) ? 1 : 0;
        return count;
    }
};

TEST_F(CollectiblesHeadlessTest, AFoundCollectibleShowsInTheGalleryAndOpeningItIsKept)
{
    ASSERT_NO_FATAL_FAILURE(passTutorial());
    // What a won down_the_chute writes when its pebble was dug out.
    ASSERT_TRUE(TestSupport::TestDatabase::make(
        userDatabase(), {"UPDATE CollectibleInfo SET Unlocked = 1 WHERE BaseName = 'pebble'",
                         "UPDATE LevelInfo SET TimesFinished = 1, CollectibleFound = 'pebble' WHERE ID = 2"}));
    ASSERT_EQ("0", column("SELECT HasViewed FROM CollectibleInfo WHERE BaseName = 'pebble'"));

    std::string const script = mDir.write(
        "input.txt", E2E::waitFor("[Screen_MainMenu] enter") + E2E::tap(70, 640, 400) +
                         E2E::waitFor("[Screen_WorldSelect] enter") + E2E::tap(120, 920, 60) +
                         E2E::waitFor("[Screen_Collectibles] _finishedLoadingWidgets") + E2E::capture(30, "gallery") +
                         E2E::tap(40, 300, 370) + E2E::capture(80, "opened") + "90 quit\n");
    TestSupport::ProgramRun const run =
        runGame({"--script=" + script, "--quit-frame=3000", "--capture-dir=" + mDir.file("frames")});
    ASSERT_EQ("", E2E::waitRanOut(run)) << run.output;
    ASSERT_EQ(0, run.exitStatus) << run.output;

    Frame const gallery(shotPath("gallery"));
    ASSERT_TRUE(gallery.loaded());
    // The first slot of the first row holds the pebble itself, not the locked picture.
    EXPECT_GT(pebblePixels(gallery, 240, 320, 360, 420), 400);
    EXPECT_EQ("1", column("SELECT HasViewed FROM CollectibleInfo WHERE BaseName = 'pebble'"));
    EXPECT_EQ("0", column("SELECT HasViewed FROM CollectibleInfo WHERE BaseName = 'shell'"));
}

} // namespace
