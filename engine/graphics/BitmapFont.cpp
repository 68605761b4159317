// Font file reading, UTF-8 decoding, measuring and the direct drawing path;
// wrapping and fitting are in BitmapFontWrapping.cpp.
#include "engine/graphics/BitmapFont.h"

#include "engine/core/FileManager.h"
#include "engine/core/Logger.h"
#include "engine/core/MemberCallback.h"
#include "engine/core/PropertyList.h"
#include "engine/core/UTF8Helper.h"
#include "engine/core/XML.h"
#include "engine/core/XMLDocument.h"
#include "engine/graphics/GraphicsGL.h"
#include "engine/graphics/QuadHelper.h"

#include <libxml/tree.h>
#include <libxml/xmlstring.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <vector>

namespace Tavrin {

// Scratch space for _getGlyphKey, as long as the longest UTF-8 sequence. It is static, so all
// fonts share it, and its bytes mean something only between being filled and being decoded within
// one call.
unsigned char BitmapFont::mUTF8Bytes[4] = {0, 0, 0, 0};
// The one quad that all fonts build glyphs in. _drawStringLeft sets the colour of its four corners
// once per string; _drawGlyph then overwrites only position and texture coordinates, so the colour
// carries over from glyph to glyph.
PositionTextureColorVert BitmapFont::mVerts[4] = {};

namespace {

float const DEG_TO_RAD = 0.017453292f;

// Stands in for a glyph on a font that holds none at all.
BitmapFont::GlyphInfo const NO_GLYPH = {0, Rect(), Vector2(), Vector2(), 0.0f, 0};

// Line feed, carriage return and the Unicode line separator. Each code counts by itself, so a
// carriage return followed by a line feed makes two breaks.
bool isLineBreak(unsigned int code) { return code == 10 || code == 13 || code == 8232; }

// The node type is tested first because libxml2 also lists text and comments, such as the
// whitespace between tags, among an element's children.
bool isElement(xmlNode const* node, char const* name)
{
    return node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, reinterpret_cast<xmlChar const*>(name)) == 0;
}

// False when the attribute is absent or does not begin with a number.
bool readFloat(xmlNode* node, char const* name, float& value)
{
    std::string text;
    // Trailing text is ignored, so "12px" reads as 12. On failure the value is left as it was,
    // which lets a caller's default survive.
    return XML::readAttribute(node, name, text) && std::sscanf(text.c_str(), "%f", &value) == 1;
}

bool readInt(xmlNode* node, char const* name, int& value)
{
    std::string text;
    // "%d" stops at the first character that is no digit, so "3.7" reads as 3.
    return XML::readAttribute(node, name, text) && std::sscanf(text.c_str(), "%d", &value) == 1;
}

// Builds the text under which a pair is stored and looked up: codes 65 and 86 give "65_86", while
// 86 and 65 give a different key. Reader and lookup must both go through here so the text matches.
// Two signed 32-bit numbers, the underscore and the final zero need at most 24 characters, so the
// buffer never cuts a key short.
std::string kerningKey(unsigned int first, unsigned int second)
{
    char key[32];
    std::snprintf(key, sizeof(key), "%d_%d", static_cast<int>(first), static_cast<int>(second));
    return key;
}

// What one file holds; applied to the font only when the file is usable.
struct FontFile {
    std::string face;
    bool hasCommon = false;
    // Page size in the file's pixel units; glyph rectangles are divided by it to become texture
    // fractions.
    float scaleW = 1.0f;
    float scaleH = 1.0f;
    float drawScale = 1.0f;
    // The count the file declares, kept apart from the names it really lists, since the two may
    // differ.
    int pages = 0;
    float lineHeight = 0.0f;
    float base = 0.0f;
    // A glyph's page number is an index into this list.
    std::vector<std::string> pageFileNames;
    std::map<uint32_t, BitmapFont::GlyphInfo> glyphs;
    std::map<std::string, float> kernings;
};

// A file without these cannot be measured or mapped onto its pages, so it is
// refused as a whole rather than read as zeros.
bool readCommon(xmlNode* node, FontFile& file, std::string const& name)
{
    bool const complete = readFloat(node, "scaleW", file.scaleW) && readFloat(node, "scaleH", file.scaleH)
                          && readInt(node, "pages", file.pages) && readFloat(node, "lineHeight", file.lineHeight)
                          && readFloat(node, "base", file.base);
    // The comparisons are negated so that NaN, which "%f" accepts as text, is refused too: NaN > 0
    // is false, whereas a test for <= 0 would let it through.
    if (!complete || !(file.scaleW > 0.0f) || !(file.scaleH > 0.0f) || file.pages < 0
        || !(file.lineHeight > 0.0f) || !std::isfinite(file.base)) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_ERROR,
                       "Font '%s': \"common\" needs positive scaleW, scaleH and lineHeight, pages and base; "
                       "font left empty",
                       name.c_str());
        return false;
    }
    if (file.pages > BitmapFont::MAX_PAGES) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_ERROR, "Font '%s': \"pages\" says %d, more than %d; font left empty", name.c_str(),
                       file.pages, BitmapFont::MAX_PAGES);
        return false;
    }
    std::string text;
    // Unlike the attributes above, drawScale is optional. When it is absent the default of 1 stays
    // silently; when it is present but unusable the default also stays, with a warning.
    if (XML::readAttribute(node, "drawScale", text)) {
        float drawScale = 0.0f;
        if (std::sscanf(text.c_str(), "%f", &drawScale) == 1 && drawScale > 0.0f && std::isfinite(drawScale))
            file.drawScale = drawScale;
        else
            Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "Font '%s': drawScale '%s' not usable, 1 used", name.c_str(),
                           text.c_str());
    }
    // Draw scale is applied once, while reading, so measuring and drawing must not apply it again.
    // A lineHeight of 40 with a drawScale of 0.5 is stored as 20.
    file.lineHeight *= file.drawScale;
    file.base *= file.drawScale;
    file.hasCommon = true;
    return true;
}

