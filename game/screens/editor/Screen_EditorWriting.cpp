// The editor's files: the level object file, the editor metafile with the
// groups, where a save writes them and the copy request that follows.
#include "game/screens/editor/Screen_Editor.h"

#include "game/screens/editor/EditorGeometry.h"

#include "engine/core/BroadcastManager.h"
#include "engine/core/FileManager.h"
#include "engine/core/Logger.h"
#include "engine/core/Message.h"
#include "engine/core/StringHelper.h"
#include "engine/core/XML.h"
#include "game/app/GameSettings.h"
#include "game/objects/Door.h"
#include "game/objects/Fan.h"
#include "game/objects/FluidConverter.h"
#include "game/objects/Generator.h"
#include "game/objects/InteractiveObject.h"
#include "game/objects/Spout.h"
#include "game/objects/WaterBalloon.h"
#include "game/world/World.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

namespace Varno {

using Tavrin::Logger;
using Tavrin::Property;
using Tavrin::PropertyList;
using Tavrin::Vector2;

namespace {

// Writes the edited level and its groups as XML, and reads the groups back. saveToUserStore works
// out the paths and calls saveLevel, which writes the objects, the level properties and the
// regions and then has _writeEditorMetafile put the groups beside them under the extension
// .editordata. Copy requests go out only once that has succeeded. Both writers refuse a path
// outside the user store before they build a document. Links between objects and the members of
// groups are stored by name, so _loadedEditorData can restore only members whose names it still
// finds.
float const RADIANS_TO_DEGREES = 57.2957763671875f;

// Only the pointer type changes, not the bytes; libxml2 works in UTF-8, so the text must already
// be UTF-8.
xmlChar const* X(char const* text) { return reinterpret_cast<xmlChar const*>(text); }

// Joins prefix and number without a separator: "ConnectedDoor" and 2 give "ConnectedDoor2".
std::string numbered(char const* prefix, unsigned n)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%u", n);
    return std::string(prefix) + buffer;
}

// One path component that stays where it is put: no folder, no parent, no root.
bool isPlainName(std::string const& part)
{
    if (part.empty() || part == "." || part == "..")
        return false;
    // Backslash and colon are refused as well, which rules out drive prefixes such as "C:". An
    // embedded NUL would end the path early once it is passed on as a C string, so the name
    // checked and the name opened would differ.
    return part.find_first_of("/\\:") == std::string::npos && part.find('\0') == std::string::npos;
}

// A path below the user store, with no step out of it on the way.
bool isInUserStore(std::string const& path)
{
    std::string const& store = GameSettings::UserStoreBasePath;
    // The size test comes first, so that path[store.size()] exists and something follows the
    // slash. The slash test keeps out neighbours that share the prefix: with the store
    // "/data/store", "/data/store2/a.xml" is refused and "/data/store/a.xml" goes on to the check
    // of its parts.
    if (store.empty() || path.size() <= store.size() + 1 || path.compare(0, store.size(), store) != 0 ||
        path[store.size()] != '/')
        return false;
    for (std::string const& part : Tavrin::StringHelper::split(path.substr(store.size() + 1), '/')) {
        if (!isPlainName(part))
            return false;
    }
    return true;
}

void addProperty(xmlNodePtr parent, std::string const& name, std::string const& value)
{
    xmlNodePtr property = xmlNewChild(parent, nullptr, X("Property"), nullptr);
    // xmlNewProp copies its strings, so temporaries may be passed, and characters such as & or <
    // are escaped when the document is saved.
    xmlNewProp(property, X("name"), X(name.c_str()));
    xmlNewProp(property, X("value"), X(value.c_str()));
}

void addProperties(xmlNodePtr parent, PropertyList const& list)
{
    // An empty list still leaves an empty Properties element; a caller that wants none has to test
    // for that first, as saveLevel does for the level's properties.
    xmlNodePtr properties = xmlNewChild(parent, nullptr, X("Properties"), nullptr);
    for (auto const& entry : list)
        addProperty(properties, entry.first, entry.second.asString());
}

// Saves and frees the document; false, logged, when the file was not written.
bool saveDocument(xmlDocPtr document, std::string const& path)
{
    std::error_code error;
    // The error_code form does not throw. Its result is not looked at, because a folder that could
    // not be made shows up as a failed save just below.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    int const written = xmlSaveFormatFile(path.c_str(), document, 1);
    // Freed before the result is tested, so both ways out release the document; the caller must
    // not touch it afterwards.
    xmlFreeDoc(document);
    if (written < 0) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_ERROR, "Screen_Editor: cannot write '%s'", path.c_str());
        return false;
    }
    return true;
}

