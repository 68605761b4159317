// Skeletons: loading and building skeleton files, the bone and sprite maps,
// the bind pose, and the per-frame update and draw.
#include "engine/animation/Skeleton.h"

#include "engine/animation/Animation.h"
#include "engine/animation/Bone.h"
#include "engine/core/CurveManager.h"
#include "engine/core/FileManager.h"
#include "engine/core/Logger.h"
#include "engine/core/MemberCallback.h"
#include "engine/core/Property.h"
#include "engine/core/PropertyList.h"
#include "engine/core/XML.h"
#include "engine/core/XMLDocument.h"
#include "engine/graphics/Sprite.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <string>

namespace Tavrin {

std::multimap<std::string, SharedPtr<Callback>> Skeleton::mCallbackMap;

namespace {

// The node type is tested first because libxml2 child lists also hold text nodes, such as the
// white space between elements. A null node answers false, so callers may pass a missing root.
bool isElement(xmlNode const* node, char const* name)
{
    return node != nullptr && node->type == XML_ELEMENT_NODE
           && xmlStrcmp(node->name, reinterpret_cast<xmlChar const*>(name)) == 0;
}

// True when the element has the attribute; otherwise the element is reported as skipped.
bool required(xmlNode* node, char const* name, std::string& text)
{
    if (XML::readAttribute(node, name, text))
        return true;
    Logger::printf(Logger::TAG_ENGINE, Logger::LOG_ERROR, "Skeleton file: \"%s\" (line %ld) lacks \"%s\"; skipped",
                   reinterpret_cast<char const*>(node->name), long(xmlGetLineNo(node)), name);
    return false;
}

} // namespace

Skeleton::Skeleton() : Skeleton(std::string(), GROUP_ID) {}

Skeleton::Skeleton(std::string const& name, int groupID)
    : DrawableNode(name, groupID), mColor(0, 0, 0, 255), mScreenSpace(false)
{
}

// Every bone and sprite is in either its name map or mUnnamedNodes, so going through the three
// containers deletes each of them once. mSpritesByLayer holds the same sprites again and must not
// be deleted from.
Skeleton::~Skeleton()
{
    for (auto& entry : mBones)
        delete entry.second;
    for (auto& entry : mSprites)
        delete entry.second;
    for (Node* node : mUnnamedNodes)
        delete node;
    // Balances the loadCurveCollection call in createFromXmlNode, the place that sets the name.
    if (!mCurveCollectionName.empty())
        CurveManager::getInstancePtr()->unloadCurveCollection(mCurveCollectionName);
}

void Skeleton::loadSkeletonWithCallback(std::string const& path, SharedPtr<Callback> callback,
                                        Vector2 const& position, float angle, Vector2 const& scale,
                                        std::string const& name)
{
    // Only entries under the plain path are counted. While one request for "hero" waits, the next
    // gets file_num 1 and the key "hero1"; a request with none waiting uses "hero" itself and
    // carries no file_num.
    int const pending = int(mCallbackMap.count(path));
    PropertyList properties;
    if (pending > 0)
        properties.setValueForKey("file_num", Property(pending));
    // These values travel with the read request and come back as userData, because the skeleton
    // they belong to does not exist until the file has arrived.
    properties.setValueForKey("pos", Property(position));
    properties.setValueForKey("angle", Property(angle));
    properties.setValueForKey("name", Property(name));
    properties.setValueForKey("scale", Property(scale));

    std::string key = path;
    // The number takes at most three characters of the key.
    if (pending > 0)
        key += std::to_string(pending).substr(0, 3);
    // The entry goes in before the read is requested: an answer given during readFile would
    // otherwise find no pending request and drop the file.
    mCallbackMap.insert(std::make_pair(key, callback));
    FileManager::getInstancePtr()->readFile(path, SharedPtr<Callback>(new Callback(&Skeleton::_skeletonHasLoaded)),
                                            properties, FileManager::PLATFORM_TAGGED_FIRST);
}

// Turns a finished read into a skeleton: it finds the waiting request, builds from the XML,
// applies the placement sent along and hands the result over. The read buffer belongs to this
// handler, so each path that received one deletes it and sets the record's pointer to null.
void Skeleton::_skeletonHasLoaded(void* parameters)
{
    auto* record = static_cast<FileManager::ReadFileCallbackParameters*>(parameters);
    if (record == nullptr || record->buffer == nullptr) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_ERROR, "Skeleton: \"%s\" could not be read",
                       record != nullptr ? record->path.c_str() : "");
        // The request stays in mCallbackMap here; SkeletonActor's destructor removes the ones that
        // carry its callback.
        return;
    }
    PropertyList const empty;
    PropertyList const& properties = record->userData != nullptr ? *record->userData : empty;
    std::string key = record->path;
    // Must give the same key as loadSkeletonWithCallback did, or the request is not found.
    if (properties.keyExists("file_num"))
        key += properties["file_num"].asString();
    auto const pending = mCallbackMap.find(key);
    // The requester may have withdrawn, as a SkeletonActor does when it is destroyed. Nobody would
    // take the skeleton then, so none is built.
    if (pending == mCallbackMap.end()) {
        delete[] record->buffer;
        record->buffer = nullptr;
        return;
    }

    {
        // The inner scope destroys the document before the buffer it was made from is deleted
        // below.
        XMLDocument document(record->buffer, record->length, "Skeleton");
        if (document.mRootNode == nullptr) {
            Logger::printf(Logger::TAG_ENGINE, Logger::LOG_ERROR, "Skeleton: \"%s\" is not a \"Skeleton\" document", record->path.c_str());
        } else {
            Skeleton* skeleton = createFromXmlNode(document.mRootNode);
            if (skeleton != nullptr) {
                // The request's values replace what the file gave, and they are set before the
                // callback runs, so the receiver gets a skeleton already named and placed.
                if (properties.keyExists("name"))
                    skeleton->setName(properties["name"].asString());
                if (properties.keyExists("pos"))
                    skeleton->setLocalPosition(properties["pos"].asVector2());
                if (properties.keyExists("angle")) {
                    float const angle = properties["angle"].asFloat();
                    skeleton->setLocalAngle(angle);
                }
                if (properties.keyExists("scale"))
                    skeleton->setLocalScale(properties["scale"].asVector2());
                SharedPtr<Callback> const callback = pending->second;
                // The receiver gets the address of a local variable and must copy the pointer out
                // during the call. Without a callback the skeleton would have no owner, so it is
                // deleted.
                if (!callback.isNull())
                    callback->invoke(&skeleton);
                else
                    delete skeleton;
            }
        }
    }
    // A document that could not be built uses up its request too, although its callback is not
    // invoked.
    mCallbackMap.erase(pending);
    delete[] record->buffer;
    record->buffer = nullptr;
}

