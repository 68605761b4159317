// The game screens' shared base.
#include "game/app/ZephScreen.h"

#include "engine/core/ScreenCoord.h"
#include "engine/graphics/GraphicsGL.h"
#include "engine/sound/SoundManager.h"
#include "engine/widgets/Widget_PushButton.h"
#include "engine/widgets/WidgetType.h"

namespace Varno {

// _buildUI() isn't called here, because a virtual call in this constructor would reach the empty
// version of this class and not the subclass's. A subclass has to see to its first build itself.
ZephScreen::ZephScreen(unsigned int screenType)
    : Tavrin::GameScreen(screenType),
      mOwnedWidgetManager(new Tavrin::WidgetManager(this, Tavrin::ScreenCoord::sScreenSize))
{
    // The widget slide finds the widgets to move through this.
    mWidgetManager = mOwnedWidgetManager.get();
}

ZephScreen::~ZephScreen()
{
    // The widgets go while the manager and the sprite batch still exist. The base's plain pointer
    // is then cleared, because the base part of the screen outlives the manager it points to.
    mOwnedWidgetManager->clearAndDestroyAllWidgets();
    mWidgetManager = nullptr;
}

void ZephScreen::recreateGraphicsContext()
{
    // The order matters: the old widgets are destroyed first, and the manager has the current
    // screen size before _buildUI() makes the new ones.
    mOwnedWidgetManager->clearAndDestroyAllWidgets();
    mOwnedWidgetManager->setScreenSize(Tavrin::ScreenCoord::sScreenSize);
    _buildUI();
}

void ZephScreen::beingStacked()
{
    mOwnedWidgetManager->_clearFingers();
}

void ZephScreen::touchDown(int finger, Tavrin::Vector2 position)
{
    mOwnedWidgetManager->touchDown(finger, position);
}

void ZephScreen::touchMoved(int finger, Tavrin::Vector2 position, Tavrin::Vector2 previousPosition)
{
    mOwnedWidgetManager->touchMoved(finger, position, previousPosition);
}

void ZephScreen::touchUp(int finger, Tavrin::Vector2 position)
{
    mOwnedWidgetManager->touchUp(finger, position);
}

void ZephScreen::handleFocus(Tavrin::Widget* widget, Tavrin::FocusEvent event)
{
    if (widget == nullptr || widget->getWidgetType() != Tavrin::WT_PUSH_BUTTON || !widget->isEnabled())
        return;
    // Buttons that act on finger-down sound through their own action.
    auto const* button = dynamic_cast<Tavrin::Widget_PushButton const*>(widget);
    if (button != nullptr && button->getReactOnDown())
        return;
    int group = 0;
    // Lifting the finger and sliding off the button share one release sound. Other focus events
    // are silent.
    if (event == Tavrin::FE_ACCEPTED_DOWN)
        group = BSG_PRESS;
    else if (event == Tavrin::FE_RELEASED_LEFT || event == Tavrin::FE_RELEASED_UP)
        group = BSG_RELEASE;
    else
        return;
    Tavrin::SoundManager::getInstancePtr()->playSoundFromGroup(group, 1.0f, 1.0f);
}

void ZephScreen::_buildUI() {}

Tavrin::SpriteBatch& ZephScreen::startScreenLayer()
{
    Tavrin::Vector2 const& screen = Tavrin::ScreenCoord::sScreenSize;
    mSpriteBatch.start(Tavrin::SpriteBatch::BM_OPTIMAL_LAYERS);
    Tavrin::GraphicsGL::loadScreenProjection(screen.x, screen.y);
    Tavrin::GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    return mSpriteBatch;
}

void ZephScreen::drawWidgetsOverScreen()
{
    // startScreenLayer() returns the batch already started, so the widgets draw straight into it
    // and the flush ends that one batch.
    widgetManager().drawAll(startScreenLayer());
    mSpriteBatch.flush();
}

} // namespace Varno
