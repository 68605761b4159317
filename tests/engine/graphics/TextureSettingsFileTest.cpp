/*
 * Runs small XML texts through the texture settings parser and checks the entries, the defaults
 * and the log lines that come out. Most tests wrap Texture elements in a root element with
 * document(), hand the text to parse(), and compare settings as strings made by describe().
 * Expected settings start from a default-constructed TextureSettings and change only what the
 * attributes should change, so a stray change to another printed field fails as well. Where
 * diagnostics matter, a LogCapture is created before the parse. The last test reads a real
 * settings file from the source tree.
 */
#include "engine/graphics/TextureSettingsFile.h"

#include "support/LogCapture.h"

#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

using Tavrin::TextureSettings;
using Tavrin::TextureSettingsFile;

namespace {

// Puts the settings into one string, so a failed comparison prints both sides in full. A field
// that is not written here is not compared by the tests below. alphaScale is printed with the
// stream's default six significant digits, so smaller differences do not show.
std::string describe(TextureSettings const& s)
{
    std::ostringstream out;
    // std::hex stays in force for the rest of the stream, so the numbers that should read as
    // decimal come before it and the GL constants after it.
    out << "reload " << s.needsReload << " apply " << s.needsApply << " always " << s.alwaysInMemory
        << " premultiply " << s.premultiplyAlpha << " grey " << s.greyscale << " alphaScale " << s.alphaScale
        << " colorspace " << s.colorspace << std::hex << " min 0x" << s.minFilter << " mag 0x" << s.magFilter
        << " wrapU 0x" << s.wrapU << " wrapV 0x" << s.wrapV << " ext '" << s.uncompressedExt << "'";
    return out.str();
}

// Takes the text by value, so &text[0] is a writable pointer into a private copy and the caller's
// string stays unchanged. For an empty string it points at the terminator and the length passed is
// 0.
bool parse(std::string text, std::vector<TextureSettingsFile::Entry>& entries)
{
    return TextureSettingsFile::parse(&text[0], static_cast<unsigned>(text.size()), entries);
}

std::string document(std::string const& body) { return "<TextureSettings>" + body + "</TextureSettings>"; }

// One case of the attribute table: the text placed inside a Texture element, an edit that turns
// default settings into the expected ones, and whether the log must mention a value that was not
// understood.
struct AttributeRow {
    std::string attributes;
    std::function<void(TextureSettings&)> expected; // applied to the defaults
    // Checked both ways: a row with false fails if a "not understood" line appears.
    bool diagnostic;
};

TEST(TextureSettingsFile, EachAttributeSetsItsFieldAndChangeFlag)
{
    // For rows whose attribute must leave the settings, change flags included, at their defaults.
    auto none = [](TextureSettings&) {};
    // Filters and wraps raise needsApply; premultiplyAlpha, alphaScale and colorspace raise
    // needsReload; alwaysInMemory and uncompressedExt raise neither. The flag follows an
    // understood value, not a difference: wrapU="CLAMP" equals the default and still sets
    // needsApply. The boolean attributes treat "1" as not set, without a diagnostic. A mipmap name
    // is refused for magFilter because OpenGL ES magnifies only with GL_NEAREST or GL_LINEAR.
    std::vector<AttributeRow> rows = {
        {"minFilter=\"NEAREST\"", [](TextureSettings& s) { s.minFilter = GL_NEAREST; s.needsApply = true; }, false},
        {"minFilter=\"linear\"", [](TextureSettings& s) { s.minFilter = GL_LINEAR; s.needsApply = true; }, false},
        {"minFilter=\"nearest_mipmap_nearest\"",
         [](TextureSettings& s) { s.minFilter = GL_NEAREST_MIPMAP_NEAREST; s.needsApply = true; }, false},
        {"minFilter=\"Linear_Mipmap_Nearest\"",
         [](TextureSettings& s) { s.minFilter = GL_LINEAR_MIPMAP_NEAREST; s.needsApply = true; }, false},
        {"minFilter=\"nearest_mipmap_linear\"",
         [](TextureSettings& s) { s.minFilter = GL_NEAREST_MIPMAP_LINEAR; s.needsApply = true; }, false},
        {"minFilter=\"linear_mipmap_linear\"",
         [](TextureSettings& s) { s.minFilter = GL_LINEAR_MIPMAP_LINEAR; s.needsApply = true; }, false},
        {"magFilter=\"Nearest\"", [](TextureSettings& s) { s.magFilter = GL_NEAREST; s.needsApply = true; }, false},
        {"magFilter=\"linear_mipmap_linear\"", none, true},
        {"wrapU=\"repeat\"", [](TextureSettings& s) { s.wrapU = GL_REPEAT; s.needsApply = true; }, false},
        {"wrapU=\"CLAMP\"", [](TextureSettings& s) { s.needsApply = true; }, false},
        {"wrapV=\"Repeat\"", [](TextureSettings& s) { s.wrapV = GL_REPEAT; s.needsApply = true; }, false},
        {"wrapU=\"repeat\" wrapV=\"clamp_to_edge\"",
         [](TextureSettings& s) { s.wrapU = GL_REPEAT; s.needsApply = true; }, false},
        {"premultiplyAlpha=\"yes\"", [](TextureSettings& s) { s.premultiplyAlpha = true; s.needsReload = true; }, false},
        {"premultiplyAlpha=\"TRUE\"", [](TextureSettings& s) { s.premultiplyAlpha = true; s.needsReload = true; }, false},
        {"premultiplyAlpha=\"no\"", none, false},
        {"premultiplyAlpha=\"1\"", none, false},
        {"alphaScale=\"0.5\"", [](TextureSettings& s) { s.alphaScale = 0.5f; s.needsReload = true; }, false},
        {"alphaScale=\" 0.25 \"", [](TextureSettings& s) { s.alphaScale = 0.25f; s.needsReload = true; }, false},
        {"alphaScale=\"0\"", [](TextureSettings& s) { s.alphaScale = 0.0f; s.needsReload = true; }, false},
        {"colorspace=\"rgb565\"", [](TextureSettings& s) { s.colorspace = Tavrin::TIMC_RGB_565; s.needsReload = true; }, false},
        {"colorspace=\"R5G6B5\"", [](TextureSettings& s) { s.colorspace = Tavrin::TIMC_RGB_565; s.needsReload = true; }, false},
        {"colorspace=\"rgba5551\"", [](TextureSettings& s) { s.colorspace = Tavrin::TIMC_RGBA_5551; s.needsReload = true; }, false},
        {"colorspace=\"r5g5b5a1\"", [](TextureSettings& s) { s.colorspace = Tavrin::TIMC_RGBA_5551; s.needsReload = true; }, false},
        {"colorspace=\"RGBA4444\"", [](TextureSettings& s) { s.colorspace = Tavrin::TIMC_RGBA_4444; s.needsReload = true; }, false},
        {"colorspace=\"r4g4b4a4\"", [](TextureSettings& s) { s.colorspace = Tavrin::TIMC_RGBA_4444; s.needsReload = true; }, false},
        {"alwaysInMemory=\"Yes\"", [](TextureSettings& s) { s.alwaysInMemory = true; }, false},
        {"alwaysInMemory=\"1\"", none, false},
        {"uncompressedExt=\"png\"", [](TextureSettings& s) { s.uncompressedExt = "png"; }, false},
        // The file has no word for greyscale.
        {"greyscale=\"true\"", none, false},
    };
    for (AttributeRow const& row : rows) {
        SCOPED_TRACE(row.attributes);
        // Created anew for each row, so a diagnostic from one row cannot satisfy or spoil the
        // check of the next.
        TestSupport::LogCapture log;
        std::vector<TextureSettingsFile::Entry> entries;
        ASSERT_TRUE(parse(document("<Texture name=\"/Varno/Textures/ui_iris.png\" " + row.attributes + "/>"), entries));
        // Must stop the test on failure, because the lines below index entries[0].
        ASSERT_EQ(1u, entries.size());
        EXPECT_EQ("/Varno/Textures/ui_iris.png", entries[0].name);
        TextureSettings expected;
        row.expected(expected);
        EXPECT_EQ(describe(expected), describe(entries[0].settings));
        EXPECT_EQ(row.diagnostic, log.contains("not understood"));
    }
}

// A value that is not understood keeps that field's default and says so,
// so a typo never turns a texture invisible or changes other fields.
TEST(TextureSettingsFile, MalformedValuesFallBackToDefaultsWithADiagnostic)
{
    // The alphaScale rows cover text, trailing characters, an empty value, a negative number,
    // not-a-number, infinity and an exponent too large for a float. "clamp-to-edge" fails for its
    // hyphens, since the accepted spelling has underscores. "rgba8888" names the default format,
    // yet it is reported like an unknown word.
    std::vector<std::string> rows = {
        "alphaScale=\"abc\"",      "alphaScale=\"0.5x\"",       "alphaScale=\"\"",
        "alphaScale=\"-0.5\"",     "alphaScale=\"nan\"",        "alphaScale=\"inf\"",
        "alphaScale=\"1e999\"",    "minFilter=\"bilinear\"",    "magFilter=\"\"",
        "wrapU=\"mirror\"",        "wrapV=\"clamp-to-edge\"",   "colorspace=\"rgba8888\"",
        "colorspace=\"R8G8B8A8\"", "colorspace=\"565\"",
    };
    for (std::string const& attributes : rows) {
        SCOPED_TRACE(attributes);
        TestSupport::LogCapture log;
        std::vector<TextureSettingsFile::Entry> entries;
        ASSERT_TRUE(parse(document("<Texture name=\"/a.png\" " + attributes + "/>"), entries));
        ASSERT_EQ(1u, entries.size());
        // The comparison includes needsReload and needsApply, so a refused value must not raise a
        // change flag either.
        EXPECT_EQ(describe(TextureSettings()), describe(entries[0].settings));
        EXPECT_TRUE(log.contains("/a.png")) << "diagnostic names the texture";
        EXPECT_TRUE(log.contains("not understood"));
    }
}

TEST(TextureSettingsFile, MalformedValueLeavesTheOtherAttributesOfItsElement)
{
    std::vector<TextureSettingsFile::Entry> entries;
    ASSERT_TRUE(parse(document("<Texture name=\"/a.png\" alphaScale=\"half\" premultiplyAlpha=\"yes\" "
                               "magFilter=\"nearest\"/>"),
                      entries));
    ASSERT_EQ(1u, entries.size());
    TextureSettings expected;
    expected.premultiplyAlpha = true;
    // Comes from premultiplyAlpha alone, as the refused alphaScale contributes nothing.
    expected.needsReload = true;
    expected.magFilter = GL_NEAREST;
    expected.needsApply = true;
    EXPECT_EQ(describe(expected), describe(entries[0].settings));
}

TEST(TextureSettingsFile, EveryElementStartsFromTheDefaults)
{
    std::vector<TextureSettingsFile::Entry> entries;
    ASSERT_TRUE(parse(document("<Texture name=\"/t/a.png\" minFilter=\"nearest\" premultiplyAlpha=\"yes\"/>"
                               "<Texture name=\"/t/a.jpg\" wrapU=\"repeat\"/>"),
                      entries));
    ASSERT_EQ(2u, entries.size());
    EXPECT_EQ("/t/a.png", entries[0].name);
    EXPECT_EQ("/t/a.jpg", entries[1].name);
    // Holds nothing from the first element: if its settings carried over, the nearest filter,
    // premultiplyAlpha and needsReload would show up here.
    TextureSettings second;
    second.wrapU = GL_REPEAT;
    second.needsApply = true;
    EXPECT_EQ(describe(second), describe(entries[1].settings));
}

TEST(TextureSettingsFile, SkipsNamelessElementsAndOtherChildren)
{
    TestSupport::LogCapture log;
    std::vector<TextureSettingsFile::Entry> entries;
    // Plain text, an XML comment, a Texture without a name, another element and a Texture with an
    // empty name all come before the one entry that is kept.
    ASSERT_TRUE(parse(document("text<!-- note --><Texture minFilter=\"nearest\"/><Other name=\"/o.png\"/>"
                               "<Texture name=\"\"/><Texture name=\"/kept.png\"/>"),
                      entries));
    ASSERT_EQ(1u, entries.size());
    EXPECT_EQ("/kept.png", entries[0].name);
    EXPECT_TRUE(log.contains("without a name"));
}

TEST(TextureSettingsFile, RefusesDocumentsThatAreNotTextureSettings)
{
    // A wrong root element, text without markup, elements that are never closed, and no text at
    // all.
    std::vector<std::string> rows = {"<Settings><Texture name=\"/a.png\"/></Settings>", "not xml at all",
                                     "<TextureSettings><Texture name=\"/a.png\">", ""};
    for (std::string const& text : rows) {
        SCOPED_TRACE(text);
        TestSupport::LogCapture log;
        std::vector<TextureSettingsFile::Entry> entries;
        EXPECT_FALSE(parse(text, entries));
        // Matters most for the unclosed document, whose Texture start tag is readable: a refused
        // document must not leave a partial list.
        EXPECT_TRUE(entries.empty());
        EXPECT_GE(log.countAtLeast(Tavrin::Logger::LOG_WARNING), 1u);
    }
}

TEST(TextureSettingsFile, ShippedSampleFileParses)
{
    std::ifstream file(std::string(VARNO_SOURCE_DIR) + "/content/Varno/Data/textureSettings.xml", std::ios::binary);
    ASSERT_TRUE(file.good());
    // The extra parentheses around the first iterator keep this from being read as a function
    // declaration.
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    TestSupport::LogCapture log;
    std::vector<TextureSettingsFile::Entry> entries;
    ASSERT_TRUE(parse(text, entries));
    EXPECT_FALSE(entries.empty());
    // An unknown filter or colour format in the shipped file would log a warning and fail here,
    // even though the parse itself succeeds.
    EXPECT_EQ(0u, log.countAtLeast(Tavrin::Logger::LOG_WARNING));
}

} // namespace
