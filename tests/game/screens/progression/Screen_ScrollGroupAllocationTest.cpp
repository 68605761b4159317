// A warm list frame allocates nothing: 30 rows of collectibles scrolling by
// the wheel, updated and drawn.
#include "support/AllocationCount.h"
#include "tests/game/screens/progression/ListScreenFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace ListTests;

class Screen_ScrollGroupAllocationTest : public ListScreenFixture {};

// The list is built and run for 60 frames before counting starts, so first-use allocations fall
// outside the measured stretch. Both stretches turn the wheel on frames 0, 10, 20, 30, 40 and 50,
// six notches each, and so cover the same kinds of work.
TEST_F(Screen_ScrollGroupAllocationTest, AScrollingFrameOfThirtyRowsAllocatesNothing)
{
    std::vector<std::string> rows = {"DELETE FROM CollectibleInfo"};
    // Odd IDs are stored as viewed and even ones as not viewed, so the measured frames meet rows
    // in both states.
    for (int id = 1; id <= 90; ++id)
        rows.push_back("INSERT INTO CollectibleInfo (ID, Unlocked, HasViewed, Type, IconTexture, FullTexture, BaseName, "
                       "LevelFile) VALUES (" + std::to_string(id) + ", 1, " + std::to_string(id % 2) +
                       ", 0, 'pebble_icon.png', 'pebble_full.png', 'item" + std::to_string(id) +
                       "', '/Varno/Levels/LP_TWO/float_up')");
    sql(rows);
    auto* list = openList<Screen_Collectibles>(Varno::ST_COLLECTIBLES);
    ASSERT_NE(nullptr, list);
    ASSERT_NE(nullptr, list->buttonInfo(Screen_ScrollGroup::LW_ROW_BUTTON + 90));
    auto frame = [list](int i) {
        if (i % 10 == 0)
            list->scrollWheelDown();
        list->update(1.0f / 60.0f, true);
        list->draw(1);
    };
    for (int i = 0; i < 60; ++i)
        frame(i);
    TestSupport::countAllocations(true);
    for (int i = 0; i < 60; ++i)
        frame(i);
    // Counting stops before the expectation, so that nothing gtest allocates itself can enter the
    // total.
    TestSupport::countAllocations(false);
    EXPECT_EQ(0, TestSupport::allocationCount());
}

} // namespace
