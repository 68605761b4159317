/*
 * Checks the OES framebuffer and buffer-mapping functions that are fetched at run time, on a real
 * GL context. One group of tests fetches the real entry points and proves by pixels and mapped
 * bytes that they work. The other fetches through a lookup that hides one name, then calls that
 * function and expects a harmless result and two log messages. The fetched entry points are shared
 * by the whole process, so the order of fetching and calling matters in each test, and the fixture
 * restores them at the end.
 */
#include "game/app/FramebufferExtension.h"
#include "support/GLTest.h"
#include "support/LogCapture.h"

#include <EGL/egl.h>
#include <GLES/gl.h>
#include <GLES/glext.h>

#include <functional>
#include <string>
#include <vector>

namespace {

typedef TestSupport::GLContext::Pixel Pixel;

// The entry point the withholding lookup refuses to give.
std::string sWithheld;

// Stands in for the default lookup during a fetch. It hides exactly one name, held in sWithheld,
// and passes the others on to EGL, so a test sees the effect of a single missing function.
Varno::GLProcedure lookUpWithholding(char const* name)
{
    return sWithheld == name ? nullptr : eglGetProcAddress(name);
}

GLint boundFramebuffer()
{
    // Starts at -1 so that a query that writes nothing is not mistaken for 0, the default
    // framebuffer.
    GLint name = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &name);
    return name;
}

class FramebufferExtension : public TestSupport::GLTest {
public:
    // A 16x16 RGBA texture to render into.
    GLuint makeTargetTexture()
    {
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        // The null data still allocates the 16x16 storage. Without an image of some size the
        // texture could not make a framebuffer complete.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 16, 16, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glBindTexture(GL_TEXTURE_2D, 0);
        mTextures.push_back(texture);
        return texture;
    }

protected:
    void TearDown() override
    {
        // Later tests in this process need the real entry points back.
        Varno::fetchFramebufferExtension();
        // Has to follow the fetch above: this call goes through the fetched entry point, which a
        // test may have left withheld, and would then be ignored.
        glBindFramebufferOES(GL_FRAMEBUFFER_OES, 0);
        glDeleteTextures(static_cast<GLsizei>(mTextures.size()), mTextures.data());
    }

    // Textures handed out by makeTargetTexture, which the fixture owns. Tests must not delete
    // them, as TearDown does.
    std::vector<GLuint> mTextures;
};

TEST_F(FramebufferExtension, SharedContextClearsAndReadsBack)
{
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ((Pixel{0, 255, 0, 255}), gl().readPixel(0, 0));
    EXPECT_EQ((Pixel{0, 255, 0, 255}),
              gl().readPixel(TestSupport::GLContext::WIDTH - 1, TestSupport::GLContext::HEIGHT - 1));
}

// The default surface is cleared to blue and the texture to red, so the colour read back tells
// which target was drawn to. Pixel (15, 15) is the last one of the 16x16 texture and also exists
// in the surface.
TEST_F(FramebufferExtension, FetchedFunctionsRenderIntoATexture)
{
    EXPECT_TRUE(Varno::fetchFramebufferExtension());
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);

    GLuint texture = makeTargetTexture();
    GLuint framebuffer = 0;
    glGenFramebuffersOES(1, &framebuffer);
    ASSERT_NE(0u, framebuffer);
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, framebuffer);
    EXPECT_EQ(static_cast<GLint>(framebuffer), boundFramebuffer());
    glFramebufferTexture2DOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, texture, 0);
    ASSERT_EQ(static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE_OES), glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES));

    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ((Pixel{255, 0, 0, 255}), gl().readPixel(15, 15));

    // Going back to 0 must show the surface still blue, which proves that the red clear went to
    // the texture alone.
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, 0);
    EXPECT_EQ(0, boundFramebuffer());
    EXPECT_EQ((Pixel{0, 0, 255, 255}), gl().readPixel(15, 15));

    glDeleteFramebuffersOES(1, &framebuffer);
    // Asked of EGL directly, so the check that the name is gone does not depend on the fetch under
    // test.
    auto isFramebuffer = reinterpret_cast<PFNGLISFRAMEBUFFEROESPROC>(eglGetProcAddress("glIsFramebufferOES"));
    EXPECT_FALSE(isFramebuffer(framebuffer));
}

