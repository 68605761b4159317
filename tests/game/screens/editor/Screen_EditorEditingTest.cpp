// The editor's editing operations on a loaded level: selecting with groups,
// picking, the buttons and label, groups, ghosts, deleting, order, paste,
// tracks and the hand-over to the object shape editor.
#include "EditorFixture.h"

#include "game/objects/Fan.h"
#include "game/objects/Generator.h"
#include "game/objects/WaterBalloon.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace EditorTests;

namespace {

constexpr float PI = 3.14159265358979f;

// Tests built on this class write small level files, open them in the editor and compare lists of
// object names instead of pointers, since deleting, pasting and laying tracks change which objects
// exist. The name readers below use the editor directly, so a level has to be opened first.
class Screen_EditorEditingTest : public EditorFixture {
protected:
    void SetUp() override
    {
        // A failed ASSERT in the base SetUp returns from that function alone, so the failure has
        // to be asked for here before more is built on a half-made fixture.
        EditorFixture::SetUp();
        if (HasFatalFailure())
            return;
        writeDefinition("/Varno/Objects/t_box.hs", {{"Shade", "red"}});
    }

    // Boxes (2 cells a side, 1.6 units) at their positions, in this order.
    Screen_Editor& openBoxes(std::vector<std::pair<std::string, Vector2>> const& boxes,
                             std::string const& extra = std::string())
    {
        std::string xml;
        // The order of the list becomes the order in the file, and with it the order of records
        // and world objects. Picking and the order buttons depend on that: a later box lies over
        // an earlier one.
        for (auto const& b : boxes)
            xml += object(b.first, b.second, {{"Filename", "/Varno/Objects/t_box.hs"}});
        return open(writeLevel("boxes", xml + extra));
    }

    // A track piece whose sprite is width units wide at the cell size 0.8.
    void writeTrackPiece(std::string const& style, float width)
    {
        // The sprite's width is given in cells, so 2.6 units become 2.6 / 0.8 = 3.25 cells. The
        // shape stays the same whatever the width; the sprite is what differs between the track
        // tests.
        content.write("Varno/Objects/path_" + style + "_mid.hs",
                      "<InteractiveObject><Shapes><Shape><Point pos=\"-1 -0.2\"/><Point pos=\"-1 0.2\"/>"
                      "<Point pos=\"1 0.2\"/><Point pos=\"1 -0.2\"/></Shape></Shapes><Sprites>"
                      "<Sprite filename=\"/Varno/Sprites/crate.xml\" gridSize=\"" +
                          std::to_string(width / 0.8f) + " 1\"/></Sprites><DefaultProperties>"
                          "<Property name=\"Piece\" value=\"mid\"/></DefaultProperties></InteractiveObject>");
    }

