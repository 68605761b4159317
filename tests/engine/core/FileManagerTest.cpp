/*
 * Sends read and existence requests through the shared FileManager against a temporary content
 * folder and checks the answer that comes back: delivered name, bytes, full path and result
 * string. The search scope set up by the fixture holds the tags "-HD" and "", so a request is
 * tried under its tagged name first and then as written. Answers reach a receiver through
 * callbacks and are examined as soon as the call returns, so these tests depend on requests being
 * finished by then. The manager is one instance shared by the tests, so a handler registered on it
 * must come off again before the handler dies. The last test leaves the manager aside and checks
 * file size and deletion on disk.
 */
#include "engine/core/FH_StandardFileSystem.h"
#include "engine/core/FileManager.h"

#include "engine/core/FileHelper.h"
#include "engine/core/MemberCallback.h"
#include "engine/core/PropertyList.h"
#include "support/FileReceiver.h"
#include "support/FileSearchScope.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>

#include <sys/stat.h>

using Tavrin::Callback;
using Tavrin::FileManager;
using Tavrin::SharedPtr;

namespace {

using Answer = TestSupport::FileAnswer;
using Receiver = TestSupport::FileReceiver;

// A source that has nothing and remembers which names it was asked for.
class EmptyHandler : public FileManager::FileHandler {
public:
    // Recording comes before the failure report because that report makes the manager ask for the
    // next name, which can re-enter this handler before the call returns. Without the report the
    // request would get no answer from this source.
    void fileExists(std::string const& name, SharedPtr<Callback> callback,
                    Tavrin::PropertyList const& userData) override
    {
        asked.push_back(name);
        _existFail(name, this, callback, userData);
    }
    void readFile(std::string const& name, SharedPtr<Callback> callback,
                  Tavrin::PropertyList const& userData) override
    {
        asked.push_back(name);
        _readFail(name, this, callback, userData);
    }
    std::string getName() override { return "EMPTY"; }
    // Holds names in the order they were asked for, from reads and existence tests alike.
    std::vector<std::string> asked;
};

// Gives each test a fresh content folder, receiver and handler around the one shared manager. The
// handler is not registered here; a test that wants it ahead of the file system adds it itself.
class FileManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = FileManager::getInstancePtr();
        scope.reset(new TestSupport::FileSearchScope(content.path(), {"-HD", ""}));
    }
    void TearDown() override
    {
        // The handler is a member of this fixture, so the manager must let go of its address
        // before the fixture is destroyed. This also runs after tests that did not add it, so
        // removing an unknown handler has to be harmless.
        manager->removeFileHandler(&first);
        scope.reset();
    }
    void read(std::string const& name, FileManager::PlatformPolicy policy = FileManager::PLATFORM_TAGGED_FIRST)
    {
        manager->readFile(name, receiver.readCallback(), userData, policy);
    }

    // Declared before the scope, so it is destroyed after it and the folder outlives the search
    // scope built on its path.
    TestSupport::TempDir content;
    std::unique_ptr<TestSupport::FileSearchScope> scope;
    FileManager* manager = nullptr;
    Receiver receiver;
    EmptyHandler first;
    Tavrin::PropertyList userData;
};

} // namespace

TEST_F(FileManagerTest, TriesTaggedNameBeforePlainOnEachHandlerInPriorityOrder)
{
    manager->addFileHandler(10, &first);
    read("/Varno/Data/x.xml");
    // The tag goes in front of the extension, so "x.xml" becomes "x-HD.xml". Both names are used
    // up on this handler before the request moves on, and the content folder has neither, hence
    // one NOT_FOUND.
    EXPECT_EQ((std::vector<std::string>{"/Varno/Data/x-HD.xml", "/Varno/Data/x.xml"}), first.asked);
    ASSERT_EQ(1u, receiver.answers.size());
    EXPECT_EQ("NOT_FOUND", receiver.answers[0].result);
}

