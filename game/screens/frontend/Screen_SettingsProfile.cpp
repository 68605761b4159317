// The profile settings: the platform's answers reveal widgets, presses fold
// them away, and the animated list keeps them stacked without gaps.
#include "game/screens/frontend/Screen_SettingsProfile.h"

#include "engine/core/BroadcastManager.h"
#include "engine/core/Logger.h"
#include "engine/core/MemberCallback.h"
#include "engine/core/Message.h"
#include "engine/core/MessageCategory.h"
#include "engine/core/ScreenCoord.h"
#include "engine/core/TextManager.h"
#include "engine/screens/ScreenManager.h"
#include "engine/widgets/WidgetHelper.h"
#include "engine/widgets/WidgetType.h"
#include "engine/widgets/Widget_Group.h"
#include "engine/widgets/Widget_Label.h"
#include "engine/widgets/Widget_PushButton.h"
#include "engine/widgets/Widget_Toggle.h"
#include "game/app/GameSettings.h"
#include "game/app/PageTextSizes.h"
#include "game/app/ScreenSettings.h"
#include "game/screens/frontend/Screen_Settings.h"
#include "platform/ovtv.h"

#include <algorithm>
#include <cmath>

namespace Varno {

using Tavrin::Logger;

// Shows the profile options as a vertical list whose entries appear and fold away at run time.
// Once the layout is built, _finishedLoadingWidgets fills mAnimatedList and broadcasts queries;
// the answers come back through messageRx, which reveals entries, while presses in handleEvent
// collapse them. Each entry's float is both state and clock: a positive value is the seconds left
// of a collapse, and the constants below mark the resting states. _updateWidgetsUsingTimer turns
// those values into scale, visibility and position, and update runs it only while something is
// collapsing.
char const* const Screen_SettingsProfile::LAYOUT_FILE = "/Varno/Data/SN_SettingsProfile.xml";
// The resting values are compared with == throughout. That holds because they are assigned from
// these constants and not reached by arithmetic; a countdown that passes zero is set to COLLAPSED
// in the same step.
float const Screen_SettingsProfile::HIDDEN = -1.0f;
float const Screen_SettingsProfile::SHOWN = 0.0f;
float const Screen_SettingsProfile::COLLAPSED = -2.0f;
float const Screen_SettingsProfile::COLLAPSE_TIME = 1.0f;

namespace {

float const PI = 3.1415927f;
float const HALF_PI = 1.570796f;
// Russian runs longer, so its wrapped lines stand closer.
float const RUSSIAN_LINE_FACTOR = 0.7f;

float clamp01(float value)
{
    return std::min(1.0f, std::max(0.0f, value));
}

void broadcast(int id)
{
    Tavrin::BroadcastManager::getInstancePtr()->messageTx(Tavrin::Message(Tavrin::MessageCategory(16), id));
}

// An answer without the key reads as 0, which messageRx treats like a plain no.
int intAnswer(Tavrin::Message const& message, char const* key)
{
    Tavrin::Property const* value = message.mProperties.getValueForKey(key);
    return value != nullptr ? value->asInt() : 0;
}

} // namespace

Screen_SettingsProfile::Screen_SettingsProfile()
    : ZephScreen(SCREEN_TYPE), Tavrin::MessageReceiver(Tavrin::MessageCategory(16))
{
    mExiting = false;
}

Screen_SettingsProfile::~Screen_SettingsProfile() = default;

void Screen_SettingsProfile::enter()
{
    OVTV_LOG_DBGPrint("[Screen_SettingsProfile] enter\n");
    _buildUI();
}

void Screen_SettingsProfile::_buildUI()
{
    // A rebuilt layout brings new widgets; the old list names destroyed ones.
    mAnimatedList.clear();
    Tavrin::WidgetHelper::loadWidgetsXML(
        LAYOUT_FILE, &widgetManager(),
        Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::MemberCallback<Screen_SettingsProfile>(
            this, &Screen_SettingsProfile::_finishedLoadingWidgets)));
}

