// The progress reset: the sequence, the two dialogues, the wipe and its
// outcome, the jiggle of pressed buttons and the way back.
#include "game/screens/frontend/Screen_SettingsReset.h"

#include "engine/core/AchievementManager.h"
#include "engine/core/BroadcastManager.h"
#include "engine/core/Curve.h"
#include "engine/core/CurveManager.h"
#include "engine/core/Logger.h"
#include "engine/core/MemberCallback.h"
#include "engine/core/Message.h"
#include "engine/core/MessageCategory.h"
#include "engine/core/TextManager.h"
#include "engine/screens/ScreenManager.h"
#include "engine/sound/SoundManager.h"
#include "engine/widgets/WidgetHelper.h"
#include "game/app/GameConstants.h"
#include "game/app/GameSettings.h"
#include "game/app/GraphicsLevel.h"
#include "game/app/PageTextSizes.h"
#include "game/app/ProgressResetResult.h"
#include "game/app/ScreenSettings.h"
#include "platform/ovtv.h"

#include <algorithm>

namespace Varno {

using Tavrin::Logger;

// Guards the wipe of the player's progress behind a button sequence and a question. handleEvent
// counts correct presses in mProgress and opens the confirming dialogue when the sequence is
// complete; the dialogue's answer arrives in messageRx, which calls _wipe. That opens a second
// dialogue with the outcome, and its OK starts a countdown that update runs down before going
// back. Apart from this, each panel press starts a jiggle timer that update turns into a scale.
char const* const Screen_SettingsReset::LAYOUT_FILE = "/Varno/Data/SN_SettingsReset.xml";
char const* const Screen_SettingsReset::JIGGLE_CURVE = "/Varno/Curves/one_to_one_bounce_fade.xml";
// Offsets from RW_FIRST_BUTTON, so the widgets to press are 115, 112 and 117, in that order.
int const Screen_SettingsReset::RESET_ORDER[3] = {5, 2, 7};

namespace {

enum DialogueType : int { DT_OK = 0, DT_YES_NO = 1 };

void openDialogue(int type, char const* header, char const* body, int id)
{
    Tavrin::PropertyList dialogue;
    dialogue.setValueForKey("DialogueType", Tavrin::Property(type));
    dialogue.setValueForKey("Header", Tavrin::Property(Tavrin::TextManager::getString(header)));
    dialogue.setValueForKey("Body", Tavrin::Property(Tavrin::TextManager::getString(body)));
    // The id is what messageRx compares through hasId to tell which of the two dialogues was
    // answered.
    dialogue.setValueForKey("ID", Tavrin::Property(id));
    ScreenSettings::goDialogue(dialogue);
}

// A message without an "ID" matches neither dialogue, so answers to questions asked elsewhere are
// left to others.
bool hasId(Tavrin::Message const& message, int id)
{
    Tavrin::Property const* value = message.mProperties.getValueForKey("ID");
    return value != nullptr && value->asInt() == id;
}

} // namespace

Screen_SettingsReset::Screen_SettingsReset()
    : ZephScreen(SCREEN_TYPE), Tavrin::MessageReceiver(Tavrin::MessageCategory(16))
{
    mExiting = false;
}

Screen_SettingsReset::~Screen_SettingsReset() = default;

void Screen_SettingsReset::enter()
{
    OVTV_LOG_DBGPrint("[Screen_SettingsReset] enter\n");
    // The curve may still be missing when the first button is pressed; update checks for that and
    // leaves the scale at 1.
    Tavrin::CurveManager::getInstancePtr()->getCurve(
        &mJiggleCurve, JIGGLE_CURVE,
        Tavrin::SharedPtr<Tavrin::Callback>(
            new Tavrin::MemberCallback<Screen_SettingsReset>(this, &Screen_SettingsReset::_curveLoadCallback)));
    _buildUI();
}

void Screen_SettingsReset::_buildUI()
{
    // A rebuilt layout brings new buttons; old timers name destroyed ones.
    mJiggleTimers.clear();
    Tavrin::WidgetHelper::loadWidgetsXML(
        LAYOUT_FILE, &widgetManager(),
        Tavrin::SharedPtr<Tavrin::Callback>(
            new Tavrin::MemberCallback<Screen_SettingsReset>(this, &Screen_SettingsReset::_finishedLoadingWidgets)));
}

void Screen_SettingsReset::_finishedLoadingWidgets(void* built)
{
    if (built == nullptr || !*static_cast<bool*>(built)) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "Screen_SettingsReset: layout %s not built", LAYOUT_FILE);
        return;
    }
    // The note reads at the instruction's size, or both at the note's where
    // the note alone would run past its box.
    PageTextSizes::apply(LAYOUT_FILE, &widgetManager());
}

