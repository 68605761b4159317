// Records the media calls of a test executable linked with the media call
// wrappers (varno_wrap_media_calls in tests/CMakeLists.txt), and lets a test
// make chosen calls fail. Calls succeed without reaching the platform unless
// the log passes them through.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace TestSupport {

class MediaCallLog {
public:
    struct Call {
        std::string name; // "PlayBuffer", "PlayFile", "Pause", "Resume", "Stop"
        int channel;
        void const* bytes;
        uint32_t length;
        std::string path;
    };

    // Records from construction to destruction; one log at a time. Without a
    // log every call goes straight to the platform.
    MediaCallLog();
    ~MediaCallLog();

    // The next `times` calls of the named operation answer -1 (-1: all of them).
    void fail(std::string const& name, int times = -1) { mFailures[name] = times; }
    // Every call of the named operation on this channel answers -1.
    void failOn(std::string const& name, int channel) { mFailingChannels.insert({name, channel}); }

    std::vector<Call> named(std::string const& name) const;
    // "Pause 3", "PlayBuffer 2": the calls in order, briefly.
    std::vector<std::string> summary() const;

    // Used by the wrappers: true when this call is to fail.
    bool failsNow(std::string const& name, int channel);

    std::vector<Call> mCalls;
    std::map<std::string, int> mFailures;
    std::set<std::pair<std::string, int>> mFailingChannels;
    // Set: calls that do not fail go on to the platform and return its result.
    bool mPassThrough = false;
};

} // namespace TestSupport
