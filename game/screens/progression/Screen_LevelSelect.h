// The level select (type 517): the current pack's levels as numbered buttons
// inside the tube, with their stars, locks, found collectibles and the
// calendars of dated levels. Levels whose day has come open with a burst of
// gifts; an open level's button opens the tube's door, and the door's end
// starts the level. Locked levels jiggle; a dated one tells its day.
#pragma once

#include "engine/core/Color.h"
#include "engine/core/Curve.h"
#include "engine/core/MessageReceiver.h"
#include "engine/core/SharedPtr.h"
#include "engine/core/Vector2.h"
#include "engine/graphics/Texture.h"
#include "game/screens/progression/LevelList.h"
#include "game/screens/progression/Screen_TubeScreen.h"

#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Tavrin {
class ParticleSet;
class Sprite;
class Widget;
class Widget_PushButton;
} // namespace Tavrin

namespace Varno {

// The screen has two base classes, so a pointer to its MessageReceiver part can differ from a
// pointer to the screen itself. A pointer that travels as void* has to be cast back to the exact
// type it was before.
class Screen_LevelSelect : public Screen_TubeScreen, public Tavrin::MessageReceiver {
public:
    static constexpr unsigned int SCREEN_TYPE = 517;
    static char const* const LAYOUT_FILE;

    // The level ids run from 300 to 319 inclusive, twenty in all, so 307 is the eighth. Icon ids
    // start at 400, above both the levels and the icon templates at 390 to 399, so the ranges
    // don't meet.
    enum LevelSelectWidget : int {
        LW_STARS = 100,
        LW_TITLE = 110,
        LW_BACK = 200,
        LW_FACEBOOK = 210,
        LW_TWEET = 211,
        LW_FIRST_LEVEL = 300,
        LW_LAST_LEVEL = 319,
        LW_FIRST_ICON_TEMPLATE = 390,
        LW_ICON_TEMPLATE = 399,
        LW_FIRST_ICON = 400,
        LW_LOCKED_LOOK = 604
    };

    // Broadcast messages (category 16) sent or answered.
    enum LevelSelectMessage : int {
        LM_LIST_FOLDER = 3,
        LM_FOLDER_LISTED = 4,
        LM_ANALYTICS = 13,
        LM_NETWORK_TEST = 29,
        LM_NETWORK_ANSWER = 30,
        LM_PACK_COMPLETE = 53,
        LM_TWEET_AVAILABLE = 54,
        LM_TWEET = 59,
        LM_PACK_COMPLETE_SECOND = 60,
        LM_FACEBOOK_AVAILABLE = 61,
        LM_LOGGED_IN = 63,
        LM_NETWORK_OK = 64,
        LM_PACK_SHARE = 67
    };

    enum LevelSelectSound : int { LS_NETWORK_ERROR = 12, LS_DATED_UNLOCK = 211 };

    // The tweet share: fading the share buttons out, sending, fading them in.
    enum ShareState : int { SS_IDLE = 0, SS_FADING_OUT = 1, SS_FADING_IN = 2, SS_SENDING = 3 };

    // The network error dialogue's "ID".
    static int const NETWORK_DIALOGUE_ID = 6;
    static float const MAX_PARTICLES;
    static float const SCREENSHOT_FADE_TIME;
    static float const mCalendarUnlockWaitTime;
    static float const mCalendarSpriteFadeTime;
    static float const mIdleTime;
    static char const* const mCalendarLevelIconSprites[3];
    static char const* const mCalendarLevelIconTextures[3];
    // Valid indexes are 0 to 3. The highlight table below has the same length, so one index fits
    // both.
    static char const* const mStarTextures[4];
    static char const* const mStarHighlightTextures[4];
    // The button of a level with no stars to earn, and its highlight.
    static char const* const STARLESS_TEXTURE;
    static char const* const STARLESS_HIGHLIGHT_TEXTURE;
    static char const* const mParticleTextureFiles[6];

    // A default entry is locked and has an empty filename, so a map entry created by a mere lookup
    // with operator[] doesn't open a level.
    struct ButtonInfo {
        std::string filename;
        bool unlocked = false;
    };

