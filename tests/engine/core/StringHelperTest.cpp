/*
 * Checks the string helpers mostly through tables of inputs and expected results, walked by a loop
 * that adds the row's name or input to the failure message. The expectations are non-fatal, so one
 * wrong row does not hide those after it. Paths, splitting, lower-casing, number conversion and
 * placeholder filling are covered in turn, with the weight on edge cases such as empty strings,
 * doubled separators and missing dots.
 */
#include "engine/core/StringHelper.h"

#include "engine/core/PropertyList.h"

#include <gtest/gtest.h>

#include <functional>

using Tavrin::StringHelper;

namespace {

// Pairs a call with its input, so that helpers with the same shape can share one table and one
// loop.
struct PathCase {
    char const* name;
    std::function<std::string(std::string const&)> op;
    std::string input;
    std::string expected;
};

} // namespace

TEST(StringHelper, PathOperationsAnswerTheDocumentedCases)
{
    // Without a dot the whole input comes back, so a caller can't take an empty result to mean "no
    // extension". The last dot counts even inside a folder name: "a.b/c" gives ".b/c".
    auto ext = [](std::string const& s) { return StringHelper::getExtension(s); };
    auto noExt = [](std::string const& s) { return StringHelper::removeExtension(s); };
    auto path = [](std::string const& s) { return StringHelper::getPath(s); };
    auto noPath = [](std::string const& s) { return StringHelper::removePath(s); };
    // The slash before the removed part normally stays, so "a/b/c" gives "a/b/". With a single
    // folder it goes too: "a/" gives "a".
    auto parent = [](std::string const& s) { return StringHelper::removeLastPathComponent(s); };
    // A string that also holds an earlier CR comes back unchanged, its final CR included.
    auto clean = [](std::string const& s) { return StringHelper::cleanLineEnding(s); };
    std::vector<PathCase> cases = {
        {"extension without dot", ext, "readme", "readme"},
        {"extension of last dot", ext, "a.b.png", ".png"},
        {"extension spans folders", ext, "a.b/c", ".b/c"},
        {"remove extension", noExt, "a.b.png", "a.b"},
        {"remove extension without dot", noExt, "readme", "readme"},
        {"path of bare file", path, "file", ""},
        {"path of rooted file", path, "/file", "/"},
        {"path keeps dotted folder", path, "a.b/c", "a.b/"},
        {"file of folder", noPath, "a/b/", ""},
        {"file of bare file", noPath, "file", "file"},
        {"parent of lone slash", parent, "/", ""},
        {"parent of file", parent, "x/y.png", "x/"},
        {"parent of name", parent, "name", "name"},
        {"parent of nested", parent, "a/b/c", "a/b/"},
        {"parent of folder", parent, "a/b/", "a/"},
        {"parent of single folder", parent, "a/", "a"},
        {"parent of doubled slash", parent, "a//", "a"},
        {"clean trailing CR", clean, "abc\r", "abc"},
        {"clean keeps inner CR", clean, "a\rb\r", "a\rb\r"},
        {"clean empty", clean, "", ""},
    };
    for (PathCase const& c : cases)
        EXPECT_EQ(c.expected, c.op(c.input)) << c.name;
}

TEST(StringHelper, ChangeExtensionReplacesFromLastDot)
{
    EXPECT_EQ("/Varno/Levels/x.xml", StringHelper::changeExtension("/Varno/Levels/x.png", ".xml"));
    // With no dot to replace from, the new extension is simply added.
    EXPECT_EQ("x.ver", StringHelper::changeExtension("x", ".ver"));
}

TEST(StringHelper, AppendPathJoinsWithExactlyOneSlash)
{
    // A slash on both sides collapses to one, and an empty side still gets its slash: "" and "b"
    // give "/b". Slashes already doubled on the left are kept, as in "x//y".
    struct Row { std::string a, b, expected; };
    std::vector<Row> rows = {
        {"a/", "/b", "a/b"}, {"a", "b", "a/b"}, {"", "b", "/b"}, {"a", "", "a/"}, {"x//", "y", "x//y"},
    };
    for (Row const& r : rows)
        EXPECT_EQ(r.expected, StringHelper::appendPath(r.a, r.b)) << r.a << " + " << r.b;
}

