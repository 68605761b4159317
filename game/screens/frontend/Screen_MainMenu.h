// The main menu (type 518): the game's first screen and, pushed with
// "FirstLoad", its loading screen. It loads what every screen shares one step
// per update while a bar fills, then slides its logo and buttons in over a
// small scene: the hero on his spot, a gnome that ducks when tapped, a faucet
// that spurts and leaves that follow the pointer. Play runs the hero's
// entrance and leads to the tutorial on the first activation, later to the
// world select; the back key asks before quitting.
#pragma once

#include "engine/core/Curve.h"
#include "engine/core/MessageReceiver.h"
#include "engine/core/SharedPtr.h"
#include "engine/core/Vector2.h"
#include "engine/sound/SoundEffectInstance.h"
#include "game/app/ZephScreen.h"

#include <ctime>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Tavrin {
class Callback;
class ParticleEmitter;
class SkeletonActor;
class Sprite;
class Widget;
} // namespace Tavrin

namespace Varno {

class Screen_MainMenu : public ZephScreen, public Tavrin::MessageReceiver {
public:
    static char const* const LAYOUT_FILE;
    static float const SLIDE_DURATION;
    static float const WIDGET_SLIDE_DURATION;
    // The hero's id in the character manager.
    static int const HERO_ACTOR_ID = 1000;

    // Widget ids of the layout.
    enum MenuWidget : int {
        MW_MENU_GROUP = 11,
        MW_LOADING = 50,
        MW_PROGRESS_BAR = 60,
        MW_LOGO = 100,
        MW_PLAY = 200,
        MW_MORE_GAMES = 201,
        MW_SETTINGS = 202,
        MW_QUIT = 204,
        MW_FACEBOOK = 210,
        MW_TWITTER = 211,
        MW_ANIMATION_TEST = 220,
        MW_ACHIEVEMENTS_TEST = 221,
        MW_DEBUG_MENU = 222,
        MW_HERO_SPOT = 300,
        MW_FAUCET = 310,
        MW_SCENERY = 320,
        MW_LEAVES = 330,
        MW_GNOME = 410
    };

    // Broadcast message ids (category 16) the menu sends or answers.
    enum MenuMessage : int {
        MM_ANALYTICS = 13,
        MM_MORE_GAMES = 10,
        MM_DIALOGUE_YES = 14,
        MM_DIALOGUE_NO = 15,
        MM_LAYOUT_BUILT = 19,
        MM_PAGE_NOTICE = 20,
        MM_BUILD_INFO = 22,
        MM_LOADED = 23,
        MM_HANDSHAKE = 24,
        MM_HANDSHAKE_ANSWER = 25,
        MM_ACKNOWLEDGE = 26,
        MM_OPEN_LINK = 28,
        MM_LANGUAGE_SELECTABLE = 29,
        MM_NETWORK = 30,
        MM_LOADING_DONE = 35,
        MM_LOADED_SECOND = 39,
        MM_LANGUAGE_CHANGED = 69,
        MM_SOUNDS_LOADED = 102,
        MM_DEVICE_MODEL = 113,
        MM_WIFI = 114,
        MM_LANGUAGE_DEFAULT = 116
    };

    // Sound groups of the sound list.
    enum MenuSound : int {
        MS_PLAY = 132,
        MS_FOCUS_PRESS = 140,
        MS_FOCUS_RELEASE = 141,
        MS_MENU = 370,
        MS_LEAVES = 371,
        MS_GNOME_UP = 372,
        MS_GNOME_DOWN = 373,
        MS_GNOME_TREE_EXIT = 374,
        MS_GNOME_TREE_ENTER = 375
    };

    // The quit dialogue's "ID".
    static int const QUIT_DIALOGUE_ID = 7;

    // One gnome place: fraction of the screen size plus pixels.
    struct GnomePosition {
        Tavrin::Vector2 fraction;
        Tavrin::Vector2 offset;
    };
    static GnomePosition const mGnomePositions[2];

    // One entry of the atlases loaded at start-up.
    struct AtlasToLoad {
        char const* name;
        bool loadTexture;
    };
    static AtlasToLoad const mAtlasesToLoad[];
    static int const mAtlasesToLoadCount;

    // What a loading step receives and hands back.
    struct LoadStepCallbackParameters {
        int32_t progress;
        bool done;
    };

    // Where Play reads the weekday from; the tests set their own.
    typedef std::time_t (*Clock)();
    static void setClock(Clock clock);

    Screen_MainMenu();
    ~Screen_MainMenu() override;

    void enter() override;
    void exit() override;
    void recreateGraphicsContext() override;
    void update(float elapsedSeconds, bool isTopScreen) override;
    void draw(int layer) override;
    void loadPropertyList(Tavrin::PropertyList const& parameters) override;
    void backButtonOnRemotePressed() override;
    void backKeyPressed() override;
    void accelerometerChanged(float, float, float) override {}
    void handleFocus(Tavrin::Widget* widget, Tavrin::FocusEvent event) override;
    void handleEvent(int id, Tavrin::Widget::WidgetActionRet const& ret, Tavrin::Widget* widget) override;
    bool messageRx(Tavrin::Message const& message) override;

