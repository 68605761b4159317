// Results pinned in a file of the source tree (tests/golden) that every build,
// x86-64 and the television's 32-bit ARM alike, must reproduce line for line.
// With VARNO_REPIN=1 in the environment the test writes the file instead and
// passes: a deliberate change re-pins by that one run (docs/testing.md).
#pragma once

#include <string>
#include <vector>

namespace TestSupport {

class GoldenFile {
public:
    // The file's lines (those starting with # aside); empty when it is missing.
    static std::vector<std::string> read(std::string const& path);
    // True when VARNO_REPIN=1: write instead of comparing.
    static bool repinning();
    // The header's comment lines and then the lines; false when it cannot be written.
    static bool write(std::string const& path, std::string const& header, std::vector<std::string> const& lines);
    // The text on one line: backslashes doubled, line ends and carriage returns as \n and \r.
    static std::string oneLine(std::string const& text);
    // "" when equal, else where they first differ and how many lines each has.
    static std::string firstDifference(std::vector<std::string> const& pinned, std::vector<std::string> const& made);
};

} // namespace TestSupport
