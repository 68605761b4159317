/*
 * Checks how TextureManager turns an image list into named pictures cut from one shared image. The
 * fixture writes a small image and its list, and load() registers the pictures without opening the
 * image. The first getTexture for one of them reads the image and attaches the pictures to it,
 * after which they share its GL name. Later tests disturb that state by unloading, reloading,
 * losing the context or freeing memory, then ask again. Results are checked through the manager's
 * own maps, the callbacks, the count of file reads and the drawn pixels.
 */
#include "engine/graphics/Subtexture.h"
#include "engine/graphics/TextureManager.h"

#include "engine/core/PropertyList.h"
#include "support/HoldingHandler.h"
#include "support/LogCapture.h"
#include "support/TextureFixture.h"

using Tavrin::Callback;
using Tavrin::FileManager;
using Tavrin::SharedPtr;
using Tavrin::Subtexture;
using Tavrin::Texture;
using Tavrin::TextureManager;
using TestSupport::Colors;

namespace {

using TestSupport::HoldingHandler;

// Notes in one shared list which of several waiters was answered when.
struct OrderedWaiter {
    void onAtlas(void*) { order->push_back(id); }
    // The callback is built on this waiter's address, so the waiter and the list behind order must
    // stay alive until the answer has come.
    SharedPtr<Callback> callback()
    {
        return Tavrin::static_pointer_cast<Callback>(SharedPtr<Tavrin::MemberCallback<OrderedWaiter>>(
            new Tavrin::MemberCallback<OrderedWaiter>(this, &OrderedWaiter::onAtlas)));
    }
    int id;
    std::vector<int>* order;
};

// Doubles as the key in loadedAtlases. A tagged spelling such as ui-HD.imagelist ends up under
// this same key.
char const ATLAS[] = "/tex/ui.imagelist";
// Must agree with imgSize in description(): corners are rect values divided by that size, so a
// mismatch would draw the wrong pixels.
int const ATLAS_W = 8;
int const ATLAS_H = 4;

class TextureAtlasTest : public TestSupport::TextureFixture {
protected:
    void SetUp() override
    {
        TextureFixture::SetUp();
        // A fatal assertion leaves only the function it stands in, so a failed base SetUp still
        // returns here and has to be asked about before the files are written.
        if (HasFatalFailure())
            return;
        atlasPixels = picture(ATLAS_W, ATLAS_H);
        writePng("/tex/ui.png", ATLAS_W, ATLAS_H, atlasPixels);
        writeText(ATLAS, description());
    }

    // Each rect is x, y, width, height. Picture b covers columns 2 to 4 and rows 0 to 1, c covers
    // columns 4 to 7 and rows 1 to 3, so c ends exactly at the image's far corner. The stray text
    // and element stand before c, so finding c shows that reading goes on past them.
    static std::string description()
    {
        return "<ImageList file=\"/tex/ui.png\" imgSize=\"8 4\" textureBasePath=\"/tex/\">\n"
               "  <Image name=\"a.png\" rect=\"0 0 2 2\" offset=\"0 0\"/>\n"
               "  <Image name=\"b.png\" rect=\"2 0 3 2\" offset=\"1 1\"/>\n"
               "  text and <Other/> children are ignored\n"
               "  <Image name=\"c.png\" rect=\"4 1 4 3\" offset=\"0 0\"/>\n"
               "</ImageList>\n";
    }

    void load(std::string const& name = ATLAS) { textures->loadTextureAtlas(name, receiver.atlasCallback()); }

    // Gives null both for an unknown name and for a texture of another type. It uses find because
    // operator[] would insert an entry and upset the tests that count the cache.
    Subtexture* sub(std::string const& name)
    {
        auto found = textures->textures.find(name);
        if (found == textures->textures.end() || found->second->mTextureType != Texture::TT_SUBTEXTURE)
            return nullptr;
        return static_cast<Subtexture*>(found->second.get());
    }

