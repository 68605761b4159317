// Reading a puppet-show file: one child of the root per call, each made into
// cameras, puppets, their choreography and the timed events of the show.
#include "game/screens/ingame/ParallaxPuppetShow.h"

#include "engine/animation/Animation.h"
#include "engine/animation/AnimationManager.h"
#include "engine/animation/NodeAnimationTrack.h"
#include "engine/animation/NumericAnimationTrack.h"
#include "engine/animation/Skeleton.h"
#include "engine/animation/SkeletonActor.h"
#include "engine/animation/SkeletonActorCueAnimationTrack.h"
#include "engine/animation/SpriteAnimationTrack.h"
#include "engine/core/FileManager.h"
#include "engine/core/LinearCurve.h"
#include "engine/core/Logger.h"
#include "engine/core/MemberCallback.h"
#include "engine/core/ScreenCoord.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/TextureManager.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace Varno {

using Tavrin::Logger;
using Tavrin::Vector2;

namespace {

// Seconds within which a movement counts as starting where the one before it ended.
float const kChainedMoveSlack = 0.005f;

// The files give angles in degrees: 90 becomes about 1.5708.
float const kDegreesToRadians = 0.017453292f;

bool named(xmlNode const* node, char const* name)
{
    // libxml2 also lists the blanks between elements as text nodes, so the type is checked before
    // the name. The comparison minds upper and lower case.
    return node->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<char const*>(node->name), name) == 0;
}

// The attribute's text; false when it is missing.
bool attribute(xmlNode* node, char const* name, std::string& text)
{
    // xmlGetProp returns a copy that the caller must free with xmlFree, hence the second copy into
    // text. When the attribute is missing, text is left as it was, so a caller can put a default
    // there first, as _readCamera does with the name.
    xmlChar* value = xmlGetProp(node, reinterpret_cast<xmlChar const*>(name));
    if (value == nullptr)
        return false;
    text = reinterpret_cast<char const*>(value);
    xmlFree(value);
    return true;
}

std::string text(xmlNode* node, char const* name)
{
    std::string value;
    attribute(node, name, value);
    return value;
}

bool has(xmlNode* node, char const* name)
{
    std::string ignored;
    return attribute(node, name, ignored);
}

float number(std::string const& value)
{
    float result = 0.0f;
    // sscanf reads the number at the front and ignores what follows: "1.5s" gives 1.5. Text
    // without a number gives 0.
    if (std::sscanf(value.c_str(), "%f", &result) != 1)
        return 0.0f;
    return result;
}

float number(xmlNode* node, char const* name, float fallback)
{
    std::string value;
    // The fallback stands in only for a missing attribute; an unreadable one gives 0.
    return attribute(node, name, value) ? number(value) : fallback;
}

int integer(xmlNode* node, char const* name, int fallback)
{
    std::string value;
    if (!attribute(node, name, value))
        return fallback;
    int result = 0;
    if (std::sscanf(value.c_str(), "%d", &result) != 1)
        return 0;
    return result;
}

Vector2 pair(std::string const& value)
{
    float x = 0.0f;
    float y = 0.0f;
    // The parts are separated by blanks. "10 20" gives both, while "10" and "10,20" give 10 and 0,
    // because reading stops at the comma.
    int const read = std::sscanf(value.c_str(), "%f %f", &x, &y);
    return Vector2(read >= 1 ? x : 0.0f, read >= 2 ? y : 0.0f);
}

Vector2 pair(xmlNode* node, char const* name, Vector2 fallback)
{
    std::string value;
    return attribute(node, name, value) ? pair(value) : fallback;
}

bool flag(std::string const& value)
{
    // Just these six spellings mean true; "1" and "on" are false.
    return value == "true" || value == "True" || value == "TRUE" || value == "yes" || value == "Yes"
           || value == "YES";
}

bool flag(xmlNode* node, char const* name, bool fallback)
{
    std::string value;
    return attribute(node, name, value) ? flag(value) : fallback;
}