void Screen_SettingsProfile::_finishedLoadingWidgets(void* built)
{
    if (built == nullptr || !*static_cast<bool*>(built)) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "Screen_SettingsProfile: layout %s not built", LAYOUT_FILE);
        return;
    }
    Tavrin::WidgetManager& widgets = widgetManager();
    // The factor depends on the language at build time, so the text is wrapped anew with each
    // rebuilt layout.
    float const lineFactor =
        Tavrin::TextManager::getCurrentLanguage() == Tavrin::LANGUAGE_RUSSIAN ? RUSSIAN_LINE_FACTOR : 1.0f;
    for (int id : {int(PW_CLOUD_TEXT), int(PW_FACEBOOK_TEXT)})
        if (auto* text = dynamic_cast<Tavrin::Widget_Label*>(widgets.getWidget(id)))
            ScreenSettings::wrapTextInLabel(text, lineFactor);
    PageTextSizes::apply(LAYOUT_FILE, &widgets);

    for (int group : {int(PW_CLOUD_GROUP), int(PW_FACEBOOK_GROUP)}) {
        auto* holder = dynamic_cast<Tavrin::Widget_Group*>(widgets.getWidget(group));
        if (holder == nullptr) {
            Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "Screen_SettingsProfile: the layout has no group %d", group);
            continue;
        }
        // Members take the four ids after their group's: 130 to 133 for group 129, 140 to 143 for
        // group 139. Ids the layout lacks are skipped.
        for (int member = group + 1; member <= group + 4; ++member)
            if (Tavrin::Widget* widget = widgets.getWidget(member))
                holder->addWidget(widget);
    }

    // The order here is the order on screen, top to bottom. Only the reset button starts shown;
    // the others wait for an answer in messageRx.
    std::pair<int, float> const entries[] = {{PW_RESET, SHOWN},
                                             {PW_DISCONNECT_FACEBOOK, HIDDEN},
                                             {PW_DISCONNECT_TWITTER, HIDDEN},
                                             {PW_CLOUD_GROUP, HIDDEN},
                                             {PW_FACEBOOK_GROUP, HIDDEN}};
    for (auto const& entry : entries)
        if (Tavrin::Widget* widget = widgets.getWidget(entry.first))
            mAnimatedList.emplace_back(widget, entry.second);
    // A step of zero seconds moves no timer but applies the starting states, so hidden entries
    // have no size before the first draw.
    _updateWidgetsUsingTimer(0.0f);

    // These two stand outside the animated list, so their visibility is switched directly and the
    // stacking ignores them.
    for (int id : {int(PW_PLATFORM_SYNC), int(PW_PLATFORM_ACCOUNT)})
        if (Tavrin::Widget* widget = widgets.getWidget(id))
            widget->setVisible(false);

    // The queries go out last because _reveal needs the filled list: an answer handled before that
    // would find no entry and change nothing.
    for (int query : {int(PM_CLOUD_QUERY), int(PM_LOGIN_QUERY), int(PM_FACEBOOK_QUERY), int(PM_TWITTER_QUERY)})
        broadcast(query);
}

void Screen_SettingsProfile::_updateWidgetsUsingTimer(float dt)
{
    if (mAnimatedList.empty())
        return;
    // One hundredth of the screen height. Each entry adds it on both sides of itself, so two
    // full-size neighbours stand two hundredths apart.
    float const gap = 0.01f * Tavrin::ScreenCoord::sScreenSize.y;
    // The first entry anchors the list. It is put back at its own position on each pass, so
    // repeated passes do not shift the stack.
    Tavrin::Vector2 running = mAnimatedList.front().first->getLocalPosition();
    bool first = true;
    for (auto& entry : mAnimatedList) {
        Tavrin::Widget* widget = entry.first;
        float& timer = entry.second;
        if (timer > 0.0f) {
            // The first step of a collapse: no more input, disabled colours.
            if (timer == COLLAPSE_TIME)
                widget->setEnabled(false);
            timer -= dt;
            float const t = timer;
            // The collapse has two halves. With 0.75 s left, fade is 0.5 and alpha 127 while the
            // scale is still 1; from 0.5 s on, alpha is 0 and only the scale changes.
            float const fade = clamp01((t - 0.5f) * 2.0f);
            uint8_t const alpha = static_cast<uint8_t>(std::min(255, std::max(0, int(fade * 255.0f))));
            float const ease = clamp01(2.0f * t);
            // The sine eases the shrinking at both ends: 0.5 s left gives scale 1, 0.25 s gives
            // 0.5, and 0 gives 0. Clamping ease keeps a step that overshoots zero from growing the
            // widget again.
            float const scale = 0.5f + 0.5f * std::sin(ease * PI - HALF_PI);
            // Only push buttons are faded through their colours; a group in the list just shrinks.
            if (widget->getWidgetType() == Tavrin::WT_PUSH_BUTTON) {
                auto* button = static_cast<Tavrin::Widget_PushButton*>(widget);
                Tavrin::Color const faded(alpha, alpha, alpha, alpha);
                button->setDisabledColor(faded);
                button->setDisabledTextColor(faded);
            }
            widget->setLocalScale(Tavrin::Vector2(scale, scale));
            // A collapse that ends exactly on 0 would read as shown again.
            if (timer <= 0.0f)
                timer = COLLAPSED;
        } else if (timer == HIDDEN) {
            widget->setLocalScale(Tavrin::Vector2(0.0f, 0.0f));
            _setVisible(widget, false);
        } else if (timer == SHOWN) {
            widget->setLocalScale(Tavrin::Vector2(1.0f, 1.0f));
            _setVisible(widget, true);
        }
        // An entry in the COLLAPSED state matches no branch above and keeps the zero scale of its
        // last step, so it takes up no room here.
        float const yScale = widget->getLocalScale().y;
        // Half the scaled height plus the scaled gap, added once before and once after the entry.
        // With a gap of 10, full-size entries 100 and 60 high end up 10 + 50 + 10 + 30 = 100
        // apart. As an entry shrinks its step shrinks too, and those below move up smoothly.
        Tavrin::Vector2 const step(0.0f, yScale * gap + yScale * widget->getBaseSize().y * 0.5f);
        if (!first)
            running = running + step;
        first = false;
        if (widget->getWidgetType() == Tavrin::WT_GROUP)
            static_cast<Tavrin::Widget_Group*>(widget)->setLocalPosition(running);
        else
            widget->setLocalPosition(running);
        running = running + step;
    }
}

