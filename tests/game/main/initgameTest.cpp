// The game's start-up: the seed copy and the progress reset, the text reload,
// the message forwarder's answers, the platform values and the whole sequence.
#include "game/main/initgame.h"

#include "engine/core/AchievementManager.h"
#include "engine/core/BroadcastManager.h"
#include "engine/core/DatabaseManager.h"
#include "engine/core/FileManager.h"
#include "engine/core/MessageReceiver.h"
#include "engine/core/PlatformManager.h"
#include "engine/core/ScreenCoord.h"
#include "engine/core/TextManager.h"
#include "engine/screens/ScreenManager.h"
#include "engine/sound/SoundManager.h"
#include "game/app/GameSettings.h"
#include "game/app/ProgressResetResult.h"
#include "game/main/NemboMessageForwarder.h"
#include "support/ProbeScreen.h"
#include "game/screens/ingame/NotificationSingleton.h"
#include "game/screens/frontend/Screen_MainMenu.h"
#include "support/FileSearchFront.h"
#include "support/FileText.h"
#include "support/GLTest.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using TestSupport::LogCapture;
using TestSupport::TempDir;
using TestSupport::TestDatabase;

bool fileExists(std::string const& path)
{
    // stat succeeds for a folder too, so true means that something stands at the path, not that it
    // is a regular file. A failure of any kind counts as absent.
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// A missing file reads as an empty string, the same as an empty one. Two missing files would
// therefore compare equal, so tests check the size first or ask fileExists where the difference
// matters.
std::string fileText(std::string const& path)
{
    return fileExists(path) ? TestSupport::readWholeFile(path) : std::string();
}

TEST(InitGameCopyTest, ChunksAreWholeBlocksAndTheRest)
{
    struct Row {
        uint32_t length;
        std::vector<uint32_t> chunks;
    };
    // 10000 bytes are two blocks of 4096 and a rest of 1808. An exact multiple gets no empty chunk
    // at its end, and a length of 0 gives no chunk at all.
    std::vector<Row> const rows = {
        {10000, {4096, 4096, 1808}},
        {4096, {4096}},
        {4095, {4095}},
        {0, {}},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.length);
        EXPECT_EQ(row.chunks, databaseCopyChunks(row.length));
    }
    // The seed the build makes is copied in whole blocks of 4096 bytes.
    std::string const seed = fileText(VARNO_SEED_DATABASE);
    ASSERT_FALSE(seed.empty());
    std::vector<uint32_t> const chunks = databaseCopyChunks(static_cast<uint32_t>(seed.size()));
    // Adding 4095 before dividing rounds up: 10000 bytes would give 14095 / 4096 = 3 chunks, and
    // 4096 bytes 8191 / 4096 = 1. The next check then says that the last chunk is whole as well.
    EXPECT_EQ((seed.size() + 4095) / 4096, chunks.size());
    EXPECT_EQ(0u, seed.size() % 4096);
}

class InitGameDatabaseTest : public ::testing::Test {
protected:
    // DatabaseManager's connection is shared by the whole process. It is closed here because
    // TearDown runs before the fixture's members are destroyed, so the temporary folder does not
    // go while the save in it is still open.
    void TearDown() override { Tavrin::DatabaseManager::closeDatabase(); }

    // A seed with one row of the given value, big enough for several copy chunks.
    void makeSeed(std::string const& path, int value)
    {
        // The text alone is longer than two blocks of 4096 bytes, so the copy of this seed takes
        // at least three chunks. The damaged-save cases also rely on it when they cut the file at
        // byte 8192.
        std::string const padding(9000, 'p');
        // An ASSERT in a helper leaves only the helper. The test that called makeSeed runs on
        // after a failure here, though it is marked as failed.
        ASSERT_TRUE(TestDatabase::make(path, {"CREATE TABLE T (V INTEGER, Pad TEXT)",
                                              "INSERT INTO T VALUES (" + std::to_string(value) + ", '" + padding + "')"}));
    }
    // Reads the file by its path and not through DatabaseManager, so the result is what has
    // reached the disk. The values come back as text.
    std::vector<std::string> savedValues() { return TestDatabase::rows(mUser, "SELECT V FROM T"); }

    // mDir has to stay declared before the two paths: members are initialized in the order of
    // their declaration, and both paths call mDir.file(). The user_data folder is not made here,
    // so that the first-run test can show that the game makes it.
    TempDir mDir;
    std::string const mUser = mDir.file("user_data/user.db");
    std::string const mSeed = mDir.file("seed.db");
};

TEST_F(InitGameDatabaseTest, FirstRunMakesTheFolderAndCopiesTheSeedWhole)
{
    makeSeed(mSeed, 1);
    std::string const bytes = fileText(mSeed);
    // More than one block, so the byte comparison below also covers the joins between chunks. It
    // also rules out two empty strings comparing equal.
    ASSERT_GT(bytes.size(), 4096u);
    EXPECT_TRUE(updateDatabaseAt(mUser, mSeed));
    EXPECT_EQ(bytes, fileText(mUser));
    EXPECT_FALSE(fileExists(mUser + ".part"));

    // Later runs keep the player's file, whatever the seed holds now.
    ASSERT_EQ(0, unlink(mSeed.c_str()));
    // The seed is made from nothing again, because CREATE TABLE T would fail on the old file,
    // which already has T. Its new value makes its bytes differ, so a second copy would show in
    // the comparison below.
    makeSeed(mSeed, 2);
    EXPECT_TRUE(updateDatabaseAt(mUser, mSeed));
    EXPECT_EQ(bytes, fileText(mUser));
}

TEST_F(InitGameDatabaseTest, AnEmptyUserFileCountsAsAbsent)
{
    makeSeed(mSeed, 1);
    // SQLite opens a file of no bytes as a database without tables and reports no fault, so the
    // size has to tell that there is no save in it.
    mDir.write("user_data/user.db", "");
    EXPECT_TRUE(updateDatabaseAt(mUser, mSeed));
    EXPECT_EQ(fileText(mSeed), fileText(mUser));
}

