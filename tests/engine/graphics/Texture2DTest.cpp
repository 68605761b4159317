/*
 * Checks the texture that is loaded from PNG, JPEG and raw files: padding to power-of-two storage,
 * pixel conversion and packing, placeholders, failures and requests for its pixels. The usual test
 * writes a file into a temp folder, loads it with a callback on the fixture's Receiver, draws the
 * storage one texel per pixel and compares what GL reads back with colours worked out in the test.
 * Drawing changes GL state largely through the shared cache, which has to agree with GL from the
 * start. The later part generates many kinds of image files, and damaged ones.
 */
#include "engine/graphics/Texture2D.h"

#include "engine/core/FH_StandardFileSystem.h"
#include "engine/core/MemberCallback.h"
#include "engine/graphics/GraphicsGL.h"
#include "platform/PngWriter.h"
#include "support/FileSearchScope.h"
#include "support/GLTest.h"
#include "support/ImageFiles.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <ostream>

namespace Tavrin {
// GoogleTest finds this by argument-dependent lookup, so it has to stay in Color's namespace. The
// int casts print channels as numbers; a uint8_t would come out as a character.
void PrintTo(Color const& c, std::ostream* out)
{
    *out << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}
} // namespace Tavrin

using Tavrin::Callback;
using Tavrin::Color;
using Tavrin::FileManager;
using Tavrin::SharedPtr;
using Tavrin::Texture;
using Tavrin::Texture2D;
using Tavrin::TextureSettings;
using Cache = Tavrin::GraphicsGL;
typedef std::vector<Color> Colors;

