// The program's EGL surface and OpenGL ES 1 context: made once at start-up,
// released at shut-down.
#pragma once

#include <EGL/egl.h>

// Null until made.
extern EGLDisplay _gEglDisplay;
extern EGLSurface _gEglSurface;
extern EGLContext _gEglContext;
// The size given to OpenGLES_Initialize; the frame loop's viewport.
extern int _gDispWidth;
extern int _gDispHeight;

// 1 once the context is current on a surface of that size with vertical
// sync: a window on a desktop, a pbuffer when the platform has no window.
// 0 on any failure; what was made by then is left for OpenGLES_Finalize.
int OpenGLES_Initialize(int width, int height, int bitsPerPixel, int multisampling);
// Releases the current context, then the surface, the context and the display, each only when made.
void OpenGLES_Finalize();
