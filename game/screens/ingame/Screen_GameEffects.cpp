// The in-game screen's effects: the found collectible's icon flying into its
// slot, the level title filled in after the intro move, the first pack's
// looping hint, and the camera shaking at every explosion.
#include "game/screens/ingame/Screen_Game.h"

#include "game/screens/ingame/Screen_GameInternal.h"

#include "engine/core/Curve.h"
#include "engine/core/ScreenCoord.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/CameraController.h"
#include "engine/sound/SoundManager.h"
#include "engine/widgets/Widget_Label.h"
#include "game/app/GameConstants.h"
#include "game/objects/InteractiveObject.h"
#include "game/world/World.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace Varno {

using Tavrin::Vector2;
using namespace detail::game_screen;

namespace {

float const kHalfPi = 1.5707963f;
float const kPi = 3.14159265f;

// The icon squashes on the find for this long, then eases into its slot.
float const kSquashTime = 0.5f;
// The timer counts down, so the flight takes up its last 1.5 seconds and the squash the half
// second before that.
float const kFlyTime = 1.5f;
// Seconds of play before the hint may show, and its loop.
float const kHintAfterPlay = 15.0f;
float const kHintLoop = 3.75f;
// The explosion's shake: world units, oscillations, seconds.
float const kShakeAmplitude = 0.35f;
float const kShakeOscillations = 3.0f;
float const kShakeDuration = 0.4f;

float clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }

// A factor times 255, truncated and clamped.
uint8_t byteOf(float factor)
{
    int const v = static_cast<int>(factor * 255.0f);
    return static_cast<uint8_t>(std::min(255, std::max(0, v)));
}

// The value goes into alpha as well, so a label coloured with it fades as a whole.
Tavrin::Color grey(uint8_t v) { return Tavrin::Color(v, v, v, v); }

// Each channel, alpha included, is multiplied and truncated: at e = 0.5 the colour (5, 57, 105,
// 255) becomes (2, 28, 52, 127).
Tavrin::Color scaled(Tavrin::Color const& c, float e)
{
    auto channel = [e](uint8_t b) {
        int const v = static_cast<int>(static_cast<float>(b) * e);
        return static_cast<uint8_t>(std::min(255, std::max(0, v)));
    };
    return Tavrin::Color(channel(c.r), channel(c.g), channel(c.b), channel(c.a));
}

} // namespace

// loadLevel hands this to the world as its collectible callback. The record gives the place and
// size the flight starts from, turned into screen terms here once, so later camera moves do not
// shift the start. The kept name is what the results and the save database read after a win.
void Screen_Game::_collectibleCallback(void* record)
{
    if (record == nullptr)
        return;
    auto const* found = static_cast<World::CollectibleCollectedRecord const*>(record);
    mFoundCollectible = found->imageName;
    mCollectibleStart = _worldToScreen(found->position);
    mCollectibleStartSize = mCamera->worldSizeToScreenSize(found->size);
    mCollectibleStartSize.y = -mCollectibleStartSize.y;
    if (Tavrin::Widget_Label* icon = _label(WI_COLLECTIBLE_ICON)) {
        icon->setVisible(true);
        icon->setBGColor(found->tint);
    }
    // A timer above zero is what makes _updateCollectibleAnimation run, so it is set last, when
    // the start values are in place.
    mCollectibleTimer = COLLECTIBLE_DURATION;
}

