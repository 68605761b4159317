// New objects from the shipped definitions: a palette pick makes the kind its
// definition names, every kind the World builds is made as that kind and the
// level file keeps it, the levels and the definitions agree on every kind, and
// the track button lays the shipped rail pieces, which the level file keeps.
#include "EditorFixture.h"

#include "engine/core/StringHelper.h"
#include "game/objects/AlgaeHider.h"
#include "game/objects/Bomb.h"
#include "game/objects/Collectible.h"
#include "game/objects/Door.h"
#include "game/objects/Fan.h"
#include "game/objects/Floater.h"
#include "game/objects/FluidConverter.h"
#include "game/objects/Generator.h"
#include "game/objects/Pipe.h"
#include "game/objects/Portal.h"
#include "game/objects/PuffwickVacuum.h"
#include "game/objects/Spout.h"
#include "game/objects/StarSeed.h"
#include "game/objects/Switch.h"
#include "game/objects/WaterBalloon.h"
#include "game/world/BuiltInObjectTypes.h"
#include "support/FileText.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <typeindex>
#include <typeinfo>

using namespace EditorTests;

namespace {

// Drives a real editor through the fixture: a test opens a level, adds objects with addObject or
// lays them with the track button, then compares the live object with the record the editor keeps
// for it. Several tests go on to save the level and open it again from the written file. Objects
// are matched across that reopening by name, so names, types and positions are copied out
// beforehand and no earlier pointer is used afterwards. Definitions are picked out by their full
// path, such as /Varno/Objects/spout.hs.
typedef std::function<bool(InteractiveObject*)> KindCheck;

// The check rests on dynamic_cast, so an object of a class derived from Kind passes too, and a
// null object gives false. Where the exact class matters, the tests compare typeid instead.
template <class Kind>
KindCheck is()
{
    return [](InteractiveObject* object) { return dynamic_cast<Kind*>(object) != nullptr; };
}

std::string typeOf(Tavrin::PropertyList const& list)
{
    Tavrin::Property const* type = list.getValueForKey("Type");
    return type != nullptr ? Tavrin::StringHelper::toLower(type->asString()) : "<none>";
}

class Screen_EditorNewObjectTest : public EditorFixture {
protected:
    std::string store(std::string const& relative) const { return content.path() + "/" + relative; }

    bool save(std::string const& path)
    {
        bool metafile = true;
        return editor->saveLevel(path, metafile);
    }

    // Matches the whole path exactly and returns pointers to the records themselves, not copies.
    // Callers ask again after a button press or a reopening rather than keep an old result.
    std::vector<Screen_Editor::ObjectData const*> recordsOf(std::string const& definition) const
    {
        std::vector<Screen_Editor::ObjectData const*> out;
        for (auto const& r : editor->getRecords())
            if (r.definitionFile == definition)
                out.push_back(&r);
        return out;
    }

