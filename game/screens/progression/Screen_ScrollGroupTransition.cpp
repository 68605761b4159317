// The scroll-group screen's opening and closing (bars sliding, the backdrop
// stretching, widgets fading) and the idle arrows' pulse.
#include "game/screens/progression/Screen_ScrollGroup.h"

#include "engine/core/ScreenCoord.h"
#include "engine/screens/ScreenManager.h"
#include "engine/widgets/Widget_Group.h"
#include "engine/widgets/Widget_Label.h"
#include "engine/widgets/Widget_PushButton.h"
#include "game/app/ScreenSettings.h"
#include "game/app/ScreenTypes.h"
#include "game/screens/ingame/Screen_Game.h"
#include "game/screens/ingame/Screen_Popup.h"

#include <algorithm>
#include <cmath>

using Tavrin::ScreenManager;

namespace Varno {

namespace {

// Steps the scroll-group screen through opening and closing on one countdown, mTransitionTime.
// Each step samples three ramps before and after the time moves and passes the pairs on, so
// widgets are shifted by the difference between two eased values. Closing mirrors the time, so the
// same ramps that fall during opening rise again in reverse order. When the countdown ends or
// crosses a mark, the step also pushes or pops screens and pauses those underneath. The arrow
// pulse is separate: it runs on its own clock and reads scroll bounds instead of ramps.
float clamp01(float value)
{
    return std::min(1.0f, std::max(0.0f, value));
}

// Half a cosine wave: 0 gives 0, 0.5 gives 0.5, 1 gives 1, with slow movement near both ends.
// Expects x within 0 to 1, which the clamped ramps guarantee.
float ease(float x)
{
    return 0.5f - 0.5f * std::cos(3.14159265f * x);
}

// Treats the local position as the widget's centre, so the edge lies half the drawn width away.
float leftOf(Tavrin::Widget* widget)
{
    return widget->getLocalPosition().x - widget->getDrawnSize().x / 2.0f;
}

float rightOf(Tavrin::Widget* widget)
{
    return widget->getLocalPosition().x + widget->getDrawnSize().x / 2.0f;
}

// A group is called through its own type, so Widget_Group's applyPositionOffset is the one looked
// up. Through a plain Widget pointer only a virtual function would reach it.
void moveBy(Tavrin::Widget* widget, Tavrin::Vector2 const& offset)
{
    if (auto* group = dynamic_cast<Tavrin::Widget_Group*>(widget))
        group->applyPositionOffset(offset);
    else
        widget->applyPositionOffset(offset);
}

// The step is truncated towards zero: from 200 to 100 at k 0.25 the step is -25 and the result
// 175. The clamp keeps a k outside 0 to 1 from wrapping the byte.
uint8_t channel(uint8_t from, uint8_t to, float k)
{
    int const step = static_cast<int>((static_cast<float>(to) - static_cast<float>(from)) * k);
    return static_cast<uint8_t>(std::min(255, std::max(0, static_cast<int>(from) + step)));
}

} // namespace

// Stays 0 up to phase 0.375 and reaches 1 at 0.5, so it takes over where the vertical ramp stops.
float Screen_ScrollGroup::horizontalRamp(float phase)
{
    return clamp01((phase - 0.375f) * 8.0f);
}

// Rises between phase 0.125 and 0.375; phase 0.25 gives 0.5.
float Screen_ScrollGroup::verticalRamp(float phase)
{
    return clamp01((phase - 0.125f) * 4.0f);
}

// Covers the first eighth of the phase, before the vertical ramp starts; phase 0.0625 gives 0.5.
float Screen_ScrollGroup::colourRamp(float phase)
{
    return clamp01(8.0f * phase);
}

Tavrin::Color Screen_ScrollGroup::blend(Tavrin::Color const& from, Tavrin::Color const& to, float k)
{
    return Tavrin::Color(channel(from.r, to.r, k), channel(from.g, to.g, k), channel(from.b, to.b, k),
                         channel(from.a, to.a, k));
}

void Screen_ScrollGroup::_pauseScreensBelow(bool paused)
{
    if (auto* popup = dynamic_cast<Screen_Popup*>(ScreenManager::getScreenWithName(ST_POPUP)))
        popup->setHeld(paused);
    if (auto* game = dynamic_cast<Screen_Game*>(ScreenManager::getScreenWithName(ST_GAME)))
        game->setIsDrawPause(paused);
}

void Screen_ScrollGroup::_stepTransition(float elapsedSeconds)
{
    float const before = mTransitionTime;
    // Opening uses the time left as its phase, so the ramps fall from 1 to 0: horizontal, then
    // vertical, then colour. Closing uses the time already spent, so they rise in the opposite
    // order.
    auto phaseOf = [this](float t) { return mClosing ? CLOSING_TIME - t : t; };
    float const oldPhase = phaseOf(before);
    float const oldA = horizontalRamp(oldPhase);
    float const oldB = verticalRamp(oldPhase);
    float const oldC = colourRamp(oldPhase);
    mTransitionTime -= elapsedSeconds;
    float const newPhase = phaseOf(mTransitionTime);
    float const newA = horizontalRamp(newPhase);
    float const newB = verticalRamp(newPhase);
    float const newC = colourRamp(newPhase);

    if (mTransitionTime <= 0.0f) {
        mTransitionTime = 0.0f;
        if (mClosing) {
            // With this the sole screen on the stack, popping would leave nothing to show, so the
            // chapter select is opened instead.
            if (ScreenManager::mScreenStack.size() == 1) {
                ScreenSettings::goChapterSelect(false, Tavrin::PropertyList());
            } else {
                ScreenManager::popScreen();
                ScreenManager::commitScreenChanges();
            }
        }
    } else if (!mClosing && mIsHost && before <= LIST_TRANSITION_TIME) {
        // Stops the host's countdown early. The ramps sampled above still belong to the ordinary
        // step, so the widgets don't jump to their resting places in this frame.
        mTransitionTime = 0.0f;
        _pauseScreensBelow(true);
        // The copy has brought the list down; left at the foot it would name
        // the list once more, half off the screen. It comes back to close it.
        _showButtonCopy(false);
        if (mHasNextScreen) {
            Tavrin::PropertyList parameters;
            parameters.setValueForKey("CurrentTabValue", Tavrin::Property(static_cast<int>(mCurrentTab)));
            ScreenManager::pushScreen(mNextScreen, parameters);
            ScreenManager::commitScreenChanges();
        }
    } else if (mClosing && !mIsHost && before < 0.375f) {
        // Releases the pause that the host's opening branch set. The test reads the time before
        // the step, so with 0.38 left and a step of 0.016 the pop waits for the next call.
        _pauseScreensBelow(false);
        ScreenManager::popScreen();
        ScreenManager::commitScreenChanges();
    }
    _animate(oldA, newA, oldB, newB, oldC, newC);
}

// Offsets are relative, so over a whole run they add up to the full path whatever the frame rate,
// provided each call's old values are the last call's new ones. Ramp 0 is the start pose and ramp
// 1 the end pose.
void Screen_ScrollGroup::_animate(float oldA, float newA, float oldB, float newB, float oldC, float newC)
{
    bool const aChanged = oldA != newA;
    bool const bChanged = oldB != newB;
    float const stepA = ease(newA) - ease(oldA);
    float const stepB = ease(newB) - ease(oldB);
    for (auto& entry : mTransitionTable) {
        TransitionInfo const& info = entry.second;
        if (info.type == TransitionInfo::TI_BACKDROP)
            continue;
        if (aChanged)
            moveBy(entry.first, (info.end - info.start) * stepA);
        if (bChanged)
            moveBy(entry.first, (info.type == TransitionInfo::TI_HEADER ? mV2 - mV4 : mV1 - mV3) * stepB);
    }
    Tavrin::WidgetManager& widgets = widgetManager();
    // A second pass, because the backdrop is measured from header and footer widgets that the
    // first pass may just have moved.
    for (auto& entry : mTransitionTable) {
        if (entry.second.type != TransitionInfo::TI_BACKDROP)
            continue;
        Tavrin::Widget* backdrop = entry.first;
        if (bChanged) {
            Tavrin::Widget* headerLeft = widgets.getWidget(HW_HEADER_LEFT);
            Tavrin::Widget* footerRight = widgets.getWidget(HW_FOOTER_RIGHT);
            Tavrin::Widget* headerY = widgets.getWidget(HW_HEADER_BACKDROP_Y);
            Tavrin::Widget* footerY = widgets.getWidget(HW_FOOTER_BACKDROP_Y);
            if (headerLeft == nullptr || footerRight == nullptr || headerY == nullptr || footerY == nullptr)
                continue;
            float const l = leftOf(headerLeft);
            float const r = rightOf(footerRight);
            float const y26 = headerY->getLocalPosition().y;
            float const y16 = footerY->getLocalPosition().y;
            // With edges at -300 and 300 and markers at y 100 and 500, the backdrop becomes 600 by
            // 400, centred on (0, 300).
            backdrop->setBaseSize(Tavrin::Vector2(r - l, y16 - y26));
            backdrop->setLocalPosition(Tavrin::Vector2((l + r) / 2.0f, (y26 + y16) / 2.0f));
        } else if (aChanged) {
            // The horizontal ramp moves only where the vertical one already stands at 1, so the
            // backdrop is held flat and keeps its width.
            backdrop->setBaseSize(Tavrin::Vector2(backdrop->getBaseSize().x, 0.0f));
        }
    }
    if (oldC == newC)
        return;
    float const k = clamp01(newC);
    // Blends from the saved colours, not from the current ones, so rounding can't build up and k 0
    // restores them exactly.
    for (auto const& entry : mSavedColors) {
        Tavrin::Color const first = blend(entry.second.first, mTransitionColor, k);
        Tavrin::Color const second = blend(entry.second.second, mTransitionColor, k);
        if (auto* label = dynamic_cast<Tavrin::Widget_Label*>(entry.first)) {
            label->setTextColor(second);
            if (!label->getBGTexture().isNull())
                label->setBGColor(first);
        } else if (auto* button = dynamic_cast<Tavrin::Widget_PushButton*>(entry.first)) {
            button->setNormalColor(first);
            button->setTextColor(second);
        }
    }
}

void Screen_ScrollGroup::_stepArrows()
{
    Tavrin::WidgetManager& widgets = widgetManager();
    Tavrin::Widget* viewport = widgets.getWidget(LW_VIEWPORT);
    Tavrin::Widget* group = widgets.getWidget(LW_GROUP_FIRST + mCurrentTab);
    if (viewport == nullptr || group == nullptr)
        return;
    float const h = Tavrin::ScreenCoord::sScreenSize.y;
    // Both bounds are refreshed first, as the arrow and row tests below read them.
    viewport->_updateAABB();
    group->_updateAABB();
    Tavrin::AABB const& view = viewport->getBounds();
    Tavrin::AABB const& content = group->getBounds();
    Tavrin::Widget* up = widgets.getWidget(LW_UP_ARROW_FIRST + mCurrentTab);
    Tavrin::Widget* down = widgets.getWidget(LW_DOWN_ARROW_FIRST + mCurrentTab);
    // Probes a point a tenth of the screen height inside the content's top. With h 800 and the
    // view starting at 0, content at -200 is probed at -120 and shows the arrow; at -50 the probe
    // is at 30 and hides it.
    if (up != nullptr)
        up->setVisible(!view.contains(Tavrin::Vector2(content.min.x, content.min.y + 0.1f * h)));
    if (down != nullptr)
        down->setVisible(!view.contains(Tavrin::Vector2(content.max.x, content.max.y - 0.1f * h)));
    // Rows scrolled wholly out of the list area are neither drawn nor pressed.
    if (auto* items = dynamic_cast<Tavrin::Widget_Group*>(group)) {
        for (Tavrin::Widget_Group::WidgetInfo const& member : items->getMembers()) {
            member.widget->_updateAABB();
            // Set on each call, so a row's visibility changed elsewhere lasts only until the next
            // one.
            member.widget->setVisible(view.intersects(member.widget->getBounds()));
        }
    }
    // Maps the sine from -1..1 to 0..1; one full pulse takes about 1.57 units of the clock.
    float const e = clamp01((std::sin(4.0f * mPulseClock) + 1.0f) / 2.0f);
    Tavrin::Color const colour = blend(mPulseColor, Tavrin::Color::White, e);
    // Either arrow may be null here; the cast then yields null and the arrow is skipped.
    for (Tavrin::Widget* arrow : {up, down})
        if (auto* label = dynamic_cast<Tavrin::Widget_Label*>(arrow))
            label->setBGColor(colour);
}

} // namespace Varno
