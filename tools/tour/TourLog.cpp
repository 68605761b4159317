// The tour's reading of a game run's output.
#include "TourLog.h"

#include <sstream>

namespace Tour {

namespace {

// A newline at the end of the text adds no empty last line, and empty text gives no lines.
std::vector<std::string> lines(std::string const& text)
{
    std::vector<std::string> all;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        all.push_back(line);
    return all;
}

} // namespace

bool isWarningOrAbove(std::string const& line)
{
    // "[Tavrin] warning: ...", "[HVQ] error: ...", "[OVTV] fatal: ..."
    if (line.empty() || line[0] != '[')
        return false;
    size_t const close = line.find("] ");
    // The first space must be the one right after the bracket, so a tag holding a space is
    // refused. In "[HVQ] error: x" close is 4 and the first space is at 5.
    if (close == std::string::npos || line.find(' ') < close)
        return false;
    std::string const rest = line.substr(close + 2);
    // Compared only at the start of rest, so "error:" later in a message doesn't count.
    for (char const* severity : {"warning:", "error:", "fatal:"})
        if (rest.compare(0, std::string(severity).size(), severity) == 0)
            return true;
    return false;
}

std::vector<std::string> unexpectedLines(std::string const& output, std::vector<ExpectedLine> const& expected)
{
    std::vector<std::string> found;
    for (std::string const& line : lines(output)) {
        if (!isWarningOrAbove(line))
            continue;
        bool known = false;
        // An empty fragment is found in any line, so without this check one blank entry would
        // accept them all.
        for (ExpectedLine const& entry : expected)
            known = known || (!entry.fragment.empty() && line.find(entry.fragment) != std::string::npos);
        if (!known)
            found.push_back(line);
    }
    return found;
}

std::vector<std::string> unmetWaits(std::string const& output)
{
    std::vector<std::string> found;
    // Matched whatever the line's tag or severity, and no expected entry can excuse it.
    for (std::string const& line : lines(output))
        if (line.find("not printed within") != std::string::npos)
            found.push_back(line);
    return found;
}

} // namespace Tour
