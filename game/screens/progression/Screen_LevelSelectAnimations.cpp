// The level select's animations: the calendars' idle and unlock sequence,
// the buttons' and sprites' jiggles, and the particles an unlock throws.
#include "game/screens/progression/Screen_LevelSelect.h"

#include "engine/core/Logger.h"
#include "engine/core/ScreenCoord.h"
#include "engine/graphics/AnimationEventType.h"
#include "engine/graphics/Sprite.h"
#include "engine/particles/ParticleSet.h"
#include "engine/widgets/Widget_PushButton.h"
#include "game/app/GameConstants.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

using Tavrin::Logger;

namespace Varno {

namespace {

// Advances each of the level select's motions by the frame time its step functions are given.
// Unlocking is a chain: _stepUnlockStart waits and starts the first sprite, the stop event of its
// "open" animation marks it opened and starts the next, and _stepUnlockSequence fades each opened
// sprite while its button grows. mUnlockSprites, mUnlockOpened and mUnlockTimers share one index
// and must keep equal lengths. mUnlockIndex is the sprite now opening, and -1 when no sequence
// exists.
float const PI = 3.14159265358979f;

// Scales an existing node's scale to the target through an offset, as the
// jiggles do.
void scaleTo(Tavrin::Node* node, Tavrin::Vector2 const& target)
{
    // From a scale of (1.1, 0.9) to a target of (1, 1) the offset is (-0.1, 0.1), so jiggles
    // replace one another instead of adding up.
    node->applyScaleOffset(target - node->getLocalScale());
}

} // namespace

float Screen_LevelSelect::_jiggleCorrection(float& timeLeft, float dt) const
{
    // Counts the caller's own table entry down through the reference, stopping at exactly 0, which
    // the callers skip from then on.
    timeLeft -= dt;
    if (timeLeft <= 0.0f)
        timeLeft = 0.0f;
    // u is the share of time left, so the curve is read at the share elapsed: with a quarter left
    // it is evaluated at 0.75. The last step reads it at 1. A curve that is not loaded counts as 1
    // and gives no correction.
    float const u = std::min(1.0f, std::max(0.0f, timeLeft / GC::JIGGLE_DURATION));
    float const v = mJiggleCurve.isNull() ? 1.0f : mJiggleCurve->evaluate(1.0f - u);
    return (v - 1.0f) * GC::JIGGLE_CURVE_FACTOR;
}

void Screen_LevelSelect::_stepCalendarIdle(float dt)
{
    // A sprite whose delay has run out stays in the map at zero or below, so its idle animation is
    // started from here once per delay.
    for (Tavrin::Sprite* sprite : mCalendarSprites) {
        auto delay = mCalendarIdleDelays.find(sprite);
        if (delay == mCalendarIdleDelays.end() || !(delay->second > 0.0f))
            continue;
        delay->second -= dt;
        if (delay->second <= 0.0f) {
            sprite->playAnimation("idle");
            sprite->setLocalScale(_fittedScale(sprite, mCalendarSpriteButtons[sprite]));
        }
    }
}

void Screen_LevelSelect::_stepButtonJiggles(float dt)
{
    for (auto& entry : mButtonJiggles) {
        if (!(entry.second > 0.0f))
            continue;
        float const c = _jiggleCorrection(entry.second, dt);
        // Width and height move in opposite directions: a correction of 0.1 gives a scale of (1.1,
        // 0.9).
        scaleTo(entry.first, Tavrin::Vector2(1.0f + c, 1.0f - c));
    }
}

void Screen_LevelSelect::_stepSpriteJiggles(float dt)
{
    for (auto& entry : mSpriteJiggles) {
        if (!(entry.second > 0.0f))
            continue;
        float const c = _jiggleCorrection(entry.second, dt);
        auto button = mCalendarSpriteButtons.find(entry.first);
        // Sprites rest at their fitted scale rather than at 1, so the correction is added to that.
        // A sprite without a button is fitted with a null one.
        Tavrin::Vector2 const f =
            _fittedScale(entry.first, button != mCalendarSpriteButtons.end() ? button->second : nullptr);
        scaleTo(entry.first, Tavrin::Vector2(f.x + c, f.y - c));
    }
}

void Screen_LevelSelect::_stepUnlockStart(float dt)
{
    if (!(mUnlockWait > 0.0f))
        return;
    mUnlockWait -= dt;
    if (mUnlockWait < 0.0f && !mUnlockSprites.empty()) {
        mUnlockIndex = 0;
        _playUnlockAnimationForSprite(0);
    }
}

void Screen_LevelSelect::_stepCalendars(float dt)
{
    mCalendarStepTimer -= dt;
    if (mCalendarStepTimer > 0.0f)
        return;
    for (Tavrin::Sprite* sprite : mCalendarSprites)
        sprite->update(dt);
    // The interval is added, not assigned, so an overshoot is kept: a timer at -0.006 with an
    // interval of 0.1 restarts at 0.094.
    mCalendarStepTimer += mIdleTime;
}

void Screen_LevelSelect::_stepUnlockSequence(float dt)
{
    if (mUnlockSprites.empty())
        return;
    bool over = false;
    for (size_t i = 0; i < mUnlockSprites.size(); ++i) {
        Tavrin::Sprite* sprite = mUnlockSprites[i];
        // This update can deliver the stop event, so a sprite may be marked opened and begin its
        // fade within the same pass.
        sprite->update(dt);
        // The callback may have opened the next sprite; the tables keep their size.
        if (!mUnlockOpened[i])
            continue;
        mUnlockTimers[i] += dt;
        float const t = mUnlockTimers[i];
        if (t < mCalendarSpriteFadeTime) {
            // t is in seconds and is used directly as the fade fraction: at 0.5 the product 127.5
            // is cut to 127, which leaves 128. The clamp keeps the value within a byte when t
            // passes 1.
            int const c = std::min(255, std::max(0, 255 - static_cast<int>(255.0f * t)));
            uint8_t const channel = static_cast<uint8_t>(c);
            sprite->setTint(Tavrin::Color(channel, channel, channel, channel));
            sprite->setLocalScale(mCalendarBaseScale + (mCalendarPopScale - mCalendarBaseScale) * t);
            float const v = mUnlockCurve.isNull() ? 1.0f : mUnlockCurve->evaluate(1.5f * t);
            Tavrin::Widget* button = mUnlockSpriteButtons[sprite];
            button->setBaseSize(Tavrin::Vector2(v * mButtonSize.x, v * mButtonSize.y));
            if (Tavrin::Widget_PushButton* push = dynamic_cast<Tavrin::Widget_PushButton*>(button))
                push->setTextScale(v * mButtonTextScale);
        } else if (i + 1 == mUnlockSprites.size()) {
            // Deletion waits until the loop has ended, because it clears the very vectors the loop
            // is indexing.
            over = true;
        } else {
            // Clearing the mark stops the timer and the fade of a finished sprite while later ones
            // go on.
            mUnlockOpened[i] = false;
        }
    }
    if (over)
        _deleteUnlockSprites();
}

void Screen_LevelSelect::_deleteUnlockSprites()
{
    for (Tavrin::Sprite* sprite : mUnlockSprites) {
        // The button's entry in mButtonSprites goes before the sprite is deleted, so that it does
        // not keep a dangling pointer.
        auto button = mUnlockSpriteButtons.find(sprite);
        if (button != mUnlockSpriteButtons.end())
            mButtonSprites.erase(button->second);
        delete sprite;
    }
    mUnlockSprites.clear();
    mUnlockOpened.clear();
    mUnlockTimers.clear();
    mUnlockSpriteButtons.clear();
    mUnlockIndex = -1;
}

void Screen_LevelSelect::_playUnlockAnimationForSprite(int index)
{
    if (index < 0 || index >= static_cast<int>(mUnlockSprites.size()))
        return;
    Tavrin::Sprite* sprite = mUnlockSprites[index];
    bool const canOpen = !sprite->getAnimation("open").isNull();
    if (canOpen)
        sprite->playAnimation("open");
    Tavrin::Vector2 const p = mUnlockSpriteButtons[sprite]->getWorldPosition();
    // With a non-negative random number this gives 6 to 8 particles and a start angle of 0 to 360
    // degrees.
    int const n = 6 + sRandom() % 3;
    int const a0 = sRandom() % 361;
    Tavrin::Vector2 const position(p.x, p.y - 0.25f * mButtonSize.y);
    Tavrin::Vector2 const size(mButtonSize.x / 3.0f, mButtonSize.x / 3.0f);
    for (int j = 0; j < n; ++j) {
        // The burst is only decoration: without a particle set or a free slot it is cut short and
        // the sequence goes on.
        if (mParticles == nullptr || mParticles->getFreeCount() == 0)
            break;
        float speed = 0.01f * Tavrin::ScreenCoord::sScreenSize.x;
        if (j % 2 == 1)
            speed *= 0.5f;
        // Spreads the particles evenly round the circle: 6 of them from 30 degrees go to 30, 90,
        // 150 and so on. Every second one gets half the speed.
        float const theta = (static_cast<float>(a0) + static_cast<float>(j) / static_cast<float>(n) * 360.0f) * PI / 180.0f;
        Tavrin::Vector2 const previous = position - Tavrin::Vector2(std::cos(theta), std::sin(theta)) * speed;
        int slot = -1;
        mParticles->addParticle(1.0f, position, previous, 0.0f, size, Tavrin::Vector2(0.0f, 0.0f),
                                Tavrin::Vector2(0.0f, 0.0f), 1.5f, 0.0f, 2 + sRandom() % 4, slot);
    }
    if (!canOpen && index == mUnlockIndex) {
        // Without an "open" to end, the sequence would hold its buttons hidden for good.
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING,
                       "Screen_LevelSelect: calendar '%s' has no \"open\"; it counts as opened at once", sprite->getName());
        // Stands in for the missing stop event. The callback may start the next sprite, which may
        // lack "open" too, so the two functions call each other until mUnlockIndex reaches the
        // end.
        Tavrin::Sprite::AnimationEventCallbackParameters ended{sprite, sprite->getCurrentAnimation(), Tavrin::AET_STOP, -1};
        _spriteAnimationEventCallback(&ended);
    }
}

