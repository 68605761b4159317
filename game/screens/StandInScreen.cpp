// The stand-in screens' shared picture, parameters and input.
#include "game/screens/StandInScreen.h"

#include "engine/core/ScreenCoord.h"
#include "engine/graphics/GraphicsGL.h"
#include "engine/graphics/QuadHelper.h"
#include "platform/ovtv.h"

#include <GLES/gl.h>

namespace Varno {

// Fills the screen with one colour and marks the latest touch with a square. The touch handlers
// pass each event to the base class first, then record its position through _touched, and draw
// reads that position on the next frame. Parameters are stored and the back key is logged, with no
// further effect here.
float const StandInScreen::SQUARE_SIZE = 48.0f;
Tavrin::Color const StandInScreen::SQUARE_COLOUR(255, 230, 64);

StandInScreen::StandInScreen(unsigned int screenType, char const* className, Tavrin::Color const& colour)
    : ZephScreen(screenType), mClassName(className), mColour(colour), mTouchPoint(0.0f, 0.0f)
{
}

void StandInScreen::enter() {}

void StandInScreen::exit() {}

void StandInScreen::update(float elapsedSeconds, bool)
{
    widgetManager().update(elapsedSeconds);
}

void StandInScreen::draw(int layer)
{
    // The rectangle is opaque, so painting it again for a later layer would cover what was drawn
    // in between.
    if (layer != 0)
        return;
    Tavrin::Vector2 const& screen = Tavrin::ScreenCoord::sScreenSize;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Bottom and top are given as screen.y and 0, which puts the origin at the top left with y
    // pointing down, so mTouchPoint is used unconverted.
    glOrthof(0.0f, screen.x, screen.y, 0.0f, -1.0f, 1.0f);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    Tavrin::GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Opaque and full-screen: the screen above covers the ones below.
    Tavrin::QuadHelper::drawQuadColored(screen * 0.5f, 0.0f, screen, mColour);
    if (mTouched)
        Tavrin::QuadHelper::drawQuadColored(mTouchPoint, 0.0f, Tavrin::Vector2(SQUARE_SIZE, SQUARE_SIZE),
                                            SQUARE_COLOUR);
}

void StandInScreen::loadPropertyList(Tavrin::PropertyList const& parameters)
{
    mProperties = parameters;
}

void StandInScreen::touchDown(int finger, Tavrin::Vector2 position)
{
    ZephScreen::touchDown(finger, position);
    _touched(position);
}

void StandInScreen::touchMoved(int finger, Tavrin::Vector2 position, Tavrin::Vector2 previousPosition)
{
    ZephScreen::touchMoved(finger, position, previousPosition);
    _touched(position);
}

void StandInScreen::touchUp(int finger, Tavrin::Vector2 position)
{
    ZephScreen::touchUp(finger, position);
    _touched(position);
}

void StandInScreen::backKeyPressed()
{
    OVTV_LOG_DBGPrint("%s: back key\n", mClassName.c_str());
}

// Nothing here clears mTouched, so the square stays where the finger lifted; with several fingers
// down, the latest event wins.
void StandInScreen::_touched(Tavrin::Vector2 const& position)
{
    mTouchPoint = position;
    mTouched = true;
}

} // namespace Varno
