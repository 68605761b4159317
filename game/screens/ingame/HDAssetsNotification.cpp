// The high-definition assets notice: its widgets, phases and cross-fades.
#include "game/screens/ingame/HDAssetsNotification.h"

#include "engine/core/MessageCategory.h"
#include "engine/widgets/Widget_Label.h"
#include "engine/widgets/Widget_ProgressBar.h"
#include "engine/widgets/Widget_PushButton.h"

#include <algorithm>

namespace Varno {

namespace {

// Runs a notice that shows a message with two buttons and can cross-fade to a progress bar with
// its text. Two state machines work side by side: mPhase here picks what is displayed, while the
// base class moves the panel in and out. goNotify puts the message display back and starts the
// entry; setPhase, called from outside, begins a fade or the final hold. update advances the phase
// and then hands over to the base's update. The layout must be loaded first, because widgetsLoaded
// supplies the label and the colours the fades work with.
Tavrin::Color const kClear(0, 0, 0, 0);

uint8_t blendChannel(uint8_t from, uint8_t to, float f)
{
    // Linear mix, truncated to a whole number: from 255 to 0 at f = 0.5 gives 127.5, stored as
    // 127. The clamp keeps the value in a byte if f lies outside 0 to 1.
    int const value = static_cast<int>(from + (static_cast<float>(to) - from) * f);
    return static_cast<uint8_t>(std::min(255, std::max(0, value)));
}

Tavrin::Color blend(Tavrin::Color const& from, Tavrin::Color const& to, float f)
{
    return Tavrin::Color(blendChannel(from.r, to.r, f), blendChannel(from.g, to.g, f), blendChannel(from.b, to.b, f),
                         blendChannel(from.a, to.a, f));
}

} // namespace

HDAssetsNotification::HDAssetsNotification() : Tavrin::MessageReceiver(MESSAGE_CATEGORY)
{
    // Its owner sets no behaviour; without a base scale the label would be drawn at size 0.
    NotificationTransitionBehavior enter;
    enter.baseScale = Tavrin::Vector2(1.0f, 1.0f);
    setEnterBehavior(enter);
}

HDAssetsNotification::~HDAssetsNotification() = default;

Tavrin::Widget* HDAssetsNotification::_widget(int id)
{
    return getWidgetManager().getWidget(id);
}

void HDAssetsNotification::widgetsLoaded()
{
    // The layout's colours are saved here, before a fade overwrites them; they are the fades' end
    // points and what goNotify restores.
    if (auto* button = dynamic_cast<Tavrin::Widget_PushButton*>(_widget(HW_FIRST_BUTTON)))
        mButtonTextColor = button->getTextColor();
    auto* label = dynamic_cast<Tavrin::Widget_Label*>(_widget(HW_MESSAGE));
    if (label != nullptr)
        mLabelTextColor = label->getTextColor();
    // The base picks a label by itself just for a layout of a root and one widget, so this larger
    // one has to name its own. A null label makes goNotify stop before the entry.
    setLabel(label);
}

void HDAssetsNotification::handleEvent(int widgetId, Tavrin::Widget::WidgetActionRet const&, Tavrin::Widget*)
{
    // Moves the base's state on by one, so a press while the notice is showing starts its exit.
    // The first button does nothing here.
    if (widgetId == HW_SECOND_BUTTON)
        goToNextState();
}

bool HDAssetsNotification::messageRx(Tavrin::Message const&)
{
    return false;
}

void HDAssetsNotification::setPhase(int phase)
{
    mPhase = phase;
    // A fade must start from f = 0 and the hold must count its full time, so the timer restarts
    // with each phase.
    mPhaseTimer = 0.0f;
}

void HDAssetsNotification::goNotify(std::string const& text, float duration)
{
    auto* first = dynamic_cast<Tavrin::Widget_PushButton*>(_widget(HW_FIRST_BUTTON));
    auto* second = dynamic_cast<Tavrin::Widget_PushButton*>(_widget(HW_SECOND_BUTTON));
    auto* message = dynamic_cast<Tavrin::Widget_Label*>(_widget(HW_MESSAGE));
    auto* bar = dynamic_cast<Tavrin::Widget_ProgressBar*>(_widget(HW_PROGRESS_BAR));
    auto* progressText = dynamic_cast<Tavrin::Widget_Label*>(_widget(HW_PROGRESS_TEXT));
    // The phases past the message leave widgets faded and hidden, so colours and visibility are
    // both put back. While still in the message phase nothing has been altered and this is
    // skipped.
    if (mPhase != HP_MESSAGE) {
        // Back to the message display.
        for (Tavrin::Widget_PushButton* button : {first, second}) {
            if (button == nullptr)
                continue;
            button->setNormalColor(Tavrin::Color::White);
            button->setVisible(true);
        }
        if (first != nullptr)
            first->setTextColor(mButtonTextColor);
        if (message != nullptr) {
            message->setTextColor(mLabelTextColor);
            message->setVisible(true);
        }
        if (progressText != nullptr) {
            progressText->setTextColor(kClear);
            progressText->setVisible(false);
        }
        if (bar != nullptr) {
            bar->setColor(kClear);
            bar->setVisible(false);
            bar->updateValue(0.0f);
        }
        mPhase = HP_MESSAGE;
        mPhaseTimer = 0.0f;
    }
    if (getLabel() == nullptr)
        return;
    // Shown as it stands: this notice neither wraps nor scales its text.
    getLabel()->setText(text);
    _setDisplayDuration(duration);
    _setStartPosition(getEnterBehavior().startPosition);
    _placeRoot(_startPosition());
    _setState(NS_ENTER);
}

int HDAssetsNotification::update(float dt)
{
    // f is taken before dt is added, so a fade's first update paints f = 0. With dt = 0.25 the
    // second paints 0.5 and brings the timer to 0.5, which ends the phase.
    float const f = std::min(1.0f, std::max(0.0f, mPhaseTimer / TRANSITION_TIME));
    auto* first = dynamic_cast<Tavrin::Widget_PushButton*>(_widget(HW_FIRST_BUTTON));
    auto* second = dynamic_cast<Tavrin::Widget_PushButton*>(_widget(HW_SECOND_BUTTON));
    auto* message = dynamic_cast<Tavrin::Widget_Label*>(_widget(HW_MESSAGE));
    auto* bar = dynamic_cast<Tavrin::Widget_ProgressBar*>(_widget(HW_PROGRESS_BAR));
    auto* progressText = dynamic_cast<Tavrin::Widget_Label*>(_widget(HW_PROGRESS_TEXT));
    switch (mPhase) {
    case HP_MESSAGE_FADING_OUT:
        for (Tavrin::Widget_PushButton* button : {first, second})
            if (button != nullptr)
                button->setNormalColor(blend(Tavrin::Color::White, kClear, f));
        if (first != nullptr)
            first->setTextColor(blend(mButtonTextColor, kClear, f));
        if (message != nullptr)
            message->setTextColor(blend(mLabelTextColor, kClear, f));
        mPhaseTimer += dt;
        if (mPhaseTimer >= TRANSITION_TIME) {
            mPhase = HP_PROGRESS_FADING_IN;
            mPhaseTimer = 0.0f;
            for (Tavrin::Widget* widget : {static_cast<Tavrin::Widget*>(message), static_cast<Tavrin::Widget*>(first),
                                           static_cast<Tavrin::Widget*>(second)})
                if (widget != nullptr)
                    widget->setVisible(false);
            // Made clear before being made visible, so the progress widgets do not flash at full
            // colour ahead of their fade.
            if (progressText != nullptr) {
                progressText->setTextColor(kClear);
                progressText->setVisible(true);
            }
            if (bar != nullptr) {
                bar->setColor(kClear);
                bar->setVisible(true);
            }
        }
        break;
    case HP_PROGRESS_FADING_IN:
        if (progressText != nullptr)
            progressText->setTextColor(blend(kClear, mLabelTextColor, f));
        if (bar != nullptr)
            bar->setColor(blend(kClear, Tavrin::Color::White, f));
        mPhaseTimer += dt;
        if (mPhaseTimer >= TRANSITION_TIME) {
            mPhase = HP_PROGRESS;
            mPhaseTimer = 0.0f;
        }
        break;
    case HP_FINISHED:
        mPhaseTimer += dt;
        if (mPhaseTimer > FINISHED_HOLD_TIME) {
            // Leaving HP_FINISHED first means that goToNextState is called once per hold, not on
            // each later update.
            mPhase = HP_DONE;
            goToNextState();
        }
        break;
    // The remaining phases wait here until setPhase or goNotify changes them.
    default:
        break;
    }
    return Notification::update(dt);
}

} // namespace Varno
