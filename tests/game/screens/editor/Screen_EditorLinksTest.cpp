// Links between objects in the editor: the pairs the link button takes, what
// a press changes and undoes, and a deleted object leaving no link behind.
#include "EditorFixture.h"

#include "game/objects/Door.h"
#include "game/objects/Fan.h"
#include "game/objects/FluidConverter.h"
#include "game/objects/Generator.h"
#include "game/objects/Spout.h"
#include "game/objects/Switch.h"
#include "game/objects/WaterBalloon.h"

#include <gtest/gtest.h>

using namespace EditorTests;
using Varno::Door;
using Varno::Fan;
using Varno::Generator;
using Varno::Spout;
using Varno::WaterBalloon;

namespace {

// Every test begins with the level of openLinked() loaded in the editor. The tests then choose
// objects by name with select(), press a widget, and read the result from the editor's records,
// from the objects' own pointers, or from the text that links() makes of both. Tests that go
// through a table of cases load the level again for each case when a press would change it.
class Screen_EditorLinksTest : public EditorFixture {
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        // A fatal assertion in the fixture's SetUp only returns from that function, so without
        // this check a level would be opened on a half-built fixture.
        if (HasFatalFailure())
            return;
        openLinked();
    }

    // Three source spouts feeding a drain, a converter and a generator on the
    // first, a balloon on the second, a vacuum fan emptying into the drain, a
    // generator powering a door, and a switch driving a crate.
    void openLinked()
    {
        int slot = 0;
        // Each call takes the next place in a grid of ten columns, so no two objects share a spot:
        // slot 0 is (4, 12), slot 9 is (58, 12) and slot 10, the fan, starts the second row at (4,
        // 24).
        auto at = [&]() {
            Vector2 const where(4.0f + 6.0f * float(slot % 10), 12.0f + 12.0f * float(slot / 10));
            ++slot;
            return where;
        };
        std::string objects;
        for (char const* name : {"src1", "src2", "src3"})
            objects += object(name, at(), {{"Type", "spout"}, {"Filename", "/Varno/Objects/spout.hs"}});
        objects += object("src1b", at(), {{"Type", "spout"}, {"Filename", "/Varno/Objects/touch_spout.hs"}});
        // The shares are uneven on purpose of the checks below: 0.5, 0.3 and 0.2 add up to 1, and
        // any press that evens them out shows as a change.
        objects += object("drain", at(), {{"Type", "spout"}, {"Filename", "/Varno/Objects/basic_drain.hs"},
                                          {"ConnectedSpout0", "src1"}, {"ConnectedSpoutProbability0", "0.5"},
                                          {"ConnectedSpout1", "src2"}, {"ConnectedSpoutProbability1", "0.3"},
                                          {"ConnectedSpout2", "src3"}, {"ConnectedSpoutProbability2", "0.2"}});
        objects += object("conv", at(), {{"Type", "fluidconverter"}, {"Filename", "/Varno/Objects/fluid_converter.hs"}});
        objects += object("sw", at(), {{"Type", "switch"}, {"Filename", "/Varno/Objects/switch_flip.hs"},
                                       {"ConnectedObject0", "crate"}});
        objects += object("sw2", at(), {{"Type", "switch"}, {"Filename", "/Varno/Objects/switch_flip.hs"}});
        objects += object("crate", at(), {{"Filename", "/Varno/Objects/crate.hs"}});
        objects += object("balloon", at(), {{"Type", "waterballoon"}, {"Filename", "/Varno/Objects/waterballoon.hs"},
                                            {"ConnectedSpout", "src2"}});
        objects += object("fan", at(), {{"Type", "fan"}, {"Filename", "/Varno/Objects/fan.hs"}, {"FanType", "vacuum"},
                                        {"ConnectedSpout", "drain"}});
        objects += object("gen", at(), {{"Type", "generator"}, {"Filename", "/Varno/Objects/generator.hs"},
                                        {"ConnectedDoor0", "door"}});
        objects += object("door", at(), {{"Type", "door"}, {"Filename", "/Varno/Objects/door.hs"}});
        // This spout alone starts with a converter and a generator. So src1 and the drain have
        // neither at first, and a press that pairs them with conv or gen adds a link, while the
        // same press on src1x takes one away.
        objects += object("src1x", at(), {{"Type", "spout"}, {"Filename", "/Varno/Objects/spout.hs"},
                                          {"ConnectedConverter", "conv"}, {"ConnectedGenerator0", "gen"}});
        open(writeLevel("linked", objects));
    }

