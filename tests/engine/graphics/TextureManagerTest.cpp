/*
 * Exercises the texture cache end to end: files are written to the test folder, requested by name,
 * and then checked through the returned texture, the callbacks received, the file read counts and
 * the pixels drawn. The cases follow a texture's life from lookup under a normalised name, through
 * settings changes and deferred loading, to memory warnings, lost contexts and reset. Many of them
 * look straight into the manager's maps, whose keys are plain file names for textures and names
 * without extension for settings. Tables that reuse one file name reset the manager at the start
 * of each row, because a cached entry would otherwise carry over.
 */
#include "engine/graphics/TextureManager.h"

#include "engine/graphics/Texture2D.h"
#include "support/HeapInUse.h"
#include "support/LogCapture.h"
#include "support/TextureFixture.h"

using Tavrin::Color;
using Tavrin::SharedPtr;
using Tavrin::Texture;
using Tavrin::TextureSettings;
using TestSupport::Colors;
using Cache = Tavrin::GraphicsGL;

namespace {

class TextureManagerTest : public TestSupport::TextureFixture {
protected:
    // Requests a texture for immediate loading: the last argument is the defer flag, which one
    // test below sets to true. Each call should add one name to receiver.names.
    SharedPtr<Texture> request(std::string const& name)
    {
        return textures->getTexture(name, receiver.nameCallback(), Tavrin::FileManager::PLATFORM_TAGGED_FIRST, false);
    }

    GLint parameter(Texture const& texture, GLenum which)
    {
        // glGetTexParameteriv reports on the texture bound to the active unit, so the texture is
        // bound first. Binding through the cache keeps its record in step with GL; the texture
        // stays bound afterwards.
        Cache::bindTexture(unsigned(texture.mGLName));
        GLint value = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, which, &value);
        return value;
    }
};

// The second request must be served from the cache, yet its callback still has to be answered: two
// names received, one file read, one entry.
TEST_F(TextureManagerTest, OneTexturePerNameReadOnceAndEveryCallbackAnsweredOnce)
{
    std::string const name = "/Varno/Textures/ui_iris.png";
    writePng(name, 2, 2, picture(2, 2));
    SharedPtr<Texture> first = request(name);
    EXPECT_EQ(std::vector<std::string>{name}, receiver.names);
    SharedPtr<Texture> second = request(name);
    EXPECT_EQ(first.get(), second.get());
    EXPECT_EQ((std::vector<std::string>{name, name}), receiver.names);
    EXPECT_EQ(1, reads(name));
    EXPECT_NE(-1, first->mGLName);
    EXPECT_EQ(1u, textures->textures.size());
}

TEST_F(TextureManagerTest, TaggedAndPlainNamesShareThePlainEntry)
{
    // The variants differ in size and colour, 3x2 against 1x1, so the pixels drawn at the end show
    // which file was read.
    Colors hd = picture(3, 2, 5);
    writePng("/tex/a-HD.png", 3, 2, hd);
    writePng("/tex/a.png", 1, 1, {{1, 2, 3, 255}});
    std::vector<std::string> asked = {"/tex/a-HD.png", "/tex/a.png", "/tex/a-HD.png"};
    SharedPtr<Texture> first = request(asked[0]);
    for (std::string const& name : asked) {
        SCOPED_TRACE(name);
        SharedPtr<Texture> texture = request(name);
        EXPECT_EQ(first.get(), texture.get());
        EXPECT_EQ("/tex/a.png", texture->getFileName());
    }
    ASSERT_EQ(1u, textures->textures.count("/tex/a.png"));
    EXPECT_EQ(1u, textures->textures.size());
    // Four answers: one for the first request and three from the loop, each under the plain name
    // even where the tagged one was asked for.
    EXPECT_EQ(std::vector<std::string>(4, "/tex/a.png"), receiver.names);
    // The file read still prefers the tagged variant.
    EXPECT_EQ(hd, drawn(*first));
    // The read is counted under the plain name although the pixels came from the tagged file.
    EXPECT_EQ(1, reads("/tex/a.png"));
}

