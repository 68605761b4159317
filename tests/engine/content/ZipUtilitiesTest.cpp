// Tests for carrying out a content pack's description: the order of its
// entries, the version checks, and the confinement of scripts and deletions.
#include "engine/content/ZipUtilities.h"

#include "engine/core/DatabaseManager.h"
#include "engine/core/FH_StandardFileSystem.h"
#include "engine/core/FileManager.h"
#include "engine/sound/SoundManager.h"
#include "tests/support/ChannelTableScope.h"
#include "tests/support/FileSearchScope.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

using Tavrin::DatabaseManager;
using Tavrin::SoundManager;
using Tavrin::ZipUtilities;
using TestSupport::TestDatabase;

namespace {

// Tries to open the file for reading, so one that is there but cannot be opened counts as absent.
bool exists(std::string const& path)
{
    return std::ifstream(path).good();
}

class ZipUtilitiesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        channels.reset(new TestSupport::ChannelTableScope);
        scope.reset(new TestSupport::FileSearchScope(dir.path(), {""}));
        // The database is made on disk first and then opened by the engine. Scripts write through
        // the engine's connection, and the tests read the results back by path.
        ASSERT_TRUE(TestDatabase::make(savePath(), {"CREATE TABLE T (A TEXT)"}));
        ASSERT_TRUE(DatabaseManager::openDatabase(savePath()));
        store = dir.path() + "/store";
    }
    void TearDown() override
    {
        // The database is closed while its folder still exists. The two scopes are then released
        // in the reverse of the order they were set up.
        DatabaseManager::closeDatabase();
        // The callback tables are static, so entries left by a script would carry over into the
        // next test.
        DatabaseManager::mSqlScriptCallbacks.clear();
        DatabaseManager::mSqlScriptErrorCallbacks.clear();
        scope.reset();
        channels.reset();
    }
    std::string savePath() const { return dir.file("save.db"); }
    // Row order is insertion order here, since rows are only ever added. The list therefore shows
    // the order in which the scripts ran.
    std::vector<std::string> values() const { return TestDatabase::rows(savePath(), "SELECT A FROM T ORDER BY rowid"); }
    // Writes the description into the pack's folder and carries it out.
    void run(std::string const& body, bool deleteDescription = false)
    {
        dir.write("/pack/desc.xml", "<ArchiveDescription>" + body + "</ArchiveDescription>");
        ZipUtilities::LoadArchiveDescription("/pack/desc.xml", store, deleteDescription);
    }
    std::string script(std::string const& name, std::string const& sql) { return dir.write("/pack/" + name, sql); }
    // Music group 2 of a sound list holds /music/t1.raw and /music/t2.raw; answers the folder they were found in.
    std::string writeMusicTracks()
    {
        dir.write("/music/t1.raw", "1");
        dir.write("/music/t2.raw", "2");
        dir.write("/sounds.xml", "<SoundList><Music><Group id=\"2\"><Track filename=\"/music/t1.raw\"/>"
                                 "<Track filename=\"/music/t2.raw\"/></Group></Music></SoundList>");
        SoundManager::getInstancePtr()->init("/sounds.xml", 16000);
        return dir.path();
    }

    // Declared first and so destroyed last, after the scopes that refer to its path.
    TestSupport::TempDir dir;
    std::unique_ptr<TestSupport::FileSearchScope> scope;
    std::unique_ptr<TestSupport::ChannelTableScope> channels;
    std::string store;
};

} // namespace

