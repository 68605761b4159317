// The main menu: its life cycle (what it is pushed with, entering, leaving)
// and its frame (updating the scene, the slide and the buttons, drawing).
#include "game/screens/frontend/Screen_MainMenu.h"

#include "engine/animation/AnimationManager.h"
#include "engine/animation/SkeletonActor.h"
#include "engine/core/CurveManager.h"
#include "engine/core/DatabaseIterator.h"
#include "engine/core/DatabaseManager.h"
#include "engine/core/ScreenCoord.h"
#include "engine/core/TextManager.h"
#include "engine/graphics/GraphicsGL.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpriteAnimation.h"
#include "engine/graphics/TextureManager.h"
#include "engine/particles/ParticleEmitter.h"
#include "engine/sound/SoundManager.h"
#include "game/app/GameClock.h"
#include "game/app/GameConstants.h"
#include "game/app/GameSettings.h"
#include "game/screens/frontend/Screen_MainMenuInternal.h"
#include "platform/ovtv.h"

#include <GLES/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace Varno {

using detail::MENU_TYPE;

namespace {

float const PI = 3.14159265358979f;
// Seconds the gnome waits in _updateGnome, the first before it is shown while the slide stands
// still, the second before it comes back after ducking.
float const GNOME_SHOW_DELAY = 0.1f;
float const GNOME_RETURN_DELAY = 1.5f;
char const* const BRICK_CURVE_FILE = "/Varno/Curves/brick_bounce.xml";

float clamp01(float value)
{
    return std::min(1.0f, std::max(0.0f, value));
}

std::time_t systemClock()
{
    return GameClock::calendarNow();
}

} // namespace

namespace detail {

// Builds the condition that picks one Settings row by its name field. The name goes through quote
// so that it is a valid SQL string.
std::string settingsWhere(char const* name)
{
    return GC::SettingsFieldNames[0] + "=" + Tavrin::DatabaseManager::quote(name);
}

} // namespace detail

float const Screen_MainMenu::SLIDE_DURATION = 0.5f;
float const Screen_MainMenu::WIDGET_SLIDE_DURATION = 0.5f;

Screen_MainMenu::Clock Screen_MainMenu::sClock = &systemClock;

// The clock is static, so a change holds for every menu instance. Passing null puts the system
// clock back, which means sClock can be called without a check.
void Screen_MainMenu::setClock(Clock clock)
{
    sClock = clock != nullptr ? clock : &systemClock;
}

Screen_MainMenu::Screen_MainMenu() : ZephScreen(MENU_TYPE), Tavrin::MessageReceiver(Tavrin::MessageCategory(16)) {}

// The gnome and the two emitters are owned here. The hero and the gnome's button are held as plain
// pointers and are not deleted.
Screen_MainMenu::~Screen_MainMenu()
{
    delete mGnome;
    delete mFaucetEmitter;
    delete mLeafEmitter;
    mJiggleCurve = Tavrin::SharedPtr<Tavrin::Curve>();
    mMenuSound = Tavrin::SharedPtr<Tavrin::SoundEffectInstance>();
    mBrickCurve = Tavrin::SharedPtr<Tavrin::Curve>();
    mLoadSteps.clear();
    mHomePositions.clear();
    mButtonTargets.clear();
    mJiggleTimers.clear();
}

// ---------------------------------------------------------------- lifecycle

void Screen_MainMenu::loadPropertyList(Tavrin::PropertyList const& parameters)
{
    // FirstLoad wins over ReloadAtlases because of the early return. Leaving mLoaded false is what
    // sends update to the loading steps; every other way of pushing the menu ends with mLoaded
    // true and goes live at once.
    if (parameters.keyExists("FirstLoad")) {
        mFirstLoad = true;
        mLoaded = false;
        mCurrentAtlas = 0;
        mLoadProgress = 0;
        return;
    }
    if (parameters.keyExists("ReloadAtlases")) {
        Tavrin::TextureManager* textures = Tavrin::TextureManager::getInstancePtr();
        textures->reloadTextureAtlas("/Varno/Textures/ui_atlas.imagelist", Tavrin::SharedPtr<Tavrin::Callback>());
        textures->loadTextureAtlas("/Varno/Textures/ui_atlas_ingame.imagelist", Tavrin::SharedPtr<Tavrin::Callback>());
        for (int i = 0; i < mAtlasesToLoadCount; ++i)
            textures->reloadTextureAtlas(mAtlasesToLoad[i].name, Tavrin::SharedPtr<Tavrin::Callback>());
        GameSettings::reloadFluidTextures();
    }
    mLoaded = true;
}

