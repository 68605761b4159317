// Texture settings file reader.
#include "engine/graphics/TextureSettingsFile.h"

#include "engine/core/Logger.h"
#include "engine/core/StringHelper.h"
#include "engine/core/XML.h"
#include "engine/core/XMLDocument.h"

#include <GLES/gl.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace Tavrin {

namespace {

// One accepted spelling and the value it stands for. The text must be written in lower case,
// because lookUp lowers only the attribute's text before comparing.
struct Word {
    char const* text;
    int32_t value;
};

// Tells a missing attribute from an empty one: missing returns false and leaves text as it was,
// while an empty one returns true with empty text, which the word and number parsers below then
// refuse.
bool readAttribute(_xmlNode* node, char const* name, std::string& text)
{
    Property value;
    if (!XMLDocument::Iterator(node).getAttribute(name, value))
        return false;
    text = value.asString();
    return true;
}

// Looks the lower-cased text up in a word table.
template <size_t N>
bool lookUp(std::string const& text, Word const (&words)[N], int32_t& value)
{
    std::string lower = StringHelper::toLower(text);
    // Only a whole-word match counts, and value is written only on a match, so callers may read it
    // just after true. The table length is deduced, so a new row needs no other change.
    for (Word const& word : words) {
        if (lower == word.text) {
            value = word.value;
            return true;
        }
    }
    return false;
}

// Only reports. The default survives because the parsers write their output on success alone.
void refuse(std::string const& texture, char const* attribute, std::string const& text)
{
    Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "Texture settings for '%s': %s '%s' not understood, default kept",
                   texture.c_str(), attribute, text.c_str());
}

// The whole text must be one finite, non-negative number: a stray word would
// otherwise read as 0 and make the texture invisible.
bool parseAlphaScale(std::string const& text, float& value)
{
    char const* start = text.c_str();
    char* end = nullptr;
    // strtof sets errno on a range error but does not clear it, so a stale ERANGE from an earlier
    // call would refuse a good number.
    errno = 0;
    float parsed = std::strtof(start, &end);
    // end still at start means no digits were read, as with an empty text.
    if (end == start || errno == ERANGE)
        return false;
    // strtof skips leading blanks itself; trailing ones are skipped here, so " 0.5 " gives 0.5
    // while "0.5x" stops at the x and is refused.
    while (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r')
        ++end;
    // strtof also accepts the words "nan" and "inf", hence the finite test.
    if (*end != '\0' || !std::isfinite(parsed) || parsed < 0.0f)
        return false;
    value = parsed;
    return true;
}

// Mipmap words appear only here: GL takes them for minification, not for magnification.
Word const MIN_FILTERS[] = {
    {"nearest_mipmap_nearest", GL_NEAREST_MIPMAP_NEAREST},
    {"linear_mipmap_nearest", GL_LINEAR_MIPMAP_NEAREST},
    {"nearest_mipmap_linear", GL_NEAREST_MIPMAP_LINEAR},
    {"linear_mipmap_linear", GL_LINEAR_MIPMAP_LINEAR},
    {"nearest", GL_NEAREST},
    {"linear", GL_LINEAR},
};
Word const MAG_FILTERS[] = {{"nearest", GL_NEAREST}, {"linear", GL_LINEAR}};
Word const WRAPS[] = {{"clamp", GL_CLAMP_TO_EDGE}, {"clamp_to_edge", GL_CLAMP_TO_EDGE}, {"repeat", GL_REPEAT}};
// RGBA 8888 has no word: it is what the record already holds.
Word const COLORSPACES[] = {
    {"r5g6b5", TIMC_RGB_565},    {"rgb565", TIMC_RGB_565},     {"r5g5b5a1", TIMC_RGBA_5551},
    {"rgba5551", TIMC_RGBA_5551}, {"r4g4b4a4", TIMC_RGBA_4444}, {"rgba4444", TIMC_RGBA_4444},
};

} // namespace