    // Where the dates and the bursts take their numbers from; the tests set
    // their own. Null puts back the system's.
    typedef std::time_t (*Clock)();
    // std::rand fits this signature as it is. std::time doesn't fit Clock, because it takes a
    // pointer argument, and needs a small wrapper.
    typedef int (*Random)();
    // The clock and the random source are static: a replacement applies to every instance of the
    // screen and outlives them, until null is passed.
    static void setClock(Clock clock);
    static void setRandom(Random random);

    Screen_LevelSelect();
    // Defined out of line because ParticleSet is only forward declared here, and the unique_ptr
    // needs the complete type to delete it.
    ~Screen_LevelSelect() override;

    void enter() override;
    void exit() override;
    void update(float elapsedSeconds, bool isTopScreen) override;
    void draw(int layer) override;
    void loadPropertyList(Tavrin::PropertyList const& parameters) override;
    void backKeyPressed() override;
    void notifyTransitionPhaseChange(unsigned int phase) override;
    // WidgetActionRet is nested in Widget, so this signature needs the full class definition,
    // which the forward declaration above doesn't give.
    void handleEvent(int id, Tavrin::Widget::WidgetActionRet const& ret, Tavrin::Widget* widget) override;
    bool messageRx(Tavrin::Message const& message) override;

    void _buildUI() override;
    void _nextScreen() override;
    void _finishedLoadingWidgets(void* built);
    void _loadLevelList();
    void _playUnlockAnimationForSprite(int index);
    // The void* carries no type information, so whoever registers this callback and the code that
    // casts the record have to agree on its type.
    void _spriteAnimationEventCallback(void* record);

    // Read by the tests and the benchmark.
    ButtonInfo const* buttonInfo(int index) const;
    // Returns the live vector, not a copy: it changes with the list and mustn't be kept beyond the
    // screen's lifetime.
    std::vector<std::string> const& levelNames() const { return mLevelNames; }
    std::vector<Tavrin::Sprite*> const& calendarSprites() const { return mCalendarSprites; }
    std::vector<Tavrin::Sprite*> const& unlockSprites() const { return mUnlockSprites; }
    Tavrin::Sprite* spriteOfButton(Tavrin::Widget* button) const;
    // As a const method it can't use operator[] on the map, so asking about an unknown sprite adds
    // no entry.
    float calendarIdleDelay(Tavrin::Sprite* sprite) const;
    float buttonJiggle(Tavrin::Widget* button) const;
    float spriteJiggle(Tavrin::Sprite* sprite) const;
    int unlockIndex() const { return mUnlockIndex; }
    float unlockWait() const { return mUnlockWait; }
    // Null while there is no particle set; the screen keeps ownership.
    Tavrin::ParticleSet const* particles() const { return mParticles.get(); }
    Tavrin::Vector2 buttonSize() const { return mButtonSize; }
    float buttonTextScale() const { return mButtonTextScale; }
    std::string const& selectedLevel() const { return mSelectedLevel; }
    bool isSharing() const { return mIsSharing; }
    int shareState() const { return mShareState; }
    bool isWaitingForNetwork() const { return mWaitingForNetwork; }
    bool isLeaving() const { return mExiting; }
    Tavrin::Widget* widget(int id) { return widgetManager().getWidget(id); }

private:
    // Returns nothing, so an answer to a broadcast has to come back as a message of its own,
    // through messageRx.
    void _broadcast(int id, Tavrin::PropertyList const& properties) const;
    // The time comes in as an argument, so a caller that reads the clock once can judge all its
    // rows by the same moment, even around midnight. datedUnlock is a reference, through which a
    // row can report back to the caller.
    void _configureButton(int index, LevelList::Row const& row, int64_t localNow, bool& datedUnlock);
    void _unlockedLook(Tavrin::Widget_PushButton* button, int index, LevelList::Row const& row);
    void _datedLockedLook(Tavrin::Widget_PushButton* button);
    Tavrin::Sprite* _makeCalendarSprite(Tavrin::Widget_PushButton* button, int index);
    void _addCollectibleIcon(Tavrin::Widget_PushButton* button, int index, std::string const& baseName);
    // The sprite's scale that fills the button with its frame's aspect;
    // (1, 1) when either has no size.
    static Tavrin::Vector2 _fittedScale(Tavrin::Sprite* sprite, Tavrin::Widget* button);
    static Tavrin::Vector2 _drawnSize(Tavrin::Widget const* widget);
    // const covers the screen's members only; timeLeft is a reference through which the caller's
    // own timer can be changed.
    float _jiggleCorrection(float& timeLeft, float dt) const;
    void _pressLockedLevel(int index, Tavrin::Widget* button);
    void _stepCalendarIdle(float dt);
    void _stepButtonJiggles(float dt);
    void _stepSpriteJiggles(float dt);
    void _stepUnlockStart(float dt);
    void _stepCalendars(float dt);
    void _stepUnlockSequence(float dt);
    void _stepShare(float dt);
    void _stepParticles(float dt);
    void _deleteUnlockSprites();
    void _clearLevelList();
    std::string _shareText(std::string const& prefix, std::string const& suffix) const;

