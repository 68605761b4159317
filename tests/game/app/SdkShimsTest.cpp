/*
 * Checks the s3e calls the game makes for files, quitting, input and the surface, by calling them
 * against real files in a temporary folder and against two global flags. The file calls do not
 * share one convention: the existence check answers 1 for yes, delete and make-directory answer 0
 * for success and 1 for failure, and read and write answer a count of elements. A null path or
 * file is part of the contract and has to give the failing answer. The quit tests share
 * _gIsRunning and iDeviceExit, so their fixture clears both after each test.
 */
#include "game/app/s3e_shims.h"

#include "game/app/FrameLoopFlags.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

TEST(SdkShimsTest, FileCheckExists_OnlyWhatOpensForReading)
{
    TestSupport::TempDir dir;
    std::string const file = dir.write("present.bin", "abc");
    std::string const empty = dir.write("empty.bin", "");
    EXPECT_EQ(1, s3eFileCheckExists(file.c_str()));
    // Existence does not depend on content: a file of zero bytes still counts as present.
    EXPECT_EQ(1, s3eFileCheckExists(empty.c_str()));
    EXPECT_EQ(0, s3eFileCheckExists(dir.file("absent.bin").c_str()));
    EXPECT_EQ(0, s3eFileCheckExists(dir.file("no/such/folder/file").c_str()));
    EXPECT_EQ(0, s3eFileCheckExists(nullptr));
}

TEST(SdkShimsTest, FileCheckExists_UnreadableFileReportsAbsent)
{
    // Mode 0 does not stop root from opening a file, so under root the expected answer could not
    // come about.
    if (geteuid() == 0)
        GTEST_SKIP() << "the superuser reads every file";
    TestSupport::TempDir dir;
    std::string const file = dir.write("locked.bin", "secret");
    ASSERT_EQ(0, chmod(file.c_str(), 0));
    EXPECT_EQ(0, s3eFileCheckExists(file.c_str()));
    chmod(file.c_str(), 0600);
}

TEST(SdkShimsTest, FileDelete_RemovesOrFails)
{
    TestSupport::TempDir dir;
    std::string const file = dir.write("doomed.db", "x");
    EXPECT_EQ(0, s3eFileDelete(file.c_str()));
    EXPECT_EQ(0, s3eFileCheckExists(file.c_str()));
    // The second delete finds nothing to remove, and that counts as a failure rather than a
    // success.
    EXPECT_EQ(1, s3eFileDelete(file.c_str()));
    EXPECT_EQ(1, s3eFileDelete(nullptr));
}

TEST(SdkShimsTest, FileMakeDirectory_NewFolderOpenToAllAndExistingOneFails)
{
    TestSupport::TempDir dir;
    std::string const folder = dir.file("Store");
    // With a mask of 022 a plain mkdir of 0777 would give 0755. Expecting the full 0777 below
    // therefore shows that the call sets the caller's mask aside while it makes the folder.
    mode_t const previous = umask(022);
    EXPECT_EQ(0, s3eFileMakeDirectory(folder.c_str()));
    struct stat info = {};
    ASSERT_EQ(0, stat(folder.c_str(), &info));
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(0777u, info.st_mode & 0777u);
    // The caller's mask is back in place.
    EXPECT_EQ(022u, umask(previous));

    std::string const inside = dir.write("Store/keep.txt", "kept");
    // Making a folder that is already there fails and leaves its contents alone.
    EXPECT_EQ(1, s3eFileMakeDirectory(folder.c_str()));
    EXPECT_EQ(1, s3eFileCheckExists(inside.c_str()));
    // Only the last folder of a path is made; a missing parent is a failure.
    EXPECT_EQ(1, s3eFileMakeDirectory(dir.file("missing/parent").c_str()));
    EXPECT_EQ(1, s3eFileMakeDirectory(nullptr));
}

TEST(SdkShimsTest, FileGetSize_KeepsThePosition)
{
    TestSupport::TempDir dir;
    // Each pair is the contents and the offset to seek to before asking for the size, so a call
    // that left the file at its end or start would show up in ftell: 10 bytes at offset 4 must
    // give size 10 and still stand at 4.
    std::vector<std::pair<std::string, long>> const cases = {{"", 0}, {"0123456789", 4}, {std::string(5000, 'z'), 4999}};
    for (auto const& c : cases) {
        std::string const path = dir.write("sized.bin", c.first);
        FILE* file = std::fopen(path.c_str(), "rb");
        ASSERT_NE(nullptr, file);
        if (!c.first.empty())
            std::fseek(file, c.second, SEEK_SET);
        EXPECT_EQ(static_cast<int32_t>(c.first.size()), s3eFileGetSize(file));
        EXPECT_EQ(c.first.empty() ? 0 : c.second, std::ftell(file));
        std::fclose(file);
    }
    EXPECT_EQ(-1, s3eFileGetSize(nullptr));
}

