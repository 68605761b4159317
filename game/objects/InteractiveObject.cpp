// The level object base: loading from its definition file, the common
// properties, geometry, motors and constraints, the vacuum zone, the default
// particle response and drawing.
#include "game/objects/InteractiveObject.h"

#include "engine/core/FileManager.h"
#include "engine/core/Logger.h"
#include "engine/core/MemberCallback.h"
#include "engine/core/StringHelper.h"
#include "engine/core/VectorTools.h"
#include "engine/core/XML.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpriteBatch.h"
#include "engine/graphics/TextureManager.h"
#include "engine/particles/BaseParticle.h"
#include "engine/sound/SoundEffectInstance.h"
#include "engine/sound/SoundManager.h"
#include "game/fluids/Fluids.h"
#include "game/objects/WorldServices.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace Varno {

using Tavrin::Property;
using Tavrin::PropertyList;
using Tavrin::Vector2;

std::map<std::string, Tavrin::SharedPtr<Tavrin::Callback>> InteractiveObject::mPropertiesCallbacks;

namespace {

constexpr float PI = 3.14159265358979323846f;
constexpr float DEG_TO_RAD = PI / 180.0f;
constexpr float NO_SHAPE_DISTANCE = 1000.0f;
constexpr float VACUUM_RAY_MARGIN = 2.0f;
constexpr float VACUUM_ARC_STEP = 5.0f;
constexpr float RESTITUTION = 0.05f;
char const* const WIND_TEXTURE = "/Varno/Textures/pattern_wind_zone.png";

float dot(Vector2 const& a, Vector2 const& b) { return a.x * b.x + a.y * b.y; }
float cross(Vector2 const& a, Vector2 const& b) { return a.x * b.y - a.y * b.x; }

Vector2 rotate(Vector2 const& v, float angle)
{
    float const c = std::cos(angle);
    float const s = std::sin(angle);
    return Vector2(v.x * c - v.y * s, v.x * s + v.y * c);
}

// Unit length, or left as it is when too short to divide by.
Vector2 unit(Vector2 const& v)
{
    float const length = v.length();
    return length > 1e-8f ? v * (1.0f / length) : v;
}

float clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

Property const* find(PropertyList const& list, std::string const& key) { return list.getValueForKey(key); }

bool readFloat(PropertyList const& list, char const* key, float& out)
{
    if (Property const* p = find(list, key)) {
        out = p->asFloat();
        return true;
    }
    return false;
}

bool readBool(PropertyList const& list, char const* key, bool& out)
{
    if (Property const* p = find(list, key)) {
        out = p->asInt() != 0;
        return true;
    }
    return false;
}

// Exactly 1 counts; any other value is false.
bool readOne(PropertyList const& list, char const* key, bool& out)
{
    if (Property const* p = find(list, key)) {
        out = p->asInt() == 1;
        return true;
    }
    return false;
}

// Items separated by single spaces, each read with %i; what does not parse is 0.
void readIntList(std::string const& text, std::vector<int>& out)
{
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos)
            end = text.size();
        std::string const item = text.substr(start, end - start);
        if (!item.empty()) {
            int value = 0;
            if (std::sscanf(item.c_str(), "%i", &value) != 1)
                value = 0;
            out.push_back(value);
        }
        start = end + 1;
    }
}

bool xmlBool(std::string const& text)
{
    return text == "true" || text == "True" || text == "TRUE" || text == "yes" || text == "Yes" || text == "YES";
}

Vector2 readPair(_xmlNode* node, char const* name)
{
    std::string text;
    float x = 0.0f;
    float y = 0.0f;
    if (Tavrin::XML::readAttribute(node, name, text)) {
        if (std::sscanf(text.c_str(), "%f %f", &x, &y) < 2)
            y = 0.0f;
        if (!(x == x))
            x = 0.0f;
        if (!(y == y))
            y = 0.0f;
    }
    return Vector2(x, y);
}

bool isElement(_xmlNode* node, char const* name)
{
    return node->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<char const*>(node->name), name) == 0;
}

void readPropertyElements(_xmlNode* node, PropertyList& list)
{
    for (_xmlNode* child = node->children; child != nullptr; child = child->next) {
        if (!isElement(child, "Property"))
            continue;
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
    _xmlDoc* document = xmlReadMemory(buffer, int(length), nullptr, nullptr,
                                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    _xmlNode* root = document != nullptr ? xmlDocGetRootElement(document) : nullptr;
    if (root == nullptr || !isElement(root, "InteractiveObject")) {
        Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_WARNING,
                               "InteractiveObject: '%s' is not an InteractiveObject definition", path.c_str());
        if (document != nullptr)
            xmlFreeDoc(document);
        return nullptr;
    }
    return document;
}

Vector2 frameSize(Tavrin::Sprite* sprite)
{
    if (sprite == nullptr || sprite->getCurrentAnimation().isNull())
        return Vector2(0.0f, 0.0f);
    return sprite->getCurrentAnimation()->getFrameSize();
}

} // namespace

// ---------------------------------------------------------------- life

InteractiveObject::InteractiveObject(Vector2 const& position, float angle, Vector2 const& scale, bool active,
                                     bool interactive)
    : mInteractive(interactive), mActive(active), mMaxDragVelocity(GC::INTERACTIVE_OBJECT_MAX_DRAG_VEL),
      mCellSize(scale)
{
    setLocalPosition(position);
    setLocalAngle(angle);
    setLocalScale(scale);
    mLastPosition = getWorldPosition();
    mBaseAngle = angle;
    mVacuumIgnoredMaterials.push_back(GC::MATERIAL_ALGAE);
    Tavrin::SoundManager::getInstancePtr()->newSoundFromGroup(
        SOUND_GROUP_OBJECT,
        Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::MemberCallback<InteractiveObject>(this, &InteractiveObject::_gotSE)),
        PropertyList());
}

InteractiveObject::~InteractiveObject()
{
    removeAllSprites();
    for (PumpInfo& pump : mPumps)
        delete pump.pivot;
    for (PumpInfo& pump : mBackgroundPumps)
        delete pump.pivot;
    mPumps.clear();
    mBackgroundPumps.clear();
}

void InteractiveObject::_gotSE(void* parameters)
{
    auto* record = static_cast<Tavrin::SoundManager::SoundEffectInstanceLoadedParameters*>(parameters);
    if (record == nullptr || record->group != SOUND_GROUP_OBJECT)
        return;
    mSound = record->instance;
}

bool InteractiveObject::_soundPlaying() const
{
    return !mSound.isNull() && !mMute && mSound->getState() == Tavrin::SoundEffectInstance::STATE_PLAYING;
}

void InteractiveObject::stopSounds()
{
    if (_soundPlaying())
        mSound->pause();
}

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
        delete[] record->buffer;
        record->buffer = nullptr;
    }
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
                setProperties(defaults);
            }
        }
        _initFromXML(document, root);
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
            if (isElement(point, "Point"))
                polygon.push_back(readPair(point, "pos"));
        }
        addShape(polygon);
    }
}

