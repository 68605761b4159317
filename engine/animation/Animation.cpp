// Animations: the clock with its markers, loops, bounces and end, the order in
// which tracks are applied and fired, copies, and the animation file loaders.
#include "engine/animation/Animation.h"

#include "engine/animation/AnimationCueAnimationTrack.h"
#include "engine/animation/AnimationEventCallbackParameters.h"
#include "engine/animation/NodeAnimationTrack.h"
#include "engine/animation/NumericAnimationTrack.h"
#include "engine/animation/Skeleton.h"
#include "engine/animation/SkeletonActorCueAnimationTrack.h"
#include "engine/animation/SpriteAnimationTrack.h"
#include "engine/core/Logger.h"
#include "engine/core/Property.h"
#include "engine/core/XML.h"
#include "engine/core/XMLDocument.h"
#include "engine/graphics/SceneGraph.h"
#include "engine/graphics/Sprite.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace Tavrin {

namespace {

// Accepts null and rejects text and comment nodes, so callers can walk children without filtering
// the whitespace between elements. Names are compared case-sensitively.
bool isElement(xmlNode const* node, char const* name)
{
    return node != nullptr && node->type == XML_ELEMENT_NODE
           && xmlStrcmp(node->name, reinterpret_cast<xmlChar const*>(name)) == 0;
}

bool hasAttribute(xmlNode* node, char const* name)
{
    std::string ignored;
    return XML::readAttribute(node, name, ignored);
}

// True when every attribute is there; otherwise the first missing one is logged.
bool hasRequired(xmlNode* node, std::initializer_list<char const*> names)
{
    for (char const* name : names) {
        if (!hasAttribute(node, name)) {
            Logger::printf(Logger::TAG_ENGINE, Logger::LOG_ERROR, "Animation file: \"%s\" (line %ld) lacks \"%s\"; skipped",
                           reinterpret_cast<char const*>(node->name), long(xmlGetLineNo(node)), name);
            return false;
        }
    }
    return true;
}

// A curve pair is read when its x attribute is there; without its y partner it is skipped.
bool readCurvePair(xmlNode* node, char const* xName, char const* yName, std::string& x, std::string& y)
{
    // A missing x is silent because each channel is optional. A y without its x is passed over
    // silently too, as y is looked up only after x was found.
    if (!XML::readAttribute(node, xName, x))
        return false;
    if (XML::readAttribute(node, yName, y))
        return true;
    Logger::printf(Logger::TAG_ENGINE, Logger::LOG_ERROR, "Animation file: \"%s\" without \"%s\"; that channel is skipped", xName, yName);
    return false;
}

// The track comes back without an animation, and the caller owns it until addNodeTrack takes it
// over. The tag objects choose which channel loadCurve fills; a channel without attributes gets no
// curve.
NodeAnimationTrack* nodeTrackFromXml(xmlNode* element, Node* node)
{
    NodeAnimationTrack* track = new NodeAnimationTrack(node);
    std::string x;
    std::string y;
    if (XML::readAttribute(element, "angleRelCurvePath", x))
        track->loadCurve(NodeTrackLocalAngle(), x);
    if (readCurvePair(element, "posXRelCurvePath", "posYRelCurvePath", x, y))
        track->loadCurve(NodeTrackLocalPos(), x, y);
    if (readCurvePair(element, "scaleXRelCurvePath", "scaleYRelCurvePath", x, y))
        track->loadCurve(NodeTrackLocalScale(), x, y);
    return track;
}

// The header and the child tracks of an "Animation" element; null (logged)
// without its required attributes.
Animation* animationFromXml(xmlNode* element, std::function<void(Animation*, xmlNode*)> const& readTrack)
{
    // Shared by both node loaders, which differ only in readTrack. The caller owns the result. Its
    // length starts at 0 and grows as readTrack adds tracks; a track that cannot be read does not
    // stop the others.
    if (element == nullptr || !hasRequired(element, {"name", "fps", "forceFPS"}))
        return nullptr;
    Animation* animation = new Animation(XML::parseString(element, "name"), nullptr);
    animation->mFPS = XML::parseFloat(element, "fps");
    animation->mForceFPS = XML::parseBool(element, "forceFPS");
    for (xmlNode* child = element->children; child != nullptr; child = child->next) {
        if (child->type == XML_ELEMENT_NODE)
            readTrack(animation, child);
    }
    return animation;
}

} // namespace

