// The game's modal question box: a panel with a header, a body, an optional
// picture and up to three buttons. It animates in over the screen that asks,
// waits for a button or the back key, animates out, pops itself and
// broadcasts the answer with the asker's "ID".
#pragma once

#include "engine/core/Color.h"
#include "engine/core/Curve.h"
#include "engine/core/MessageCategory.h"
#include "engine/core/SharedPtr.h"
#include "engine/core/Vector2.h"
#include "engine/graphics/Texture.h"
#include "game/app/ZephScreen.h"

#include <string>
#include <vector>

namespace Varno {

class Screen_Dialogue : public ZephScreen {
public:
    static constexpr unsigned int SCREEN_TYPE = 506;
    static constexpr Tavrin::MessageCategory MESSAGE_CATEGORY = 16;
    // Seconds of the opening and of the closing animation.
    static constexpr float ANIMATION_TIME = 0.5f;

    enum DialogueType : int {
        DT_OK = 0,
        DT_YES_NO = 1,
        DT_YES_NO_LATER = 2,
        DT_OK_SHARE = 3,
        DT_OK_SETTINGS = 4
    };
    // The answer messages; DA_NONE closes without one.
    enum DialogueAnswer : int { DA_NONE = 0, DA_YES = 14, DA_NO = 15, DA_OK = 16, DA_SHARE = 59 };
    enum DialogueWidget : int {
        DW_BACKDROP = 10,
        DW_PANEL = 20,
        DW_HEADER = 100,
        DW_BODY = 110,
        DW_PICTURE = 120,
        DW_YES = 300,
        DW_NO = 310,
        DW_OK = 320,
        DW_CLOSE = 400,
        DW_SHARE = 410
    };

    Screen_Dialogue();
    ~Screen_Dialogue() override;

    void loadPropertyList(Tavrin::PropertyList const& parameters) override;
    void enter() override;
    void exit() override;
    void update(float elapsedSeconds, bool isTopScreen) override;
    void draw(int layer) override;
    void backKeyPressed() override;
    void handleEvent(int widgetId, Tavrin::Widget::WidgetActionRet const& ret, Tavrin::Widget* widget) override;

    void _curveLoadCallback(void* record);
    void _buildUI() override;
    void _finishedLoadingWidgets(void* built);

    int getDialogueType() const { return mDialogueType; }
    int getDialogueId() const { return mDialogueId; }
    int getAnswer() const { return mAnswer; }
    bool isClosing() const { return mClosing; }
    float getTimer() const { return mTimer; }

private:
    void _close(int answer);
    void _showButton(int id, std::string const& caption);
    void _fade(float b);
    void _slide(float b);
    Tavrin::Widget* _widget(int id);

    Tavrin::Color mHeaderColor = Tavrin::Color(0, 0, 0, 255);
    int mDialogueType = DT_OK;
    int mAnswer = DA_NONE;
    std::vector<std::string> mTexts;
    int mDialogueId = -1;
    float mTimer = -1.0f;
    bool mClosing = false;
    Tavrin::Vector2 mPanelSize = Tavrin::Vector2(0.0f, 0.0f);
    Tavrin::SharedPtr<Tavrin::Curve> mEaseCurve;
    bool mShareAllowed = true;
    Tavrin::Vector2 mFirstSidePosition = Tavrin::Vector2(0.0f, 0.0f);
    Tavrin::Vector2 mSecondSidePosition = Tavrin::Vector2(0.0f, 0.0f);
    Tavrin::Vector2 mCentrePosition = Tavrin::Vector2(0.0f, 0.0f);
    Tavrin::SharedPtr<Tavrin::Texture> mPicture;
    std::string mYesText;
    std::string mNoText;
    bool mTolvarUI = false;
    bool mBackKeyTaken = false;
};

} // namespace Varno
