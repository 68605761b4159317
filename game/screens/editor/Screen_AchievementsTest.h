// The achievement test (type 501): shows one achievement at a time (name,
// picture, both descriptions), steps through all of them in identifier order
// and fires the unlock of the shown one, broadcast and notification included.
// What a fired unlock changed in the player's achievements is put back at
// once, and again when the screen is left.
#pragma once

#include "game/app/ZephScreen.h"

#include <map>
#include <string>

namespace Tavrin {
class AchievementManager;
class Widget_Label;
} // namespace Tavrin

namespace Varno {

class Screen_AchievementsTest : public ZephScreen {
public:
    static constexpr unsigned int SCREEN_TYPE = 501;
    static char const* const LAYOUT_FILE;
    // Seconds an unlock notification shows while the screen is up, and after it.
    static float const NOTIFICATION_SECONDS;
    static float const NOTIFICATION_SECONDS_AFTER;
    // The descriptions' fixed text scale.
    static float const DESCRIPTION_SCALE;

    enum TestWidget : int {
        TW_NEXT = 0,
        TW_PREVIOUS = 1,
        TW_BACK = 2,
        TW_FIRE = 3,
        TW_NAME = 4,
        TW_PICTURE = 5,
        TW_PRE_EARNED = 6,
        TW_EARNED = 7,
    };

    Screen_AchievementsTest();
    ~Screen_AchievementsTest() override;

    void loadPropertyList(Tavrin::PropertyList const&) override {}
    void enter() override;
    void exit() override;
    void update(float elapsedSeconds, bool isTopScreen) override;
    void draw(int layer) override;
    void backKeyPressed() override;
    void handleEvent(int widgetId, Tavrin::Widget::WidgetActionRet const& ret, Tavrin::Widget* widget) override;

    void _buildUI() override;
    void _finishedLoadingWidgets(void* built);

    // The identifier shown; empty when the manager holds none.
    std::string const& currentAchievement() const { return mCurrentId; }
    bool isAtFirst() const { return mAtFirst; }
    bool isLeaving() const { return mExiting; }

private:
    void _updateUIForCurrentAchievement();
    void _step(bool forward);
    void _fireUnlock();
    void _restore(std::string const& id);
    void _setDescription(Tavrin::Widget_Label* label, std::string const& textId);

    Tavrin::AchievementManager* mAchievementManager;
    std::string mCurrentId;
    bool mAtFirst;
    Tavrin::Widget_Label* mName = nullptr;
    Tavrin::Widget_Label* mPicture = nullptr;
    Tavrin::Widget_Label* mPreEarned = nullptr;
    Tavrin::Widget_Label* mEarned = nullptr;
    // The percent each fired achievement had before the screen first fired it.
    std::map<std::string, float> mOriginalPercent;
};

} // namespace Varno
