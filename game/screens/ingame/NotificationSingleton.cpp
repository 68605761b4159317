// The notification overlay's single instance and its voice-over download widgets.
#include "game/screens/ingame/NotificationSingleton.h"

#include "engine/core/Callback.h"
#include "engine/core/SharedPtr.h"
#include "engine/core/TextManager.h"
#include "engine/widgets/WidgetManager.h"
#include "engine/widgets/Widget_Label.h"
#include "game/app/GameSettings.h"

namespace Varno {

namespace {

Tavrin::Vector2 const kScreenSize(1280.0f, 720.0f);
// The download note sits in the lower right corner, out of the menus' way.
Tavrin::Vector2 const kLanguagePosition(1080.0f, 640.0f);
Tavrin::Vector2 const kDownloadingPosition(1080.0f, 680.0f);
Tavrin::Vector2 const kLabelSize(360.0f, 40.0f);

} // namespace

NotificationSingleton* NotificationSingleton::getInstancePtr()
{
    // Lives until the program ends, like the other managers.
    static NotificationSingleton* instance = new NotificationSingleton();
    return instance;
}

void NotificationSingleton::installFontsReloadedCallback()
{
    GameSettings::setFontsReloadedCallback(
        Tavrin::SharedPtr<Tavrin::Callback>(new Tavrin::Callback(&NotificationSingleton::_fontsReloaded)));
}

void NotificationSingleton::_fontsReloaded(void*)
{
    NotificationSingleton* overlay = getInstancePtr();
    overlay->reloadFont();
    overlay->rebuildVODownloadUI();
}

NotificationSingleton::NotificationSingleton() : mWidgetManager(new Tavrin::WidgetManager(this, kScreenSize)) {}

NotificationSingleton::~NotificationSingleton() = default;

void NotificationSingleton::reloadFont()
{
    mWidgetManager->reloadFonts();
}

void NotificationSingleton::rebuildVODownloadUI()
{
    mWidgetManager.reset(new Tavrin::WidgetManager(this, kScreenSize));
    auto* language = new Tavrin::Widget_Label(VOW_LANGUAGE, kLanguagePosition, kLabelSize);
    language->setText(Tavrin::TextManager::getString("LANGUAGE_NAME"));
    auto* downloading = new Tavrin::Widget_Label(VOW_DOWNLOADING, kDownloadingPosition, kLabelSize);
    downloading->setText(Tavrin::TextManager::getString("DOWNLOADING_VO"));
    // Nothing shows them until a download runs.
    language->setVisible(false);
    downloading->setVisible(false);
    mWidgetManager->addWidget(language, 0);
    mWidgetManager->addWidget(downloading, 0);
}

void NotificationSingleton::update(void*) {}

void NotificationSingleton::draw(void*) {}

void NotificationSingleton::touchFirstResponder(void*) {}

void NotificationSingleton::notifyAchievement(void*) {}

void NotificationSingleton::registerForSubtitles() {}

void NotificationSingleton::clearTemplatesAndQueue() {}

} // namespace Varno