Skeleton* Skeleton::createFromXmlNode(_xmlNode* root)
{
    if (root == nullptr)
        return nullptr;
    std::string name;
    if (!required(root, "name", name))
        return nullptr;
    // From here on the skeleton is returned whatever else is lacking: the curve collection and the
    // animations are optional, and faulty child elements are skipped one by one.
    Skeleton* skeleton = new Skeleton(name, GROUP_ID);
    std::string collection;
    if (XML::readAttribute(root, "curveCollection", collection)) {
        skeleton->mCurveCollectionName = collection;
        CurveManager::getInstancePtr()->loadCurveCollection(collection, SharedPtr<Callback>());
    }
    _recursiveBuildSkeleton(root, skeleton, nullptr);
    std::string animations;
    // Requested last, because animations are created against this skeleton and its bones and
    // sprites should be in place even if the read answers at once.
    if (XML::readAttribute(root, "animations", animations))
        skeleton->loadAnimationsFromXml(animations);
    return skeleton;
}

Skeleton* Skeleton::createFromXml(std::string const& path)
{
    XMLDocument::_routeParserErrors();
    xmlDoc* document = xmlReadFile(path.c_str(), nullptr, 0);
    if (document == nullptr)
        return nullptr;
    xmlNode* root = xmlDocGetRootElement(document);
    Skeleton* skeleton = isElement(root, "Skeleton") ? createFromXmlNode(root) : nullptr;
    // The tree can be freed once the build is over, since names and attribute values were copied
    // into strings on the way.
    xmlFreeDoc(document);
    return skeleton;
}

