// The editor's loading: the level into its own World, a record per object with
// the link and path keys moved out, and new objects from definition files.
#include "game/screens/editor/Screen_Editor.h"

#include "engine/animation/CharacterManager.h"
#include "engine/core/FileManager.h"
#include "engine/core/Logger.h"
#include "engine/core/MemberCallback.h"
#include "engine/core/ScreenCoord.h"
#include "engine/core/StringHelper.h"
#include "engine/graphics/PCSNode.h"
#include "engine/graphics/TextureManager.h"
#include "engine/screens/ScreenManager.h"
#include "game/app/GameSettings.h"
#include "game/objects/Door.h"
#include "game/objects/Portal.h"
#include "game/screens/editor/Screen_EditorObjectEditor.h"
#include "game/screens/editor/Screen_EditorObjectSelect.h"
#include "game/world/BuiltInObjectTypes.h"
#include "game/world/World.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace Varno {

using Tavrin::Logger;
using Tavrin::Property;
using Tavrin::PropertyList;
using Tavrin::Vector2;

namespace {

// Loads a level into a World of the editor's own and keeps one record per object, which the rest
// of the editor works on. Loading runs through callbacks: the parameters choose the level, the
// World loads it, and only then are records made, names made unique and the level's editor data
// read. Making a record moves link and path keys out of the property list into fields, so each
// fact is kept in one place. New objects take a similar route, starting from the properties of
// their definition file. Links are stored by name, which is why names are kept unique and within
// the node's length limit.
std::string numbered(char const* prefix, int n)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%i", n);
    return std::string(prefix) + buffer;
}

// The start of a new object's name by its kind.
std::string namePrefix(std::string const& type)
{
    // Built once, on the first call. The keys are lower case, so the type must be lowered before
    // the lookup, as _gotDefaultPropertiesNewObject does.
    static std::map<std::string, char const*> const prefixes = {
        {"spout", "Spout"},
        {"star", "Seedling"},
        {"bomb", "Bomb"},
        {"switch", "Switch"},
        {"collectible", "Collectible"},
        {"fluidconverter", "FluidConverter"},
        {"floater", "Floater"},
        {"waterballoon", "WaterBalloon"},
        {"algaehider", "AlgaeHider"},
        {"fan", "Fan"},
        {"door", "Door"},
        {"generator", "Generator"},
        {"portal", "Portal"},
        {"pipe", "Pipe"},
        {"puffwickvacuum", "PuffwickVacuum"},
        {"icyhot", "IcyHot"},
        {"grate", "Grate"},
        {"temperatureball", "TemperatureBall"},
        {"temperatureray", "TemperatureRay"},
        {"mirror", "Mirror"},
        {"mirror_stopper", "MirrorStopper"},
    };
    auto const row = prefixes.find(type);
    return row != prefixes.end() ? row->second : "Object";
}

// What the node keeps of a name.
std::string cutName(std::string const& name)
{
    // Link names from a level file are later compared with the names of the nodes. A longer name
    // has to be cut in the same way, or it would match no object.
    return name.size() > size_t(Tavrin::PCSNode::MAX_NAME_CHARS) ? name.substr(0, Tavrin::PCSNode::MAX_NAME_CHARS)
                                                                  : name;
}

// "x y" pieces separated by commas; a missing number reads as 0.
void readPointString(std::string const& text, std::vector<Vector2>& points)
{
    // Points are added to those already in the list. The text "1 2,3" gives (1, 2) and (3, 0),
    // because y keeps its starting 0 when sscanf finds only one number.
    for (std::string const& piece : Tavrin::StringHelper::split(text, ',')) {
        float x = 0.0f;
        float y = 0.0f;
        std::sscanf(piece.c_str(), "%f %f", &x, &y);
        points.push_back(Vector2(x, y));
    }
}

// Takes the node out of its parent's list of children.
void unlinkFromParent(Tavrin::PCSNode* node)
{
    Tavrin::PCSNode* parent = node->mParent;
    if (parent == nullptr)
        return;
    // link points at the pointer that leads to the current child, so the first child needs no
    // special case. With children A, B and C, removing B stops at A's mNextSibling and sets it to
    // C.
    Tavrin::PCSNode** link = &parent->mFirstChild;
    while (*link != nullptr && *link != node)
        link = &(*link)->mNextSibling;
    if (*link == node)
        *link = node->mNextSibling;
    // Both pointers are cleared so that the node, now a root, no longer leads to its former parent
    // or siblings.
    node->mParent = nullptr;
    node->mNextSibling = nullptr;
}

} // namespace

