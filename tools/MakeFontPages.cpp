// Draws the game's own blocky bitmap fonts: for each of the six font pairs a
// page of white glyphs and one of the same glyphs with a black outline, the
// picture glyphs the fonts borrow (a figure, a file, two share marks, a globe,
// currency signs, a circled c), and (with --xml) the font files that map the
// characters onto the pages.
#include "platform/PngWriter.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A glyph is a 5 by 10 grid of blocks: rows 0-1 hold the accents of capitals,
// rows 2-8 the letter (capitals fill them, lower case has its ascenders in
// rows 2-3), row 9 descenders and the cedilla.
int const GRID_ROWS = 10;
int const BODY_TOP = 2;
int const BODY_BOTTOM = 9; // one past the last body row

struct Cell {
    std::vector<uint32_t> codes;
    std::string rows[GRID_ROWS];
};

char const* const EMPTY = ".....";

struct Capital {
    uint32_t code;
    char const* rows[7];
};

struct Lower {
    uint32_t code;
    char const* rows[8]; // grid rows 2 to 9
};

Capital const CAPITALS[] = {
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
    {';', {".....", "..#..", ".....", ".....", ".....", "..#..", ".#..."}},
    {'(', {"...#.", "..#..", ".#...", ".#...", ".#...", "..#..", "...#."}},
    {')', {".#...", "..#..", "...#.", "...#.", "...#.", "..#..", ".#..."}},
    {'_', {".....", ".....", ".....", ".....", ".....", ".....", "#####"}},
    {'[', {".###.", ".#...", ".#...", ".#...", ".#...", ".#...", ".###."}},
    {']', {".###.", "...#.", "...#.", "...#.", "...#.", "...#.", ".###."}},
    {'/', {"....#", "....#", "...#.", "..#..", ".#...", "#....", "#...."}},
    {'"', {".#.#.", ".#.#.", ".....", ".....", ".....", ".....", "....."}},
    {'+', {".....", "..#..", "..#..", "#####", "..#..", "..#..", "....."}},
    {'%', {"##..#", "##.#.", "...#.", "..#..", ".#...", ".#.##", "#..##"}},
    {0x2019, {"..#..", "..#..", ".#...", ".....", ".....", ".....", "....."}}, // right single quote
    {0xAB, {".....", ".....", "..#.#", ".#.#.", "..#.#", ".....", "....."}},  // left guillemet
    {0xBB, {".....", ".....", "#.#..", ".#.#.", "#.#..", ".....", "....."}},  // right guillemet
    {0x2026, {".....", ".....", ".....", ".....", ".....", ".....", "#.#.#"}}, // ellipsis
    {0x152, {"#####", "#.#..", "#.#..", "#.###", "#.#..", "#.#..", "#####"}}, // OE
};

Lower const LOWERS[] = {
    {'a', {".....", ".....", "####.", "....#", ".####", "#...#", ".####", "....."}},
    {'b', {"#....", "#....", "####.", "#...#", "#...#", "#...#", "####.", "....."}},
    {'c', {".....", ".....", ".####", "#....", "#....", "#....", ".####", "....."}},
    {'d', {"....#", "....#", ".####", "#...#", "#...#", "#...#", ".####", "....."}},
    {'e', {".....", ".....", ".###.", "#...#", "#####", "#....", ".####", "....."}},
    {'f', {"..##.", ".#...", "####.", ".#...", ".#...", ".#...", ".#...", "....."}},
    {'g', {".....", ".....", ".####", "#...#", "#...#", ".####", "....#", "####."}},
    {'h', {"#....", "#....", "####.", "#...#", "#...#", "#...#", "#...#", "....."}},
    {'i', {"..#..", ".....", ".##..", "..#..", "..#..", "..#..", ".###.", "....."}},
    {'j', {"...#.", ".....", "..##.", "...#.", "...#.", "...#.", "#..#.", ".##.."}},
    {'k', {"#....", "#....", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "....."}},
    {'l', {".##..", "..#..", "..#..", "..#..", "..#..", "..#..", ".###.", "....."}},
    {'m', {".....", ".....", "##.#.", "#.#.#", "#.#.#", "#.#.#", "#...#", "....."}},
    {'n', {".....", ".....", "####.", "#...#", "#...#", "#...#", "#...#", "....."}},
    {'o', {".....", ".....", ".###.", "#...#", "#...#", "#...#", ".###.", "....."}},
    {'p', {".....", ".....", "####.", "#...#", "#...#", "####.", "#....", "#...."}},
    {'q', {".....", ".....", ".####", "#...#", "#...#", ".####", "....#", "....#"}},
    {'r', {".....", ".....", "#.##.", "##..#", "#....", "#....", "#....", "....."}},
    {'s', {".....", ".....", ".####", "#....", ".###.", "....#", "####.", "....."}},
    {'t', {".#...", ".#...", "####.", ".#...", ".#...", ".#...", "..##.", "....."}},
    {'u', {".....", ".....", "#...#", "#...#", "#...#", "#...#", ".####", "....."}},
    {'v', {".....", ".....", "#...#", "#...#", "#...#", ".#.#.", "..#..", "....."}},
    {'w', {".....", ".....", "#...#", "#...#", "#.#.#", "#.#.#", ".#.#.", "....."}},
    {'x', {".....", ".....", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "....."}},
    {'y', {".....", ".....", "#...#", "#...#", "#...#", ".####", "....#", "####."}},
    {'z', {".....", ".....", "#####", "...#.", "..#..", ".#...", "#####", "....."}},
    {0x131, {".....", ".....", ".##..", "..#..", "..#..", "..#..", ".###.", "....."}}, // dotless i
    {0x153, {".....", ".....", ".#.#.", "#.#.#", "#.###", "#.#..", ".#.##", "....."}}, // oe
};