// Relies on readCommon having set the page size and draw scale, and on the page names having been
// collected. A bad glyph is skipped by itself and the rest of the font is still read.
void readChar(xmlNode* node, FontFile& file, std::string const& name)
{
    int id = 0;
    int page = 0;
    float x = 0, y = 0, width = 0, height = 0, xoffset = 0, yoffset = 0, xadvance = 0;
    bool const complete = readInt(node, "id", id) && readFloat(node, "x", x) && readFloat(node, "y", y)
                          && readFloat(node, "width", width) && readFloat(node, "height", height)
                          && readFloat(node, "xoffset", xoffset) && readFloat(node, "yoffset", yoffset)
                          && readFloat(node, "xadvance", xadvance) && readInt(node, "page", page);
    // Negative ids are refused because the code is stored unsigned and would turn into a huge
    // number.
    if (!complete || id < 0) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "Font '%s': a \"char\" without a usable id or metrics is skipped", name.c_str());
        return;
    }
    // A glyph must sit on a page that will have a texture.
    if (page < 0 || page >= static_cast<int>(file.pageFileNames.size())) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "Font '%s': glyph %d is on page %d, which the file does not list; skipped",
                       name.c_str(), id, page);
        return;
    }
    float const k = file.drawScale;
    BitmapFont::GlyphInfo glyph;
    glyph.code = static_cast<uint32_t>(id);
    // Texture coordinates are fractions of the page and take no draw scale: x 64 on a page 256
    // wide becomes 0.25. Size, offset and advance are drawing distances, so they are scaled.
    glyph.textureRect = Rect(x / file.scaleW, y / file.scaleH, width / file.scaleW, height / file.scaleH);
    glyph.size = Vector2(width * k, height * k);
    glyph.offset = Vector2(xoffset * k, yoffset * k);
    glyph.xAdvance = xadvance * k;
    glyph.page = page;
    // A repeated id replaces the glyph read before it.
    file.glyphs[glyph.code] = glyph;
}

