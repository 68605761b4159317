/*
 * Runs a zip-backed handler inside the file manager and checks which source answers each request.
 * SetUp builds a small archive and a disk folder with overlapping names, but each test registers
 * the archive itself, so it can substitute an altered copy. Requests go through the manager, and
 * the receiver records the answers, which are checked as soon as the call returns. The manager is
 * shared between tests, so a registered handler must be removed from it before being deleted.
 */
#include "engine/core/FH_StandardFileSystem.h"
#include "engine/core/FH_ZipFileSystem.h"
#include "engine/core/FileManager.h"

#include "engine/core/PropertyList.h"
#include "engine/core/ZipArchiveCreator.h"
#include "engine/core/ZipArchiveReader.h"
#include "support/FileReceiver.h"
#include "support/FileSearchScope.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>

using Tavrin::Callback;
using Tavrin::FileManager;
using Tavrin::SharedPtr;
using Tavrin::ZipArchiveCreator;

namespace {

using Answer = TestSupport::FileAnswer;
using Receiver = TestSupport::FileReceiver;

// Binary mode keeps the archive bytes unchanged. A file that cannot be opened yields an empty
// string.
std::string load(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void save(std::string const& path, std::string const& bytes)
{
    // Truncation matters because the loops reuse one file name, and leftovers of a longer archive
    // would follow a shorter one. The stream closes on return, before a handler opens the path.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Tried before the file system, whose priority is the default.
const int ZIP_PRIORITY = FileManager::DEFAULT_HANDLER_PRIORITY - 10;

// Holds the disk folder, the archive and the handler under test. At most one handler is held at a
// time, through a raw pointer that the fixture owns.
class FH_ZipFileSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = FileManager::getInstancePtr();
        // The suffixes are in order of preference: a tagged request for menu.png tries menu-HD.png
        // first, then the plain name.
        scope.reset(new TestSupport::FileSearchScope(disk.path(), {"-HD", ""}));

        // One name exists only on disk, and the other is a tagged rival to the archive's plain
        // only.txt, which shows which source is asked first.
        disk.write("Varno/disk.txt", "on disk");
        disk.write("Varno/only-HD.txt", "disk hd");
        archivePath = disk.file("package.zip");
        // Destroyed when SetUp returns, before a test body opens the archive.
        ZipArchiveCreator creator(archivePath);
        std::vector<std::pair<std::string, std::string>> entries = {
            {"Varno/menu-HD.png", "hd"},
            {"Varno/menu.png", "plain"},
            {"Varno/only.txt", "zip only"},
            {"Varno/empty.txt", ""},
            {"assets/Varno/inside.txt", "below the prefix"},
        };
        // The originals go into a separate folder outside the search scope; otherwise the disk
        // could answer for an entry the archive failed to serve.
        for (auto const& entry : entries)
            ASSERT_TRUE(creator.addFileToZip(sources.write(entry.first, entry.second), entry.first));
    }
    void TearDown() override
    {
        // Unregister first, or the shared manager would keep a pointer to a deleted handler into
        // the next test. The pointer is null when a test has already cleaned up.
        if (handler != nullptr)
            manager->removeFileHandler(handler);
        delete handler;
        scope.reset();
    }
    // Overwrites the handler pointer, so a previous handler must be removed, deleted and set to
    // null before this is called again. With the prefix, a request for Varno/inside.txt can find
    // assets/Varno/inside.txt.
    void registerZip(std::string const& path)
    {
        handler = new FileManager::FH_ZipFileSystem(path, "assets/");
        manager->addFileHandler(ZIP_PRIORITY, handler);
    }

    TestSupport::TempDir disk;
    TestSupport::TempDir sources;
    std::string archivePath;
    FileManager* manager = nullptr;
    FileManager::FH_ZipFileSystem* handler = nullptr;
    std::unique_ptr<TestSupport::FileSearchScope> scope;
    Receiver receiver;
    Tavrin::PropertyList userData;
};

// Here path is the name the manager settled on, keeping the request's leading slash or lack of
// one. fullPath is the archive entry name, or the request itself when nothing is found. Disk rows
// leave it empty because the temporary folder is only known at run time.
struct ReadCase {
    std::string request;
    FileManager::PlatformPolicy policy;
    std::string path;
    std::string contents;
    std::string fullPath;
    std::string result;
};

} // namespace

TEST_F(FH_ZipFileSystemTest, ListsTheArchiveEntriesAndIsNamedZip)
{
    registerZip(archivePath);
    EXPECT_EQ("ZIP", handler->getName());
    // The expected order is by byte value, not by insertion: capital V sorts before small a, and
    // the hyphen in menu-HD.png before the dot in menu.png.
    EXPECT_EQ((std::vector<std::string>{"Varno/empty.txt", "Varno/menu-HD.png", "Varno/menu.png",
                                        "Varno/only.txt", "assets/Varno/inside.txt"}),
              handler->mEntryNames);
}

