// The EGL set-up and tear-down of the game's drawing surface.
#include "game/app/OpenGLES.h"

#include "engine/core/Logger.h"
#include "game/app/EGLConfigChoice.h"
#include "platform/ovtv.h"

using Varno::EGLConfigChoice;

// The EGL_NO_ values mark what has not been made; OpenGLES_Finalize goes by them, also after a
// set-up that stopped halfway.
EGLDisplay _gEglDisplay = EGL_NO_DISPLAY;
EGLSurface _gEglSurface = EGL_NO_SURFACE;
EGLContext _gEglContext = EGL_NO_CONTEXT;
int _gDispWidth = 0;
int _gDispHeight = 0;

namespace {

// Returns 0, the set-up's failure result, so that a step can log and leave in one statement.
int fail(char const* step)
{
    OVTV_LOG_DBGPrint("OpenGLES_Initialize: %s failed (EGL error 0x%x)\n", step, eglGetError());
    Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_ERROR, "OpenGLES_Initialize: %s failed", step);
    return 0;
}

} // namespace

int OpenGLES_Initialize(int width, int height, int bitsPerPixel, int multisampling)
{
    // The display id serves as the native window handle when the window surface is created.
    OVTV_DISPLAY_ID window = 0;
    if (OVTV_SYSTEM_GetDisplayId(&window) != 0)
        return fail("OVTV_SYSTEM_GetDisplayId");
    if (OVTV_SYSTEM_SetResolution(width, height) != 0)
        return fail("OVTV_SYSTEM_SetResolution");
    // Decides both the surface bit asked of the configuration and the kind of surface made below.
    // The two must agree, as EGL refuses a pbuffer on a configuration without EGL_PBUFFER_BIT.
    bool const offscreen = OVTV_SYSTEM_IsOffscreen() == 1;
    EGLConfigChoice::ColourSizes const sizes = EGLConfigChoice::colourSizes(bitsPerPixel);

    _gEglDisplay = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (_gEglDisplay == EGL_NO_DISPLAY)
        return fail("eglGetDisplay");
    if (!eglInitialize(_gEglDisplay, nullptr, nullptr))
        return fail("eglInitialize");
    EGLint configCount = 0;
    // With no array to fill, eglGetConfigs only reports how many configurations exist; choose
    // takes that number.
    if (!eglGetConfigs(_gEglDisplay, nullptr, 0, &configCount))
        return fail("eglGetConfigs");

    EGLConfig config = nullptr;
    bool multisampled = false;
    if (!EGLConfigChoice::choose(_gEglDisplay, configCount, sizes, offscreen ? EGL_PBUFFER_BIT : EGL_WINDOW_BIT,
                                 multisampling != 0, config, multisampled))
        return fail("choosing the EGL configuration");
    // Multisampling is a wish, not a condition: without it the set-up goes on and only a line is
    // logged.
    if (multisampling != 0 && !multisampled)
        OVTV_LOG_DBGPrint("OpenGLES_Initialize: no 4-sample configuration, drawing without multisampling\n");

    if (offscreen) {
        // A pbuffer has no window to take its size from, so the size goes in as attributes.
        EGLint const size[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
        _gEglSurface = eglCreatePbufferSurface(_gEglDisplay, config, size);
    } else {
        // EGLNativeWindowType is an integer or a pointer depending on the EGL build.
        _gEglSurface = eglCreateWindowSurface(_gEglDisplay, config, (EGLNativeWindowType)window, nullptr);
    }
    if (_gEglSurface == EGL_NO_SURFACE)
        return fail(offscreen ? "eglCreatePbufferSurface" : "eglCreateWindowSurface");
    EGLint const contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 1, EGL_NONE};
    _gEglContext = eglCreateContext(_gEglDisplay, config, EGL_NO_CONTEXT, contextAttributes);
    if (_gEglContext == EGL_NO_CONTEXT)
        return fail("eglCreateContext");
    // Without a current context every GL call would be lost, so this is a failure too.
    if (!eglMakeCurrent(_gEglDisplay, _gEglSurface, _gEglSurface, _gEglContext))
        return fail("eglMakeCurrent");
    // Needs the context current, since the interval applies to the surface bound to it. With 1, a
    // swap waits for the next vertical blank.
    eglSwapInterval(_gEglDisplay, 1);

    // Set only after every checked step has passed, so a failed set-up leaves the former size.
    _gDispWidth = width;
    _gDispHeight = height;
    OVTV_LOG_DBGPrint("OpenGLES_Initialize: %s surface %dx%d opened%s\n", offscreen ? "pbuffer" : "window", width,
                      height, multisampled ? ", 4 samples" : "");
    return 1;
}

void OpenGLES_Finalize()
{
    // Nothing was made, or it was already released: the display is reset at the end.
    if (_gEglDisplay == EGL_NO_DISPLAY)
        return;
    // Unbinding comes first because EGL puts off destroying a surface or context for as long as it
    // is current.
    eglMakeCurrent(_gEglDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (_gEglSurface != EGL_NO_SURFACE)
        eglDestroySurface(_gEglDisplay, _gEglSurface);
    if (_gEglContext != EGL_NO_CONTEXT)
        eglDestroyContext(_gEglDisplay, _gEglContext);
    eglTerminate(_gEglDisplay);
    // The handles are dead after eglTerminate; resetting them lets a later set-up start afresh.
    _gEglSurface = EGL_NO_SURFACE;
    _gEglContext = EGL_NO_CONTEXT;
    _gEglDisplay = EGL_NO_DISPLAY;
}
