// The in-game screen's display: its layout, the level title, the goal icons,
// the widget events and the back key, and the lookups of its widgets.
#include "game/screens/ingame/Screen_Game.h"

#include "game/screens/ingame/Screen_GameInternal.h"

#include "engine/animation/SkeletonActor.h"
#include "engine/core/Logger.h"
#include "engine/core/ScreenCoord.h"
#include "engine/core/StringHelper.h"
#include "engine/core/TextManager.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/CameraController.h"
#include "engine/screens/ScreenManager.h"
#include "engine/sound/SoundManager.h"
#include "engine/widgets/WidgetHelper.h"
#include "engine/widgets/Widget_FingerCatcher.h"
#include "engine/widgets/Widget_Label.h"
#include "engine/widgets/Widget_Slider.h"
#include "game/app/GameSettings.h"
#include "game/app/ScreenSettings.h"
#include "game/world/GameState.h"
#include "game/world/World.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace Varno {

using Tavrin::Logger;
using Tavrin::Property;
using Tavrin::PropertyList;
using Tavrin::Vector2;
using namespace detail::game_screen;

namespace {

uint8_t channel(int base, float alpha)
{
    int const value = static_cast<int>(static_cast<float>(base) * alpha);
    return static_cast<uint8_t>(std::min(255, std::max(0, value)));
}

} // namespace

std::string detail::game_screen::currentLevelTitle()
{
    if (GameSettings::currentLevelName != "NULL")
        return Tavrin::TextManager::getString(GameSettings::currentLevelName);
    int const index = GameSettings::currentLevelIndex;
    if (index < 0 || static_cast<size_t>(index) >= GameSettings::mLevelList.size())
        return std::string();
    return Tavrin::StringHelper::removePath(
        Tavrin::StringHelper::removeExtension(GameSettings::mLevelList[static_cast<size_t>(index)]));
}

std::string detail::game_screen::currentLevelShorthand()
{
    return GameSettings::levelShorthand(GameSettings::currentLevelPackIndex, GameSettings::currentLevelIndex,
                                        static_cast<int>(GameSettings::currentStoryline),
                                        GameSettings::currentLevelIsBonus, true);
}

// ---- Display and widget events --------------------------------------------------

void Screen_Game::_buildUI()
{
    Tavrin::WidgetHelper::loadWidgetsXML(LAYOUT_FILE, &widgetManager(),
                                         memberCallback(this, &Screen_Game::_finishedLoadingWidgets));
    widgetManager().reloadFonts();
}

void Screen_Game::_finishedLoadingWidgets(void* built)
{
    bool const ok = built != nullptr && *static_cast<bool*>(built);
    if (!ok)
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "Screen_Game: the layout %s was not built; the level plays without its display", LAYOUT_FILE);
    if (ok) {
        if (Tavrin::Widget* icon = _widget(WI_COLLECTIBLE_ICON))
            mCollectibleIconSize = icon->getBaseSize();
        if (auto* catcher = dynamic_cast<Tavrin::Widget_FingerCatcher*>(_widget(WI_PLAY_FIELD)))
            catcher->setAcceptEnteringFingers(false);
        if (Tavrin::Widget_Label* title = _label(WI_TITLE))
            title->setText(Tavrin::TextManager::getString(GameSettings::currentLevelName));
        if (Tavrin::Widget_Label* shortName = _label(WI_SHORT_NAME))
            shortName->setText(currentLevelShorthand());
        if (Tavrin::Widget_Label* title = _label(WI_TITLE))
            mTitleCardWidth = title->getBaseSize().x;
        _fitTitleCard();
        mCameraSlider = dynamic_cast<Tavrin::Widget_Slider*>(_widget(WI_CAMERA_SLIDER));
        if (mCameraSlider != nullptr) {
            mCameraSlider->setLargestChange(0.1f);
            mSliderHome = mCameraSlider->getLocalPosition();
        }
        mSliderShown = false;
        if (Tavrin::Widget_Label* hintText = _label(WI_HINT_TEXT))
            ScreenSettings::wrapTextInLabel(hintText, 1.5f);
        mHintWidget = _widget(WI_HINT);
        mHintTextWidget = _widget(WI_HINT_TEXT);
        if (mHintWidget != nullptr)
            mHintHomePosition = mHintWidget->getLocalPosition();
        if (Tavrin::Widget* anchor = _widget(WI_HINT_TEXT_ANCHOR))
            mHintTextPosition = anchor->getLocalPosition();
    }
    mWidgetsLoaded = true;
    if (mLevelLoaded)
        _finalLoadStep();
}

