/*
 * Checks how play moves on through levels and packs: what comes next, what may be unlocked, how
 * stars are counted and what starting a level does to the messages and the screen stack. A typical
 * test builds a database from the seed plus its own changes, sets the current-level statics that
 * the next-level calls read as input, calls GameSettings and then reads the saved rows back. The
 * statics, the open database and the screen stack belong to the whole program, so the fixture puts
 * them back after each test, and a loop that gives each case its own file closes the database
 * before the next one.
 */
#include "game/app/GameSettings.h"

#include "engine/core/DatabaseManager.h"
#include "engine/core/MessageReceiver.h"
#include "engine/core/PropertyList.h"
#include "engine/screens/GameScreen.h"
#include "engine/screens/ScreenManager.h"
#include "engine/screens/Transition.h"
#include "support/FileText.h"
#include "support/LogCapture.h"
#include "support/ScreenClearing.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using Tavrin::DatabaseManager;
using Tavrin::ScreenManager;
using TestSupport::LogCapture;
using TestSupport::TestDatabase;
using Varno::GameSettings;

namespace {

// Level files are named without an extension, as the LevelInfo rows hold them. goPlayLevel adds
// ".png" when it hands the name to the game screen.
std::string const kFirstDrops = "/Varno/Levels/LP_ONE/first_drops";
std::string const kDownTheChute = "/Varno/Levels/LP_ONE/down_the_chute";
std::string const kTwoSpouts = "/Varno/Levels/LP_ONE/two_spouts";
std::string const kSteamRising = "/Varno/Levels/LP_TWO/steam_rising";
std::string const kFloodgate = "/Varno/Levels/LP_TWO/floodgate";
std::string const kValvePuzzle = "/Varno/Levels/LP_TWO/valve_puzzle";
std::string const kOozeGarden = "/Varno/Levels/LP_BONUS/ooze_garden";
std::string const kSunkenReservoir = "/Varno/Levels/s1_water_level";

// Keeps every message of the game's category.
class GameMessages : public Tavrin::MessageReceiver {
public:
    GameMessages() : Tavrin::MessageReceiver(16) {}
    // The ID and the properties are stored by value, because the tests look at them after the
    // sender has returned and the message reference is no longer theirs to use.
    bool messageRx(Tavrin::Message const& message) override
    {
        heard.push_back({message.mId, message.mProperties});
        return true;
    }
    struct Heard {
        int id;
        Tavrin::PropertyList properties;
    };
    std::vector<Heard> heard;
};

// A stacked screen of any type that keeps the list it was handed.
class ProbeScreen : public Tavrin::GameScreen {
public:
    // The type number given here comes back from getName, which is how stackTypes tells the
    // screens apart. The frame methods do nothing, so the stack can run without any real screen's
    // resources.
    explicit ProbeScreen(unsigned int name) : Tavrin::GameScreen(name) {}
    void enter() override {}
    void exit() override {}
    void update(float, bool) override {}
    void draw(int) override {}
    void loadPropertyList(Tavrin::PropertyList const& parameters) override { received = parameters; }
    Tavrin::PropertyList received;
};

void loadProbe(void* data)
{
    // The loader answers through the record: it reads the wanted type from name and leaves the new
    // screen in screen. It makes a ProbeScreen for whatever type is asked, and the casts to
    // ProbeScreen in the tests depend on that.
    auto* record = static_cast<ScreenManager::ScreenLoaderCallbackParameters*>(data);
    record->screen = new ProbeScreen(record->name);
}

// What the stored statics were before a test, put back after it.
struct CurrentLevel {
    // The initialisers read the statics while the fixture is being constructed, before SetUp and
    // the test body can change them. A static that goPlayLevel newly sets needs both a member here
    // and a line in restore, or its value leaks into the next test.
    std::string levelName = GameSettings::currentLevelName;
    int levelIndex = GameSettings::currentLevelIndex;
    std::string packName = GameSettings::currentLevelPackName;
    int packIndex = GameSettings::currentLevelPackIndex;
    std::string shareName = GameSettings::currentLevelPackFacebookName;
    GC::StorylineType storyline = GameSettings::currentStoryline;
    bool bonus = GameSettings::currentLevelIsBonus;
    bool secret = GameSettings::currentLevelIsSecret;

    void restore() const
    {
        GameSettings::currentLevelName = levelName;
        GameSettings::currentLevelIndex = levelIndex;
        GameSettings::currentLevelPackName = packName;
        GameSettings::currentLevelPackIndex = packIndex;
        GameSettings::currentLevelPackFacebookName = shareName;
        GameSettings::currentStoryline = storyline;
        GameSettings::currentLevelIsBonus = bonus;
        GameSettings::currentLevelIsSecret = secret;
    }
};

class GameSettingsProgressTest : public ::testing::Test {
protected:
    // The path is set here and not fixed at construction, because tests with a database per case
    // point it at a directory of their own.
    void SetUp() override { dbPath = dir.file("save.db"); }

    void TearDown() override
    {
        DatabaseManager::closeDatabase();
        saved.restore();
        // mLoader is set by useScreens alone, so tests without screens skip this. The screens are
        // cleared while their loader is still registered, and the loader is removed last.
        if (!mLoader.isNull()) {
            TestSupport::clearScreens();
            ScreenManager::removeScreenLoader(mLoader);
        }
    }

    // The seed database, then the test's own changes to it.
    void openSeed(std::vector<std::string> const& changes = {})
    {
        // The seed comes first so that the changes can update, delete or add to its rows. The file
        // is made at dbPath, so a loop over cases has to assign dbPath before it calls this.
        std::vector<std::string> statements = {TestSupport::readWholeFile(VARNO_SEED_SQL)};
        statements.insert(statements.end(), changes.begin(), changes.end());
        ASSERT_TRUE(TestDatabase::make(dbPath, statements));
        ASSERT_TRUE(DatabaseManager::openDatabase(dbPath));
    }

    // Reads by path and not through DatabaseManager, so a check sees what was saved in the file
    // and not an answer from the code under test.
    std::vector<std::string> rows(std::string const& select) { return TestDatabase::rows(dbPath, select); }

    // Sets just what the next-level calls depend on here. The index counts from 0, and -1 stands
    // before the first level. The storyline is left alone: tests of pack unlocks set it
    // themselves.
    void setCurrent(std::string const& pack, int levelIndex, bool bonus = false)
    {
        GameSettings::currentLevelPackName = pack;
        GameSettings::currentLevelIndex = levelIndex;
        GameSettings::currentLevelIsBonus = bonus;
    }

