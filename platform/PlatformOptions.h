// What the program's arguments ask of the platform: the backend and, for a
// headless run, its input script, quit frame, frame captures, sound file,
// frame length, random seed, date and multisampling, the stand-in store, and
// the services that refuse to start.
#pragma once

#include "platform/FrameClock.h"

#include <cstdint>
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
    FrameClock frameClock;
    uint32_t seed = 1;
    // A day of the calendar; fixed only when the arguments name one.
    struct Day {
        int year;
        int month;
        int day;
    };
    bool dayFixed = false;
    Day day = {0, 0, 0};
    // Samples per pixel of the game's surface: 0 or 4, when samplesGiven;
    // otherwise the platform chooses by the GL it finds.
    int samples = 0;
    bool samplesGiven = false;
    // The folder or zip archive that stands for the content store; empty: none.
    std::string storePath;
    // Services that refuse to start, as on a television whose media service
    // or screen does not answer.
    bool mediaUnavailable = false;
    bool displayUnavailable = false;

private:
    bool _parseOption(std::string const& argument, bool& backendChosen);
    bool _parseUnavailable(std::string const& value);
};

} // namespace Ovtv
