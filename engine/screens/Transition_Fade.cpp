// A full-screen quad whose black fades in over the first half of the
// duration and out over the second, with the caption fading along.
#include "engine/screens/Transition_Fade.h"

#include "engine/core/ScreenCoord.h"
#include "engine/graphics/GraphicsGL.h"
#include "engine/screens/TransitionHelper.h"
#include "engine/screens/TransitionPhase.h"

namespace Tavrin {

// Blends a full-screen quad between a transparent and an opaque black, and the caption colour
// along with it. A setup resets the clock and takes the quad's size from the current screen;
// update stores the blended colours for the phase it finds, and draw paints what was stored. A
// phase without a case of its own keeps the colours of the update before.
Transition_Fade::Transition_Fade()
    : mRevealing(false)
    , mRotation(0.0f)
    , mDrawColor(0, 0, 0, 0)
    , mStartColor(0, 0, 0, 0)
    , mEndColor(0, 0, 0, 255)
{
    setup(0.0f);
}

Transition_Fade::~Transition_Fade() {}

void Transition_Fade::setup(float duration)
{
    mElapsed = 0.0f;
    mPauseLength = 0.0f;
    mCovered = false;
    mRevealing = false;
    mDuration = TransitionHelper::sanitiseSeconds(duration, "fade duration");
    mRotation = 0.0f;
    mQuadSize = ScreenCoord::sScreenSize;
    mQuadCentre = ScreenCoord::sScreenSize * 0.5f;
    // A draw between setup and the first update then shows a transparent quad, not the colour an
    // interrupted run stopped at.
    mDrawColor = mStartColor;
}

void Transition_Fade::setup(float duration, PropertyList const& options)
{
    // The common reading runs our setup(duration) first.
    Transition::setup(duration, options);
    mPauseLength = TransitionHelper::sanitiseSeconds(mPauseLength, "fade pause");
    TransitionHelper::readFlag(options, tk_fadeIn, mTransitionIn);
    TransitionHelper::readFlag(options, tk_fadeOut, mTransitionOut);
}

unsigned int Transition_Fade::update(float dt)
{
    mElapsed += dt;
    TransitionHelper::HalvesStep const step =
        TransitionHelper::stepHalves(mElapsed, mDuration, mPauseLength, mCovered, mRevealing);
    switch (step.phase) {
    case TRANSITION_COVERING:
        if (step.fullyCovered) {
            mDrawColor = mEndColor;
            mFontDrawColor = mFontColor;
        } else {
            mDrawColor = TransitionHelper::blend(mStartColor, mEndColor, step.progress);
            mFontDrawColor = TransitionHelper::blend(mFontStartColor, mFontColor, step.progress);
        }
        break;
    case TRANSITION_REVEALING:
        mDrawColor = TransitionHelper::blend(mEndColor, mStartColor, step.progress);
        mFontDrawColor = TransitionHelper::blend(mFontColor, mFontStartColor, step.progress);
        break;
    case TRANSITION_DONE:
        // Sets the exact start colour, since a long last frame may leave the previous blend well
        // short of transparent.
        mDrawColor = mStartColor;
        break;
    default:
        break;
    }
    return step.phase;
}

void Transition_Fade::draw()
{
    // A source factor of GL_ONE expects premultiplied colours. Both ends of the fade are black, so
    // only alpha varies and the quad meets this throughout.
    GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    mSpriteBatch.start(SpriteBatch::BM_OPTIMAL_LAYERS);
    TransitionHelper::setOverlayProjection();
    mSpriteBatch.drawQuadColored(mQuadCentre, mRotation, mQuadSize, mDrawColor);
    _drawFont();
    mSpriteBatch.flush();
}

} // namespace Tavrin