namespace {

// Background of drawn() and the answer of drawnSinglePixel() when nothing was loaded. No row of
// the pixel tables expects it, so a quad that was not drawn shows as a mismatch.
Color const CLEAR(11, 22, 33, 44);
Color const NONE(0, 0, 0, 0);

// Records what the callbacks deliver, in order of arrival, so that tests can check both the
// content and the number of answers. bind passes a bare this, so a Receiver has to outlive any
// call made through its callbacks.
struct Receiver {
    // The payload arrives as void*: a load hands over the file name as a std::string, a data
    // request a GetDataCallbackParameters record. Binding the wrong method would read one type as
    // the other.
    void onLoaded(void* p) { names.push_back(*static_cast<std::string*>(p)); }
    void onData(void* p)
    {
        auto* record = static_cast<Texture::GetDataCallbackParameters*>(p);
        textures.push_back(record->texture);
        data.push_back(record->data);
    }
    SharedPtr<Callback> loadedCallback() { return bind(&Receiver::onLoaded); }
    SharedPtr<Callback> dataCallback() { return bind(&Receiver::onData); }
    SharedPtr<Callback> bind(void (Receiver::*method)(void*))
    {
        return Tavrin::static_pointer_cast<Callback>(SharedPtr<Tavrin::MemberCallback<Receiver>>(
            new Tavrin::MemberCallback<Receiver>(this, method)));
    }
    std::vector<std::string> names;
    std::vector<Texture*> textures;
    // Holds shared pointers, not copies of the pixels, so tests can compare a buffer's address
    // with the texture's mData. A null entry stands for a request answered without pixels.
    std::vector<Texture::ColorBuffer> data;
};

// Nearest filtering keeps neighbouring texels from mixing, so drawn() can be compared exactly. The
// default minFilter is GL_LINEAR.
TextureSettings nearest()
{
    TextureSettings settings;
    settings.minFilter = GL_NEAREST;
    settings.magFilter = GL_NEAREST;
    return settings;
}

// A w by h picture whose every pixel differs.
Colors picture(int w, int h)
{
    // Channels wrap modulo 256 in wide pictures: at x = 7 red is 10 + 280 = 290, stored as 34.
    Colors pixels;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels.push_back(Color(uint8_t(10 + 40 * x), uint8_t(20 + 30 * y), uint8_t(200 - 7 * (x + y)),
                                   uint8_t(255 - 11 * x - y)));
    return pixels;
}

// The picture padded to W by H with transparent black.
Colors padded(Colors const& pixels, int w, int h, int W, int H)
{
    // Rows start at y * w in the picture and at y * W in the storage. For 3 by 5 in 4 by 8, the
    // pixel at (2, 1) moves from index 5 to index 6.
    Colors out(size_t(W) * H, NONE);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            out[size_t(y) * W + x] = pixels[size_t(y) * w + x];
    return out;
}

// A 4-, 5- or 6-bit channel widened to 8 bits by repeating its high bits, as
// the software renderer reads 16-bit texels back.
uint8_t widen(unsigned value, unsigned bits)
{
    // Five bits with value 16 give (16 << 3) | (16 >> 2) = 128 | 4 = 132; four bits with value 7
    // give 0x77. The largest value of a channel comes out as 255. bits must be at least 4, because
    // 2 * bits - 8 would wrap around below that.
    return uint8_t((value << (8 - bits)) | (value >> (2 * bits - 8)));
}

std::string rawHeader(unsigned char colorspace, unsigned width, unsigned height, unsigned char version = 1)
{
    // Builds 16 bytes: four of signature, version, colour space, width and height as two bytes
    // each with the low byte first, and six zeros. 40000 is 0x9C40 and is written as 0x40, 0x9C.
    // The size is that of the picture; the texels that tests append must fill the power-of-two
    // storage. The zeros come from the count constructor, since a literal would end at its first
    // zero.
    std::string header = "TAVT";
    header += char(version);
    header += char(colorspace);
    header += char(width & 0xFF);
    header += char(width >> 8);
    header += char(height & 0xFF);
    header += char(height >> 8);
    header += std::string(6, '\0');
    return header;
}

std::string texels16(std::vector<uint16_t> const& texels)
{
    // Low byte first: 0xF800 becomes 0x00, 0xF8.
    std::string bytes;
    for (uint16_t t : texels) {
        bytes += char(t & 0xFF);
        bytes += char(t >> 8);
    }
    return bytes;
}

class Texture2DTest : public TestSupport::GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        // A fatal assertion in the base SetUp leaves that function but not this one, so it has to
        // be asked for here. manager is then still null, which tells TearDown that there is no
        // scope to end.
        if (HasFatalFailure())
            return;
        manager = FileManager::getInstancePtr();
        scope.reset(new TestSupport::FileSearchScope(content.path(), {"-HD", ""}));
        // Start from a record that matches GL.
        Cache::getState() = Cache::State();
    }
    void TearDown() override
    {
        if (manager == nullptr)
            return;
        // Ends the search scope while its folder still exists. content is declared after scope, so
        // in the destructor the folder would go first.
        scope.reset();
    }

    // name is a content path ("/tex/a.png"); the file goes below the temp folder.
    void writePng(std::string const& name, int w, int h, Colors const& pixels)
    {
        std::vector<uint8_t> rgba;
        for (Color const& c : pixels)
            rgba.insert(rgba.end(), {c.r, c.g, c.b, c.a});
        std::vector<uint8_t> png = Ovtv::PngWriter::encode(w, h, rgba.data());
        // ASSERT needs a function that returns void, and it leaves this helper, not the test that
        // called it.
        ASSERT_FALSE(png.empty());
        // Drops the leading slash: "/tex/a.png" is written as "tex/a.png" below the temp folder.
        content.write(name.substr(1), std::string(png.begin(), png.end()));
    }

    SharedPtr<Texture2D> load(std::string const& name, TextureSettings const& settings = nearest())
    {
        SharedPtr<Texture2D> texture = Tavrin::createTexture2D(name, settings);
        // Creating the texture does not load it; this call does. Tests look at the receiver and
        // the GL name straight after it, so the answer has to come before it returns.
        texture->loadFromFile(receiver.loadedCallback(), FileManager::PLATFORM_TAGGED_FIRST);
        return texture;
    }

    SharedPtr<Texture2D> loadPng(int w, int h, Colors const& pixels, TextureSettings const& settings = nearest())
    {
        // The name is fixed, so a second call in the same test overwrites the file of the first.
        writePng("/tex/picture.png", w, h, pixels);
        return load("/tex/picture.png", settings);
    }

    int totalReads() const
    {
        // Sums over all names, so a read of a placeholder or of a tagged name counts as well.
        int total = 0;
        for (auto const& entry : manager->getReadCounts())
            total += entry.second;
        return total;
    }

    // Draws the whole storage one texel per pixel; texel row 0 (the top of the
    // picture) lands on the bottom row, which readPixels gives first.
    Colors drawn(Texture const& texture)
    {
        // The quad and the read-back both start at (0, 0), so the storage must not be larger than
        // the GL context's surface. An unloaded texture has size 0 and would give an empty result.
        int const w = texture.mWidth;
        int const h = texture.mHeight;
        glClearColor(CLEAR.r / 255.0f, CLEAR.g / 255.0f, CLEAR.b / 255.0f, CLEAR.a / 255.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrthof(0, TestSupport::GLContext::WIDTH, 0, TestSupport::GLContext::HEIGHT, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // These go through the cache instead of plain GL calls, so that its record still matches
        // GL when the texture code uses it next.
        Cache::setViewport(0, 0, TestSupport::GLContext::WIDTH, TestSupport::GLContext::HEIGHT);
        Cache::setBlendingEnabled(false);
        Cache::setActiveTextureUnit(0);
        Cache::setTextureEnabled(true);
        Cache::bindTexture(static_cast<unsigned>(texture.mGLName));
        // White as vertex colour leaves a modulated texel as it is, and blending is off, so the
        // four channels arrive in the frame buffer as stored, alpha included.
        Cache::setVertexColorBlendMode(Tavrin::VCBM_MODULATE);
        Cache::setVertexArrayEnabled(true);
        Cache::setTexCoordArrayEnabled(true);
        Cache::setColorArrayEnabled(false);
        glColor4f(1, 1, 1, 1);
        float const vertices[] = {0, 0, float(w), 0, 0, float(h), float(w), float(h)};
        // The coordinates run over the whole storage, not up to mMaxUV, so the padding is drawn
        // and checked too.
        float const uvs[] = {0, 0, 1, 0, 0, 1, 1, 1};
        glVertexPointer(2, GL_FLOAT, 0, vertices);
        glTexCoordPointer(2, GL_FLOAT, 0, uvs);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        std::vector<uint8_t> bytes = gl().readPixels(0, 0, w, h);
        Colors out;
        for (size_t i = 0; i + 3 < bytes.size(); i += 4)
            out.push_back(Color(bytes[i], bytes[i + 1], bytes[i + 2], bytes[i + 3]));
        return out;
    }

    Color drawnSinglePixel(Color const& pixel, TextureSettings const& settings)
    {
        SharedPtr<Texture2D> texture = loadPng(1, 1, {pixel}, settings);
        // Without this, drawn() would return an empty vector for a texture of size 0 and [0] would
        // read past its end.
        if (texture->mGLName == -1)
            return CLEAR;
        return drawn(*texture)[0];
    }

    FileManager* manager = nullptr;
    std::unique_ptr<TestSupport::FileSearchScope> scope;
    TestSupport::TempDir content;
    Receiver receiver;
};

struct SizeRow {
    int w, h, W, H;
};

TEST_F(Texture2DTest, PicturesArePaddedToPowersOfTwoWithTransparentBlack)
{
    // Each side is rounded up to a power of two on its own: 5 by 3 becomes 8 by 4. A side that is
    // one already stays, as in 4 by 2 and 1 by 1.
    std::vector<SizeRow> rows = {{3, 5, 4, 8}, {1, 1, 1, 1}, {4, 2, 4, 2}, {5, 3, 8, 4}, {100, 60, 128, 64}};
    for (SizeRow const& row : rows) {
        SCOPED_TRACE(testing::Message() << row.w << "x" << row.h);
        // One receiver serves all rows, so names from the row before must go.
        receiver.names.clear();
        Colors pixels = picture(row.w, row.h);
        SharedPtr<Texture2D> texture = loadPng(row.w, row.h, pixels);
        ASSERT_NE(-1, texture->mGLName);
        EXPECT_EQ(row.W, texture->mWidth);
        EXPECT_EQ(row.H, texture->mHeight);
        EXPECT_EQ(Tavrin::Vector2(float(row.w), float(row.h)), texture->mContentSize);
        // The corner of the picture within its storage: 100 / 128 = 0.78125 and 60 / 64 = 0.9375.
        EXPECT_EQ(Tavrin::Vector2(float(row.w) / row.W, float(row.h) / row.H), texture->mMaxUV);
        EXPECT_EQ(Tavrin::Vector2::Zero, texture->mMinUV);
        EXPECT_EQ(std::vector<std::string>{"/tex/picture.png"}, receiver.names);
        EXPECT_EQ(padded(pixels, row.w, row.h, row.W, row.H), drawn(*texture));
    }
}

TEST_F(Texture2DTest, ThreeByFiveGivesTheDocumentedCorner)
{
    SharedPtr<Texture2D> texture = loadPng(3, 5, picture(3, 5));
    EXPECT_EQ(Tavrin::Vector2(0.75f, 0.625f), texture->mMaxUV);
}

struct PixelRow {
    char const* what;
    bool premultiply;
    float alphaScale;
    bool greyscale;
    Color in;
    Color out;
};

TEST_F(Texture2DTest, PremultiplyAlphaScaleAndGreyscaleInRgba8888)
{
    // Alpha 128 scaled by 0.5 is 64, and 200 * 64 / 255 = 50.2 is cut to 50. For alpha 253 the
    // factor 126.5 reaches the colours uncut: 200 * 126.5 / 255 = 99.2 gives 99, where 126 would
    // give 98. Alpha 254 and 255 are left unscaled, so 200 * 254 / 255 gives 199. The grey rows
    // fit weights of 0.30, 0.59 and 0.11 cut to whole numbers: 76.5, 150.45 and 28.05 become 76,
    // 150 and 28.
    std::vector<PixelRow> rows = {
        {"scaled", true, 0.5f, false, {200, 100, 50, 128}, {50, 25, 12, 64}},
        {"opaque alpha is not scaled", true, 0.5f, false, {200, 100, 50, 255}, {200, 100, 50, 255}},
        {"alpha 254 is not scaled", true, 0.5f, false, {200, 100, 50, 254}, {199, 99, 49, 254}},
        {"alpha 253 is scaled", true, 0.5f, false, {200, 100, 50, 253}, {99, 49, 24, 126}},
        {"scale 1", true, 1.0f, false, {200, 100, 50, 128}, {100, 50, 25, 128}},
        {"scale above 1 does nothing", true, 2.0f, false, {200, 100, 50, 128}, {100, 50, 25, 128}},
        {"transparent", true, 0.5f, false, {200, 100, 50, 0}, {0, 0, 0, 0}},
        {"scale without premultiply does nothing", false, 0.5f, false, {200, 100, 50, 128}, {200, 100, 50, 128}},
        {"grey red", false, 1.0f, true, {255, 0, 0, 77}, {76, 76, 76, 77}},
        {"grey green", false, 1.0f, true, {0, 255, 0, 9}, {150, 150, 150, 9}},
        {"grey blue", false, 1.0f, true, {0, 0, 255, 255}, {28, 28, 28, 255}},
        {"grey before premultiply", true, 1.0f, true, {255, 0, 0, 128}, {38, 38, 38, 128}},
    };
    for (PixelRow const& row : rows) {
        SCOPED_TRACE(row.what);
        TextureSettings settings = nearest();
        settings.premultiplyAlpha = row.premultiply;
        settings.alphaScale = row.alphaScale;
        settings.greyscale = row.greyscale;
        EXPECT_EQ(row.out, drawnSinglePixel(row.in, settings));
    }
}

struct SixteenBitRow {
    char const* what;
    Tavrin::TextureInMemoryColorspace colorspace;
    bool premultiply;
    bool greyscale;
    Color in;
    Color out; // what GL gives back for the packed texel
};

TEST_F(Texture2DTest, SixteenBitFormatsPackAsConfigured)
{
    using namespace Tavrin;
    // Packing cuts low bits: 0x84 >> 2 = 33 in six bits reads back as 134. Premultiplying comes
    // first, so 200, 100, 50 at alpha 128 are packed from 100, 50, 25. The single alpha bit is set
    // above 128, not at it. In 4444, alpha 0x1F loses its low bits before it multiplies: 250 * 16
    // / 255 is 15, which packs to 0, while a factor of 31 would give 30 and pack to 1. 565 has no
    // alpha and reads back opaque.
    std::vector<SixteenBitRow> rows = {
        {"565", TIMC_RGB_565, false, false, {0xFF, 0x84, 0x10, 0x80}, {255, widen(0x84 >> 2, 6), widen(2, 5), 255}},
        {"565 premultiplied", TIMC_RGB_565, true, false, {200, 100, 50, 128},
         {widen(100 >> 3, 5), widen(50 >> 2, 6), widen(25 >> 3, 5), 255}},
        {"5551 alpha 128 is clear", TIMC_RGBA_5551, false, false, {0x84, 0x84, 0xFF, 128},
         {widen(0x84 >> 3, 5), widen(0x84 >> 3, 5), 255, 0}},
        {"5551 alpha 129 is set", TIMC_RGBA_5551, false, false, {0x84, 0x84, 0xFF, 129},
         {widen(0x84 >> 3, 5), widen(0x84 >> 3, 5), 255, 255}},
        {"4444", TIMC_RGBA_4444, false, false, {0x12, 0x34, 0x56, 0x78}, {0x11, 0x33, 0x55, 0x77}},
        // The factor is 16 / 255, not 31 / 255: every channel stays below 16.
        {"4444 premultiplied with cleared low alpha bits", TIMC_RGBA_4444, true, false, {250, 200, 140, 0x1F},
         {0, 0, 0, 0x11}},
        {"4444 grey", TIMC_RGBA_4444, false, true, {255, 0, 0, 255}, {0x44, 0x44, 0x44, 0xFF}},
    };
    for (SixteenBitRow const& row : rows) {
        SCOPED_TRACE(row.what);
        TextureSettings settings = nearest();
        settings.colorspace = row.colorspace;
        settings.premultiplyAlpha = row.premultiply;
        settings.greyscale = row.greyscale;
        EXPECT_EQ(row.out, drawnSinglePixel(row.in, settings));
    }
}

TEST_F(Texture2DTest, SixteenBitPaddingIsZeroAndNarrowRowsStayAligned)
{
    struct Row {
        Tavrin::TextureInMemoryColorspace colorspace;
        Color padding;
    };
    // The padding texel is zero in all three formats, but 565 stores no alpha, so there it reads
    // back as opaque black. The picture uses black and white because those survive each format
    // unchanged.
    std::vector<Row> rows = {{Tavrin::TIMC_RGB_565, {0, 0, 0, 255}},
                             {Tavrin::TIMC_RGBA_5551, NONE},
                             {Tavrin::TIMC_RGBA_4444, NONE}};
    // One column, so every 16-bit row is two bytes long.
    Colors pixels = {{255, 255, 255, 255}, {0, 0, 0, 255}, {255, 255, 255, 255}};
    for (Row const& row : rows) {
        SCOPED_TRACE(row.colorspace);
        TextureSettings settings = nearest();
        settings.colorspace = row.colorspace;
        // GL's default unpack alignment is 4 bytes. Read that way, the second row would be taken
        // from byte 4 instead of byte 2, and white and black would land in the wrong rows.
        SharedPtr<Texture2D> texture = loadPng(1, 3, pixels, settings);
        ASSERT_EQ(1, texture->mWidth);
        ASSERT_EQ(4, texture->mHeight);
        Colors expected = pixels;
        // Three rows are stored as four, so one texel of padding follows the picture.
        expected.push_back(row.padding);
        EXPECT_EQ(expected, drawn(*texture));
    }
}

TEST_F(Texture2DTest, AppliesFiltersAndWrapsToTheGLTexture)
{
    TextureSettings settings;
    settings.minFilter = GL_LINEAR_MIPMAP_NEAREST;
    settings.magFilter = GL_NEAREST;
    settings.wrapU = GL_REPEAT;
    settings.wrapV = GL_CLAMP_TO_EDGE;
    SharedPtr<Texture2D> texture = loadPng(2, 2, picture(2, 2), settings);
    // Changes two settings after the load and leaves two alone, so the expected values cover both
    // what the load set and what _applySettings sets again.
    texture->mSettings.wrapV = GL_REPEAT;
    texture->mSettings.minFilter = GL_NEAREST;
    texture->_applySettings();
    // glGetTexParameteriv answers for the bound texture, so it has to be this one.
    Cache::bindTexture(static_cast<unsigned>(texture->mGLName));
    std::vector<std::pair<GLenum, GLint>> expected = {{GL_TEXTURE_MIN_FILTER, GL_NEAREST},
                                                      {GL_TEXTURE_MAG_FILTER, GL_NEAREST},
                                                      {GL_TEXTURE_WRAP_S, GL_REPEAT},
                                                      {GL_TEXTURE_WRAP_T, GL_REPEAT}};
    for (auto const& parameter : expected) {
        GLint value = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, parameter.first, &value);
        EXPECT_EQ(parameter.second, value) << std::hex << parameter.first;
    }
}