// Kept in the file even when the definition gives the same value.
bool alwaysWritten(std::string const& key)
{
    // The first two keys must match whole, the other two anywhere in the key, so numbered forms
    // such as "FluidType2" are kept too.
    return key == "Type" || key == "StarType" || key.find("FluidType") != std::string::npos ||
           key.find("NumberParticles") != std::string::npos;
}

} // namespace

std::string Screen_Editor::formatPosition(Vector2 const& position)
{
    return EditorGeometry::formatPosition(position);
}

bool Screen_Editor::_skippedOnWrite(ObjectData const& record)
{
    // What the game makes by itself: the hero's shower heads, his food, the
    // portals' doors and bottoms and the tracks of motor paths.
    std::string const& file = record.definitionFile;
    if (file.find("bodrick_shower_head.hs") != std::string::npos || file.find("shower_head_tolvar.hs") != std::string::npos)
        return true;
    // A record without an object gets an empty name, which matches none of the tests below.
    std::string const name = record.object != nullptr ? record.object->getName() : "";
    // The food must match by its whole name, the others by a part of it, so any object whose name
    // contains one of these prefixes is left out of the file.
    return name == "TOLVAR_FOOD" || name.find("PORTAL_DOOR_") != std::string::npos ||
           name.find("PORTAL_BOTTOM_") != std::string::npos || name.find(World::AUTOTRACK_PREFIX) != std::string::npos;
}