TEST_F(InitGameDatabaseTest, WithoutASeedNothingIsWrittenItIsReportedAndTheNextStartCopies)
{
    LogCapture log;
    EXPECT_FALSE(updateDatabaseAt(mUser, mSeed));
    EXPECT_TRUE(log.contains("cannot be read; nothing copied"));
    // Neither the save nor a partial copy may be left behind. An unfinished save would pass for
    // the player's own file at the next start, and the seed would then not be copied.
    EXPECT_FALSE(fileExists(mUser));
    EXPECT_FALSE(fileExists(mUser + ".part"));

    makeSeed(mSeed, 7);
    EXPECT_TRUE(updateDatabaseAt(mUser, mSeed));
    EXPECT_EQ(std::vector<std::string>{"7"}, savedValues());
}

// A damaged seed is never copied: the first run that meets it keeps no copy,
// and the first start after the content is mended copies the mended seed.
TEST_F(InitGameDatabaseTest, ADamagedSeedIsNotCopiedAndAMendedOneIsOnTheNextStart)
{
    mDir.write("seed.db", "not a database");
    LogCapture log;
    EXPECT_FALSE(openUserDatabaseAt(mUser, mSeed));
    EXPECT_TRUE(log.contains("is damaged; nothing copied"));
    EXPECT_FALSE(fileExists(mUser));
    EXPECT_FALSE(fileExists(mUser + ".part"));

    // SQLite will not create a table in a file that is not a database, so the damaged seed has to
    // be removed before a good one can be made under its name.
    ASSERT_EQ(0, unlink(mSeed.c_str()));
    makeSeed(mSeed, 3);
    EXPECT_TRUE(openUserDatabaseAt(mUser, mSeed));
    EXPECT_EQ(1, Tavrin::DatabaseManager::numResults("V", "T", "V = 3"));
}

// A save SQLite cannot use is kept, byte for byte, beside a fresh copy of the
// seed, which is opened; the player's good save is never touched.
TEST_F(InitGameDatabaseTest, ADamagedSaveIsKeptAsideAndTheSeedIsCopiedAgain)
{
    makeSeed(mSeed, 1);
    std::string const seedBytes = fileText(mSeed);
    struct Case {
        char const* name;
        std::string bytes;
    };
    // The three cases fail at different depths. The first has no valid header; the second keeps
    // the header but lacks half of the file; the third keeps the first 4096 bytes and overwrites
    // only the next 4096, so a check that stops at the header would miss it.
    std::vector<Case> const cases = {
        {"not a database", "not a database at all, but long enough to be taken for one's header"},
        {"a database cut in half", seedBytes.substr(0, seedBytes.size() / 2)},
        {"a database with a page overwritten", seedBytes.substr(0, 4096) + std::string(4096, '\x5a') + seedBytes.substr(8192)},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // The turn before left the fresh copy open, so it is closed before its file is removed.
        // The file kept aside goes as well, or this case's save would be given a numbered name and
        // the checks below would look at the wrong file.
        Tavrin::DatabaseManager::closeDatabase();
        unlink(mUser.c_str());
        unlink((mUser + ".damaged").c_str());
        mDir.write("user_data/user.db", c.bytes);
        LogCapture log;
        EXPECT_TRUE(openUserDatabaseAt(mUser, mSeed));
        EXPECT_TRUE(log.contains("is damaged; it is kept as " + mUser + ".damaged and the seed is copied again"));
        EXPECT_EQ(c.bytes, fileText(mUser + ".damaged"));
        EXPECT_EQ(seedBytes, fileText(mUser));
        EXPECT_EQ(1, Tavrin::DatabaseManager::numResults("V", "T", "V = 1"));
    }

    // A second damaged save does not replace the first one kept.
    Tavrin::DatabaseManager::closeDatabase();
    // The save kept from the loop's last case still stands as .damaged, so this one has to take
    // the next name, .damaged-2. Both are compared afterwards, since replacing the first would
    // lose a player's file.
    mDir.write("user_data/user.db", "damaged again");
    EXPECT_TRUE(openUserDatabaseAt(mUser, mSeed));
    EXPECT_EQ("damaged again", fileText(mUser + ".damaged-2"));
    EXPECT_EQ(cases.back().bytes, fileText(mUser + ".damaged"));

    // A sound save stays as the player has it.
    ASSERT_TRUE(Tavrin::DatabaseManager::updateEntry("T", "V = 5", "V = 1"));
    Tavrin::DatabaseManager::closeDatabase();
    // The save now holds 5 where the seed holds 1, so a start that wrongly copied the seed again
    // would show 1 below. A third kept file would show that a good save was taken for a damaged
    // one.
    EXPECT_TRUE(openUserDatabaseAt(mUser, mSeed));
    EXPECT_EQ(std::vector<std::string>{"5"}, savedValues());
    EXPECT_FALSE(fileExists(mUser + ".damaged-3"));
}

// A kill in the middle of a write leaves the save with a hot journal. The
// start-up's check rolls the write back and checks the save, which then
// holds what was last written whole.
TEST_F(InitGameDatabaseTest, ASaveKilledMidWriteIsRolledBackCheckedAndKept)
{
    makeSeed(mSeed, 1);
    ASSERT_TRUE(updateDatabaseAt(mUser, mSeed));
    // 5 is the last value written whole. The seed's 1 and the unfinished write's 9 both differ
    // from it, so the value read at the end tells which of the three states the start-up kept.
    ASSERT_TRUE(TestDatabase::make(mUser, {"UPDATE T SET V = 5"}));
    // A write under way, its pages spilled into the file before the commit;
    // the file and its journal as a kill at that moment leaves them.
    std::string const killed = mDir.file("killed.db");
    {
        sqlite3* writer = nullptr;
        ASSERT_EQ(SQLITE_OK, sqlite3_open_v2(mUser.c_str(), &writer, SQLITE_OPEN_READWRITE, nullptr));
        // With a cache of one page, the blobs of 20000 bytes do not fit in memory, so SQLite
        // writes changed pages to the file before the commit. It first saves the old pages in the
        // journal, which is what makes a rollback possible later.
        ASSERT_EQ(SQLITE_OK, sqlite3_exec(writer, "PRAGMA cache_size = 1; BEGIN; UPDATE T SET V = 9, Pad = zeroblob(20000);"
                                                  "INSERT INTO T SELECT V, Pad FROM T;", nullptr, nullptr, nullptr));
        // Both files are copied while the transaction is still open, which is the state a kill
        // would leave. The writer then rolls back and closes in the ordinary way, so the
        // unfinished state survives only in the copies.
        mDir.write("killed.db", fileText(mUser));
        mDir.write("killed.db-journal", fileText(mUser + "-journal"));
        sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(writer);
    }
    ASSERT_FALSE(fileText(killed + "-journal").empty());
    // Without these two checks the test could pass with nothing to roll back: the journal must
    // hold something, and the copy must differ from the save as it was last committed.
    ASSERT_NE(fileText(mUser), fileText(killed)) << "the write reached the file";
    // The two copies take the save's place under matching names. SQLite looks for a journal beside
    // the database, under the same name with -journal added, so a journal left under the old name
    // would not be found and the half-written pages would stay.
    ASSERT_EQ(0, std::rename(killed.c_str(), mUser.c_str()));
    ASSERT_EQ(0, std::rename((killed + "-journal").c_str(), (mUser + "-journal").c_str()));

    LogCapture log;
    EXPECT_TRUE(openUserDatabaseAt(mUser, mSeed));
    EXPECT_FALSE(log.contains("cannot check")) << log.text();
    // Rolling back a journal is an ordinary event and not damage, so no warning may be logged. The
    // journal itself has to be gone afterwards, or the next start would meet it again.
    EXPECT_EQ(0u, log.countAtLeast(Tavrin::Logger::LOG_WARNING)) << log.text();
    EXPECT_EQ(std::vector<std::string>{"5"}, savedValues());
    EXPECT_FALSE(fileExists(mUser + ".damaged"));
    EXPECT_FALSE(fileExists(mUser + "-journal"));
}

