// Draws the game's own blocky bitmap fonts: for each of the six font pairs the
// pages of white glyphs, the same glyphs with a black outline, and the font
// files that map the characters onto them; and the picture glyphs the fonts
// borrow (a figure, a file, two share marks, a globe, currency signs, a
// circled c). Every character the text tables use in a pair's languages gets
// a glyph: our block designs first, then the pixels of a Unifont hex file
// drawn at twice their size (the Japanese pair reads its own hex file first).
#include "platform/PngWriter.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A glyph is a 5 by 10 grid of blocks: rows 0-1 hold the accents of capitals,
// rows 2-8 the letter (capitals fill them, lower case has its ascenders in
// rows 2-3 and the accents of small letters there), row 9 descenders and the
// cedilla.
int const GRID_ROWS = 10;
int const BODY_TOP = 2;
int const BODY_BOTTOM = 9; // one past the last body row

// An accent is drawn in half blocks, 10 wide and 2 tall, in the top half of
// its two block rows: the bottom half stays empty, so the accent has a row of
// its own above the letter at every size the screens draw.
struct Accent {
    char name;
    char const* rows[2];
};

struct Cell {
    std::vector<uint32_t> codes;
    std::string rows[GRID_ROWS];
    Accent const* accent = nullptr;
    int accentRow = 0; // its first block row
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
    {0xA1, {"..#..", ".....", "..#..", "..#..", "..#..", "..#..", "..#.."}}, // inverted exclamation
    {0xBF, {"..#..", ".....", "..#..", "###..", "#....", "#....", "#####"}}, // inverted question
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
    {0xDF, {".###.", "#...#", "#..#.", "#.#..", "#..#.", "#...#", "#.##.", "....."}},  // sharp s
};

Accent const ACCENTS[] = {
    {'`', {"..##......", "....###..."}},
    {'\'', {"......##..", "...###...."}},
    {'^', {"....##....", "..##..##.."}},
    {':', {"..##..##..", "..##..##.."}},
    {'u', {"..#....#..", "...####..."}}, // the short mark of the Cyrillic short i
    {'~', {"..###..##.", ".##..###.."}},
};

struct Accented {
    uint32_t code;
    uint32_t base;
    char accent; // 0: none
    bool cedilla;
};

// The accented letters of our Latin-script texts, capital and small.
Accented const ACCENTED[] = {
    {0xC0, 'A', '`', false}, {0xC2, 'A', '^', false}, {0xC4, 'A', ':', false}, {0xC7, 'C', 0, true},
    {0xC8, 'E', '`', false}, {0xC9, 'E', '\'', false}, {0xCA, 'E', '^', false}, {0xCB, 'E', ':', false},
    {0xCE, 'I', '^', false}, {0xCF, 'I', ':', false}, {0xD4, 'O', '^', false}, {0xD6, 'O', ':', false},
    {0xD9, 'U', '`', false}, {0xDB, 'U', '^', false}, {0xDC, 'U', ':', false}, {0x178, 'Y', ':', false},
    {0xE0, 'a', '`', false}, {0xE2, 'a', '^', false}, {0xE4, 'a', ':', false}, {0xE7, 'c', 0, true},
    {0xE8, 'e', '`', false}, {0xE9, 'e', '\'', false}, {0xEA, 'e', '^', false}, {0xEB, 'e', ':', false},
    {0xEE, 0x131, '^', false}, {0xEF, 0x131, ':', false}, {0xF4, 'o', '^', false}, {0xF6, 'o', ':', false},
    {0xF9, 'u', '`', false}, {0xFB, 'u', '^', false}, {0xFC, 'u', ':', false}, {0xFF, 'y', ':', false},
    {0xC1, 'A', '\'', false}, {0xC3, 'A', '~', false}, {0xCC, 'I', '`', false}, {0xCD, 'I', '\'', false},
    {0xD1, 'N', '~', false}, {0xD2, 'O', '`', false}, {0xD3, 'O', '\'', false}, {0xD5, 'O', '~', false},
    {0xDA, 'U', '\'', false},
    {0xE1, 'a', '\'', false}, {0xE3, 'a', '~', false}, {0xEC, 0x131, '`', false}, {0xED, 0x131, '\'', false},
    {0xF1, 'n', '~', false}, {0xF2, 'o', '`', false}, {0xF3, 'o', '\'', false}, {0xF5, 'o', '~', false},
    {0xFA, 'u', '\'', false},
};

