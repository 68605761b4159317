/*
 * Edits the save database and builds the tap script that reaches one level; openPack goes first,
 * since its run creates the save that levelIndex queries and the script's taps need the pack
 * unlocked.
 */
#include "PackLevelFixture.h"

#include "support/TestDatabase.h"

namespace E2E {

void PackLevelFixture::openPack(std::string const& pack, std::vector<std::string> const& statements)
{
    // A fresh folder's first Play shows the tutorial; this run passes it and writes the save.
    ASSERT_NO_FATAL_FAILURE(passTutorial());
    std::vector<std::string> all = {"UPDATE LevelPackInfo SET Unlocked = 1 WHERE PackName = '" + pack + "'"};
    all.insert(all.end(), statements.begin(), statements.end());
    ASSERT_TRUE(TestSupport::TestDatabase::make(userDatabase(), all));
}

std::string PackLevelFixture::intoTheLevel(int place, std::string const& pack, int index, std::string const& level)
{
    // Index 6 is column 1 of row 1, so the tap lands at (520, 310).
    return waitFor("[Screen_MainMenu] enter") + tap(70, 640, 400) + waitFor("[Screen_WorldSelect] enter") +
           tap(118, packTileX(place), kPackTileY) + waitFor("[Screen_LevelSelect] enter " + pack) +
           tap(90, 400 + 120 * (index % 5), 180 + 130 * (index / 5)) + waitFor("[Screen_Game] loading " + level);
}

int PackLevelFixture::levelIndex(std::string const& pack, std::string const& level) const
{
    // A level name with no row makes the subquery NULL, so nothing is counted and the result is 0,
    // the same as for the pack's first level.
    std::vector<std::string> const before = TestSupport::TestDatabase::rows(
        userDatabase(), "SELECT COUNT(*) FROM LevelInfo WHERE PackName = '" + pack +
                            "' AND ID < (SELECT ID FROM LevelInfo WHERE Filename = '" + level + "')");
    return before.empty() ? 0 : std::stoi(before[0]);
}

} // namespace E2E
