#include "platform/PlatformOptions.h"

#include "platform/PlatformLog.h"

#include <cstdlib>

namespace Ovtv {

namespace {

// A frame number: decimal digits only, 1 or more, within unsigned range.
bool parseFrame(std::string const& text, unsigned& frame)
{
    if (text.empty() || text.size() > 9)
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    unsigned long value = strtoul(text.c_str(), nullptr, 10);
    if (value == 0)
        return false;
    frame = static_cast<unsigned>(value);
    return true;
}

bool parseFrameList(std::string const& text, std::set<unsigned>& frames)
{
    size_t start = 0;
    while (true) {
        size_t comma = text.find(',', start);
        std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        unsigned frame = 0;
        if (!parseFrame(item, frame))
            return false;
        frames.insert(frame);
        if (comma == std::string::npos)
            return true;
        start = comma + 1;
    }
}

} // namespace

bool PlatformOptions::parse(int argc, char** argv, bool displayAvailable)
{
    backend = displayAvailable ? BACKEND_DESKTOP : BACKEND_HEADLESS;
    bool backendChosen = false;
    bool ok = true;
    for (int i = 1; i < argc; ++i) {
        if (argv[i] == nullptr)
            continue;
        if (!_parseOption(argv[i], backendChosen))
            ok = false;
    }
    return ok;
}

bool PlatformOptions::_parseOption(std::string const& argument, bool& backendChosen)
{
    if (argument == "--headless" || argument == "--desktop") {
        Backend chosen = argument == "--headless" ? BACKEND_HEADLESS : BACKEND_DESKTOP;
        if (backendChosen && chosen != backend) {
            PlatformLog::print(PlatformLog::LOG_WARNING, "both --headless and --desktop given");
            return false;
        }
        backend = chosen;
        backendChosen = true;
        return true;
    }
    size_t equals = argument.find('=');
    if (argument.compare(0, 2, "--") != 0 || equals == std::string::npos) {
        PlatformLog::print(PlatformLog::LOG_TRACE, "argument ignored: %s", argument.c_str());
        return true;
    }
    std::string name = argument.substr(0, equals);
    std::string value = argument.substr(equals + 1);
    if (name == "--script" || name == "--capture-dir" || name == "--wav") {
        if (value.empty()) {
            PlatformLog::print(PlatformLog::LOG_WARNING, "%s needs a path", name.c_str());
            return false;
        }
        (name == "--script" ? scriptPath : name == "--wav" ? wavPath : captureDir) = value;
        return true;
    }
    if (name == "--quit-frame") {
        if (!parseFrame(value, quitFrame)) {
            PlatformLog::print(PlatformLog::LOG_WARNING, "--quit-frame needs a frame number from 1, got \"%s\"", value.c_str());
            return false;
        }
        return true;
    }
    if (name == "--capture") {
        if (!parseFrameList(value, captureFrames)) {
            PlatformLog::print(PlatformLog::LOG_WARNING, "--capture needs frame numbers from 1 separated by commas, got \"%s\"",
                               value.c_str());
            return false;
        }
        return true;
    }
    PlatformLog::print(PlatformLog::LOG_TRACE, "argument ignored: %s", argument.c_str());
    return true;
}

} // namespace Ovtv
