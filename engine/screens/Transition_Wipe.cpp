// The panel eases from its start to the screen centre over the first half of
// the duration, then on to its end over the second.
#include "engine/screens/Transition_Wipe.h"

#include "engine/core/ScreenCoord.h"
#include "engine/screens/TransitionHelper.h"
#include "engine/screens/TransitionPhase.h"

namespace Tavrin {

Transition_Wipe::Transition_Wipe()
    : mRevealing(false)
    , mRotation(0.0f)
    , mPanelColor(0, 0, 0, 255)
{
    setup(0.0f);
}

Transition_Wipe::~Transition_Wipe() {}

void Transition_Wipe::setup(float duration)
{
    Vector2 const screen = ScreenCoord::sScreenSize;
    mElapsed = 0.0f;
    mPauseLength = 0.0f;
    mCovered = false;
    mRevealing = false;
    mDuration = TransitionHelper::sanitiseSeconds(duration, "wipe duration");
    // Up from below and a full screen past the top edge.
    mStartCentre = Vector2(0.5f * screen.x, 1.5f * screen.y);
    mCoverCentre = Vector2(0.5f * screen.x, 0.5f * screen.y);
    mEndCentre = Vector2(0.5f * screen.x, -1.5f * screen.y);
    mDrawCentre = mStartCentre;
    mRotation = 0.0f;
    mPanelSize = screen;
    mPanelColor = Color(0, 0, 0, 255);
}

void Transition_Wipe::setup(float duration, PropertyList const& options)
{
    // The common reading runs our setup(duration) first.
    Transition::setup(duration, options);
    mPauseLength = TransitionHelper::sanitiseSeconds(mPauseLength, "wipe pause");

    Vector2 start;
    Vector2 end;
    int direction = 0;
    if (TransitionHelper::readInt(options, tk_wipeDirection, direction) && _directionCentres(direction, start, end)) {
        mStartCentre = start;
        mEndCentre = end;
    }
    if (TransitionHelper::readInt(options, tk_wipeDirectionIn, direction) && _directionCentres(direction, start, end))
        mStartCentre = start;
    if (TransitionHelper::readInt(options, tk_wipeDirectionOut, direction) && _directionCentres(direction, start, end))
        mEndCentre = end;
    mDrawCentre = mStartCentre;

    TransitionHelper::readFlag(options, tk_wipeIn, mTransitionIn);
    TransitionHelper::readFlag(options, tk_wipeOut, mTransitionOut);
}

unsigned int Transition_Wipe::update(float dt)
{
    mElapsed += dt;
    TransitionHelper::HalvesStep const step =
        TransitionHelper::stepHalves(mElapsed, mDuration, mPauseLength, mCovered, mRevealing);
    switch (step.phase) {
    case TRANSITION_COVERING:
        mDrawCentre = step.fullyCovered
                          ? mCoverCentre
                          : mStartCentre + (mCoverCentre - mStartCentre) * TransitionHelper::ease(step.progress);
        break;
    case TRANSITION_REVEALING:
        mDrawCentre = mCoverCentre + (mEndCentre - mCoverCentre) * TransitionHelper::ease(step.progress);
        break;
    case TRANSITION_DONE:
        mDrawCentre = mEndCentre;
        break;
    default:
        break;
    }
    return step.phase;
}

void Transition_Wipe::draw()
{
    // An opaque panel: whatever blending is on leaves it black.
    mSpriteBatch.start(SpriteBatch::BM_OPTIMAL_LAYERS);
    TransitionHelper::setOverlayProjection();
    mSpriteBatch.drawQuadColored(mDrawCentre, mRotation, mPanelSize, mPanelColor);
    _drawFont();
    mSpriteBatch.flush();
}

bool Transition_Wipe::_directionCentres(int direction, Vector2& start, Vector2& end)
{
    Vector2 const screen = ScreenCoord::sScreenSize;
    switch (direction) {
    case 0: // in from the right, out to the left
        start = Vector2(1.5f * screen.x, 0.5f * screen.y);
        end = Vector2(-0.5f * screen.x, 0.5f * screen.y);
        return true;
    case 1: // in from the left, out to the right
        start = Vector2(-0.5f * screen.x, 0.5f * screen.y);
        end = Vector2(1.5f * screen.x, 0.5f * screen.y);
        return true;
    case 2: // up from below, out at the top
        start = Vector2(0.5f * screen.x, 1.5f * screen.y);
        end = Vector2(0.5f * screen.x, -0.5f * screen.y);
        return true;
    case 3: // down from above, out at the bottom
        start = Vector2(0.5f * screen.x, -0.5f * screen.y);
        end = Vector2(0.5f * screen.x, 1.5f * screen.y);
        return true;
    default:
        return false;
    }
}

} // namespace Tavrin
