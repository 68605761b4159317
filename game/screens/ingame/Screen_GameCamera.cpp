// The in-game screen's camera: the conversions between world and screen, the
// scroll slider, the clip to the level, the focus on the hero and his button.
#include "game/screens/ingame/Screen_Game.h"

#include "game/screens/ingame/Screen_GameInternal.h"

#include "engine/core/AABB.h"
#include "engine/core/ScreenCoord.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/CameraController.h"
#include "engine/widgets/Widget_Slider.h"
#include "game/app/GameConstants.h"
#include "game/app/GameSettings.h"
#include "game/world/GameState.h"
#include "game/world/World.h"

#include <algorithm>
#include <cmath>

namespace Varno {

using Tavrin::Vector2;
using namespace detail::game_screen;

namespace {

// The zoomed view stays inside the level: beyond its edge there is nothing drawn.
float const kFocusSideMargin = 0.0f;
float const kBalloonClimbSpeed = 6.0f;
float const kCeilingHeadroom = 20.0f;

} // namespace

Vector2 Screen_Game::_worldToScreen(Vector2 const& p) const
{
    Vector2 const& screen = Tavrin::ScreenCoord::sScreenSize;
    Vector2 const& c = mCamera->mPosition;
    Vector2 const& s = mCamera->mSize;
    return Vector2((p.x - (c.x - s.x * 0.5f)) / s.x * screen.x, ((c.y + s.y * 0.5f) - p.y) / s.y * screen.y);
}

Vector2 Screen_Game::_screenToWorld(Vector2 const& p) const
{
    Vector2 const& screen = Tavrin::ScreenCoord::sScreenSize;
    Vector2 const& c = mCamera->mPosition;
    Vector2 const& s = mCamera->mSize;
    return Vector2((c.x - s.x * 0.5f) + p.x / screen.x * s.x, (c.y + s.y * 0.5f) - p.y / screen.y * s.y);
}

Vector2 Screen_Game::_worldSizeToScreenSize(Vector2 const& v) const
{
    Vector2 const& screen = Tavrin::ScreenCoord::sScreenSize;
    return Vector2(v.x / mCamera->mSize.x * screen.x, v.y / mCamera->mSize.y * screen.y);
}

void Screen_Game::_updateCameras(float dt)
{
    mSinceFieldTouch += dt;
    if (mEndFocusWaiting && mSinceFieldTouch >= CAMERA_WAIT_AFTER_TOUCH) {
        mEndFocusWaiting = false;
        _focusOnBodrick(true);
    }
    mCamera->update(dt);
    mCameraController->update(dt);
    if (mCameraController->isAnimating()) {
        _setSliderFromCamera();
    } else if (mWorld && mWorld->isBonusLevel()) {
        Vector2 const centre = mCamera->mPosition;
        float const height = mCamera->mSize.y;
        InteractiveObject* balloon = mWorld->getObjectLists().bonusBalloon();
        // A level that fits the view has nowhere to climb: followed there, the
        // camera would be pulled past the world's top and clipped back by
        // halves every frame, showing a band beyond the level.
        if (!(mWorld->hasLevel() && levelFitsView(mWorld->getBounds(), mCameraSize.y))) {
            float const target = balloon != nullptr ? balloon->getWorldPosition().y : centre.y - height;
            if (centre.y < target)
                mCamera->setPosition(Vector2(centre.x, target));
            else
                mCamera->setPosition(Vector2(centre.x, centre.y + kBalloonClimbSpeed * dt));
            if (InteractiveObject* ceiling = mWorld->getObjectLists().bonusVacuum()) {
                float const top = ceiling->getWorldPosition().y + kCeilingHeadroom;
                float const viewTop = mCamera->mPosition.y + height * 0.5f;
                if (viewTop > top)
                    mCamera->changePosition(Vector2(0.0f, top - viewTop));
            }
        }
        if (GameState* rules = mWorld->getGameState()) {
            bool inView = false;
            if (balloon != nullptr) {
                Tavrin::AABB const& box = balloon->getWorldAABB();
                Vector2 const lo = mCamera->mPosition - mCamera->mSize * 0.5f;
                Vector2 const hi = mCamera->mPosition + mCamera->mSize * 0.5f;
                inView = box.min.x <= hi.x && box.max.x >= lo.x && box.min.y <= hi.y && box.max.y >= lo.y;
            }
            rules->_notifyPuffwickScreenStatus(balloon, inView);
        }
    }
    mViewMin = mCamera->mPosition - mCamera->mSize * 0.5f;
    mViewMax = mCamera->mPosition + mCamera->mSize * 0.5f;
    if (mCameraSlider != nullptr) {
        _clipCameraToWorld();
        float const width = Tavrin::ScreenCoord::sScreenSize.x;
        float const target = mSliderShown ? mSliderHome.x : mSliderHome.x - 0.3f * width;
        Vector2 position = mCameraSlider->getLocalPosition();
        float const step = width * dt;
        if (std::fabs(target - position.x) <= step)
            position.x = target;
        else
            position.x += target > position.x ? step : -step;
        mCameraSlider->setLocalPosition(position);
    }
}

void Screen_Game::_clipCameraToWorld()
{
    if (!mWorld || !mWorld->hasLevel() || mCameraController->isAnimating())
        return;
    Tavrin::AABB const& bounds = mWorld->getBounds();
    if (mViewMin.x < bounds.min.x)
        mCamera->changePosition(Vector2((bounds.min.x - mViewMin.x) * 0.5f, 0.0f));
    if (mViewMax.x > bounds.max.x)
        mCamera->changePosition(Vector2((bounds.max.x - mViewMax.x) * 0.5f, 0.0f));
    auto closeVertical = [this](float e) {
        if (std::fabs(e * 0.5f) < 0.25f) {
            mCamera->changePosition(Vector2(0.0f, e));
        } else {
            if (mCameraSlider != nullptr && mCameraSlider->isVisible())
                mCamera->clearAnimations();
            mCamera->changePosition(Vector2(0.0f, e * 0.5f));
        }
        _setSliderFromCamera();
    };
    if (mViewMin.y < bounds.min.y)
        closeVertical(bounds.min.y - mViewMin.y);
    if (mViewMax.y > bounds.max.y + mCameraClipMargin.y)
        closeVertical((bounds.max.y + mCameraClipMargin.y) - mViewMax.y);
}

void Screen_Game::_setSliderFromCamera()
{
    if (!mWorld || !mWorld->hasLevel())
        return;
    if (mCameraSlider != nullptr && mCameraSlider->getHeldFinger() != nullptr)
        return;
    Tavrin::AABB const& bounds = mWorld->getBounds();
    float const b = GC::CAMERA_SCROLL_EXTRA_BUFFER * mCamera->mSize.y;
    float const lo = bounds.min.y + b;
    float const hi = bounds.max.y - b;
    if (mCameraSlider != nullptr && hi > lo)
        mCameraSlider->setValue((mCamera->mPosition.y - lo) / (hi - lo));
    if (!mShowTopEdge)
        _setScreenTopInWorld(bounds);
}

void Screen_Game::_setCameraFromSlider()
{
    if (!mWorld || !mWorld->hasLevel() || mCameraSlider == nullptr)
        return;
    Tavrin::AABB const& bounds = mWorld->getBounds();
    float const b = GC::CAMERA_SCROLL_EXTRA_BUFFER * mCamera->mSize.y;
    float const lo = bounds.min.y + b;
    float const hi = bounds.max.y - b;
    mCamera->clearAnimations();
    mCamera->setPosition(Vector2(mCameraPosition.x, lo + mCameraSlider->getValue() * (hi - lo)));
    if (!mShowTopEdge)
        _setScreenTopInWorld(bounds);
}

void Screen_Game::_setScreenTopInWorld(Tavrin::AABB const& bounds)
{
    if (!mWorld)
        return;
    float const top = _screenToWorld(Vector2(0.0f, 0.0f)).y;
    mWorld->setShowTopEdge(mShowTopEdge, std::max(bounds.max.y, top));
}

void Screen_Game::_focusOnPosition(Vector2 const& target, float zoom, float duration, float hold, bool stay)
{
    Vector2 const size = mCameraSize * zoom;
    Vector2 goal = target;
    if (mWorld && mWorld->hasLevel()) {
        Tavrin::AABB const& bounds = mWorld->getBounds();
        float const left = goal.x - size.x * 0.5f - (bounds.min.x - kFocusSideMargin);
        float const right = goal.x + size.x * 0.5f - (bounds.max.x + kFocusSideMargin);
        if (left < 0.0f)
            goal.x -= left;
        else if (right > 0.0f)
            goal.x -= right;
        float const bottom = goal.y - size.y * 0.5f - bounds.min.y;
        float const top = goal.y + size.y * 0.5f - bounds.max.y;
        if (bottom < 0.0f)
            goal.y -= bottom;
        else if (top > 0.0f)
            goal.y -= top;
    }
    mCameraController->clearQueue();
    if (stay) {
        mCameraController->queueMovement(goal, size, duration, 0.0f, 0.0f, false);
        mCameraFocused = true;
        return;
    }
    mCameraController->setMovement(goal, size);
    if (hold > 0.0f)
        mCameraController->queueMovement(goal, size, hold, 0.0f, 0.0f, false);
    mCameraController->queueMovement(Vector2(0.0f, 0.0f), mCameraSize, duration, 0.0f, 0.0f, false);
}

void Screen_Game::_focusOnBodrick(bool stay)
{
    if (mHero == nullptr || GameSettings::currentLevelIsBonus)
        return;
    float const d = GC::BODRICK_FOCUS_ZOOM_DURATION;
    float hold = 0.0f;
    float duration = d;
    if (!stay) {
        hold = 3.0f * d;
        if (mWorld && mWorld->hasLevel() && (mWorld->getBounds().max.y - mWorld->getBounds().min.y) - mCameraSize.y > kScrollSlack)
            hold *= 2.0f;
        mTitleDelay = hold + 4.5f * d;
        duration = 5.0f * d;
    }
    InteractiveObject* portal = _firstPortal();
    Vector2 const target = portal != nullptr ? portal->getWorldPosition() : Vector2(-1.0f, -1.0f);
    _focusOnPosition(target, GC::BODRICK_FOCUS_ZOOM_FACTOR, duration, hold, stay);
}

void Screen_Game::_focusOnBodrickWhenHandsOff()
{
    if (mSinceFieldTouch >= CAMERA_WAIT_AFTER_TOUCH)
        _focusOnBodrick(true);
    else
        mEndFocusWaiting = true;
}

void Screen_Game::_updateBodrickButtonPlacement()
{
    if (!mLevelReady || !mWorld)
        return;
    Tavrin::Widget* button = _widget(WI_HERO_BUTTON);
    if (button == nullptr)
        return;
    InteractiveObject* portal = _firstPortal();
    Vector2 home = portal != nullptr ? portal->getWorldPosition() : Vector2(-1.0f, -1.0f);
    // The World stands the hero at this offset from his portal.
    if (mHero != nullptr)
        home = home + GC::BODRICK_OFFSET;
    button->setLocalPosition(_worldToScreen(home));
    if (Grid const* grid = mWorld->getGrid()) {
        Vector2 const cell(std::fabs(grid->getCellSize().x), std::fabs(grid->getCellSize().y));
        button->setBaseSize(_worldSizeToScreenSize(Vector2(cell.x * GC::PORTAL_TOUCH_SIZE_IN_GRID_CELLS.x,
                                                           cell.y * GC::PORTAL_TOUCH_SIZE_IN_GRID_CELLS.y)));
    }
}

} // namespace Varno