void readKerning(xmlNode* node, FontFile& file, std::string const& name)
{
    int first = 0, second = 0, amount = 0;
    if (!readInt(node, "first", first) || !readInt(node, "second", second) || !readInt(node, "amount", amount)) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "Font '%s': a \"kerning\" without first, second and amount is skipped",
                       name.c_str());
        return;
    }
    // The amount is scaled like the advances it is added to: -2 with a drawScale of 0.5 is stored
    // as -1. A repeated pair keeps its last amount.
    file.kernings[kerningKey(static_cast<unsigned>(first), static_cast<unsigned>(second))] =
        static_cast<float>(amount) * file.drawScale;
}

// Walks the root's children several times so that pages, chars and kernings may stand in any order
// in the file. The order of the passes matters: "common" supplies the scales that glyphs and
// kernings need, and the page list must be complete before readChar checks page numbers against
// it.
bool readFontFile(xmlNode* root, FontFile& file, std::string const& name)
{
    for (xmlNode* node = root->children; node != nullptr; node = node->next) {
        if (isElement(node, "info")) {
            XML::readAttribute(node, "face", file.face);
        } else if (isElement(node, "common")) {
            if (!readCommon(node, file, name))
                return false;
            break;
        }
    }
    if (!file.hasCommon) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_ERROR, "Font '%s': no \"common\" element; font left empty", name.c_str());
        return false;
    }
    // Names from all "pages" elements are gathered in document order, and that order alone decides
    // the page index.
    for (xmlNode* node = root->children; node != nullptr; node = node->next) {
        if (!isElement(node, "pages"))
            continue;
        for (xmlNode* page = node->children; page != nullptr; page = page->next) {
            std::string fileName;
            if (isElement(page, "page") && XML::readAttribute(page, "file", fileName))
                file.pageFileNames.push_back(fileName);
        }
    }
    // The declared count was bounded in readCommon, but the list is independent of it and needs
    // its own limit.
    if (file.pageFileNames.size() > static_cast<size_t>(BitmapFont::MAX_PAGES)) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_ERROR, "Font '%s': %u pages listed, more than %d; font left empty", name.c_str(),
                       static_cast<unsigned>(file.pageFileNames.size()), BitmapFont::MAX_PAGES);
        return false;
    }
    // A mismatch is only reported. Glyphs are checked against the list, and _drawGlyph enlarges
    // the vertex buffers when the declared count was too small.
    if (file.pages != static_cast<int>(file.pageFileNames.size()))
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "Font '%s': \"pages\" says %d but %u pages are listed", name.c_str(), file.pages,
                       static_cast<unsigned>(file.pageFileNames.size()));
    for (xmlNode* node = root->children; node != nullptr; node = node->next) {
        if (!isElement(node, "chars"))
            continue;
        for (xmlNode* glyph = node->children; glyph != nullptr; glyph = glyph->next) {
            if (isElement(glyph, "char"))
                readChar(glyph, file, name);
        }
        break;
    }
    // The end of text and the three line breaks get blank glyphs without size or advance. This
    // runs after the chars pass, so it overrides whatever the file gave for these codes, and
    // lookups of them never fall back to a visible glyph.
    for (uint32_t code : {0u, 10u, 13u, 8232u})
        file.glyphs[code] = BitmapFont::GlyphInfo{code, Rect(), Vector2(), Vector2(), 0.0f, 0};
    for (xmlNode* node = root->children; node != nullptr; node = node->next) {
        if (!isElement(node, "kernings"))
            continue;
        for (xmlNode* pair = node->children; pair != nullptr; pair = pair->next) {
            if (isElement(pair, "kerning"))
                readKerning(pair, file, name);
        }
    }
    return true;
}

} // namespace

