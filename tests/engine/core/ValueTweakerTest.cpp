/*
 * Checks a static table of named, typed values that is filled from a semicolon-separated file or
 * by setters, and that copies its values into variables mapped to a name. Data flows from text to
 * a typed entry, and from there to the getters and to the mapped variables. A name must exist
 * before a variable can be mapped to it, and its type is fixed by the first definition. The tests
 * also pin down what bad input does: which lines are dropped, which keep their text, and which
 * message is logged.
 */
#include "engine/core/ValueTweaker.h"

#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

using Tavrin::Color;
using Tavrin::Rect;
using Tavrin::ValueTweaker;
using Tavrin::Vector2;

namespace {

// The table is static and so outlives each test. It is cleared on both sides, so that no test sees
// names left by another.
class ValueTweakerTest : public ::testing::Test {
protected:
    void SetUp() override { ValueTweaker::mTweakables.clear(); }
    // Mappings hold pointers to local variables of the test body, which are gone by now. Clearing
    // the table drops those pointers before anything can write through them.
    void TearDown() override { ValueTweaker::mTweakables.clear(); }

    // Writes a tuning file (the header line is the caller's) and loads it.
    std::string load(std::string const& contents, std::string const& name = "tweakables.csv")
    {
        std::string const path = mDir.write(name, contents);
        // Loading adds to the table and does not empty it, so a test can load twice to see how two
        // files merge.
        ValueTweaker::loadFromFile(path);
        return path;
    }

    // Getters answer for unknown names too, so this looks in the table itself. Using count instead
    // of the index operator avoids creating the entry it asks about.
    bool defined(std::string const& name) const
    {
        return ValueTweaker::mTweakables.count(name) != 0;
    }

    TestSupport::TempDir mDir;
    // Owners are identified by address alone. The value of these two members is never used.
    int mOwnerA = 0;
    int mOwnerB = 0;
};

// One variable of every mappable type, with values no tuning file uses.
struct Targets {
    std::string s = "untouched";
    int i = -12345;
    float f = -123.5f;
    Vector2 v = Vector2(-1.0f, -2.0f);
    Rect r = Rect(-1.0f, -2.0f, -3.0f, -4.0f);
    Color c = Color(1, 2, 3, 4);
};

} // namespace

