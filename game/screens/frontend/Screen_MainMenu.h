// Stand-in for the main menu until it is built: records type 518, draws a
// plain picture of its own colour and, over it, the widgets of its layout
// "SN_MainMenu.xml" (the title and the play button).
#pragma once

#include "game/screens/StandInScreen.h"

namespace Varno {

class Screen_MainMenu : public StandInScreen {
public:
    static char const* const LAYOUT_FILE;

    Screen_MainMenu();

    // Loads the fonts of the current language and the fluid textures, then
    // builds the layout's widgets.
    void enter() override;
    void draw(int layer) override;
    // Until the level select exists, the play button starts the first pack's first level.
    void handleEvent(int id, Tavrin::Widget::WidgetActionRet const& report, Tavrin::Widget* widget) override;
};

} // namespace Varno