    // The selection is keyed by object, so its own order says nothing about names or about what
    // was selected first. Sorting makes the result comparable with a fixed list.
    std::vector<std::string> selectedNames() const
    {
        std::vector<std::string> names;
        for (auto const& entry : editor->getSelection())
            names.push_back(entry.first->getName());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Left unsorted on purpose of the order tests: the first name is the rearmost object and the
    // last is the one in front.
    std::vector<std::string> recordNames() const
    {
        std::vector<std::string> names;
        for (auto const& r : editor->getRecords())
            names.push_back(r.object->getName());
        return names;
    }
    // The world keeps its own list of the same objects. Tests compare it next to recordNames()
    // because a delete or a move has to change both lists alike.
    std::vector<std::string> worldNames() const
    {
        std::vector<std::string> names;
        for (InteractiveObject* o : editor->getWorld()->getObjects())
            names.push_back(o->getName());
        return names;
    }
    // Names are sorted inside a group, but the groups keep their places, because a group's index
    // decides its highlight colour and a new group is expected at the end.
    std::vector<std::vector<std::string>> groupNames() const
    {
        std::vector<std::vector<std::string>> out;
        for (auto const& g : editor->getGroups()) {
            std::vector<std::string> names;
            for (InteractiveObject* o : g)
                names.push_back(o->getName());
            std::sort(names.begin(), names.end());
            out.push_back(names);
        }
        return out;
    }
    // Clears first, then adds the objects one at a time. Passing false adds just the named object
    // without the rest of its group, which is how a test can select part of a group; passing true
    // would bring the group along.
    void selectOnly(std::vector<std::string> const& names)
    {
        editor->selectObject(nullptr, true);
        for (std::string const& name : names)
            editor->selectObject(named(name), false);
    }
};

typedef std::vector<std::string> Names;

TEST_F(Screen_EditorEditingTest, SelectingAMemberSelectsItsGroupAndSelectingItAgainKeepsOnlyIt)
{
    openBoxes({{"a", {0, 0}}, {"b", {5, 0}}, {"c", {10, 0}}});
    group({{"a", "b"}});
    // The first call brings in b through the group. The second finds a already selected and
    // narrows the selection to it, which gives the user a way to reach one member without
    // ungrouping.
    editor->selectObject(named("a"), true);
    EXPECT_EQ(selectedNames(), (Names{"a", "b"}));
    editor->selectObject(named("a"), true);
    EXPECT_EQ(selectedNames(), (Names{"a"}));
    EXPECT_EQ(editor->getSelectionLabel(), "a [1]");
    editor->selectObject(nullptr, true);
    EXPECT_TRUE(editor->getSelection().empty());
    // With nothing selected the number in brackets counts the level's objects, here 3; with a
    // selection it counts the selected ones.
    EXPECT_EQ(editor->getSelectionLabel(), "No Selection [3]");
}

TEST_F(Screen_EditorEditingTest, PickingTakesTheTopmostVisibleObjectAndAMissClears)
{
    // Boxes are 1.6 wide, so "under" covers x from -0.8 to 0.8 and "over" from 0.2 to 1.8. The tap
    // at 0.5 hits both, and the later one in the list wins. The tap at 10.2 falls in "far", which
    // covers 9.2 to 10.8.
    openBoxes({{"under", {0, 0}}, {"over", {1, 0}}, {"far", {10, 0}}});
    EXPECT_TRUE(editor->selectObject(Vector2(0.5f, 0.0f), nullptr));
    EXPECT_EQ(selectedNames(), (Names{"over"}));
    EXPECT_TRUE(editor->isToolEnabled(Screen_Editor::WIDGET_DELETE));
    EXPECT_TRUE(editor->isToolEnabled(Screen_Editor::WIDGET_TO_FRONT));

    // A tap adds to the selection; order buttons want exactly one.
    EXPECT_TRUE(editor->selectObject(Vector2(10.2f, 0.3f), nullptr));
    EXPECT_EQ(selectedNames(), (Names{"far", "over"}));
    EXPECT_FALSE(editor->isToolEnabled(Screen_Editor::WIDGET_TO_FRONT));

    // A ghost is passed over for what lies under it.
    selectOnly({"over"});
    // Making "over" a ghost also empties the selection, so the next tap, which adds to what is
    // selected, leaves "under" alone in it.
    press(Screen_Editor::WIDGET_GHOST);
    EXPECT_TRUE(editor->selectObject(Vector2(0.5f, 0.0f), nullptr));
    EXPECT_EQ(selectedNames(), (Names{"under"}));

    // A tap that hits nothing returns false and drops the selection, and the buttons that work on
    // selected objects go off with it.
    EXPECT_FALSE(editor->selectObject(Vector2(30.0f, 30.0f), nullptr));
    EXPECT_TRUE(editor->getSelection().empty());
    for (int id : {Screen_Editor::WIDGET_DELETE, Screen_Editor::WIDGET_TO_FRONT, Screen_Editor::WIDGET_TO_BACK,
                   Screen_Editor::WIDGET_GHOST})
        EXPECT_FALSE(editor->isToolEnabled(id)) << id;
}

TEST_F(Screen_EditorEditingTest, ButtonsFollowTheNumberSelected)
{
    openBoxes({{"a", {0, 0}}, {"b", {5, 0}}, {"c", {10, 0}}});
    struct Row {
        Names selected;
        bool track;
        bool paste;
        bool group;
        char const* label;
    };
    // Track needs exactly two objects, its two ends; paste needs at least one and group at least
    // two. A null label means that the name shown for several objects is left open and just the
    // count in brackets is checked.
    std::vector<Row> const rows = {
        {{}, false, false, false, "No Selection [3]"},
        {{"b"}, false, true, false, "b [1]"},
        {{"a", "c"}, true, true, true, nullptr},
        {{"a", "b", "c"}, false, true, true, nullptr},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.selected.size());
        selectOnly(row.selected);
        EXPECT_EQ(editor->isToolEnabled(Screen_Editor::WIDGET_TRACK), row.track);
        EXPECT_EQ(editor->isToolEnabled(Screen_Editor::WIDGET_PASTE), row.paste);
        EXPECT_EQ(editor->isToolEnabled(Screen_Editor::WIDGET_GROUP), row.group);
        if (row.label != nullptr)
            EXPECT_EQ(editor->getSelectionLabel(), row.label);
        else
            EXPECT_NE(editor->getSelectionLabel().find(" [" + std::to_string(row.selected.size()) + "]"),
                      std::string::npos);
    }
}

TEST_F(Screen_EditorEditingTest, GroupButtonGroupsOrUngroups)
{
    struct Row {
        char const* name;
        std::vector<Names> before;
        Names selected;
        std::vector<Names> after;
    };
    // If the selection covers whole groups, those groups are dissolved. Otherwise the selected
    // objects leave their old groups and form a new one at the end of the list. With {a, b, c}
    // grouped and a, b selected, c stays behind in the first group and {a, b} follows it.
    std::vector<Row> const rows = {
        {"no groups", {}, {"a", "b"}, {{"a", "b"}}},
        {"part of a group", {{"a", "b", "c"}}, {"a", "b"}, {{"c"}, {"a", "b"}}},
        {"one whole group", {{"a", "b"}, {"c", "d"}}, {"c", "d"}, {{"a", "b"}}},
        {"several whole groups", {{"a", "b"}, {"c"}, {"d"}}, {"a", "b", "c"}, {{"d"}}},
        {"an empty group counts as whole", {{"a", "b"}, {}}, {"a"}, {{"a", "b"}}},
        {"members of two groups", {{"a", "b"}, {"c", "d"}}, {"b", "c"}, {{"a"}, {"d"}, {"b", "c"}}},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        openBoxes({{"a", {0, 0}}, {"b", {5, 0}}, {"c", {10, 0}}, {"d", {15, 0}}});
        group(row.before);
        // In the row with an empty group, a is just part of {a, b}, yet the empty group has no
        // unselected member and so counts as whole. The press therefore ungroups: the empty group
        // goes, {a, b} stays and no group {a} is made.
        selectOnly(row.selected);
        press(Screen_Editor::WIDGET_GROUP);
        EXPECT_EQ(groupNames(), row.after);
    }
}

TEST_F(Screen_EditorEditingTest, HighlightIsTheGroupsColourInTurnsOfFour)
{
    openBoxes({{"a", {0, 0}}, {"b", {5, 0}}, {"c", {10, 0}}, {"d", {15, 0}}, {"e", {20, 0}}, {"f", {25, 0}}});
    // Five groups share four colours, so the fifth, at index 4, comes round to colour 4 % 4 = 0.
    // An object in no group, like f, gets plain green.
    group({{"a"}, {"b"}, {"c"}, {"d"}, {"e"}});
    std::vector<Tavrin::Color> const& colours = editor->getGroupColors();
    ASSERT_EQ(colours.size(), 4u);
    EXPECT_EQ(editor->_getHighlightColor(named("b")), colours[1]);
    EXPECT_EQ(editor->_getHighlightColor(named("e")), colours[0]);
    EXPECT_EQ(editor->_getHighlightColor(named("f")), Tavrin::Color(0, 255, 0, 255));
}

TEST_F(Screen_EditorEditingTest, GhostsCannotBeSelectedUntilGhostWithNothingSelectedShowsThem)
{
    openBoxes({{"a", {0, 0}}, {"b", {5, 0}}, {"c", {10, 0}}});
    // Grouping a with c and then hiding a and b leaves a group with one hidden and one visible
    // member, the case in which selecting through the group could bring a ghost back.
    group({{"a", "c"}});
    selectOnly({"a", "b"});
    press(Screen_Editor::WIDGET_GHOST);
    EXPECT_TRUE(editor->getSelection().empty());
    EXPECT_FALSE(record("a")->visible);
    EXPECT_FALSE(record("b")->visible);

    // Asking for a ghost directly has to fail as well, not just tapping where it lies. The old
    // selection is already empty, so nothing may appear in it.
    editor->selectObject(named("b"), true);
    EXPECT_TRUE(editor->getSelection().empty());
    // Through its group only the visible member comes.
    editor->selectObject(named("c"), true);
    EXPECT_EQ(selectedNames(), (Names{"c"}));
    press(Screen_Editor::WIDGET_SELECT_ALL);
    EXPECT_EQ(selectedNames(), (Names{"c"}));
    EXPECT_EQ(editor->getSelectionLabel(), "c [1]");

    // The selection has to be cleared first: with c still selected the same button would hide c,
    // while with nothing selected it makes the hidden objects visible again.
    editor->selectObject(nullptr, true);
    press(Screen_Editor::WIDGET_GHOST);
    EXPECT_TRUE(record("a")->visible);
    EXPECT_TRUE(record("b")->visible);
    press(Screen_Editor::WIDGET_SELECT_ALL);
    EXPECT_EQ(selectedNames(), (Names{"a", "b", "c"}));
}

TEST_F(Screen_EditorEditingTest, DeletingGroupMembersShrinksThenRemovesTheGroup)
{
    openBoxes({{"a", {0, 0}}, {"b", {5, 0}}, {"c", {10, 0}}});
    group({{"a", "b"}});
    selectOnly({"a"});
    press(Screen_Editor::WIDGET_DELETE);
    // A group that shrinks to one member stays a group. It is removed once its last member is
    // deleted, as the second half of the test shows.
    EXPECT_EQ(groupNames(), (std::vector<Names>{{"b"}}));
    EXPECT_EQ(recordNames(), (Names{"b", "c"}));
    EXPECT_EQ(worldNames(), (Names{"b", "c"}));
    EXPECT_EQ(editor->getSelectionLabel(), "No Selection [2]");

    selectOnly({"b"});
    press(Screen_Editor::WIDGET_DELETE);
    EXPECT_TRUE(editor->getGroups().empty());
    EXPECT_EQ(worldNames(), (Names{"c"}));
    EXPECT_EQ(named("b"), nullptr);
}

TEST_F(Screen_EditorEditingTest, DeletingADoorOrASpoutLeavesNoHolderPointingAtIt)
{
    // Four kinds of link are set up: a generator to its door, a fan to its drain, a balloon to its
    // spout, and a spout to two others. The deleted objects are the targets, and the holders live
    // on, so a link that was not cleared would point at a destroyed object.
    std::string const xml =
        object("door", {0, 0}, {{"Type", "door"}}) +
        object("gen", {5, 0}, {{"Type", "generator"}, {"ConnectedDoor0", "door"}}) +
        object("drain", {10, 0}, {{"Type", "spout"}, {"SpoutType", "drain"}}) +
        object("fan", {15, 0}, {{"Type", "fan"}, {"FanType", "vacuum"}, {"ConnectedSpout", "drain"}}) +
        object("tap", {20, 0}, {{"Type", "spout"}, {"SpoutType", "openspout"}}) +
        object("balloon", {25, 0}, {{"Type", "waterballoon"}, {"ConnectedSpout", "tap"}}) +
        object("sink", {30, 0}, {{"Type", "spout"}, {"SpoutType", "drain"}, {"ConnectedSpout0", "tap"},
                                 {"ConnectedSpout1", "drain"}});
    open(writeLevel("linked", xml));
    auto* gen = dynamic_cast<Varno::Generator*>(named("gen"));
    auto* fan = dynamic_cast<Varno::Fan*>(named("fan"));
    auto* balloon = dynamic_cast<Varno::WaterBalloon*>(named("balloon"));
    ASSERT_TRUE(gen && fan && balloon);
    // The links must exist before the delete; otherwise the checks for empty links below would
    // pass without testing anything.
    ASSERT_EQ(gen->getDoors().size(), 1u);
    ASSERT_NE(fan->getDrain(), nullptr);
    ASSERT_NE(balloon->getAttachedSpout(), nullptr);

    selectOnly({"door", "drain", "tap"});
    press(Screen_Editor::WIDGET_DELETE);
    EXPECT_TRUE(gen->getDoors().empty());
    EXPECT_EQ(fan->getDrain(), nullptr);
    EXPECT_EQ(balloon->getAttachedSpout(), nullptr);
    // The record keeps spout links of its own besides those in the objects, and both of sink's
    // targets are deleted, so none may remain here.
    EXPECT_TRUE(record("sink")->spoutConnections.empty());

    // What is written names none of them.
    bool metafile = false;
    std::string const path = content.path() + "/written.xml";
    ASSERT_TRUE(editor->saveLevel(path, metafile));
    for (auto const& written : writtenObjects(path)) {
        for (auto const& p : written.properties) {
            // The prefix "Connected" is nine characters long and covers ConnectedDoor0,
            // ConnectedSpout and the numbered ConnectedSpout0 and ConnectedSpout1, so a name left
            // under any of these keys is found.
            if (p.first.compare(0, 9, "Connected") != 0)
                continue;
            EXPECT_NE(p.second, "door") << written.name << " " << p.first;
            EXPECT_NE(p.second, "drain") << written.name << " " << p.first;
            EXPECT_NE(p.second, "tap") << written.name << " " << p.first;
        }
    }
}

TEST_F(Screen_EditorEditingTest, OrderButtonsMoveTheOneSelectedObjectToEitherEnd)
{
    openBoxes({{"a", {0, 0}}, {"b", {5, 0}}, {"c", {10, 0}}});
    selectOnly({"a"});
    press(Screen_Editor::WIDGET_TO_FRONT);
    // Front is the end of both lists and back is their start: a, b, c becomes b, c, a, and sending
    // c to the back then gives c, b, a.
    EXPECT_EQ(recordNames(), (Names{"b", "c", "a"}));
    EXPECT_EQ(worldNames(), (Names{"b", "c", "a"}));
    selectOnly({"c"});
    press(Screen_Editor::WIDGET_TO_BACK);
    EXPECT_EQ(recordNames(), (Names{"c", "b", "a"}));
    EXPECT_EQ(worldNames(), (Names{"c", "b", "a"}));

    // With two objects selected the order buttons do nothing even when they are pressed, so both
    // lists keep their order.
    selectOnly({"a", "b"});
    press(Screen_Editor::WIDGET_TO_BACK);
    press(Screen_Editor::WIDGET_TO_FRONT);
    EXPECT_EQ(recordNames(), (Names{"c", "b", "a"}));
}

TEST_F(Screen_EditorEditingTest, PasteMakesCopiesFourRightAndFourDownAndSelectsOnlyThem)
{
    // The Note property is copied with the object and tells which source a copy came from, as
    // neither the copy's name nor the order of the selection does. The angle on a makes the
    // comparison of angles mean something.
    std::string const xml =
        object("a", {1, 2}, {{"Filename", "/Varno/Objects/t_box.hs"}, {"Angle", "30"}, {"Note", "first"}}) +
        object("b", {-3, 5}, {{"Filename", "/Varno/Objects/t_box.hs"}, {"Note", "second"}});
    open(writeLevel("paste", xml));
    group({{"a", "b"}});
    selectOnly({"a", "b"});
    press(Screen_Editor::WIDGET_PASTE);
    // The batch stays open after the press and is closed by the next frame, which is why the mode
    // is checked both before and after frame().
    EXPECT_EQ(editor->getBatchMode(), Screen_Editor::BM_PASTE);
    ASSERT_EQ(editor->getRecords().size(), 4u);
    ASSERT_EQ(editor->getSelection().size(), 2u);
    for (auto const& entry : editor->getSelection()) {
        InteractiveObject* copy = entry.first;
        EXPECT_NE(copy, named("a"));
        EXPECT_NE(copy, named("b"));
        std::string const note = recordOf(copy)->properties.getValueForKey("Note")->asString();
        InteractiveObject* source = named(note == "first" ? "a" : "b");
        SCOPED_TRACE(note);
        // World y grows upwards, so four down is minus 4: the copy of a goes from (1, 2) to (5,
        // -2) and that of b from (-3, 5) to (1, 1).
        EXPECT_NEAR(copy->getWorldPosition().x, source->getWorldPosition().x + 4.0f, 1e-4f);
        EXPECT_NEAR(copy->getWorldPosition().y, source->getWorldPosition().y - 4.0f, 1e-4f);
        EXPECT_NEAR(copy->getLocalAngle(), source->getLocalAngle(), 1e-5f);
    }
    // The level file gives the angle in degrees and the object holds radians, so 30 is expected as
    // about 0.5236.
    EXPECT_NEAR(named("a")->getLocalAngle(), 30.0f * PI / 180.0f, 1e-4f);
    // The copies join no group.
    EXPECT_EQ(groupNames(), (std::vector<Names>{{"a", "b"}}));
    frame();
    EXPECT_EQ(editor->getBatchMode(), Screen_Editor::BM_NONE);
}

TEST_F(Screen_EditorEditingTest, PastedSpoutsAreNamedOnSkippingNamesTaken)
{
    writeDefinition("/Varno/Objects/t_spout.hs", {{"Type", "spout"}, {"SpoutType", "openspout"}});
    std::string const xml = object("Spout3", {0, 0}, {{"Filename", "/Varno/Objects/t_spout.hs"}}) +
                            object("Spout4", {5, 0}, {{"Filename", "/Varno/Objects/t_spout.hs"}});
    open(writeLevel("spouts", xml));
    // Counting on from Spout3 gives Spout4, which is taken, so the copy becomes Spout5. That copy
    // is then the selection, and pasting it gives Spout6.
    selectOnly({"Spout3"});
    press(Screen_Editor::WIDGET_PASTE);
    frame();
    EXPECT_EQ(selectedNames(), (Names{"Spout5"}));
    press(Screen_Editor::WIDGET_PASTE);
    frame();
    EXPECT_EQ(selectedNames(), (Names{"Spout6"}));
}

TEST_F(Screen_EditorEditingTest, PasteSkipsACopyWhoseDefinitionIsGoneAndStillEnds)
{
    openBoxes({{"a", {0, 0}}, {"b", {5, 0}}});
    // The file is spoilt after the level has been opened, so the boxes exist but a new one can't
    // be built from it. Both copies fail, and the paste must still finish instead of leaving the
    // editor in its batch mode.
    content.write("Varno/Objects/t_box.hs", "not a definition");
    TestSupport::LogCapture log;
    selectOnly({"a", "b"});
    press(Screen_Editor::WIDGET_PASTE);
    EXPECT_EQ(editor->getRecords().size(), 2u);
    EXPECT_TRUE(log.contains("no copy made"));
    frame();
    EXPECT_EQ(editor->getBatchMode(), Screen_Editor::BM_NONE);
}

TEST_F(Screen_EditorEditingTest, TrackPiecesRunFromTheLeftEndAndTheRightEndTakesTheLastPlace)
{
    struct Row {
        float distance;
        int pieces;
        float rightEnd;
    };
    // Pieces 2.6 wide: steps of 2.5.
    std::vector<Row> const rows = {{11.0f, 3, 10.0f}, {12.0f, 4, 12.5f}, {3.0f, 1, 3.0f}, {4.0f, 1, 5.0f}};
    for (Row const& row : rows) {
        SCOPED_TRACE(row.distance);
        writeTrackPiece("locking", 2.6f);
        // The right end first in the file: the track still runs from the left.
        openBoxes({{"right", {2.0f + row.distance, 1.0f}}, {"left", {2.0f, 1.0f}}});
        selectOnly({"left", "right"});
        press(Screen_Editor::WIDGET_TRACK);
        ASSERT_EQ(editor->getRecords().size(), size_t(2 + row.pieces));
        for (int i = 0; i < row.pieces; ++i) {
            // The ends hold the first two records and the pieces are appended after them from left
            // to right, so piece i is record 2 + i. The ASSERT on the count above keeps this index
            // in range.
            InteractiveObject* piece = editor->getRecords()[size_t(2 + i)].object;
            // Confirms that the written sprite really has the intended width, since the expected
            // positions rest on it.
            EXPECT_NEAR(piece->getSpriteWorldSizeAt(0).x, 2.6f, 1e-4f);
            EXPECT_NEAR(piece->getWorldPosition().x, 2.0f + 2.5f * float(i + 1), 1e-4f) << i;
            EXPECT_NEAR(piece->getWorldPosition().y, 1.0f, 1e-4f);
        }
        EXPECT_NEAR(named("right")->getWorldPosition().x, 2.0f + row.rightEnd, 1e-4f);
        EXPECT_NEAR(named("left")->getWorldPosition().x, 2.0f, 1e-4f);
        // The ends stay selected together with the new pieces, so the finished track can be
        // handled as a whole.
        EXPECT_EQ(editor->getSelection().size(), size_t(2 + row.pieces));
        EXPECT_EQ(editor->getBatchMode(), Screen_Editor::BM_TRACK);
        frame();
        EXPECT_EQ(editor->getBatchMode(), Screen_Editor::BM_NONE);
    }
}

TEST_F(Screen_EditorEditingTest, TrackAlongASlopeTurnsItsEndsAndPieces)
{
    writeTrackPiece("smooth", 2.6f);
    writeDefinition("/Varno/Objects/t_smooth_end.hs", {{"Shade", "blue"}});
    // The ends are sqrt(36 + 64) = 10 apart, exactly four steps of 2.5. That makes three pieces
    // and five records, and b has no need to move from (6, 8).
    std::string const xml = object("a", {0, 0}, {{"Filename", "/Varno/Objects/t_smooth_end.hs"}}) +
                            object("b", {6, 8}, {{"Filename", "/Varno/Objects/t_box.hs"}});
    open(writeLevel("slope", xml));
    selectOnly({"a", "b"});
    press(Screen_Editor::WIDGET_TRACK);
    ASSERT_EQ(editor->getRecords().size(), 5u);
    float const angle = std::atan2(8.0f, 6.0f);
    // The style of the pieces follows the end whose definition file has "smooth" in its name; the
    // other end is an ordinary box.
    EXPECT_EQ(editor->getRecords()[2].definitionFile, "/Varno/Objects/path_smooth_mid.hs");
    // Starts at 0 because the two ends must be turned along the line as well, to atan2(8, 6),
    // about 0.927 radians.
    for (size_t i = 0; i < 5; ++i)
        EXPECT_NEAR(editor->getRecords()[i].object->getLocalAngle(), angle, 1e-5f) << i;
    EXPECT_NEAR(named("b")->getWorldPosition().x, 6.0f, 1e-4f);
    EXPECT_NEAR(named("b")->getWorldPosition().y, 8.0f, 1e-4f);
}

TEST_F(Screen_EditorEditingTest, ATrackOfPiecesTooNarrowToAdvanceIsRefused)
{
    // A step is the piece's width less 0.1, as 2.6 gives 2.5 above. Widths of 0.1 and 0.05
    // therefore give steps of 0 and -0.05, with which the track would never reach the right end.
    for (float width : {0.1f, 0.05f}) {
        SCOPED_TRACE(width);
        writeTrackPiece("locking", width);
        openBoxes({{"left", {0, 0}}, {"right", {11, 0}}});
        TestSupport::LogCapture log;
        selectOnly({"left", "right"});
        press(Screen_Editor::WIDGET_TRACK);
        // A refusal must leave no trace: no piece in either list, the same selection, the right
        // end in its place, and the mode back to none without waiting for a frame.
        EXPECT_EQ(recordNames(), (Names{"left", "right"}));
        EXPECT_EQ(worldNames(), (Names{"left", "right"}));
        EXPECT_EQ(selectedNames(), (Names{"left", "right"}));
        EXPECT_EQ(editor->getBatchMode(), Screen_Editor::BM_NONE);
        EXPECT_NEAR(named("right")->getWorldPosition().x, 11.0f, 1e-5f);
        EXPECT_TRUE(log.contains("no track"));
    }
}

TEST_F(Screen_EditorEditingTest, TrackWithoutAPieceDefinitionBuildsNothingAndEnds)
{
    // In front of the shipped piece: a file that is no definition.
    content.write("Varno/Objects/path_locking_mid.hs", "not a definition");
    openBoxes({{"left", {0, 0}}, {"right", {11, 0}}});
    TestSupport::LogCapture log;
    selectOnly({"left", "right"});
    press(Screen_Editor::WIDGET_TRACK);
    EXPECT_EQ(editor->getRecords().size(), 2u);
    // Unlike a track that was built, one that fails here has left its batch mode by the time the
    // press returns.
    EXPECT_EQ(editor->getBatchMode(), Screen_Editor::BM_NONE);
}

TEST_F(Screen_EditorEditingTest, ObjectEditorGetsThePathOrTheDefinition)
{
    openBoxes({{"plain", {0, 0}}, {"walker", {5, 0}}});
    Tavrin::PropertyList shape = editor->_objectEditorParameters(named("plain"));
    EXPECT_EQ(shape.getValueForKey("Object")->asString(), "/Varno/Objects/t_box.hs");
    EXPECT_FALSE(shape.keyExists("PathMode"));
    // Building the parameters also sets whether the level hides while covered, so this has to be
    // asked after the call. An object's definition is edited with the level hidden; a path is laid
    // over the visible level.
    EXPECT_TRUE(editor->getHideWhenCovered());

    // Giving the object a path is what switches the next call from its definition to path mode.
    editor->overridePointListForObject(named("walker"), {Vector2(1, 2), Vector2(3, 4)});
    EXPECT_EQ(record("walker")->pathPoints.size(), 2u);
    EXPECT_FALSE(record("walker")->pathAsPointString);
    Tavrin::PropertyList path = editor->_objectEditorParameters(named("walker"));
    EXPECT_FALSE(editor->getHideWhenCovered());
    EXPECT_EQ(path.getValueForKey("ObjectName")->asString(), "walker");
    EXPECT_EQ(path.getValueForKey("PathMode")->asInt(), 1);
    EXPECT_EQ(path.getValueForKey("DrawObject")->asInt(), 0);
    EXPECT_EQ(path.getValueForKey("PathPoint1")->asVector2(), Vector2(3, 4));
    // Points are numbered from 0, so a path of two fills PathPoint0 and PathPoint1 and nothing
    // after them.
    EXPECT_FALSE(path.keyExists("PathPoint2"));
    EXPECT_EQ(path.getValueForKey("DrawObjectGhostsAtPoints")->asInt(), 1);
    EXPECT_EQ(path.getValueForKey("PositionOnlyPath")->asInt(), 1);
    EXPECT_FALSE(path.keyExists("RecalculateCenter"));

    // An object without a record gets nothing.
    InteractiveObject stray(Vector2(0, 0), 0.0f, Vector2(1, 1), true, false);
    EXPECT_TRUE(editor->_objectEditorParameters(&stray).getEntries().empty());
    // There is nothing to compare here: for an object the editor has no record of, the call just
    // has to return without harm.
    editor->overridePointListForObject(&stray, {Vector2(1, 1)});
}

TEST_F(Screen_EditorEditingTest, PickingPassesOverAVacuumZoneAndUsesTheBoxOfAnObjectWithoutShapes)
{
    content.write("Varno/Objects/t_picture.hs", "<InteractiveObject><Sprites><Sprite filename=\"/Varno/Sprites/"
                                                "crate.xml\" gridSize=\"2 2\"/></Sprites><DefaultProperties>"
                                                "<Property name=\"Shade\" value=\"none\"/></DefaultProperties>"
                                                "</InteractiveObject>");
    std::string const xml =
        object("drain", {0, 0}, {{"Filename", "/Varno/Objects/t_box.hs"}, {"Type", "spout"}, {"SpoutType", "drain"},
                                 {"VacuumMaxD", "6"}, {"VacuumOn", "1"}}) +
        object("picture", {20, 0}, {{"Filename", "/Varno/Objects/t_picture.hs"}});
    open(writeLevel("zone", xml));
    InteractiveObject* drain = named("drain");
    int const zone = drain->getVacuumShapeIndex();
    // The zone is one of the drain's own shapes. A negative index would mean there is none, and it
    // would be used to index the shapes just below.
    ASSERT_GE(zone, 0);
    // A point of the zone outside the body.
    std::vector<Vector2> const& polygon = drain->getShapes()[size_t(zone)];
    Vector2 inZone(0, 0);
    bool found = false;
    for (Vector2 const& corner : polygon) {
        for (float t : {0.5f, 0.7f, 0.9f}) {
            // Tries points at 50, 70 and 90 percent of the way from the drain's centre to a corner
            // of the zone, and keeps the first one for which contains() reports the zone as the
            // shape hit, not the body.
            Vector2 const p = corner * t + drain->getWorldPosition() * (1.0f - t);
            int shape = -1;
            if (!found && drain->contains(p, shape) && shape == zone) {
                inZone = p;
                found = true;
            }
        }
    }
    // Without this check a failed search would leave inZone at the drain's own centre and test the
    // wrong place.
    ASSERT_TRUE(found);
    EXPECT_FALSE(editor->selectObject(inZone, nullptr));
    // The same drain can be picked by its body, so the miss before it comes from the zone and not
    // from the object as a whole.
    EXPECT_TRUE(editor->selectObject(drain->getWorldPosition(), nullptr));

    ASSERT_TRUE(named("picture")->getShapes().empty());
    // The picture has a sprite of 2 by 2 cells and no shapes, so its box reaches 0.8 to each side
    // of (20, 0) and holds this point.
    EXPECT_TRUE(editor->selectObject(Vector2(20.3f, -0.3f), nullptr));
    EXPECT_EQ(editor->getSelection().count(named("picture")), 1u);
}

TEST_F(Screen_EditorEditingTest, ANewObjectOutsideABatchBecomesTheSelection)
{
    openBoxes({{"a", {0, 0}}, {"b", {5, 0}}});
    group({{"a", "b"}});
    // Selects both a and b through their group, so the test shows that the new object replaces a
    // selection of several instead of joining it.
    editor->selectObject(named("a"), true);
    InteractiveObject* made = editor->addObject("/Varno/Objects/t_box.hs");
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(editor->getSelection().size(), 1u);
    EXPECT_EQ(editor->getSelection().begin()->first, made);
}

TEST_F(Screen_EditorEditingTest, APipeGoesToTheShapeEditorInPathModeAndTakesItsPathAsAPointString)
{
    std::string const xml = object("pipe", {2, 3}, {{"Filename", "/Varno/Objects/pipe_segmented.hs"},
                                                     {"Type", "pipe"}});
    open(writeLevel("pipes", xml));
    InteractiveObject* pipe = named("pipe");
    ASSERT_NE(pipe, nullptr);
    ASSERT_EQ(pipe->getObjectType(), InteractiveObject::OT_PIPE);
    Tavrin::PropertyList const list = editor->_objectEditorParameters(pipe);
    Vector2 const camera = editor->getCameraPos();
    EXPECT_EQ(list.getValueForKey("PathMode")->asInt(), 1);
    EXPECT_EQ(list.getValueForKey("RecalculateCenter")->asInt(), 1);
    EXPECT_FALSE(list.keyExists("PositionOnlyPath"));
    ASSERT_TRUE(record("pipe")->pathPoints.empty());
    // A pipe without a path is offered a starting one, 3 units long and centred on the camera, not
    // on the pipe at (2, 3).
    EXPECT_EQ(list.getValueForKey("PathPoint0")->asVector2(), camera + Vector2(-1.5f, 0.0f));
    EXPECT_EQ(list.getValueForKey("PathPoint1")->asVector2(), camera + Vector2(1.5f, 0.0f));
    Tavrin::PropertyList const fresh = editor->_newPipeEditorParameters(pipe);
    EXPECT_EQ(fresh.getValueForKey("PathPoint1")->asVector2(), camera + Vector2(1.5f, 0.0f));
    EXPECT_FALSE(fresh.keyExists("PathPoint2"));

    editor->overridePointListForObject(pipe, {Vector2(1.5f, 2.0f), Vector2(3.0f, 0.0f)});
    // For a pipe, setting the path also marks it to be saved as one string; the walker's path
    // above is not marked.
    EXPECT_TRUE(record("pipe")->pathAsPointString);
    bool metafile = false;
    std::string const path = content.path() + "/pipes_written.xml";
    ASSERT_TRUE(editor->saveLevel(path, metafile));
    auto const written = writtenObjects(path);
    ASSERT_EQ(written.size(), 1u);
    // The saved value has a space between x and y, a comma between points and eight decimals for
    // each number.
    EXPECT_EQ(written[0].value("PathPoints"), "1.50000000 2.00000000,3.00000000 0.00000000");
}

} // namespace