Tavrin::Color colour(xmlNode* node, char const* name)
{
    int rgb[3] = {0, 0, 0};
    std::sscanf(text(node, name).c_str(), "%d %d %d", &rgb[0], &rgb[1], &rgb[2]);
    // Clamped before the cast to uint8_t, which would turn 300 into 44. "300 -5 128" gives 255, 0,
    // 128, and channels not given stay 0.
    for (int& channel : rgb)
        channel = std::min(255, std::max(0, channel));
    return Tavrin::Color(uint8_t(rgb[0]), uint8_t(rgb[1]), uint8_t(rgb[2]), 255);
}

std::string keyword(xmlNode* node, char const* name)
{
    // Lower case lets the keyword tables compare against one spelling. The lambda takes an
    // unsigned char because std::tolower is undefined for negative character values.
    std::string value = text(node, name);
    std::transform(value.begin(), value.end(), value.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return value;
}

float screenAspect()
{
    Vector2 const screen = Tavrin::ScreenCoord::sScreenSize;
    return screen.x > 0.0f && screen.y > 0.0f ? screen.x / screen.y : 1.0f;
}

// Width over height from "W:H" or a number; false when it would divide by zero
// or give no picture.
bool readAspect(std::string const& value, float& aspect)
{
    // "16:9" gives 1.778. A side that cannot be read counts as 1, so ":9" gives 1 to 9; a zero or
    // negative side refuses the whole text.
    if (value.find(':') != std::string::npos) {
        int width = 1;
        int height = 1;
        char const* colon = std::strchr(value.c_str(), ':');
        if (std::sscanf(value.c_str(), "%d", &width) != 1)
            width = 1;
        if (std::sscanf(colon + 1, "%d", &height) != 1)
            height = 1;
        if (width <= 0 || height <= 0)
            return false;
        aspect = static_cast<float>(width) / static_cast<float>(height);
        return true;
    }
    aspect = number(value);
    return aspect > 0.0f;
}

// Exactly four "x y" parts separated by semicolons; anything else leaves the corners at the origin.
void readQuadPoints(std::string const& value, Vector2 points[4])
{
    std::vector<std::string> parts;
    size_t begin = 0;
    while (true) {
        // Each semicolon starts a new part, even an empty one, so a list of four points that ends
        // in a semicolon has five parts and is refused.
        size_t const end = value.find(';', begin);
        parts.push_back(value.substr(begin, end == std::string::npos ? std::string::npos : end - begin));
        if (end == std::string::npos)
            break;
        begin = end + 1;
    }
    for (int corner = 0; corner < 4; ++corner)
        points[corner] = Vector2(0.0f, 0.0f);
    if (parts.size() != 4)
        return;
    for (int corner = 0; corner < 4; ++corner)
        points[corner] = pair(parts[corner]);
}

Tavrin::CurveKey key(float position, float value)
{
    // Only position, which is the time in seconds, and value are given; the other fields start at
    // zero.
    Tavrin::CurveKey made;
    std::memset(&made, 0, sizeof(made));
    made.position = position;
    made.value = value;
    return made;
}

} // namespace

int ParallaxPuppetShow::_stringToElementType(std::string const& text)
{
    // The text has to be in lower case already, as keyword returns it. Anything unknown or missing
    // becomes a sprite.
    if (text == "skeleton")
        return ET_SKELETON;
    if (text == "camera_quad")
        return ET_CAMERA_QUAD;
    return ET_SPRITE;
}

int ParallaxPuppetShow::_stringToTransitionType(std::string const& text)
{
    if (text == "wipe")
        return TT_WIPE;
    if (text == "block")
        return TT_BLOCK;
    return TT_FADE;
}

void ParallaxPuppetShow::_loadFromXml(std::string const& path)
{
    // Kept for the message of _failLoading. The file's text comes to _gotXmlFile; until then a
    // fresh show has no current node and no main camera, so update just waits.
    mPath = path;
    Tavrin::FileManager::getInstancePtr()->readFile(
        path,
        Tavrin::SharedPtr<Tavrin::Callback>(
            new Tavrin::MemberCallback<ParallaxPuppetShow>(this, &ParallaxPuppetShow::_gotXmlFile)),
        Tavrin::PropertyList(), Tavrin::FileManager::PLATFORM_TAGGED_FIRST);
}