// Two rows each.
struct Accent {
    char name;
    char const* rows[2];
};

Accent const ACCENTS[] = {
    {'`', {".#...", "..#.."}},
    {'\'', {"...#.", "..#.."}},
    {'^', {"..#..", ".#.#."}},
    {':', {".#.#.", "....."}},
    {'u', {".#.#.", "..#.."}}, // the short mark of the Cyrillic short i
};

struct Accented {
    uint32_t code;
    uint32_t base;
    char accent; // 0: none
    bool cedilla;
};

// The accented letters of our French texts, capital and small.
Accented const ACCENTED[] = {
    {0xC0, 'A', '`', false}, {0xC2, 'A', '^', false}, {0xC4, 'A', ':', false}, {0xC7, 'C', 0, true},
    {0xC8, 'E', '`', false}, {0xC9, 'E', '\'', false}, {0xCA, 'E', '^', false}, {0xCB, 'E', ':', false},
    {0xCE, 'I', '^', false}, {0xCF, 'I', ':', false}, {0xD4, 'O', '^', false}, {0xD6, 'O', ':', false},
    {0xD9, 'U', '`', false}, {0xDB, 'U', '^', false}, {0xDC, 'U', ':', false}, {0x178, 'Y', ':', false},
    {0xE0, 'a', '`', false}, {0xE2, 'a', '^', false}, {0xE4, 'a', ':', false}, {0xE7, 'c', 0, true},
    {0xE8, 'e', '`', false}, {0xE9, 'e', '\'', false}, {0xEA, 'e', '^', false}, {0xEB, 'e', ':', false},
    {0xEE, 0x131, '^', false}, {0xEF, 0x131, ':', false}, {0xF4, 'o', '^', false}, {0xF6, 'o', ':', false},
    {0xF9, 'u', '`', false}, {0xFB, 'u', '^', false}, {0xFC, 'u', ':', false}, {0xFF, 'y', ':', false},
};

// Cyrillic capitals from U+0410; a Latin letter where the shapes agree. The
// small letters (from U+0430) share the capitals' cells.
struct Cyrillic {
    uint32_t code;
    uint32_t sameAs; // 0: its own design below
    char const* rows[7];
};

