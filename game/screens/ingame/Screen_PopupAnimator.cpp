// The results pop-up's widget animator (slides, scales, fades, the counters
// and the bob of the panel) and the timeline of its notices.
#include "game/screens/ingame/Screen_Popup.h"

#include "game/screens/ingame/Screen_PopupInternal.h"

#include "engine/animation/SkeletonActor.h"
#include "engine/core/ScreenCoord.h"
#include "engine/widgets/Widget_Label.h"
#include "engine/widgets/Widget_PushButton.h"

#include <cmath>
#include <cstdint>
#include <algorithm>
#include <cstdio>

namespace Varno {

using Tavrin::Vector2;
using namespace detail::popup;

namespace {

// Moves the pop-up's widgets from the records in mAnimations and steps the notices through their
// fades. A record's remaining time is its only clock: above zero it drives slide, scale and fade,
// and below zero it keeps falling to time the counters and the bob. Leaving rewrites the same
// records into slides outwards and starts mExitTimer, on which the hand-over waits. The notices
// run on a timer and index of their own.
constexpr float kPi = 3.14159265358979f;
// Of the notice timeline: the fade length, and the timer value from which a
// notice starts to fade in.
constexpr float kNoticeFade = 0.7f;
constexpr float kNoticeFadeInFrom = 2.8f;

// Half a cosine wave: 0 at 0, 0.5 at 0.5 and 1 at 1, flat at both ends so that movements start and
// stop softly.
float ease(float t)
{
    return (1.0f - std::cos(kPi * t)) / 2.0f;
}

} // namespace

// Leaves remaining and home untouched. A new record has 0 remaining, so _runAnimator() does not
// slide the widget until remaining is set above zero.
void Screen_Popup::_addSlideRecord(Tavrin::Widget* widget, float delay, float duration, Vector2 const& direction)
{
    AnimationInformation& record = mAnimations[widget];
    record.delay = delay;
    record.duration = duration;
    record.direction = direction;
    record.types.assign(1, ANIM_SLIDE);
}

void Screen_Popup::_runAnimator(float dt)
{
    Vector2 const screen = Tavrin::ScreenCoord::sScreenSize;
    for (auto& entry : mAnimations) {
        Tavrin::Widget* widget = entry.first;
        AnimationInformation& a = entry.second;
        if (a.remaining > 0.0f) {
            a.remaining -= dt;
            // Remaining time beyond the duration clamps to 1, so the widget waits at its start:
            // with duration 0.75 and remaining 1.0, nothing moves for the first 0.25 s. The step
            // that crosses zero clamps to 0, which lands the widget exactly on its end place.
            float t = a.duration > 0.0f ? clamp01(a.remaining / a.duration) : 0.0f;
            if (!a.forward)
                t = 1.0f - t;
            float const e = ease(t);
            for (AnimationType type : a.types) {
                if (type == ANIM_SLIDE) {
                    // A direction of 2 is one whole screen: on a height of 480, 0.5 * 480 * 2 =
                    // 480.
                    widget->setLocalPosition(
                        a.home + Vector2(e * 0.5f * screen.x * a.direction.x, e * 0.5f * screen.y * a.direction.y));
                } else if (type == ANIM_SCALE) {
                    float const s = 1.0f + (a.scaleFrom - 1.0f) * e;
                    widget->setLocalScale(Vector2(s, s));
                } else if (type == ANIM_FADE) {
                    Tavrin::Color const colour = scaled(a.color, 1.0f - t);
                    // The same value goes into all four channels, since draw() blends with
                    // premultiplied colour.
                    uint8_t const v = channel(255.0f - 255.0f * t);
                    if (auto* label = dynamic_cast<Tavrin::Widget_Label*>(widget)) {
                        label->setTextColor(colour);
                        if (!label->getBGTexture().isNull())
                            label->setBGColor(Tavrin::Color(v, v, v, v));
                    } else if (auto* button = dynamic_cast<Tavrin::Widget_PushButton*>(widget)) {
                        button->setTextColor(colour);
                        button->setNormalColor(Tavrin::Color(v, v, v, v));
                    }
                }
            }
            continue;
        }
        a.remaining -= dt;
        for (AnimationType type : a.types) {
            if (type == ANIM_COUNT) {
                // In floating point, so a target below the rate counts too; a target of 0 shows 0.
                float const f = a.countTarget != 0
                                    ? clamp01(-a.remaining * float(a.countRate) / float(a.countTarget))
                                    : 0.0f;
                // With target 1000 and rate 500, one second after the movement ended f is 0.5 and
                // 500 is shown; from two seconds on f stays 1 and the number rests on the target.
                int const value = static_cast<int>(float(a.countTarget) * f);
                char buffer[16];
                std::snprintf(buffer, sizeof buffer, "%i", value);
                setWidgetText(widget, buffer);
            } else if (type == ANIM_BOB) {
                float const u = a.bobSettleTime > 0.0f ? clamp01(-a.remaining / a.bobSettleTime) : 1.0f;
                float const g = ease(u);
                // The sine is near 0 when the movement has just ended, so the bob begins without a
                // jump. Its swing shrinks from three times the amplitude to one as the settle time
                // passes.
                widget->setLocalPosition(Vector2(
                    a.home.x, a.home.y - (3.0f - 2.0f * g) * std::sin(a.remaining * a.bobFrequency) * a.bobAmplitude.y));
            }
        }
    }
}

void Screen_Popup::_updateNotifications(float dt)
{
    if (mNotificationIndex >= mNotifications.size())
        return;
    Tavrin::Widget* notice = _widget(PW_NOTIFICATION);
    mNotificationTimer -= dt;
    bool const last = mNotificationIndex + 1 == mNotifications.size();
    auto colourNotice = [&](float factor) {
        if (auto* label = dynamic_cast<Tavrin::Widget_Label*>(notice))
            label->setTextColor(scaled(mNotificationColor, factor));
        else if (auto* button = dynamic_cast<Tavrin::Widget_PushButton*>(notice))
            button->setTextColor(scaled(mNotificationColor, factor));
    };
    // The timer of a following notice falls from 3.75: invisible until 3.5, fading in until 2.8,
    // steady until 0.7, then fading out. At 3.15 the factor is 0.5.
    if (mNotificationTimer >= kNoticeFadeInFrom)
        colourNotice(1.0f - clamp01((mNotificationTimer - kNoticeFadeInFrom) / kNoticeFade));
    else if (mNotificationTimer <= kNoticeFade && (!last || !mHoldLastNotification))
        colourNotice(clamp01(mNotificationTimer / kNoticeFade));
    if (mNotificationTimer > 0.0f)
        return;
    // After the last notice the index equals the list's size and the early return above takes
    // over, so a held notice stays on show.
    ++mNotificationIndex;
    if (mNotificationIndex < mNotifications.size()) {
        mNotificationTimer = NOTIFICATION_DURATION + NOTIFICATION_PAUSE;
        if (notice != nullptr) {
            setWidgetText(notice, mNotifications[mNotificationIndex]);
            colourNotice(0.0f);
        }
    }
}

void Screen_Popup::_animateWidgetsOut(Vector2 const& panelDirection)
{
    // Twice the length of the slide out, so the widgets have finished moving before
    // _updateHandOver() acts.
    mExitTimer = EXIT_DURATION;
    Tavrin::Widget* panel = _widget(PW_PANEL);
    for (auto& entry : mAnimations) {
        AnimationInformation& record = entry.second;
        record.delay = 0.0f;
        record.duration = SLIDE_OUT_DURATION;
        // What faded in fades out on its short way back.
        bool const fades = std::find(record.types.begin(), record.types.end(), ANIM_FADE) != record.types.end();
        // Dropping the count and bob types freezes the counters and keeps the bob from pulling the
        // panel back once it is out. The search for the fade has to come first, as this wipes the
        // list.
        record.types.assign(1, ANIM_SLIDE);
        if (fades)
            record.types.push_back(ANIM_FADE);
        record.remaining = SLIDE_OUT_DURATION;
        // Leaving starts from the present place, so a widget caught in mid-slide or mid-bob does
        // not jump.
        record.home = entry.first->getLocalPosition();
        record.forward = false;
        if (entry.first == panel)
            record.direction = panelDirection;
    }
    if (mListenedVarno != nullptr) {
        mListenedVarno->unregisterAnimationEventCallback(this);
        mListenedVarno = nullptr;
    }
}

} // namespace Varno