// Cyrillic capitals from U+0410; a Latin letter where the shapes agree.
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

// Cyrillic small letters from U+0430, on the grid rows of the Latin small
// letters; a Latin small letter where the shapes agree.
struct CyrillicSmall {
    uint32_t code;
    uint32_t sameAs; // 0: its own design below
    char const* rows[8]; // grid rows 2 to 9
};

CyrillicSmall const CYRILLIC_SMALL[] = {
    {0x430, 'a', {}},
    {0x431, 0, {".####", "#....", "####.", "#...#", "#...#", "#...#", ".###.", "....."}},
    {0x432, 0, {".....", ".....", "####.", "#...#", "####.", "#...#", "####.", "....."}},
    {0x433, 0, {".....", ".....", "#####", "#....", "#....", "#....", "#....", "....."}},
    {0x434, 0, {".....", ".....", ".###.", ".#.#.", ".#.#.", ".#.#.", "#####", "#...#"}},
    {0x435, 'e', {}},
    {0x436, 0, {".....", ".....", "#.#.#", ".###.", "..#..", ".###.", "#.#.#", "....."}},
    {0x437, 0, {".....", ".....", "####.", "....#", ".###.", "....#", "####.", "....."}},
    {0x438, 0, {".....", ".....", "#...#", "#..##", "#.#.#", "##..#", "#...#", "....."}},
    {0x439, 0, {".....", ".....", "#...#", "#..##", "#.#.#", "##..#", "#...#", "....."}},
    {0x43A, 0, {".....", ".....", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "....."}},
    {0x43B, 0, {".....", ".....", ".####", ".#..#", ".#..#", ".#..#", "##..#", "....."}},
    {0x43C, 0, {".....", ".....", "#...#", "##.##", "#.#.#", "#...#", "#...#", "....."}},
    {0x43D, 0, {".....", ".....", "#...#", "#...#", "#####", "#...#", "#...#", "....."}},
    {0x43E, 'o', {}},
    {0x43F, 0, {".....", ".....", "#####", "#...#", "#...#", "#...#", "#...#", "....."}},
    {0x440, 'p', {}},
    {0x441, 'c', {}},
    {0x442, 0, {".....", ".....", "#####", "..#..", "..#..", "..#..", "..#..", "....."}},
    {0x443, 'y', {}},
    {0x444, 0, {"..#..", "..#..", ".###.", "#.#.#", "#.#.#", "#.#.#", ".###.", "..#.."}},
    {0x445, 'x', {}},
    {0x446, 0, {".....", ".....", "#..#.", "#..#.", "#..#.", "#..#.", "#####", "....#"}},
    {0x447, 0, {".....", ".....", "#...#", "#...#", ".####", "....#", "....#", "....."}},
    {0x448, 0, {".....", ".....", "#.#.#", "#.#.#", "#.#.#", "#.#.#", "#####", "....."}},
    {0x449, 0, {".....", ".....", "#.#.#", "#.#.#", "#.#.#", "#.#.#", "#####", "....#"}},
    {0x44A, 0, {".....", ".....", "##...", ".#...", ".###.", ".#..#", ".###.", "....."}},
    {0x44B, 0, {".....", ".....", "#...#", "#...#", "###.#", "#.#.#", "###.#", "....."}},
    {0x44C, 0, {".....", ".....", "#....", "#....", "####.", "#...#", "####.", "....."}},
    {0x44D, 0, {".....", ".....", "####.", "....#", ".####", "....#", "####.", "....."}},
    {0x44E, 0, {".....", ".....", "#.##.", "#.#.#", "###.#", "#.#.#", "#.##.", "....."}},
    {0x44F, 0, {".....", ".....", ".####", "#...#", ".####", ".#..#", "#...#", "....."}},
};

