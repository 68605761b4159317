/*
 * Sits between the program and OpenGL ES: each wrapped function writes its name and arguments to
 * the live log and then forwards to the real one, except for a faked extension query. The lines
 * have the one format that call() builds, so a test can build the line it expects and compare.
 * With no log alive, calls pass straight through.
 */
#include "support/GLCallLog.h"

#include <GLES/gl.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace TestSupport {

namespace {

// The log that receives calls. A newer log takes over from an older one, and the end of either
// leaves none. It is a plain pointer without a lock, so the log and the GL calls belong on one
// thread.
GLCallLog* sLog = nullptr;

void record(char const* name, std::initializer_list<unsigned long> arguments)
{
    if (sLog != nullptr)
        sLog->mCalls.push_back(GLCallLog::call(name, arguments));
}

// Copying the bytes gives the exact pattern without an aliasing cast: 1.0f becomes 0x3f800000, and
// 0.0f and -0.0f stay distinct.
unsigned long bits(float value)
{
    uint32_t word = 0;
    std::memcpy(&word, &value, sizeof(value));
    return word;
}

} // namespace

GLCallLog::GLCallLog() { sLog = this; }

GLCallLog::~GLCallLog() { sLog = nullptr; }

// Name glBindTexture with arguments 0xde1 and 5 gives "glBindTexture(0xde1, 0x5)"; an empty list
// gives "glGetError()" for that name.
std::string GLCallLog::call(char const* name, std::initializer_list<unsigned long> arguments)
{
    std::string text = std::string(name) + "(";
    // Room for ", 0x", 16 hex digits and the terminator, 21 characters in all.
    char number[24];
    bool first = true;
    for (unsigned long argument : arguments) {
        std::snprintf(number, sizeof(number), "%s0x%lx", first ? "" : ", ", argument);
        text += number;
        first = false;
    }
    return text + ")";
}

size_t GLCallLog::count(std::string const& name) const
{
    size_t found = 0;
    // The bracket is part of the match, so counting glEnable does not count glEnableClientState.
    for (std::string const& line : mCalls)
        if (line.compare(0, name.size() + 1, name + "(") == 0)
            ++found;
    return found;
}

// Keeps the pointer, not a copy, so the list must outlive the queries it answers. The separate
// flag lets even a null list be handed back as the fake.
void GLCallLog::fakeExtensions(char const* list)
{
    mFakingExtensions = true;
    mExtensions = list;
}

} // namespace TestSupport

using TestSupport::sLog;