// A 16-byte array buffer, bound.
GLuint boundArrayBuffer()
{
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    // Left bound on return because mapping and unmapping act on the buffer bound to the target,
    // not on a name.
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, 16, nullptr, GL_STATIC_DRAW);
    return buffer;
}

void dropArrayBuffer(GLuint buffer)
{
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDeleteBuffers(1, &buffer);
}

TEST_F(FramebufferExtension, FetchedFunctionsMapAndUnmapABuffer)
{
    char const* extensions = reinterpret_cast<char const*>(glGetString(GL_EXTENSIONS));
    if (extensions == nullptr || std::string(extensions).find("GL_OES_mapbuffer") == std::string::npos)
        GTEST_SKIP() << "the driver has no GL_OES_mapbuffer";
    EXPECT_TRUE(Varno::fetchFramebufferExtension());
    GLuint const buffer = boundArrayBuffer();
    void* bytes = glMapBufferOES(GL_ARRAY_BUFFER, GL_WRITE_ONLY_OES);
    ASSERT_NE(nullptr, bytes);
    // Index 15 is the last byte of the 16-byte buffer, so the write touches the far end of the
    // mapping.
    static_cast<unsigned char*>(bytes)[15] = 7;
    EXPECT_EQ(GL_TRUE, glUnmapBufferOES(GL_ARRAY_BUFFER));
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
    dropArrayBuffer(buffer);
}

struct MissingRow {
    char const* entry;
    // Uses the function whose entry point is missing; true when it left GL
    // and its outputs as a missing entry point should.
    std::function<bool(FramebufferExtension&)> useAndCheck;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// MissingRow. Without it a failing row would be printed as raw bytes.
void PrintTo(MissingRow const& row, std::ostream* out) { *out << row.entry; }

class FramebufferExtensionMissing : public FramebufferExtension,
                                    public ::testing::WithParamInterface<MissingRow> {};

// A framebuffer with a texture attached, made with the real entry points
// before the one under test goes missing.
GLuint completeFramebuffer(GLuint texture)
{
    GLuint framebuffer = 0;
    glGenFramebuffersOES(1, &framebuffer);
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, framebuffer);
    glFramebufferTexture2DOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, texture, 0);
    // Leaves the default framebuffer bound, so that a later bind that is ignored can be recognised
    // by a binding of 0.
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, 0);
    return framebuffer;
}

// Sets the name before fetching, because the lookup reads it during the fetch. Call it after any
// setup that needs the real function, since the entry point stays missing until the next fetch.
void withhold(char const* entry)
{
    sWithheld = entry;
    Varno::fetchFramebufferExtension(lookUpWithholding);
}

TEST_P(FramebufferExtensionMissing, CallIsIgnoredAndLogged)
{
    // Must exist before the row runs: the first message comes from the fetch inside withhold, the
    // second from the call that follows it.
    TestSupport::LogCapture capture;
    EXPECT_TRUE(GetParam().useAndCheck(*this));
    EXPECT_TRUE(capture.contains(std::string(GetParam().entry) + " is not available"));
    EXPECT_TRUE(capture.contains(std::string(GetParam().entry) + " called without its GL entry point"));
}

