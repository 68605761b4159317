/*
 * Checks the fixed-size buffer that overwrites its oldest value once it is full. Values go in
 * through push and are read by steps back from the newest, so getValue(0) is the last one pushed
 * and getCount() - 1 the oldest still held. Resizing discards the contents. A bad step or capacity
 * is logged and answered with a default, which the tests observe through a LogCapture.
 */
#include "engine/core/RingBuffer.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Newest first, as a reader walks the buffer.
template <typename T>
std::vector<T> valuesBack(Tavrin::RingBuffer<T> const& buffer)
{
    std::vector<T> values;
    // Stops at getCount and not at the capacity, because reading beyond the held values logs and
    // returns a default.
    for (int k = 0; k < buffer.getCount(); ++k)
        values.push_back(buffer.getValue(k));
    return values;
}

struct Pair {
    int first;
    int second;
};

} // namespace

TEST(RingBuffer, ReadsNewestFirstAndOverwritesOldestWhenFull)
{
    Tavrin::RingBuffer<int> buffer(3);
    buffer.push(1);
    buffer.push(2);
    buffer.push(3);
    EXPECT_EQ((std::vector<int> { 3, 2, 1 }), valuesBack(buffer));
    // The buffer is full with 1, 2 and 3, so this push replaces the 1 and the count stays at 3.
    buffer.push(4);
    EXPECT_EQ(3, buffer.getCount());
    EXPECT_EQ((std::vector<int> { 4, 3, 2 }), valuesBack(buffer));
}

TEST(RingBuffer, KeepsExactlyTheLastCapacityValuesAcrossManyWraps)
{
    struct Row {
        int capacity;
        int pushes;
    };
    // The pairs cover a single slot, a buffer not yet full, one exactly full, and several wraps
    // that end on the boundary (3 and 6) or beside it (3 and 7).
    std::vector<Row> const rows = { { 1, 1 }, { 1, 4 }, { 3, 2 }, { 3, 3 }, { 3, 5 }, { 3, 6 },
        { 3, 7 }, { 5, 5 }, { 5, 11 }, { 16, 40 } };
    for (Row const& row : rows) {
        Tavrin::RingBuffer<int> buffer(row.capacity);
        for (int value = 1; value <= row.pushes; ++value)
            buffer.push(value * 10);
        int held = row.pushes < row.capacity ? row.pushes : row.capacity;
        std::vector<int> expected;
        // With capacity 3 and 5 pushes, 3 values are held and the expected list is 50, 40, 30. The
        // factor of ten keeps values apart from indices.
        for (int k = 0; k < held; ++k)
            expected.push_back((row.pushes - k) * 10);
        EXPECT_EQ(held, buffer.getCount()) << row.capacity << "/" << row.pushes;
        EXPECT_EQ(expected, valuesBack(buffer)) << row.capacity << "/" << row.pushes;
    }
}

TEST(RingBuffer, DefaultCapacityIsFive)
{
    Tavrin::RingBuffer<int> buffer;
    EXPECT_EQ(5, buffer.getCapacity());
    for (int value = 1; value <= 7; ++value)
        buffer.push(value);
    EXPECT_EQ((std::vector<int> { 7, 6, 5, 4, 3 }), valuesBack(buffer));
}

TEST(RingBuffer, EmptyBufferHoldsNothing)
{
    Tavrin::RingBuffer<int> buffer(4);
    EXPECT_EQ(0, buffer.getCount());
    EXPECT_TRUE(valuesBack(buffer).empty());
}

TEST(RingBuffer, ResizingEmptiesAndTakesTheNewCapacity)
{
    Tavrin::RingBuffer<int> buffer(5);
    for (int value = 1; value <= 4; ++value)
        buffer.push(value);
    // Four values are held at this point, so the count of 0 below shows that a larger capacity
    // doesn't carry them over.
    buffer.resize(16);
    EXPECT_EQ(0, buffer.getCount());
    EXPECT_EQ(16, buffer.getCapacity());
    for (int value = 1; value <= 18; ++value)
        buffer.push(value);
    EXPECT_EQ(16, buffer.getCount());
    EXPECT_EQ(18, buffer.getValue(0));
    // Of 18 pushes the last 16 remain, 3 to 18, so 15 steps back from 18 is the oldest value, 3.
    EXPECT_EQ(3, buffer.getValue(15));
}

TEST(RingBuffer, RecordsAreStoredWhole)
{
    Tavrin::RingBuffer<Pair> buffer(2);
    // With two slots the third push replaces the first record. Both fields are checked, so mixing
    // one record's first with another's second would fail.
    buffer.push(Pair { 1, 7 });
    buffer.push(Pair { 2, 8 });
    buffer.push(Pair { 3, 9 });
    EXPECT_EQ(3, buffer.getValue(0).first);
    EXPECT_EQ(9, buffer.getValue(0).second);
    EXPECT_EQ(2, buffer.getValue(1).first);
    EXPECT_EQ(8, buffer.getValue(1).second);
}

TEST(RingBuffer, ReadingPastTheHeldValuesGivesDefaultAndLogs)
{
    struct Row {
        int pushes;
        int stepsBack;
    };
    // An empty buffer, one value past the count, a negative step, and a step
    // beyond the capacity of a full buffer.
    std::vector<Row> const rows = { { 0, 0 }, { 0, 1 }, { 2, 2 }, { 2, -1 }, { 6, 3 }, { 6, 9 } };
    // Pushed values start at 1, so a result of 0 can only be the default. After 6 pushes the
    // buffer holds 6, 5 and 4, and step 3 is the first one too far.
    for (Row const& row : rows) {
        Tavrin::RingBuffer<int> buffer(3);
        for (int value = 1; value <= row.pushes; ++value)
            buffer.push(value);
        // Created after the pushes, so the single expected warning belongs to getValue.
        TestSupport::LogCapture capture;
        EXPECT_EQ(0, buffer.getValue(row.stepsBack)) << row.pushes << "/" << row.stepsBack;
        EXPECT_EQ(1u, capture.countAtLeast(Tavrin::Logger::LOG_WARNING)) << row.pushes << "/" << row.stepsBack;
    }
}

TEST(RingBuffer, CapacityBelowOneBecomesOneSlot)
{
    for (int capacity : { 0, -3 }) {
        // The capture must exist before the buffer, because the constructor itself logs the bad
        // capacity.
        TestSupport::LogCapture capture;
        Tavrin::RingBuffer<int> buffer(capacity);
        EXPECT_EQ(1, buffer.getCapacity());
        EXPECT_EQ(1u, capture.countAtLeast(Tavrin::Logger::LOG_WARNING));
        buffer.push(4);
        buffer.push(5);
        // With one slot each push replaces the last, so only the 5 is left.
        EXPECT_EQ((std::vector<int> { 5 }), valuesBack(buffer));

        // Resizing corrects a bad capacity to one slot just as the constructor does, and drops the
        // 5.
        buffer.resize(capacity);
        EXPECT_EQ(1, buffer.getCapacity());
        EXPECT_EQ(0, buffer.getCount());
    }
}