// A save SQLite reads without fault but that refuses what the game writes
// would lose every win: it is kept aside whole, as a damaged one is, and the
// seed's fresh copy takes the progress.
TEST_F(InitGameDatabaseTest, ASaveThatRefusesWritesIsKeptAsideAndTheSeedIsCopiedAgain)
{
    std::vector<std::string> const keyedSeed = {"CREATE TABLE T (K INTEGER PRIMARY KEY, V INTEGER)", "INSERT INTO T VALUES (1, 1)"};
    struct Case {
        char const* name;
        std::vector<std::string> save;
        char const* said;
    };
    // Each save can be read without an error and holds 4 where the seed holds 1. The first
    // expected text is SQLite's refusal to write to a view, and the second is the message that the
    // trigger raises itself.
    std::vector<Case> const cases = {
        {"its table replaced by a view",
         {"CREATE TABLE Old (K INTEGER PRIMARY KEY, V INTEGER)", "INSERT INTO Old VALUES (1, 4)", "CREATE VIEW T AS SELECT * FROM Old"},
         "cannot modify T because it is a view"},
        {"a trigger that aborts every update",
         {"CREATE TABLE T (K INTEGER PRIMARY KEY, V INTEGER)", "INSERT INTO T VALUES (1, 4)",
          "CREATE TRIGGER refuse BEFORE UPDATE ON T BEGIN SELECT RAISE(ABORT, 'refused'); END"},
         "refused"},
        {"its key column gone", {"CREATE TABLE T (V INTEGER)", "INSERT INTO T VALUES (4)"}, "table T has no column K"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        Tavrin::DatabaseManager::closeDatabase();
        std::remove(mSeed.c_str());
        std::remove(mUser.c_str());
        std::remove((mUser + ".damaged").c_str());
        ASSERT_TRUE(TestDatabase::make(mSeed, keyedSeed));
        // SQLite creates a missing file but not a missing folder. Writing this small file makes
        // user_data, so that the save can be built there before the game has run.
        mDir.write("user_data/.keep", "");
        ASSERT_TRUE(TestDatabase::make(mUser, c.save));
        std::string const bytes = fileText(mUser);
        LogCapture log;
        EXPECT_TRUE(openUserDatabaseAt(mUser, mSeed, "1.0"));
        EXPECT_TRUE(log.contains(c.said)) << log.text();
        EXPECT_TRUE(log.contains("cannot keep progress; it is kept as " + mUser + ".damaged and the seed is copied again")) << log.text();
        // The save must be kept byte for byte, so whatever the start did to find out that it takes
        // no writes may leave no trace in it.
        EXPECT_EQ(bytes, fileText(mUser + ".damaged"));
        // The fresh copy keeps what is written to it.
        EXPECT_TRUE(Tavrin::DatabaseManager::updateEntry("T", "V = 5", "K = 1"));
        // The connection is closed first, so that the row read next comes from the file alone.
        // Reading 5 there shows that the fresh copy took the write that the old save would have
        // refused.
        Tavrin::DatabaseManager::closeDatabase();
        EXPECT_EQ(std::vector<std::string>{"1|5"}, TestDatabase::rows(mUser, "SELECT K, V FROM T"));
        // And the next start keeps it as it is.
        EXPECT_TRUE(openUserDatabaseAt(mUser, mSeed, "1.0"));
        // A file of this name would mean that the fresh copy had been judged unusable in its turn,
        // which would set the player's progress aside at each start.
        EXPECT_FALSE(fileExists(mUser + ".damaged-2"));
    }
}

namespace {

// Another program's hold on the save: an exclusive lock, which keeps every
// other connection from reading it too.
class SaveLock {
public:
    explicit SaveLock(std::string const& path)
    {
        sqlite3_open_v2(path.c_str(), &mDb, SQLITE_OPEN_READWRITE, nullptr);
        // A constructor cannot use ASSERT, so the outcome is kept in mLocked for the test to
        // check. Without the lock, the tests built on it would run against a free save and prove
        // nothing.
        mLocked = sqlite3_exec(mDb, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    // Closing the connection also rolls back its open transaction, so the lock cannot outlive this
    // object, even when a failed ASSERT leaves the test early.
    ~SaveLock() { sqlite3_close(mDb); }
    // Gives up the lock but keeps the connection open until the destructor. Nothing was written
    // under the lock, so the rollback changes nothing in the file.
    void release() { sqlite3_exec(mDb, "ROLLBACK", nullptr, nullptr, nullptr); }
    bool mLocked = false;

private:
    sqlite3* mDb = nullptr;
};

} // namespace

// Another running copy of the game reading the seed (a lock taken there) does
// not make this one's save look locked: the save's check locks the save alone.
TEST_F(InitGameDatabaseTest, ASeedHeldByAnotherCopyOfTheGameLeavesTheSaveKept)
{
    makeSeed(mSeed, 1);
    ASSERT_TRUE(updateDatabaseAt(mUser, mSeed));
    Tavrin::DatabaseManager::closeDatabase();
    sqlite3* other = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open_v2(mSeed.c_str(), &other, SQLITE_OPEN_READWRITE, nullptr));
    // BEGIN IMMEDIATE reserves the seed for writing: other connections can still read it but
    // cannot begin a write. If the save's check asked for a write lock on the seed too, it would
    // fail here.
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr));

    LogCapture log;
    EXPECT_TRUE(openUserDatabaseAt(mUser, mSeed, "1.0")) << log.text();
    // This tells the player's own save from a session in memory. A start that took the seed's lock
    // for the save's would fail to open the save, and its progress would not reach the disk.
    EXPECT_TRUE(Tavrin::DatabaseManager::keepsToDisk());
    EXPECT_FALSE(log.contains("takes no write")) << log.text();
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
}