void Screen_SettingsReset::handleEvent(int widgetId, Tavrin::Widget::WidgetActionRet const&, Tavrin::Widget* widget)
{
    if (widgetId == RW_BACK) {
        backKeyPressed();
        return;
    }
    if (widgetId < RW_FIRST_BUTTON || widgetId > RW_LAST_BUTTON)
        return;
    if (widget != nullptr)
        mJiggleTimers[widget] = GC::JIGGLE_DURATION;
    Tavrin::SoundManager* sounds = Tavrin::SoundManager::getInstancePtr();
    int const index = widgetId - RW_FIRST_BUTTON;
    // mProgress stays between 0 and 2 here, because it returns to 0 as soon as it reaches the
    // length of the sequence.
    if (index == RESET_ORDER[mProgress]) {
        ++mProgress;
        sounds->playSoundFromGroup(RS_CLICK_GROUP, 1.0f, 1.0f);
        if (mProgress >= RESET_LENGTH) {
            // Cleared before the question is asked, so a player who declines has to enter the
            // whole sequence again.
            mProgress = 0;
            openDialogue(DT_YES_NO, "ARE_YOU_SURE", "CANNOT_BE_UNDONE", RD_CONFIRM);
        }
    } else if (mProgress > 0) {
        // A wrong press is not taken as a new beginning: after 5, 5 the count is 0, and a third 5
        // is needed to reach 1. With nothing entered yet, a wrong button only clicks, which gives
        // no hint that a sequence exists.
        mProgress = 0;
        sounds->playSoundSpecific(RS_ERROR_GROUP, RS_ERROR_INDEX, 1.0f);
    } else {
        sounds->playSoundFromGroup(RS_CLICK_GROUP, 1.0f, 1.0f);
    }
}

// Any earlier outcome is forgotten first, so lastSucceeded speaks for this attempt. It is read
// straight after the broadcast, so the receiver must have finished the reset by the time messageTx
// returns.
void Screen_SettingsReset::_wipe()
{
    ProgressResetResult::forget();
    Tavrin::BroadcastManager::getInstancePtr()->messageTx(
        Tavrin::Message(Tavrin::MessageCategory(16), RM_RESET_PROGRESS));
    if (!ProgressResetResult::lastSucceeded()) {
        // The old file is still there: nothing else is reset, and the player is told so.
        Logger::printf(Logger::TAG_GAME, Logger::LOG_ERROR, "Screen_SettingsReset: the save file was not replaced; progress kept");
        OVTV_LOG_DBGPrint("[Screen_SettingsReset] reset failed\n");
        openDialogue(DT_OK, "RESET", "RESET_FAILED", RD_NOTICE);
        return;
    }
    // Achievements and the graphics flag change only after the save file was replaced, so a failed
    // reset leaves them as they were.
    Tavrin::AchievementManager::getInstancePtr()->resetAchievementProgress();
    GraphicsLevel::setFlag(RESET_GRAPHICS_FLAG);
    OVTV_LOG_DBGPrint("[Screen_SettingsReset] reset done\n");
    openDialogue(DT_OK, "RESET", "GAME_IS_RESET", RD_NOTICE);
}

bool Screen_SettingsReset::messageRx(Tavrin::Message const& message)
{
    if (message.mId == RM_YES) {
        if (!hasId(message, RD_CONFIRM))
            return false;
        _wipe();
        return true;
    }
    // Both outcomes use the same notice id, so the screen goes back after a failure as well as
    // after a success.
    if (message.mId == RM_OK) {
        if (!hasId(message, RD_NOTICE))
            return false;
        GameSettings::setLanguageInDB();
        mReturnCountdown = RETURN_UPDATES;
        return true;
    }
    return false;
}

void Screen_SettingsReset::update(float elapsedSeconds, bool)
{
    // From 3 the count falls to 2, 1 and 0, so the third update after the OK leaves.
    if (mReturnCountdown > 0) {
        --mReturnCountdown;
        if (mReturnCountdown <= 0) {
            // Must be idle again before the call, because backKeyPressed refuses while the count
            // is 0 or more.
            mReturnCountdown = -1;
            backKeyPressed();
        }
    }
    widgetManager().update(elapsedSeconds);
    for (auto& entry : mJiggleTimers) {
        // Finished entries stay in the map at exactly 0 and are passed over, so the button keeps
        // the scale its last step gave it.
        if (entry.second <= 0.0f)
            continue;
        entry.second = std::max(0.0f, entry.second - elapsedSeconds);
        // k is the share of time left, so the curve is read at 1 - k, running from 0 to 1 over the
        // jiggle.
        float const k = std::min(1.0f, std::max(0.0f, entry.second / GC::JIGGLE_DURATION));
        float const e = mJiggleCurve.isNull() ? 1.0f : mJiggleCurve->evaluate(1.0f - k);
        // A curve value of 1 means no distortion. Above it the button gets wider and lower by the
        // same amount: g = 0.1 aims at 1.1 by 0.9.
        float const g = (e - 1.0f) * GC::JIGGLE_CURVE_FACTOR;
        Tavrin::Widget* button = entry.first;
        Tavrin::Vector2 const scale = button->getLocalScale();
        // The offset is the target minus the current scale, so it is measured afresh each update
        // and the distortions do not add up.
        button->applyScaleOffset(Tavrin::Vector2(1.0f + g - scale.x, 1.0f - g - scale.y));
    }
}

void Screen_SettingsReset::draw(int layer)
{
    if (layer == 0)
        return;
    drawWidgetsOverScreen();
}

void Screen_SettingsReset::backKeyPressed()
{
    // While the countdown runs the back key does nothing; the screen is about to leave by itself.
    if (mExiting || mReturnCountdown >= 0 || Tavrin::ScreenManager::isTransitioning())
        return;
    mExiting = true;
    ScreenSettings::goSettingsProfile(false);
}

} // namespace Varno