void Screen_Game::_setTitleWidgetsVisible(bool visible)
{
    for (int id = WI_TITLE; id <= WI_TITLE_SIDE_RIGHT; ++id)
        if (Tavrin::Widget* widget = widgetManager().getWidget(id))
            widget->setVisible(visible);
}

void Screen_Game::_applyTitleColour(float alpha)
{
    Tavrin::Color const colour(channel(5, alpha), channel(57, alpha), channel(105, alpha), channel(255, alpha));
    for (int id = WI_TITLE; id <= WI_TITLE_SIDE_RIGHT; ++id) {
        auto* label = dynamic_cast<Tavrin::Widget_Label*>(widgetManager().getWidget(id));
        if (label == nullptr)
            continue;
        label->setTextColor(colour);
        if (label->getBGTexture().get() != nullptr)
            label->setBGColor(colour);
    }
}

void Screen_Game::_fitTitleCard()
{
    Tavrin::Widget_Label* lines[] = {_label(WI_TITLE), _label(WI_SHORT_NAME)};
    if (lines[0] == nullptr || lines[1] == nullptr || mTitleCardWidth <= 0.0f)
        return;
    // Back to the full card first, so each text takes the size it has there.
    float widest = 0.0f;
    float margins = 0.0f;
    for (Tavrin::Widget_Label* line : lines) {
        line->setBaseSize(Vector2(mTitleCardWidth, line->getBaseSize().y));
        line->setText(line->getText());
        float const scale = std::min(line->getLocalScale().x, line->getLocalScale().y);
        widest = std::max(widest, line->getTextSize().x * line->getTextScale() * scale);
        margins = std::max(margins, line->getPaddingLeft() + line->getPaddingRight());
    }
    // A pixel to spare, so rounding never shrinks the text.
    float const width = std::min(mTitleCardWidth, widest + margins + 2.0f);
    float const middle = 0.5f * Tavrin::ScreenCoord::sScreenSize.x;
    for (Tavrin::Widget_Label* line : lines) {
        line->setBaseSize(Vector2(width, line->getBaseSize().y));
        line->setLocalPosition(Vector2(middle, line->getLocalPosition().y));
        line->_setTextTopLeft();
    }
}

void Screen_Game::_updateTitleWidgets(float dt)
{
    if (mTitleTimer <= 0.0f || mCameraController->isAnimating())
        return;
    if (mTitleTimer == TITLE_TIME) {
        _show(WI_TITLE, true);
        _show(WI_SHORT_NAME, true);
        _show(WI_TITLE_SIDE_LEFT, false);
        _show(WI_TITLE_SIDE_RIGHT, false);
        _show(mTitleSideWidgetId, true);
    }
    mTitleTimer -= dt;
    float const t = mTitleTimer;
    float alpha = t > TITLE_TIME - TITLE_FADE_LENGTH ? (TITLE_TIME - t) / TITLE_FADE_LENGTH : t / TITLE_FADE_LENGTH;
    alpha = std::min(1.0f, std::max(0.0f, alpha));
    _applyTitleColour(alpha);
    if (t <= 0.0f) {
        _setTitleWidgetsVisible(false);
        mHintFadeTimer = TUTORIAL_FADE_DURATION;
    }
}

void Screen_Game::_updateStarCounter()
{
    GameState* rules = mWorld ? mWorld->getGameState() : nullptr;
    if (rules == nullptr)
        return;
    int const n = std::max(0, std::min(kGoalSlots, rules->getNumSecondaryGoalsOfType(-1)));
    int const successes = rules->getNumSecondaryGoalSuccesses(-1);
    if (mStarsCollected != successes) {
        for (int i = 0; i < n && i < std::min(successes, kGoalSlots); ++i)
            if (Tavrin::Widget_Label* icon = _label(WI_GOAL_ICON_FIRST + i))
                icon->setBGTexture(mGoalDoneTextures[1]);
        mStarsCollected = successes;
    }
    int const failures = rules->getNumSecondaryGoalFailures(-1);
    if (mStarsFailed != failures) {
        for (int i = 0; i < n && i < std::min(failures, kGoalSlots); ++i)
            if (Tavrin::Widget_Label* icon = _label(WI_GOAL_ICON_LAST - i))
                icon->setBGTexture(mGoalFailedTextures[1]);
        mStarsFailed = failures;
    }
}