    // Screens are made by a probe loader; the stack starts as given.
    void useScreens(std::vector<unsigned int> const& stack)
    {
        mLoader = Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::Callback(&loadProbe));
        ScreenManager::addScreenLoader(50, mLoader);
        // The first type given ends up at the bottom of the stack and the last on top.
        for (unsigned int type : stack)
            ScreenManager::pushScreen(type);
        // The starting screens are committed and one frame of no length is run, then the queue is
        // emptied. Without that, queued would list these pushes along with the operations of the
        // call under test.
        ScreenManager::commitScreenChanges();
        ScreenManager::update(0.0f);
        ScreenManager::mPrepList.clear();
    }

    // Runs the frames until the queued changes and their transitions are done.
    void settle()
    {
        // Both conditions are needed, since a change can still wait in the queue when no
        // transition is running. The limit of 100 frames, 10 seconds of game time, keeps a
        // transition that never ends from hanging the run; the stack check after it would then
        // fail.
        for (int i = 0; i < 100 && (ScreenManager::isTransitioning() || !ScreenManager::mPrepList.empty()); ++i)
            ScreenManager::update(0.1f);
    }

    std::vector<unsigned int> stackTypes()
    {
        std::vector<unsigned int> types;
        // Goes from the bottom up, the same order in which useScreens takes its types, so both can
        // be written as the same kind of list.
        for (Tavrin::GameScreen* screen : ScreenManager::mScreenStack)
            types.push_back(screen->getName());
        return types;
    }

    // Queued operations as "push 513", "pop 2", in order.
    std::vector<std::string> queued()
    {
        std::vector<std::string> ops;
        // A pop is told by its count and a push by its screen type. An operation that is not a pop
        // is printed as a push.
        for (ScreenManager::ScreenOperationDetails const& op : ScreenManager::mPrepList)
            ops.push_back(op.operation == Tavrin::ScreenManager::SO_POP ? "pop " + std::to_string(op.count) : "push " + std::to_string(op.name));
        return ops;
    }

    TestSupport::TempDir dir;
    std::string dbPath;
    // Captured at construction and restored in TearDown, also when an assertion ends the test
    // early.
    CurrentLevel saved;
    Tavrin::SharedPtr<Tavrin::Callback> mLoader;
};

// Every output of the lookup, so a case can say which keep their value.
struct LevelInfoOut {
    // The starting values are ones the seed does not hold, so "keep" or 77 in a result means that
    // the lookup did not write that output. bonus and secret start as true for the same reason: an
    // ordinary level has to turn them to false.
    std::string packName = "keep";
    int packIndex = 77;
    std::string shareName = "keep";
    std::string levelName = "keep";
    int levelIndex = 77;
    int storyline = 77;
    bool bonus = true;
    bool secret = true;
    bool unlocked = false;

    bool operator==(LevelInfoOut const& o) const
    {
        // All nine outputs are compared at once. An output added to the lookup has to be added
        // here and in the printing below, or a wrong value in it passes unseen.
        return packName == o.packName && packIndex == o.packIndex && shareName == o.shareName &&
               levelName == o.levelName && levelIndex == o.levelIndex && storyline == o.storyline &&
               bonus == o.bonus && secret == o.secret && unlocked == o.unlocked;
    }
};

// Lets a failed EXPECT_EQ print both sides in readable form. The three flags stand together at the
// end as 0 or 1, so an untouched result reads keep,77,keep,keep,77,77,110.
std::ostream& operator<<(std::ostream& os, LevelInfoOut const& o)
{
    return os << o.packName << "," << o.packIndex << "," << o.shareName << "," << o.levelName << "," << o.levelIndex
              << "," << o.storyline << "," << o.bonus << o.secret << o.unlocked;
}

LevelInfoOut lookUp(std::string const& filename)
{
    // Each call starts from fresh starting values, so nothing an earlier lookup wrote can pass for
    // an answer of this one.
    LevelInfoOut out;
    GameSettings::packAndLevelInfoFromLevelFilename(filename, out.packName, out.packIndex, out.shareName,
                                                    out.levelName, out.levelIndex, out.storyline, out.bonus,
                                                    out.secret, out.unlocked);
    return out;
}

// The arguments follow the order of the struct's fields. The last three are all bool, so the
// compiler does not notice when they are swapped: bonus, secret, unlocked.
LevelInfoOut expected(std::string packName, int packIndex, std::string shareName, std::string levelName,
                      int levelIndex, int storyline, bool bonus, bool secret, bool unlocked)
{
    LevelInfoOut out;
    out.packName = packName;
    out.packIndex = packIndex;
    out.shareName = shareName;
    out.levelName = levelName;
    out.levelIndex = levelIndex;
    out.storyline = storyline;
    out.bonus = bonus;
    out.secret = secret;
    out.unlocked = unlocked;
    return out;
}

TEST_F(GameSettingsProgressTest, Lookup_FindsPackAndPositionOfEachSeedLevel)
{
    openSeed();
    struct Case {
        std::string file;
        LevelInfoOut out;
    };
    // Both positions count from 0: two_spouts is the third level of the first pack and gets pack
    // 0, level 2. The share name is the pack's album name, not its PackName.
    std::vector<Case> const cases = {
        {kFirstDrops, expected("LP_ONE", 0, "Drain Depths", "LEVEL_FIRST_DROPS", 0, 1000, false, false, true)},
        {kTwoSpouts, expected("LP_ONE", 0, "Drain Depths", "LEVEL_TWO_SPOUTS", 2, 1000, false, false, false)},
        {kFloodgate, expected("LP_TWO", 1, "Boiler Row", "LEVEL_FLOODGATE", 1, 1000, false, false, false)},
        // Positions follow the IDs: its row comes after the floodgate's.
        {kValvePuzzle, expected("LP_TWO", 1, "Boiler Row", "LEVEL_VALVE_PUZZLE", 2, 1000, false, false, false)},
        // Not a level pack: no pack position; the gallery opens it.
        {kOozeGarden, expected("LP_BONUS", -1, "Odd Pipes", "LEVEL_OOZE_GARDEN", 0, 1000, true, false, false)},
        // A negative pack ID keeps the secret pack out of the positions; its
        // level is open, for the credits' button to start.
        {kSunkenReservoir, expected("LP_SECRET", -1, "Hidden Cisterns", "LEVEL_SUNKEN_RESERVOIR", 0, 1000, false, true,
                                    true)},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(c.out, lookUp(c.file));
    }
}