    // Gives null both when no object has the name and when the object is of another type, so a
    // caller that goes straight through the pointer must name an object of type T that is in the
    // level.
    template <class T>
    T* get(std::string const& name) const
    {
        return dynamic_cast<T*>(named(name));
    }

    // A missing link becomes the word "-", which keeps every line of links() in the same form
    // whether or not the link is set.
    static std::string nameOf(InteractiveObject const* o) { return o != nullptr ? o->getName() : "-"; }

    // Every link of the model as text, records and objects alike.
    std::string links() const
    {
        std::ostringstream text;
        for (auto const& r : editor->getRecords()) {
            InteractiveObject* o = r.object;
            text << o->getName() << ":";
            for (auto const& c : r.spoutConnections)
                text << " spout " << c.name << "@" << c.probability;
            for (auto const& n : r.connectedObjects)
                text << " drives " << n;
            // A drain's sources and a switch's targets are read from the record above, but the
            // links from here on are read from the live objects.
            if (auto* s = dynamic_cast<Spout*>(o)) {
                text << " converter " << nameOf(s->getConverter());
                for (auto* g : s->getGenerators())
                    text << " gen " << nameOf(g);
            }
            if (auto* f = dynamic_cast<Fan*>(o))
                text << " emptiesInto " << nameOf(f->getDrain());
            if (auto* b = dynamic_cast<WaterBalloon*>(o))
                text << " on " << nameOf(b->getAttachedSpout());
            if (auto* g = dynamic_cast<Generator*>(o))
                for (auto* d : g->getDoors())
                    text << " door " << nameOf(d);
            // The generator's line lists its doors and the door's line its generators, so a link
            // cut at one end only would still show at the other.
            if (auto* d = dynamic_cast<Door*>(o))
                for (auto* g : d->getGenerators())
                    text << " powered " << nameOf(g);
            text << "\n";
        }
        return text.str();
    }
};

TEST_F(Screen_EditorLinksTest, TheLoadedLinksAreInTheRecordsAndTheObjects)
{
    auto const* drain = record("drain");
    ASSERT_NE(nullptr, drain);
    ASSERT_EQ(3u, drain->spoutConnections.size());
    // Entry 1 is src2 with its 0.3, which shows that the numbered keys keep their order and that
    // each name stays with its own probability.
    EXPECT_FLOAT_EQ(0.3f, drain->spoutConnections[1].probability);
    EXPECT_EQ(std::set<std::string>{"crate"}, record("sw")->connectedObjects);
    EXPECT_EQ(named("conv"), get<Spout>("src1x")->getConverter());
    EXPECT_EQ(get<Spout>("drain"), get<Fan>("fan")->getDrain());
    EXPECT_EQ(get<Spout>("src2"), get<WaterBalloon>("balloon")->getAttachedSpout());
    EXPECT_TRUE(get<Door>("door")->hasGenerator(get<Generator>("gen")));
}

TEST_F(Screen_EditorLinksTest, TheLinkButtonTakesTheseTwoObjectPairsOnly)
{
    struct Row {
        std::vector<std::string> selected;
        bool linkable;
    };
    // The order of selection does not matter for the drain and its source: it comes first in one
    // row and second in another. A fan pairs with a drain but not with a source, a balloon the
    // other way round, and a switch takes anything here but another switch. One object, or three,
    // is no pair.
    std::vector<Row> const rows = {
        {{"drain", "src1"}, true},   {{"src1b", "drain"}, true},  {{"sw", "crate"}, true},
        {{"sw", "drain"}, true},     {{"sw", "sw2"}, false},      {{"src1", "conv"}, true},
        {{"drain", "conv"}, true},   {{"src1", "balloon"}, true}, {{"drain", "fan"}, true},
        {{"drain", "gen"}, true},    {{"door", "gen"}, true},     {{"src1", "src2"}, false},
        {{"crate", "door"}, false},  {{"src1", "fan"}, false},    {{"drain", "src1", "src2"}, false},
        {{"drain"}, false},          {{"balloon", "drain"}, false},
    };
    for (Row const& row : rows) {
        std::string label;
        for (auto const& n : row.selected)
            label += n + " ";
        SCOPED_TRACE(label);
        // The taps that make the selection set the button.
        select(row.selected);
        EXPECT_EQ(row.linkable, editor->isLinkButtonEnabled());
    }
}