// Builds the property list for the file: first the values that differ from the definition's, then
// the links to other objects, then the path. The record must have an object, which saveLevel
// checks before it gets here.
PropertyList Screen_Editor::_gatherProperties(ObjectData& record)
{
    InteractiveObject* object = record.object;
    // The angle is taken from the object, which holds it in radians, and stored in the record in
    // degrees: 1.5708 becomes about 90. That happens before the loop, so an angle equal to the
    // default is dropped like any other value.
    record.properties.setValueForKey("Angle", Property(object->getWorldAngle() * RADIANS_TO_DEGREES));
    PropertyList out;
    for (auto const& entry : record.properties) {
        // Values are compared as text. A key the definition does not have gives null here and is
        // written.
        Property const* fallback = record.defaultProperties.getValueForKey(entry.first);
        if (fallback != nullptr && fallback->asString() == entry.second.asString() && !alwaysWritten(entry.first))
            continue;
        out.setValueForKey(entry.first, entry.second);
    }
    for (unsigned i = 0; i < record.spoutConnections.size(); ++i) {
        // Name and probability share the index, so ConnectedSpout0 belongs to
        // ConnectedSpoutProbability0.
        out.setValueForKey(numbered("ConnectedSpout", i), Property(record.spoutConnections[i].name));
        out.setValueForKey(numbered("ConnectedSpoutProbability", i), Property(record.spoutConnections[i].probability));
    }
    // The range loop offers no index, so the numbers come from this counter; they start at 0, have
    // no gaps and follow the container's order.
    unsigned index = 0;
    for (std::string const& name : record.connectedObjects)
        out.setValueForKey(numbered("ConnectedObject", index++), Property(name));

    // The links below are held by the objects and not by the record, so each kind is asked for its
    // own.
    int const type = object->getObjectType();
    if (type == InteractiveObject::OT_SPOUT) {
        if (Spout* spout = dynamic_cast<Spout*>(object)) {
            InteractiveObject* converter = spout->getConverter();
            // The converter is named only if the editor keeps a record of it, since the objects in
            // the file are written from records. The balloon's spout and the fan's drain follow
            // the same rule.
            if (converter != nullptr && _getRecord(converter) != nullptr)
                out.setValueForKey("ConnectedConverter", Property(std::string(converter->getName())));
            for (unsigned i = 0; i < spout->getGenerators().size(); ++i)
                out.setValueForKey(numbered("ConnectedGenerator", i),
                                   Property(std::string(spout->getGenerators()[i]->getName())));
        }
    } else if (type == InteractiveObject::OT_WATER_BALLOON) {
        if (WaterBalloon* balloon = dynamic_cast<WaterBalloon*>(object)) {
            InteractiveObject* spout = balloon->getAttachedSpout();
            if (spout != nullptr && _getRecord(spout) != nullptr)
                out.setValueForKey("ConnectedSpout", Property(std::string(spout->getName())));
        }
    } else if (type == InteractiveObject::OT_FAN) {
        Fan* fan = dynamic_cast<Fan*>(object);
        // Of the fans only the vacuum machine has its drain written, under the unnumbered key
        // ConnectedSpout that the water balloon uses too.
        if (fan != nullptr && fan->getFanType() == Fan::FT_VACUUM_MACHINE) {
            InteractiveObject* drain = fan->getDrain();
            if (drain != nullptr && _getRecord(drain) != nullptr)
                out.setValueForKey("ConnectedSpout", Property(std::string(drain->getName())));
        }
    } else if (type == InteractiveObject::OT_GENERATOR) {
        if (Generator* generator = dynamic_cast<Generator*>(object)) {
            for (unsigned i = 0; i < generator->getDoors().size(); ++i)
                out.setValueForKey(numbered("ConnectedDoor", i),
                                   Property(std::string(generator->getDoors()[i]->getName())));
        }
    }

    // A path is written in one of two forms. As a point string with a precision of 2, the points
    // (1, 2) and (3.5, 4) become "1.00 2.00,3.50 4.00" under PathPoints; otherwise each point gets
    // its own key, PathPos0, PathPos1 and so on.
    if (record.pathAsPointString) {
        std::string text;
        char format[16];
        // The doubled percent signs survive this call, so a precision of 2 yields the format "%.2f
        // %.2f".
        std::snprintf(format, sizeof format, "%%.%if %%.%if", Tavrin::StringHelper::mDefaultFloatToStrPrecision,
                      Tavrin::StringHelper::mDefaultFloatToStrPrecision);
        for (Vector2 const& point : record.pathPoints) {
            // With no buffer snprintf only returns the length, without the closing NUL. The string
            // is made one longer to take that NUL and then cut back, so numbers of any length fit.
            int const length = std::snprintf(nullptr, 0, format, double(point.x), double(point.y));
            std::string piece(size_t(length) + 1, '\0');
            std::snprintf(&piece[0], piece.size(), format, double(point.x), double(point.y));
            piece.resize(size_t(length));
            if (!text.empty())
                text += ",";
            text += piece;
        }
        if (!text.empty())
            out.setValueForKey("PathPoints", Property(text));
    } else {
        for (size_t i = 0; i < record.pathPoints.size(); ++i) {
            char key[32];
            std::snprintf(key, sizeof key, "PathPos%i", int(i));
            out.setValueForKey(key, Property(record.pathPoints[i]));
        }
    }
    return out;
}

// Adds one Object element with its name, its world position and its properties. The object is
// dereferenced at once, so it must not be null.
void Screen_Editor::_writeObject(_xmlNode* root, ObjectData& record)
{
    xmlNodePtr element = xmlNewChild(root, nullptr, X("Object"), nullptr);
    xmlNewProp(element, X("name"), X(record.object->getName()));
    xmlNodePtr location = xmlNewChild(element, nullptr, X("AbsoluteLocation"), nullptr);
    xmlNewProp(location, X("value"), X(formatPosition(record.object->getWorldPosition()).c_str()));
    addProperties(element, _gatherProperties(record));
}

