// What the program's arguments ask of the platform: the backend and, for a
// headless run, its input script, quit frame, frame captures and sound file.
#pragma once

#include <set>
#include <string>

namespace Ovtv {

class PlatformOptions {
public:
    enum Backend { BACKEND_HEADLESS, BACKEND_DESKTOP };

    // Reads the arguments after the program name; unknown ones are ignored.
    // False (with a diagnostic) when a known one has a malformed value.
    // The backend defaults to desktop only when displayAvailable is set.
    bool parse(int argc, char** argv, bool displayAvailable);

    Backend backend = BACKEND_HEADLESS;
    std::string scriptPath;
    // 0: never.
    unsigned quitFrame = 0;
    std::set<unsigned> captureFrames;
    std::string captureDir = ".";
    std::string wavPath;

private:
    bool _parseOption(std::string const& argument, bool& backendChosen);
};

} // namespace Ovtv