void ParallaxPuppetShow::_gotXmlFile(void* parameters)
{
    auto* read = static_cast<Tavrin::FileManager::ReadFileCallbackParameters*>(parameters);
    if (read == nullptr || read->buffer == nullptr || read->length == 0) {
        // An empty file may still come with a buffer, and this callback is the one that frees it.
        if (read != nullptr)
            delete[] read->buffer;
        _failLoading("the file cannot be read");
        return;
    }
    // libxml2 builds its own tree from the text, so the buffer can be freed as soon as the parsing
    // is done.
    mDoc = xmlReadMemory(read->buffer, static_cast<int>(read->length), nullptr, nullptr, 0);
    delete[] read->buffer;
    read->buffer = nullptr;
    xmlNode* root = mDoc != nullptr ? xmlDocGetRootElement(mDoc) : nullptr;
    if (root == nullptr || !named(root, "PuppetShow")) {
        _failLoading(mDoc == nullptr ? "not XML" : "the root is not PuppetShow");
        return;
    }
    // The one pending load stands for the document itself. _parseNextNodeFromXml takes it back
    // after the last child, and update retries _doneLoading only once the count is 0.
    mPendingLoads = 1;
    mCurrentNode = root->children;
    // With nothing to read the show would wait for ever.
    if (mCurrentNode == nullptr) {
        _failLoading("the root holds nothing");
        return;
    }
    _parseNextNodeFromXml();
}

void ParallaxPuppetShow::_failLoading(char const* why)
{
    std::printf("Error loading ParallaxPuppetShow config file!\n");
    Logger::printf(Logger::TAG_GAME, Logger::LOG_ERROR, "ParallaxPuppetShow: cannot load '%s' (%s); the show ends",
                   mPath.c_str(), why);
    _freeDocument();
    xmlCleanupMemory();
    // A show that cannot load counts as played to its end, so its owner moves on.
    mLoadFailed = true;
    // With loaded true and playing false, the next update returns false, and a later start does
    // nothing.
    mLoaded = true;
    mPlaying = false;
    mStartWhenLoaded = false;
}

void ParallaxPuppetShow::_freeDocument()
{
    if (mDoc != nullptr)
        xmlFreeDoc(mDoc);
    mDoc = nullptr;
    mCurrentNode = nullptr;
}

// Handles one child of the root and steps to the next. Children with other names, and the text
// between elements, use up a call without effect. The order in the file matters: Choreography
// finds its elements by name while it is read, so Elements has to come before it. Cues and camera
// moves look up their names when they fire and may stand anywhere.
void ParallaxPuppetShow::_parseNextNodeFromXml()
{
    if (mCurrentNode == nullptr)
        return;
    xmlNode* node = mCurrentNode;
    if (named(node, "Scene"))
        _readScene(node);
    else if (named(node, "Elements"))
        _readElements(node);
    else if (named(node, "CameraMoves"))
        _readCameraMoves(node);
    else if (named(node, "Transitions"))
        _readTransitions(node);
    else if (named(node, "Choreography"))
        _readChoreography(node);
    else if (named(node, "AnimationCues"))
        _readAnimationCues(node);
    else if (named(node, "ColorCues"))
        _readColorCues(node);
    else if (named(node, "VisibilityCues"))
        _readVisibilityCues(node);
    mCurrentNode = node->next;
    if (mCurrentNode != nullptr)
        return;
    _freeDocument();
    xmlCleanupMemory();
    // The count falls to 0 before _doneLoading runs, so if that call still waits for camera
    // curves, update can call it again.
    if (mPendingLoads-- == 1)
        _doneLoading();
}