TEST_F(ZipUtilitiesTest, ScriptsRunInDocumentOrderThenDeletionsEvenWhenListedFirst)
{
    std::string const first = script("a.sql", "INSERT INTO T VALUES ('a');\n");
    std::string const second = script("b.sql", "INSERT INTO T VALUES ('b');\n");
    std::string const old = dir.write("/store/old.dat", "x");
    // The deletions remove a script: had they run first, it would not have run.
    run("<DeleteFiles><DeleteFile path='/old.dat' relative=''/><DeleteFile path='" + second + "'/></DeleteFiles>"
        "<Files><SQLScripts><Script path='/pack/b.sql'/><Script path='/pack/a.sql'/></SQLScripts></Files>");
    // "b" comes first because the description lists it first; order by name would give "a", "b".
    EXPECT_EQ((std::vector<std::string>{"b", "a"}), values());
    // No deletion names a.sql. It is gone because a script that ran to its end is removed.
    EXPECT_FALSE(exists(first));
    EXPECT_FALSE(exists(second));
    EXPECT_FALSE(exists(old));
}

TEST_F(ZipUtilitiesTest, OnlyTheFirstFilesElementIsCarriedOut)
{
    script("a.sql", "INSERT INTO T VALUES ('a');\n");
    script("b.sql", "INSERT INTO T VALUES ('b');\n");
    // The first Files element lies inside a Group, so the search follows document order at any
    // depth and does not prefer direct children of the root.
    run("<Group><Files><SQLScripts><Script path='/pack/a.sql'/></SQLScripts></Files></Group>"
        "<Files><SQLScripts><Script path='/pack/b.sql'/></SQLScripts></Files>");
    EXPECT_EQ((std::vector<std::string>{"a"}), values());
}

TEST_F(ZipUtilitiesTest, SoundsAndTracksAreRefreshedByTheirRules)
{
    SoundManager* sounds = SoundManager::getInstancePtr();
    // Sound group 4 waits for two files; music group 2 has two tracks.
    sounds->addSound(4, "/s/new.raw", false, 1.0f, false, false, false);
    sounds->addSound(4, "/s/other.raw", false, 1.0f, false, false, false);
    ASSERT_EQ(2u, sounds->getSoundGroups().at(4).waiting.size());
    std::string const music = writeMusicTracks();
    // The second Sound and the second Track have no path and must change nothing.
    run("<Files><Sounds><Sound path='/s/new.raw'/><Sound reload='1'/></Sounds>"
        "<StreamedTracks><Track path='/music/t1.raw'/><Track/></StreamedTracks></Files>");
    ASSERT_EQ(1u, sounds->getSoundGroups().at(4).available.size());
    EXPECT_EQ("/s/new.raw", sounds->getSoundGroups().at(4).available[0].filename);
    // Without "reload" the sound is made available but not read.
    EXPECT_TRUE(sounds->getSoundGroups().at(4).available[0].resource.isNull());
    ASSERT_EQ(1u, sounds->getSoundGroups().at(4).waiting.size());
    // The refreshed track is taken out and added again at the end with its path in the store. That
    // is why t2 now comes before t1, though t1 was listed first.
    EXPECT_EQ((std::vector<std::string>{music + "/music/t2.raw", store + "/music/t1.raw"}),
              sounds->getMusicGroups().at(2).tracks);
}

TEST_F(ZipUtilitiesTest, VersionedDeletionKeepsOnlyCurrentFiles)
{
    struct Row {
        char const* label;
        char const* versionFile;  // null: no version file
        bool kept;
    };
    // The deletion below asks for version 3. An installed 3 or 7 keeps the file and a 2 loses it.
    // A version that cannot be read, for whatever reason, counts as outdated, so the file is
    // deleted.
    std::vector<Row> cases = {
        {"same version", "<Version number='3'/>", true},
        {"newer installed", "<Version number='7'/>", true},
        {"older installed", "<Version number='2'/>", false},
        {"no version file", nullptr, false},
        {"no number", "<Version/>", false},
        {"wrong root", "<Release number='9'/>", false},
        {"not XML", "<Version number=", false},
    };
    for (Row const& row : cases) {
        std::string const target = dir.write("/store/data/level.dat", "x");
        std::string const versionPath = dir.file("store/data/level.ver");
        // All rows share one folder, so the version file of the row before must go, or the row
        // without one would see it.
        std::remove(versionPath.c_str());
        if (row.versionFile != nullptr)
            dir.write("/store/data/level.ver", row.versionFile);
        // The version is looked up next to the target, in a file of the same name ending in .ver.
        run("<DeleteFiles><DeleteFile path='/data/level.dat' relative='0' version='3'/></DeleteFiles>");
        EXPECT_EQ(row.kept, exists(target)) << row.label;
        // Only the data file is deleted. The version file stays in every case where there was one.
        EXPECT_EQ(row.versionFile != nullptr, exists(versionPath)) << row.label;
    }
}

