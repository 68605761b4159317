// Tiny textures made straight in GL, for tests that draw with the sprite batch
// and need a real texture name without any file.
#pragma once

#include "engine/core/Color.h"
#include "engine/core/SharedPtr.h"
#include "engine/graphics/GraphicsGL.h"
#include "engine/graphics/Texture.h"

namespace TestSupport {

// RGBA texels, top row first, sampled without filtering.
class TexelTexture : public Tavrin::Texture {
public:
    TexelTexture(char const* name, int width, int height, unsigned char const* texels)
        : Texture(name, TT_TEXTURE2D)
    {
        GLuint glName = 0;
        glGenTextures(1, &glName);
        Tavrin::GraphicsGL::setActiveTextureUnit(0);
        Tavrin::GraphicsGL::bindTexture(glName);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
        mGLName = int32_t(glName);
        mWidth = width;
        mHeight = height;
        mMinUV = Tavrin::Vector2(0, 0);
        mMaxUV = Tavrin::Vector2(1, 1);
    }
    ~TexelTexture() override { _deleteGLTexture(); }
};

// One texel of one colour.
class SolidTexture : public TexelTexture {
public:
    explicit SolidTexture(Tavrin::Color const& colour) : TexelTexture("solid", 1, 1, texel(colour).bytes)
    {
        mContentSize = Tavrin::Vector2(1, 1);
    }

    static Tavrin::SharedPtr<Tavrin::Texture> make(Tavrin::Color const& colour)
    {
        return Tavrin::SharedPtr<Tavrin::Texture>(new SolidTexture(colour));
    }

private:
    struct Texel {
        unsigned char bytes[4];
    };
    static Texel texel(Tavrin::Color const& colour) { return Texel{{colour.r, colour.g, colour.b, colour.a}}; }
};

// Two texels, red above blue, stored top row first as picture files are.
class TwoRowTexture : public TexelTexture {
public:
    TwoRowTexture() : TexelTexture("two rows", 1, 2, kTexels) {}

private:
    static constexpr unsigned char kTexels[8] = {255, 0, 0, 255, 0, 0, 255, 255};
};

} // namespace TestSupport