void ParallaxPuppetShow::_doneLoading()
{
    if (mMainCamera != nullptr && mMainCamera->animations != nullptr) {
        Tavrin::Animation* camera = mMainCamera->animations->getAnimation("CAMERA");
        if (camera != nullptr && camera->mLength <= 0.0f)
            return;
    }
    float smallest = 1000.0f;
    for (auto const& entry : mElements)
        smallest = std::min(smallest, entry.second.depth);
    // Negative depths are shifted up before they become layers, 100 per unit of depth. With a
    // smallest depth of -2 the offset is 2: depth -2 gets layer 0, depth 0 gets 200 and depth 0.5
    // gets 250, each plus its bias. The offset is cut to a whole number.
    int const offset = smallest < 0.0f ? static_cast<int>(-smallest) : 0;
    for (auto& entry : mElements) {
        ShowElement& element = entry.second;
        if (element.node != nullptr)
            element.node->setLayer(static_cast<int>((static_cast<float>(offset) + element.depth) * 100.0f)
                                   + element.layerBias);
    }
    // This has to be set before start is called, which would otherwise only note the wish again.
    mLoaded = true;
    if (mStartWhenLoaded) {
        mStartWhenLoaded = false;
        start();
    }
}

// The children are read in file order, so CameraCurves takes effect only after the Camera that is
// marked as main. RenderBuffer needs no attributes; its presence makes the buffer that camera
// quads are drawn through. A Duration without a value gives 0, which means no end.
void ParallaxPuppetShow::_readScene(xmlNode* node)
{
    for (xmlNode* child = node->children; child != nullptr; child = child->next) {
        if (named(child, "Camera"))
            _readCamera(child);
        else if (named(child, "CameraCurves"))
            _readCameraCurves(child);
        else if (named(child, "RenderBuffer"))
            _setupRenderBuffer(RENDER_BUFFER_SIZE, RENDER_BUFFER_SIZE);
        else if (named(child, "Duration"))
            mDuration = number(child, "value", 0.0f);
    }
}

void ParallaxPuppetShow::_readCamera(xmlNode* node)
{
    std::string name = "CAMERA";
    attribute(node, "name", name);
    float aspect = screenAspect();
    std::string aspectText;
    if (attribute(node, "aspect", aspectText) && !readAspect(aspectText, aspect)) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING,
                       "ParallaxPuppetShow: camera '%s' has the aspect '%s'; the screen's is used", name.c_str(),
                       aspectText.c_str());
        // readAspect may already have written an unusable number into aspect, so the screen's is
        // set again.
        aspect = screenAspect();
    }
    // size wins over height, and height over width. With an aspect of 4:3, height 6 gives 8 by 6
    // and so does width 8. With none of them the size stays 0 and the camera is refused below.
    Vector2 size(0.0f, 0.0f);
    std::string value;
    if (attribute(node, "size", value))
        size = pair(value);
    else if (attribute(node, "height", value))
        size = Vector2(aspect * number(value), number(value));
    else if (attribute(node, "width", value))
        size = Vector2(number(value), number(value) / aspect);
    // Every use of a camera divides by its view size.
    if (!(size.x > 0.0f) || !(size.y > 0.0f)) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING,
                       "ParallaxPuppetShow: camera '%s' refused: its view size is %g x %g", name.c_str(), size.x,
                       size.y);
        return;
    }
    // A name used twice fills the same entry again, so its old curves are deleted first. Entries
    // of a std::map keep their address when others are added; mMainCamera relies on that, as does
    // the controller that is given the camera's address.
    SceneCamera& camera = mCameras[name];
    delete camera.animations;
    camera.animations = nullptr;
    camera.camera = Tavrin::Camera(pair(node, "pos", Vector2(0.0f, 0.0f)), size);
    camera.controller = Tavrin::CameraController();
    camera.controller.initCamera(&camera.camera);
    camera.curvePosX = 0.0f;
    camera.curvePosY = 0.0f;
    // Starts at the file's view height so that the camera keeps its size until a curve writes
    // another.
    camera.curveHeight = size.y;
    if (has(node, "isMainCamera"))
        mMainCamera = &camera;
}