// A save another program holds for the whole session is left as it is, and
// this session plays on the seed's copy in memory, whose writes reach no file.
TEST_F(InitGameDatabaseTest, ASaveLockedForTheSessionIsLeftAloneAndTheSessionPlaysInMemory)
{
    makeSeed(mSeed, 1);
    ASSERT_TRUE(updateDatabaseAt(mUser, mSeed));
    ASSERT_TRUE(TestDatabase::make(mUser, {"UPDATE T SET V = 5"}));
    // The bytes are read before the lock is taken. Under POSIX rules, closing any descriptor of a
    // file drops the process's locks on it, so reading the file while SaveLock holds it could end
    // that lock unnoticed.
    std::string const bytes = fileText(mUser);
    SaveLock lock(mUser);
    ASSERT_TRUE(lock.mLocked);

    LogCapture log;
    // A locked save gives false with no database open, and nothing is moved aside, since a lock
    // says nothing about the content. The fallback is a separate step that the caller takes with
    // openSessionCopy.
    EXPECT_FALSE(openUserDatabaseAt(mUser, mSeed, "1.0"));
    EXPECT_EQ(nullptr, Tavrin::DatabaseManager::Database);
    EXPECT_FALSE(log.contains("kept as")) << log.text();
    EXPECT_TRUE(openSessionCopy(mUser, mSeed, "1.0"));
    EXPECT_TRUE(log.contains("this session plays on a copy of " + mSeed + " in memory, and its progress is not kept")) << log.text();
    EXPECT_FALSE(Tavrin::DatabaseManager::keepsToDisk());
    // The value 1 is the seed's; the locked save holds 5. The session therefore starts from the
    // seed and shows nothing of the player's progress.
    EXPECT_EQ(1, Tavrin::DatabaseManager::numResults("V", "T", "V = 1"));
    EXPECT_TRUE(Tavrin::DatabaseManager::updateEntry("T", "V = 8", ""));
    EXPECT_EQ(1, Tavrin::DatabaseManager::numResults("V", "T", "V = 8"));

    // A progress reset starts the copy again and leaves the file alone.
    EXPECT_TRUE(resetDatabaseAt(mUser, mSeed));
    // The reset must not turn the session into one on disk. The value goes from 8 back to the
    // seed's 1 in memory, while the file goes on holding 5.
    EXPECT_FALSE(Tavrin::DatabaseManager::keepsToDisk());
    EXPECT_EQ(1, Tavrin::DatabaseManager::numResults("V", "T", "V = 1"));
    // The lock is let go and the session closed before the file is read. Its bytes must be those
    // from before the session, which shows that neither the write of 8 nor the reset reached it.
    lock.release();
    Tavrin::DatabaseManager::closeDatabase();
    EXPECT_EQ(bytes, fileText(mUser));
    EXPECT_FALSE(fileExists(mUser + ".damaged"));

    // Readable again, the player's own file is played and kept.
    EXPECT_TRUE(openUserDatabaseAt(mUser, mSeed, "1.0"));
    EXPECT_TRUE(Tavrin::DatabaseManager::keepsToDisk());
    EXPECT_EQ(std::vector<std::string>{"5"}, savedValues());
}

// A lock let go within the start's wait costs nothing: the save is played as usual.
TEST_F(InitGameDatabaseTest, ALockLetGoWithinAFewSecondsIsWaitedFor)
{
    makeSeed(mSeed, 1);
    ASSERT_TRUE(updateDatabaseAt(mUser, mSeed));
    SaveLock lock(mUser);
    ASSERT_TRUE(lock.mLocked);
    // The thread lets go of the lock while this one is waiting inside openUserDatabaseAt. It holds
    // the lock by reference, so it has to end before the lock is destroyed.
    std::thread letGo([&lock] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        lock.release();
    });
    bool const opened = openUserDatabaseAt(mUser, mSeed, "1.0");
    // Joined before anything is checked: destroying a std::thread that is still joinable ends the
    // whole program. The result of the open is kept in a variable until then.
    letGo.join();
    EXPECT_TRUE(opened);
    EXPECT_TRUE(Tavrin::DatabaseManager::keepsToDisk());
    EXPECT_TRUE(Tavrin::DatabaseManager::updateEntry("T", "V = 6", ""));
    Tavrin::DatabaseManager::closeDatabase();
    EXPECT_EQ(std::vector<std::string>{"6"}, savedValues());
}

// A save that cannot be opened at all (a folder stands in its place) is
// left as it is; the session plays on the seed's copy.
TEST_F(InitGameDatabaseTest, ASaveThatCannotBeOpenedLeavesASessionOnTheSeed)
{
    makeSeed(mSeed, 1);
    ASSERT_EQ(0, mkdir(mDir.file("user_data").c_str(), 0755));
    // A folder under the save's own name makes the open fail whatever the user's rights are, which
    // taking away the file's permissions would not do for a superuser. The parent is made first
    // because mkdir makes one level only.
    ASSERT_EQ(0, mkdir(mUser.c_str(), 0755));
    LogCapture log;
    EXPECT_FALSE(openUserDatabaseAt(mUser, mSeed, "1.0"));
    EXPECT_TRUE(openSessionCopy(mUser, mSeed, "1.0"));
    EXPECT_EQ(1, Tavrin::DatabaseManager::numResults("V", "T", "V = 1"));
    EXPECT_FALSE(Tavrin::DatabaseManager::keepsToDisk());
    struct stat info;
    // Still a folder, so the start neither removed it nor put a copy of the seed in its place.
    EXPECT_TRUE(stat(mUser.c_str(), &info) == 0 && S_ISDIR(info.st_mode));

    // Without a readable seed either, nothing is open and it is said.
    Tavrin::DatabaseManager::closeDatabase();
    std::remove(mSeed.c_str());
    EXPECT_FALSE(openSessionCopy(mUser, mSeed, "1.0"));
    EXPECT_EQ(nullptr, Tavrin::DatabaseManager::Database);
    EXPECT_TRUE(log.contains("does not open; progress is not kept")) << log.text();
}

