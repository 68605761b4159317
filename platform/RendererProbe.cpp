/*
 * Finds out which renderer EGL's default display offers by making a small context, reading its
 * GL_RENDERER text and taking the context down again. That text is what isSoftware searches for
 * the names of software rasterisers. The probe borrows the calling thread's current context, so it
 * records that state first and puts it back before it destroys its own objects.
 */
#include "platform/RendererProbe.h"

#include <EGL/egl.h>
#include <GLES/gl.h>

namespace Ovtv {

// Searches for a part of the text, as drivers add details around the name; case must match.
bool RendererProbe::isSoftware(std::string const& renderer)
{
    for (char const* name : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"})
        if (renderer.find(name) != std::string::npos)
            return true;
    return false;
}

std::string RendererProbe::defaultRenderer()
{
    EGLDisplay const previousDisplay = eglGetCurrentDisplay();
    EGLContext const previousContext = eglGetCurrentContext();
    EGLSurface const previousDraw = eglGetCurrentSurface(EGL_DRAW);
    EGLSurface const previousRead = eglGetCurrentSurface(EGL_READ);

    // These early returns need no restoring, because nothing has been made current yet.
    EGLDisplay const display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr))
        return std::string();
    EGLint const configAttributes[] = {
        EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
        EGL_RENDERABLE_TYPE, EGL_OPENGL_ES_BIT,
        EGL_NONE,
    };
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count < 1)
        return std::string();
    EGLint const size[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
    EGLSurface const surface = eglCreatePbufferSurface(display, config, size);
    if (surface == EGL_NO_SURFACE)
        return std::string();
    // eglCreateContext makes a context for the API bound to this thread, so the bind has to come
    // first.
    eglBindAPI(EGL_OPENGL_ES_API);
    EGLint const contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 1, EGL_NONE};
    EGLContext const context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    std::string renderer;
    if (context != EGL_NO_CONTEXT && eglMakeCurrent(display, surface, surface, context)) {
        GLubyte const* text = glGetString(GL_RENDERER);
        // The text belongs to GL, so it is copied while the context still exists.
        if (text != nullptr)
            renderer = reinterpret_cast<char const*>(text);
    }
    // Switching away comes before the destroy calls: EGL puts off destroying a context or surface
    // that is still current.
    if (previousContext != EGL_NO_CONTEXT)
        eglMakeCurrent(previousDisplay, previousDraw, previousRead, previousContext);
    else
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (context != EGL_NO_CONTEXT)
        eglDestroyContext(display, context);
    eglDestroySurface(display, surface);
    // Not terminated: the game's EGL set-up opens the same display next, and
    // terminating it would take any other context on it along.
    return renderer;
}

} // namespace Ovtv
