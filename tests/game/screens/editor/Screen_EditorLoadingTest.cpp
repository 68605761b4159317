// Loading a level into the editor: a record per object with the link and path
// keys moved out, names for new objects, and new objects from definitions.
#include "EditorFixture.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

using namespace EditorTests;

namespace {

// The tests write small levels of boxes, open them, and compare the records with the keys that
// went in. The definitions from SetUp have to be on disk before a level is opened or an object is
// added, since both draw on them. The box definition has no Type, which makes its objects plain
// ones, and its Shade and Size serve as the defaults that a level may override.
class Screen_EditorLoadingTest : public EditorFixture {
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        if (HasFatalFailure())
            return;
        writeDefinition("/Varno/Objects/t_box.hs", {{"Shade", "red"}, {"Size", "2"}});
        writeDefinition("/Varno/Objects/t_spout.hs", {{"Type", "spout"}, {"SpoutType", "openspout"}});
        writeDefinition("/Varno/Objects/t_bomb.hs", {{"Type", "bomb"}});
    }
    // The list is taken by value, so the Filename is added to a copy and the caller's keys stay as
    // they are. All boxes lie at (4, 4), which the parent test relies on.
    static std::string box(std::string const& name, std::vector<std::pair<std::string, std::string>> extra = {})
    {
        extra.push_back({"Filename", "/Varno/Objects/t_box.hs"});
        return object(name, Vector2(4, 4), extra);
    }
};

TEST_F(Screen_EditorLoadingTest, NumberedLinkKeysStopAtTheFirstMissingNumber)
{
    // Each of the four lists has a number 0 and a number 2 but no 1, so reading takes the first
    // entry and stops.
    open(writeLevel("gaps", box("a", {{"ConnectedSpout0", "s0"}, {"ConnectedSpoutProbability0", "0.25"},
                                       {"ConnectedSpout2", "s2"}, {"ConnectedSpoutProbability2", "0.5"},
                                       {"ConnectedObject0", "o0"}, {"ConnectedObject2", "o2"},
                                       {"ConnectedGenerator0", "g0"}, {"ConnectedGenerator2", "g2"},
                                       {"ConnectedDoor0", "d0"}, {"ConnectedDoor2", "d2"}})));
    auto const* a = record("a");
    ASSERT_NE(nullptr, a);
    ASSERT_EQ(1u, a->spoutConnections.size());
    EXPECT_EQ("s0", a->spoutConnections[0].name);
    EXPECT_FLOAT_EQ(0.25f, a->spoutConnections[0].probability);
    EXPECT_EQ(std::set<std::string>{"o0"}, a->connectedObjects);
    struct Row {
        char const* key;
        bool kept;
    };
    // Keys that were read are moved out of the properties. Those past the gap were never reached,
    // so they stay behind as ordinary properties.
    for (Row const& row : {Row{"ConnectedSpout0", false}, Row{"ConnectedSpoutProbability0", false},
                           Row{"ConnectedObject0", false}, Row{"ConnectedGenerator0", false},
                           Row{"ConnectedDoor0", false}, Row{"ConnectedSpout2", true},
                           Row{"ConnectedSpoutProbability2", true}, Row{"ConnectedObject2", true},
                           Row{"ConnectedGenerator2", true}, Row{"ConnectedDoor2", true}})
        EXPECT_EQ(row.kept, a->properties.keyExists(row.key)) << row.key;
}

TEST_F(Screen_EditorLoadingTest, AMissingProbabilityCountsAsOneAndUnnumberedLinksGo)
{
    // The unnumbered ConnectedSpout is dropped from the properties but does not join the list: s0
    // is the only entry, and without a probability key it counts as 1.
    open(writeLevel("plain", box("a", {{"ConnectedSpout0", "s0"}, {"ConnectedSpout", "x"}, {"ConnectedConverter", "c"}})));
    auto const* a = record("a");
    ASSERT_NE(nullptr, a);
    ASSERT_EQ(1u, a->spoutConnections.size());
    EXPECT_FLOAT_EQ(1.0f, a->spoutConnections[0].probability);
    EXPECT_FALSE(a->properties.keyExists("ConnectedSpout"));
    EXPECT_FALSE(a->properties.keyExists("ConnectedConverter"));
}

