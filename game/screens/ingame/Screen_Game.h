// The screen on which a level is played: it owns the level's world, looks at
// it through a camera, turns play-field touches into digs, steps the world in
// fixed steps, shows the heads-up display and closes a won or lost attempt.
#pragma once

#include "engine/core/AABB.h"
#include "engine/core/Curve.h"
#include "engine/core/Message.h"
#include "engine/core/MessageReceiver.h"
#include "engine/core/PropertyList.h"
#include "engine/core/SharedPtr.h"
#include "engine/core/Vector2.h"
#include "engine/graphics/Texture.h"
#include "game/app/ZephScreen.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Tavrin {
class Camera;
class CameraController;
class SkeletonActor;
class Transition;
class Widget;
class Widget_Label;
class Widget_Slider;
} // namespace Tavrin

namespace Varno {

class InteractiveObject;
class World;

class Screen_Game : public ZephScreen, public Tavrin::MessageReceiver {
public:
    enum AnimateVarnoHeadPreference { AVHP_NONE = 0, AVHP_HEAD_UP = 1, AVHP_HEAD_DOWN = 2 };
    // The layout's widgets by id.
    enum WidgetId {
        WI_GOAL_ICON_FIRST = 100,
        WI_GOAL_ICON_LAST = 102,
        WI_COLLECTIBLE_SLOT = 105,
        WI_COLLECTIBLE_ICON = 106,
        WI_TITLE = 110,
        WI_SHORT_NAME = 120,
        WI_TITLE_SIDE_LEFT = 130,
        WI_TITLE_SIDE_RIGHT = 131,
        WI_PAUSE = 200,
        WI_RETRY = 210,
        WI_RETRY_OTHER = 211,
        WI_PLAY_FIELD = 220,
        WI_CAMERA_SLIDER = 230,
        WI_HERO_BUTTON = 240,
        WI_HINT_TEXT = 290,
        WI_HINT = 291,
        WI_HINT_TEXT_ANCHOR = 292,
        WI_COLLECTIBLE_TEMPLATE_FIRST = 300,
    };
    // Message category 16 ids this screen sends.
    enum GameMessage { GM_ANALYTICS = 13, GM_LEVEL_LOADED = 38 };
    // Sound groups of the win, by stars collected.
    enum WinSoundGroup { WSG_ONE_STAR = 130, WSG_TWO_STARS = 131, WSG_THREE_STARS = 132 };
    enum { LEVEL_MUSIC_GROUP = 2 };
    // The tick of the first pack's hint at each start of its loop.
    enum { HINT_SOUND_GROUP = 151 };
    // The World's hero layer: the object layer after which it draws the hero.
    enum HeroLayer { HL_BEHIND_OBJECTS = 0, HL_FRONT_OF_OBJECTS = 1 };
    // The hero's size in a tube against his size outside it.
    static constexpr float RIDE_SCALE = 0.75f;

    static char const* const LAYOUT_FILE;
    static float const WIN_DURATION;
    static float const LOSE_DURATION;
    // Seconds the level plays on after the rules call it lost, before the
    // loss is shown: the player sees what went wrong where it went wrong.
    static float const LOSS_SHOW_DELAY;
    static float const WIN_ZOOM_DELAY;
    static float const WIN_DOOR_DELAY;
    static float const TITLE_TIME;
    // Seconds after the last finger leaves the play field before the camera
    // moves by itself: it never swings away under a player's hand.
    static float const CAMERA_WAIT_AFTER_TOUCH;
    static float const TITLE_FADE_LENGTH;
    static float const COLLECTIBLE_DURATION;
    static float const TUTORIAL_FADE_DURATION;
    // Set when a star seed dies; every update that runs the game clears it.
    static bool mStarseedDead;

    Screen_Game();
    ~Screen_Game() override;

    // Screen interface.
    void enter() override;
    void exit() override;
    void recreateGraphicsContext() override;
    void beingStacked() override;
    void regainedTop() override;
    void update(float dt, bool isTop) override;
    void draw(int layer) override;
    void loadPropertyList(Tavrin::PropertyList const& parameters) override;
    void backKeyPressed() override;
    void accelerometerChanged(float, float, float) override {}
    void handleFocus(Tavrin::Widget* widget, Tavrin::FocusEvent event) override;
    void handleEvent(int id, Tavrin::Widget::WidgetActionRet const& report, Tavrin::Widget* widget) override;
    bool messageRx(Tavrin::Message const& message) override;