    Colors atlasPixels;
};

TEST_F(TextureAtlasTest, RegistersDetachedPicturesWithoutReadingTheImage)
{
    load();
    for (char const* name : {"/tex/a.png", "/tex/b.png", "/tex/c.png"}) {
        SCOPED_TRACE(name);
        Subtexture* picture = sub(name);
        ASSERT_NE(nullptr, picture);
        // -1 means no GL texture yet; the pictures take over the image's GL name when they are
        // attached.
        EXPECT_EQ(-1, picture->mGLName);
        EXPECT_TRUE(picture->parent.isNull());
        EXPECT_EQ("/tex/ui.png", picture->parentFileName);
    }
    // Three pictures plus the image itself, which gets its cache entry before its file is read.
    EXPECT_EQ(4u, textures->textures.size());
    ASSERT_EQ(1u, receiver.atlases.size());
    EXPECT_EQ(ATLAS, receiver.atlases[0].atlasName);
    ASSERT_NE(nullptr, receiver.atlases[0].texture);
    EXPECT_EQ("/tex/ui.png", receiver.atlases[0].texture->getFileName());
    EXPECT_EQ(-1, receiver.atlases[0].glName);
    EXPECT_EQ(0, reads("/tex/ui.png"));
    EXPECT_EQ("/tex/ui.png", textures->loadedAtlases[ATLAS]);
    EXPECT_TRUE(textures->pendingImageLists.empty());
    EXPECT_TRUE(textures->atlasCallbacks.empty());
}

TEST_F(TextureAtlasTest, FirstPictureRequestLoadsTheImageOnceAndAttachesEveryPicture)
{
    load();
    SharedPtr<Texture> b = textures->getTexture("/tex/b.png", receiver.nameCallback());
    // The request that triggers the load is answered with the image's name, not the picture's.
    // Once a picture is attached, a request for it reports its own name, as
    // PictureSettingsGoToTheWholeAtlas shows.
    EXPECT_EQ(std::vector<std::string>{"/tex/ui.png"}, receiver.names);
    Texture* atlas = textures->textures["/tex/ui.png"].get();
    ASSERT_NE(-1, atlas->mGLName);
    for (char const* name : {"/tex/a.png", "/tex/b.png", "/tex/c.png"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(atlas, sub(name)->parent.get());
        EXPECT_EQ(atlas->mGLName, sub(name)->mGLName);
    }
    textures->getTexture("/tex/c.png");
    EXPECT_EQ(1, reads("/tex/ui.png"));
    // Comparing drawn pixels with the same rectangle of the source image checks the corners and
    // the attachment together.
    EXPECT_EQ(region(atlasPixels, ATLAS_W, 2, 0, 3, 2), drawn(*b));
    EXPECT_EQ(region(atlasPixels, ATLAS_W, 4, 1, 4, 3), drawn(*textures->textures["/tex/c.png"]));
}

// Size is the rect's size times drawScale, while the corners depend on rect and imgSize alone.
// With rect 10 20 30 40, scale 2 gives 60 by 80, and the far corner stays at (10+30)/256 and
// (20+40)/128.
TEST_F(TextureAtlasTest, PictureSizesAndCornersComeFromRectImageSizeAndDrawScale)
{
    struct Row {
        char const* what;
        char const* scale; // the drawScale attribute, or none
        uint32_t width, height;
    };
    // A missing scale counts as 1, but one that is no number counts as 0 and leaves the picture
    // with no size.
    std::vector<Row> rows = {{"scaled", " drawScale=\"2\"", 60, 80},
                             {"no scale", "", 30, 40},
                             {"scale not a number", " drawScale=\"big\"", 0, 0}};
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        // The rows share one list name. Without the reset, the second load would be answered from
        // the registered atlas and the new text never read.
        textures->reset();
        writeText("/tex/sized.imagelist", std::string("<ImageList file=\"/tex/big.png\" imgSize=\"256 128\" "
                                                      "textureBasePath=\"/tex/sized/\"")
                                              + row.scale
                                              + "><Image name=\"p.png\" rect=\"10 20 30 40\" offset=\"1.5 -2\"/>"
                                                "</ImageList>");
        load("/tex/sized.imagelist");
        Subtexture* picture = sub("/tex/sized/p.png");
        ASSERT_NE(nullptr, picture);
        EXPECT_EQ(int32_t(row.width), picture->mWidth);
        EXPECT_EQ(int32_t(row.height), picture->mHeight);
        EXPECT_EQ(Tavrin::Vector2(float(row.width), float(row.height)), picture->mContentSize);
        // Dividing by 256 and 128 is exact in float, so these corners can be compared without a
        // tolerance.
        EXPECT_EQ(Tavrin::Vector2(10.0f / 256.0f, 20.0f / 128.0f), picture->mMinUV);
        EXPECT_EQ(Tavrin::Vector2(40.0f / 256.0f, 60.0f / 128.0f), picture->mMaxUV);
        EXPECT_EQ(Tavrin::Vector2(1.5f, -2.0f), picture->mOffset);
        EXPECT_EQ(2u, picture->mFlags);
    }
}

TEST_F(TextureAtlasTest, RequestsWaitingForOneReadAreAnsweredInOrderAfterOneRead)
{
    HoldingHandler holder;
    // The holder keeps the read open until release(), so the later requests arrive while the first
    // is still waiting.
    files->addFileHandler(10, &holder);
    std::vector<int> order;
    OrderedWaiter first{1, &order};
    OrderedWaiter second{2, &order};
    OrderedWaiter third{3, &order};
    textures->loadTextureAtlas(ATLAS, first.callback());
    // A request without a callback is allowed in the queue and must not disturb the order of the
    // others.
    textures->loadTextureAtlas(ATLAS, SharedPtr<Callback>());
    textures->loadTextureAtlas(ATLAS, second.callback());
    // The tagged name joins the same wait instead of starting a read of its own, hence the single
    // held read below.
    textures->loadTextureAtlas("/tex/ui-HD.imagelist", third.callback());
    EXPECT_EQ(1u, holder.held.size());
    EXPECT_TRUE(order.empty());
    holder.release();
    // The holder is a local whose address the file manager was given, so it is taken out before it
    // goes out of scope.
    files->removeFileHandler(&holder);
    EXPECT_EQ((std::vector<int>{1, 2, 3}), order);
    EXPECT_EQ(1, reads(ATLAS));
    EXPECT_TRUE(textures->atlasCallbacks.empty());
    EXPECT_NE(nullptr, sub("/tex/a.png"));
}

TEST_F(TextureAtlasTest, RegisteredAtlasAnswersAtOnceWithoutReadingAgain)
{
    load();
    load();
    ASSERT_EQ(2u, receiver.atlases.size());
    EXPECT_EQ(ATLAS, receiver.atlases[1].atlasName);
    // The second answer carries the very same texture object, not a new one for the same image.
    EXPECT_EQ(receiver.atlases[0].texture, receiver.atlases[1].texture);
    EXPECT_EQ(1, reads(ATLAS));
}

TEST_F(TextureAtlasTest, UnloadingRemovesTheAtlasAndItsPicturesOnly)
{
    writePng("/tex/alone.png", 1, 1, {{1, 1, 1, 255}});
    textures->getTexture("/tex/alone.png");
    // Unloading an atlas that was never loaded returns false and leaves the cache alone.
    EXPECT_FALSE(textures->unloadTextureAtlas(ATLAS));
    EXPECT_EQ(1u, textures->textures.size());

    load();
    SharedPtr<Texture> held = textures->getTexture("/tex/a.png");
    EXPECT_TRUE(textures->unloadTextureAtlas(ATLAS));
    // Together with the size check below, this shows that the unrelated texture is the one entry
    // left.
    EXPECT_EQ(std::vector<std::string>{"/tex/alone.png"},
              std::vector<std::string>{textures->textures.begin()->first});
    EXPECT_EQ(1u, textures->textures.size());
    EXPECT_EQ(0u, textures->loadedAtlases.count(ATLAS));
    // Holders keep what they hold.
    EXPECT_EQ(region(atlasPixels, ATLAS_W, 0, 0, 2, 2), drawn(*held));
}

TEST_F(TextureAtlasTest, ReloadWithATaggedNameWorksOnTheUntaggedAtlas)
{
    load();
    // Unlike a second load, a reload reads the list again. The answer and the key carry the
    // untagged name, so no second atlas entry appears.
    textures->reloadTextureAtlas("/tex/ui-HD.imagelist", receiver.atlasCallback());
    ASSERT_EQ(2u, receiver.atlases.size());
    EXPECT_EQ(ATLAS, receiver.atlases[1].atlasName);
    EXPECT_EQ(2, reads(ATLAS));
    EXPECT_EQ(1u, textures->loadedAtlases.size());
    EXPECT_EQ(1u, textures->loadedAtlases.count(ATLAS));
    EXPECT_NE(nullptr, sub("/tex/c.png"));
}

TEST_F(TextureAtlasTest, UnusableDescriptionsAnswerWithAnEmptyTextureAndAreReadAgainLater)
{
    struct Row {
        char const* what;
        char const* text; // null: no file
        char const* diagnostic;
    };
    // Each row spoils one thing and names a piece of the log message expected for it. Broken XML
    // and a wrong root element share one message.
    std::vector<Row> rows = {
        {"missing", nullptr, "not found"},
        {"not XML", "<ImageList file=", "not an \"ImageList\""},
        {"other root", "<Atlas file=\"/tex/ui.png\" imgSize=\"8 4\" textureBasePath=\"/tex/\"/>", "not an \"ImageList\""},
        {"no file", "<ImageList imgSize=\"8 4\" textureBasePath=\"/tex/\"/>", "no \"file\""},
        {"no size", "<ImageList file=\"/tex/ui.png\" textureBasePath=\"/tex/\"/>", "imgSize"},
        {"zero size", "<ImageList file=\"/tex/ui.png\" imgSize=\"0 4\" textureBasePath=\"/tex/\"/>", "imgSize"},
        {"no base path", "<ImageList file=\"/tex/ui.png\" imgSize=\"8 4\"/>", "textureBasePath"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        textures->reset();
        receiver.atlases.clear();
        std::string const name = "/tex/bad.imagelist";
        // A fresh folder for each row keeps the mended list of one row from being found by the
        // next; the row without text relies on the file being absent.
        TestSupport::TempDir folder;
        scope->setFolder(folder.path());
        if (row.text != nullptr)
            folder.write(name, row.text);
        TestSupport::LogCapture log;
        // A separate receiver for the second request lets the last checks show that the first one
        // is not answered twice.
        TestSupport::TextureReceiver second;
        textures->loadTextureAtlas(name, receiver.atlasCallback());
        ASSERT_EQ(1u, receiver.atlases.size());
        EXPECT_EQ(name, receiver.atlases[0].atlasName);
        EXPECT_EQ(nullptr, receiver.atlases[0].texture);
        EXPECT_TRUE(log.contains(row.diagnostic));
        EXPECT_TRUE(textures->textures.empty());
        // An entry left here would have the next request answered at once, without reading the
        // mended file.
        EXPECT_TRUE(textures->loadedAtlases.empty());
        EXPECT_TRUE(textures->atlasCallbacks.empty());

        // Mended file: the next request reads it and registers the atlas.
        folder.write(name, description());
        textures->loadTextureAtlas(name, second.atlasCallback());
        ASSERT_EQ(1u, second.atlases.size());
        EXPECT_NE(nullptr, second.atlases[0].texture);
        EXPECT_EQ(1u, receiver.atlases.size());
        EXPECT_NE(nullptr, sub("/tex/a.png"));
    }
}

// The first picture lacks a name and the second has three rect numbers instead of four. Neither
// spoils the atlas, and a missing offset counts as 0 0.
TEST_F(TextureAtlasTest, PicturesWithoutNameOrRectAreSkipped)
{
    writeText("/tex/part.imagelist", "<ImageList file=\"/tex/ui.png\" imgSize=\"8 4\" textureBasePath=\"/tex/p/\">"
                                     "<Image rect=\"0 0 1 1\" offset=\"0 0\"/>"
                                     "<Image name=\"short.png\" rect=\"0 0 1\" offset=\"0 0\"/>"
                                     "<Image name=\"ok.png\" rect=\"0 0 1 1\"/>"
                                     "</ImageList>");
    TestSupport::LogCapture log;
    load("/tex/part.imagelist");
    EXPECT_EQ(nullptr, sub("/tex/p/short.png"));
    ASSERT_NE(nullptr, sub("/tex/p/ok.png"));
    EXPECT_EQ(Tavrin::Vector2(0.0f, 0.0f), sub("/tex/p/ok.png")->mOffset);
    // The one good picture plus the image.
    EXPECT_EQ(2u, textures->textures.size());
    EXPECT_TRUE(log.contains("skipped"));
    ASSERT_EQ(1u, receiver.atlases.size());
    EXPECT_NE(nullptr, receiver.atlases[0].texture);
}

TEST_F(TextureAtlasTest, PictureTheAtlasLacksFallsBackToThePlaceholder)
{
    Colors placeholder = {{255, 0, 255, 255}};
    // This file supplies the pixels for a name found neither in the atlas nor on disk. The answer
    // still carries the requested name.
    writePng("/tex/NO_TEX.png", 1, 1, placeholder);
    load();
    TestSupport::LogCapture log;
    SharedPtr<Texture> lacking = textures->getTexture("/tex/lacking.png", receiver.nameCallback());
    EXPECT_EQ(std::vector<std::string>{"/tex/lacking.png"}, receiver.names);
    EXPECT_EQ(Texture::TT_TEXTURE2D, lacking->mTextureType);
    EXPECT_EQ(placeholder, drawn(*lacking));
    EXPECT_TRUE(log.contains("/tex/lacking.png"));
    EXPECT_TRUE(log.contains("placeholder"));
}

TEST_F(TextureAtlasTest, PictureNameAlreadyCachedKeepsTheCachedTexture)
{
    writePng("/tex/b.png", 1, 1, {{5, 5, 5, 255}});
    // Has to come before load(): the list also names b.png, and the entry that is there first wins
    // while the other pictures are registered as usual.
    SharedPtr<Texture> standalone = textures->getTexture("/tex/b.png");
    load();
    EXPECT_EQ(standalone.get(), textures->textures["/tex/b.png"].get());
    EXPECT_EQ(Texture::TT_TEXTURE2D, standalone->mTextureType);
    EXPECT_NE(nullptr, sub("/tex/a.png"));
}

TEST_F(TextureAtlasTest, LostContextReloadReattachesPictures)
{
    load();
    SharedPtr<Texture> a = textures->getTexture("/tex/a.png");
    SharedPtr<Texture> c = textures->getTexture("/tex/c.png");
    loseContext();
    // Only the image is counted. The pictures own no GL texture and follow the image when it is
    // restored.
    EXPECT_EQ(1, textures->countInvalidateTextures());
    EXPECT_EQ(1, restoreContext());
    Texture* atlas = textures->textures["/tex/ui.png"].get();
    ASSERT_NE(-1, atlas->mGLName);
    EXPECT_EQ(atlas->mGLName, a->mGLName);
    // Picture b was never requested, yet it is attached again along with the held ones.
    EXPECT_EQ(atlas->mGLName, sub("/tex/b.png")->mGLName);
    EXPECT_EQ(region(atlasPixels, ATLAS_W, 0, 0, 2, 2), drawn(*a));
    EXPECT_EQ(region(atlasPixels, ATLAS_W, 4, 1, 4, 3), drawn(*c));
}

TEST_F(TextureAtlasTest, MemoryWarningFreesAnUnusedAtlasAndTheNextRequestBringsItBack)
{
    load();
    // The result is dropped on purpose: with no holder left, the warning may free the image.
    textures->getTexture("/tex/a.png");
    ASSERT_EQ(1, reads("/tex/ui.png"));
    textures->memoryWarning(false);
    EXPECT_EQ(0u, textures->textures.count("/tex/ui.png"));
    // The pictures stay registered but detached, which is what lets the next request find them and
    // load the image again.
    EXPECT_TRUE(sub("/tex/a.png")->parent.isNull());
    EXPECT_EQ(-1, sub("/tex/a.png")->mGLName);

    SharedPtr<Texture> a = textures->getTexture("/tex/a.png");
    EXPECT_EQ(2, reads("/tex/ui.png"));
    EXPECT_EQ(region(atlasPixels, ATLAS_W, 0, 0, 2, 2), drawn(*a));

    // A held picture keeps its atlas through the next warning.
    textures->memoryWarning(true);
    EXPECT_EQ(1u, textures->textures.count("/tex/ui.png"));
    EXPECT_EQ(a->mGLName, textures->textures["/tex/ui.png"]->mGLName);
}

TEST_F(TextureAtlasTest, NewSettingsBeforeFirstUseDoNotCancelTheDeferredLoad)
{
    load();
    Tavrin::TextureSettings nearest;
    nearest.minFilter = GL_NEAREST;
    // The image is registered but unread at this point. The new settings must leave it marked as
    // still to be loaded, or b would never get a GL name.
    textures->setTextureSettings("/tex/ui.png", nearest);
    SharedPtr<Texture> b = textures->getTexture("/tex/b.png");
    ASSERT_NE(-1, b->mGLName);
    EXPECT_EQ(GL_NEAREST, textures->textures["/tex/ui.png"]->mSettings.minFilter);
    EXPECT_EQ(region(atlasPixels, ATLAS_W, 2, 0, 3, 2), drawn(*b));
}

TEST_F(TextureAtlasTest, PictureSettingsGoToTheWholeAtlas)
{
    load();
    SharedPtr<Texture> a = textures->getTexture("/tex/a.png");
    Tavrin::TextureSettings repeat;
    repeat.wrapU = GL_REPEAT;
    repeat.needsApply = true;
    // The key is the picture's name without its extension. Writing to the map directly leaves the
    // settings unapplied until the next request for the picture.
    textures->textureSettings["/tex/a"] = repeat;
    textures->getTexture("/tex/a.png", receiver.nameCallback());
    EXPECT_EQ(std::vector<std::string>{"/tex/a.png"}, receiver.names);
    Texture* atlas = textures->textures["/tex/ui.png"].get();
    // Pictures share the image's GL texture, so a wrap mode asked for by one of them takes effect
    // for all.
    EXPECT_EQ(GL_REPEAT, atlas->mSettings.wrapU);
    // glGetTexParameteriv reports on the texture currently bound, so the atlas is bound first.
    Tavrin::GraphicsGL::bindTexture(unsigned(atlas->mGLName));
    GLint wrap = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    EXPECT_EQ(GL_REPEAT, wrap);
    // The request clears the flag once the settings have been handed to GL.
    EXPECT_FALSE(textures->textureSettings["/tex/a"].needsApply);
}

} // namespace
