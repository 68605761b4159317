// A long text page shown as a column of labels that the wheel moves in fixed
// steps, with pulsing arrows where more text lies; the privacy policy and the
// terms of service are its two pages. Its back key returns to the credits.
#pragma once

#include "engine/core/MessageReceiver.h"
#include "game/app/ZephScreen.h"

namespace Tavrin {
class Widget_Label;
}

namespace Varno {

class ScrollingTextPage : public ZephScreen, public Tavrin::MessageReceiver {
public:
    // Both pages record the credits' number, which lookups by name see.
    static constexpr unsigned int SCREEN_NAME = 504;
    // Pixels the column moves per wheel step.
    static float const WHEEL_STEP;
    // PW_TEXT_AREA: the panel the column shows through.
    enum PageWidget : int {
        PW_BACKGROUND = 0,
        PW_BACK = 1,
        PW_FIRST_TEXT = 2,
        PW_TEXT_AREA = 10,
        PW_UP_ARROW = 800,
        PW_DOWN_ARROW = 850
    };
    enum PageMessage : int {
        PM_ANALYTICS = 13,
        PM_PAGE_SHOWN = 17,
        PM_LAYOUT_BUILT = 19,
        PM_PAGE_NOTICE = 18,
        PM_YES = 14,
    };
    // The "ID" of the dialogue whose yes the pages take.
    enum { PAGE_DIALOGUE_ID = 2 };

    // The page's own layout, its last text label and how far below the top
    // position the column may go; pageShownNotice: also send message 17 on entry.
    ScrollingTextPage(char const* layoutFile, int lastTextId, float scrollRange, bool pageShownNotice);
    ~ScrollingTextPage() override;

    void enter() override;
    void exit() override {}
    void update(float elapsedSeconds, bool isTopScreen) override;
    void draw(int layer) override;
    void scrollWheelUp() override;
    void scrollWheelDown() override;
    void backKeyPressed() override;
    void handleEvent(int widgetId, Tavrin::Widget::WidgetActionRet const& ret, Tavrin::Widget* widget) override;
    bool messageRx(Tavrin::Message const& message) override;

    void _buildUI() override;
    void _finishedLoadingWidgets(void* built);

    // What the arrows follow and the tint they share.
    bool isAtTop() const { return mAtTop; }
    bool isAtBottom() const { return mAtBottom; }
    int pulseValue() const { return mPulseValue; }
    float topPosition() const { return mTopPosition; }
    float scrollRange() const { return mScrollRange; }
    // How far below the top position the column goes: the page's range, or
    // less when the column's foot reaches the text area's bottom edge sooner;
    // 0 for a column that fits, which the wheel leaves where it is.
    float reach() const { return mReach; }
    bool isLeaving() const { return mExiting; }

private:
    Tavrin::Widget_Label* _label(int id);
    // Moves label 2 to y and stacks the others edge to edge below it.
    void _layOutColumn(float y);

    // The page's own values.
    char const* mLayoutFile;
    int mLastTextId;
    float mScrollRange;
    bool mPageShownNotice;
    // Where the column stands.
    float mTopPosition = 0.0f;
    float mReach = 0.0f;
    bool mHasTopPosition = false;
    bool mAtTop = true;
    bool mAtBottom = false;
    // The arrows' red component, a triangle counted in updates.
    int mPulseValue = 0;
    int mPulseStep = 0;
};

} // namespace Varno