void ParallaxPuppetShow::_readCameraCurves(xmlNode* node)
{
    if (mMainCamera == nullptr)
        return;
    delete mMainCamera->animations;
    mMainCamera->animations = new Tavrin::AnimationManager();
    // start plays the animation by this name and _doneLoading looks it up by it, so the three must
    // agree.
    Tavrin::Animation* animation = mMainCamera->animations->createAnimation("CAMERA");
    struct Channel {
        char const* attribute;
        float* target;
    };
    Channel const channels[] = {{"pos_x", &mMainCamera->curvePosX},
                                {"pos_y", &mMainCamera->curvePosY},
                                {"height", &mMainCamera->curveHeight}};
    for (Channel const& channel : channels) {
        auto* track = new Tavrin::NumericAnimationTrack();
        track->setTarget(channel.target);
        animation->addNumericTrack(track);
        track->loadCurve(text(node, channel.attribute));
        // A curve already held answers at once, before the track knew its animation.
        float const last = Tavrin::Animation::lastKeyPosition(track->mCurve);
        // The animation lasts as long as its longest curve: last keys at 4, 6 and 5 seconds give
        // 6.
        if (last > animation->mLength)
            animation->mLength = last;
    }
}

void ParallaxPuppetShow::_readElements(xmlNode* node)
{
    for (xmlNode* child = node->children; child != nullptr; child = child->next)
        if (named(child, "Element"))
            _readElement(child);
}

void ParallaxPuppetShow::_readElement(xmlNode* node)
{
    ShowElement element;
    element.type = _stringToElementType(keyword(node, "type"));
    std::string const name = text(node, "name");
    Vector2 const pos = pair(node, "pos", Vector2(0.0f, 0.0f));
    float const angle = number(node, "angle", 0.0f) * kDegreesToRadians;
    Vector2 const scale = pair(node, "scale", Vector2(1.0f, 1.0f));
    element.depth = number(node, "depth", 0.0f);
    element.layerBias = integer(node, "layer_bias", 0);
    element.visible = flag(node, "visible", true);
    std::string value;
    switch (element.type) {
    case ET_SKELETON: {
        element.actor = new Tavrin::SkeletonActor();
        element.actor->loadSkeletonWithAnimationDescriptions(name, text(node, "skeletonFile"), text(node, "animFile"));
        element.actor->init(pos, text(node, "sceneName"), scale, false);
        // The skeleton is fetched after the actor has been told to load and placed. The angle read
        // above is not used for skeletons.
        element.node = element.actor->getSkeleton();
        break;
    }
    case ET_CAMERA_QUAD:
        // A camera quad has no node, so movements, colours and layers pass it by. Its camera is
        // looked up when it is drawn.
        element.cameraName = text(node, "camera");
        readQuadPoints(text(node, "quadPoints"), element.quadPoints);
        break;
    default:
        if (attribute(node, "spriteFile", value)) {
            // The y scale is negated here; the image branch below gets its change of sign through
            // a negative texture height instead. Layer 0 is provisional, as _doneLoading sets the
            // real one.
            auto* sprite = new Tavrin::Sprite(name, pos, angle, Vector2(scale.x, -scale.y), 0);
            sprite->loadFromXML(value, Tavrin::SharedPtr<Tavrin::Callback>());
            element.node = sprite;
        } else if (attribute(node, "spriteImage", value)) {
            Tavrin::SharedPtr<Tavrin::Texture> texture = Tavrin::TextureManager::getInstancePtr()->getTexture(value);
            Vector2 size(0.0f, 0.0f);
            if (!texture.isNull())
                size = Vector2(texture->getContentSize().x, -texture->getContentSize().y);
            // A size from the file replaces the texture's as written, without the change of sign.
            size = pair(node, "size", size);
            auto* sprite = new Tavrin::Sprite(name, texture, pos, size, angle, "IDLE", 0);
            sprite->setLocalScale(scale);
            element.node = sprite;
        }
        break;
    }
    // Copies only the pointers; from here on the entry in the map owns the objects and _clearScene
    // deletes them. A second element of the same name is added, not merged.
    mElements.insert(std::make_pair(name, element));
}