TEST_F(FileManagerTest, DeliversTaggedVariantUnderItsOwnName)
{
    content.write("Varno/menu-HD.png", "hd");
    content.write("Varno/menu.png", "plain");
    read("/Varno/menu.png");
    ASSERT_EQ(1u, receiver.answers.size());
    Answer const& a = receiver.answers[0];
    EXPECT_EQ("/Varno/menu-HD.png", a.path);
    EXPECT_EQ("hd", a.contents);
    EXPECT_EQ(content.path() + "/Varno/menu-HD.png", a.fullPath);
    EXPECT_EQ("FILE_SYSTEM", a.result);
    // Compared by address: the answer carries the caller's own list, so that list must stay alive
    // until the callback has run.
    EXPECT_EQ(&userData, a.userData);
}

TEST_F(FileManagerTest, WhichNameIsDeliveredDependsOnPolicyAndExtension)
{
    struct Row {
        std::vector<std::string> files;
        std::string request;
        FileManager::PlatformPolicy policy;
        std::string deliveredPath;
    };
    // Every row has its own folder, so files written for an earlier row cannot satisfy a later
    // one. In order: a missing tagged file falls back to the plain one, the plain policy ignores a
    // tagged file, ".raw" names are not tagged, a name without extension gets the tag at its end
    // with the same fallback, and a policy value outside the enumeration acts as plain only.
    std::vector<Row> rows = {
        {{"a/menu.png"}, "/a/menu.png", FileManager::PLATFORM_TAGGED_FIRST, "/a/menu.png"},
        {{"b/menu.png", "b/menu-HD.png"}, "/b/menu.png", FileManager::PLATFORM_PLAIN_ONLY, "/b/menu.png"},
        {{"c/voice.raw", "c/voice-HD.raw"}, "/c/voice.raw", FileManager::PLATFORM_TAGGED_FIRST, "/c/voice.raw"},
        {{"d/readme-HD", "d/readme"}, "/d/readme", FileManager::PLATFORM_TAGGED_FIRST, "/d/readme-HD"},
        {{"e/readme"}, "/e/readme", FileManager::PLATFORM_TAGGED_FIRST, "/e/readme"},
        {{"f/menu.png", "f/menu-HD.png"}, "/f/menu.png", static_cast<FileManager::PlatformPolicy>(7), "/f/menu.png"},
    };
    for (Row const& r : rows) {
        for (std::string const& f : r.files)
            content.write(f, f);
        // Cleared for each row, since the count of one below is meant per request.
        receiver.answers.clear();
        read(r.request, r.policy);
        ASSERT_EQ(1u, receiver.answers.size()) << r.request;
        EXPECT_EQ(r.deliveredPath, receiver.answers[0].path) << r.request;
    }
}

TEST_F(FileManagerTest, MissingFileAnswersOnceWithNotFound)
{
    read("/Varno/nothing.xml");
    ASSERT_EQ(1u, receiver.answers.size());
    Answer const& a = receiver.answers[0];
    EXPECT_EQ("NOT_FOUND", a.result);
    // A failed read carries no buffer, which is what sets it apart from reading an empty file.
    EXPECT_FALSE(a.hadBuffer);
    EXPECT_EQ(0u, a.length);
    EXPECT_EQ("/Varno/nothing.xml", a.path);
    // With no file found there is no folder to put in front, so the full path is the requested
    // name itself.
    EXPECT_EQ("/Varno/nothing.xml", a.fullPath);
    // The record of the request must be gone once it is answered, on failure as well.
    EXPECT_EQ(0u, manager->getPendingRequestCount());
}

