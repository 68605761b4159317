// The results pop-up's buttons and back key, and the hand-over of a replay or
// the next level to the in-game screen once the widgets have slid out.
#include "game/screens/ingame/Screen_Popup.h"

#include "engine/animation/SkeletonActor.h"
#include "engine/core/Logger.h"
#include "engine/screens/ScreenManager.h"
#include "game/app/GameSettings.h"
#include "game/app/ScreenSettings.h"
#include "game/screens/ingame/Screen_Game.h"

namespace Varno {

using Tavrin::Logger;
using Tavrin::Property;
using Tavrin::PropertyList;
using Tavrin::Vector2;

// Turns button presses into a way out of the pop-up. Replay and next level set mLeaving and slide
// the widgets out; when mExitTimer runs off, the per-frame update asks the in-game screen for the
// level, then waits until it has finished loading before switching to it. The back key leaves
// mLeaving false and navigates at once, so the same timer runs off without a hand-over. If there
// is no in-game screen, the hand-over falls back on the back key's destinations.
void Screen_Popup::_updateHandOver(float dt)
{
    Screen_Game* game = _gameScreen();
    if (mExitTimer > 0.0f) {
        mExitTimer -= dt;
        if (mExitTimer <= 0.0f && mLeaving) {
            // From here _updateCharacters() no longer places the hero and draw() no longer draws
            // him.
            mVarnoFollowsPanel = false;
            if (game == nullptr) {
                // Nothing to hand over to: leave the way the back key does.
                Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING,
                               "Screen_Popup: no in-game screen to %s; leaving as by the back key",
                               mReplay ? "replay" : "go on");
                mLeaving = false;
                _navigateBack();
                return;
            }
            if (mReplay)
                game->replayLevel(false);
            else
                game->nextLevel(false, false);
        }
    }
    // Pauses the in-game screen's drawing once, on the step in which the timer crosses zero.
    if (mDrawPauseTimer > 0.0f) {
        mDrawPauseTimer -= dt;
        if (mDrawPauseTimer <= 0.0f && game != nullptr)
            game->setIsDrawPause(true);
    }
    // The exit timer is tested too because before the request goes out finishedLoading() could
    // still speak for the level just played. Clearing mLeaving makes the switch happen once.
    if (mLeaving && mExitTimer <= 0.0f && game != nullptr && game->finishedLoading()) {
        mLeaving = false;
        game->setIsDrawPause(false);
        ScreenSettings::goGame(PropertyList());
    }
    if (mProfileTimer > 0.0f) {
        mProfileTimer -= dt;
        if (mProfileTimer <= 0.0f)
            ScreenSettings::goSettingsProfile(true);
    }
}

void Screen_Popup::handleFocus(Tavrin::Widget* widget, Tavrin::FocusEvent event)
{
    // The panel's focus events stop here and do not reach the base class; its taps are answered in
    // handleEvent().
    if (widget == nullptr || widget == _widget(PW_PANEL))
        return;
    ZephScreen::handleFocus(widget, event);
}

void Screen_Popup::handleEvent(int id, Tavrin::Widget::WidgetActionRet const&, Tavrin::Widget*)
{
    // Once replay or next level is chosen, further presses are ignored until the hand-over clears
    // the flag.
    if (mLeaving)
        return;
    switch (id) {
    case PW_REPLAY:
        mLeaving = true;
        mReplay = true;
        mButtonPressed = true;
        // One whole screen height; next level sends the panel the opposite way.
        _animateWidgetsOut(Vector2(0.0f, -2.0f));
        if (mLiked)
            _sendLikeLevelMessage(PM_LIKE_COUNT);
        break;
    case PW_NEXT:
        mButtonPressed = true;
        // mLeaving is set only when there is a level to go on to. Otherwise the chapter selection
        // opens at once and the exit timer ends without a hand-over, though the widgets slide out
        // in both cases.
        if (GameSettings::nextLevelUnlockable()) {
            mLeaving = true;
            mReplay = false;
        } else {
            ScreenSettings::goChapterSelect(false, PropertyList());
        }
        _animateWidgetsOut(Vector2(0.0f, 2.0f));
        break;
    case PW_BACK:
        // Has to run before the flag is set, because backKeyPressed() does nothing once
        // mButtonPressed is true.
        backKeyPressed();
        mButtonPressed = true;
        break;
    case PW_COLLECTIBLES:
        mButtonPressed = true;
        ScreenSettings::goCollectiblesWithType(PW_COLLECTIBLES, true);
        break;
    case PW_MAIN_MENU:
        ScreenSettings::goMainMenu(false);
        mButtonPressed = true;
        break;
    case PW_LIKE:
        // A pending like blocks a second one. The press only asks whether the network is there,
        // and the button is hidden at once without waiting for the reply.
        if (!mLikePending) {
            PropertyList analytics;
            analytics.setValueForKey("Event", Property(std::string("navigation_action")));
            analytics.setValueForKey("button_pressed", Property(std::string("like_button")));
            analytics.setValueForKey("from_location", Property(GameSettings::currentLevelPackName));
            // Counted from one: index 0 is reported as 1.
            analytics.setValueForKey("message", Property(GameSettings::currentLevelIndex + 1));
            _sendMessage(PM_ANALYTICS, analytics);
            mLikePending = true;
            _sendMessage(PM_NETWORK_CHECK, PropertyList());
            mUserLikes = true;
            if (Tavrin::Widget* like = _widget(PW_LIKE)) {
                like->setEnabled(false);
                like->setVisible(false);
            }
        }
        break;
    case PW_PANEL:
        if (mVarno != nullptr) {
            // Hero and balloon share this flag. Taps are ignored until the animation event
            // callback reports the end of the running animation.
            if (!mTapAnimationPlaying) {
                mTapAnimationPlaying = true;
                mVarno->playAnimationFromGroup(mVarnoHeadUp ? "TapTubeHeadUp" : "TapTubeHeadDown", Tavrin::APM_ONCE, -1,
                                               false);
            }
        } else if (mIsBonus && mPuffwicke && !mTapAnimationPlaying) {
            mTapAnimationPlaying = true;
            mPuffwicke->playAnimationFromGroup("Tap", Tavrin::APM_ONCE, -1, false);
        }
        break;
    default:
        break;
    }
}

void Screen_Popup::backKeyPressed()
{
    // Ignored after a button that set mButtonPressed, during an exit already begun and during a
    // screen transition, so the way out is taken once.
    if (mButtonPressed || mExiting || Tavrin::ScreenManager::isTransitioning())
        return;
    mExiting = true;
    _animateWidgetsOut(Vector2(0.0f, -2.0f));
    _navigateBack();
}

// The bonus test comes first, so a level flagged as both bonus and secret leads to the chapter
// selection.
void Screen_Popup::_navigateBack()
{
    if (GameSettings::currentLevelIsBonus)
        ScreenSettings::goChapterSelect(false, PropertyList());
    else if (GameSettings::currentLevelIsSecret)
        ScreenSettings::goMainMenu(false);
    else
        ScreenSettings::goLevelSelect(false);
}

} // namespace Varno