TEST_F(FH_ZipFileSystemTest, ServesEntriesThroughTheFileManager)
{
    registerZip(archivePath);
    const auto tagged = FileManager::PLATFORM_TAGGED_FIRST;
    const auto plain = FileManager::PLATFORM_PLAIN_ONLY;
    std::vector<ReadCase> cases = {
        {"/Varno/menu.png", tagged, "/Varno/menu-HD.png", "hd", "Varno/menu-HD.png", "ZIP"},
        {"/Varno/menu.png", plain, "/Varno/menu.png", "plain", "Varno/menu.png", "ZIP"},
        // The plain name is tried on the archive before the disk's tagged file.
        {"/Varno/only.txt", tagged, "/Varno/only.txt", "zip only", "Varno/only.txt", "ZIP"},
        {"Varno/only.txt", plain, "Varno/only.txt", "zip only", "Varno/only.txt", "ZIP"},
        {"/Varno/inside.txt", tagged, "/Varno/inside.txt", "below the prefix", "assets/Varno/inside.txt", "ZIP"},
        {"/Varno/disk.txt", tagged, "/Varno/disk.txt", "on disk", "", "FILE_SYSTEM"},
        {"/Varno/nowhere.txt", tagged, "/Varno/nowhere.txt", "", "/Varno/nowhere.txt", "NOT_FOUND"},
        {"/varno/menu.png", plain, "/varno/menu.png", "", "/varno/menu.png", "NOT_FOUND"},
    };
    for (ReadCase const& c : cases) {
        SCOPED_TRACE(c.request);
        // The receiver is shared by all rows, so clearing it makes the next count refer to this
        // request alone.
        receiver.answers.clear();
        manager->readFile(c.request, receiver.readCallback(), userData, c.policy);
        // Stops the test before indexing if no answer came, and also shows that the callback ran
        // before readFile returned.
        ASSERT_EQ(1u, receiver.answers.size());
        Answer const& a = receiver.answers[0];
        EXPECT_EQ(c.result, a.result);
        EXPECT_EQ(c.path, a.path);
        EXPECT_EQ(c.contents, a.contents);
        EXPECT_EQ(c.contents.size(), a.length);
        EXPECT_EQ(c.result != "NOT_FOUND", a.hadBuffer);
        // For a disk answer the full path is the folder plus the resolved name, slash included.
        EXPECT_EQ(c.result == "FILE_SYSTEM" ? disk.path() + c.path : c.fullPath, a.fullPath);
        EXPECT_EQ(&userData, a.userData);
    }
    EXPECT_EQ(0u, manager->getPendingRequestCount());
}

TEST_F(FH_ZipFileSystemTest, DeliversAnEmptyEntryWithABuffer)
{
    registerZip(archivePath);
    manager->readFile("/Varno/empty.txt", receiver.readCallback(), userData, FileManager::PLATFORM_TAGGED_FIRST);
    ASSERT_EQ(1u, receiver.answers.size());
    EXPECT_EQ("ZIP", receiver.answers[0].result);
    // The buffer is what separates an empty file that was found from a missing one, since both
    // report length 0.
    EXPECT_TRUE(receiver.answers[0].hadBuffer);
    EXPECT_EQ(0u, receiver.answers[0].length);
}

TEST_F(FH_ZipFileSystemTest, AnswersExistenceThroughTheFileManager)
{
    registerZip(archivePath);
    struct Case {
        std::string request;
        bool exists;
        std::string path;
        std::string fullPath;
        std::string result;
    };
    // Existence must resolve names just as reading does: menu.png reports its tagged entry, and
    // only.txt comes from the archive despite the tagged file on disk.
    std::vector<Case> cases = {
        {"/Varno/menu.png", true, "/Varno/menu-HD.png", "Varno/menu-HD.png", "ZIP"},
        {"/Varno/only.txt", true, "/Varno/only.txt", "Varno/only.txt", "ZIP"},
        {"/Varno/inside.txt", true, "/Varno/inside.txt", "assets/Varno/inside.txt", "ZIP"},
        {"/Varno/disk.txt", true, "/Varno/disk.txt", disk.path() + "/Varno/disk.txt", "FILE_SYSTEM"},
        {"/Varno/nowhere.txt", false, "/Varno/nowhere.txt", "/Varno/nowhere.txt", "NOT_FOUND"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.request);
        receiver.answers.clear();
        manager->fileExists(c.request, receiver.existsCallback(), userData, FileManager::PLATFORM_TAGGED_FIRST);
        ASSERT_EQ(1u, receiver.answers.size());
        EXPECT_EQ(c.exists, receiver.answers[0].exists);
        EXPECT_EQ(c.path, receiver.answers[0].path);
        EXPECT_EQ(c.fullPath, receiver.answers[0].fullPath);
        EXPECT_EQ(c.result, receiver.answers[0].result);
    }
    EXPECT_EQ(0u, manager->getPendingRequestCount());
}

