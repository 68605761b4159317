// The world select (type 531): one tile per level pack on a strip in the tube,
// the player's star total, locked packs with their lock keeper and the stars
// still needed. A pack whose requirement is met unlocks on the spot with its
// keeper's animation; a locked one answers with a prompt; an open one opens
// the door into its level select. Back leads to the main menu.
#pragma once

#include "engine/core/Curve.h"
#include "engine/core/MessageReceiver.h"
#include "engine/core/SharedPtr.h"
#include "engine/core/Vector2.h"
#include "game/screens/progression/Screen_TubeScreen.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Tavrin {
class SkeletonActor;
class Widget;
class Widget_Group;
} // namespace Tavrin

namespace Varno {

class Screen_WorldSelect : public Screen_TubeScreen, public Tavrin::MessageReceiver {
public:
    static char const* const LAYOUT_FILE;
    static char const* const JIGGLE_CURVE_FILE;
    static char const* const LOCKSMITH_DESCRIPTION;
    static char const* const LOCKSMITH_SKELETON;
    // The text id a pack unlocking on this visit shows in place of its locked text.
    static char const* const UNLOCKING_TEXT;
    // Per-second UV scroll of every locked button's tiled texture.
    static Tavrin::Vector2 const LOCKED_TILE_SPEED;
    // Seconds.
    static float const REVEAL_DURATION;
    static float const UNLOCK_DELAY;
    static float const IMMEDIATE_UNLOCK_DELAY;
    static float const UNLOCK_DELAY_FACTOR;
    // Bytes the locked-pack prompt's body may take, its end included.
    static size_t const LOCKED_BODY_LIMIT = 256;

    // Widget ids of the layout, and the blocks of a tile's copies (plus its pack ID).
    enum WorldWidget : int {
        WW_STRIP = 100,
        WW_SLIDER = 110,
        WW_BACK = 200,
        WW_COLLECTIBLES = 210,
        WW_ACHIEVEMENTS = 211,
        WW_HEADER_UNUSED = 213,
        WW_HEADER_LAST = 214,
        WW_DEBUG_MENU = 220,
        WW_STAR_TOTAL = 300,
        WW_MAIN_BUTTON = 1000,
        WW_TITLE = 2000,
        WW_SUBTITLE = 3000,
        WW_LOCKED_TEXT = 4000,
        WW_STARS_NEEDED = 5000,
        WW_PRESS_AREA = 6000,
        WW_SPINNING_LABEL = 7000,
        WW_KEEPER_ANCHOR = 8000,
        WW_FRAME = 9000,
        WW_LOCKED_BUTTON = 10000,
        WW_TILE_GROUP = 11000,
        WW_LOCKED_OVERLAY = 12000,
        WW_NEW_UNLOCK_GROUP = 13000
    };
    // Pack IDs whose widget ids stay inside their blocks.
    static int const FIRST_PACK_ID = 1;
    static int const LAST_PACK_ID = 999;

    // Broadcast message ids (category 16).
    enum WorldMessage : int { WM_PACK_OPENED = 89 };
    enum WorldSound : int { WS_UNLOCK = 131 };

    struct ButtonInfo {
        std::string packName;
        int32_t tileIndex = -1;
        bool unlocked = true;
        int32_t starsRequired = 0;
        bool isLevelPack = true;
    };

    Screen_WorldSelect();
    ~Screen_WorldSelect() override;

    void enter() override;
    void exit() override;
    void update(float elapsedSeconds, bool isTopScreen) override;
    void draw(int layer) override;
    void loadPropertyList(Tavrin::PropertyList const& parameters) override;
    void backKeyPressed() override;
    void handleEvent(int id, Tavrin::Widget::WidgetActionRet const& ret, Tavrin::Widget* widget) override;
    bool messageRx(Tavrin::Message const& message) override;

    void _buildUI() override;
    void _nextScreen() override;
    void _finishedLoadingWidgets(void* data);
    void _animationEventCallback(void* data);
    void _curveLoadCallback(void* data);

    // The prompt's body: text with the number in its one integer placeholder
    // ("%d" or "%i"), never read as a printf format, cut to the limit.
    static std::string lockedPackBody(std::string const& text, int missingStars);
    // The pack a widget id stands for: locked press area, locked button or main button.
    static int packIdForWidget(int widgetId);

    // Read by the tests and the benchmark.
    ButtonInfo const* buttonInfo(int packId) const;
    size_t tileCount() const { return mButtonInfos.size(); }
    Tavrin::SkeletonActor* lockKeeper(int packId) const;
    size_t lockKeeperCount() const { return mLockKeepers.size(); }
    std::vector<std::pair<int32_t, int32_t>> const& unlockList() const { return mUnlockList; }
    bool isBusy() const { return mBusy; }
    float delayTimeLeft() const { return mDelayTimer; }
    float revealTimeLeft() const { return mRevealTimer; }
    int32_t dollyIndex() const { return mDollyIndex; }
    bool isLeaving() const { return mExiting; }
    Tavrin::Widget* widget(int id) { return widgetManager().getWidget(id); }

private:
    // One row of the tile query.
    struct PackRow {
        int32_t id = 0;
        std::string packName;
        bool unlocked = false;
        int32_t starsRequired = 0;
        std::string titleText;
        std::string subtitleText;
        std::string lockedText;
        std::string mainTexture;
        std::string frameTexture;
        std::string lockedTexture;
        bool isLevelPack = true;
    };
    // Title and body text scales shared by all tiles; negative while unset.
    struct TextScales {
        float title = -1.0f;
        float body = -1.0f;
    };

    void _clearTiles();
    void _buildTiles();
    // Makes the tile's widgets; the tile group is the caller's to place.
    Tavrin::Widget_Group* _buildTile(PackRow const& row, int32_t tileIndex, int starCount, TextScales& scales);
    void _makeLockKeeper(int32_t packId, Tavrin::Vector2 const& position);
    void _startUnlockSequence();
    void _startJiggle(int32_t packId);
    // A press on a tile while the unlock holds the screen.
    void _refuseWhileBusy(int id);
    // The pack unlocks on this visit and its reveal is not over yet.
    bool _unlocking(int32_t packId) const;
    void _startReveal();
    void _updateTiles(float elapsedSeconds);
    void _updateReveal(float elapsedSeconds);
    void _updateJiggles(float elapsedSeconds);
    void _endBusy();
    void _openPack(ButtonInfo const& info);
    void _promptLockedPack(int32_t packId, ButtonInfo const& info);
    float _jiggleCurveValue(float position) const;

    std::map<int32_t, ButtonInfo> mButtonInfos;
    // Owned, by pack ID.
    std::map<int32_t, Tavrin::SkeletonActor*> mLockKeepers;
    // (tile index, pack ID) of the packs that unlock on this visit.
    std::vector<std::pair<int32_t, int32_t>> mUnlockList;
    float mDelayTimer = 0.0f;
    float mRevealTimer = 0.0f;
    bool mBusy = false;
    int32_t mDollyIndex = -1;
    Tavrin::SharedPtr<Tavrin::Curve> mJiggleCurve;
    // Seconds left, by (tile group, its id).
    std::map<std::pair<Tavrin::Widget*, int>, float> mJiggleTimers;
    std::vector<Tavrin::Widget*> mSpinningLabels;
    Tavrin::Vector2 mLockKeeperScale;
};

} // namespace Varno
