// The achievements list (type 500): every achievement as a picture button,
// three to a row under the chapters' titles. Earned ones show their picture
// (new ones marked until pressed); pressing one tells its story, and an
// unearned one that belongs to a level offers to play it.
#pragma once

#include "engine/core/MessageReceiver.h"
#include "game/screens/progression/Screen_ScrollGroup.h"

namespace Varno {

class Screen_Achievements : public Screen_ScrollGroup, public Tavrin::MessageReceiver {
public:
    static char const* const LAYOUT_FILE;
    static char const* const TAB_NAMES[1];
    // The dialogue id whose YES starts the selected achievement's level.
    static int const PLAY_DIALOGUE_ID = 19;
    // Updates from the YES answer to the start of the level.
    static int const PLAY_LEVEL_UPDATES = 3;

    enum AchievementsWidget : int { AW_BACK = 150, AW_PLATFORM_VIEW = 151, AW_UNEARNED_PICTURE = 8000 };
    // Broadcast message ids (category 16).
    enum AchievementsMessage : int {
        AM_OPEN_PLATFORM_VIEW = 1,
        AM_ANALYTICS = 13,
        AM_DIALOGUE_YES = 14,
        AM_ASK_PLATFORM_VIEW = 110,
        AM_PLATFORM_VIEW_REPLY = 111
    };

    Screen_Achievements();
    ~Screen_Achievements() override;

    void enter() override;
    void exit() override;
    void update(float elapsedSeconds, bool isTopScreen) override;
    void draw(int layer) override;
    void loadPropertyList(Tavrin::PropertyList const& parameters) override;
    void touchMoved(int finger, Tavrin::Vector2 position, Tavrin::Vector2 previousPosition) override;
    void scrollWheelUp() override;
    void scrollWheelDown() override;
    void handleFocus(Tavrin::Widget* widget, Tavrin::FocusEvent event) override;
    void _buildUI() override;
    void handleEvent(int id, Tavrin::Widget::WidgetActionRet const& ret, Tavrin::Widget* widget) override;
    bool messageRx(Tavrin::Message const& message) override;

    void _finishedLoadingWidgets(void* data);

    bool isInputLocked() const { return mInputLocked; }
    int playLevelCountdown() const { return mPlayLevelCountdown; }

private:
    void _buildGrid();
    void _scroll(Tavrin::Vector2 const& amount);

    ButtonInfo* mSelectedButton = nullptr;
    int mPlayLevelCountdown = 0;
    bool mInputLocked = true;
};

} // namespace Varno
