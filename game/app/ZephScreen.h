// The base of every game screen: it owns the screen's widget manager and
// sprite batch, hands touches to the widgets, plays the button sounds, drops
// held fingers when covered and rebuilds the widgets after a context loss.
#pragma once

#include "engine/core/Vector2.h"
#include "engine/graphics/SpriteBatch.h"
#include "engine/screens/GameScreen.h"
#include "engine/widgets/FocusEvent.h"
#include "engine/widgets/WidgetManager.h"
#include "engine/widgets/WidgetManagerEventHandler.h"

#include <memory>

namespace Varno {

class ZephScreen : public Tavrin::GameScreen, public Tavrin::WidgetManagerEventHandler {
public:
    // Sound groups of the sound list played for push buttons.
    enum ButtonSoundGroup { BSG_PRESS = 140, BSG_RELEASE = 141 };

    explicit ZephScreen(unsigned int screenType);
    ~ZephScreen() override;

    ZephScreen(ZephScreen const&) = delete;
    ZephScreen& operator=(ZephScreen const&) = delete;

    void recreateGraphicsContext() override;
    void beingStacked() override;
    void touchDown(int finger, Tavrin::Vector2 position) override;
    void touchMoved(int finger, Tavrin::Vector2 position, Tavrin::Vector2 previousPosition) override;
    void touchUp(int finger, Tavrin::Vector2 position) override;
    // Subclasses that add focus effects call this to keep the button sounds.
    void handleFocus(Tavrin::Widget* widget, Tavrin::FocusEvent event) override;

    // Where a subclass makes its widgets; also after a context loss.
    virtual void _buildUI();

protected:
    Tavrin::WidgetManager& widgetManager() { return *mOwnedWidgetManager; }
    Tavrin::SpriteBatch& spriteBatch() { return mSpriteBatch; }
    // The screen's batch started over the whole screen in pixels, blending
    // premultiplied alpha; the caller draws and flushes.
    Tavrin::SpriteBatch& startScreenLayer();
    // The widgets in one batch over the whole screen, premultiplied alpha.
    void drawWidgetsOverScreen();

private:
    Tavrin::SpriteBatch mSpriteBatch;
    // Declared after the batch, so it goes first when the screen is destroyed.
    std::unique_ptr<Tavrin::WidgetManager> mOwnedWidgetManager;
};

} // namespace Varno
