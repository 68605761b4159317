// Shared ground for the texture cache tests: a temp content folder behind
// the file manager with the "-HD" tag, an emptied texture manager, tiny PNG
// writers, callback receivers and a draw (and read-back) of one texture.
#pragma once

#include "engine/core/Color.h"
#include "engine/core/FH_StandardFileSystem.h"
#include "engine/core/FileManager.h"
#include "engine/core/MemberCallback.h"
#include "engine/core/PlatformManager.h"
#include "engine/graphics/GraphicsGL.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureManager.h"
#include "platform/PngWriter.h"
#include "support/FileSearchScope.h"
#include "support/GLTest.h"
#include "support/TempDir.h"

#include <memory>
#include <string>
#include <vector>

namespace TestSupport {

typedef std::vector<Tavrin::Color> Colors;

// Collects what texture and atlas callbacks receive.
struct TextureReceiver {
    struct AtlasAnswer {
        std::string atlasName;
        Tavrin::Texture* texture; // null for a failure
        int32_t glName;           // the texture's GL name at the time of the call
    };

    void onName(void* p) { names.push_back(*static_cast<std::string*>(p)); }
    void onAtlas(void* p)
    {
        auto* record = static_cast<Tavrin::TextureManager::AtlasLoadedCallbackParameters*>(p);
        Tavrin::Texture* texture = record->texture.get();
        atlases.push_back({record->atlasName, texture, texture != nullptr ? texture->mGLName : -1});
    }
    Tavrin::SharedPtr<Tavrin::Callback> nameCallback() { return bind(&TextureReceiver::onName); }
    Tavrin::SharedPtr<Tavrin::Callback> atlasCallback() { return bind(&TextureReceiver::onAtlas); }
    Tavrin::SharedPtr<Tavrin::Callback> bind(void (TextureReceiver::*method)(void*))
    {
        return Tavrin::static_pointer_cast<Tavrin::Callback>(
            Tavrin::SharedPtr<Tavrin::MemberCallback<TextureReceiver>>(
                new Tavrin::MemberCallback<TextureReceiver>(this, method)));
    }

    std::vector<std::string> names;
    std::vector<AtlasAnswer> atlases;
};

class TextureFixture : public GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        if (HasFatalFailure())
            return;
        files = Tavrin::FileManager::getInstancePtr();
        scope.reset(new TestSupport::FileSearchScope(content.path(), {"-HD", ""}));
        files->resetRequests();
        textures = Tavrin::TextureManager::getInstancePtr();
        textures->reset();
    }
    void TearDown() override
    {
        if (files == nullptr)
            return;
        textures->reset();
        scope.reset();
    }

    // A w by h picture whose every pixel differs, opaque so blending cannot hide a mistake.
    static Colors picture(int w, int h, int seed = 0)
    {
        Colors pixels;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                pixels.push_back(Tavrin::Color(uint8_t(10 + 40 * x + seed), uint8_t(20 + 30 * y),
                                               uint8_t(200 - 7 * (x + y) - seed), 255));
        return pixels;
    }

    // The w by h block at (x, y) of a picture that is width pixels wide.
    static Colors region(Colors const& pixels, int width, int x, int y, int w, int h)
    {
        Colors out;
        for (int row = y; row < y + h; ++row)
            for (int column = x; column < x + w; ++column)
                out.push_back(pixels[size_t(row) * width + column]);
        return out;
    }

    // name is a content path ("/tex/a.png").
    void writePng(std::string const& name, int w, int h, Colors const& pixels)
    {
        std::vector<uint8_t> rgba;
        for (Tavrin::Color const& c : pixels)
            rgba.insert(rgba.end(), {c.r, c.g, c.b, c.a});
        std::vector<uint8_t> png = Ovtv::PngWriter::encode(w, h, rgba.data());
        ASSERT_FALSE(png.empty());
        content.write(name, std::string(png.begin(), png.end()));
    }

    void writeText(std::string const& name, std::string const& text) { content.write(name, text); }

    // Successful reads of a content name, under any of its tagged variants.
    int reads(std::string const& plainName) const
    {
        int total = 0;
        for (auto const& entry : files->getReadCounts()) {
            if (Tavrin::PlatformManager::getInstancePtr()->stripPlatformSpecificFilename(entry.first) == plainName)
                total += entry.second;
        }
        return total;
    }

    // Draws the texture's picture one texel per pixel and reads it back, the
    // picture's top row first. Empty for a texture without GL texture.
    Colors drawn(Tavrin::Texture const& texture)
    {
        if (texture.mGLName == -1)
            return Colors();
        draw(texture);
        std::vector<uint8_t> bytes = gl().readPixels(0, 0, int(texture.mContentSize.x), int(texture.mContentSize.y));
        Colors out;
        for (size_t i = 0; i + 3 < bytes.size(); i += 4)
            out.push_back(Tavrin::Color(bytes[i], bytes[i + 1], bytes[i + 2], bytes[i + 3]));
        return out;
    }

    // The same drawing, left to GL to do whenever it likes (nothing read back).
    void draw(Tavrin::Texture const& texture)
    {
        using Cache = Tavrin::GraphicsGL;
        if (texture.mGLName == -1)
            return;
        int const w = int(texture.mContentSize.x);
        int const h = int(texture.mContentSize.y);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrthof(0, GLContext::WIDTH, 0, GLContext::HEIGHT, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        Cache::setViewport(0, 0, GLContext::WIDTH, GLContext::HEIGHT);
        Cache::setBlendingEnabled(false);
        Cache::setActiveTextureUnit(0);
        Cache::setTextureEnabled(true);
        Cache::bindTexture(static_cast<unsigned>(texture.mGLName));
        Cache::setVertexColorBlendMode(Tavrin::VCBM_MODULATE);
        Cache::setVertexArrayEnabled(true);
        Cache::setTexCoordArrayEnabled(true);
        Cache::setColorArrayEnabled(false);
        glColor4f(1, 1, 1, 1);
        float const u0 = texture.mMinUV.x, v0 = texture.mMinUV.y, u1 = texture.mMaxUV.x, v1 = texture.mMaxUV.y;
        float const vertices[] = {0, 0, float(w), 0, 0, float(h), float(w), float(h)};
        float const uvs[] = {u0, v0, u1, v0, u0, v1, u1, v1};
        glVertexPointer(2, GL_FLOAT, 0, vertices);
        glTexCoordPointer(2, GL_FLOAT, 0, uvs);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }

    // What a lost context leaves: the names mean nothing any more.
    void loseContext()
    {
        for (auto const& entry : textures->textures) {
            Tavrin::Texture& texture = *entry.second;
            if (texture.mGLName != -1 && texture.mTextureType != Tavrin::Texture::TT_SUBTEXTURE) {
                GLuint name = GLuint(texture.mGLName);
                glDeleteTextures(1, &name);
            }
        }
        Tavrin::GraphicsGL::getState() = Tavrin::GraphicsGL::State();
        textures->invalidateTextures();
    }

    // The whole restore sequence; the number of reloads it took.
    int restoreContext()
    {
        int reloads = 0;
        while (textures->reloadNextInvalidTexture())
            ++reloads;
        textures->reloadSubTextures();
        return reloads;
    }

    Tavrin::SharedPtr<Tavrin::Callback> none() { return Tavrin::SharedPtr<Tavrin::Callback>(); }

    TempDir content;
    Tavrin::FileManager* files = nullptr;
    Tavrin::TextureManager* textures = nullptr;
    std::unique_ptr<TestSupport::FileSearchScope> scope;
    TextureReceiver receiver;
};

} // namespace TestSupport
