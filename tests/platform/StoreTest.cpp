// The stand-in store: an asset copied from a folder or a zip archive with its
// progress, the downloads it refuses, a cancel, and the network answer.
#include "platform/Store.h"
#include "support/FileText.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include "engine/core/ZipArchiveCreator.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Ovtv::Store;

namespace {

// One file of the asset: its path below the asset's folder and its contents.
struct Pack {
    std::string name;
    std::string contents;
};

// Four files, so a full download brings four events. They cover nested folders, a longer file and
// an empty one. Progress must rise at each event, and a share counted in bytes alone would stand
// still at the empty notes.txt unless that came first.
std::vector<Pack> const kFiles = {
    {"ArchiveDescription.xml", "<ArchiveDescription/>"},
    {"Varno/Levels/extra.xml", "<Objects/>"},
    {"Varno/Levels/extra.png", std::string(300, 'p')},
    {"notes.txt", ""},
};

// The store's asset "Pack" as a folder, and the same files in a zip archive.
class StoreTest : public ::testing::Test {
protected:
    // Returns the folder above "Pack", because the store is opened at its root and assets are
    // looked up in it by name.
    std::string folderStore() const
    {
        for (Pack const& file : kFiles)
            mDir.write("store/Pack/" + file.name, file.contents);
        return mDir.file("store");
    }
    // The extra entries keep their names as given, without the "Pack/" prefix, so that a test can
    // put in a name that climbs out of the asset.
    std::string archiveStore(std::vector<Pack> const& extra = {}) const
    {
        std::string const path = mDir.file("store.zip");
        Tavrin::ZipArchiveCreator zip(path);
        for (Pack const& file : kFiles)
            zip.addFileToZip(mDir.write("sources/" + file.name, file.contents), "Pack/" + file.name);
        for (Pack const& file : extra)
            zip.addFileToZip(mDir.write("sources/extra", file.contents), file.name);
        return path;
    }
    std::string target() const { return mDir.file("user/Downloads/Pack"); }

    // Steps until the download ends; the events of all steps.
    static std::vector<Store::Event> run(Store& store, int steps = 20)
    {
        std::vector<Store::Event> events;
        // Goes on for the full number of steps even after the download has ended. Twenty is well
        // over the four files, so a stray event after the end would upset the counts the tests
        // expect.
        for (int i = 0; i < steps; ++i)
            for (Store::Event const& event : store.step())
                events.push_back(event);
        return events;
    }

