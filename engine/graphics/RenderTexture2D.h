// A texture the program draws into: a GL texture attached as the colour buffer
// of its own framebuffer object. Owners bind it, draw a scene with the ordinary
// drawing code, unbind it and then draw it like any other texture.
#pragma once

#include "engine/core/SharedPtr.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureSettings.h"

#include <cstdint>

namespace Tavrin {

class RenderTexture2D : public Texture {
public:
    // Pixel format of the colour buffer; any other value means RGBA 4444.
    enum BufferFormat : int32_t {
        BF_RGBA4444 = 0,
        BF_RGBA5551 = 1,
        BF_RGB565 = 2,
        BF_RGBA8888 = 3,
    };

    RenderTexture2D();
    explicit RenderTexture2D(TextureSettings const& settings);
    ~RenderTexture2D() override;

    // False, with a diagnostic, when the size is refused (zero, or beyond what
    // GL can store) or no format gives a complete framebuffer; the texture then
    // has no framebuffer and refuses to be bound.
    bool initWithSize(unsigned int width, unsigned int height, BufferFormat format);
    // True when the texture became the drawing target. When it is refused the
    // current state is still saved, so the matching unbind changes nothing.
    bool bind();
    // The content area only: drawing costs no more than the requested size.
    void setViewport();
    void unbind();
    bool hasFramebuffer() const { return mFramebuffer != 0; }

    void _applySettings() override;
    // For after a lost context, when both names are void: forgets them
    // without deleting anything.
    void invalidate() override;

    // 0 when there is none.
    uint32_t mFramebuffer;
    uint32_t mPreviousFramebuffer;
    int32_t mSavedViewport[4];
    float mSavedModelviewMatrix[16];
    float mSavedProjectionMatrix[16];

private:
    void _release();
    bool _attachStorage(BufferFormat format);
};

// Sampling stays at the GL_LINEAR filters set on creation and GL's GL_REPEAT wraps.
SharedPtr<RenderTexture2D> createRenderTexture2D(unsigned int width, unsigned int height,
                                                 RenderTexture2D::BufferFormat format);
// The settings' filters and wraps apply.
SharedPtr<RenderTexture2D> createRenderTexture2D(unsigned int width, unsigned int height,
                                                 TextureSettings settings, RenderTexture2D::BufferFormat format);

} // namespace Tavrin
