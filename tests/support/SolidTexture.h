// A 1x1 texture of one colour made straight in GL, for tests that draw with
// the sprite batch and need a real texture name without any file.
#pragma once

#include "engine/core/Color.h"
#include "engine/core/SharedPtr.h"
#include "engine/graphics/GraphicsGL.h"
#include "engine/graphics/Texture.h"

namespace TestSupport {

class SolidTexture : public Tavrin::Texture {
public:
    explicit SolidTexture(Tavrin::Color const& colour) : Texture("solid", TT_TEXTURE2D)
    {
        GLuint name = 0;
        glGenTextures(1, &name);
        Tavrin::GraphicsGL::setActiveTextureUnit(0);
        Tavrin::GraphicsGL::bindTexture(name);
        unsigned char const texel[4] = {colour.r, colour.g, colour.b, colour.a};
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
        mGLName = int32_t(name);
        mWidth = 1;
        mHeight = 1;
        mMinUV = Tavrin::Vector2(0, 0);
        mMaxUV = Tavrin::Vector2(1, 1);
        mContentSize = Tavrin::Vector2(1, 1);
    }
    ~SolidTexture() override { _deleteGLTexture(); }

    static Tavrin::SharedPtr<Tavrin::Texture> make(Tavrin::Color const& colour)
    {
        return Tavrin::SharedPtr<Tavrin::Texture>(new SolidTexture(colour));
    }
};

} // namespace TestSupport