// Walks the element's children and calls itself for each bone, passing that bone as the parent. A
// null parent means the document's root, whose bones become root bones; a sprite needs a bone
// above it, so one placed directly under the root is ignored.
void Skeleton::_recursiveBuildSkeleton(_xmlNode* element, Skeleton* skeleton, Node* parent)
{
    if (element == nullptr || skeleton == nullptr)
        return;
    Bone* parentBone = parent != nullptr && parent->mGroupID == Bone::GROUP_ID ? dynamic_cast<Bone*>(parent) : nullptr;
    for (xmlNode* child = element->children; child != nullptr; child = child->next) {
        std::string name;
        if (isElement(child, "Bone")) {
            // Skipping a nameless bone also skips everything nested in its element, as the
            // recursion happens further down.
            if (!required(child, "name", name))
                continue;
            Bone* bone = new Bone(name, Bone::GROUP_ID);
            if (parentBone == nullptr)
                skeleton->addRootBone(bone);
            else
                skeleton->addChildBone(parentBone, bone);
            _recursiveBuildSkeleton(child, skeleton, bone);
            _setNodeProperties(child, bone);
        } else if (isElement(child, "Sprite") && parentBone != nullptr) {
            std::string path;
            std::string layer;
            if (!required(child, "name", name) || !required(child, "relativePath", path)
                || !required(child, "localLayer", layer))
                continue;
            // Starts with a neutral transform, because _setNodeProperties only sets what the
            // element names: without "localScale" the scale stays at (1, 1).
            Sprite* sprite = new Sprite(name, Vector2(0.0f, 0.0f), 0.0f, Vector2(1.0f, 1.0f), 0);
            sprite->loadFromXML(path, SharedPtr<Callback>());
            skeleton->addSpriteAsChildToBone(parentBone, sprite, Property(layer).asInt());
            _setNodeProperties(child, sprite);
        }
    }
}

void Skeleton::_setNodeProperties(_xmlNode* element, Node* node)
{
    if (element == nullptr || node == nullptr)
        return;
    std::string text;
    if (XML::readAttribute(element, "localPos", text))
        node->setLocalPosition(Property(text).asVector2());
    if (XML::readAttribute(element, "localScale", text))
        node->setLocalScale(Property(text).asVector2());
    // Degrees take precedence when both attributes are present. Nodes hold radians, hence the
    // factor pi / 180: 90 becomes about 1.5708.
    if (XML::readAttribute(element, "localAngleDeg", text)) {
        float const angle = Property(text).asFloat() * 0.017453292f;
        node->setLocalAngle(angle);
    } else if (XML::readAttribute(element, "localAngleRad", text)) {
        float const angle = Property(text).asFloat();
        node->setLocalAngle(angle);
    }
}

// Takes a bone that already hangs in the tree into the skeleton's tables. Each bone may enter
// once: a second time it would find its own name taken and land in mUnnamedNodes as well, and the
// destructor deletes what both containers hold.
void Skeleton::_enterBone(Bone* bone)
{
    // Records the pose the bone has at this moment, keyed by pointer so that bones sharing a name
    // keep separate entries. A pose given to the bone later gets into the map through setBindPose.
    auto const entry = mBindPose.find(bone);
    BoneLocalData const pose = {bone->mLocalPosition, bone->mLocalScale, bone->mLocalAngle};
    if (entry == mBindPose.end())
        mBindPose.insert(std::make_pair(bone, pose));
    else
        entry->second = pose;
    bone->setSkeleton(this);
    // insert does not replace, so of two bones called "arm" getBone keeps finding the first, and
    // the second is kept only for deletion.
    if (!mBones.insert(std::make_pair(std::string(bone->getName()), bone)).second)
        mUnnamedNodes.push_back(bone);
}