TEST_F(Texture2DTest, MissingFileLoadsThePlaceholderOfItsOwnFolder)
{
    Colors placeholder = {{255, 0, 255, 255}, {0, 0, 0, 255}, {0, 0, 0, 255}, {255, 0, 255, 255}};
    // The two placeholders differ in size: a width of 2 shows that the one beside the missing file
    // was taken, not the one at the top.
    writePng("/tex/NO_TEX.png", 2, 2, placeholder);
    writePng("/NO_TEX.png", 1, 1, {{1, 2, 3, 4}});
    TestSupport::LogCapture log;
    SharedPtr<Texture2D> texture = load("/tex/missing.png");
    ASSERT_NE(-1, texture->mGLName);
    EXPECT_EQ("/tex/missing.png", texture->getFileName());
    EXPECT_EQ(std::vector<std::string>{"/tex/missing.png"}, receiver.names);
    EXPECT_EQ(2, texture->mWidth);
    EXPECT_EQ(placeholder, drawn(*texture));
    EXPECT_TRUE(log.contains("placeholder"));
}

TEST_F(Texture2DTest, PlaceholderIsTriedWithThePlatformTagFirst)
{
    // The tag goes before the extension and "-HD" is first in the fixture's list. Sizes 1 and 2
    // tell the two files apart.
    writePng("/tex/NO_TEX-HD.png", 1, 1, {{9, 8, 7, 255}});
    writePng("/tex/NO_TEX.png", 2, 2, picture(2, 2));
    SharedPtr<Texture2D> texture = load("/tex/missing.png");
    EXPECT_EQ(1, texture->mWidth);
}

