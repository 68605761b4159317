/*
 * Checks that GL renderer names are sorted into software and hardware, and that asking for the
 * default renderer leaves the caller's EGL state as it was. The name table needs no GL at all. The
 * fixture makes a small off-screen surface and a context and keeps them current while the probe
 * runs; the last test starts with nothing current instead. Both choose Mesa's surfaceless
 * platform, so no window system is needed.
 */
#include "platform/RendererProbe.h"

#include <EGL/egl.h>
#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using Ovtv::RendererProbe;

namespace {

TEST(RendererProbe, NamesMesasSoftwareRasterisersAndNothingElse)
{
    struct Row {
        char const* renderer;
        bool software;
    };
    // The AMD row mentions LLVM and the Intel row mentions Mesa, so neither word may decide the
    // answer.
    for (Row const& row : std::vector<Row>{
             {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
             {"softpipe", true},
             {"Software Rasterizer", true},
             {"Mesa DRI swrast", true},
             {"Mali-450 MP", false},
             {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
             {"AMD Radeon RX 580 (polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0)", false},
             {"", false},
         }) {
        SCOPED_TRACE(row.renderer);
        EXPECT_EQ(row.software, RendererProbe::isSoftware(row.renderer));
    }
}

// The tests' own context, current while the probe makes and drops its own.
class RendererProbeWithContext : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Has to come before eglGetDisplay, which picks the platform for the default display from
        // it.
        setenv("EGL_PLATFORM", "surfaceless", 1);
        mDisplay = eglGetDisplay(EGL_DEFAULT_DISPLAY);
        ASSERT_NE(EGL_NO_DISPLAY, mDisplay);
        ASSERT_TRUE(eglInitialize(mDisplay, nullptr, nullptr));
        EGLint const attributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES_BIT,
                                     EGL_NONE};
        EGLConfig config = nullptr;
        EGLint count = 0;
        ASSERT_TRUE(eglChooseConfig(mDisplay, attributes, &config, 1, &count));
        ASSERT_EQ(1, count);
        EGLint const size[] = {EGL_WIDTH, 8, EGL_HEIGHT, 8, EGL_NONE};
        mSurface = eglCreatePbufferSurface(mDisplay, config, size);
        ASSERT_NE(EGL_NO_SURFACE, mSurface);
        eglBindAPI(EGL_OPENGL_ES_API);
        EGLint const version[] = {EGL_CONTEXT_CLIENT_VERSION, 1, EGL_NONE};
        mContext = eglCreateContext(mDisplay, config, EGL_NO_CONTEXT, version);
        ASSERT_NE(EGL_NO_CONTEXT, mContext);
        ASSERT_TRUE(eglMakeCurrent(mDisplay, mSurface, mSurface, mContext));
    }

    // Runs even when an ASSERT in SetUp gave up half way, hence the checks of what was made. The
    // context is released first, because EGL puts off destroying one that is still current.
    void TearDown() override
    {
        eglMakeCurrent(mDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (mContext != EGL_NO_CONTEXT)
            eglDestroyContext(mDisplay, mContext);
        if (mSurface != EGL_NO_SURFACE)
            eglDestroySurface(mDisplay, mSurface);
    }

    EGLDisplay mDisplay = EGL_NO_DISPLAY;
    EGLSurface mSurface = EGL_NO_SURFACE;
    EGLContext mContext = EGL_NO_CONTEXT;
};

TEST_F(RendererProbeWithContext, ReadsTheDisplaysRendererAndLeavesTheCallersContextCurrent)
{
    // Copied into a string before the probe runs, so the comparison doesn't lean on memory owned
    // by GL.
    std::string const own = reinterpret_cast<char const*>(glGetString(GL_RENDERER));
    // Set before the probe and used after it: with another context current, the clear below would
    // not use this green.
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);

    EXPECT_EQ(own, RendererProbe::defaultRenderer());

    EXPECT_EQ(mContext, eglGetCurrentContext());
    EXPECT_EQ(mSurface, eglGetCurrentSurface(EGL_DRAW));
    EXPECT_EQ(mSurface, eglGetCurrentSurface(EGL_READ));
    // The caller's GL state is the one in force again: its clear colour fills its surface.
    glClear(GL_COLOR_BUFFER_BIT);
    GLubyte pixel[4] = {0, 0, 0, 0};
    glReadPixels(3, 3, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(0, pixel[0]);
    EXPECT_EQ(255, pixel[1]);
}

TEST(RendererProbe, WithNothingCurrentLeavesNothingCurrent)
{
    setenv("EGL_PLATFORM", "surfaceless", 1);
    ASSERT_EQ(EGL_NO_CONTEXT, eglGetCurrentContext());
    EXPECT_FALSE(RendererProbe::defaultRenderer().empty());
    EXPECT_EQ(EGL_NO_CONTEXT, eglGetCurrentContext());
}

} // namespace