int const BLOCK = 4;                  // pixels per design block
int const GLYPH_W = 5 * BLOCK;        // 20
int const MARGIN = 2;                 // room for the outline around a glyph
int const PAGE = 512;
int const LINE_HEIGHT = 42;
int const BASE = 34;
int const BODY_Y = 6; // the body's top row below the pen
int const ADVANCE = 24;
int const SPACE_ADVANCE = 16;
int const HEX_SCALE = 2;    // Unifont's 16-pixel lines drawn 32 pixels tall
int const HEX_ROWS = 16;
int const HEX_WIDE_Y = 4;   // a 16-wide glyph centred on the capitals' body
int const HEX_NARROW_Y = BODY_Y - 4 * HEX_SCALE; // its baseline on ours (Unifont's capitals start 4 rows down)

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
        cell.accent = findAccent(accented.accent);
        cell.accentRow = small ? BODY_TOP : 0;
        if (accented.cedilla)
            cell.rows[GRID_ROWS - 1] = "..#..";
        cells.push_back(cell);
    }
    if (cyrillic) {
        for (Cyrillic const& letter : CYRILLIC) {
            if (letter.sameAs != 0) {
                cellOf(letter.sameAs)->codes.push_back(letter.code);
                continue;
            }
            Cell cell = blankCell();
            cell.codes = {letter.code};
            for (int r = 0; r < 7; ++r)
                cell.rows[BODY_TOP + r] = letter.rows[r];
            if (letter.code == 0x419) {
                cell.accent = findAccent('u');
                cell.accentRow = 0;
            }
            cells.push_back(cell);
        }
        for (CyrillicSmall const& letter : CYRILLIC_SMALL) {
            if (letter.sameAs != 0) {
                cellOf(letter.sameAs)->codes.push_back(letter.code);
                continue;
            }
            Cell cell = blankCell();
            cell.codes = {letter.code};
            for (int r = 0; r < 8; ++r)
                cell.rows[BODY_TOP + r] = letter.rows[r];
            if (letter.code == 0x439) {
                cell.accent = findAccent('u');
                cell.accentRow = BODY_TOP;
            }
            cells.push_back(cell);
        }
        // Yo: E and e with two dots.
        Cell yo = *cellOf('E');
        yo.codes = {0x401};
        yo.accent = findAccent(':');
        yo.accentRow = 0;
        cells.push_back(yo);
        Cell smallYo = *cellOf('e');
        smallYo.codes = {0x451};
        smallYo.accent = findAccent(':');
        smallYo.accentRow = BODY_TOP;
        cells.push_back(smallYo);
    }
    return cells;
}

// One glyph as pixels, whatever it was drawn from, with its place on the line.
struct Glyph {
    std::vector<uint32_t> codes;
    int width = 0;
    int height = 0;
    std::vector<bool> pixels; // row by row
    int xoffset = 0;          // of the lit pixels from the pen
    int yoffset = 0;
    int advance = 0;
    // Where packing put it: its outline box's top left on a page.
    int page = 0;
    int x = 0;
    int y = 0;

    bool lit(int px, int py) const
    {
        return px >= 0 && py >= 0 && px < width && py < height && pixels[size_t(py) * size_t(width) + size_t(px)];
    }
};

// A block cell keeps the accent rows only when lit, the body always, the
// descender row only when lit.
Glyph glyphOfCell(Cell const& cell)
{
    bool const accentOnTop = cell.accent != nullptr && cell.accentRow == 0;
    int const top = accentOnTop || cell.rows[0] != EMPTY || cell.rows[1] != EMPTY ? 0 : BODY_TOP;
    int const bottom = cell.rows[GRID_ROWS - 1] != EMPTY ? GRID_ROWS : BODY_BOTTOM;
    Glyph glyph;
    glyph.codes = cell.codes;
    glyph.width = GLYPH_W;
    glyph.height = (bottom - top) * BLOCK;
    glyph.pixels.assign(size_t(glyph.width) * size_t(glyph.height), false);
    int const half = BLOCK / 2;
    for (int py = 0; py < glyph.height; ++py) {
        int const row = top + py / BLOCK;
        for (int px = 0; px < glyph.width; ++px) {
            bool lit = cell.rows[row][px / BLOCK] == '#';
            int const accentY = (row - cell.accentRow) * BLOCK + py % BLOCK;
            if (cell.accent != nullptr && accentY >= 0 && accentY < 2 * half)
                lit = lit || cell.accent->rows[accentY / half][px / half] == '#';
            glyph.pixels[size_t(py) * size_t(glyph.width) + size_t(px)] = lit;
        }
    }
    glyph.xoffset = MARGIN;
    glyph.yoffset = BODY_Y + (top - BODY_TOP) * BLOCK;
    glyph.advance = ADVANCE;
    return glyph;
}