Cyrillic const CYRILLIC[] = {
    {0x410, 'A', {}},
    {0x411, 0, {"#####", "#....", "#....", "####.", "#...#", "#...#", "####."}},
    {0x412, 'B', {}},
    {0x413, 0, {"#####", "#....", "#....", "#....", "#....", "#....", "#...."}},
    {0x414, 0, {".###.", ".#.#.", ".#.#.", ".#.#.", ".#.#.", "#####", "#...#"}},
    {0x415, 'E', {}},
    {0x416, 0, {"#.#.#", "#.#.#", ".###.", "..#..", ".###.", "#.#.#", "#.#.#"}},
    {0x417, 0, {"####.", "....#", "....#", ".###.", "....#", "....#", "####."}},
    {0x418, 0, {"#...#", "#...#", "#..##", "#.#.#", "##..#", "#...#", "#...#"}},
    {0x419, 0, {"#...#", "#...#", "#..##", "#.#.#", "##..#", "#...#", "#...#"}},
    {0x41A, 'K', {}},
    {0x41B, 0, {".####", ".#..#", ".#..#", ".#..#", ".#..#", ".#..#", "##..#"}},
    {0x41C, 'M', {}},
    {0x41D, 'H', {}},
    {0x41E, 'O', {}},
    {0x41F, 0, {"#####", "#...#", "#...#", "#...#", "#...#", "#...#", "#...#"}},
    {0x420, 'P', {}},
    {0x421, 'C', {}},
    {0x422, 'T', {}},
    {0x423, 0, {"#...#", "#...#", "#...#", ".####", "....#", "....#", "####."}},
    {0x424, 0, {"..#..", "#####", "#.#.#", "#.#.#", "#####", "..#..", "..#.."}},
    {0x425, 'X', {}},
    {0x426, 0, {"#..#.", "#..#.", "#..#.", "#..#.", "#..#.", "#####", "....#"}},
    {0x427, 0, {"#...#", "#...#", "#...#", ".####", "....#", "....#", "....#"}},
    {0x428, 0, {"#.#.#", "#.#.#", "#.#.#", "#.#.#", "#.#.#", "#.#.#", "#####"}},
    {0x429, 0, {"#.#.#", "#.#.#", "#.#.#", "#.#.#", "#.#.#", "#####", "....#"}},
    {0x42A, 0, {"##...", ".#...", ".#...", ".###.", ".#..#", ".#..#", ".###."}},
    {0x42B, 0, {"#...#", "#...#", "#...#", "###.#", "#.#.#", "#.#.#", "###.#"}},
    {0x42C, 0, {"#....", "#....", "#....", "####.", "#...#", "#...#", "####."}},
    {0x42D, 0, {"####.", "....#", "....#", ".####", "....#", "....#", "####."}},
    {0x42E, 0, {"#.##.", "#.#.#", "#.#.#", "###.#", "#.#.#", "#.#.#", "#.##."}},
    {0x42F, 0, {".####", "#...#", "#...#", ".####", "..#.#", ".#..#", "#...#"}},
};

int const BLOCK = 4;                  // pixels per design block
int const GLYPH_W = 5 * BLOCK;        // 20
int const MARGIN = 2;                 // room for the outline around a glyph
int const CELL_W = GLYPH_W + 2 * MARGIN;
int const CELL_H = GRID_ROWS * BLOCK + 2 * MARGIN;
int const PAGE = 512;
int const COLUMNS = PAGE / CELL_W;
int const LINE_HEIGHT = 42;
int const BASE = 34;
int const BODY_Y = 6; // the body's top row below the pen
int const ADVANCE = 24;
int const SPACE_ADVANCE = 16;

Accent const* findAccent(char name)
{
    for (Accent const& a : ACCENTS)
        if (a.name == name)
            return &a;
    return nullptr;
}

Cell blankCell()
{
    Cell cell;
    for (std::string& row : cell.rows)
        row = EMPTY;
    return cell;
}

