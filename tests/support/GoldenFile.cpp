/*
 * Reads, writes and compares pinned results as lists of lines. The header goes out behind # and
 * reading drops such lines, so a result line must not itself start with #. It must not hold a line
 * end either, which oneLine escapes.
 */
#include "support/GoldenFile.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace TestSupport {

std::vector<std::string> GoldenFile::read(std::string const& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] != '#')
            lines.push_back(line);
    }
    return lines;
}

bool GoldenFile::repinning()
{
    char const* value = std::getenv("VARNO_REPIN");
    return value != nullptr && std::strcmp(value, "1") == 0;
}

bool GoldenFile::write(std::string const& path, std::string const& header, std::vector<std::string> const& lines)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::istringstream comments(header);
    std::string comment;
    while (std::getline(comments, comment))
        out << "# " << comment << "\n";
    for (std::string const& line : lines)
        out << line << "\n";
    // Flushing first brings out errors still hidden in the buffer, such as a full disk.
    return static_cast<bool>(out.flush());
}

std::string GoldenFile::oneLine(std::string const& text)
{
    std::string line;
    for (char const c : text) {
        // Doubled so that a backslash followed by n in the text stays distinct from a real line
        // end.
        if (c == '\\')
            line += "\\\\";
        else if (c == '\n')
            line += "\\n";
        else if (c == '\r')
            line += "\\r";
        else
            line += c;
    }
    return line;
}

std::string GoldenFile::firstDifference(std::vector<std::string> const& pinned, std::vector<std::string> const& made)
{
    for (size_t i = 0; i < pinned.size() && i < made.size(); ++i) {
        if (pinned[i] != made[i])
            return "line " + std::to_string(i + 1) + " pinned \"" + pinned[i] + "\", made \"" + made[i] + "\"";
    }
    // Reached when the shared lines agree: 2 pinned and 3 made then differ only in length.
    if (pinned.size() != made.size())
        return std::to_string(pinned.size()) + " lines pinned, " + std::to_string(made.size()) + " made";
    return "";
}

} // namespace TestSupport
