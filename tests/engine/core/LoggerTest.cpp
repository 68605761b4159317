/*
 * Checks the logger's two outputs, the console and the observer, and the conversion between
 * severities and their names. A message passed to printf reaches the console only when its
 * severity is at or above the console level, while an observer receives it even when the console
 * is silent. The console level and writer are shared by the whole process, so the tests that
 * change them first create a ConsoleScope, whose destructor puts them back.
 */
#include "engine/core/Logger.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

using Tavrin::Logger;

namespace {

// Puts the console's level and writer back when a test ends.
class ConsoleScope {
public:
    // The level is read at construction, so a scope has to be created before the test sets a level
    // of its own.
    ConsoleScope() : mSeverity(Logger::getConsoleSeverity()) {}
    ~ConsoleScope()
    {
        Logger::setConsoleSeverity(mSeverity);
        // Only the level is saved. The writer goes to nullptr in every case, so one installed
        // before the scope would not come back.
        Logger::setConsoleWriter(nullptr);
    }

private:
    Logger::Severity mSeverity;
};

// The writer is a plain function pointer and can't carry state, so its output gathers here. The
// string outlives a test and has to be cleared before use.
std::string sWritten;

void writeInto(char const* line) { sWritten += line; }

TEST(Logger, BelowTheConsoleLevelWithoutObserverWritesNothingAndIgnoresArguments)
{
    ConsoleScope scope;
    Logger::setConsoleSeverity(Logger::LOG_WARNING);
    // A bad pointer for %s would crash if the arguments were read.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Logger::printf("Tavrin", Logger::LOG_NOTICE, "%s", reinterpret_cast<char const*>(0x1));
    // LOG_SILENT ranks above LOG_FATAL, so now even a fatal message is below the console level.
    Logger::setConsoleSeverity(Logger::LOG_SILENT);
    Logger::printf("Tavrin", Logger::LOG_FATAL, "%s", reinterpret_cast<char const*>(0x1));
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
}

TEST(Logger, WarningsAndWorseReachStandardErrorWithTagAndSeverityByDefault)
{
    ConsoleScope scope;
    // This reads the default level, so it holds only if no earlier test in the process has left
    // another one behind.
    EXPECT_EQ(Logger::LOG_WARNING, Logger::getConsoleSeverity());
    struct Row {
        Logger::Severity severity;
        char const* printed;
    };
    Row const rows[] = {
        {Logger::LOG_DETAIL, ""},
        {Logger::LOG_TRACE, ""},
        {Logger::LOG_NOTICE, ""},
        {Logger::LOG_WARNING, "[HVQ] warning: level 'a.png' (3)\n"},
        {Logger::LOG_ERROR, "[HVQ] error: level 'a.png' (3)\n"},
        {Logger::LOG_FATAL, "[HVQ] fatal: level 'a.png' (3)\n"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(Logger::severityName(row.severity));
        testing::internal::CaptureStderr();
        Logger::printf(Logger::TAG_GAME, row.severity, "level '%s' (%d)", "a.png", 3);
        EXPECT_EQ(row.printed, testing::internal::GetCapturedStderr());
    }
}

TEST(Logger, ConsoleLineEndsInOneBreakAndGoesToTheInstalledWriter)
{
    ConsoleScope scope;
    Logger::setConsoleSeverity(Logger::LOG_TRACE);
    Logger::setConsoleWriter(&writeInto);
    sWritten.clear();
    testing::internal::CaptureStderr();
    // This text brings its own line break and the next one has none, yet both lines must end in
    // exactly one.
    Logger::printf(Logger::TAG_ENGINE, Logger::LOG_TRACE, "World::draw()\n");
    // A null tag is accepted and prints as empty brackets.
    Logger::printf(nullptr, Logger::LOG_ERROR, "no tag");
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
    EXPECT_EQ("[Tavrin] trace: World::draw()\n[] error: no tag\n", sWritten);
}

TEST(Logger, ObserverSeesFormattedLineWithTagAndSeverity)
{
    ConsoleScope scope;
    Logger::setConsoleSeverity(Logger::LOG_SILENT);
    TestSupport::LogCapture capture;
    Logger::printf("HVQ", Logger::LOG_ERROR, "missing %s (%d)", "a.png", 3);
    Logger::printf("HVQ", Logger::LOG_DETAIL, "listing");
    ASSERT_EQ(2u, capture.mLines.size());
    EXPECT_EQ("HVQ", capture.mLines[0].tag);
    EXPECT_EQ(Logger::LOG_ERROR, capture.mLines[0].severity);
    EXPECT_EQ("missing a.png (3)", capture.mLines[0].text);
    EXPECT_EQ(Logger::LOG_DETAIL, capture.mLines[1].severity);
}

TEST(Logger, ParseSeverityReadsNamesInAnyCaseAndNumbersAndRefusesTheRest)
{
    struct Row {
        char const* text;
        bool read;
        Logger::Severity severity;
    };
    // A name has to match as a whole, so "warn" and "error " are refused. Numbers run from 0 to 6
    // without a sign or leading zero: "04" is refused although 4 is in range.
    Row const rows[] = {
        {"detail", true, Logger::LOG_DETAIL},   {"TRACE", true, Logger::LOG_TRACE},
        {"Notice", true, Logger::LOG_NOTICE},   {"warning", true, Logger::LOG_WARNING},
        {"error", true, Logger::LOG_ERROR},     {"fatal", true, Logger::LOG_FATAL},
        {"silent", true, Logger::LOG_SILENT},   {"0", true, Logger::LOG_DETAIL},
        {"6", true, Logger::LOG_SILENT},        {"7", false, Logger::LOG_ERROR},
        {"-1", false, Logger::LOG_ERROR},       {"04", false, Logger::LOG_ERROR},
        {"", false, Logger::LOG_ERROR},         {"warn", false, Logger::LOG_ERROR},
        {"error ", false, Logger::LOG_ERROR},   {nullptr, false, Logger::LOG_ERROR},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.text != nullptr ? row.text : "(null)");
        // Refused rows expect this preset back, which shows that a failed parse leaves the
        // caller's variable alone.
        Logger::Severity severity = Logger::LOG_ERROR;
        EXPECT_EQ(row.read, Logger::parseSeverity(row.text, severity));
        EXPECT_EQ(row.severity, severity);
    }
    EXPECT_STREQ("unknown", Logger::severityName(7));
    EXPECT_STREQ("unknown", Logger::severityName(-1));
}

} // namespace
