/*
 * Checks that a failure raised on frame after frame reaches the log once per exception type, with
 * report() telling whether it wrote a line.
 */
#include "game/app/DroppedFrameLog.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <typeinfo>

using TestSupport::LogCapture;
using Varno::DroppedFrameLog;

TEST(DroppedFrameLogTest, RepeatedFailure_IsLoggedOnce)
{
    LogCapture capture;
    DroppedFrameLog log;
    EXPECT_TRUE(log.report(typeid(std::runtime_error), "texture gone"));
    for (int frame = 0; frame < 5; ++frame)
        EXPECT_FALSE(log.report(typeid(std::runtime_error), "texture gone"));
    ASSERT_EQ(1u, capture.mLines.size());
    EXPECT_EQ("HVQ", capture.mLines[0].tag);
    EXPECT_EQ(Tavrin::Logger::LOG_ERROR, capture.mLines[0].severity);
    EXPECT_TRUE(capture.contains("texture gone"));
}

TEST(DroppedFrameLogTest, EachKindOfFailure_GetsItsOwnLine)
{
    LogCapture capture;
    DroppedFrameLog log;
    log.report(typeid(std::runtime_error), "first");
    log.report(typeid(std::bad_alloc), "second");
    // typeid(void) marks a failure without a known exception type; its null message is logged as
    // an unknown failure.
    log.report(typeid(void), nullptr);
    // The type alone decides: a new text for a type already seen is dropped, so five reports leave
    // three lines.
    log.report(typeid(std::bad_alloc), "second again");
    log.report(typeid(void), nullptr);
    ASSERT_EQ(3u, capture.mLines.size());
    EXPECT_TRUE(capture.contains("first"));
    EXPECT_TRUE(capture.contains("second"));
    EXPECT_FALSE(capture.contains("second again"));
    EXPECT_TRUE(capture.contains("unknown failure"));
}
