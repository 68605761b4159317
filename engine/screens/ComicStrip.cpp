// The comic strip's panels, their camera glides, sounds, shakes and the
// transitions between them.
#include "engine/screens/ComicStrip.h"

#include "engine/core/Color.h"
#include "engine/core/Logger.h"
#include "engine/core/ScreenCoord.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/CameraController.h"
#include "engine/graphics/GraphicsGL.h"
#include "engine/screens/Transition.h"
#include "engine/screens/TransitionHelper.h"
#include "engine/screens/TransitionLoader.h"
#include "engine/sound/SoundManager.h"
#include "engine/screens/TransitionPhase.h"

#include <cmath>

namespace Tavrin {

namespace {

// One NaN or infinite component is enough to reject a size or a framing.
bool finite(Vector2 const& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}

} // namespace

// No panel is on show yet: mCurrentIndex - 1 is -1, which update, draw and _transitionIdOnShow
// check for before they index the panel lists.
ComicStrip::ComicStrip()
    : mCurrentIndex(0)
    , mPanelCount(0)
    , mPanelTime(0.0f)
    , mSoundCursor(0)
    , mSoundOffset(0)
    , mCamera(nullptr)
    , mCameraController(nullptr)
    , mTransition(nullptr)
    , mTransitionCovered(false)
{
    // The screen size is read here and again in addPanel, so it has to be set before a strip is
    // built and filled.
    Vector2 const screen = ScreenCoord::sScreenSize;
    mCamera = new Camera(screen * 0.5f, screen);
    mCameraController = new CameraController();
    mCameraController->initCamera(mCamera);
}

ComicStrip::~ComicStrip()
{
    // The controller was handed the camera in the constructor, so it goes before the camera does.
    delete mTransition;
    delete mCameraController;
    delete mCamera;
}

void ComicStrip::addPanel(SharedPtr<Texture> const& texture)
{
    addPanel(texture, PropertyList());
}

void ComicStrip::addPanel(SharedPtr<Texture> const& texture, PropertyList const& options)
{
    Vector2 const screen = ScreenCoord::sScreenSize;
    Rect const wholeScreen(0.0f, 0.0f, screen.x, screen.y);
    int const panel = mPanelCount;
    if (texture.isNull())
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "ComicStrip: panel %d has no texture and draws nothing", panel);

    Vector2 size = screen;
    // The reader may already have written the bad value into size, hence the reset to the screen
    // size.
    if (TransitionHelper::readVector2(options, "Size", size) && !finite(size)) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "ComicStrip: panel %d size is not finite; the screen size stays", panel);
        size = screen;
    }

    int transitionId = -1;
    TransitionHelper::readInt(options, "Transition", transitionId);

    int shake = 0;
    TransitionHelper::readInt(options, "CameraShake", shake);
    // An unknown kind is logged but still stored; update clears it without shaking once its delay
    // is over.
    if (shake != 0 && shake != 1 && shake != 2)
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "ComicStrip: panel %d camera shake %d is not a kind; no shake", panel, shake);

    int sounds = 0;
    // Keys are numbered from 0 without gaps: SoundIndex0 and SoundIndex2 alone give one sound,
    // because the missing SoundIndex1 ends the walk. An index that is present but unreadable is
    // skipped and the walk goes on.
    for (int n = 0;; ++n) {
        std::string const indexKey = "SoundIndex" + std::to_string(n);
        std::string const delayKey = "SoundDelay" + std::to_string(n);
        if (!options.keyExists(indexKey))
            break;
        int group = 0;
        if (!TransitionHelper::readInt(options, indexKey, group))
            continue;
        if (!options.keyExists(delayKey))
            Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "ComicStrip: panel %d \"%s\" has no \"%s\"; it plays at once", panel,
                           indexKey.c_str(), delayKey.c_str());
        // The id and the delay go in as a pair and the sound is counted, so both lists stay
        // parallel and the counts add up to their length. advancePanel relies on that to find a
        // panel's first entry.
        mSoundIds.push_back(group);
        mSoundDelays.push_back(_readSeconds(options, delayKey, 0.0f));
        ++sounds;
    }

    // Panels stand one screen width apart, with centres half a width in: on a screen 1000 wide,
    // panel 2 is centred at x = 2500.
    mPositions.push_back(Vector2((panel + 0.5f) * screen.x, 0.0f));
    mSizes.push_back(size);
    mTextures.push_back(texture);
    mStartRects.push_back(_readFraming(options, "StartRect", wholeScreen));
    mEndRects.push_back(_readFraming(options, "EndRect", wholeScreen));
    mPrePauses.push_back(_readSeconds(options, "PrePause", 0.0f));
    mDurations.push_back(_readSeconds(options, "Duration", 5.0f));
    mPostPauses.push_back(_readSeconds(options, "PostPause", 0.0f));
    mTransitionIds.push_back(transitionId);
    mTransitionLengths.push_back(_readSeconds(options, "TransitionLength", 1.0f));
    mCameraShakes.push_back(shake);
    mCameraShakeDelays.push_back(_readSeconds(options, "CameraShakeDelay", 0.0f));
    mSoundCounts.push_back(sounds);
    // Raised last, because _readSeconds and _readFraming log mPanelCount as the number of the
    // panel being added.
    ++mPanelCount;
}