// Everything is derived from the time left, t. The squash value d falls from 1 to 0 while t goes
// from 2.0 to 1.5, and the flight value b falls from 1 to 0 over the last 1.5 seconds. At t =
// 1.75, d is 0.5 and b is still 1, so the icon squashes without leaving its start.
void Screen_Game::_updateCollectibleAnimation(float dt)
{
    if (mCollectibleTimer <= 0.0f)
        return;
    mCollectibleTimer -= dt;
    // The last frame does not return here: with t at exactly 0 the code below still runs once and
    // puts the icon on its home position at its final size.
    if (mCollectibleTimer <= 0.0f) {
        mCollectibleTimer = 0.0f;
        _show(WI_COLLECTIBLE_SLOT, false);
    }
    float const t = mCollectibleTimer;
    float const d = clamp01((t - kFlyTime) / kSquashTime);
    float const b = clamp01(t / kFlyTime);
    Tavrin::Widget_Label* slot = _label(WI_COLLECTIBLE_SLOT);
    if (slot != nullptr)
        slot->setBGColor(grey(byteOf(d)));
    Tavrin::Widget_Label* icon = _label(WI_COLLECTIBLE_ICON);
    if (icon == nullptr)
        return;
    if (mBounceCurveLoaded && mBounceCurve.get() != nullptr) {
        // Width and height change by opposite amounts, so the icon widens as it flattens. A curve
        // value of 1 gives m = 0 and the plain scale. The call takes an offset, hence the
        // subtraction of the present scale.
        float const m = (mBounceCurve->evaluate(1.0f - d) - 1.0f) * 2.0f * GC::JIGGLE_CURVE_FACTOR;
        icon->applyScaleOffset(Vector2(1.0f + m, 1.0f - m) - icon->getLocalScale());
    }
    // The share of the way still to go: 1 at the start, about 0.29 at half time, 0 at the end. The
    // icon leaves fast and slows down into the slot.
    float const h = 1.0f - std::cos(b * kHalfPi);
    Vector2 const home = slot != nullptr ? slot->getLocalPosition() : icon->getLocalPosition();
    icon->setLocalPosition(home + (mCollectibleStart - home) * h);
    icon->_setTextTopLeft();
    icon->setBaseSize(mCollectibleIconSize + (mCollectibleStartSize - mCollectibleIconSize) * h);
}

// Picks the dirt cell nearest to the first portal, or to the camera's centre when there is no
// portal, and sets the two ends of the hint's stroke over that cell's column. When no dirt cell
// qualifies, both positions keep their former values.
void Screen_Game::_aimHintAtDirt()
{
    if (!mWorld || !mWorld->hasLevel() || mWorld->getGrid() == nullptr)
        return;
    Grid const* grid = mWorld->getGrid();
    Vector2 goal = mCamera->mPosition;
    for (InteractiveObject* object : mWorld->getObjects())
        if (object->getObjectType() == InteractiveObject::OT_PORTAL) {
            goal = object->getWorldPosition();
            break;
        }
    Vector2 const& screen = Tavrin::ScreenCoord::sScreenSize;
    // Squared distances are never negative, so -1 stands for nothing found yet. On equal distances
    // the cell met first stays, the one with the lower row.
    float best = -1.0f;
    GridCell found{0, 0};
    for (int y = 0; y < grid->getRows(); ++y)
        for (int x = 0; x < grid->getColumns(); ++x) {
            World::MaterialInfo const* info = mWorld->getMaterialInfo(x, y);
            if (info == nullptr || info->material != GC::MATERIAL_DIRT)
                continue;
            Vector2 const at = grid->getCellPos(GridCell{x, y});
            // On a screen of 768 by 1024, a cell must show at x from 60 to 708 and y from 110 to
            // 768 to be taken.
            Vector2 const shown = _worldToScreen(at);
            // Clear of the HUD's top row and of the hint's own box below.
            if (shown.x < 60.0f || shown.x > screen.x - 60.0f || shown.y < 110.0f || shown.y > screen.y * 0.75f)
                continue;
            Vector2 const d = at - goal;
            if (best < 0.0f || d.x * d.x + d.y * d.y < best) {
                best = d.x * d.x + d.y * d.y;
                found = GridCell{x, y};
            }
        }
    if (best < 0.0f)
        return;
    // The dig runs through the whole of that dirt, from one end of its column to the other.
    auto dirt = [this](int x, int y) {
        World::MaterialInfo const* info = mWorld->getMaterialInfo(x, y);
        return info != nullptr && info->material == GC::MATERIAL_DIRT;
    };
    // The span grows from the found cell both ways: with dirt in rows 4 to 9 and row 7 found,
    // first ends at 4 and last at 9.
    int first = found.y;
    int last = found.y;
    while (dirt(found.x, first - 1))
        --first;
    while (dirt(found.x, last + 1))
        ++last;
    Vector2 a = _worldToScreen(grid->getCellPos(GridCell{found.x, first}));
    Vector2 b = _worldToScreen(grid->getCellPos(GridCell{found.x, last}));
    // The ends are ordered by screen height, so it does not matter which way row numbers run on
    // the screen.
    if (a.y > b.y)
        std::swap(a, b);
    // The stroke overshoots the dirt by 10 pixels at each end. With the end cells at y 200 and
    // 300, the home position comes to 219 and the other end to 339.
    a.y -= 10.0f;
    b.y += 10.0f;
    // The finger's tip stands some 29 pixels above its picture's middle.
    mHintHomePosition = a + Vector2(0.0f, 29.0f);
    mHintTextPosition = b + Vector2(0.0f, 29.0f);
}

