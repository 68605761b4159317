// The in-game screen: level load and reload, camera, touches, display,
// frame update and drawing, and the close of an attempt.
#include "game/screens/ingame/Screen_Game.h"

#include "engine/core/BroadcastManager.h"
#include "engine/core/CurveManager.h"
#include "engine/core/DatabaseIterator.h"
#include "engine/core/DatabaseManager.h"
#include "engine/core/Logger.h"
#include "engine/core/MemberCallback.h"
#include "engine/core/ScreenCoord.h"
#include "engine/core/StringHelper.h"
#include "engine/core/TextManager.h"
#include "engine/core/ValueTweaker.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/CameraController.h"
#include "engine/graphics/GraphicsGL.h"
#include "engine/graphics/TextureManager.h"
#include "engine/animation/Animation.h"
#include "engine/animation/AnimationEventCallbackParameters.h"
#include "engine/animation/Skeleton.h"
#include "engine/animation/SkeletonActor.h"
#include "engine/screens/ScreenManager.h"
#include "engine/screens/Transition.h"
#include "engine/screens/TransitionLoader.h"
#include "engine/screens/TransitionPhase.h"
#include "engine/sound/SoundEffectInstance.h"
#include "engine/sound/SoundManager.h"
#include "engine/widgets/WidgetHelper.h"
#include "engine/widgets/Widget_FingerCatcher.h"
#include "engine/widgets/Widget_Label.h"
#include "engine/widgets/Widget_Slider.h"
#include "game/app/GameConstants.h"
#include "game/app/GameSettings.h"
#include "game/app/ScreenSettings.h"
#include "game/app/VoiceController.h"
#include "game/objects/Door.h"
#include "game/objects/Portal.h"
#include "game/world/GameState.h"
#include "game/world/World.h"
#include "platform/ovtv.h"

#include <GLES/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace Varno {

using Tavrin::Logger;
using Tavrin::Property;
using Tavrin::PropertyList;
using Tavrin::Vector2;

namespace {

Tavrin::MessageCategory const kGameCategory = 16;
// The engine's plain fade.
unsigned int const kFadeTransition = 1;
float const kSlowReplayFade = 0.25f;
float const kFastReplayFade = 0.01f;
float const kFastNextLevelFade = 0.001f;
// Level heights within this many units of the view never scroll.
float const kScrollSlack = 5.0f;
float const kFocusSideMargin = 24.0f;
float const kBalloonClimbSpeed = 6.0f;
float const kCeilingHeadroom = 20.0f;
int const kGoalSlots = 3;
char const* const kLevelTable = "LevelInfo";
char const* const kCollectibleTable = "CollectibleInfo";

enum LevelColumn {
    LIC_NAME = 1,
    LIC_FILENAME = 2,
    LIC_PACK_NAME = 3,
    LIC_STARS = 4,
    LIC_TIMES_PLAYED = 6,
    LIC_TIMES_FINISHED = 7,
    LIC_PAR_TIME = 8,
    LIC_BEST_SCORE = 9,
    LIC_COLLECTIBLE_FOUND = 10,
    LIC_PLAY_TIME = 11,
    LIC_TIMES_RETRIED = 12,
    LIC_IGNORE_IN_STAR_COUNT = 13,
    LIC_IS_BONUS = 18,
};
enum CollectibleColumn { CC_UNLOCKED = 1, CC_BASE_NAME = 6 };

std::string const& levelColumn(LevelColumn column) { return GC::LevelInfoFieldNames[column]; }

template <class T>
Tavrin::SharedPtr<Tavrin::Callback> memberCallback(T* object, void (T::*method)(void*))
{
    return Tavrin::static_pointer_cast<Tavrin::Callback>(
        Tavrin::SharedPtr<Tavrin::MemberCallback<T>>(new Tavrin::MemberCallback<T>(object, method)));
}

Tavrin::SharedPtr<Tavrin::Texture> texture(char const* name)
{
    return Tavrin::TextureManager::getInstancePtr()->getTexture(name);
}

uint8_t channel(int base, float alpha)
{
    int const value = static_cast<int>(static_cast<float>(base) * alpha);
    return static_cast<uint8_t>(std::min(255, std::max(0, value)));
}

} // namespace

char const* const Screen_Game::LAYOUT_FILE = "/Varno/Data/SN_Game.xml";
float const Screen_Game::WIN_DURATION = 2.75f;
float const Screen_Game::LOSE_DURATION = 1.5f;
float const Screen_Game::WIN_ZOOM_DELAY = 0.5f;
float const Screen_Game::WIN_DOOR_DELAY = 1.0f;
float const Screen_Game::TITLE_TIME = 3.0f;
float const Screen_Game::TITLE_FADE_LENGTH = 0.15f;
float const Screen_Game::COLLECTIBLE_DURATION = 2.0f;
float const Screen_Game::TUTORIAL_FADE_DURATION = 0.25f;
bool Screen_Game::mStarseedDead = false;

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
    if (mListenedHero != nullptr)
        mListenedHero->unregisterAnimationEventCallback(this);
    mWorld.reset();
    mCamera.reset();
    mCameraController.reset();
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
    if (parameters.keyExists("CameFromEditor"))
        mCameFromEditor = true;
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
    if (mPlayMode == 1 && !mPerformanceTest)
        mPaused = true;
    if (mWidgetsLoaded && mTitleTimer > 0.0f)
        _setTitleWidgetsVisible(false);
}

void Screen_Game::regainedTop()
{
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
    if (name != nullptr && *static_cast<std::string*>(name) == "/Varno/Curves/one_to_one_bounce_fade.xml")
        mBounceCurveLoaded = true;
}

// ---- Level loading ------------------------------------------------------------

int Screen_Game::gridWidthForScreen(Vector2 const& screenSize)
{
    if (screenSize.y <= 0.0f)
        return 90;
    int const width = static_cast<int>(screenSize.x / (screenSize.y / 120.0f) + 0.5f);
    return std::min(90, std::max(80, width));
}

void Screen_Game::loadLevel(std::string const& levelPath, std::string const& metaFile)
{
    // The end-to-end scripts wait for this line.
    OVTV_LOG_DBGPrint("[Screen_Game] loading %s\n", levelPath.c_str());
    ++mPendingPlays;
    _updateDatabase(false);
    if (!mIsReplay)
        GameSettings::levelStarted();
    mLevelPath = levelPath;
    mLost = false;
    mWon = false;
    mStarsCollected = 0;
    mStarsFailed = 0;
    mCameraFocused = false;
    mOutcomeTimer = 0.0f;
    mTitleTimer = 0.0f;
    mTitleDelay = 0.0f;
    mWinZoomDone = false;
    mWinAnimationStarted = false;
    mIdleTapPlaying = false;

    mWorld.reset(new World(0.8f, gridWidthForScreen(Tavrin::ScreenCoord::sScreenSize)));
    mWorld->addMaterialTexture(texture("/Varno/Textures/materials_dirt.pvr"));
    mWorld->addMaterialTexture(texture("/Varno/Textures/materials_stone_small.pvr"));
    mWorld->addMaterialTexture(texture("/Varno/Textures/materials_ice.pvr"));
    mWorld->setBackgroundTextures(texture("/Varno/Textures/materials_rock_backdrop.pvr"),
                                  texture("/Varno/Textures/materials_rock_backdrop-bright.pvr"));
    Tavrin::SharedPtr<Tavrin::Callback> done = memberCallback(this, &Screen_Game::_loadLevelPart2);
    if (metaFile.size() > 1)
        mWorld->loadLevel(levelPath, metaFile, done);
    else
        mWorld->loadLevel(levelPath, done);
}

