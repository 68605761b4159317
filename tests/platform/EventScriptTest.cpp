/*
 * Checks how script text becomes a list of events. Two tables feed single lines, valid and
 * malformed, to parameterised tests; the plain tests below them take whole scripts and look at
 * comments, order and files. The number parse returns is that of the lines it refused, while the
 * good lines end up in events(). Order matters as much as content: events are sorted by frame, but
 * never across a wait.
 */
#include "platform/EventScript.h"
#include "platform/ovtv.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using Ovtv::EventScript;

namespace {

// An aggregate, so the table can fill expected in the order frame, kind, x, y, value, condition,
// text, line.
struct ValidLine {
    std::string line;
    EventScript::Event expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ValidLine. A failing row then shows its script line instead of the bytes of the struct.
void PrintTo(ValidLine const& row, std::ostream* out) { *out << '"' << row.line << '"'; }

class EventScriptValidLine : public ::testing::TestWithParam<ValidLine> {};

TEST_P(EventScriptValidLine, ParsesIntoOneEvent)
{
    EventScript script;
    EXPECT_EQ(0, script.parse(GetParam().line));
    ASSERT_EQ(1u, script.events().size());
    EventScript::Event const& got = script.events()[0];
    EventScript::Event const& want = GetParam().expected;
    EXPECT_EQ(want.frame, got.frame);
    EXPECT_EQ(want.kind, got.kind);
    // Each kind is held only to the fields it uses. The zeros the table gives a wheel event for x
    // and y are fillers and are not compared, and neither is the value of a press.
    if (want.kind == EventScript::PRESS || want.kind == EventScript::RELEASE || want.kind == EventScript::MOVE) {
        EXPECT_EQ(want.x, got.x);
        EXPECT_EQ(want.y, got.y);
    } else {
        EXPECT_EQ(want.value, got.value);
    }
    if (want.kind == EventScript::KEY) {
        EXPECT_EQ(want.condition, got.condition);
    }
    // Compared for every kind, so a line that carries no text must leave it empty.
    EXPECT_EQ(want.text, got.text);
    EXPECT_EQ(1, got.line);
}

// Besides the plain forms, the rows hold tabs and repeated spaces, a trailing carriage return, and
// coordinates such as -3, which are taken as they are. A wait has no frame of its own and gets 0.
INSTANTIATE_TEST_SUITE_P(
    Lines, EventScriptValidLine,
    ::testing::Values(ValidLine{"1 press 640 360", {1, EventScript::PRESS, 640, 360, 0, 0, "", 1}},
                      ValidLine{"12 release 0 719", {12, EventScript::RELEASE, 0, 719, 0, 0, "", 1}},
                      ValidLine{"\t7   move  -3\t1300 ", {7, EventScript::MOVE, -3, 1300, 0, 0, "", 1}},
                      ValidLine{"3 wheel 2", {3, EventScript::WHEEL, 0, 0, 2, 0, "", 1}},
                      ValidLine{"3 wheel -1\r", {3, EventScript::WHEEL, 0, 0, -1, 0, "", 1}},
                      ValidLine{"5 key 412 press", {5, EventScript::KEY, 0, 0, 412, OVTV_CONDITION_PRESS, "", 1}},
                      ValidLine{"6 key 412 release", {6, EventScript::KEY, 0, 0, 412, OVTV_CONDITION_RELEASE, "", 1}},
                      ValidLine{"8 capture menu-2_b", {8, EventScript::CAPTURE, 0, 0, 0, 0, "menu-2_b", 1}},
                      ValidLine{"9 quit", {9, EventScript::QUIT, 0, 0, 0, 0, "", 1}},
                      ValidLine{"4 losecontext", {4, EventScript::LOSE_CONTEXT, 0, 0, 0, 0, "", 1}},
                      // The bound defaults to a minute of 40 ms frames; the text keeps its spaces.
                      ValidLine{"wait \"[Screen_MainMenu] enter\"",
                                {0, EventScript::WAIT, 0, 0, 1500, 0, "[Screen_MainMenu] enter", 1}},
                      ValidLine{"  wait\t\" two  words \"  300 ", {0, EventScript::WAIT, 0, 0, 300, 0, " two  words ", 1}}));

class EventScriptMalformedLine : public ::testing::TestWithParam<std::string> {};

TEST_P(EventScriptMalformedLine, IsLoggedAndSkippedWhileItsNeighboursParse)
{
    TestSupport::LogCapture log;
    EventScript script;
    EXPECT_EQ(1, script.parse("1 press 1 2\n" + GetParam() + "\n3 release 1 2\n"));
    ASSERT_EQ(2u, script.events().size());
    EXPECT_EQ(EventScript::PRESS, script.events()[0].kind);
    EXPECT_EQ(EventScript::RELEASE, script.events()[1].kind);
    EXPECT_TRUE(log.contains("script line 2"));
}

// Each row breaks one rule: a missing or surplus field, a word or fraction for a whole number, a
// number too large, a wheel step of 0, a capture name with a slash or dot, or a wait with a frame
// before it, an empty or open text, or a bound of 0.
INSTANTIATE_TEST_SUITE_P(Lines, EventScriptMalformedLine,
                         ::testing::Values("0 press 1 2",       // frames count from 1
                                           "-4 press 1 2", "x press 1 2", "2 press 1", "2 press 1 2 3",
                                           "2 press 1.5 2", "2 move 1 y", "2 wheel 0", "2 wheel", "2 wheel 1 2",
                                           "2 key 412", "2 key 412 hold", "2 key -1 press", "2 jump 1 2",
                                           "2", "2 press 99999999999 1", "5x press 1 2",
                                           "2 capture", "2 capture a b", "2 capture a/b", "2 capture a.png",
                                           "2 quit now", "2 losecontext 1", "wait", "wait \"\"", "wait \"open", "wait \"x\" 0",
                                           "wait \"x\" 5 6", "wait \"x\" y", "2 wait \"x\"", "waits \"x\""));

TEST(EventScript, SkipsCommentsAndBlankLines)
{
    TestSupport::LogCapture log;
    EventScript script;
    EXPECT_EQ(0, script.parse("# a comment\n\n   \n  # indented comment\n2 wheel 1\n"));
    EXPECT_EQ(1u, script.events().size());
    EXPECT_EQ(0u, log.countAtLeast(Tavrin::Logger::LOG_WARNING));
}

// The sort has to be stable. Both frame 2 events move ahead of those of frame 9, but move stays
// before press and press before release, or a click would end before it began.
TEST(EventScript, SortsByFrameKeepingFileOrderWithinAFrame)
{
    EventScript script;
    script.parse("9 press 1 1\n2 move 5 5\n9 release 2 2\n2 press 3 3\n");
    std::vector<EventScript::Event> const& events = script.events();
    ASSERT_EQ(4u, events.size());
    EXPECT_EQ(2u, events[0].frame);
    EXPECT_EQ(EventScript::MOVE, events[0].kind);
    EXPECT_EQ(EventScript::PRESS, events[1].kind);
    EXPECT_EQ(9u, events[2].frame);
    EXPECT_EQ(EventScript::PRESS, events[2].kind);
    EXPECT_EQ(EventScript::RELEASE, events[3].kind);
}

TEST(EventScript, SortsOnlyBetweenWaitsAndKeepsEachLinesNumber)
{
    EventScript script;
    script.parse("5 press 1 1\n2 release 1 1\nwait \"a\"\n# after the first wait\n3 quit\n1 capture one\n");
    std::vector<EventScript::Event> const& events = script.events();
    ASSERT_EQ(5u, events.size());
    std::vector<EventScript::Kind> kinds;
    std::vector<int> lines;
    for (EventScript::Event const& event : events) {
        kinds.push_back(event.kind);
        lines.push_back(event.line);
    }
    EXPECT_EQ((std::vector<EventScript::Kind>{EventScript::RELEASE, EventScript::PRESS, EventScript::WAIT,
                                              EventScript::CAPTURE, EventScript::QUIT}),
              kinds);
    EXPECT_EQ((std::vector<int>{2, 1, 3, 6, 5}), lines);
}

TEST(EventScript, LoadsAFileAndFailsOnAMissingOne)
{
    TestSupport::TempDir dir;
    EventScript script;
    EXPECT_TRUE(script.load(dir.write("input.txt", "4 key 412 press\n")));
    EXPECT_EQ(1u, script.events().size());
    // The log is caught only from here on, so the path found in it comes from the failed load.
    TestSupport::LogCapture log;
    EXPECT_FALSE(script.load(dir.file("missing.txt")));
    EXPECT_TRUE(log.contains("missing.txt"));
}

} // namespace