BitmapFont::BitmapFont()
    : mDrawScale(1.0f), mLineHeight(0.0f), mBase(0.0f), mWrapMode(1), mVertexColorBlendMode(VCBM_MODULATE)
{
}

// Only starts the read; the font is filled in by _xmlFileLoaded. There is one callback slot, so
// another load replaces the callback of the one before.
void BitmapFont::load(std::string fileName, SharedPtr<Callback> callback)
{
    mLoadCallback = callback;
    SharedPtr<Callback> read = static_pointer_cast<Callback>(SharedPtr<MemberCallback<BitmapFont>>(
        new MemberCallback<BitmapFont>(this, &BitmapFont::_xmlFileLoaded)));
    FileManager::getInstancePtr()->readFile(fileName, read, PropertyList(), FileManager::PLATFORM_TAGGED_FIRST);
}

// Parses into a local FontFile and copies it into the font only after the whole file proved
// usable, so a refused file leaves the font as it was.
void BitmapFont::_xmlFileLoaded(void* parameters)
{
    auto* record = static_cast<FileManager::ReadFileCallbackParameters*>(parameters);
    if (record == nullptr)
        return;
    if (record->buffer == nullptr) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "Font '%s' not found; font left empty", record->path.c_str());
        return;
    }
    FontFile file;
    // The inner block ends the document's life before the buffer it was built on is freed.
    bool usable = false;
    {
        XMLDocument document(record->buffer, record->length, "font");
        if (document.mRootNode == nullptr)
            Logger::printf(Logger::TAG_ENGINE, Logger::LOG_ERROR, "Font '%s' is not a \"font\" document; font left empty",
                           record->path.c_str());
        else
            usable = readFontFile(document.mRootNode, file, record->path);
    }
    // This handler frees the read buffer and clears the pointer, so whoever still holds the record
    // cannot reach or free the memory again.
    delete[] record->buffer;
    record->buffer = nullptr;
    // The load callback is not invoked for a missing or refused file; it runs only once the data
    // has been applied.
    if (!usable)
        return;

    mFace = file.face;
    mDrawScale = file.drawScale;
    mLineHeight = file.lineHeight;
    mBase = file.base;
    mPageVertexBuffers.resize(mPageVertexBuffers.size() + static_cast<size_t>(file.pages));
    mPageFileNames.insert(mPageFileNames.end(), file.pageFileNames.begin(), file.pageFileNames.end());
    // Merged rather than replaced: glyphs with the same code are overwritten, others already in
    // the font stay.
    for (auto const& entry : file.glyphs)
        mGlyphs[entry.first] = entry.second;
    for (auto const& entry : file.kernings)
        mKernings[entry.first] = entry.second;

    // The callback receives the address of a local pointer to the font. It must read the pointer
    // during the call and not keep that address.
    if (!mLoadCallback.isNull()) {
        BitmapFont* self = this;
        mLoadCallback->invoke(&self);
    }
}