TEST_F(TextureManagerTest, UnsupportedExtensionsAreRedirectedByTheBaseNamesSettings)
{
    TextureSettings png;
    png.uncompressedExt = "png";
    // The settings are given for the .png name but found for .pvr and -HD.pvr too, because they
    // are stored by base name.
    textures->setTextureSettings("/tex/b.png", png);
    writePng("/tex/b.png", 1, 1, {{9, 9, 9, 255}});
    struct Row {
        std::string asked;
        std::string cached;
    };
    // No file is written for /tex/b.jpg or /tex/c.pvr. Their requests still create entries, so the
    // cache key can be checked without a successful load.
    std::vector<Row> rows = {
        {"/tex/b.pvr", "/tex/b.png"},
        {"/tex/b-HD.pvr", "/tex/b.png"},
        {"/tex/b.jpg", "/tex/b.jpg"}, // .jpg is loaded as named
        {"/tex/c.pvr", "/tex/c.pvr"}, // no settings for /tex/c
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.asked);
        SharedPtr<Texture> texture = request(row.asked);
        EXPECT_EQ(row.cached, texture->getFileName());
        // This has to come before the lookup below, since operator[] would insert an empty entry
        // for a missing key and hide the real failure.
        ASSERT_EQ(1u, textures->textures.count(row.cached));
        EXPECT_EQ(texture.get(), textures->textures[row.cached].get());
    }
}

TEST_F(TextureManagerTest, FirstRequestOfABaseNameCreatesItsDefaultSettings)
{
    writePng("/tex/d.png", 1, 1, {{1, 1, 1, 255}});
    // count() is used because operator[] would itself create the settings this test expects the
    // request to create.
    EXPECT_EQ(0u, textures->textureSettings.count("/tex/d"));
    request("/tex/d.png");
    ASSERT_EQ(1u, textures->textureSettings.count("/tex/d"));
    TextureSettings stored = textures->textureSettings["/tex/d"];
    TextureSettings defaults;
    EXPECT_EQ(defaults.minFilter, stored.minFilter);
    EXPECT_EQ(defaults.alwaysInMemory, stored.alwaysInMemory);
    EXPECT_FALSE(stored.needsReload);
}

// Deferring answers the callback at once but leaves the GL name at -1 and the file unread. The
// pending load is remembered as needsReload in the stored settings, and the next request that does
// not defer carries it out on the same object and clears the flag.
TEST_F(TextureManagerTest, DeferredTextureLoadsOnTheNextPlainRequestWithItsCallback)
{
    Colors pixels = picture(2, 2);
    writePng("/tex/e.png", 2, 2, pixels);
    SharedPtr<Texture> texture =
        textures->getTexture("/tex/e.png", receiver.nameCallback(), Tavrin::FileManager::PLATFORM_TAGGED_FIRST, true);
    EXPECT_EQ(-1, texture->mGLName);
    EXPECT_EQ(std::vector<std::string>{"/tex/e.png"}, receiver.names);
    EXPECT_EQ(0, reads("/tex/e.png"));
    EXPECT_TRUE(textures->textureSettings["/tex/e"].needsReload);

    // A separate receiver shows that the second callback is answered, apart from the answer
    // already given to the first.
    TestSupport::TextureReceiver later;
    SharedPtr<Texture> again = textures->getTexture("/tex/e.png", later.nameCallback());
    EXPECT_EQ(texture.get(), again.get());
    EXPECT_NE(-1, texture->mGLName);
    EXPECT_EQ(std::vector<std::string>{"/tex/e.png"}, later.names);
    EXPECT_EQ(1, reads("/tex/e.png"));
    EXPECT_FALSE(textures->textureSettings["/tex/e"].needsReload);
    EXPECT_EQ(pixels, drawn(*texture));
}