// Names come from the save database and content files: one that climbs out
// of the content with ".." is refused, though the file it names is there.
TEST_F(FileManagerTest, ANameThatClimbsOutIsRefusedWithALineAndAnsweredNotFound)
{
    content.write("inside/secret.txt", "kept in");
    content.write("inside/a..b.txt", "dots in a name");
    struct Row {
        std::string request;
        bool refused;
    };
    // The test is made on the segments of the name, not on where the path would end up:
    // "/inside/level/../secret.txt" would resolve to a file within the content and is still
    // refused. A backslash separates segments just like a slash. In "a..b.txt" the dots are only
    // part of a longer segment, so that name passes.
    std::vector<Row> const rows = {
        {"/inside/level/../secret.txt", true},
        {"/inside/../../../etc/passwd", true},
        {"..", true},
        {"../inside/secret.txt", true},
        {"/inside\\..\\secret.txt", true},
        {"/inside/a..b.txt", false},
        {"/inside/secret.txt", false},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.request);
        receiver.answers.clear();
        // A new capture for each row, so the warning count below starts from zero.
        TestSupport::LogCapture log;
        read(row.request);
        manager->fileExists(row.request, receiver.existsCallback(), userData, FileManager::PLATFORM_TAGGED_FIRST);
        ASSERT_EQ(2u, receiver.answers.size());
        EXPECT_EQ(row.refused ? "NOT_FOUND" : "FILE_SYSTEM", receiver.answers[0].result);
        EXPECT_EQ(row.refused ? "NOT_FOUND" : "FILE_SYSTEM", receiver.answers[1].result);
        // The read and the existence test each log one warning when refused, which makes two for a
        // refused row.
        EXPECT_EQ(row.refused ? 2u : 0u, log.countAtLeast(Tavrin::Logger::LOG_WARNING));
        EXPECT_EQ(row.refused, log.contains("refused: a \"..\" segment leads out of the content"));
        EXPECT_EQ(row.refused, Tavrin::FileHelper::climbsOut(row.request));
    }
    EXPECT_EQ(0u, manager->getPendingRequestCount());
}

TEST_F(FileManagerTest, EmptyFileGivesBufferOfLengthZero)
{
    content.write("empty.txt", "");
    read("/empty.txt");
    ASSERT_EQ(1u, receiver.answers.size());
    // The buffer is present although its length is 0; a caller tells an empty file from a missing
    // one by the buffer, not by the length.
    EXPECT_TRUE(receiver.answers[0].hadBuffer);
    EXPECT_EQ(0u, receiver.answers[0].length);
}

TEST_F(FileManagerTest, LaterHandlerStartsTagListAgain)
{
    content.write("late.png", "x");
    content.write("late-HD.png", "hd");
    manager->addFileHandler(10, &first);
    read("/late.png");
    EXPECT_EQ(2u, first.asked.size());
    ASSERT_EQ(1u, receiver.answers.size());
    // The first handler used up both "/late-HD.png" and "/late.png". Had the file system carried
    // on from that point in the list it would have delivered the plain file; getting the tagged
    // one shows it began again at "-HD".
    EXPECT_EQ("/late-HD.png", receiver.answers[0].path);
    EXPECT_EQ("FILE_SYSTEM", receiver.answers[0].result);
}

TEST_F(FileManagerTest, UnreadableEntryIsAFailureNotAShortSuccess)
{
    // A folder opens but its bytes cannot be read.
    TestSupport::LogCapture log;
    // Writing a file below "dir.png" makes that name a folder.
    content.write("dir.png/inside", "x");
    read("/dir.png");
    ASSERT_EQ(1u, receiver.answers.size());
    EXPECT_EQ("NOT_FOUND", receiver.answers[0].result);
    EXPECT_FALSE(receiver.answers[0].hadBuffer);
    EXPECT_TRUE(log.contains("failed after it opened"));
}

TEST_F(FileManagerTest, FailureReportWithoutPendingRecordAnswersAtOnce)
{
    manager->addFileHandler(10, &first);
    // Called on the handler directly, so the manager has no record of this request and no list of
    // names or handlers to continue with. The failure must then go straight to the callback.
    first.readFile("/stray.txt", receiver.readCallback(), userData);
    ASSERT_EQ(1u, receiver.answers.size());
    EXPECT_EQ("NOT_FOUND", receiver.answers[0].result);
}

TEST_F(FileManagerTest, ExistenceTestFindsFoldersAndReportsWhere)
{
    content.write("folder/file.txt", "x");
    manager->fileExists("/folder", receiver.existsCallback(), userData, FileManager::PLATFORM_TAGGED_FIRST);
    manager->fileExists("/none.txt", receiver.existsCallback(), userData, FileManager::PLATFORM_TAGGED_FIRST);
    ASSERT_EQ(2u, receiver.answers.size());
    EXPECT_TRUE(receiver.answers[0].exists);
    EXPECT_EQ(content.path() + "/folder", receiver.answers[0].fullPath);
    EXPECT_EQ("FILE_SYSTEM", receiver.answers[0].result);
    EXPECT_FALSE(receiver.answers[1].exists);
    EXPECT_EQ("NOT_FOUND", receiver.answers[1].result);
    EXPECT_EQ("/none.txt", receiver.answers[1].fullPath);
}

