/*
 * Calls the profiling hooks out of order and with section numbers outside the reserved range, then
 * in the proper order, and expects no output on either stream or in the log.
 */
#include "engine/core/ProfileTimer.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

TEST(ProfileTimer, HooksInAnyOrderWriteNothing)
{
    // Sections never reserved, stopped before started or out of range are all harmless.
    TestSupport::LogCapture capture;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Tavrin::ProfileTimer::stopSection(3);
    Tavrin::ProfileTimer::startSection(1000);
    Tavrin::ProfileTimer::printLog();
    Tavrin::ProfileTimer::reserve(25);
    // Section 0 is within the 25 reserved, so this is the regular start and stop pair.
    Tavrin::ProfileTimer::startSection(0);
    Tavrin::ProfileTimer::stopSection(0);
    Tavrin::ProfileTimer::reset();
    Tavrin::ProfileTimer::printLog();
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
    EXPECT_TRUE(capture.mLines.empty());
}