void ParallaxPuppetShow::_readCameraMoves(xmlNode* node)
{
    for (xmlNode* child = node->children; child != nullptr; child = child->next) {
        if (!named(child, "CameraMove"))
            continue;
        CameraMove move;
        move.cameraName = text(child, "cameraName");
        move.startPos = pair(child, "startPos", Vector2(0.0f, 0.0f));
        // What the end leaves out is taken from the start, so a move with only a start has the
        // same view at both ends.
        move.endPos = pair(child, "endPos", move.startPos);
        move.startHeight = number(child, "startHeight", -1.0f);
        move.endHeight = number(child, "endHeight", move.startHeight);
        move.duration = number(child, "duration", 0.0f);
        float const time = number(child, "time", 0.0f);
        // A height of zero would leave the camera without a width-to-height ratio.
        bool const startKept = move.startHeight == -1.0f || move.startHeight > 0.0f;
        bool const endKept = move.endHeight == -1.0f || move.endHeight > 0.0f;
        // -1 and heights above zero pass; 0 or -2 drops this move alone.
        if (!startKept || !endKept) {
            Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING,
                           "ParallaxPuppetShow: camera move of '%s' at %g s refused: heights %g and %g",
                           move.cameraName.c_str(), time, move.startHeight, move.endHeight);
            continue;
        }
        mCameraMoves.insert(std::make_pair(time, move));
    }
}

void ParallaxPuppetShow::_readTransitions(xmlNode* node)
{
    for (xmlNode* child = node->children; child != nullptr; child = child->next) {
        if (!named(child, "Transition"))
            continue;
        TransitionData transition;
        transition.type = _stringToTransitionType(keyword(child, "type"));
        transition.duration = number(child, "duration", 0.0f);
        for (xmlNode* option = child->children; option != nullptr; option = option->next)
            if (named(option, "Property"))
                transition.options.setValueForKey(text(option, "name"), Tavrin::Property(text(option, "value")));
        mTransitions.insert(std::make_pair(number(child, "time", 0.0f), transition));
    }
}

void ParallaxPuppetShow::_readChoreography(xmlNode* node)
{
    for (xmlNode* child = node->children; child != nullptr; child = child->next)
        if (named(child, "ElementAnimation"))
            _readElementAnimation(child);
}