    // Two objects of the shipped floodgate, the first where it is and the
    // second `distance` to its right.
    void openWithEnds(float distance)
    {
        // Opening the level afresh undoes whatever an earlier row of the calling test laid or
        // moved, so each row starts from the shipped positions.
        open("/Varno/Levels/LP_TWO/floodgate.png");
        InteractiveObject* left = named("star_pit");
        InteractiveObject* right = named("star_fall");
        ASSERT_NE(nullptr, left);
        ASSERT_NE(nullptr, right);
        // The offset has no vertical part, so both ends lie on one level line and the distance
        // alone decides how many pieces fit.
        right->setLocalPosition(left->getWorldPosition() + Vector2(distance, 0.0f));
        // Moving the object by hand is followed by recomputing its global shape here, so that the
        // selection and the button press that come next work from the new place.
        right->_updateGlobalShape(true);
        select({"star_pit", "star_fall"});
    }
};

// Checks three things for each file: the class of the new object, the start of the name it is
// given, and that its record still has the Type of its definition.
TEST_F(Screen_EditorNewObjectTest, EveryShippedDefinitionOfAKindTheEditorBuildsComesOutAsThatKind)
{
    struct Row {
        char const* file;
        KindCheck kind;
        // What the generated name must begin with. It need not be the class name: a StarSeed is
        // named "Seedling".
        char const* prefix;
    };
    // Several files may lead to one class. The five Spout rows differ in their definitions but
    // must all give a Spout with the same name prefix.
    std::vector<Row> const rows = {
        {"spout.hs", is<Varno::Spout>(), "Spout"},
        {"basic_drain.hs", is<Varno::Spout>(), "Spout"},
        {"goal_intake.hs", is<Varno::Spout>(), "Spout"},
        {"particlinator.hs", is<Varno::Spout>(), "Spout"},
        {"touch_spout.hs", is<Varno::Spout>(), "Spout"},
        {"star.hs", is<Varno::StarSeed>(), "Seedling"},
        {"star_poison.hs", is<Varno::StarSeed>(), "Seedling"},
        {"bomb.hs", is<Varno::Bomb>(), "Bomb"},
        {"switch_flip.hs", is<Varno::Switch>(), "Switch"},
        {"switch_momentary.hs", is<Varno::Switch>(), "Switch"},
        {"collectible_gear.hs", is<Varno::Collectible>(), "Collectible"},
        {"collectible_lantern.hs", is<Varno::Collectible>(), "Collectible"},
        {"collectible_pebble.hs", is<Varno::Collectible>(), "Collectible"},
        {"collectible_shell.hs", is<Varno::Collectible>(), "Collectible"},
        {"fluid_converter.hs", is<Varno::FluidConverter>(), "FluidConverter"},
        {"floater.hs", is<Varno::Floater>(), "Floater"},
        {"waterballoon.hs", is<Varno::WaterBalloon>(), "WaterBalloon"},
        {"algae_hider.hs", is<Varno::AlgaeHider>(), "AlgaeHider"},
        {"fan.hs", is<Varno::Fan>(), "Fan"},
        {"door.hs", is<Varno::Door>(), "Door"},
        {"generator.hs", is<Varno::Generator>(), "Generator"},
        {"portal.hs", is<Varno::Portal>(), "Portal"},
        {"pipe_segmented.hs", is<Varno::Pipe>(), "Pipe"},
        {"puffwick_vacuum_tube.hs", is<Varno::PuffwickVacuum>(), "PuffwickVacuum"},
    };
    // One level takes all the objects, so names are also given while earlier objects of the same
    // kind are present, as with the second to fifth spouts.
    open(writeLevel("empty", ""));
    for (Row const& row : rows) {
        SCOPED_TRACE(row.file);
        std::string const file = std::string("/Varno/Objects/") + row.file;
        InteractiveObject* made = editor->addObject(file);
        ASSERT_NE(nullptr, made);
        EXPECT_TRUE(row.kind(made));
        // find returns 0 just when the prefix stands at the very start, so whatever follows it in
        // the name is left open.
        EXPECT_EQ(0u, std::string(made->getName()).find(row.prefix)) << made->getName();
        Screen_Editor::ObjectData const* r = recordOf(made);
        ASSERT_NE(nullptr, r);
        EXPECT_EQ(file, r->definitionFile);
        // The record holds the definition's defaults beside the object's own properties. Making
        // the object must not change or drop the Type in the latter.
        EXPECT_EQ(typeOf(r->defaultProperties), typeOf(r->properties));
    }
}

// Takes its list of kinds from the World's own table, so a kind added there is tested here with no
// change to this code.
TEST_F(Screen_EditorNewObjectTest, EveryKindTheWorldBuildsIsMadeAsThatKindInTheEditorAndPlaysAsIt)
{
    std::vector<std::string> kinds;
    for (auto const& row : Varno::builtInObjectTypes())
        kinds.push_back(row.first);
    // With an empty table the loops below would run zero times and the test would pass without
    // checking anything.
    ASSERT_FALSE(kinds.empty());
    // Each definition holds nothing but its Type, so no other property can be what selects the
    // class.
    for (std::string const& kind : kinds)
        writeDefinition("/Varno/Objects/kind_" + kind + ".hs", {{"Type", kind}});
    std::string const level = writeLevel("kinds", "");
    open(level);
    std::vector<std::string> names;
    std::vector<int> types;
    std::vector<std::type_index> classes;
    for (std::string const& kind : kinds) {
        SCOPED_TRACE(kind);
        InteractiveObject* made = editor->addObject("/Varno/Objects/kind_" + kind + ".hs");
        ASSERT_NE(nullptr, made);
        EXPECT_NE(InteractiveObject::OT_PLAIN, made->getObjectType());
        // A kind the editor did not know would show up as a plain type or under a name starting
        // with "Object"; both are ruled out.
        EXPECT_NE(0u, std::string(made->getName()).find("Object")) << made->getName();
        ASSERT_NE(nullptr, recordOf(made));
        // The three lists run parallel to kinds, entry i of each belonging to kinds[i]. The
        // assertions above leave the test at the first failure, so the lists can't fall out of
        // step.
        names.push_back(made->getName());
        types.push_back(made->getObjectType());
        // typeid on the dereferenced pointer gives the object's actual class, so unlike a cast
        // this also tells a subclass from its base.
        classes.push_back(std::type_index(typeid(*made)));
    }
    // The level the editor writes loads each one as the class the editor made.
    std::string const file = store("kinds_written.xml");
    ASSERT_TRUE(save(file));
    open(level, file);
    for (size_t i = 0; i < kinds.size(); ++i) {
        SCOPED_TRACE(kinds[i]);
        InteractiveObject* played = named(names[i]);
        ASSERT_NE(nullptr, played);
        EXPECT_EQ(types[i], played->getObjectType());
        EXPECT_EQ(classes[i], std::type_index(typeid(*played)));
    }
}

// Uses a fixed table of shipped files with the exact type expected, where the test before it
// merely requires that a type is not plain and stays the same after saving.
TEST_F(Screen_EditorNewObjectTest, TheShippedKindsTheEditorOnceMadePlainAreMadeAsTheirKindWrittenAndPlayed)
{
    struct Row {
        char const* file;
        // The expected object type, compared twice: on the object just added and on the one loaded
        // from the saved level.
        int played;
    };
    std::vector<Row> const rows = {
        {"icy_hot.hs", InteractiveObject::OT_ICY_HOT},
        {"mirror.hs", InteractiveObject::OT_MIRROR},
        {"mirror_stopper.hs", InteractiveObject::OT_MIRROR_STOPPER},
        {"temperature_ray_touch_cold.hs", InteractiveObject::OT_TEMPERATURE_RAY},
        {"temperatureball_hot.hs", InteractiveObject::OT_TEMPERATURE_BALL},
        {"grate.hs", InteractiveObject::OT_GRATE},
    };
    std::string const level = writeLevel("plain", "");
    open(level);
    std::vector<std::string> names;
    for (Row const& row : rows) {
        SCOPED_TRACE(row.file);
        InteractiveObject* made = editor->addObject(std::string("/Varno/Objects/") + row.file);
        ASSERT_NE(nullptr, made);
        EXPECT_EQ(row.played, made->getObjectType());
        names.push_back(made->getName());
    }
    std::string const file = store("plain_written.xml");
    ASSERT_TRUE(save(file));
    open(level, file);
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].file);
        InteractiveObject* played = named(names[i]);
        ASSERT_NE(nullptr, played);
        // The path of the definition must survive the saving as well, not just the type.
        EXPECT_EQ(std::string("/Varno/Objects/") + rows[i].file, played->getFilename());
        EXPECT_EQ(rows[i].played, played->getObjectType());
    }
}

