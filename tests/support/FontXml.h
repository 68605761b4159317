// Builds small bitmap-font files for tests: a few glyphs, kerning pairs and
// pages, as text ready to hand to a font loader.
#pragma once

#include <string>
#include <vector>

namespace TestSupport {

struct FontXml {
    struct Glyph {
        int id;
        float x, y, width, height, xoffset, yoffset, xadvance;
        int page;
    };
    struct Kerning {
        int first, second, amount;
    };

    std::string face = "Tiny";
    float lineHeight = 20;
    float base = 16;
    float scaleW = 16;
    float scaleH = 16;
    // Left out of the file when empty.
    std::string drawScale;
    std::vector<std::string> pages = {"tiny_0.png"};
    std::vector<Glyph> glyphs;
    std::vector<Kerning> kernings;

    // Glyphs that only advance: no picture, no offset.
    FontXml& advance(int id, float xadvance)
    {
        glyphs.push_back({id, 0, 0, 0, 0, 0, 0, xadvance, 0});
        return *this;
    }

    std::string text() const;

    // A, B, space and e-acute on one 16x16 page, with the kerning pair (A, B) = -1;
    // line height 20, base 16.
    static FontXml tiny();
};

} // namespace TestSupport