TEST(StringHelper, SplitBehavesLikeALineReader)
{
    // A delimiter ends a piece, so a trailing one adds no empty piece: "a,b," gives two and ","
    // gives one empty piece. Empty input gives none.
    struct Row { std::string input; std::vector<std::string> expected; };
    std::vector<Row> rows = {
        {"", {}},
        {"a,b", {"a", "b"}},
        {"a,b,", {"a", "b"}},
        {",a", {"", "a"}},
        {"a,,b", {"a", "", "b"}},
        {",", {""}},
    };
    for (Row const& r : rows)
        EXPECT_EQ(r.expected, StringHelper::split(r.input, ',')) << "'" << r.input << "'";
}

TEST(StringHelper, SplitIntoVectorKeepsWhatItHeld)
{
    std::vector<std::string> pieces = {"old"};
    // Pieces are appended behind "old", and the returned reference is the caller's own vector,
    // which the address comparison confirms.
    std::vector<std::string>& same = StringHelper::split("x;y", ';', pieces);
    EXPECT_EQ(&pieces, &same);
    EXPECT_EQ((std::vector<std::string>{"old", "x", "y"}), pieces);
}

TEST(StringHelper, ToLowerChangesOnlyAsciiAndStopsAtZeroByte)
{
    // The literals are split because a hex escape takes every hex digit that follows, and B is
    // one.
    EXPECT_EQ("\xC3\x84" "b", StringHelper::toLower("\xC3\x84" "B"));
    // The explicit length carries the zero byte into the string; the result ends before it, with
    // two characters.
    EXPECT_EQ("ab", StringHelper::toLower(std::string("AB\0CD", 5)));
}

TEST(StringHelper, StringContainsTreatsEmptyPartAsContained)
{
    EXPECT_TRUE(StringHelper::stringContains("abc", ""));
    EXPECT_TRUE(StringHelper::stringContains("abc", "bc"));
    EXPECT_FALSE(StringHelper::stringContains("abc", "ca"));
}

TEST(StringHelper, NumberConversions)
{
    // Leading blanks are skipped and reading stops at the first character that can't belong to the
    // number; text with no number gives 0.
    EXPECT_FLOAT_EQ(2.5f, StringHelper::strToFloat("  2.5x"));
    EXPECT_FLOAT_EQ(0.0f, StringHelper::strToFloat("x"));
    EXPECT_FLOAT_EQ(0.0f, StringHelper::strToFloat(""));
    // Eight decimals is the default; the second argument sets another number, and 0 drops the
    // point as well.
    EXPECT_EQ("0.50000000", StringHelper::floatToStr(0.5f));
    EXPECT_EQ("1.25", StringHelper::floatToStr(1.25f, 2));
    EXPECT_EQ("-3", StringHelper::floatToStr(-3.0f, 0));
}

TEST(StringHelper, FormatStringFillsOneBytePlaceholdersByFirstKeyByte)
{
    Tavrin::PropertyList values;
    values.setValueForKey("s", "Level 3");
    values.setValueForKey("n", 7);
    Tavrin::PropertyList empty;
    // Points to the list, so that a row can choose the empty one. A percent sign without a
    // matching key vanishes while the byte after it stays, as "50% off" gives "50 off"; in "a%%b"
    // both signs vanish.
    struct Row { std::string templ; Tavrin::PropertyList const* list; std::string expected; };
    std::vector<Row> rows = {
        {"Unlock %s now", &values, "Unlock Level 3 now"},
        {"%n stars", &values, "7 stars"},
        {"100%", &values, "100"},
        {"50% off", &values, "50 off"},
        {"a%%b", &values, "ab"},
        {"%x left", &values, "x left"},
        {"100% %s", &empty, "100 s"},
        {"", &values, ""},
    };
    for (Row const& r : rows)
        EXPECT_EQ(r.expected, StringHelper::formatString(r.templ, *r.list)) << r.templ;
}
