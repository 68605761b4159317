/*
 * Exercises the base Texture through a subclass that adds no behaviour: its starting state, the
 * two ways it gives up a GL name, and how it answers requests for pixels. The GL tests create a
 * real texture, store its name in mGLName, and then compare the object, the GraphicsGL binding
 * cache and GL itself.
 */
#include "engine/graphics/Texture.h"

#include "engine/core/MemberCallback.h"
#include "engine/graphics/GraphicsGL.h"
#include "support/GLTest.h"

#include <type_traits>

using Tavrin::Callback;
using Tavrin::Color;
using Tavrin::SharedPtr;
using Tavrin::Texture;

namespace {

// The base alone, as a kind that overrides nothing.
class PlainTexture : public Texture {
public:
    PlainTexture() : Texture("/plain.png", TT_RENDER_TEXTURE) {}
    using Texture::_deleteGLTexture;
};

// Keeps each answer in order of arrival, with textures[i] and data[i] from the same call. The
// callback holds a plain pointer to this object, so the receiver must outlive it.
struct DataReceiver {
    void onData(void* p)
    {
        auto* record = static_cast<Texture::GetDataCallbackParameters*>(p);
        textures.push_back(record->texture);
        data.push_back(record->data);
    }
    SharedPtr<Callback> callback()
    {
        return Tavrin::static_pointer_cast<Callback>(SharedPtr<Tavrin::MemberCallback<DataReceiver>>(
            new Tavrin::MemberCallback<DataReceiver>(this, &DataReceiver::onData)));
    }
    std::vector<Texture*> textures;
    std::vector<Texture::ColorBuffer> data;
};

class TextureTest : public TestSupport::GLTest {};

TEST_F(TextureTest, StartsWithoutGLTextureSizeOrPixels)
{
    PlainTexture texture;
    EXPECT_EQ("/plain.png", texture.getFileName());
    // Here -1 means that no GL texture is held; 0 is the name GL uses for an unbound texture.
    EXPECT_EQ(-1, texture.mGLName);
    EXPECT_EQ(0, texture.mWidth);
    EXPECT_EQ(0, texture.mHeight);
    EXPECT_EQ(Tavrin::Vector2::Zero, texture.mMaxUV);
    EXPECT_EQ(Tavrin::Vector2::Zero, texture.mMinUV);
    EXPECT_EQ(Tavrin::Vector2::Zero, texture.mContentSize);
    EXPECT_EQ(Tavrin::Vector2::Zero, texture.mOffset);
    EXPECT_EQ(0u, texture.mFlags);
    EXPECT_TRUE(texture.mData.isNull());
    EXPECT_EQ(Texture::TT_RENDER_TEXTURE, texture.mTextureType);
    EXPECT_FALSE(std::is_copy_constructible<Texture>::value);
    EXPECT_FALSE(std::is_copy_assignable<Texture>::value);
}

TEST_F(TextureTest, InvalidateForgetsTheNameButKeepsTheGLObject)
{
    GLuint name = 0;
    glGenTextures(1, &name);
    // glGenTextures only reserves a name. Without this first bind, glIsTexture below would return
    // false even though nothing was deleted.
    Tavrin::GraphicsGL::bindTexture(name);
    PlainTexture texture;
    texture.mGLName = static_cast<int32_t>(name);
    texture.invalidate();
    EXPECT_EQ(-1, texture.mGLName);
    EXPECT_EQ(GL_TRUE, glIsTexture(name));
    // Unbinds through the cache before deleting, so that the cache does not keep a dead name.
    Tavrin::GraphicsGL::bindTexture(0);
    glDeleteTextures(1, &name);
}

TEST_F(TextureTest, DeletingTheGLTextureClearsTheCachedBindingOnEveryUnit)
{
    using Cache = Tavrin::GraphicsGL;
    GLuint name = 0;
    glGenTextures(1, &name);
    Cache::setActiveTextureUnit(1);
    Cache::bindTexture(name);
    // Unit 0 is left active, so the entry for unit 1 must be cleared although that unit is not
    // current.
    Cache::setActiveTextureUnit(0);
    Cache::bindTexture(name);
    PlainTexture texture;
    texture.mGLName = static_cast<int32_t>(name);
    texture._deleteGLTexture();
    EXPECT_EQ(-1, texture.mGLName);
    EXPECT_EQ(GL_FALSE, glIsTexture(name));
    EXPECT_EQ(0u, Cache::getState().textureUnits[0].boundTexture);
    EXPECT_EQ(0u, Cache::getState().textureUnits[1].boundTexture);
    GLint bound = -1;
    // Asks GL itself about the active unit, as the cache alone could be cleared while the real
    // binding remained.
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(0, bound);
}

TEST_F(TextureTest, DataRequestIsAnsweredAtOnceWithTheKeptPixels)
{
    PlainTexture texture;
    DataReceiver receiver;
    // Asked before any pixels exist, so the answer is a null buffer rather than silence. The
    // second request gets the kept buffer, and the null callback must simply be tolerated, which
    // leaves two answers.
    texture._getData(receiver.callback());
    texture.mData = Texture::ColorBuffer(new std::vector<Color>(2, Color(1, 2, 3, 4)));
    texture._getData(receiver.callback());
    texture._getData(SharedPtr<Callback>());
    ASSERT_EQ(2u, receiver.data.size());
    EXPECT_EQ(&texture, receiver.textures[0]);
    EXPECT_TRUE(receiver.data[0].isNull());
    // Comparing pointers shows that the receiver shares the texture's buffer instead of getting a
    // copy.
    EXPECT_EQ(texture.mData.get(), receiver.data[1].get());
}

} // namespace