// Reads the folder path, the camera and the level to open, each with a fallback, and then starts
// loading. The load comes last, since the members it uses, such as mLevelPath, must be set by
// then.
void Screen_Editor::loadPropertyList(PropertyList const& parameters)
{
    if (Property const* size = parameters.getValueForKey("FolderSize")) {
        int const count = size->asInt();
        // A missing entry is skipped with a warning, so the list can end up shorter than
        // FolderSize: with Folder0 and Folder2 present out of three, two names are kept, in order.
        for (int i = 0; i < count; ++i) {
            if (Property const* folder = parameters.getValueForKey(numbered("Folder", i)))
                mFolders.push_back(folder->asString());
            else
                Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "Screen_Editor: no Folder%i of %i; skipped", i,
                               count);
        }
    }
    Property const* cameraSize = parameters.getValueForKey("CameraSize");
    mCameraSize = cameraSize != nullptr ? cameraSize->asVector2() : Vector2(64.0f, 96.0f);
    Property const* cameraPos = parameters.getValueForKey("CameraPos");
    mCameraPos = cameraPos != nullptr ? cameraPos->asVector2() : Vector2(0.0f, 0.0f);
    Property const* metaFile = parameters.getValueForKey("MetaFile");
    std::string const objectFile = metaFile != nullptr ? metaFile->asString() : std::string();
    Property const* level = parameters.getValueForKey("Level");
    mLevelPath = level != nullptr ? level->asString() : GameSettings::ContentBasePath + "/Varno/Levels/test.png";
    loadLevel(mLevelPath, objectFile);
}

// Starts a fresh World and asks it to load the level; the work that needs the loaded objects waits
// for _loadLevelPart2. An object file name of one character or none counts as not given, and the
// World is then called with the level path alone.
void Screen_Editor::loadLevel(std::string const& levelPath, std::string const& objectFile)
{
    Vector2 const screen = Tavrin::ScreenCoord::sScreenSize;
    // The width in cells follows from a height of 120 cells, rounded and never below 90. A 1600 by
    // 1200 screen has cells of 10 pixels and gives 160; a 1080 by 1920 screen would give 68 and is
    // raised to 90. A screen size of zero skips the division and keeps 90.
    int gridWidth = 90;
    if (screen.x > 0.0f && screen.y > 0.0f)
        gridWidth = std::max(int(screen.x / (screen.y / 120.0f) + 0.5f), 90);
    // Records and selection hold plain pointers to objects of the old World, so they are emptied
    // before that World is replaced. mLevelLoaded stays false until the records exist.
    mObjects.clear();
    mSelection.clear();
    mGroups.clear();
    mLevelLoaded = false;
    mWorld.reset(new World(0.8f, gridWidth));
    mWorld->setLevelEditorMode(true);

    Tavrin::TextureManager* textures = Tavrin::TextureManager::getInstancePtr();
    for (char const* file : {"/Varno/Textures/materials_dirt.pvr", "/Varno/Textures/materials_stone_small.pvr",
                             "/Varno/Textures/materials_ice.pvr"})
        mWorld->addMaterialTexture(textures->getTexture(file));
    mWorld->setBackgroundTextures(textures->getTexture("/Varno/Textures/materials_rock_backdrop.pvr"),
                                  textures->getTexture("/Varno/Textures/materials_rock_backdrop-bright.pvr"));

    Tavrin::SharedPtr<Tavrin::Callback> done(
        new Tavrin::MemberCallback<Screen_Editor>(this, &Screen_Editor::_loadLevelPart2));
    if (objectFile.size() > 1)
        mWorld->loadLevel(levelPath, objectFile, done);
    else
        mWorld->loadLevel(levelPath, done);
}

