/*
 * Feeds command lines to the options parser and checks the fields it fills, the defaults it leaves
 * and the values it turns down. The tests go through one helper, which turns a list of strings
 * into a count and an argument array and passes on whether a display is present. Tables use a
 * fresh options object for each row, so a setting can't carry over into the next. Accepted lines
 * are judged by the resulting fields, rejected ones by a false result together with a logged
 * warning.
 */
#include "platform/PlatformOptions.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <vector>

using Ovtv::PlatformOptions;

namespace {

// Takes the arguments by value, because the pointers handed to the parser point into these strings
// and must stay good until it returns.
bool parse(PlatformOptions& options, std::vector<std::string> arguments, bool display)
{
    // The program's name takes the first place, as in a real argv, so {"--headless"} arrives as
    // two arguments. It has to go in before the pointers are collected, since inserting moves the
    // strings.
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
    // A switch beats the display in both directions. Repeating the same switch is accepted, while
    // naming both backends at once stands among the rejected rows below.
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
    // Repeated --capture arguments add up: "5,120" and then "60" give the set {5, 60, 120}. The
    // bare level.xml and the unknown switch must not make the parse fail.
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

TEST(PlatformOptions, TimeSettingsDefaultToAFortiethSeedOneAndTheRealDay)
{
    PlatformOptions options;
    EXPECT_TRUE(parse(options, {}, false));
    // The same pair, 40 over 1, that --frame-ms=40 gives in the fractions test.
    EXPECT_EQ(40u, options.frameClock.numerator());
    EXPECT_EQ(1u, options.frameClock.denominator());
    EXPECT_EQ(1u, options.seed);
    EXPECT_FALSE(options.dayFixed);
    EXPECT_EQ(0, options.samples);
    // Tells the default 0 apart from an explicit --samples=0, for which the next test expects the
    // flag to be set.
    EXPECT_FALSE(options.samplesGiven) << "the platform chooses by the GL";
}

TEST(PlatformOptions, ReadsTheSurfacesSamples)
{
    for (int samples : {0, 4}) {
        PlatformOptions options;
        // The later argument wins: in the first round 4 is given and then 0, and 0 must remain.
        EXPECT_TRUE(parse(options, {"--samples=4", "--samples=" + std::to_string(samples)}, false));
        EXPECT_EQ(samples, options.samples);
        EXPECT_TRUE(options.samplesGiven);
    }
}

TEST(PlatformOptions, ReadsFrameLengthsAsDecimalsOrFractions)
{
    struct Row {
        std::string value;
        uint32_t numerator;
        uint32_t denominator;
    };
    // The fraction is kept as written and not reduced. Decimals become a power of ten below the
    // line, so 33.5 is 335/10 and not 67/2, and 33.333 is 33333/1000. Leading zeros are dropped,
    // and 1000 is the longest length accepted, as 1000.001 is rejected below.
    for (Row const& row : std::vector<Row>{{"40", 40, 1},
                                           {"33.5", 335, 10},
                                           {"33.333", 33333, 1000},
                                           {"0.5", 5, 10},
                                           {"1000", 1000, 1},
                                           {"1000/30", 1000, 30},
                                           {"0040", 40, 1}}) {
        PlatformOptions options;
        EXPECT_TRUE(parse(options, {"--frame-ms=" + row.value}, false)) << row.value;
        EXPECT_EQ(row.numerator, options.frameClock.numerator()) << row.value;
        EXPECT_EQ(row.denominator, options.frameClock.denominator()) << row.value;
    }
}

TEST(PlatformOptions, ReadsTheSeedAndTheDay)
{
    struct Row {
        std::vector<std::string> arguments;
        uint32_t seed;
        PlatformOptions::Day day;
    };
    // The rows sit on the edges: both ends of the 32-bit seed, the earliest day accepted, and 29
    // February in 2024 and in 2000, a leap year because 400 divides it. The last row swaps the
    // arguments to show that their order doesn't matter.
    for (Row const& row : std::vector<Row>{{{"--seed=0", "--date=1970-01-01"}, 0, {1970, 1, 1}},
                                           {{"--seed=4294967295", "--date=2024-02-29"}, 4294967295u, {2024, 2, 29}},
                                           {{"--seed=77", "--date=2000-02-29"}, 77, {2000, 2, 29}},
                                           {{"--date=2026-12-31", "--seed=5"}, 5, {2026, 12, 31}}}) {
        PlatformOptions options;
        EXPECT_TRUE(parse(options, row.arguments, false)) << row.arguments[0];
        EXPECT_EQ(row.seed, options.seed) << row.arguments[0];
        EXPECT_TRUE(options.dayFixed) << row.arguments[0];
        EXPECT_EQ(row.day.year, options.day.year) << row.arguments[0];
        EXPECT_EQ(row.day.month, options.day.month) << row.arguments[0];
        EXPECT_EQ(row.day.day, options.day.day) << row.arguments[0];
    }
}

TEST(PlatformOptions, TheStoreIsNamedOnlyWhenGiven)
{
    PlatformOptions none;
    EXPECT_TRUE(parse(none, {}, false));
    EXPECT_EQ("", none.storePath);
    PlatformOptions named;
    EXPECT_TRUE(parse(named, {"--store=build/store.zip"}, false));
    EXPECT_EQ("build/store.zip", named.storePath);
}

TEST(PlatformOptions, NamesTheServicesThatRefuseToStart)
{
    struct Row {
        std::vector<std::string> arguments;
        bool media;
        bool display;
    };
    // Services may be joined by a comma or named in separate arguments; the flags add up either
    // way.
    std::vector<Row> const rows = {
        {{}, false, false},
        {{"--unavailable=media"}, true, false},
        {{"--unavailable=display"}, false, true},
        {{"--unavailable=display,media"}, true, true},
        {{"--unavailable=media", "--unavailable=display"}, true, true},
    };
    for (Row const& row : rows) {
        PlatformOptions options;
        EXPECT_TRUE(parse(options, row.arguments, false));
        EXPECT_EQ(row.media, options.mediaUnavailable) << row.arguments.size();
        EXPECT_EQ(row.display, options.displayUnavailable) << row.arguments.size();
    }
}

TEST(PlatformOptions, RejectsMalformedValues)
{
    // Many rows lie one step past an accepted value: 33.3333 has four decimals where three pass,
    // 30001/30 is just over 1000, 4294967296 is one more than 32 bits hold, and 1900 was no leap
    // year although 2000 was. Numbers must fill the whole value, so "40ms" and "1e3" fail. "04" is
    // refused for samples even though "0040" is fine as a frame length.
    std::vector<std::vector<std::string>> rows = {
        {"--quit-frame=0"}, {"--quit-frame=abc"}, {"--quit-frame="}, {"--quit-frame=-5"},
        {"--capture=1,,2"}, {"--capture=3,"},     {"--capture=x"},   {"--script="},
        {"--wav="},         {"--headless", "--desktop"},
        {"--frame-ms="}, {"--frame-ms=0"}, {"--frame-ms=0.000"}, {"--frame-ms=1000.001"}, {"--frame-ms=-40"},
        {"--frame-ms=33.3333"}, {"--frame-ms=33."}, {"--frame-ms=.5"}, {"--frame-ms=40ms"}, {"--frame-ms=1000/0"},
        {"--frame-ms=/30"}, {"--frame-ms=1000/"}, {"--frame-ms=30001/30"}, {"--frame-ms=1/2/3"},
        {"--frame-ms=1/10000000"},
        {"--seed="}, {"--seed=-1"}, {"--seed=4294967296"}, {"--seed=1e3"}, {"--seed=12345678901"},
        {"--date="}, {"--date=2026-13-01"}, {"--date=2026-00-10"}, {"--date=2026-04-31"}, {"--date=2023-02-29"},
        {"--date=1900-02-29"}, {"--date=1969-12-31"}, {"--date=2026-1-5"}, {"--date=2026/01/05"},
        {"--date=2026-01-05T12"}, {"--date=20260105"},
        {"--samples="}, {"--samples=2"}, {"--samples=8"}, {"--samples=04"}, {"--samples=four"},
        {"--store="},
        {"--unavailable="}, {"--unavailable=sound"}, {"--unavailable=media,"}, {"--unavailable=,display"},
        {"--unavailable=Media"},
    };
    for (std::vector<std::string> const& row : rows) {
        // A new capture for each row, made before the parse, so a warning from an earlier row
        // can't satisfy this one.
        TestSupport::LogCapture log;
        PlatformOptions options;
        EXPECT_FALSE(parse(options, row, false)) << row[0];
        EXPECT_GE(log.countAtLeast(Tavrin::Logger::LOG_WARNING), 1u) << row[0];
    }
}

} // namespace