TEST_F(GameSettingsProgressTest, Lookup_PositionsFollowIdOrderNotInsertionOrder)
{
    // ID 0 sorts before the seed's 1 although both rows are inserted last. LP_ONE moves from pack
    // position 0 to 1, and its first level moves from 0 to 1 behind the new row.
    openSeed({"INSERT INTO LevelPackInfo (ID, Storyline, PackName, IsLevelPack, FB_AlbumName) "
              "VALUES (0, 1000, 'LP_ZERO', 1, 'Zero')",
              "INSERT INTO LevelInfo (ID, Name, Filename, PackName) VALUES (0, 'Before All', '/b', 'LP_ONE')"});
    EXPECT_EQ(expected("LP_ONE", 1, "Drain Depths", "LEVEL_FIRST_DROPS", 1, 1000, false, false, true), lookUp(kFirstDrops));
}

TEST_F(GameSettingsProgressTest, Lookup_LeavesOutputsOfMissingRowsAsTheyWere)
{
    struct Case {
        std::string name;
        std::vector<std::string> changes;
        std::string file;
        LevelInfoOut out;
        std::string diagnostic;
    };
    LevelInfoOut untouched;
    // When the level row is found but its pack is not, the result is mixed: the pack name comes
    // from the level row and the three flags become false, while the level name, both positions,
    // the share name and the storyline keep their starting values.
    LevelInfoOut packless = untouched;
    packless.packName = "LP_GONE";
    packless.bonus = false;
    packless.secret = false;
    packless.unlocked = false;
    std::vector<Case> const cases = {
        {"no level row", {}, "/Varno/Levels/nowhere", untouched, "no LevelInfo row for level file \"/Varno/Levels/nowhere\""},
        {"pack row missing",
         {"UPDATE LevelInfo SET PackName = 'LP_GONE' WHERE ID = 2"},
         kDownTheChute,
         packless,
         "no LevelPackInfo row for pack \"LP_GONE\""},
        {"tables missing", {"DROP TABLE LevelInfo", "DROP TABLE LevelPackInfo"}, kFirstDrops, untouched,
         "no LevelInfo row"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a directory and a file of its own, so dropped tables or changed rows do
        // not reach the next case. The database is closed at the end of the round, before the
        // directory goes out of scope.
        TestSupport::TempDir caseDir;
        dbPath = caseDir.file("save.db");
        openSeed(c.changes);
        // Capturing starts after the database is built, so the expected line has to come from the
        // lookup itself.
        LogCapture log;
        EXPECT_EQ(c.out, lookUp(c.file));
        EXPECT_TRUE(log.contains(c.diagnostic));
        DatabaseManager::closeDatabase();
    }
}

// Names with quotes and SQL in them match their own rows only, and change
// nothing else.
TEST_F(GameSettingsProgressTest, HostileNames_MatchOnlyTheirOwnRows)
{
    std::vector<std::string> const names = {
        "O'Brien's Pipes",
        "LP_ONE' OR '1'='1",
        "x'; DROP TABLE LevelInfo; --",
        "''",
        "LP_ONE') OR PackName IN ('LP_TWO",
    };
    for (std::string const& name : names) {
        SCOPED_TRACE(name);
        TestSupport::TempDir caseDir;
        dbPath = caseDir.file("save.db");
        // The statements below are put together as text, so the name has to be quoted here as
        // well. The same name serves as pack name, album name, level name and file name, which
        // takes it through each of those comparisons.
        std::string const q = DatabaseManager::quote(name);
        openSeed({"INSERT INTO LevelPackInfo (ID, Storyline, PackName, Unlocked, StarsRequired, IsLevelPack, "
                  "FB_AlbumName) VALUES (10, 1000, " + q + ", 0, 1, 1, " + q + ")",
                  "INSERT INTO LevelInfo (ID, Name, Filename, PackName, Stars, Unlocked) VALUES (920, " + q + ", " +
                      q + ", " + q + ", 2, 1)",
                  "INSERT INTO LevelInfo (ID, Name, Filename, PackName, Stars) VALUES (921, " +
                      DatabaseManager::quote(name + "2") + ", " + DatabaseManager::quote(name + "/2") + ", " + q +
                      ", 1)"});

        // After the seed's three level packs.
        EXPECT_EQ(expected(name, 3, name, name, 0, 1000, false, false, true), lookUp(name));
        // The added pack holds two levels with 2 and 1 stars, so its sum is 3. The storyline's
        // count rises from the seed's 17 to 19. A name that matched foreign rows would give larger
        // numbers.
        EXPECT_EQ(2, GameSettings::getLevelCountForChapter(name));
        EXPECT_EQ(3, GameSettings::getStarCountForChapter(name));
        EXPECT_EQ(19, GameSettings::getTotalLevelCount(GC::STORYLINE_VARNO, false));

        // From position 0 the next level is the pack's second row, whose file name ends in "/2".
        setCurrent(name, 0);
        std::string path = "keep";
        GameSettings::getNextLevelPath(path);
        EXPECT_EQ(name + "/2", path);
        EXPECT_TRUE(GameSettings::unlockNextLevel());
        EXPECT_FALSE(GameSettings::onLastLevelInPack());

        // unlockNextLevelPack works on the current storyline, which setCurrent does not touch. The
        // player's 3 stars meet the new pack's requirement of 1 but not that of LP_TWO, so
        // position 3 is the one reported.
        int packIndex = -5;
        GameSettings::currentStoryline = GC::STORYLINE_VARNO;
        EXPECT_TRUE(GameSettings::unlockNextLevelPack(packIndex));
        EXPECT_EQ(3, packIndex);

        // Only the pack's second level and the pack itself were unlocked.
        EXPECT_EQ((std::vector<std::string>{"1|1", "2|0", "3|0", "4|0", "5|0", "6|0", "7|1", "8|0", "9|0", "10|0", "11|0",
                                            "12|0", "20|0", "21|0", "22|0", "23|0", "24|0", "25|0", "26|0", "27|0",
                                            "920|1", "921|1"}),
                  rows("SELECT ID, Unlocked FROM LevelInfo ORDER BY ID"));
        EXPECT_EQ((std::vector<std::string>{"-1|1", "1|1", "2|0", "3|1", "4|0", "10|1"}),
                  rows("SELECT ID, Unlocked FROM LevelPackInfo ORDER BY ID"));
        DatabaseManager::closeDatabase();
    }
}

// The next level after the first of LP_ONE, by its type, availability and lock.
TEST_F(GameSettingsProgressTest, NextLevel_FollowsTheTypeRules)
{
    // The two bools are separate because the calls answer different questions: unlockable is the
    // result of nextLevelUnlockable, unlockResult that of unlockNextLevel. They differ for a level
    // that is already unlocked but does not come by playing on.
    struct Case {
        int type;
        int available;
        int unlocked;
        bool unlockable;
        bool unlockResult;
        std::string unlockedAfter;
        std::string path;
    };
    // Type 0 always follows on, whatever its availability. Type 1 does so when it is available,
    // type 2 does not. An unlocked level of type 1 or 2 counts as unlockable, but unlockNextLevel
    // still returns false and no path is given. An unknown type such as 7 is treated like type 0.
    std::vector<Case> const cases = {
        {0, 1, 0, true, true, "1", kDownTheChute},
        {0, 0, 0, true, true, "1", kDownTheChute},
        {1, 1, 0, true, true, "1", kDownTheChute},
        {1, 0, 0, false, false, "0", "keep"},
        {1, 0, 1, true, false, "1", "keep"},
        {2, 1, 0, false, false, "0", "keep"},
        {2, 1, 1, true, false, "1", "keep"},
        {7, 0, 0, true, true, "1", kDownTheChute},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.type << "/" << c.available << "/" << c.unlocked);
        TestSupport::TempDir caseDir;
        dbPath = caseDir.file("save.db");
        openSeed({"UPDATE LevelInfo SET Type = " + std::to_string(c.type) + ", Available = " +
                  std::to_string(c.available) + ", Unlocked = " + std::to_string(c.unlocked) + " WHERE ID = 2"});
        setCurrent("LP_ONE", 0);
        EXPECT_EQ(c.unlockable, GameSettings::nextLevelUnlockable());
        std::string path = "keep";
        // The path is asked before the unlock, so a locked level has to be named by its type and
        // availability alone.
        GameSettings::getNextLevelPath(path);
        EXPECT_EQ(c.path, path);
        EXPECT_EQ(c.unlockResult, GameSettings::unlockNextLevel());
        EXPECT_EQ(std::vector<std::string>{c.unlockedAfter}, rows("SELECT Unlocked FROM LevelInfo WHERE ID = 2"));
        // The level after the next one stays locked: finishing a level opens one step, not the
        // rest of the pack.
        EXPECT_EQ(std::vector<std::string>{"0"}, rows("SELECT Unlocked FROM LevelInfo WHERE ID = 3"));
        DatabaseManager::closeDatabase();
    }
}

