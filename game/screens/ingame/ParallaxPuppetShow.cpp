// The puppet show's life: loading paced by the frames, playback on show time
// and the firing of its timed events.
#include "game/screens/ingame/ParallaxPuppetShow.h"

#include "engine/animation/AnimationManager.h"
#include "engine/animation/SkeletonActor.h"
#include "engine/animation/Skeleton.h"
#include "engine/core/Logger.h"
#include "engine/graphics/RenderTexture2D.h"
#include "engine/graphics/Sprite.h"
#include "engine/screens/Transition.h"
#include "engine/screens/TransitionLoader.h"
#include "engine/screens/TransitionPhase.h"
#include "engine/sound/SoundEffectInstance.h"
#include "platform/ovtv.h"

namespace Varno {

using Tavrin::Vector2;

namespace {

// Width over height of a camera's view; false when the view has no height.
bool viewRatio(Tavrin::Camera const& camera, float& ratio)
{
    // Written as "not greater than zero" so that a NaN size is refused along with zero and
    // negative ones. The ratio is what turns a new height into a width: a view of 4 by 3 gives
    // 1.333.
    if (!(camera.mSize.y > 0.0f) || !(camera.mSize.x > 0.0f))
        return false;
    ratio = camera.mSize.x / camera.mSize.y;
    return true;
}

} // namespace

ParallaxPuppetShow::ParallaxPuppetShow()
    : mLoaded(false)
    , mStartWhenLoaded(false)
    , mTime(0.0f)
    , mPlaying(false)
    , mMainCamera(nullptr)
    , mTransition(nullptr)
    , mDuration(-1.0f)
    , mDoc(nullptr)
    , mCurrentNode(nullptr)
    , mPendingLoads(0)
    , mCameraCurveWait(0)
    , mLoadFailed(false)
{
}

ParallaxPuppetShow::~ParallaxPuppetShow()
{
    _clearScene();
    _freeDocument();
    mRenderBuffer = Tavrin::SharedPtr<Tavrin::RenderTexture2D>();
    mSoundtrack = Tavrin::SharedPtr<Tavrin::SoundEffectInstance>();
}

void ParallaxPuppetShow::init(std::string const& path)
{
    _loadFromXml(path);
}

void ParallaxPuppetShow::setSoundtrack(Tavrin::SharedPtr<Tavrin::SoundEffectInstance> const& soundtrack)
{
    mSoundtrack = soundtrack;
}

void ParallaxPuppetShow::start()
{
    // A start that comes before loading has ended is kept as a wish; _doneLoading clears it and
    // calls start again. After a failed load nothing starts, mPlaying stays false and update
    // answers false.
    if (!mLoaded) {
        mStartWhenLoaded = true;
        return;
    }
    if (mLoadFailed)
        return;
    mPlaying = true;
    // The timed events are looked up by time and not removed when they fire, so going back to zero
    // is enough for them to fire again.
    mTime = 0.0f;
    if (mMainCamera != nullptr && mMainCamera->animations != nullptr)
        mMainCamera->animations->playAnimation("CAMERA", 0.0f, Tavrin::APM_ONCE, 0);
    if (!mSoundtrack.isNull())
        mSoundtrack->play(1.0f);
}

// Only the sound stops here. mPlaying and mTime stay as they are, so show time stands still only
// while the caller stops calling update.
void ParallaxPuppetShow::pause()
{
    if (!mSoundtrack.isNull())
        mSoundtrack->pause();
}

void ParallaxPuppetShow::resume()
{
    if (!mSoundtrack.isNull())
        mSoundtrack->resume();
}

bool ParallaxPuppetShow::update(float dt)
{
    if (!mLoaded) {
        _parseNextNodeFromXml();
        if (!mLoaded && mMainCamera != nullptr && mMainCamera->animations != nullptr && mPendingLoads == 0
            && mCurrentNode == nullptr) {
            // _doneLoading returns without effect while the CAMERA animation has no length, so it
            // is tried again on each update. After 600 tries in vain the next one fails the show.
            _doneLoading();
            // Curves that never come would hold the show for ever.
            if (!mLoaded && ++mCameraCurveWait > CAMERA_CURVE_WAIT_UPDATES)
                _failLoading("its camera curves never arrived");
        }
        // The update that finishes loading returns here too, so show time first moves on the one
        // after.
        return true;
    }
    if (!mPlaying)
        return false;

    // Events of the step from t0 to t1 fire before the element animations and camera controllers
    // advance, so an animation or move started by a cue already gets this update's dt.
    float const t0 = mTime;
    mTime = t0 + dt;
    float const t1 = mTime;
    _fireCameraMoves(t0, t1);
    _fireTransitions(t0, t1);
    _fireAnimationCues(t0, t1);
    _fireColorCues(t0, t1);
    _fireVisibilityCues(t0, t1);

    for (auto& entry : mElements) {
        ShowElement& element = entry.second;
        if (element.animations != nullptr)
            element.animations->update(dt);
        if (element.type == ET_SPRITE && element.node != nullptr)
            static_cast<Tavrin::Sprite*>(element.node)->update(dt);
        else if (element.type == ET_SKELETON && element.actor != nullptr)
            element.actor->update(dt);
    }
    for (auto& entry : mCameras) {
        entry.second.controller.update(dt);
        entry.second.camera.update(dt);
    }
    if (mTransition != nullptr && mTransition->update(dt) == Tavrin::TRANSITION_DONE) {
        delete mTransition;
        mTransition = nullptr;
    }
    // A duration of zero or less means the show has no end of its own. The update that passes the
    // end still returns true; the next one returns false.
    if (mDuration > 0.0f && mTime > mDuration) {
        mPlaying = false;
        if (!mSoundtrack.isNull())
            mSoundtrack->stop();
    }
    return true;
}

ParallaxPuppetShow::ShowElement* ParallaxPuppetShow::_findElement(std::string const& name)
{
    // Names may repeat in this multimap. find returns one of the matches, so a cue or a
    // choreography entry reaches a single element.
    auto found = mElements.find(name);
    return found == mElements.end() ? nullptr : &found->second;
}

ParallaxPuppetShow::SceneCamera* ParallaxPuppetShow::_findCamera(std::string const& name)
{
    auto found = mCameras.find(name);
    return found == mCameras.end() ? nullptr : &found->second;
}

void ParallaxPuppetShow::_fireCameraMoves(float t0, float t1)
{
    // upper_bound leaves out an event at t0 itself, and the loop includes one at t1, so
    // neighbouring steps share no event: with steps 1.00 to 1.02 and 1.02 to 1.04, a move at 1.02
    // fires in the first.
    for (auto entry = mCameraMoves.upper_bound(t0); entry != mCameraMoves.end() && entry->first <= t1; ++entry) {
        CameraMove const& move = entry->second;
        SceneCamera* camera = _findCamera(move.cameraName);
        float ratio = 0.0f;
        if (camera == nullptr || !viewRatio(camera->camera, ratio))
            continue;
        // A move gives heights only; the width follows from the camera's present ratio. A camera
        // of 8 by 6 sent to height 3 ends at 4 by 3, and -1 keeps the present size.
        Vector2 const size = camera->camera.mSize;
        Vector2 const startSize =
            move.startHeight != -1.0f ? Vector2(move.startHeight * ratio, move.startHeight) : size;
        Vector2 const endSize = move.endHeight != -1.0f ? Vector2(move.endHeight * ratio, move.endHeight) : size;
        camera->controller.setMovement(move.startPos, startSize);
        camera->controller.queueMovement(move.endPos, endSize, move.duration, 0.0f, 0.0f, false);
    }
    for (auto& entry : mCameras) {
        SceneCamera& camera = entry.second;
        if (camera.animations == nullptr)
            continue;
        // The animation's tracks write into curvePosX, curvePosY and curveHeight; the lines below
        // carry those numbers over to the camera.
        camera.animations->update(t1 - t0);
        float ratio = 0.0f;
        // A curve that reaches no height would leave the camera without a ratio.
        if (!viewRatio(camera.camera, ratio) || !(camera.curveHeight > 0.0f))
            continue;
        camera.camera.setPosition(Vector2(camera.curvePosX, camera.curvePosY));
        camera.camera.setSize(Vector2(camera.curveHeight * ratio, camera.curveHeight));
    }
}

void ParallaxPuppetShow::_fireTransitions(float t0, float t1)
{
    for (auto entry = mTransitions.upper_bound(t0); entry != mTransitions.end() && entry->first <= t1; ++entry) {
        // A new transition cuts off the running one. When two fall into one step, the later entry
        // is the one that remains.
        delete mTransition;
        mTransition = Tavrin::TransitionLoader::createTransition(static_cast<unsigned int>(entry->second.type));
        if (mTransition != nullptr)
            mTransition->setup(entry->second.duration, entry->second.options);
    }
}

void ParallaxPuppetShow::_fireAnimationCues(float t0, float t1)
{
    // lower_bound takes in a cue at t0 itself, so a cue at time 0 fires on the first update after
    // start.
    for (auto entry = mAnimationCues.lower_bound(t0); entry != mAnimationCues.end() && entry->first <= t1;
         ++entry) {
        ShowElement* element = _findElement(entry->second.element);
        if (element == nullptr || element->animations == nullptr)
            continue;
        element->animations->playAnimation(entry->second.animation, 0.0f, Tavrin::APM_ONCE, 0);
        // The headless runs time their pictures of a puppet's entrance from here.
        OVTV_LOG_DBGPrint("[PuppetShow] cue %s %s\n", entry->second.element.c_str(), entry->second.animation.c_str());
    }
}

void ParallaxPuppetShow::_fireColorCues(float t0, float t1)
{
    for (auto entry = mColorCues.upper_bound(t0); entry != mColorCues.end() && entry->first <= t1; ++entry) {
        ShowElement* element = _findElement(entry->second.element);
        if (element == nullptr || element->node == nullptr)
            continue;
        if (element->type == ET_SPRITE)
            static_cast<Tavrin::Sprite*>(element->node)->setTint(entry->second.color);
        else if (element->type == ET_SKELETON)
            static_cast<Tavrin::Skeleton*>(element->node)->setColor(entry->second.color);
    }
}

// The flag is only read when drawing; a hidden element goes on being updated and can reappear in
// mid-animation.
void ParallaxPuppetShow::_fireVisibilityCues(float t0, float t1)
{
    for (auto entry = mVisibilityCues.upper_bound(t0); entry != mVisibilityCues.end() && entry->first <= t1;
         ++entry) {
        ShowElement* element = _findElement(entry->second.element);
        if (element != nullptr)
            element->visible = entry->second.visible;
    }
}

void ParallaxPuppetShow::_clearScene()
{
    for (auto& entry : mElements) {
        ShowElement& element = entry.second;
        delete element.animations;
        if (element.type == ET_SPRITE)
            delete static_cast<Tavrin::Sprite*>(element.node);
        // The actor owns its skeleton.
        delete element.actor;
    }
    mElements.clear();
    mCameraMoves.clear();
    mTransitions.clear();
    mAnimationCues.clear();
    mColorCues.clear();
    mVisibilityCues.clear();
    delete mTransition;
    mTransition = nullptr;
    for (auto& entry : mCameras)
        delete entry.second.animations;
    mCameras.clear();
    mMainCamera = nullptr;
}

} // namespace Varno
