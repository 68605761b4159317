// The results pop-up over a won level: it slides in, shows the stars earned,
// counts the scores up, bobs, shows its notices and the found collectible,
// talks to the social network, and hands replay and next level back to the
// in-game screen that keeps running below it.
#pragma once

#include "engine/core/Color.h"
#include "engine/core/MessageReceiver.h"
#include "engine/core/PropertyList.h"
#include "engine/core/SharedPtr.h"
#include "engine/core/Vector2.h"
#include "engine/graphics/RenderTexture2D.h"
#include "engine/graphics/Texture.h"
#include "engine/particles/RibbonParticleSet.h"
#include "engine/sound/SoundEffectInstance.h"
#include "game/app/ZephScreen.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Tavrin {
class Node;
class SkeletonActor;
class Widget;
class Widget_Label;
class WidgetManager;
} // namespace Tavrin

namespace Varno {

class Screen_Game;
class SeaweedStrand;

class Screen_Popup : public ZephScreen, public Tavrin::MessageReceiver {
public:
    static constexpr unsigned int SCREEN_TYPE = 522;

    enum AnimationType : int { ANIM_SLIDE = 0, ANIM_SCALE = 1, ANIM_FADE = 2, ANIM_COUNT = 3, ANIM_BOB = 4 };

    // One per animated widget.
    struct AnimationInformation {
        // Counts on below zero once the movement has ended.
        float remaining = 0.0f;
        float delay = 0.0f;
        float duration = 1.0f;
        // True: from the offset place to home; false: from home away.
        bool forward = true;
        Tavrin::Vector2 home;
        // In half screen sizes.
        Tavrin::Vector2 direction;
        float scaleFrom = 0.0f;
        float bobSettleTime = 0.0f;
        // Radians per second.
        float bobFrequency = 0.0f;
        Tavrin::Vector2 bobAmplitude;
        int countTarget = 0;
        // Units per second.
        int countRate = 0;
        Tavrin::Color color = Tavrin::Color(0, 0, 0, 255);
        std::vector<AnimationType> types;
    };

    enum PopupWidget : int {
        PW_TUBE = 10,
        PW_TUBE_TILE_A = 21,
        PW_TUBE_TILE_B = 26,
        PW_PANEL = 30,
        PW_SLIDE_FIRST = 100,
        PW_STAR_TITLE = 110,
        PW_STAR_SIZE = 120,
        PW_STAR_SLOT_FIRST = 121,
        PW_STAR_FIRST = 130,
        PW_CAPTION_FIRST = 140,
        PW_CAPTION_LAST = 143,
        PW_SCORE_TIME = 150,
        PW_SCORE_STARS = 151,
        PW_SCORE_OVERFLOW = 152,
        PW_SCORE_TOTAL = 153,
        PW_NOTIFICATION = 170,
        PW_LIKE = 180,
        PW_LIKE_LABEL = 181,
        PW_VILLAIN_FRAME = 190,
        PW_REPLAY = 300,
        PW_NEXT = 301,
        PW_BACK = 302,
        PW_COLLECTIBLES = 303,
        PW_MAIN_MENU = 304,
        PW_BUTTON_LAST = 305,
        PW_COLLECTIBLE_ICON = 310,
        PW_COLLECTIBLE_SOURCE_FIRST = 311
    };

    // Category 16 messages sent and received.
    enum PopupMessage : int {
        PM_ANALYTICS = 13,
        PM_YES = 14,
        PM_NO = 15,
        PM_NETWORK_CHECK = 29,
        PM_NETWORK_REPLY = 30,
        PM_LOGIN_REPLY = 63,
        PM_LOGIN_CHECK = 64,
        PM_CLOUD_PROGRESS = 86,
        PM_LIKE_COUNT = 91,
        PM_LIKE_COUNT_REPLY = 92,
        PM_LIKE = 93,
        PM_LIKE_REPLY = 94,
        PM_POST = 95,
        PM_POST_REPLY = 96
    };
    enum PopupDialogue : int { PD_NO_NETWORK = 15, PD_NOT_LOGGED_IN = 17, PD_ASK_TO_POST = 18 };
    enum PopupSound : int { PS_ERROR = 12, PS_RESULTS = 390 };