TEST_F(GameSettingsProgressTest, NextLevel_UnlockedOneIsSeenByTheNextCall)
{
    openSeed({"UPDATE LevelInfo SET Type = 2 WHERE ID = 3"});
    // Position 1 makes ID 3 the next level. Its type 2 keeps it closed until the row itself says
    // unlocked, and the second answer has to come from the database, not from a remembered result.
    setCurrent("LP_ONE", 1);
    EXPECT_FALSE(GameSettings::nextLevelUnlockable());
    ASSERT_TRUE(DatabaseManager::updateEntry("LevelInfo", "Unlocked = 1", "ID = 3"));
    EXPECT_TRUE(GameSettings::nextLevelUnlockable());
}

// A nameless row earlier in the pack must not be unlocked by finishing the
// last level, which has no next level to unlock.
TEST_F(GameSettingsProgressTest, LastLevel_OffersNothingAndUnlocksNothing)
{
    openSeed({"UPDATE LevelInfo SET Name = '' WHERE ID = 2"});
    setCurrent("LP_ONE", 2);
    std::vector<std::string> const before = rows("SELECT ID, Unlocked FROM LevelInfo ORDER BY ID");
    // At the end of a pack both calls return true although there is nothing to unlock, so true
    // does not mean that a row was changed. The comparison of all rows below shows that none was.
    EXPECT_TRUE(GameSettings::nextLevelUnlockable());
    EXPECT_TRUE(GameSettings::unlockNextLevel());
    EXPECT_EQ(before, rows("SELECT ID, Unlocked FROM LevelInfo ORDER BY ID"));
    std::string path = "keep";
    GameSettings::getNextLevelPath(path);
    // The path is emptied here, while the cases without a next level leave it as it was. Callers
    // can tell the end of a pack from a failed question by this.
    EXPECT_EQ("", path);
    EXPECT_TRUE(GameSettings::onLastLevelInPack());
    setCurrent("LP_ONE", 1);
    EXPECT_FALSE(GameSettings::onLastLevelInPack());
}

TEST_F(GameSettingsProgressTest, NextLevel_NoneForBonusOrOutsideThePack)
{
    struct Case {
        std::string name;
        std::string pack;
        int index;
        bool bonus;
    };
    // In these cases all answers are false and the path is untouched. LP_ONE has positions 0 to 2,
    // so 3 lies one past its end. The first case would have a next level at position 1 if it were
    // not marked as a bonus level.
    std::vector<Case> const cases = {
        {"bonus level", "LP_ONE", 0, true},
        {"index past the pack", "LP_ONE", 3, false},
        {"unknown pack", "LP_NOWHERE", 0, false},
        {"no pack", "", 0, false},
    };
    openSeed();
    std::vector<std::string> const before = rows("SELECT ID, Unlocked FROM LevelInfo ORDER BY ID");
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        setCurrent(c.pack, c.index, c.bonus);
        EXPECT_FALSE(GameSettings::nextLevelUnlockable());
        EXPECT_FALSE(GameSettings::unlockNextLevel());
        std::string path = "keep";
        GameSettings::getNextLevelPath(path);
        EXPECT_EQ("keep", path);
        EXPECT_FALSE(GameSettings::onLastLevelInPack());
    }
    EXPECT_EQ(before, rows("SELECT ID, Unlocked FROM LevelInfo ORDER BY ID"));
}

TEST_F(GameSettingsProgressTest, NextLevel_AfterASecretLevelIsThePacksFirst)
{
    openSeed();
    // The next position is the current one plus 1, so -1 leads to position 0, which is ID 4, the
    // first level of LP_TWO.
    setCurrent("LP_TWO", -1);
    EXPECT_TRUE(GameSettings::nextLevelUnlockable());
    std::string path;
    GameSettings::getNextLevelPath(path);
    EXPECT_EQ(kSteamRising, path);
    EXPECT_TRUE(GameSettings::unlockNextLevel());
    EXPECT_EQ(std::vector<std::string>{"1"}, rows("SELECT Unlocked FROM LevelInfo WHERE ID = 4"));
}