    // What other screens call.
    void replayLevel(bool slow);
    void nextLevel(bool fade, bool);
    bool finishedLoading() const { return mLevelLoaded && mLevelReady && mLoadComplete; }
    void setIsDrawPause(bool paused) { mDrawPaused = paused; }
    bool isDrawPaused() const { return mDrawPaused; }
    void recreateFluidRTTs();
    // The pause menu ends a talk animation when it opens over the level.
    void _stopTalkAnimation(bool force);

    // Level loading.
    void loadLevel(std::string const& levelPath, std::string const& metaFile);
    // The world's minimum grid width for a screen size.
    static int gridWidthForScreen(Tavrin::Vector2 const& screenSize);

    // Steps no control reaches, public for the tests. The camera's
    // conversions, with which the tests aim touches and read the display.
    Tavrin::Vector2 _worldToScreen(Tavrin::Vector2 const& p) const;
    Tavrin::Vector2 _screenToWorld(Tavrin::Vector2 const& s) const;
    // A win or a loss: the level's rules call it after real play, which the
    // tests skip.
    void _gameWon();
    void _gameLost();
    // The hero's ride out, which the win's timeline starts.
    void _animateVarno(bool entrance, AnimateVarnoHeadPreference preference);
    // Run as the results are pushed, at the end of the win's timeline:
    // achievements that depend on the saved progress, after a won level.
    void _checkProgressAchievements();
    // The unrounded play time of the attempt; clears the retry presses.
    void _checkOneTimeAchievements(float playTime);
    // The voice controller's call before a line plays
    // (VoiceController::VoiceWillPlayCallbackParameters); a line needs its
    // audio to arrive, so the tests hand the record over as the controller does.
    void _voiceWillPlayCallback(void* record);

    // Read by tests and by the screens above.
    World* getWorld() const { return mWorld.get(); }
    Tavrin::Camera* getCamera() const { return mCamera.get(); }
    Tavrin::CameraController* getCameraController() const { return mCameraController.get(); }
    Tavrin::Vector2 const& getCameraSize() const { return mCameraSize; }
    Tavrin::Vector2 const& getCameraClipMargin() const { return mCameraClipMargin; }
    std::string const& getLevelPath() const { return mLevelPath; }
    int getPlayMode() const { return mPlayMode; }
    bool isPerformanceTest() const { return mPerformanceTest; }
    bool isLevelReady() const { return mLevelReady; }
    bool isPaused() const { return mPaused; }
    bool isWon() const { return mWon; }
    bool isLost() const { return mLost; }
    bool hasOwnTransition() const { return mTransition != nullptr; }
    float getPlayTime() const { return mPlayTime; }
    std::string const& getFoundCollectible() const { return mFoundCollectible; }
    float getCollectibleTimer() const { return mCollectibleTimer; }
    float getHintLoopTimer() const { return mHintLoopTimer; }
    float getTitleDelay() const { return mTitleDelay; }
    int getRetryPresses() const { return mRetryPresses; }
    int getParTime() const { return mParTime; }
    // World steps run by the last update.
    int getStepsLastUpdate() const { return mStepsLastUpdate; }
    // Times the final load step has run in this screen's life.
    int getFinalLoadSteps() const { return mFinalLoadSteps; }
    // The property list last handed to the results pop-up.
    Tavrin::PropertyList const& getResultsProperties() const { return mResultsProperties; }

private:
    void _buildUI() override;
    void _pauseSounds();
    void _resumeSounds();
    // Level loading.
    void _loadLevelPart2(void*);
    void _finalLoadStep();
    void _finishedLoadingWidgets(void* built);

    // Camera.
    Tavrin::Vector2 _worldSizeToScreenSize(Tavrin::Vector2 const& v) const;
    void _updateCameras(float dt);
    void _clipCameraToWorld();
    void _setSliderFromCamera();
    void _setCameraFromSlider();
    void _setScreenTopInWorld(Tavrin::AABB const& bounds);
    void _focusOnPosition(Tavrin::Vector2 const& target, float zoom, float duration, float hold, bool stay);
    void _focusOnBodrick(bool stay);
    // Turns to the door for the level's end once no finger is on the play field.
    void _focusOnBodrickWhenHandsOff();
    void _updateBodrickButtonPlacement();

