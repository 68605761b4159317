// The picture being left eases off the screen over the first half of the
// duration with the mask behind it; once the screen manager has applied the
// changes the new picture eases in behind the departing mask.
#include "engine/screens/Transition_Slide.h"

#include "engine/core/FileManager.h"
#include "engine/core/Logger.h"
#include "engine/core/PlatformManager.h"
#include "engine/core/ScreenCoord.h"
#include "engine/graphics/GraphicsGL.h"
#include "engine/graphics/QuadHelper.h"
#include "engine/graphics/TextureManager.h"
#include "engine/screens/ScreenManager.h"
#include "engine/screens/TransitionHelper.h"
#include "engine/screens/TransitionPhase.h"

#include <cmath>

namespace Tavrin {

namespace {

// Far beyond any render target GL can hold, and well inside an int.
const float MAX_RENDER_SIDE = 65536.0f;

// The colour channels are zero as well as alpha, so this adds nothing even under blending that
// does not multiply by alpha.
const Color TRANSPARENT(0, 0, 0, 0);

} // namespace

Transition_Slide::Transition_Slide()
    : mRenderWidth(0)
    , mRenderHeight(0)
    , mMaxU(0.0f)
    , mMaxV(0.0f)
    , mSlideDirection(DEFAULT_DIRECTION)
    , mRendering(false)
    , mMaskSize(ScreenCoord::sScreenSize)
    , mMaskColor(0, 0, 0, 255)
    , mSlideState(SLIDE_COVERING)
{
    // The render target is sized here only, and later setups reuse it. It has to exist before the
    // first setup, because the capture uses it without a null check. The positions that follow
    // need the direction and mask size from the initialiser list. Nothing is captured yet.
    _setupRenderTextureBuffer();
    _setPositions(true);
}

Transition_Slide::~Transition_Slide()
{
    mRenderTexture = SharedPtr<RenderTexture2D>();
    mMaskTexture = SharedPtr<Texture>();
}

void Transition_Slide::setup(float duration)
{
    _resetRun(duration);
    mMaskSize = ScreenCoord::sScreenSize;
    mMaskColor = Color(0, 0, 0, 255);
    mFontDrawColor = TRANSPARENT;
    // Comes last because the positions depend on the mask size set above. The capture takes the
    // stack as it is at this moment, so setup has to run while the screens being left are still in
    // it.
    _goIntro();
}

void Transition_Slide::setup(float duration, PropertyList const& options)
{
    // The common reading runs our setup(duration) first, which captures once.
    Transition::setup(duration, options);
    mMaskSize = ScreenCoord::sScreenSize;
    mMaskColor = Color(0, 0, 0, 255);
    mFontDrawColor = TRANSPARENT;

    if (Property const* name = options.getValueForKey(tk_slideMaskTexture))
        mMaskTexture = TextureManager::getInstancePtr()->getTexture(name->asString(), SharedPtr<Callback>(),
                                                                   FileManager::PLATFORM_TAGGED_FIRST);
    Vector2 size;
    if (TransitionHelper::readVector2(options, tk_slideMaskSize, size)) {
        // The mask size feeds the start and end points of both the picture and the mask, so one
        // NaN or infinity would spoil all the movement.
        if (std::isfinite(size.x) && std::isfinite(size.y))
            mMaskSize = size;
        else
            Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "Transition_Slide: a mask of %f by %f is unusable; it stays screen-sized",
                           static_cast<double>(size.x), static_cast<double>(size.y));
    }
    TransitionHelper::readColor(options, tk_color, mMaskColor);
    int direction = 0;
    if (TransitionHelper::readInt(options, tk_slideDirection, direction)) {
        // Another value would leave the arriving picture where the departing one went.
        if (direction >= 0 && direction <= 3)
            mSlideDirection = direction;
        else
            Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "Transition_Slide: direction %d is not 0 to 3; keeping %d", direction,
                           mSlideDirection);
    }
    TransitionHelper::readFlag(options, tk_slideIn, mTransitionIn);
    TransitionHelper::readFlag(options, tk_slideOut, mTransitionOut);

    // Runs the intro a second time because the first one, inside the common reading, placed
    // everything for a screen-sized mask and the earlier direction. The options may have changed
    // both.
    _resetRun(duration);
    _goIntro();
}