    TestSupport::TempDir mDir;
};

TEST_F(StoreTest, AFolderOrArchiveAssetArrivesWithRisingProgressEndingAtExactlyOne)
{
    // Both rounds use the same target, so the archive's download finds the folder round's files
    // already there.
    for (bool archive : {false, true}) {
        SCOPED_TRACE(archive ? "zip archive" : "folder");
        Store store;
        store.open(archive ? archiveStore() : folderStore());
        store.download("Pack", target());
        std::vector<Store::Event> const events = run(store);
        ASSERT_EQ(kFiles.size(), events.size());
        // Below zero, so that a first event of 0 would still count as rising.
        float previous = -1.0f;
        for (Store::Event const& event : events) {
            EXPECT_EQ(Store::SE_PROGRESS, event.type);
            EXPECT_GT(event.value, previous);
            previous = event.value;
        }
        // Compared without tolerance, and the event before it must be lower: exactly 1 marks the
        // end and may not come early through rounding.
        EXPECT_EQ(1.0f, events.back().value);
        EXPECT_LT(events[events.size() - 2].value, 1.0f);
        for (Pack const& file : kFiles)
            EXPECT_EQ(file.contents, TestSupport::readWholeFile(target() + "/" + file.name)) << file.name;
        EXPECT_FALSE(store.downloading());
    }
}

TEST_F(StoreTest, RefusedDownloadsStopWithoutLeavingAFolder)
{
    struct Row {
        char const* why;
        // A function and not a path, so each store is built when its row is reached and not while
        // the table is filled.
        std::function<std::string()> store;
        char const* asset;
        char const* logged;
    };
    // Each row pairs a store and an asset name with a piece of the message expected in the log,
    // which shows that the download stopped for the intended reason and not for some other one.
    std::vector<Row> const rows = {
        {"no store", [] { return std::string(); }, "Pack", "no store is named"},
        {"no such asset", [this] { return folderStore(); }, "Other", "no asset Other"},
        {"no such asset in the archive", [this] { return archiveStore(); }, "Other", "no asset Other"},
        {"asset name climbs", [this] { return folderStore(); }, "../store", "names no asset"},
        {"entry climbs out", [this] { return archiveStore({{"Pack/../../evil.txt", "x"}}); }, "Pack",
         "would land outside"},
        {"store is not an archive",
         [this] { return mDir.write("broken.zip", "not a zip"); }, "Pack", "not a readable zip"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.why);
        TestSupport::LogCapture log;
        Store store;
        store.open(row.store());
        // Puts an older file at the target first. The target must be gone at the end, so a refusal
        // also clears what an earlier download left there.
        mDir.write("user/Downloads/Pack/old.txt", "left from before");
        store.download(row.asset, target());
        std::vector<Store::Event> const events = run(store);
        // A single event means that no progress was reported before the stop, even for the archive
        // whose other entries are good.
        ASSERT_EQ(1u, events.size());
        EXPECT_EQ(Store::SE_STOPPED, events[0].type);
        EXPECT_TRUE(log.contains(row.logged));
        EXPECT_FALSE(fs::exists(mDir.file("evil.txt")));
        // Where the climbing entry would land: two steps up from user/Downloads/Pack is user.
        EXPECT_FALSE(fs::exists(mDir.file("user/evil.txt")));
        EXPECT_FALSE(fs::exists(target()));
    }
}

TEST_F(StoreTest, ALinkInTheFolderRefusesTheAsset)
{
    std::string const store = folderStore();
    mDir.write("secret.txt", "outside");
    // The link sits among ordinary files but leads out of the store. It must refuse the asset as a
    // whole, with no file delivered before the stop.
    fs::create_symlink(mDir.file("secret.txt"), mDir.file("store/Pack/Varno/link.txt"));
    TestSupport::LogCapture log;
    Store s;
    s.open(store);
    s.download("Pack", target());
    std::vector<Store::Event> const events = run(s);
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ(Store::SE_STOPPED, events[0].type);
    EXPECT_TRUE(log.contains("not a plain file"));
    EXPECT_FALSE(fs::exists(target()));
}

TEST_F(StoreTest, CancelEndsTheDownloadQuietlyAndRemovesWhatItWrote)
{
    Store store;
    store.open(folderStore());
    store.download("Pack", target());
    // One step delivers one file. With three still to come, the cancel falls in the middle of the
    // download, and the folder checked next proves there is something to remove.
    ASSERT_EQ(1u, store.step().size());
    ASSERT_TRUE(fs::exists(target()));
    store.cancel();
    EXPECT_FALSE(store.downloading());
    // A cancel brings no SE_STOPPED event, unlike a refusal; the caller asked for it and gets
    // nothing further.
    EXPECT_TRUE(run(store).empty());
    EXPECT_FALSE(fs::exists(target()));
    // A new download starts afresh.
    store.download("Pack", target());
    EXPECT_EQ(1.0f, run(store).back().value);
}

TEST_F(StoreTest, ASecondRequestWhileDownloadingIsIgnored)
{
    Store store;
    store.open(folderStore());
    store.download("Pack", target());
    // This asset doesn't exist, so a request that was queued or looked up would add a stop event.
    // The four events of the first download show that it was dropped.
    store.download("Other", mDir.file("user/Downloads/Other"));
    std::vector<Store::Event> const events = run(store);
    EXPECT_EQ(kFiles.size(), events.size());
    EXPECT_EQ(1.0f, events.back().value);
    EXPECT_FALSE(fs::exists(mDir.file("user/Downloads/Other")));
}

TEST_F(StoreTest, TheNetworkTestIsAnsweredOnceAtTheNextStep)
{
    Store store;
    // No store has been opened, so the answer can't depend on one. Three steps are run to show
    // that it isn't repeated.
    store.testNetwork();
    std::vector<Store::Event> const events = run(store, 3);
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ(Store::SE_NETWORK, events[0].type);
    EXPECT_EQ(1.0f, events[0].value);
}

TEST(StoreNames, OnlyRelativeNamesWithoutParentOrEmptyStepsAreSafe)
{
    struct Row {
        char const* name;
        bool safe;
    };
    // Names are judged by whole steps between slashes: "..a/b" passes because "..a" is an ordinary
    // name, while "." and ".." are refused as steps. A doubled or trailing slash makes an empty
    // step, and the row with backslashes is refused too.
    for (Row const& row : std::vector<Row>{{"a.txt", true},
                                           {"Varno/Levels/x.png", true},
                                           {"", false},
                                           {"/etc/passwd", false},
                                           {"../x", false},
                                           {"a/../../x", false},
                                           {"a/./b", false},
                                           {"a//b", false},
                                           {"a/", false},
                                           {"a\\..\\b", false},
                                           {"..a/b", true}})
        EXPECT_EQ(row.safe, Store::isSafeEntryName(row.name)) << row.name;
}

} // namespace
