/*
 * Writes archives with ZipArchiveCreator and checks them through ZipArchiveReader, minizip handles
 * and the raw bytes. Before each test the fixture packs SOURCES into content.zip, and the tests
 * compare names, sizes, contents and recorded offsets with that table. A creator has to go out of
 * scope before its archive is read, which is why many tests build one inside a nested block.
 * Failure tests patch or cut a good archive, using offsets taken from the index of an intact
 * reader, and then expect either a refused archive or a failed read. Several tests look directly
 * at mEntries and mArchive.
 */
#include "engine/core/ZipArchiveCreator.h"
#include "engine/core/ZipArchiveReader.h"

#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

using Tavrin::ZipArchiveCreator;
using Tavrin::ZipArchiveReader;

namespace {

// Contents may hold null bytes. The PNG sample therefore gives its length explicitly, 8 signature
// bytes plus 4 length bytes plus 4 type bytes, 16 in all; a plain literal would end at the first
// null.
struct Source {
    std::string name;
    std::string contents;
};

// For levels/big.txt, 400 copies of a 22-character piece make 8800 bytes of highly repetitive
// text, enough compressed data for the damage tests to garble.
std::string repeated(std::string const& piece, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

// Added in this order, so this is also the central-directory order.
std::vector<Source> const SOURCES = {
    {"b.txt", "bee\nline two\n"},
    {"a/c.xml", "<c kind=\"leaf\"/>"},
    {"a.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
    {"empty.txt", ""},
    {"levels/big.txt", repeated("water flows downhill, ", 400)},
};

// Binary mode keeps line endings and offsets exact. A file that cannot be opened yields an empty
// string, not an error.
std::string load(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Truncation matters because the damage tests write the same path repeatedly, and a shorter case
// must not keep the tail of a longer one.
void save(std::string const& path, std::string const& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Overwrites four bytes in place, lowest byte first: 0x11223344 is stored as 44 33 22 11. The
// string does not grow, so at + 3 must lie inside it.
void putLittle32(std::string& bytes, uint64_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xff);
}

// Returns an empty string for an empty entry and for a failure alike; got tells them apart. It is
// 0 for an empty entry, negative for a failed read, and stays at -1000 when the open itself fails.
std::string readWhole(ZipArchiveReader& reader, std::string const& name, int& got)
{
    got = -1000;
    if (!reader.openFile(name))
        return "";
    // The extra byte keeps the buffer non-empty, so data() is a real address even for an entry of
    // size 0.
    std::vector<char> buffer(reader.getCurrentFileSize() + 1);
    got = reader.readCurrentFile(buffer.data());
    return got >= 0 ? std::string(buffer.data(), static_cast<size_t>(got)) : "";
}

class ZipArchiveTest : public ::testing::Test {
protected:
    // The creator is local, so it is destroyed when SetUp returns, before the test body opens the
    // archive. The sources stay under src/ in the temporary directory, where later tests pack them
    // again.
    void SetUp() override
    {
        archivePath = dir.file("content.zip");
        ZipArchiveCreator creator(archivePath);
        for (Source const& source : SOURCES)
            ASSERT_TRUE(creator.addFileToZip(dir.write("src/" + source.name, source.contents), source.name));
    }

    // minizip cannot find an end record at the very start of a file, so an
    // empty archive it can open needs a few bytes in front of it.
    std::string stubbedEmptyArchive()
    {
        std::string plain = dir.file("plain-empty.zip");
        { ZipArchiveCreator creator(plain); }
        // The creator above has already been destroyed by its own block, so load sees the finished
        // file.
        std::string stubbed = dir.file("stubbed-empty.zip");
        save(stubbed, "stub" + load(plain));
        return stubbed;
    }

    // GoogleTest builds a new fixture object for each test, so files left by one test are not
    // shared through this member.
    TestSupport::TempDir dir;
    std::string archivePath;
};

} // namespace

TEST_F(ZipArchiveTest, ListsEntryNamesInAscendingByteOrder)
{
    ZipArchiveReader reader(archivePath);
    // The expected order differs from the order of adding. "a.png" comes before "a/c.xml" because
    // the byte for '.' is one lower than the byte for '/'.
    EXPECT_EQ((std::vector<std::string>{"a.png", "a/c.xml", "b.txt", "empty.txt", "levels/big.txt"}),
              reader.getFilenames());
}

TEST_F(ZipArchiveTest, ReadsEveryEntryBackWhole)
{
    ZipArchiveReader reader(archivePath);
    for (Source const& source : SOURCES) {
        SCOPED_TRACE(source.name);
        int got = 0;
        std::string contents = readWhole(reader, source.name, got);
        EXPECT_EQ(static_cast<int>(source.contents.size()), got);
        // Reading an entry to its end must not reset the current size, so it is checked after the
        // read.
        EXPECT_EQ(source.contents.size(), reader.getCurrentFileSize());
        EXPECT_EQ(source.contents, contents);
    }
}

TEST_F(ZipArchiveTest, ReadsTheEntryOpenedLast)
{
    ZipArchiveReader reader(archivePath);
    ASSERT_TRUE(reader.openFile("a.png"));
    // The second open comes with nothing read from the first entry, and must replace it
    // completely: the size becomes that of b.txt, 3 + 1 + 8 + 1 = 13 bytes.
    ASSERT_TRUE(reader.openFile("b.txt"));
    std::vector<char> buffer(reader.getCurrentFileSize());
    ASSERT_EQ(13u, reader.getCurrentFileSize());
    EXPECT_EQ(13, reader.readCurrentFile(buffer.data()));
    EXPECT_EQ("bee\nline two\n", std::string(buffer.begin(), buffer.end()));
}

TEST_F(ZipArchiveTest, ReadsEntriesInAnyOrderAndAgain)
{
    ZipArchiveReader reader(archivePath);
    // The sequence moves backwards through the archive and repeats two names, so neither reading
    // order nor an earlier full read may affect the result.
    for (std::string name : {"levels/big.txt", "a/c.xml", "levels/big.txt", "b.txt", "a/c.xml"}) {
        SCOPED_TRACE(name);
        int got = 0;
        std::string contents = readWhole(reader, name, got);
        for (Source const& source : SOURCES) {
            if (source.name == name) {
                EXPECT_EQ(source.contents, contents);
            }
        }
    }
}

TEST_F(ZipArchiveTest, SizeIsZeroBeforeAnyEntryIsOpened)
{
    ZipArchiveReader reader(archivePath);
    EXPECT_EQ(0u, reader.getCurrentFileSize());
    char byte = 0;
    // Reading with no entry open must report an error; 0 would look like an empty entry.
    EXPECT_LT(reader.readCurrentFile(&byte), 0);
}

TEST_F(ZipArchiveTest, UnknownNameFailsTheOpenAndLeavesNoCurrentEntry)
{
    ZipArchiveReader reader(archivePath);
    // Names must match exactly: a change of case, a leading slash, a bare folder prefix or a
    // trailing space is enough to miss.
    for (std::string name : {"missing.txt", "B.TXT", "/b.txt", "a", "a/", "a/c.xml ", ""}) {
        SCOPED_TRACE("[" + name + "]");
        // Opening a valid entry first gives the failed open something to clear. Otherwise the zero
        // size below would hold even if the old entry stayed current.
        ASSERT_TRUE(reader.openFile("a.png"));
        TestSupport::LogCapture capture;
        EXPECT_FALSE(reader.openFile(name));
        EXPECT_TRUE(capture.contains("not in the archive"));
        EXPECT_EQ(0u, reader.getCurrentFileSize());
        std::vector<char> buffer(64);
        EXPECT_LT(reader.readCurrentFile(buffer.data()), 0);
    }
}

TEST_F(ZipArchiveTest, IndexRecordsWhereEachEntryLives)
{
    ZipArchiveReader reader(archivePath);
    std::string bytes = load(archivePath);
    ASSERT_EQ(SOURCES.size(), reader.mEntries.size());
    for (size_t i = 0; i < SOURCES.size(); ++i) {
        SCOPED_TRACE(SOURCES[i].name);
        ZipArchiveReader::FileLocation const& location = reader.mEntries.at(SOURCES[i].name);
        // Entry numbers start at 0 and follow the order in which the entries were added.
        EXPECT_EQ(i, location.entryNumber);
        EXPECT_EQ(SOURCES[i].contents.size(), location.info.uncompressed_size);
        EXPECT_EQ(SOURCES[i].name.size(), location.info.size_filename);
        // Method 8 is deflate, expected here even for the empty entry.
        EXPECT_EQ(8u, location.info.compression_method);
        // In the zip format a local header has 30 fixed bytes and a directory record 46, each
        // followed by the name. These bounds are asserted first because substr throws when its
        // start lies past the end.
        ASSERT_LT(location.localHeaderOffset + 30 + SOURCES[i].name.size(), bytes.size());
        EXPECT_EQ(std::string("PK\x03\x04"), bytes.substr(location.localHeaderOffset, 4));
        EXPECT_EQ(SOURCES[i].name, bytes.substr(location.localHeaderOffset + 30, SOURCES[i].name.size()));
        ASSERT_LT(location.directoryPosition + 46 + SOURCES[i].name.size(), bytes.size());
        EXPECT_EQ(std::string("PK\x01\x02"), bytes.substr(location.directoryPosition, 4));
        EXPECT_EQ(SOURCES[i].name, bytes.substr(location.directoryPosition + 46, SOURCES[i].name.size()));
    }
    // The first entry added starts the file, so its header offset is a valid 0 and cannot serve as
    // a mark for "not found".
    EXPECT_EQ(0u, reader.mEntries.at("b.txt").localHeaderOffset);
}

TEST_F(ZipArchiveTest, LocateImmediateMakesTheRecordedEntryCurrent)
{
    // This reader only supplies locations. They are applied to a separate minizip handle, so a
    // location must not depend on the handle it was recorded from.
    ZipArchiveReader index(archivePath);
    unzFile file = unzOpen(archivePath.c_str());
    ASSERT_NE(nullptr, file);
    // The jumps go to entry 4, back to 0, then to 1, so simply stepping forward would not be
    // enough.
    for (std::string name : {"levels/big.txt", "b.txt", "a/c.xml"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(UNZ_OK, Tavrin::unzLocateFileImmediate(file, index.mEntries.at(name)));
        char current[256] = {};
        // No entry has number 99, so an output that was never written would show up.
        uint64_t number = 99;
        uint64_t position = 0;
        uint64_t header = 0;
        ASSERT_EQ(UNZ_OK, Tavrin::unzGetCurrentFileInfoAndLocation64(file, nullptr, &header, current,
                                                                     sizeof(current), nullptr, 0, nullptr,
                                                                     0, &number, &position));
        EXPECT_EQ(name, current);
        EXPECT_EQ(index.mEntries.at(name).entryNumber, number);
        EXPECT_EQ(index.mEntries.at(name).directoryPosition, position);
        EXPECT_EQ(index.mEntries.at(name).localHeaderOffset, header);
    }
    unzClose(file);
}

TEST_F(ZipArchiveTest, LocateImmediateRefusesNullHandleAndEmptyArchive)
{
    ZipArchiveReader reader(archivePath);
    // The location is valid for content.zip, so the second refusal below comes from the archive
    // having no entries, not from a bad location.
    ZipArchiveReader::FileLocation location = reader.mEntries.at("b.txt");
    // -102 is minizip's UNZ_PARAMERROR; the -100 expected for the empty archive is
    // UNZ_END_OF_LIST_OF_FILE.
    EXPECT_EQ(-102, Tavrin::unzLocateFileImmediate(nullptr, location));

    unzFile empty = unzOpen(stubbedEmptyArchive().c_str());
    ASSERT_NE(nullptr, empty);
    EXPECT_EQ(-100, Tavrin::unzLocateFileImmediate(empty, location));
    unzClose(empty);
}

TEST_F(ZipArchiveTest, WidenedQueryLeavesOutputsAloneWhenItFails)
{
    EXPECT_EQ(UNZ_PARAMERROR, Tavrin::unzGetCurrentFileInfoAndLocation64(nullptr, nullptr, nullptr, nullptr,
                                                                         0, nullptr, 0, nullptr, 0, nullptr,
                                                                         nullptr));
    unzFile empty = unzOpen(stubbedEmptyArchive().c_str());
    ASSERT_NE(nullptr, empty);
    // Three distinct values make it visible if a failed query writes an output or mixes two up.
    // The query fails because an empty archive has no current entry.
    uint64_t number = 77, position = 88, header = 99;
    EXPECT_NE(UNZ_OK, Tavrin::unzGetCurrentFileInfoAndLocation64(empty, nullptr, &header, nullptr, 0, nullptr,
                                                                 0, nullptr, 0, &number, &position));
    EXPECT_EQ(77u, number);
    EXPECT_EQ(88u, position);
    EXPECT_EQ(99u, header);
    unzClose(empty);
}

TEST_F(ZipArchiveTest, WidenedQueryTerminatesANameThatFillsTheBuffer)
{
    ZipArchiveReader index(archivePath);
    unzFile file = unzOpen(archivePath.c_str());
    ASSERT_NE(nullptr, file);
    ASSERT_EQ(UNZ_OK, Tavrin::unzLocateFileImmediate(file, index.mEntries.at("levels/big.txt")));
    // "levels/big.txt" has 14 characters and the buffer 7, so 6 characters and the terminator must
    // fit. The fill with 'X' ensures that a missing terminator is not hidden by a zero already
    // there.
    char name[7];
    std::memset(name, 'X', sizeof(name));
    ASSERT_EQ(UNZ_OK, Tavrin::unzGetCurrentFileInfoAndLocation64(file, nullptr, nullptr, name, sizeof(name),
                                                                 nullptr, 0, nullptr, 0, nullptr, nullptr));
    EXPECT_EQ(std::string("levels"), std::string(name));
    unzClose(file);
}

TEST_F(ZipArchiveTest, KeepsNamesLongerThanTheFirstNameBuffer)
{
    // The name is 5 + 300 + 4 = 309 characters long. The short name added after it checks that
    // indexing goes on correctly past the long one.
    std::string longName = "deep/" + std::string(300, 'n') + ".txt";
    std::string path = dir.file("long.zip");
    {
        ZipArchiveCreator creator(path);
        ASSERT_TRUE(creator.addFileToZip(dir.write("src/long.txt", "long named"), longName));
        ASSERT_TRUE(creator.addFileToZip(dir.write("src/short.txt", "short"), "short.txt"));
    }
    ZipArchiveReader reader(path);
    EXPECT_EQ((std::vector<std::string>{longName, "short.txt"}), reader.getFilenames());
    int got = 0;
    EXPECT_EQ("long named", readWhole(reader, longName, got));
}

TEST_F(ZipArchiveTest, LaterEntryOfTheSameNameWins)
{
    std::string path = dir.file("dup.zip");
    {
        // The creator accepts both entries under one name, so the archive holds two records while
        // the index keeps a single key, the one read last.
        ZipArchiveCreator creator(path);
        ASSERT_TRUE(creator.addFileToZip(dir.write("src/first.txt", "first"), "dup.txt"));
        ASSERT_TRUE(creator.addFileToZip(dir.write("src/second.txt", "second one"), "dup.txt"));
    }
    ZipArchiveReader reader(path);
    EXPECT_EQ((std::vector<std::string>{"dup.txt"}), reader.getFilenames());
    int got = 0;
    EXPECT_EQ("second one", readWhole(reader, "dup.txt", got));
}

TEST_F(ZipArchiveTest, EmptyOrAbsentArchiveGivesEmptyIndex)
{
    std::string emptyPath = dir.file("empty.zip");
    { ZipArchiveCreator creator(emptyPath); }
    // This archive begins with its end record, so minizip does not open it. The stubbed copy below
    // does open, which covers an archive that is valid but has no entries.
    ZipArchiveReader empty(emptyPath);
    EXPECT_TRUE(empty.getFilenames().empty());
    EXPECT_FALSE(empty.openFile("b.txt"));

    {
        TestSupport::LogCapture quiet;
        ZipArchiveReader stubbed(stubbedEmptyArchive());
        EXPECT_NE(nullptr, stubbed.mArchive);
        EXPECT_TRUE(stubbed.getFilenames().empty());
        // An archive that opens but is empty is a normal case and must not log a warning, unlike
        // the absent file below.
        EXPECT_EQ(0u, quiet.countAtLeast(Tavrin::Logger::LOG_WARNING));
    }

    TestSupport::LogCapture capture;
    ZipArchiveReader absent(dir.file("nowhere.zip"));
    EXPECT_EQ(nullptr, absent.mArchive);
    EXPECT_TRUE(absent.getFilenames().empty());
    EXPECT_FALSE(absent.openFile("b.txt"));
    EXPECT_EQ(0u, absent.getCurrentFileSize());
    EXPECT_TRUE(capture.contains("cannot be opened"));
}

TEST_F(ZipArchiveTest, DamagedArchiveIsRefusedWholeWithADiagnostic)
{
    std::string good = load(archivePath);
    ZipArchiveReader index(archivePath);
    // The offsets come from an undamaged reader, so each patch below hits exactly one signature:
    // the first byte of the second directory record, or the third byte of the third local header.
    uint64_t secondRecord = index.mEntries.at("a/c.xml").directoryPosition;
    uint64_t thirdHeader = index.mEntries.at("a.png").localHeaderOffset;

    struct Case {
        std::string what;
        std::string bytes;
    };
    std::string badRecord = good;
    badRecord[secondRecord] = 'X';
    std::string badHeader = good;
    badHeader[thirdHeader + 2] = 'X';
    // The end record takes 22 fixed bytes plus the 28-character comment, 50 in all. Cutting 40
    // leaves only its first 10, so the signature is still there but the fields after it are
    // incomplete.
    std::vector<Case> cases = {
        {"cut in half", good.substr(0, good.size() / 2)},
        {"end record cut short", good.substr(0, good.size() - 40)},
        {"not a zip file", "<level name=\"one\"/>\n"},
        {"zero bytes", ""},
        {"directory record damaged", badRecord},
        {"local header damaged", badHeader},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = dir.file("damaged.zip");
        save(path, c.bytes);
        // Capturing starts before the reader is built because the diagnostic has to come from its
        // constructor.
        TestSupport::LogCapture capture;
        ZipArchiveReader reader(path);
        EXPECT_EQ(nullptr, reader.mArchive);
        EXPECT_TRUE(reader.getFilenames().empty());
        // Damage to one entry refuses the whole archive: b.txt is unreachable even when only the
        // header of a.png was changed.
        EXPECT_FALSE(reader.openFile("b.txt"));
        EXPECT_EQ(0u, reader.getCurrentFileSize());
        EXPECT_GE(capture.countAtLeast(Tavrin::Logger::LOG_WARNING), 1u);
    }
}

TEST_F(ZipArchiveTest, DamagedEntryDataFailsTheRead)
{
    std::string good = load(archivePath);
    ZipArchiveReader index(archivePath);
    ZipArchiveReader::FileLocation big = index.mEntries.at("levels/big.txt");
    // The compressed data follow the 30 fixed header bytes and the name; the sum holds for a local
    // header without an extra field.
    uint64_t dataStart = big.localHeaderOffset + 30 + big.info.size_filename;

    struct Case {
        std::string what;
        std::string bytes;
    };
    std::string badChecksum = good;
    // The checksum is stored at offset 14 of the local header and 16 of the directory record. Both
    // copies get the same flipped bit so that they still agree with each other, and the mismatch
    // appears only against the unpacked data.
    putLittle32(badChecksum, big.localHeaderOffset + 14, static_cast<uint32_t>(big.info.crc ^ 1u));
    putLittle32(badChecksum, big.directoryPosition + 16, static_cast<uint32_t>(big.info.crc ^ 1u));
    std::string badData = good;
    // XOR with a non-zero value changes each byte it touches, while the length and all offsets
    // stay as they were, so the index can still be built.
    for (uint64_t i = dataStart + 2; i < dataStart + big.info.compressed_size - 2; ++i)
        badData[i] = static_cast<char>(badData[i] ^ 0x5a);
    std::vector<Case> cases = {{"checksum does not match", badChecksum}, {"compressed data garbled", badData}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = dir.file("damaged.zip");
        save(path, c.bytes);
        ZipArchiveReader reader(path);
        // Opening must succeed here, since this kind of damage is found only while the data are
        // unpacked.
        ASSERT_TRUE(reader.openFile("levels/big.txt"));
        TestSupport::LogCapture capture;
        std::vector<char> buffer(reader.getCurrentFileSize());
        EXPECT_LT(reader.readCurrentFile(buffer.data()), 0);
        EXPECT_GE(capture.countAtLeast(Tavrin::Logger::LOG_ERROR), 1u);
        // A failed read must leave the reader usable for other entries.
        int got = 0;
        EXPECT_EQ("bee\nline two\n", readWhole(reader, "b.txt", got));
    }
}

TEST_F(ZipArchiveTest, CreatorRefusesMissingSourceAndAddsNothing)
{
    std::string path = dir.file("partial.zip");
    {
        ZipArchiveCreator creator(path);
        EXPECT_FALSE(creator.addFileToZip(dir.file("src/none.txt"), "none.txt"));
        // A folder is refused as a source just like a missing file.
        EXPECT_FALSE(creator.addFileToZip(dir.path() + "/src", "folder"));
        // The file comes from SetUp. Adding it after two refusals shows that they neither spoil
        // the archive nor leave partial entries in it.
        EXPECT_TRUE(creator.addFileToZip(dir.file("src/b.txt"), "b.txt"));
    }
    ZipArchiveReader reader(path);
    EXPECT_EQ((std::vector<std::string>{"b.txt"}), reader.getFilenames());
}

TEST_F(ZipArchiveTest, CreatorThatCouldNotCreateRefusesEverything)
{
    TestSupport::LogCapture capture;
    // The parent folders do not exist, so the file cannot be created. The object is still
    // constructed, with a null mArchive, and refuses each later call by returning false.
    ZipArchiveCreator creator(dir.file("no/such/folder/x.zip"));
    EXPECT_EQ(nullptr, creator.mArchive);
    EXPECT_FALSE(creator.addFileToZip(dir.file("src/b.txt"), "b.txt"));
    EXPECT_TRUE(capture.contains("cannot be created"));
}

TEST_F(ZipArchiveTest, FinishedArchiveCarriesTheCreatorComment)
{
    unzFile file = unzOpen(archivePath.c_str());
    ASSERT_NE(nullptr, file);
    char comment[64] = {};
    // One byte is held back so that the zeroed buffer stays terminated. A negative result is an
    // error code, and it is turned into an empty string for the comparison.
    int length = unzGetGlobalComment(file, comment, sizeof(comment) - 1);
    EXPECT_EQ("created by ZipArchiveCreator", std::string(comment, length > 0 ? length : 0));
    unzClose(file);
}

TEST_F(ZipArchiveTest, CreatorReplacesAnExistingFile)
{
    std::string path = dir.write("replace.zip", "old contents that are not a zip");
    {
        ZipArchiveCreator creator(path);
        ASSERT_TRUE(creator.addFileToZip(dir.file("src/b.txt"), "b.txt"));
    }
    ZipArchiveReader reader(path);
    // A single listed entry shows that the archive replaced the old text.
    EXPECT_EQ((std::vector<std::string>{"b.txt"}), reader.getFilenames());
}

TEST_F(ZipArchiveTest, ReadsAnArchiveWithBytesInFrontOfIt)
{
    std::string path = dir.file("stubbed.zip");
    // The prefix is 14 bytes long, so stored offsets are 14 short of the real positions: b.txt is
    // recorded at 0 but starts at 14. The reader has to make up for this shift for each entry.
    save(path, "launcher stub\n" + load(archivePath));
    ZipArchiveReader reader(path);
    ASSERT_EQ(SOURCES.size(), reader.getFilenames().size());
    for (Source const& source : SOURCES) {
        SCOPED_TRACE(source.name);
        int got = 0;
        EXPECT_EQ(source.contents, readWhole(reader, source.name, got));
    }
}