    // Display.
    void _updateTitleWidgets(float dt);
    void _updateStarCounter();

    // Effects: the found collectible's fly-in (World::CollectibleCollectedRecord),
    // the delayed title and the first pack's hint, the shake at an explosion.
    void _collectibleCallback(void* record);
    void _updateCollectibleAnimation(float dt);
    void _updateSpecialAnimations(float dt);
    // Points the hint's finger down through the dirt on screen nearest the
    // level's first goal; the layout's drag stays when none is in view.
    void _aimHintAtDirt();
    void _bombCallback(void* record);

    // Outcome.
    // Whether any live drop of any fluid is left in the level.
    bool _fluidLeft() const;
    void _pushLevelResultsScreen();
    void _updateDatabase(bool finished);
    // Hero rides.
    void _updateAnimatingVarno(float dt);
    // The hero actor's animation events (Tavrin::AnimationEventCallbackParameters).
    void _animationEventCallback(void* record);
    // Voice lines.
    void _goIntroVoice();
    void _updateIdleTimer(float dt);
    void _playTalkAnimation(std::string const& speaker);
    // VoiceController::VoiceStatusCallbackParameters.
    void _voiceEventCallback(void* record);

    // Life cycle and frame.
    void _curveLoadCallback(void* name);
    void _drawEndcaps();

    // Level loading.
    void _reload();
    // Once the level shows, a screen transition that only uncovers it or lays the
    // results over it carries no "Loading..." caption: nothing is loading then.
    void _dropLoadingCaption();
    // Once no fade runs, a level that did not load sends the player back to choose another.
    void _leaveMissingLevel();
    void _startLevelMusic();

    // Display and widget lookups.
    void _applyTitleColour(float alpha);
    void _setTitleWidgetsVisible(bool visible);
    // The title card as wide as its longer line and its side margins, on the
    // screen's middle, so the lines that start (or end) at one edge sit in
    // the card's middle; never wider than the layout made it.
    void _fitTitleCard();
    // Logged once per missing id and lookup site; null when missing.
    Tavrin::Widget* _widget(int id);
    Tavrin::Widget_Label* _label(int id);
    void _show(int id, bool visible);

    // Outcome and the save database.
    void _runOutcome(float dt);
    void _broadcastAnalytics(std::string const& action, std::string const& type, Tavrin::Property const* message);
    InteractiveObject* _firstPortal() const;
    std::string _levelRowCondition() const;

    // Hero rides.
    // The tube's world point at pipe parameter t.
    Tavrin::Vector2 _tubePoint(float t) const;
    void _landHero();
    // Multiplies the hero skeleton's scale.
    void _scaleHero(float factor);
    // The entrance ride is over: the hero comes out in front, at his size, and lands.
    void _endEntranceRide();
    // Opens every door of the first goal portal.
    void _openGoalDoors();
    // Flashes the lights of the first goal portal's first door.
    void _flashGoalDoor(int flashes, bool silent);
    // The actor's armature animation just started; empty when nothing plays.
    std::string _heroAnimation() const;

    // Voice lines.
    // storyline-pack-level, as the voice lines are keyed.
    std::string _levelVoiceKey() const;

    // The world and how it runs.
    int mPlayMode = 1;
    float mPhysicsAccumulator = 0.0f;
    std::unique_ptr<World> mWorld;
    bool mPaused = false;
    bool mDrawPaused = false;
    bool mPerformanceTest = false;
    bool mCameFromEditor = false;
    // The back key and the pause button act once until the menu closes.
    bool mMenuRequested = false;
    bool mSkipIntro = false;
    int mStepsLastUpdate = 0;

    // Level loading, the reload fade and the level's edges.
    std::string mLevelPath;
    bool mIsReplay = false;
    bool mFirstAttempt = true;
    bool mLevelLoaded = false;
    bool mWidgetsLoaded = false;
    bool mLevelReady = false;
    bool mLoadComplete = true;
    int mFinalLoadSteps = 0;
    bool mLevelMissing = false;
    std::unique_ptr<Tavrin::Transition> mTransition;
    bool mTransitionCovered = false;
    Tavrin::SharedPtr<Tavrin::Texture> mEndcapTexture;
    bool mShowTopEdge = true;
    bool mShowBottomEdge = true;