// The secret pack's one level comes by other means (type 2) and is unlocked:
// from before the pack's first position it is no next level, and nothing else
// follows, so the results offer no way on through the in-game screen.
TEST_F(GameSettingsProgressTest, NextLevel_NoneAfterTheSecretLevel)
{
    openSeed();
    setCurrent("LP_SECRET", -1);
    // The test means something only while the seed's row is of type 2 and unlocked, so a changed
    // seed stops it here. In the middle of a pack such a level would count as unlockable; here it
    // does not.
    ASSERT_EQ(std::vector<std::string>{"2|1"},
              rows("SELECT Type, Unlocked FROM LevelInfo WHERE PackName = 'LP_SECRET'"));
    EXPECT_FALSE(GameSettings::nextLevelUnlockable());
    EXPECT_FALSE(GameSettings::onLastLevelInPack());
    std::string path = "keep";
    GameSettings::getNextLevelPath(path);
    EXPECT_EQ("keep", path);
}

TEST_F(GameSettingsProgressTest, UnlockNextLevel_ReportsAFailedWrite)
{
    // The trigger aborts any update of LevelInfo, so reading works and the write alone fails. The
    // result must then be false, with the level and its pack named in the log, and the row stays
    // locked.
    openSeed({"CREATE TRIGGER keep_levels BEFORE UPDATE ON LevelInfo BEGIN SELECT RAISE(ABORT, 'kept'); END"});
    setCurrent("LP_ONE", 0);
    LogCapture log;
    EXPECT_FALSE(GameSettings::unlockNextLevel());
    EXPECT_TRUE(log.contains("could not unlock level \"LEVEL_DOWN_THE_CHUTE\" of pack \"LP_ONE\""));
    EXPECT_EQ(std::vector<std::string>{"0"}, rows("SELECT Unlocked FROM LevelInfo WHERE ID = 2"));
}

TEST_F(GameSettingsProgressTest, WithoutTablesOrDatabase_EverythingFallsBack)
{
    // The first round has an open database with nothing but a Settings table. It is closed at the
    // end of that round, so the second round runs the same calls with none open. Both must give
    // zeros and false and leave the outputs as they were.
    for (bool withDatabase : {true, false}) {
        SCOPED_TRACE(withDatabase);
        if (withDatabase) {
            ASSERT_TRUE(TestDatabase::make(dbPath, {"CREATE TABLE Settings (Name TEXT, Value)"}));
            ASSERT_TRUE(DatabaseManager::openDatabase(dbPath));
        }
        setCurrent("LP_ONE", 0);
        EXPECT_FALSE(GameSettings::nextLevelUnlockable());
        EXPECT_FALSE(GameSettings::unlockNextLevel());
        std::string path = "keep";
        GameSettings::getNextLevelPath(path);
        EXPECT_EQ("keep", path);
        EXPECT_EQ(0, GameSettings::getLevelCountForChapter("LP_ONE"));
        EXPECT_EQ(0, GameSettings::getStarCountForChapter("LP_ONE"));
        EXPECT_EQ(0, GameSettings::getTotalStarCount(GC::STORYLINE_VARNO));
        EXPECT_EQ(0, GameSettings::getStarCount(GC::STORYLINE_VARNO));
        int packIndex = 9;
        EXPECT_FALSE(GameSettings::unlockNextLevelPack(packIndex));
        EXPECT_FALSE(GameSettings::canUnlockNextLevelPack(packIndex, 100));
        EXPECT_EQ(9, packIndex);
        EXPECT_EQ(LevelInfoOut(), lookUp(kFirstDrops));
        DatabaseManager::closeDatabase();
    }
}

TEST_F(GameSettingsProgressTest, CountsPerChapter)
{
    // The levels of LP_ONE get 1, 2 and 3 stars, 6 of 9 possible. The rest get 3 each, so the six
    // levels of LP_TWO reach their full 18. The bonus and secret levels get stars too, yet their
    // packs must still count 0.
    openSeed({"UPDATE LevelInfo SET Stars = ID WHERE ID IN (1, 2, 3)", "UPDATE LevelInfo SET Stars = 3 WHERE ID >= 4"});
    struct Case {
        std::string pack;
        int levels;
        int total;
        int earned;
    };
    std::vector<Case> const cases = {
        {"LP_ONE", 3, 9, 6},
        {"LP_TWO", 6, 18, 18},
        // Their only levels are left out of the star count.
        {"LP_BONUS", 0, 0, 0},
        {"LP_SECRET", 0, 0, 0},
        {"LP_NOWHERE", 0, 0, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.pack);
        EXPECT_EQ(c.levels, GameSettings::getLevelCountForChapter(c.pack));
        EXPECT_EQ(c.total, GameSettings::getTotalStarCountForChapter(c.pack));
        EXPECT_EQ(c.earned, GameSettings::getStarCountForChapter(c.pack));
    }
}

TEST_F(GameSettingsProgressTest, CountsPerStoryline_OnlyLevelPacksWithAPosition)
{
    struct Case {
        std::string name;
        std::vector<std::string> changes;
        GC::StorylineType storyline;
        int levels;
        int earned;
    };
    // With one star on each level, the stars earned equal the number of levels counted, and a
    // level wrongly taken in or left out shows in both numbers.
    std::string const stars = "UPDATE LevelInfo SET Stars = 1";
    // The 17 are 3 levels of LP_ONE, 6 of LP_TWO and 8 of LP_THREE. Moving LP_TWO to another
    // storyline leaves 17 - 6 = 11. In the last case no level pack limits the count, so the bonus
    // level, no longer ignored, makes it 18.
    std::vector<Case> const cases = {
        // LP_ONE, LP_TWO and LP_THREE; not the bonus pack, not the secret pack, not ignored levels.
        {"seed", {stars}, GC::STORYLINE_VARNO, 17, 17},
        {"counted bonus level outside a level pack",
         {stars, "UPDATE LevelInfo SET IgnoreInStarCount = 0 WHERE ID = 6"}, GC::STORYLINE_VARNO, 17, 17},
        {"ignored level", {stars, "UPDATE LevelInfo SET IgnoreInStarCount = 1 WHERE ID = 1"}, GC::STORYLINE_VARNO, 16,
         16},
        {"pack of another storyline", {stars, "UPDATE LevelPackInfo SET Storyline = 2000 WHERE ID = 2"},
         GC::STORYLINE_VARNO, 11, 11},
        // Without any level pack every counted level of the database counts.
        {"storyline without level packs",
         {stars, "UPDATE LevelInfo SET IgnoreInStarCount = 0 WHERE ID = 6"}, static_cast<GC::StorylineType>(2000), 18,
         18},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        TestSupport::TempDir caseDir;
        dbPath = caseDir.file("save.db");
        openSeed(c.changes);
        EXPECT_EQ(c.levels, GameSettings::getTotalLevelCount(c.storyline, false));
        // The second argument must make no difference to the count in these cases.
        EXPECT_EQ(c.levels, GameSettings::getTotalLevelCount(c.storyline, true));
        EXPECT_EQ(3 * c.levels, GameSettings::getTotalStarCount(c.storyline));
        EXPECT_EQ(c.earned, GameSettings::getStarCount(c.storyline));
        DatabaseManager::closeDatabase();
    }
}

