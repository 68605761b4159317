/*
 * Reads the whole file into one string and cuts it twice, at newlines into lines and at TABs into
 * cells, without checking that rows are equally long.
 */
#include "support/TextTableRows.h"

#include "support/FileText.h"

#include <sstream>

namespace TestSupport {

std::vector<std::vector<std::string>> textTableRows(std::string const& path)
{
    std::vector<std::vector<std::string>> rows;
    std::string text = readWholeFile(path);
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        text.erase(0, 3);
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        std::vector<std::string> cells;
        std::istringstream split(line);
        std::string cell;
        // A final TAB yields no further cell, while inner empty ones stay: "a\t\tb\t" gives "a",
        // "" and "b".
        while (std::getline(split, cell, '\t'))
            cells.push_back(cell);
        rows.push_back(cells);
    }
    return rows;
}

} // namespace TestSupport
