/*
 * Feeds made-up command lines to the log level option and compares its return value, the console
 * level it leaves and what it prints to stderr. The console level is shared by the whole process,
 * so it is reset before each row and restored at the end.
 */
#include "game/main/LogLevelOption.h"
#include "engine/core/Logger.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Tavrin::Logger;

namespace {

TEST(LogLevelOption, SetsTheConsoleLevelFromTheLastOptionAndRefusesANonLevel)
{
    struct Row {
        std::vector<std::string> arguments;
        bool accepted;
        Logger::Severity level;
        bool complains;
    };
    // A level can be a name in either case or a number, so "2" gives LOG_NOTICE. Options apply in
    // turn: with "fatal" and then "9" the call is refused, but the level stays at LOG_FATAL from
    // the first.
    std::vector<Row> const rows = {
        {{}, true, Logger::LOG_WARNING, false},
        {{"--headless", "--frame-ms=40"}, true, Logger::LOG_WARNING, false},
        {{"--log-level=trace"}, true, Logger::LOG_TRACE, false},
        {{"--log-level=ERROR", "--seed=3"}, true, Logger::LOG_ERROR, false},
        {{"--log-level=error", "--log-level=2"}, true, Logger::LOG_NOTICE, false},
        {{"--log-level=silent"}, true, Logger::LOG_SILENT, false},
        {{"--log-level=loud"}, false, Logger::LOG_WARNING, true},
        {{"--log-level="}, false, Logger::LOG_WARNING, true},
        {{"--log-level=fatal", "--log-level=9"}, false, Logger::LOG_FATAL, true},
        // Not this option: left to the platform.
        {{"--log-levels=trace", "-log-level=trace"}, true, Logger::LOG_WARNING, false},
    };
    Logger::Severity const before = Logger::getConsoleSeverity();
    for (Row const& row : rows) {
        SCOPED_TRACE(testing::Message() << row.arguments.size() << " arguments, first "
                                        << (row.arguments.empty() ? "" : row.arguments[0]));
        // Rows that set nothing expect LOG_WARNING, which holds only if the level of the row
        // before is cleared.
        Logger::setConsoleSeverity(Logger::LOG_WARNING);
        std::vector<std::string> words = {"varno"};
        words.insert(words.end(), row.arguments.begin(), row.arguments.end());
        // The pointers lead into the strings of words, so words must not grow or change once argv
        // is filled.
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(&word[0]);
        testing::internal::CaptureStderr();
        EXPECT_EQ(row.accepted, Varno::LogLevelOption::apply(int(argv.size()), argv.data()));
        std::string const printed = testing::internal::GetCapturedStderr();
        EXPECT_EQ(row.level, Logger::getConsoleSeverity());
        EXPECT_EQ(row.complains, printed.find("--log-level= needs") != std::string::npos) << printed;
    }
    Logger::setConsoleSeverity(before);
}

} // namespace
