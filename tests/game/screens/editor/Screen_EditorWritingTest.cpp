// The editor's files: every shipped level written unchanged reads back to the
// same objects, properties and links; the text forms, the metafile, where a
// save writes and what it asks the platform to copy, and writes that fail.
#include "EditorFixture.h"

#include "engine/core/StringHelper.h"
#include "game/objects/Door.h"
#include "game/objects/Fan.h"
#include "game/objects/FluidConverter.h"
#include "game/objects/Generator.h"
#include "game/objects/Spout.h"
#include "game/objects/WaterBalloon.h"
#include "support/GameMessageLog.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <regex>

using namespace EditorTests;

namespace {

// Each entry is a path below /Varno/Levels/ without an ending. The round-trip test adds ".png" to
// it, so "LP_ONE/first_drops" opens /Varno/Levels/LP_ONE/first_drops.png.
char const* const SHIPPED_LEVELS[] = {
    "LP_ONE/first_drops", "LP_ONE/down_the_chute", "LP_ONE/two_spouts", "LP_TWO/blast_chain",
    "LP_TWO/condenser",   "LP_TWO/float_up",       "LP_TWO/floodgate",  "LP_TWO/mirror_thaw",
    "LP_TWO/steam_rising", "LP_BONUS/ooze_garden",
};

// What a record and its object hold that the file must carry.
struct Snapshot {
    std::string name;
    std::string text;
    Vector2 position;
    float angle = 0.0f;
};

// A link that leads nowhere becomes "-", so a link lost on reading back differs from one that
// names its object instead of crashing the snapshot.
std::string nameOf(InteractiveObject const* o) { return o != nullptr ? o->getName() : "-"; }

class Screen_EditorWritingTest : public EditorFixture {
protected:
    // Equal texts, or the same numbers to 1e-4.
    static bool sameText(std::string const& a, std::string const& b)
    {
        if (a == b)
            return true;
        // Splits a text into floats at blanks and commas, and gives up at the first word that is
        // not wholly a number. "1.5 2,3 0" gives 1.5, 2, 3, 0, the same four values as "1.50000000
        // 2.00000000,3.00000000 0.00000000", while "red" against "blue" fails here and counts as
        // different.
        auto numbers = [](std::string text, std::vector<float>& out) {
            for (char& c : text)
                c = c == ',' ? ' ' : c;
            std::istringstream in(text);
            for (std::string word; in >> word;) {
                char* end = nullptr;
                float const value = std::strtof(word.c_str(), &end);
                // The first test catches a word such as "red", where nothing was read, and the
                // second a word such as "3px", where something is left over.
                if (end == word.c_str() || *end != '\0')
                    return false;
                out.push_back(value);
            }
            return true;
        };
        std::vector<float> x;
        std::vector<float> y;
        // The sizes must agree before the loop below indexes y by x's length.
        if (!numbers(a, x) || !numbers(b, y) || x.size() != y.size())
            return false;
        for (size_t i = 0; i < x.size(); ++i) {
            if (std::fabs(x[i] - y[i]) > 1e-4f)
                return false;
        }
        return true;
    }

