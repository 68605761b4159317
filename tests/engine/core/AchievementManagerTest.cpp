/*
 * Runs the achievement manager against a small SQLite file and watches what a progress report
 * leaves behind: the stored percentage, the broadcast message, the overlay line and the queue of
 * achievements to publish. The fixture builds the table, texts and overlay callback and then
 * loads, so a test begins with three known records. The manager is reached through getInstancePtr
 * and is not owned by the fixture, so what a test hangs on it has to be taken off again in
 * TearDown. Stored values are read back by file path, not through the manager.
 */
#include "engine/core/AchievementManager.h"

#include "engine/core/DatabaseManager.h"
#include "engine/core/MemberCallback.h"
#include "engine/core/MessageReceiver.h"
#include "engine/core/Message_AchievementUnlocked.h"
#include "engine/core/PropertyList.h"
#include "engine/core/TextManager.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"
#include "support/TextTables.h"

#include <gtest/gtest.h>

using Tavrin::AchievementManager;
using Tavrin::DatabaseManager;
using TestSupport::TestDatabase;

namespace {

// Hears every unlock message, like a platform layer would.
class UnlockListener : public Tavrin::MessageReceiver {
public:
    // The mask has to share a bit with the category of the unlock messages, or nothing would be
    // heard.
    UnlockListener() : Tavrin::MessageReceiver(16) {}
    bool messageRx(Tavrin::Message const& message) override
    {
        Tavrin::Property const* id =
            message.mProperties.getValueForKey(Tavrin::Message_AchievementUnlocked::kPropAchievementIdentifier);
        Tavrin::Property const* percent =
            message.mProperties.getValueForKey(Tavrin::Message_AchievementUnlocked::kPropAchievementPercent);
        // A missing property is recorded as an empty id or as -1, so a malformed message fails a
        // comparison instead of dereferencing null.
        heard.push_back(std::make_pair(id ? id->asString() : "", percent ? percent->asFloat() : -1.0f));
        // Answering false leaves the message unhandled, so delivery can go on to other receivers.
        return false;
    }
    std::vector<std::pair<std::string, float>> heard;
};

// Stands in for the on-screen notice: it keeps the text and duration handed to the callback so
// that tests can compare them.
class Overlay {
public:
    void show(void* data)
    {
        // The callback passes an untyped pointer, so this cast relies on the manager sending
        // NotificationCallbackParameters. The values are stored at once, and the pointer is not
        // kept after the call.
        auto* p = static_cast<AchievementManager::NotificationCallbackParameters*>(data);
        lines.push_back(p->text);
        durations.push_back(p->duration);
    }
    std::vector<std::string> lines;
    std::vector<float> durations;
};

class AchievementManagerTest : public ::testing::Test {
protected:
    // The order matters: the table must exist before the database is opened, and the database must
    // be open before loadAchievements reads it.
    void SetUp() override
    {
        dbPath = dir.file("save.db");
        // The rows are inserted out of sorting order (groups 2, 1, 3) and start at 0, 50 and 0
        // percent. The doubled quote is SQL escaping, so the third id is ACH_O'NEIL.
        ASSERT_TRUE(TestDatabase::make(dbPath, {
            "CREATE TABLE Achievements (rowid INTEGER PRIMARY KEY, ID TEXT, Hidden INTEGER, "
            "PreEarnedDescription TEXT, EarnedDescription TEXT, FacebookDescription TEXT, Image TEXT, "
            "Points INTEGER, PercentComplete REAL, SortingGroup INTEGER, LevelFile TEXT, HasViewed INTEGER)",
            "INSERT INTO Achievements VALUES (1, 'ACH_SPLASH', 0, 'pre', 'earned', 'fb', 'splash.png', 10, 0, 2, 'l1', 0)",
            "INSERT INTO Achievements VALUES (2, 'ACH_FIRST', 1, 'p2', 'e2', 'f2', 'first.png', 5, 50, 1, 'l2', 1)",
            "INSERT INTO Achievements VALUES (3, 'ACH_O''NEIL', 0, 'p3', 'e3', 'f3', 'q.png', 1, 0, 3, '', 0)",
        }));
        ASSERT_TRUE(DatabaseManager::openDatabase(dbPath));
        Tavrin::TextManager::clearAll();
        Tavrin::TextManager::setCurrentLanguage(Tavrin::LANGUAGE_ENGLISH_NTSC);
        TestSupport::addTexts(Tavrin::LANGUAGE_ENGLISH_NTSC,
                              {{"ACHIEVEMENT_UNLOCKED_PREFIX", "Unlocked:"}, {"ACH_SPLASH", "Big Splash"}});
        manager = AchievementManager::getInstancePtr();
        manager->mImagePathPrefix = "Varno/Textures/Achievements/";
        manager->mNotificationCallback = Tavrin::static_pointer_cast<Tavrin::Callback>(
            Tavrin::SharedPtr<Tavrin::MemberCallback<Overlay>>(
                new Tavrin::MemberCallback<Overlay>(&overlay, &Overlay::show)));
        manager->loadAchievements("Achievements");
    }
    // The callback points at overlay, a member that dies with the fixture, so it is removed here;
    // otherwise a later report could call into a destroyed object. The publishing queue is emptied
    // so that it does not carry over into the next test.
    void TearDown() override
    {
        manager->mNotificationCallback = Tavrin::SharedPtr<Tavrin::Callback>();
        manager->clearCompletedAchievementsToPublishToFacebook();
        DatabaseManager::closeDatabase();
        Tavrin::TextManager::clearAll();
    }
    // Returns the percentage as SQLite's text, where a REAL has a decimal point, such as 100.0. It
    // gives the word none when no row has the id, and the first row when several do. The id is
    // quoted because it may hold an apostrophe.
    std::string storedPercent(std::string const& id)
    {
        std::vector<std::string> rows = TestDatabase::rows(
            dbPath, "SELECT PercentComplete FROM Achievements WHERE ID = " + DatabaseManager::quote(id));
        return rows.empty() ? "none" : rows[0];
    }

