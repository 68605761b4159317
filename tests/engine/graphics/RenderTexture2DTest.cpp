/*
 * Checks textures that can be drawn into, from creation through drawing to destruction. A typical
 * drawing test creates one, calls bind, then setViewport, sets its matrices, draws, and calls
 * unbind, after which it looks at the result or compares the restored state. Framebuffer binding
 * and viewport are checked both in GL and in the GraphicsGL cache, since the two must agree. To
 * reach the failure paths, some tests load the framebuffer extension through lookups that withhold
 * or replace its completeness check; those pointers and the failure counter outlive a test, so
 * TearDown resets them.
 */
#include "engine/graphics/RenderTexture2D.h"

#include "engine/graphics/GraphicsGL.h"
#include "engine/graphics/QuadHelper.h"
#include "game/app/FramebufferExtension.h"
#include "support/GLCallLog.h"
#include "support/LogCapture.h"
#include "support/PixelTest.h"

#include <EGL/egl.h>

#include <climits>
#include <cstring>
#include <vector>

using Tavrin::Color;
using Tavrin::Rect;
using Tavrin::RenderTexture2D;
using Tavrin::SharedPtr;
using Tavrin::TextureSettings;
using Tavrin::Vector2;
using Cache = Tavrin::GraphicsGL;
using Pixel = TestSupport::GLContext::Pixel;