// Adds or replaces one glyph taken from a texture of the caller's. The rectangle is in texture
// pixels; size, offset and advance are given before draw scale.
void BitmapFont::addGlyphKey(unsigned int code, Rect const& rect, Vector2 const& size, Vector2 const& offset,
                             float advance, SharedPtr<Texture> texture)
{
    if (texture.isNull() || texture->mWidth <= 0 || texture->mHeight <= 0) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "Font: glyph %u needs a texture with a size; not added", code);
        return;
    }
    // The page is found by texture identity, so glyphs cut from one texture share a page and are
    // drawn together in a single call.
    int32_t page = -1;
    for (size_t i = 0; i < mPageTextures.size(); ++i) {
        if (mPageTextures[i].get() == texture.get()) {
            page = static_cast<int32_t>(i);
            break;
        }
    }
    if (page < 0) {
        mPageTextures.push_back(texture);
        page = static_cast<int32_t>(mPageTextures.size() - 1);
    }
    // A glyph taller than the line is shrunk to fit it. With a line height of 20, a draw scale of
    // 1 and a size of 30 by 40, shrink is 0.5, giving 15 by 20, and an advance of 32 becomes 16.
    // While the line height is still 0 the factor is 0 and the glyph ends up without size, so the
    // font should be loaded first.
    float const shrink = mLineHeight < size.y ? mLineHeight / size.y : 1.0f;
    float const width = static_cast<float>(texture->mWidth);
    float const height = static_cast<float>(texture->mHeight);
    GlyphInfo glyph;
    glyph.code = code;
    glyph.textureRect = Rect(rect.origin.x / width, rect.origin.y / height, rect.size.x / width, rect.size.y / height);
    glyph.size = Vector2(mDrawScale * shrink * size.x, mDrawScale * shrink * size.y);
    glyph.offset = Vector2(mDrawScale * offset.x, mDrawScale * offset.y);
    glyph.xAdvance = mDrawScale * shrink * advance;
    glyph.page = page;
    mGlyphs[code] = glyph;
}

void BitmapFont::addGlyph(std::string const& character, Rect const& rect, Vector2 const& size,
                          Vector2 const& offset, float advance, SharedPtr<Texture> texture)
{
    // Only the first character of the string is used; the index it moves is thrown away. An empty
    // string yields key 0.
    unsigned int index = 0;
    addGlyphKey(_getGlyphKey(index, character), rect, size, offset, advance, texture);
}

// Decodes the character at index and leaves index on its last byte, so the caller's own ++ reaches
// the next character. For the bytes C3 A9 at index 0 it returns 233 and sets index to 1. A result
// of 0 means the end of the text to the loops that call it.
unsigned int BitmapFont::_getGlyphKey(unsigned int& index, std::string const& text) const
{
    // The position of the terminating zero reads as the end of the text.
    if (index >= text.size())
        return 0;
    unsigned char const lead = static_cast<unsigned char>(text[index]);
    int const count = UTF8Helper::getNumCodeBytes(lead);
    if (count < 2)
        return lead;
    // A sequence cut off by the end of the text cannot be decoded; it ends
    // the text instead of being read past it.
    if (text.size() - index < static_cast<size_t>(count))
        return 0;
    mUTF8Bytes[0] = lead;
    for (int i = 1; i < count; ++i)
        mUTF8Bytes[i] = static_cast<unsigned char>(text[index + i]);
    index += static_cast<unsigned int>(count - 1);
    return UTF8Helper::decimalForUTF8Bytes(mUTF8Bytes, count);
}

// Falls back in steps: the exact glyph, then the question mark (63), then the glyph with the
// lowest code, and NO_GLYPH for an empty font. Measuring and drawing do not use this fallback;
// they look codes up directly and skip missing ones. Moves index as _getGlyphKey does.
BitmapFont::GlyphInfo const& BitmapFont::getGlyph(unsigned int& index, std::string const& text) const
{
    auto found = mGlyphs.find(_getGlyphKey(index, text));
    if (found != mGlyphs.end())
        return found->second;
    found = mGlyphs.find(63);
    if (found != mGlyphs.end())
        return found->second;
    if (mGlyphs.empty())
        return NO_GLYPH;
    return mGlyphs.begin()->second;
}

// The order of the two glyphs matters, and a pair without an entry needs no adjustment.
float BitmapFont::_getKern(GlyphInfo const& first, GlyphInfo const& second) const
{
    auto const found = mKernings.find(kerningKey(first.code, second.code));
    return found != mKernings.end() ? found->second : 0.0f;
}

