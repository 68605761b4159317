// Fixture for tests that draw and read pixels back: a 1280x720 screen, a
// y-up projection of one unit per pixel centred on the screen, a black
// canvas and ordinary alpha blending.
#pragma once

#include "engine/core/Color.h"
#include "engine/core/ScreenCoord.h"
#include "engine/core/Vector2.h"
#include "engine/graphics/GraphicsGL.h"
#include "support/GLTest.h"

#include <cmath>
#include <sstream>
#include <string>

namespace TestSupport {

class PixelTest : public GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        if (HasFatalFailure())
            return;
        mSavedScreenSize = Tavrin::ScreenCoord::sScreenSize;
        Tavrin::ScreenCoord::sScreenSize = Tavrin::Vector2(GLContext::WIDTH, GLContext::HEIGHT);
        Tavrin::GraphicsGL::setViewport(0, 0, GLContext::WIDTH, GLContext::HEIGHT);
        glViewport(0, 0, GLContext::WIDTH, GLContext::HEIGHT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrthof(-GLContext::WIDTH / 2.0f, GLContext::WIDTH / 2.0f, -GLContext::HEIGHT / 2.0f,
                 GLContext::HEIGHT / 2.0f, -1.0f, 1.0f);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        Tavrin::GraphicsGL::setAlphaBlending(true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    void TearDown() override { Tavrin::ScreenCoord::sScreenSize = mSavedScreenSize; }

    // Forgets what the GL state cache holds, which an earlier test may have
    // left out of step with GL, and sets the ordinary alpha blending again.
    static void freshStateCache()
    {
        Tavrin::GraphicsGL::getState() = Tavrin::GraphicsGL::State();
        Tavrin::GraphicsGL::setAlphaBlending(true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }

    // The pixel under a point of the centred y-up projection.
    GLContext::Pixel worldPixel(Tavrin::Vector2 const& p)
    {
        return gl().readPixel(static_cast<int>(std::floor(GLContext::WIDTH / 2.0f + p.x)),
                              static_cast<int>(std::floor(GLContext::HEIGHT / 2.0f + p.y)));
    }

    // The pixel under a screen point (top-left origin, y down).
    GLContext::Pixel screenPixel(Tavrin::Vector2 const& p)
    {
        return gl().readPixel(static_cast<int>(std::floor(p.x)),
                              GLContext::HEIGHT - 1 - static_cast<int>(std::floor(p.y)));
    }

    static bool isColour(GLContext::Pixel const& pixel, Tavrin::Color const& colour)
    {
        return pixel[0] == colour.r && pixel[1] == colour.g && pixel[2] == colour.b;
    }

    static std::string describe(GLContext::Pixel const& pixel)
    {
        std::ostringstream text;
        text << "(" << int(pixel[0]) << ", " << int(pixel[1]) << ", " << int(pixel[2]) << ", " << int(pixel[3])
             << ")";
        return text.str();
    }

    Tavrin::Vector2 mSavedScreenSize;
};

} // namespace TestSupport
