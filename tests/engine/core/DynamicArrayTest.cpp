/*
 * Exercises an array class through its public fields and indexing, covering how it grows, how it
 * resizes and how it is built from serialised bytes. Tests read mCount, mCapacity and mData
 * directly, so the exact growth policy is fixed here along with the contents. The buffer tests
 * write words with ByteWriter, then pass the bytes and a position to the constructor, which moves
 * that position past what it consumed. That advance lets several arrays be read from one buffer in
 * sequence.
 */
#include "engine/core/DynamicArray.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Two four-byte fields leave no padding, so a record matches one word followed by one floatWord,
// eight bytes in the buffer.
struct Record {
    int32_t id;
    float value;
};

// A buffer laid out as the array's serialised form: little-endian words.
class ByteWriter {
public:
    // Shifting puts the low byte first whatever the host's byte order: 0x01020304 is stored as 04
    // 03 02 01.
    void word(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            mBytes.push_back(char((v >> (8 * i)) & 0xff));
    }
    void floatWord(float f)
    {
        // Copies the bit pattern instead of converting the number, so -1.25f goes out as
        // 0xBFA00000.
        uint32_t v;
        std::memcpy(&v, &f, 4);
        word(v);
    }
    // Take this pointer only after the last word is written, because a later push_back may move
    // the storage.
    char* data() { return mBytes.data(); }
    size_t size() const { return mBytes.size(); }

    std::vector<char> mBytes;
};

// Looks at the raw bytes, not the values, so a float of -0.0f would count as non-zero.
template <typename T>
bool bytesAreZero(T const& element)
{
    unsigned char const* bytes = reinterpret_cast<unsigned char const*>(&element);
    for (size_t i = 0; i < sizeof(T); ++i) {
        if (bytes[i] != 0)
            return false;
    }
    return true;
}

} // namespace

TEST(DynamicArray, DefaultIsEmptyWithFourZeroedSlots)
{
    Tavrin::DynamicArray<Record> array;
    EXPECT_EQ(0u, array.mCount);
    EXPECT_EQ(4u, array.mCapacity);
    ASSERT_NE(nullptr, array.mData);
    for (unsigned i = 0; i < 4; ++i)
        EXPECT_TRUE(bytesAreZero(array.mData[i])) << i;
}

TEST(DynamicArray, AppendDoublesCapacityWhenFullAndKeepsOrder)
{
    struct Row {
        unsigned appends;
        unsigned capacity;
    };
    // Counts of 4 and 8 fill the storage without growing it; the next append doubles it. Reaching
    // 33 passes through 4, 8, 16 and 32 to 64.
    std::vector<Row> const rows = { { 1, 4 }, { 4, 4 }, { 5, 8 }, { 8, 8 }, { 9, 16 }, { 33, 64 } };
    for (Row const& row : rows) {
        Tavrin::DynamicArray<Record> array;
        for (unsigned i = 0; i < row.appends; ++i)
            array.append(Record { int32_t(i), float(i) * 0.5f });
        EXPECT_EQ(row.appends, array.mCount);
        EXPECT_EQ(row.capacity, array.mCapacity) << row.appends << " appends";
        for (unsigned i = 0; i < row.appends; ++i) {
            EXPECT_EQ(int32_t(i), array[i].id);
            EXPECT_EQ(float(i) * 0.5f, array[i].value);
        }
    }
}

TEST(DynamicArray, ReserveGrowsToExactlyTheRequestOnly)
{
    struct Row {
        unsigned request;
        unsigned capacity;
    };
    // Requests up to the initial 4 change nothing, while 5 gives exactly 5, not the 8 that
    // doubling would give.
    std::vector<Row> const rows = { { 0, 4 }, { 3, 4 }, { 4, 4 }, { 5, 5 }, { 100, 100 } };
    for (Row const& row : rows) {
        Tavrin::DynamicArray<uint32_t> array;
        array.append(11);
        array.append(22);
        array.reserve(row.request);
        EXPECT_EQ(row.capacity, array.mCapacity) << "reserve " << row.request;
        EXPECT_EQ(2u, array.mCount);
        EXPECT_EQ(11u, array[0]);
        EXPECT_EQ(22u, array[1]);
    }
}

TEST(DynamicArray, AppendAfterReserveDoublesFromTheReservedSize)
{
    Tavrin::DynamicArray<uint32_t> array;
    array.reserve(5);
    // The sixth append finds all 5 slots used and doubles them to 10.
    for (uint32_t i = 0; i < 6; ++i)
        array.append(i);
    EXPECT_EQ(10u, array.mCapacity);
    EXPECT_EQ(5u, array[5]);
}