// Entries are appended in document order and duplicate names are kept, so entries already in the
// vector stay in front.
bool TextureSettingsFile::parse(char* buffer, unsigned int length, std::vector<Entry>& entries)
{
    if (buffer == nullptr || length == 0) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "Texture settings: empty file, every texture keeps default settings");
        return false;
    }
    XMLDocument document(buffer, length, "TextureSettings");
    if (document.mRootNode == nullptr) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "Texture settings: no \"TextureSettings\" document, file ignored");
        return false;
    }
    // Children with other element names are passed over. An element that parseTexture rejects is
    // dropped without ending the walk, and a root with no usable child still gives true.
    for (XMLDocument::NamedIterator it = XMLDocument::Iterator(document.mRootNode).getChildNamedIterator("Texture");
         it.mCurrent != nullptr; ++it) {
        Entry entry;
        if (parseTexture(it.mCurrent, entry))
            entries.push_back(entry);
    }
    return true;
}

bool TextureSettingsFile::parseTexture(_xmlNode* node, Entry& entry)
{
    // Starts from the defaults even if the caller reuses an Entry, so nothing carries over from
    // the previous element.
    entry = Entry();
    if (!readAttribute(node, "name", entry.name) || entry.name.empty()) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "Texture settings: a \"Texture\" element without a name is skipped");
        return false;
    }
    TextureSettings& settings = entry.settings;
    std::string text;

    // The text only shows that the attribute is present; parseBool reads the value. An explicit
    // false equals the default, so it asks for no reload.
    if (readAttribute(node, "premultiplyAlpha", text)) {
        settings.premultiplyAlpha = XML::parseBool(node, "premultiplyAlpha");
        if (settings.premultiplyAlpha)
            settings.needsReload = true;
    }
    // The factor is worked into the pixels while premultiplying, so an accepted value asks for a
    // reload and not just for new GL parameters.
    if (readAttribute(node, "alphaScale", text)) {
        if (parseAlphaScale(text, settings.alphaScale))
            settings.needsReload = true;
        else
            refuse(entry.name, "alphaScale", text);
    }
    // Shared by the lookups below; each reads it only after its own lookUp succeeded.
    int32_t value = 0;
    // Filters and wraps are GL texture parameters, so they raise needsApply and leave the pixels
    // alone.
    if (readAttribute(node, "minFilter", text)) {
        if (lookUp(text, MIN_FILTERS, value)) {
            settings.minFilter = value;
            settings.needsApply = true;
        } else {
            refuse(entry.name, "minFilter", text);
        }
    }
    if (readAttribute(node, "magFilter", text)) {
        if (lookUp(text, MAG_FILTERS, value)) {
            settings.magFilter = value;
            settings.needsApply = true;
        } else {
            refuse(entry.name, "magFilter", text);
        }
    }
    if (readAttribute(node, "wrapU", text)) {
        if (lookUp(text, WRAPS, value)) {
            settings.wrapU = value;
            settings.needsApply = true;
        } else {
            refuse(entry.name, "wrapU", text);
        }
    }
    if (readAttribute(node, "wrapV", text)) {
        if (lookUp(text, WRAPS, value)) {
            settings.wrapV = value;
            settings.needsApply = true;
        } else {
            refuse(entry.name, "wrapV", text);
        }
    }
    if (readAttribute(node, "colorspace", text)) {
        if (lookUp(text, COLORSPACES, value)) {
            // The cast holds because COLORSPACES contains nothing but TextureInMemoryColorspace
            // values.
            settings.colorspace = static_cast<TextureInMemoryColorspace>(value);
            settings.needsReload = true;
        } else {
            refuse(entry.name, "colorspace", text);
        }
    }
    // Neither of the last two attributes raises a change flag.
    if (readAttribute(node, "alwaysInMemory", text))
        settings.alwaysInMemory = XML::parseBool(node, "alwaysInMemory");
    if (readAttribute(node, "uncompressedExt", text))
        settings.uncompressedExt = text;
    return true;
}

} // namespace Tavrin