void Screen_LevelSelect::_spriteAnimationEventCallback(void* record)
{
    auto const* event = static_cast<Tavrin::Sprite::AnimationEventCallbackParameters*>(record);
    if (event == nullptr || event->event != Tavrin::AET_STOP)
        return;
    // Outside a running sequence there is no entry to mark.
    if (mUnlockIndex < 0 || mUnlockIndex >= static_cast<int>(mUnlockOpened.size()))
        return;
    mUnlockOpened[mUnlockIndex] = true;
    // The index moves on before the next sprite starts, because _playUnlockAnimationForSprite
    // skips a missing "open" only for the sprite at mUnlockIndex.
    ++mUnlockIndex;
    if (mUnlockIndex < static_cast<int>(mUnlockSprites.size()))
        _playUnlockAnimationForSprite(mUnlockIndex);
}

void Screen_LevelSelect::_stepParticles(float dt)
{
    if (mParticles == nullptr)
        return;
    mParticles->updateParticles(dt);
    // The highest index is itself a slot in use, hence the inclusive bound. The downward force is
    // added after the update, so it can act on the next one at the earliest.
    for (int32_t i = 0; i <= mParticles->getHighestIndex(); ++i) {
        Tavrin::Particle* particle = mParticles->getParticle(i);
        if (particle != nullptr && particle->alive)
            particle->force += Tavrin::Vector2(0.0f, 32.0f);
    }
}

} // namespace Varno