// A new animation is stopped and has no length, so update() applies its tracks without moving the
// clock until mPlaying is set. A marker index of -1 means no marker has been passed.
Animation::Animation(std::string const& name, AnimationManager* manager)
    : mName(name), mManager(manager), mBlendMode(ABM_REPLACE), mPlaybackMode(APM_ONCE), mLength(0.0f), mTime(0.0f),
      mAppliedTime(0.0f), mSpeed(1.0f), mFPS(0.0f), mLoopsCompleted(0), mLoopsRemaining(0), mMarkerCount(0),
      mLastMarkerIndex(-1), mPlaying(false), mForward(true), mSpriteTracksSuspended(false), mForceFPS(false)
{
}

Animation::Animation(Animation const& other) { _copyFrom(other); }

Animation& Animation::operator=(Animation const& other)
{
    // Without this test, self-assignment would delete the very tracks it is about to copy.
    if (this == &other)
        return *this;
    // _copyFrom appends to the track lists, so the old tracks have to be gone first.
    _deleteTracks();
    _copyFrom(other);
    return *this;
}

Animation::~Animation() { _deleteTracks(); }

// The animation owns its tracks. The lists are emptied after the deletes because assignment
// refills them, and a pointer left behind would be deleted twice.
void Animation::_deleteTracks()
{
    for (NumericAnimationTrack* track : mNumericTracks)
        delete track;
    for (NodeAnimationTrack* track : mNodeTracks)
        delete track;
    for (SpriteAnimationTrack* track : mSpriteTracks)
        delete track;
    for (AnimationCueAnimationTrack* track : mAnimationCueTracks)
        delete track;
    for (SkeletonActorCueAnimationTrack* track : mSkeletonActorCueTracks)
        delete track;
    mNumericTracks.clear();
    mNodeTracks.clear();
    mSpriteTracks.clear();
    mAnimationCueTracks.clear();
    mSkeletonActorCueTracks.clear();
}

// Expects empty track lists. The tracks are cloned, while the listener is shared, so a copy
// reports to the same callback but passes itself as the sender. The clock position and play state
// carry over; the count of completed loops starts again, and the list of markers starts empty.
void Animation::_copyFrom(Animation const& other)
{
    mName = other.mName;
    mListener = other.mListener;
    mManager = other.mManager;
    mBlendMode = other.mBlendMode;
    mPlaybackMode = other.mPlaybackMode;
    mLength = other.mLength;
    mTime = other.mTime;
    mAppliedTime = other.mAppliedTime;
    mSpeed = other.mSpeed;
    mFPS = other.mFPS;
    mLoopsCompleted = 0;
    mLoopsRemaining = other.mLoopsRemaining;
    mMarkerCount = other.mMarkerCount;
    mLastMarkerIndex = other.mLastMarkerIndex;
    mPlaying = other.mPlaying;
    mForward = other.mForward;
    mSpriteTracksSuspended = other.mSpriteTracksSuspended;
    mForceFPS = other.mForceFPS;
    mMarkers.clear();
    mMarkersHit.clear();
    // The copied tracks belong to this animation, so a curve that arrives
    // later raises this animation's length, not the original's.
    for (NumericAnimationTrack const* track : other.mNumericTracks) {
        mNumericTracks.push_back(new NumericAnimationTrack(*track));
        mNumericTracks.back()->setAnimation(this);
    }
    for (NodeAnimationTrack const* track : other.mNodeTracks) {
        mNodeTracks.push_back(new NodeAnimationTrack(*track));
        mNodeTracks.back()->setAnimation(this);
    }
    for (SpriteAnimationTrack const* track : other.mSpriteTracks) {
        mSpriteTracks.push_back(new SpriteAnimationTrack(*track));
        mSpriteTracks.back()->mAnimation = this;
    }
    for (AnimationCueAnimationTrack const* track : other.mAnimationCueTracks) {
        mAnimationCueTracks.push_back(new AnimationCueAnimationTrack(*track));
        mAnimationCueTracks.back()->mAnimation = this;
    }
    // These tracks are given no pointer back to the animation, just as in
    // addSkeletonActorCueTrack.
    for (SkeletonActorCueAnimationTrack const* track : other.mSkeletonActorCueTracks)
        mSkeletonActorCueTracks.push_back(new SkeletonActorCueAnimationTrack(*track));
}

