// The notification overlay drawn over every screen. Only what the font reload
// needs exists so far: the single instance and its voice-over download
// widgets, which it rebuilds when the fonts change.
#pragma once

#include "engine/core/Noncopyable.h"
#include "engine/core/Vector2.h"
#include "engine/widgets/WidgetManagerEventHandler.h"

#include <memory>

namespace Tavrin {
class WidgetManager;
}

namespace Varno {

class NotificationSingleton : public Tavrin::WidgetManagerEventHandler,
                              private Tavrin::Utilities::noncopyable_::noncopyable {
public:
    // Created on first use.
    static NotificationSingleton* getInstancePtr();
    // Lets GameSettings::reloadGameFonts tell the overlay, from the library below.
    static void installFontsReloadedCallback();

    // The overlay's widgets fetch the current fonts again.
    void reloadFont();
    // Destroys the overlay's widgets and builds the voice-over download
    // widgets anew, with texts in the current language.
    void rebuildVODownloadUI();

    Tavrin::WidgetManager* getWidgetManager() const { return mWidgetManager.get(); }

    // What the main menu's loading installs and calls; they do nothing until
    // the overlay itself is built.
    void update(void* parameters);
    void draw(void* parameters);
    void touchFirstResponder(void* parameters);
    void notifyAchievement(void* parameters);
    void registerForSubtitles();
    // Deletes every notification template and drops the queued notices.
    void clearTemplatesAndQueue();

    // Ids of the voice-over download widgets.
    enum VODownloadWidget : int { VOW_LANGUAGE = 1, VOW_DOWNLOADING = 2 };

private:
    NotificationSingleton();
    ~NotificationSingleton();
    static void _fontsReloaded(void* parameters);

    std::unique_ptr<Tavrin::WidgetManager> mWidgetManager;
};

} // namespace Varno
