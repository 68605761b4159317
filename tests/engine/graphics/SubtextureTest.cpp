/*
 * Checks a texture that shows a region of a parent texture and uses the parent's GL name instead
 * of owning one. The tests build a parent, make the subtexture from a fixed region, and then
 * follow the link between the two: reference counts, the name after reloadParent, the cache entry
 * under the parent's path and the number of file reads. Reattaching depends on the texture cache,
 * so its state decides whether the old parent is found or a new one is read.
 */
#include "engine/graphics/Subtexture.h"

#include "engine/graphics/Texture2D.h"
#include "support/TextureFixture.h"

using Tavrin::SharedPtr;
using Tavrin::Subtexture;
using Tavrin::Texture;
using Tavrin::TextureData;
using TestSupport::Colors;

namespace {

class SubtextureTest : public TestSupport::TextureFixture {
protected:
    static TextureData region()
    {
        TextureData data;
        data.width = 60;
        data.height = 80;
        data.minUV = Tavrin::Vector2(0.25f, 0.5f);
        data.maxUV = Tavrin::Vector2(0.75f, 1.0f);
        data.offset = Tavrin::Vector2(3.0f, -2.0f);
        data.flags = 2;
        return data;
    }

    // A loaded parent in the cache and a detached subtexture of it.
    SharedPtr<Subtexture> detachedChild()
    {
        writePng("/tex/parent.png", 2, 2, picture(2, 2));
        SharedPtr<Texture> parent = textures->getTexture("/tex/parent.png");
        SharedPtr<Subtexture> sub = Tavrin::createSubtexture("/tex/child.png", parent, region());
        // Drops the parent and the name, so parentFileName is what remains to find the parent by.
        sub->parent = SharedPtr<Texture>();
        sub->mGLName = -1;
        return sub;
    }
};

TEST_F(SubtextureTest, TakesItsRegionAndItsParentsGLName)
{
    SharedPtr<Texture> parent = Tavrin::static_pointer_cast<Texture>(Tavrin::createTexture2D("/tex/atlas.png"));
    parent->mGLName = 7;
    SharedPtr<Subtexture> sub = Tavrin::createSubtexture("/tex/pic.png", parent, region());
    EXPECT_EQ(7, sub->mGLName);
    EXPECT_EQ(Texture::TT_SUBTEXTURE, sub->mTextureType);
    EXPECT_EQ("/tex/pic.png", sub->getFileName());
    EXPECT_EQ("/tex/atlas.png", sub->parentFileName);
    EXPECT_EQ(parent.get(), sub->parent.get());
    EXPECT_EQ(60, sub->mWidth);
    EXPECT_EQ(80, sub->mHeight);
    EXPECT_EQ(Tavrin::Vector2(60.0f, 80.0f), sub->mContentSize);
    EXPECT_EQ(Tavrin::Vector2(0.25f, 0.5f), sub->mMinUV);
    EXPECT_EQ(Tavrin::Vector2(0.75f, 1.0f), sub->mMaxUV);
    EXPECT_EQ(Tavrin::Vector2(3.0f, -2.0f), sub->mOffset);
    EXPECT_EQ(2u, sub->mFlags);
    // Two owners: the local parent and sub->parent.
    EXPECT_EQ(2, parent.getCount());
    // Not a GL texture of its own: the fake name must not be deleted.
    parent->mGLName = -1;
}

TEST_F(SubtextureTest, ReloadParentReattachesAndAnswersWithTheParentsName)
{
    SharedPtr<Subtexture> sub = detachedChild();
    SharedPtr<Texture> parent = textures->textures["/tex/parent.png"];
    sub->reloadParent(receiver.nameCallback());
    EXPECT_EQ(parent.get(), sub->parent.get());
    // Without this check the next one would also pass with both names still at -1.
    EXPECT_NE(-1, sub->mGLName);
    EXPECT_EQ(parent->mGLName, sub->mGLName);
    EXPECT_EQ(std::vector<std::string>{"/tex/parent.png"}, receiver.names);
    // The one read is from detachedChild; a parent found in the cache is not read again.
    EXPECT_EQ(1, reads("/tex/parent.png"));
}

TEST_F(SubtextureTest, ReloadParentMakesANewParentWhenTheOldOneLeftTheCache)
{
    SharedPtr<Subtexture> sub = detachedChild();
    // Holding the old parent keeps its memory in use, so the new one cannot get the same address
    // and the comparison below means something.
    SharedPtr<Texture> old = textures->textures["/tex/parent.png"];
    textures->clearTexture("/tex/parent.png");
    sub->reloadParent(receiver.nameCallback());
    // count comes first because operator[] would add an empty entry under a key that is not there.
    ASSERT_EQ(1u, textures->textures.count("/tex/parent.png"));
    SharedPtr<Texture> fresh = textures->textures["/tex/parent.png"];
    EXPECT_NE(old.get(), fresh.get());
    EXPECT_EQ(fresh.get(), sub->parent.get());
    EXPECT_NE(-1, fresh->mGLName);
    EXPECT_EQ(fresh->mGLName, sub->mGLName);
    EXPECT_EQ(2, reads("/tex/parent.png"));
    EXPECT_EQ(std::vector<std::string>{"/tex/parent.png"}, receiver.names);
}

TEST_F(SubtextureTest, DestroyingASubtextureLeavesTheParentsGLTexture)
{
    writePng("/tex/parent.png", 2, 2, picture(2, 2));
    SharedPtr<Texture> parent = textures->getTexture("/tex/parent.png");
    GLuint const name = GLuint(parent->mGLName);
    {
        SharedPtr<Subtexture> sub = Tavrin::createSubtexture("/tex/child.png", parent, region());
        EXPECT_EQ(int32_t(name), sub->mGLName);
    }
    EXPECT_TRUE(glIsTexture(name));
    EXPECT_EQ(int32_t(name), parent->mGLName);
    // The local pointer and the cache; the reference held by sub went with its scope.
    EXPECT_EQ(2, parent.getCount());
}

TEST_F(SubtextureTest, WithoutParentItStaysEmptyAndReloadStillAnswers)
{
    SharedPtr<Subtexture> orphan = Tavrin::createSubtexture("/tex/orphan.png", SharedPtr<Texture>(), region());
    EXPECT_EQ(-1, orphan->mGLName);
    EXPECT_EQ("", orphan->parentFileName);
    orphan->reloadParent(receiver.nameCallback());
    // The answer carries the empty parent name, and no cache entry appears under it.
    EXPECT_EQ(std::vector<std::string>{""}, receiver.names);
    EXPECT_TRUE(textures->textures.empty());
    EXPECT_EQ(-1, orphan->mGLName);
}

} // namespace
