// New objects from the shipped definitions: a palette pick makes the kind its
// definition names, a kind the editor builds plain still reaches the level
// file as that kind, and the levels and the definitions agree on every kind.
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
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

using namespace EditorTests;

namespace {

typedef std::function<bool(InteractiveObject*)> KindCheck;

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

    std::vector<Screen_Editor::ObjectData const*> recordsOf(std::string const& definition) const
    {
        std::vector<Screen_Editor::ObjectData const*> out;
        for (auto const& r : editor->getRecords())
            if (r.definitionFile == definition)
                out.push_back(&r);
        return out;
    }
};

TEST_F(Screen_EditorNewObjectTest, EveryShippedDefinitionOfAKindTheEditorBuildsComesOutAsThatKind)
{
    struct Row {
        char const* file;
        KindCheck kind;
        char const* prefix;
    };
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
    open(writeLevel("empty", ""));
    for (Row const& row : rows) {
        SCOPED_TRACE(row.file);
        std::string const file = std::string("/Varno/Objects/") + row.file;
        InteractiveObject* made = editor->addObject(file);
        ASSERT_NE(nullptr, made);
        EXPECT_TRUE(row.kind(made));
        EXPECT_EQ(0u, std::string(made->getName()).find(row.prefix)) << made->getName();
        Screen_Editor::ObjectData const* r = editor->_getRecord(made);
        ASSERT_NE(nullptr, r);
        EXPECT_EQ(file, r->definitionFile);
        EXPECT_EQ(typeOf(r->defaultProperties), typeOf(r->properties));
    }
}

TEST_F(Screen_EditorNewObjectTest, AKindTheEditorBuildsPlainIsWrittenWithItsTypeAndPlaysAsThatKind)
{
    struct Row {
        char const* file;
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
        EXPECT_EQ(InteractiveObject::OT_PLAIN, made->getObjectType());
        names.push_back(made->getName());
    }
    std::string const file = store("plain_written.xml");
    ASSERT_TRUE(save(file));
    open(level, file);
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].file);
        InteractiveObject* played = named(names[i]);
        ASSERT_NE(nullptr, played);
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
            std::vector<Screen_Editor::ObjectData const*> const records = recordsOf(file);
            ASSERT_FALSE(records.empty()) << file;
            std::string const type = o.value("Type");
            EXPECT_EQ(type == "<none>" ? type : Tavrin::StringHelper::toLower(type),
                      typeOf(records[0]->defaultProperties)) << file;
        }
    }
    EXPECT_GE(levels, 10);
}

} // namespace