    // Describes the open level as the editor holds it, one entry per kept record and in record
    // order. The round-trip test compares two such lists index by index, so both the order of the
    // records and the order of the lines in each text matter.
    std::vector<Snapshot> snapshot() const
    {
        std::vector<Snapshot> out;
        for (auto const& r : editor->getRecords()) {
            std::string const name = r.object->getName();
            // Portal doors and autotracks are passed over so that the list lines up with the
            // objects in the written file. The round-trip test asserts that both have the same
            // count.
            if (name.find("PORTAL_DOOR_") != std::string::npos || name.find("_autotrack") != std::string::npos)
                continue;
            std::ostringstream text;
            text << r.definitionFile << "\n";
            for (auto const& p : r.properties)
                text << " " << p.first << "=" << p.second.asString() << "\n";
            for (auto const& c : r.spoutConnections)
                text << " spout " << c.name << "@" << c.probability << "\n";
            for (auto const& n : r.connectedObjects)
                text << " drives " << n << "\n";
            text << " path " << r.pathAsPointString << r.pathEditorDefault;
            // A stream prints floats with six significant digits by default, so path points are
            // compared to that precision: 1.23456789 appears as 1.23457.
            for (Vector2 const& p : r.pathPoints)
                text << " " << p.x << "," << p.y;
            text << "\n";
            // From here on the links are taken from the live objects, not from the record's
            // property texts. A name that survives in the file but no longer resolves to an object
            // is therefore noticed too. A cast that does not fit yields null and adds nothing.
            if (auto* s = dynamic_cast<Varno::Spout*>(r.object)) {
                text << " converter " << nameOf(s->getConverter());
                for (auto* g : s->getGenerators())
                    text << " generator " << nameOf(g);
                text << "\n";
            }
            if (auto* f = dynamic_cast<Varno::Fan*>(r.object))
                text << " emptiesInto " << nameOf(f->getDrain()) << "\n";
            if (auto* b = dynamic_cast<Varno::WaterBalloon*>(r.object))
                text << " on " << nameOf(b->getAttachedSpout()) << "\n";
            if (auto* g = dynamic_cast<Varno::Generator*>(r.object))
                for (auto* d : g->getDoors())
                    text << " door " << nameOf(d) << "\n";
            out.push_back({name, text.str(), r.object->getWorldPosition(), r.object->getWorldAngle()});
        }
        return out;
    }

    // Makes a full path below the content folder, which is also where saveToUserStore puts its
    // files in the tests that call it.
    std::string store(std::string const& relative) const { return content.path() + "/" + relative; }

    // Drops the metafile flag that saveLevel takes by reference and passes on just whether the
    // level was written. A test that cares about the flag calls saveLevel itself.
    bool save(std::string const& path)
    {
        bool metafile = true;
        bool const written = editor->saveLevel(path, metafile);
        return written;
    }