// A Unifont line "CODE:HEX", 32 hex digits for an 8-wide glyph, 64 for a
// 16-wide one; empty when the line is not one.
Glyph glyphOfHex(uint32_t code, std::string const& hex)
{
    Glyph glyph;
    int const wide = hex.size() == 64 ? 16 : hex.size() == 32 ? 8 : 0;
    if (wide == 0)
        return glyph;
    glyph.codes = {code};
    glyph.width = wide * HEX_SCALE;
    glyph.height = HEX_ROWS * HEX_SCALE;
    glyph.pixels.assign(size_t(glyph.width) * size_t(glyph.height), false);
    int const digitsPerRow = wide / 4;
    for (int row = 0; row < HEX_ROWS; ++row) {
        for (int column = 0; column < wide; ++column) {
            char const digit = hex[size_t(row * digitsPerRow + column / 4)];
            int const value = std::isdigit(static_cast<unsigned char>(digit)) ? digit - '0' : (digit | 0x20) - 'a' + 10;
            if ((value >> (3 - column % 4)) & 1)
                for (int dy = 0; dy < HEX_SCALE; ++dy)
                    for (int dx = 0; dx < HEX_SCALE; ++dx)
                        glyph.pixels[size_t(row * HEX_SCALE + dy) * size_t(glyph.width) + size_t(column * HEX_SCALE + dx)] =
                            true;
        }
    }
    glyph.xoffset = 1;
    glyph.yoffset = wide == 16 ? HEX_WIDE_Y : HEX_NARROW_Y;
    glyph.advance = glyph.width + 2;
    return glyph;
}

using HexGlyphs = std::map<uint32_t, std::string>;

// Only the code points asked for are kept.
bool readHex(std::string const& path, std::set<uint32_t> const& wanted, HexGlyphs& glyphs)
{
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "make_font_pages: cannot read %s\n", path.c_str());
        return false;
    }
    std::string line;
    while (std::getline(in, line)) {
        size_t const colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        uint32_t const code = uint32_t(std::strtoul(line.substr(0, colon).c_str(), nullptr, 16));
        if (wanted.count(code) != 0 && glyphs.count(code) == 0)
            glyphs[code] = line.substr(colon + 1);
    }
    return true;
}

// The code points of a UTF-8 text; broken bytes are skipped.
std::vector<uint32_t> codePoints(std::string const& text)
{
    std::vector<uint32_t> codes;
    for (size_t i = 0; i < text.size();) {
        unsigned char const lead = static_cast<unsigned char>(text[i]);
        int const count = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
        if (count == 0 || i + size_t(count) > text.size()) {
            ++i;
            continue;
        }
        uint32_t code = count == 1 ? lead : lead & (0xFF >> (count + 1));
        for (int k = 1; k < count; ++k)
            code = (code << 6) | (static_cast<unsigned char>(text[i + size_t(k)]) & 0x3F);
        codes.push_back(code);
        i += size_t(count);
    }
    return codes;
}

struct FontPair {
    char const* file; // without ".fnt"; the outlined one adds "-outline"
    char const* face;
    bool cyrillic;
    char const* languages[2]; // the text-table columns it draws; null: every column no other pair takes
    bool japaneseHex;         // Unifont's Japanese glyph forms first
};

FontPair const FONTS[] = {
    {"LasVegas-42", "Las Vegas OT", false, {nullptr, nullptr}, false},
    {"Bloc-42", "BlocTT", true, {"russian", nullptr}, false},
    {"HeiSeiGothic-26", "DFHSGothic-W7", false, {"japanese", nullptr}, true},
    {"KoreanFont", "KoreanFont", false, {"korean", nullptr}, false},
    {"DFPYuanW9-26", "DFPYuanW9-GB", false, {"chinesesimple", nullptr}, false},
    {"DFNYuanXBold-26", "DFPNYuanXBold-B5", false, {"chinesetraditional", nullptr}, false},
};
size_t const FONT_COUNT = sizeof(FONTS) / sizeof(FONTS[0]);

