#include "engine/core/Logger.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

TEST(Logger, PrintfWithoutObserverWritesNothingAndIgnoresArguments)
{
    // A bad pointer for %s would crash if the arguments were read.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Tavrin::Logger::printf("Tavrin", Tavrin::Logger::LOG_FATAL, "%s", reinterpret_cast<char const*>(0x1));
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
}

TEST(Logger, ObserverSeesFormattedLineWithTagAndSeverity)
{
    TestSupport::LogCapture capture;
    Tavrin::Logger::printf("HVQ", Tavrin::Logger::LOG_ERROR, "missing %s (%d)", "a.png", 3);
    ASSERT_EQ(1u, capture.mLines.size());
    EXPECT_EQ("HVQ", capture.mLines[0].tag);
    EXPECT_EQ(Tavrin::Logger::LOG_ERROR, capture.mLines[0].severity);
    EXPECT_EQ("missing a.png (3)", capture.mLines[0].text);
}