// Every glyph cell with the code points drawn from it; Cyrillic only when asked.
std::vector<Cell> buildCells(bool cyrillic)
{
    std::vector<Cell> cells;
    auto cellOf = [&cells](uint32_t code) -> Cell* {
        for (Cell& cell : cells)
            for (uint32_t c : cell.codes)
                if (c == code)
                    return &cell;
        return nullptr;
    };
    for (Capital const& capital : CAPITALS) {
        Cell cell = blankCell();
        cell.codes.push_back(capital.code);
        for (int r = 0; r < 7; ++r)
            cell.rows[BODY_TOP + r] = capital.rows[r];
        cells.push_back(cell);
    }
    for (Lower const& lower : LOWERS) {
        Cell cell = blankCell();
        cell.codes.push_back(lower.code);
        for (int r = 0; r < 8; ++r)
            cell.rows[BODY_TOP + r] = lower.rows[r];
        cells.push_back(cell);
    }
    for (Accented const& accented : ACCENTED) {
        Cell cell = *cellOf(accented.base);
        cell.codes.assign(1, accented.code);
        bool const small = accented.base >= 'a';
        int const accentRow = small ? BODY_TOP : 0;
        if (Accent const* accent = findAccent(accented.accent))
            for (int r = 0; r < 2; ++r)
                cell.rows[accentRow + r] = accent->rows[r];
        if (accented.cedilla)
            cell.rows[GRID_ROWS - 1] = "..#..";
        cells.push_back(cell);
    }
    if (cyrillic) {
        for (Cyrillic const& letter : CYRILLIC) {
            uint32_t const small = letter.code + 0x20;
            if (letter.sameAs != 0) {
                Cell* same = cellOf(letter.sameAs);
                same->codes.push_back(letter.code);
                same->codes.push_back(small);
                continue;
            }
            Cell cell = blankCell();
            cell.codes = {letter.code, small};
            for (int r = 0; r < 7; ++r)
                cell.rows[BODY_TOP + r] = letter.rows[r];
            if (letter.code == 0x419)
                for (int r = 0; r < 2; ++r)
                    cell.rows[r] = findAccent('u')->rows[r];
            cells.push_back(cell);
        }
        // Yo: E with two dots.
        Cell yo = *cellOf('E');
        yo.codes = {0x401, 0x451};
        for (int r = 0; r < 2; ++r)
            yo.rows[r] = findAccent(':')->rows[r];
        cells.push_back(yo);
    }
    return cells;
}

bool lit(Cell const& cell, int px, int py)
{
    if (px < 0 || py < 0 || px >= GLYPH_W || py >= GRID_ROWS * BLOCK)
        return false;
    return cell.rows[py / BLOCK][px / BLOCK] == '#';
}

// Within MARGIN pixels of a lit pixel (square neighbourhood).
bool nearLit(Cell const& cell, int px, int py)
{
    for (int dy = -MARGIN; dy <= MARGIN; ++dy)
        for (int dx = -MARGIN; dx <= MARGIN; ++dx)
            if (lit(cell, px + dx, py + dy))
                return true;
    return false;
}

std::vector<uint8_t> drawPage(std::vector<Cell> const& cells, bool outlined)
{
    std::vector<uint8_t> rgba(size_t(PAGE) * PAGE * 4, 0);
    for (size_t g = 0; g < cells.size(); ++g) {
        int const cellX = int(g % COLUMNS) * CELL_W;
        int const cellY = int(g / COLUMNS) * CELL_H;
        for (int y = 0; y < CELL_H; ++y) {
            for (int x = 0; x < CELL_W; ++x) {
                int const px = x - MARGIN;
                int const py = y - MARGIN;
                uint8_t* texel = &rgba[(size_t(cellY + y) * PAGE + size_t(cellX + x)) * 4];
                if (lit(cells[g], px, py)) {
                    texel[0] = texel[1] = texel[2] = texel[3] = 255;
                } else if (outlined && nearLit(cells[g], px, py)) {
                    texel[0] = texel[1] = texel[2] = 0;
                    texel[3] = 255;
                }
            }
        }
    }
    return rgba;
}

struct FontPair {
    char const* file; // without ".fnt"; the outlined one adds "-outline"
    char const* face;
    bool cyrillic;
};

FontPair const FONTS[] = {
    {"LasVegas-42", "Las Vegas OT", false},
    {"Bloc-42", "BlocTT", true},
    {"HeiSeiGothic-26", "DFHSGothic-W7", false},
    {"KoreanFont", "KoreanFont", false},
    {"DFPYuanW9-26", "DFPYuanW9-GB", false},
    {"DFNYuanXBold-26", "DFPNYuanXBold-B5", false},
};

std::string fileName(FontPair const& font, bool outlined)
{
    return std::string(font.file) + (outlined ? "-outline" : "");
}

// The rows a glyph uses: the accent rows only when lit, the body always, the
// descender row only when lit.
void usedRows(Cell const& cell, int& top, int& bottom)
{
    top = cell.rows[0] != EMPTY || cell.rows[1] != EMPTY ? 0 : BODY_TOP;
    bottom = cell.rows[GRID_ROWS - 1] != EMPTY ? GRID_ROWS : BODY_BOTTOM;
}