// Title delay, hint fade and hint loop are stages that each return, so at most one of them
// advances per frame. The hint stages need a loop timer above zero, which _finalLoadStep sets for
// the first level of the first pack.
void Screen_Game::_updateSpecialAnimations(float dt)
{
    // The title waits for the intro move; the hint waits for the title.
    if (mTitleDelay > 0.0f) {
        mTitleDelay -= dt;
        if (mTitleDelay > 0.0f)
            return;
        mTitleDelay = -1.0f;
        if (Tavrin::Widget_Label* title = _label(WI_TITLE)) {
            mTitleTimer = TITLE_TIME;
            title->setText(currentLevelTitle());
            if (Tavrin::Widget_Label* shortName = _label(WI_SHORT_NAME))
                shortName->setText(currentLevelShorthand());
            _fitTitleCard();
        }
        return;
    }
    if (mHintLoopTimer <= 0.0f || mPlayTime <= kHintAfterPlay)
        return;
    auto* hint = dynamic_cast<Tavrin::Widget_Label*>(mHintWidget);
    auto* hintText = dynamic_cast<Tavrin::Widget_Label*>(mHintTextWidget);
    if (mHintFadeTimer > 0.0f) {
        // The timer equals the full duration only before its first subtraction, so the hint is
        // aimed once, on the frame the fade in begins.
        if (!mWon && mHintFadeTimer == TUTORIAL_FADE_DURATION && hint != nullptr) {
            _aimHintAtDirt();
            hint->setLocalPosition(mHintHomePosition);
        }
        mHintFadeTimer -= dt;
        // Only the last quarter second counts: with 0.1 seconds left e is 0.4, turned into 0.6
        // while the level is not won. So the same timer fades the hint in during play and out
        // after a win.
        float e = clamp01(4.0f * mHintFadeTimer);
        if (!mWon)
            e = 1.0f - e;
        Tavrin::Color const colour = scaled(Tavrin::Color(5, 57, 105, 255), e);
        if (hint != nullptr)
            hint->setBGColor(colour);
        if (hintText != nullptr) {
            // The box carries its own plaque and line; it only fades.
            hintText->setBGColor(scaled(Tavrin::Color(255, 255, 255, 255), e));
            hintText->setTextColor(colour);
        }
        return;
    }
    if (mTitleTimer > 0.0f || mWon)
        return;
    // The loop runs from 3.75 down to 0, and the windows below are cut from that countdown. Each
    // restart aims anew, since digging may have removed the dirt.
    mHintLoopTimer -= dt;
    bool const restarted = mHintLoopTimer <= 0.0f;
    if (restarted) {
        mHintLoopTimer = kHintLoop;
        _aimHintAtDirt();
        Tavrin::SoundManager::getInstancePtr()->playSoundFromGroup(HINT_SOUND_GROUP, 1.0f, 1.0f);
    }
    float const loop = mHintLoopTimer;
    if (hint == nullptr)
        return;
    // The hint is clear down to 3.625, half shown at 3.375 and fully shown from 3.125 on.
    float const in = restarted ? 1.0f : clamp01((loop - 3.125f) * 2.0f);
    hint->setBGColor(grey(static_cast<uint8_t>(255 - byteOf(in))));
    // The stroke takes the two seconds from 2.875 to 0.875. The cosine makes it start and stop
    // gently, with k at 0.5 midway, at 1.875.
    float const s = clamp01((loop - 0.875f) * 0.5f);
    float const k = 0.5f - 0.5f * std::cos(s * kPi);
    hint->setLocalPosition(mHintTextPosition + (mHintHomePosition - mHintTextPosition) * k);
    hint->_setTextTopLeft();
    // The fade out runs from 0.625 to 0.125. Above that the colour set by the fade in must stand,
    // hence the test.
    float const out = clamp01((loop - 0.125f) * 2.0f);
    if (out < 1.0f)
        hint->setBGColor(grey(byteOf(out)));
}

// The world calls this at an explosion. The running camera move and the queued ones are dropped
// first, so that the shake does not compete with them.
void Screen_Game::_bombCallback(void*)
{
    mCameraController->endMovement(true);
    mCameraController->clearQueue();
    mCamera->shake(kShakeAmplitude, kShakeOscillations, kShakeDuration);
}

} // namespace Varno