// Returns true when the level file was written and the groups were either written or absent;
// metafileWritten tells these two apart. If only the metafile fails the result is false, although
// the level file is already on disk.
bool Screen_Editor::saveLevel(std::string const& path, bool& metafileWritten)
{
    metafileWritten = false;
    if (!isInUserStore(path)) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_ERROR,
                       "Screen_Editor: '%s' is not a file of the user store; nothing written", path.c_str());
        return false;
    }
    xmlDocPtr document = xmlNewDoc(X("1.0"));
    xmlNodePtr root = xmlNewNode(nullptr, X("Objects"));
    xmlDocSetRootElement(document, root);
    // The records are not const here, because _gatherProperties stores the current angle in each
    // one it handles.
    for (ObjectData& record : mObjects) {
        if (record.object != nullptr && !_skippedOnWrite(record))
            _writeObject(root, record);
    }
    // Without a world the file holds the objects alone.
    if (mWorld) {
        if (!mWorld->getLevelProperties().getEntries().empty())
            addProperties(root, mWorld->getLevelProperties());
        for (World::RegionInfo const& region : mWorld->getRegions()) {
            xmlNodePtr element = xmlNewChild(root, nullptr, X("Region"), nullptr);
            char cell[64];
            // Cells are written as whole numbers, so a corner at (3, 7) becomes "3,7".
            std::snprintf(cell, sizeof cell, "%d,%d", int(region.tlCell.x), int(region.tlCell.y));
            xmlNewProp(element, X("tlCell"), X(cell));
            std::snprintf(cell, sizeof cell, "%d,%d", int(region.brCell.x), int(region.brCell.y));
            xmlNewProp(element, X("brCell"), X(cell));
            addProperties(element, region.properties);
        }
    }
    if (!saveDocument(document, path))
        return false;
    MetafileResult const meta = _writeEditorMetafile(Tavrin::StringHelper::changeExtension(path, ".editordata"));
    metafileWritten = meta == MF_WRITTEN;
    // Having no groups counts as success; only a metafile that was tried and failed spoils the
    // save.
    return meta != MF_FAILED;
}

// False means either that writing failed or that there are no groups to write.
bool Screen_Editor::saveEditorMetafile(std::string const& path)
{
    return _writeEditorMetafile(path) == MF_WRITTEN;
}

Screen_Editor::MetafileResult Screen_Editor::_writeEditorMetafile(std::string const& path)
{
    if (mGroups.empty())
        return MF_NONE;
    // The path is checked here as well as in saveLevel, because saveEditorMetafile passes its
    // caller's path straight in.
    if (!isInUserStore(path)) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_ERROR,
                       "Screen_Editor: '%s' is not a file of the user store; nothing written", path.c_str());
        return MF_FAILED;
    }
    xmlDocPtr document = xmlNewDoc(X("1.0"));
    xmlNodePtr root = xmlNewNode(nullptr, X("LevelData"));
    xmlDocSetRootElement(document, root);
    xmlNodePtr groups = xmlNewChild(root, nullptr, X("Groups"), nullptr);
    for (Group const& group : mGroups) {
        xmlNodePtr element = xmlNewChild(groups, nullptr, X("Group"), nullptr);
        // The members are plain pointers and are dereferenced here, so a deleted object must have
        // left its group before a save.
        for (InteractiveObject* member : group) {
            xmlNodePtr object = xmlNewChild(element, nullptr, X("Object"), nullptr);
            xmlNewProp(object, X("name"), X(member->getName()));
        }
    }
    return saveDocument(document, path) ? MF_WRITTEN : MF_FAILED;
}

// Keeps only the file name of the level path and gives it the extension .xml: a path ending in
// "/Cave.png" leads to "/Varno/Levels/Cave.xml" below the store. An empty result means the name
// was refused, and saveToUserStore stops on it.
std::string Screen_Editor::_userStoreLevelPath() const
{
    std::string const name = Tavrin::StringHelper::removePath(Tavrin::StringHelper::changeExtension(mLevelPath, ".xml"));
    if (!isPlainName(name)) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_ERROR, "Screen_Editor: level file name '%s' leaves the user store",
                       name.c_str());
        return std::string();
    }
    return GameSettings::UserStoreBasePath + "/Varno/Levels/" + name;
}