// The width is the advance, not the width of the drawn image. A code without a glyph measures zero
// in both directions.
Vector2 BitmapFont::measureCharacter(unsigned int code, float scale) const
{
    if (isLineBreak(code))
        return Vector2(0.0f, mLineHeight);
    auto const found = mGlyphs.find(code);
    if (found == mGlyphs.end())
        return Vector2();
    return Vector2(found->second.xAdvance * scale, mLineHeight * scale);
}

// Adds advances and kerning unscaled and scales once at the end. With advances A 10 and B 12, a
// kerning of -1 for A before B, a line height of 20 and a scale of 2, "AB", a line feed and "A"
// give lines of 21 and 10, hence 42 by 80.
Vector2 BitmapFont::measureString(std::string const& text, float scale) const
{
    if (text.empty())
        return Vector2();
    float pen = 0.0f;
    float widest = 0.0f;
    // Text without a break is still one line, and a break at the very end adds an empty one to the
    // height.
    int lines = 1;
    for (unsigned int i = 0;; ++i) {
        unsigned int const code = _getGlyphKey(i, text);
        if (code == 0)
            break;
        if (isLineBreak(code)) {
            widest = std::max(widest, pen);
            pen = 0.0f;
            ++lines;
            continue;
        }
        auto const glyph = mGlyphs.find(code);
        if (glyph == mGlyphs.end())
            continue;
        // The look-ahead uses a copy of the index because _getGlyphKey moves what it is given;
        // passing i itself would skip characters of more than one byte.
        unsigned int next = i + 1;
        auto const nextGlyph = mGlyphs.find(_getGlyphKey(next, text));
        if (nextGlyph != mGlyphs.end())
            pen += _getKern(glyph->second, nextGlyph->second);
        pen += glyph->second.xAdvance;
    }
    // The last line has no break after it to fold it into widest, so it is compared here.
    return Vector2(std::max(widest, pen) * scale, static_cast<float>(lines) * mLineHeight * scale);
}

// Clears, queues and draws in that order. Vertices stay in the buffers after flush, so without the
// clearing the previous string would be drawn again.
void BitmapFont::drawString(char const* text, Vector2 const& position, float angle, float scale,
                            Color const& colour, Justification justification)
{
    _clearVertBuffers();
    if (justification == JUSTIFY_CENTER || justification == JUSTIFY_RIGHT)
        _drawStringCenter(text, position, angle, scale, colour);
    else
        _drawStringLeft(text, position, angle, scale, colour);
    flush();
}

// Queues the glyphs without drawing them; flush must follow. Characters without a glyph are
// skipped and do not move the pen.
void BitmapFont::_drawStringLeft(char const* text, Vector2 const& position, float angle, float scale,
                                 Color const& colour)
{
    std::string const string = text != nullptr ? text : "";
    float const cosine = std::cos(angle * DEG_TO_RAD);
    float const sine = std::sin(angle * DEG_TO_RAD);
    for (PositionTextureColorVert& vert : mVerts)
        vert.setColor(colour);
    Vector2 pen = position;
    for (unsigned int i = 0;; ++i) {
        unsigned int const code = _getGlyphKey(i, string);
        if (code == 0)
            break;
        if (isLineBreak(code)) {
            pen = Vector2(position.x, pen.y + scale * mBase);
            continue;
        }
        auto const glyph = mGlyphs.find(code);
        if (glyph == mGlyphs.end())
            continue;
        pen = _drawGlyph(glyph->second, pen, scale, cosine, sine);
        unsigned int next = i + 1;
        auto const nextGlyph = mGlyphs.find(_getGlyphKey(next, string));
        float const kern = nextGlyph != mGlyphs.end() ? _getKern(glyph->second, nextGlyph->second) : 0.0f;
        // Kerning and advance are scaled together, then laid along the turned baseline: a step of
        // 10 at 90 degrees moves the pen by (0, 10).
        float const step = (kern + glyph->second.xAdvance) * scale;
        pen += Vector2(cosine * step, sine * step);
    }
}

