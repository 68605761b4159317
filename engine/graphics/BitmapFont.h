// A bitmap font read from a font XML file: glyph metrics on page textures and
// kerning pairs, UTF-8 decoding, measuring, wrapping and fitting text into
// boxes, and a direct drawing path of its own.
#pragma once

#include "engine/core/Callback.h"
#include "engine/core/Color.h"
#include "engine/core/Noncopyable.h"
#include "engine/core/Rect.h"
#include "engine/core/SharedPtr.h"
#include "engine/core/Vector2.h"
#include "engine/graphics/PositionTextureColorVert.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/VertexColorBlendMode.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace Tavrin {

class BitmapFont : private Utilities::noncopyable_::noncopyable {
public:
    struct GlyphInfo {
        // 0 marks the end of a text.
        uint32_t code;
        // On the page, in texture coordinates.
        Rect textureRect;
        // Pixels, times the draw scale.
        Vector2 size;
        // From the pen to the glyph's top-left corner, y growing downwards.
        Vector2 offset;
        float xAdvance;
        int32_t page;
    };

    // For the direct drawing path only. It has no right-aligned form: 1 is
    // drawn centred like 0, anything else from the left.
    enum Justification : int32_t {
        JUSTIFY_CENTER = 0,
        JUSTIFY_RIGHT = 1,
        JUSTIFY_LEFT = 2,
    };

    // Height tolerance of the fit-in-a-box scale search.
    static constexpr float SCALING_EPSILON = 5.0f;
    // The most pages a font file may declare or list: each one is a texture and
    // a vertex buffer, and the game's fonts use one or two.
    static constexpr int MAX_PAGES = 64;

    BitmapFont();

    // The callback gets a BitmapFont** once the file has been read; it is not
    // invoked when the file is missing or unusable.
    void load(std::string fileName, SharedPtr<Callback> callback);
    void _xmlFileLoaded(void* parameters);

    // rect, size, offset and advance are in pixels of texture, before the draw scale.
    void addGlyphKey(unsigned int code, Rect const& rect, Vector2 const& size, Vector2 const& offset,
                     float advance, SharedPtr<Texture> texture);
    void addGlyph(std::string const& character, Rect const& rect, Vector2 const& size, Vector2 const& offset,
                  float advance, SharedPtr<Texture> texture);

    // index is on the character's first byte and is left on its last byte.
    unsigned int _getGlyphKey(unsigned int& index, std::string const& text) const;
    GlyphInfo const& getGlyph(unsigned int& index, std::string const& text) const;
    float _getKern(GlyphInfo const& first, GlyphInfo const& second) const;
    Vector2 measureCharacter(unsigned int code, float scale) const;
    Vector2 measureString(std::string const& text, float scale) const;

    // Angles in degrees.
    void drawString(char const* text, Vector2 const& position, float angle, float scale, Color const& colour,
                    Justification justification);
    void _drawStringLeft(char const* text, Vector2 const& position, float angle, float scale, Color const& colour);
    void _drawStringCenter(char const* text, Vector2 const& position, float angle, float scale,
                           Color const& colour);
    void _drawStringRight(char const* text, Vector2 const& position, float angle, float scale,
                          Color const& colour);
    Vector2 _drawGlyph(GlyphInfo const& glyph, Vector2 const& pen, float scale, float cosine, float sine);
    void flush();
    void _clearVertBuffers();

    // Text wrapping and fitting. lines is set to 1 by the caller; each
    // operation adds the line breaks it inserts or finds.
    std::string wrapString(int& lines, std::string const& text, float scale, float width) const;
    std::string wrapString(std::string const& text, float scale, float width) const;
    std::string _wrapStringAtWord(int& lines, std::string const& text, float scale, float width) const;
    // Between characters, where the line-breaking rules allow.
    std::string _wrapStringAtChar(int& lines, std::string const& text, float scale, float width) const;
    // forced counts the breaks made where the rules allow none.
    std::string _wrapBetweenCharacters(int& lines, std::string const& text, float scale, float width,
                                       int& forced) const;
    // One wrapping by the wrap mode, without the care for the last line.
    std::string _wrapOnce(int& lines, std::string const& text, float scale, float width, int& forced) const;
    bool _lastLineAlone(std::string const& wrapped, std::string const& text) const;
    std::string _wrapText(int& lines, std::string text, float scale, float width) const;
    std::string wrapStringInSize(float& scale, std::string const& text, float initialScale,
                                 Vector2 const& box) const;
    // lines is left unchanged.
    std::string wrapStringInSize(int& lines, float& scale, std::string const& text, float initialScale,
                                 Vector2 const& box) const;
    std::string _recursiveBinaryMeasure(float& scale, std::string const& text, float high, float low,
                                        Vector2 const& box) const;
    std::string _wrapTextScale(float& scale, float initialScale, std::string text, Vector2 const& box) const;
    void drawStringWrap(char const* text, Vector2 const& position, float angle, float scale, float width,
                        Color const& colour, Justification justification);
    void drawStringWrapScale(char const* text, Vector2 const& position, float angle, float scale,
                             Vector2 const& box, Color const& colour, Justification justification);

    std::string mFace;
    // One per page; the direct drawing path only.
    std::vector<std::vector<PositionTextureColorVert>> mPageVertexBuffers;
    std::map<uint32_t, GlyphInfo> mGlyphs;
    // Keyed "first_second" by code point, amounts already times the draw scale.
    std::map<std::string, float> mKernings;
    std::vector<std::string> mPageFileNames;
    // Index = page number; filled by whoever loads the pages, and by addGlyphKey.
    std::vector<SharedPtr<Texture>> mPageTextures;
    float mDrawScale;
    float mLineHeight;
    float mBase;
    // 1 wraps at words, anything else between characters.
    uint32_t mWrapMode;
    VertexColorBlendMode mVertexColorBlendMode;
    SharedPtr<Callback> mLoadCallback;

    // Scratch for decoding one UTF-8 sequence: no two texts may be decoded at once.
    static unsigned char mUTF8Bytes[4];
    // The corners of one glyph in the direct drawing path.
    static PositionTextureColorVert mVerts[4];

    // True the first time a drawing path finds the page without its texture,
    // so a label drawn every frame, by either path, says so once.
    bool firstReportOfMissingPage(size_t page) const { return mPagesReported.insert(page).second; }

private:
    // Bookkeeping of what the log was told, not of the font itself.
    mutable std::set<size_t> mPagesReported;
};

} // namespace Tavrin