// Nobody waits for ever: the callback is answered with the texture's own name
// and the texture stays without GL texture, which is how the failure shows.
TEST_F(Texture2DTest, LoadsWithoutPictureStillAnswerTheCallbackOnce)
{
    struct Row {
        char const* what;
        std::string name;
        std::vector<std::string> tags;
        std::string file; // written under name when not empty
        char const* diagnostic;
    };
    // The cut PNG is built with an explicit length of 10, as its last two bytes are zeros that
    // would end a plain literal. A 3 by 5 raw picture needs its whole 4 by 8 storage, 4 * 8 * 4 =
    // 128 bytes, and gets 127. The wide raw file holds all 65536 texels of two bytes, so its size
    // alone is the reason for the refusal.
    std::vector<Row> rows = {
        {"missing, no placeholder", "/tex/missing.png", {"-HD", ""}, "", "nor its placeholder"},
        {"missing, no placeholder, tagged names only", "/tex/missing.png", {"-HD"}, "", "nor its placeholder"},
        {"the placeholder itself missing", "/tex/NO_TEX.png", {"-HD", ""}, "", "nor its placeholder"},
        {"not an image", "/tex/junk.png", {"-HD", ""}, "this is not a picture", "does not decode"},
        {"truncated PNG", "/tex/cut.png", {"-HD", ""}, std::string("\x89PNG\r\n\x1a\n\0\0", 10), "does not decode"},
        {"raw file, bad version", "/tex/bad.tavtex", {"-HD", ""}, rawHeader(0, 1, 1, 2) + std::string(4, 'x'),
         "Raw texture file refused"},
        {"raw file, short texels", "/tex/short.tavtex", {"-HD", ""}, rawHeader(0, 3, 5) + std::string(4 * 8 * 4 - 1, 'x'),
         "Raw texture file refused"},
        // 40000 wide is stored 65536 wide: past any GL_MAX_TEXTURE_SIZE of this class of device.
        {"raw file, wider than GL holds", "/tex/wide.tavtex", {"-HD", ""},
         rawHeader(1, 40000, 1) + std::string(65536 * 2, 'x'), "larger than GL can hold"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row gets its own folder, so a file written for one row cannot be found by the next.
        TestSupport::TempDir folder;
        scope->setFolder(folder.path());
        manager->setPlatformTags(row.tags);
        if (!row.file.empty())
            folder.write(row.name.substr(1), row.file);
        receiver.names.clear();
        TestSupport::LogCapture log;
        SharedPtr<Texture2D> texture = load(row.name);
        EXPECT_EQ(-1, texture->mGLName);
        EXPECT_EQ(0, texture->mWidth);
        EXPECT_EQ(std::vector<std::string>{row.name}, receiver.names);
        EXPECT_TRUE(log.contains(row.diagnostic));
    }
}

TEST_F(Texture2DTest, UndecodableFileKeepsTheSizesOfTheEarlierLoad)
{
    SharedPtr<Texture2D> texture = loadPng(3, 5, picture(3, 5));
    ASSERT_NE(-1, texture->mGLName);
    content.write("tex/picture.png", "garbage");
    texture->reload(receiver.loadedCallback(), FileManager::PLATFORM_TAGGED_FIRST);
    // After a failed reload the sizes still describe the earlier picture, so mGLName is the field
    // that tells whether there is something to draw.
    EXPECT_EQ(-1, texture->mGLName);
    EXPECT_EQ(4, texture->mWidth);
    EXPECT_EQ(8, texture->mHeight);
    EXPECT_EQ(2u, receiver.names.size());
}

TEST_F(Texture2DTest, EmptyLoadCallbackIsAllowed)
{
    writePng("/tex/a.png", 2, 2, picture(2, 2));
    SharedPtr<Texture2D> texture = Tavrin::createTexture2D("/tex/a.png");
    texture->loadFromFile(SharedPtr<Callback>(), FileManager::PLATFORM_TAGGED_FIRST);
    EXPECT_NE(-1, texture->mGLName);
    SharedPtr<Texture2D> missing = Tavrin::createTexture2D("/tex/none.png");
    missing->loadFromFile(SharedPtr<Callback>(), FileManager::PLATFORM_TAGGED_FIRST);
    EXPECT_EQ(-1, missing->mGLName);
}

TEST_F(Texture2DTest, CreatedTexturesStartUnloadedWithDefaults)
{
    SharedPtr<Texture2D> texture = Tavrin::createTexture2D("/tex/a.png");
    // A count of 1 shows that creating a texture does not register it with another owner.
    EXPECT_EQ(1, texture.getCount());
    EXPECT_EQ(-1, texture->mGLName);
    EXPECT_EQ(Texture::TT_TEXTURE2D, texture->mTextureType);
    EXPECT_EQ(Texture2D::SK_IMAGE, texture->mSourceKind);
    EXPECT_EQ(FileManager::PLATFORM_TAGGED_FIRST, texture->mPlatformPolicy);
    EXPECT_TRUE(texture->mLoadedCallback.isNull());
    EXPECT_TRUE(texture->mDataCallback.isNull());
    EXPECT_EQ(GL_LINEAR, texture->mSettings.minFilter);
    TextureSettings settings;
    settings.colorspace = Tavrin::TIMC_RGBA_4444;
    EXPECT_EQ(Tavrin::TIMC_RGBA_4444, Tavrin::createTexture2D("/tex/a.png", settings)->mSettings.colorspace);
}

TEST_F(Texture2DTest, RawFileReportsStoredSizeAndStorage)
{
    // The header says 100 by 60, but the texels fill the storage of 128 by 64 at four bytes each.
    // A file with 100 * 60 texels would be too short.
    content.write("tex/big.tavtex", rawHeader(0, 100, 60) + std::string(128 * 64 * 4, '\x40'));
    SharedPtr<Texture2D> texture = load("/tex/big.tavtex");
    ASSERT_NE(-1, texture->mGLName);
    EXPECT_EQ(Texture2D::SK_RAW, texture->mSourceKind);
    EXPECT_EQ(Tavrin::Vector2(100, 60), texture->mContentSize);
    EXPECT_EQ(128, texture->mWidth);
    EXPECT_EQ(64, texture->mHeight);
    EXPECT_EQ(Tavrin::Vector2(0.78125f, 0.9375f), texture->mMaxUV);
    EXPECT_EQ(std::vector<std::string>{"/tex/big.tavtex"}, receiver.names);
}

TEST_F(Texture2DTest, RawTexelsGoUpAsStoredInTheFilesColourSpace)
{
    struct Row {
        char const* what;
        unsigned char colorspace;
        std::string texels; // 2 by 1
        Colors out;
    };
    // In 565, 0xF800 sets the five high bits, red, and 0x001F the five low ones, blue. In 5551
    // alpha is the lowest bit: 0x07C1 is green 31 with alpha 1, and 0x003E is blue 31 with alpha
    // 0. In 4444 each hex digit is a channel, red first, so 0x1234 reads back as 0x11, 0x22, 0x33,
    // 0x44.
    std::vector<Row> rows = {
        {"8888", 0, std::string("\xC8\x64\x32\x80\x01\x02\x03\x04", 8), {{200, 100, 50, 128}, {1, 2, 3, 4}}},
        {"565", 1, texels16({0xF800, 0x001F}), {{255, 0, 0, 255}, {0, 0, 255, 255}}},
        {"5551", 2, texels16({0x07C1, 0x003E}), {{0, 255, 0, 255}, {0, 0, 255, 0}}},
        {"4444", 3, texels16({0x1234, 0xF00F}), {{0x11, 0x22, 0x33, 0x44}, {0xFF, 0, 0, 0xFF}}},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        content.write("tex/raw.tavtex", rawHeader(row.colorspace, 2, 1) + row.texels);
        // Settings that would change decoded pixels leave raw texels alone.
        TextureSettings settings = nearest();
        settings.premultiplyAlpha = true;
        settings.alphaScale = 0.5f;
        settings.greyscale = true;
        SharedPtr<Texture2D> texture = load("/tex/raw.tavtex", settings);
        ASSERT_NE(-1, texture->mGLName);
        EXPECT_EQ(row.colorspace, texture->mSettings.colorspace);
        // needsReload is set in the three 16-bit rows and stays false for colour space 0, which
        // matches the settings the texture was made with.
        EXPECT_EQ(row.colorspace != 0, texture->mSettings.needsReload);
        EXPECT_EQ(row.out, drawn(*texture));
    }
}

TEST_F(Texture2DTest, RawFileColourSpaceReplacesTheConfiguredOne)
{
    content.write("tex/raw.tavtex", rawHeader(1, 1, 1) + texels16({0xFFFF}));
    SharedPtr<Texture2D> texture = load("/tex/raw.tavtex");
    EXPECT_EQ(Tavrin::TIMC_RGB_565, texture->mSettings.colorspace);
    EXPECT_TRUE(texture->mSettings.needsReload);
}

TEST_F(Texture2DTest, DataRequestReadsOnceThenAnswersFromTheKeptPixels)
{
    Colors pixels = picture(3, 5);
    SharedPtr<Texture2D> texture = loadPng(3, 5, pixels);
    int32_t const name = texture->mGLName;
    int const readsBefore = totalReads();
    texture->_getData(receiver.dataCallback());
    // The load did not keep its pixels in memory, so the first request reads the file again. The
    // second finds mData filled and reads nothing.
    EXPECT_EQ(readsBefore + 1, totalReads());
    ASSERT_EQ(1u, receiver.data.size());
    EXPECT_EQ(texture.get(), receiver.textures[0]);
    ASSERT_FALSE(receiver.data[0].isNull());
    // The pixels come at storage size, 4 by 8 with padding, so an index into them uses mWidth as
    // the row length, not the width of the picture.
    EXPECT_EQ(padded(pixels, 3, 5, 4, 8), *receiver.data[0]);
    // The receiver shares the texture's own buffer. Writing through that pointer would change the
    // kept pixels as well.
    EXPECT_EQ(receiver.data[0].get(), texture->mData.get());
    EXPECT_EQ(name, texture->mGLName);
    EXPECT_EQ(1u, receiver.names.size()) << "a data request is no load";

    texture->_getData(receiver.dataCallback());
    EXPECT_EQ(readsBefore + 1, totalReads());
    ASSERT_EQ(2u, receiver.data.size());
    EXPECT_EQ(texture->mData.get(), receiver.data[1].get());
}

TEST_F(Texture2DTest, DataRequestWithoutPixelsToGiveIsAnsweredEmpty)
{
    struct Row {
        char const* what;
        std::string name;
        std::string file;
        Tavrin::TextureInMemoryColorspace colorspace;
    };
    std::vector<uint8_t> rgba(4, 200);
    std::vector<uint8_t> png = Ovtv::PngWriter::encode(1, 1, rgba.data());
    // The raw row is complete, four bytes for one 8888 texel, so it is answered empty because of
    // its kind and not because of damage. The first row holds a good PNG and differs by its 16-bit
    // colour space.
    std::vector<Row> rows = {
        {"16-bit texture", "/tex/a.png", std::string(png.begin(), png.end()), Tavrin::TIMC_RGBA_4444},
        {"raw file", "/tex/a.tavtex", rawHeader(0, 1, 1) + "abcd", Tavrin::TIMC_RGBA_8888},
        {"not an image", "/tex/a.png", "junk", Tavrin::TIMC_RGBA_8888},
        {"missing without placeholder", "/tex/gone.png", "", Tavrin::TIMC_RGBA_8888},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        TestSupport::TempDir folder;
        scope->setFolder(folder.path());
        if (!row.file.empty())
            folder.write(row.name.substr(1), row.file);
        TextureSettings settings = nearest();
        settings.colorspace = row.colorspace;
        // The texture is created but not loaded, so a GL name found afterwards could come from
        // nowhere but the data request.
        SharedPtr<Texture2D> texture = Tavrin::createTexture2D(row.name, settings);
        Receiver data;
        texture->_getData(data.dataCallback());
        ASSERT_EQ(1u, data.data.size());
        EXPECT_TRUE(data.data[0].isNull());
        EXPECT_TRUE(texture->mData.isNull());
        EXPECT_EQ(-1, texture->mGLName) << "a data request makes no GL texture";
    }
}

TEST_F(Texture2DTest, DataRequestOnAMissingFileKeepsThePlaceholderPixels)
{
    Colors placeholder = {{255, 0, 255, 255}};
    writePng("/tex/NO_TEX.png", 1, 1, placeholder);
    SharedPtr<Texture2D> texture = Tavrin::createTexture2D("/tex/missing.png", nearest());
    texture->_getData(receiver.dataCallback());
    ASSERT_EQ(1u, receiver.data.size());
    ASSERT_FALSE(receiver.data[0].isNull());
    EXPECT_EQ(placeholder, *receiver.data[0]);
    EXPECT_EQ(-1, texture->mGLName);
}

TEST_F(Texture2DTest, SetDataReplacesTheKeptPixelsAndUploadsThem)
{
    SharedPtr<Texture2D> texture = loadPng(2, 2, picture(2, 2));
    // setData changes pixels that are already kept, so they have to be requested first. Without
    // them the call is refused, as the unloaded texture in the refusal test shows.
    texture->_getData(receiver.dataCallback());
    Colors replacement = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}};
    texture->setData(Texture::ColorBuffer(new Colors(replacement)));
    EXPECT_EQ(replacement, *texture->mData);
    EXPECT_EQ(replacement, drawn(*texture));
}