void Screen_SettingsProfile::_setVisible(Tavrin::Widget* widget, bool visible)
{
    // A group shows and hides its members with it.
    if (widget->getWidgetType() == Tavrin::WT_GROUP)
        static_cast<Tavrin::Widget_Group*>(widget)->setVisible(visible);
    else
        widget->setVisible(visible);
}

bool Screen_SettingsProfile::_isCollapsing() const
{
    for (auto const& entry : mAnimatedList)
        if (entry.second > 0.0f)
            return true;
    return false;
}

// Asking for the old value as well makes the change conditional: an entry in another state is left
// alone and the caller learns of it through false.
bool Screen_SettingsProfile::_retime(Tavrin::Widget* widget, float from, float to)
{
    for (auto& entry : mAnimatedList)
        if (entry.first == widget && entry.second == from) {
            entry.second = to;
            return true;
        }
    return false;
}

// Works only from HIDDEN, so a repeated answer changes nothing and a folded entry stays folded.
// The layout pass runs at once because update makes none while nothing collapses.
void Screen_SettingsProfile::_reveal(int widgetId)
{
    Tavrin::Widget* widget = widgetManager().getWidget(widgetId);
    if (widget != nullptr && _retime(widget, HIDDEN, SHOWN))
        _updateWidgetsUsingTimer(0.0f);
}

// Works only from SHOWN, so a second press cannot restart a running collapse and a hidden entry is
// not brought up just to fold away. The movement itself starts with the next update that makes a
// layout pass.
void Screen_SettingsProfile::_collapse(int widgetId)
{
    Tavrin::Widget* widget = widgetManager().getWidget(widgetId);
    if (widget != nullptr)
        _retime(widget, SHOWN, COLLAPSE_TIME);
}

float Screen_SettingsProfile::timerOf(int widgetId)
{
    Tavrin::Widget* widget = widgetManager().getWidget(widgetId);
    for (auto const& entry : mAnimatedList)
        if (entry.first == widget)
            return entry.second;
    return HIDDEN;
}

void Screen_SettingsProfile::update(float elapsedSeconds, bool)
{
    widgetManager().update(elapsedSeconds);
    // Between collapses the list stands as its last layout left it.
    if (!Tavrin::ScreenManager::isTransitioning() && _isCollapsing())
        _updateWidgetsUsingTimer(elapsedSeconds);
}

void Screen_SettingsProfile::draw(int layer)
{
    if (layer == 0)
        return;
    drawWidgetsOverScreen();
}

void Screen_SettingsProfile::exit()
{
    // The setting is read on the way out, so a switch flipped during this visit counts.
    if (GameSettings::getCloudSyncSetting())
        broadcast(PM_CLOUD_SYNC);
}

void Screen_SettingsProfile::backKeyPressed()
{
    if (mExiting || Tavrin::ScreenManager::isTransitioning())
        return;
    // Set before leaving, so that further back presses are ignored.
    mExiting = true;
    ScreenSettings::goSettings(false, Tavrin::PropertyList());
}