// Every type, read back through every getter: its own getter sees the value
// (partly parsed texts keep that getter's defaults), all others their defaults.
TEST_F(ValueTweakerTest, LoadParsesEachTypeAndOtherGettersGiveDefaults)
{
    using VT = ValueTweaker;
    struct Row {
        std::string typeWord;
        std::string text;
        VT::ValueDataType type;
        int i;
        float f;
        Vector2 v;
        Rect r;
        Color c;
    };
    Rect const unit(0, 0, 1, 1);
    Color const white = Color::White;
    // Numbers are read as far as they parse, so 3.7 as an int gives 3, and integers beyond the
    // range stop at INT_MAX or INT_MIN. Colour components are limited to 0 to 255: 300 becomes 255
    // and -5 becomes 0. A text with too few components keeps the defaults for the rest, so the
    // rect 5 6 becomes 5 6 1 1.
    std::vector<Row> const rows = {
        {"int", "42", VT::VALUE_TYPE_INT, 42, 0, Vector2::Zero, unit, white},
        {"INT", "-7", VT::VALUE_TYPE_INT, -7, 0, Vector2::Zero, unit, white},
        {"int", "3.7", VT::VALUE_TYPE_INT, 3, 0, Vector2::Zero, unit, white},
        {"int", "99999999999", VT::VALUE_TYPE_INT, INT_MAX, 0, Vector2::Zero, unit, white},
        {"int", "-99999999999", VT::VALUE_TYPE_INT, INT_MIN, 0, Vector2::Zero, unit, white},
        {"float", "9.81", VT::VALUE_TYPE_FLOAT, 0, 9.81f, Vector2::Zero, unit, white},
        {"Float", "-0.5", VT::VALUE_TYPE_FLOAT, 0, -0.5f, Vector2::Zero, unit, white},
        {"FLOAT", "1e3", VT::VALUE_TYPE_FLOAT, 0, 1000.0f, Vector2::Zero, unit, white},
        {"vector2", "0 -9.8", VT::VALUE_TYPE_VECTOR2, 0, 0, Vector2(0, -9.8f), unit, white},
        {"Vector2", "1.5", VT::VALUE_TYPE_VECTOR2, 0, 0, Vector2(1.5f, 0), unit, white},
        {"rect", "10 20 300 400", VT::VALUE_TYPE_RECT, 0, 0, Vector2::Zero, Rect(10, 20, 300, 400), white},
        {"RECT", "5 6", VT::VALUE_TYPE_RECT, 0, 0, Vector2::Zero, Rect(5, 6, 1, 1), white},
        {"color", "10 20 30 40", VT::VALUE_TYPE_COLOR, 0, 0, Vector2::Zero, unit, Color(10, 20, 30, 40)},
        {"Color", "300 -5 128 255", VT::VALUE_TYPE_COLOR, 0, 0, Vector2::Zero, unit, Color(255, 0, 128, 255)},
        // Components a short colour text does not give stay those of white.
        {"color", "1 2", VT::VALUE_TYPE_COLOR, 0, 0, Vector2::Zero, unit, Color(1, 2, 255, 255)},
        {"string", "hello world", VT::VALUE_TYPE_STRING, 0, 0, Vector2::Zero, unit, white},
        {"anything", " padded ", VT::VALUE_TYPE_STRING, 0, 0, Vector2::Zero, unit, white},
        // A leading space makes the word unknown: the number becomes text.
        {" float", "1.5", VT::VALUE_TYPE_STRING, 0, 0, Vector2::Zero, unit, white},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE("'" + row.typeWord + "' '" + row.text + "'");
        // Each row defines X again, often with another type, and a value of another type would be
        // refused while the old entry exists.
        ValueTweaker::mTweakables.clear();
        load("name;type;value\nX;" + row.typeWord + ";" + row.text + "\n");
        ASSERT_TRUE(defined("X"));
        EXPECT_EQ(row.type, ValueTweaker::mTweakables.at("X").type);
        // The string getter works for each type and returns the text as it stood in the file, with
        // its spaces and without rounding.
        EXPECT_EQ(row.text, ValueTweaker::getTweakableValueString("X"));
        EXPECT_EQ(row.i, ValueTweaker::getTweakableValueInt("X"));
        EXPECT_FLOAT_EQ(row.f, ValueTweaker::getTweakableValueFloat("X"));
        EXPECT_EQ(row.v, ValueTweaker::getTweakableValueVector2("X"));
        EXPECT_EQ(row.r, ValueTweaker::getTweakableValueRect("X"));
        EXPECT_EQ(row.c, ValueTweaker::getTweakableValueColor("X"));
    }
}

// Only the string getter makes an unknown name visible, through ERR. The other defaults could just
// as well be real values.
TEST_F(ValueTweakerTest, UndefinedNamesGiveDefaults)
{
    load("h\nOTHER;int;5\n");
    EXPECT_EQ("ERR", ValueTweaker::getTweakableValueString("NOPE"));
    EXPECT_EQ(0, ValueTweaker::getTweakableValueInt("NOPE"));
    EXPECT_EQ(0.0f, ValueTweaker::getTweakableValueFloat("NOPE"));
    EXPECT_EQ(Vector2::Zero, ValueTweaker::getTweakableValueVector2("NOPE"));
    EXPECT_EQ(Rect(0, 0, 1, 1), ValueTweaker::getTweakableValueRect("NOPE"));
    EXPECT_EQ(Color::White, ValueTweaker::getTweakableValueColor("NOPE"));
    // Names are case-sensitive.
    EXPECT_EQ("ERR", ValueTweaker::getTweakableValueString("other"));
}