// Takes over the clock, the settings and the listener but keeps this animation's own tracks and
// markers. It suits two animations that already hold matching tracks, where one must continue from
// the other's position.
void Animation::copyProperties(Animation const& other)
{
    // Compared before mName is overwritten; afterwards the two names would always be equal.
    bool const sameName = mName == other.mName;
    mName = other.mName;
    mLength = other.mLength;
    mListener = other.mListener;
    mManager = other.mManager;
    mBlendMode = other.mBlendMode;
    mPlaybackMode = other.mPlaybackMode;
    mTime = other.mTime;
    mAppliedTime = other.mAppliedTime;
    mSpeed = other.mSpeed;
    mFPS = other.mFPS;
    mLoopsCompleted = other.mLoopsCompleted;
    mLoopsRemaining = other.mLoopsRemaining;
    mMarkerCount = other.mMarkerCount;
    mLastMarkerIndex = other.mLastMarkerIndex;
    mPlaying = other.mPlaying;
    mForward = other.mForward;
    mSpriteTracksSuspended = other.mSpriteTracksSuspended;
    mForceFPS = other.mForceFPS;
    if (!sameName)
        return;
    // Sprite cursors are matched by position in the list, which makes sense only for the same
    // animation, hence the name test. With 3 tracks here and 2 there, the third keeps its own
    // cursor.
    size_t const shared = std::min(mSpriteTracks.size(), other.mSpriteTracks.size());
    for (size_t i = 0; i < shared; ++i)
        mSpriteTracks[i]->mCursor = other.mSpriteTracks[i]->mCursor;
}

// The last key is taken as the end of the curve, so keys must be in order of position: keys at 0,
// 0.5 and 1.2 give 1.2. A null or empty curve gives 0, which raises no length.
float Animation::lastKeyPosition(SharedPtr<Curve> const& curve)
{
    if (curve.isNull() || curve->mKeys.mCount == 0)
        return 0.0f;
    return curve->mKeys[curve->mKeys.mCount - 1].position;
}

namespace {

// An event track reaches as far as its last event; events are kept in the order added.
template <class Track>
float lastEventTime(Track const* track)
{
    return track->mEvents.empty() ? 0.0f : track->mEvents.back().time;
}

} // namespace

void Animation::_raiseLength(float length)
{
    // The length only grows, so it ends up as that of the longest track: at 2.0, a track of 1.5
    // changes nothing and one of 3.0 makes it 3.0.
    if (length > mLength)
        mLength = length;
}

// Takes ownership, and a null track is ignored. The animation is set even when the curve is still
// missing and counts as length 0, so that a curve arriving later can raise the length.
void Animation::addNumericTrack(NumericAnimationTrack* track)
{
    if (track == nullptr)
        return;
    track->setAnimation(this);
    mNumericTracks.push_back(track);
    _raiseLength(lastKeyPosition(track->mCurve));
}

void Animation::addNodeTrack(NodeAnimationTrack* track)
{
    if (track == nullptr)
        return;
    track->setAnimation(this);
    mNodeTracks.push_back(track);
    _raiseLength(track->mLength);
}

void Animation::addSpriteTrack(SpriteAnimationTrack* track)
{
    if (track == nullptr)
        return;
    track->mAnimation = this;
    mSpriteTracks.push_back(track);
    // Events already on the track are measured here, which is why the file loader fills a track
    // before it adds it.
    _raiseLength(lastEventTime(track));
}

void Animation::addAnimationCueTrack(AnimationCueAnimationTrack* track)
{
    if (track == nullptr)
        return;
    track->mAnimation = this;
    mAnimationCueTracks.push_back(track);
    _raiseLength(lastEventTime(track));
}