// The linker's --wrap turns every reference to glX into __wrap_glX and the
// reference __real_glX into the real one.
extern "C" {

// Each function here needs its own --wrap option when linking; otherwise its __real_ name stays
// unresolved.
void __real_glEnable(GLenum);
void __real_glDisable(GLenum);
void __real_glBlendFunc(GLenum, GLenum);
void __real_glActiveTexture(GLenum);
void __real_glClientActiveTexture(GLenum);
void __real_glBindTexture(GLenum, GLuint);
void __real_glEnableClientState(GLenum);
void __real_glDisableClientState(GLenum);
void __real_glTexEnvi(GLenum, GLenum, GLint);
void __real_glViewport(GLint, GLint, GLsizei, GLsizei);
void __real_glColor4f(GLfloat, GLfloat, GLfloat, GLfloat);
GLenum __real_glGetError();
GLubyte const* __real_glGetString(GLenum);
void __real_glBindFramebufferOES(GLenum, GLuint);
void __real_glDrawArrays(GLenum, GLint, GLsizei);
void __real_glVertexPointer(GLint, GLenum, GLsizei, void const*);
void __real_glTexCoordPointer(GLint, GLenum, GLsizei, void const*);
void __real_glColorPointer(GLint, GLenum, GLsizei, void const*);

void __wrap_glEnable(GLenum cap)
{
    // Recording comes before forwarding, here and in the wrappers below, so the log keeps the
    // order in which the calls were made.
    TestSupport::record("glEnable", {cap});
    __real_glEnable(cap);
}

void __wrap_glDisable(GLenum cap)
{
    TestSupport::record("glDisable", {cap});
    __real_glDisable(cap);
}

void __wrap_glBlendFunc(GLenum source, GLenum destination)
{
    TestSupport::record("glBlendFunc", {source, destination});
    __real_glBlendFunc(source, destination);
}

void __wrap_glActiveTexture(GLenum unit)
{
    TestSupport::record("glActiveTexture", {unit});
    __real_glActiveTexture(unit);
}

void __wrap_glClientActiveTexture(GLenum unit)
{
    TestSupport::record("glClientActiveTexture", {unit});
    __real_glClientActiveTexture(unit);
}

void __wrap_glBindTexture(GLenum target, GLuint name)
{
    TestSupport::record("glBindTexture", {target, name});
    __real_glBindTexture(target, name);
}

void __wrap_glEnableClientState(GLenum array)
{
    TestSupport::record("glEnableClientState", {array});
    __real_glEnableClientState(array);
}

void __wrap_glDisableClientState(GLenum array)
{
    TestSupport::record("glDisableClientState", {array});
    __real_glDisableClientState(array);
}

void __wrap_glTexEnvi(GLenum target, GLenum name, GLint value)
{
    // A braced list refuses the implicit narrowing of a signed value, hence the cast. A negative
    // value is sign-extended: -1 logs as 0xffffffffffffffff where unsigned long has 64 bits, so an
    // expected line must be cast the same way.
    TestSupport::record("glTexEnvi", {target, name, static_cast<unsigned long>(value)});
    __real_glTexEnvi(target, name, value);
}

void __wrap_glViewport(GLint x, GLint y, GLsizei width, GLsizei height)
{
    TestSupport::record("glViewport", {static_cast<unsigned long>(x), static_cast<unsigned long>(y),
                                       static_cast<unsigned long>(width), static_cast<unsigned long>(height)});
    __real_glViewport(x, y, width, height);
}

void __wrap_glColor4f(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha)
{
    // Floats are logged by their bits so the log stays one format.
    TestSupport::record("glColor4f", {TestSupport::bits(red), TestSupport::bits(green),
                                      TestSupport::bits(blue), TestSupport::bits(alpha)});
    __real_glColor4f(red, green, blue, alpha);
}

GLenum __wrap_glGetError()
{
    // Error polling is logged too, so it shows up between the calls it checks.
    TestSupport::record("glGetError", {});
    return __real_glGetError();
}

GLubyte const* __wrap_glGetString(GLenum name)
{
    TestSupport::record("glGetString", {name});
    // The query is recorded even when faked, but the driver is not asked. Other names still get
    // the driver's own string.
    if (name == GL_EXTENSIONS && sLog != nullptr && sLog->mFakingExtensions)
        return reinterpret_cast<GLubyte const*>(sLog->mExtensions);
    return __real_glGetString(name);
}

void __wrap_glBindFramebufferOES(GLenum target, GLuint framebuffer)
{
    TestSupport::record("glBindFramebufferOES", {target, framebuffer});
    __real_glBindFramebufferOES(target, framebuffer);
}

void __wrap_glDrawArrays(GLenum mode, GLint first, GLsizei count)
{
    TestSupport::record("glDrawArrays", {mode, static_cast<unsigned long>(first), static_cast<unsigned long>(count)});
    __real_glDrawArrays(mode, first, count);
}

// Array pointers are logged by address.
void __wrap_glVertexPointer(GLint size, GLenum type, GLsizei stride, void const* pointer)
{
    // Only the address is logged, not the array's contents: two lines can match although the data
    // changed in between.
    TestSupport::record("glVertexPointer", {static_cast<unsigned long>(size), type,
                                            static_cast<unsigned long>(stride), reinterpret_cast<unsigned long>(pointer)});
    __real_glVertexPointer(size, type, stride, pointer);
}

void __wrap_glTexCoordPointer(GLint size, GLenum type, GLsizei stride, void const* pointer)
{
    TestSupport::record("glTexCoordPointer", {static_cast<unsigned long>(size), type,
                                              static_cast<unsigned long>(stride), reinterpret_cast<unsigned long>(pointer)});
    __real_glTexCoordPointer(size, type, stride, pointer);
}

void __wrap_glColorPointer(GLint size, GLenum type, GLsizei stride, void const* pointer)
{
    TestSupport::record("glColorPointer", {static_cast<unsigned long>(size), type,
                                           static_cast<unsigned long>(stride), reinterpret_cast<unsigned long>(pointer)});
    __real_glColorPointer(size, type, stride, pointer);
}

} // extern "C"
