// The settings screen: its layout, buttons, language cycle and way back.
#include "game/screens/frontend/Screen_Settings.h"

#include "engine/core/BroadcastManager.h"
#include "engine/core/Logger.h"
#include "engine/core/MemberCallback.h"
#include "engine/core/Message.h"
#include "engine/core/ScreenCoord.h"
#include "engine/core/TextManager.h"
#include "engine/screens/ScreenManager.h"
#include "engine/sound/SoundManager.h"
#include "engine/widgets/WidgetHelper.h"
#include "engine/widgets/Widget_PushButton.h"
#include "engine/widgets/Widget_Toggle.h"
#include "game/app/GameSettings.h"
#include "game/app/PageTextSizes.h"
#include "game/app/ScreenSettings.h"
#include "game/screens/ingame/AudioToggles.h"
#include "game/screens/ingame/NotificationSingleton.h"
#include "platform/ovtv.h"

#include <cstdio>

namespace Varno {

using Tavrin::Logger;

// Runs the settings page: it loads the layout, fills in the toggles and the language name, and
// sends each button press to its action. The toggles are handled by AudioToggles, through thin
// forwarding methods. Changing the language swaps the screen for one of the same type, so the page
// is built again from the start with the new fonts. mExiting guards the way back to the main menu
// against a second press.
char const* const Screen_Settings::LAYOUT_FILE = "/Varno/Data/SN_Settings.xml";
float const Screen_Settings::LANGUAGE_FADE_TIME = 0.325f;

namespace {

enum { FADE_TRANSITION = 1 };

} // namespace

Screen_Settings::Screen_Settings() : ZephScreen(SCREEN_TYPE)
{
    mExiting = false;
}

Screen_Settings::~Screen_Settings() = default;

void Screen_Settings::loadPropertyList(Tavrin::PropertyList const& parameters)
{
    // Before enter, so the layout is built with the new language's fonts.
    if (parameters.getValueForKey("ReloadFonts") != nullptr)
        GameSettings::reloadGameFonts();
}

void Screen_Settings::enter()
{
    OVTV_LOG_DBGPrint("[Screen_Settings] enter\n");
    _buildUI();
}

void Screen_Settings::exit() {}

void Screen_Settings::_buildUI()
{
    Tavrin::WidgetHelper::loadWidgetsXML(
        LAYOUT_FILE, &widgetManager(),
        Tavrin::SharedPtr<Tavrin::Callback>(
            new Tavrin::MemberCallback<Screen_Settings>(this, &Screen_Settings::_finishedLoadingWidgets)));
}

void Screen_Settings::_finishedLoadingWidgets(void* built)
{
    // Sent before the result is checked, so the query goes out even when the layout failed to
    // build.
    Tavrin::Message query(Tavrin::MessageCategory(AudioToggles::AM_CATEGORY), SM_LAYOUT_QUERY);
    Tavrin::BroadcastManager::getInstancePtr()->messageTx(query);
    if (built == nullptr || !*static_cast<bool*>(built)) {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING, "Screen_Settings: layout %s not built; nothing filled",
                       LAYOUT_FILE);
        return;
    }
    Tavrin::WidgetManager* manager = &widgetManager();
    // The loop relies on the toggle ids being consecutive. A missing toggle is only logged, and
    // the rest of the page is still filled.
    for (int id = AudioToggles::TI_SOUND; id <= AudioToggles::TI_SUBTITLES; ++id)
        if (dynamic_cast<Tavrin::Widget_Toggle*>(manager->getWidget(id)) == nullptr)
            Logger::printf(Logger::TAG_GAME, Logger::LOG_NOTICE, "Screen_Settings: the layout has no toggle %d", id);
    _updateAudioButtons(manager);

    auto* language = dynamic_cast<Tavrin::Widget_PushButton*>(manager->getWidget(SW_LANGUAGE));
    if (language != nullptr) {
        language->setText("\xE2\x9C\x88 " + Tavrin::TextManager::getString("LANGUAGE_NAME"));
        // Called after setText, so that the font is fitted to the name now shown, whose length
        // differs between languages.
        language->_resizeFont();
    } else {
        Logger::printf(Logger::TAG_GAME, Logger::LOG_WARNING,
                       "Screen_Settings: the layout has no language button %d; its name is not shown", int(SW_LANGUAGE));
    }
    // Runs last, once the texts above are in place. When the layout was not built, the early
    // return skips it.
    PageTextSizes::apply(LAYOUT_FILE, manager);
}

