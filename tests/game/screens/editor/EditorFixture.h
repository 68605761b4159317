// The level editor's model on the content the build assembled, with a temp
// folder in front of it that is also the user store: levels and definitions
// a test writes, and the files the editor saves, which it reads back.
#pragma once

#include "engine/core/FileManager.h"
#include "engine/core/PropertyList.h"
#include "engine/core/ScreenCoord.h"
#include "engine/widgets/Widget_Canvas.h"
#include "game/app/GameSettings.h"
#include "game/objects/InteractiveObject.h"
#include "game/screens/editor/Screen_Editor.h"
#include "game/world/World.h"
#include "support/FileSearchFront.h"
#include "support/GLTest.h"
#include "support/LevelImage.h"
#include "support/ShippedContentScope.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace EditorTests {

using Tavrin::Vector2;
using Varno::InteractiveObject;
using Varno::Screen_Editor;

// An empty level /Varno/Levels/<name>.png of 90 by 60 cells with its object
// file, in a content folder; the level's path.
inline std::string writeEmptyLevel(TestSupport::TempDir& content, std::string const& name, std::string const& objects)
{
    TestSupport::writeLevelImage(content, "Varno/Levels/" + name, std::vector<std::string>(60, std::string(90, '.')));
    content.write("Varno/Levels/" + name + ".xml", "<Objects>" + objects + "</Objects>");
    return "/Varno/Levels/" + name + ".png";
}

// One <Object> at a world position with its properties.
inline std::string levelObject(std::string const& name, Vector2 const& at,
                               std::vector<std::pair<std::string, std::string>> const& properties)
{
    std::ostringstream text;
    text << "<Object name=\"" << name << "\"><AbsoluteLocation value=\"" << at.x << " " << at.y
         << "\"/><Properties>";
    for (auto const& p : properties)
        text << "<Property name=\"" << p.first << "\" value=\"" << p.second << "\"/>";
    text << "</Properties></Object>";
    return text.str();
}

// The first record's object of that name, read from the editor's list, or null.
inline InteractiveObject* objectNamed(Screen_Editor const& editor, std::string const& name)
{
    for (Screen_Editor::ObjectData const& r : editor.getRecords())
        if (r.object != nullptr && name == r.object->getName())
            return r.object;
    return nullptr;
}

// The record of an object, or null for an object without one.
inline Screen_Editor::ObjectData const* recordIn(Screen_Editor const& editor, InteractiveObject const* object)
{
    for (Screen_Editor::ObjectData const& r : editor.getRecords())
        if (object != nullptr && r.object == object)
            return &r;
    return nullptr;
}