TEST_F(TextureManagerTest, StoredChangeFlagsActOnTheNextRequest)
{
    Colors pixels = {{200, 100, 50, 128}};
    writePng("/tex/f.png", 1, 1, pixels);
    struct Row {
        char const* what;
        bool needsReload;
        bool needsApply;
        int extraReads;
        Color drawnPixel;
    };
    // Premultiplying takes effect when the file is read, so only the reload row changes the pixel:
    // 200 * 128 / 255 gives 100, 100 gives 50 and 50 gives 25. Applying alone moves the filter to
    // the live texture without a read. With neither flag the stored change stays off the texture.
    std::vector<Row> rows = {
        {"reload", true, false, 1, {100, 50, 25, 128}},
        {"apply only", false, true, 0, {200, 100, 50, 128}},
        {"neither", false, false, 0, {200, 100, 50, 128}},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        textures->reset();
        // Clears the read counts, so each row's first request counts as 1 and extraReads is what
        // the second one adds.
        files->resetRequests();
        SharedPtr<Texture> texture = request("/tex/f.png");
        TextureSettings changed;
        changed.premultiplyAlpha = true;
        changed.minFilter = GL_NEAREST;
        changed.needsReload = row.needsReload;
        changed.needsApply = row.needsApply;
        // The settings go straight into the map, so that both flags are exactly what the row says
        // when the next request looks at them.
        textures->textureSettings["/tex/f"] = changed;
        receiver.names.clear();
        request("/tex/f.png");
        EXPECT_EQ(std::vector<std::string>{"/tex/f.png"}, receiver.names);
        EXPECT_EQ(1 + row.extraReads, reads("/tex/f.png"));
        EXPECT_FALSE(textures->textureSettings["/tex/f"].needsReload);
        EXPECT_FALSE(textures->textureSettings["/tex/f"].needsApply);
        bool const copied = row.needsReload || row.needsApply;
        // Either flag copies the stored settings to the texture; without one, the filter stays at
        // the default GL_LINEAR.
        EXPECT_EQ(copied ? GL_NEAREST : GL_LINEAR, parameter(*texture, GL_TEXTURE_MIN_FILTER));
        EXPECT_EQ(Colors{row.drawnPixel}, drawn(*texture));
    }
}

TEST_F(TextureManagerTest, MemoryWarningDropsWhatOnlyTheCacheHoldsUnlessKeptInMemory)
{
    writePng("/tex/g.png", 1, 1, {{1, 2, 3, 255}});
    struct Row {
        char const* what;
        bool alwaysInMemory;
        bool held;
        bool force;
        bool kept;
    };
    // Forcing overrides alwaysInMemory but not a holder outside the cache: a texture still
    // referenced elsewhere survives both kinds of warning.
    std::vector<Row> rows = {
        {"unused", false, false, false, false},
        {"always in memory", true, false, false, true},
        {"always in memory, forced", true, false, true, false},
        {"held", false, true, false, true},
        {"held, forced", false, true, true, true},
        {"unused, forced", false, false, true, false},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        textures->reset();
        // Set after reset(), which empties the settings, and before the request, so that the
        // texture is loaded with them.
        TextureSettings settings;
        settings.alwaysInMemory = row.alwaysInMemory;
        textures->setTextureSettings("/tex/g.png", settings);
        SharedPtr<Texture> holder = request("/tex/g.png");
        // The name is saved now because the texture object may be gone by the time glIsTexture is
        // asked again.
        GLuint const name = GLuint(holder->mGLName);
        ASSERT_TRUE(glIsTexture(name));
        // Giving up this pointer leaves the cache as the sole owner, which is what makes the entry
        // eligible for dropping.
        if (!row.held)
            holder = SharedPtr<Texture>();
        textures->memoryWarning(row.force);
        EXPECT_EQ(row.kept ? 1u : 0u, textures->textures.count("/tex/g.png"));
        // A dropped texture takes its GL texture with it.
        EXPECT_EQ(row.kept, bool(glIsTexture(name)));
    }
}

TEST_F(TextureManagerTest, LockedMemoryWarningChangesNothing)
{
    writePng("/tex/h.png", 1, 1, {{1, 2, 3, 255}});
    // The result is not kept, so without the lock the forced warning below would drop this entry.
    request("/tex/h.png");
    Cache::setActiveTextureUnit(1);
    Cache::bindTexture(5);
    textures->memoryWarningsLocked = true;
    textures->memoryWarning(true);
    EXPECT_EQ(1u, textures->textures.count("/tex/h.png"));
    EXPECT_EQ(1, Cache::getState().activeTextureUnit);
    EXPECT_EQ(5u, Cache::getState().textureUnits[1].boundTexture);
    // The active unit is static state of the cache class and not part of the manager, so it is put
    // back to 0 by hand.
    Cache::setActiveTextureUnit(0);
}