void printXml(FontPair const& font, bool outlined)
{
    std::vector<Cell> const cells = buildCells(font.cyrillic);
    size_t count = 0;
    for (Cell const& cell : cells)
        count += cell.codes.size();
    std::printf("<?xml version=\"1.0\"?>\n<font>\n");
    std::printf("  <info face=\"%s\" size=\"%d\"/>\n", font.face, LINE_HEIGHT);
    std::printf("  <common lineHeight=\"%d\" base=\"%d\" scaleW=\"%d\" scaleH=\"%d\" pages=\"1\"/>\n", LINE_HEIGHT,
                BASE, PAGE, PAGE);
    std::printf("  <pages>\n    <page id=\"0\" file=\"%s_0.png\"/>\n  </pages>\n", fileName(font, outlined).c_str());
    std::printf("  <chars count=\"%zu\">\n", count);
    for (size_t g = 0; g < cells.size(); ++g) {
        int const cellX = int(g % COLUMNS) * CELL_W;
        int const cellY = int(g / COLUMNS) * CELL_H;
        int top = 0;
        int bottom = 0;
        usedRows(cells[g], top, bottom);
        int const height = (bottom - top) * BLOCK;
        int const yoffset = BODY_Y + (top - BODY_TOP) * BLOCK;
        for (uint32_t id : cells[g].codes) {
            if (id == ' ')
                std::printf("    <char id=\"%u\" x=\"%d\" y=\"%d\" width=\"0\" height=\"0\" xoffset=\"0\" "
                            "yoffset=\"0\" xadvance=\"%d\" page=\"0\"/>\n",
                            id, cellX, cellY, SPACE_ADVANCE);
            else if (outlined)
                std::printf("    <char id=\"%u\" x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" xoffset=\"0\" "
                            "yoffset=\"%d\" xadvance=\"%d\" page=\"0\"/>\n",
                            id, cellX, cellY + top * BLOCK, CELL_W, height + 2 * MARGIN, yoffset - MARGIN, ADVANCE);
            else
                std::printf("    <char id=\"%u\" x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" xoffset=\"%d\" "
                            "yoffset=\"%d\" xadvance=\"%d\" page=\"0\"/>\n",
                            id, cellX + MARGIN, cellY + MARGIN + top * BLOCK, GLYPH_W, height, MARGIN, yoffset,
                            ADVANCE);
        }
    }
    std::printf("  </chars>\n</font>\n");
}

// ---- Picture glyphs: plain shapes of our own ----

struct Picture {
    char const* file;
    int width;
    int height;
    char shape; // f figure, d document, b bird mark, s square mark, g globe, $ e y p currencies, c circled c
    uint8_t r, g, b;
    bool outlined;
};

Picture const PICTURES[] = {
    {"gnome_char.png", 29, 42, 'f', 240, 160, 40, false},
    {"file_char.png", 38, 40, 'd', 230, 230, 210, false},
    {"twitter_char_white.png", 50, 36, 'b', 255, 255, 255, false},
    {"twitter_char_white_outlined.png", 50, 36, 'b', 255, 255, 255, true},
    {"facebook_char.png", 36, 36, 's', 70, 110, 200, false},
    {"globe-34.png", 42, 42, 'g', 60, 170, 90, true},
    {"currency_dollar-34.png", 18, 26, '$', 250, 210, 60, false},
    {"currency_euro-34.png", 22, 27, 'e', 250, 210, 60, false},
    {"currency_yen-34.png", 22, 27, 'y', 250, 210, 60, false},
    {"currency_pound-34.png", 19, 27, 'p', 250, 210, 60, false},
    {"twitter_char_white-22.png", 40, 29, 'b', 255, 255, 255, false},
    {"twitter_char_white_outlined-22.png", 40, 29, 'b', 255, 255, 255, true},
    {"facebook_char-22.png", 29, 29, 's', 70, 110, 200, false},
    {"currency_dollar-22.png", 14, 20, '$', 250, 210, 60, false},
    {"currency_euro-22.png", 19, 22, 'e', 250, 210, 60, false},
    {"currency_yen-22.png", 16, 20, 'y', 250, 210, 60, false},
    {"currency_pound-22.png", 14, 20, 'p', 250, 210, 60, false},
    {"circle-c.png", 29, 28, 'c', 255, 255, 255, false},
};

