// Reading a level object's definition file: its shapes, sprites and default
// properties, the loads counted until the object completes, and the editor's
// read of a file's defaults.
#include "game/objects/InteractiveObject.h"

#include "engine/core/FileManager.h"
#include "engine/core/Logger.h"
#include "engine/core/MemberCallback.h"
#include "engine/core/StringHelper.h"
#include "engine/core/XML.h"
#include "engine/graphics/Sprite.h"
#include "game/objects/InteractiveObjectInternal.h"
#include "game/objects/PropertyLimits.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace Varno {

using Tavrin::Property;
using Tavrin::PropertyList;
using Tavrin::Vector2;
using namespace detail::objects;

// Turns an XML definition into a live object, and waits for its sprites before reporting it ready.
// init starts the file read, _initFileLoaded walks the tree once, and each sprite load answers
// later through _spriteLoaded. All of them meet in mPendingLoads: every counted load must be given
// back once through _releaseLoad, and the one that brings the count to zero runs _complete. The
// editor's route, getDefaultProperties, shares only the parsing helpers and creates no object.
std::map<std::string, Tavrin::SharedPtr<Tavrin::Callback>> InteractiveObject::mPropertiesCallbacks;

namespace {

// Just these six spellings count as true; "1", "tRUE" or an empty text give false.
bool xmlBool(std::string const& text)
{
    return text == "true" || text == "True" || text == "TRUE" || text == "yes" || text == "Yes" || text == "YES";
}

// A number that is no place or size a definition can use is 0, with one
// warning naming the file and the object.
float heldNumber(float v, std::string const& text, char const* name, std::string const& file, char const* owner)
{
    // The finite test comes first so that an infinity or NaN falls through to the warning. The
    // limit itself is still accepted, in both signs.
    if (std::isfinite(v) && std::fabs(v) <= float(PropertyLimits::MAX_MAGNITUDE))
        return v;
    Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_WARNING,
                           "InteractiveObject: '%s', object '%s': %s '%s' is out of range; 0 taken", file.c_str(), owner,
                           name, text.c_str());
    return 0.0f;
}

// A missing attribute gives (0,0) without a warning. A single number fills x only, so "5" becomes
// (5,0), and text that is no number becomes (0,0).
Vector2 readPair(_xmlNode* node, char const* name, std::string const& file, char const* owner)
{
    std::string text;
    float x = 0.0f;
    float y = 0.0f;
    if (Tavrin::XML::readAttribute(node, name, text)) {
        if (std::sscanf(text.c_str(), "%f %f", &x, &y) < 2)
            y = 0.0f;
        // NaN is the one value unequal to itself. Turning it into 0 here means it raises no
        // warning, while an infinity still reaches heldNumber and does.
        if (!(x == x))
            x = 0.0f;
        if (!(y == y))
            y = 0.0f;
        x = heldNumber(x, text, name, file, owner);
        y = heldNumber(y, text, name, file, owner);
    }
    return Vector2(x, y);
}

// The type is tested first because the child lists also hold the whitespace and comments between
// elements. The name comparison is case-sensitive.
bool isElement(_xmlNode* node, char const* name)
{
    return node->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<char const*>(node->name), name) == 0;
}

void readPropertyElements(_xmlNode* node, PropertyList& list)
{
    // Looks at direct children only and passes each value on as text; nothing is converted or
    // limited here.
    for (_xmlNode* child = node->children; child != nullptr; child = child->next) {
        if (!isElement(child, "Property"))
            continue;
        // Declared inside the loop so that an element lacking an attribute cannot inherit the one
        // before it.
        std::string name;
        std::string value;
        Tavrin::XML::readAttribute(child, "name", name);
        Tavrin::XML::readAttribute(child, "value", value);
        list.setValueForKey(name, Property(value));
    }
}

// A parsed document whose root is "InteractiveObject", or null.
_xmlDoc* parseDefinition(char const* buffer, uint32_t length, std::string const& path)
{
    if (buffer == nullptr) {
        Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_WARNING,
                               "InteractiveObject: definition file '%s' cannot be read", path.c_str());
        return nullptr;
    }
    // NONET keeps the parser from fetching anything over the network. The other two flags silence
    // libxml's own messages, leaving the warning below as the single report. The caller must
    // release a returned document with xmlFreeDoc.
    _xmlDoc* document = xmlReadMemory(buffer, int(length), nullptr, nullptr,
                                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    _xmlNode* root = document != nullptr ? xmlDocGetRootElement(document) : nullptr;
    if (root == nullptr || !isElement(root, "InteractiveObject")) {
        Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_WARNING,
                               "InteractiveObject: '%s' is not an InteractiveObject definition", path.c_str());
        // XML that parses but has the wrong root still owns a tree, which has to be freed here
        // since the caller only sees null.
        if (document != nullptr)
            xmlFreeDoc(document);
        return nullptr;
    }
    return document;
}

} // namespace

// ---------------------------------------------------------------- definition file

