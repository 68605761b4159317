#include "platform/PlatformLog.h"
#include "engine/core/Logger.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

using Ovtv::PlatformLog;

namespace {

TEST(PlatformLog, EveryLineReachesTheLoggerAndProblemsAlsoTheConsole)
{
    struct Row {
        PlatformLog::Severity severity;
        bool printed;
    };
    Row const rows[] = {
        {PlatformLog::LOG_DETAIL, false}, {PlatformLog::LOG_TRACE, false}, {PlatformLog::LOG_NOTICE, false},
        {PlatformLog::LOG_WARNING, true}, {PlatformLog::LOG_ERROR, true},  {PlatformLog::LOG_FATAL, true},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(testing::Message() << "severity " << int(row.severity));
        TestSupport::LogCapture capture;
        testing::internal::CaptureStderr();
        PlatformLog::print(row.severity, "frame %u of %s", 7u, "run");
        std::string const printed = testing::internal::GetCapturedStderr();
        ASSERT_EQ(1u, capture.mLines.size());
        EXPECT_EQ(Tavrin::Logger::TAG_PLATFORM, capture.mLines[0].tag);
        EXPECT_EQ(int(row.severity), capture.mLines[0].severity);
        EXPECT_EQ("frame 7 of run", capture.mLines[0].text);
        EXPECT_EQ(row.printed ? "ovtv: frame 7 of run\n" : "", printed);
    }
}

} // namespace
