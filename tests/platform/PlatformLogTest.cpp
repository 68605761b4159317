/*
 * Checks where a printed log line goes with and without a sink installed. A plain function used as
 * the sink appends what it is handed to a file-wide list, which the fixture empties before each
 * test; afterwards the fixture removes the sink, so one test's sink can't catch another's lines.
 * Both tests walk the same severities and capture standard error around a single print.
 */
#include "platform/PlatformLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Ovtv::PlatformLog;

namespace {

struct Received {
    PlatformLog::Severity severity;
    std::string text;
};

std::vector<Received> sReceived;

void receive(PlatformLog::Severity severity, char const* text) { sReceived.push_back(Received{severity, text}); }

PlatformLog::Severity const ALL[] = {PlatformLog::LOG_DETAIL,  PlatformLog::LOG_TRACE, PlatformLog::LOG_NOTICE,
                                     PlatformLog::LOG_WARNING, PlatformLog::LOG_ERROR, PlatformLog::LOG_FATAL};

class PlatformLogTest : public ::testing::Test {
protected:
    void SetUp() override { sReceived.clear(); }
    void TearDown() override { PlatformLog::setSink(nullptr); }
};

TEST_F(PlatformLogTest, EveryLineReachesTheSinkWhichAloneDecidesWhatIsPrinted)
{
    PlatformLog::setSink(&receive);
    for (PlatformLog::Severity severity : ALL) {
        SCOPED_TRACE(testing::Message() << "severity " << int(severity));
        // Cleared per severity, so the count of one below belongs to this print alone.
        sReceived.clear();
        testing::internal::CaptureStderr();
        PlatformLog::print(severity, "frame %u of %s", 7u, "run");
        EXPECT_EQ("", testing::internal::GetCapturedStderr());
        ASSERT_EQ(1u, sReceived.size());
        EXPECT_EQ(severity, sReceived[0].severity);
        EXPECT_EQ("frame 7 of run", sReceived[0].text);
    }
}

TEST_F(PlatformLogTest, WithoutASinkProblemsGoToStandardError)
{
    PlatformLog::setSink(nullptr);
    for (PlatformLog::Severity severity : ALL) {
        SCOPED_TRACE(testing::Message() << "severity " << int(severity));
        testing::internal::CaptureStderr();
        PlatformLog::print(severity, "frame %u of %s", 7u, "run");
        // The comparison relies on the enumerators rising in the order ALL lists them.
        EXPECT_EQ(severity >= PlatformLog::LOG_WARNING ? "ovtv: frame 7 of run\n" : "",
                  testing::internal::GetCapturedStderr());
    }
}

} // namespace