    static Clock sClock;
    static Random sRandom;

    std::map<int, ButtonInfo> mButtonInfo;
    std::vector<std::string> mLevelNames;
    // These containers hold raw pointers: clearing one frees no sprite, and deleting a sprite
    // leaves its address behind in any other container that has it as an element, key or value.
    std::vector<Tavrin::Sprite*> mCalendarSprites;
    std::map<Tavrin::Sprite*, float> mCalendarIdleDelays;
    std::map<Tavrin::Sprite*, Tavrin::Widget*> mCalendarSpriteButtons;
    std::vector<Tavrin::Sprite*> mUnlockSprites;
    // Runs parallel to mUnlockSprites and mUnlockOpened: index 2 means the same sprite in all
    // three, so additions and removals have to keep them in step.
    std::vector<float> mUnlockTimers;
    std::vector<bool> mUnlockOpened;
    std::map<Tavrin::Sprite*, Tavrin::Widget*> mUnlockSpriteButtons;
    // The way back from a button to its sprite. A map holds one value per key, so assigning a
    // second sprite to a button replaces the first.
    std::map<Tavrin::Widget*, Tavrin::Sprite*> mButtonSprites;
    Tavrin::Vector2 mCalendarBaseScale = Tavrin::Vector2(1.0f, 1.0f);
    Tavrin::Vector2 mCalendarPopScale = Tavrin::Vector2(1.0f, 1.0f);
    Tavrin::Vector2 mButtonSize = Tavrin::Vector2(0.0f, 0.0f);
    float mButtonTextScale = 1.0f;

    Tavrin::SharedPtr<Tavrin::Curve> mJiggleCurve;
    Tavrin::SharedPtr<Tavrin::Curve> mUnlockCurve;
    std::map<Tavrin::Widget*, float> mButtonJiggles;
    std::map<Tavrin::Sprite*, float> mSpriteJiggles;
    float mUnlockWait = 0.0f;
    // -1 stands for no current sprite and has to be ruled out before indexing, since as an
    // unsigned index it would become a huge number.
    int mUnlockIndex = -1;
    float mCalendarStepTimer = 0.6f;

    std::string mSelectedLevel;
    bool mWaitingForNetwork = false;
    bool mIsSharing = false;
    // Holds a ShareState, whose numbers don't follow the running order: a share goes 1, 3, 2 and
    // back to 0. Compare for equality, not with less or greater.
    int mShareState = SS_IDLE;
    float mShareFade = 0.0f;
    Tavrin::Color mShareTextColor = Tavrin::Color(0, 0, 0, 255);
    std::unique_ptr<Tavrin::ParticleSet> mParticles;
    std::vector<Tavrin::SharedPtr<Tavrin::Texture>> mParticleTextures;
    int mParticleLayer = 1;
};

} // namespace Varno
