// Runs a program the way a player's shell would, in a given working folder
// with "PWD" set to it, and keeps its exit status and its standard error.
#pragma once

#include <string>
#include <vector>

namespace TestSupport {

struct ProgramRun {
    // The exit status, or -1 when the program did not start, was killed or timed out.
    int exitStatus = -1;
    bool timedOut = false;
    // Standard output and standard error together, in the order written.
    std::string output;

    // Starts program with the arguments (program name not included) and
    // waits up to timeoutSeconds; a program still running then is killed.
    static ProgramRun run(std::string const& program, std::vector<std::string> const& arguments,
                          std::string const& workingFolder, double timeoutSeconds);
};

} // namespace TestSupport
