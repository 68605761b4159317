// Ground for the widgets that draw text: the gesture fixture plus a font
// registered as "normal" whose every letter, digit and space is 10 pixels wide
// and 20 high (one line), on a stand-in page, and helpers that read back the
// quads a widget recorded in a sprite batch.
#pragma once

#include "support/GestureFixture.h"

#include "engine/core/FH_StandardFileSystem.h"
#include "engine/core/FileManager.h"
#include "engine/graphics/BitmapFont.h"
#include "engine/graphics/FontManager.h"
#include "engine/graphics/SpriteBatch.h"
#include "support/FileSearchScope.h"
#include "support/FontXml.h"
#include "support/SpriteFrames.h"
#include "support/TempDir.h"

#include <algorithm>
#include <memory>
#include <string>

namespace TestSupport {

// The box and colours of what one layer holds for one texture name.
struct DrawnQuads {
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    int vertices = 0;
    Tavrin::Color colour; // of the last vertex
    Tavrin::Vector2 minUV{1e9f, 1e9f};

    static DrawnQuads of(Tavrin::SpriteBatch& batch, int layer, unsigned textureName)
    {
        DrawnQuads out;
        auto found = batch.getLayers().find(layer);
        if (found == batch.getLayers().end())
            return out;
        for (auto* action : found->second) {
            if (action->textureName != textureName)
                continue;
            for (auto const& v : action->verts) {
                out.minX = std::min(out.minX, v.x);
                out.minY = std::min(out.minY, v.y);
                out.maxX = std::max(out.maxX, v.x);
                out.maxY = std::max(out.maxY, v.y);
                out.minUV.x = std::min(out.minUV.x, v.u);
                out.minUV.y = std::min(out.minUV.y, v.v);
                out.colour = Tavrin::Color(v.r, v.g, v.b, v.a);
                ++out.vertices;
            }
        }
        return out;
    }
    bool any() const { return vertices > 0; }
};

class TextWidgetFixture : public GestureFixture {
protected:
    static constexpr unsigned PAGE = 9; // the font page's stand-in GL name

    void SetUp() override
    {
        files = Tavrin::FileManager::getInstancePtr();
        scope.reset(new TestSupport::FileSearchScope(content.path()));
        fonts = Tavrin::FontManager::getInstancePtr();
        fonts->removeAllFonts();
        FontXml xml;
        xml.face = "Blocks";
        xml.pages.clear();
        xml.advance(' ', 10); // the file needs a glyph to count as read
        content.write("/Fonts/Blocks.fnt", xml.text());
        fonts->addFont("normal", "/Fonts/Blocks.fnt");
        font = fonts->getFont("normal");
        ASSERT_NE(font, nullptr);
        auto page = standInTexture("/Fonts/Blocks_0.png", PAGE);
        page->mWidth = 16;
        page->mHeight = 16;
        std::string const letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ";
        for (char c : letters)
            font->addGlyphKey(static_cast<unsigned char>(c), Tavrin::Rect(0, 0, 1, 1), Tavrin::Vector2(10, 20),
                              Tavrin::Vector2(0, 0), 10, page);
    }
    void TearDown() override
    {
        fonts->removeAllFonts();
        scope.reset();
    }

    static std::string text(int characters) { return std::string(size_t(characters), 'a'); }

    TempDir content;
    std::unique_ptr<TestSupport::FileSearchScope> scope;
    Tavrin::FileManager* files = nullptr;
    Tavrin::FontManager* fonts = nullptr;
    Tavrin::BitmapFont* font = nullptr;
};

} // namespace TestSupport