TEST_F(ZipUtilitiesTest, DeletionPathsFollowTheirRelativeFlag)
{
    std::string const inStore = dir.write("/store/a.dat", "x");
    std::string const inPack = dir.write("/pack/b.dat", "x");
    // The presence of "relative" decides, not its value: even "no" makes the path start at the
    // store. Without the attribute the path is taken as it stands, and an entry without a path is
    // passed over.
    run("<DeleteFiles><DeleteFile path='/a.dat' relative='no'/><DeleteFile path='" + inPack +
        "'/><DeleteFile relative=''/></DeleteFiles>");
    EXPECT_FALSE(exists(inStore));
    EXPECT_FALSE(exists(inPack));
}

TEST_F(ZipUtilitiesTest, DeletionsOutsideTheStoreAndPackAreRefused)
{
    std::vector<std::string> hostile = {
        "/etc/x", "../x", "a/../../x", "/../outside.dat", "/sub/../../outside.dat", "/storeroom/x.dat",
    };
    std::string const outside = dir.write("/outside.dat", "x");
    // The folder name begins with the same letters as "store". A plain comparison of the start of
    // the path would take this file for one inside the store.
    std::string const sibling = dir.write("/storeroom/x.dat", "x");
    dir.write("/store/keep.dat", "x");
    for (std::string const& path : hostile) {
        // Each path is tried in both forms: relative to the store, and as a full path with the
        // temporary folder put in front. The second form of "/storeroom/x.dat" names the sibling
        // file exactly.
        for (bool relative : {false, true}) {
            TestSupport::LogCapture capture;
            std::string const target = relative ? path : dir.path() + path;
            run("<DeleteFiles><DeleteFile path='" + (relative ? path : target) + "'" +
                (relative ? " relative=''" : "") + "/></DeleteFiles>");
            EXPECT_TRUE(exists(outside)) << path << relative;
            EXPECT_TRUE(exists(sibling)) << path << relative;
            EXPECT_TRUE(exists(dir.file("store/keep.dat"))) << path << relative;
        }
    }
    TestSupport::LogCapture capture;
    // The loop always put the temporary folder in front of its full paths. This one stands alone,
    // and its refusal must also be logged.
    run("<DeleteFiles><DeleteFile path='/etc/x'/></DeleteFiles>");
    EXPECT_TRUE(capture.contains("refused"));
}

TEST_F(ZipUtilitiesTest, ScriptsOutsideThePackAreNotRun)
{
    // "/pack/../other/s.sql" starts in the right folder but steps out of it, and "/packed" merely
    // shares its first letters with "/pack".
    std::vector<std::string> hostile = {"/other/s.sql", "/pack/../other/s.sql", "../s.sql", "/packed/s.sql"};
    // This script and the one below really exist and would each insert a row, so an empty table
    // shows that they were refused and not just missing.
    std::string const other = dir.write("/other/s.sql", "INSERT INTO T VALUES ('x');\n");
    dir.write("/packed/s.sql", "INSERT INTO T VALUES ('x');\n");
    for (std::string const& path : hostile) {
        TestSupport::LogCapture capture;
        run("<Files><SQLScripts><Script path='" + path + "'/></SQLScripts></Files>");
        EXPECT_TRUE(values().empty()) << path;
        EXPECT_TRUE(capture.contains("outside its pack")) << path;
    }
    EXPECT_TRUE(exists(other));
}