TEST_F(TextureManagerTest, MemoryWarningForgetsBindingsAndReturnsToUnitZeroInGLToo)
{
    // Units 0 and 1 both get a binding, and unit 1 is left active, so that a warning which cleared
    // just the active unit would fail.
    Cache::bindTexture(3);
    Cache::setActiveTextureUnit(1);
    Cache::bindTexture(4);
    textures->memoryWarning(false);
    EXPECT_EQ(0, Cache::getState().activeTextureUnit);
    EXPECT_EQ(0u, Cache::getState().textureUnits[0].boundTexture);
    EXPECT_EQ(0u, Cache::getState().textureUnits[1].boundTexture);
    // Asks GL itself: if the cache said unit 0 while GL stayed on unit 1, later binds would land
    // on the wrong unit.
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    EXPECT_EQ(GL_TEXTURE0, active);
}

// Each screen change sweeps what only the cache holds. The storage of the
// swept textures must leave the process too, or every visit of a screen
// (its pictures drawn, then dropped) leaves its pictures behind.
TEST_F(TextureManagerTest, SweptTexturesGiveTheirMemoryBackOnEveryScreenChange)
{
    int const kPictures = 8;
    for (int i = 0; i < kPictures; ++i)
        writePng("/tex/visit" + std::to_string(i) + ".png", 256, 256, picture(256, 256, i));
    std::vector<size_t> inUse;
    for (int visit = 0; visit < 6; ++visit) {
        std::vector<SharedPtr<Texture>> shown;
        for (int i = 0; i < kPictures; ++i) {
            shown.push_back(request("/tex/visit" + std::to_string(i) + ".png"));
            draw(*shown.back());
        }
        // The holders must go before the warning, since held textures survive it.
        shown.clear();
        textures->memoryWarning(false);
        ASSERT_TRUE(textures->textures.empty());
        inUse.push_back(TestSupport::heapInUse());
    }
    // A visit's pictures take 2 MB; from the second visit on the heap stays within one picture.
    EXPECT_LT(static_cast<long>(inUse.back()) - static_cast<long>(inUse[1]), 256L * 1024);
}

TEST_F(TextureManagerTest, ReloadCursorAdvancesOnePlacePerCall)
{
    for (char const* name : {"/tex/r1.png", "/tex/r2.png", "/tex/r3.png"})
        writePng(name, 1, 1, {{7, 7, 7, 255}});
    SharedPtr<Texture> first = request("/tex/r1.png");
    SharedPtr<Texture> second = request("/tex/r2.png");
    SharedPtr<Texture> third = request("/tex/r3.png");
    second->invalidate();
    third->invalidate();
    EXPECT_EQ(2, textures->countInvalidateTextures());
    struct Step {
        bool result;
        int cursorAfter;
        bool secondLoaded;
        bool thirdLoaded;
    };
    // The cursor moves one place per call, not to the entry that was reloaded: the first call
    // skips the valid r1, reloads r2 and leaves the cursor at 1. The third finds nothing invalid
    // and moves it to 3, the number of entries, where the fourth leaves it.
    std::vector<Step> steps = {{true, 1, true, false}, {true, 2, true, true}, {false, 3, true, true},
                               {false, 3, true, true}};
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(steps[i].result, textures->reloadNextInvalidTexture());
        EXPECT_EQ(steps[i].cursorAfter, textures->reloadCursor);
        EXPECT_EQ(steps[i].secondLoaded, second->mGLName != -1);
        EXPECT_EQ(steps[i].thirdLoaded, third->mGLName != -1);
    }
    // r1 was valid throughout, so its file must not be read again.
    EXPECT_EQ(1, reads("/tex/r1.png"));
    EXPECT_EQ(0, textures->countInvalidateTextures());
}