TEST_F(Screen_EditorNewObjectTest, EveryShippedLevelObjectNamesTheTypeItsDefinitionGives)
{
    TestSupport::LogCapture capture;
    int levels = 0;
    std::string const root = std::string(VARNO_CONTENT_BUILD_DIR) + "/Varno/Levels";
    for (auto const& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.path().extension() != ".xml")
            continue;
        // The relative path names the level in failures and leads to the path the editor opens:
        // LP_TWO/floodgate.xml loses its last four characters and becomes
        // /Varno/Levels/LP_TWO/floodgate.png.
        std::string const relative = std::filesystem::relative(entry.path(), root).string();
        SCOPED_TRACE(relative);
        ++levels;
        std::vector<WrittenObject> const objects = writtenObjects(entry.path().string());
        ASSERT_FALSE(objects.empty());
        // The editor holds each definition's defaults by its file.
        open("/Varno/Levels/" + relative.substr(0, relative.size() - 4) + ".png");
        for (WrittenObject const& o : objects) {
            SCOPED_TRACE(o.name);
            std::string const file = o.value("Filename");
            // An object's definition must have at least one record once its level is open. The
            // first is enough below, since the records found share one definition file and so the
            // same defaults.
            std::vector<Screen_Editor::ObjectData const*> const records = recordsOf(file);
            ASSERT_FALSE(records.empty()) << file;
            std::string const type = o.value("Type");
            EXPECT_EQ(type == "<none>" ? type : Tavrin::StringHelper::toLower(type),
                      typeOf(records[0]->defaultProperties)) << file;
        }
    }
    // Guards against a walk that finds few or no level files, which would otherwise pass with
    // hardly anything compared.
    EXPECT_GE(levels, 10);
}