void Animation::addSkeletonActorCueTrack(SkeletonActorCueAnimationTrack* track)
{
    if (track == nullptr)
        return;
    mSkeletonActorCueTracks.push_back(track);
    _raiseLength(lastEventTime(track));
}

// Keeps the markers sorted by time, as the walk in _checkForEventsAndHandleTime needs. A new
// marker goes behind those of equal time, so they fire in the order added: adding 0.5 to 0.5 and
// 1.0 puts it between them.
void Animation::addMarker(float time, int value)
{
    auto const after = std::upper_bound(mMarkers.begin(), mMarkers.end(), time,
                                        [](float t, Marker const& marker) { return t < marker.first; });
    mMarkers.insert(after, Marker(time, value));
    ++mMarkerCount;
}

void Animation::_notifyListener(int value, AnimationEventType type)
{
    if (mListener.isNull())
        return;
    // The record lives on the stack, so a listener may use the pointer only during the call. Loops
    // and the end carry the value -1, having no marker.
    AnimationEventCallbackParameters record = {this, value, type};
    // Held for the call: the listener may replace itself.
    SharedPtr<Callback> listener = mListener;
    listener->invoke(&record);
}

// Returns the event bits of this step, or 0 while stopped. Tracks are applied even when stopped,
// so a paused or finished animation keeps holding its pose at the last applied time. mMarkersHit
// lists the markers of this call alone.
int Animation::update(float dt, float weight, bool mirror)
{
    mMarkersHit.clear();
    int flags = 0;
    if (mPlaying) {
        float const step = dt * mSpeed;
        mTime = mForward ? mTime + step : mTime - step;
        // Runs before the snapping, so that the applied time comes from a clock that has already
        // been wrapped or turned.
        flags = _checkForEventsAndHandleTime();
        // Without a frame rate there are no frames to snap to.
        if (mForceFPS && mFPS != 0.0f)
            mAppliedTime = std::floor(mFPS * mTime) / mFPS;
        else
            mAppliedTime = mTime;
    }
    applyTracks(weight, mirror);
    return flags;
}

int Animation::_loop()
{
    mLoopsCompleted += 1;
    // Only a positive count goes down. A negative one stays as it is and loops forever, since the
    // caller tests for zero; a count of 2 gives three passes in all.
    if (mLoopsRemaining > 0)
        mLoopsRemaining -= 1;
    _notifyListener(-1, AET_LOOPED);
    // Reset after the listener has run, so that markers and track events can fire again in the new
    // pass. Whatever the listener did to this index is overwritten.
    mLastMarkerIndex = -1;
    _rewindSpriteTracks();
    _rewindCueTracks();
    _rewindSkeletonActorCueTracks();
    return AET_LOOPED;
}

int Animation::_finish()
{
    // Cleared before the notification, so a listener may start the animation again without having
    // that undone here.
    mPlaying = false;
    _notifyListener(-1, AET_FINISHED);
    return AET_FINISHED;
}