std::string lower(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The font pairs that draw a column: its language's pair, or every pair for
// a column that is no language (the speaker's name).
std::vector<size_t> pairsOfColumn(std::string const& header)
{
    static char const* const NOT_LANGUAGES[] = {"text_id", "sound_file_reference"};
    std::string const name = lower(header);
    for (char const* skipped : NOT_LANGUAGES)
        if (name == skipped)
            return {};
    if (name == "character_name") {
        std::vector<size_t> every;
        for (size_t f = 0; f < FONT_COUNT; ++f)
            every.push_back(f);
        return every;
    }
    for (size_t f = 0; f < FONT_COUNT; ++f)
        for (char const* language : FONTS[f].languages)
            if (language != nullptr && name == language)
                return {f};
    return {0};
}

// Adds the characters of one tab-separated text table (header first, every
// cell followed by a TAB) to the sets of the pairs that draw them.
bool readTable(std::string const& path, std::vector<std::set<uint32_t>>& used)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "make_font_pages: cannot read %s\n", path.c_str());
        return false;
    }
    std::stringstream whole;
    whole << in.rdbuf();
    std::string data = whole.str();
    if (data.compare(0, 3, "\xEF\xBB\xBF") == 0)
        data.erase(0, 3);
    size_t const headerEnd = data.find('\n');
    std::vector<std::vector<size_t>> columns;
    std::string cell;
    for (char c : data.substr(0, headerEnd)) {
        if (c == '\t') {
            columns.push_back(pairsOfColumn(cell));
            cell.clear();
        } else if (c != '\r') {
            cell.push_back(c);
        }
    }
    columns.push_back(pairsOfColumn(cell));
    size_t column = 0;
    cell.clear();
    for (size_t i = headerEnd == std::string::npos ? data.size() : headerEnd + 1; i < data.size(); ++i) {
        if (data[i] != '\t') {
            cell.push_back(data[i]);
            continue;
        }
        for (size_t f : columns[column % columns.size()])
            for (uint32_t code : codePoints(cell))
                if (code >= ' ')
                    used[f].insert(code);
        cell.clear();
        ++column;
    }
    return true;
}

// The pair's glyphs: the block designs, then a Unifont glyph for every other
// character its texts use. A character no source has is named on stderr.
std::vector<Glyph> buildGlyphs(FontPair const& font, std::set<uint32_t> const& used,
                               std::vector<HexGlyphs const*> const& hexSources)
{
    std::vector<Glyph> glyphs;
    std::set<uint32_t> drawn;
    for (Cell const& cell : buildCells(font.cyrillic)) {
        glyphs.push_back(glyphOfCell(cell));
        drawn.insert(cell.codes.begin(), cell.codes.end());
    }
    for (uint32_t code : used) {
        if (drawn.count(code) != 0)
            continue;
        Glyph glyph;
        for (HexGlyphs const* source : hexSources) {
            auto const found = source->find(code);
            if (found != source->end() && (glyph = glyphOfHex(code, found->second)).width > 0)
                break;
        }
        if (glyph.width == 0) {
            std::fprintf(stderr, "make_font_pages: %s: no glyph for U+%04X\n", font.file, code);
            continue;
        }
        glyphs.push_back(glyph);
    }
    return glyphs;
}

// Rows of outline boxes, left to right, on as many pages as they need, with
// empty pixels between them: a glyph drawn smaller or between pixels samples
// its neighbours' edges otherwise, as a stray line beside it.
int pack(std::vector<Glyph>& glyphs)
{
    int const gap = 2;
    int page = 0;
    int x = 0;
    int y = 0;
    int rowHeight = 0;
    for (Glyph& glyph : glyphs) {
        int const w = glyph.width + 2 * MARGIN + gap;
        int const h = glyph.height + 2 * MARGIN + gap;
        if (x + w > PAGE) {
            x = 0;
            y += rowHeight;
            rowHeight = 0;
        }
        if (y + h > PAGE) {
            ++page;
            x = 0;
            y = 0;
            rowHeight = 0;
        }
        glyph.page = page;
        glyph.x = x;
        glyph.y = y;
        x += w;
        rowHeight = std::max(rowHeight, h);
    }
    return page + 1;
}