// Losing the context sets the GL names to -1 but keeps the texture objects, so pointers held by
// callers work again after the reload, and a new request still finds the same object.
TEST_F(TextureManagerTest, LostContextReloadRestoresThePixels)
{
    Colors one = picture(3, 2);
    Colors two = picture(4, 4, 9);
    writePng("/tex/one.png", 3, 2, one);
    writePng("/tex/two.png", 4, 4, two);
    SharedPtr<Texture> first = request("/tex/one.png");
    SharedPtr<Texture> second = request("/tex/two.png");
    ASSERT_EQ(one, drawn(*first));

    loseContext();
    EXPECT_EQ(-1, first->mGLName);
    EXPECT_EQ(-1, second->mGLName);
    EXPECT_EQ(2, textures->countInvalidateTextures());
    EXPECT_EQ(2, restoreContext());
    EXPECT_EQ(one, drawn(*first));
    EXPECT_EQ(two, drawn(*second));
    EXPECT_EQ(first.get(), request("/tex/one.png").get());
}

TEST_F(TextureManagerTest, TextureFileNameByGLName)
{
    writePng("/tex/n.png", 1, 1, {{1, 1, 1, 255}});
    SharedPtr<Texture> texture = request("/tex/n.png");
    EXPECT_EQ("/tex/n.png", textures->getTextureFileName(unsigned(texture->mGLName)));
    // glGenTextures does not hand out 0, the name of the default texture, so it must match no
    // entry.
    EXPECT_EQ("", textures->getTextureFileName(0));
}

TEST_F(TextureManagerTest, MissingFileGivesThePlaceholderAndStillAnswers)
{
    Colors placeholder = {{255, 0, 255, 255}, {0, 0, 0, 255}};
    struct Row {
        char const* what;
        bool placeholderPresent;
        Colors pixels;
    };
    // With the placeholder present its two pixels are drawn, magenta then black; without it
    // nothing is drawn. In both cases the entry keeps the requested name, not the placeholder's.
    std::vector<Row> rows = {{"placeholder in the folder", true, placeholder}, {"no placeholder", false, Colors()}};
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        textures->reset();
        receiver.names.clear();
        // The folder lives for one row, so the placeholder written for the first row cannot be
        // found in the second.
        TestSupport::TempDir folder;
        scope->setFolder(folder.path());
        if (row.placeholderPresent) {
            std::vector<uint8_t> rgba = {255, 0, 255, 255, 0, 0, 0, 255};
            std::vector<uint8_t> png = Ovtv::PngWriter::encode(2, 1, rgba.data());
            folder.write("/tex/NO_TEX.png", std::string(png.begin(), png.end()));
        }
        TestSupport::LogCapture log;
        SharedPtr<Texture> texture = request("/tex/missing.png");
        EXPECT_EQ(std::vector<std::string>{"/tex/missing.png"}, receiver.names);
        EXPECT_EQ("/tex/missing.png", texture->getFileName());
        EXPECT_EQ(row.pixels, drawn(*texture));
        EXPECT_TRUE(log.contains("/tex/missing.png"));
        // Kept: the next request answers at once without looking again.
        int const looked = int(files->getReadCounts().size());
        EXPECT_EQ(texture.get(), request("/tex/missing.png").get());
        EXPECT_EQ(2u, receiver.names.size());
        EXPECT_EQ(looked, int(files->getReadCounts().size()));
    }
}

TEST_F(TextureManagerTest, SettingsFileAppliesByBaseName)
{
    Colors pixels = {{200, 100, 50, 128}};
    writePng("/tex/s.png", 1, 1, pixels);
    writePng("/tex/loaded.png", 1, 1, pixels);
    writePng("/tex/plain.png", 1, 1, pixels);
    // These two are loaded before the settings file is read and /tex/s.png after it, so both the
    // effect on live textures and on later loads is covered.
    SharedPtr<Texture> loaded = request("/tex/loaded.png");
    SharedPtr<Texture> plain = request("/tex/plain.png");
    writeText("/Data/textureSettings.xml",
              "<TextureSettings>\n"
              "  <Texture name=\"/tex/s.png\" minFilter=\"NEAREST\" wrapU=\"repeat\"/>\n"
              "  <Texture name=\"/tex/loaded.png\" premultiplyAlpha=\"yes\"/>\n"
              "  <Texture name=\"/tex/plain.png\" premultiplyAlpha=\"no\"/>\n"
              "</TextureSettings>\n");
    textures->loadTextureSettings("/Data/textureSettings.xml");

    // The file names s.png, yet the settings are found for s.jpg and, below, for s-HD.png, because
    // the extension and tag do not count.
    EXPECT_EQ(GL_NEAREST, textures->getTextureSettings("/tex/s.jpg").minFilter);
    SharedPtr<Texture> later = request("/tex/s-HD.png");
    EXPECT_EQ(GL_NEAREST, later->mSettings.minFilter);
    EXPECT_EQ(GL_REPEAT, later->mSettings.wrapU);
    EXPECT_EQ(GL_NEAREST, parameter(*later, GL_TEXTURE_MIN_FILTER));
    EXPECT_EQ(GL_REPEAT, parameter(*later, GL_TEXTURE_WRAP_S));

    // Already loaded: premultiplying reloads at once, "no" changes nothing.
    EXPECT_EQ(2, reads("/tex/loaded.png"));
    EXPECT_EQ((Colors{{100, 50, 25, 128}}), drawn(*loaded));
    EXPECT_EQ(1, reads("/tex/plain.png"));
    EXPECT_EQ(pixels, drawn(*plain));
}

