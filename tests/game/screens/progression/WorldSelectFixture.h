// What the world-select tests share, beyond a screen test's ground: the save's
// packs and stars as a test writes them, the unlock sound, and a screen
// manager that builds the world select.
#pragma once

#include "engine/core/FH_StandardFileSystem.h"
#include "engine/core/FileManager.h"
#include "engine/graphics/TextureManager.h"
#include "engine/screens/GameScreen.h"
#include "engine/screens/ScreenManager.h"
#include "game/app/GameSettings.h"
#include "game/app/ScreenTypes.h"
#include "game/screens/progression/Screen_WorldSelect.h"
#include "support/ButtonSounds.h"
#include "support/FileText.h"
#include "support/ScreenStackFixture.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace WorldSelectTests {

using Tavrin::ScreenManager;
using Varno::GameSettings;
using Varno::Screen_WorldSelect;

using Pushed = TestSupport::ScreenStackFixture::Pushed;

// One row of LevelPackInfo as a test writes it.
struct Pack {
    int id;
    std::string name;
    int unlocked;
    int starsRequired;
    int isLevelPack = 1;
    // Goes into the SQL unquoted, so the default becomes a real NULL, and a text value must bring
    // its own quotes, as in "'Album'".
    std::string album = "NULL";
    int hidden = 0;
};

// Tests write rows straight into the database at mDbPath with setPacks and setStars, bring the
// screen up with open, then read the outcome back through packColumn, countPushed and
// unlockSounds.
class WorldSelectFixture : public TestSupport::ScreenStackFixture {
protected:
    Tavrin::GameScreen* makeOwnScreen(unsigned int type) override
    {
        return type == Varno::ST_WORLD_SELECT ? new Screen_WorldSelect() : nullptr;
    }

    void resetState() override
    {
        // These are statics and outlive a single test, so without the reset one test's chosen pack
        // would still be set in the next.
        GameSettings::currentLevelPackName = "";
        GameSettings::currentLevelPackIndex = -1;
        GameSettings::selectedLevelPackName = "";
        GameSettings::currentLevelPackFacebookName = "";
    }

    void addHelpers() override { mSounds.reset(new TestSupport::ButtonSounds({Screen_WorldSelect::WS_UNLOCK})); }

    void dropHelpers() override { mSounds.reset(); }

    // The player's stars, spread over the seed's first three levels.
    void setStars(int stars)
    {
        // Clears each level first, so stars already in the save can't add to the total.
        std::vector<std::string> statements = {"UPDATE LevelInfo SET Stars = 0"};
        for (int id = 1; id <= 3; ++id) {
            // Fills level by level, three at most each: 7 stars become 3, 3 and 1. The three
            // levels hold 9, so a larger or negative count fails the check at the end.
            int const here = std::min(3, std::max(0, stars - 3 * (id - 1)));
            statements.push_back("UPDATE LevelInfo SET Stars = " + std::to_string(here) +
                                 " WHERE ID = " + std::to_string(id));
        }
        ASSERT_TRUE(TestSupport::TestDatabase::make(mDbPath, statements));
        // Reads the total back through the game's own count, which only agrees if the three levels
        // belong to the current storyline. A failure here leaves this helper but not the calling
        // test.
        ASSERT_EQ(stars, GameSettings::getStarCount(GameSettings::currentStoryline));
    }

    // Replaces the seed's packs.
    void setPacks(std::vector<Pack> const& packs)
    {
        // The old rows go first, so the given IDs can't clash with the seed's, and an empty list
        // leaves no packs at all.
        std::vector<std::string> statements = {"DELETE FROM LevelPackInfo"};
        for (Pack const& pack : packs) {
            std::string const id = std::to_string(pack.id);
            // Texts and textures are the same for each pack; only the fields of Pack vary. The
            // name is put between single quotes as it stands, so it must not contain one.
            statements.push_back(
                "INSERT INTO LevelPackInfo (ID, PackName, Hidden, Unlocked, StarsRequired, TitleText, SubtitleText, "
                "LockedText, MainTexture, FrameTexture, LockedTexture, IsLevelPack, FB_AlbumName) VALUES (" +
                id + ", '" + pack.name + "', " + std::to_string(pack.hidden) + ", " + std::to_string(pack.unlocked) +
                ", " + std::to_string(pack.starsRequired) + ", 'LP_ONE_TITLE', 'LP_ONE_SUBTITLE', 'LP_ONE_LOCKED', " +
                "'pack_one.png', 'pack_frame.png', 'pack_locked.png', " + std::to_string(pack.isLevelPack) + ", " +
                pack.album + ")");
        }
        ASSERT_TRUE(TestSupport::TestDatabase::make(mDbPath, statements));
    }

    std::string packColumn(int id, std::string const& column) const
    {
        // The column is pasted in as SQL text, and the value comes back as a string, so numbers
        // are compared as text.
        return firstRow("SELECT " + column + " FROM LevelPackInfo WHERE ID = " + std::to_string(id));
    }

    // Pushes the world select and lets it build.
    Screen_WorldSelect* open(Tavrin::PropertyList const& parameters = Tavrin::PropertyList())
    {
        // The push is only a request until the commit. The update of zero seconds then gives the
        // screen a first pass without moving time on.
        ScreenManager::pushScreen(Varno::ST_WORLD_SELECT, parameters);
        ScreenManager::commitScreenChanges();
        ScreenManager::update(0.0f);
        // Gives null when the screen found is not a world select, so tests should check the result
        // before using it.
        return dynamic_cast<Screen_WorldSelect*>(ScreenManager::getScreenWithName(Varno::ST_WORLD_SELECT));
    }

    static void run(float seconds, float step = 0.05f) { stepScreens(seconds, step); }

    static int countPushed(unsigned int type)
    {
        int count = 0;
        for (Pushed const& pushed : pushes())
            count += pushed.type == type ? 1 : 0;
        return count;
    }

    int unlockSounds() const
    {
        // Counts plays, not distinct sounds: two unlocks give 2. It reads mSounds, so it is valid
        // only between addHelpers and dropHelpers.
        int count = 0;
        for (int group : mSounds->played())
            count += group == Screen_WorldSelect::WS_UNLOCK ? 1 : 0;
        return count;
    }

    std::unique_ptr<TestSupport::ButtonSounds> mSounds;
};

} // namespace WorldSelectTests