void BitmapFont::_drawStringCenter(char const* text, Vector2 const& position, float angle, float scale,
                                   Color const& colour)
{
    // The text is centred as one block: a width of 80 at x 200 starts at 160, and each further
    // line starts at that same x instead of being centred by itself.
    float const width = measureString(text != nullptr ? text : "", scale).x;
    _drawStringLeft(text, Vector2(position.x - width / 2.0f, position.y), angle, scale, colour);
}

void BitmapFont::_drawStringRight(char const*, Vector2 const&, float, float, Color const&) {}

// Appends one glyph's quad to its page's buffer. The pen comes back unchanged; advancing it is
// left to _drawStringLeft.
Vector2 BitmapFont::_drawGlyph(GlyphInfo const& glyph, Vector2 const& pen, float scale, float cosine, float sine)
{
    if (glyph.page < 0)
        return pen;
    // Pages added after loading (by addGlyphKey) get their buffer on first use.
    if (static_cast<size_t>(glyph.page) >= mPageVertexBuffers.size())
        mPageVertexBuffers.resize(static_cast<size_t>(glyph.page) + 1);
    float const ox = glyph.offset.x * scale;
    float const oy = glyph.offset.y * scale;
    float const gw = glyph.size.x * scale;
    float const gh = glyph.size.y * scale;
    float const u = glyph.textureRect.origin.x;
    float const v = glyph.textureRect.origin.y;
    float const du = glyph.textureRect.size.x;
    float const dv = glyph.textureRect.size.y;
    // Corners relative to the pen, in the zigzag order a triangle strip needs. With the pen at
    // (100, 50), offset (2, 3), size 10 by 20, scale 1 and no angle, A is (102, 73), B (112, 73),
    // C (102, 53) and D (112, 53).
    float const corners[4][4] = {
        {ox, oy + gh, u, v + dv},      // A
        {ox + gw, oy + gh, u + du, v + dv}, // B
        {ox, oy, u, v},                // C
        {ox + gw, oy, u + du, v},      // D
    };
    for (int i = 0; i < 4; ++i) {
        float const x = corners[i][0];
        float const y = corners[i][1];
        // The rotation is about the pen, not the glyph's centre, so turned glyphs stay lined up on
        // the baseline.
        mVerts[i].x = pen.x + x * cosine - y * sine;
        mVerts[i].y = pen.y + x * sine + y * cosine;
        mVerts[i].u = corners[i][2];
        mVerts[i].v = corners[i][3];
    }
    // Repeated first and last vertices let consecutive quads share one strip.
    std::vector<PositionTextureColorVert>& buffer = mPageVertexBuffers[static_cast<size_t>(glyph.page)];
    // Each quad is stored as A A B C D D. Where two meet, the strip runs C D D A A B, and each
    // triangle across the joint has two equal corners and covers nothing. Six vertices, an even
    // number, also keep the winding the same for each quad.
    buffer.insert(buffer.end(), {mVerts[0], mVerts[0], mVerts[1], mVerts[2], mVerts[3], mVerts[3]});
    return pen;
}