TEST_F(ZipUtilitiesTest, FailingStatementIsReportedAndTheScriptKept)
{
    // The first statement is valid and the second is not. The log must quote the failing one, and
    // the file stays, unlike a script that ran through. Whether the first row remains in the table
    // is not checked.
    std::string const bad = script("bad.sql", "INSERT INTO T VALUES ('1');\nNOT VALID SQL;\n");
    TestSupport::LogCapture capture;
    run("<Files><SQLScripts><Script path='/pack/bad.sql'/></SQLScripts></Files>");
    EXPECT_TRUE(capture.contains("NOT VALID SQL"));
    EXPECT_TRUE(exists(bad));
}

TEST_F(ZipUtilitiesTest, UnusableDescriptionDoesNothingButLogAndIsDeletedOnlyWhenAsked)
{
    struct Row {
        char const* label;
        char const* contents;
        bool deleteDescription;
    };
    // The first two descriptions name a real script, which would leave a row behind if any part of
    // them were carried out.
    std::vector<Row> cases = {
        {"other root", "<Description><Files><SQLScripts><Script path='/pack/a.sql'/></SQLScripts></Files></Description>",
         true},
        {"broken XML", "<ArchiveDescription><Files><SQLScripts><Script path='/pack/a.sql'/>", false},
        {"other root kept", "<Description/>", false},
    };
    for (Row const& row : cases) {
        std::string const a = script("a.sql", "INSERT INTO T VALUES ('a');\n");
        std::string const description = dir.write("/pack/desc.xml", row.contents);
        TestSupport::LogCapture capture;
        // Called directly, because run() would wrap the contents in the correct root element.
        ZipUtilities::LoadArchiveDescription("/pack/desc.xml", store, row.deleteDescription);
        EXPECT_TRUE(values().empty()) << row.label;
        EXPECT_TRUE(exists(a)) << row.label;
        EXPECT_TRUE(capture.contains("not usable")) << row.label;
        // The deletion flag is obeyed even when the description could not be used, as in the first
        // row.
        EXPECT_EQ(!row.deleteDescription, exists(description)) << row.label;
    }
}

TEST_F(ZipUtilitiesTest, DescriptionIsDeletedAfterwardsOnlyWhenAsked)
{
    for (bool deleteDescription : {false, true}) {
        // An empty Files element leaves nothing to carry out, so the flag alone makes the
        // difference.
        run("<Files/>", deleteDescription);
        EXPECT_EQ(!deleteDescription, exists(dir.file("pack/desc.xml"))) << deleteDescription;
    }
    TestSupport::LogCapture capture;
    // Asking for the deletion of a description that does not exist only produces a log line.
    ZipUtilities::LoadArchiveDescription("/pack/missing.xml", store, true);
    EXPECT_TRUE(capture.contains("not found"));
}

TEST(ZipUtilitiesConfinement, PathMustLieBelowTheFolderWithoutParentSteps)
{
    struct Row {
        char const* path;
        char const* folder;
        bool confined;
    };
    // A trailing slash on the folder makes no difference, and the folder does not lie below
    // itself. Parent steps are refused wherever they stand, including at the very end as in
    // "/s/..", and "/sx" is not taken for "/s".
    std::vector<Row> cases = {
        {"/s/a.dat", "/s", true},       {"/s/d/a.dat", "/s/", true}, {"/s", "/s", false},
        {"/s/", "/s/", false},          {"/sx/a.dat", "/s", false},  {"/s/../a.dat", "/s", false},
        {"/s/d/../../a", "/s/", false}, {"/etc/x", "/s", false},     {"../x", "", false},
        {"a/../../x", "a/", false},     {"/s/..", "/s", false},
    };
    for (Row const& row : cases)
        EXPECT_EQ(row.confined, ZipUtilities::_isConfined(row.path, row.folder)) << row.path << " in " << row.folder;
}
