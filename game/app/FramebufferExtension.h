// Fetches the framebuffer-object entry points, which the GL ES 1 library does
// not export, so the program can offer its own functions of the same names.
#pragma once

namespace Varno {

// The shape of eglGetProcAddress.
typedef void (*GLProcedure)();
typedef GLProcedure (*GLProcedureLookup)(char const* name);

// Fetches the five framebuffer-object entry points through eglGetProcAddress;
// true when all of them were given. Call it once the GL context is current.
bool fetchFramebufferExtension();
// Same, through another lookup (tests use one that withholds entry points).
bool fetchFramebufferExtension(GLProcedureLookup lookup);

} // namespace Varno