bool Screen_Editor::saveToUserStore()
{
    std::string const path = _userStoreLevelPath();
    if (path.empty())
        return false;
    std::string destination = COPY_DESTINATION_ROOT;
    // Every folder is checked before anything is written, so a refused one leaves no half-finished
    // save. The folders "A" and "B" with the file Cave.xml give the root followed by
    // "A/B/Cave.xml".
    for (std::string const& folder : mFolders) {
        if (!isPlainName(folder)) {
            Logger::printf(Logger::TAG_GAME, Logger::LOG_ERROR,
                           "Screen_Editor: folder '%s' leaves the level folder; nothing saved", folder.c_str());
            return false;
        }
        destination += folder + "/";
    }
    destination += Tavrin::StringHelper::removePath(path);
    bool metafileWritten = false;
    if (!saveLevel(path, metafileWritten)) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_ERROR, "Screen_Editor: level not saved; no copy requested");
        return false;
    }
    // The requests name files that now exist, hence their place after the save. The result true
    // means saved and requested; it does not wait for the copy or report on it.
    Tavrin::BroadcastManager* broadcast = Tavrin::BroadcastManager::getInstancePtr();
    Tavrin::Message copy(COPY_MESSAGE_CATEGORY, COPY_MESSAGE_ID);
    copy.mProperties.setValueForKey("src", Property(path));
    copy.mProperties.setValueForKey("dest", Property(destination));
    broadcast->messageTx(copy);
    // Asked for only when this save wrote the metafile; without groups it has produced no file to
    // copy.
    if (metafileWritten) {
        Tavrin::Message meta(COPY_MESSAGE_CATEGORY, COPY_MESSAGE_ID);
        meta.mProperties.setValueForKey("src", Property(Tavrin::StringHelper::changeExtension(path, ".editordata")));
        meta.mProperties.setValueForKey("dest", Property(Tavrin::StringHelper::changeExtension(destination, ".editordata")));
        broadcast->messageTx(meta);
    }
    return true;
}

// Uses the same writer as a normal save but sends no copy request, so the result stays in the user
// store. TEST_PLAY_FILE has to begin with a slash, or isInUserStore refuses the joined path.
bool Screen_Editor::saveForTestPlay()
{
    bool metafileWritten = false;
    return saveLevel(GameSettings::UserStoreBasePath + TEST_PLAY_FILE, metafileWritten);
}

void Screen_Editor::_loadedEditorData(void* parameters)
{
    auto* read = static_cast<Tavrin::FileManager::ReadFileCallbackParameters*>(parameters);
    if (read == nullptr || read->buffer == nullptr || read->length == 0)
        return;
    // The flags keep libxml2 off the network and silence its own messages, as failures are logged
    // below.
    xmlDocPtr document = xmlReadMemory(read->buffer, int(read->length), read->path.c_str(), nullptr,
                                       XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    // The parsed document does not refer to the buffer, so it can go right away. Setting the
    // pointer to null shows the holder of the parameters that the buffer is gone.
    delete[] read->buffer;
    read->buffer = nullptr;
    if (document == nullptr) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "Screen_Editor: metafile '%s' does not parse; no groups",
                       read->path.c_str());
        return;
    }
    xmlNodePtr root = xmlDocGetRootElement(document);
    if (root == nullptr || std::strcmp(reinterpret_cast<char const*>(root->name), "LevelData") != 0) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "Screen_Editor: metafile '%s' is not LevelData; no groups",
                       read->path.c_str());
        xmlFreeDoc(document);
        return;
    }
    if (_xmlNode* groups = Tavrin::XML::getNode(root, "Groups")) {
        for (_xmlNode* group = groups->children; group != nullptr; group = group->next) {
            // Files saved with indentation have text nodes of white space between the elements;
            // these are passed over here and in the loop over the members.
            if (group->type != XML_ELEMENT_NODE || std::strcmp(reinterpret_cast<char const*>(group->name), "Group") != 0)
                continue;
            Group members;
            for (_xmlNode* member = group->children; member != nullptr; member = member->next) {
                if (member->type != XML_ELEMENT_NODE ||
                    std::strcmp(reinterpret_cast<char const*>(member->name), "Object") != 0)
                    continue;
                std::string name;
                if (!Tavrin::XML::readAttribute(member, "name", name))
                    continue;
                // Names are looked up among the objects present now, so the level's objects must
                // be loaded before its groups. A name that is not found is left out of the group.
                if (InteractiveObject* object = _getObject(name))
                    members.insert(object);
            }
            mGroups.push_back(members);
        }
    }
    xmlFreeDoc(document);
}

} // namespace Varno