void InteractiveObject::init(std::string const& file, PropertyList const& properties,
                             Tavrin::SharedPtr<Tavrin::Callback> done)
{
    mInitFinishedCallback = done;
    mPendingLoads = 0;
    mComplete = false;
    mDefinitionFile = file;
    mLevelProperties = properties;
    if (file.empty()) {
        // Nothing to read: the level's properties alone make the object.
        mPendingLoads += 1;
        setProperties(mLevelProperties);
        _releaseLoad();
        return;
    }
    // Set before the read starts, because _initFileLoaded ignores any answer that arrives while it
    // is false.
    mAwaitingFile = true;
    Tavrin::FileManager::getInstancePtr()->readFile(
        file,
        Tavrin::SharedPtr<Tavrin::Callback>(
            new Tavrin::MemberCallback<InteractiveObject>(this, &InteractiveObject::_initFileLoaded)),
        properties, Tavrin::FileManager::PLATFORM_TAGGED_FIRST);
}

void InteractiveObject::_initFileLoaded(void* parameters)
{
    auto* record = static_cast<Tavrin::FileManager::ReadFileCallbackParameters*>(parameters);
    if (!mAwaitingFile)
        return;
    mAwaitingFile = false;
    char* buffer = record != nullptr ? record->buffer : nullptr;
    uint32_t const length = record != nullptr ? record->length : 0;
    _xmlDoc* document = parseDefinition(buffer, length, mDefinitionFile);
    if (record != nullptr) {
        // The tree no longer needs the text once parsed. The pointer in the record is cleared so
        // that its owner does not keep a dangling one.
        delete[] record->buffer;
        record->buffer = nullptr;
    }
    // Held while the file is processed, so that sprites finishing early cannot complete the object
    // before the level's properties are in. With two sprites the count is 3; if both finish at
    // once it stops at 1, and the release at the end completes the object.
    mPendingLoads += 1;
    if (document != nullptr) {
        _xmlNode* root = xmlDocGetRootElement(document);
        for (_xmlNode* child = root->children; child != nullptr; child = child->next) {
            if (isElement(child, "Shapes")) {
                _readShapes(child);
            } else if (isElement(child, "Sprites")) {
                _readSprites(child);
            } else if (isElement(child, "DefaultProperties")) {
                PropertyList defaults;
                readPropertyElements(child, defaults);
                // Defaults are checked against the limits before they are applied.
                PropertyLimits::check(defaults, mDefinitionFile, getName());
                setProperties(defaults);
            }
        }
        _initFromXML(document, root);
        // The nodes die here, so an _initFromXML override must copy whatever it wants to keep.
        xmlFreeDoc(document);
    }
    // An unusable file still gets the level's properties, so the object completes.
    setProperties(mLevelProperties);
    _releaseLoad();
}

void InteractiveObject::_readShapes(_xmlNode* node)
{
    for (_xmlNode* shape = node->children; shape != nullptr; shape = shape->next) {
        if (!isElement(shape, "Shape"))
            continue;
        std::vector<Vector2> polygon;
        for (_xmlNode* point = shape->children; point != nullptr; point = point->next) {
            // Points keep their document order, which fixes the polygon's edge numbering. A Shape
            // without points is still handed to addShape, as an empty polygon.
            if (isElement(point, "Point"))
                polygon.push_back(readPair(point, "pos", mDefinitionFile, getName()));
        }
        addShape(polygon);
    }
}

void InteractiveObject::_readSprites(_xmlNode* node)
{
    std::string filename;
    for (_xmlNode* child = node->children; child != nullptr; child = child->next) {
        // Counts before any load starts, with the same filename test as the second pass. The two
        // must agree: a sprite counted but never loaded would keep the object from completing.
        if (isElement(child, "Sprite") && Tavrin::XML::readAttribute(child, "filename", filename))
            mPendingLoads += 1;
    }
    for (_xmlNode* child = node->children; child != nullptr; child = child->next) {
        if (!isElement(child, "Sprite"))
            continue;
        if (!Tavrin::XML::readAttribute(child, "filename", filename)) {
            Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_WARNING,
                                   "InteractiveObject: a Sprite without filename in '%s' is skipped",
                                   mDefinitionFile.c_str());
            continue;
        }
        Vector2 const position = readPair(child, "pos", mDefinitionFile, getName());
        Vector2 const gridSize = readPair(child, "gridSize", mDefinitionFile, getName());
        float angle = 0.0f;
        std::string text;
        if (Tavrin::XML::readAttribute(child, "angle", text) && std::sscanf(text.c_str(), "%f", &angle) != 1)
            angle = 0.0f;
        // The limit applies to the angle in degrees; the conversion to radians follows in
        // addSprite's argument.
        angle = heldNumber(angle, text, "angle", mDefinitionFile, getName());
        DrawLayer layer = DL_BACK;
        if (Tavrin::XML::readAttribute(child, "drawLayer", text)) {
            std::string const lower = Tavrin::StringHelper::toLower(text);
            // Case is ignored, and any word other than "mid" or "front" means the back layer.
            layer = lower == "mid" ? DL_MIDDLE : (lower == "front" ? DL_FRONT : DL_BACK);
        }
        bool background = false;
        if (Tavrin::XML::readAttribute(child, "isBackground", text))
            background = xmlBool(text);
        auto* sprite = new Tavrin::Sprite("IO_Sprite", Vector2(0.0f, 0.0f), 0.0f, Vector2(1.0f, 1.0f), 0);
        // The sprite must be in the object's lists before loadFromXML, since _spriteLoaded finds
        // it there. gridSize serves as a provisional scale until the frame size is known.
        addSprite(sprite, position, angle * DEG_TO_RAD, gridSize, !background, layer);
        if (Tavrin::XML::readAttribute(child, "visible", text))
            sprite->setVisible(xmlBool(text));
        sprite->loadFromXML(filename, Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::MemberCallback<InteractiveObject>(
                                          this, &InteractiveObject::_spriteLoaded)));
    }
}

