// The how-to-play page: its layout, its two ways out and the messages it takes.
#include "game/screens/ingame/Screen_Tutorial.h"

#include "engine/core/BroadcastManager.h"
#include "engine/core/Logger.h"
#include "engine/core/MemberCallback.h"
#include "engine/core/Message.h"
#include "engine/core/ScreenCoord.h"
#include "engine/graphics/GraphicsGL.h"
#include "engine/screens/ScreenManager.h"
#include "engine/widgets/WidgetHelper.h"
#include "engine/widgets/Widget_Label.h"
#include "game/app/GameConstants.h"
#include "game/app/ScreenSettings.h"
#include "game/screens/PageLayers.h"
#include "platform/ovtv.h"

#include <GLES/gl.h>

namespace Varno {

namespace {

// Runs a still page over a moving backdrop and leads on or back to other screens.
// loadPropertyList() notes where the page was opened from, enter() announces the page and starts
// the layout, and _finishedLoadingWidgets() adjusts the widgets once they are built. The origin
// flag decides whether the forward button shows and where both buttons lead, so it has to be set
// before the layout finishes.
Tavrin::MessageCategory const kCategory = 16;

void broadcast(int id, Tavrin::PropertyList const& list = Tavrin::PropertyList())
{
    Tavrin::Message message(kCategory, id);
    message.mProperties = list;
    Tavrin::BroadcastManager::getInstancePtr()->messageTx(message);
}

// Logs the gap and lets the caller carry on, so a layout lacking one widget still gives a usable
// page.
void missingWidget(int id, char const* step)
{
    Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_WARNING,
                           "Screen_Tutorial: the layout has no widget %d; %s skipped", id, step);
}

} // namespace

char const* const Screen_Tutorial::LAYOUT_FILE = "/Varno/Data/SN_Tutorial.xml";

Screen_Tutorial::Screen_Tutorial() : ZephScreen(RECORDED_NAME), Tavrin::MessageReceiver(kCategory) {}

Screen_Tutorial::~Screen_Tutorial() = default;

// Only the key's presence counts: a "FromMainMenu" entry holding 0 still marks the page as opened
// from the main menu.
void Screen_Tutorial::loadPropertyList(Tavrin::PropertyList const& parameters)
{
    mFromMainMenu = parameters.getValueForKey("FromMainMenu") != nullptr;
}

void Screen_Tutorial::enter()
{
    OVTV_LOG_DBGPrint("[Screen_Tutorial] enter\n");
    // The analytics name is the credits screen's, as the platform layer expects.
    Tavrin::PropertyList event;
    event.setValueForKey("Event", Tavrin::Property("ScreenEvent"));
    event.setValueForKey("ScreenEnter", Tavrin::Property("Screen_Credits"));
    broadcast(TM_ANALYTICS, event);
    broadcast(TM_PAGE_SHOWN);
    _buildUI();
}

void Screen_Tutorial::exit() {}

void Screen_Tutorial::_buildUI()
{
    // The callback holds a plain pointer to this screen, so the screen must still exist when the
    // loader reports back.
    Tavrin::WidgetHelper::loadWidgetsXML(
        LAYOUT_FILE, &widgetManager(),
        Tavrin::SharedPtr<Tavrin::Callback>(
            new Tavrin::MemberCallback<Screen_Tutorial>(this, &Screen_Tutorial::_finishedLoadingWidgets)));
}

void Screen_Tutorial::_finishedLoadingWidgets(void* built)
{
    // The loader passes a pointer to a bool. Null and false both count as failure, and then no
    // widget is touched and no version request goes out.
    if (built == nullptr || !*static_cast<bool*>(built)) {
        Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_WARNING,
                               "Screen_Tutorial: layout '%s' not built", LAYOUT_FILE);
        return;
    }
    broadcast(TM_VERSION_REQUEST);
    auto* background = dynamic_cast<Tavrin::Widget_Label*>(widgetManager().getWidget(TW_BACKGROUND));
    if (background != nullptr)
        background->setTileAnimation(GC::LINES_TILE_SPEED);
    else
        missingWidget(TW_BACKGROUND, "the backdrop's scrolling");
    if (mFromMainMenu)
        return;
    if (Tavrin::Widget* forward = widgetManager().getWidget(TW_FORWARD))
        forward->setVisible(false);
    else
        missingWidget(TW_FORWARD, "hiding the forward button");
}

void Screen_Tutorial::update(float elapsedSeconds, bool)
{
    widgetManager().update(elapsedSeconds);
}

void Screen_Tutorial::draw(int layer)
{
    // Layer 0 draws nothing; a call with another layer number draws the whole page.
    if (layer == 0)
        return;
    drawPageLayers(spriteBatch(), widgetManager());
}

void Screen_Tutorial::handleEvent(int widgetId, Tavrin::Widget::WidgetActionRet const&, Tavrin::Widget*)
{
    if (widgetId == TW_FORWARD)
        forwardKeyPressed();
    else if (widgetId == TW_BACK)
        backKeyPressed();
}

void Screen_Tutorial::forwardKeyPressed()
{
    if (mForwardPressed)
        return;
    // Set before leaving and not cleared in this class, so a double tap asks for the next screen
    // once.
    mForwardPressed = true;
    if (mFromMainMenu)
        ScreenSettings::goChapterSelect(true, Tavrin::PropertyList());
    else
        ScreenSettings::goSettings(false, Tavrin::PropertyList());
}

void Screen_Tutorial::backKeyPressed()
{
    // A press during a transition is dropped before mExiting is set, so a later press can still
    // leave the page.
    if (mExiting || Tavrin::ScreenManager::isTransitioning())
        return;
    mExiting = true;
    if (mFromMainMenu)
        ScreenSettings::goMainMenu(false);
    else
        ScreenSettings::goSettings(false, Tavrin::PropertyList());
}

// Returns whether the page claims the message; no state changes here. A yes with "ID" 2 gives
// true, while "ID" 3 or a missing "ID" gives false.
bool Screen_Tutorial::messageRx(Tavrin::Message const& message)
{
    if (message.mId == TM_PAGE_NOTICE)
        return true;
    if (message.mId != TM_DIALOGUE_YES)
        return false;
    Tavrin::Property const* id = message.mProperties.getValueForKey("ID");
    return id != nullptr && id->asInt() == OWN_DIALOGUE_ID;
}

} // namespace Varno
