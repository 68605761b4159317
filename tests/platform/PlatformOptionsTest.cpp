#include "platform/PlatformOptions.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <vector>

using Ovtv::PlatformOptions;

namespace {

bool parse(PlatformOptions& options, std::vector<std::string> arguments, bool display)
{
    arguments.insert(arguments.begin(), "varno");
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(&argument[0]);
    return options.parse(static_cast<int>(argv.size()), argv.data(), display);
}

TEST(PlatformOptions, BackendDefaultsToTheDisplayAndCanBeChosen)
{
    struct Row {
        std::vector<std::string> arguments;
        bool display;
        PlatformOptions::Backend expected;
    };
    std::vector<Row> rows = {
        {{}, false, PlatformOptions::BACKEND_HEADLESS},
        {{}, true, PlatformOptions::BACKEND_DESKTOP},
        {{"--headless"}, true, PlatformOptions::BACKEND_HEADLESS},
        {{"--desktop"}, false, PlatformOptions::BACKEND_DESKTOP},
        {{"--headless", "--headless"}, true, PlatformOptions::BACKEND_HEADLESS},
    };
    for (Row const& row : rows) {
        PlatformOptions options;
        EXPECT_TRUE(parse(options, row.arguments, row.display));
        EXPECT_EQ(row.expected, options.backend) << row.arguments.size() << " arguments, display " << row.display;
    }
}

TEST(PlatformOptions, ReadsTheHeadlessSettings)
{
    PlatformOptions options;
    EXPECT_TRUE(parse(options,
                      {"--script=in.txt", "--quit-frame=300", "--capture=5,120", "--capture=60", "--capture-dir=out",
                       "--wav=sound.wav", "level.xml", "--unknown=1"},
                      false));
    EXPECT_EQ("in.txt", options.scriptPath);
    EXPECT_EQ(300u, options.quitFrame);
    EXPECT_EQ((std::set<unsigned>{5, 60, 120}), options.captureFrames);
    EXPECT_EQ("out", options.captureDir);
    EXPECT_EQ("sound.wav", options.wavPath);
}

TEST(PlatformOptions, RejectsMalformedValues)
{
    std::vector<std::vector<std::string>> rows = {
        {"--quit-frame=0"}, {"--quit-frame=abc"}, {"--quit-frame="}, {"--quit-frame=-5"},
        {"--capture=1,,2"}, {"--capture=3,"},     {"--capture=x"},   {"--script="},
        {"--wav="},         {"--headless", "--desktop"},
    };
    for (std::vector<std::string> const& row : rows) {
        TestSupport::LogCapture log;
        PlatformOptions options;
        EXPECT_FALSE(parse(options, row, false)) << row[0];
        EXPECT_GE(log.countAtLeast(Tavrin::Logger::LOG_WARNING), 1u) << row[0];
    }
}

} // namespace
