// Draws the game's own blocky bitmap font: one page of white glyphs and one
// of the same glyphs with a black outline, plus (with --xml) the font file
// that maps the characters onto them.
#include "platform/PngWriter.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Each glyph is a 5 by 7 grid of blocks; '#' is lit.
struct Design {
    char character;
    char const* rows[7];
};

Design const DESIGNS[] = {
    {' ', {".....", ".....", ".....", ".....", ".....", ".....", "....."}},
    {'0', {"#####", "#...#", "#..##", "#.#.#", "##..#", "#...#", "#####"}},
    {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'2', {"#####", "....#", "....#", "#####", "#....", "#....", "#####"}},
    {'3', {"#####", "....#", "....#", ".####", "....#", "....#", "#####"}},
    {'4', {"#...#", "#...#", "#...#", "#####", "....#", "....#", "....#"}},
    {'5', {"#####", "#....", "#....", "####.", "....#", "....#", "####."}},
    {'6', {"#####", "#....", "#....", "#####", "#...#", "#...#", "#####"}},
    {'7', {"#####", "....#", "....#", "...#.", "..#..", "..#..", "..#.."}},
    {'8', {"#####", "#...#", "#...#", "#####", "#...#", "#...#", "#####"}},
    {'9', {"#####", "#...#", "#...#", "#####", "....#", "....#", "#####"}},
    {'A', {"#####", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {'C', {"#####", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {'G', {"#####", "#....", "#....", "#.###", "#...#", "#...#", "#####"}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'I', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "#####"}},
    {'J', {"#####", "...#.", "...#.", "...#.", "...#.", "#..#.", "####."}},
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'N', {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"}},
    {'O', {"#####", "#...#", "#...#", "#...#", "#...#", "#...#", "#####"}},
    {'P', {"#####", "#...#", "#...#", "#####", "#....", "#....", "#...."}},
    {'Q', {"#####", "#...#", "#...#", "#...#", "#.#.#", "#..#.", "###.#"}},
    {'R', {"#####", "#...#", "#...#", "#####", "#.#..", "#..#.", "#...#"}},
    {'S', {"#####", "#....", "#....", "#####", "....#", "....#", "#####"}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", "#####"}},
    {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"}},
    {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
    {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
    {'Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
    {'.', {".....", ".....", ".....", ".....", ".....", ".....", "..#.."}},
    {',', {".....", ".....", ".....", ".....", ".....", "..#..", ".#..."}},
    {'!', {"..#..", "..#..", "..#..", "..#..", "..#..", ".....", "..#.."}},
    {'?', {"#####", "....#", "....#", "..###", "..#..", ".....", "..#.."}},
    {'-', {".....", ".....", ".....", "#####", ".....", ".....", "....."}},
    {':', {".....", "..#..", ".....", ".....", ".....", "..#..", "....."}},
    {'\'', {"..#..", "..#..", ".....", ".....", ".....", ".....", "....."}},
};

int const BLOCK = 4;            // pixels per design block
int const GLYPH_W = 5 * BLOCK;  // 20
int const GLYPH_H = 7 * BLOCK;  // 28
int const MARGIN = 2;           // room for the outline around a glyph
int const CELL_W = GLYPH_W + 2 * MARGIN;
int const CELL_H = GLYPH_H + 2 * MARGIN;
int const COLUMNS = 10;
int const PAGE = 256;
int const LINE_HEIGHT = 42;
int const BASE = 34;
int const ADVANCE = 24;
int const SPACE_ADVANCE = 16;

int const GLYPH_COUNT = static_cast<int>(sizeof(DESIGNS) / sizeof(DESIGNS[0]));

bool lit(Design const& design, int px, int py)
{
    if (px < 0 || py < 0 || px >= GLYPH_W || py >= GLYPH_H)
        return false;
    return design.rows[py / BLOCK][px / BLOCK] == '#';
}

// Within MARGIN pixels of a lit pixel (square neighbourhood).
bool nearLit(Design const& design, int px, int py)
{
    for (int dy = -MARGIN; dy <= MARGIN; ++dy)
        for (int dx = -MARGIN; dx <= MARGIN; ++dx)
            if (lit(design, px + dx, py + dy))
                return true;
    return false;
}

std::vector<uint8_t> drawPage(bool outlined)
{
    std::vector<uint8_t> rgba(size_t(PAGE) * PAGE * 4, 0);
    for (int g = 0; g < GLYPH_COUNT; ++g) {
        int const cellX = (g % COLUMNS) * CELL_W;
        int const cellY = (g / COLUMNS) * CELL_H;
        for (int y = 0; y < CELL_H; ++y) {
            for (int x = 0; x < CELL_W; ++x) {
                int const px = x - MARGIN;
                int const py = y - MARGIN;
                uint8_t* texel = &rgba[(size_t(cellY + y) * PAGE + size_t(cellX + x)) * 4];
                if (lit(DESIGNS[g], px, py)) {
                    texel[0] = texel[1] = texel[2] = texel[3] = 255;
                } else if (outlined && nearLit(DESIGNS[g], px, py)) {
                    texel[0] = texel[1] = texel[2] = 0;
                    texel[3] = 255;
                }
            }
        }
    }
    return rgba;
}

void printXml(bool outlined)
{
    std::printf("<?xml version=\"1.0\"?>\n<font>\n");
    std::printf("  <info face=\"Las Vegas OT\" size=\"%d\"/>\n", LINE_HEIGHT);
    std::printf("  <common lineHeight=\"%d\" base=\"%d\" scaleW=\"%d\" scaleH=\"%d\" pages=\"1\"/>\n", LINE_HEIGHT,
                BASE, PAGE, PAGE);
    std::printf("  <pages>\n    <page id=\"0\" file=\"%s\"/>\n  </pages>\n",
                outlined ? "LasVegas-42-outline_0.png" : "LasVegas-42_0.png");
    std::printf("  <chars count=\"%d\">\n", GLYPH_COUNT);
    for (int g = 0; g < GLYPH_COUNT; ++g) {
        int const cellX = (g % COLUMNS) * CELL_W;
        int const cellY = (g / COLUMNS) * CELL_H;
        int const id = static_cast<unsigned char>(DESIGNS[g].character);
        if (DESIGNS[g].character == ' ')
            std::printf("    <char id=\"%d\" x=\"%d\" y=\"%d\" width=\"0\" height=\"0\" xoffset=\"0\" yoffset=\"0\" "
                        "xadvance=\"%d\" page=\"0\"/>\n",
                        id, cellX, cellY, SPACE_ADVANCE);
        else if (outlined)
            std::printf("    <char id=\"%d\" x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" xoffset=\"0\" yoffset=\"%d\" "
                        "xadvance=\"%d\" page=\"0\"/>\n",
                        id, cellX, cellY, CELL_W, CELL_H, BASE - GLYPH_H - MARGIN, ADVANCE);
        else
            std::printf("    <char id=\"%d\" x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" xoffset=\"%d\" yoffset=\"%d\" "
                        "xadvance=\"%d\" page=\"0\"/>\n",
                        id, cellX + MARGIN, cellY + MARGIN, GLYPH_W, GLYPH_H, MARGIN, BASE - GLYPH_H, ADVANCE);
    }
    std::printf("  </chars>\n</font>\n");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--xml") == 0) {
        printXml(std::strcmp(argv[2], "outline") == 0);
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <font folder> | --xml normal|outline\n", argv[0]);
        return 2;
    }
    std::string const folder = argv[1];
    std::vector<uint8_t> const plain = drawPage(false);
    std::vector<uint8_t> const outlined = drawPage(true);
    bool const ok = Ovtv::PngWriter::save(folder + "/LasVegas-42_0.png", PAGE, PAGE, plain.data())
                    && Ovtv::PngWriter::save(folder + "/LasVegas-42-outline_0.png", PAGE, PAGE, outlined.data());
    return ok ? 0 : 1;
}
