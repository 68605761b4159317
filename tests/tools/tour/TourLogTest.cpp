// The tour's reading of a game run: which logged lines fail it, and which
// waits say that a screen was not reached.
#include "TourLog.h"
#include "TourLegs.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(TourLogTest, OnlyWarningsAndAboveInTheLogFormatCount)
{
    struct Row {
        char const* line;
        bool counts;
    };
    // The true rows cover warning, error and fatal under different tags. The false ones each lack
    // something: a high enough level (notice, trace), a level after the tag, the bracketed tag
    // itself, or a tag free of spaces.
    std::vector<Row> const rows = {
        {"[Tavrin] warning: CurveManager: curve collection \"x.bin\" not found", true},
        {"[HVQ] error: Screen_Game: level missing", true},
        {"[OVTV] fatal: no display", true},
        {"[Tavrin] notice: TextManager: subtitle table has no character_name column", false},
        {"[Tavrin] trace: loaded", false},
        {"[Screen_MainMenu] enter", false},
        {"main: shut-down: sound stopped", false},
        {"ovtv: script line 3: heard at frame 12", false},
        {"warning: not in the log's form", false},
        {"[a b] error: a tag holds no space", false},
        {"", false},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.line);
        EXPECT_EQ(row.counts, Tour::isWarningOrAbove(row.line));
    }
}

TEST(TourLogTest, ALineIsExpectedOnlyByAFragmentItHolds)
{
    // Every string contains the empty string, so a plain substring search would let the second
    // entry excuse every line; it has to excuse none.
    std::vector<Tour::ExpectedLine> const expected = {{"known.png", "a reason"}, {"", "an empty fragment expects nothing"}};
    std::string const output = "[Screen_MainMenu] enter\n"
                               "[Tavrin] error: Atlas 'known.png' not found\n"
                               "[Tavrin] warning: Atlas 'other.png' not found\n"
                               "[Tavrin] notice: 'other.png' skipped\n"
                               "[HVQ] error: Known.png in another case\n";
    std::vector<std::string> const found = Tour::unexpectedLines(output, expected);
    // Of the five lines, the first has no level, the second holds "known.png" and the notice is
    // too low. The other two come back in output order, "Known.png" among them because the match
    // heeds case.
    ASSERT_EQ(2u, found.size());
    EXPECT_EQ("[Tavrin] warning: Atlas 'other.png' not found", found[0]);
    EXPECT_EQ("[HVQ] error: Known.png in another case", found[1]);
}

TEST(TourLogTest, AWaitThatRanOutIsAScreenNotReached)
{
    std::string const output = "ovtv: script line 1: heard at frame 1\n"
                               "[OVTV] error: script line 7: \"[Screen_LevelSelect] enter\" not printed within 1500 "
                               "frames; quitting\n";
    std::vector<std::string> const unmet = Tour::unmetWaits(output);
    ASSERT_EQ(1u, unmet.size());
    // The returned text has to keep the awaited line, since that names the screen that was missed.
    EXPECT_NE(std::string::npos, unmet[0].find("[Screen_LevelSelect] enter"));
    EXPECT_TRUE(Tour::unmetWaits("ovtv: script line 1: heard at frame 1\n").empty());
}

TEST(TourLegsTest, EveryLegSavesPicturesUnderNamesOfItsOwn)
{
    // Two levels share LP_ONE, so a level select picture saved once per level would turn up twice
    // and fail the count below.
    std::vector<Tour::LevelRow> const levels = {{"LP_ONE", "/Varno/Levels/LP_ONE/first_drops", 0, 0},
                                                {"LP_ONE", "/Varno/Levels/LP_ONE/two_spouts", 0, 2},
                                                {"LP_TWO", "/Varno/Levels/LP_TWO/floodgate", 1, 1}};
    std::vector<std::string> names;
    for (Tour::Leg const& leg : Tour::legs(levels)) {
        SCOPED_TRACE(leg.name);
        std::vector<std::string> const shots = Tour::capturesOf(leg.script);
        EXPECT_FALSE(shots.empty());
        // Every leg ends its run itself, rather than at the tour's frame bound.
        EXPECT_NE(std::string::npos, leg.script.find(" quit\n"));
        names.insert(names.end(), shots.begin(), shots.end());
    }
    // A count of exactly one fails a missing picture as well as a repeated one. The last part of a
    // level's path shows up in its picture's name: ".../two_spouts" gives "level_two_spouts".
    for (char const* wanted : {"level_select_LP_ONE", "level_select_LP_TWO", "level_first_drops",
                               "level_two_spouts", "level_floodgate", "results_first_drops", "payoff_show"})
        EXPECT_EQ(1, std::count(names.begin(), names.end(), wanted)) << wanted;
    // adjacent_find compares neighbours only, so equal names must first be sorted together. This
    // also covers the names not listed above.
    std::vector<std::string> sorted = names;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted.end(), std::adjacent_find(sorted.begin(), sorted.end()));
}

} // namespace
