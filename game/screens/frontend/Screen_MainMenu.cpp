// Stand-in for the main menu, with its layout's widgets.
#include "game/screens/frontend/Screen_MainMenu.h"

#include "engine/core/Callback.h"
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

} // namespace Varno