unsigned int Transition_Slide::update(float dt)
{
    mElapsed += TransitionHelper::sanitiseSeconds(dt, "slide step");
    float const half = mDuration * 0.5f;
    float const quarter = mDuration * 0.25f;

    if (mElapsed < half) {
        // The caption fades in over the second quarter.
        if (mElapsed > half * 0.5f)
            mFontDrawColor = TransitionHelper::blend(TRANSPARENT, mFontColor,
                                                     TransitionHelper::progress(mElapsed - half * 0.5f, quarter));
        return TRANSITION_COVERING;
    }

    // The state moves on by at most one step per update, however much time has passed, so a long
    // frame cannot skip the covered report. Even with a duration of 0 the calls return covered,
    // revealing and then done.
    switch (mSlideState) {
    case SLIDE_COVERING:
        mSlideState = SLIDE_COVERED_REPORTED;
        return TRANSITION_COVERED;
    case SLIDE_COVERED_REPORTED:
        mSlideState = SLIDE_REVEALING;
        // Waits for the update after the covered report, because the screen manager applies its
        // changes in between; capturing earlier would show the old screens again.
        _goOutro();
        return TRANSITION_REVEALING;
    default:
        if (mElapsed >= mDuration)
            return TRANSITION_DONE;
        // The caption leaves during the third quarter, mirroring its arrival in the second.
        mFontDrawColor =
            TransitionHelper::blend(mFontColor, TRANSPARENT, TransitionHelper::progress(mElapsed - half, quarter));
        return TRANSITION_REVEALING;
    }
}

void Transition_Slide::draw()
{
    // The capture draws the stack only, never this transition into itself.
    if (mRendering)
        return;

    float const half = mDuration * 0.5f;
    // Time alone does not choose the half. After the covered report the clock is past the middle
    // but the intro positions still stand: at 1.1 of 2 seconds, counting from the middle would
    // give 0.1 and throw the old picture back almost to its start.
    float const p = (mElapsed >= half && mSlideState == SLIDE_REVEALING) ? TransitionHelper::progress(mElapsed - half, half)
                                                          : TransitionHelper::progress(mElapsed, half);
    float const k = TransitionHelper::ease(p);
    Vector2 const pictureCentre = mPictureStart + (mPictureEnd - mPictureStart) * k;
    Vector2 const maskCentre = mMaskStart + (mMaskEnd - mMaskStart) * k;

    // The capture holds premultiplied colours.
    GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    GraphicsGL::setActiveTextureUnit(0);
    GraphicsGL::setVertexColorBlendMode(VCBM_MODULATE);
    TransitionHelper::setOverlayProjection();

    if (mRenderTexture->mGLName != -1)
        QuadHelper::drawQuad(static_cast<unsigned int>(mRenderTexture->mGLName), pictureCentre, 0.0f,
                             ScreenCoord::sScreenSize, Rect(0.0f, 0.0f, mMaxU, mMaxV), Color::White);

    // A mask texture without its GL texture (still loading) gives way to the
    // plain mask, so the screen changes stay hidden.
    if (!mMaskTexture.isNull() && mMaskTexture->mGLName != -1) {
        // The rectangle passed below takes an origin and an extent, hence the subtraction from the
        // maximum.
        Vector2 const uv = mMaskTexture->mMinUV;
        // The negative height turns the image, stored top row first, upright
        // under the helper's render-texture convention.
        QuadHelper::drawQuad(static_cast<unsigned int>(mMaskTexture->mGLName), maskCentre, 0.0f,
                             Vector2(mMaskSize.x, -mMaskSize.y), Rect(uv, mMaskTexture->mMaxUV - uv), Color::White);
    } else {
        QuadHelper::drawQuadColored(maskCentre, 0.0f, mMaskSize, mMaskColor);
    }

    if (mFont != nullptr) {
        mSpriteBatch.start(SpriteBatch::BM_OPTIMAL_LAYERS);
        _drawFont();
        mSpriteBatch.flush();
    }
}