TEST_F(Screen_EditorLinksTest, APressChangesTheLinkAndASecondPressPutsItBack)
{
    struct Row {
        std::vector<std::string> pair;
        std::string changed; // a line of links() that the first press must change
    };
    // Some pairs are linked at load, so the first press unlinks them: drain with src1, sw with
    // crate, src1x with conv, src2 with balloon, drain with fan, door with gen. The other four
    // start unlinked, and there the first press makes the link.
    std::vector<Row> const rows = {
        {{"drain", "src1"}, "drain:"}, {{"drain", "src1b"}, "drain:"}, {{"sw", "crate"}, "sw:"},
        {{"src1", "conv"}, "src1:"},     {{"src1x", "conv"}, "src1x:"},
        {{"drain", "conv"}, "drain:"}, {{"src2", "balloon"}, "balloon:"},
        {{"drain", "fan"}, "fan:"},    {{"drain", "gen"}, "drain:"},    {{"door", "gen"}, "door:"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.pair[0] + " " + row.pair[1]);
        // A fresh level for each row, because the drain's source rows leave its shares changed
        // even after the second press.
        openLinked();
        std::string const before = links();
        auto lineOf = [&](std::string const& all) {
            // The newline before the name and the colon after it keep "src1:" from matching inside
            // another line. The first line of the text has no newline before it, so a search that
            // finds nothing falls back to position 0, which is where src1 stands.
            size_t const at = all.find("\n" + row.changed);
            size_t const start = at == std::string::npos ? 0 : at + 1;
            return all.substr(start, all.find('\n', start) - start);
        };
        select(row.pair);
        press(Screen_Editor::WIDGET_LINK);
        std::string const once = links();
        EXPECT_NE(lineOf(before), lineOf(once)) << once;
        // The selection is still in place after the first press, so the same pair is toggled again
        // without a new select().
        press(Screen_Editor::WIDGET_LINK);
        std::string const twice = links();
        if (row.pair[0] == "drain" && (row.pair[1] == "src1" || row.pair[1] == "src1b")) {
            // The drain's shares are equal afterwards, whatever the file had.
            auto const& c = record("drain")->spoutConnections;
            // With src1 the list goes from 3 entries to 2 and back to 3, with src1b from 3 to 4
            // and back; both end at a third each, so the text cannot equal the one taken before.
            ASSERT_EQ(3u, c.size());
            for (auto const& entry : c)
                EXPECT_FLOAT_EQ(1.0f / 3.0f, entry.probability);
        } else {
            // The whole text is compared, not just the changed line, so the two presses must leave
            // every other object's links as they were too.
            EXPECT_EQ(before, twice);
        }
    }
}

TEST_F(Screen_EditorLinksTest, ADrainsSharesAreEqualAfterEveryPress)
{
    select({"drain", "src2"});
    press(Screen_Editor::WIDGET_LINK);
    // The reference is read again after the second press, so it relies on the record staying where
    // it is while links change.
    auto const& connections = record("drain")->spoutConnections;
    ASSERT_EQ(2u, connections.size());
    EXPECT_EQ("src1", connections[0].name);
    EXPECT_EQ("src3", connections[1].name);
    for (auto const& c : connections)
        EXPECT_FLOAT_EQ(0.5f, c.probability);
    // src1b is not a source yet, so this press adds it behind src1 and src3, and the shares go
    // from a half to a third each.
    select({"drain", "src1b"});
    press(Screen_Editor::WIDGET_LINK);
    ASSERT_EQ(3u, connections.size());
    EXPECT_EQ("src1b", connections[2].name);
    for (auto const& c : connections)
        EXPECT_FLOAT_EQ(1.0f / 3.0f, c.probability);
}

// With a spout: a balloon that hangs on any spout is taken off by the press,
// a free one is tied to the selected spout.
TEST_F(Screen_EditorLinksTest, ABalloonOnAnySpoutIsTakenOffAndAFreeOneIsTiedToTheSelectedSpout)
{
    auto* balloon = get<WaterBalloon>("balloon");
    ASSERT_EQ(get<Spout>("src2"), balloon->getAttachedSpout());
    // The balloon hangs on src2 while src3 is the spout selected, which tells taking off apart
    // from moving over.
    select({"src3", "balloon"});
    press(Screen_Editor::WIDGET_LINK);
    EXPECT_EQ(nullptr, balloon->getAttachedSpout()) << "taken off the other spout, not moved";
    EXPECT_EQ(nullptr, get<Spout>("src2")->getBalloon());
    EXPECT_EQ(nullptr, get<Spout>("src3")->getBalloon());
    // Same selection, but the balloon is free now, so this press ties it to src3. Both ends are
    // checked each time, since the balloon and the spout each hold a pointer to the other.
    press(Screen_Editor::WIDGET_LINK);
    EXPECT_EQ(get<Spout>("src3"), balloon->getAttachedSpout());
    EXPECT_EQ(balloon, get<Spout>("src3")->getBalloon());
    press(Screen_Editor::WIDGET_LINK);
    EXPECT_EQ(nullptr, balloon->getAttachedSpout());
    EXPECT_EQ(nullptr, get<Spout>("src3")->getBalloon());
}