TEST_F(Texture2DTest, SetDataRectangleCopiesRowsIntoPlace)
{
    SharedPtr<Texture2D> texture = loadPng(4, 4, Colors(16, NONE));
    texture->_getData(receiver.dataCallback());
    // A 3-wide source; its 2 by 2 block at (1, 0) goes to (2, 1).
    Colors source = {{1, 1, 1, 1}, {2, 2, 2, 2}, {3, 3, 3, 3}, {4, 4, 4, 4}, {5, 5, 5, 5}, {6, 6, 6, 6}};
    // Arguments after the buffer: source x and y, target x and y, width and height, and the length
    // of a source row. Source index is y * 3 + x, so the block takes 1, 2, 4 and 5; target index
    // is y * 4 + x, so they land at 6, 7, 10 and 11.
    texture->setData(Texture::ColorBuffer(new Colors(source)), 1, 0, 2, 1, 2, 2, 3);
    Colors expected(16, NONE);
    expected[1 * 4 + 2] = source[1];
    expected[1 * 4 + 3] = source[2];
    expected[2 * 4 + 2] = source[4];
    expected[2 * 4 + 3] = source[5];
    EXPECT_EQ(expected, *texture->mData);
    EXPECT_EQ(expected, drawn(*texture));
}

TEST_F(Texture2DTest, SetDataRefusesWhatDoesNotFit)
{
    SharedPtr<Texture2D> unloaded = Tavrin::createTexture2D("/tex/none.png");
    SharedPtr<Texture2D> texture = loadPng(2, 2, picture(2, 2));
    texture->_getData(receiver.dataCallback());
    // A copy of the colours and not of the pointer, so a refused call that still wrote something
    // would show.
    Colors const kept = *texture->mData;
    Texture::ColorBuffer four(new Colors(4, Color(9, 9, 9, 9)));
    struct Row {
        char const* what;
        std::function<void()> call;
    };
    // The kept picture has four colours. A source row of 2 that starts at (1, 1) begins at index 3
    // and would read index 4, one past the end; the target row at (1, 1) would write there in the
    // same way.
    std::vector<Row> rows = {
        {"too few colours", [&] { texture->setData(Texture::ColorBuffer(new Colors(3))); }},
        {"too many colours", [&] { texture->setData(Texture::ColorBuffer(new Colors(5))); }},
        {"no data", [&] { texture->setData(Texture::ColorBuffer()); }},
        {"source row past the end", [&] { texture->setData(four, 1, 1, 0, 0, 2, 1, 2); }},
        {"target row past the end", [&] { texture->setData(four, 0, 0, 1, 1, 2, 1, 2); }},
        {"negative start", [&] { texture->setData(four, -1, 0, 0, 0, 1, 1, 2); }},
        {"negative width", [&] { texture->setData(four, 0, 0, 0, 0, -1, 1, 2); }},
        {"no kept pixels", [&] { unloaded->setData(four); }},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        TestSupport::LogCapture log;
        row.call();
        EXPECT_EQ(kept, *texture->mData);
        EXPECT_GE(log.countAtLeast(Tavrin::Logger::LOG_WARNING), 1u);
    }
    // A height of 0 is inside the bounds and copies nothing.
    texture->setData(four, 0, 0, 0, 0, 2, 0, 2);
    EXPECT_EQ(kept, *texture->mData) << "no rows copy nothing";
}