TEST_F(GameSettingsProgressTest, StarSums_SkipCorruptValuesAndDoNotWrap)
{
    struct Case {
        std::string name;
        std::vector<std::string> changes;
        int chapter;
        std::string diagnostic;
    };
    // The expected number is the sum over the three levels of LP_ONE. An unreadable value counts
    // 0, so 2 + 0 + 2 = 4. A value that is too large counts 3, so 1 + 3 + 1 = 5, and a negative
    // one counts 0, so 3 + 3 + 0 = 6.
    std::vector<Case> const cases = {
        {"word", {"UPDATE LevelInfo SET Stars = 2", "UPDATE LevelInfo SET Stars = 'lots' WHERE ID = 2"}, 4,
         "level file \"" + kDownTheChute + "\" holds \"lots\" stars, not a whole number; counted as 0"},
        {"fraction", {"UPDATE LevelInfo SET Stars = 2", "UPDATE LevelInfo SET Stars = 1.5 WHERE ID = 3"}, 4,
         "holds \"1.5\" stars"},
        {"beyond an int", {"UPDATE LevelInfo SET Stars = 2", "UPDATE LevelInfo SET Stars = 9999999999 WHERE ID = 1"}, 4,
         "holds \"9999999999\" stars"},
        // A level holds three stars at most: a row with more counts three, as
        // the level select shows it, and one below none counts none.
        {"huge values", {"UPDATE LevelInfo SET Stars = 2000000000"}, 9, "holds 2000000000 stars; counted as 3"},
        {"the largest int", {"UPDATE LevelInfo SET Stars = 1", "UPDATE LevelInfo SET Stars = 2147483647 WHERE ID = 2"}, 5,
         "holds 2147483647 stars; counted as 3"},
        {"below none", {"UPDATE LevelInfo SET Stars = 3", "UPDATE LevelInfo SET Stars = -4 WHERE ID = 3"}, 6,
         "holds -4 stars; counted as 0"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        TestSupport::TempDir caseDir;
        dbPath = caseDir.file("save.db");
        openSeed(c.changes);
        std::vector<std::string> const before = rows("SELECT ID, Stars FROM LevelInfo ORDER BY ID");
        LogCapture log;
        EXPECT_EQ(c.chapter, GameSettings::getStarCountForChapter("LP_ONE"));
        // The storyline takes in LP_ONE and more, and no level counts below 0, so its sum cannot
        // be smaller than the chapter's. A sum that had wrapped to a negative number would fail
        // here.
        EXPECT_GE(GameSettings::getStarCount(GC::STORYLINE_VARNO), c.chapter);
        if (!c.diagnostic.empty()) {
            EXPECT_TRUE(log.contains(c.diagnostic));
        }
        // Reading never rewrites the progress it could not use.
        EXPECT_EQ(before, rows("SELECT ID, Stars FROM LevelInfo ORDER BY ID"));
        DatabaseManager::closeDatabase();
    }
}

TEST_F(GameSettingsProgressTest, UnlockNextLevelPack_UnlocksEveryReachedPack)
{
    // The player holds 3 + 3 + 1 = 7 stars. That reaches LP_THREE's 6 as well as LP_TWO's
    // requirement, but not the 50 of LP_FOUR, so one call has two packs to unlock and one to
    // leave.
    openSeed({"UPDATE LevelPackInfo SET StarsRequired = 6 WHERE PackName = 'LP_THREE'",
              "INSERT INTO LevelPackInfo (ID, Storyline, PackName, Unlocked, StarsRequired, IsLevelPack) "
              "VALUES (5, 1000, 'LP_FOUR', 0, 50, 1)",
              "UPDATE LevelInfo SET Stars = 3 WHERE ID IN (1, 2)", "UPDATE LevelInfo SET Stars = 1 WHERE ID = 3"});
    GameSettings::currentStoryline = GC::STORYLINE_VARNO;
    int packIndex = -1;
    EXPECT_TRUE(GameSettings::unlockNextLevelPack(packIndex));
    // LP_TWO at position 1 and LP_THREE at position 2; the walk ends at the later one.
    EXPECT_EQ(2, packIndex);
    EXPECT_EQ((std::vector<std::string>{"LP_SECRET|1", "LP_ONE|1", "LP_TWO|1", "LP_BONUS|1", "LP_THREE|1",
                                        "LP_FOUR|0"}),
              rows("SELECT PackName, Unlocked FROM LevelPackInfo ORDER BY ID"));
    // Packs that are already unlocked are not reported again, and LP_FOUR is still out of reach. A
    // false result leaves the caller's index alone.
    packIndex = 42;
    EXPECT_FALSE(GameSettings::unlockNextLevelPack(packIndex));
    EXPECT_EQ(42, packIndex);
}

TEST_F(GameSettingsProgressTest, CanUnlockNextLevelPack_CountsExtraStars)
{
    openSeed({"UPDATE LevelInfo SET Stars = 3 WHERE ID = 1"});
    GameSettings::currentStoryline = GC::STORYLINE_VARNO;
    struct Case {
        int extra;
        bool result;
        int packIndex;
    };
    // The player holds 3 stars and LP_TWO needs one more, so an extra of 0 fails and 1 succeeds.
    // Adding INT_MAX to 3 must not wrap to a negative sum. The reported 2 is LP_TWO counted from
    // the secret pack, while unlockNextLevelPack reports the same pack as 1. The search stops at
    // the first pack in reach.
    std::vector<Case> const cases = {
        {0, false, -7},
        {1, true, 2}, // counted over every level pack of the storyline, the secret one first
        {INT_MAX, true, 2},
        {-3, false, -7},
        {INT_MIN, false, -7},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.extra);
        int packIndex = -7;
        EXPECT_EQ(c.result, GameSettings::canUnlockNextLevelPack(packIndex, c.extra));
        EXPECT_EQ(c.packIndex, packIndex);
    }
    // Asking changes nothing: LP_TWO is still locked after the calls that said it could be
    // unlocked.
    EXPECT_EQ(std::vector<std::string>{"0"}, rows("SELECT Unlocked FROM LevelPackInfo WHERE PackName = 'LP_TWO'"));
}