void Screen_Editor::_loadLevelPart2(void*)
{
    if (!mWorld)
        return;
    // A copy: new objects are appended to the world's list while records are made.
    std::vector<InteractiveObject*> const objects = mWorld->getObjects();
    for (InteractiveObject* object : objects)
        _recordObject(object);
    // Needs the record of every object, since it compares names across the whole list.
    _makeNamesUnique();

    Tavrin::SkeletonActor* hero = mWorld->getHero();
    Tavrin::CharacterManager* characters = Tavrin::CharacterManager::getInstancePtr();
    if (hero == (characters != nullptr ? characters->getSkeletonActorWithID(World::HERO_ACTOR_ID) : nullptr))
        GameSettings::currentStoryline = GC::STORYLINE_VARNO;

    // New names count on from the number of records: with 12 records the first number tried is 13.
    // Objects in the level may already use such a name, so _getOpenObjectName still checks each
    // one.
    mNextObjectNumber = int(mObjects.size()) + 1;
    mLevelLoaded = true;

    // The editor data lies beside the level under the same name, so test.png goes with
    // test.editordata. It is asked for last, when the records are complete and their names final.
    Tavrin::FileManager::getInstancePtr()->readFile(
        Tavrin::StringHelper::changeExtension(mLevelPath, ".editordata"),
        Tavrin::SharedPtr<Tavrin::Callback>(
            new Tavrin::MemberCallback<Screen_Editor>(this, &Screen_Editor::_loadedEditorData)),
        PropertyList(), Tavrin::FileManager::PLATFORM_TAGGED_FIRST);
}

// Makes the editor's record of one object. The properties are a copy, and the link and path keys
// taken out of it live on in the record's own fields or in the object, so no outdated second copy
// stays behind in the list.
void Screen_Editor::_recordObject(InteractiveObject* object)
{
    ObjectData record;
    record.definitionFile = object->getFilename();
    record.object = object;
    record.visible = true;
    record.properties = object->getProperties();
    object->setConstraintMode(InteractiveObject::CM_NONE);

    PropertyList& p = record.properties;
    // The numbering must have no gaps, as reading stops at the first missing number.
    // ConnectedSpout0 and ConnectedSpout2 without a 1 give one connection, and the key of the
    // other stays in the properties. A connection with no probability gets 1.
    for (int n = 0;; ++n) {
        std::string const key = numbered("ConnectedSpout", n);
        Property const* name = p.getValueForKey(key);
        if (name == nullptr)
            break;
        SpoutConnection connection;
        connection.name = cutName(name->asString());
        std::string const probabilityKey = numbered("ConnectedSpoutProbability", n);
        Property const* probability = p.getValueForKey(probabilityKey);
        connection.probability = probability != nullptr ? probability->asFloat() : 1.0f;
        record.spoutConnections.push_back(connection);
        p.removeValueForKey(key);
        p.removeValueForKey(probabilityKey);
    }
    for (int n = 0;; ++n) {
        std::string const key = numbered("ConnectedObject", n);
        Property const* name = p.getValueForKey(key);
        if (name == nullptr)
            break;
        record.connectedObjects.insert(cutName(name->asString()));
        p.removeValueForKey(key);
    }
    // These keys are dropped without being recorded. The editor reads such links from the objects
    // themselves, for example through getConverter and getGenerators.
    p.removeValueForKey("ConnectedSpout");
    p.removeValueForKey("ConnectedConverter");
    for (char const* prefix : {"ConnectedGenerator", "ConnectedDoor"}) {
        for (int n = 0;; ++n) {
            std::string const key = numbered(prefix, n);
            if (!p.keyExists(key))
                break;
            p.removeValueForKey(key);
        }
    }

    // A path comes either as one string of points or as numbered PathPos keys, and
    // pathAsPointString remembers which. If both are present, the numbered points follow those of
    // the string and the flag ends up false.
    if (Property const* points = p.getValueForKey("PathPoints")) {
        readPointString(points->asString(), record.pathPoints);
        p.removeValueForKey("PathPoints");
        record.pathAsPointString = true;
    }
    for (int n = 0;; ++n) {
        std::string const key = numbered("PathPos", n);
        Property const* point = p.getValueForKey(key);
        if (point == nullptr)
            break;
        record.pathPoints.push_back(point->asVector2());
        p.removeValueForKey(key);
        record.pathAsPointString = false;
    }
    if (Property const* pathDefault = p.getValueForKey("PathEditorDefault")) {
        record.pathEditorDefault = pathDefault->asInt() == 1;
        p.removeValueForKey("PathEditorDefault");
    }

    // The record must be in the list before the default properties are asked for, because
    // _gotDefaultProperties finds its records by searching that list, and the answer may come
    // before the call returns.
    mObjects.push_back(record);
    InteractiveObject::getDefaultProperties(
        record.definitionFile, Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::MemberCallback<Screen_Editor>(
                                   this, &Screen_Editor::_gotDefaultProperties)));
    _makeRoot(object);
}