    static constexpr float EXIT_DURATION = 1.5f;
    static constexpr float SLIDE_IN_DURATION = 1.25f;
    static constexpr float BUTTON_SLIDE_IN_DURATION = 0.75f;
    // How far below its row a button starts, in half screen heights.
    static constexpr float BUTTON_RISE = 0.1f;
    static constexpr float STAR_FILL_DURATION = 0.025f;
    static constexpr float SLIDE_OUT_DURATION = 0.75f;
    static constexpr float NOTIFICATION_DURATION = 3.5f;
    static constexpr float NOTIFICATION_PAUSE = 0.25f;
    static constexpr float STRING_WIDTH_PIXELS = 3.0f;
    static constexpr float STRING_PERCENT_SCREEN_HEIGHT = 0.2f;
    static constexpr float STRING_NUM_SEGMENTS = 20.0f;
    static constexpr float STRING_PARTICLE_MASS = 4.0f;
    static constexpr int MAX_FAN_PARTICLES = 50;
    static float INTRO_DURATION;

    Screen_Popup();
    ~Screen_Popup() override;

    // The captions' and counters' boxes of a built results layout, lowered for
    // the scripts with tall glyphs in the current language, never below their
    // font's line.
    static void fitCaptionBoxes(Tavrin::WidgetManager& widgets);

    void enter() override;
    void exit() override;
    void recreateGraphicsContext() override;
    void beingStacked() override;
    void regainedTop() override;
    void update(float dt, bool isTop) override;
    void draw(int layer) override;
    void loadPropertyList(Tavrin::PropertyList const& parameters) override;
    void touchMoved(int finger, Tavrin::Vector2 position, Tavrin::Vector2 previousPosition) override;
    void backKeyPressed() override;
    void accelerometerChanged(float, float, float) override {}
    void handleFocus(Tavrin::Widget* widget, Tavrin::FocusEvent event) override;
    void _buildUI() override;
    bool messageRx(Tavrin::Message const& message) override;
    void handleEvent(int id, Tavrin::Widget::WidgetActionRet const& report, Tavrin::Widget* widget) override;

    void _dropStarsScoreRow();
    void _finishedLoadingWidgets(void* built);
    void _setupRenderBuffer(int width, int height);
    void _addWindParticles();
    void _animateWidgetsOut(Tavrin::Vector2 const& panelDirection);
    // Tavrin::AnimationEventCallbackParameters of the hero, the villain and the balloon.
    void _animationEventCallback(void* record);
    void _animationEventCallbackVilm(void* record);
    void _animationEventCallbackPuffwicke(void* record);
    // Tavrin::SoundManager::SoundEffectInstanceLoadedParameters.
    void _gotSE(void* record);
    void _publishLevelResultsToFacebook();
    void _publishNextFacebookAction();
    void _updateFacebookLikeLabel(std::string const& format);
    void _hideLikeAndEnlargenLikeLabel();
    void _wrapLikeText();
    void _uploadProgressToCloud();

    // The like label's number: 523, 10K, 12.50000000K, 1M.
    static std::string likeCountText(int count);
    // The format's one %d, %i or %s (or the first bare %) replaced by the
    // number text; the format is never handed to printf. At most 511 bytes.
    static std::string fillNumberPlaceholder(std::string const& format, std::string const& number);
    // "m:ss".
    static std::string bonusTimeText(int seconds);

    // Read by tests and by the benchmark.
    std::vector<std::string> const& getNotifications() const { return mNotifications; }
    std::vector<Tavrin::PropertyList> const& getPublishActions() const { return mPublishActions; }
    bool isLeaving() const { return mLeaving; }
    // Held while a list screen covers the pop-up: it neither updates nor draws.
    void setHeld(bool held) { mHeld = held; }
    bool isHeld() const { return mHeld; }
    bool isHoldingLastNotification() const { return mHoldLastNotification; }
    int getLikeCount() const { return mLikeCount; }
    bool isLikePending() const { return mLikePending; }
    int getLiveWindRibbons() const { return mWindParticles ? int(mWindParticles->getLiveCount()) : 0; }
    bool hasRope() const { return mBalloonString != nullptr; }
    bool hasVillainPicture() const { return !mRenderBuffer.isNull(); }

private:
    // Lookups and sizes.
    Tavrin::Widget* _widget(int id);
    Tavrin::Widget_Label* _label(int id);
    // Logs the step that is skipped for lack of the widget, once per id.
    Tavrin::Widget* _required(int id, char const* step);
    Screen_Game* _gameScreen() const;
    float _diagonalRatio() const;