TEST_F(Screen_EditorLoadingTest, PathKeysBecomeThePathAndItsForm)
{
    struct Case {
        char const* name;
        std::vector<std::pair<std::string, std::string>> keys;
        std::vector<Vector2> points;
        bool asString;
        bool editorDefault;
    };
    // In "1 2,3" the comma parts the points and the second has only an x, so its y becomes 0.
    // PathPos3 is not read because PathPos2 is missing. When both forms are present, the string's
    // points come first, and the path no longer counts as a point string. PathEditorDefault is a
    // yes only for 1.
    std::vector<Case> const cases = {
        {"a point string, a number missing", {{"PathPoints", "1 2,3"}}, {Vector2(1, 2), Vector2(3, 0)}, true, false},
        {"separate points", {{"PathPos0", "5 6"}, {"PathPos1", "7 8"}, {"PathPos3", "9 9"}},
         {Vector2(5, 6), Vector2(7, 8)}, false, false},
        {"both, the string first", {{"PathPoints", "1 2"}, {"PathPos0", "5 6"}}, {Vector2(1, 2), Vector2(5, 6)}, false, false},
        {"the shape editor opens in path mode", {{"PathEditorDefault", "1"}}, {}, false, true},
        {"any other number is no", {{"PathEditorDefault", "2"}}, {}, false, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        open(writeLevel("path", box("a", c.keys)));
        auto const* a = record("a");
        ASSERT_NE(nullptr, a);
        ASSERT_EQ(c.points.size(), a->pathPoints.size());
        for (size_t i = 0; i < c.points.size(); ++i) {
            EXPECT_FLOAT_EQ(c.points[i].x, a->pathPoints[i].x);
            EXPECT_FLOAT_EQ(c.points[i].y, a->pathPoints[i].y);
        }
        EXPECT_EQ(c.asString, a->pathAsPointString);
        EXPECT_EQ(c.editorDefault, a->pathEditorDefault);
        // PathPos3 is not in this list, as it lies past the gap in its case.
        for (char const* key : {"PathPoints", "PathPos0", "PathPos1", "PathEditorDefault"})
            EXPECT_FALSE(a->properties.keyExists(key)) << key;
    }
}

TEST_F(Screen_EditorLoadingTest, RecordsFollowTheWorldsObjectsAndKnowTheirDefaults)
{
    // Only a sets Shade itself. Its record holds "blue" next to the default "red", while b, which
    // sets nothing, gets "red" filled into its own properties.
    open(writeLevel("two", box("a", {{"Shade", "blue"}}) + box("b")));
    ASSERT_TRUE(editor->isLevelLoaded());
    auto const& records = editor->getRecords();
    ASSERT_EQ(editor->getWorld()->getObjects().size(), records.size());
    ASSERT_EQ(2u, records.size());
    EXPECT_EQ(std::string("a"), records[0].object->getName());
    EXPECT_EQ("/Varno/Objects/t_box.hs", records[0].definitionFile);
    EXPECT_EQ("blue", records[0].properties.getValueForKey("Shade")->asString());
    EXPECT_EQ("red", records[0].defaultProperties.getValueForKey("Shade")->asString());
    EXPECT_EQ("red", records[1].properties.getValueForKey("Shade")->asString());
    EXPECT_TRUE(records[1].visible);
    // Numbering goes on from the record count: two records, so the next number is 3.
    EXPECT_EQ(3, editor->getNextObjectNumber());
    EXPECT_TRUE(editor->getGroups().empty()) << "no metafile";
}

TEST_F(Screen_EditorLoadingTest, NewObjectsAreNamedOnFromTheRecordCountSkippingNamesTaken)
{
    std::string objects;
    // Eleven boxes and the one named Spout13 make 12 records, so the first number to try is 13.
    // That name is taken, and the new spout becomes Spout14.
    for (int i = 0; i < 11; ++i)
        objects += box("box" + std::to_string(i));
    objects += box("Spout13");
    open(writeLevel("twelve", objects));
    ASSERT_EQ(12u, editor->getRecords().size());
    InteractiveObject* spout = editor->addObject("/Varno/Objects/t_spout.hs");
    ASSERT_NE(nullptr, spout);
    EXPECT_STREQ("Spout14", spout->getName());
    EXPECT_EQ(InteractiveObject::OT_SPOUT, spout->getObjectType());
    InteractiveObject* bomb = editor->addObject("/Varno/Objects/t_bomb.hs");
    ASSERT_NE(nullptr, bomb);
    // One counter serves all types, so the bomb goes on with 15 instead of starting a count of its
    // own. An object whose definition gives no type is called "Object".
    EXPECT_STREQ("Bomb15", bomb->getName());
    InteractiveObject* plain = editor->addObject("/Varno/Objects/t_box.hs");
    ASSERT_NE(nullptr, plain);
    EXPECT_STREQ("Object16", plain->getName());
    EXPECT_EQ(InteractiveObject::OT_PLAIN, plain->getObjectType());
    // The 12 loaded objects and the three added ones.
    EXPECT_EQ(15u, editor->getWorld()->getObjects().size());
}

TEST_F(Screen_EditorLoadingTest, ANewObjectTakesItsDefaultsAndFillsInOlderRecordsOfItsDefinition)
{
    open(writeLevel("older", box("a")));
    // What an older record lacks of its definition, as a record read before a key was added.
    writeDefinition("/Varno/Objects/t_box.hs", {{"Shade", "red"}, {"Size", "2"}, {"Glow", "1"}});
    InteractiveObject* added = editor->addObject("/Varno/Objects/t_box.hs");
    ASSERT_NE(nullptr, added);
    auto const* fresh = recordOf(added);
    ASSERT_NE(nullptr, fresh);
    EXPECT_EQ("/Varno/Objects/t_box.hs", fresh->properties.getValueForKey("Filename")->asString());
    EXPECT_EQ("1", fresh->properties.getValueForKey("Glow")->asString());
    auto const* a = record("a");
    ASSERT_NE(nullptr, a);
    // The older record gets the new key in its properties as well as in its defaults, though only
    // the new object was asked for.
    ASSERT_TRUE(a->properties.keyExists("Glow"));
    EXPECT_EQ("1", a->defaultProperties.getValueForKey("Glow")->asString());
    // A new object is placed at the camera's position.
    EXPECT_EQ(editor->getCameraPos().x, added->getWorldPosition().x);
}

TEST_F(Screen_EditorLoadingTest, ADefinitionThatCannotBeReadMakesNoObject)
{
    open(writeLevel("one", box("a")));
    // Well-formed XML with the wrong root element, so this case fails at a later step than the
    // file that does not exist.
    content.write("Varno/Objects/t_broken.hs", "<NotAnObject/>");
    TestSupport::LogCapture log;
    for (char const* file : {"/Varno/Objects/t_missing.hs", "/Varno/Objects/t_broken.hs"}) {
        SCOPED_TRACE(file);
        EXPECT_EQ(nullptr, editor->addObject(file));
        // A failed attempt must leave neither a record nor a world object, as the two lists are
        // expected to match one to one.
        EXPECT_EQ(1u, editor->getRecords().size());
        EXPECT_EQ(1u, editor->getWorld()->getObjects().size());
    }
    EXPECT_TRUE(log.contains("no object made"));
}

TEST_F(Screen_EditorLoadingTest, NamesTheNodeWouldCutAlikeAreMadeUnique)
{
    // A node keeps 47 characters of a name. With one more letter, both names are 48 long and would
    // be cut to the same 47.
    std::string const stem(47, 'n');
    open(writeLevel("long", box(stem + "A") + box(stem + "B") + box("c", {{"ConnectedObject0", stem + "A"}})));
    ASSERT_EQ(3u, editor->getRecords().size());
    std::string const first = editor->getRecords()[0].object->getName();
    std::string const second = editor->getRecords()[1].object->getName();
    EXPECT_EQ(stem, first);
    // The first object keeps the cut name and the second gets another one that still fits in 47
    // characters, so looking up by name finds the right object.
    EXPECT_NE(first, second);
    EXPECT_LE(second.size(), 47u);
    EXPECT_EQ(editor->getRecords()[1].object, named(second));
    // The link names the object by what the node kept of its name.
    EXPECT_EQ(std::set<std::string>{stem}, record("c")->connectedObjects);
}

TEST_F(Screen_EditorLoadingTest, AnOpenNameFitsTheNodeWholeAndUnique)
{
    open(writeLevel("one", box("a")));
    // At 60 characters the prefix alone is over the limit, so it is the prefix that has to be
    // shortened to leave room for the number.
    std::string const prefix(60, 'p');
    std::string const a = editor->_getOpenObjectName(prefix);
    // No object is added between the two calls, so the names differ only if asking for a name
    // already uses up its number.
    std::string const b = editor->_getOpenObjectName(prefix);
    EXPECT_LE(a.size(), 47u);
    EXPECT_LE(b.size(), 47u);
    EXPECT_NE(a, b);
    // One record is loaded, so the first number given out is 2.
    EXPECT_EQ('2', a.back()) << "the number survives the cut";
}

TEST_F(Screen_EditorLoadingTest, AnObjectWithAParentKeepsItsPlaceAsARoot)
{
    // Both boxes are written at (4, 4) and the base is turned by 90. If the child were attached,
    // its place and angle would be taken relative to the base and come out different; as a root it
    // stays at (4, 4) with angle 0.
    open(writeLevel("parent", box("base", {{"Angle", "90"}}) + box("child", {{"Parent", "base"}})));
    InteractiveObject* child = named("child");
    ASSERT_NE(nullptr, child);
    EXPECT_EQ(nullptr, child->mParent);
    EXPECT_NEAR(4.0f, child->getWorldPosition().x, 1e-4f);
    EXPECT_NEAR(4.0f, child->getWorldPosition().y, 1e-4f);
    EXPECT_NEAR(0.0f, child->getWorldAngle(), 1e-4f);
    EXPECT_EQ(nullptr, named("base")->mFirstChild);
}

TEST_F(Screen_EditorLoadingTest, AMissingLevelLoadsAsNoObjectsAndTakesNewOnes)
{
    open("/Varno/Levels/nowhere.png");
    // A level that cannot be found still counts as loaded, with an empty world that can be built
    // up: no records, so numbering starts at 1.
    EXPECT_TRUE(editor->isLevelLoaded());
    EXPECT_TRUE(editor->getRecords().empty());
    EXPECT_EQ(1, editor->getNextObjectNumber());
    InteractiveObject* spout = editor->addObject("/Varno/Objects/t_spout.hs");
    ASSERT_NE(nullptr, spout);
    EXPECT_STREQ("Spout1", spout->getName());
    EXPECT_EQ(1u, editor->getRecords().size());
}

TEST_F(Screen_EditorLoadingTest, ScreenParametersGiveTheFoldersAndTheCamera)
{
    std::string const level = writeLevel("one", box("a"));
    // A new editor takes the place of the fixture's, so that the level and camera can only come
    // from loadPropertyList() below.
    editor.reset(new Screen_Editor());
    Tavrin::PropertyList parameters;
    parameters.setValueForKey("Level", Tavrin::Property(level));
    // The size says how many numbered Folder keys follow, here Folder0 and Folder1.
    parameters.setValueForKey("FolderSize", Tavrin::Property(2));
    parameters.setValueForKey("Folder0", Tavrin::Property("LP_ONE"));
    parameters.setValueForKey("Folder1", Tavrin::Property("more"));
    parameters.setValueForKey("CameraPos", Tavrin::Property(Vector2(3, 4)));
    editor->loadPropertyList(parameters);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ((std::vector<std::string>{"LP_ONE", "more"}), editor->getFolders());
    EXPECT_EQ(level, editor->getLevelPath());
    EXPECT_FLOAT_EQ(3.0f, editor->getCameraPos().x);
    // The size is not among the parameters; 64 by 96 is what the editor has without being told.
    EXPECT_FLOAT_EQ(64.0f, editor->getCameraSize().x);
    EXPECT_FLOAT_EQ(96.0f, editor->getCameraSize().y);
    EXPECT_EQ(1u, editor->getRecords().size());
}

} // namespace