// Sets the language first, then builds the layout, then either prepares the staged loading or
// starts the live menu straight away. With mFirstLoad set nothing heavy is loaded here: the steps
// are only queued, and update runs them through _runLoadStep.
void Screen_MainMenu::enter()
{
    OVTV_LOG_DBGPrint("[Screen_MainMenu] enter\n");
    Tavrin::TextureManager* textures = Tavrin::TextureManager::getInstancePtr();
    textures->loadTextureAtlas("/Varno/Textures/ui_atlas.imagelist", Tavrin::SharedPtr<Tavrin::Callback>());
    textures->loadTextureAtlas("/Varno/Textures/ui_atlas_ingame.imagelist", Tavrin::SharedPtr<Tavrin::Callback>());

    if (mFirstLoad) {
        bool found = false;
        Tavrin::DatabaseIterator language(GC::PlayerDataFieldNames[3] + ", " + GC::PlayerDataFieldNames[4],
                                          GC::PlayerDataFieldNames[0],
                                          GC::PlayerDataFieldNames[2] + "=" +
                                              Tavrin::DatabaseManager::quote("PreferredLanguage"));
        // Column 0 of the query is a number where -1 means that the row is skipped, and column 1
        // is the language name. A name that stringToLanguage does not accept leaves the current
        // language in place.
        if (language.next() && language.getIntAtIndex(0) != -1) {
            Tavrin::Language preferred = Tavrin::TextManager::getCurrentLanguage();
            Tavrin::Language named = preferred;
            if (Tavrin::TextManager::stringToLanguage(language.getStringAtIndex(1), named))
                preferred = named;
            found = preferred != Tavrin::TextManager::getCurrentLanguage();
            // Only a real change is announced and costs a font reload. This comes before _buildUI,
            // so the layout is built with the new language already current.
            if (found) {
                Tavrin::TextManager::setCurrentLanguage(preferred);
                _broadcast(MM_LANGUAGE_CHANGED);
                GameSettings::reloadGameFonts();
            }
        }
        _getVersionNumber();
    }

    _buildUI();

    if (mFirstLoad) {
        mCurrentLoadStep = 0;
        mLoadingAlpha = 255;
        mLoadSteps.clear();
        for (void (*step)(void*) : {&_loadAtlases, &_loadVarno, &_loadAchievements, &_loadFonts, &_loadFluidTextures,
                                    &_loadSounds, &_loadOutro})
            mLoadSteps.push_back(Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::Callback(step)));
        // The bar counts one unit per atlas plus one per step. With 5 atlases and the 7 steps
        // above the total is 12.
        mLoadProgressTotal = mAtlasesToLoadCount + static_cast<int32_t>(mLoadSteps.size());
        GameSettings::systemLanguage = Tavrin::TextManager::getCurrentLanguage();
        // The widgets wait at the loading place until a slide moves them. The offset is added to
        // the stored homes, so this does nothing while mHomePositions is empty.
        _offsetWidgets(Tavrin::Vector2(mLoadingOffsetX, 0.0f));
    } else {
        _offsetWidgets(Tavrin::Vector2(mRestingOffsetX, 0.0f));
        _initVarno();
        _goEnter();
    }

    Tavrin::CurveManager::getInstancePtr()->getCurve(&mBrickCurve, BRICK_CURVE_FILE,
                                                     Tavrin::SharedPtr<Tavrin::Callback>());
    Tavrin::SoundManager::getInstancePtr()->stopMusic();
}

void Screen_MainMenu::exit()
{
    // The animation manager would otherwise keep a callback into a menu that has been left.
    if (mVarnoActor != nullptr && mVarnoActor->getAnimationManager() != nullptr)
        mVarnoActor->getAnimationManager()->unregisterEventCallback(this);
    if (!mMenuSound.isNull() && mMenuSound->getState() == Tavrin::SoundEffectInstance::STATE_PLAYING)
        mMenuSound->stop();
}

void Screen_MainMenu::recreateGraphicsContext()
{
    mFirstLoad = false;
    // Both maps are keyed by raw widget pointers, so they are emptied before the base class
    // recreates its context. Until they are filled again, _offsetWidgets and _updateButtonsOut
    // have nothing to move. With mFirstLoad cleared, a later enter takes the direct path instead
    // of queueing the loading steps again.
    mButtonTargets.clear();
    mHomePositions.clear();
    ZephScreen::recreateGraphicsContext();
}

// ---------------------------------------------------------------- frame