void Skeleton::addRootBone(Bone* bone)
{
    if (bone == nullptr)
        return;
    addChild(bone);
    _enterBone(bone);
}

void Skeleton::addChildBone(Bone* parent, Bone* bone)
{
    if (parent == nullptr || bone == nullptr)
        return;
    parent->addChild(bone);
    _enterBone(bone);
}

void Skeleton::addSpriteAsChildToBone(Bone* bone, Sprite* sprite, int localLayer)
{
    if (bone == nullptr || sprite == nullptr)
        return;
    bone->addChild(sprite);
    // Name and layer are claimed independently. A sprite may lose its name to an earlier one and
    // still hold a layer, or the reverse, so code that must reach all sprites cannot rely on one
    // of the maps alone.
    if (!mSprites.insert(std::make_pair(std::string(sprite->getName()), sprite)).second)
        mUnnamedNodes.push_back(sprite);
    mSpritesByLayer.insert(std::make_pair(localLayer, sprite));
}

void Skeleton::loadAnimationsFromXml(std::string const& path)
{
    // The callback is bound to this skeleton, which therefore has to exist until the read has
    // answered.
    SharedPtr<Callback> const loaded = static_pointer_cast<Callback>(
        SharedPtr<MemberCallback<Skeleton>>(new MemberCallback<Skeleton>(this, &Skeleton::_animationsHaveLoaded)));
    FileManager::getInstancePtr()->readFile(path, loaded, PropertyList(), FileManager::PLATFORM_TAGGED_FIRST);
}

void Skeleton::_animationsHaveLoaded(void* parameters)
{
    auto* record = static_cast<FileManager::ReadFileCallbackParameters*>(parameters);
    if (record == nullptr || record->buffer == nullptr) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "Skeleton '%s': animation file \"%s\" not found; no animations", getName(),
                       record != nullptr ? record->path.c_str() : "");
        return;
    }
    {
        XMLDocument document(record->buffer, record->length, "Animations");
        if (document.mRootNode == nullptr)
            Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "Skeleton '%s': \"%s\" is not an \"Animations\" document", getName(),
                           record->path.c_str());
        // A document with the wrong root gives a null start, so the loop does not run and control
        // still reaches the delete of the buffer.
        for (xmlNode* child = document.mRootNode != nullptr ? document.mRootNode->children : nullptr;
             child != nullptr; child = child->next) {
            if (!isElement(child, "Animation"))
                continue;
            Animation* animation = Animation::createAnimationFromXmlNode(child, this);
            // An animation that cannot be created is left out and the rest of the file is still
            // used.
            if (animation != nullptr)
                mAnimationManager.addAnimation(animation);
        }
    }
    // As in _skeletonHasLoaded, the handler owns the buffer and frees it only after the document
    // is gone.
    delete[] record->buffer;
    record->buffer = nullptr;
}

Bone* Skeleton::getBone(std::string const& name)
{
    auto const found = mBones.find(name);
    return found != mBones.end() ? found->second : nullptr;
}

Sprite* Skeleton::getSprite(std::string const& name)
{
    auto const found = mSprites.find(name);
    return found != mSprites.end() ? found->second : nullptr;
}

Node* Skeleton::getNode(std::string const& name)
{
    // Bones and sprites have separate name maps, so both may use one name; the bone then hides the
    // sprite from this lookup.
    if (Bone* bone = getBone(name))
        return bone;
    return getSprite(name);
}

void Skeleton::update(float dt)
{
    // Sprites are updated before the animations, so a sprite's own update still meets the pose
    // left by the previous frame.
    for (auto& entry : mSprites)
        entry.second->update(dt);
    mAnimationManager.update(dt);
}