// One row for each function. The entry name also becomes the test's suffix, so it must be unique
// and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    EachEntryPoint, FramebufferExtensionMissing,
    ::testing::Values(
        MissingRow{"glMapBufferOES",
                   [](FramebufferExtension&) {
                       GLuint const buffer = boundArrayBuffer();
                       withhold("glMapBufferOES");
                       void* bytes = glMapBufferOES(GL_ARRAY_BUFFER, GL_WRITE_ONLY_OES);
                       dropArrayBuffer(buffer);
                       return bytes == nullptr;
                   }},
        MissingRow{"glUnmapBufferOES",
                   [](FramebufferExtension&) {
                       GLuint const buffer = boundArrayBuffer();
                       withhold("glUnmapBufferOES");
                       // Mapped for real first, so that GL_FALSE below can only come from the
                       // missing entry point and not from a buffer that was never mapped.
                       glMapBufferOES(GL_ARRAY_BUFFER, GL_WRITE_ONLY_OES);
                       bool const refused = glUnmapBufferOES(GL_ARRAY_BUFFER) == GL_FALSE;
                       // The refused call left the buffer mapped, so the real function is fetched
                       // again to unmap it before the buffer is dropped.
                       Varno::fetchFramebufferExtension();
                       glUnmapBufferOES(GL_ARRAY_BUFFER);
                       dropArrayBuffer(buffer);
                       return refused;
                   }},
        MissingRow{"glGenFramebuffersOES",
                   [](FramebufferExtension&) {
                       withhold("glGenFramebuffersOES");
                       // Nonzero starting values show that the zeros were written, and three of
                       // them show that the whole array is cleared, not just its first element.
                       GLuint names[3] = {77, 78, 79};
                       glGenFramebuffersOES(3, names);
                       return names[0] == 0 && names[1] == 0 && names[2] == 0;
                   }},
        MissingRow{"glBindFramebufferOES",
                   [](FramebufferExtension& test) {
                       GLuint framebuffer = completeFramebuffer(test.makeTargetTexture());
                       withhold("glBindFramebufferOES");
                       glBindFramebufferOES(GL_FRAMEBUFFER_OES, framebuffer);
                       return boundFramebuffer() == 0;
                   }},
        MissingRow{"glDeleteFramebuffersOES",
                   [](FramebufferExtension& test) {
                       GLuint framebuffer = completeFramebuffer(test.makeTargetTexture());
                       withhold("glDeleteFramebuffersOES");
                       glDeleteFramebuffersOES(1, &framebuffer);
                       Varno::fetchFramebufferExtension();
                       // Still there: binding it still makes a complete target.
                       glBindFramebufferOES(GL_FRAMEBUFFER_OES, framebuffer);
                       // Binding alone would prove nothing, since binding a deleted name makes a
                       // new, empty framebuffer. Only the old one still has its texture and is
                       // complete.
                       bool alive = glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES) == GL_FRAMEBUFFER_COMPLETE_OES;
                       glBindFramebufferOES(GL_FRAMEBUFFER_OES, 0);
                       glDeleteFramebuffersOES(1, &framebuffer);
                       // The answer is already in alive, so this second refused call, on a name
                       // now deleted, does not change the result.
                       withhold("glDeleteFramebuffersOES");
                       glDeleteFramebuffersOES(1, &framebuffer);
                       return alive;
                   }},
        MissingRow{"glCheckFramebufferStatusOES",
                   [](FramebufferExtension& test) {
                       // The framebuffer is complete, so the real function would not return 0
                       // here.
                       GLuint framebuffer = completeFramebuffer(test.makeTargetTexture());
                       withhold("glCheckFramebufferStatusOES");
                       glBindFramebufferOES(GL_FRAMEBUFFER_OES, framebuffer);
                       // 0 is no status at all, never "complete".
                       return glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES) == 0;
                   }},
        MissingRow{"glFramebufferTexture2DOES",
                   [](FramebufferExtension& test) {
                       GLuint texture = test.makeTargetTexture();
                       withhold("glFramebufferTexture2DOES");
                       GLuint framebuffer = 0;
                       glGenFramebuffersOES(1, &framebuffer);
                       glBindFramebufferOES(GL_FRAMEBUFFER_OES, framebuffer);
                       glFramebufferTexture2DOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D,
                                                 texture, 0);
                       // The ignored call attached nothing, and a framebuffer without any
                       // attachment is not complete.
                       return glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES) != GL_FRAMEBUFFER_COMPLETE_OES;
                   }}),
    [](::testing::TestParamInfo<MissingRow> const& info) { return std::string(info.param.entry); });

// One missing name makes the whole fetch return false, yet only that name is logged, not the bind
// function that was found. A later fetch with the default lookup succeeds again, so a failure is
// not remembered.
TEST_F(FramebufferExtension, FetchReportsAMissingEntryPoint)
{
    TestSupport::LogCapture capture;
    sWithheld = "glFramebufferTexture2DOES";
    EXPECT_FALSE(Varno::fetchFramebufferExtension(lookUpWithholding));
    EXPECT_TRUE(capture.contains("glFramebufferTexture2DOES is not available"));
    EXPECT_FALSE(capture.contains("glBindFramebufferOES is not available"));
    EXPECT_TRUE(Varno::fetchFramebufferExtension());
}

} // namespace