TEST_F(Texture2DTest, ReloadReadsTheFileAgainAndReallyBindsTheNewTexture)
{
    SharedPtr<Texture2D> texture = loadPng(2, 2, picture(2, 2));
    Colors second = {{7, 7, 7, 7}, {8, 8, 8, 8}, {9, 9, 9, 9}, {10, 10, 10, 10}};
    writePng("/tex/picture.png", 2, 2, second);
    texture->reload(receiver.loadedCallback(), FileManager::PLATFORM_TAGGED_FIRST);
    ASSERT_NE(-1, texture->mGLName);
    EXPECT_EQ(2u, receiver.names.size());
    // Deleting a bound texture unbinds it, and GL may give its name out again. A cache record that
    // still held the old name would then look right while nothing is bound, so the binding is
    // asked from GL itself.
    GLint bound = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(texture->mGLName, bound) << "the cache and GL agree on the binding";
    EXPECT_EQ(second, drawn(*texture));
}

TEST_F(Texture2DTest, DestroyingATextureDeletesItsGLTexture)
{
    GLuint name = 0;
    {
        SharedPtr<Texture2D> texture = loadPng(2, 2, picture(2, 2));
        // The name has to be copied out, as the texture is gone when it is checked.
        name = static_cast<GLuint>(texture->mGLName);
        ASSERT_EQ(GL_TRUE, glIsTexture(name));
    }
    EXPECT_EQ(GL_FALSE, glIsTexture(name));
    // GL falls back to texture 0 when a bound texture is deleted, and the cache's record has to
    // follow.
    EXPECT_EQ(0u, Cache::getState().textureUnits[0].boundTexture);
}

TEST_F(Texture2DTest, BufferFromImageDataCopiesRgbaBytes)
{
    unsigned char bytes[] = {1, 2, 3, 4, 5, 6, 7, 8};
    Texture::ColorBuffer buffer = Texture2D::bufferFromImageData(bytes, 2, 1);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ((Colors{{1, 2, 3, 4}, {5, 6, 7, 8}}), *buffer);
}

} // namespace

// --- Every kind of PNG and JPEG that image tools write, and damaged ones.

namespace {

using TestSupport::Bytes;
using TestSupport::ImageFiles;

int const IMAGE_W = 13; // odd sizes give every interlace pass some pixels
int const IMAGE_H = 11;

// Sample values that differ across the picture and between channels, so a
// swapped row or channel shows; 16-bit ones also differ in their low byte.
uint16_t sampleAt(int x, int y, int channel, int bitDepth)
{
    // At (1, 1) in channel 0 this is 37 + 71 + 5 = 113. Four bits keep the top of it, 113 >> 4 =
    // 7; sixteen bits put it in the high byte with 11 + 3 = 14 below, giving 0x710E.
    unsigned const v8 = unsigned(x * 37 + y * 71 + channel * 113 + x * y * 5) & 0xFF;
    if (bitDepth == 16)
        return uint16_t(v8 << 8 | (unsigned(x * y * 11 + 3) & 0xFF));
    return uint16_t(v8 >> (8 - bitDepth));
}

ImageFiles::PngSpec pngSpec(ImageFiles::PngColorType type, int bitDepth, bool interlaced = false)
{
    ImageFiles::PngSpec spec;
    spec.width = IMAGE_W;
    spec.height = IMAGE_H;
    spec.colorType = type;
    spec.bitDepth = bitDepth;
    spec.interlaced = interlaced;
    int const channels = ImageFiles::channels(type);
    // Samples go row by row with the channels of a pixel side by side, the order in which
    // expectedPixels steps through them.
    for (int y = 0; y < IMAGE_H; ++y)
        for (int x = 0; x < IMAGE_W; ++x)
            for (int c = 0; c < channels; ++c)
                spec.samples.push_back(sampleAt(x, y, c, bitDepth));
    // The palette has an entry for each value the bit depth can hold, so no sample points past its
    // end.
    if (type == ImageFiles::PNG_PALETTE) {
        for (int i = 0; i < (1 << bitDepth); ++i)
            spec.palette.insert(spec.palette.end(), {uint8_t(i * 7), uint8_t(255 - i * 3), uint8_t(i * 11 + 5)});
    }
    return spec;
}

ImageFiles::PngSpec withTransparency(ImageFiles::PngSpec spec)
{
    // Even entries get varying alphas and odd ones 255. The 8-bit palette gets 200 alphas for its
    // 256 entries, which leaves some to the default; the smaller palettes get one for each entry.
    if (spec.colorType == ImageFiles::PNG_PALETTE) {
        // Fewer alphas than entries: the rest stay opaque.
        for (size_t i = 0; i < spec.palette.size() / 3 && i < 200; i += 2)
            spec.transparency.insert(spec.transparency.end(), {uint16_t(i * 53 & 0xFF), 255});
    } else {
        // Outside palettes the transparency is one colour key. It is copied from the sixth pixel
        // of the top row, so at least that pixel has to come out transparent.
        size_t const keyChannels = spec.colorType == ImageFiles::PNG_RGB ? 3 : 1;
        spec.transparency.assign(spec.samples.begin() + 5 * keyChannels, spec.samples.begin() + 6 * keyChannels);
    }
    return spec;
}

// What the picture must show: 8-bit RGBA, low depths scaled up, 16 bits cut
// to their high byte, palettes and grey expanded, transparency as alpha.
Colors expectedPixels(ImageFiles::PngSpec const& spec)
{
    auto to8 = [&spec](unsigned v) {
        if (spec.bitDepth == 16)
            return uint8_t(v >> 8);
        // Spreads the range up to 255: in two bits the value 2 gives 2 * 255 / 3 = 170, and the
        // largest value gives 255.
        return uint8_t(v * 255 / ((1u << spec.bitDepth) - 1));
    };
    int const channels = ImageFiles::channels(spec.colorType);
    Colors out;
    for (size_t i = 0; i < size_t(spec.width) * size_t(spec.height); ++i) {
        uint16_t const* s = spec.samples.data() + i * size_t(channels);
        // The key is compared over all channels and at full depth, before anything is cut to 8
        // bits. A 16-bit pixel that shares just the high byte with the key stays opaque.
        bool const keyed = !spec.transparency.empty() && spec.colorType != ImageFiles::PNG_PALETTE
                           && std::equal(spec.transparency.begin(), spec.transparency.end(), s);
        uint8_t const keyAlpha = keyed ? 0 : 255;
        switch (spec.colorType) {
        case ImageFiles::PNG_GREY:
            out.push_back(Color(to8(s[0]), to8(s[0]), to8(s[0]), keyAlpha));
            break;
        case ImageFiles::PNG_GREY_ALPHA:
            out.push_back(Color(to8(s[0]), to8(s[0]), to8(s[0]), to8(s[1])));
            break;
        case ImageFiles::PNG_RGB:
            out.push_back(Color(to8(s[0]), to8(s[1]), to8(s[2]), keyAlpha));
            break;
        case ImageFiles::PNG_RGBA:
            out.push_back(Color(to8(s[0]), to8(s[1]), to8(s[2]), to8(s[3])));
            break;
        case ImageFiles::PNG_PALETTE: {
            uint8_t const* rgb = spec.palette.data() + size_t(s[0]) * 3;
            // A palette index past the end of the alpha list is opaque.
            uint8_t const alpha = s[0] < spec.transparency.size() ? uint8_t(spec.transparency[s[0]]) : 255;
            out.push_back(Color(rgb[0], rgb[1], rgb[2], alpha));
            break;
        }
        }
    }
    return out;
}

Colors toColors(Bytes const& rgba)
{
    Colors out;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4)
        out.push_back(Color(rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]));
    return out;
}

