// Fetches the framebuffer-object and buffer-mapping entry points, which the
// GL ES 1 library does not export, so the program can offer its own functions
// of the same names.
#pragma once

namespace Varno {

// The shape of eglGetProcAddress.
typedef void (*GLProcedure)();
typedef GLProcedure (*GLProcedureLookup)(char const* name);

// Fetches the seven entry points (glMapBufferOES, glUnmapBufferOES and the
// five framebuffer-object ones) through eglGetProcAddress; true when all of
// them were given.
bool fetchFramebufferExtension();
// Same, through another lookup (tests use one that withholds entry points).
bool fetchFramebufferExtension(GLProcedureLookup lookup);

} // namespace Varno
