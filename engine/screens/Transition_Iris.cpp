// Over the first half of the duration the blades swing in and shrink to the
// closed size; after the pause they swing back out over the second half.
#include "engine/screens/Transition_Iris.h"

#include "engine/core/FileManager.h"
#include "engine/core/Logger.h"
#include "engine/core/ScreenCoord.h"
#include "engine/graphics/GraphicsGL.h"
#include "engine/graphics/TextureManager.h"
#include "engine/screens/TransitionHelper.h"
#include "engine/screens/TransitionPhase.h"

#include <cmath>
#include <cstdint>

namespace Tavrin {

namespace {

const int DEFAULT_BLADE_COUNT = 8;
const float TWO_PI = 6.2831855f;
const float HALF_PI = 1.5707964f;
const float DEG_TO_RAD = 0.017453292f;

// Half the screen diagonal: blades of this size reach from the circle to the centre.
float halfDiagonal()
{
    Vector2 const half = ScreenCoord::sScreenSize * 0.5f;
    return std::sqrt(half.x * half.x + half.y * half.y);
}

} // namespace

Transition_Iris::Transition_Iris()
    : mRevealing(false)
    , mBladeCount(DEFAULT_BLADE_COUNT)
    , mRotation(0.0f)
    , mMaxAngle(90.0f)
    , mOpenScale(1.8f)
    , mClosedScale(1.0f)
    , mScale(1.0f)
    , mVertexColors{Color::White, Color::White, Color::White, Color::White}
    , mTexRect(0.0f, 0.0f, 1.0f, 1.0f)
{
    setup(0.0f);
}

Transition_Iris::~Transition_Iris()
{
    mBladeTexture = SharedPtr<Texture>();
    mBlades.clear();
}

void Transition_Iris::setup(float duration)
{
    mElapsed = 0.0f;
    mPauseLength = 0.0f;
    mCovered = false;
    mRevealing = false;
    mDuration = TransitionHelper::sanitiseSeconds(duration, "iris duration");
    _initBladeAnchors();
}

void Transition_Iris::setup(float duration, PropertyList const& options)
{
    // The common reading runs our setup(duration) first.
    Transition::setup(duration, options);
    TransitionHelper::readFloat(options, tk_pauseLength, mPauseLength);
    mPauseLength = TransitionHelper::sanitiseSeconds(mPauseLength, "iris pause");

    int count = 0;
    if (TransitionHelper::readInt(options, tk_irisBladeCount, count)) {
        if (count > MAX_BLADE_COUNT)
            Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "Transition_Iris: %d blades are too many; keeping %d", count, mBladeCount);
        else
            mBladeCount = count;
        _initBladeAnchors();
    }
    if (Property const* name = options.getValueForKey(tk_irisTextureName))
        mBladeTexture = TextureManager::getInstancePtr()->getTexture(name->asString(), SharedPtr<Callback>(),
                                                                    FileManager::PLATFORM_TAGGED_FIRST);
    TransitionHelper::readFloat(options, tk_irisMaxAngle, mMaxAngle);
    TransitionHelper::readFlag(options, tk_irisIn, mTransitionIn);
    TransitionHelper::readFlag(options, tk_irisOut, mTransitionOut);
}

unsigned int Transition_Iris::update(float dt)
{
    // Written so that a NaN step counts as none.
    if (!(dt > 0.0f))
        dt = 0.0f;
    else if (dt > MAX_STEP)
        dt = MAX_STEP;
    mElapsed += dt;

    TransitionHelper::HalvesStep const step =
        TransitionHelper::stepHalves(mElapsed, mDuration, mPauseLength, mCovered, mRevealing);
    float const t = step.progress;
    switch (step.phase) {
    case TRANSITION_COVERING:
        if (step.fullyCovered) {
            mRotation = mMaxAngle;
            mScale = mClosedScale;
        } else {
            mRotation = t * mMaxAngle;
            mScale = mOpenScale + t * (mClosedScale - mOpenScale);
            mFontDrawColor = TransitionHelper::blend(mFontStartColor, mFontColor, t);
        }
        break;
    case TRANSITION_REVEALING:
        mRotation = mMaxAngle + t * (0.0f - mMaxAngle);
        mScale = mClosedScale + (mOpenScale - mClosedScale) * t;
        mFontDrawColor = TransitionHelper::blend(mFontColor, mFontStartColor, t);
        break;
    default:
        // Covered and done keep the blades and the caption as they are.
        break;
    }
    return step.phase;
}

void Transition_Iris::draw()
{
    GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    mSpriteBatch.start(SpriteBatch::BM_OPTIMAL_LAYERS);
    TransitionHelper::setOverlayProjection();

    float const side = halfDiagonal() * mScale;
    Vector2 const size(side, side);
    float const half = side * 0.5f;
    // A texture still loading, or one that failed without a stand-in, has no
    // GL texture; plain blades still hide the screen changes.
    bool const textured = !mBladeTexture.isNull() && mBladeTexture->mGLName != -1;
    // Kept in a byte on purpose: after 240 the next blade is black.
    uint8_t grey = 128;
    for (BladeInfo const& blade : mBlades) {
        float const angle = blade.angle + mRotation * DEG_TO_RAD;
        float const c = std::cos(angle);
        float const s = std::sin(angle);
        // The corner stays on the anchor and the square swings around it.
        Vector2 const centre = blade.anchor + Vector2(half * c - half * s, half * s + half * c);
        if (textured)
            mSpriteBatch.drawQuad(mBladeTexture, centre, angle + HALF_PI, size, mTexRect, mVertexColors,
                                  VCBM_MODULATE);
        else
            mSpriteBatch.drawQuadColored(centre, angle, size, Color(grey, grey, grey, 255));
        grey = static_cast<uint8_t>(grey + 16);
    }
    _drawFont();
    mSpriteBatch.flush();
}

void Transition_Iris::_initBladeAnchors()
{
    mBlades.clear();
    if (mBladeCount <= 0)
        return;
    float const radius = halfDiagonal();
    Vector2 const centre = ScreenCoord::sScreenSize * 0.5f;
    mBlades.reserve(size_t(mBladeCount));
    for (int i = 0; i < mBladeCount; ++i) {
        float const a = (float(i) / float(mBladeCount)) * TWO_PI;
        Vector2 const offset(radius * std::cos(a), radius * std::sin(a));
        float const angle = static_cast<float>(std::atan2(double(offset.y), double(offset.x)));
        mBlades.push_back({offset + centre, angle});
    }
}

} // namespace Tavrin