void ParallaxPuppetShow::_readElementAnimation(xmlNode* node)
{
    ShowElement* element = _findElement(text(node, "element"));
    if (element == nullptr)
        return;
    if (element->animations == nullptr)
        element->animations = new Tavrin::AnimationManager();
    Tavrin::Animation* animation = element->animations->createAnimation(text(node, "name"));
    auto* sprite = element->type == ET_SPRITE ? static_cast<Tavrin::Sprite*>(element->node) : nullptr;
    // Only the track that fits the element's type is made; a null one tells the loop below that an
    // event is of the wrong kind.
    Tavrin::SpriteAnimationTrack* spriteTrack =
        element->type == ET_SPRITE ? new Tavrin::SpriteAnimationTrack(sprite) : nullptr;
    Tavrin::SkeletonActorCueAnimationTrack* actorTrack =
        element->type == ET_SKELETON ? new Tavrin::SkeletonActorCueAnimationTrack(element->actor) : nullptr;
    Tavrin::SharedPtr<Tavrin::Curve> x(new Tavrin::LinearCurve());
    Tavrin::SharedPtr<Tavrin::Curve> y(new Tavrin::LinearCurve());
    bool moved = false;
    float lastMoveEnd = 0.0f;
    std::string const elementName = text(node, "element");
    for (xmlNode* event = node->children; event != nullptr; event = event->next) {
        if (named(event, "SpriteAnimation")) {
            if (spriteTrack == nullptr) {
                std::printf("ERROR!  SpriteAnimation event added to an element that is not a sprite! (%s)\n",
                            elementName.c_str());
                continue;
            }
            spriteTrack->addEvent(number(event, "time", 0.0f), text(event, "anim"), flag(event, "loop", false), 0.0f,
                                  false);
        } else if (named(event, "Movement")) {
            // Without a node there is nothing to move. This also keeps the node track made at the
            // end from getting a null node.
            if (element->node == nullptr)
                continue;
            // A movement at 1 lasting 2, from 0 to 100, sets keys at 1 and 3. A next one at 3.001
            // is within the slack and adds only its end key; one at 4 adds its start as well. The
            // test looks at the movement just before in the file, so they belong in time order.
            float const time = number(event, "time", 0.0f);
            float const duration = number(event, "duration", 0.0f);
            Vector2 const from = pair(event, "startPos", Vector2(0.0f, 0.0f));
            Vector2 const to = pair(event, "endPos", Vector2(0.0f, 0.0f));
            // A movement that starts where the one before it ended (within the
            // files' millisecond rounding) continues its curve: the start key is
            // that one's end key already.
            if (!moved || time > lastMoveEnd + kChainedMoveSlack) {
                x->addCurveKey(key(time, from.x));
                y->addCurveKey(key(time, from.y));
            }
            x->addCurveKey(key(time + duration, to.x));
            y->addCurveKey(key(time + duration, to.y));
            lastMoveEnd = time + duration;
            moved = true;
        } else if (named(event, "SkeletonAnimation")) {
            if (actorTrack == nullptr) {
                std::printf("ERROR!  SkeletonAnimation event added to an element that is not a skeleton! (%s)\n",
                            elementName.c_str());
                continue;
            }
            float const time = number(event, "time", 0.0f);
            if (keyword(event, "type") == "pause") {
                actorTrack->addAnimationPauseEvent(time);
                continue;
            }
            // Anything but "once" and "off", a missing attribute included, leaves the sounds on.
            std::string const sound = keyword(event, "soundState");
            Tavrin::SkeletonActor::AnimationSoundState const soundState =
                sound == "once" ? Tavrin::SkeletonActor::ASS_SOUNDS_FIRST_RUN
                                : (sound == "off" ? Tavrin::SkeletonActor::ASS_SOUNDS_OFF
                                                  : Tavrin::SkeletonActor::ASS_SOUNDS_ON);
            actorTrack->addAnimationEvent(time, text(event, "anim"),
                                          static_cast<Tavrin::AnimationPlaybackMode>(integer(event, "mode", 0)),
                                          integer(event, "loops", -1), flag(event, "immediatePause", false),
                                          flag(event, "crossFade", true), soundState, number(event, "offset", 0.0f));
        }
    }
    // The tangents are computed from the full set of keys, so they wait until the loop is over.
    // Without a movement no node track is added and the position given in the Element entry
    // stands.
    if (moved) {
        x->computeTangents();
        y->computeTangents();
        auto* nodeTrack = new Tavrin::NodeAnimationTrack(element->node);
        nodeTrack->setCurve(Tavrin::NodeTrackLocalPos(), x, y);
        animation->addNodeTrack(nodeTrack);
    }
    if (spriteTrack != nullptr)
        animation->addSpriteTrack(spriteTrack);
    if (actorTrack != nullptr)
        animation->addSkeletonActorCueTrack(actorTrack);
}

void ParallaxPuppetShow::_readAnimationCues(xmlNode* node)
{
    for (xmlNode* child = node->children; child != nullptr; child = child->next) {
        if (!named(child, "Cue"))
            continue;
        AnimationCue cue;
        // The cue's name is that of an ElementAnimation of this element; both names are looked up
        // when the cue fires.
        cue.element = text(child, "element");
        cue.animation = text(child, "name");
        mAnimationCues.insert(std::make_pair(number(child, "time", 0.0f), cue));
    }
}

void ParallaxPuppetShow::_readColorCues(xmlNode* node)
{
    for (xmlNode* child = node->children; child != nullptr; child = child->next) {
        if (!named(child, "Cue"))
            continue;
        ColorCue cue;
        cue.element = text(child, "element");
        // A cue without a colour gives opaque black.
        cue.color = colour(child, "color");
        mColorCues.insert(std::make_pair(number(child, "time", 0.0f), cue));
    }
}

void ParallaxPuppetShow::_readVisibilityCues(xmlNode* node)
{
    for (xmlNode* child = node->children; child != nullptr; child = child->next) {
        if (!named(child, "Cue"))
            continue;
        VisibilityCue cue;
        cue.element = text(child, "element");
        // A missing attribute hides the element here, whereas _readElement shows it by default.
        // When several cues for an element share a time, the last in the file wins.
        cue.visible = flag(child, "visible", false);
        mVisibilityCues.insert(std::make_pair(number(child, "time", 0.0f), cue));
    }
}

} // namespace Varno