    // The widget animator and the notices.
    void _addSlideRecord(Tavrin::Widget* widget, float delay, float duration, Tavrin::Vector2 const& direction);
    void _runAnimator(float dt);
    void _updateNotifications(float dt);

    // The wind and the characters.
    void _updateWind(float dt);
    void _updateCharacters(float dt);

    // The buttons and the hand-over.
    void _updateHandOver(float dt);
    // Where the back key leads, by level kind.
    void _navigateBack();

    // The social network.
    void _sendMessage(int id, Tavrin::PropertyList const& properties);
    void _sendLikeLevelMessage(int id);
    void _showDialogue(int type, std::string const& header, std::string const& body, int dialogueId);
    Tavrin::PropertyList _post(std::string const& action, std::string const& object, std::string const& title,
                               std::string const& album, int caption) const;

    // The results of the level, as the in-game screen handed them over.
    int mStars = 0;
    // The level holds no star seeds: no places for stars either.
    bool mStarless = false;
    int mBonusTime = -1;
    int mScoreStars = 0;
    int mScoreTime = 0;
    int mScoreOverflow = 0;
    bool mIsHighScore = false;
    std::string mCollectibleID;
    bool mIsBonus = false;
    bool mIsSecret = false;
    std::string mLocationTag;

    // The layout, the animated widgets and the tube's tiles.
    bool mLayoutBuilt = false;
    // Ids already reported missing from the layout.
    std::vector<int> mMissingWidgets;
    // The results' voice line waits for the first update.
    bool mVoicePending = false;
    std::map<Tavrin::Widget*, AnimationInformation> mAnimations;
    Tavrin::Widget* mTubeTileA = nullptr;
    Tavrin::Widget* mTubeTileB = nullptr;
    Tavrin::Vector2 mTubeTileHome;

    // The notices.
    std::vector<std::string> mNotifications;
    unsigned int mNotificationIndex = 0;
    float mNotificationTimer = 0.0f;
    Tavrin::Color mNotificationColor = Tavrin::Color(0, 0, 0, 255);
    bool mHoldLastNotification = false;

    // The characters, the villain's picture and the wind.
    Tavrin::SkeletonActor* mVarno = nullptr;
    // The hero this screen listens to, told to forget it when the screen goes.
    Tavrin::SkeletonActor* mListenedVarno = nullptr;
    bool mVarnoHeadUp = false;
    bool mTapAnimationPlaying = false;
    bool mVarnoFollowsPanel = true;
    std::unique_ptr<Tavrin::SkeletonActor> mVilm;
    std::unique_ptr<Tavrin::SkeletonActor> mPuffwicke;
    std::unique_ptr<SeaweedStrand> mBalloonString;
    Tavrin::Node* mBalloonStringAnchor = nullptr;
    float mVilmIdleTimer = 0.0f;
    Tavrin::SharedPtr<Tavrin::RenderTexture2D> mRenderBuffer;
    std::unique_ptr<Tavrin::RibbonParticleSet<10>> mWindParticles;
    Tavrin::SharedPtr<Tavrin::Texture> mWindTexture;
    float mLastDelta = 0.0f;

    // The results sound.
    Tavrin::SharedPtr<Tavrin::SoundEffectInstance> mResultsSound;

    // Leaving: the buttons pressed and the hand-over.
    bool mButtonPressed = false;
    bool mReplay = false;
    bool mLeaving = false;
    bool mHeld = false;
    float mExitTimer = 0.0f;
    float mDrawPauseTimer = 0.0f;
    float mProfileTimer = 0.0f;

    // The like and the posts.
    bool mLikePending = false;
    int mLikeCount = 0;
    bool mUserLikes = false;
    bool mRefreshLikesAfterLike = false;
    bool mLiked = false;
    bool mEnlargeLikeLabel = true;
    std::vector<Tavrin::PropertyList> mPublishActions;
    int mPublishActionIndex = 0;
};

} // namespace Varno