// A smooth picture that JPEG keeps close; rows and columns run different ways.
Bytes jpegSamples(int components)
{
    // The slopes are gentle and no value wraps: red ends at 20 + 12 * 15 = 200 and green at 30 +
    // 10 * 20 = 230. A wrap would make a sharp edge, which JPEG blurs. One, three or four of the
    // values are taken for each pixel.
    Bytes samples;
    for (int y = 0; y < IMAGE_H; ++y)
        for (int x = 0; x < IMAGE_W; ++x) {
            uint8_t const values[] = {uint8_t(20 + x * 15), uint8_t(30 + y * 20), uint8_t(200 - (x + y) * 6),
                                      uint8_t(250 - y * 4)};
            samples.insert(samples.end(), values, values + components);
        }
    return samples;
}

int largestDifference(Colors const& a, Colors const& b)
{
    // Pictures of different sizes give 256, more than two 8-bit channels can differ by, so they
    // fail any limit.
    int largest = a.size() == b.size() ? 0 : 256;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        largest = std::max({largest, std::abs(a[i].r - b[i].r), std::abs(a[i].g - b[i].g),
                            std::abs(a[i].b - b[i].b), std::abs(a[i].a - b[i].a)});
    }
    return largest;
}

// Undoes the padding: takes w by h pixels from rows that are W long.
Colors contentOf(Colors const& storage, int W, int w, int h)
{
    Colors out;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            out.push_back(storage[size_t(y) * W + x]);
    return out;
}

TEST_F(Texture2DTest, EveryKindOfPngLoadsWithItsExactPixels)
{
    using P = ImageFiles;
    struct Row {
        char const* what;
        ImageFiles::PngSpec spec;
    };
    std::vector<Row> rows = {
        {"grey 8", pngSpec(P::PNG_GREY, 8)},
        {"grey 1", pngSpec(P::PNG_GREY, 1)},
        {"grey 2", pngSpec(P::PNG_GREY, 2)},
        {"grey 4", pngSpec(P::PNG_GREY, 4)},
        {"grey 16", pngSpec(P::PNG_GREY, 16)},
        {"grey 8 with a transparent key", withTransparency(pngSpec(P::PNG_GREY, 8))},
        {"grey 16 with a transparent key", withTransparency(pngSpec(P::PNG_GREY, 16))},
        {"grey and alpha 8", pngSpec(P::PNG_GREY_ALPHA, 8)},
        {"grey and alpha 16", pngSpec(P::PNG_GREY_ALPHA, 16)},
        {"RGB 8", pngSpec(P::PNG_RGB, 8)},
        {"RGB 8 with a transparent key", withTransparency(pngSpec(P::PNG_RGB, 8))},
        {"RGB 16", pngSpec(P::PNG_RGB, 16)},
        {"RGBA 8", pngSpec(P::PNG_RGBA, 8)},
        {"RGBA 16", pngSpec(P::PNG_RGBA, 16)},
        {"palette 1", pngSpec(P::PNG_PALETTE, 1)},
        {"palette 2", pngSpec(P::PNG_PALETTE, 2)},
        {"palette 4", pngSpec(P::PNG_PALETTE, 4)},
        {"palette 8", pngSpec(P::PNG_PALETTE, 8)},
        {"palette 1 with alphas", withTransparency(pngSpec(P::PNG_PALETTE, 1))},
        {"palette 2 with alphas", withTransparency(pngSpec(P::PNG_PALETTE, 2))},
        {"palette 4 with alphas", withTransparency(pngSpec(P::PNG_PALETTE, 4))},
        {"palette 8 with alphas", withTransparency(pngSpec(P::PNG_PALETTE, 8))},
        {"interlaced RGBA 8", pngSpec(P::PNG_RGBA, 8, true)},
        {"interlaced RGB 16", pngSpec(P::PNG_RGB, 16, true)},
        {"interlaced palette 4 with alphas", withTransparency(pngSpec(P::PNG_PALETTE, 4, true))},
        {"interlaced grey 2", pngSpec(P::PNG_GREY, 2, true)},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        Bytes const file = ImageFiles::png(row.spec);
        ASSERT_FALSE(file.empty());
        Colors const expected = expectedPixels(row.spec);
        // The reference decoder agrees on what the file holds (its 16-bit
        // reading assumes linear light, so it does not take those).
        if (row.spec.bitDepth < 16) {
            // Checks the test's own expectation against the reference decoder first, so a failure
            // further down points at the loader and not at expectedPixels.
            ASSERT_EQ(expected, toColors(ImageFiles::readPng(file).rgba));
        }
        content.write("tex/kind.png", std::string(file.begin(), file.end()));
        receiver.names.clear();
        SharedPtr<Texture2D> texture = load("/tex/kind.png");
        ASSERT_NE(-1, texture->mGLName);
        EXPECT_EQ(Tavrin::Vector2(IMAGE_W, IMAGE_H), texture->mContentSize);
        // 13 and 11 both round up to 16.
        EXPECT_EQ(16, texture->mWidth);
        EXPECT_EQ(16, texture->mHeight);
        EXPECT_EQ(std::vector<std::string>{"/tex/kind.png"}, receiver.names);
        // Texel row 0 is the file's top row.
        EXPECT_EQ(padded(expected, IMAGE_W, IMAGE_H, 16, 16), drawn(*texture));
    }
}

TEST_F(Texture2DTest, EveryKindOfJpegLoadsCloseToTheReferenceDecode)
{
    struct Row {
        char const* what;
        int components;
        bool progressive;
    };
    std::vector<Row> rows = {
        {"baseline colour", 3, false}, {"progressive colour", 3, true}, {"baseline grey", 1, false},
        {"progressive grey", 1, true}, {"CMYK", 4, false},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        Bytes const samples = jpegSamples(row.components);
        Bytes const file = ImageFiles::jpeg(IMAGE_W, IMAGE_H, row.components, samples, 95, row.progressive);
        ASSERT_FALSE(file.empty());
        Colors const reference = toColors(ImageFiles::readJpeg(file).rgba);
        ASSERT_EQ(size_t(IMAGE_W * IMAGE_H), reference.size());
        content.write("tex/kind.jpg", std::string(file.begin(), file.end()));
        receiver.names.clear();
        SharedPtr<Texture2D> texture = load("/tex/kind.jpg");
        ASSERT_NE(-1, texture->mGLName);
        EXPECT_EQ(Tavrin::Vector2(IMAGE_W, IMAGE_H), texture->mContentSize);
        EXPECT_EQ(std::vector<std::string>{"/tex/kind.jpg"}, receiver.names);
        Colors const storage = drawn(*texture);
        ASSERT_EQ(size_t(16 * 16), storage.size());
        Colors const shown = contentOf(storage, 16, IMAGE_W, IMAGE_H);
        // Both decode the same file, so the limit is tight and leaves room for rounding. The limit
        // against the written samples is wider, as JPEG itself loses detail.
        EXPECT_LE(largestDifference(reference, shown), 2);
        // Close to what was written too (colour is kept at half resolution), so
        // the rows are in their order: they differ by 20 each.
        Colors written;
        for (size_t i = 0; i < size_t(IMAGE_W * IMAGE_H); ++i) {
            uint8_t const* s = samples.data() + i * size_t(row.components);
            // The four-component samples count 255 as no ink, so each colour is multiplied by the
            // fourth value. Adding 127 rounds to the nearest: (20 * 250 + 127) / 255 = 20.
            if (row.components == 1)
                written.push_back(Color(s[0], s[0], s[0], 255));
            else if (row.components == 3)
                written.push_back(Color(s[0], s[1], s[2], 255));
            else
                written.push_back(Color(uint8_t((s[0] * s[3] + 127) / 255), uint8_t((s[1] * s[3] + 127) / 255),
                                        uint8_t((s[2] * s[3] + 127) / 255), 255));
        }
        EXPECT_LE(largestDifference(written, shown), 24);
        // JPEG pixels are opaque, so transparent black can be nothing but padding: 256 - 143 = 113
        // texels.
        EXPECT_EQ(Colors(16 * 16 - IMAGE_W * IMAGE_H, NONE).size(),
                  size_t(std::count(storage.begin(), storage.end(), NONE)));
    }
}