TEST_F(GameSettingsProgressTest, PackUnlocks_KeepPacksWithUnreadableStarsLocked)
{
    // Both locked packs of the storyline get an unreadable requirement, so no other pack can
    // answer in place of LP_TWO. Even 1000 extra stars must not open them, since a text read as 0
    // would let anyone in.
    openSeed({"UPDATE LevelPackInfo SET StarsRequired = 'some' WHERE PackName IN ('LP_TWO', 'LP_THREE')"});
    GameSettings::currentStoryline = GC::STORYLINE_VARNO;
    LogCapture log;
    int packIndex = -1;
    EXPECT_FALSE(GameSettings::canUnlockNextLevelPack(packIndex, 1000));
    EXPECT_FALSE(GameSettings::unlockNextLevelPack(packIndex));
    EXPECT_EQ(-1, packIndex);
    EXPECT_TRUE(log.contains("pack \"LP_TWO\" needs \"some\" stars, not a whole number; it stays locked"));
    EXPECT_EQ(std::vector<std::string>{"0"}, rows("SELECT Unlocked FROM LevelPackInfo WHERE PackName = 'LP_TWO'"));
}

// 2^63 - 1 stars is more than any player holds: the pack stays locked with
// every star there is, and nothing is saved as unlocked.
TEST_F(GameSettingsProgressTest, PackUnlocks_APackNeedingMoreStarsThanAnIntStaysLocked)
{
    openSeed({"UPDATE LevelPackInfo SET StarsRequired = 9223372036854775807 WHERE PackName = 'LP_TWO'",
              "UPDATE LevelInfo SET Stars = 3"});
    GameSettings::currentStoryline = GC::STORYLINE_VARNO;
    int packIndex = -1;
    // The result is not checked, because with full stars another pack may be unlocked by this
    // call. What counts is that LP_TWO is not the one: its requirement, cut to 32 bits, would read
    // as -1, which any star count reaches.
    GameSettings::unlockNextLevelPack(packIndex);
    EXPECT_NE(1, packIndex) << "LP_TWO, at pack position 1";
    EXPECT_EQ(std::vector<std::string>{"0"}, rows("SELECT Unlocked FROM LevelPackInfo WHERE PackName = 'LP_TWO'"));
}

TEST_F(GameSettingsProgressTest, GoPlayLevel_MakesTheLevelCurrentAndStartsTheGame)
{
    // The call below is not forced, so the level has to be unlocked in the database for the game
    // to start.
    openSeed({"UPDATE LevelInfo SET Unlocked = 1 WHERE ID = 8"});
    useScreens({519, 517});
    // The receiver is made after the starting screens and before the call, so what it hears
    // belongs to goPlayLevel.
    GameMessages messages;
    GameSettings::goPlayLevel(kValvePuzzle, false, -1);

    EXPECT_EQ("LEVEL_VALVE_PUZZLE", GameSettings::currentLevelName);
    EXPECT_EQ(2, GameSettings::currentLevelIndex);
    EXPECT_EQ("LP_TWO", GameSettings::currentLevelPackName);
    EXPECT_EQ(1, GameSettings::currentLevelPackIndex);
    EXPECT_EQ("Boiler Row", GameSettings::currentLevelPackFacebookName);
    EXPECT_EQ(GC::STORYLINE_VARNO, GameSettings::currentStoryline);
    EXPECT_FALSE(GameSettings::currentLevelIsBonus);
    EXPECT_FALSE(GameSettings::currentLevelIsSecret);

    ASSERT_EQ(1u, messages.heard.size());
    EXPECT_EQ(13, messages.heard[0].id);
    Tavrin::PropertyList const& p = messages.heard[0].properties;
    std::vector<std::string> keys;
    for (auto it = p.begin(); it != p.end(); ++it)
        keys.push_back(it->first);
    // The keys are sorted so that the check does not depend on the list's own order. Capitals sort
    // before small letters, which puts Event first.
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ((std::vector<std::string>{"Event", "action", "context", "level", "type"}), keys);
    EXPECT_EQ("game_action", p["Event"].asString());
    EXPECT_EQ("varno", p["context"].asString());
    EXPECT_EQ("game_start", p["action"].asString());
    EXPECT_EQ("LP_TWO", p["type"].asString());
    // The message counts levels from 1, while the static holds position 2.
    EXPECT_EQ(3, p["level"].asInt());

    // Read before any frame runs, because settle empties the queue. Both stacked screens are
    // popped one at a time, then the game screen is pushed.
    EXPECT_EQ((std::vector<std::string>{"pop 1", "pop 1", "push 513"}), queued());
    EXPECT_TRUE(ScreenManager::isTransitioning());
    settle();
    ASSERT_EQ(std::vector<unsigned int>{513}, stackTypes());
    // The static cast is unchecked and holds because the probe loader made the screen. The size
    // and type of the stack are asserted first, so peekTop has a screen to return.
    ProbeScreen* game = static_cast<ProbeScreen*>(ScreenManager::peekTop());
    EXPECT_EQ(kValvePuzzle + ".png", game->received["Level"].asString());
    EXPECT_EQ(Tavrin::Vector2(64.0f, 96.0f), game->received["CameraSize"].asVector2());
    EXPECT_EQ(Tavrin::Vector2(0.0f, 0.0f), game->received["CameraPos"].asVector2());
}

