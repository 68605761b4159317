// Stand-in for the main menu, with its layout's widgets.
#include "game/screens/frontend/Screen_MainMenu.h"

#include "engine/core/Callback.h"
#include "engine/core/DatabaseIterator.h"
#include "engine/core/SharedPtr.h"
#include "engine/widgets/WidgetHelper.h"
#include "game/app/GameSettings.h"

namespace Varno {

char const* const Screen_MainMenu::LAYOUT_FILE = "/Varno/Data/SN_MainMenu.xml";

Screen_MainMenu::Screen_MainMenu() : StandInScreen(518, "Screen_MainMenu", Tavrin::Color(30, 60, 150)) {}

void Screen_MainMenu::enter()
{
    StandInScreen::enter();
    GameSettings::reloadGameFonts();
    GameSettings::loadFluidTextures();
    widgetManager().clearAndDestroyAllWidgets();
    // A missing or broken layout leaves the plain picture; the loader says why.
    Tavrin::WidgetHelper::loadWidgetsXML(LAYOUT_FILE, &widgetManager(), Tavrin::SharedPtr<Tavrin::Callback>());
    widgetManager().reloadFonts();
}

void Screen_MainMenu::draw(int layer)
{
    StandInScreen::draw(layer);
    if (layer != 0)
        return;
    Tavrin::SpriteBatch& batch = spriteBatch();
    batch.start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
    widgetManager().drawAll(batch);
    batch.flush();
}

void Screen_MainMenu::handleEvent(int id, Tavrin::Widget::WidgetActionRet const& report, Tavrin::Widget*)
{
    // The play button (200); the first row by ID is the first pack's first level.
    if (id != 200 || !report.boolValue)
        return;
    Tavrin::DatabaseIterator first("Filename", "LevelInfo", "", "ID");
    if (first.next())
        GameSettings::goPlayLevel(first.getStringAtIndex(0), false, -1);
}

} // namespace Varno