int Animation::_checkForEventsAndHandleTime()
{
    int flags = 0;
    // Markers come before the end test, so those near the end fire before the loop or finish
    // event. A long step fires each one it crosses, in order: from 0.1 to 0.5, markers at 0.2 and
    // 0.4 both fire. The test is strict, so a marker at exactly mTime waits for the next step.
    if (!mMarkers.empty()) {
        while (mLastMarkerIndex + 1 != mMarkerCount && size_t(mLastMarkerIndex + 1) < mMarkers.size()
               && mTime > mMarkers[size_t(mLastMarkerIndex + 1)].first) {
            ++mLastMarkerIndex;
            // Read out before the call, since a listener that adds a marker can move the vector's
            // storage.
            int const value = mMarkers[size_t(mLastMarkerIndex)].second;
            _notifyListener(value, AET_MARKER);
            flags |= AET_MARKER;
            mMarkersHit.push_back(value);
        }
    }
    if (mTime > mLength) {
        switch (mPlaybackMode) {
        case APM_ONCE:
            flags |= _finish();
            break;
        case APM_LOOP:
            if (mLoopsRemaining != 0) {
                // The overshoot is carried into the next pass: with length 2.0, a time of 2.03
                // becomes 0.03. At most one length is taken off per update, and markers inside the
                // carried part fire on the next one.
                mTime -= mLength;
                flags |= _loop();
            } else {
                // mTime is not pulled back, so the last applied time can lie slightly past
                // mLength.
                flags |= _finish();
            }
            break;
        case APM_PINGPONG:
            // Mirrors the overshoot at the far end: with length 2.0, 2.1 becomes 1.9. Turning here
            // raises no event and uses up no loop, because a ping-pong loop is the whole way out
            // and back.
            mTime = mLength - (mTime - mLength);
            mForward = false;
            break;
        default:
            break;
        }
    } else if (mTime < 0.0f && mPlaybackMode == APM_PINGPONG) {
        if (mLoopsRemaining != 0) {
            // Direction and time are turned before _loop() notifies, so the listener sees the new
            // pass already under way: -0.05 has become 0.05.
            mForward = true;
            mTime = -mTime;
            flags |= _loop();
        } else {
            flags |= _finish();
        }
    }
    return flags;
}

// Values and poses are set before any event fires, so a cue finds this frame's pose in place.
// Weight and mirror reach the numeric and node tracks alone; events fire whatever the weight.
void Animation::applyTracks(float weight, bool mirror)
{
    // By index: a cue may start another animation, which must not disturb this walk.
    for (size_t i = 0; i < mNumericTracks.size(); ++i)
        mNumericTracks[i]->apply(mBlendMode, mAppliedTime, weight, 1.0f, mirror);
    for (size_t i = 0; i < mNodeTracks.size(); ++i)
        mNodeTracks[i]->apply(mBlendMode, mAppliedTime, weight, 1.0f, mirror);
    // Suspending silences the sprite tracks but leaves cues and poses running.
    if (!mSpriteTracksSuspended) {
        for (size_t i = 0; i < mSpriteTracks.size(); ++i)
            mSpriteTracks[i]->fireEvents(mAppliedTime);
    }
    for (size_t i = 0; i < mAnimationCueTracks.size(); ++i)
        mAnimationCueTracks[i]->fireEvents(mAppliedTime);
    for (size_t i = 0; i < mSkeletonActorCueTracks.size(); ++i)
        mSkeletonActorCueTracks[i]->fireEvents(mAppliedTime);
}

void Animation::_updateLastHitMarkerIndexWithCurrentTime()
{
    mLastMarkerIndex = -1;
    for (size_t i = 0; i < mMarkers.size() && mTime > mMarkers[i].first; ++i)
        mLastMarkerIndex = int(i);
}

void Animation::_updateSpriteTrackEventsWithCurrentTime()
{
    for (SpriteAnimationTrack* track : mSpriteTracks) {
        // A cursor of -1 stands before the first event. It then moves to the last event earlier
        // than mTime, passing over the earlier ones without firing them.
        track->mCursor = -1;
        for (unsigned int j = 0; j < track->mEventCount && j < track->mEvents.size() && mTime > track->mEvents[j].time;
             ++j)
            track->mCursor = int(j);
    }
}

void Animation::_updateCueTrackEventsWithCurrentTime()
{
    for (AnimationCueAnimationTrack* track : mAnimationCueTracks) {
        track->mCursor = -1;
        for (unsigned int j = 0; j < track->mEventCount && j < track->mEvents.size() && mTime > track->mEvents[j].time;
             ++j)
            track->mCursor = int(j);
    }
}

void Animation::_rewindSpriteTracks()
{
    for (SpriteAnimationTrack* track : mSpriteTracks)
        track->rewind();
}

void Animation::_rewindCueTracks()
{
    for (AnimationCueAnimationTrack* track : mAnimationCueTracks)
        track->rewind();
}

void Animation::_rewindSkeletonActorCueTracks()
{
    for (SkeletonActorCueAnimationTrack* track : mSkeletonActorCueTracks)
        track->rewind();
}