void InteractiveObject::_spriteLoaded(void* parameters)
{
    Tavrin::Sprite* sprite = parameters != nullptr ? *static_cast<Tavrin::Sprite**>(parameters) : nullptr;
    SpriteInfo* info = nullptr;
    for (SpriteInfo& entry : mSprites) {
        if (entry.sprite == sprite)
            info = &entry;
    }
    for (SpriteInfo& entry : mBackgroundSprites) {
        if (info == nullptr && entry.sprite == sprite)
            info = &entry;
    }
    // The loaded flag lets the scale be divided only once; a repeated answer would otherwise
    // shrink the sprite again.
    if (info != nullptr && !info->loaded) {
        info->loaded = true;
        Vector2 const frame = frameSize(sprite);
        // Without a frame size the scale it was added with stays.
        if (frame.x != 0.0f && frame.y != 0.0f) {
            Vector2 const added = sprite->getLocalScale();
            // Makes the drawn frame cover gridSize: a 64 by 32 frame with gridSize "2 1" gets the
            // scale 2/64 = 0.03125 and 1/32 = 0.03125.
            sprite->setLocalScale(Vector2(added.x / frame.x, added.y / frame.y));
        }
        _updateSpriteTransforms();
        _spriteHasLoaded(sprite);
    }
    // Given back even for a null or unknown sprite, so that such an answer does not hold up
    // completion.
    _releaseLoad();
}

void InteractiveObject::_releaseLoad()
{
    mPendingLoads -= 1;
    // The mComplete test keeps a surplus release from running _complete a second time.
    if (mPendingLoads <= 0 && !mComplete)
        _complete();
}

void InteractiveObject::_complete()
{
    mComplete = true;
    mPendingLoads = 0;
    // Forced, because the object may not have moved since its polygons were read. The vacuum, the
    // hook and the callback then follow in that order, so done sees the finished object.
    _updateGlobalShape(true);
    _buildVaccuum();
    _initFinished();
    if (mInitFinishedCallback.isNull())
        return;
    InteractiveObject* self = this;
    // Passes the address of a local variable, so the receiver must copy the object pointer out
    // during the call.
    mInitFinishedCallback->invoke(&self);
}

// Hook for derived kinds, called after the shapes, sprites and defaults are read but before the
// level's properties. It is not called for an unusable file, and sprites may still be loading.
void InteractiveObject::_initFromXML(_xmlDoc*, _xmlNode*) {}
// Hook run once the world polygons and vacuum are built, just before done is told.
void InteractiveObject::_initFinished() {}
// Hook run once per sprite, after its scale has been fitted to the frame.
void InteractiveObject::_spriteHasLoaded(Tavrin::Sprite*) {}
void InteractiveObject::_updateSpriteTransforms() {}

void InteractiveObject::getDefaultProperties(std::string const& path, Tavrin::SharedPtr<Tavrin::Callback> callback)
{
    // The read answers through a static function that has no object, so the callback waits here
    // under its path. A further request for the same path replaces it.
    mPropertiesCallbacks[path] = callback;
    Tavrin::FileManager::getInstancePtr()->readFile(
        path, Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::Callback(&InteractiveObject::_gotDefaultProperties)),
        PropertyList(), Tavrin::FileManager::PLATFORM_TAGGED_FIRST);
}

void InteractiveObject::_gotDefaultProperties(void* parameters)
{
    auto* record = static_cast<Tavrin::FileManager::ReadFileCallbackParameters*>(parameters);
    if (record == nullptr)
        return;
    GotPropertyListCallbackParameters answer;
    answer.path = record->path;
    if (_xmlDoc* document = parseDefinition(record->buffer, record->length, record->path)) {
        _xmlNode* root = xmlDocGetRootElement(document);
        for (_xmlNode* child = root->children; child != nullptr; child = child->next) {
            // Several DefaultProperties elements gather into one list. Unlike in _initFileLoaded,
            // the values are not checked against the limits, so the editor receives them as
            // written.
            if (isElement(child, "DefaultProperties"))
                readPropertyElements(child, answer.properties);
        }
        xmlFreeDoc(document);
    }
    delete[] record->buffer;
    record->buffer = nullptr;
    // An unusable file answers with an empty list, so the editor is not left waiting.
    auto found = mPropertiesCallbacks.find(record->path);
    if (found != mPropertiesCallbacks.end() && !found->second.isNull())
        found->second->invoke(&answer);
}

} // namespace Varno