TEST_F(Screen_EditorLinksTest, ADrainAndAConverterLinkAndUnlink)
{
    select({"drain", "conv"});
    press(Screen_Editor::WIDGET_LINK);
    EXPECT_EQ(named("conv"), get<Spout>("drain")->getConverter());
    press(Screen_Editor::WIDGET_LINK);
    EXPECT_EQ(nullptr, get<Spout>("drain")->getConverter());
    // src1x holds conv from the level on, and that does not stop another spout from being linked
    // to it.
    select({"src2", "conv"});
    press(Screen_Editor::WIDGET_LINK);
    EXPECT_EQ(named("conv"), get<Spout>("src2")->getConverter());
}

TEST_F(Screen_EditorLinksTest, ADeletedObjectLeavesNoLinkToItAnywhere)
{
    // The names cover both ends of the link kinds in the level. src2, for one, is a drain's source
    // and a balloon's spout at once, so its deletion has to clear two kinds of link.
    for (char const* gone : {"src1", "src2", "src1x", "drain", "conv", "crate", "balloon", "fan", "gen", "door", "sw"}) {
        SCOPED_TRACE(gone);
        openLinked();
        select({gone});
        // A failed assertion inside select() does not end this test by itself; going on would
        // press delete with the wrong selection.
        if (HasFatalFailure())
            return;
        press(Screen_Editor::WIDGET_DELETE);
        ASSERT_EQ(nullptr, named(gone));
        std::string const all = links();
        std::string const line = std::string(gone) + ":";
        // Only the object's own line may still name it.
        std::istringstream lines(all);
        for (std::string l; std::getline(lines, l);) {
            if (l.compare(0, line.size(), line) == 0)
                continue;
            std::istringstream words(l.substr(l.find(':') + 1));
            for (std::string w; words >> w;)
                EXPECT_NE(std::string(gone), w.substr(0, w.find('@'))) << l;
        }
        // And nothing the writer gives names it.
        std::string const file = content.path() + "/unlinked.xml";
        bool metafile = true;
        ASSERT_TRUE(editor->saveLevel(file, metafile));
        std::vector<WrittenObject> const written = writtenObjects(file);
        // Without this count, a file with too few objects would pass the loop below simply by
        // having nothing to look at.
        ASSERT_EQ(editor->getRecords().size(), written.size());
        for (WrittenObject const& w : written) {
            for (auto const& entry : w.properties) {
                // Nine is the length of "Connected", so one test covers the numbered and the
                // unnumbered link keys alike.
                if (entry.first.compare(0, 9, "Connected") == 0) {
                    EXPECT_NE(std::string(gone), entry.second) << w.name << " " << entry.first;
                }
            }
        }
        // links() takes a switch's targets from the record, so the list held by the switch object
        // itself needs its own check.
        if (std::string(gone) == "crate") {
            EXPECT_TRUE(get<Varno::Switch>("sw")->getConnectedObjects().empty());
        }
    }
}

TEST_F(Screen_EditorLinksTest, ADrainWhoseSourcesAreDeletedKeepsAnEvenOrEmptyList)
{
    auto deleteOne = [this](char const* name) {
        select({name});
        press(Screen_Editor::WIDGET_DELETE);
    };
    deleteOne("src1");
    ASSERT_NE(nullptr, record("drain"));
    auto const& connections = record("drain")->spoutConnections;
    ASSERT_EQ(2u, connections.size());
    for (auto const& c : connections)
        EXPECT_FLOAT_EQ(0.5f, c.probability);
    // The records are looked up anew after these deletions rather than through the reference
    // above, as removing records from a list can move the ones that stay.
    deleteOne("src2");
    deleteOne("src3");
    ASSERT_NE(nullptr, record("drain"));
    // With the last source gone there are no shares to even out; the drain itself stays, with an
    // empty list.
    EXPECT_TRUE(record("drain")->spoutConnections.empty());
}

} // namespace