TEST_F(TextureManagerTest, ClearTextureRemovesOnlyTheNamedEntry)
{
    writePng("/tex/k.png", 1, 1, {{1, 1, 1, 255}});
    writePng("/tex/l.png", 1, 1, {{1, 1, 1, 255}});
    request("/tex/k.png");
    request("/tex/l.png");
    textures->clearTexture("/tex/unknown.png");
    EXPECT_EQ(2u, textures->textures.size());
    // A tagged name is normalised here as it is in a request, so it removes the plain entry.
    textures->clearTexture("/tex/k-HD.png");
    EXPECT_EQ(0u, textures->textures.count("/tex/k.png"));
    EXPECT_EQ(1u, textures->textures.count("/tex/l.png"));
}

TEST_F(TextureManagerTest, ReloadFromDiskReplacesTheEntryAndKeepsItsSettings)
{
    writePng("/tex/m.png", 1, 1, {{200, 100, 50, 128}});
    TextureSettings premultiplied;
    premultiplied.premultiplyAlpha = true;
    textures->setTextureSettings("/tex/m.png", premultiplied);
    // The old texture is held on purpose: it has to stay drawable once its entry in the cache has
    // been replaced.
    SharedPtr<Texture> old = request("/tex/m.png");
    writePng("/tex/m.png", 1, 1, {{100, 200, 50, 128}});
    textures->reloadTextureFromDisk("/tex/m.png", receiver.nameCallback());
    SharedPtr<Texture> fresh = textures->textures["/tex/m.png"];
    EXPECT_NE(old.get(), fresh.get());
    EXPECT_EQ((std::vector<std::string>{"/tex/m.png", "/tex/m.png"}), receiver.names);
    EXPECT_TRUE(fresh->mSettings.premultiplyAlpha);
    // The new file holds 100, 200, 50 at alpha 128, so 50, 100, 25 proves both that the file was
    // read again and that premultiplying was kept.
    EXPECT_EQ((Colors{{50, 100, 25, 128}}), drawn(*fresh));
    // The holder of the old texture keeps its pixels.
    EXPECT_EQ((Colors{{100, 50, 25, 128}}), drawn(*old));
}

TEST_F(TextureManagerTest, ResetEmptiesEverything)
{
    writePng("/tex/z.png", 1, 1, {{1, 1, 1, 255}});
    request("/tex/z.png");
    // The lock and the cursor are moved off their initial values, so the checks fail if reset()
    // leaves them alone.
    textures->memoryWarningsLocked = true;
    textures->reloadCursor = 4;
    textures->loadTextureAtlas("/tex/none.imagelist", Tavrin::SharedPtr<Tavrin::Callback>());
    textures->reset();
    EXPECT_TRUE(textures->textures.empty());
    EXPECT_TRUE(textures->textureSettings.empty());
    EXPECT_TRUE(textures->atlasCallbacks.empty());
    EXPECT_TRUE(textures->loadedAtlases.empty());
    EXPECT_FALSE(textures->memoryWarningsLocked);
    EXPECT_EQ(0, textures->reloadCursor);
}