void Screen_MainMenu::update(float elapsedSeconds, bool isTopScreen)
{
    // A covered menu stands still: timers, loading steps and the slide all wait. A pending
    // mResumeMenuSound is also kept until the menu is on top again.
    if (!isTopScreen)
        return;
    if (mResumeMenuSound) {
        mResumeMenuSound = false;
        if (!mMenuSound.isNull() && mMenuSound->getState() == Tavrin::SoundEffectInstance::STATE_STOPPED)
            mMenuSound->play(1.0f);
    }
    if (mLoaded) {
        // The flag makes both messages go out once, on the first update after loading has
        // finished.
        if (!mLoadedMessagesSent) {
            mLoadedMessagesSent = true;
            _broadcast(MM_LOADED);
            _broadcast(MM_LOADED_SECOND);
        }
        widgetManager().update(elapsedSeconds);
        if (mVarnoActor != nullptr)
            mVarnoActor->update(elapsedSeconds);
        _updateGnome(elapsedSeconds);
        if (mFaucetEmitter != nullptr)
            mFaucetEmitter->update(elapsedSeconds);
        if (mLeafEmitter != nullptr) {
            mLeafEmitter->update(elapsedSeconds);
            mLeafSoundTimer += elapsedSeconds;
        }
        _updateButtonsOut(elapsedSeconds);
        _updateJiggles(elapsedSeconds);
    } else {
        _runLoadStep();
    }
    // The slide runs in both branches, and before the hero is placed. The hero then takes his
    // spot's position from this same frame and does not trail one frame behind the moving widgets.
    _updateSlide(elapsedSeconds);
    if (mVarnoActor != nullptr && mLayoutReady) {
        if (Tavrin::Widget* spot = widgetManager().getWidget(MW_HERO_SPOT))
            mVarnoActor->setPosition(spot->getWorldPosition());
    }
}

void Screen_MainMenu::_updateGnome(float elapsedSeconds)
{
    if (mGnome == nullptr)
        return;
    mGnome->update(elapsedSeconds);
    if (mGnome == nullptr || mGnome->getCurrentAnimation().isNull())
        return;
    // The name of the current animation serves as the gnome's state. mGnomeTimer is shared by the
    // waiting states and goes back to 0 whenever a delay has run out.
    std::string const state = mGnome->getCurrentAnimation()->getName();
    if (state == "gnome" && mSlideDuration == 0.0f) {
        mGnomeTimer += elapsedSeconds;
        if (mGnomeTimer > GNOME_SHOW_DELAY) {
            mGnome->setVisible(true);
            if (mGnomeButton != nullptr)
                mGnomeButton->setVisible(true);
            mGnomeTimer = 0.0f;
        }
    } else if (state == "down" || state == "treegnexit") {
        mGnomeTimer += elapsedSeconds;
        // The delay must be exceeded, not just reached: at 0.4 s per update the gnome returns on
        // the fourth, at 1.6 s. Which animation brings it back depends on the place it stands at,
        // the tree entrance for place 1 and "up" otherwise.
        if (mGnomeTimer > GNOME_RETURN_DELAY) {
            mGnome->setVisible(true);
            if (mGnomeButton != nullptr)
                mGnomeButton->setVisible(true);
            mGnome->playAnimation(_isOnPlace(mGnome->getLocalPosition(), 1) ? "treegnenter" : "up");
            mGnomeTimer = 0.0f;
        }
    }
    if (mGnomeButton == nullptr)
        return;
    Tavrin::Vector2 position = mGnome->getWorldPosition();
    float angle = mGnome->getWorldAngle();
    Tavrin::Vector2 size;
    Tavrin::Rect textureRect;
    Tavrin::Vector2 projected = position;
    // The button takes the position and angle of the projected animation frame, not those of the
    // sprite itself, so the touch target follows the gnome as it moves within its animation.
    mGnome->getCurrentAnimation()->projectCurrentFrame(position, angle, mGnome->getWorldScale(), projected, angle,
                                                       size, textureRect, true);
    mGnomeButton->setLocalPosition(projected);
    mGnomeButton->setLocalAngle(angle);
}

void Screen_MainMenu::_updateButtonsOut(float elapsedSeconds)
{
    if (mButtonsOutTimer <= 0.0f)
        return;
    mButtonsOutTimer -= elapsedSeconds;
    float progress = 0.0f;
    if (mButtonsOutTimer < 0.0f)
        mButtonsOutTimer = 0.0f;
    else
        progress = clamp01(2.0f * mButtonsOutTimer);
    float const s = 0.5f - 0.5f * std::cos(PI * progress);
    for (auto const& target : mButtonTargets) {
        Tavrin::Vector2 const& home = target.second.first;
        Tavrin::Vector2 const& away = target.second.second;
        target.first->setLocalPosition(away + (home - away) * s);
    }
}