void Screen_Game::handleEvent(int id, Tavrin::Widget::WidgetActionRet const& report, Tavrin::Widget* widget)
{
    if (Tavrin::ScreenManager::isTransitioning())
        return;
    switch (id) {
    case WI_PAUSE:
        if (report.boolValue)
            backKeyPressed();
        break;
    case WI_RETRY:
    case WI_RETRY_OTHER:
        if (report.boolValue) {
            _broadcastAnalytics("retry", std::string(), nullptr);
            if (!mTransition) {
                widgetManager()._clearFingers();
                replayLevel(true);
                ++mRetryPresses;
            }
        }
        break;
    case WI_PLAY_FIELD: {
        auto* catcher = dynamic_cast<Tavrin::Widget_FingerCatcher*>(widget);
        if (catcher == nullptr || !mWorld)
            break;
        if (!catcher->getCaughtFingers().empty()) {
            mSinceFieldTouch = 0.0f;
            for (auto const& entry : catcher->getCaughtFingers()) {
                Tavrin::FingerInfo const* finger = entry.second.finger;
                if (finger == nullptr)
                    continue;
                if (mCameraController->isAnimating()) {
                    if (mTitleDelay <= 0.0f && !mCameraFocused)
                        mCamera->endAnimations(false);
                } else if (entry.second.updateCount == 0) {
                    mWorld->handleTouchDown(entry.first, _screenToWorld(finger->curPos));
                } else {
                    mWorld->handleTouchMoved(entry.first, _screenToWorld(finger->lastPos),
                                             _screenToWorld(finger->curPos));
                }
            }
            mNoInputTime = 0.0f;
        }
        if (!catcher->getLostFingers().empty()) {
            mLostFingerIds.assign(catcher->getLostFingers().begin(), catcher->getLostFingers().end());
            for (int finger : mLostFingerIds)
                mWorld->handleTouchUp(finger, _screenToWorld(catcher->getLostFingerPosition(finger)));
            for (int finger : mLostFingerIds)
                catcher->lostFingerHandled(finger);
            mLostFingerIds.clear();
        }
        break;
    }
    case WI_CAMERA_SLIDER:
        if (mSliderShown && !mCameraController->isAnimating()) {
            _setCameraFromSlider();
            _updateBodrickButtonPlacement();
        }
        break;
    case WI_HERO_BUTTON:
        if (report.boolValue && !mWon && !mLost && mTitleTimer <= 0.0f && mTitleDelay <= 0.0f && !mTalking &&
            mHero != nullptr && !mIdleTapPlaying) {
            mHero->playAnimationFromGroup("IdleTap", Tavrin::SkeletonActor::ASS_SOUNDS_ON, Tavrin::APM_ONCE, -1, true);
            mIdleTapPlaying = true;
        }
        break;
    default:
        break;
    }
}

void Screen_Game::handleFocus(Tavrin::Widget* widget, Tavrin::FocusEvent event)
{
    if (widget != nullptr && std::atoi(widget->getName()) == WI_HERO_BUTTON)
        return;
    ZephScreen::handleFocus(widget, event);
}

void Screen_Game::backKeyPressed()
{
    if (mMenuRequested || Tavrin::ScreenManager::isTransitioning())
        return;
    Tavrin::SoundManager::getInstancePtr()->setVoicesBlocked(true);
    widgetManager()._clearFingers();
    mMenuRequested = true;
    if (mCameFromEditor) {
        Tavrin::ScreenManager::popScreen();
        Tavrin::ScreenManager::commitScreenChanges();
        return;
    }
    PropertyList parameters;
    parameters.setValueForKey("IsBonus", Property(mWorld && mWorld->isBonusLevel() ? 1 : 0));
    parameters.setValueForKey("IsSecret", Property(GameSettings::currentLevelIsSecret ? 1 : 0));
    ScreenSettings::goGameMenu(parameters);
}

// ---- Widget lookups ------------------------------------------------------------------

Tavrin::Widget* Screen_Game::_widget(int id)
{
    Tavrin::Widget* widget = widgetManager().getWidget(id);
    if (widget == nullptr && mMissingWidgets.insert(id).second)
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "Screen_Game: the layout has no widget %d; skipped", id);
    return widget;
}

Tavrin::Widget_Label* Screen_Game::_label(int id)
{
    Tavrin::Widget* widget = widgetManager().getWidget(id);
    auto* label = dynamic_cast<Tavrin::Widget_Label*>(widget);
    if (label == nullptr && mMissingWidgets.insert(id).second)
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "Screen_Game: the layout has no label %d; skipped", id);
    return label;
}

void Screen_Game::_show(int id, bool visible)
{
    if (Tavrin::Widget* widget = _widget(id))
        widget->setVisible(visible);
}

} // namespace Varno
