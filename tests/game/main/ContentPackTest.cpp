// Delivered content packs: the packs the check refuses and why, a refused
// pack leaving the installed one alone, and a sound pack moved into place
// with its script run on the save.
#include "game/main/ContentPack.h"

#include "engine/core/DatabaseManager.h"
#include "support/FileSearchScope.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Varno::ContentPack;

namespace {

// Wraps the given elements in a well-formed description; an empty argument gives a valid pack that
// asks for nothing.
std::string description(std::string const& files)
{
    return "<?xml version=\"1.0\"?>\n<ArchiveDescription><Files>" + files + "</Files></ArchiveDescription>\n";
}

// The path names the place the pack will have once installed, not the download folder it is
// checked in. That is why check takes "/Packs/P" as well as the real folder.
std::string const kScript = "<SQLScripts><Script path=\"/Packs/P/add.sql\"/></SQLScripts>";

class ContentPackTest : public ::testing::Test {
protected:
    std::string store() const { return mDir.file("store"); }
    // A pack arrives in Downloads/P below the store and is installed to Packs/P, so tests can fill
    // and inspect both places separately.
    std::string downloaded(std::string const& file) const { return mDir.file("store/Downloads/P/" + file); }
    // Writes a complete pack whatever the description says, so that a refusal comes from the
    // description alone. The script adds one row, which makes its run visible in the save.
    void download(std::string const& descriptionText) const
    {
        mDir.write("store/Downloads/P/ArchiveDescription.xml", descriptionText);
        mDir.write("store/Downloads/P/add.sql", "INSERT INTO Levels (Name) VALUES ('extra');\n");
        mDir.write("store/Downloads/P/Varno/extra.xml", "<Objects/>");
    }

    TestSupport::TempDir mDir;
};

TEST_F(ContentPackTest, TheCheckRefusesPacksWhoseDescriptionFailsOrWhoseFilesLeaveThePack)
{
    struct Row {
        char const* why;
        std::string text; // empty: no description file at all
        char const* reason;
        bool passes;
    };
    std::vector<Row> const rows = {
        {"sound", description(kScript), "", true},
        {"nothing to carry out", description(""), "", true},
        {"no description", "", "has no ArchiveDescription.xml", false},
        {"not XML", "<ArchiveDescription><Files>", "does not load", false},
        {"another root", "<?xml version=\"1.0\"?><Objects/>", "does not load", false},
        {"script of another pack", description("<SQLScripts><Script path=\"/Packs/Q/add.sql\"/></SQLScripts>"),
         "lies outside /Packs/P", false},
        {"script climbing out", description("<SQLScripts><Script path=\"/Packs/P/../Q/add.sql\"/></SQLScripts>"),
         "lies outside", false},
        {"texture of the shipped content", description("<Textures><Texture path=\"/Varno/Textures/a.png\" reload=\"1\"/></Textures>"),
         "lies outside", false},
        {"deletion outside", "<?xml version=\"1.0\"?><ArchiveDescription><DeleteFiles><DeleteFile path=\"/etc/x\"/>"
                             "</DeleteFiles></ArchiveDescription>", "lies outside", false},
    };
    // Each row rebuilds the download from nothing, so files of the row before cannot affect the
    // verdict. The row without a description removes the file again after download has written it.
    for (Row const& row : rows) {
        SCOPED_TRACE(row.why);
        fs::remove_all(mDir.file("store"));
        download(row.text);
        if (row.text.empty())
            fs::remove(downloaded("ArchiveDescription.xml"));
        std::string reason;
        EXPECT_EQ(row.passes, ContentPack::check(mDir.file("store/Downloads/P"), "/Packs/P", reason));
        // An empty expected reason is found in any text, so the passing rows are judged by the
        // return value and the refused ones by their message too.
        EXPECT_NE(std::string::npos, reason.find(row.reason)) << reason;
    }
}

TEST_F(ContentPackTest, TheCheckRefusesALinkInsideThePack)
{
    download(description(kScript));
    mDir.write("secret.txt", "outside");
    // The link's target exists and can be read, and the description is the one that passes
    // elsewhere, so only the link itself can cause the refusal.
    fs::create_symlink(mDir.file("secret.txt"), downloaded("Varno/link.xml"));
    std::string reason;
    EXPECT_FALSE(ContentPack::check(mDir.file("store/Downloads/P"), "/Packs/P", reason));
    EXPECT_NE(std::string::npos, reason.find("not a plain file")) << reason;
}

TEST_F(ContentPackTest, ARefusedPackIsLoggedAndRemovedAndTheInstalledOneStays)
{
    // An older pack is already in place, marked by its own extra.xml, so the test can tell whether
    // a refusal touches it.
    mDir.write("store/Packs/P/ArchiveDescription.xml", description(""));
    mDir.write("store/Packs/P/Varno/extra.xml", "<Objects name=\"installed\"/>");
    // The root element is never closed, so the description does not load and install must stop
    // before it moves anything.
    download("<ArchiveDescription>");
    TestSupport::LogCapture log;
    EXPECT_FALSE(ContentPack::install(store(), "P"));
    EXPECT_TRUE(log.contains("ContentPack: the pack P is refused"));
    // The refused download is deleted, so it is not left lying in the store for another attempt.
    EXPECT_FALSE(fs::exists(mDir.file("store/Downloads/P")));
    EXPECT_TRUE(fs::exists(mDir.file("store/Packs/P/Varno/extra.xml")));
}

TEST_F(ContentPackTest, ASoundPackReplacesTheInstalledOneAndItsScriptRunsOnTheSave)
{
    std::string const save = mDir.file("save.db");
    ASSERT_TRUE(TestSupport::TestDatabase::make(save, {"CREATE TABLE Levels (Name TEXT)"}));
    // The save has to be open before install, because the pack's script runs on the currently open
    // database.
    ASSERT_TRUE(Tavrin::DatabaseManager::openDatabase(save));
    TestSupport::FileSearchScope files(mDir.file("content"));
    // The new pack has no old.txt, so its absence afterwards shows that the installed folder is
    // replaced and not merged.
    mDir.write("store/Packs/P/old.txt", "from the pack before");
    download(description(kScript));

    EXPECT_TRUE(ContentPack::install(store(), "P"));
    // Closed first, since the rows are then read back from the file by its path.
    Tavrin::DatabaseManager::closeDatabase();
    // Exactly one row is expected, so a script that ran twice would fail here as well as one that
    // did not run.
    EXPECT_EQ(std::vector<std::string>{"extra"}, TestSupport::TestDatabase::rows(save, "SELECT Name FROM Levels"));
    EXPECT_FALSE(fs::exists(mDir.file("store/Packs/P/old.txt")));
    EXPECT_TRUE(fs::exists(mDir.file("store/Packs/P/Varno/extra.xml")));
    // A script that ran is done with; the description stays with the pack.
    EXPECT_FALSE(fs::exists(mDir.file("store/Packs/P/add.sql")));
    EXPECT_TRUE(fs::exists(mDir.file("store/Packs/P/ArchiveDescription.xml")));
    EXPECT_FALSE(fs::exists(mDir.file("store/Downloads/P")));
}

} // namespace
