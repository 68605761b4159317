// The frame loop and the frame.
#include "game/main/game.h"

#include "engine/core/ScreenCoord.h"
#include "engine/graphics/GraphicsGL.h"
#include "engine/screens/ScreenManager.h"
#include "game/app/DroppedFrameLog.h"
#include "game/app/FrameLoopFlags.h"
#include "game/app/FrameTimeStep.h"
#include "game/app/GameClock.h"
#include "game/app/GameSettings.h"
#include "game/app/OpenGLES.h"
#include "game/main/initgame.h"
#include "platform/ovtv.h"

#include <EGL/egl.h>
#include <GLES/gl.h>
#include <GLES/glext.h>

#include <cstdint>
#include <exception>
#include <typeinfo>

using Tavrin::GraphicsGL;
using Tavrin::ScreenManager;
using Varno::DroppedFrameLog;
using Varno::FrameTimeStep;
using Varno::GameSettings;

void Game_Run()
{
    glMatrixMode(GL_MODELVIEW);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    GraphicsGL::setViewport(0, 0, _gDispWidth, _gDispHeight);
    initGame();
    // Set only now, so a quit that arrives during start-up does not stop the loop.
    _gIsRunning = 1;
    while (_gIsRunning != 0) {
        // The frame is cleared once, inside, after the window's framebuffer is bound again.
        run_nembo();
        eglSwapBuffers(_gEglDisplay, _gEglSurface);
        // Our television stand-in delivers its callbacks, saves requested
        // frames and mixes sound here, once per frame after the swap.
        OVTV_SYSTEM_Dispatch();
    }
    // The screens go while the context their textures live in is still current.
    ScreenManager::deleteAllScreens();
    OVTV_LOG_DBGPrint("main: shut-down: screens deleted\n");
    _FinalizeRender();
}

void run_nembo()
{
    static int64_t mPrevTime = 0;
    // Counted as the frame clock always counted, wrapping in 32 bits.
    int64_t const clock = Varno::GameClock::frameMilliseconds();
    int64_t const now = FrameTimeStep::clockMilliseconds(clock / 1000, clock % 1000 * 1000);
    float const measured = FrameTimeStep::measuredStep(now, mPrevTime);
    mPrevTime = now;
    float const step = FrameTimeStep::stepForState(measured, GameSettings::inPuppetShow, GameSettings::levelOn,
                                                   GameSettings::isQ17);

    ScreenManager::update(step);

    // A frame whose drawing throws is dropped; the next one runs.
    static DroppedFrameLog droppedFrames;
    try {
        glBindFramebufferOES(GL_FRAMEBUFFER_OES, 0);
        // The cache must agree with the binding just made.
        GraphicsGL::getState().boundFramebuffer = 0;
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // Render textures change the viewport; the screens draw full-screen.
        GraphicsGL::setViewport(0, 0, static_cast<int>(Tavrin::ScreenCoord::sScreenSize.x),
                                static_cast<int>(Tavrin::ScreenCoord::sScreenSize.y));
        ScreenManager::draw(ScreenManager::DRAW_ALL);
    } catch (std::exception const& failure) {
        droppedFrames.report(typeid(failure), failure.what());
    } catch (...) {
        droppedFrames.report(typeid(void), nullptr);
    }
}

void _FinalizeRender()
{
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    eglSwapBuffers(_gEglDisplay, _gEglSurface);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    eglSwapBuffers(_gEglDisplay, _gEglSurface);
}