TEST_F(Screen_EditorNewObjectTest, TheTrackButtonLaysTheShippedRailPiecesAndTheLevelFileKeepsThem)
{
    // n pieces fill n + 1 steps of 2.5 between the ends, and the right end is moved to close the
    // last step. At 11 that is 4 steps, so 3 pieces and an end at 10; at 12 it is 5 steps, so 4
    // pieces and an end at 12.5.
    struct Row {
        float distance;
        int pieces;
        float rightEnd;
    };
    // The shipped pieces are 2.6 wide: steps of 2.5.
    for (Row const& row : {Row{11.0f, 3, 10.0f}, Row{12.0f, 4, 12.5f}}) {
        SCOPED_TRACE(row.distance);
        openWithEnds(row.distance);
        Vector2 const start = named("star_pit")->getWorldPosition();
        // Counted before the press, so the later comparison shows that the button added the pieces
        // and no other records.
        size_t const before = editor->getRecords().size();
        press(Screen_Editor::WIDGET_TRACK);
        std::vector<Screen_Editor::ObjectData const*> const laid = recordsOf("/Varno/Objects/path_locking_mid.hs");
        ASSERT_EQ(size_t(row.pieces), laid.size());
        EXPECT_EQ(before + size_t(row.pieces), editor->getRecords().size());
        std::vector<std::pair<std::string, Vector2>> pieces;
        for (int i = 0; i < row.pieces; ++i) {
            InteractiveObject* piece = laid[size_t(i)]->object;
            EXPECT_EQ(InteractiveObject::OT_PLAIN, piece->getObjectType());
            // At 2.6 wide and 2.5 apart, neighbouring pieces overlap by 0.1 and leave no gap in
            // the rail.
            EXPECT_NEAR(2.6f, piece->getSpriteWorldSizeAt(0).x, 1e-4f);
            // Piece i stands i + 1 steps from the left end, so the records must also come in order
            // from left to right: 2.5, 5, 7.5.
            EXPECT_NEAR(start.x + 2.5f * float(i + 1), piece->getWorldPosition().x, 1e-4f) << i;
            EXPECT_NEAR(start.y, piece->getWorldPosition().y, 1e-4f);
            pieces.push_back({piece->getName(), piece->getWorldPosition()});
        }
        EXPECT_NEAR(start.x + row.rightEnd, named("star_fall")->getWorldPosition().x, 1e-4f);
        // One frame after the press the editor must be out of any batch mode again.
        frame();
        EXPECT_EQ(Screen_Editor::BM_NONE, editor->getBatchMode());

        std::string const file = store("floodgate_track.xml");
        ASSERT_TRUE(save(file));
        open("/Varno/Levels/LP_TWO/floodgate.png", file);
        // The same count after loading shows that no piece was lost or written twice; the loop
        // below then checks each by name and place.
        EXPECT_EQ(size_t(row.pieces), recordsOf("/Varno/Objects/path_locking_mid.hs").size());
        for (auto const& piece : pieces) {
            SCOPED_TRACE(piece.first);
            InteractiveObject* again = named(piece.first);
            ASSERT_NE(nullptr, again);
            EXPECT_EQ("/Varno/Objects/path_locking_mid.hs", again->getFilename());
            EXPECT_NEAR(piece.second.x, again->getWorldPosition().x, 1e-4f);
            EXPECT_NEAR(piece.second.y, again->getWorldPosition().y, 1e-4f);
        }
        // The shifted right end has to be saved too, or the loaded rail would no longer meet it.
        EXPECT_NEAR(start.x + row.rightEnd, named("star_fall")->getWorldPosition().x, 1e-4f);
    }
}

