// The settings backdrop: its layout, the pattern's drift and its three blend passes.
#include "game/screens/frontend/Screen_SettingsBackground.h"

#include "engine/core/Logger.h"
#include "engine/core/MemberCallback.h"
#include "engine/core/MessageCategory.h"
#include "engine/sound/SoundManager.h"
#include "engine/widgets/WidgetHelper.h"
#include "engine/widgets/Widget_Label.h"
#include "game/app/GameConstants.h"
#include "game/screens/frontend/ShadedLayerDrawing.h"
#include "platform/ovtv.h"

namespace Varno {

using Tavrin::Logger;

// Loads the backdrop's widgets from its layout file and starts music if none is playing. enter
// starts the loading through _buildUI, and _finishedLoadingWidgets then sets the pattern label
// drifting. From there update advances the widgets, and draw hands them to ShadedLayerDrawing.
char const* const Screen_SettingsBackground::LAYOUT_FILE = "/Varno/Data/SN_SettingsBackground.xml";

Screen_SettingsBackground::Screen_SettingsBackground()
    : ZephScreen(SCREEN_TYPE), Tavrin::MessageReceiver(Tavrin::MessageCategory(16))
{
}

Screen_SettingsBackground::~Screen_SettingsBackground() = default;

void Screen_SettingsBackground::enter()
{
    OVTV_LOG_DBGPrint("[Screen_SettingsBackground] enter\n");
    Tavrin::SoundManager* sounds = Tavrin::SoundManager::getInstancePtr();
    // Music that is already running plays on, so entering this screen does not cut it off or start
    // it again.
    if (!sounds->isMusicPlaying())
        sounds->playMusicFromGroup(MG_MENU, false);
    _buildUI();
}

void Screen_SettingsBackground::_buildUI()
{
    Tavrin::WidgetHelper::loadWidgetsXML(
        LAYOUT_FILE, &widgetManager(),
        Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::MemberCallback<Screen_SettingsBackground>(
            this, &Screen_SettingsBackground::_finishedLoadingWidgets)));
}

void Screen_SettingsBackground::_finishedLoadingWidgets(void* built)
{
    // The loader hands over a pointer to a bool. Null or false means the layout was not built, so
    // there is no label to look for.
    if (built == nullptr || !*static_cast<bool*>(built))
        return;
    auto* pattern = dynamic_cast<Tavrin::Widget_Label*>(widgetManager().getWidget(BW_PATTERN));
    if (pattern == nullptr) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING,
                       "Screen_SettingsBackground: the layout has no label %d; nothing drifts", int(BW_PATTERN));
        // A layout without the label still works; the backdrop just stands still.
        return;
    }
    pattern->setTileAnimation(GC::LINES_TILE_SPEED);
}

void Screen_SettingsBackground::update(float elapsedSeconds, bool)
{
    widgetManager().update(elapsedSeconds);
}

void Screen_SettingsBackground::draw(int layer)
{
    if (layer == 0)
        return;
    ShadedLayerDrawing::draw(spriteBatch(), widgetManager());
}

} // namespace Varno