TEST_F(TextureManagerTest, ThumbnailsAreShrunkByWholeBlocksUntilNeitherSideExceedsTheLimit)
{
    struct Row {
        int w, h, maxSide;
        float shownW, shownH;
    };
    // The block side is the smallest whole number that brings both sides, rounded up, within the
    // limit. For 10x3 within 4, blocks of 2 give 5 columns, which is too many; blocks of 3 give 4
    // columns and 1 row. For 3x12 within 5, blocks of 2 leave 6 rows, so blocks of 3 give 1x4.
    std::vector<Row> rows = {
        {8, 4, 4, 4, 2},   // halved
        {9, 3, 4, 3, 1},   // blocks of 3, the last one whole
        {10, 3, 4, 4, 1},  // blocks of 3, the last column of one pixel
        {4, 4, 4, 4, 4},   // fits: kept
        {3, 12, 5, 1, 4},  // the taller side decides
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        Row const& row = rows[i];
        SCOPED_TRACE(testing::Message() << row.w << "x" << row.h << " within " << row.maxSide);
        // Each row has its own file name, so no row is served a thumbnail cached by an earlier
        // one.
        std::string const name = "/tex/t" + std::to_string(i) + ".png";
        writePng(name, row.w, row.h, picture(row.w, row.h));
        SharedPtr<Texture> small = textures->getThumbnail(name, row.maxSide);
        ASSERT_NE(-1, small->mGLName);
        EXPECT_EQ(row.shownW, small->mContentSize.x);
        EXPECT_EQ(row.shownH, small->mContentSize.y);
    }
}

TEST_F(TextureManagerTest, ThumbnailAveragesItsBlocksAndLeavesTheFullTextureWhole)
{
    // Pixels run row by row, four to a row, so the left 2x2 block joins entries 0, 1, 4 and 5. Its
    // red is (0 + 100 + 20 + 100) / 4 = 55, and the right block's is (10 + 30 + 30 + 50) / 4 = 30.
    Colors pixels = {{0, 0, 0, 255}, {100, 200, 50, 255}, {10, 20, 30, 255}, {30, 40, 50, 255},
                     {20, 40, 60, 255}, {100, 0, 250, 255}, {30, 60, 90, 255}, {50, 60, 70, 255}};
    writePng("/tex/level.png", 4, 2, pixels);
    SharedPtr<Texture> small = textures->getThumbnail("/tex/level.png", 2);
    EXPECT_EQ((Colors{{55, 60, 90, 255}, {30, 45, 60, 255}}), drawn(*small));
    // The full-size picture is another entry: a level's grid reads it whole.
    SharedPtr<Texture> full = request("/tex/level.png");
    EXPECT_NE(small.get(), full.get());
    EXPECT_EQ(pixels, drawn(*full));
    // A repeated thumbnail request is served from the cache, which leaves two entries in all: the
    // small picture and the full one.
    EXPECT_EQ(small.get(), textures->getThumbnail("/tex/level.png", 2).get());
    EXPECT_EQ(2u, textures->textures.size());
}

TEST_F(TextureManagerTest, ThumbnailComesBackSmallAfterALostContext)
{
    writePng("/tex/r.png", 6, 6, picture(6, 6));
    SharedPtr<Texture> small = textures->getThumbnail("/tex/r.png", 3);
    Colors const before = drawn(*small);
    // 6x6 within 3 is halved to 3x3, nine pixels. The reload has to shrink the file again; a plain
    // reload would draw 36.
    ASSERT_EQ(9u, before.size());
    loseContext();
    EXPECT_EQ(1, restoreContext());
    EXPECT_EQ(before, drawn(*small));
}

// A limit of 0 means no shrinking, and the thumbnail then shares the entry of an ordinary request
// instead of adding a second copy.
TEST_F(TextureManagerTest, ThumbnailWithoutLimitIsTheSharedTexture)
{
    writePng("/tex/n.png", 2, 2, picture(2, 2));
    SharedPtr<Texture> whole = textures->getThumbnail("/tex/n.png", 0);
    EXPECT_EQ(whole.get(), request("/tex/n.png").get());
    EXPECT_EQ(2.0f, whole->mContentSize.x);
}

} // namespace