void Screen_Settings::update(float elapsedSeconds, bool)
{
    widgetManager().update(elapsedSeconds);
}

void Screen_Settings::draw(int layer)
{
    if (layer == 0)
        return;
    drawWidgetsOverScreen();
}

void Screen_Settings::backKeyPressed()
{
    // A press during a transition is dropped without setting mExiting, so a later press still
    // works. Once a press is accepted, further ones neither stop the music nor ask for the main
    // menu again.
    if (mExiting || Tavrin::ScreenManager::isTransitioning())
        return;
    mExiting = true;
    Tavrin::SoundManager::getInstancePtr()->stopMusic();
    ScreenSettings::goMainMenu(false);
}

void Screen_Settings::handleEvent(int widgetId, Tavrin::Widget::WidgetActionRet const& ret, Tavrin::Widget* widget)
{
    switch (widgetId) {
    case SW_BACK:
        // The button shares the back key's path and so its guards.
        backKeyPressed();
        break;
    case SW_LANGUAGE:
        _changeLanguage();
        AudioToggles::sendSettingsEvent("language");
        break;
    case SW_PROFILE:
        ScreenSettings::goSettingsProfile(true);
        AudioToggles::sendSettingsEvent("profile");
        break;
    case SW_CREDITS:
        ScreenSettings::goCredits(true);
        AudioToggles::sendSettingsEvent("credits");
        break;
    case SW_TUTORIAL:
        _replayTutorial();
        AudioToggles::sendSettingsEvent("tutorial");
        break;
    default:
        // Ids without a case of their own are passed on as possible toggles, and the result is
        // ignored.
        _handleAudioToggles(widgetId, ret, widget, &widgetManager(), true);
        break;
    }
}

// The order matters. The subtitle is hidden while the old language is still set, and the language
// advances before the swap, so that the new page reads its texts in the new one. ReloadFonts
// travels with the swap and makes loadPropertyList reload the fonts before enter builds the
// layout. The commit then fades over LANGUAGE_FADE_TIME, 0.325 seconds.
void Screen_Settings::_changeLanguage()
{
    NotificationSingleton::getInstancePtr()->hideSubtitle();
    GameSettings::nextLanguage();
    Tavrin::PropertyList parameters;
    parameters.setValueForKey("ReloadFonts", Tavrin::Property(1));
    Tavrin::ScreenManager::swapScreen(SCREEN_TYPE, parameters);
    Tavrin::ScreenManager::commitScreenChanges(FADE_TRANSITION, LANGUAGE_FADE_TIME);
    std::printf("\n[Screen_Settings] Current Lang:%s\n",
                Tavrin::TextManager::getISOCodeForLanguage(Tavrin::TextManager::getCurrentLanguage()).c_str());
}

void Screen_Settings::_replayTutorial()
{
    // Written before the tutorial is opened, so that whatever reads the row from then on finds 0.
    AudioToggles::writeSettingsRow("FirstActivation", 0);
    ScreenSettings::goTutorial(false);
}

// Only the id, the manager and the menu flag are passed on; the action result and the widget are
// ignored. The manager is a parameter, so the toggles need not belong to this screen's own
// manager.
bool Screen_Settings::_handleAudioToggles(int widgetId, Tavrin::Widget::WidgetActionRet const&, Tavrin::Widget*,
                                          Tavrin::WidgetManager* manager, bool menu)
{
    return AudioToggles::handle(widgetId, manager, menu);
}

// Like the label update below, this works on the manager it is given and touches no state of this
// screen.
void Screen_Settings::_updateAudioButtons(Tavrin::WidgetManager* manager)
{
    AudioToggles::updateButtons(manager);
}

void Screen_Settings::_updateToggleLabel(Tavrin::WidgetManager* manager, Tavrin::Widget_Toggle* toggle, int labelId)
{
    AudioToggles::updateToggleLabel(manager, toggle, labelId);
}

} // namespace Varno
