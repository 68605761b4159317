// What the results pop-up draws besides its widgets: the hero in his tube, the
// wind, the villain's picture and the balloon on its rope; their updates and
// the animation events of the three characters.
#include "game/screens/ingame/Screen_Popup.h"

#include "game/screens/ingame/Screen_PopupInternal.h"

#include "engine/animation/Animation.h"
#include "engine/animation/AnimationEventCallbackParameters.h"
#include "engine/animation/SkeletonActor.h"
#include "engine/core/Logger.h"
#include "engine/core/ScreenCoord.h"
#include "engine/graphics/GraphicsGL.h"
#include "engine/graphics/Node.h"
#include "game/fluids/SeaweedStrand.h"

#include <GLES/gl.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace Varno {

using Tavrin::Logger;
using Tavrin::Vector2;
using namespace detail::popup;

namespace {

// Draws the pop-up in passes, with the hero and the wind between the lower and upper widget
// layers; bonus levels add the villain's picture, the balloon and its rope. The villain is first
// rendered into mRenderBuffer, which is then drawn as a quad at the frame widget's place. Hero and
// balloon take their position from the panel, so they share its slides and its bob. The animation
// callbacks return the characters to their loops and clear the flag that holds back further taps.
float random01(float scale)
{
    return float(std::rand() % 10001) * scale;
}

} // namespace

void Screen_Popup::_setupRenderBuffer(int width, int height)
{
    // The old buffer is let go first, so after a bad size the pointer is null and draw() leaves
    // the picture out.
    mRenderBuffer = Tavrin::SharedPtr<Tavrin::RenderTexture2D>();
    if (width <= 0 || height <= 0) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "Screen_Popup: no villain picture of %d x %d", width,
                       height);
        return;
    }
    mRenderBuffer = Tavrin::createRenderTexture2D(unsigned(width), unsigned(height), Tavrin::RenderTexture2D::BF_RGBA4444);
}

void Screen_Popup::_addWindParticles()
{
    // On average one call in ten adds a ribbon.
    if (std::rand() % 10 != 0 || !mWindParticles)
        return;
    Vector2 const screen = Tavrin::ScreenCoord::sScreenSize;
    // random01() yields 0 to 10000 times its scale, here 0 to 0.999, so the ribbon starts
    // somewhere across the width.
    float const u = random01(0.0000999f);
    Vector2 const start(u * screen.x, screen.y);
    float const q = random01(0.0003f) + 7.0f;
    // q lies between 7 and 10, which keeps f between about 0.054 and 0.056.
    float const f = 0.05f + 0.07f * clamp01((q - 1.0f) / 99.0f);
    float const s1 = random01(0.000002f) - 0.01f;
    float const s2 = random01(0.00002f) - 0.1f;
    // The aim is close to the start's own x, within a hundredth of the width, and within a tenth
    // of the height around y = 0.
    Vector2 const aim((u + s1) * screen.x, s2 * screen.y);
    // Puts the previous position behind the start, away from the aim, so that the step between the
    // two covers the fraction f of the way to the aim.
    Vector2 const previous = start + (start - aim) * f;
    float const size = screen.x * (0.0075f + random01(0.0000015f));
    // About 1 / f steps reach the aim, and the life allows 1.85 times as many. With f = 0.055 and
    // a frame of 1/60 s that is some 34 frames, or 0.56 s.
    float const life = 1.85f * mLastDelta / f;
    int slot = -1;
    if (!mWindParticles->addParticle(1.0f, start, previous, 0.0f, Vector2(size, size), Vector2(), Vector2(), life,
                                     0.0f, 0, slot))
        return;
    // The slot is used only after addParticle() has succeeded; until then it is -1.
    Tavrin::RibbonParticle<10>* ribbon = mWindParticles->getParticle(slot);
    ribbon->startSize = Vector2(size, size);
    ribbon->fadeOutTime = life * (0.5f + random01(0.00001f));
}

void Screen_Popup::_updateWind(float dt)
{
    if (!mWindParticles)
        return;
    mWindParticles->updateParticles(dt);
    mWindParticles->updateTrails();
    for (int32_t i = 0; i <= mWindParticles->getHighestIndex(); ++i) {
        Tavrin::RibbonParticle<10>* p = mWindParticles->getParticle(i);
        // Slots up to the highest index can be empty or hold a ribbon that has ended.
        if (p == nullptr || !p->alive)
            continue;
        float const angle = 0.075f * std::sin(50.0f * p->lifeLeft);
        p->angle = angle;
        Vector2 const back = p->oldPos - p->pos;
        float const c = std::cos(angle);
        float const s = std::sin(angle);
        // Turns the step between old and present position by up to 0.075 radians either way
        // without changing its length, so the ribbon's heading sways as its life runs down.
        p->oldPos = p->pos + Vector2(back.x * c - back.y * s, back.x * s + back.y * c);
    }
}

