// The pause menu over a level being played: it pauses every sound, shows the
// level's short name and title, carries the audio switches and offers
// resume, level select, main menu, next level and the level's collectibles.
#pragma once

#include "engine/core/PropertyList.h"
#include "game/app/ZephScreen.h"

#include <string>

namespace Varno {

class Screen_Game;

class Screen_MenuOverlay : public ZephScreen {
public:
    static constexpr unsigned int SCREEN_TYPE = 520;
    static char const* const LAYOUT_FILE;
    static char const* const BONUS_LAYOUT_FILE;
    static char const* const SECRET_LAYOUT_FILE;

    enum MenuWidget : int {
        MW_TITLE = 100,
        MW_RESUME = 500,
        MW_LEVEL_SELECT = 501,
        MW_MAIN_MENU = 502,
        MW_NEXT_LEVEL = 503,
        MW_COLLECTIBLES = 504,
    };

    Screen_MenuOverlay();
    ~Screen_MenuOverlay() override;

    void enter() override;
    void exit() override;
    void regainedTop() override;
    void update(float elapsedSeconds, bool isTopScreen) override;
    void draw(int layer) override;
    void loadPropertyList(Tavrin::PropertyList const& parameters) override;
    void backKeyPressed() override;
    void _buildUI() override;
    void handleEvent(int widgetId, Tavrin::Widget::WidgetActionRet const& ret, Tavrin::Widget* widget) override;
    void _finishedLoadingWidgets(void* built);

    // The layout _buildUI loads for the keys read.
    std::string layoutFile() const;
    bool isLoading() const { return mLoading; }
    bool isPressed() const { return mPressed; }
    bool isLeaving() const { return mExiting; }

private:
    // The title line: shorthand, separator and the level's name.
    std::string _titleText() const;
    void _nextLevel();
    // Resumes the sounds and pops the menu, as the back key does once allowed.
    void _leave();
    static Screen_Game* _game();

    bool mBonus = false;
    bool mSecret = false;
    bool mLoading = false;
    bool mPressed = false;
};

} // namespace Varno
