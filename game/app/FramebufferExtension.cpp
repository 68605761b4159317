// The program's framebuffer-object and buffer-mapping functions: each
// forwards its arguments to the driver entry point fetched once at start-up.
#include "game/app/FramebufferExtension.h"

#include "engine/core/Logger.h"

#include <EGL/egl.h>
#include <GLES/gl.h>
#include <GLES/glext.h>

namespace {

// These seven pointers are set only through fetchFramebufferExtension. Until it has run they are
// null, and the gl functions below log a warning instead of reaching the driver.
PFNGLMAPBUFFEROESPROC sMapBuffer = nullptr;
PFNGLUNMAPBUFFEROESPROC sUnmapBuffer = nullptr;
PFNGLGENFRAMEBUFFERSOESPROC sGenFramebuffers = nullptr;
PFNGLBINDFRAMEBUFFEROESPROC sBindFramebuffer = nullptr;
PFNGLDELETEFRAMEBUFFERSOESPROC sDeleteFramebuffers = nullptr;
PFNGLCHECKFRAMEBUFFERSTATUSOESPROC sCheckFramebufferStatus = nullptr;
PFNGLFRAMEBUFFERTEXTURE2DOESPROC sFramebufferTexture2D = nullptr;

// Gives eglGetProcAddress the plain GLProcedureLookup type, so that it can be passed to fetch like
// any other lookup.
Varno::GLProcedure lookUpWithEGL(char const* name)
{
    return eglGetProcAddress(name);
}

// A missing entry point turns its function into a logged no-op rather than a
// jump through null.
template <typename Pointer>
bool fetch(Varno::GLProcedureLookup lookup, char const* name, Pointer& pointer)
{
    // A lookup returns a generic function pointer, which must be cast back to the entry point's
    // own type before it is called; the type comes from the variable passed in. The assignment
    // happens even for null, so fetching again with a lookup that lacks a name drops the address
    // found earlier.
    pointer = reinterpret_cast<Pointer>(lookup(name));
    if (pointer == nullptr)
        Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_ERROR, "GL entry point %s is not available", name);
    return pointer != nullptr;
}

// Logs on each call with no limit, so a missing function that is called every frame repeats its
// line every frame.
void reportMissing(char const* name)
{
    Tavrin::Logger::printf(Tavrin::Logger::TAG_GAME, Tavrin::Logger::LOG_WARNING, "%s called without its GL entry point; ignored", name);
}

} // namespace

namespace Varno {

bool fetchFramebufferExtension()
{
    return fetchFramebufferExtension(lookUpWithEGL);
}

bool fetchFramebufferExtension(GLProcedureLookup lookup)
{
    if (lookup == nullptr)
        lookup = lookUpWithEGL;
    bool all = true;
    // fetch stands to the left of && so that it runs even after an earlier miss. The other way
    // round, the first missing name would leave the rest unfetched. If only glMapBufferOES is
    // missing, the other six pointers are still set and the result is false.
    all = fetch(lookup, "glMapBufferOES", sMapBuffer) && all;
    all = fetch(lookup, "glUnmapBufferOES", sUnmapBuffer) && all;
    all = fetch(lookup, "glGenFramebuffersOES", sGenFramebuffers) && all;
    all = fetch(lookup, "glBindFramebufferOES", sBindFramebuffer) && all;
    all = fetch(lookup, "glDeleteFramebuffersOES", sDeleteFramebuffers) && all;
    all = fetch(lookup, "glCheckFramebufferStatusOES", sCheckFramebufferStatus) && all;
    all = fetch(lookup, "glFramebufferTexture2DOES", sFramebufferTexture2D) && all;
    return all;
}

} // namespace Varno

void* GL_APIENTRY glMapBufferOES(GLenum target, GLenum access)
{
    if (sMapBuffer != nullptr)
        return sMapBuffer(target, access);
    // Null is also how the driver reports a failed mapping, so a caller that checks the pointer
    // covers both cases.
    reportMissing("glMapBufferOES");
    return nullptr;
}

GLboolean GL_APIENTRY glUnmapBufferOES(GLenum target)
{
    if (sUnmapBuffer != nullptr)
        return sUnmapBuffer(target);
    // A caller that checks the result sees a failed unmap, as it would when the driver reports the
    // buffer's contents lost.
    reportMissing("glUnmapBufferOES");
    return GL_FALSE;
}

void GL_APIENTRY glGenFramebuffersOES(GLsizei n, GLuint* framebuffers)
{
    if (sGenFramebuffers != nullptr) {
        sGenFramebuffers(n, framebuffers);
        return;
    }
    reportMissing("glGenFramebuffersOES");
    // Name 0 is the window's framebuffer, so a caller that goes on binding
    // what it got never reads garbage names.
    for (GLsizei i = 0; framebuffers != nullptr && i < n; ++i)
        framebuffers[i] = 0;
}

void GL_APIENTRY glBindFramebufferOES(GLenum target, GLuint framebuffer)
{
    // Without the entry point nothing is rebound, so drawing meant for another framebuffer goes on
    // into the one already bound.
    if (sBindFramebuffer != nullptr)
        sBindFramebuffer(target, framebuffer);
    else
        reportMissing("glBindFramebufferOES");
}

void GL_APIENTRY glDeleteFramebuffersOES(GLsizei n, GLuint const* framebuffers)
{
    if (sDeleteFramebuffers != nullptr)
        sDeleteFramebuffers(n, framebuffers);
    else
        reportMissing("glDeleteFramebuffersOES");
}

GLenum GL_APIENTRY glCheckFramebufferStatusOES(GLenum target)
{
    if (sCheckFramebufferStatus != nullptr)
        return sCheckFramebufferStatus(target);
    // 0 differs from GL_FRAMEBUFFER_COMPLETE_OES, so a caller that compares with it takes the
    // framebuffer as incomplete.
    reportMissing("glCheckFramebufferStatusOES");
    return 0;
}

void GL_APIENTRY glFramebufferTexture2DOES(GLenum target, GLenum attachment, GLenum textarget,
                                           GLuint texture, GLint level)
{
    if (sFramebufferTexture2D != nullptr)
        sFramebufferTexture2D(target, attachment, textarget, texture, level);
    else
        reportMissing("glFramebufferTexture2DOES");
}
