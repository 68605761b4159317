// A warm frame of the in-game screen allocates nothing: its update with the
// world steps it runs, and building both draw layers.
#include "GameScreenFixture.h"

#include "support/AllocationCount.h"

#include <GLES/gl.h>
#include <gtest/gtest.h>

namespace GameScreenTests {
namespace {

class Screen_GameFrameAllocationTest : public GameScreenFixture {};

TEST_F(Screen_GameFrameAllocationTest, AWarmFrameAllocatesNothing)
{
    registerPortals();
    writeBasinLevel("warm", portalXml(45, 5));
    std::unique_ptr<Screen_Game> screen = open("/warm.png");
    ASSERT_NE(nullptr, screen->getWorld()->getHero());
    auto frame = [&screen] {
        screen->update(1.0f / 25.0f, true);
        screen->draw(0);
        screen->draw(1);
    };
    // Past the title's fade, with the water settled and every buffer grown.
    for (int i = 0; i < 150; ++i)
        frame();
    glFinish();
    ASSERT_FALSE(screen->isWon());
    ASSERT_FALSE(screen->isLost());
    TestSupport::countAllocations(true);
    for (int i = 0; i < 10; ++i)
        frame();
    TestSupport::countAllocations(false);
    EXPECT_EQ(0, TestSupport::allocationCount());
}

} // namespace
} // namespace GameScreenTests
