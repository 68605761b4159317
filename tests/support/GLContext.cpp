/*
 * Builds the process's single EGL pbuffer context on first request, resets its GL state between
 * tests and reads its pixels back. Creation goes display, config, surface, context, make-current,
 * and the first step that fails leaves its reason in mFailure and skips the rest. The two members
 * tell different things: a context can be current and still carry a failure, when the
 * framebuffer-object entry points are missing. Resetting and reading therefore ask for mCurrent,
 * and only the framebuffer call looks at mFailure as well.
 */
#include "support/GLContext.h"

#include "game/app/FramebufferExtension.h"

#include <EGL/egl.h>
#include <GLES/gl.h>
#include <GLES/glext.h>

#include <cstdio>
#include <cstdlib>

namespace TestSupport {

namespace {

// eglGetError reports the latest EGL call and clears its error, so this must run before any other
// EGL call follows the failed one.
std::string eglFailure(char const* step)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%s failed: EGL error 0x%x", step, eglGetError());
    return text;
}

} // namespace

GLContext& GLContext::shared()
{
    // Never destroyed: tearing EGL down while the driver's own exit handlers
    // run is not worth the risk in a test process.
    static GLContext* context = new GLContext();
    return *context;
}

GLContext::GLContext()
{
    // No display server here; Mesa must be told before the first EGL call.
    setenv("EGL_PLATFORM", "surfaceless", 1);
    // Tests run eight processes at once; one render thread each is plenty.
    setenv("LP_NUM_THREADS", "1", 0);
    EGLDisplay display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) {
        mFailure = eglFailure("eglInitialize");
        return;
    }
    EGLint const configAttributes[] = {
        EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
        EGL_DEPTH_SIZE, 24,
        EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
        EGL_RENDERABLE_TYPE, EGL_OPENGL_ES_BIT,
        EGL_NONE,
    };
    EGLConfig config = nullptr;
    EGLint configCount = 0;
    // The call also succeeds when nothing matches, with a count of 0; the failure text then shows
    // 0x3000, which is EGL_SUCCESS.
    if (!eglChooseConfig(display, configAttributes, &config, 1, &configCount) || configCount < 1) {
        mFailure = eglFailure("eglChooseConfig");
        return;
    }
    EGLint const surfaceAttributes[] = {EGL_WIDTH, WIDTH, EGL_HEIGHT, HEIGHT, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(display, config, surfaceAttributes);
    if (surface == EGL_NO_SURFACE) {
        mFailure = eglFailure("eglCreatePbufferSurface");
        return;
    }
    eglBindAPI(EGL_OPENGL_ES_API);
    EGLint const contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 1, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT) {
        mFailure = eglFailure("eglCreateContext");
        return;
    }
    if (!eglMakeCurrent(display, surface, surface, context)) {
        mFailure = eglFailure("eglMakeCurrent");
        return;
    }
    // Set before the entry points are fetched, so a context without them can still be reset and
    // read.
    mCurrent = true;
    if (!Varno::fetchFramebufferExtension())
        mFailure = "framebuffer-object entry points missing";
}

void GLContext::resetState() const
{
    if (!mCurrent)
        return;
    // With a current context, a failure can only mean the missing entry points, and this call
    // needs them.
    if (mFailure.empty())
        glBindFramebufferOES(GL_FRAMEBUFFER_OES, 0);
    glViewport(0, 0, WIDTH, HEIGHT);
    glScissor(0, 0, WIDTH, HEIGHT);
    for (GLenum capability : {GL_BLEND, GL_SCISSOR_TEST, GL_DEPTH_TEST, GL_ALPHA_TEST, GL_CULL_FACE, GL_LINE_SMOOTH,
                              GL_POINT_SMOOTH, GL_STENCIL_TEST, GL_COLOR_LOGIC_OP, GL_LIGHTING, GL_FOG})
        glDisable(capability);
    glBlendFunc(GL_ONE, GL_ZERO);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glLineWidth(1.0f);
    glPointSize(1.0f);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    for (GLenum array : {GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_COLOR_ARRAY})
        glDisableClientState(array);
    // Unit 1 first, so unit 0 is the active one afterwards, as in a new context.
    for (GLenum unit : {GL_TEXTURE1, GL_TEXTURE0}) {
        // Two selectors: the enable, binding, environment and matrix below follow glActiveTexture,
        // the coordinate array follows glClientActiveTexture.
        glActiveTexture(unit);
        glClientActiveTexture(unit);
        glDisable(GL_TEXTURE_2D);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glBindTexture(GL_TEXTURE_2D, 0);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
    }
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    while (glGetError() != GL_NO_ERROR) {
    }
}

std::vector<uint8_t> GLContext::readPixels(int x, int y, int width, int height) const
{
    // Negative sizes count as 0 and give an empty result; 2 by 3 gives 24 bytes, which stay zero
    // when no context is current.
    std::vector<uint8_t> pixels(static_cast<size_t>(width > 0 ? width : 0) * (height > 0 ? height : 0) * 4);
    if (!mCurrent || pixels.empty())
        return pixels;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

GLContext::Pixel GLContext::readPixel(int x, int y) const
{
    // One pixel is four bytes even without a current context, so the indexing holds and the answer
    // is then all zeros.
    std::vector<uint8_t> bytes = readPixels(x, y, 1, 1);
    return Pixel{bytes[0], bytes[1], bytes[2], bytes[3]};
}

} // namespace TestSupport