TEST(DynamicArray, ResizeUpAddsZeroedElementsAndDownKeepsTheFirst)
{
    Tavrin::DynamicArray<Record> array;
    array.append(Record { 1, 1.5f });
    array.append(Record { 2, 2.5f });
    array.append(Record { 3, 3.5f });

    array.resize(5);
    EXPECT_EQ(5u, array.mCount);
    // Growing by resize allocates exactly the new count, unlike append, which would have gone from
    // 4 to 8.
    EXPECT_EQ(5u, array.mCapacity);
    EXPECT_EQ(3, array[2].id);
    EXPECT_TRUE(bytesAreZero(array[3]));
    EXPECT_TRUE(bytesAreZero(array[4]));

    array.resize(2);
    EXPECT_EQ(2u, array.mCount);
    // Shrinking lowers the count alone; the storage stays at 5.
    EXPECT_EQ(5u, array.mCapacity);
    EXPECT_EQ(1, array[0].id);
    EXPECT_EQ(2.5f, array[1].value);
}

TEST(DynamicArray, ResizeUpAfterShrinkingZeroesTheDroppedElements)
{
    Tavrin::DynamicArray<uint32_t> array;
    for (uint32_t v : { 7u, 8u, 9u })
        array.append(v);
    array.resize(1);
    // The old 8 and 9 must not reappear when the count returns to 3.
    array.resize(3);
    EXPECT_EQ(3u, array.mCapacity);
    EXPECT_EQ(7u, array[0]);
    EXPECT_EQ(0u, array[1]);
    EXPECT_EQ(0u, array[2]);
}

TEST(DynamicArray, ResizeUpSetsCapacityToTheCountEvenWhenLarger)
{
    Tavrin::DynamicArray<uint32_t> array;
    array.reserve(10);
    array.append(1);
    // Raising the count from 1 to 3 cuts the reserved 10 slots down to 3, so a reserve does not
    // survive a growing resize.
    array.resize(3);
    EXPECT_EQ(3u, array.mCapacity);
    EXPECT_EQ(3u, array.mCount);
}

TEST(DynamicArray, BuildsFromBufferAtReadPosition)
{
    ByteWriter bytes;
    bytes.word(0xdeadbeef); // a field in front of the array
    bytes.word(2);
    bytes.word(7);
    bytes.floatWord(-1.25f);
    bytes.word(uint32_t(-3));
    bytes.floatWord(1e6f);

    // Starts past the leading field; the count word and two records then bring it to 24.
    unsigned int position = 4;
    Tavrin::DynamicArray<Record> array(bytes.data(), position);
    EXPECT_EQ(4u + 4u + 2u * 8u, position);
    EXPECT_EQ(2u, array.mCount);
    EXPECT_EQ(2u, array.mCapacity);
    EXPECT_EQ(7, array[0].id);
    EXPECT_EQ(-1.25f, array[0].value);
    EXPECT_EQ(-3, array[1].id);
    EXPECT_EQ(1e6f, array[1].value);
}

TEST(DynamicArray, ArraysAndFieldsReadOneAfterAnother)
{
    ByteWriter bytes;
    bytes.word(3);
    bytes.word(10);
    bytes.word(20);
    bytes.word(30);
    bytes.word(0); // an empty array
    bytes.word(1);
    bytes.word(0x01020304);

    unsigned int position = 0;
    Tavrin::DynamicArray<uint32_t> first(bytes.data(), position);
    EXPECT_EQ(16u, position);
    Tavrin::DynamicArray<uint32_t> empty(bytes.data(), position);
    // An empty array still occupies its count word, so the position moves from 16 to 20.
    EXPECT_EQ(20u, position);
    Tavrin::DynamicArray<uint32_t> last(bytes.data(), position);
    EXPECT_EQ(bytes.size(), size_t(position));

    EXPECT_EQ((std::vector<uint32_t> { 10, 20, 30 }),
        std::vector<uint32_t>(first.mData, first.mData + first.mCount));
    EXPECT_EQ(0u, empty.mCount);
    EXPECT_EQ(0u, empty.mCapacity);
    ASSERT_EQ(1u, last.mCount);
    EXPECT_EQ(0x01020304u, last[0]);
}

TEST(DynamicArray, ArrayReadEmptyCanStillBeAppendedTo)
{
    ByteWriter bytes;
    bytes.word(0);
    unsigned int position = 0;
    Tavrin::DynamicArray<uint32_t> array(bytes.data(), position);
    for (uint32_t v = 1; v <= 5; ++v)
        array.append(v);
    EXPECT_EQ(5u, array.mCount);
    // Capacity starts at 0 here, where doubling alone would stay at 0, so only a lower bound is
    // checked.
    EXPECT_GE(array.mCapacity, 5u);
    EXPECT_EQ((std::vector<uint32_t> { 1, 2, 3, 4, 5 }),
        std::vector<uint32_t>(array.mData, array.mData + array.mCount));
}

TEST(DynamicArray, HoldsFunctionPointers)
{
    typedef int (*Function)(int);
    Function twice = [](int x) { return 2 * x; };
    Function negate = [](int x) { return -x; };
    Tavrin::DynamicArray<Function> array;
    EXPECT_EQ(nullptr, array.mData[0]);
    // Five appends push past the initial four slots; even indices hold twice and odd ones negate.
    for (int i = 0; i < 5; ++i)
        array.append(i % 2 == 0 ? twice : negate);
    EXPECT_EQ(8, array[4](4));
    EXPECT_EQ(-3, array[3](3));
}