// Within MARGIN pixels of a lit pixel (square neighbourhood).
bool nearLit(Glyph const& glyph, int px, int py)
{
    for (int dy = -MARGIN; dy <= MARGIN; ++dy)
        for (int dx = -MARGIN; dx <= MARGIN; ++dx)
            if (glyph.lit(px + dx, py + dy))
                return true;
    return false;
}

// The outline around a glyph's lit pixels. In a gap between two strokes it
// is thinner, so that two pixels of the gap stay open: the outlined font adds
// the text colour to its page, and a light colour makes the outline as light
// as the letter, which must still show its counters; a gap of two pixels or
// less (a kanji's) gets no outline. Gaps are measured across and along, and
// on both diagonals, so the slanting strokes of a dense character (繁, 體)
// keep their gaps open too.
bool outlines(Glyph const& glyph, int px, int py)
{
    if (glyph.lit(px, py) || !nearLit(glyph, px, py))
        return false;
    int const reach = 2 * MARGIN + 2;
    auto distance = [&glyph, reach](int x, int y, int dx, int dy) {
        for (int k = 1; k <= reach; ++k)
            if (glyph.lit(x + k * dx, y + k * dy))
                return k;
        return 0;
    };
    int const axes[4][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}};
    for (auto const& axis : axes) {
        int const dx = axis[0];
        int const dy = axis[1];
        int const before = distance(px, py, -dx, -dy);
        int const after = distance(px, py, dx, dy);
        if (before == 0 || after == 0)
            continue;
        int const gap = before + after - 1;
        int const thickness = std::min(MARGIN, std::max(0, (gap - 2) / 2));
        if (std::min(before, after) > thickness)
            return false;
    }
    return true;
}

std::vector<uint8_t> drawPage(std::vector<Glyph> const& glyphs, int page, bool outlined)
{
    std::vector<uint8_t> rgba(size_t(PAGE) * PAGE * 4, 0);
    for (Glyph const& glyph : glyphs) {
        if (glyph.page != page)
            continue;
        for (int y = 0; y < glyph.height + 2 * MARGIN; ++y) {
            for (int x = 0; x < glyph.width + 2 * MARGIN; ++x) {
                int const px = x - MARGIN;
                int const py = y - MARGIN;
                uint8_t* texel = &rgba[(size_t(glyph.y + y) * PAGE + size_t(glyph.x + x)) * 4];
                if (glyph.lit(px, py)) {
                    texel[0] = texel[1] = texel[2] = texel[3] = 255;
                } else if (outlined && outlines(glyph, px, py)) {
                    texel[0] = texel[1] = texel[2] = 0;
                    texel[3] = 255;
                }
            }
        }
    }
    return rgba;
}

std::string fileName(FontPair const& font, bool outlined)
{
    return std::string(font.file) + (outlined ? "-outline" : "");
}