void Screen_MainMenu::_updateJiggles(float elapsedSeconds)
{
    // Entries stay in the map after they run out, with their time at 0, and are skipped from then
    // on. The update that reaches 0 still goes through, so the curve is also evaluated at its end.
    for (auto& jiggle : mJiggleTimers) {
        if (jiggle.second <= 0.0f)
            continue;
        jiggle.second -= elapsedSeconds;
        if (jiggle.second <= 0.0f)
            jiggle.second = 0.0f;
        Tavrin::Widget* target = widgetManager().getWidget(jiggle.first);
        // A curve that never loaded has no keys: no jiggle.
        if (target == nullptr || mJiggleCurve.isNull() || !mJiggleCurveArrived)
            continue;
        // q falls from 1 to 0 while the curve is read forwards from 0 to 1. A curve value of 1
        // means rest, since k is then 0. Width and height change by opposite amounts: where k
        // times the factor is 0.1 the wanted scale is 1.1 by 0.9.
        float const q = clamp01(jiggle.second / GC::JIGGLE_DURATION);
        float const k = mJiggleCurve->evaluate(1.0f - q) - 1.0f;
        Tavrin::Vector2 const wanted(1.0f + k * GC::JIGGLE_CURVE_FACTOR, 1.0f - k * GC::JIGGLE_CURVE_FACTOR);
        // The difference to the present scale is passed, so that jiggles do not add up from frame
        // to frame.
        target->applyScaleOffset(wanted - target->getLocalScale());
    }
}

void Screen_MainMenu::_updateSlide(float elapsedSeconds)
{
    if (mSlideDuration <= 0.0f)
        return;
    mSlideElapsed += elapsedSeconds;
    float t = 1.0f;
    // A duration of 0 marks that no slide runs, which _updateGnome also reads. Overshooting sets
    // it to 0 but leaves t at 1, so the last call still puts the widgets exactly at mSlideTo.
    if (mSlideDuration < mSlideElapsed)
        mSlideDuration = 0.0f;
    else
        t = clamp01(mSlideElapsed / mSlideDuration);
    // Cosine easing, slow at both ends. With a duration of 0.5 and 0.125 s elapsed, t is 0.25 and
    // s about 0.15.
    float const s = 0.5f - 0.5f * std::cos(PI * t);
    _offsetWidgets(mSlideFrom + (mSlideTo - mSlideFrom) * s);
    if (t >= 1.0f && mGnome != nullptr) {
        mGnome->playAnimation("up");
        mGnome->setVisible(true);
        if (mGnomeButton != nullptr)
            mGnomeButton->setVisible(true);
    }
}

// Only records the slide; _updateSlide does the moving from the next call on. A duration of 0 or
// less moves nothing, not even to the target.
void Screen_MainMenu::_scrollWidgets(Tavrin::Vector2 from, Tavrin::Vector2 to, float duration)
{
    mSlideFrom = from;
    mSlideTo = to;
    mSlideElapsed = 0.0f;
    mSlideDuration = duration;
}

void Screen_MainMenu::_offsetWidgets(Tavrin::Vector2 const& offset)
{
    // Positions are computed from the stored homes and not from where the widgets are now, so
    // repeated calls do not accumulate.
    for (auto const& home : mHomePositions)
        home.first->setLocalPosition(home.second + offset);
}

void Screen_MainMenu::draw(int layer)
{
    if (layer == 0)
        return;
    // This blend function expects colours already multiplied by their alpha.
    Tavrin::GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    Tavrin::Vector2 const& screen = Tavrin::ScreenCoord::sScreenSize;
    Tavrin::GraphicsGL::loadScreenProjection(screen.x, screen.y);
    Tavrin::SpriteBatch& batch = spriteBatch();
    Tavrin::WidgetManager& widgets = widgetManager();

    // Each group is flushed before the next starts, which fixes the order from back to front:
    // widget layers up to 4 with the faucet, then gnome, hero and layers 5 to 9, then the leaves,
    // then layers from 10 up.
    batch.start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
    widgets.drawLayerRange(batch, -1, 4);
    if (mFaucetEmitter != nullptr)
        mFaucetEmitter->draw(&batch);
    batch.flush();

    batch.start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
    if (mGnome != nullptr)
        mGnome->draw(&batch);
    if (mVarnoActor != nullptr)
        mVarnoActor->draw(&batch, true);
    widgets.drawLayerRange(batch, 5, 9);
    batch.flush();

    batch.start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
    if (mLeafEmitter != nullptr)
        mLeafEmitter->draw(&batch);
    batch.flush();

    batch.start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
    widgets.drawLayerRange(batch, 10, -1);
    batch.flush();
}

float Screen_MainMenu::jiggleTimeLeft(int widgetId) const
{
    // Uses find because indexing the map would insert an entry and is not possible in a const
    // method.
    auto const found = mJiggleTimers.find(widgetId);
    return found == mJiggleTimers.end() ? 0.0f : found->second;
}

} // namespace Varno