void Transition_Slide::_setupRenderTextureBuffer()
{
    float scale = PlatformManager::getInstancePtr()->mRenderScale;
    Vector2 const screen = ScreenCoord::sScreenSize;
    float const width = float(int(screen.x)) * scale;
    float const height = float(int(screen.y)) * scale;
    // Stated as a negated range test so that a NaN scale, which fails every comparison, also falls
    // back to 1. A screen 1024 wide at scale 100 would need 102400 pixels, over the limit, and
    // falls back too.
    if (!(width >= 1.0f && width <= MAX_RENDER_SIDE && height >= 1.0f && height <= MAX_RENDER_SIDE)) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "Transition_Slide: render scale %f is unusable; drawing at 1",
                       static_cast<double>(scale));
        scale = 1.0f;
    }
    mRenderWidth = int(float(int(screen.x)) * scale);
    mRenderHeight = int(float(int(screen.y)) * scale);
    // A refused size leaves the texture without framebuffer: the pictures
    // are then empty, and the mask still covers the changes.
    mRenderTexture = createRenderTexture2D(unsigned(mRenderWidth > 0 ? mRenderWidth : 0),
                                           unsigned(mRenderHeight > 0 ? mRenderHeight : 0),
                                           RenderTexture2D::BF_RGBA4444);
    mMaxU = mRenderTexture->mMaxUV.x;
    mMaxV = mRenderTexture->mMaxUV.y;
}

void Transition_Slide::_renderGameScreenToTexture()
{
    mRendering = true;
    // bind() remembers the framebuffer, viewport and matrices that unbind() restores.
    if (mRenderTexture->bind()) {
        mRenderTexture->setViewport();
        // The clear colour is not among the things unbind() restores, so it is read here and put
        // back by hand after the clear. The zeros are only what remains if the query writes
        // nothing.
        GLfloat clear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
        // Clearing to full transparency keeps parts that no screen paints see-through when the
        // capture is drawn as a quad.
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glClearColor(clear[0], clear[1], clear[2], clear[3]);
        GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // Resets both matrices so that the transform in force before the capture does not shift
        // the screens drawn into it. Modelview is left as the selected matrix.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        ScreenManager::draw(ScreenManager::DRAW_SCREENS);
    }
    mRenderTexture->unbind();
    mRendering = false;
}

void Transition_Slide::_goIntro()
{
    _setPositions(true);
    _renderGameScreenToTexture();
}

void Transition_Slide::_goOutro()
{
    _setPositions(false);
    // Writes into the same texture as the intro, so the old picture is gone from here on.
    _renderGameScreenToTexture();
}

void Transition_Slide::_setPositions(bool intro)
{
    Vector2 const centre = ScreenCoord::sScreenSize * 0.5f;
    Vector2 away;
    switch (mSlideDirection) {
    case 0:
        // Half the screen plus half the mask is the distance at which the mask just clears the
        // edge. With both 1024 wide it is 1024: in the intro the mask's centre runs from 1536 to
        // 512 and the picture's from 512 to -512.
        away = Vector2(centre.x + mMaskSize.x * 0.5f, 0.0f);
        break;
    case 1:
        away = Vector2(-(centre.x + mMaskSize.x * 0.5f), 0.0f);
        break;
    case 2:
        away = Vector2(0.0f, centre.y + mMaskSize.y * 0.5f);
        break;
    case 3:
        away = Vector2(0.0f, -(centre.y + mMaskSize.y * 0.5f));
        break;
    default:
        return;
    }
    if (intro) {
        // Picture and mask both travel by minus away and share one eased progress, so the gap
        // between them stays constant.
        mPictureStart = centre;
        mPictureEnd = centre - away;
        mMaskStart = centre + away;
        mMaskEnd = centre;
    } else {
        // The movement goes on in the same direction as in the intro, but now the mask leads and
        // the new picture follows from the side the mask came from.
        mPictureStart = centre + away;
        mPictureEnd = centre;
        mMaskStart = centre;
        mMaskEnd = centre - away;
    }
}

void Transition_Slide::_resetRun(float duration)
{
    mElapsed = 0.0f;
    mDuration = TransitionHelper::sanitiseSeconds(duration, "slide duration");
    // Has to be reset together with the clock: a state left at revealing from an earlier run would
    // make update pass the middle without reporting covered.
    mSlideState = SLIDE_COVERING;
}

} // namespace Tavrin
