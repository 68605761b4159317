/*
 * Sends one formatted message through the platform's log at four severities and checks both ends:
 * the logger must receive a single line with the platform tag and the expanded text, and stderr
 * must match the row.
 */
#include "game/app/PlatformLogBridge.h"
#include "engine/core/Logger.h"
#include "platform/PlatformLog.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

using Tavrin::Logger;

namespace {

TEST(PlatformLogBridge, PlatformLinesReachTheLoggerUnderTheirTagAndProblemsTheConsoleOnce)
{
    struct Row {
        Ovtv::PlatformLog::Severity severity;
        char const* printed;
    };
    Row const rows[] = {
        {Ovtv::PlatformLog::LOG_TRACE, ""},
        {Ovtv::PlatformLog::LOG_NOTICE, ""},
        {Ovtv::PlatformLog::LOG_WARNING, "[OVTV] warning: frame 7 of run\n"},
        {Ovtv::PlatformLog::LOG_ERROR, "[OVTV] error: frame 7 of run\n"},
    };
    Logger::Severity const level = Logger::getConsoleSeverity();
    // Pinned so that the expected stderr text does not depend on the level set before.
    Logger::setConsoleSeverity(Logger::LOG_WARNING);
    for (Row const& row : rows) {
        SCOPED_TRACE(Logger::severityName(row.severity));
        TestSupport::LogCapture capture;
        testing::internal::CaptureStderr();
        Ovtv::PlatformLog::print(row.severity, "frame %u of %s", 7u, "run");
        EXPECT_EQ(row.printed, testing::internal::GetCapturedStderr());
        ASSERT_EQ(1u, capture.mLines.size());
        EXPECT_EQ(Logger::TAG_PLATFORM, capture.mLines[0].tag);
        // Severities are compared as numbers, so both enums must keep the same values.
        EXPECT_EQ(int(row.severity), capture.mLines[0].severity);
        EXPECT_EQ("frame 7 of run", capture.mLines[0].text);
    }
    Logger::setConsoleSeverity(level);
}

} // namespace