void Skeleton::draw(SpriteBatch* batch)
{
    // The map iterates by ascending local layer: sprites on -1, 0 and 5 are drawn in that order.
    for (auto& entry : mSpritesByLayer)
        entry.second->draw(batch);
}

void Skeleton::setLayer(int layer)
{
    DrawableNode::setLayer(layer);
    // All sprites get the same layer number; their order among themselves still comes from the
    // map's keys, which do not change.
    for (auto& entry : mSpritesByLayer)
        entry.second->setLayer(layer);
}

void Skeleton::setColor(Color const& colour)
{
    // Reaches the sprites present now; one added later does not take over mColor by itself.
    mColor = colour;
    for (auto& entry : mSprites)
        entry.second->mTint = colour;
}

void Skeleton::scaleSpriteScale(Vector2 const& factor)
{
    for (auto& entry : mSprites) {
        // Multiplies the current scale, so calls add up: a factor of 2 applied twice makes a
        // sprite four times its size.
        Vector2 const scale = entry.second->mLocalScale;
        entry.second->setLocalScale(Vector2(scale.x * factor.x, scale.y * factor.y));
    }
}

void Skeleton::setScreenSpace(bool on)
{
    // The sign test keeps a repeated call from flipping back: y scale 1 becomes -1 and then stays.
    // Turning screen space off leaves the scale alone, so the caller has to set it again.
    if (on && mLocalScale.y > 0.0f)
        setLocalScale(Vector2(mLocalScale.x, -mLocalScale.y));
    mScreenSpace = on;
    mAnimationManager.mMirror = on;
    for (auto& entry : mSprites)
        entry.second->mScreenSpace = on;
    // A sprite drawn under a name already taken is mirrored like the others.
    for (auto& entry : mSpritesByLayer)
        entry.second->mScreenSpace = on;
}

// Walks the tree instead of mBones so that bones without a name entry are found as well. The
// sibling is pushed before the child and the child is therefore popped first: A with child B and
// sibling C gives A, B, C.
std::vector<Bone*> Skeleton::_bonesInTree()
{
    std::vector<Bone*> bones;
    std::vector<PCSNode*> stack;
    // Starting at the first child keeps the skeleton's own siblings out of the walk.
    if (mFirstChild != nullptr)
        stack.push_back(mFirstChild);
    while (!stack.empty()) {
        PCSNode* node = stack.back();
        stack.pop_back();
        if (node->mNextSibling != nullptr)
            stack.push_back(node->mNextSibling);
        if (node->mFirstChild != nullptr)
            stack.push_back(node->mFirstChild);
        // Other nodes are not collected, but their children were pushed already, so bones below
        // them are still reached.
        if (node->mGroupID != Bone::GROUP_ID)
            continue;
        if (Bone* bone = dynamic_cast<Bone*>(node))
            bones.push_back(bone);
    }
    return bones;
}

void Skeleton::setBindPose()
{
    // Overwrites the pose recorded on entry and adds an entry for a bone that has none.
    for (Bone* bone : _bonesInTree())
        mBindPose[bone] = BoneLocalData{bone->mLocalPosition, bone->mLocalScale, bone->mLocalAngle};
}

void Skeleton::setSkeletonToBindPose()
{
    for (Bone* bone : _bonesInTree()) {
        BoneLocalData data;
        // The call itself moves the bone; data only fills the parameter. A bone without an entry
        // keeps its present pose.
        getBindPoseDataForBone(bone, data);
    }
}

bool Skeleton::getBindPoseDataForBone(Bone* bone, BoneLocalData&)
{
    auto const entry = mBindPose.find(bone);
    if (entry != mBindPose.end()) {
        bone->setLocalPosition(entry->second.localPosition);
        bone->setLocalScale(entry->second.localScale);
        bone->setLocalAngle(entry->second.localAngle);
    }
    // True is returned with or without an entry, so the result does not tell whether the bone was
    // posed.
    return true;
}

} // namespace Tavrin
