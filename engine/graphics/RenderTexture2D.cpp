// Render textures: framebuffer and colour texture creation, binding with the
// caller's state saved, and its restoration.
#include "engine/graphics/RenderTexture2D.h"

#include "engine/core/Logger.h"
#include "engine/graphics/GraphicsGL.h"
#include "engine/graphics/TextureFileHeaders.h"

#include <cstring>
#include <vector>

namespace Tavrin {

namespace {

char const* const RENDER_TEXTURE_NAME = "Render_To_Texture2D";

struct GLFormat {
    GLenum format;
    GLenum type;
    unsigned bytesPerTexel;
};

// Any format not listed falls to 4444 with two bytes per texel. The byte count serves the zero
// fill in initWithSize.
GLFormat glFormatOf(RenderTexture2D::BufferFormat format)
{
    switch (format) {
    case RenderTexture2D::BF_RGBA5551: return {GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, 2};
    case RenderTexture2D::BF_RGB565: return {GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2};
    case RenderTexture2D::BF_RGBA8888: return {GL_RGBA, GL_UNSIGNED_BYTE, 4};
    default: return {GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 2};
    }
}

} // namespace

RenderTexture2D::RenderTexture2D() : RenderTexture2D(TextureSettings()) {}

RenderTexture2D::RenderTexture2D(TextureSettings const& settings)
    : Texture(RENDER_TEXTURE_NAME, TT_RENDER_TEXTURE, settings), mFramebuffer(0), mPreviousFramebuffer(0)
{
    mMinUV = Vector2(0.0f, 0.0f);
    mMaxUV = Vector2(0.0f, 0.0f);
    mOffset = Vector2(0.0f, 0.0f);
    mContentSize = Vector2(0.0f, 0.0f);
    // The saved state is all zero until bind fills it, so unbind must follow a bind; otherwise it
    // would load zero matrices.
    std::memset(mSavedViewport, 0, sizeof(mSavedViewport));
    std::memset(mSavedModelviewMatrix, 0, sizeof(mSavedModelviewMatrix));
    std::memset(mSavedProjectionMatrix, 0, sizeof(mSavedProjectionMatrix));
}

RenderTexture2D::~RenderTexture2D() { _release(); }

// Shared by the destructor and initWithSize, so a texture can be initialised again without leaking
// its old GL objects. The tracked binding is corrected along with GL's own, or a later bind could
// go by a framebuffer that no longer exists.
void RenderTexture2D::_release()
{
    if (mFramebuffer != 0) {
        glDeleteFramebuffersOES(1, &mFramebuffer);
        // GL falls back to the window's framebuffer when the bound one goes.
        GraphicsGL::State& state = GraphicsGL::getState();
        if (state.boundFramebuffer == mFramebuffer)
            state.boundFramebuffer = 0;
        mFramebuffer = 0;
    }
    _deleteGLTexture();
}

// Storage is rounded to powers of two while mContentSize keeps the requested size, and mMaxUV
// marks where the content ends. For 300 x 200 the storage is 512 x 256 and mMaxUV about (0.586,
// 0.781). On false the framebuffer is 0, so bind will refuse as well.
bool RenderTexture2D::initWithSize(unsigned int width, unsigned int height, BufferFormat format)
{
    _release();

    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    // A negative size handed over as unsigned shows up here as a huge one.
    if (width == 0 || height == 0 || maxSize <= 0 || width > unsigned(maxSize) || height > unsigned(maxSize)) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_ERROR, "Render texture of %u x %u refused: sizes run from 1 to %d", width, height,
                       int(maxSize));
        mWidth = 0;
        mHeight = 0;
        mContentSize = Vector2(0.0f, 0.0f);
        mMaxUV = Vector2(0.0f, 0.0f);
        return false;
    }

    mWidth = int32_t(nextPowerOfTwo(width));
    mHeight = int32_t(nextPowerOfTwo(height));
    mContentSize = Vector2(float(width), float(height));
    mOffset = Vector2(0.0f, 0.0f);
    mMinUV = Vector2(0.0f, 0.0f);
    mMaxUV = Vector2(float(width) / float(mWidth), float(height) / float(mHeight));

    // Taken after _release, which resets the tracked binding if this texture's own old framebuffer
    // was bound, so a deleted name is not bound again below.
    uint32_t const remembered = GraphicsGL::getState().boundFramebuffer;

    glGenFramebuffersOES(1, &mFramebuffer);
    GraphicsGL::bindFramebuffer(mFramebuffer);

    GLuint name = 0;
    glGenTextures(1, &name);
    mGLName = int32_t(name);
    GraphicsGL::bindTexture(name);
    // GL's default minifying filter expects mipmaps; none are made here, and without this line the
    // texture would count as incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

    bool complete = _attachStorage(format);
    // Some drivers cannot render into the smaller formats, so 8888 is the second try, unless it
    // was the one that just failed.
    if (!complete && format != BF_RGBA8888)
        complete = _attachStorage(BF_RGBA8888);

    // Storage allocated without data has undefined contents, so it is cleared to transparent black
    // while the framebuffer is still bound.
    if (complete) {
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    GraphicsGL::bindFramebuffer(remembered);

    if (complete)
        return true;

    Logger::printf(Logger::TAG_ENGINE, Logger::LOG_ERROR, "Render texture of %u x %u has no usable framebuffer; it will not be drawn into",
                   width, height);
    // The caller's framebuffer is already bound again here, so the tracked binding needs no
    // correction. The colour texture stays alive and can still be drawn from.
    glDeleteFramebuffersOES(1, &mFramebuffer);
    mFramebuffer = 0;
    // The storage was never cleared through the framebuffer, so fill it here:
    // drawn as a texture it shows transparent black, not leftover memory.
    GLFormat const fallback = glFormatOf(BF_RGBA8888);
    // The sizes are widened before multiplying so that the product is not computed in 32-bit int.
    std::vector<unsigned char> zeros(size_t(mWidth) * size_t(mHeight) * fallback.bytesPerTexel, 0);
    GraphicsGL::bindTexture(name);
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(fallback.format), mWidth, mHeight, 0, fallback.format, fallback.type,
                 zeros.data());
    return false;
}