TEST_F(InitGameDatabaseTest, ResetReplacesThePlayersFileByAFreshCopyAndReopensIt)
{
    ASSERT_TRUE(TestDatabase::make(mSeed, {"CREATE TABLE T (V INTEGER)", "INSERT INTO T VALUES (1)"}));
    ASSERT_TRUE(updateDatabaseAt(mUser, mSeed));
    // The save is open when the reset comes, as it is in a running game. The reset therefore has
    // to close it, replace the file and open the new one, and the checks below look at the file
    // and the connection separately.
    ASSERT_TRUE(Tavrin::DatabaseManager::openDatabase(mUser));
    ASSERT_TRUE(Tavrin::DatabaseManager::updateEntry("T", "V = 5", "V = 1"));
    EXPECT_EQ(std::vector<std::string>{"5"}, TestDatabase::rows(mUser, "SELECT V FROM T"));

    EXPECT_TRUE(resetDatabaseAt(mUser, mSeed));
    EXPECT_EQ(std::vector<std::string>{"1"}, TestDatabase::rows(mUser, "SELECT V FROM T"));
    // Open again, on the fresh copy.
    EXPECT_EQ(1, Tavrin::DatabaseManager::numResults("V", "T", "V = 1"));
}

TEST_F(InitGameDatabaseTest, ResetWithoutAReadableSeedKeepsAndReopensTheOldFile)
{
    ASSERT_TRUE(TestDatabase::make(mSeed, {"CREATE TABLE T (V INTEGER)", "INSERT INTO T VALUES (1)"}));
    ASSERT_TRUE(updateDatabaseAt(mUser, mSeed));
    ASSERT_TRUE(Tavrin::DatabaseManager::openDatabase(mUser));
    ASSERT_TRUE(Tavrin::DatabaseManager::updateEntry("T", "V = 5", "V = 1"));
    // The seed goes only after the save was copied from it and changed, so the reset meets a good
    // save with nothing to replace it. Keeping 5 is the point: a reset that removed the save first
    // would leave the player without any.
    ASSERT_EQ(0, unlink(mSeed.c_str()));

    LogCapture log;
    EXPECT_FALSE(resetDatabaseAt(mUser, mSeed));
    EXPECT_TRUE(log.contains("is kept"));
    EXPECT_EQ(std::vector<std::string>{"5"}, TestDatabase::rows(mUser, "SELECT V FROM T"));
    // The old save is open again after the failed reset, so the game can go on writing to it. The
    // file alone would not show this.
    EXPECT_EQ(1, Tavrin::DatabaseManager::numResults("V", "T", "V = 5"));
    EXPECT_FALSE(fileExists(mUser + ".part"));
}

// The reset request answers with the game's own paths, below the working folder.
TEST_F(InitGameDatabaseTest, TheResetRequestRecordsWhetherTheSaveWasReplaced)
{
    struct WorkingFolder {
        explicit WorkingFolder(std::string const& path)
        {
            // moved is true only when the old folder was recorded and the change succeeded, so the
            // destructor never goes back to a path that was not filled in. The destructor also
            // runs when an ASSERT leaves the test early, which keeps later tests in their own
            // folder.
            moved = getcwd(previous, sizeof(previous)) != nullptr && chdir(path.c_str()) == 0;
        }
        ~WorkingFolder()
        {
            if (moved && chdir(previous) != 0)
                ADD_FAILURE() << "the working folder was not put back";
        }
        char previous[4096];
        bool moved = false;
    } const folder(mDir.path());
    ASSERT_TRUE(folder.moved);
    std::string const seed = "Varno/Data/varno.db";
    std::string const user = ".ovapp_user_data/user_varno.db";
    // Writing an empty file makes the folders on the way to the seed. SQLite then takes the empty
    // file as a new database, so the next line can create its table there.
    mDir.write(seed, "");
    ASSERT_TRUE(TestDatabase::make(mDir.file(seed), {"CREATE TABLE T (V INTEGER)", "INSERT INTO T VALUES (1)"}));
    ASSERT_TRUE(updateDatabaseAt(user, seed));
    ASSERT_TRUE(Tavrin::DatabaseManager::openDatabase(user));
    ASSERT_TRUE(Tavrin::DatabaseManager::updateEntry("T", "V = 5", "V = 1"));

    // The result is kept outside the test, so an earlier one is cleared first. A success read
    // below can then come only from this request.
    Varno::ProgressResetResult::forget();
    EXPECT_TRUE(messageRx_game(Tavrin::Message(16, GMI_RESET_PROGRESS)));
    EXPECT_TRUE(Varno::ProgressResetResult::lastSucceeded());
    EXPECT_EQ(std::vector<std::string>{"1"}, TestDatabase::rows(mDir.file(user), "SELECT V FROM T"));

    ASSERT_TRUE(Tavrin::DatabaseManager::updateEntry("T", "V = 5", "V = 1"));
    ASSERT_EQ(0, unlink(mDir.file(seed).c_str()));
    LogCapture log;
    // The request is answered with true here too, although the reset fails. The return value says
    // only that the message was dealt with; whether the save was replaced has to be read from
    // ProgressResetResult.
    EXPECT_TRUE(messageRx_game(Tavrin::Message(16, GMI_RESET_PROGRESS)));
    EXPECT_FALSE(Varno::ProgressResetResult::lastSucceeded());
    EXPECT_EQ(std::vector<std::string>{"5"}, TestDatabase::rows(mDir.file(user), "SELECT V FROM T"));
}

// Hears what passes the forwarder.
class Listener : public Tavrin::MessageReceiver {
public:
    Listener() : Tavrin::MessageReceiver(63) {}
    bool messageRx(Tavrin::Message const& message) override
    {
        heard.push_back(message.mId);
        // False leaves the message unanswered, so listening does not keep it from other receivers.
        return false;
    }
    std::vector<int> heard;
};

class InitGameTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The language and both text tables are static and outlive the test. The language is put
        // back and the tables are emptied in TearDown, so that no later test reads these texts.
        mSavedLanguage = Tavrin::TextManager::getCurrentLanguage();
        mPrefix.reset(new TestSupport::FileSearchFront(mDir.path()));
        // The data rows end with a tab more than the header has, and with CR and LF. The loader
        // has to read past both, or the French text would carry stray characters and fail the
        // comparisons.
        mDir.write("/Varno/Script/Zeph.txt", "TEXT_ID\tEnglish\tFrench\r\nLOADING\tLoading...\tChargement...\t\r\n");
        mDir.write("/Varno/Script/VO.txt", "SOUND_FILE_REFERENCE\tCHARACTER_NAME\tEnglish\tFrench\r\n"
                                           "vo_a\tOsric\tHello.\tBonjour.\t\r\n");
    }
    void TearDown() override
    {
        mPrefix.reset();
        Tavrin::TextManager::setCurrentLanguage(mSavedLanguage);
        Tavrin::TextManager::clearAll();
        Tavrin::TextManager::clearSubtitles();
    }

    TempDir mDir;
    std::unique_ptr<TestSupport::FileSearchFront> mPrefix;
    Tavrin::Language mSavedLanguage = Tavrin::LANGUAGE_ENGLISH_NTSC;
};

TEST_F(InitGameTextTest, LanguageChangeReloadsBothTablesForTheCurrentLanguageOnly)
{
    initLocalization();
    EXPECT_EQ("Loading...", Tavrin::TextManager::getString("LOADING"));

    Tavrin::TextManager::setCurrentLanguage(Tavrin::LANGUAGE_FRENCH_NTSC);
    EXPECT_TRUE(messageRx_game(Tavrin::Message(16, GMI_LANGUAGE_CHANGED)));
    EXPECT_EQ("Chargement...", Tavrin::TextManager::getString("LOADING"));
    std::vector<Tavrin::Language> withTexts;
    Tavrin::TextManager::getAvailableLanguages(withTexts);
    EXPECT_EQ((std::vector<Tavrin::Language>{Tavrin::LANGUAGE_FRENCH_NTSC}), withTexts);
    // Walks the language values below LANGUAGE_UNKNOWN and expects a subtitle table for French
    // alone. The English one must be gone after the reload, not merely unused.
    for (int language = 0; language < Tavrin::LANGUAGE_UNKNOWN; ++language)
        EXPECT_EQ(language == Tavrin::LANGUAGE_FRENCH_NTSC,
                  Tavrin::TextManager::getSubtitleMap(static_cast<Tavrin::Language>(language)) != nullptr)
            << "subtitle table of language " << language;
    EXPECT_TRUE(Tavrin::TextManager::subtitleExists("vo_a", Tavrin::LANGUAGE_FRENCH_NTSC));
    EXPECT_FALSE(Tavrin::TextManager::subtitleExists("vo_a", Tavrin::LANGUAGE_ENGLISH_NTSC));
}

// The shipped table with one row as a spreadsheet export writes it, with only
// its first two cells: that row's other languages are empty and every other
// text stays its own.
TEST_F(InitGameTextTest, AShortRowOfTheShippedTableShiftsNoOtherText)
{
    std::string const shipped = fileText(std::string(VARNO_CONTENT_BUILD_DIR) + "/Varno/Script/Zeph.txt");
    size_t const settings = shipped.find("\nSETTINGS\t");
    ASSERT_NE(std::string::npos, settings);
    // The search starts before the newline that precedes SETTINGS, so it finds the start of the
    // row just above. That row is the one to shorten, because a loader that filled its missing
    // cells from what follows would spoil SETTINGS first.
    size_t const rowStart = shipped.rfind('\n', settings - 1) + 1;
    std::string const row = shipped.substr(rowStart, settings - rowStart);
    // The inner find gives the first tab and the outer one the second, and the row is cut there. A
    // row of A, B and C separated by tabs keeps A, one tab and B, which makes two cells.
    std::string const shortRow = row.substr(0, row.find('\t', row.find('\t') + 1));
    std::string const id = row.substr(0, row.find('\t'));
    size_t const line = 1 + static_cast<size_t>(std::count(shipped.begin(), shipped.begin() + rowStart, '\n'));

    Tavrin::TextManager::setCurrentLanguage(Tavrin::LANGUAGE_FRENCH_NTSC);
    mDir.write("/Varno/Script/Zeph.txt", shipped);
    loadLocalizationScript();
    ASSERT_NE(nullptr, Tavrin::TextManager::getLanguageMap(Tavrin::LANGUAGE_FRENCH_NTSC));
    // A copy and not a reference, since loading the changed table replaces the texts that the
    // pointer leads to. The row must have a French text at first, or finding it empty later would
    // prove nothing.
    std::map<std::string, std::string> whole = *Tavrin::TextManager::getLanguageMap(Tavrin::LANGUAGE_FRENCH_NTSC);
    ASSERT_NE("", whole[id]);

    // Puts the short row back between the untouched parts. Starting at settings + 1 skips the old
    // newline, because one is added after the short row; otherwise an empty line would come
    // between the two rows.
    mDir.write("/Varno/Script/Zeph.txt", shipped.substr(0, rowStart) + shortRow + "\n" + shipped.substr(settings + 1));
    LogCapture log;
    loadLocalizationScript();
    EXPECT_EQ(1u, log.countAtLeast(Tavrin::Logger::LOG_WARNING)) << log.text();
    EXPECT_TRUE(log.contains("text table /Varno/Script/Zeph.txt: line " + std::to_string(line) + " has 2 of its 14 cells"))
        << log.text();
    EXPECT_EQ("", Tavrin::TextManager::getString(id));
    // The expected table is the first one with this single text emptied. Comparing the whole maps
    // then shows that no other text moved, went missing or was added.
    whole[id] = "";
    EXPECT_EQ(whole, *Tavrin::TextManager::getLanguageMap(Tavrin::LANGUAGE_FRENCH_NTSC));
    // The two escaped bytes are the UTF-8 form of an accented e. The second escape ends at the g,
    // which is not a hex digit, so the string needs no break there.
    EXPECT_EQ("R\xC3\xA9glages", Tavrin::TextManager::getString("SETTINGS"));
}