// The first line is skipped by its position and not by its content: a well-formed definition there
// is lost, and a file of one line defines nothing.
TEST_F(ValueTweakerTest, FirstLineIsAlwaysSkipped)
{
    load("ONLY;int;5\n");
    EXPECT_TRUE(ValueTweaker::mTweakables.empty());
    load("ONLY;int;5\nSECOND;int;6");
    EXPECT_FALSE(defined("ONLY"));
    // A last line without a line end is read too.
    EXPECT_EQ(6, ValueTweaker::getTweakableValueInt("SECOND"));
}

TEST_F(ValueTweakerTest, TrailingSeparatorStillMakesThreeFields)
{
    TestSupport::LogCapture capture;
    load("h\nA;int;5;\nB;int;6;7\nC;string;;\n");
    EXPECT_EQ(5, ValueTweaker::getTweakableValueInt("A"));
    EXPECT_FALSE(defined("B"));
    EXPECT_TRUE(capture.contains("line 3 has 4 fields"));
    // Empty fields between separators count: C is an empty text.
    ASSERT_TRUE(defined("C"));
    EXPECT_EQ("", ValueTweaker::getTweakableValueString("C"));
}

// A carriage return left in place would end up in the text of S and would give T a fourth field
// after its closing separator.
TEST_F(ValueTweakerTest, CrlfLineEndsAreRemoved)
{
    load("name;type;value\r\nN;float;2.5\r\nS;string;hello\r\nT;int;4;\r\nC;color;1 2 3 4\r\n");
    EXPECT_FLOAT_EQ(2.5f, ValueTweaker::getTweakableValueFloat("N"));
    EXPECT_EQ("hello", ValueTweaker::getTweakableValueString("S"));
    EXPECT_EQ(4, ValueTweaker::getTweakableValueInt("T"));
    EXPECT_EQ(Color(1, 2, 3, 4), ValueTweaker::getTweakableValueColor("C"));
}

// A line without any separator is taken as a comment. That includes lines of spaces and lines that
// end in a carriage return, and none of them may log anything.
TEST_F(ValueTweakerTest, CommentsAndBlankLinesAreSkippedSilently)
{
    TestSupport::LogCapture capture;
    load("name;type;value\n\nGravity in world units\r\n   \nG;vector2;0 -10\n");
    EXPECT_EQ(Vector2(0, -10), ValueTweaker::getTweakableValueVector2("G"));
    EXPECT_EQ(1u, ValueTweaker::mTweakables.size());
    EXPECT_TRUE(capture.mLines.empty());
}

// An early mapping is not remembered for later. Neither the load nor the following set reaches the
// variable, so a file has to be loaded before its names are mapped.
TEST_F(ValueTweakerTest, MappingBeforeTheNameExistsLeavesTheDefault)
{
    float gravity = -9.0f;
    ValueTweaker::mapTweakableValue("G", &gravity, &mOwnerA);
    load("h\nG;float;-20\n");
    EXPECT_EQ(-9.0f, gravity);
    ValueTweaker::setTweakableValue("G", -30.0f);
    EXPECT_EQ(-9.0f, gravity);
}

TEST_F(ValueTweakerTest, MappedVariableReceivesValueAtOnceAndOnEverySet)
{
    load("h\nG;vector2;0 -10\nD;float;0.5\nS;string;abc\n");
    Vector2 gravity(1, 1);
    float distance = 0.0f;
    std::string text;
    ValueTweaker::mapTweakableValue("G", &gravity, &mOwnerA);
    ValueTweaker::mapTweakableValue("D", &distance, &mOwnerA);
    ValueTweaker::mapTweakableValue("S", &text, &mOwnerA);
    EXPECT_EQ(Vector2(0, -10), gravity);
    EXPECT_EQ(0.5f, distance);
    EXPECT_EQ("abc", text);

    // Three ways to set a value lead to the same mappings: the typed setter, the text setter with
    // a type, and the entry's own setValue.
    ValueTweaker::setTweakableValue("G", Vector2(2, -3));
    EXPECT_EQ(Vector2(2, -3), gravity);
    ValueTweaker::setTweakableValue("D", std::string("0.75"), ValueTweaker::VALUE_TYPE_FLOAT);
    EXPECT_EQ(0.75f, distance);
    ValueTweaker::mTweakables.at("D").setValue(1.25f);
    EXPECT_EQ(1.25f, distance);
    ValueTweaker::mTweakables.at("S").setValue(std::string("xyz"));
    EXPECT_EQ("xyz", text);

    // Values of another type change nothing.
    ValueTweaker::setTweakableValue("D", 7);
    ValueTweaker::mTweakables.at("D").setValue(Vector2(5, 5));
    EXPECT_EQ(1.25f, distance);
    // The text follows the last accepted value. The int 7 and the vector left no trace in it.
    EXPECT_EQ("1.25", ValueTweaker::getTweakableValueString("D"));
}