// Draws the queued glyphs page by page, one draw call per page, so overlapping glyphs stack by
// page and not by their order in the text. The buffers are left filled.
void BitmapFont::flush()
{
    GraphicsGL::setBlendingEnabled(true);
    GraphicsGL::setTextureEnabled(true);
    for (size_t i = 0; i < mPageVertexBuffers.size(); ++i) {
        std::vector<PositionTextureColorVert> const& buffer = mPageVertexBuffers[i];
        if (buffer.empty())
            continue;
        // A page without a GL texture would draw as plain blocks.
        if (i >= mPageTextures.size() || mPageTextures[i].isNull() || mPageTextures[i]->mGLName < 0) {
            // flush runs for each string drawn, so an unconditional warning would be repeated with
            // every one of them.
            if (firstReportOfMissingPage(i))
                Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING,
                               "Font '%s': page %u (%s) has no texture; its glyphs are not drawn", mFace.c_str(),
                               static_cast<unsigned>(i), i < mPageFileNames.size() ? mPageFileNames[i].c_str() : "not listed");
            continue;
        }
        GraphicsGL::bindTexture(static_cast<unsigned>(mPageTextures[i]->mGLName));
        GLsizei const stride = sizeof(PositionTextureColorVert);
        // The three pointers lead straight into the vector's memory, with the stride stepping over
        // the other fields of a vertex. OpenGL reads it at glDrawArrays, so the buffer must not
        // grow or be cleared before then.
        glVertexPointer(2, GL_FLOAT, stride, &buffer[0].x);
        glTexCoordPointer(2, GL_FLOAT, stride, &buffer[0].u);
        glColorPointer(4, GL_UNSIGNED_BYTE, stride, &buffer[0].r);
        GraphicsGL::setVertexArrayEnabled(true);
        GraphicsGL::setTexCoordArrayEnabled(true);
        GraphicsGL::setColorArrayEnabled(true);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, static_cast<GLsizei>(buffer.size()));
        GraphicsGL::setVertexArrayEnabled(false);
        GraphicsGL::setTexCoordArrayEnabled(false);
        GraphicsGL::setColorArrayEnabled(false);
    }
}

// Empties the buffers but keeps their number, so page indices stay valid.
void BitmapFont::_clearVertBuffers()
{
    for (std::vector<PositionTextureColorVert>& buffer : mPageVertexBuffers)
        buffer.clear();
}

// Wrapping yields a new string, which must live until drawString returns because only its
// characters are passed on. The line count is required by _wrapText but not used here.
void BitmapFont::drawStringWrap(char const* text, Vector2 const& position, float angle, float scale, float width,
                                Color const& colour, Justification justification)
{
    int lines = 1;
    std::string const wrapped = _wrapText(lines, text != nullptr ? text : "", scale, width);
    drawString(wrapped.c_str(), position, angle, scale, colour, justification);
}

void BitmapFont::drawStringWrapScale(char const* text, Vector2 const& position, float angle, float scale,
                                     Vector2 const& box, Color const& colour, Justification justification)
{
    float const cosine = std::cos(angle * DEG_TO_RAD);
    float const sine = std::sin(angle * DEG_TO_RAD);
    // Turns a point given in the box's own axes into a drawing position, rotating about the text's
    // origin: at 90 degrees (10, 0) lands at position plus (0, 10).
    auto const at = [&](float x, float y) {
        return position + Vector2(x * cosine - y * sine, x * sine + y * cosine);
    };
    // The box outline is drawn before the text so that the text lies over it. Each edge is passed
    // by its midpoint: a box 100 by 40 has its first edge at (50, 0), 100 long and 2 thick.
    QuadHelper::drawQuadColored(at(box.x / 2.0f, 0.0f), angle, Vector2(box.x, 2.0f), Color::Red);
    QuadHelper::drawQuadColored(at(box.x / 2.0f, box.y), angle, Vector2(box.x, 2.0f), Color::Red);
    QuadHelper::drawQuadColored(at(0.0f, box.y / 2.0f), angle, Vector2(2.0f, box.y), Color::Red);
    QuadHelper::drawQuadColored(at(box.x, box.y / 2.0f), angle, Vector2(2.0f, box.y), Color::Red);
    QuadHelper::drawQuadColored(position, angle, Vector2(10.0f, 10.0f), Color::Red);
    // Starts at the requested scale and is handed to _wrapTextScale separately from it; the text
    // is drawn with whatever value it holds after that call.
    float fitted = scale;
    std::string const result = _wrapTextScale(fitted, scale, text != nullptr ? text : "", box);
    drawString(result.c_str(), position, angle, fitted, colour, justification);
}

} // namespace Tavrin