void Screen_SettingsProfile::_updateCloudButton()
{
    if (auto* toggle = dynamic_cast<Tavrin::Widget_Toggle*>(widgetManager().getWidget(PW_CLOUD_TOGGLE)))
        Screen_Settings::_updateToggleLabel(&widgetManager(), toggle, PW_CLOUD_LABEL);
}

void Screen_SettingsProfile::_updateFacebookPostsToggle()
{
    if (auto* toggle = dynamic_cast<Tavrin::Widget_Toggle*>(widgetManager().getWidget(PW_FACEBOOK_TOGGLE)))
        Screen_Settings::_updateToggleLabel(&widgetManager(), toggle, PW_FACEBOOK_LABEL);
}

void Screen_SettingsProfile::handleEvent(int widgetId, Tavrin::Widget::WidgetActionRet const& ret, Tavrin::Widget*)
{
    switch (widgetId) {
    case PW_BACK:
        backKeyPressed();
        break;
    case PW_RESET:
        ScreenSettings::goSettingsReset(true);
        break;
    case PW_DISCONNECT_FACEBOOK:
        broadcast(PM_DISCONNECT_FACEBOOK);
        // A negative value means no choice is stored: messageRx then leaves the publishing group
        // hidden even if a later answer reports a login.
        GameSettings::setAllowFacebookPublishing(-1);
        _collapse(PW_DISCONNECT_FACEBOOK);
        _collapse(PW_FACEBOOK_GROUP);
        break;
    case PW_DISCONNECT_TWITTER:
        broadcast(PM_DISCONNECT_TWITTER);
        _collapse(PW_DISCONNECT_TWITTER);
        break;
    case PW_CLOUD_TOGGLE:
        GameSettings::setCloudSyncSetting(ret.boolValue);
        _updateCloudButton();
        break;
    case PW_FACEBOOK_TOGGLE:
        // Both 0 and the unset -1 turn into 1, and only 1 turns into 0. The press flips the stored
        // value and does not read the widget's own state, unlike the cloud switch above.
        GameSettings::setAllowFacebookPublishing(GameSettings::getAllowFacebookPublishing() != 1 ? 1 : 0);
        _updateFacebookPostsToggle();
        break;
    case PW_PLATFORM_SYNC:
        broadcast(PM_SYNC_BUTTON);
        break;
    case PW_PLATFORM_ACCOUNT:
        broadcast(PM_ACCOUNT_BUTTON);
        break;
    default:
        break;
    }
}

// A recognised answer returns true even when it says no, since it has been dealt with. Other ids
// of the category, among them this screen's own queries, return false.
bool Screen_SettingsProfile::messageRx(Tavrin::Message const& message)
{
    switch (message.mId) {
    case PM_FACEBOOK_ANSWER:
        if (intAnswer(message, "isLoggedIn") == 1) {
            _reveal(PW_DISCONNECT_FACEBOOK);
            int const publishing = GameSettings::getAllowFacebookPublishing();
            // 0 and 1 are both stored choices and show the group with its switch off or on; -1
            // keeps it hidden.
            if (publishing >= 0) {
                _reveal(PW_FACEBOOK_GROUP);
                if (auto* toggle = dynamic_cast<Tavrin::Widget_Toggle*>(widgetManager().getWidget(PW_FACEBOOK_TOGGLE)))
                    toggle->setOn(publishing == 1);
                _updateFacebookPostsToggle();
            }
        }
        return true;
    case PM_CLOUD_ANSWER:
        if (intAnswer(message, "iCloudAvailable") == 1) {
            _reveal(PW_CLOUD_GROUP);
            if (auto* toggle = dynamic_cast<Tavrin::Widget_Toggle*>(widgetManager().getWidget(PW_CLOUD_TOGGLE)))
                toggle->setOn(GameSettings::getCloudSyncSetting());
            _updateCloudButton();
        }
        return true;
    case PM_TWITTER_ANSWER:
        if (intAnswer(message, "isLoggedInTwitter") == 1)
            _reveal(PW_DISCONNECT_TWITTER);
        return true;
    case PM_LOGIN_ANSWER:
        if (intAnswer(message, "loggedIn") == 1)
            if (Tavrin::Widget* account = widgetManager().getWidget(PW_PLATFORM_ACCOUNT))
                account->setVisible(true);
        return true;
    default:
        return false;
    }
}

} // namespace Varno