namespace {

GLint integer(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

std::vector<GLint> viewport()
{
    std::vector<GLint> box(4);
    glGetIntegerv(GL_VIEWPORT, box.data());
    return box;
}

// Read from the cache rather than from GL, so comparing it with viewport() shows whether a change
// went round the cache.
std::vector<GLint> cachedViewport()
{
    int32_t const* v = Cache::getState().viewport;
    return {v[0], v[1], v[2], v[3]};
}

std::vector<float> matrix(GLenum which)
{
    std::vector<float> m(16);
    glGetFloatv(which, m.data());
    return m;
}

// Binds through the cache to keep it right, and leaves the texture bound. The name must be a real
// one, since -1 would turn into a huge unsigned value.
GLint textureParameter(RenderTexture2D& texture, GLenum name)
{
    Cache::bindTexture(static_cast<unsigned>(texture.mGLName));
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    return value;
}

// A missing entry point also gives false, so false proves a deletion only when the same name gave
// true before.
bool framebufferExists(GLuint name)
{
    typedef GLboolean(GL_APIENTRY * IsFramebuffer)(GLuint);
    auto isFramebuffer = reinterpret_cast<IsFramebuffer>(eglGetProcAddress("glIsFramebufferOES"));
    return isFramebuffer != nullptr && isFramebuffer(name) == GL_TRUE;
}

// Lookups handed to the framebuffer extension to make the completeness check fail.
Varno::GLProcedure withholdCheck(char const* name)
{
    // Withholding this one function makes fetchFramebufferExtension return false, and creation
    // then ends without a usable framebuffer.
    if (std::strcmp(name, "glCheckFramebufferStatusOES") == 0)
        return nullptr;
    return eglGetProcAddress(name);
}

// Set when failCheckOnce answers the lookup; failingCheck calls it once its failures are used up.
PFNGLCHECKFRAMEBUFFERSTATUSOESPROC sRealCheck = nullptr;
// Number of coming checks that report an incomplete framebuffer. It sits outside the function
// because GL's function pointer type has no room for context.
int sChecksToFail = 0;

// Counts down, then passes calls on to the driver's function, so with a count of 1 the first check
// fails and the second gets the real answer.
GLenum GL_APIENTRY failingCheck(GLenum target)
{
    if (sChecksToFail > 0) {
        --sChecksToFail;
        return GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT_OES;
    }
    return sRealCheck(target);
}

// Only swaps the function. How many checks fail depends on sChecksToFail, which a test sets after
// loading the extension.
Varno::GLProcedure failCheckOnce(char const* name)
{
    if (std::strcmp(name, "glCheckFramebufferStatusOES") == 0) {
        sRealCheck = reinterpret_cast<PFNGLCHECKFRAMEBUFFERSTATUSOESPROC>(eglGetProcAddress(name));
        return reinterpret_cast<Varno::GLProcedure>(&failingCheck);
    }
    return eglGetProcAddress(name);
}

// A colour whose channels 4- and 5-bit storage cannot hold exactly.
float const PROBE[4] = {0x12 / 255.0f, 0x80 / 255.0f, 0xEE / 255.0f, 0x77 / 255.0f};

// Clears the texture's content to PROBE and reads its lower-left texel back.
Pixel clearAndReadBack(RenderTexture2D& texture, TestSupport::GLContext& gl)
{
    texture.bind();
    texture.setViewport();
    glClearColor(PROBE[0], PROBE[1], PROBE[2], PROBE[3]);
    glClear(GL_COLOR_BUFFER_BIT);
    // GL reads from the bound framebuffer, so this must come before unbind.
    Pixel pixel = gl.readPixel(0, 0);
    texture.unbind();
    return pixel;
}

class RenderTexture2DTest : public TestSupport::PixelTest {
protected:
    void SetUp() override
    {
        PixelTest::SetUp();
        // A fatal failure in the base SetUp ends only that function, so without this return the
        // calls below would run on an incomplete setup.
        if (HasFatalFailure())
            return;
        Cache::bindFramebuffer(0);
        glMatrixMode(GL_MODELVIEW);
    }

    void TearDown() override
    {
        sChecksToFail = 0;
        // Loading again without a test's lookup replaces the withheld or failing check, so the
        // next test does not inherit it.
        Varno::fetchFramebufferExtension();
        Cache::bindFramebuffer(0);
        PixelTest::TearDown();
    }
};

// ---- Creation -------------------------------------------------------------

struct SizeCase {
    unsigned width;
    unsigned height;
    // Storage is the smallest power of two not below the content, and maxU and maxV are the
    // content's share of it: 300 is stored in 512, giving 300 / 512 = 0.5859375.
    int storageWidth;
    int storageHeight;
    float maxU;
    float maxV;
};

TEST_F(RenderTexture2DTest, Create_RoundsStorageUpToPowersOfTwoAndCoversTheContent)
{
    std::vector<SizeCase> const cases = {
        {300, 200, 512, 256, 0.5859375f, 0.78125f},
        {1, 1, 1, 1, 1.0f, 1.0f},
        {256, 64, 256, 64, 1.0f, 1.0f},
        {257, 3, 512, 4, 257.0f / 512.0f, 0.75f},
        // The screen enlarged by the render scale of 2 its owners apply.
        {2560, 1440, 4096, 2048, 0.625f, 0.703125f},
    };
    for (SizeCase const& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        SharedPtr<RenderTexture2D> texture
            = Tavrin::createRenderTexture2D(c.width, c.height, RenderTexture2D::BF_RGBA4444);
        EXPECT_EQ(1, texture.getCount());
        EXPECT_TRUE(texture->hasFramebuffer());
        EXPECT_NE(-1, texture->mGLName);
        EXPECT_TRUE(glIsTexture(static_cast<GLuint>(texture->mGLName)));
        EXPECT_EQ("Render_To_Texture2D", texture->mFileName);
        EXPECT_EQ(Tavrin::Texture::TT_RENDER_TEXTURE, texture->mTextureType);
        EXPECT_EQ(c.storageWidth, texture->mWidth);
        EXPECT_EQ(c.storageHeight, texture->mHeight);
        EXPECT_EQ(Vector2(float(c.width), float(c.height)), texture->mContentSize);
        EXPECT_FLOAT_EQ(c.maxU, texture->mMaxUV.x);
        EXPECT_FLOAT_EQ(c.maxV, texture->mMaxUV.y);
        EXPECT_EQ(Vector2(0.0f, 0.0f), texture->mMinUV);
        EXPECT_EQ(Vector2(0.0f, 0.0f), texture->mOffset);
        EXPECT_EQ(0u, texture->mFlags);
        EXPECT_TRUE(texture->mData.isNull());

        texture->bind();
        texture->setViewport();
        // The viewport covers the content, 300 by 200 in the first case, not the 512 by 256
        // storage, so it matches the part that mMaxUV marks.
        EXPECT_EQ((std::vector<GLint>{0, 0, GLint(c.width), GLint(c.height)}), viewport());
        EXPECT_EQ(viewport(), cachedViewport());
        texture->unbind();
    }
}

// Creating a texture has to bind its own framebuffer for a while. If the earlier binding were not
// put back, the rest of outer's drawing would go into inner.
TEST_F(RenderTexture2DTest, Create_LeavesTheCallersFramebufferBound)
{
    SharedPtr<RenderTexture2D> outer = Tavrin::createRenderTexture2D(64, 64, RenderTexture2D::BF_RGBA4444);
    outer->bind();
    SharedPtr<RenderTexture2D> inner = Tavrin::createRenderTexture2D(32, 32, RenderTexture2D::BF_RGBA4444);
    EXPECT_EQ(GLint(outer->mFramebuffer), integer(GL_FRAMEBUFFER_BINDING_OES));
    EXPECT_EQ(outer->mFramebuffer, Cache::getState().boundFramebuffer);
    outer->unbind();
}

TEST_F(RenderTexture2DTest, Create_StartsTransparentBlackAndLeavesTheClearColourThere)
{
    // White first, so the zeros found below can only come from creation. It does not restore the
    // caller's clear colour, so code that clears afterwards must set its own.
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    SharedPtr<RenderTexture2D> texture = Tavrin::createRenderTexture2D(40, 30, RenderTexture2D::BF_RGBA8888);
    float clear[4] = {1, 1, 1, 1};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ((std::vector<float>{0, 0, 0, 0}), std::vector<float>(clear, clear + 4));

    texture->bind();
    std::vector<uint8_t> pixels = gl().readPixels(0, 0, 40, 30);
    texture->unbind();
    EXPECT_EQ(std::vector<uint8_t>(pixels.size(), 0), pixels);
}

struct FormatCase {
    int format;
    Pixel expected;
};

// PROBE traced: red 0x12 is 18, and 18 / 17 rounds to 1, stored in four bits and read back as
// 0x11; in five bits 18 * 31 / 255 rounds to 2, read back as 0x10. RGB565 gives green six bits, so
// 0x80 returns as 0x82 there and as 0x84 in five. The values 7 and -1, which name no format,
// behave as RGBA4444.
TEST_F(RenderTexture2DTest, Create_StoresTheBufferFormatsPrecision)
{
    // 4-bit channels round to multiples of 17, 5-bit ones to 255/31 steps,
    // a missing alpha reads opaque, a 1-bit alpha rounds to 0 or 255.
    std::vector<FormatCase> const cases = {
        {RenderTexture2D::BF_RGBA4444, {0x11, 0x88, 0xEE, 0x77}},
        {RenderTexture2D::BF_RGBA5551, {0x10, 0x84, 0xEF, 0x00}},
        {RenderTexture2D::BF_RGB565, {0x10, 0x82, 0xEF, 0xFF}},
        {RenderTexture2D::BF_RGBA8888, {0x12, 0x80, 0xEE, 0x77}},
        {7, {0x11, 0x88, 0xEE, 0x77}},
        {-1, {0x11, 0x88, 0xEE, 0x77}},
    };
    for (FormatCase const& c : cases) {
        SCOPED_TRACE("format " + std::to_string(c.format));
        SharedPtr<RenderTexture2D> texture
            = Tavrin::createRenderTexture2D(16, 16, static_cast<RenderTexture2D::BufferFormat>(c.format));
        ASSERT_TRUE(texture->hasFramebuffer());
        EXPECT_EQ(describe(c.expected), describe(clearAndReadBack(*texture, gl())));
    }
}

struct SamplingCase {
    char const* name;
    bool withSettings;
    TextureSettings settings;
    GLint minFilter;
    GLint magFilter;
    GLint wrapS;
    GLint wrapT;
};

// The two overloads differ in wrapping: without settings the texture repeats, while default
// settings clamp to the edge.
TEST_F(RenderTexture2DTest, Create_SamplesAsItsSettingsSay)
{
    TextureSettings mixed;
    // The paired values differ, so mixing up the two filters or the two wrap directions would fail
    // the case.
    mixed.minFilter = GL_NEAREST;
    mixed.magFilter = GL_LINEAR;
    mixed.wrapU = GL_REPEAT;
    mixed.wrapV = GL_CLAMP_TO_EDGE;
    std::vector<SamplingCase> const cases = {
        {"no settings", false, TextureSettings(), GL_LINEAR, GL_LINEAR, GL_REPEAT, GL_REPEAT},
        {"default settings", true, TextureSettings(), GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE},
        {"own settings", true, mixed, GL_NEAREST, GL_LINEAR, GL_REPEAT, GL_CLAMP_TO_EDGE},
    };
    for (SamplingCase const& c : cases) {
        SCOPED_TRACE(c.name);
        SharedPtr<RenderTexture2D> texture
            = c.withSettings ? Tavrin::createRenderTexture2D(8, 8, c.settings, RenderTexture2D::BF_RGBA4444)
                             : Tavrin::createRenderTexture2D(8, 8, RenderTexture2D::BF_RGBA4444);
        EXPECT_EQ(c.minFilter, textureParameter(*texture, GL_TEXTURE_MIN_FILTER));
        EXPECT_EQ(c.magFilter, textureParameter(*texture, GL_TEXTURE_MAG_FILTER));
        EXPECT_EQ(c.wrapS, textureParameter(*texture, GL_TEXTURE_WRAP_S));
        EXPECT_EQ(c.wrapT, textureParameter(*texture, GL_TEXTURE_WRAP_T));
    }
}

// ---- Drawing into it ------------------------------------------------------

TEST_F(RenderTexture2DTest, Unbind_RestoresFramebufferViewportAndMatrices)
{
    SharedPtr<RenderTexture2D> texture = Tavrin::createRenderTexture2D(300, 200, RenderTexture2D::BF_RGBA4444);
    // An offset viewport and lopsided matrices are unlike any usual default, so equality later
    // means that the old values came back.
    Cache::setViewport(10, 20, 640, 360);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrthof(-3.0f, 5.0f, -2.0f, 7.0f, 0.1f, 1.0f);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(4.0f, -6.0f, 0.0f);
    glRotatef(30.0f, 0.0f, 0.0f, 1.0f);
    std::vector<float> const modelview = matrix(GL_MODELVIEW_MATRIX);
    std::vector<float> const projection = matrix(GL_PROJECTION_MATRIX);

    ASSERT_TRUE(texture->bind());
    EXPECT_EQ(GLint(texture->mFramebuffer), integer(GL_FRAMEBUFFER_BINDING_OES));
    // bind alone leaves viewport and matrices to the caller.
    EXPECT_EQ((std::vector<GLint>{10, 20, 640, 360}), viewport());
    EXPECT_EQ(modelview, matrix(GL_MODELVIEW_MATRIX));
    texture->setViewport();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrthof(0.0f, 300.0f, 0.0f, 200.0f, -1.0f, 1.0f);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    Tavrin::QuadHelper::drawQuadColored(Vector2(150, 100), 0.0f, Vector2(50, 50), Color(255, 0, 0, 255));
    texture->unbind();

    EXPECT_EQ(0, integer(GL_FRAMEBUFFER_BINDING_OES));
    EXPECT_EQ(0u, Cache::getState().boundFramebuffer);
    EXPECT_EQ((std::vector<GLint>{10, 20, 640, 360}), viewport());
    EXPECT_EQ(viewport(), cachedViewport());
    // The mode was modelview before unbind, yet projection is selected after it. Code that goes on
    // to change the modelview must select it again.
    EXPECT_EQ(GL_PROJECTION, integer(GL_MATRIX_MODE));
    EXPECT_EQ(modelview, matrix(GL_MODELVIEW_MATRIX));
    EXPECT_EQ(projection, matrix(GL_PROJECTION_MATRIX));
}

// A texture remembers the framebuffer it replaced, so nested passes must end in reverse order: b
// gives back a's 300 by 200 viewport, then a gives back the screen's 1280 by 720.
TEST_F(RenderTexture2DTest, Unbind_NestedTexturesEachReturnToWhatTheyReplaced)
{
    SharedPtr<RenderTexture2D> a = Tavrin::createRenderTexture2D(300, 200, RenderTexture2D::BF_RGBA4444);
    SharedPtr<RenderTexture2D> b = Tavrin::createRenderTexture2D(64, 32, RenderTexture2D::BF_RGBA4444);
    Cache::setViewport(0, 0, 1280, 720);
    std::vector<float> const outerProjection = matrix(GL_PROJECTION_MATRIX);

    a->bind();
    a->setViewport();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrthof(0.0f, 300.0f, 0.0f, 200.0f, -1.0f, 1.0f);
    std::vector<float> const aProjection = matrix(GL_PROJECTION_MATRIX);

    b->bind();
    b->setViewport();
    glLoadIdentity();
    glOrthof(0.0f, 64.0f, 0.0f, 32.0f, -1.0f, 1.0f);
    EXPECT_EQ(GLint(b->mFramebuffer), integer(GL_FRAMEBUFFER_BINDING_OES));
    b->unbind();

    EXPECT_EQ(GLint(a->mFramebuffer), integer(GL_FRAMEBUFFER_BINDING_OES));
    EXPECT_EQ((std::vector<GLint>{0, 0, 300, 200}), viewport());
    EXPECT_EQ(aProjection, matrix(GL_PROJECTION_MATRIX));
    a->unbind();

    EXPECT_EQ(0, integer(GL_FRAMEBUFFER_BINDING_OES));
    EXPECT_EQ((std::vector<GLint>{0, 0, 1280, 720}), viewport());
    EXPECT_EQ(outerProjection, matrix(GL_PROJECTION_MATRIX));
}

TEST_F(RenderTexture2DTest, BindAndUnbind_KeepTheStateCacheInStepWithGL)
{
    SharedPtr<RenderTexture2D> texture = Tavrin::createRenderTexture2D(32, 32, RenderTexture2D::BF_RGBA4444);
    // Logging starts after creation, whose own framebuffer calls would upset the count.
    TestSupport::GLCallLog log;
    texture->bind();
    EXPECT_EQ(texture->mFramebuffer, Cache::getState().boundFramebuffer);
    Cache::bindFramebuffer(texture->mFramebuffer);
    texture->unbind();
    Cache::bindFramebuffer(0);
    // Only bind and unbind reached GL; the cache knew the rest were no change.
    EXPECT_EQ(2u, log.count("glBindFramebufferOES"));
}

TEST_F(RenderTexture2DTest, DrawnPictureShowsOnScreenThroughItsUVCorners)
{
    SharedPtr<RenderTexture2D> texture = Tavrin::createRenderTexture2D(300, 200, RenderTexture2D::BF_RGBA4444);
    texture->bind();
    texture->setViewport();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrthof(0.0f, 300.0f, 0.0f, 200.0f, -1.0f, 1.0f);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Red over the left half, green in the lower right quarter, the rest left clear.
    Tavrin::QuadHelper::drawQuadColored(Vector2(75, 100), 0.0f, Vector2(150, 200), Color(255, 0, 0, 255));
    Tavrin::QuadHelper::drawQuadColored(Vector2(225, 50), 0.0f, Vector2(150, 100), Color(0, 255, 0, 255));
    texture->unbind();
    // unbind leaves projection selected, so the modelview is chosen again before more drawing.
    glMatrixMode(GL_MODELVIEW);

    // GL rows run bottom up, so the picture's top is v = max V.
    Rect const upright(0.0f, texture->mMaxUV.y, texture->mMaxUV.x, -texture->mMaxUV.y);
    // drawQuad gives the quad's bottom edge v = y + height, here maxV - maxV = 0, and its top edge
    // v = y = maxV. The negative height is what turns the picture upright, and stopping at mMaxUV
    // keeps the unused storage off the screen.
    Tavrin::QuadHelper::drawQuad(static_cast<unsigned>(texture->mGLName), Vector2(0, 0), 0.0f, Vector2(300, 200),
                                 upright, Color(255, 255, 255, 255));

    struct Probe {
        Vector2 at;
        Color colour;
    };
    // A screen point is the texture point less (150, 100): (10, -90) shows texture point (160,
    // 10), in the green quarter, and (10, 10) shows (160, 110), above it and left clear. (-160, 0)
    // lies 10 outside the quad.
    std::vector<Probe> const probes = {
        {{-140, 90}, Color(255, 0, 0)},  {{-10, -90}, Color(255, 0, 0)}, {{10, -90}, Color(0, 255, 0)},
        {{140, -10}, Color(0, 255, 0)},  {{140, 90}, Color(0, 0, 0)},    {{10, 10}, Color(0, 0, 0)},
        {{-160, 0}, Color(0, 0, 0)},
    };
    for (Probe const& p : probes) {
        Pixel const pixel = worldPixel(p.at);
        EXPECT_TRUE(isColour(pixel, p.colour)) << "at (" << p.at.x << ", " << p.at.y << "): " << describe(pixel);
    }
}

// ---- Lifetime -------------------------------------------------------------

TEST_F(RenderTexture2DTest, Destroy_DeletesBothObjectsAndForgetsABoundFramebuffer)
{
    GLuint name = 0;
    GLuint framebuffer = 0;
    {
        SharedPtr<RenderTexture2D> texture = Tavrin::createRenderTexture2D(16, 16, RenderTexture2D::BF_RGBA4444);
        name = static_cast<GLuint>(texture->mGLName);
        framebuffer = texture->mFramebuffer;
        ASSERT_TRUE(framebufferExists(framebuffer));
        // The texture is still bound when its last reference goes at the brace below, so the
        // destructor has to put both GL and the cache back to framebuffer 0.
        texture->bind();
    }
    EXPECT_FALSE(glIsTexture(name));
    EXPECT_FALSE(framebufferExists(framebuffer));
    EXPECT_EQ(0, integer(GL_FRAMEBUFFER_BINDING_OES));
    EXPECT_EQ(0u, Cache::getState().boundFramebuffer);
}

// invalidate drops the names without deleting them, leaving -1 for the texture and 0 for the
// framebuffers, so the destructor has nothing to delete. The GL objects live on and the test frees
// them itself.
TEST_F(RenderTexture2DTest, Destroy_AfterInvalidateDeletesNeitherObject)
{
    GLuint name = 0;
    GLuint framebuffer = 0;
    {
        SharedPtr<RenderTexture2D> texture = Tavrin::createRenderTexture2D(16, 16, RenderTexture2D::BF_RGBA4444);
        name = static_cast<GLuint>(texture->mGLName);
        framebuffer = texture->mFramebuffer;
        texture->invalidate();
        EXPECT_EQ(-1, texture->mGLName);
        EXPECT_EQ(0u, texture->mFramebuffer);
        EXPECT_EQ(0u, texture->mPreviousFramebuffer);
    }
    EXPECT_TRUE(glIsTexture(name));
    EXPECT_TRUE(framebufferExists(framebuffer));
    glDeleteTextures(1, &name);
    glDeleteFramebuffersOES(1, &framebuffer);
}

// ---- Refusals -------------------------------------------------------------

struct RefusedSize {
    char const* name;
    unsigned width;
    unsigned height;
};

TEST_F(RenderTexture2DTest, Create_RefusesSizesGLCannotStore)
{
    unsigned const tooBig = unsigned(integer(GL_MAX_TEXTURE_SIZE)) * 2;
    // The negative values arrive as huge unsigned ones: -300 becomes 4294966996, which has no
    // 32-bit power of two above it, and INT_MIN becomes 2147483648.
    std::vector<RefusedSize> const cases = {
        {"zero width", 0, 200},
        {"zero height", 300, 0},
        {"negative width", static_cast<unsigned>(-300), 200},
        {"negative height", 300, static_cast<unsigned>(INT_MIN)},
        {"beyond the largest texture", tooBig, 16},
    };
    for (RefusedSize const& c : cases) {
        SCOPED_TRACE(c.name);
        TestSupport::LogCapture capture;
        RenderTexture2D texture;
        EXPECT_FALSE(texture.initWithSize(c.width, c.height, RenderTexture2D::BF_RGBA4444));
        EXPECT_TRUE(capture.contains("refused"));
        EXPECT_FALSE(texture.hasFramebuffer());
        EXPECT_EQ(-1, texture.mGLName);
        EXPECT_EQ(0, texture.mWidth);
        EXPECT_EQ(0, texture.mHeight);
        // No GL error means that the size was turned down before GL was asked to store it.
        EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
    }
}

// With no completeness check to call, creation tries the requested format, logged as 0, then
// RGBA8888, logged as 3, and gives up on the framebuffer while keeping the texture.
TEST_F(RenderTexture2DTest, Create_IncompleteFramebufferIsReportedAndNeverBound)
{
    ASSERT_FALSE(Varno::fetchFramebufferExtension(&withholdCheck));
    TestSupport::LogCapture capture;
    RenderTexture2D texture;
    EXPECT_FALSE(texture.initWithSize(300, 200, RenderTexture2D::BF_RGBA4444));
    EXPECT_TRUE(capture.contains("format 0"));
    EXPECT_TRUE(capture.contains("format 3"));
    EXPECT_TRUE(capture.contains("no usable framebuffer"));
    EXPECT_FALSE(texture.hasFramebuffer());
    EXPECT_EQ(0u, Cache::getState().boundFramebuffer);
    // It stays a texture its owner can still draw from.
    ASSERT_NE(-1, texture.mGLName);
    EXPECT_TRUE(glIsTexture(static_cast<GLuint>(texture.mGLName)));
    EXPECT_EQ(512, texture.mWidth);

    Cache::setViewport(0, 0, 1280, 720);
    capture.clear();
    EXPECT_FALSE(texture.bind());
    EXPECT_TRUE(capture.contains("cannot be drawn into"));
    EXPECT_EQ(0, integer(GL_FRAMEBUFFER_BINDING_OES));
    // After a failed bind, setViewport and unbind change nothing, so a caller that goes on
    // regardless keeps its viewport and framebuffer.
    texture.setViewport();
    EXPECT_EQ((std::vector<GLint>{0, 0, 1280, 720}), viewport());
    texture.unbind();
    EXPECT_EQ(0, integer(GL_FRAMEBUFFER_BINDING_OES));
    EXPECT_EQ((std::vector<GLint>{0, 0, 1280, 720}), viewport());
}

TEST_F(RenderTexture2DTest, Create_IncompleteFormatIsRetriedAsRGBA8888)
{
    ASSERT_TRUE(Varno::fetchFramebufferExtension(&failCheckOnce));
    // The RGBA4444 check uses up this failure, and the retry with RGBA8888 gets the driver's real
    // answer.
    sChecksToFail = 1;
    TestSupport::LogCapture capture;
    RenderTexture2D texture;
    EXPECT_TRUE(texture.initWithSize(16, 16, RenderTexture2D::BF_RGBA4444));
    EXPECT_TRUE(capture.contains("format 0"));
    EXPECT_FALSE(capture.contains("no usable framebuffer"));
    // The readback that follows shows which format was kept: RGBA4444 storage would return 0x11
    // and 0x88 for the first two channels.
    ASSERT_TRUE(texture.hasFramebuffer());
    // Eight bits per channel keep the probe colour exactly.
    EXPECT_EQ(describe(Pixel{0x12, 0x80, 0xEE, 0x77}), describe(clearAndReadBack(texture, gl())));
}

TEST_F(RenderTexture2DTest, Create_IncompleteRGBA8888IsNotRetried)
{
    ASSERT_TRUE(Varno::fetchFramebufferExtension(&failCheckOnce));
    sChecksToFail = 1;
    TestSupport::LogCapture capture;
    RenderTexture2D texture;
    EXPECT_FALSE(texture.initWithSize(16, 16, RenderTexture2D::BF_RGBA8888));
    // Zero shows that a check was made and failed. A retry would have reached the real check and
    // could have succeeded, making initWithSize return true.
    EXPECT_EQ(0, sChecksToFail);
    EXPECT_TRUE(capture.contains("no usable framebuffer"));
    EXPECT_FALSE(texture.hasFramebuffer());
}

} // namespace