    void _buildUI() override;
    void _finishedLoadingWidgets(void* built);
    void _goEnter();
    void _scrollWidgets(Tavrin::Vector2 from, Tavrin::Vector2 to, float duration);
    void _offsetWidgets(Tavrin::Vector2 const& offset);
    void _getVersionNumber();
    void _gotSE(void* parameters);
    void _curveLoadCallback(void* parameters);
    void _animationEventCallback(void* parameters);
    void _gnomeAnimCallback(void* parameters);
    void _fileExistsCallback(void* parameters);
    void _initVarno();

    static void _loadAtlases(void* parameters);
    static void _atlasLoaded(void* parameters);
    static void _loadVarno(void* parameters);
    static void _loadAchievements(void* parameters);
    static void _loadFonts(void* parameters);
    static void _loadFluidTextures(void* parameters);
    static void _loadSounds(void* parameters);
    static void _loadOutro(void* parameters);

    // Read by the tests and the benchmark.
    bool isLoaded() const { return mLoaded; }
    bool isFirstLoad() const { return mFirstLoad; }
    bool isPlayPressed() const { return mPlayPressed; }
    unsigned int currentLoadStep() const { return mCurrentLoadStep; }
    int loadProgress() const { return mLoadProgress; }
    int loadProgressTotal() const { return mLoadProgressTotal; }
    Tavrin::SkeletonActor* hero() const { return mVarnoActor; }
    Tavrin::Sprite* gnome() const { return mGnome; }
    Tavrin::ParticleEmitter* faucetEmitter() const { return mFaucetEmitter; }
    Tavrin::ParticleEmitter* leafEmitter() const { return mLeafEmitter; }
    float jiggleTimeLeft(int widgetId) const;
    Tavrin::Widget* widget(int id) { return widgetManager().getWidget(id); }
    bool isLeaving() const { return mExiting; }
    Tavrin::SharedPtr<Tavrin::SoundEffectInstance> const& menuSound() const { return mMenuSound; }

private:
    // Layout and going live.
    void _setVisible(int id, bool visible);
    static std::string _selectString(std::string const& table, std::string const& column, std::string const& name,
                                     bool& found);

    // Frame.
    void _updateGnome(float elapsedSeconds);
    void _updateButtonsOut(float elapsedSeconds);
    void _updateJiggles(float elapsedSeconds);
    void _updateSlide(float elapsedSeconds);

    // Scene.
    static bool _isOnPlace(Tavrin::Vector2 const& position, int place);
    static Tavrin::Vector2 _gnomePlace(int place);
    bool _heroCanPlay(std::string const& entrance) const;
    void _pressPlay();
    // Where the entrance's end leads: the tutorial once, then the world select.
    void _leadOnFromPlay();
    void _tapGnome();
    void _tapFaucet();
    void _trailLeaves(Tavrin::Widget* catcher);

    // Messages.
    void _broadcast(int id) const;
    void _broadcast(int id, Tavrin::PropertyList const& list) const;
    void _buildInfoDialogue(Tavrin::Message const& message);
    void _moveForDeviceModel(Tavrin::Message const& message);

    // Staged loading.
    void _runLoadStep();
    void _completeLoading();

    // The clock Play reads the weekday from.
    static Clock sClock;

    // Staged loading: the steps, the atlas cursor, the bar and the fade.
    static int mCurrentAtlas;
    static int mLoadingAlpha;
    bool mFirstLoad = false;
    bool mLoaded = false;
    std::vector<Tavrin::SharedPtr<Tavrin::Callback>> mLoadSteps;
    unsigned int mCurrentLoadStep = 0;
    int32_t mLoadProgress = 0;
    int32_t mLoadProgressTotal = 0;
    bool mLoadedMessagesSent = false;

    // The hero on his spot.
    Tavrin::SkeletonActor* mVarnoActor = nullptr;

    // Layout: the widgets' homes and the slide between the loading and resting places.
    bool mLayoutReady = false;
    std::map<Tavrin::Widget*, Tavrin::Vector2> mHomePositions;
    float mLoadingOffsetX = 0.0f;
    float mRestingOffsetX = 0.0f;
    Tavrin::Vector2 mSlideFrom;
    Tavrin::Vector2 mSlideTo;
    float mSlideElapsed = 0.0f;
    float mSlideDuration = 0.0f;

    // Play: the buttons' ways out.
    std::map<Tavrin::Widget*, std::pair<Tavrin::Vector2, Tavrin::Vector2>> mButtonTargets;
    float mButtonsOutTimer = 0.0f;
    bool mPlayPressed = false;

    // The gnome.
    Tavrin::Sprite* mGnome = nullptr;
    Tavrin::Widget* mGnomeButton = nullptr;
    float mGnomeTimer = 0.0f;

    // The menu's sound.
    Tavrin::SharedPtr<Tavrin::SoundEffectInstance> mMenuSound;
    bool mResumeMenuSound = false;

    // The faucet and the leaves.
    Tavrin::ParticleEmitter* mFaucetEmitter = nullptr;
    Tavrin::ParticleEmitter* mLeafEmitter = nullptr;
    Tavrin::Vector2 mLastLeafPosition;
    float mLeafSoundTimer = 0.0f;

    // The jiggles of tapped widgets, and the brick bounce.
    Tavrin::SharedPtr<Tavrin::Curve> mJiggleCurve;
    std::map<int, float> mJiggleTimers;
    Tavrin::SharedPtr<Tavrin::Curve> mBrickCurve;
    bool mJiggleCurveArrived = false;
};

} // namespace Varno
