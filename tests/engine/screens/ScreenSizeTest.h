// Base fixture for the transition tests that do not draw: a 1280 by 720
// screen for the test, and the size that was set before put back after it.
#pragma once

#include "engine/core/ScreenCoord.h"
#include "engine/core/Vector2.h"

#include <gtest/gtest.h>

namespace ScreenTestKit {

class ScreenSizeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mSavedScreenSize = Tavrin::ScreenCoord::sScreenSize;
        Tavrin::ScreenCoord::sScreenSize = Tavrin::Vector2(1280.0f, 720.0f);
    }
    void TearDown() override { Tavrin::ScreenCoord::sScreenSize = mSavedScreenSize; }

    Tavrin::Vector2 mSavedScreenSize;
};

} // namespace ScreenTestKit