// Builds an animation for a skeleton, binding each track to a node or sprite by name. A name that
// is not found costs that one track. With a null skeleton the header is still read and an
// animation without tracks comes back. The caller owns the result.
Animation* Animation::createAnimationFromXmlNode(_xmlNode* element, Skeleton* skeleton)
{
    return animationFromXml(element, [skeleton](Animation* animation, xmlNode* child) {
        if (isElement(child, "NodeAnimationTrack")) {
            if (!hasRequired(child, {"node"}))
                return;
            std::string const name = XML::parseString(child, "node");
            Node* node = skeleton != nullptr ? skeleton->getNode(name) : nullptr;
            if (node == nullptr) {
                Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "Animation \"%s\": the skeleton has no node \"%s\"; track skipped",
                               animation->mName.c_str(), name.c_str());
                // Prints the skeleton's tree, so the log shows which names could have been used.
                if (skeleton != nullptr)
                    PCSNode::printTree(skeleton);
                return;
            }
            animation->addNodeTrack(nodeTrackFromXml(child, node));
        } else if (isElement(child, "SpriteAnimationTrack")) {
            if (!hasRequired(child, {"sprite"}))
                return;
            std::string const name = XML::parseString(child, "sprite");
            Sprite* sprite = skeleton != nullptr ? skeleton->getSprite(name) : nullptr;
            if (sprite == nullptr) {
                Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "Animation \"%s\": the skeleton has no sprite \"%s\"; track skipped",
                               animation->mName.c_str(), name.c_str());
                return;
            }
            SpriteAnimationTrack* track = new SpriteAnimationTrack(sprite);
            for (xmlNode* event = child->children; event != nullptr; event = event->next) {
                // An incomplete event is skipped and the rest of the track is kept. playOffset is
                // optional and falls back to 0.
                if (!isElement(event, "SpriteAnimationEvent")
                    || !hasRequired(event, {"time", "animationName", "loops", "singleFrame"}))
                    continue;
                track->addEvent(XML::parseFloat(event, "time"), XML::parseString(event, "animationName"),
                                XML::parseBool(event, "loops"), XML::parseFloat(event, "playOffset", 0.0f),
                                XML::parseBool(event, "singleFrame"));
            }
            animation->addSpriteTrack(track);
        }
    });
}

// Reads node tracks alone; other elements are ignored, and a node name the scene graph does not
// know is passed over without a log entry.
Animation* Animation::createAnimationFromXmlNode(_xmlNode* element, SceneGraph* sceneGraph)
{
    return animationFromXml(element, [sceneGraph](Animation* animation, xmlNode* child) {
        if (!isElement(child, "NodeAnimationTrack") || !hasRequired(child, {"node"}))
            return;
        Node* node = sceneGraph != nullptr ? sceneGraph->getNodeByName(XML::parseString(child, "node")) : nullptr;
        if (node != nullptr)
            animation->addNodeTrack(nodeTrackFromXml(child, node));
    });
}

// Loads the first "Animation" under an "Animations" root and ignores any later ones. Returns null
// when the file cannot be parsed, has another root, or its first animation lacks a required
// attribute. The caller owns the result.
Animation* Animation::createAnimationFromXml(std::string const& path, SceneGraph* sceneGraph)
{
    // Has to come before the read, so that errors met while parsing this file are routed too.
    XMLDocument::_routeParserErrors();
    xmlDoc* document = xmlReadFile(path.c_str(), nullptr, 0);
    if (document == nullptr)
        return nullptr;
    xmlNode* root = xmlDocGetRootElement(document);
    Animation* animation = nullptr;
    // isElement accepts null, so a document without a root falls through to the cleanup and
    // returns null.
    if (isElement(root, "Animations")) {
        for (xmlNode* child = root->children; child != nullptr; child = child->next) {
            if (isElement(child, "Animation")) {
                animation = createAnimationFromXmlNode(child, sceneGraph);
                break;
            }
        }
    }
    // Frees the whole tree, nodes included, so it must wait until the tracks have been read. It is
    // reached on every path once the document is open.
    xmlFreeDoc(document);
    return animation;
}

} // namespace Tavrin