    // The camera and its slider.
    bool mCameraFocused = false;
    bool mEndFocusWaiting = false;
    float mSinceFieldTouch = CAMERA_WAIT_AFTER_TOUCH;
    std::unique_ptr<Tavrin::Camera> mCamera;
    std::unique_ptr<Tavrin::CameraController> mCameraController;
    Tavrin::Vector2 mCameraPosition;
    Tavrin::Vector2 mCameraSize;
    Tavrin::Vector2 mCameraClipMargin;
    Tavrin::Vector2 mViewMin;
    Tavrin::Vector2 mViewMax;
    Tavrin::Widget_Slider* mCameraSlider = nullptr;
    bool mSliderShown = false;
    Tavrin::Vector2 mSliderHome;

    // The display: goal icons, title, collectible, hint and touches.
    std::vector<Tavrin::SharedPtr<Tavrin::Texture>> mGoalEmptyTextures;
    std::vector<Tavrin::SharedPtr<Tavrin::Texture>> mGoalDoneTextures;
    std::vector<Tavrin::SharedPtr<Tavrin::Texture>> mGoalFailedTextures;
    int mStarsCollected = 0;
    int mStarsFailed = 0;
    float mTitleTimer = 0.0f;
    float mTitleDelay = 0.0f;
    int mTitleSideWidgetId = WI_TITLE_SIDE_LEFT;
    // The title card's width in the layout; 0 before it is built.
    float mTitleCardWidth = 0.0f;
    std::string mFoundCollectible;
    float mCollectibleTimer = 0.0f;
    // Where the found collectible was on screen and its size there (height negated).
    Tavrin::Vector2 mCollectibleStart;
    Tavrin::Vector2 mCollectibleStartSize;
    Tavrin::Vector2 mCollectibleIconSize;
    Tavrin::SharedPtr<Tavrin::Curve> mBounceCurve;
    bool mBounceCurveLoaded = false;
    float mHintLoopTimer = 0.0f;
    float mHintFadeTimer = 0.0f;
    Tavrin::Widget* mHintWidget = nullptr;
    Tavrin::Widget* mHintTextWidget = nullptr;
    Tavrin::Vector2 mHintHomePosition;
    Tavrin::Vector2 mHintTextPosition;
    // Fingers the play field reported lost, copied before they are handled.
    std::vector<int> mLostFingerIds;
    // Ids already reported missing from the layout.
    std::set<int> mMissingWidgets;

    // The outcome, its music fade and what the save database is owed.
    float mOutcomeTimer = 0.0f;
    float mLossWait = 0.0f;
    float mPlayTime = 0.0f;
    bool mWon = false;
    bool mLost = false;
    bool mWinZoomDone = false;
    bool mWinAnimationStarted = false;
    bool mMusicFadeIn = false;
    float mMusicFadeTime = 0.0f;
    int mPendingPlays = 0;
    int mPendingFinishes = 0;
    int mPendingRetries = 0;
    int mRetryPresses = 0;
    int mParTime = 0;
    bool mNewBestScore = false;
    Tavrin::PropertyList mResultsProperties;

    // The hero, his rides and the animations awaited.
    Tavrin::SkeletonActor* mHero = nullptr;
    // The actor this screen listens to, told to forget it when the screen goes.
    Tavrin::SkeletonActor* mListenedHero = nullptr;
    bool mIdleTapPlaying = false;
    bool mRidingTube = false;
    InteractiveObject* mTube = nullptr;
    bool mRideForward = true;
    float mRideParam = 0.0f;
    float mRideSpeed = 0.0f;
    bool mRideIsEntrance = false;
    // The ride made the hero smaller, so its end makes him big again.
    bool mRideScaled = false;
    bool mHeadUp = false;
    std::string mLandAnimation;
    std::string mFailAnimation;
    std::string mWinAnimation;
    std::string mRockExitAnimation;
    std::string mRockEnterAnimation;
    bool mFailAnimationDone = false;

    // Voice lines, idle barks and the talk animations.
    float mNoInputTime = 0.0f;
    float mIdleTime = 0.0f;
    int mIntroVoiceCount = 0;
    bool mIntroVoicePending = false;
    std::string mTalkInAnimation;
    std::string mTalkLoopAnimation;
    std::string mTalkOutAnimation;
    bool mTalking = false;
    // The location type of the line last about to play.
    int mVoiceLineType = -1;
};

} // namespace Varno