    TestSupport::TempDir dir;
    std::string dbPath;
    AchievementManager* manager = nullptr;
    Overlay overlay;
    UnlockListener listener;
};

} // namespace

TEST_F(AchievementManagerTest, LoadsRowsInSortingOrderWithImagePrefix)
{
    ASSERT_EQ(3u, manager->mAchievements.size());
    Tavrin::Achievement const& first = manager->mAchievements.front();
    // This row was inserted second but has sorting group 1, ahead of ACH_SPLASH with group 2.
    EXPECT_EQ("ACH_FIRST", first.identifier);
    EXPECT_TRUE(first.hidden);
    EXPECT_EQ("p2", first.preEarnedDescription);
    EXPECT_EQ("e2", first.earnedDescription);
    EXPECT_EQ("f2", first.facebookDescription);
    EXPECT_EQ("Varno/Textures/Achievements/first.png", first.image);
    EXPECT_EQ(5, first.points);
    EXPECT_FLOAT_EQ(50.0f, first.percentComplete);
    EXPECT_EQ("Achievements", manager->mTableName);
    // The addresses are compared, not the contents: the map must lead to the record in the list,
    // so that a change made through one is seen through the other.
    EXPECT_EQ(&manager->mAchievements.front(), manager->mAchievementMap["ACH_FIRST"]);
}

TEST_F(AchievementManagerTest, FirstReportWritesBroadcastsNotifiesAndQueues)
{
    EXPECT_TRUE(manager->reportAchievement("ACH_SPLASH", 100.0f, true));
    EXPECT_EQ("100.0", storedPercent("ACH_SPLASH"));
    ASSERT_EQ(1u, listener.heard.size());
    EXPECT_EQ("ACH_SPLASH", listener.heard[0].first);
    EXPECT_FLOAT_EQ(100.0f, listener.heard[0].second);
    ASSERT_EQ(1u, overlay.lines.size());
    // The line is the prefix text, a space, and the text looked up under the achievement's id.
    EXPECT_EQ("Unlocked: Big Splash", overlay.lines[0]);
    EXPECT_FLOAT_EQ(6.0f, overlay.durations[0]);
    ASSERT_EQ(1u, manager->mCompletedAchievementsToPublishToFacebook.size());
    EXPECT_EQ("ACH_SPLASH", manager->mCompletedAchievementsToPublishToFacebook.front()->identifier);

    // The same percentage again changes nothing.
    EXPECT_FALSE(manager->reportAchievement("ACH_SPLASH", 100.0f, true));
    EXPECT_EQ(1u, listener.heard.size());
    EXPECT_EQ(1u, overlay.lines.size());
    EXPECT_EQ(1u, manager->mCompletedAchievementsToPublishToFacebook.size());
}