    // Three boxes a, b and c of a definition whose defaults these are.
    std::string writeBoxes(std::vector<std::pair<std::string, std::string>> const& defaults,
                           std::vector<std::pair<std::string, std::string>> const& aProperties = {})
    {
        writeDefinition("/Varno/Objects/t_box.hs", defaults);
        // The parameter is const, so the file name is added to a copy.
        auto a = aProperties;
        a.push_back({"Filename", "/Varno/Objects/t_box.hs"});
        return writeLevel("boxes", object("a", Vector2(2, 2), a) +
                                       object("b", Vector2(6, 2), {{"Filename", "/Varno/Objects/t_box.hs"}}) +
                                       object("c", Vector2(10, 2), {{"Filename", "/Varno/Objects/t_box.hs"}}));
    }
};

// Runs open, save, snapshot, reopen from the saved file, snapshot, save again for each level, then
// compares the two snapshots and the two files. The first snapshot must be taken before the second
// open, which replaces the level it describes.
TEST_F(Screen_EditorWritingTest, EveryShippedLevelWrittenUnchangedReadsBackTheSame)
{
    // Keys that may stand in the file although they equal their default. The fluid and particle
    // keys are matched by substring further down, since they can carry a prefix or a number, as
    // InitialFluidType0 does.
    std::set<std::string> const kept = {"Type", "StarType"};
    for (char const* level : SHIPPED_LEVELS) {
        SCOPED_TRACE(level);
        std::string const image = std::string("/Varno/Levels/") + level + ".png";
        open(image);
        // An empty level would pass all the loops below without checking anything.
        ASSERT_FALSE(editor->getRecords().empty());
        std::string const first = store("once.xml");
        ASSERT_TRUE(save(first));
        std::vector<Snapshot> const before = snapshot();
        auto const written = writtenObjects(first);
        ASSERT_EQ(before.size(), written.size());

        for (size_t i = 0; i < written.size(); ++i) {
            SCOPED_TRACE(written[i].name);
            auto const* r = record(written[i].name);
            ASSERT_NE(nullptr, r);
            // Starting at 1 lets a list of none or one key pass without an index below zero. The
            // strict comparison also rejects a key written twice. Byte order is not number order:
            // "PathPos10" comes before "PathPos2".
            for (size_t k = 1; k < written[i].properties.size(); ++k)
                EXPECT_LT(written[i].properties[k - 1].first, written[i].properties[k].first) << "keys in byte order";
            for (auto const& p : written[i].properties) {
                // Null means the definition has no default for this key, so the property cannot be
                // redundant and is not checked.
                Tavrin::Property const* fallback = r->defaultProperties.getValueForKey(p.first);
                bool const keptAnyway = kept.count(p.first) != 0 || p.first.find("FluidType") != std::string::npos ||
                                        p.first.find("NumberParticles") != std::string::npos;
                if (fallback != nullptr && !keptAnyway) {
                    EXPECT_NE(fallback->asString(), p.second) << p.first << " equals its default";
                }
                if (p.first == "PathPoints") {
                    // regex_match has to cover the whole text: pairs of numbers with exactly eight
                    // decimals, one blank within a pair and one comma between pairs. "1.50000000
                    // 2.00000000" passes, but an exponent, a shorter number or a trailing comma
                    // fails.
                    EXPECT_TRUE(std::regex_match(
                        p.second, std::regex("-?\\d+\\.\\d{8} -?\\d+\\.\\d{8}(,-?\\d+\\.\\d{8} -?\\d+\\.\\d{8})*")))
                        << p.second;
                }
            }
        }

        // The same image is opened again, this time with the file just written, so the second
        // snapshot depends on what the save put there.
        open(image, first);
        std::vector<Snapshot> const after = snapshot();
        ASSERT_EQ(before.size(), after.size());
        for (size_t i = 0; i < before.size(); ++i) {
            SCOPED_TRACE(before[i].name);
            EXPECT_EQ(before[i].name, after[i].name);
            EXPECT_NEAR(before[i].position.x, after[i].position.x, 1e-4f);
            EXPECT_NEAR(before[i].position.y, after[i].position.y, 1e-4f);
            // Angles that differ by a full turn are the same direction. The remainder brings the
            // difference into the range from -pi to pi, so pi against -pi gives 2 pi, which
            // becomes about 0.
            EXPECT_NEAR(std::remainder(before[i].angle - after[i].angle, 2.0f * float(M_PI)), 0.0f, 1e-4f);
            EXPECT_EQ(before[i].text, after[i].text) << "properties and links";
        }
        std::string const second = store("twice.xml");
        ASSERT_TRUE(save(second));
        // The second writing changes nothing but the last digits of what the
        // level's own physics places, such as a balloon hung on its spout.
        auto const again = writtenObjects(second);
        ASSERT_EQ(written.size(), again.size());
        for (size_t i = 0; i < written.size(); ++i) {
            SCOPED_TRACE(written[i].name);
            EXPECT_EQ(written[i].name, again[i].name);
            // Positions may drift in their last digits, so texts are compared as numbers here,
            // whereas names and keys must match exactly.
            EXPECT_TRUE(sameText(written[i].location, again[i].location));
            ASSERT_EQ(written[i].properties.size(), again[i].properties.size());
            for (size_t k = 0; k < written[i].properties.size(); ++k) {
                EXPECT_EQ(written[i].properties[k].first, again[i].properties[k].first);
                EXPECT_TRUE(sameText(written[i].properties[k].second, again[i].properties[k].second))
                    << written[i].properties[k].first << ": " << written[i].properties[k].second << " then "
                    << again[i].properties[k].second;
            }
        }
        // Takes what follows the last object's closing tag. This part holds no position worked out
        // by physics, so it must match byte for byte. At least one closing tag has to exist, as
        // substr throws when given npos.
        std::string const tail = read(first).substr(read(first).rfind("</Object>"));
        EXPECT_EQ(tail, read(second).substr(read(second).rfind("</Object>"))) << "the level's properties and regions";
    }
}

// Checks the order by comparing where each element is found in the written text, so all three must
// be found before their offsets mean anything: npos is the largest size_t and would pass as
// "later".
TEST_F(Screen_EditorWritingTest, TheWrittenFileHoldsTheObjectsThenTheLevelsPropertiesAndRegions)
{
    std::string const level = writeLevel(
        "regions", object("a", Vector2(2, 2), {{"Filename", "/Varno/Objects/crate.hs"}}) +
                       "<Properties><Property name=\"LevelTag\" value=\"regions\"/></Properties>"
                       "<Region tlCell=\"1,2\" brCell=\"30,40\"><Properties><Property name=\"FluidType\" "
                       "value=\"steam\"/></Properties></Region>");
    open(level);
    ASSERT_TRUE(save(store("r.xml")));
    std::string const text = read(store("r.xml"));
    size_t const objectAt = text.find("<Object name=\"a\">");
    size_t const levelAt = text.find("<Property name=\"LevelTag\" value=\"regions\"/>");
    size_t const regionAt = text.find("<Region tlCell=\"1,2\" brCell=\"30,40\">");
    ASSERT_NE(std::string::npos, objectAt);
    ASSERT_NE(std::string::npos, levelAt);
    ASSERT_NE(std::string::npos, regionAt);
    EXPECT_LT(objectAt, levelAt);
    EXPECT_LT(levelAt, regionAt);
    // The search starts at the region, so a fluid property written earlier, with an object or the
    // level, would not satisfy it.
    EXPECT_NE(std::string::npos, text.find("<Property name=\"FluidType\" value=\"steam\"/>", regionAt));
    // The position given as 2, 2 comes out with six decimals, and no grid location is written
    // beside it.
    EXPECT_NE(std::string::npos, text.find("<AbsoluteLocation value=\"2.000000 2.000000\"/>"));
    EXPECT_EQ(std::string::npos, text.find("GridLocation"));
}

// Each case gives the defaults of the box definition, the properties set on box a, and the texts
// expected for a. Keys that a case does not list are not checked.
TEST_F(Screen_EditorWritingTest, DefaultsAreLeftOutButTypeAndTheAngleAsItPrints)
{
    struct Case {
        char const* name;
        std::vector<std::pair<std::string, std::string>> defaults;
        std::vector<std::pair<std::string, std::string>> properties;
        std::vector<std::pair<std::string, std::string>> expected; // key and text, "<none>" for absent
    };
    // The angle cases show that texts decide, not numbers. An angle of 0 prints as "0": it equals
    // the default "0" and is left out, but differs from the default "0.0" and is written, though
    // both mean the same angle.
    std::vector<Case> const cases = {
        {"a default is left out, a changed value kept", {{"Shade", "red"}, {"Size", "2"}}, {{"Size", "3"}},
         {{"Shade", "<none>"}, {"Size", "3"}}},
        {"Type and the fluid and particle keys stay", {{"Type", "spout"}, {"StarType", "1"}, {"FluidType", "water"},
                                                       {"NumberParticles", "5"}, {"InitialFluidType0", "steam"}},
         {}, {{"Type", "spout"}, {"StarType", "1"}, {"FluidType", "water"}, {"NumberParticles", "5"},
              {"InitialFluidType0", "steam"}}},
        {"an angle that prints as its default goes", {{"Angle", "0"}}, {}, {{"Angle", "<none>"}}},
        {"an angle whose default prints otherwise stays", {{"Angle", "0.0"}}, {}, {{"Angle", "0"}}},
        {"a turned object keeps its angle", {{"Angle", "0"}}, {{"Angle", "90"}}, {{"Angle", "90"}}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case overwrites the same definition and the same level, so the level has to be
        // written and opened anew before saving.
        open(writeBoxes(c.defaults, c.properties));
        ASSERT_TRUE(save(store("d.xml")));
        auto const written = writtenObjects(store("d.xml"));
        ASSERT_EQ(3u, written.size());
        EXPECT_EQ("/Varno/Objects/t_box.hs", written[0].value("Filename"));
        for (auto const& e : c.expected)
            EXPECT_EQ(e.second, written[0].value(e.first)) << e.first;
    }
}

// The pipe carries its path in one PathPoints text, which is rewritten with eight decimals. The
// crate has numbered PathPos keys, which come back as they were given. Neither object may gain the
// other's form, or the path would stand in the file twice.
TEST_F(Screen_EditorWritingTest, APathIsWrittenAsItsPointStringWithEightDecimalsOrAsPoints)
{
    std::string const level = writeLevel(
        "paths", object("pipe", Vector2(2, 2), {{"Type", "pipe"}, {"Filename", "/Varno/Objects/pipe_segmented.hs"},
                                                {"PathPoints", "1.5 2,3 0"}}) +
                     object("crate", Vector2(8, 2), {{"Filename", "/Varno/Objects/crate.hs"}, {"PathPos0", "1.5 2"},
                                                     {"PathPos1", "3 0"}}));
    open(level);
    ASSERT_TRUE(save(store("p.xml")));
    auto const written = writtenObjects(store("p.xml"));
    ASSERT_EQ(2u, written.size());
    EXPECT_EQ("1.50000000 2.00000000,3.00000000 0.00000000", written[0].value("PathPoints"));
    EXPECT_EQ("<none>", written[0].value("PathPos0"));
    EXPECT_EQ("1.5 2", written[1].value("PathPos0"));
    EXPECT_EQ("3 0", written[1].value("PathPos1"));
    EXPECT_EQ("<none>", written[1].value("PathPoints"));
}

// Prints a position, reads it back and compares the numbers. With six decimals FLT_MAX takes 46
// characters and its negative 47, so the first row needs 94 with the blank. Text cut short would
// lose the second number or change its value.
TEST_F(Screen_EditorWritingTest, PositionsArePrintedWholeWhateverTheirSize)
{
    struct Row {
        Vector2 p;
    };
    for (Row const& row : {Row{Vector2(FLT_MAX, -FLT_MAX)}, Row{Vector2(-1.0e30f, 2.5f)}, Row{Vector2(0.0f, -0.5f)}}) {
        std::string const text = Screen_Editor::formatPosition(row.p);
        float x = 0.0f;
        float y = 0.0f;
        // sscanf returns how many numbers it read. Anything but 2 would leave x or y at its
        // starting 0, so the row stops here.
        ASSERT_EQ(2, std::sscanf(text.c_str(), "%f %f", &x, &y)) << text;
        EXPECT_FLOAT_EQ(row.p.x, x) << text;
        EXPECT_FLOAT_EQ(row.p.y, y) << text;
    }
    EXPECT_EQ("0.000000 -0.500000", Screen_Editor::formatPosition(Vector2(0.0f, -0.5f)));
}

TEST_F(Screen_EditorWritingTest, UnlinkingAConverterLeavesNoConverterInTheFile)
{
    std::string const level = writeLevel(
        "converter",
        object("spout", Vector2(2, 2), {{"Type", "spout"}, {"Filename", "/Varno/Objects/spout.hs"},
                                        {"ConnectedConverter", "conv"}}) +
            object("conv", Vector2(10, 2), {{"Type", "fluidconverter"}, {"Filename", "/Varno/Objects/fluid_converter.hs"}}));
    open(level);
    ASSERT_TRUE(save(store("c.xml")));
    EXPECT_EQ("conv", writtenObjects(store("c.xml"))[0].value("ConnectedConverter"));
    // Both ends are selected and already linked, so pressing the link widget takes the link away.
    // The spout is the first object of the level and so stays at index 0 in the file.
    select({"spout", "conv"});
    press(Screen_Editor::WIDGET_LINK);
    ASSERT_TRUE(save(store("c.xml")));
    EXPECT_EQ("<none>", writtenObjects(store("c.xml"))[0].value("ConnectedConverter"));
}

// The level is saved to the place it was opened from, so that opening it again finds the metafile
// beside it, under the same name with the ending .editordata.
TEST_F(Screen_EditorWritingTest, TheGroupsGoToTheMetafileAndReadBack)
{
    std::string const level = writeBoxes({{"Shade", "red"}});
    open(level);
    group({{"a", "b"}, {"c"}});
    // Starts as false, so the true expected below must come from saveLevel.
    bool metafile = false;
    ASSERT_TRUE(editor->saveLevel(store("Varno/Levels/boxes.xml"), metafile));
    EXPECT_TRUE(metafile);
    std::string const meta = read(store("Varno/Levels/boxes.editordata"));
    // Looks for the second group from one character past the start of the first. If there is no
    // first group, npos + 1 wraps to 0, the search again finds nothing and the assertion below
    // fails cleanly. "<Groups>" does not match, because of its closing bracket.
    size_t const second = meta.find("<Group>", meta.find("<Group>") + 1);
    ASSERT_NE(std::string::npos, second);
    // Cutting the text at the second group proves that a and b share the first one, not merely
    // that their names occur somewhere.
    std::string const firstGroup = meta.substr(0, second);
    EXPECT_NE(std::string::npos, firstGroup.find("<Object name=\"a\"/>"));
    EXPECT_NE(std::string::npos, firstGroup.find("<Object name=\"b\"/>"));
    EXPECT_NE(std::string::npos, meta.find("<Object name=\"c\"/>", second));
    EXPECT_NE(std::string::npos, meta.find("<LevelData>"));

    open(level);
    ASSERT_EQ(2u, editor->getGroups().size());
    // The names are looked up after reopening, so the groups are compared with the objects of the
    // newly read level. The order within a group counts as well.
    EXPECT_EQ((Screen_Editor::Group{named("a"), named("b")}), editor->getGroups()[0]);
    EXPECT_EQ((Screen_Editor::Group{named("c")}), editor->getGroups()[1]);
}

// A wrong root or broken XML yields no groups at all. In the third case the unknown name and the
// foreign element are skipped but their group stays as an empty one, and the second group keeps a
// while dropping the object without a name. That gives two groups, with sizes 0 and 1.
TEST_F(Screen_EditorWritingTest, AMetafileOfOtherRootsOrUnknownNamesGivesWhatMatches)
{
    std::string const level = writeBoxes({{"Shade", "red"}});
    struct Case {
        char const* name;
        char const* text;
        size_t groups;
        size_t firstSize;
    };
    for (Case const& c : {Case{"another root", "<Other><Groups><Group><Object name=\"a\"/></Group></Groups></Other>", 0, 0},
                          Case{"not XML", "<LevelData><Groups>", 0, 0},
                          Case{"names that match nothing", "<LevelData><Groups><Group><Object name=\"zz\"/><Note/>"
                                                           "</Group><Group><Object name=\"a\"/><Object/></Group>"
                                                           "</Groups></LevelData>", 2, 0}}) {
        SCOPED_TRACE(c.name);
        // The metafile has to be in place before open, which reads the groups along with the
        // level.
        content.write("Varno/Levels/boxes.editordata", c.text);
        open(level);
        ASSERT_EQ(c.groups, editor->getGroups().size());
        if (c.groups > 0) {
            EXPECT_EQ(c.firstSize, editor->getGroups()[0].size());
            // Index 1 is valid because the only case with any groups expects two, and the count
            // was asserted above.
            EXPECT_EQ(Screen_Editor::Group{named("a")}, editor->getGroups()[1]);
        }
    }
}

// The folders a and b appear in the copy's destination but not in the store's own path: the file
// is written to Varno/Levels/boxes.xml and is to be copied to Content/Varno/Levels/a/b/boxes.xml.
TEST_F(Screen_EditorWritingTest, ASaveWritesIntoTheUserStoreAndAsksForTheCopy)
{
    std::string const level = writeBoxes({{"Shade", "red"}});
    TestSupport::GameMessageLog messages;
    open(level, "", {"a", "b"});
    ASSERT_TRUE(editor->saveToUserStore());
    EXPECT_TRUE(std::filesystem::exists(store("Varno/Levels/boxes.xml")));
    ASSERT_EQ(1u, messages.count(Screen_Editor::COPY_MESSAGE_ID));
    EXPECT_EQ(store("Varno/Levels/boxes.xml"), messages.last(Screen_Editor::COPY_MESSAGE_ID)->getValueForKey("src")->asString());
    EXPECT_EQ("Content/Varno/Levels/a/b/boxes.xml", messages.last(Screen_Editor::COPY_MESSAGE_ID)->getValueForKey("dest")->asString());

    group({{"a"}});
    ASSERT_TRUE(editor->saveToUserStore());
    // The log keeps counting across both saves. The first, without groups, asked for one copy; the
    // second asks for two, the level and then its metafile, which makes 3. The last message is
    // therefore the metafile's.
    ASSERT_EQ(3u, messages.count(Screen_Editor::COPY_MESSAGE_ID));
    EXPECT_EQ(store("Varno/Levels/boxes.editordata"), messages.last(Screen_Editor::COPY_MESSAGE_ID)->getValueForKey("src")->asString());
    EXPECT_EQ("Content/Varno/Levels/a/b/boxes.editordata", messages.last(Screen_Editor::COPY_MESSAGE_ID)->getValueForKey("dest")->asString());
}

TEST_F(Screen_EditorWritingTest, ATestPlayWritesBothTempFilesAndAsksForNoCopy)
{
    open(writeBoxes({{"Shade", "red"}}));
    group({{"a", "b"}});
    // The log starts after open and group, so the count of 0 below concerns the test play's save
    // alone.
    TestSupport::GameMessageLog messages;
    ASSERT_TRUE(editor->saveForTestPlay());
    EXPECT_TRUE(std::filesystem::exists(store("metaTemp.xml")));
    EXPECT_TRUE(std::filesystem::exists(store("metaTemp.editordata")));
    EXPECT_EQ(0u, messages.count(Screen_Editor::COPY_MESSAGE_ID));
}

TEST_F(Screen_EditorWritingTest, AFailedWriteIsReportedAndNoCopyIsAskedFor)
{
    open(writeBoxes({{"Shade", "red"}}));
    // A file where the store's folder of levels should be.
    content.write("blocked/Varno", "not a folder");
    // Changed after open, so the level loads with the store as it was and the save is what meets
    // the blocked one. Its target lies below blocked/Varno, and no folder can be made beneath a
    // plain file.
    Varno::GameSettings::UserStoreBasePath = content.path() + "/blocked";
    TestSupport::GameMessageLog messages;
    TestSupport::LogCapture log;
    EXPECT_FALSE(editor->saveToUserStore());
    EXPECT_EQ(0u, messages.count(Screen_Editor::COPY_MESSAGE_ID));
    EXPECT_TRUE(log.contains("cannot write"));
    EXPECT_GE(log.countAtLeast(Tavrin::Logger::LOG_ERROR), 1u);
}

// Covers two ways out of the store: folder names taken from open, which stop saveToUserStore, and
// full paths handed straight to saveLevel. Each refusal must return false and leave its own
// message in the log.
TEST_F(Screen_EditorWritingTest, NoWriteLeavesTheUserStoreWhateverTheFoldersAndPaths)
{
    std::string const level = writeBoxes({{"Shade", "red"}});
    struct Case {
        char const* name;
        std::vector<std::string> folders;
    };
    for (Case const& c : {Case{"a parent folder", {"a", ".."}}, Case{"a folder with a slash", {"a/../../x"}},
                          Case{"an absolute folder", {"/tmp"}}, Case{"an empty folder", {""}},
                          Case{"this folder", {"."}}, Case{"a backslash", {"..\\x"}}}) {
        SCOPED_TRACE(c.name);
        open(level, "", c.folders);
        TestSupport::GameMessageLog messages;
        TestSupport::LogCapture log;
        EXPECT_FALSE(editor->saveToUserStore());
        EXPECT_EQ(0u, messages.count(Screen_Editor::COPY_MESSAGE_ID));
        EXPECT_TRUE(log.contains("nothing saved"));
    }
    // Opens the level without folders, so that the last bad folder list is gone and the path alone
    // causes each refusal below.
    open(level);
    // Comparing the start of the text would not be enough here. Three of these paths begin with
    // the store's own path: two climb out through "..", and the third names a neighbour, as
    // /r/storex/outside.xml does beside /r/store. The last is relative and so not rooted in the
    // store at all.
    for (std::string const& path : {content.path() + "/../outside.xml", std::string("/tmp/outside.xml"),
                                    content.path() + "/Varno/../../outside.xml", content.path() + "x/outside.xml",
                                    std::string("outside.xml")}) {
        SCOPED_TRACE(path);
        TestSupport::LogCapture log;
        EXPECT_FALSE(save(path));
        // This looks at the real file system, so a file left at one of these places by something
        // else would fail the test too.
        EXPECT_FALSE(std::filesystem::exists(path));
        EXPECT_TRUE(log.contains("not a file of the user store"));
    }
}

} // namespace