TEST_F(InitGameTextTest, ForwarderAnswersItsTwoMessagesAndLetsEveryOtherPass)
{
    NemboMessageForwarder forwarder(&messageRx_game);
    Listener screen;
    Tavrin::BroadcastManager::getInstancePtr()->messageTx(Tavrin::Message(16, GMI_LANGUAGE_CHANGED));
    Tavrin::BroadcastManager::getInstancePtr()->messageTx(Tavrin::Message(16, 90));
    Tavrin::BroadcastManager::getInstancePtr()->messageTx(Tavrin::Message(1, 13));
    // The listener hears the two other messages in the order they were sent, and not the language
    // change, which the forwarder answered. Messages stop where a receiver returns true, so
    // messageRx_game has to return false for those it does not know, as the next line checks.
    EXPECT_EQ((std::vector<int>{90, 13}), screen.heard);
    EXPECT_FALSE(messageRx_game(Tavrin::Message(16, 29)));
}

TEST_F(InitGameTextTest, ALinkRequestIsAnsweredWithANoticeThatThePageCannotOpen)
{
    initLocalization();
    // The overlay is shared by the whole process, and an earlier test may have left notices in it.
    // A new instance starts the count from nothing, and destroying it at the end keeps this notice
    // from later tests.
    Varno::NotificationSingleton::destroyInstance();
    TestSupport::LogCapture log;
    Tavrin::Message link(16, GMI_OPEN_LINK);
    link.mProperties.setValueForKey("URLName", Tavrin::Property(1));
    EXPECT_TRUE(messageRx_game(link));
    EXPECT_EQ(1u, Varno::NotificationSingleton::getInstancePtr()->getQueueSize());
    EXPECT_TRUE(log.contains("link 1 asked for; no browser to open it"));
    Varno::NotificationSingleton::destroyInstance();
}

// Every screen type as a stand-in that keeps its parameters.
void loadStandIns(void* data)
{
    auto* record = static_cast<Tavrin::ScreenManager::ScreenLoaderCallbackParameters*>(data);
    // The screen manager passes a record that names the wanted type, and the loader answers by
    // filling in its screen. Any type gets a probe, so the hand-over can be followed without
    // building the real main menu.
    record->screen = new TestSupport::ProbeScreen(record->name, "probe", Tavrin::Color(0, 0, 0));
}

TEST(InitGameHandOverTest, CharactersUnloadedGoesOnToTheMainMenusLoadingAndStopsThere)
{
    Tavrin::SharedPtr<Tavrin::Callback> loader(new Tavrin::Callback(&loadStandIns));
    Tavrin::ScreenManager::addScreenLoader(50, loader);
    // Pushing only asks for the screen. It takes the commit and an update before it stands on the
    // stack, where the hand-over has to find and replace it.
    Tavrin::ScreenManager::pushScreen(533, Tavrin::PropertyList());
    Tavrin::ScreenManager::commitScreenChanges();
    Tavrin::ScreenManager::update(0.0f);
    {
        NemboMessageForwarder forwarder(&messageRx_game);
        Listener later;
        Tavrin::BroadcastManager::getInstancePtr()->messageTx(Tavrin::Message(16, GMI_CHARACTERS_UNLOADED));
        EXPECT_TRUE(later.heard.empty()) << "answered by the forwarder";
    }
    // The message only asked for the change of screens, so an update is needed before the top of
    // the stack is looked at.
    Tavrin::ScreenManager::update(0.0f);
    auto* top = dynamic_cast<TestSupport::ProbeScreen*>(Tavrin::ScreenManager::peekTop());
    ASSERT_NE(nullptr, top);
    EXPECT_EQ(518u, top->getName());
    Tavrin::Property const* firstLoad = top->properties().getValueForKey("FirstLoad");
    ASSERT_NE(nullptr, firstLoad);
    EXPECT_EQ(1, firstLoad->asInt());
    // Nothing lies below the menu, so the page was replaced and not covered. Left underneath, it
    // would come back once the menu was popped.
    EXPECT_EQ(nullptr, Tavrin::ScreenManager::getScreenAt(1)) << "the hand-over page is gone";
    // The stack and the loaders are static, so both are cleared for later tests. The screens go
    // first, and the loader is then removed by the same shared pointer it was added with.
    Tavrin::ScreenManager::popAllScreens();
    Tavrin::ScreenManager::commitScreenChanges();
    Tavrin::ScreenManager::update(0.0f);
    Tavrin::ScreenManager::removeScreenLoader(loader);
}

TEST(InitGamePlatformTest, TelevisionValuesGiveTheHdTagsFirst)
{
    Tavrin::PlatformManager* platform = Tavrin::PlatformManager::getInstancePtr();
    setPlatformConstants();
    EXPECT_EQ(0u, platform->mPlatformWord1);
    EXPECT_EQ(4096u, platform->mDisplayClass);
    EXPECT_EQ(8192u, platform->mPlatformWord3);
    EXPECT_EQ(32u, platform->mPlatformWord4);
    EXPECT_EQ(1024u, platform->getGraphicsLevel());
    EXPECT_FLOAT_EQ(2.0f, platform->mRenderScale);
    EXPECT_EQ(13344u, platform->mPlatformFlags);
    EXPECT_EQ((std::vector<std::string>{"-HD", ""}), platform->getPrioritizedPlatformTags());
    EXPECT_EQ("Nembo_OV", getUserStorePath());
}

// The whole start-up, once, in a fresh working folder with the built content.
class InitGameStartUpTest : public TestSupport::GLTest {
protected:
    void SetUp() override
    {
        TestSupport::GLTest::SetUp();
        char here[4096];
        ASSERT_NE(nullptr, getcwd(here, sizeof(here)));
        mOldFolder = here;
        std::string const content = std::string(VARNO_CONTENT_BUILD_DIR) + "/Varno";
        // A link to the built content stands in for a copy. The game looks for Varno below the
        // working folder, while its save is written to the temporary folder beside the link.
        ASSERT_EQ(0, symlink(content.c_str(), mDir.file("Varno").c_str()));
        ASSERT_EQ(0, chdir(mDir.path().c_str()));
    }
    void TearDown() override
    {
        // Popping takes effect only with the commit and an update, so the screens go before the
        // database is closed. The old working folder is restored before mDir is destroyed, since
        // the process would otherwise stand in a removed folder.
        Tavrin::ScreenManager::popAllScreens();
        Tavrin::ScreenManager::commitScreenChanges();
        Tavrin::ScreenManager::update(0.0f);
        Tavrin::DatabaseManager::closeDatabase();
        ASSERT_EQ(0, chdir(mOldFolder.c_str()));
    }