bool ComicStrip::advancePanel()
{
    if (mCurrentIndex >= mPanelCount)
        return false;
    int const panel = mCurrentIndex;

    // The sounds of earlier panels come first in the shared lists: with counts 2, 0 and 3, panel 2
    // starts at entry 2 + 0 = 2.
    mSoundOffset = 0;
    for (int k = 0; k < panel; ++k)
        mSoundOffset += mSoundCounts[k];
    mSoundCursor = 0;

    Vector2 const position = mPositions[panel];
    Rect const& start = mStartRects[panel];
    Rect const& end = mEndRects[panel];
    // A touch can leave a panel in the middle of its glide, so what is still queued for it is
    // dropped before this panel's own movement goes in.
    mCameraController->clearQueue();
    // The camera is put on the start framing first, and the glide to the end framing is queued
    // from there. Both framings are offsets from the panel: with position (1500, 0) and start
    // origin (100, 0) the camera goes to (1600, 0).
    mCameraController->setMovement(position + start.origin, start.size);
    mCameraController->queueMovement(position + end.origin, end.size, mDurations[panel], mPrePauses[panel],
                                     mPostPauses[panel], false);

    // From here on the new panel is the one on show, and its clock restarts because sound and
    // shake delays count from its entry.
    mCurrentIndex += 1;
    mPanelTime = 0.0f;
    return true;
}

bool ComicStrip::handleTouch()
{
    // Only one transition can be held in mTransition, and the panel change is already on its way.
    if (mTransition != nullptr)
        return false;
    // With the camera at rest the touch moves straight on, without a transition; the result tells
    // whether there was a panel left to enter.
    if (!mCameraController->isAnimating())
        return advancePanel();

    int const panel = mCurrentIndex - 1;
    int const id = _transitionIdOnShow();
    // The length is read only after the id check, which also rules out a panel index of -1. If the
    // transition cannot be made, the strip moves on without it.
    if (id == -1 || !_startTransition(id, mTransitionLengths[panel]))
        advancePanel();
    return true;
}

bool ComicStrip::update(float dt)
{
    // An unusable step would leave the timers, and so the strip, stuck.
    if (!std::isfinite(dt) || dt < 0.0f) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "ComicStrip: time step %f counts as 0", static_cast<double>(dt));
        dt = 0.0f;
    }
    mPanelTime += dt;
    mCamera->update(dt);
    mCameraController->update(dt);

    // Before the first panel the id is -1, so an idle camera makes the first update enter panel 0.
    // Later this is the step that leaves a panel whose movement has run out.
    if (!mCameraController->isAnimating() && mTransition == nullptr) {
        int const id = _transitionIdOnShow();
        if (id == -1 || !_startTransition(id, mTransitionLengths[mCurrentIndex - 1]))
            advancePanel();
    }

    // A transition started just above gets this same time step as its first.
    if (mTransition != nullptr) {
        unsigned int const phase = mTransition->update(dt);
        // The next panel is entered while the picture is hidden, and its glide and clock run on
        // under the rest of the transition.
        if (phase == TRANSITION_COVERED && !mTransitionCovered) {
            mTransitionCovered = true;
            advancePanel();
        }
        if (phase == TRANSITION_DONE) {
            // One that ends without reporting the cover still moves the strip on,
            // or the panel would start it again and again.
            if (!mTransitionCovered)
                advancePanel();
            delete mTransition;
            // Null again, so touches count and the next panel can be left.
            mTransition = nullptr;
        }
    }

    // Worked out only now, since the steps above may have entered another panel.
    int const panel = mCurrentIndex - 1;
    if (panel >= 0) {
        // At most one sound starts per update, in list order, so a sound waits for those before
        // it: with delays of 2 and 1 seconds, the second plays in the update after the first.
        if (mSoundCursor < mSoundCounts[panel]) {
            size_t const entry = static_cast<size_t>(mSoundOffset + mSoundCursor);
            if (mPanelTime >= mSoundDelays[entry]) {
                SoundManager::getInstancePtr()->playSoundFromGroup(mSoundIds[entry], 1.0f, 1.0f);
                ++mSoundCursor;
            }
        }
        if (mCameraShakes[panel] != 0 && mPanelTime >= mCameraShakeDelays[panel]) {
            // Kinds 1 and 2 give the same shake.
            if (mCameraShakes[panel] == 1 || mCameraShakes[panel] == 2)
                mCamera->halfShake(1.5f, 4.0f, 0.5f);
            // Cleared so that the shake does not start again in the next update.
            mCameraShakes[panel] = 0;
        }
    }

    return !mCameraController->isAnimating() && mCurrentIndex >= mPanelCount;
}

