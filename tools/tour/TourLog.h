// Reads a tour run's output: the lines at warning or above that the tour does
// not expect by name, and the waits that ran out (a screen not reached).
#pragma once

#include <string>
#include <vector>

namespace Tour {

// A line the tour accepts, by a fragment it holds, and why it is expected.
struct ExpectedLine {
    std::string fragment;
    std::string reason;
};

// True for a logged line of severity warning, error or fatal ("[TAG] error: ...").
bool isWarningOrAbove(std::string const& line);

// The lines of output at warning or above that hold none of the fragments, in order.
std::vector<std::string> unexpectedLines(std::string const& output, std::vector<ExpectedLine> const& expected);

// The platform's reports of waits that ran out ("... not printed within ...").
std::vector<std::string> unmetWaits(std::string const& output);

} // namespace Tour