    TempDir mDir;
    std::string mOldFolder;
};

TEST_F(InitGameStartUpTest, CopiesTheSeedOpensItAndShowsTheMainMenuFirst)
{
    initGame();
    EXPECT_EQ(Tavrin::Vector2(1280, 720), Tavrin::ScreenCoord::sScreenSize);
    EXPECT_EQ(Tavrin::Vector2(320, 480), Tavrin::ScreenCoord::sDesignRes);
    // The conversion is the screen size over the design size: 1280 / 320 = 4 across and 720 / 480
    // = 1.5 down.
    EXPECT_EQ(Tavrin::Vector2(4.0f, 1.5f), Tavrin::ScreenCoord::sResConvert);
    EXPECT_EQ(0, Varno::GameSettings::CurrentDeviceOrientation);
    EXPECT_EQ(".", Varno::GameSettings::ContentBasePath);
    EXPECT_EQ(".ovapp_user_data/something", Varno::GameSettings::UserStoreBasePath);
    EXPECT_EQ((std::vector<std::string>{"-HD", ""}), Tavrin::FileManager::getInstancePtr()->getPlatformTags());
    EXPECT_EQ(2u, Tavrin::ScreenManager::mLayerCount);
    EXPECT_NE(nullptr, _messageForwarder);
    EXPECT_NE(nullptr, _screenLoader);

    // The seed's rows, and the content version the save was brought up to.
    std::vector<std::string> saved = TestDatabase::dump(".ovapp_user_data/user_varno.db");
    // Searching backwards from position 0 can match only at the start of the row, so this tests
    // for a prefix. The row found is the content version that the start-up writes into the save.
    auto const version = std::find_if(saved.begin(), saved.end(), [](std::string const& row) {
        return row.rfind("PlayerData: ", 0) == 0 && row.find("|ContentVersion|") != std::string::npos;
    });
    ASSERT_NE(saved.end(), version);
    EXPECT_NE(std::string::npos, version->find("|1.0.0-varno")) << *version;
    // The seed has no such row, so it is taken out before the comparison. What is left must equal
    // the seed row for row, in the same order.
    saved.erase(version);
    EXPECT_EQ(TestDatabase::dump(VARNO_SEED_DATABASE), saved);
    EXPECT_GT(Tavrin::DatabaseManager::numResults("ID", "LevelInfo", "ID >= 0"), 0);

    // The main menu is the loading screen: pushed with "FirstLoad", one update in.
    auto* menu = dynamic_cast<Varno::Screen_MainMenu*>(Tavrin::ScreenManager::peekTop());
    ASSERT_NE(nullptr, menu);
    EXPECT_EQ(518u, menu->getName());
    EXPECT_EQ(nullptr, Tavrin::ScreenManager::getScreenAt(1));
    EXPECT_TRUE(menu->isFirstLoad());
    // The menu is up but still loading: initGame runs a single update, which moves the progress to
    // 1. The loading text must be there already, since it is shown before the rest has loaded.
    EXPECT_FALSE(menu->isLoaded());
    EXPECT_EQ(1, menu->loadProgress());
    EXPECT_EQ("Loading...", Tavrin::TextManager::getString("LOADING"));
}

TEST_F(InitGameStartUpTest, TheOverlayRunsOverEveryScreenAndHearsAchievementsAndSubtitles)
{
    initGame();
    Varno::NotificationSingleton* overlay = Varno::NotificationSingleton::getInstancePtr();
    // Stepped after the screens: the busy indicator turns with the frame.
    overlay->setBusyIndicatorActive(true);
    float const angle = overlay->getBusyIndicatorAngle();
    // The overlay is not stepped directly. Its angle can change only if initGame hooked it to the
    // screen manager's update.
    Tavrin::ScreenManager::update(0.1f);
    EXPECT_NE(angle, overlay->getBusyIndicatorAngle());
    overlay->setBusyIndicatorActive(false);

    // An unlock is queued with the standard template and priority 0; without
    // templates (the menu's loading registers them) it is dropped at the next frame.
    Tavrin::AchievementManager::NotificationCallbackParameters unlock{"unlocked", 6.0f};
    ASSERT_FALSE(Tavrin::AchievementManager::getInstancePtr()->mNotificationCallback.isNull());
    // Calls the hook that initGame installed, as a real unlock would, with no need for an
    // achievement in the save. Finding no hook would stop the test on the line above.
    Tavrin::AchievementManager::getInstancePtr()->mNotificationCallback->invoke(&unlock);
    EXPECT_EQ(1u, overlay->getQueueSize());
    Tavrin::ScreenManager::update(0.1f);
    EXPECT_EQ(0u, overlay->getQueueSize());

    // A voice line's subtitle reaches the overlay in the speaker's colour.
    Tavrin::SoundManager::getInstancePtr()->subtitlePlayed("vo_win_general", 3.0f);
    EXPECT_EQ("Well flowed! That door has had its drink.", overlay->getLastSubtitleText());
    EXPECT_EQ(Tavrin::Color(40, 98, 119, 255), overlay->getSubtitleColor());
    EXPECT_FALSE(overlay->isSubtitleFinished());

    // These callbacks are static and lead to the overlay, and TearDown runs another update after
    // this test. They are cleared before the overlay is destroyed, so that nothing calls into it
    // afterwards.
    Tavrin::ScreenManager::mPostUpdateCallback = Tavrin::SharedPtr<Tavrin::Callback>();
    Tavrin::ScreenManager::mPostDrawCallback = Tavrin::SharedPtr<Tavrin::Callback>();
    Tavrin::ScreenManager::mTouchFirstResponderCallback = Tavrin::SharedPtr<Tavrin::Callback>();
    Tavrin::AchievementManager::getInstancePtr()->mNotificationCallback = Tavrin::SharedPtr<Tavrin::Callback>();
    Tavrin::SoundManager::getInstancePtr()->mSubtitleCallback = Tavrin::SharedPtr<Tavrin::Callback>();
    Varno::NotificationSingleton::destroyInstance();
}

} // namespace