class EditorFixture : public TestSupport::GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        if (HasFatalFailure())
            return;
        Tavrin::FileManager::getInstancePtr()->resetRequests();
        shipped.reset(new TestSupport::ShippedContentScope(VARNO_CONTENT_BUILD_DIR));
        front.reset(new TestSupport::FileSearchFront(content.path()));
        oldStore = Varno::GameSettings::UserStoreBasePath;
        oldStoryline = Varno::GameSettings::currentStoryline;
        Varno::GameSettings::UserStoreBasePath = content.path();
    }
    void TearDown() override
    {
        editor.reset();
        Varno::GameSettings::UserStoreBasePath = oldStore;
        Varno::GameSettings::currentStoryline = oldStoryline;
        front.reset();
        shipped.reset();
    }

    // A fresh editor on the level, as the level browser opens it.
    Screen_Editor& open(std::string const& level, std::string const& objectFile = std::string(),
                        std::vector<std::string> const& folders = {})
    {
        editor.reset(new Screen_Editor());
        Tavrin::PropertyList parameters;
        parameters.setValueForKey("Level", Tavrin::Property(level));
        if (!objectFile.empty())
            parameters.setValueForKey("MetaFile", Tavrin::Property(objectFile));
        if (!folders.empty()) {
            parameters.setValueForKey("FolderSize", Tavrin::Property(int(folders.size())));
            for (size_t i = 0; i < folders.size(); ++i)
                parameters.setValueForKey("Folder" + std::to_string(i), Tavrin::Property(folders[i]));
        }
        editor->loadPropertyList(parameters);
        return *editor;
    }

    std::string writeLevel(std::string const& name, std::string const& objects)
    {
        return writeEmptyLevel(content, name, objects);
    }
    static std::string object(std::string const& name, Vector2 const& at,
                              std::vector<std::pair<std::string, std::string>> const& properties)
    {
        return levelObject(name, at, properties);
    }

    // A definition of one square shape and these default properties.
    void writeDefinition(std::string const& file, std::vector<std::pair<std::string, std::string>> const& defaults)
    {
        std::ostringstream text;
        text << "<InteractiveObject><Shapes><Shape><Point pos=\"-1 -1\"/><Point pos=\"-1 1\"/><Point pos=\"1 1\"/>"
                "<Point pos=\"1 -1\"/></Shape></Shapes><DefaultProperties>";
        for (auto const& p : defaults)
            text << "<Property name=\"" << p.first << "\" value=\"" << p.second << "\"/>";
        text << "</DefaultProperties></InteractiveObject>";
        content.write(file.substr(1), text.str());
    }

    Screen_Editor::ObjectData const* recordOf(InteractiveObject const* object) const
    {
        return recordIn(*editor, object);
    }
    Screen_Editor::ObjectData const* record(std::string const& name) const { return recordOf(named(name)); }
    InteractiveObject* named(std::string const& name) const { return objectNamed(*editor, name); }

    // A tap on the canvas at a world point, as the canvas reports it: it picks
    // the topmost object there with its group, and a miss clears the selection.
    void tapAt(Vector2 const& world)
    {
        Vector2 const screen(1280.0f, 720.0f);
        Vector2 const camera = editor->getCameraPos();
        Vector2 const view = editor->getCameraSize();
        Tavrin::Widget::WidgetActionRet tap;
        tap.intValue1 = Tavrin::Widget_Canvas::EVENT_TAP;
        tap.floatValue1 = (world.x - camera.x + view.x / 2.0f) / view.x * screen.x;
        tap.floatValue2 = (camera.y + view.y / 2.0f - world.y) / view.y * screen.y;
        Vector2 const saved = Tavrin::ScreenCoord::sScreenSize;
        Tavrin::ScreenCoord::sScreenSize = screen;
        editor->handleEvent(Screen_Editor::WIDGET_CANVAS, tap, nullptr);
        Tavrin::ScreenCoord::sScreenSize = saved;
    }
    // A tap where no level object is.
    void tapNothing() { tapAt(Vector2(1.0e5f, 1.0e5f)); }
    // A tool-panel button pressed.
    void press(int widgetId) { editor->handleEvent(widgetId, Tavrin::Widget::WidgetActionRet(), nullptr); }
    // One frame of the editor on top: a batch whose last object is made ends there.
    void frame() { editor->update(0.0f, true); }

    // The selection made by tapping each named object at its position.
    void select(std::vector<std::string> const& names)
    {
        tapNothing();
        for (std::string const& name : names) {
            InteractiveObject* o = named(name);
            ASSERT_NE(nullptr, o) << name;
            tapAt(o->getWorldPosition());
        }
        std::set<InteractiveObject*> selected;
        for (auto const& entry : editor->getSelection())
            selected.insert(entry.first);
        std::set<InteractiveObject*> wanted;
        for (std::string const& name : names)
            wanted.insert(named(name));
        ASSERT_EQ(wanted, selected) << "the taps picked other objects";
    }
    // Groups made as the group button makes them: each selected by taps and
    // grouped, the selection cleared at the end.
    void group(std::vector<std::vector<std::string>> const& groups)
    {
        for (auto const& names : groups) {
            select(names);
            if (HasFatalFailure())
                return;
            press(Screen_Editor::WIDGET_GROUP);
        }
        tapNothing();
    }

    static std::string read(std::string const& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The written <Object> elements: name to their property list, in file order.
    struct WrittenObject {
        std::string name;
        std::string location;
        std::vector<std::pair<std::string, std::string>> properties;
        std::string value(std::string const& key) const
        {
            for (auto const& p : properties)
                if (p.first == key)
                    return p.second;
            return "<none>";
        }
    };
    static std::vector<WrittenObject> writtenObjects(std::string const& path)
    {
        std::vector<WrittenObject> out;
        xmlDocPtr doc = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET);
        if (doc == nullptr)
            return out;
        for (xmlNodePtr o = xmlDocGetRootElement(doc)->children; o != nullptr; o = o->next) {
            if (o->type != XML_ELEMENT_NODE || std::strcmp(reinterpret_cast<char const*>(o->name), "Object") != 0)
                continue;
            WrittenObject w;
            w.name = attribute(o, "name");
            for (xmlNodePtr c = o->children; c != nullptr; c = c->next) {
                if (c->type != XML_ELEMENT_NODE)
                    continue;
                if (std::strcmp(reinterpret_cast<char const*>(c->name), "AbsoluteLocation") == 0)
                    w.location = attribute(c, "value");
                if (std::strcmp(reinterpret_cast<char const*>(c->name), "Properties") != 0)
                    continue;
                for (xmlNodePtr p = c->children; p != nullptr; p = p->next) {
                    if (p->type == XML_ELEMENT_NODE)
                        w.properties.push_back({attribute(p, "name"), attribute(p, "value")});
                }
            }
            out.push_back(w);
        }
        xmlFreeDoc(doc);
        return out;
    }
    static std::string attribute(xmlNodePtr node, char const* name)
    {
        xmlChar* value = xmlGetProp(node, reinterpret_cast<xmlChar const*>(name));
        std::string text = value != nullptr ? reinterpret_cast<char const*>(value) : "";
        xmlFree(value);
        return text;
    }

    TestSupport::TempDir content;
    std::unique_ptr<TestSupport::ShippedContentScope> shipped;
    std::unique_ptr<TestSupport::FileSearchFront> front;
    std::unique_ptr<Screen_Editor> editor;
    std::string oldStore;
    GC::StorylineType oldStoryline = GC::STORYLINE_VARNO;
};

} // namespace EditorTests
