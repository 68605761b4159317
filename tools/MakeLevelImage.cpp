// Turns a level drawn as text (one character per cell) into the level image
// the World reads, each cell in its exact level-editor palette colour.
#include "game/app/GameConstants.h"
#include "platform/PngWriter.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <level.txt> <output.png>\n", argv[0]);
        return 2;
    }
    // Index = material: air, dirt, rock, ice, algae, coal, solid, water, steam,
    // ooze, hot ooze, cold ooze.
    char const* const keys = ".driacswvohk";
    std::ifstream in(argv[1]);
    std::vector<std::string> rows;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty())
            rows.push_back(line);
    }
    if (rows.empty()) {
        std::fprintf(stderr, "%s: no rows\n", argv[1]);
        return 1;
    }
    size_t const width = rows[0].size();
    std::vector<uint8_t> rgba;
    for (size_t y = 0; y < rows.size(); ++y) {
        if (rows[y].size() != width) {
            std::fprintf(stderr, "%s: row %zu is %zu wide, not %zu\n", argv[1], y, rows[y].size(), width);
            return 1;
        }
        for (char c : rows[y]) {
            char const* key = std::strchr(keys, c);
            if (key == nullptr || c == '\0') {
                std::fprintf(stderr, "%s: unknown cell '%c' in row %zu\n", argv[1], c, y);
                return 1;
            }
            Tavrin::Color const& colour = GC::LevelEditorPalette[key - keys];
            rgba.insert(rgba.end(), {colour.r, colour.g, colour.b, 255});
        }
    }
    return Ovtv::PngWriter::save(argv[2], int(width), int(rows.size()), rgba.data()) ? 0 : 1;
}
