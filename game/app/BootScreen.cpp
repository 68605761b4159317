// The start-up screen and its loader.
#include "game/app/BootScreen.h"

#include "engine/core/ScreenCoord.h"
#include "engine/graphics/GraphicsGL.h"
#include "engine/graphics/QuadHelper.h"
#include "engine/screens/ScreenManager.h"
#include "platform/ovtv.h"

#include <GLES/gl.h>

namespace Varno {

// Paints a dark blue screen and, once it has been touched, a yellow square at the last touched
// point. The touch handlers only record the point and the flag; draw reads them on the next frame.
// The screen is created by name through screenFromName.
float const BootScreen::SQUARE_SIZE = 48.0f;
Tavrin::Color const BootScreen::BACKGROUND_COLOUR(16, 20, 40);
Tavrin::Color const BootScreen::SQUARE_COLOUR(255, 230, 64);

void BootScreen::screenFromName(void* parameters)
{
    Tavrin::ScreenManager::ScreenLoaderCallbackParameters* record =
        static_cast<Tavrin::ScreenManager::ScreenLoaderCallbackParameters*>(parameters);
    // Fills the record only while it has no screen and the name is this one, so a screen already
    // supplied is not overwritten.
    if (record != nullptr && record->screen == nullptr && record->name == SCREEN_TYPE)
        record->screen = new BootScreen();
}

BootScreen::BootScreen() : Tavrin::GameScreen(SCREEN_TYPE), mTouchPoint(0.0f, 0.0f), mTouched(false) {}

void BootScreen::enter() {}

void BootScreen::exit() {}

void BootScreen::update(float, bool) {}

void BootScreen::draw(int layer)
{
    // Only layer 0 paints; clearing again on a later layer would wipe out what was already drawn.
    if (layer != 0)
        return;
    glClearColor(BACKGROUND_COLOUR.r / 255.0f, BACKGROUND_COLOUR.g / 255.0f, BACKGROUND_COLOUR.b / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // The frame clears to black between screens' pictures.
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    if (!mTouched)
        return;

    Tavrin::Vector2 const& screen = Tavrin::ScreenCoord::sScreenSize;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Bottom and top are swapped so that y grows downwards from the top left corner.
    glOrthof(0.0f, screen.x, screen.y, 0.0f, -1.0f, 1.0f);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The source colour is added unscaled, as premultiplied alpha needs.
    Tavrin::GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    Tavrin::QuadHelper::drawQuadColored(mTouchPoint, 0.0f, Tavrin::Vector2(SQUARE_SIZE, SQUARE_SIZE), SQUARE_COLOUR);
}

void BootScreen::touchDown(int, Tavrin::Vector2 position)
{
    mTouchPoint = position;
    mTouched = true;
}

void BootScreen::touchMoved(int, Tavrin::Vector2 position, Tavrin::Vector2)
{
    mTouchPoint = position;
    mTouched = true;
}

// The flag stays set, so the square remains where the finger was lifted.
void BootScreen::touchUp(int, Tavrin::Vector2 position)
{
    mTouchPoint = position;
    mTouched = true;
}

void BootScreen::backKeyPressed()
{
    OVTV_LOG_DBGPrint("BootScreen: back key\n");
}

} // namespace Varno