void Screen_Popup::_updateCharacters(float dt)
{
    Tavrin::Widget* panel = _widget(PW_PANEL);
    if (mVarno != nullptr) {
        mVarno->update(dt);
        if (mVarnoFollowsPanel && panel != nullptr)
            mVarno->setPosition(panel->getLocalPosition());
    }
    if (mVilm) {
        mVilm->update(dt);
        if (mVilmIdleTimer > 0.0f) {
            mVilmIdleTimer -= dt;
            // Plays one of BALLOON_1 to BALLOON_10 once; _animationEventCallbackVilm() then
            // returns to the idle loop. The timer is not restarted here.
            if (mVilmIdleTimer <= 0.0f) {
                char name[16];
                std::snprintf(name, sizeof name, "BALLOON_%i", std::rand() % 10 + 1);
                mVilm->playAnimation(name, 0.0f, Tavrin::APM_ONCE, -1, true);
            }
        }
    }
    if (mPuffwicke) {
        mPuffwicke->update(dt);
        if (panel != nullptr)
            mPuffwicke->setPosition(panel->getLocalPosition());
        if (mBalloonString && mBalloonStringAnchor != nullptr) {
            // The rope's end is set after the balloon has been updated and placed, so it follows
            // this frame's movement. The rope then takes three steps, each of the full dt.
            mBalloonString->setBottomPosition(mBalloonStringAnchor->getWorldPosition());
            for (int i = 0; i < 3; ++i)
                mBalloonString->update(dt);
        }
    }
}

void Screen_Popup::draw(int layer)
{
    if (layer == 0 || mHeld)
        return;
    Vector2 const screen = Tavrin::ScreenCoord::sScreenSize;
    Tavrin::SpriteBatch& batch = spriteBatch();
    batch.start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
    Tavrin::GraphicsGL::loadScreenProjection(screen.x, screen.y);
    Tavrin::GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Layers 0 to 4 lie behind the hero and the wind, and those from 5 up cover them. The flush
    // after each pass keeps this order.
    widgetManager().drawLayerRange(batch, 0, 4);
    batch.flush();

    batch.start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
    if (mVarno != nullptr && mVarnoFollowsPanel)
        mVarno->draw(&batch, true);
    if (mWindParticles)
        mWindParticles->drawParticles(batch, mWindTexture, Tavrin::Color::White, 4);
    batch.flush();

    batch.start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
    widgetManager().drawLayerRange(batch, 5, 1 << 20);
    batch.flush();

    if (!mIsBonus)
        return;
    Tavrin::Widget* frame = _widget(PW_VILLAIN_FRAME);
    if (!mRenderBuffer.isNull() && frame != nullptr && mRenderBuffer->bind()) {
        mRenderBuffer->setViewport();
        // Clears to full transparency, so what lies behind the frame shows around the villain.
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        Vector2 const picture = mRenderBuffer->getContentSize();
        Tavrin::GraphicsGL::setViewport(0, 0, int(picture.x), int(picture.y));
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // The picture's space is 256 by 256 units with the origin at its top left corner and y
        // running down to -256, whatever the buffer's size in pixels.
        glOrthof(0.0f, 256.0f, -256.0f, 0.0f, 0.1f, 1.0f);
        glMatrixMode(GL_MODELVIEW);
        batch.start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
        if (mVilm)
            mVilm->draw(&batch, true);
        // The villain has to be flushed while the buffer is still bound, or he would not land in
        // it.
        batch.flush();
        mRenderBuffer->unbind();
        // The balloon and the quad below are placed in screen units again.
        Tavrin::GraphicsGL::loadScreenProjection(screen.x, screen.y);
    }
    batch.start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
    if (!mRenderBuffer.isNull() && frame != nullptr)
        batch.drawQuad(10, Tavrin::static_pointer_cast<Tavrin::Texture>(mRenderBuffer), frame->getLocalPosition(), 0.0f,
                       drawnSize(frame), Tavrin::Color::White, Tavrin::VCBM_MODULATE);
    if (mPuffwicke)
        mPuffwicke->draw(&batch, true);
    batch.flush();
    if (mBalloonString)
        mBalloonString->draw(&batch);
}

void Screen_Popup::_animationEventCallback(void* record)
{
    auto const* event = static_cast<Tavrin::AnimationEventCallbackParameters*>(record);
    if (event == nullptr || mVarno == nullptr)
        return;
    std::string const name = event->animation != nullptr ? event->animation->getName() : std::string();
    // The head's direction changes when a flip starts, so the loop chosen at its end already
    // matches the new pose.
    if (event->type == Tavrin::AET_PLAY) {
        if (name == "tube_tap_flipover")
            mVarnoHeadUp = false;
        else if (name == "tube_tap_flipback")
            mVarnoHeadUp = true;
    } else if (event->type == Tavrin::AET_FINISHED) {
        mTapAnimationPlaying = false;
        // A finished tap leads back into the falling loop: head up only if he is head up and the
        // screen is not leaving, otherwise head down.
        mVarno->playAnimation(!mVarnoHeadUp || mLeaving ? "TubeFallHeadDown" : "TubeFallHeadUp", 0.0f,
                              Tavrin::APM_LOOP, -1, false);
    }
}

void Screen_Popup::_animationEventCallbackVilm(void* record)
{
    auto const* event = static_cast<Tavrin::AnimationEventCallbackParameters*>(record);
    if (event == nullptr || !mVilm || event->type != Tavrin::AET_FINISHED)
        return;
    // Any other animation that ends gives way to the idle loop; the end of the idle itself does
    // not restart it. The name is compared in lower case.
    if (event->animation != nullptr && event->animation->getName() != "balloon_idle")
        mVilm->playAnimation("BALLOON_IDLE", 0.0f, Tavrin::APM_LOOP, -1, false);
}

// Clears the tap flag shared with the hero, so handleEvent() accepts the next tap on the panel.
void Screen_Popup::_animationEventCallbackPuffwicke(void* record)
{
    auto const* event = static_cast<Tavrin::AnimationEventCallbackParameters*>(record);
    if (event != nullptr && event->type == Tavrin::AET_FINISHED)
        mTapAnimationPlaying = false;
}

} // namespace Varno