std::string fontXml(FontPair const& font, bool outlined, std::vector<Glyph> const& glyphs, int pages)
{
    size_t count = 0;
    for (Glyph const& glyph : glyphs)
        count += glyph.codes.size();
    std::ostringstream out;
    char line[256];
    out << "<?xml version=\"1.0\"?>\n<font>\n";
    out << "  <info face=\"" << font.face << "\" size=\"" << LINE_HEIGHT << "\"/>\n";
    std::snprintf(line, sizeof(line),
                  "  <common lineHeight=\"%d\" base=\"%d\" scaleW=\"%d\" scaleH=\"%d\" pages=\"%d\"/>\n  <pages>\n",
                  LINE_HEIGHT, BASE, PAGE, PAGE, pages);
    out << line;
    for (int p = 0; p < pages; ++p)
        out << "    <page id=\"" << p << "\" file=\"" << fileName(font, outlined) << "_" << p << ".png\"/>\n";
    out << "  </pages>\n  <chars count=\"" << count << "\">\n";
    for (Glyph const& glyph : glyphs) {
        for (uint32_t id : glyph.codes) {
            if (id == ' ')
                std::snprintf(line, sizeof(line),
                              "    <char id=\"%u\" x=\"%d\" y=\"%d\" width=\"0\" height=\"0\" xoffset=\"0\" "
                              "yoffset=\"0\" xadvance=\"%d\" page=\"%d\"/>\n",
                              id, glyph.x, glyph.y, SPACE_ADVANCE, glyph.page);
            else if (outlined)
                std::snprintf(line, sizeof(line),
                              "    <char id=\"%u\" x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" xoffset=\"%d\" "
                              "yoffset=\"%d\" xadvance=\"%d\" page=\"%d\"/>\n",
                              id, glyph.x, glyph.y, glyph.width + 2 * MARGIN, glyph.height + 2 * MARGIN,
                              glyph.xoffset - MARGIN, glyph.yoffset - MARGIN, glyph.advance, glyph.page);
            else
                std::snprintf(line, sizeof(line),
                              "    <char id=\"%u\" x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" xoffset=\"%d\" "
                              "yoffset=\"%d\" xadvance=\"%d\" page=\"%d\"/>\n",
                              id, glyph.x + MARGIN, glyph.y + MARGIN, glyph.width, glyph.height, glyph.xoffset,
                              glyph.yoffset, glyph.advance, glyph.page);
            out << line;
        }
    }
    out << "  </chars>\n</font>\n";
    return out.str();
}

// ---- Picture glyphs: plain shapes of our own ----

struct PictureGlyph {
    char const* file;
    int width;
    int height;
    char shape; // f figure, d document, b bird mark, s square mark, g globe, $ e y p currencies, c circled c
    uint8_t r, g, b;
    bool outlined;
};

PictureGlyph const PICTURES[] = {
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

std::vector<uint8_t> drawPicture(PictureGlyph const& picture)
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
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s <font folder> <unifont.hex> <unifont_jp.hex> <text table>...\n", argv[0]);
        return 2;
    }
    std::string const folder = argv[1];
    std::vector<std::set<uint32_t>> used(FONT_COUNT);
    bool ok = true;
    for (int a = 4; a < argc; ++a)
        ok = readTable(argv[a], used) && ok;
    std::set<uint32_t> wanted;
    for (std::set<uint32_t> const& codes : used)
        wanted.insert(codes.begin(), codes.end());
    std::set<uint32_t> wantedJapanese;
    for (size_t f = 0; f < FONT_COUNT; ++f)
        if (FONTS[f].japaneseHex)
            wantedJapanese.insert(used[f].begin(), used[f].end());
    HexGlyphs unifont;
    HexGlyphs japanese;
    ok = readHex(argv[2], wanted, unifont) && ok;
    ok = readHex(argv[3], wantedJapanese, japanese) && ok;
    for (size_t f = 0; f < FONT_COUNT; ++f) {
        FontPair const& font = FONTS[f];
        std::vector<HexGlyphs const*> sources;
        if (font.japaneseHex)
            sources.push_back(&japanese);
        sources.push_back(&unifont);
        std::vector<Glyph> glyphs = buildGlyphs(font, used[f], sources);
        int const pages = pack(glyphs);
        for (bool outlined : {false, true}) {
            for (int p = 0; p < pages; ++p) {
                std::vector<uint8_t> const rgba = drawPage(glyphs, p, outlined);
                std::string const page = folder + "/" + fileName(font, outlined) + "_" + std::to_string(p) + ".png";
                ok = Ovtv::PngWriter::save(page, PAGE, PAGE, rgba.data()) && ok;
            }
            std::ofstream xml(folder + "/" + fileName(font, outlined) + ".fnt", std::ios::binary);
            xml << fontXml(font, outlined, glyphs, pages);
            ok = bool(xml) && ok;
        }
    }
    for (PictureGlyph const& picture : PICTURES) {
        std::vector<uint8_t> const rgba = drawPicture(picture);
        ok = Ovtv::PngWriter::save(folder + "/" + picture.file, picture.width, picture.height, rgba.data()) && ok;
    }
    return ok ? 0 : 1;
}
