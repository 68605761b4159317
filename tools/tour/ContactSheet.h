// One picture that shows a tour's screens side by side, each under its name,
// so the whole game can be looked at in a minute.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Tour {

struct Picture {
    int width = 0;
    int height = 0;
    // RGBA rows, top row first.
    std::vector<uint8_t> rgba;
};

// A PNG read whole; an empty picture (width 0) when it cannot be read.
Picture readPng(std::string const& path);
bool writePng(std::string const& path, Picture const& picture);

// The pictures scaled down by `shrink` (a box filter), `columns` to a row on
// a dark sheet, each with its name written beneath it; a missing picture
// (width 0) leaves a red tile, so a gap shows.
Picture composeSheet(std::vector<std::pair<std::string, Picture>> const& shots, int columns, int shrink);

// The pixel width of a label in the sheet's small font.
int labelWidth(std::string const& text);

} // namespace Tour