void Screen_Game::_loadLevelPart2(void*)
{
    mPlayTime = 0.0f;
    mNoInputTime = 0.0f;
    mIdleTime = 0.0f;
    mHero = mWorld ? mWorld->getHero() : nullptr;
    if (mHero != nullptr) {
        mHero->registerAnimationEventCallback(this, memberCallback(this, &Screen_Game::_animationEventCallback));
        mListenedHero = mHero;
    }
    mShowTopEdge = false;
    mShowBottomEdge = true;
    if (mWorld) {
        PropertyList const& level = mWorld->getLevelProperties();
        if (level.keyExists("ShowTopEdge"))
            mShowTopEdge = level.getValueForKey("ShowTopEdge")->asInt() == 1;
        if (level.keyExists("ShowBottomEdge"))
            mShowBottomEdge = level.getValueForKey("ShowBottomEdge")->asInt() == 1;
    }
    mLevelLoaded = true;
    if (mWidgetsLoaded)
        _finalLoadStep();
}

void Screen_Game::_finalLoadStep()
{
    ++mFinalLoadSteps;
    mLoadComplete = true;
    mLevelReady = true;
    // The hero stands in front of the objects until a ride takes him behind them.
    if (mWorld)
        mWorld->setHeroLayer(HL_FRONT_OF_OBJECTS);
    GameSettings::AllowDeviceRotation = true;
    Vector2 const& screen = Tavrin::ScreenCoord::sScreenSize;

    // Title side: beside the hero, on the side away from the middle.
    mTitleSideWidgetId = WI_TITLE_SIDE_LEFT;
    if (Tavrin::Widget_Label* shortName = _label(WI_SHORT_NAME)) {
        Tavrin::Widget_Label::HAlign align = Tavrin::Widget_Label::HA_LEFT;
        InteractiveObject* portal = _firstPortal();
        if (mHero != nullptr && portal != nullptr && (portal->getWorldPosition() + GC::BODRICK_OFFSET).x < 0.0f) {
            align = Tavrin::Widget_Label::HA_RIGHT;
            mTitleSideWidgetId = WI_TITLE_SIDE_RIGHT;
        }
        shortName->setAlignment(shortName->getVAlign(), align);
        shortName->_setTextTopLeft();
    }

    if (Tavrin::Widget_Label* title = _label(WI_TITLE)) {
        mTitleTimer = TITLE_TIME;
        title->setLocalPosition(Vector2(screen.x * 0.5f, title->getLocalPosition().y));
        _setTitleWidgetsVisible(false);
        std::string text;
        if (GameSettings::currentLevelName == "NULL") {
            int const index = GameSettings::currentLevelIndex;
            if (index >= 0 && static_cast<size_t>(index) < GameSettings::mLevelList.size())
                text = Tavrin::StringHelper::removePath(Tavrin::StringHelper::removePath(
                    Tavrin::StringHelper::removeExtension(GameSettings::mLevelList[static_cast<size_t>(index)])));
        } else {
            text = Tavrin::TextManager::getString(GameSettings::currentLevelName);
        }
        title->setText(text);
    }
    if (Tavrin::Widget_Label* shortName = _label(WI_SHORT_NAME))
        shortName->setText(GameSettings::levelShorthand(GameSettings::currentLevelPackIndex,
                                                        GameSettings::currentLevelIndex,
                                                        static_cast<int>(GameSettings::currentStoryline),
                                                        GameSettings::currentLevelIsBonus, true));

    // Secondary-goal icons by goal type, left to right.
    GameState* rules = mWorld ? mWorld->getGameState() : nullptr;
    if (rules != nullptr) {
        int offset = 0;
        int const total = rules->getNumSecondaryGoalsOfType(-1);
        for (int type = 0; type < kGoalSlots; ++type) {
            int const count = std::max(0, std::min(kGoalSlots, rules->getNumSecondaryGoalsOfType(type)));
            for (int i = 0; i < count; ++i) {
                int const slot = offset + i;
                if (slot < total && slot < kGoalSlots) {
                    if (Tavrin::Widget_Label* icon = _label(WI_GOAL_ICON_FIRST + slot))
                        icon->setBGTexture(mGoalEmptyTextures[static_cast<size_t>(type)]);
                }
            }
            offset += count;
        }
    }

    // No kind of collectible exists yet, so no level holds one.
    mFoundCollectible.clear();
    mCollectibleTimer = 0.0f;
    _show(WI_COLLECTIBLE_SLOT, false);
    _show(WI_COLLECTIBLE_ICON, false);

    // Initial camera placement.
    mCameraController->restoreOrig();
    if (mWorld && mWorld->hasLevel()) {
        Tavrin::AABB const& bounds = mWorld->getBounds();
        float const worldWidth = bounds.max.x - bounds.min.x;
        float const worldHeight = bounds.max.y - bounds.min.y;
        float const cellHeight = std::fabs(mWorld->getGrid()->getCellSize().y);
        if (mCameraSize.x < worldWidth && mCameraSize.x > 0.0f) {
            float const k = worldWidth / mCameraSize.x;
            mCameraSize = Vector2(worldWidth, k * mCameraSize.y);
            mCamera->setSize(mCameraSize);
            mCameraController->initCamera(mCamera.get());
            mCameraClipMargin = Vector2(0.0f, mCameraSize.y - 120.0f * cellHeight);
        }
        if (worldHeight - mCameraSize.y < kScrollSlack) {
            mSliderShown = false;
            if (mCameraSlider != nullptr)
                mCameraSlider->setVisible(false);
            mCameraPosition = Vector2(bounds.min.x + mCameraSize.x * 0.5f, bounds.min.y + mCameraSize.y * 0.5f);
            mCamera->setPosition(mCameraPosition);
            mCameraController->initCamera(mCamera.get());
        } else {
            if (!mWorld->isBonusLevel()) {
                mSliderShown = true;
                if (mCameraSlider != nullptr)
                    mCameraSlider->setVisible(true);
            }
            _setSliderFromCamera();
        }
    }
    if (mPlayMode != 1) {
        mSliderShown = false;
        if (mCameraSlider != nullptr)
            mCameraSlider->setVisible(false);
    }

    if (mHero != nullptr) {
        mHero->playAnimationFromGroup("TubeLandHeadUp", Tavrin::APM_ONCE, -1, true);
        mLandAnimation = _heroAnimation();
    }
    // Without a hero the button would only swallow the digs under it.
    _show(WI_HERO_BUTTON, mHero != nullptr);
    _show(WI_HINT_TEXT, false);
    _show(WI_HINT, false);
    mRidingTube = false;
    mTube = nullptr;

    bool const packStart = GameSettings::currentLevelIndex == 0 && !GameSettings::currentLevelIsBonus;
    if (packStart) {
        if (mFirstAttempt) {
            _flashGoalDoor(GC::NUM_FLASHES_ON_FIRST_LEVEL, false);
            _focusOnBodrick(false);
            _animateVarno(true, AVHP_NONE);
        }
        if (GameSettings::currentLevelPackIndex == 0 && mHintWidget != nullptr && mHintTextWidget != nullptr) {
            mHintTextWidget->setVisible(true);
            mHintWidget->setVisible(true);
            mHintLoopTimer = 3.125f;
            mHintWidget->setLocalPosition(mHintHomePosition);
        }
    }

    if (mPlayMode == 1)
        _startLevelMusic();

    if (mWorld) {
        if (mShowTopEdge)
            mWorld->setShowTopEdge(true, mWorld->getBounds().max.y);
        else
            _setScreenTopInWorld(mWorld->getBounds());
    }
    if (mPerformanceTest)
        ScreenSettings::goPerformanceTest();
    if (mWorld && mWorld->isBonusLevel()) {
        if (InteractiveObject* balloon = mWorld->getBonusBalloon())
            mCamera->setPosition(Vector2(mCamera->mPosition.x, balloon->getWorldPosition().y));
        _clipCameraToWorld();
        _show(WI_HERO_BUTTON, false);
        for (int id = WI_GOAL_ICON_FIRST; id <= WI_GOAL_ICON_LAST; ++id)
            _show(id, false);
    }
    if (Tavrin::Widget* pause = _widget(WI_PAUSE))
        pause->setEnabled(true);
    VoiceController* voices = VoiceController::getInstancePtr();
    voices->setVoiceStatusCallback(memberCallback(this, &Screen_Game::_voiceEventCallback));
    voices->setVoiceWillPlayCallback(memberCallback(this, &Screen_Game::_voiceWillPlayCallback));
    Tavrin::Message loaded(kGameCategory, GM_LEVEL_LOADED);
    Tavrin::BroadcastManager::getInstancePtr()->messageTx(loaded);
}

