// The probe screen's picture, parameters and input.
#include "support/ProbeScreen.h"

#include "engine/core/ScreenCoord.h"
#include "engine/graphics/GraphicsGL.h"
#include "engine/graphics/QuadHelper.h"
#include "platform/ovtv.h"

#include <GLES/gl.h>

namespace TestSupport {

float const ProbeScreen::SQUARE_SIZE = 48.0f;
Tavrin::Color const ProbeScreen::SQUARE_COLOUR(255, 230, 64);

ProbeScreen::ProbeScreen(unsigned int screenType, char const* className, Tavrin::Color const& colour)
    : Varno::ZephScreen(screenType), mClassName(className), mColour(colour), mTouchPoint(0.0f, 0.0f)
{
}

void ProbeScreen::enter() {}

void ProbeScreen::exit() {}

void ProbeScreen::update(float elapsedSeconds, bool)
{
    // Widgets advance whether or not this is the top screen.
    widgetManager().update(elapsedSeconds);
}

void ProbeScreen::draw(int layer)
{
    // The whole picture belongs to layer 0; other layers add nothing.
    if (layer != 0)
        return;
    Tavrin::Vector2 const& screen = Tavrin::ScreenCoord::sScreenSize;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Bottom is screen.y and top is 0, so y runs down and touch positions can be drawn without
    // conversion.
    glOrthof(0.0f, screen.x, screen.y, 0.0f, -1.0f, 1.0f);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    Tavrin::GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Opaque and full-screen: the screen above covers the ones below.
    Tavrin::QuadHelper::drawQuadColored(screen * 0.5f, 0.0f, screen, mColour);
    // Drawn after the background so that it lies on top. The quad is centred on the point: a touch
    // at (100, 100) covers 76 to 124 both ways.
    if (mTouched)
        Tavrin::QuadHelper::drawQuadColored(mTouchPoint, 0.0f, Tavrin::Vector2(SQUARE_SIZE, SQUARE_SIZE),
                                            SQUARE_COLOUR);
}

void ProbeScreen::loadPropertyList(Tavrin::PropertyList const& parameters)
{
    mProperties = parameters;
}

void ProbeScreen::touchDown(int finger, Tavrin::Vector2 position)
{
    // The base class handles the event first, so recording the point adds to the usual input
    // handling and does not replace it.
    ZephScreen::touchDown(finger, position);
    _touched(position);
}

void ProbeScreen::touchMoved(int finger, Tavrin::Vector2 position, Tavrin::Vector2 previousPosition)
{
    ZephScreen::touchMoved(finger, position, previousPosition);
    _touched(position);
}

void ProbeScreen::touchUp(int finger, Tavrin::Vector2 position)
{
    ZephScreen::touchUp(finger, position);
    _touched(position);
}

void ProbeScreen::backKeyPressed()
{
    OVTV_LOG_DBGPrint("%s: back key\n", mClassName.c_str());
}

void ProbeScreen::_touched(Tavrin::Vector2 const& position)
{
    // One point serves all fingers, so the latest event wins. mTouched is not reset on release,
    // which keeps the square visible after the finger lifts.
    mTouchPoint = position;
    mTouched = true;
}

} // namespace TestSupport