TEST_F(ValueTweakerTest, ReloadUpdatesMappedVariablesAndAddsNames)
{
    load("h\nA;int;1\nB;float;2\n");
    int a = 0;
    float b = 0;
    ValueTweaker::mapTweakableValue("A", &a, &mOwnerA);
    ValueTweaker::mapTweakableValue("B", &b, &mOwnerB);
    // The second file is merged into the table: A changes and reaches its variable, C is new, and
    // B keeps its first type and value.
    load("h\nA;int;10\nC;rect;1 2 3 4\nB;int;99\n", "second.csv");
    EXPECT_EQ(10, a);
    // B changed type in the second file: ignored.
    EXPECT_EQ(2.0f, b);
    EXPECT_EQ(2.0f, ValueTweaker::getTweakableValueFloat("B"));
    EXPECT_EQ(Rect(1, 2, 3, 4), ValueTweaker::getTweakableValueRect("C"));
}

// The type word ignores case, so INT is the same type as int and the second line counts as an
// update.
TEST_F(ValueTweakerTest, LaterLineReplacesEarlierOfSameType)
{
    int v = 0;
    load("h\nA;int;1\nA;INT;2\n");
    ValueTweaker::mapTweakableValue("A", &v, &mOwnerA);
    EXPECT_EQ(2, v);
}

// Every target type against a value of every type: only a matching pair is
// mapped; a mismatch never writes through the pointer and is reported.
TEST_F(ValueTweakerTest, MappingOnlyMatchingTypes)
{
    load("h\nS;string;txt\nI;int;7\nF;float;2.5\nV;vector2;3 4\nR;rect;5 6 7 8\nC;color;9 10 11 12\n");
    std::vector<std::string> const names = {"S", "I", "F", "V", "R", "C"};
    // An untouched copy supplies the expected value for each variable that must not be written.
    Targets const fresh;
    for (std::string const& name : names) {
        SCOPED_TRACE(name);
        // The struct serves both as the set of targets and, by its address, as the owner of their
        // mappings.
        Targets t;
        TestSupport::LogCapture capture;
        ValueTweaker::mapTweakableValue(name, &t.s, &t);
        ValueTweaker::mapTweakableValue(name, &t.i, &t);
        ValueTweaker::mapTweakableValue(name, &t.f, &t);
        ValueTweaker::mapTweakableValue(name, &t.v, &t);
        ValueTweaker::mapTweakableValue(name, &t.r, &t);
        ValueTweaker::mapTweakableValue(name, &t.c, &t);
        EXPECT_EQ(name == "S" ? "txt" : fresh.s, t.s);
        EXPECT_EQ(name == "I" ? 7 : fresh.i, t.i);
        EXPECT_EQ(name == "F" ? 2.5f : fresh.f, t.f);
        EXPECT_EQ(name == "V" ? Vector2(3, 4) : fresh.v, t.v);
        EXPECT_EQ(name == "R" ? Rect(5, 6, 7, 8) : fresh.r, t.r);
        EXPECT_EQ(name == "C" ? Color(9, 10, 11, 12) : fresh.c, t.c);
        // Six attempts minus the one that matches leave five messages, one for each refusal.
        EXPECT_EQ(5u, capture.mLines.size());
        EXPECT_TRUE(capture.contains("is not mapped"));
        // Setting the value again still writes only the matching variable.
        ValueTweaker::mTweakables.at(name)._fireMappings();
        // All six attempts use the same owner. A refused one must not displace the accepted
        // mapping, although a second accepted one from that owner would.
        EXPECT_EQ(1u, ValueTweaker::mTweakables.at(name).mappings.size());
        // The targets end with this pass of the loop, so their mapping has to go first or the
        // table would keep a dangling pointer.
        ValueTweaker::removeMappingsForOwner(&t);
    }
}