void ComicStrip::draw(SpriteBatch& batch)
{
    mCamera->updateViewport();
    // The source factor GL_ONE expects colours already multiplied by their alpha.
    GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Covers the panel on show and the two to its right, which a wide framing may reach into: with
    // mCurrentIndex 3 these are panels 2, 3 and 4.
    for (int k = mCurrentIndex - 1; k <= mCurrentIndex + 1; ++k) {
        if (k < 0 || k >= mPanelCount)
            continue;
        Vector2 const& position = mPositions[k];
        Vector2 const& size = mSizes[k];
        // The y position and the height are negated together, which flips the vertical axis.
        // addPanel sets y to 0, so for its panels only the sign of the height matters.
        batch.drawQuad(1, mTextures[k], Vector2(position.x, -position.y), 0.0f, Vector2(size.x, -size.y),
                       Color(255, 255, 255, 255), VCBM_MODULATE);
    }
    if (mTransition != nullptr) {
        // The panels are flushed while the camera's viewport is still set. The batch is then
        // started again, so that the caller gets it back running, and the transition draws after
        // the viewport is restored.
        batch.flush();
        batch.start(SpriteBatch::BM_OPTIMAL_LAYERS);
        mCamera->restoreViewport();
        mTransition->draw();
    }
}

int ComicStrip::_transitionIdOnShow() const
{
    int const panel = mCurrentIndex - 1;
    // With three panels, only panels 0 and 1 can give an id.
    if (panel < 0 || panel >= mPanelCount - 1)
        return -1;
    return mTransitionIds[panel];
}

bool ComicStrip::_startTransition(int id, float length)
{
    // Negative ids wrap to numbers no factory knows.
    TransitionLoader::TransitionCallbackParameters record = {static_cast<unsigned int>(id), nullptr};
    TransitionLoader::transitionFromNameDefault(&record);
    // The record went in with a null transition, so null here means that nothing was made for this
    // id.
    if (record.transition == nullptr) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "ComicStrip: no transition %d; panel %d changes without one", id,
                       mCurrentIndex - 1);
        return false;
    }
    mTransition = record.transition;
    // Reset for each new transition, or a cover reported by an earlier one would keep this one
    // from entering its panel.
    mTransitionCovered = false;
    mTransition->setup(length);
    return true;
}

float ComicStrip::_readSeconds(PropertyList const& options, std::string const& key, float fallback) const
{
    float seconds = fallback;
    TransitionHelper::readFloat(options, key, seconds);
    if (seconds < 0.0f) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "ComicStrip: panel %d \"%s\" of %f seconds counts as 0", mPanelCount,
                       key.c_str(), static_cast<double>(seconds));
        seconds = 0.0f;
    }
    return seconds;
}

Rect ComicStrip::_readFraming(PropertyList const& options, std::string const& key, Rect const& fallback) const
{
    Rect framing = fallback;
    if (!TransitionHelper::readRect(options, key, framing))
        return fallback;
    // A size of exactly zero is refused as well as a negative one.
    if (!finite(framing.origin) || !finite(framing.size) || !(framing.size.x > 0.0f) || !(framing.size.y > 0.0f)) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "ComicStrip: panel %d \"%s\" frames no view; the whole screen stays",
                       mPanelCount, key.c_str());
        return fallback;
    }
    return framing;
}

} // namespace Tavrin