void Screen_Game::_startLevelMusic()
{
    Tavrin::SoundManager* sounds = Tavrin::SoundManager::getInstancePtr();
    int const tracks = sounds->getMusicTrackCount(LEVEL_MUSIC_GROUP);
    if (tracks <= 0) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_NOTICE, "Screen_Game: music group %d has no track; no level music",
                       LEVEL_MUSIC_GROUP);
        return;
    }
    int const track = static_cast<int>(static_cast<uint32_t>(GameSettings::currentLevelIndex) %
                                       static_cast<uint32_t>(tracks));
    if (sounds->getCurrentMusicGroup() == LEVEL_MUSIC_GROUP && sounds->getCurrentMusicTrack(LEVEL_MUSIC_GROUP) == track) {
        if (sounds->isMusicPaused())
            sounds->resumeMusic();
        else if (!sounds->isMusicPlaying())
            sounds->playSpecificMusicFromGroup(LEVEL_MUSIC_GROUP, track);
        return;
    }
    sounds->playSpecificMusicFromGroup(LEVEL_MUSIC_GROUP, track);
}

void Screen_Game::replayLevel(bool slow)
{
    // A replay or next level already under way keeps its own fade.
    if (mTransition) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_NOTICE, "Screen_Game: replay during the own fade ignored");
        return;
    }
    mLoadComplete = false;
    mFirstAttempt = false;
    ++mPendingRetries;
    mPaused = false;
    mTransition.reset(Tavrin::TransitionLoader::createTransition(kFadeTransition));
    mTransitionCovered = false;
    if (mTransition)
        mTransition->setup(slow ? kSlowReplayFade : kFastReplayFade, PropertyList());
    if (!mLost)
        VoiceController::getInstancePtr()->stopVoices();
    mIsReplay = true;
    if (!mTransition)
        _reload();
}

void Screen_Game::nextLevel(bool fade, bool)
{
    if (mTransition) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_NOTICE, "Screen_Game: next level during the own fade ignored");
        return;
    }
    mLoadComplete = false;
    mFirstAttempt = true;
    if (GameSettings::onLastLevelInPack()) {
        ScreenSettings::goPayoff(GameSettings::currentLevelPackIndex);
        return;
    }
    if (GameSettings::currentLevelName == "NULL")
        return;
    std::string nextPath;
    if (GameSettings::currentLevelIndex == -1) {
        GameSettings::getNextLevelPath(nextPath);
    } else {
        GameSettings::unlockNextLevel();
        std::string const& id = GC::LevelInfoFieldNames[0];
        Tavrin::DatabaseIterator rows(levelColumn(LIC_NAME) + ", " + levelColumn(LIC_FILENAME) + ", " +
                                          levelColumn(LIC_PAR_TIME) + ", " + levelColumn(LIC_IGNORE_IN_STAR_COUNT) +
                                          ", " + levelColumn(LIC_IS_BONUS),
                                      kLevelTable,
                                      levelColumn(LIC_PACK_NAME) + " = " +
                                          Tavrin::DatabaseManager::quote(GameSettings::currentLevelPackName),
                                      id);
        int index = 0;
        bool found = false;
        while (rows.next()) {
            if (index == GameSettings::currentLevelIndex + 1) {
                GameSettings::currentLevelName = rows.getStringAtIndex(0);
                nextPath = rows.getStringAtIndex(1) + ".png";
                found = true;
                break;
            }
            ++index;
        }
        if (found)
            ++GameSettings::currentLevelIndex;
    }
    if (nextPath.empty()) {
        // Nothing follows: back to the world select rather than loading nothing.
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "Screen_Game: no level follows in pack \"%s\"",
                       GameSettings::currentLevelPackName.c_str());
        mLoadComplete = true;
        Tavrin::ScreenManager::popScreen();
        Tavrin::ScreenManager::pushScreen(ST_WORLD_SELECT);
        Tavrin::ScreenManager::commitScreenChanges();
        return;
    }
    mLevelPath = nextPath;
    mTransition.reset(Tavrin::TransitionLoader::createTransition(kFadeTransition));
    mTransitionCovered = false;
    if (mTransition)
        mTransition->setup(fade ? GC::DEFAULT_TRANSITION_FADE_LENGTH : kFastNextLevelFade, PropertyList());
    mPaused = false;
    mSliderShown = false;
    _show(WI_TITLE, false);
    if (!mTransition)
        _reload();
}