// There is no conversion between number types. An int entry is not widened into a float variable,
// either when mapping or on a later set, so the variable keeps its own default.
TEST_F(ValueTweakerTest, FloatVariableIsNotMappedToIntName)
{
    load("h\nH_DISTANCE;int;3\n");
    float h = 0.25f;
    TestSupport::LogCapture capture;
    ValueTweaker::mapTweakableValue("H_DISTANCE", &h, &mOwnerA);
    ValueTweaker::setTweakableValue("H_DISTANCE", 4);
    EXPECT_EQ(0.25f, h);
    EXPECT_TRUE(ValueTweaker::mTweakables.at("H_DISTANCE").mappings.empty());
    EXPECT_TRUE(capture.contains("H_DISTANCE"));
}

// An unknown type word makes the entry a string even when its text is a number. The int variable
// is refused, and a string variable receives the text 5.
TEST_F(ValueTweakerTest, UnknownTypeWordRefusesNumberVariable)
{
    load("h\nN;number;5\n");
    int n = 1;
    std::string s;
    ValueTweaker::mapTweakableValue("N", &n, &mOwnerA);
    ValueTweaker::mapTweakableValue("N", &s, &mOwnerA);
    EXPECT_EQ(1, n);
    EXPECT_EQ("5", s);
}

// An entry keeps one mapping for each owner, and a later one replaces the earlier. The first
// variable keeps the 1 it got when it was mapped and misses the 3, while the mapping of the other
// owner is not affected.
TEST_F(ValueTweakerTest, OneOwnerMappingTwiceKeepsOnlySecondTarget)
{
    load("h\nD;float;1\n");
    float first = 0, second = 0, other = 0;
    ValueTweaker::mapTweakableValue("D", &first, &mOwnerA);
    ValueTweaker::mapTweakableValue("D", &second, &mOwnerA);
    ValueTweaker::mapTweakableValue("D", &other, &mOwnerB);
    ValueTweaker::setTweakableValue("D", 3.0f);
    EXPECT_EQ(1.0f, first);
    EXPECT_EQ(3.0f, second);
    EXPECT_EQ(3.0f, other);
}

TEST_F(ValueTweakerTest, RemovedMappingsReceiveNothing)
{
    load("h\nA;int;1\nB;int;2\n");
    int a1 = 0, b1 = 0, a2 = 0;
    ValueTweaker::mapTweakableValue("A", &a1, &mOwnerA);
    ValueTweaker::mapTweakableValue("B", &b1, &mOwnerA);
    ValueTweaker::mapTweakableValue("A", &a2, &mOwnerB);
    // Removal by owner covers all names at once: both variables of the first owner stay at 1 and
    // 2, while the second owner still receives the 10.
    ValueTweaker::removeMappingsForOwner(&mOwnerA);
    ValueTweaker::setTweakableValue("A", 10);
    ValueTweaker::setTweakableValue("B", 20);
    EXPECT_EQ(1, a1);
    EXPECT_EQ(2, b1);
    EXPECT_EQ(10, a2);
    // The entry's own removal works on that one name only.
    ValueTweaker::mTweakables.at("A").removeMappingForOwner(&mOwnerB);
    ValueTweaker::setTweakableValue("A", 11);
    EXPECT_EQ(10, a2);
    // Removing an owner that never mapped anything is harmless.
    ValueTweaker::removeMappingsForOwner(&a1);
}