// Detaches the object from its parent without moving it on screen. An object at local (2, 3) under
// an unrotated, unscaled parent at (10, 0) gets the local position (12, 3).
void Screen_Editor::_makeRoot(InteractiveObject* object)
{
    if (object->mParent == nullptr)
        return;
    // The world values depend on the parent, so they have to be read before the node is unlinked.
    Vector2 const position = object->getWorldPosition();
    float const angle = object->getWorldAngle();
    Vector2 const scale = object->getWorldScale();
    unlinkFromParent(object);
    object->setLocalPosition(position);
    object->setLocalAngle(angle);
    object->setLocalScale(scale);
    object->setWorldPosDirty(true);
    object->setWorldAngleDirty(true);
    object->setWorldScaleDirty(true);
}

void Screen_Editor::_makeNamesUnique()
{
    // Links match by name: of two objects whose names the node cut alike, the
    // later one gets a name of its own.
    std::set<std::string> seen;
    for (ObjectData& record : mObjects) {
        std::string const name = record.object->getName();
        // insert reports false when the name was seen before. The first holder keeps its name, and
        // links stored under that name therefore go on meaning the first holder.
        if (seen.insert(name).second)
            continue;
        std::string fresh;
        for (int n = 2;; ++n) {
            std::string const suffix = std::to_string(n);
            fresh = name.substr(0, std::min(name.size(), size_t(Tavrin::PCSNode::MAX_NAME_CHARS) - suffix.size())) +
                    suffix;
            // The second test covers names held by records further down the list. With Gate, Gate
            // and Gate2, the second Gate becomes Gate3, since Gate2 is still taken. A name already
            // at the length limit loses characters at its end to make room for the number.
            if (seen.count(fresh) == 0 && _getObject(fresh) == nullptr)
                break;
        }
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING,
                       "Screen_Editor: object name '%s' is taken, the later object is renamed '%s'", name.c_str(),
                       fresh.c_str());
        record.object->setName(fresh);
        seen.insert(fresh);
    }
}

void Screen_Editor::_gotDefaultProperties(void* parameters)
{
    auto* answer = static_cast<InteractiveObject::GotPropertyListCallbackParameters*>(parameters);
    if (answer == nullptr)
        return;
    // The search does not stop at the first match, because several objects can come from the same
    // definition file and each record keeps its own copy of the defaults.
    for (ObjectData& record : mObjects) {
        if (record.definitionFile == answer->path)
            record.defaultProperties = answer->properties;
    }
}

// Returns the first free name made of the prefix and the running number. The counter moves on with
// each try, so a number is not tried twice until a level is loaded again: if Fan13 is taken, the
// next candidate is Fan14.
std::string Screen_Editor::_getOpenObjectName(std::string const& prefix)
{
    for (;;) {
        int const n = mNextObjectNumber++;
        std::string const number = std::to_string(n);
        // The number is kept whole: the prefix gives way when the node would cut.
        size_t const room = size_t(Tavrin::PCSNode::MAX_NAME_CHARS) - std::min(number.size(), size_t(Tavrin::PCSNode::MAX_NAME_CHARS));
        std::string const candidate = prefix.substr(0, std::min(prefix.size(), room)) + number;
        if (_getObject(candidate) == nullptr)
            return candidate;
    }
}

// Creates the object at the camera's position, one grid cell in scale, and hands back the matching
// name prefix through the second parameter. A type without a maker, or a maker that returns null,
// gives a plain InteractiveObject with the prefix "Object". The World must exist.
InteractiveObject* Screen_Editor::_constructObject(std::string const& type, std::string& prefix)
{
    Vector2 const at = mCameraPos;
    Vector2 const scale = mWorld->getGrid() != nullptr ? mWorld->getGrid()->getAbsCellSize()
                                                       : Vector2(mWorld->getCellSize(), mWorld->getCellSize());
    auto const kind = builtInObjectTypes().find(type);
    InteractiveObject* object = nullptr;
    if (kind != builtInObjectTypes().end() && kind->second)
        object = kind->second(*mWorld, at, 0.0f, scale);
    if (object == nullptr) {
        prefix = "Object";
        return new InteractiveObject(at, 0.0f, scale, true, false);
    }
    prefix = namePrefix(type);
    return object;
}

void Screen_Editor::_adoptNewPortalDoors(Portal* portal)
{
    // A loaded level's World adopts its portals' doors; a portal made here
    // made its doors alone, and they would belong to nobody.
    int number = 0;
    for (Door* door : portal->getDoors()) {
        std::string name;
        // Numbers start at 0 for each portal and skip names in use, so when PORTAL_DOOR_0 and
        // PORTAL_DOOR_1 exist, the next door becomes PORTAL_DOOR_2.
        do {
            name = "PORTAL_DOOR_" + std::to_string(number++);
        } while (_getObject(name) != nullptr);
        door->setName(name);
        door->setWorld(mWorld.get());
        door->init(Portal::DOOR_FILE, PropertyList(), Tavrin::SharedPtr<Tavrin::Callback>());
        mWorld->addObject(door);
        _recordObject(door);
    }
}