TEST(SdkShimsTest, FileRead_NeverAsksBeyondTheEnd)
{
    TestSupport::TempDir dir;
    std::string contents;
    for (int i = 0; i < 300; ++i)
        contents += static_cast<char>('a' + i % 26);
    std::string const path = dir.write("data.bin", contents);

    struct Case {
        long position;
        uint32_t elementSize;
        uint32_t count;
        uint32_t expectedElements;
        std::string expectedBytes;
    };
    // The file holds 300 bytes. From 280 there are 20 left, so 50 two-byte elements shrink to 10;
    // from 296 the 4 left make 2. An element size of 0 must give 0 elements.
    std::vector<Case> const cases = {
        {200, 1, 4096, 100, contents.substr(200)},
        {0, 300, 1, 1, contents},
        {0, 1, 10, 10, contents.substr(0, 10)},
        {296, 2, 10, 2, contents.substr(296)},
        // The count is capped by bytes, not elements: 10 two-byte elements fit.
        {280, 2, 50, 10, contents.substr(280)},
        {300, 1, 10, 0, ""},
        {0, 0, 10, 0, ""},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.position << " " << c.elementSize << "x" << c.count);
        FILE* file = std::fopen(path.c_str(), "rb");
        ASSERT_NE(nullptr, file);
        std::fseek(file, c.position, SEEK_SET);
        // The extra byte keeps the buffer from being empty when the element size is 0.
        std::vector<char> buffer(static_cast<size_t>(c.elementSize) * c.count + 1, '\0');
        EXPECT_EQ(c.expectedElements, s3eFileRead(buffer.data(), c.elementSize, c.count, file));
        EXPECT_EQ(c.expectedBytes, std::string(buffer.data(), c.expectedBytes.size()));
        std::fclose(file);
    }
    char one = 0;
    EXPECT_EQ(0u, s3eFileRead(&one, 1, 1, nullptr));
}

TEST(SdkShimsTest, FileWrite_WritesElements)
{
    TestSupport::TempDir dir;
    std::string const path = dir.file("out.bin");
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, file);
    char const data[] = "abcdef";
    // The result counts elements, not bytes: 3 elements of 2 bytes return 3 and leave a file of 6.
    EXPECT_EQ(3u, s3eFileWrite(data, 2, 3, file));
    std::fclose(file);
    file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(nullptr, file);
    EXPECT_EQ(6, s3eFileGetSize(file));
    std::fclose(file);
    EXPECT_EQ(0u, s3eFileWrite(data, 1, 1, nullptr));
}

class SdkShimsDeviceTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        _gIsRunning = 0;
        iDeviceExit = 0;
    }
};

TEST_F(SdkShimsDeviceTest, RequestQuit_StopsTheLoopButIsNoPlatformQuit)
{
    _gIsRunning = 1;
    iDeviceExit = 0;
    EXPECT_EQ(0, s3eDeviceCheckQuitRequest());
    s3eDeviceRequestQuit();
    EXPECT_EQ(0, _gIsRunning);
    // Quitting from inside the game clears only the running flag. iDeviceExit stays 0, and that is
    // the flag the quit check answers from.
    EXPECT_EQ(0, iDeviceExit);
    EXPECT_EQ(0, s3eDeviceCheckQuitRequest());
}

TEST_F(SdkShimsDeviceTest, CheckQuitRequest_SeesThePlatformsRequest)
{
    // Any non-zero flag is reported as exactly 1, even 2 or -1.
    for (int flag : {1, 2, -1}) {
        iDeviceExit = flag;
        EXPECT_EQ(1, s3eDeviceCheckQuitRequest()) << flag;
    }
    iDeviceExit = 0;
    EXPECT_EQ(0, s3eDeviceCheckQuitRequest());
}

TEST(SdkShimsTest, InputAndSurfaceCalls_ReportNothing)
{
    // The key state call hands back the key number it was given, while the calls below answer 0.
    for (int32_t key : {0, 1, 57, -3})
        EXPECT_EQ(key, s3eKeyboardGetState(key));
    EXPECT_EQ(0, s3eKeyboardUpdate());
    EXPECT_EQ(0, s3ePointerUpdate());
    EXPECT_EQ(0, s3ePointerRegister(nullptr, nullptr));
    EXPECT_EQ(0, s3ePointerUnRegister(nullptr));
    EXPECT_EQ(0, s3eSurfaceGetInt(3));
    EXPECT_EQ(0, s3eDeviceYield(1000));
}

} // namespace