void Screen_Game::_reload()
{
    mTransitionCovered = false;
    mWorld.reset();
    mHero = nullptr;
    mLevelLoaded = false;
    mLevelReady = false;
    Tavrin::SoundManager::getInstancePtr()->stopAllSoundChannels();
    loadLevel(mLevelPath, "");
}

// ---- Frame update and drawing -------------------------------------------------

void Screen_Game::update(float dt, bool)
{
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
        return;
    }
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
        if (phase == Tavrin::TRANSITION_COVERED) {
            mTransitionCovered = true;
            return;
        }
        if (phase == Tavrin::TRANSITION_DONE) {
            mTransition.reset();
            mMenuRequested = false;
        }
    }
    if (mPaused) {
        widgetManager().update(dt);
        return;
    }

    _updateCameras(dt);
    _updateTitleWidgets(dt);
    _updateStarCounter();
    _updateBodrickButtonPlacement();
    _updateSpecialAnimations(dt);
    _updateAnimatingVarno(dt);
    _updateIdleTimer(dt);

    bool const starSeedDied = mStarseedDead || (mWorld && mWorld->hasStarSeedDied());
    if (mHero != nullptr && !mTransition && mPlayMode == 1 && !mWon && !mLost &&
        (GameSettings::didExplode || starSeedDied) && !GameSettings::currentLevelIsBonus) {
        bool talking = false;
        for (std::string const& name : GC::TalkAnimNames)
            talking = talking || mHero->isCurrentAnimationMemberOfGroup(name);
        if (!talking) {
            // An explosion is not reacted to twice while he still reacts to the last one.
            if (starSeedDied) {
                if (std::rand() % 10 == 5)
                    mHero->playAnimationFromGroup("GnomeKilled", Tavrin::APM_ONCE, -1, false);
            } else if (mHero->getCurrentAnimationName() != "ExplosionOccurred") {
                mHero->playAnimationFromGroup("Explosion", Tavrin::APM_ONCE, -1, false);
            }
        }
    }
    GameSettings::didExplode = false;
    mStarseedDead = false;
    if (mWorld)
        mWorld->clearStarSeedDied();

    if (!mTransition && mPlayMode == 1)
        _runOutcome(dt);

    GameState* rules = mWorld ? mWorld->getGameState() : nullptr;
    if (rules == nullptr || !rules->isGameWon())
        mPlayTime += dt;

    if (GameSettings::musicOn && mMusicFadeIn && mMusicFadeTime <= 3.0f && mTitleTimer > 0.0f) {
        mMusicFadeTime += 2.0f * dt;
        float const level = std::min(1.0f, std::max(0.0f, mMusicFadeTime / 3.0f));
        Tavrin::SoundManager::getInstancePtr()->setMusicVolume(GC::MUSIC_VOL * level);
        if (mMusicFadeTime / 3.0f >= 1.0f)
            mMusicFadeIn = false;
    }

    if (mWorld && !mPaused) {
        mWorld->preUpdate(dt);
        mPhysicsAccumulator += dt * GC::PhysicsUpdateScaleFactor;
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
            Tavrin::GraphicsGL::loadScreenProjection(screen.x, screen.y);
            if (!mPerformanceTest)
                widgetManager().drawAll(batch);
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
    float const h = mCameraSize.x / (cap.mContentSize.x / cap.mContentSize.y);
    Tavrin::SpriteBatch& batch = spriteBatch();
    Tavrin::Color const white(255, 255, 255, 255);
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
    if (!mWon)
        VoiceController::getInstancePtr()->stopVoices();
    Tavrin::SoundManager* sounds = Tavrin::SoundManager::getInstancePtr();
    if (mPlayMode == 1 && sounds->getCurrentMusicGroup() == LEVEL_MUSIC_GROUP && sounds->isMusicPlaying())
        sounds->pauseMusic();
}

void Screen_Game::_resumeSounds()
{
    Tavrin::SoundManager* sounds = Tavrin::SoundManager::getInstancePtr();
    if (sounds->isMusicPaused())
        sounds->resumeMusic();
    if (GameSettings::voiceOn)
        VoiceController::getInstancePtr()->resumeVoices();
    else
        VoiceController::getInstancePtr()->stopVoices();
}