TEST_F(FH_ZipFileSystemTest, UnreadableArchiveLeavesEveryNameToTheFileSystem)
{
    struct Case {
        std::string what;
        std::string bytes;
    };
    // SetUp's archive is only read; the damaged versions are written to another file.
    std::string good = load(archivePath);
    // A zip keeps its directory at the end, so the first half has entry data but no index to find
    // it by.
    std::vector<Case> cases = {
        {"cut in half", good.substr(0, good.size() / 2)},
        {"not a zip file", "just some text\n"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = disk.file("damaged.zip");
        save(path, c.bytes);
        // Must exist before registration, because the warning is expected while the handler opens
        // the archive, ahead of any request.
        TestSupport::LogCapture capture;
        registerZip(path);
        EXPECT_TRUE(handler->mEntryNames.empty());
        EXPECT_GE(capture.countAtLeast(Tavrin::Logger::LOG_WARNING), 1u);
        receiver.answers.clear();
        manager->readFile("/Varno/disk.txt", receiver.readCallback(), userData, FileManager::PLATFORM_TAGGED_FIRST);
        manager->readFile("/Varno/only.txt", receiver.readCallback(), userData, FileManager::PLATFORM_TAGGED_FIRST);
        manager->readFile("/Varno/menu.png", receiver.readCallback(), userData, FileManager::PLATFORM_TAGGED_FIRST);
        ASSERT_EQ(3u, receiver.answers.size());
        EXPECT_EQ("FILE_SYSTEM", receiver.answers[0].result);
        EXPECT_EQ("FILE_SYSTEM", receiver.answers[1].result);
        // With no archive entries in the way, the tagged only-HD.txt on disk now wins.
        EXPECT_EQ("disk hd", receiver.answers[1].contents);
        // This name was only ever in the archive, so nothing is left to answer it.
        EXPECT_EQ("NOT_FOUND", receiver.answers[2].result);
        // Repeats the fixture's cleanup so the next round can register its own archive; the null
        // pointer stops TearDown from doing it twice.
        manager->removeFileHandler(handler);
        delete handler;
        handler = nullptr;
    }
}

TEST_F(FH_ZipFileSystemTest, EntryThatFailsToReadFallsThroughWithADiagnostic)
{
    // Give one entry a checksum its data does not have, in both headers.
    std::string bytes = load(archivePath);
    {
        Tavrin::ZipArchiveReader index(archivePath);
        Tavrin::ZipArchiveReader::FileLocation const& only = index.mEntries.at("Varno/only.txt");
        // These are the CRC-32 fields: 14 bytes into the local header and 16 into the directory
        // record. Flipping one bit guarantees a different value, and changing both keeps the
        // headers in agreement, so only the data contradicts them.
        for (uint64_t at : {only.localHeaderOffset + 14, only.directoryPosition + 16})
            bytes[at] = static_cast<char>(bytes[at] ^ 0x01);
    }
    std::string path = disk.file("bad-entry.zip");
    save(path, bytes);
    registerZip(path);

    TestSupport::LogCapture capture;
    // The plain policy keeps the disk's only-HD.txt out of the search; a tagged request could be
    // answered by it and hide the fall-through.
    manager->readFile("/Varno/only.txt", receiver.readCallback(), userData, FileManager::PLATFORM_PLAIN_ONLY);
    manager->readFile("/Varno/menu.png", receiver.readCallback(), userData, FileManager::PLATFORM_PLAIN_ONLY);
    ASSERT_EQ(2u, receiver.answers.size());
    EXPECT_EQ("NOT_FOUND", receiver.answers[0].result);
    EXPECT_FALSE(receiver.answers[0].hadBuffer);
    EXPECT_TRUE(capture.contains("Varno/only.txt could not be read"));
    // One bad entry must not take the rest of the archive out of service.
    EXPECT_EQ("ZIP", receiver.answers[1].result);
    EXPECT_EQ("plain", receiver.answers[1].contents);
}

TEST_F(FH_ZipFileSystemTest, EntriesClaimingMoreThanTheirBytesCanHoldAreRefusedUnread)
{
    // Incompressible bytes: about 300 KB stored, the most that may claim past the fixed ceiling.
    std::string noise(300 * 1024, '\0');
    // A fixed seed gives the same bytes on each run. Unsigned overflow simply wraps, and the top
    // byte is used because the low bits of such a generator repeat quickly.
    uint32_t state = 12345;
    for (char& c : noise) {
        state = state * 1103515245u + 12345u;
        c = static_cast<char>(state >> 24);
    }
    std::string const noisyPath = disk.file("noisy.zip");
    {
        // The enclosing block destroys the creator before the archive is loaded below.
        ZipArchiveCreator creator(noisyPath);
        ASSERT_TRUE(creator.addFileToZip(sources.write("Varno/noise.bin", noise), "Varno/noise.bin"));
        ASSERT_TRUE(creator.addFileToZip(sources.write("Varno/small.txt", "zip only"), "Varno/small.txt"));
    }
    // The claimed size is written into both headers, as a crafted archive would.
    auto claim = [&](std::string const& entry, uint32_t size, uint64_t& stored) {
        // Reloads the unaltered archive on each call, so one claim never carries over into the
        // next.
        std::string bytes = load(noisyPath);
        Tavrin::ZipArchiveReader index(noisyPath);
        Tavrin::ZipArchiveReader::FileLocation const& at = index.mEntries.at(entry);
        stored = at.info.compressed_size;
        // The uncompressed size sits 22 bytes into the local header and 24 into the directory
        // record, low byte first. A claim of 0x10000001 is written as 01 00 00 10.
        for (uint64_t offset : {at.localHeaderOffset + 22, at.directoryPosition + 24})
            for (int i = 0; i < 4; ++i)
                bytes[offset + i] = static_cast<char>(size >> (8 * i));
        std::string const path = disk.file("claim.zip");
        save(path, bytes);
        return path;
    };
    uint64_t smallStored = 0;
    uint64_t noiseStored = 0;
    // These two calls serve only to learn the compressed sizes; the file they leave behind is
    // overwritten in the loop.
    claim("Varno/small.txt", 0, smallStored);
    claim("Varno/noise.bin", 0, noiseStored);
    // Deflate expands at most about 1032 to 1, so the noise needs roughly 254 KB stored before a
    // claim above 256 MB becomes plausible. Otherwise the ratio limit could refuse the last row
    // and the ceiling would go untested.
    ASSERT_GT(noiseStored * 1032, 256u * 1024u * 1024u) << "the noise must be able to claim past the ceiling";
    struct Row {
        char const* why;
        std::string entry;
        uint32_t claimed;
    };
    // Each row aims at a different limit. The second scales with the stored size: 10 stored bytes
    // would claim 10385. The third stays within the ratio, as asserted above, leaving only the
    // ceiling to refuse it.
    std::vector<Row> const rows = {
        {"4 GB from a few bytes", "Varno/small.txt", 0xFFFFFFFFu},
        {"past deflate's ratio", "Varno/small.txt", uint32_t(smallStored * 1032 + 65)},
        {"past the fixed ceiling", "Varno/noise.bin", 256u * 1024u * 1024u + 1u},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.why);
        uint64_t stored = 0;
        std::string const path = claim(row.entry, row.claimed, stored);
        registerZip(path);
        receiver.answers.clear();
        // Opened after registration, so the message found below comes from the read and not from
        // opening the archive.
        TestSupport::LogCapture capture;
        manager->readFile("/" + row.entry, receiver.readCallback(), userData, FileManager::PLATFORM_PLAIN_ONLY);
        ASSERT_EQ(1u, receiver.answers.size());
        // Neither entry has a copy on disk, so a refusal ends as not found.
        EXPECT_EQ("NOT_FOUND", receiver.answers[0].result);
        EXPECT_FALSE(receiver.answers[0].hadBuffer);
        // The log must name the entry and the exact size claimed, which ties the refusal to this
        // row.
        EXPECT_TRUE(capture.contains(row.entry + " refused: " + std::to_string(row.claimed) + " bytes claimed"));
        manager->removeFileHandler(handler);
        delete handler;
        handler = nullptr;
    }

    // The unaltered archive shows the limits do not reject a genuine large entry. TearDown
    // releases this last handler.
    registerZip(noisyPath);
    receiver.answers.clear();
    manager->readFile("/Varno/noise.bin", receiver.readCallback(), userData, FileManager::PLATFORM_PLAIN_ONLY);
    ASSERT_EQ(1u, receiver.answers.size());
    EXPECT_EQ(noise, receiver.answers[0].contents) << "an honest entry is read as before";
}
