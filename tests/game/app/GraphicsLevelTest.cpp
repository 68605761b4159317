// The graphics flag a stored level stands for, the combined mask kept whole,
// and the start-up's reading of the stored level and frame-rate class.
#include "game/app/GraphicsLevel.h"

#include "engine/core/DatabaseManager.h"
#include "engine/core/PlatformManager.h"
#include "game/app/GameSettings.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Varno::GameSettings;
using Varno::GraphicsLevel;

// The graphics flag and the target frame rate belong to the whole process, not to the fixture, so
// both are noted before a test and put back after it.
class GraphicsLevelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Tavrin::PlatformManager* platform = Tavrin::PlatformManager::getInstancePtr();
        mSavedFlag = platform->getGraphicsLevel();
        mSavedFramerate = GameSettings::TargetFramerate;
    }
    void TearDown() override
    {
        // Members are destroyed only after TearDown, so the database is closed here while the
        // folder object holding its file still exists.
        Tavrin::DatabaseManager::closeDatabase();
        GraphicsLevel::setFlag(mSavedFlag);
        GameSettings::TargetFramerate = mSavedFramerate;
    }

    // A save with the two rows the test stores (a row left out when its value is empty).
    void save(std::string const& graphics, std::string const& framerate)
    {
        // A new file per call, save0.db, then save1.db and so on, keeps one case's rows out of the
        // next.
        std::string const path = mDir.file("save" + std::to_string(mSaves++) + ".db");
        // Value may be null here, so a row that exists without a number can be told apart from a
        // missing row.
        std::vector<std::string> statements = {"CREATE TABLE Settings (ID INTEGER UNIQUE, Name TEXT NOT NULL UNIQUE, Value INTEGER)"};
        // The text goes into the statement unquoted: "4" is stored as a number and "NULL" as a
        // real null.
        if (!graphics.empty())
            statements.push_back("INSERT INTO Settings VALUES (60, 'Graphics', " + graphics + ")");
        if (!framerate.empty())
            statements.push_back("INSERT INTO Settings VALUES (61, 'TargetFramerate', " + framerate + ")");
        ASSERT_TRUE(TestSupport::TestDatabase::make(path, statements));
        Tavrin::DatabaseManager::closeDatabase();
        ASSERT_TRUE(Tavrin::DatabaseManager::openDatabase(path));
    }

    TestSupport::TempDir mDir;
    int mSaves = 0;
    unsigned int mSavedFlag = 0;
    int mSavedFramerate = 1;
};

TEST_F(GraphicsLevelTest, TheStoredLevelChoosesTheFlagOnTheNextStart)
{
    struct Case {
        std::string graphics;
        std::string framerate;
        bool applied;
        unsigned int flag;
        int targetFramerate;
    };
    // Levels 0 and 1 share flag 64. With "-1" the stored class 0 must be ignored too, so the frame
    // rate stays 1.
    std::vector<Case> const cases = {
        {"4", "1", true, 512, 1}, {"2", "0", true, 128, 0}, {"1", "1", true, 64, 1}, {"0", "0", true, 64, 0},
        // Never tested: the start's own values stay.
        {"-1", "0", false, 1024, 1}, {"", "", false, 1024, 1}, {"NULL", "0", false, 1024, 1},
        // A level without its class keeps the class the start has.
        {"2", "", true, 128, 1},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.graphics + "/" + c.framerate);
        save(c.graphics, c.framerate);
        // Every case starts from the same flag and class; otherwise a case that applies nothing
        // would show the previous case's result instead of 1024 and 1.
        GraphicsLevel::setFlag(GraphicsLevel::GF_START);
        GameSettings::TargetFramerate = 1;
        EXPECT_EQ(c.applied, GraphicsLevel::applyStored());
        EXPECT_EQ(c.flag, Tavrin::PlatformManager::getInstancePtr()->getGraphicsLevel());
        EXPECT_EQ(c.targetFramerate, GameSettings::TargetFramerate);
    }
}

TEST_F(GraphicsLevelTest, SettingTheFlagKeepsTheTelevisionsOtherWordsInTheMask)
{
    Tavrin::PlatformManager* platform = Tavrin::PlatformManager::getInstancePtr();
    // TearDown puts back only the flag, so this test keeps the other words itself.
    unsigned int const saved[] = {platform->mPlatformWord1, platform->mDisplayClass, platform->mPlatformWord3,
                                  platform->mPlatformWord4, platform->mPlatformFlags};
    // The television's start-up words.
    platform->mPlatformWord1 = 0;
    platform->mDisplayClass = 4096;
    platform->mPlatformWord3 = 8192;
    platform->mPlatformWord4 = 32;
    struct Case {
        unsigned int flag;
        unsigned int mask;
    };
    // The mask is the sum of the words: 0 + 4096 + 8192 + 32 = 12320, and flag 64 makes 12384. The
    // next row must be 12320 + 128 = 12448; 12512 would mean that the old flag was left in.
    std::vector<Case> const cases = {{64, 12384}, {128, 12448}, {512, 12832}, {1024, 13344}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.flag);
        GraphicsLevel::setFlag(c.flag);
        EXPECT_EQ(c.flag, platform->getGraphicsLevel());
        EXPECT_EQ(c.mask, platform->mPlatformFlags);
    }
    // The words go back before TearDown calls setFlag, which builds the mask from them again.
    platform->mPlatformWord1 = saved[0];
    platform->mDisplayClass = saved[1];
    platform->mPlatformWord3 = saved[2];
    platform->mPlatformWord4 = saved[3];
    platform->mPlatformFlags = saved[4];
}

} // namespace