// ---- Camera, conversions and touches ------------------------------------------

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
    mCamera->update(dt);
    mCameraController->update(dt);
    if (mCameraController->isAnimating()) {
        _setSliderFromCamera();
    } else if (mWorld && mWorld->isBonusLevel()) {
        Vector2 const centre = mCamera->mPosition;
        float const height = mCamera->mSize.y;
        InteractiveObject* balloon = mWorld->getBonusBalloon();
        float const target = balloon != nullptr ? balloon->getWorldPosition().y : centre.y - height;
        if (centre.y < target)
            mCamera->setPosition(Vector2(centre.x, target));
        else
            mCamera->setPosition(Vector2(centre.x, centre.y + kBalloonClimbSpeed * dt));
        if (InteractiveObject* ceiling = mWorld->getBonusVacuum()) {
            float const top = ceiling->getWorldPosition().y + kCeilingHeadroom;
            float const viewTop = mCamera->mPosition.y + height * 0.5f;
            if (viewTop > top)
                mCamera->changePosition(Vector2(0.0f, top - viewTop));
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
            shortName->setText(GameSettings::levelShorthand(
                GameSettings::currentLevelPackIndex, GameSettings::currentLevelIndex,
                static_cast<int>(GameSettings::currentStoryline), GameSettings::currentLevelIsBonus, true));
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

void Screen_Game::_updateSpecialAnimations(float dt)
{
    if (mTitleDelay <= 0.0f)
        return;
    mTitleDelay -= dt;
    if (mTitleDelay > 0.0f)
        return;
    mTitleDelay = -1.0f;
    if (Tavrin::Widget_Label* title = _label(WI_TITLE)) {
        mTitleTimer = TITLE_TIME;
        std::string text;
        if (GameSettings::currentLevelName == "NULL") {
            int const index = GameSettings::currentLevelIndex;
            if (index >= 0 && static_cast<size_t>(index) < GameSettings::mLevelList.size())
                text = Tavrin::StringHelper::removePath(
                    Tavrin::StringHelper::removeExtension(GameSettings::mLevelList[static_cast<size_t>(index)]));
        } else {
            text = Tavrin::TextManager::getString(GameSettings::currentLevelName);
        }
        title->setText(text);
    }
    if (Tavrin::Widget_Label* shortName = _label(WI_SHORT_NAME))
        shortName->setText(GameSettings::levelShorthand(GameSettings::currentLevelPackIndex,
                                                        GameSettings::currentLevelIndex,
                                                        static_cast<int>(GameSettings::currentStoryline),
                                                        GameSettings::currentLevelIsBonus, true));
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

// ---- Win and loss ----------------------------------------------------------------

void Screen_Game::_runOutcome(float dt)
{
    GameState* rules = mWorld ? mWorld->getGameState() : nullptr;
    if (rules != nullptr) {
        if (rules->isGameOver())
            _gameLost();
        else if (rules->isGameWon())
            _gameWon();
    }
    if (mLost) {
        mOutcomeTimer += dt;
        if (!VoiceController::getInstancePtr()->voiceIsPlaying() && mOutcomeTimer > LOSE_DURATION && !mWon &&
            mFailAnimationDone) {
            mOutcomeTimer = 0.0f;
            replayLevel(true);
            mLost = false;
        }
        return;
    }
    if (!mWon)
        return;
    mOutcomeTimer += dt;
    float const t = mOutcomeTimer;
    if (mWorld && mWorld->isBonusLevel()) {
        if (t > WIN_DURATION)
            _pushLevelResultsScreen();
        return;
    }
    if (t > WIN_ZOOM_DELAY && !mWinZoomDone) {
        mSliderShown = false;
        mWinZoomDone = true;
        _focusOnBodrick(true);
    }
    if (t > WIN_DOOR_DELAY && !mWinAnimationStarted) {
        mWinAnimationStarted = true;
        mTalking = false;
        mWinAnimation.clear();
        if (mHero != nullptr) {
            mHero->playAnimationFromGroup("Win", Tavrin::APM_ONCE, -1, true);
            mWinAnimation = _heroAnimation();
        }
        // No hero, or one with no win animation: there is no end to wait for, he leaves at once.
        if (mWinAnimation.empty())
            _animateVarno(false, AVHP_HEAD_UP);
    }
    if (GameSettings::musicOn) {
        Tavrin::SoundManager::getInstancePtr()->setMusicVolume(GC::MUSIC_VOL * (1.0f - t));
        mMusicFadeIn = true;
        mMusicFadeTime = 0.0f;
    }
}

void Screen_Game::_gameWon()
{
    if (mOutcomeTimer != 0.0f || mWon)
        return;
    int group = 0;
    if (mStarsCollected <= 1)
        group = WSG_ONE_STAR;
    else if (mStarsCollected == 2)
        group = WSG_TWO_STARS;
    else if (mStarsCollected == 3)
        group = WSG_THREE_STARS;
    if (group != 0)
        Tavrin::SoundManager::getInstancePtr()->playSoundFromGroup(group, 1.0f, 1.0f);
    if (mWorld)
        mWorld->setHeroLayer(HL_BEHIND_OBJECTS);
    mWon = true;
    mHintFadeTimer = 0.25f;
    if (!mCameFromEditor)
        if (Tavrin::Widget* pause = _widget(WI_PAUSE))
            pause->setEnabled(false);
}

void Screen_Game::_gameLost()
{
    if (mOutcomeTimer != 0.0f || mLost)
        return;
    mSliderShown = false;
    _focusOnBodrick(true);
    mRetryPresses = 0;
    mLost = true;
    mFailAnimationDone = false;
    mTalking = false;
    GameState* rules = mWorld ? mWorld->getGameState() : nullptr;
    int const reason = rules != nullptr ? rules->getLossReason() : 0;
    mFailAnimation.clear();
    if (mHero != nullptr) {
        if (reason == 3)
            mHero->playAnimationFromGroup("FailHot", Tavrin::APM_ONCE, -1, true);
        else if (reason == 4)
            mHero->playAnimation("FailCold", 0.0f, Tavrin::APM_ONCE, -1, true);
        else if (reason == 2)
            mHero->playAnimation("FailSludge", 0.0f, Tavrin::APM_ONCE, -1, true);
        else
            mHero->playAnimationFromGroup("Fail", Tavrin::APM_ONCE, -1, true);
        mFailAnimation = _heroAnimation();
    }
    if (reason == 2 || reason == 3 || reason == 4)
        _flashGoalDoor(GC::NUM_FLASHES_ON_FAIL, true);
    // Nothing to wait for without a fail animation.
    if (mFailAnimation.empty())
        mFailAnimationDone = true;

    std::string type = "unknown_failure";
    InteractiveObject* generator = nullptr;
    if (mWorld)
        for (InteractiveObject* object : mWorld->getObjects())
            if (object->getObjectType() == InteractiveObject::OT_GENERATOR) {
                generator = object;
                break;
            }
    if (generator != nullptr && reason == 1) {
        std::vector<int> const allowed = generator->getAcceptableFluids();
        if (std::find(allowed.begin(), allowed.end(), static_cast<int>(GC::FLUID_TYPE_WATER)) != allowed.end())
            type = "out_of_water";
        else if (std::find(allowed.begin(), allowed.end(), static_cast<int>(GC::FLUID_TYPE_STEAM)) != allowed.end())
            type = "out_of_steam";
    } else if (generator != nullptr && reason == 2) {
        int const heat = generator->getKillHeat();
        type = heat > 0 ? "hot_ooze" : heat < 0 ? "cold_ooze" : "black_ooze";
    }
    _broadcastAnalytics("fail", type, nullptr);
    bool const bonus = mWorld && mWorld->isBonusLevel();
    VoiceController::getInstancePtr()->notifyEvent(
        bonus ? GC::VOICE_LOCATION_LEVEL_FAIL_BONUS : GC::VOICE_LOCATION_LEVEL_FAIL, std::vector<std::string>{type},
        false, true, 0.0f);
}

void Screen_Game::_broadcastAnalytics(std::string const& action, std::string const& type, Property const* message)
{
    Tavrin::Message analytics(kGameCategory, GM_ANALYTICS);
    analytics.mProperties.setValueForKey("Event", Property(std::string("game_action")));
    analytics.mProperties.setValueForKey("context", Property(GameSettings::currentLevelPackName));
    analytics.mProperties.setValueForKey("action", Property(action));
    if (!type.empty())
        analytics.mProperties.setValueForKey("type", Property(type));
    analytics.mProperties.setValueForKey("level", Property(GameSettings::currentLevelIndex + 1));
    if (message != nullptr)
        analytics.mProperties.setValueForKey("message", *message);
    Tavrin::BroadcastManager::getInstancePtr()->messageTx(analytics);
}

InteractiveObject* Screen_Game::_firstPortal() const
{
    if (!mWorld || mWorld->getPortals().empty())
        return nullptr;
    return mWorld->getPortals().front();
}

// ---- Hero rides and voice lines ------------------------------------------------------

std::string Screen_Game::_heroAnimation() const
{
    return mHero != nullptr ? mHero->getCurrentArmatureAnimation() : std::string();
}

Vector2 Screen_Game::_tubePoint(float t) const
{
    return mTube != nullptr ? mTube->transformPoint(mTube->_interpPosition(t)) : Vector2();
}

void Screen_Game::_animateVarno(bool entrance, AnimateVarnoHeadPreference preference)
{
    mRideIsEntrance = entrance;
    if (mHero == nullptr || !mWorld) {
        if (!entrance)
            _pushLevelResultsScreen();
        return;
    }
    // Inside the tube: behind the objects' sprites.
    mWorld->setHeroLayer(HL_BEHIND_OBJECTS);
    Vector2 const p = mHero->getPosition();
    InteractiveObject* chosen = nullptr;
    bool forward = true;
    Vector2 chosenEnd;
    float best = 100000.0f;
    for (InteractiveObject* object : mWorld->getObjects()) {
        if (object->getObjectType() != InteractiveObject::OT_PIPE || std::strstr(object->getName(), "tube") == nullptr)
            continue;
        Vector2 const ends[2] = {object->transformPoint(object->_interpPosition(0.0f)),
                                 object->transformPoint(object->_interpPosition(1.0f))};
        for (int end = 0; end < 2; ++end) {
            float const distance = (p - ends[end]).length();
            bool const side = entrance ? ends[end].y > p.y : ends[end].y < p.y;
            if (distance < best && side) {
                chosen = object;
                forward = end == 0;
                chosenEnd = ends[end];
                best = distance;
            }
        }
    }
    if (chosen != nullptr) {
        mRidingTube = true;
        mTube = chosen;
        mRideForward = entrance ? !forward : forward;
        mHeadUp = std::rand() % 101 > 50;
        if (preference == AVHP_HEAD_UP)
            mHeadUp = true;
        else if (preference == AVHP_HEAD_DOWN)
            mHeadUp = false;
        mRideParam = 0.0f;
        float length = 0.0f;
        Vector2 previous = _tubePoint(0.0f);
        for (int i = 1; i <= 500; ++i) {
            Vector2 const next = _tubePoint(static_cast<float>(i) / 500.0f);
            length += (next - previous).length();
            previous = next;
        }
        // A tube of no length is left at once.
        mRideSpeed = length > 0.0f ? (entrance ? 50.0f : 65.0f) / length : 1000.0f;
        mHero->setPosition(chosenEnd);
        mHero->playAnimation(mHeadUp ? "TubeFallHeadUp" : "TubeFallHeadDown", 0.0f, Tavrin::APM_LOOP, 0, false);
        _scaleHero(RIDE_SCALE);
        return;
    }
    bool rock = false;
    for (InteractiveObject* object : mWorld->getObjects()) {
        if (object->getObjectType() != InteractiveObject::OT_PLAIN)
            continue;
        if (!entrance && std::strstr(object->getName(), "tube_bottom") != nullptr) {
            mHero->setPosition(object->getWorldPosition() + GC::TUBE_EXIT_OFFSET);
            mHero->playAnimation(mHeadUp ? "TubeExitRockHeadUp" : "TubeExitRockHeadDown", 0.0f, Tavrin::APM_ONCE, -1,
                                 false);
            mRockExitAnimation = _heroAnimation();
            rock = true;
        } else if (entrance && std::strstr(object->getName(), "tube_top") != nullptr) {
            mHero->setPosition(object->getWorldPosition() + GC::TUBE_ENTER_OFFSET);
            mHero->playAnimation("TubeEnterRock", 0.0f, Tavrin::APM_ONCE, -1, false);
            mRockEnterAnimation = _heroAnimation();
            rock = true;
        }
    }
    // A won level with no way out, or a rock exit with nothing to play, still
    // reaches its results, so the win is kept.
    if (!entrance && (!rock || mRockExitAnimation.empty()))
        _pushLevelResultsScreen();
}

void Screen_Game::_scaleHero(float factor)
{
    Tavrin::Skeleton* skeleton = mHero != nullptr ? mHero->getSkeleton() : nullptr;
    // A skeleton still loading keeps its size, and then is not scaled back either.
    mRideScaled = factor < 1.0f && skeleton != nullptr;
    if (skeleton != nullptr)
        skeleton->setLocalScale(skeleton->getLocalScale() * factor);
}

void Screen_Game::_endEntranceRide()
{
    mRidingTube = false;
    mWorld->setHeroLayer(HL_FRONT_OF_OBJECTS);
    if (mRideScaled)
        _scaleHero(1.0f / RIDE_SCALE);
    _landHero();
}

void Screen_Game::_landHero()
{
    InteractiveObject* portal = _firstPortal();
    Vector2 const home = (portal != nullptr ? portal->getWorldPosition() : Vector2(-1.0f, -1.0f)) + GC::BODRICK_OFFSET;
    mHero->setPosition(home);
    mHero->setAngle(0.0f);
    mHero->playAnimationFromGroup(mHeadUp ? "TubeLandHeadUp" : "TubeLandHeadDown", Tavrin::APM_ONCE, -1, false);
    mLandAnimation = _heroAnimation();
}

void Screen_Game::_updateAnimatingVarno(float dt)
{
    if (!mRidingTube || mTube == nullptr || mHero == nullptr || !mWorld)
        return;
    // The World may have deleted the tube (an explosion): the ride ends where it is.
    std::vector<InteractiveObject*> const& objects = mWorld->getObjects();
    if (std::find(objects.begin(), objects.end(), mTube) == objects.end()) {
        mTube = nullptr;
        if (mRideIsEntrance) {
            _endEntranceRide();
        } else {
            mRidingTube = false;
            mWorld->setHeroLayer(HL_FRONT_OF_OBJECTS);
            _pushLevelResultsScreen();
        }
        return;
    }
    mRideParam += dt * mRideSpeed;
    float const a = mRideForward ? mRideParam : 1.0f - mRideParam;
    Vector2 const p1 = _tubePoint(a);
    Vector2 const p2 = _tubePoint(a + 0.01f);
    float const quarter = 1.5707963f;
    mHero->setPosition(p1);
    mHero->setAngle(std::atan2(p2.y - p1.y, p2.x - p1.x) + (mRideForward ? quarter : -quarter));
    if (mRideIsEntrance && mRideParam >= 1.0f) {
        _endEntranceRide();
    } else if (!mRideIsEntrance && mRideParam >= 1.5f) {
        mRidingTube = false;
        mWorld->setHeroLayer(HL_FRONT_OF_OBJECTS);
        _pushLevelResultsScreen();
    }
}

void Screen_Game::_animationEventCallback(void* record)
{
    auto const* event = static_cast<Tavrin::AnimationEventCallbackParameters const*>(record);
    if (event == nullptr || event->animation == nullptr || mHero == nullptr)
        return;
    std::string const name = event->animation->getName();
    if (event->type == Tavrin::AET_FINISHED) {
        mIdleTapPlaying = false;
        if (!mFailAnimation.empty() && name == mFailAnimation) {
            mFailAnimationDone = true;
        } else if (!mWinAnimation.empty() && name == mWinAnimation) {
            mWinAnimation.clear();
            _animateVarno(false, name == "win_4_dive" ? AVHP_HEAD_DOWN : AVHP_HEAD_UP);
        } else if (!mLandAnimation.empty() && name == mLandAnimation) {
            mLandAnimation.clear();
            mIntroVoicePending = true;
        } else if (!mTalkInAnimation.empty() && name == mTalkInAnimation) {
            mHero->playAnimation(mTalkLoopAnimation, 0.0f, Tavrin::APM_LOOP, 0, true);
        } else if (!mRockExitAnimation.empty() && name == mRockExitAnimation) {
            mRockExitAnimation.clear();
            mRidingTube = false;
            _pushLevelResultsScreen();
        } else if (!mRockEnterAnimation.empty() && name == mRockEnterAnimation) {
            mRockEnterAnimation.clear();
            mRidingTube = false;
            _landHero();
        }
    } else if (event->type == Tavrin::AET_MARKER && !mWinAnimation.empty() && name == mWinAnimation) {
        int const marker = name == "win_1_thumbs_up" || name == "win_2_salute" ? 1 : 0;
        if (event->value == marker)
            _openGoalDoors();
    }
}

void Screen_Game::_openGoalDoors()
{
    if (auto* portal = dynamic_cast<Portal*>(_firstPortal()))
        portal->openAllDoors();
}

void Screen_Game::_flashGoalDoor(int flashes, bool silent)
{
    auto* portal = dynamic_cast<Portal*>(_firstPortal());
    if (portal == nullptr || portal->getDoors().empty() || portal->getDoors().front() == nullptr)
        return;
    portal->getDoors().front()->flashAllLights(Tavrin::Color(255, 32, 32, 255), Tavrin::Color(128, 0, 0, 255), flashes,
                                               silent);
}

std::string Screen_Game::_levelVoiceKey() const
{
    return GC::storyLineToStr(GameSettings::currentStoryline) + "-" + std::to_string(GameSettings::currentLevelPackIndex) +
           "-" + std::to_string(GameSettings::currentLevelIndex);
}

void Screen_Game::_goIntroVoice()
{
    bool force = false;
    if (!mLevelPath.empty()) {
        Tavrin::DatabaseIterator row(GC::LevelInfoFieldNames[19], kLevelTable, _levelRowCondition());
        force = row.next() && row.getIntAtIndex(0) == 1;
    }
    std::vector<std::string> events;
    int const index = GameSettings::currentLevelIndex;
    if (index == 0 || GameSettings::getLevelCountForChapter(GameSettings::currentLevelPackName) == index + 1) {
        events.push_back("intro_pack_" + std::to_string(GameSettings::currentLevelPackIndex));
        events.push_back("intro_pack");
    }
    if (mFirstAttempt)
        mIntroVoiceCount = 0;
    std::string key = _levelVoiceKey();
    if (mIntroVoiceCount > 0)
        key += "-r" + std::to_string(mIntroVoiceCount);
    events.push_back(key);
    std::string const tag = mWorld ? mWorld->getWorldlocationTag() : std::string();
    if (!tag.empty()) {
        std::string lower = tag;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        events.push_back(lower);
        if (tag.find(GC::storyLineToStr(GameSettings::currentStoryline)) != std::string::npos)
            force = true;
        else
            force = static_cast<float>(std::rand() % 10001) * 0.0001f < 0.75f;
    }
    bool const bonus = mWorld && mWorld->isBonusLevel();
    if (VoiceController::getInstancePtr()->notifyEvent(
            bonus ? GC::VOICE_LOCATION_LEVEL_INTRO_BONUS : GC::VOICE_LOCATION_LEVEL_INTRO, events, force, true, 0.5f))
        ++mIntroVoiceCount;
}

void Screen_Game::_updateIdleTimer(float dt)
{
    mNoInputTime += dt;
    mIdleTime += dt;
    bool const help = GameSettings::currentLevelPackIndex == 0 && GameSettings::currentLevelIndex == 0 && mPlayTime < 10.0f;
    float const timeout = help ? 7.0f : GC::IDLE_TIMEOUT;
    bool trigger = false;
    if (mNoInputTime > GC::IDLE_TIMEOUT_NO_INPUT) {
        mNoInputTime = 0.0f;
        trigger = true;
    } else if (mIdleTime > timeout) {
        mNoInputTime = 0.0f;
        mIdleTime = 0.0f;
        trigger = true;
    }
    if (!trigger || mWon || mLost)
        return;
    if (mHero != nullptr) {
        bool const idling = mHero->isCurrentAnimationMemberOfGroup("IdleVariation") ||
                            mHero->isCurrentAnimationMemberOfGroup("IdleTap");
        if ((idling && !help) || mHero->isCurrentAnimationMemberOfGroup("Win"))
            return;
    }
    std::vector<std::string> events = {_levelVoiceKey()};
    std::string const tag = mWorld ? mWorld->getWorldlocationTag() : std::string();
    if (!tag.empty()) {
        std::string lower = tag;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        events.push_back(lower);
    }
    bool const bonus = mWorld && mWorld->isBonusLevel();
    VoiceController::getInstancePtr()->notifyEvent(
        bonus ? GC::VOICE_LOCATION_IDLE_BARK_BONUS : GC::VOICE_LOCATION_IDLE_BARK, events, help, true, 0.0f);
}

void Screen_Game::_voiceWillPlayCallback(void* record)
{
    auto* line = static_cast<VoiceController::VoiceWillPlayCallbackParameters*>(record);
    if (line == nullptr || mPaused)
        return;
    mVoiceLineType = line->locationType;
    if (line->locationType != GC::VOICE_LOCATION_LEVEL_WIN && line->locationType != GC::VOICE_LOCATION_LEVEL_WIN_BONUS) {
        // Time for the hero's talk-in before the line starts.
        if (line->character == "Halvers" || line->character == "Osric")
            line->delay = 0.75f;
        else if (line->character == "Vilm")
            line->delay = 1.2f;
    }
    if (Tavrin::SoundManager::getInstancePtr()->canPlayVoice() && line->voice.get() != nullptr && !mTalking)
        _playTalkAnimation(line->character);
}

void Screen_Game::_voiceEventCallback(void* record)
{
    auto const* line = static_cast<VoiceController::VoiceStatusCallbackParameters const*>(record);
    if (line == nullptr)
        return;
    bool const playing =
        line->voice.get() != nullptr && line->voice->getState() == Tavrin::SoundEffectInstance::STATE_PLAYING;
    if (!playing)
        _stopTalkAnimation(false);
    else if (!mTalking)
        _playTalkAnimation(line->character);
}

void Screen_Game::_playTalkAnimation(std::string const& speaker)
{
    if (!GameSettings::voiceOn || mVoiceLineType == GC::VOICE_LOCATION_LEVEL_EVENT || mHero == nullptr)
        return;
    if (!Tavrin::SoundManager::getInstancePtr()->canPlayVoice() || mRidingTube || mPaused || mWon)
        return;
    std::string const talkIn = "Talk" + speaker + "In";
    mHero->playAnimation(talkIn, 0.0f, Tavrin::APM_ONCE, -1, true);
    mTalkInAnimation = mHero->getArmatureAnimationForActorAnimation(talkIn);
    mTalkLoopAnimation = "Talk" + speaker + "Loop";
    mTalkOutAnimation = "Talk" + speaker + "Out";
    mTalking = true;
}

void Screen_Game::_stopTalkAnimation(bool force)
{
    if (!mTalking)
        return;
    if (mLost)
        mFailAnimationDone = true;
    if (!mRidingTube && !mWon && (force || !mPaused)) {
        if (mHero != nullptr && !mTalkOutAnimation.empty())
            mHero->playAnimation(mTalkOutAnimation, 0.0f, Tavrin::APM_ONCE, -1, true);
        mTalking = false;
    }
}

// ---- Results and the save database -------------------------------------------------

void Screen_Game::_pushLevelResultsScreen()
{
    ++mPendingFinishes;
    float const t = mPlayTime;
    _updateDatabase(true);
    GameSettings::unlockNextLevel();
    GameState* rules = mWorld ? mWorld->getGameState() : nullptr;
    int const overflow = rules != nullptr ? rules->getGoalOverflow() : 0;
    std::vector<int> const scores =
        GameSettings::calculateScores(static_cast<int>(t), mParTime, mStarsCollected, overflow);
    int const timeScore = scores.size() > 0 ? scores[0] : 0;
    int const starScore = scores.size() > 1 ? scores[1] : 0;
    int const overflowScore = scores.size() > 2 ? scores[2] : 0;

    PropertyList results;
    results.setValueForKey("ScoreTime", Property(timeScore));
    results.setValueForKey("ScoreStars", Property(starScore));
    results.setValueForKey("ScoreOverflow", Property(overflowScore));
    results.setValueForKey("Stars", Property(mStarsCollected));
    results.setValueForKey("BonusTime", Property(static_cast<int>(static_cast<float>(mParTime) - t)));
    results.setValueForKey("IsHighScore", Property(mNewBestScore ? 1 : 0));
    results.setValueForKey("IsBonus", Property(mWorld && mWorld->isBonusLevel() ? 1 : 0));
    results.setValueForKey("IsSecret", Property(GameSettings::currentLevelIsSecret ? 1 : 0));
    results.setValueForKey("LocationTag", Property(mWorld ? mWorld->getWorldlocationTag() : std::string()));
    if (!mFoundCollectible.empty())
        results.setValueForKey("CollectibleID", Property(mFoundCollectible));
    results.setValueForKey("VarnoHeadUp", Property(mHeadUp ? 1 : 0));
    mResultsProperties = results;

    if (!mFoundCollectible.empty()) {
        Property const name(mFoundCollectible);
        _broadcastAnalytics("success", "collectible", &name);
    }
    Property const stars(starScore);
    _broadcastAnalytics("success", "score_stars", &stars);
    Property const time(timeScore);
    _broadcastAnalytics("success", "score_time", &time);
    Property const over(overflowScore);
    _broadcastAnalytics("success", "score_overflow", &over);

    VoiceController::getInstancePtr()->stopVoices();
    Tavrin::SoundManager::getInstancePtr()->stopAllSoundChannels();
    ScreenSettings::goLevelResults(results);
    mOutcomeTimer = 0.0f;
    mPaused = true;
}

std::string Screen_Game::_levelRowCondition() const
{
    return levelColumn(LIC_FILENAME) + " = " +
           Tavrin::DatabaseManager::quote(Tavrin::StringHelper::removeExtension(mLevelPath));
}

void Screen_Game::_updateDatabase(bool finished)
{
    mNewBestScore = false;
    if (mLevelPath.empty())
        return;
    std::string const where = _levelRowCondition();
    int const seconds = static_cast<int>(mPlayTime);
    if (Tavrin::DatabaseManager::numResults(levelColumn(LIC_FILENAME), kLevelTable, where) <= 0) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "Screen_Game: no LevelInfo row for %s; nothing written",
                       mLevelPath.c_str());
        if (finished)
            mParTime = 0;
    } else {
        // The counters go in together or not at all; a failed write keeps them for the next update.
        bool ok = Tavrin::DatabaseManager::queryDatabase("BEGIN");
        ok = ok && Tavrin::DatabaseManager::updateEntryViaAddition(kLevelTable, levelColumn(LIC_TIMES_PLAYED), mPendingPlays, where);
        ok = ok && Tavrin::DatabaseManager::updateEntryViaAddition(kLevelTable, levelColumn(LIC_TIMES_FINISHED), mPendingFinishes, where);
        ok = ok && Tavrin::DatabaseManager::updateEntryViaAddition(kLevelTable, levelColumn(LIC_PLAY_TIME), seconds, where);
        ok = ok && Tavrin::DatabaseManager::updateEntryViaAddition(kLevelTable, levelColumn(LIC_TIMES_RETRIED), mPendingRetries, where);
        if (!ok) {
            Tavrin::DatabaseManager::queryDatabase("ROLLBACK");
            Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING,
                           "Screen_Game: the play counters of %s were not written; they are kept", mLevelPath.c_str());
            return;
        }
        Tavrin::DatabaseManager::queryDatabase("COMMIT");
        if (finished) {
            Tavrin::DatabaseManager::updateEntryWithLargestValue(kLevelTable, levelColumn(LIC_STARS), mStarsCollected, where);
            mParTime = 0;
            {
                Tavrin::DatabaseIterator par(levelColumn(LIC_PAR_TIME), kLevelTable, where);
                if (par.next())
                    mParTime = par.getIntAtIndex(0);
            }
            GameState* rules = mWorld ? mWorld->getGameState() : nullptr;
            int const overflow = rules != nullptr ? rules->getGoalOverflow() : 0;
            std::vector<int> const scores = GameSettings::calculateScores(seconds, mParTime, mStarsCollected, overflow);
            int const total = scores.size() > 3 ? scores[3] : 0;
            mNewBestScore =
                Tavrin::DatabaseManager::updateEntryWithLargestValue(kLevelTable, levelColumn(LIC_BEST_SCORE), total, where);
            if (!mFoundCollectible.empty()) {
                std::string const name = Tavrin::DatabaseManager::quote(mFoundCollectible);
                Tavrin::DatabaseManager::updateEntry(kCollectibleTable, GC::CollectibleFieldNames[CC_UNLOCKED] + " = 1",
                                                     GC::CollectibleFieldNames[CC_BASE_NAME] + " = " + name);
                Tavrin::DatabaseManager::updateEntry(kLevelTable, levelColumn(LIC_COLLECTIBLE_FOUND) + " = " + name, where);
            }
        }
    }
    mPendingPlays = 0;
    mPendingFinishes = 0;
    mPendingRetries = 0;
    mPlayTime = 0.0f;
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