void InteractiveObject::_readSprites(_xmlNode* node)
{
    std::string filename;
    for (_xmlNode* child = node->children; child != nullptr; child = child->next) {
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
        Vector2 const position = readPair(child, "pos");
        Vector2 const gridSize = readPair(child, "gridSize");
        float angle = 0.0f;
        std::string text;
        if (Tavrin::XML::readAttribute(child, "angle", text) && std::sscanf(text.c_str(), "%f", &angle) != 1)
            angle = 0.0f;
        DrawLayer layer = DL_BACK;
        if (Tavrin::XML::readAttribute(child, "drawLayer", text)) {
            std::string const lower = Tavrin::StringHelper::toLower(text);
            layer = lower == "mid" ? DL_MIDDLE : (lower == "front" ? DL_FRONT : DL_BACK);
        }
        bool background = false;
        if (Tavrin::XML::readAttribute(child, "isBackground", text))
            background = xmlBool(text);
        auto* sprite = new Tavrin::Sprite("IO_Sprite", Vector2(0.0f, 0.0f), 0.0f, Vector2(1.0f, 1.0f), 0);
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
    if (info != nullptr && !info->loaded) {
        info->loaded = true;
        Vector2 const frame = frameSize(sprite);
        // Without a frame size the scale it was added with stays.
        if (frame.x != 0.0f && frame.y != 0.0f) {
            Vector2 const added = sprite->getLocalScale();
            sprite->setLocalScale(Vector2(added.x / frame.x, added.y / frame.y));
        }
        _updateSpriteTransforms();
        _spriteHasLoaded(sprite);
    }
    _releaseLoad();
}

void InteractiveObject::_releaseLoad()
{
    mPendingLoads -= 1;
    if (mPendingLoads <= 0 && !mComplete)
        _complete();
}

void InteractiveObject::_complete()
{
    mComplete = true;
    mPendingLoads = 0;
    _updateGlobalShape(true);
    _buildVaccuum();
    _initFinished();
    if (mInitFinishedCallback.isNull())
        return;
    InteractiveObject* self = this;
    mInitFinishedCallback->invoke(&self);
}

void InteractiveObject::_initFromXML(_xmlDoc*, _xmlNode*) {}
void InteractiveObject::_initFinished() {}
void InteractiveObject::_spriteHasLoaded(Tavrin::Sprite*) {}
void InteractiveObject::_updateSpriteTransforms() {}

void InteractiveObject::getDefaultProperties(std::string const& path, Tavrin::SharedPtr<Tavrin::Callback> callback)
{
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

// ---------------------------------------------------------------- sprites

void InteractiveObject::addSprite(Tavrin::Sprite* sprite, Vector2 const& position, float angle, Vector2 const& scale,
                                  bool foreground, DrawLayer layer)
{
    if (sprite == nullptr)
        return;
    sprite->setLocalPosition(position);
    sprite->setLocalAngle(angle);
    sprite->setLocalScale(scale);
    SpriteInfo info;
    info.sprite = sprite;
    info.layer = layer;
    (foreground ? mSprites : mBackgroundSprites).push_back(info);
    addChild(sprite);
}

void InteractiveObject::removeAllSprites()
{
    for (std::vector<SpriteInfo>* list : {&mBackgroundSprites, &mSprites}) {
        for (size_t i = list->size(); i-- > 0;)
            delete (*list)[i].sprite; // the node unlinks itself from its parent
        list->clear();
    }
}

void InteractiveObject::_logBadSpriteIndex(int index, size_t size)
{
    if (mBadSpriteIndexLogged)
        return;
    mBadSpriteIndexLogged = true;
    Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_WARNING,
                           "InteractiveObject '%s': sprite index %d is outside its %d sprites; taken as none", getName(),
                           index, int(size));
}

Tavrin::Sprite* InteractiveObject::getSpriteAt(int index)
{
    if (index < 0 || size_t(index) >= mSprites.size()) {
        _logBadSpriteIndex(index, mSprites.size());
        return nullptr;
    }
    return mSprites[size_t(index)].sprite;
}

Tavrin::Sprite* InteractiveObject::getBackgroundSpriteAt(int index)
{
    if (index < 0 || size_t(index) >= mBackgroundSprites.size()) {
        _logBadSpriteIndex(index, mBackgroundSprites.size());
        return nullptr;
    }
    return mBackgroundSprites[size_t(index)].sprite;
}

InteractiveObject::DrawLayer InteractiveObject::getSpriteLayer(int index) const
{
    return index >= 0 && size_t(index) < mSprites.size() ? mSprites[size_t(index)].layer : DL_BACK;
}

Tavrin::Node* InteractiveObject::getPumpPivot(int index, bool background) const
{
    std::vector<PumpInfo> const& list = background ? mBackgroundPumps : mPumps;
    return index >= 0 && size_t(index) < list.size() ? list[size_t(index)].pivot : nullptr;
}

Vector2 InteractiveObject::getSpriteWorldSizeAt(int index)
{
    Tavrin::Sprite* sprite = nullptr;
    if (index >= 0 && size_t(index) < mBackgroundSprites.size())
        sprite = mBackgroundSprites[size_t(index)].sprite;
    else if (index >= 0 && size_t(index) < mSprites.size())
        sprite = mSprites[size_t(index)].sprite;
    if (sprite == nullptr) {
        _logBadSpriteIndex(index, std::max(mSprites.size(), mBackgroundSprites.size()));
        return Vector2(0.0f, 0.0f);
    }
    Vector2 const frame = frameSize(sprite);
    Vector2 const scale = sprite->getWorldScale();
    return Vector2(frame.x * scale.x, frame.y * scale.y);
}

void InteractiveObject::_playTouchSprites(char const* animation)
{
    for (int index : mTouchSprites) {
        if (index >= 0 && size_t(index) < mSprites.size())
            mSprites[size_t(index)].sprite->playAnimation(animation);
    }
}

// ---------------------------------------------------------------- properties

void InteractiveObject::setProperties(PropertyList const& list)
{
    for (auto const& entry : list)
        mProperties.setValueForKey(entry.first, entry.second);

    if (Property const* p = find(list, "Parent"))
        mParentName = p->asString();
    readBool(list, "Interactive", mInteractive);
    readFloat(list, "VelDamping", mVelDamping);
    readFloat(list, "OmegaDamping", mOmegaDamping);
    readFloat(list, "MaxDragVelocity", mMaxDragVelocity);
    readBool(list, "Draggable", mDraggable);
    readBool(list, "Mute", mMute);
    if (Property const* p = find(list, "NoPulse"))
        mPulse = p->asInt() == 0;

    if (Property const* p = find(list, "PinOffset")) {
        Vector2 const offset = p->asVector2();
        Vector2 const scale = getLocalScale();
        Vector2 const pin = getWorldPosition() + Vector2(offset.x * scale.x, offset.y * scale.y);
        float minAngle = -90.0f;
        float maxAngle = 90.0f;
        readFloat(list, "PinMinAngle", minAngle);
        readFloat(list, "PinMaxAngle", maxAngle);
        constrainRotation(pin, minAngle * DEG_TO_RAD, maxAngle * DEG_TO_RAD);
    }
    if (find(list, "PathPos0") != nullptr) {
        bool global = false;
        readBool(list, "PathIsGlobal", global);
        Vector2 const base = global ? Vector2(0.0f, 0.0f) : getWorldPosition();
        Vector2 const scale = getWorldScale();
        std::vector<Vector2> points;
        for (int n = 0;; ++n) {
            Property const* p = find(list, "PathPos" + std::to_string(n));
            if (p == nullptr)
                break;
            Vector2 const v = p->asVector2();
            points.push_back(base + Vector2(v.x * scale.x, v.y * scale.y));
        }
        constrainToPath(points);
    }
    readBool(list, "PathIsClosed", mPathIsClosed);
    readFloat(list, "GravityScale", mGravityScale);
    readBool(list, "PopsBalloons", mPopsBalloons);
    readBool(list, "FluidsCollide", mFluidsCollide);

    // Every list rebuilds the motor tables, one entry per path point plus one.
    size_t const entries = mPath.size() + 1;
    mMotorMoveSpeeds.assign(entries, 1.0f);
    mMotorWaitTimes.assign(entries, 0.0f);
    mMotorTurnSpeeds.assign(entries, 0.0f);
    mMotorWaitTurns.assign(entries, 0.0f);
    auto readTable = [&](char const* key, std::vector<float>& table, float factor) {
        if (Property const* p = find(list, key))
            std::fill(table.begin(), table.end(), p->asFloat() * factor);
        if (find(list, std::string(key) + "0") == nullptr)
            return;
        for (size_t n = 0; n < table.size(); ++n) {
            Property const* p = find(list, key + std::to_string(n));
            if (p == nullptr)
                break;
            table[n] = p->asFloat() * factor;
        }
    };
    readTable("MotorMoveSpeed", mMotorMoveSpeeds, 1.0f);
    readTable("MotorWaitTime", mMotorWaitTimes, 1.0f);
    readTable("MotorTurnSpeed", mMotorTurnSpeeds, DEG_TO_RAD);
    readTable("MotorWaitTurn", mMotorWaitTurns, DEG_TO_RAD);

    readBool(list, "MotorPingPong", mMotorPingPong);
    if (Property const* p = find(list, "GearIndex"))
        mGearIndex = p->asInt();
    if (Property const* p = find(list, "DegreesPerSecond"))
        mRotationSpeed = p->asFloat() * DEG_TO_RAD;
    if (Property const* p = find(list, "SwitchBehavior")) {
        std::string const behaviour = p->asString();
        if (behaviour == "ReverseDirection") {
            mSwitchBehavior = SB_REVERSE_DIRECTION;
            mMotorRunning = true;
        } else if (behaviour == "Pause") {
            mSwitchBehavior = SB_PAUSE;
            mMotorRunning = true;
        } else if (behaviour == "Gravity") {
            mSwitchBehavior = SB_GRAVITY;
            if (Property const* limit = find(list, "MaxRelativeAngle")) {
                // A rotation speed of zero has no sign; it swings the positive way.
                float const sign = mRotationSpeed < 0.0f ? -1.0f : 1.0f;
                mMaxRelativeAngle = limit->asFloat() * DEG_TO_RAD * sign;
            }
            mMotorRunning = true;
            mRotationDirection = -1.0f;
        }
    }
    readBool(list, "ClearMaterialGrid", mClearMaterialGrid);
    if (mMotorRunning && find(list, "DegreesPerSecond") == nullptr && find(list, "SwitchBehavior") == nullptr)
        _inferMotorPosition();

    bool ignoreVacuum = false;
    readOne(list, "IgnoreVacuum", ignoreVacuum);
    if (ignoreVacuum) {
        // A zone only requested has no polygon yet: the request goes, the
        // object's own polygons stay.
        if (mVacuumShapeIndex >= 0 && mVacuumShapeIndex != VACUUM_REQUESTED && !mShapes.empty()) {
            mShapes.pop_back();
            mGlobalShapes.pop_back();
            mWindVertices.clear();
            mWindTexCoords.clear();
            mWindColors.clear();
            mVacuumRayCount = 0;
            mVacuumCenterCount = 0;
        }
        mVacuumShapeIndex = -1;
    } else {
        static char const* const triggers[] = {"VacuumMaxD",     "VacuumForce",    "VacuumMaxForce",
                                               "VacuumOn",       "VacuumFriction", "VacuumMinAngle",
                                               "VacuumMaxAngle", "VacuumRaycastOffset"};
        bool any = false;
        for (char const* key : triggers)
            any = any || find(list, key) != nullptr;
        if (any) {
            readFloat(list, "VacuumMaxD", mVacuumMaxDistance);
            readFloat(list, "VacuumMinAngle", mVacuumMinAngle);
            readFloat(list, "VacuumMaxAngle", mVacuumMaxAngle);
            readFloat(list, "VacuumForce", mVacuumForce);
            readFloat(list, "VacuumMaxForce", mVacuumMaxForce);
            readFloat(list, "VacuumBaseAngle", mVacuumBaseAngle);
            if (readOne(list, "VacuumOn", mVacuumOn) && mVacuumOn && !mVacuumStateCallback.isNull()) {
                VacuumStateCallbackParameters record;
                record.object = this;
                mVacuumStateCallback->invoke(&record);
            }
            readOne(list, "VacuumBlows", mVacuumBlows);
            if (Property const* p = find(list, "VacuumCenterOffsetA")) {
                mVacuumCenterOffsetA = p->asVector2();
                mVacuumCenterOffsetB = mVacuumCenterOffsetA;
            }
            if (Property const* p = find(list, "VacuumCenterOffsetB"))
                mVacuumCenterOffsetB = p->asVector2();
            readFloat(list, "VacuumFriction", mVacuumFriction);
            readFloat(list, "VacuumRaycastOffset", mVacuumRaycastOffset);
            if (mVacuumShapeIndex == -1)
                mVacuumShapeIndex = VACUUM_REQUESTED;
        }
    }

    for (int n = 0;; ++n) {
        Property const* p = find(list, "Timer" + std::to_string(n));
        if (p == nullptr)
            break;
        Vector2 const v = p->asVector2();
        TimerSetting setting;
        setting.on = v.x > 0.5f;
        setting.duration = v.y;
        if (mTimers.empty())
            mActive = setting.on;
        mTimers.push_back(setting);
    }
    if (Property const* p = find(list, "MotorOn"))
        setMotorOn(p->asInt() != 0);
    readOne(list, "IgnoreInEditorObjectSelect", mIgnoreInEditorObjectSelect);
    _applyPumps(list);
    if (Property const* p = find(list, "TouchSprites")) {
        std::vector<int> indices;
        readIntList(p->asString(), indices);
        mTouchSprites.insert(indices.begin(), indices.end());
    }
}

void InteractiveObject::_applyPumps(PropertyList const& list)
{
    Property const* indicesProperty = find(list, "PumpIndices");
    if (indicesProperty == nullptr)
        return;
    std::vector<int> indices;
    readIntList(indicesProperty->asString(), indices);
    for (size_t p = 0; p < indices.size(); ++p) {
        Vector2 offset(0.0f, 0.0f);
        if (Property const* o = find(list, "PumpOffset" + std::to_string(p)))
            offset = o->asVector2();
        bool background = false;
        if (Property const* b = find(list, "PumpIsBG" + std::to_string(p)))
            background = b->asInt() == 1;
        std::vector<SpriteInfo>& sprites = background ? mBackgroundSprites : mSprites;
        int const index = indices[p];
        if (index < 0 || size_t(index) >= sprites.size() || sprites[size_t(index)].sprite == nullptr) {
            _logBadSpriteIndex(index, sprites.size());
            continue;
        }
        Tavrin::Sprite* sprite = sprites[size_t(index)].sprite;
        auto* pivot = new Tavrin::Node("PumpOffsetNode", -1);
        pivot->setLocalPosition(offset);
        pivot->setLocalAngle(0.0f);
        pivot->setLocalScale(Vector2(1.0f, 1.0f));
        Vector2 const at = sprite->getWorldPosition();
        addChild(pivot);
        pivot->addChild(sprite);
        sprite->setLocalPosition(pivot->inverseTransformPoint(at));
        PumpInfo info;
        info.pivot = pivot;
        (background ? mBackgroundPumps : mPumps).push_back(info);
    }
}

bool InteractiveObject::isTimerOn() const
{
    return mTimers.empty() || mTimers[size_t(mTimerIndex)].on;
}

// ---------------------------------------------------------------- update

void InteractiveObject::update(float dt)
{
    mVacuumSwitchTime += dt;
    mWindScrollTime += dt;

    if (mMotorRunning)
        mVelocity = Vector2(0.0f, 0.0f);
    else
        mVelocity = mVelocity + mGravityDirection * (mGravityScale * GC::GRAVITY_MAG * dt);

    if (!mTimers.empty()) {
        mTimerElapsed += dt;
        float const duration = mTimers[size_t(mTimerIndex)].duration;
        if (mTimerElapsed > duration || duration <= 0.0f) {
            mTimerIndex = (mTimerIndex + 1) % int32_t(mTimers.size());
            mTimerElapsed -= duration;
        }
    }

    Vector2 const position = getWorldPosition();
    if (mDraggable && mDragging && dt > 0.0f) {
        Vector2 v = (mDragTarget - position) * (1.0f / dt);
        float const speed = v.length();
        if (speed > mMaxDragVelocity)
            v = v * (mMaxDragVelocity / speed);
        mVelocity = v * 0.9f;
    }
    if (mVelocity.x != 0.0f || mVelocity.y != 0.0f)
        setLocalPosition(getLocalPosition() + mVelocity * dt);
    if (mAngularVelocity != 0.0f)
        setLocalAngle(getLocalAngle() + dt * mAngularVelocity);

    _updateMotor(dt);
    _applyConstraints();
    _updateGlobalShape(false);
    _updateVacuum();

    mVelocity = mVelocity * mVelDamping;
    mAngularVelocity *= mOmegaDamping;

    for (SpriteInfo& info : mSprites)
        info.sprite->update(dt);
    for (SpriteInfo& info : mBackgroundSprites)
        info.sprite->update(dt);

    Vector2 const now = getWorldPosition();
    if (_soundPlaying())
        mSound->setPitch(1.0f + clampf((now - mLastPosition).length(), 0.0f, 0.5f));

    if (mActive) {
        for (std::vector<PumpInfo>* pumps : {&mPumps, &mBackgroundPumps}) {
            for (size_t i = 0; i < pumps->size(); ++i) {
                double const s = std::sin(double(i) * 3.14159265358979323846 / 2.0 + 10.0 * double(mVacuumSwitchTime));
                (*pumps)[i].pivot->setLocalScale(Vector2(float(1.0 + 0.2 * s), float(1.0 - 0.2 * s)));
            }
        }
    }

    if (mVacuumOn && !mVacuumParticleCallback.isNull()) {
        VacuumParticleCallbackParameters record;
        record.object = this;
        mVacuumParticleCallback->invoke(&record);
    }
    mLastPosition = now;
}

// ---------------------------------------------------------------- touch

void InteractiveObject::handleTouchDown(Vector2 const& pos)
{
    if (!mDraggable)
        return;
    Vector2 const position = getWorldPosition();
    mDragging = true;
    mDragMoved = false;
    mGrabOffset = pos - position;
    mDragTarget = position;
    mVelocity = Vector2(0.0f, 0.0f);
    _playTouchSprites("TOUCHED");
}

void InteractiveObject::handleTouchMoved(Vector2 const& pos, Vector2 const&)
{
    if (!mDraggable || !mDragging)
        return;
    if (!mDragMoved) {
        Vector2 const position = getWorldPosition();
        mDragMoved = true;
        mGrabOffset = pos - position;
        mDragTarget = position;
        mVelocity = Vector2(0.0f, 0.0f);
        return;
    }
    mDragTarget = pos - mGrabOffset;
}

void InteractiveObject::handleTouchUp(Vector2 const&)
{
    if (!mDraggable)
        return;
    mDragging = false;
    mVelocity = Vector2(0.0f, 0.0f);
    _playTouchSprites("IDLE");
}

bool InteractiveObject::handleLostTouch() { return true; }
float InteractiveObject::getTouchRadiusSlop() { return GC::INTERACTIVE_OBJECT_TOUCH_SLOP_RADIUS; }
bool InteractiveObject::shouldOccludeVacuums() { return true; }
void InteractiveObject::notifyObjectDestroyed(InteractiveObject*) {}
void InteractiveObject::objectHasCollided(int, InteractiveObject*) {}

void InteractiveObject::setFanCallbacks(Tavrin::SharedPtr<Tavrin::Callback> const& state,
                                        Tavrin::SharedPtr<Tavrin::Callback> const& particle)
{
    mVacuumStateCallback = state;
    mVacuumParticleCallback = particle;
}

// ---------------------------------------------------------------- motors

void InteractiveObject::setMotorOn(bool on)
{
    mMotorOnCount += on ? 1 : -1;
    bool toVacuum = false;
    switch (mSwitchBehavior) {
    case SB_REVERSE_DIRECTION:
        if (on)
            mRotationDirection = -1.0f;
        else if (mMotorOnCount <= 0)
            mRotationDirection = 1.0f;
        break;
    case SB_PAUSE:
        if (on) {
            mRotationDirection = 0.0f;
            mMotorRunning = false;
        } else if (mMotorOnCount <= 0) {
            mRotationDirection = 1.0f;
            mMotorRunning = true;
        }
        break;
    case SB_GRAVITY:
        if (on)
            mRotationDirection = 1.0f;
        else if (mMotorOnCount <= 0)
            mRotationDirection = -1.0f;
        break;
    default:
        break;
    }
    // Another switch still holds the object on.
    if (!on && mMotorOnCount > 0)
        toVacuum = true;
    if (!toVacuum) {
        bool const wasRunning = mMotorRunning;
        if (mSwitchBehavior == SB_NONE)
            mMotorRunning = on;
        if (!wasRunning && mMotorRunning && mGravityScale != 0.0f)
            _inferMotorPosition();
        if (wasRunning && !mMotorRunning && _soundPlaying())
            mSound->pause();
    }
    if (mVacuumShapeIndex >= 0 && mVacuumShapeIndex != VACUUM_REQUESTED) {
        mVacuumOn = on;
        if (on)
            mVacuumOcclusionCountdown = 0;
        mVacuumSwitchTime = 0.0f;
    }
    if (mGearIndex >= 0) {
        if (Tavrin::Sprite* gear = getSpriteAt(mGearIndex)) {
            char const* name = mMotorRunning ? "IDLE_ON" : "IDLE";
            if (gear->getCurrentAnimation().isNull() || gear->getCurrentAnimation()->getName() != name)
                gear->playAnimation(name);
        }
    }
}

void InteractiveObject::constrainToPath(std::vector<Vector2> const& points)
{
    mConstraintMode = CM_PATH;
    mPath = points;
}

void InteractiveObject::constrainRotation(Vector2 const& pin, float minAngle, float maxAngle)
{
    mConstraintMode = CM_PIN;
    mPinPoint = pin;
    mPinOffset = getWorldPosition() - pin;
    mPinBaseAngle = getLocalAngle();
    mPinAngle = 0.0f;
    mPinMinAngle = minAngle;
    mPinMaxAngle = maxAngle;
}

bool InteractiveObject::getMotorPath(std::vector<Vector2>& points, bool& closed)
{
    if (mPath.empty())
        return false;
    points = mPath;
    closed = mPathIsClosed;
    return true;
}

void InteractiveObject::setPositionAngle(Vector2 const& position, float angle, Vector2 const& scale)
{
    setLocalPosition(position);
    setLocalAngle(angle);
    setLocalScale(scale);
    _applyConstraints();
    _updateGlobalShape(false);
}

int InteractiveObject::strToMoveEase(std::string const& text)
{
    if (text == "in")
        return EASE_IN;
    if (text == "out")
        return EASE_OUT;
    if (text == "both")
        return EASE_BOTH;
    return EASE_NONE;
}

void InteractiveObject::_updateMotor(float dt)
{
    if (!mMotorRunning)
        return;
    if (mRotationSpeed != 0.0f) {
        float const step = mRotationSpeed * mRotationDirection * dt;
        if (mSwitchBehavior == SB_GRAVITY) {
            float const a = getLocalAngle() + step;
            float rel = a - mBaseAngle;
            while (rel > PI)
                rel -= 2.0f * PI;
            while (rel <= -PI)
                rel += 2.0f * PI;
            float const s = rel * (mRotationSpeed < 0.0f ? -1.0f : 1.0f);
            if (std::fabs(mMaxRelativeAngle) < s)
                setLocalAngle(mBaseAngle + mMaxRelativeAngle);
            else if (s < 0.0f)
                setLocalAngle(mBaseAngle);
            else
                setLocalAngle(a);
        } else {
            setLocalAngle(getLocalAngle() + step);
        }
        return;
    }
    if (mPath.empty())
        return;
    if (mMotorCommand == -1)
        _inferMotorPosition();
    float progress = mMotorProgress + dt * mMotorProgressRate;
    // Steps that sum a hair short of one still end the command, so the stop
    // is not taken a step late with the object already in place.
    progress = progress > 0.99999f ? 1.0f : progress;
    mMotorProgress = progress > 0.0f ? progress : 0.0f;

    int const n = int(mPath.size());
    int const lastSegment = mPathIsClosed ? n - 1 : n - 2;
    bool const atEnd = mMotorProgress >= 1.0f && !mMotorWaiting &&
                       ((mMotorDirection == 1 && mMotorCommand == lastSegment) ||
                        (mMotorDirection == -1 && mMotorCommand == 0));
    if (!atEnd) {
        setLocalPosition(mMotorFrom + (mMotorTo - mMotorFrom) * mMotorProgress);
        setLocalAngle(mMotorAngleFrom + mMotorProgress * (mMotorAngleTo - mMotorAngleFrom));
        if (mMotorProgress >= 1.0f)
            _goNextMotorCommand();
        return;
    }
    if (mMotorPingPong) {
        if (mMotorDirection <= 0) {
            mMotorCommand -= 1;
            mMotorDirection = 1;
        } else {
            mMotorCommand += 1;
            mMotorDirection = -1;
        }
        _goNextMotorCommand();
        return;
    }
    if (mPathIsClosed) {
        mMotorCommand = -1;
        _goNextMotorCommand();
        return;
    }
    bool const moved = (mMotorTo - mMotorFrom).length() >= 1.0f ||
                       std::fabs(mMotorAngleTo - mMotorAngleFrom) >= 0.0872665f;
    bool const away = (getLocalPosition() - mMotorTo).length() > 0.01f ||
                      std::fabs(getLocalAngle() - mMotorAngleTo) > 0.00872665f;
    if (moved && away)
        Tavrin::SoundManager::getInstancePtr()->playSoundFromGroup(SOUND_GROUP_MOTOR_STOP, 1.0f, 1.0f);
    setLocalPosition(mMotorTo);
    setLocalAngle(mMotorAngleTo);
}

void InteractiveObject::_applyCommand(int command, bool wait)
{
    int const n = int(mPath.size());
    if (n == 0)
        return;
    command = command < 0 ? 0 : (command >= n ? n - 1 : command);
    mMotorCommand = command;
    mMotorWaiting = wait;
    Vector2 const a = mPath[size_t(command)];
    Vector2 const b = mPath[size_t(command + 1 < n ? command + 1 : 0)];
    size_t const k = size_t(command);
    if (!wait) {
        mMotorFrom = mMotorDirection > 0 ? a : b;
        mMotorTo = mMotorDirection > 0 ? b : a;
        mMotorProgress = 0.0f;
        Vector2 const scale = getLocalScale();
        Vector2 const d = mMotorFrom - mMotorTo;
        float const length = Vector2(scale.x != 0.0f ? d.x / scale.x : 0.0f, scale.y != 0.0f ? d.y / scale.y : 0.0f).length();
        float const speed = mMotorMoveSpeeds[k];
        float const duration = speed != 0.0f ? length / speed : 0.0f;
        mMotorProgressRate = duration > 0.0f ? 1.0f / duration : 1e9f;
        mMotorAngleFrom = getLocalAngle();
        mMotorAngleTo = mMotorAngleFrom + float(mMotorDirection) * mMotorTurnSpeeds[k] * duration;
    } else {
        mMotorFrom = a;
        mMotorTo = a;
        mMotorProgress = 0.0f;
        mMotorAngleFrom = getLocalAngle();
        mMotorAngleTo = mMotorAngleFrom + float(mMotorDirection) * mMotorWaitTurns[k];
        float const time = mMotorWaitTimes[k];
        mMotorProgressRate = time > 0.0f ? 1.0f / time : 1e9f;
    }
}

void InteractiveObject::_goNextMotorCommand()
{
    int k = mMotorCommand;
    bool const wasWaiting = mMotorWaiting;
    if (!wasWaiting && mMotorDirection > 0)
        k += 1;
    else if (wasWaiting && mMotorDirection < 0)
        k -= 1;
    int const n = int(mPath.size());
    int const lastSegment = mPathIsClosed ? n - 1 : n - 2;
    k = k > lastSegment ? lastSegment : k;
    k = k < 0 ? 0 : k;
    bool wait = false;
    if (!wasWaiting)
        wait = mMotorWaitTimes[size_t(k)] > 0.0f;
    _applyCommand(k, wait);
}

void InteractiveObject::_inferMotorPosition()
{
    mMotorWaiting = false;
    int const n = int(mPath.size());
    int const segments = mPathIsClosed ? n : n - 1;
    if (n < 2 || segments < 1)
        return;
    Vector2 const position = getWorldPosition();
    float best = 99999.9f;
    int bestSegment = 0;
    float bestT = 0.0f;
    for (int k = 0; k < segments; ++k) {
        float t = 0.0f;
        Vector2 const q = Tavrin::VectorTools::closestPointOnLineSegment(mPath[size_t(k)], mPath[size_t((k + 1) % n)],
                                                                        position, t);
        float const d = dot(q - position, q - position);
        if (d < best) {
            best = d;
            bestSegment = k;
            bestT = t;
        }
    }
    bool const wait = bestSegment == 0 && bestT < 0.0001f && mMotorWaitTimes[0] > 0.0f;
    _applyCommand(bestSegment, wait);
    mMotorProgress = bestT;
}

void InteractiveObject::_applyConstraints()
{
    if (mConstraintMode == CM_PATH && !mPath.empty()) {
        int const n = int(mPath.size());
        int const segments = mPathIsClosed ? n : n - 1;
        Vector2 const position = getWorldPosition();
        Vector2 bestPoint = mPath[0];
        Vector2 direction(0.0f, 0.0f);
        bool atEnd = true;
        float best = 1e9f;
        for (int k = 0; k < segments; ++k) {
            Vector2 const a = mPath[size_t(k)];
            Vector2 const b = mPath[size_t((k + 1) % n)];
            float t = 0.0f;
            Vector2 const q = Tavrin::VectorTools::closestPointOnLineSegment(a, b, position, t);
            float const d = dot(q - position, q - position);
            if (d < best) {
                best = d;
                bestPoint = q;
                direction = b - a;
                atEnd = (k == 0 && t <= 0.0f) || (k == segments - 1 && t >= 1.0f);
            }
        }
        direction = unit(direction);
        setLocalPosition(bestPoint);
        if (atEnd)
            mVelocity = Vector2(0.0f, 0.0f);
        else
            mVelocity = direction * dot(mVelocity, direction);
    } else if (mConstraintMode == CM_PIN) {
        Vector2 const u = unit(getWorldPosition() - mPinPoint);
        Vector2 const r = unit(mPinOffset);
        float angle = std::acos(clampf(dot(r, u), -1.0f, 1.0f));
        if (r.y * u.x - r.x * u.y >= 0.0f)
            angle = -angle;
        if (angle <= mPinMinAngle)
            angle = mPinMinAngle;
        else if (angle >= mPinMaxAngle)
            angle = mPinMaxAngle;
        mPinAngle = angle;
        Vector2 const offset = rotate(mPinOffset, mPinAngle);
        setLocalPosition(mPinPoint + offset);
        setLocalAngle(mPinBaseAngle + mPinAngle);
        Vector2 const t = unit(offset);
        Vector2 const tangent(-t.y, t.x);
        mVelocity = tangent * dot(tangent, mVelocity);
        if (mPinAngle == mPinMinAngle || mPinAngle == mPinMaxAngle)
            mVelocity = Vector2(0.0f, 0.0f);
    }
}

// ---------------------------------------------------------------- geometry

void InteractiveObject::addShape(std::vector<Vector2> const& polygon)
{
    mShapes.push_back(polygon);
    mGlobalShapes.push_back(polygon);
    _updateGlobalShape(false);
}

void InteractiveObject::updateShapes()
{
    mGlobalShapes.clear();
    for (std::vector<Vector2> const& polygon : mShapes)
        mGlobalShapes.emplace_back(polygon.size(), Vector2(0.0f, 0.0f));
    _updateGlobalShape(true);
}

void InteractiveObject::setLocalShapes(std::vector<std::vector<Vector2>> const& shapes)
{
    mShapes = shapes;
    updateShapes();
}

void InteractiveObject::_transformVertices(std::vector<Vector2> const& local, Vector2 const& position, float angle,
                                           Vector2 const& scale, std::vector<Vector2>& out)
{
    float const c = std::cos(angle);
    float const s = std::sin(angle);
    for (size_t k = 0; k < local.size() && k < out.size(); ++k) {
        float const x = local[k].x * scale.x;
        float const y = local[k].y * scale.y;
        out[k] = Vector2(position.x + x * c - y * s, position.y + x * s + y * c);
    }
}

void InteractiveObject::_updateGlobalShape(bool force)
{
    if (!force && !mWorldPosDirty && !mWorldScaleDirty && !mWorldAngleDirty)
        return;
    Vector2 const position = getWorldPosition();
    float const angle = getWorldAngle();
    Vector2 const scale = getWorldScale();
    mAABB.clear();
    for (size_t i = 0; i < mShapes.size(); ++i) {
        bool const keepOccluded = int32_t(i) == mVacuumShapeIndex && mVacuumOn && mVacuumOcclusionCountdown != 0 && !force;
        if (mGlobalShapes[i].size() != mShapes[i].size())
            mGlobalShapes[i].resize(mShapes[i].size());
        if (!keepOccluded)
            _transformVertices(mShapes[i], position, angle, scale, mGlobalShapes[i]);
        for (Vector2 const& v : mGlobalShapes[i])
            mAABB.expandToInclude(v);
    }
    if (!mShapes.empty())
        return;
    for (std::vector<SpriteInfo>* list : {&mBackgroundSprites, &mSprites}) {
        for (SpriteInfo& info : *list) {
            Vector2 const frame = frameSize(info.sprite);
            Vector2 const s = info.sprite->getWorldScale();
            Vector2 const half(frame.x * s.x * 0.5f, frame.y * s.y * 0.5f);
            Vector2 const at = info.sprite->getWorldPosition();
            mAABB.expandToInclude(at - half);
            mAABB.expandToInclude(at + half);
        }
    }
}

bool InteractiveObject::shapeContains(Vector2 const& p, int shape) const
{
    if (shape < 0 || size_t(shape) >= mGlobalShapes.size())
        return false;
    std::vector<Vector2> const& polygon = mGlobalShapes[size_t(shape)];
    int winding = 0;
    for (size_t i = 0; i < polygon.size(); ++i) {
        Vector2 const& a = polygon[i];
        Vector2 const& b = polygon[(i + 1) % polygon.size()];
        float const side = (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y);
        if (a.y <= p.y && p.y < b.y && side > 0.0f)
            winding += 1;
        else if (b.y <= p.y && p.y < a.y && side < 0.0f)
            winding -= 1;
    }
    return winding != 0;
}

bool InteractiveObject::contains(Vector2 const& p, int& shape)
{
    for (size_t s = 0; s < mGlobalShapes.size(); ++s) {
        if (shapeContains(p, int(s))) {
            shape = int(s);
            return true;
        }
    }
    shape = -1;
    return false;
}

float InteractiveObject::getClosestPointOnEdgeSquared(Vector2 const& p, std::vector<Vector2> const& polygon, int edge,
                                                      Vector2& point, Vector2& normal, float& t)
{
    point = Vector2(0.0f, 0.0f);
    normal = Vector2(0.0f, 0.0f);
    t = 0.0f;
    if (polygon.empty() || edge < 0 || size_t(edge) >= polygon.size())
        return NO_SHAPE_DISTANCE * NO_SHAPE_DISTANCE;
    Vector2 const a = polygon[size_t(edge)];
    Vector2 const b = polygon[(size_t(edge) + 1) % polygon.size()];
    float const length = (b - a).length();
    Vector2 const u = length > 1e-8f ? (b - a) * (1.0f / length) : (b - a);
    float const m = dot(p - a, u);
    normal = Vector2(-u.y, u.x);
    if (m <= 0.0f) {
        point = a;
        return dot(p - a, p - a);
    }
    if (m >= length) {
        point = b;
        t = 1.0f;
        return dot(p - b, p - b);
    }
    point = a + u * m;
    t = m / length;
    float const d = cross(p - a, u);
    return d * d;
}

float InteractiveObject::getClosestPointOnEdge(Vector2 const& p, std::vector<Vector2> const& polygon, int edge,
                                               Vector2& point, Vector2& normal, float& t)
{
    return std::sqrt(getClosestPointOnEdgeSquared(p, polygon, edge, point, normal, t));
}

float InteractiveObject::getClosestPointOnEdge(Vector2 const& p, int shape, int edge, Vector2& point, Vector2& normal,
                                               float& t)
{
    if (shape < 0 || size_t(shape) >= mGlobalShapes.size()) {
        point = Vector2(0.0f, 0.0f);
        normal = Vector2(0.0f, 0.0f);
        t = 0.0f;
        return NO_SHAPE_DISTANCE;
    }
    return getClosestPointOnEdge(p, mGlobalShapes[size_t(shape)], edge, point, normal, t);
}

float InteractiveObject::getClosestPointOnShape(Vector2 const& p, int shape, Vector2& point, Vector2& normal, int& edge,
                                                float& t)
{
    point = Vector2(0.0f, 0.0f);
    normal = Vector2(0.0f, 0.0f);
    edge = 0;
    t = 0.0f;
    float best = NO_SHAPE_DISTANCE;
    if (shape < 0 || size_t(shape) >= mGlobalShapes.size())
        return best;
    std::vector<Vector2> const& polygon = mGlobalShapes[size_t(shape)];
    for (size_t e = 0; e < polygon.size(); ++e) {
        Vector2 q;
        Vector2 n;
        float f = 0.0f;
        float const d = getClosestPointOnEdge(p, polygon, int(e), q, n, f);
        if (d < best) {
            best = d;
            point = q;
            normal = n;
            edge = int(e);
            t = f;
        }
    }
    return best;
}

float InteractiveObject::getClosestPointOnShape(Vector2 const& p, int shape, Vector2& point, Vector2& normal, int& edge)
{
    float t = 0.0f;
    return getClosestPointOnShape(p, shape, point, normal, edge, t);
}

float InteractiveObject::getClosestPointOnShape(Vector2 const& p, int shape, Vector2& point, Vector2& normal)
{
    int edge = 0;
    float t = 0.0f;
    return getClosestPointOnShape(p, shape, point, normal, edge, t);
}

float InteractiveObject::getClosestPoint(Vector2 const& p, Vector2& point, Vector2& normal)
{
    point = Vector2(0.0f, 0.0f);
    normal = Vector2(0.0f, 0.0f);
    float best = NO_SHAPE_DISTANCE;
    for (size_t s = 0; s < mGlobalShapes.size(); ++s) {
        Vector2 q;
        Vector2 n;
        float const d = getClosestPointOnShape(p, int(s), q, n);
        if (d < best) {
            best = d;
            point = q;
            normal = n;
        }
    }
    return best;
}

bool InteractiveObject::rayIntersect(Vector2 const& from, Vector2 const& to, float& distance, Vector2& hit,
                                     Vector2& normal, bool skipVacuumShape)
{
    float const full = (to - from).length();
    hit = to;
    distance = full;
    bool found = false;
    for (size_t s = 0; s < mGlobalShapes.size(); ++s) {
        if (skipVacuumShape && int32_t(s) == mVacuumShapeIndex)
            continue;
        std::vector<Vector2> const& polygon = mGlobalShapes[s];
        for (size_t i = 0; i < polygon.size(); ++i) {
            Vector2 const& a = polygon[i];
            Vector2 const& b = polygon[(i + 1) % polygon.size()];
            Vector2 crossing;
            float ua = 0.0f;
            float ub = 0.0f;
            if (!Tavrin::VectorTools::lineIntersect(from, to, a, b, crossing, ua, ub))
                continue;
            float const d = full * ua;
            if (d < distance) {
                distance = d;
                hit = crossing;
                Vector2 const u = unit(b - a);
                normal = Vector2(-u.y, u.x);
                found = true;
            }
        }
    }
    return found;
}

void InteractiveObject::setToExplode(bool) {}

float InteractiveObject::getBlastRadius() { return 15.0f; }

void InteractiveObject::killMe() {}

void InteractiveObject::doPop(int) {}

void InteractiveObject::goScaleDown(float, float) {}

Tavrin::Vector2 InteractiveObject::_interpPosition(float) { return Tavrin::Vector2(0.0f, 0.0f); }

void InteractiveObject::explode(Tavrin::Vector2 const&) {}

std::vector<int> InteractiveObject::getAcceptableFluids() { return std::vector<int>(); }

int InteractiveObject::getOverflow() { return 0; }

int InteractiveObject::getFirstQueuedFluid() { return -1; }

bool InteractiveObject::isMouthBlocked() { return false; }

int InteractiveObject::nextFluidInQueue() { return -1; }

bool InteractiveObject::isBroken() { return false; }

int InteractiveObject::getKillHeat() { return 0; }

bool InteractiveObject::containsFluidType(int) { return false; }

void InteractiveObject::pop(Fluids*) {}

ParticleDescription InteractiveObject::convertToWater(Fluids*) { return ParticleDescription(); }

InteractiveObject* InteractiveObject::getAttachedSpout() { return nullptr; }

void InteractiveObject::attachToSpout(InteractiveObject*) {}

int InteractiveObject::getStarType() { return 0; }

int InteractiveObject::getSwitchType() { return -1; }

void InteractiveObject::connectObject(InteractiveObject*) {}

std::set<InteractiveObject*> const& InteractiveObject::getConnectedObjects()
{
    static std::set<InteractiveObject*> const none;
    return none;
}

void InteractiveObject::rayIntersectCheck() {}

int InteractiveObject::getTemperatureType() { return -1; }

int InteractiveObject::getBeamType() { return 0; }

void InteractiveObject::setExposed(int) {}

bool InteractiveObject::addAlgae(GridCell const&) { return false; }

int InteractiveObject::getAlgaeCount() { return 0; }
// ---------------------------------------------------------------- vacuum and particles

void InteractiveObject::_buildVaccuum()
{
    static int32_t counterOffset = 0;
    if (mVacuumShapeIndex == VACUUM_REQUESTED) {
        Vector2 const a = rotate(mVacuumCenterOffsetA, mVacuumBaseAngle * DEG_TO_RAD);
        bool const two = (mVacuumCenterOffsetA - mVacuumCenterOffsetB).length() > 0.01f;
        Vector2 const b = two ? rotate(mVacuumCenterOffsetB, mVacuumBaseAngle * DEG_TO_RAD) : a;
        // A full turn is the widest arc there is; an odd file asks no more.
        float const steps = clampf((mVacuumMaxAngle - mVacuumMinAngle) / VACUUM_ARC_STEP, 0.0f, 72.0f);
        int const count = std::max(int(steps == steps ? steps : 0.0f), 10) + 2;
        std::vector<Vector2> polygon;
        polygon.push_back(a);
        if (two)
            polygon.push_back(b);
        for (int i = 0; i < count; ++i) {
            float const v = float(i) / float(count - 1);
            float const theta =
                (mVacuumMaxAngle + v * (mVacuumMinAngle - mVacuumMaxAngle) + mVacuumBaseAngle) * DEG_TO_RAD;
            polygon.push_back(b + (a - b) * v + Vector2(std::cos(theta), std::sin(theta)) * mVacuumMaxDistance);
        }
        addShape(polygon);
        mVacuumShapeIndex = int32_t(mShapes.size()) - 1;
        _updateGlobalShape(true);
        mVacuumOcclusionCountdown = counterOffset;
        counterOffset = counterOffset >= 4 ? 0 : counterOffset + 1;
    }
    if (mVacuumShapeIndex < 0 || size_t(mVacuumShapeIndex) >= mShapes.size())
        return;
    bool const two = (mVacuumCenterOffsetA - mVacuumCenterOffsetB).length() > 0.01f;
    mVacuumCenterCount = two ? 2 : 1;
    mVacuumRayCount = std::max(0, int32_t(mShapes[size_t(mVacuumShapeIndex)].size()) - mVacuumCenterCount);
    mWindVertices.assign(size_t(mVacuumRayCount) * 2, Vector2(0.0f, 0.0f));
    mWindTexCoords.assign(size_t(mVacuumRayCount) * 2, Vector2(0.0f, 0.0f));
    mWindColors.assign(size_t(mVacuumRayCount) * 2, Tavrin::Color(0, 0, 0, 255));
    if (mRaycastFilter.isNull())
        mRaycastFilter = Tavrin::SharedPtr<Tavrin::Callback>(
            new Tavrin::MemberCallback<InteractiveObject>(this, &InteractiveObject::vacuumRaycastFilterCallback));
}

void InteractiveObject::_updateVacuum()
{
    if (!mTimers.empty() && mTimers[size_t(mTimerIndex)].on != mVacuumOn) {
        mVacuumOn = mTimers[size_t(mTimerIndex)].on;
        if (mVacuumOn)
            mVacuumOcclusionCountdown = 0;
        mVacuumSwitchTime = 0.0f;
    }
    if (mVacuumShapeIndex < 0 || size_t(mVacuumShapeIndex) >= mGlobalShapes.size() || !mVacuumOn)
        return;
    if (mVacuumOcclusionCountdown > 0) {
        mVacuumOcclusionCountdown -= 1;
        return;
    }
    mVacuumOcclusionCountdown = GC::VACUUM_UPDATES_PER_OCCLUSION_UPDATE;
    std::vector<Vector2>& g = mGlobalShapes[size_t(mVacuumShapeIndex)];
    // The arc is rebuilt from the object's pose before it is cut back.
    _transformVertices(mShapes[size_t(mVacuumShapeIndex)], getWorldPosition(), getWorldAngle(), getWorldScale(), g);
    if (mWorld == nullptr || mVacuumMaxDistance <= 0.0f || int32_t(g.size()) < mVacuumCenterCount + mVacuumRayCount)
        return;
    Vector2 const a = g[0];
    Vector2 const b = mVacuumCenterCount == 2 ? g[1] : a;
    int const n = mVacuumRayCount;
    Vector2 const scale = getLocalScale();
    for (int t = 0; t < n; ++t) {
        Vector2 const p = g[size_t(mVacuumCenterCount + t)];
        float const w = float(t) / float(n);
        Vector2 const c = mVacuumCenterCount == 1 ? a : b + (a - b) * w;
        Vector2 const dir = unit(p - c);
        float const length =
            Vector2(mVacuumMaxDistance * dir.x * scale.x, mVacuumMaxDistance * dir.y * scale.y).length();
        Vector2 const end = c + dir * length;
        Vector2 const start = c + (end - c) * (mVacuumRaycastOffset / mVacuumMaxDistance);
        WorldServices::RaycastResults results;
        if (!mWorld->raycast(start, end, VACUUM_RAY_MARGIN, mRaycastFilter, mVacuumIgnoredMaterials, results)) {
            g[size_t(mVacuumCenterCount + t)] = end;
            continue;
        }
        float const h = results.distance;
        float const reach = h + VACUUM_RAY_MARGIN <= VACUUM_RAY_MARGIN ? VACUUM_RAY_MARGIN
                                                                      : std::min(length, h + VACUUM_RAY_MARGIN);
        g[size_t(mVacuumCenterCount + t)] = start + dir * reach;
    }
}

void InteractiveObject::vacuumRaycastFilterCallback(void* parameters)
{
    auto* record = static_cast<WorldServices::RaycastFilterParameters*>(parameters);
    if (record == nullptr)
        return;
    InteractiveObject* other = record->object;
    if (other == nullptr || other == this || other == mParent || other->popsBalloons())
        record->ignore = true;
    else
        record->ignore = !other->shouldOccludeVacuums();
}

void InteractiveObject::applyVacuumForce(Tavrin::BaseParticle* particle)
{
    if (particle == nullptr || mVacuumShapeIndex < 0 || size_t(mVacuumShapeIndex) >= mGlobalShapes.size() ||
        mVacuumMaxDistance <= 0.0f)
        return;
    std::vector<Vector2> const& g = mGlobalShapes[size_t(mVacuumShapeIndex)];
    if (g.empty())
        return;
    Vector2 const a = g[0];
    bool const two = (mVacuumCenterOffsetA - mVacuumCenterOffsetB).length() > 0.01f && g.size() > 1;
    Vector2 const b = two ? g[1] : a;
    float t = 0.0f;
    Vector2 const c = Tavrin::VectorTools::closestPointOnLineSegment(a, b, particle->pos, t);
    Vector2 const d = c - particle->pos;
    float f = d.length();
    Vector2 const dir = unit(d);
    f = std::min(f, mVacuumMaxDistance);
    float const r = std::max(f, 0.01f) / mVacuumMaxDistance;
    float force = (1.0f / (r * r) - 1.0f) * mVacuumForce;
    force = force <= 0.0f ? 0.0f : std::min(force, mVacuumMaxForce);
    float const s = mVacuumBlows ? -1.0f : 1.0f;
    particle->force = particle->force + dir * (s * particle->mass * force);
    if (mVacuumFriction > 0.0f) {
        Vector2 const tangent(-dir.y, dir.x);
        float const k = dot(tangent, particle->pos - particle->oldPos);
        particle->oldPos = particle->oldPos + tangent * (mVacuumFriction * k);
    }
}

void InteractiveObject::particleHasCollided(Fluids* fluids, ParticleDescription const& particle, int shape,
                                            bool& remove)
{
    remove = false;
    _handleCollision(fluids, particle, shape);
}

void InteractiveObject::_handleCollision(Fluids* fluids, ParticleDescription const& description, int shape)
{
    if (fluids == nullptr)
        return;
    Tavrin::FluidParticleSet* set = fluids->getParticlesForFluid(description.fluidType);
    Tavrin::FluidParticle* particle = set != nullptr ? set->getParticle(description.particleIndex) : nullptr;
    if (particle == nullptr)
        return;
    if (shape == mVacuumShapeIndex) {
        if (mVacuumOn)
            applyVacuumForce(particle);
        return;
    }
    if (mVacuumShapeIndex >= 0 && shapeContains(particle->pos, mVacuumShapeIndex))
        applyVacuumForce(particle);
    Vector2 q;
    Vector2 n;
    getClosestPointOnShape(particle->pos, shape, q, n);
    Vector2 const v = particle->pos - particle->oldPos;
    particle->pos = q;
    float const m = dot(v, n);
    if (m < 0.0f) {
        Vector2 const reflected = v - n * (2.0f * m);
        Vector2 const tangent(-n.y, n.x);
        particle->oldPos = q - (tangent * dot(tangent, reflected) + n * (RESTITUTION * dot(n, reflected)));
    }
}

// ---------------------------------------------------------------- drawing

void InteractiveObject::draw(Tavrin::SpriteBatch* batch, DrawLayer layer, bool debug, float lineWidth)
{
    if (batch == nullptr)
        return;
    for (SpriteInfo& info : mSprites) {
        if (info.layer == layer)
            info.sprite->draw(batch);
    }
    if (debug && layer == DL_FRONT) {
        debugDrawShapes(batch, Tavrin::Color::Red, lineWidth);
        debugDrawConstraints(batch, lineWidth);
    }
}

void InteractiveObject::drawBackground(Tavrin::SpriteBatch* batch, DrawLayer layer, bool debug, float lineWidth)
{
    if (batch == nullptr)
        return;
    for (SpriteInfo& info : mBackgroundSprites) {
        if (info.layer == layer)
            info.sprite->draw(batch);
    }
    bool const zone = mVacuumShapeIndex >= 0 && size_t(mVacuumShapeIndex) < mGlobalShapes.size();
    if (layer == DL_BACK && zone && (mVacuumOn || mVacuumSwitchTime < 1.0f))
        _drawWind(batch);
    if (debug && layer == DL_FRONT) {
        debugDrawShapes(batch, Tavrin::Color::Red, lineWidth);
        debugDrawConstraints(batch, lineWidth);
    } else if (layer == DL_FRONT && zone && mWorld != nullptr && mWorld->isLevelEditorMode()) {
        debugDrawShape(mVacuumShapeIndex, batch, Tavrin::Color::Red, lineWidth, Vector2(0.0f, 0.0f));
    }
}

void InteractiveObject::_drawWind(Tavrin::SpriteBatch* batch)
{
    std::vector<Vector2> const& g = mGlobalShapes[size_t(mVacuumShapeIndex)];
    int const n = mVacuumRayCount;
    if (n < 2 || int32_t(g.size()) < mVacuumCenterCount + n || mWindVertices.size() < size_t(2 * n))
        return;
    Vector2 const a = g[0];
    Vector2 const b = mVacuumCenterCount == 2 ? g[1] : a;
    bool const narrow = (b - a).length() < 2.0f;
    float const reach = transformVector(Vector2(mVacuumMaxDistance, 0.0f)).length();
    // No reach, nothing to blow along.
    if (!(reach > 0.0f))
        return;
    float const span = (g.back() - g[0]).length();
    float const f = clampf((mVacuumForce - 10.0f) / 90.0f, 0.0f, 1.0f);
    float const speed = mWindSpeedMin + f * (mWindSpeedMax - mWindSpeedMin);
    float const scroll = (mVacuumBlows ? 1.0f : -1.0f) * speed * mWindScrollTime;
    float fade = clampf(2.0f * mVacuumSwitchTime, 0.0f, 1.0f);
    if (!mVacuumOn)
        fade = 1.0f - fade;
    int const alpha = int(float(GC::FAN_OPACITY_BASE) * fade);
    for (int i = 0; i < n; ++i) {
        float const v = float(i) / float(n - 1);
        Vector2 const c = b + (a - b) * v;
        Vector2 const p = g[size_t(mVacuumCenterCount + i)];
        float const d = (p - c).length();
        float const u = v * span * mWindTextureScaleU;
        mWindVertices[size_t(2 * i)] = c;
        mWindVertices[size_t(2 * i + 1)] = p;
        mWindTexCoords[size_t(2 * i)] = Vector2(u, scroll + mWindTextureScaleV * reach);
        mWindTexCoords[size_t(2 * i + 1)] = Vector2(u, scroll + (1.0f - d / reach) * reach * mWindTextureScaleV);
        int a8 = (i == 0 || i == n - 1) ? 0 : std::min(alpha, 255);
        if (narrow) {
            int const boosted = std::min(255, int(float(alpha) * 1.5f));
            a8 = std::min(255, int(float(boosted) * clampf(std::sin(v * PI), 0.0f, 1.0f)));
        }
        uint8_t const byte = uint8_t(a8);
        mWindColors[size_t(2 * i)] = Tavrin::Color(byte, byte, byte, byte);
        mWindColors[size_t(2 * i + 1)] = Tavrin::Color(0, 0, 0, 0);
    }
    Tavrin::SharedPtr<Tavrin::Texture> texture = Tavrin::TextureManager::getInstancePtr()->getTexture(WIND_TEXTURE);
    batch->drawVerts(GC::WORLD_LAYER_BG - 1, texture, unsigned(2 * n), false, mWindVertices.data(),
                     mWindTexCoords.data(), mWindColors.data(), Tavrin::VCBM_MODULATE);
}

void InteractiveObject::debugDrawShape(int index, Tavrin::SpriteBatch* batch, Tavrin::Color const& colour, float width,
                                       Vector2 const&)
{
    if (batch == nullptr || index < 0 || size_t(index) >= mGlobalShapes.size())
        return;
    std::vector<Vector2> const& polygon = mGlobalShapes[size_t(index)];
    for (size_t k = 0; k < polygon.size(); ++k)
        batch->drawLineColored(polygon[k], polygon[(k + 1) % polygon.size()], width, colour);
}

void InteractiveObject::debugDrawShapes(Tavrin::SpriteBatch* batch, Tavrin::Color const& colour, float width)
{
    for (size_t s = 0; s < mGlobalShapes.size(); ++s)
        debugDrawShape(int(s), batch, colour, width, Vector2(0.0f, 0.0f));
}

void InteractiveObject::debugDrawConstraints(Tavrin::SpriteBatch* batch, float width)
{
    if (batch == nullptr)
        return;
    if (mConstraintMode == CM_PATH) {
        size_t const n = mPath.size();
        size_t const segments = mPathIsClosed ? n : (n > 0 ? n - 1 : 0);
        for (size_t k = 0; k < segments; ++k)
            batch->drawLineColored(mPath[k], mPath[(k + 1) % n], width, Tavrin::Color::Blue);
    } else if (mConstraintMode == CM_PIN) {
        batch->drawLineColored(mPinPoint, mPinPoint + rotate(mPinOffset, mPinMinAngle), width, Tavrin::Color::Yellow);
        batch->drawLineColored(mPinPoint, mPinPoint + rotate(mPinOffset, mPinMaxAngle), width, Tavrin::Color::Yellow);
        batch->drawLineColored(mPinPoint, mPinPoint + rotate(mPinOffset, mPinAngle), width, Tavrin::Color::Green);
    }
}

void InteractiveObject::debugDrawAABB(Tavrin::SpriteBatch* batch, Tavrin::Color const& colour, float thickness)
{
    if (batch == nullptr)
        return;
    Vector2 const centre = (mAABB.min + mAABB.max) * 0.5f;
    float const w = 1.25f * (mAABB.max.x - mAABB.min.x);
    float const h = 1.25f * (mAABB.max.y - mAABB.min.y);
    batch->drawQuadColored(Vector2(centre.x, centre.y + h / 2.0f), 0.0f, Vector2(w, thickness), colour);
    batch->drawQuadColored(Vector2(centre.x, centre.y - h / 2.0f), 0.0f, Vector2(w, thickness), colour);
    batch->drawQuadColored(Vector2(centre.x - w / 2.0f, centre.y), 0.0f, Vector2(thickness, h), colour);
    batch->drawQuadColored(Vector2(centre.x + w / 2.0f, centre.y), 0.0f, Vector2(thickness, h), colour);
}

} // namespace Varno