// Expects mFramebuffer to be bound, since both the attachment and the status check act on the
// bound one. A second call replaces the texture's storage under the same name, which is what makes
// the retry with another format possible.
bool RenderTexture2D::_attachStorage(BufferFormat format)
{
    GLFormat const gl = glFormatOf(format);
    GraphicsGL::bindTexture(static_cast<unsigned>(mGLName));
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(gl.format), mWidth, mHeight, 0, gl.format, gl.type, nullptr);
    glFramebufferTexture2DOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D,
                              static_cast<GLuint>(mGLName), 0);
    GLenum const status = glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES);
    if (status == GL_FRAMEBUFFER_COMPLETE_OES)
        return true;
    Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "Render texture framebuffer incomplete with format %d (status 0x%x)", int(format),
                   unsigned(status));
    return false;
}

// State is saved before the framebuffer check, so unbind restores correctly even after bind
// returned false. There is one set of saved values: a second bind before unbind would overwrite
// the caller's state. Viewport and matrices are not changed here; the viewport is set by a
// separate call to setViewport.
bool RenderTexture2D::bind()
{
    GraphicsGL::State const& state = GraphicsGL::getState();
    mPreviousFramebuffer = state.boundFramebuffer;
    std::memcpy(mSavedViewport, state.viewport, sizeof(mSavedViewport));
    glGetFloatv(GL_MODELVIEW_MATRIX, mSavedModelviewMatrix);
    glGetFloatv(GL_PROJECTION_MATRIX, mSavedProjectionMatrix);
    if (mFramebuffer == 0) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "Render texture without a framebuffer cannot be drawn into");
        return false;
    }
    GraphicsGL::bindFramebuffer(mFramebuffer);
    GraphicsGL::checkForError();
    return true;
}

void RenderTexture2D::setViewport()
{
    // Without a framebuffer the drawing target is still the caller's own.
    if (mFramebuffer == 0)
        return;
    // Covers the content and not the padded storage, so what is drawn fills exactly the part up to
    // mMaxUV.
    GraphicsGL::setViewport(0, 0, int(mContentSize.x), int(mContentSize.y));
}

// Leaves GL_PROJECTION as the matrix mode, whatever it was before bind; code that goes on to
// change the modelview matrix must select it first.
void RenderTexture2D::unbind()
{
    GraphicsGL::bindFramebuffer(mPreviousFramebuffer);
    GraphicsGL::setViewport(mSavedViewport[0], mSavedViewport[1], mSavedViewport[2], mSavedViewport[3]);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glLoadMatrixf(mSavedModelviewMatrix);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glLoadMatrixf(mSavedProjectionMatrix);
}

void RenderTexture2D::_applySettings()
{
    _applySettingsToGLTexture();
}

// Forgets the GL names without deleting them, so that _release will not delete a framebuffer name
// that may mean something else in a new context. Size and texture coordinates stay; drawing into
// the texture needs initWithSize again.
void RenderTexture2D::invalidate()
{
    mFramebuffer = 0;
    mPreviousFramebuffer = 0;
    mGLName = -1;
}

// The result of initWithSize is not passed on: the caller gets a texture object even on failure
// and learns of it when bind returns false.
SharedPtr<RenderTexture2D> createRenderTexture2D(unsigned int width, unsigned int height,
                                                 RenderTexture2D::BufferFormat format)
{
    SharedPtr<RenderTexture2D> texture(new RenderTexture2D());
    texture->initWithSize(width, height, format);
    return texture;
}

SharedPtr<RenderTexture2D> createRenderTexture2D(unsigned int width, unsigned int height,
                                                 TextureSettings settings, RenderTexture2D::BufferFormat format)
{
    SharedPtr<RenderTexture2D> texture(new RenderTexture2D(settings));
    texture->initWithSize(width, height, format);
    // Comes after initWithSize because the GL texture that the settings apply to is created there.
    texture->_applySettings();
    return texture;
}

} // namespace Tavrin