// The new object is returned only if the callback has run by the time getDefaultProperties
// returns; otherwise the result is null, as it is when no object could be made. Callers must
// handle null.
InteractiveObject* Screen_Editor::addObject(std::string const& definitionFile)
{
    size_t const before = mObjects.size();
    InteractiveObject::getDefaultProperties(
        definitionFile, Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::MemberCallback<Screen_Editor>(
                            this, &Screen_Editor::_gotDefaultPropertiesNewObject)));
    // The first new record is the object; a portal's doors follow it.
    return mObjects.size() > before ? mObjects[before].object : nullptr;
}

// Builds the object once its definition's properties are known, then adds it to the World and to
// the records, selects it and fills in the defaults.
void Screen_Editor::_gotDefaultPropertiesNewObject(void* parameters)
{
    auto* answer = static_cast<InteractiveObject::GotPropertyListCallbackParameters*>(parameters);
    if (answer == nullptr || !mWorld)
        return;
    if (answer->properties.getEntries().empty()) {
        // The definition could not be read, or is not an object's.
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING,
                       "Screen_Editor: definition '%s' gives no properties; no object made", answer->path.c_str());
        return;
    }
    std::string type;
    if (Property const* p = answer->properties.getValueForKey("Type"))
        type = Tavrin::StringHelper::toLower(p->asString());
    std::string prefix;
    InteractiveObject* object = _constructObject(type, prefix);
    // The name is chosen before the record is added, while _getObject still sees only the other
    // objects.
    object->setName(_getOpenObjectName(prefix));
    object->setWorld(mWorld.get());
    object->init(answer->path, PropertyList(), Tavrin::SharedPtr<Tavrin::Callback>());

    ObjectData record;
    record.definitionFile = answer->path;
    record.object = object;
    record.properties.setValueForKey("Filename",
                                     Property("/Varno/Objects/" + Tavrin::StringHelper::removePath(answer->path)));
    mWorld->addObject(object);
    // The object's record goes in before the portal's doors are adopted, as addObject takes the
    // first new record to be the object itself.
    mObjects.push_back(record);
    if (auto* portal = dynamic_cast<Portal*>(object))
        _adoptNewPortalDoors(portal);
    _selectNewObject(object);

    // The new record is in the list too, so this loop also fills its properties, which held only
    // Filename until now. Keys already present are kept: values set on older objects of the same
    // definition are not replaced by defaults.
    for (ObjectData& older : mObjects) {
        if (older.definitionFile != answer->path)
            continue;
        older.defaultProperties = answer->properties;
        for (auto const& entry : answer->properties) {
            if (!older.properties.keyExists(entry.first))
                older.properties.setValueForKey(entry.first, entry.second);
        }
    }
    // Has to come before the call below, which sets the flag back to false for a pipe.
    mHideWhenCovered = true;
    _openNewPipeInShapeEditor(object);
}

// For a new pipe, swaps the object palette for the shape editor. Other objects, or a call when no
// palette screen is found, change nothing, and mHideWhenCovered then keeps the value the caller
// gave it.
void Screen_Editor::_openNewPipeInShapeEditor(InteractiveObject* object)
{
    if (object == nullptr || object->getObjectType() != InteractiveObject::OT_PIPE)
        return;
    auto* palette = dynamic_cast<Screen_EditorObjectSelect*>(
        Tavrin::ScreenManager::getScreenWithName(Screen_EditorObjectSelect::SCREEN_TYPE));
    if (palette == nullptr)
        return;
    // The palette is replaced here; closing itself after the pick as well
    // would take the editor off the stack too.
    palette->setCloseAfterPick(false);
    // The level stays drawn under the shape editor, which lays the pipe's path.
    mHideWhenCovered = false;
    // The palette is popped before the shape editor is pushed, so the new screen takes its place
    // directly above the editor; the commit then carries out both changes together.
    Tavrin::ScreenManager::popScreen();
    Tavrin::ScreenManager::pushScreen(Screen_EditorObjectEditor::SCREEN_TYPE, _newPipeEditorParameters(object));
    Tavrin::ScreenManager::commitScreenChanges();
}

} // namespace Varno