// u, v in [0, 1] across the picture; true where the shape is lit.
bool inShape(char shape, float u, float v)
{
    float const dx = u - 0.5f;
    float const dy = v - 0.5f;
    float const d = std::sqrt(dx * dx + dy * dy);
    switch (shape) {
    case 'f': // a head over a body
        return std::sqrt(dx * dx + (v - 0.2f) * (v - 0.2f)) < 0.18f || (v > 0.42f && std::fabs(dx) < 0.3f * v + 0.05f);
    case 'd': // a sheet with a folded corner
        return u > 0.15f && u < 0.85f && v > 0.08f && v < 0.92f && !(u > 0.65f && v < 0.08f + (u - 0.65f));
    case 'b': // a round mark with a wing
        return d < 0.3f || (v > 0.25f && v < 0.45f && u > 0.55f && u < 0.95f);
    case 's': // a rounded square with a bar
        return (std::fabs(dx) < 0.42f && std::fabs(dy) < 0.42f) && !(u > 0.45f && u < 0.6f && v > 0.3f);
    case 'g': // a disc with a meridian and an equator left dark
        return d < 0.46f && std::fabs(dx) > 0.04f && std::fabs(dy) > 0.04f;
    case '$':
        return (std::fabs(dx) < 0.06f) || (d > 0.22f && d < 0.38f && !(dx > 0.0f && dy > -0.05f && dy < 0.05f));
    case 'e':
        return (d > 0.28f && d < 0.44f && dx < 0.2f) || (std::fabs(dy + 0.08f) < 0.05f && u < 0.7f)
               || (std::fabs(dy - 0.08f) < 0.05f && u < 0.7f);
    case 'y':
        return (v < 0.5f && std::fabs(std::fabs(dx) - (0.5f - v) * 0.8f) < 0.08f) || (v >= 0.45f && std::fabs(dx) < 0.08f)
               || std::fabs(dy - 0.12f) < 0.04f;
    case 'p':
        return (u > 0.3f && u < 0.45f && v > 0.2f) || (v > 0.85f) || std::fabs(dy) < 0.05f
               || (std::sqrt((u - 0.6f) * (u - 0.6f) + (v - 0.3f) * (v - 0.3f)) > 0.15f
                   && std::sqrt((u - 0.6f) * (u - 0.6f) + (v - 0.3f) * (v - 0.3f)) < 0.27f && v < 0.35f);
    case 'c':
        return (d > 0.38f && d < 0.48f) || (d > 0.15f && d < 0.26f && dx < 0.1f);
    default:
        return false;
    }
}

std::vector<uint8_t> drawPicture(Picture const& picture)
{
    std::vector<uint8_t> rgba(size_t(picture.width) * picture.height * 4, 0);
    auto litAt = [&picture](int x, int y) {
        if (x < 0 || y < 0 || x >= picture.width || y >= picture.height)
            return false;
        return inShape(picture.shape, (x + 0.5f) / picture.width, (y + 0.5f) / picture.height);
    };
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            uint8_t* texel = &rgba[(size_t(y) * picture.width + x) * 4];
            if (litAt(x, y)) {
                texel[0] = picture.r;
                texel[1] = picture.g;
                texel[2] = picture.b;
                texel[3] = 255;
            } else if (picture.outlined && (litAt(x - 1, y) || litAt(x + 1, y) || litAt(x, y - 1) || litAt(x, y + 1))) {
                texel[3] = 255;
            }
        }
    }
    return rgba;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--xml") == 0) {
        for (FontPair const& font : FONTS)
            if (std::strcmp(argv[2], font.file) == 0) {
                printXml(font, std::strcmp(argv[3], "outline") == 0);
                return 0;
            }
        std::fprintf(stderr, "unknown font %s\n", argv[2]);
        return 2;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <font folder> | --xml <font> normal|outline\n", argv[0]);
        return 2;
    }
    std::string const folder = argv[1];
    bool ok = true;
    for (FontPair const& font : FONTS) {
        std::vector<Cell> const cells = buildCells(font.cyrillic);
        for (bool outlined : {false, true}) {
            std::vector<uint8_t> const page = drawPage(cells, outlined);
            ok = Ovtv::PngWriter::save(folder + "/" + fileName(font, outlined) + "_0.png", PAGE, PAGE, page.data())
                 && ok;
        }
    }
    for (Picture const& picture : PICTURES) {
        std::vector<uint8_t> const rgba = drawPicture(picture);
        ok = Ovtv::PngWriter::save(folder + "/" + picture.file, picture.width, picture.height, rgba.data()) && ok;
    }
    return ok ? 0 : 1;
}