// Broadcasting and queueing happen for each new percentage, even below 100 and without notify. The
// overlay line needs both notify and an installed callback.
TEST_F(AchievementManagerTest, WhatAReportDoesDependsOnNotifyAndOverlay)
{
    struct Row { bool notify; bool overlayInstalled; size_t lines; };
    // The row without an overlay has to come last, because the loop removes the callback and does
    // not put it back.
    std::vector<Row> rows = {{true, true, 1}, {false, true, 0}, {true, false, 0}};
    float percent = 10.0f;
    for (Row const& r : rows) {
        if (!r.overlayInstalled)
            manager->mNotificationCallback = Tavrin::SharedPtr<Tavrin::Callback>();
        overlay.lines.clear();
        listener.heard.clear();
        // The reports use 20, 30 and 40 percent. Repeating a value would make the report return
        // false and do nothing.
        percent += 10.0f;
        EXPECT_TRUE(manager->reportAchievement("ACH_SPLASH", percent, r.notify));
        EXPECT_EQ(1u, listener.heard.size());
        EXPECT_EQ(r.lines, overlay.lines.size());
    }
    // The queue is not cleared between rows, so the same achievement stands in it three times,
    // once per report.
    EXPECT_EQ(3u, manager->mCompletedAchievementsToPublishToFacebook.size());
}

TEST_F(AchievementManagerTest, UnknownIdChangesNothing)
{
    // An id that was not loaded gives false with no side effects, unlike a failed write, which
    // also gives false but is still announced.
    EXPECT_FALSE(manager->reportAchievement("NOPE", 100.0f, true));
    EXPECT_TRUE(listener.heard.empty());
    EXPECT_TRUE(overlay.lines.empty());
    EXPECT_TRUE(manager->mCompletedAchievementsToPublishToFacebook.empty());
}

TEST_F(AchievementManagerTest, IdWithQuoteIsWrittenToItsOwnRowOnly)
{
    // An unescaped apostrophe would end the SQL string early. The two other rows are checked to
    // show that the update touched just the matching id.
    EXPECT_TRUE(manager->reportAchievement("ACH_O'NEIL", 25.0f, false));
    EXPECT_EQ("25.0", storedPercent("ACH_O'NEIL"));
    EXPECT_EQ("0.0", storedPercent("ACH_SPLASH"));
    EXPECT_EQ("50.0", storedPercent("ACH_FIRST"));
}

TEST_F(AchievementManagerTest, ResetThenReportUnlocksAgain)
{
    ASSERT_TRUE(manager->reportAchievement("ACH_SPLASH", 100.0f, true));
    listener.heard.clear();
    // Resetting writes zero to the stored rows, including the 50 that ACH_FIRST was loaded with,
    // and sends no message. With the record back at 0, reporting 100 counts as a change again.
    manager->resetAchievementProgress();
    EXPECT_TRUE(listener.heard.empty());
    EXPECT_EQ("0.0", storedPercent("ACH_SPLASH"));
    EXPECT_EQ("0.0", storedPercent("ACH_FIRST"));
    EXPECT_TRUE(manager->reportAchievement("ACH_SPLASH", 100.0f, true));
    EXPECT_EQ(1u, listener.heard.size());
    // The overlay lines were not cleared after the first report, so both notices are counted.
    EXPECT_EQ(2u, overlay.lines.size());
}