// Setting an unknown name creates it with the type of the argument and no mappings. Floats are
// written with six significant digits and no trailing zeros, so 1234567 becomes 1.23457e+06 and
// -2.0 becomes -2. A value read back from its text can therefore differ from the one that was set.
TEST_F(ValueTweakerTest, TypedSettersCreateValuesWithTheirTextForms)
{
    using VT = ValueTweaker;
    VT::setTweakableValue("I", -42);
    VT::setTweakableValue("F", 1234567.0f);
    VT::setTweakableValue("F2", 0.1f);
    VT::setTweakableValue("V", Vector2(1.5f, -2.0f));
    VT::setTweakableValue("R", Rect(0.25f, 10.0f, 1280.0f, 0.00001f));
    VT::setTweakableValue("C", Color(255, 128, 0, 7));
    struct Row { std::string name; VT::ValueDataType type; std::string text; };
    std::vector<Row> const rows = {
        {"I", VT::VALUE_TYPE_INT, "-42"},
        {"F", VT::VALUE_TYPE_FLOAT, "1.23457e+06"},
        {"F2", VT::VALUE_TYPE_FLOAT, "0.1"},
        {"V", VT::VALUE_TYPE_VECTOR2, "1.5 -2"},
        {"R", VT::VALUE_TYPE_RECT, "0.25 10 1280 1e-05"},
        {"C", VT::VALUE_TYPE_COLOR, "255 128 0 7"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(defined(row.name));
        EXPECT_EQ(row.type, VT::mTweakables.at(row.name).type);
        EXPECT_EQ(row.text, VT::getTweakableValueString(row.name));
        EXPECT_TRUE(VT::mTweakables.at(row.name).mappings.empty());
    }
    // The generated text has the same form that the parser reads, so the colour comes back
    // unchanged.
    EXPECT_EQ(Color(255, 128, 0, 7), VT::getTweakableValueColor("C"));
}

TEST_F(ValueTweakerTest, TextSetterIgnoresExistingNameOfAnotherType)
{
    TestSupport::LogCapture capture;
    ValueTweaker::setTweakableValue("A", 5);
    // The type passed with the text must match the existing entry. Here the entry is an int, so
    // the call changes nothing except the log.
    ValueTweaker::setTweakableValue("A", std::string("hello"), ValueTweaker::VALUE_TYPE_STRING);
    EXPECT_EQ("5", ValueTweaker::getTweakableValueString("A"));
    EXPECT_TRUE(capture.contains("'A' is Int"));
    // A value's own text setter replaces the text whatever the type.
    ValueTweaker::mTweakables.at("A").setValue(std::string("oops"));
    EXPECT_EQ("oops", ValueTweaker::getTweakableValueString("A"));
    // The text no longer parses as a number, so the int getter falls back to 0.
    EXPECT_EQ(0, ValueTweaker::getTweakableValueInt("A"));
}

TEST_F(ValueTweakerTest, BadInputFallsBackAndIsReported)
{
    struct Row {
        char const* what;
        char const* contents; // null: no file at all
        char const* fragment;
        char const* name;     // a name to look up afterwards
        char const* expected; // its text ("ERR" when undefined)
    };
    // Bad lines fall into two groups. With a wrong number of fields the line is dropped and the
    // name stays undefined, which reads as ERR. With three fields but a value that does not parse,
    // the entry is made and keeps its text. There is no quoting, so a separator inside a value
    // splits it and makes a fourth field. In the last row the first line is skipped as the header
    // and the second has only two fields.
    std::vector<Row> const rows = {
        {"missing file", nullptr, "cannot open", "A", "ERR"},
        {"empty file", "", "defines no values", "A", "ERR"},
        {"header only", "name;type;value\n", "defines no values", "A", "ERR"},
        {"too few fields", "h\nA;int\n", "has 2 fields", "A", "ERR"},
        {"too many fields", "h\nA;int;1;2\n", "has 4 fields", "A", "ERR"},
        {"value with separator", "h\nA;string;x;y\nB;int;1\n", "has 4 fields", "A", "ERR"},
        {"unknown type word", "h\nA;number;5\n", "type 'number' unknown", "A", "5"},
        {"int text not a number", "h\nA;int;abc\n", "does not parse as Int", "A", "abc"},
        {"float text not a number", "h\nA;float;x1\n", "does not parse as Float", "A", "x1"},
        {"empty int text", "h\nA;int;;\n", "does not parse as Int", "A", ""},
        {"short vector", "h\nA;vector2;1.5 x\n", "does not parse as Vector2", "A", "1.5 x"},
        {"short rect", "h\nA;rect;1 2 3\n", "does not parse as Rect", "A", "1 2 3"},
        {"short colour", "h\nA;color;1 2\n", "does not parse as Color", "A", "1 2"},
        {"later line of another type", "h\nA;int;1\nA;float;2.5\n", "'A' is Int, a Float value", "A", "1"},
        {"binary junk", "\x01\x02;\xff\n\x7f;\x01\n", "defines no values", "A", "ERR"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        // Most rows use the name A, and an entry left by an earlier row would change the result of
        // the next.
        ValueTweaker::mTweakables.clear();
        TestSupport::LogCapture capture;
        // The null row must not go through load, because building a std::string from a null
        // pointer is undefined.
        if (row.contents == nullptr)
            ValueTweaker::loadFromFile(mDir.file("absent.csv"));
        else
            load(row.contents);
        EXPECT_TRUE(capture.contains(row.fragment));
        EXPECT_EQ(row.expected, ValueTweaker::getTweakableValueString(row.name));
    }
}

// Opening a folder as a file may succeed on some platforms and fail only at the first read. Either
// way the table must stay empty and something must be logged.
TEST_F(ValueTweakerTest, FolderInsteadOfFileDefinesNothing)
{
    // The folder comes into being through the file written inside it.
    mDir.write("sub/keep.txt", "x");
    TestSupport::LogCapture capture;
    ValueTweaker::loadFromFile(mDir.file("sub"));
    EXPECT_TRUE(ValueTweaker::mTweakables.empty());
    EXPECT_FALSE(capture.mLines.empty());
}

TEST_F(ValueTweakerTest, NullTargetAndUnsupportedTypeAreRefused)
{
    TestSupport::LogCapture capture;
    ValueTweaker::setTweakableValue("A", 1);
    // The cast selects the overload for int. A bare nullptr would fit the pointer of each target
    // type and make the call ambiguous.
    ValueTweaker::mapTweakableValue("A", static_cast<int*>(nullptr), &mOwnerA);
    EXPECT_TRUE(ValueTweaker::mTweakables.at("A").mappings.empty());
    EXPECT_TRUE(capture.contains("null target"));
    // The type is checked before the entry is created, so no entry with an unusable type gets into
    // the table.
    ValueTweaker::setTweakableValue("B", "1", static_cast<ValueTweaker::ValueDataType>(9));
    EXPECT_FALSE(defined("B"));
    EXPECT_TRUE(capture.contains("unsupported type"));
}

TEST_F(ValueTweakerTest, TypeNamesAndTypeWords)
{
    using VT = ValueTweaker;
    struct Row { VT::ValueDataType type; std::string name; };
    // 6 and -1 lie just outside the valid types on either side.
    std::vector<Row> const names = {
        {VT::VALUE_TYPE_STRING, "String"}, {VT::VALUE_TYPE_INT, "Int"},
        {VT::VALUE_TYPE_FLOAT, "Float"},   {VT::VALUE_TYPE_VECTOR2, "Vector2"},
        {VT::VALUE_TYPE_RECT, "Rect"},     {VT::VALUE_TYPE_COLOR, "Color"},
        {static_cast<VT::ValueDataType>(6), "UNSUPORTED"},
        {static_cast<VT::ValueDataType>(-1), "UNSUPORTED"},
    };
    for (Row const& row : names)
        EXPECT_EQ(row.name, VT::_ValueTypeToString(row.type)) << row.name;

    struct WordRow { std::string word; VT::ValueDataType type; };
    // Words match in any mix of upper and lower case but otherwise exactly. Spaces are not trimmed
    // and near misses such as colour or vector are not accepted; all of these end up as strings.
    std::vector<WordRow> const words = {
        {"int", VT::VALUE_TYPE_INT},         {"Int", VT::VALUE_TYPE_INT},
        {"FLOAT", VT::VALUE_TYPE_FLOAT},     {"vEcToR2", VT::VALUE_TYPE_VECTOR2},
        {"rect", VT::VALUE_TYPE_RECT},       {"COLOR", VT::VALUE_TYPE_COLOR},
        {"colour", VT::VALUE_TYPE_STRING},   {"string", VT::VALUE_TYPE_STRING},
        {"", VT::VALUE_TYPE_STRING},         {"int ", VT::VALUE_TYPE_STRING},
        {" int", VT::VALUE_TYPE_STRING},     {"vector", VT::VALUE_TYPE_STRING},
    };
    for (WordRow const& row : words)
        EXPECT_EQ(row.type, VT::_StringToValueType(row.word)) << "'" << row.word << "'";
}

// The game's own tuning file: every name the game maps is there with the type
// its variable has, and nothing in it draws a diagnostic.
TEST_F(ValueTweakerTest, ShippedTuningFileLoadsCleanly)
{
    using VT = ValueTweaker;
    // The capture has to exist before the load, or messages from loading would go unnoticed.
    TestSupport::LogCapture capture;
    VT::loadFromFile(std::string(VARNO_CONTENT_DIR) + "/Varno/Data/tweakables.csv");
    EXPECT_TRUE(capture.mLines.empty());
    struct Row { std::string name; VT::ValueDataType type; };
    // These types must match the variables the game maps. In the file, a whole number under the
    // type word int would leave a float variable unmapped and at its default.
    std::vector<Row> const rows = {
        {"GRAVITY", VT::VALUE_TYPE_VECTOR2},
        {"COLLISION_DISTANCE", VT::VALUE_TYPE_FLOAT},
        {"H_DISTANCE", VT::VALUE_TYPE_FLOAT},
        {"H_DISTANCE_SQR", VT::VALUE_TYPE_FLOAT},
        {"PARTICLE_SIZE_DENSITY_MIN", VT::VALUE_TYPE_FLOAT},
        {"PARTICLE_SIZE_DENSITY_MAX", VT::VALUE_TYPE_FLOAT},
        {"CURTAIN_GRAVITY", VT::VALUE_TYPE_FLOAT},
        {"CURTAIN_DAMPING", VT::VALUE_TYPE_FLOAT},
        {"CURTAIN_CONSTRAINT_ITERATIONS", VT::VALUE_TYPE_INT},
        {"CURTAIN_ACCELERATIONS", VT::VALUE_TYPE_INT},
    };
    for (Row const& row : rows) {
        ASSERT_TRUE(defined(row.name)) << row.name;
        EXPECT_EQ(row.type, VT::mTweakables.at(row.name).type) << row.name;
    }
    // Together with the loop above, this makes the list exact: a name added to the tuning file
    // needs a row here as well.
    EXPECT_EQ(rows.size(), VT::mTweakables.size());
    float const h = VT::getTweakableValueFloat("H_DISTANCE");
    // The file stores both the distance and its square, and nothing computes one from the other on
    // loading. Whoever tunes the first must also update the second, with enough digits to agree in
    // float precision.
    EXPECT_FLOAT_EQ(h * h, VT::getTweakableValueFloat("H_DISTANCE_SQR"));
    // The particle size easing divides by the difference of the two densities.
    EXPECT_LT(VT::getTweakableValueFloat("PARTICLE_SIZE_DENSITY_MIN"),
              VT::getTweakableValueFloat("PARTICLE_SIZE_DENSITY_MAX"));
    EXPECT_GT(VT::getTweakableValueInt("CURTAIN_ACCELERATIONS"), 0);
}