TEST_F(GameSettingsProgressTest, GoPlayLevel_ReplacesAGameScreenAlreadyStacked)
{
    openSeed();
    useScreens({513, 522});
    ProbeScreen* oldGame = static_cast<ProbeScreen*>(ScreenManager::getScreenAt(0));
    // Old and new game screens have the same type 513, so the stack alone cannot tell them apart.
    // The mark does: if the old screen had stayed, its Level would still be /old.png.
    oldGame->received.setValueForKey("Level", Tavrin::Property(std::string("/old.png")));
    GameSettings::goPlayLevel(kFirstDrops, false, -1);
    // The results pop-up goes, then the old game screen, and a new one comes.
    EXPECT_EQ((std::vector<std::string>{"pop 1", "pop 1", "push 513"}), queued());
    settle();
    ASSERT_EQ(std::vector<unsigned int>{513}, stackTypes());
    EXPECT_EQ(kFirstDrops + ".png", static_cast<ProbeScreen*>(ScreenManager::peekTop())->received["Level"].asString());
}

TEST_F(GameSettingsProgressTest, GoPlayLevel_LockedLevelGoesToTheChapterSelect)
{
    openSeed();
    useScreens({518});
    GameMessages messages;
    GameSettings::goPlayLevel(kTwoSpouts, false, -1);
    // A locked level sends no start message, but it still becomes the current level, as the
    // statics below show. The player lands on the chapter select with that level remembered.
    EXPECT_TRUE(messages.heard.empty());
    EXPECT_EQ("LEVEL_TWO_SPOUTS", GameSettings::currentLevelName);
    EXPECT_EQ(2, GameSettings::currentLevelIndex);
    settle();
    EXPECT_EQ((std::vector<unsigned int>{519, 531}), stackTypes());

    // Forced, the same level starts.
    GameSettings::goPlayLevel(kTwoSpouts, true, -1);
    // The receiver is the same as before, so the count of 1 belongs to the forced call alone.
    EXPECT_EQ(1u, messages.heard.size());
    settle();
    EXPECT_EQ(std::vector<unsigned int>{513}, stackTypes());
}

TEST_F(GameSettingsProgressTest, GoPlayLevel_SecretLevelHasNoPositions)
{
    openSeed({"UPDATE LevelInfo SET Unlocked = 1 WHERE ID = 7"});
    useScreens({});
    GameMessages messages;
    GameSettings::goPlayLevel(kSunkenReservoir, false, -1);
    EXPECT_TRUE(GameSettings::currentLevelIsSecret);
    EXPECT_EQ(-1, GameSettings::currentLevelPackIndex);
    // The lookup places this level at 0 within its pack, but goPlayLevel stores -1 for a secret
    // level. The message's level is that position plus 1, hence 0.
    EXPECT_EQ(-1, GameSettings::currentLevelIndex);
    ASSERT_EQ(1u, messages.heard.size());
    EXPECT_EQ(0, messages.heard[0].properties["level"].asInt());
    EXPECT_EQ("LP_SECRET", messages.heard[0].properties["type"].asString());
    // The pack's one row is compared with a position of 0.
    EXPECT_FALSE(GameSettings::onLastLevelInPack());
}

TEST_F(GameSettingsProgressTest, GoPlayLevel_UnknownFileKeepsTheCurrentLevelAndStartsIt)
{
    openSeed();
    useScreens({});
    // Gives the statics a known level first, so that keeping them can be seen. The level is locked
    // in the seed and has to be forced.
    GameSettings::goPlayLevel(kDownTheChute, true, -1);
    settle();
    LogCapture log;
    // A file without a row does not count as locked: it starts though it is not forced.
    GameSettings::goPlayLevel("/Varno/Levels/editor/draft", false, -1);
    EXPECT_TRUE(log.contains("no LevelInfo row for level file \"/Varno/Levels/editor/draft\""));
    EXPECT_EQ("LEVEL_DOWN_THE_CHUTE", GameSettings::currentLevelName);
    EXPECT_EQ(1, GameSettings::currentLevelIndex);
    EXPECT_EQ("LP_ONE", GameSettings::currentLevelPackName);
    EXPECT_EQ(0, GameSettings::currentLevelPackIndex);
    // Unlike the names and positions above, the storyline is not kept but becomes 0.
    EXPECT_EQ(0, static_cast<int>(GameSettings::currentStoryline));
    settle();
    ASSERT_EQ(std::vector<unsigned int>{513}, stackTypes());
    EXPECT_EQ("/Varno/Levels/editor/draft.png",
              static_cast<ProbeScreen*>(ScreenManager::peekTop())->received["Level"].asString());
}

TEST_F(GameSettingsProgressTest, GoPlayPack_StartsTheFirstLevelOrShowsTheLevelSelect)
{
    struct Case {
        std::string pack;
        int index;
        bool wentToLevelSelect;
        std::vector<unsigned int> stack;
        std::string levelName;
    };
    // A start needs a pack position of 0 or more and a first level to play. LP_ONE with -1 fails
    // the first, LP_EMPTY and the name with SQL in it fail the second, and these end at the level
    // select with the level name untouched.
    std::vector<Case> const cases = {
        {"LP_ONE", 0, false, {513}, "LEVEL_FIRST_DROPS"},
        // Forced: the pack's first level starts even while locked.
        {"LP_TWO", 1, false, {513}, "LEVEL_STEAM_RISING"},
        {"LP_ONE", -1, true, {519, 517}, "keep"},
        {"LP_EMPTY", 3, true, {519, 517}, "keep"},
        {"LP_ONE' OR '1'='1", 0, true, {519, 517}, "keep"},
    };
    openSeed();
    for (Case const& c : cases) {
        SCOPED_TRACE(c.pack);
        // Each round registers a loader of its own and removes it at the end, because useScreens
        // overwrites mLoader and the earlier one could no longer be removed through it.
        useScreens({});
        GameSettings::currentLevelName = "keep";
        // Starts as the opposite of the expected value, so the call has to write it in both
        // outcomes.
        bool went = !c.wentToLevelSelect;
        GameSettings::goPlayPack(c.pack, c.index, went);
        EXPECT_EQ(c.wentToLevelSelect, went);
        EXPECT_EQ(c.levelName, GameSettings::currentLevelName);
        // The pack becomes current in all cases, even when the database has no such pack. On the
        // way to the level select its index is taken as given, so -1 and 3 are stored unchanged.
        EXPECT_EQ(c.pack, GameSettings::currentLevelPackName);
        if (c.levelName == "keep") {
            EXPECT_EQ(c.index, GameSettings::currentLevelPackIndex);
        }
        settle();
        EXPECT_EQ(c.stack, stackTypes());
        TestSupport::clearScreens();
        ScreenManager::removeScreenLoader(mLoader);
    }
    // The last loader is already removed. A null mLoader keeps TearDown from clearing and removing
    // it a second time.
    mLoader = Tavrin::SharedPtr<Tavrin::Callback>();
}

} // namespace