// A content path names a file of the content folder only: a file at that
// path from the root (as a "/Varno" folder on the device would be) is never
// read or found.
TEST_F(FileManagerTest, AContentPathIsNeverOpenedFromTheRoot)
{
    TestSupport::TempDir root;
    root.write("Varno/Data/x.txt", "at the root");
    // An absolute path to a file that really exists, used below as a content path. It is looked up
    // below the content folder, where nothing has that name until the second case writes it.
    std::string const name = root.path() + "/Varno/Data/x.txt";
    struct Case {
        char const* name;
        bool inContent;
        std::string result;
        std::string bytes;
    };
    for (Case const& c : {Case{"only at the root", false, "NOT_FOUND", ""},
                          Case{"in both", true, "FILE_SYSTEM", "in the content folder"}}) {
        SCOPED_TRACE(c.name);
        if (c.inContent)
            content.write(name, "in the content folder");
        receiver.answers.clear();
        read(name);
        manager->fileExists(name, receiver.existsCallback(), userData, FileManager::PLATFORM_TAGGED_FIRST);
        ASSERT_EQ(2u, receiver.answers.size());
        EXPECT_EQ(c.result, receiver.answers[0].result);
        EXPECT_EQ(c.bytes, receiver.answers[0].contents);
        EXPECT_EQ(c.inContent, receiver.answers[1].exists);
        if (c.inContent) {
            EXPECT_EQ(content.path() + name, receiver.answers[1].fullPath);
        }
    }
}

TEST_F(FileManagerTest, CallbackMayStartAnotherReadOfTheSameFile)
{
    content.write("again.txt", "abc");
    // Starts a second read from inside the callback of the first, which works only if the
    // manager's own state is already consistent when it calls out.
    struct Again {
        void onRead(void* data)
        {
            auto* p = static_cast<FileManager::ReadFileCallbackParameters*>(data);
            // The callback owns the buffer it is handed and must release it with delete[].
            delete[] p->buffer;
            // Only the first call reads again; without the count each answer would start another
            // read without end.
            if (++count == 1)
                FileManager::getInstancePtr()->readFile(p->path, self, *p->userData,
                                                        FileManager::PLATFORM_PLAIN_ONLY);
        }
        int count = 0;
        SharedPtr<Callback> self;
    } again;
    again.self = Tavrin::static_pointer_cast<Callback>(SharedPtr<Tavrin::MemberCallback<Again>>(
        new Tavrin::MemberCallback<Again>(&again, &Again::onRead)));
    manager->readFile("/again.txt", again.self, userData, FileManager::PLATFORM_TAGGED_FIRST);
    again.self = SharedPtr<Callback>();
    EXPECT_EQ(2, again.count);
    std::map<std::string, int> const& counts = manager->getReadCounts();
    ASSERT_EQ(1u, counts.count("/again.txt"));
    // A lower bound, because the counts belong to the shared manager and not to this test.
    EXPECT_GE(counts.at("/again.txt"), 2);
}

TEST(FileHelper, SizeAndDeleteOfMissingFile)
{
    TestSupport::TempDir dir;
    std::string missing = dir.file("none");
    // A missing file has size 0, the same as an empty one, so size alone does not prove that a
    // file exists.
    EXPECT_EQ(0u, Tavrin::FileHelper::fileSize(missing));
    EXPECT_FALSE(Tavrin::FileHelper::deleteFile(missing));
    std::string present = dir.write("five", "12345");
    EXPECT_EQ(5u, Tavrin::FileHelper::fileSize(present));
    EXPECT_TRUE(Tavrin::FileHelper::fileExists(present));
    EXPECT_TRUE(Tavrin::FileHelper::deleteFile(present));
    EXPECT_FALSE(Tavrin::FileHelper::fileExists(present));
}
