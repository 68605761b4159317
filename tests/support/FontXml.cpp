/*
 * Writes a font description as XML from the struct's fields and offers a small ready-made one. The
 * counts come from the vectors, so they match the entries written. Text goes in unescaped, so
 * names must not hold quotes, ampersands or angle brackets.
 */
#include "support/FontXml.h"

#include <sstream>

namespace TestSupport {

std::string FontXml::text() const
{
    std::ostringstream out;
    out << "<?xml version=\"1.0\"?>\n<font>\n  <info face=\"" << face << "\" size=\"20\"/>\n";
    out << "  <common lineHeight=\"" << lineHeight << "\" base=\"" << base << "\" scaleW=\"" << scaleW
        << "\" scaleH=\"" << scaleH << "\" pages=\"" << pages.size() << "\"";
    if (!drawScale.empty())
        out << " drawScale=\"" << drawScale << "\"";
    out << "/>\n  <pages>\n";
    // A page's id is its index in pages, which is what a glyph's page number refers to.
    for (size_t i = 0; i < pages.size(); ++i)
        out << "    <page id=\"" << i << "\" file=\"" << pages[i] << "\"/>\n";
    out << "  </pages>\n  <chars count=\"" << glyphs.size() << "\">\n";
    for (Glyph const& g : glyphs)
        out << "    <char id=\"" << g.id << "\" x=\"" << g.x << "\" y=\"" << g.y << "\" width=\"" << g.width
            << "\" height=\"" << g.height << "\" xoffset=\"" << g.xoffset << "\" yoffset=\"" << g.yoffset
            << "\" xadvance=\"" << g.xadvance << "\" page=\"" << g.page << "\" chnl=\"15\"/>\n";
    out << "  </chars>\n  <kernings count=\"" << kernings.size() << "\">\n";
    for (Kerning const& k : kernings)
        out << "    <kerning first=\"" << k.first << "\" second=\"" << k.second << "\" amount=\"" << k.amount
            << "\"/>\n";
    out << "  </kernings>\n</font>\n";
    return out.str();
}

FontXml FontXml::tiny()
{
    FontXml xml;
    // In field order, B (66) is a 4x5 picture at (4, 0), offset by (0, 2), with an advance of 7.
    xml.glyphs = {
        {65, 0, 0, 4, 5, 1, 2, 6, 0},
        {66, 4, 0, 4, 5, 0, 2, 7, 0},
        {32, 0, 0, 0, 0, 0, 0, 3, 0},
        {233, 8, 0, 4, 5, 0, 0, 5, 0},
    };
    // A advances by 6, so with this pair B starts 5 units after A.
    xml.kernings = {{65, 66, -1}};
    return xml;
}

} // namespace TestSupport
