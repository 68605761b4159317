// The in-game screen's life cycle and frame: construction, parameters, entering
// and leaving, the fixed-step update of the world and the drawing of it.
#include "game/screens/ingame/Screen_Game.h"

#include "game/screens/ingame/Screen_GameInternal.h"

#include "engine/animation/SkeletonActor.h"
#include "engine/core/CurveManager.h"
#include "engine/core/ScreenCoord.h"
#include "engine/core/ValueTweaker.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/CameraController.h"
#include "engine/graphics/GraphicsGL.h"
#include "engine/screens/Transition.h"
#include "engine/screens/TransitionPhase.h"
#include "engine/sound/SoundManager.h"
#include "game/app/GameConstants.h"
#include "game/app/GameSettings.h"
#include "game/app/ScreenTypes.h"
#include "game/app/VoiceController.h"
#include "game/world/GameState.h"
#include "game/world/World.h"

#include <GLES/gl.h>

#include <algorithm>
#include <cstdlib>

namespace Varno {

using Tavrin::PropertyList;
using Tavrin::Vector2;
using namespace detail::game_screen;

// Parameters place the camera and start the level load, then enter fetches curve and textures and
// builds the widgets, so both must run before the first useful frame. Until mLevelReady is set,
// update and draw do little more than run and show the fade. After that, update passes through
// gates in order: a covered fade reloads the level, a pause lets only the widgets run, and
// otherwise display, hero and outcome come before the world's fixed steps. Drawing is split by
// layer, with the world on 0 and widgets and fade on 1. Sounds are paused and resumed as a pair.
char const* const Screen_Game::LAYOUT_FILE = "/Varno/Data/SN_Game.xml";
float const Screen_Game::WIN_DURATION = 2.75f;
float const Screen_Game::LOSE_DURATION = 1.5f;
float const Screen_Game::LOSS_SHOW_DELAY = 2.0f;
float const Screen_Game::CAMERA_WAIT_AFTER_TOUCH = 0.75f;
float const Screen_Game::WIN_ZOOM_DELAY = 0.5f;
float const Screen_Game::WIN_DOOR_DELAY = 1.0f;
float const Screen_Game::TITLE_TIME = 3.0f;
float const Screen_Game::TITLE_FADE_LENGTH = 0.15f;
float const Screen_Game::COLLECTIBLE_DURATION = 2.0f;
float const Screen_Game::TUTORIAL_FADE_DURATION = 0.25f;
bool Screen_Game::mStarseedDead = false;

// The camera and mCameraSize start with the same 64 by 96 and must change together: draw shows the
// world by the camera's own size, while _drawEndcaps measures by the member.
Screen_Game::Screen_Game()
    : ZephScreen(ST_GAME),
      Tavrin::MessageReceiver(kGameCategory),
      mCamera(new Tavrin::Camera(Vector2(0.0f, 0.0f), Vector2(64.0f, 96.0f))),
      mCameraController(new Tavrin::CameraController()),
      mCameraSize(64.0f, 96.0f)
{
    mUpdateScreensBelow = true;
    mHoldTransition = false;
    mReadyForTransition = false;
    widgetManager().setMultiTouch(true);
    mLostFingerIds.reserve(8);
}

Screen_Game::~Screen_Game()
{
    // Done while the world still stands, so the actor is not reached through a stale pointer and
    // keeps no callback into a destroyed screen.
    if (mListenedHero != nullptr)
        mListenedHero->unregisterAnimationEventCallback(this);
    mWorld.reset();
    mCamera.reset();
    mCameraController.reset();
    // The voice controller is shared and can outlast this screen, so empty callbacks replace the
    // ones that would lead back here.
    VoiceController* voices = VoiceController::getInstancePtr();
    voices->setVoiceStatusCallback(Tavrin::SharedPtr<Tavrin::Callback>());
    voices->setVoiceWillPlayCallback(Tavrin::SharedPtr<Tavrin::Callback>());
    Tavrin::ValueTweaker::removeMappingsForOwner(this);
}

// ---- Parameters and life cycle ----------------------------------------------

void Screen_Game::loadPropertyList(PropertyList const& parameters)
{
    Vector2 const& screen = Tavrin::ScreenCoord::sScreenSize;
    if (parameters.keyExists("CameraPos")) {
        mCameraPosition = parameters.getValueForKey("CameraPos")->asVector2();
        mCamera->setPosition(mCameraPosition);
    }
    // Only the height is taken from the property; the width follows the screen's shape so that
    // nothing is stretched. A height of 96 on a 640 by 960 screen gives 96 * 640 / 960 = 64. The
    // test on screen.y keeps the division from zero.
    if (parameters.keyExists("CameraSize") && screen.y > 0.0f) {
        float const height = parameters.getValueForKey("CameraSize")->asVector2().y;
        mCameraSize = Vector2(height * screen.x / screen.y, height);
        mCamera->setSize(mCameraSize);
    }
    mCameraController->initCamera(mCamera.get());
    mLevelPath = parameters.keyExists("Level") ? parameters.getValueForKey("Level")->asString()
                                            : std::string("/Varno/Levels/test.png");
    std::string const metaFile =
        parameters.keyExists("MetaFile") ? parameters.getValueForKey("MetaFile")->asString() : std::string();
    // The key's presence alone sets this flag, whatever its value, unlike the keys below, whose
    // values are read.
    if (parameters.keyExists("CameFromEditor"))
        mCameFromEditor = true;
    // A value of 1 selects play mode 0, in which no outcome runs, no widgets are drawn and
    // stacking does not pause; other values select mode 1, which is also the default without the
    // key.
    if (parameters.keyExists("JustWatching"))
        mPlayMode = parameters.getValueForKey("JustWatching")->asInt() == 1 ? 0 : 1;
    if (parameters.keyExists("SkipIntro"))
        mSkipIntro = parameters.getValueForKey("SkipIntro")->asInt() != 0;
    if (parameters.keyExists("PerformanceTest"))
        mPerformanceTest = parameters.getValueForKey("PerformanceTest")->asInt() == 1;
    loadLevel(mLevelPath, metaFile);
}

void Screen_Game::enter()
{
    GameSettings::levelOn = true;
    Tavrin::CurveManager::getInstancePtr()->getCurve(&mBounceCurve, "/Varno/Curves/one_to_one_bounce_fade.xml",
                                                     memberCallback(this, &Screen_Game::_curveLoadCallback));
    for (int type = 0; type < kGoalSlots; ++type) {
        mGoalEmptyTextures.push_back(texture("/Varno/Textures/gnome_hud_head_empty.png"));
        mGoalDoneTextures.push_back(texture("/Varno/Textures/gnome_hud_head.png"));
        mGoalFailedTextures.push_back(texture("/Varno/Textures/gnome_hud_skull.png"));
    }
    mEndcapTexture = texture("/Varno/Textures/obj_endcap.jpg");
    mCameraSlider = nullptr;
    _buildUI();
}

void Screen_Game::exit()
{
    GameSettings::levelOn = false;
    Tavrin::SoundManager* sounds = Tavrin::SoundManager::getInstancePtr();
    if (sounds->isMusicPlaying())
        sounds->stopMusic();
    VoiceController::getInstancePtr()->stopVoices();
    // The fade-in in update may have been cut short, leaving the shared music volume below
    // MUSIC_VOL for the next screen.
    if (GameSettings::musicOn)
        sounds->setMusicVolume(GC::MUSIC_VOL);
    _updateDatabase(false);
}

void Screen_Game::recreateGraphicsContext()
{
    if (mWorld)
        mWorld->recreateGraphicsContext();
}

void Screen_Game::beingStacked()
{
    ZephScreen::beingStacked();
    // A level that is only watched, or a performance test, is not paused by a screen opening above
    // it.
    if (mPlayMode == 1 && !mPerformanceTest)
        mPaused = true;
    if (mWidgetsLoaded && mTitleTimer > 0.0f)
        _setTitleWidgetsVisible(false);
}

void Screen_Game::regainedTop()
{
    // Both flags are cleared however the screen above closed; otherwise the world would stand
    // still and the pause button would stay spent.
    mPaused = false;
    mMenuRequested = false;
    if (mTitleTimer > 0.0f && !mCameraController->isAnimating()) {
        _show(WI_TITLE, true);
        _show(WI_SHORT_NAME, true);
        _show(mTitleSideWidgetId, true);
    }
}

bool Screen_Game::messageRx(Tavrin::Message const&)
{
    return false;
}

void Screen_Game::recreateFluidRTTs()
{
    if (mWorld && mWorld->getFluids() != nullptr)
        mWorld->getFluids()->recreateFluidRTTs();
}

void Screen_Game::_curveLoadCallback(void* name)
{
    // The argument must point to a std::string. The path has to match the one requested in enter,
    // or the curve never counts as loaded.
    if (name != nullptr && *static_cast<std::string*>(name) == "/Varno/Curves/one_to_one_bounce_fade.xml")
        mBounceCurveLoaded = true;
}

// ---- Frame update and drawing -------------------------------------------------

void Screen_Game::update(float dt, bool)
{
    // Reset before the early returns, so a loading, reloading or paused frame reports 0 steps.
    mStepsLastUpdate = 0;
    if (!mLevelReady) {
        // A reload whose world never completes still lets its fade finish.
        if (mTransition && !mTransitionCovered) {
            unsigned int const phase = mTransition->update(dt);
            if (phase == Tavrin::TRANSITION_DONE) {
                mTransition.reset();
                mMenuRequested = false;
            }
        }
        _leaveMissingLevel();
        return;
    }
    _dropLoadingCaption();
    if (mIntroVoicePending) {
        _goIntroVoice();
        mIntroVoicePending = false;
    }
    if (mTransition) {
        if (mTransitionCovered) {
            _reload();
            return;
        }
        unsigned int const phase = mTransition->update(dt);
        // The reload waits for the next update, so the fully covered screen can be drawn before
        // the load holds up the frame.
        if (phase == Tavrin::TRANSITION_COVERED) {
            mTransitionCovered = true;
            return;
        }
        if (phase == Tavrin::TRANSITION_DONE) {
            mTransition.reset();
            mMenuRequested = false;
        }
    }
    // The fade has already advanced above, so it runs on even under a pause; cameras, timers and
    // world do not.
    if (mPaused) {
        widgetManager().update(dt);
        return;
    }

    _updateCameras(dt);
    _updateTitleWidgets(dt);
    _updateStarCounter();
    _updateCollectibleAnimation(dt);
    _updateBodrickButtonPlacement();
    _updateSpecialAnimations(dt);
    _updateAnimatingVarno(dt);
    _updateIdleTimer(dt);

    bool const starSeedDied = mStarseedDead;
    if (mHero != nullptr && !mTransition && mPlayMode == 1 && !mWon && !mLost &&
        (GameSettings::didExplode || starSeedDied) && !GameSettings::currentLevelIsBonus) {
        bool talking = false;
        for (std::string const& name : GC::TalkAnimNames)
            talking = talking || mHero->isCurrentAnimationMemberOfGroup(name);
        if (!talking) {
            // An explosion is not reacted to twice while he still reacts to the last one.
            if (starSeedDied) {
                // He reacts to a dead star seed about one time in ten. This branch comes first, so
                // an explosion in the same frame as a death gets no reaction of its own.
                if (std::rand() % 10 == 5)
                    mHero->playAnimationFromGroup("GnomeKilled", Tavrin::APM_ONCE, -1, false);
            } else if (mHero->getCurrentAnimationName() != "ExplosionOccurred") {
                mHero->playAnimationFromGroup("Explosion", Tavrin::APM_ONCE, -1, false);
            }
        }
    }
    // Cleared whether or not he reacted, so an event during a fade or a talk is dropped, not saved
    // up. A paused frame returns earlier and leaves the flags for the next running one.
    GameSettings::didExplode = false;
    mStarseedDead = false;

    if (!mTransition && mPlayMode == 1)
        _runOutcome(dt);

    GameState* rules = mWorld ? mWorld->getGameState() : nullptr;
    // Time stops counting once the rules call the game won, but runs on after a loss and while no
    // rules exist.
    if (rules == nullptr || !rules->isGameWon())
        mPlayTime += dt;

    if (GameSettings::musicOn && mMusicFadeIn && mMusicFadeTime <= 3.0f && mTitleTimer > 0.0f) {
        // Fade time runs at double speed, so reaching 3 takes 1.5 seconds: after 0.75 seconds it
        // stands at 1.5 and the volume at half of MUSIC_VOL. It advances only while the title
        // timer runs.
        mMusicFadeTime += 2.0f * dt;
        float const level = std::min(1.0f, std::max(0.0f, mMusicFadeTime / 3.0f));
        Tavrin::SoundManager::getInstancePtr()->setMusicVolume(GC::MUSIC_VOL * level);
        if (mMusicFadeTime / 3.0f >= 1.0f)
            mMusicFadeIn = false;
    }

    // Tested again because a step above may have set the pause during this same frame.
    if (mWorld && !mPaused) {
        mWorld->preUpdate(dt);
        mPhysicsAccumulator += dt * GC::PhysicsUpdateScaleFactor;
        // Whole steps only; the remainder is carried to the next frame. With a rate of 0.02, for
        // instance, 0.05 scaled seconds run two steps and keep 0.01. A short frame may run none,
        // yet preUpdate and postUpdate still run once.
        while (mPhysicsAccumulator >= GC::PhysicsUpdateRate) {
            mWorld->update(GC::PhysicsUpdateRate);
            mPhysicsAccumulator -= GC::PhysicsUpdateRate;
            ++mStepsLastUpdate;
        }
        mWorld->postUpdate(dt);
    }
    widgetManager().update(dt);
}

void Screen_Game::draw(int layer)
{
    Tavrin::SpriteBatch& batch = spriteBatch();
    if (!mLevelReady || mDrawPaused) {
        if (mTransition && layer == 1)
            mTransition->draw();
        return;
    }
    batch.start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
    if (layer == 0 && mWorld) {
        mCamera->updateViewport();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslatef(0.0f, 0.0f, -0.11f);
        mWorld->draw(&batch, mCamera->mPosition, mCamera->mSize,
                     World::DRAW_TERRAIN | World::DRAW_FLUIDS | World::DRAW_OBJECTS);
        _drawEndcaps();
    } else if (layer == 1) {
        if (mPlayMode == 1) {
            Vector2 const& screen = Tavrin::ScreenCoord::sScreenSize;
            // Widgets are laid out in screen units, so the projection must change from the world's
            // before they are drawn.
            Tavrin::GraphicsGL::loadScreenProjection(screen.x, screen.y);
            if (!mPerformanceTest)
                widgetManager().drawAll(batch);
            // Sends the widgets out before the transition draws, so the fade lies over them; the
            // restart gives the final flush an open batch.
            batch.flush();
            batch.start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
        }
        if (mTransition)
            mTransition->draw();
    }
    batch.flush();
}

void Screen_Game::_drawEndcaps()
{
    if (!mWorld || mEndcapTexture.get() == nullptr || !mWorld->hasLevel())
        return;
    Tavrin::Texture const& cap = *mEndcapTexture;
    if (cap.mContentSize.x <= 0.0f || cap.mContentSize.y <= 0.0f)
        return;
    Tavrin::AABB const& bounds = mWorld->getBounds();
    // Keeps the texture's proportions at full view width: a view 64 wide and a 512 by 128 texture
    // give 64 / 4 = 16. The check above rules out a zero divisor.
    float const h = mCameraSize.x / (cap.mContentSize.x / cap.mContentSize.y);
    Tavrin::SpriteBatch& batch = spriteBatch();
    Tavrin::Color const white(255, 255, 255, 255);
    // The centre lies half a height beyond the edge, so the cap touches the level without covering
    // it: with h 16 and an edge at 200 it spans 200 to 216. At most one cap is drawn, and a view
    // past both edges takes this branch.
    if (mViewMax.y > bounds.max.y) {
        if (mShowTopEdge)
            batch.drawQuad(0, mEndcapTexture, Vector2(mCameraPosition.x, bounds.max.y + h * 0.5f), 0.0f,
                           Vector2(mCameraSize.x, -h), white, Tavrin::VCBM_MODULATE);
    } else if (mViewMin.y < bounds.min.y) {
        if (mShowBottomEdge)
            batch.drawQuad(0, mEndcapTexture, Vector2(mCameraPosition.x, bounds.min.y - h * 0.5f), 0.0f,
                           Vector2(mCameraSize.x, -h), white, Tavrin::VCBM_MODULATE);
    }
}

void Screen_Game::_pauseSounds()
{
    if (mWorld)
        mWorld->stopSounds();
    // After a win the voices are left to finish their line.
    if (!mWon)
        VoiceController::getInstancePtr()->stopVoices();
    Tavrin::SoundManager* sounds = Tavrin::SoundManager::getInstancePtr();
    // Music of another group plays on, as does the music of a level that is only watched.
    if (mPlayMode == 1 && sounds->getCurrentMusicGroup() == LEVEL_MUSIC_GROUP && sounds->isMusicPlaying())
        sounds->pauseMusic();
}

void Screen_Game::_resumeSounds()
{
    Tavrin::SoundManager* sounds = Tavrin::SoundManager::getInstancePtr();
    if (sounds->isMusicPaused())
        sounds->resumeMusic();
    // Reads the setting anew, so voices switched off during the pause stay silent.
    if (GameSettings::voiceOn)
        VoiceController::getInstancePtr()->resumeVoices();
    else
        VoiceController::getInstancePtr()->stopVoices();
}

} // namespace Varno
