// The loading page after the graphics context was lost: it covers the
// picture with a pattern, a bar and the word for loading, reloads one lost
// texture per frame, then re-attaches the atlas pictures, has every screen on
// the stack rebuild its graphics and leaves.
#pragma once

#include "engine/core/PropertyList.h"
#include "engine/core/Vector2.h"
#include "game/app/ZephScreen.h"

namespace Varno {

class Screen_GraphicsContextRestore : public ZephScreen {
public:
    static constexpr unsigned int SCREEN_TYPE = 514;
    enum RestoreWidget : int { RW_BACKGROUND = 0, RW_BAR = 1, RW_LABEL = 2 };
    // The label's colour (175, 59, 2).
    static Tavrin::Color const LABEL_COLOUR;

    Screen_GraphicsContextRestore();
    ~Screen_GraphicsContextRestore() override;

    void loadPropertyList(Tavrin::PropertyList const& parameters) override;
    void enter() override;
    void exit() override;
    void update(float elapsedSeconds, bool isTopScreen) override;
    void draw(int layer) override;
    void handleEvent(int widgetId, Tavrin::Widget::WidgetActionRet const& ret, Tavrin::Widget* widget) override;
    void _buildUI() override;

    unsigned int getTexturesToLoad() const { return texturesToLoad; }
    unsigned int getTexturesLoaded() const { return texturesLoaded; }

private:
    void _finish();
    // The bar at texturesLoaded / texturesToLoad.
    void _showProgress();

    // The lost textures + 1, so the bar stays below full until the last step.
    unsigned int texturesToLoad = 1;
    unsigned int texturesLoaded = 0;
};

} // namespace Varno
