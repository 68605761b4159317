// Texture base: shared fields and the do-nothing defaults of every kind.
#include "engine/graphics/Texture.h"

#include "engine/graphics/GraphicsGL.h"

namespace Tavrin {

// Sets up a texture with no GL object, shown by the name -1, and gives derived kinds empty
// defaults to override. The GL helpers test for -1 first, so they can be called before a load,
// after a delete or after invalidate.
Texture::Texture(std::string const& fileName, TextureType type) : Texture(fileName, type, TextureSettings())
{
}

Texture::Texture(std::string const& fileName, TextureType type, TextureSettings const& settings)
    : mFileName(fileName),
      mSettings(settings),
      mGLName(-1),
      mWidth(0),
      mHeight(0),
      mFlags(0),
      mTextureType(type)
{
}

// Leaves the GL texture alone, since a subtexture carries a borrowed name. A kind that owns its
// texture deletes it in its own destructor, as Texture2D does.
Texture::~Texture() {}

void Texture::setData(ColorBuffer) {}

void Texture::setData(ColorBuffer, int, int, int, int, int, int, int) {}

void Texture::writeToFile(std::string) {}

void Texture::reload(SharedPtr<Callback>, FileManager::PlatformPolicy) {}

void Texture::invalidate() { mGLName = -1; }

void Texture::_getData(SharedPtr<Callback> callback)
{
    if (callback.isNull())
        return;
    GetDataCallbackParameters parameters{this, mData};
    callback->invoke(&parameters);
}

void Texture::_applySettings() {}

void Texture::_applySettingsToGLTexture()
{
    if (mGLName == -1)
        return;
    // glTexParameteri acts on the bound texture, so the bind has to come first.
    GraphicsGL::bindTexture(static_cast<unsigned>(mGLName));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mSettings.minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mSettings.magFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, mSettings.wrapU);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, mSettings.wrapV);
}

void Texture::_deleteGLTexture()
{
    if (mGLName == -1)
        return;
    GLuint name = static_cast<GLuint>(mGLName);
    glDeleteTextures(1, &name);
    for (GraphicsGL::TextureUnitState& unit : GraphicsGL::getState().textureUnits) {
        if (unit.boundTexture == name)
            unit.boundTexture = 0;
    }
    mGLName = -1;
}

} // namespace Tavrin