// One end is now a smooth rail instead of star_fall, at the same distance of 11, so again three
// pieces are due but from the other definition.
TEST_F(Screen_EditorNewObjectTest, AnEndOnASmoothRailLaysTheSmoothPieces)
{
    openWithEnds(11.0f);
    InteractiveObject* rail = editor->addObject("/Varno/Objects/obj_tracks_smooth.hs");
    ASSERT_NE(nullptr, rail);
    rail->setLocalPosition(named("star_pit")->getWorldPosition() + Vector2(11.0f, 0.0f));
    rail->_updateGlobalShape(true);
    // Replaces the selection made by openWithEnds. The rail's name was given by the editor, so it
    // is read from the object.
    select({"star_pit", rail->getName()});
    // Starts after the setup, so messages logged while the level opened or the rail was added
    // don't count towards the warnings checked at the end.
    TestSupport::LogCapture capture;
    press(Screen_Editor::WIDGET_TRACK);
    std::vector<Screen_Editor::ObjectData const*> const laid = recordsOf("/Varno/Objects/path_smooth_mid.hs");
    ASSERT_EQ(3u, laid.size());
    EXPECT_NEAR(2.6f, laid[0]->object->getSpriteWorldSizeAt(0).x, 1e-4f);
    EXPECT_TRUE(recordsOf("/Varno/Objects/path_locking_mid.hs").empty());
    EXPECT_EQ(0u, capture.countAtLeast(Tavrin::Logger::LOG_WARNING));
}

} // namespace

namespace {

// Needs two portals in one level, because a clash of door names can't show with one.
TEST_F(Screen_EditorNewObjectTest, ANewPortalsDoorsJoinTheLevelUnderNamesNoOtherObjectHas)
{
    open(writeLevel("empty", ""));
    // The cast gives null for an object of another class, so the assertions below check the kind
    // as well as that something was made.
    auto* first = dynamic_cast<Varno::Portal*>(editor->addObject("/Varno/Objects/portal.hs"));
    auto* second = dynamic_cast<Varno::Portal*>(editor->addObject("/Varno/Objects/portal.hs"));
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    std::vector<std::string> names;
    for (Varno::Portal* portal : {first, second}) {
        ASSERT_FALSE(portal->getDoors().empty());
        for (Varno::Door* door : portal->getDoors()) {
            // In the World, which deletes it, and in the records, which draw it.
            std::vector<InteractiveObject*> const& objects = editor->getWorld()->getObjects();
            EXPECT_NE(objects.end(), std::find(objects.begin(), objects.end(), door));
            ASSERT_NE(nullptr, recordOf(door));
            EXPECT_EQ(Varno::Portal::DOOR_FILE, recordOf(door)->definitionFile);
            names.push_back(door->getName());
        }
    }
    // The names are gathered portal by portal, so this also fixes one door for each portal and a
    // numbering that runs on from the first portal to the second.
    EXPECT_EQ((std::vector<std::string>{"PORTAL_DOOR_0", "PORTAL_DOOR_1"}), names);
    // The doors are the World's own and are not written: a saved level gives
    // each portal its doors again when it loads.
    ASSERT_TRUE(save(store("two_portals.xml")));
    // The search is for the common start of the door names, so a door written under any number
    // would be found.
    std::string const text = TestSupport::readWholeFile(store("two_portals.xml"));
    EXPECT_EQ(std::string::npos, text.find("PORTAL_DOOR_"));
}

} // namespace