TEST_F(AchievementManagerTest, SendToPlatformBroadcastsStartedOnesInIdOrder)
{
    ASSERT_TRUE(manager->reportAchievement("ACH_SPLASH", 30.0f, false));
    listener.heard.clear();
    manager->sendAchievementsToPlatform();
    // ACH_FIRST has 50 from the table and ACH_SPLASH has 30 from the report; ACH_O'NEIL is still
    // at 0 and is not sent.
    ASSERT_EQ(2u, listener.heard.size());
    EXPECT_EQ("ACH_FIRST", listener.heard[0].first);
    EXPECT_EQ("ACH_SPLASH", listener.heard[1].first);
}

TEST_F(AchievementManagerTest, FailedWriteIsReportedButStillAnnounced)
{
    TestSupport::LogCapture log;
    // A table that refuses the write: the game's progress stays in memory for this session.
    ASSERT_TRUE(TestDatabase::make(dbPath, {
        "CREATE TRIGGER refuse BEFORE UPDATE ON Achievements BEGIN SELECT RAISE(ABORT, 'read only'); END"}));
    // False here means that the write failed, not that nothing happened: the record in memory, the
    // message and the overlay line have all gone ahead.
    EXPECT_FALSE(manager->reportAchievement("ACH_SPLASH", 100.0f, true));
    EXPECT_TRUE(log.contains("not saved"));
    EXPECT_FLOAT_EQ(100.0f, manager->mAchievementMap["ACH_SPLASH"]->percentComplete);
    EXPECT_EQ("0.0", storedPercent("ACH_SPLASH"));
    EXPECT_EQ(1u, listener.heard.size());
    EXPECT_EQ(1u, overlay.lines.size());
}

TEST_F(AchievementManagerTest, ReloadReplacesRecordsAndLaterDuplicateWins)
{
    // This report puts a record in the publishing queue, so the empty queue checked after the
    // reload shows that loading clears it.
    manager->reportAchievement("ACH_SPLASH", 10.0f, false);
    ASSERT_TRUE(TestDatabase::make(dbPath, {
        "INSERT INTO Achievements VALUES (4, 'ACH_FIRST', 0, 'dup', 'dup', 'dup', 'dup.png', 99, 0, 9, '', 0)"}));
    manager->loadAchievements("Achievements");
    // The list keeps both ACH_FIRST records, but the map has one slot per id. The new row has
    // sorting group 9 and is loaded last, so it takes the slot, with 99 points instead of 5.
    EXPECT_EQ(4u, manager->mAchievements.size());
    EXPECT_EQ(99, manager->mAchievementMap["ACH_FIRST"]->points);
    EXPECT_TRUE(manager->mCompletedAchievementsToPublishToFacebook.empty());
    EXPECT_TRUE(manager->reportAchievement("ACH_FIRST", 75.0f, false));
    EXPECT_FLOAT_EQ(75.0f, manager->mAchievementMap["ACH_FIRST"]->percentComplete);
}

TEST_F(AchievementManagerTest, UnreadableTableLeavesNothingLoaded)
{
    TestSupport::LogCapture log;
    // SetUp has already loaded three records, so the empty list and map show that a failed load
    // also drops the earlier ones.
    manager->loadAchievements("NoSuchTable");
    EXPECT_TRUE(manager->mAchievements.empty());
    EXPECT_TRUE(manager->mAchievementMap.empty());
    EXPECT_TRUE(log.contains("could not be read"));
}

TEST_F(AchievementManagerTest, PercentageIsStoredAsANumberNotText)
{
    ASSERT_TRUE(TestDatabase::make(dbPath, {
        "CREATE TABLE Log (text TEXT)",
        "CREATE TRIGGER keep AFTER UPDATE ON Achievements BEGIN INSERT INTO Log VALUES (typeof(NEW.PercentComplete)); END"}));
    EXPECT_TRUE(manager->_setDBPercentComplete("ACH_SPLASH", 0.5f));
    EXPECT_EQ("0.5", storedPercent("ACH_SPLASH"));
    // storedPercent returns text and cannot show the storage class, so the trigger notes it at the
    // update. The single entry also shows that exactly one row was updated.
    EXPECT_EQ((std::vector<std::string>{"real"}), TestDatabase::rows(dbPath, "SELECT text FROM Log"));
}