GLint maxTextureSize()
{
    // Needs a current GL context, which the fixture sets up. The 0 stays if GL gives no answer, so
    // a caller can check for it.
    GLint size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    return size;
}

// The PNG with its header's size changed (and its CRC made right again).
Bytes withDeclaredSize(Bytes png, uint32_t width, uint32_t height)
{
    // findChunk gives the place of the chunk's length field. Four bytes of length and four of type
    // come before the data, so the width is at + 8 and the height at + 12. The CRC is made right
    // so that the refusal comes from the size and not from the checksum.
    size_t const header = ImageFiles::findChunk(png, "IHDR");
    ImageFiles::writeU32(png, header + 8, width);
    ImageFiles::writeU32(png, header + 12, height);
    ImageFiles::fixChunkCrc(png, header);
    return png;
}

TEST_F(Texture2DTest, DamagedImagesAreRefusedAndAnsweredOnce)
{
    Bytes const png = ImageFiles::png(pngSpec(ImageFiles::PNG_RGBA, 8));
    Bytes const jpeg = ImageFiles::jpeg(IMAGE_W, IMAGE_H, 3, jpegSamples(3), 90, false);
    size_t const idat = ImageFiles::findChunk(png, "IDAT");
    ASSERT_NE(std::string::npos, idat);
    uint32_t const idatLength = ImageFiles::readU32(png, idat);
    // Long enough that half of it is well inside the compressed data, where the rows below cut or
    // flip it.
    ASSERT_GT(idatLength, 20u);
    auto withIdatLength = [&](uint32_t length) {
        Bytes out = png;
        ImageFiles::writeU32(out, idat, length);
        return out;
    };
    auto flipped = [&](bool fixCrc) {
        Bytes out = png;
        // The middle byte of the data. With the old CRC the chunk check has to catch the change;
        // with a new one the damage gets as far as the decompression.
        out[idat + 8 + idatLength / 2] ^= 0x5A;
        if (fixCrc)
            ImageFiles::fixChunkCrc(out, idat);
        return out;
    };
    // The stream's own checksum ends the only IDAT.
    Bytes badChecksum = png;
    // The last byte of the chunk's data: eight bytes of length and type, then idatLength - 1 more.
    badChecksum[idat + 8 + idatLength - 1] ^= 0x01;
    ImageFiles::fixChunkCrc(badChecksum, idat);
    // The JPEG's frame header: marker, length, precision, then height and width.
    Bytes hugeJpeg = jpeg;
    // 0xFF 0xC0 starts the frame header of a baseline JPEG. From there the length is at + 2, the
    // precision at + 4, the height at + 5 and the width at + 7, each size with its high byte
    // first: 0xEA60 = 60000.
    for (size_t i = 0; i + 9 < hugeJpeg.size(); ++i) {
        if (hugeJpeg[i] == 0xFF && hugeJpeg[i + 1] == 0xC0) {
            hugeJpeg[i + 5] = 0xEA, hugeJpeg[i + 6] = 0x60; // 60000
            hugeJpeg[i + 7] = 0xEA, hugeJpeg[i + 8] = 0x60;
            break;
        }
    }
    unsigned const limit = unsigned(maxTextureSize());
    // With a limit of 0 the rows that go one past it would test nothing.
    ASSERT_GT(limit, 0u);
    std::string const overLimit = std::to_string(limit + 1) + " x 1";

    struct Row {
        char const* what;
        Bytes file;
        std::string reason;
    };
    // The PNG signature is 8 bytes and the end chunk 12: length, type and CRC without data. The
    // false IDAT lengths go past the end of a small file, 0x04000000 being 64 MiB. In the rows
    // with a false size the reason has to name that size, which shows that it was read from the
    // header and refused for it.
    std::vector<Row> rows = {
        {"zero bytes", Bytes(), "the file is empty"},
        {"signature only", Bytes(png.begin(), png.begin() + 8), "ends early"},
        {"no end chunk", Bytes(png.begin(), png.end() - 12), "ends early"},
        {"cut inside the first IDAT", Bytes(png.begin(), png.begin() + idat + 8 + idatLength / 2), "ends early"},
        {"first IDAT claims 64 MiB", withIdatLength(0x04000000), "PNG:"},
        {"first IDAT claims 2 GiB", withIdatLength(0x80000000u), "PNG:"},
        {"first IDAT claims 4 GiB", withIdatLength(0xFFFFFFFFu), "PNG:"},
        {"flipped byte in compressed data", flipped(false), "PNG: IDAT"},
        {"flipped byte in compressed data, CRC made right", flipped(true), "PNG:"},
        {"checksum of the compressed data wrong, CRC made right", badChecksum, "PNG: IDAT"},
        {"header claims 65535 x 65535", withDeclaredSize(png, 65535, 65535), "65535 x 65535"},
        {"header one texel wider than GL takes", withDeclaredSize(png, limit + 1, 1), overLimit},
        {"header claims no width", withDeclaredSize(png, 0, IMAGE_H), "PNG:"},
        {"JPEG cut in half", Bytes(jpeg.begin(), jpeg.begin() + jpeg.size() / 2), "JPEG:"},
        {"JPEG cut after its start", Bytes(jpeg.begin(), jpeg.begin() + 3), "JPEG:"},
        {"JPEG header claims 60000 x 60000", hugeJpeg, "60000 x 60000"},
        {"a BMP", Bytes({'B', 'M', 0x46, 0, 0, 0, 0, 0, 0, 0}), "neither a PNG nor a JPEG"},
    };
    // The placeholder is there on purpose: if it were used, the texture would get a GL name and a
    // second read would be counted.
    writePng("/tex/NO_TEX.png", 1, 1, {{9, 8, 7, 255}});
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        content.write("tex/damaged.png", std::string(row.file.begin(), row.file.end()));
        // Sets the read counts back, so the total below belongs to this row's load. It has to be
        // checked before the data request.
        manager->resetRequests();
        receiver.names.clear();
        TestSupport::LogCapture log;
        SharedPtr<Texture2D> texture = load("/tex/damaged.png");
        EXPECT_EQ(-1, texture->mGLName);
        EXPECT_EQ(0, texture->mWidth);
        EXPECT_EQ(0, texture->mHeight);
        EXPECT_EQ(std::vector<std::string>{"/tex/damaged.png"}, receiver.names);
        EXPECT_TRUE(log.contains("'/tex/damaged.png' does not decode")) << row.what;
        EXPECT_TRUE(log.contains(row.reason)) << (log.mLines.empty() ? "" : log.mLines.back().text);
        // A file that is there but damaged is not replaced by the placeholder.
        EXPECT_EQ(1, totalReads());
        // A data request is answered once, without pixels.
        receiver.data.clear();
        texture->_getData(receiver.dataCallback());
        ASSERT_EQ(1u, receiver.data.size());
        EXPECT_TRUE(receiver.data[0].isNull() || receiver.data[0]->empty());
    }
}

TEST_F(Texture2DTest, PictureAsWideAsGLTakesStillLoads)
{
    unsigned const limit = unsigned(maxTextureSize());
    ImageFiles::PngSpec spec;
    spec.width = int(limit);
    spec.height = 1;
    spec.colorType = ImageFiles::PNG_GREY;
    // One grey sample for each pixel. A single row keeps the picture small even at the largest
    // width.
    spec.samples.assign(limit, 77);
    Bytes const file = ImageFiles::png(spec);
    content.write("tex/wide.png", std::string(file.begin(), file.end()));
    SharedPtr<Texture2D> texture = load("/tex/wide.png");
    ASSERT_NE(-1, texture->mGLName);
    // The counterpart of the row one texel wider, which is refused. The stored width equals the
    // limit because the limit is a power of two; another value would be rounded up past it.
    EXPECT_EQ(int(limit), texture->mWidth);
    EXPECT_EQ(1, texture->mHeight);
}

} // namespace
