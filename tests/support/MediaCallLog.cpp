/*
 * Stands between the program and the platform's media functions. Each wrapper looks for the
 * current log through one file-wide pointer, and without a log it forwards the call untouched.
 * With one, it records the call, asks failsNow() whether to answer -1, and otherwise either
 * forwards the call or answers 0, depending on mPassThrough.
 */
#include "support/MediaCallLog.h"

#include "platform/ovtv.h"

namespace TestSupport {

namespace {

// Set and cleared by the log's constructor and destructor; the wrappers are plain C functions and
// have no other way to reach the log.
MediaCallLog* sMediaLog = nullptr;

} // namespace

MediaCallLog::MediaCallLog() { sMediaLog = this; }

MediaCallLog::~MediaCallLog() { sMediaLog = nullptr; }

std::vector<MediaCallLog::Call> MediaCallLog::named(std::string const& name) const
{
    std::vector<Call> found;
    for (Call const& call : mCalls)
        if (call.name == name)
            found.push_back(call);
    return found;
}

std::vector<std::string> MediaCallLog::summary() const
{
    std::vector<std::string> lines;
    for (Call const& call : mCalls)
        lines.push_back(call.name + " " + std::to_string(call.channel));
    return lines;
}

bool MediaCallLog::failsNow(std::string const& name, int channel)
{
    // Checked first, so a failure by channel does not use up a count set with fail().
    if (mFailingChannels.count({name, channel}) != 0)
        return true;
    auto found = mFailures.find(name);
    if (found == mFailures.end())
        return false;
    // A positive count drops with each failure and its entry goes at zero: after fail("Pause", 2)
    // two calls fail and the third succeeds. A count of -1 is never lowered, so it lasts.
    if (found->second > 0 && --found->second == 0)
        mFailures.erase(found);
    return true;
}

} // namespace TestSupport

using TestSupport::MediaCallLog;
using TestSupport::sMediaLog;

// The linker's --wrap turns every reference to OVTV_MEDIA_X into
// __wrap_OVTV_MEDIA_X and __real_OVTV_MEDIA_X into the platform's own.
extern "C" {

int __real_OVTV_MEDIA_PlayBuffer(OVTV_CHANNEL, void const*, uint32_t);
int __real_OVTV_MEDIA_PlayFile(OVTV_CHANNEL, char const*, int);
int __real_OVTV_MEDIA_Pause(OVTV_CHANNEL);
int __real_OVTV_MEDIA_Resume(OVTV_CHANNEL);
int __real_OVTV_MEDIA_Stop(OVTV_CHANNEL);

int __wrap_OVTV_MEDIA_PlayBuffer(OVTV_CHANNEL channel, void const* bytes, uint32_t length)
{
    if (sMediaLog == nullptr)
        return __real_OVTV_MEDIA_PlayBuffer(channel, bytes, length);
    // Recorded before the failure check, so failed calls are in the log too. Only the pointer is
    // kept, not the data, so it may dangle once the caller frees its buffer.
    sMediaLog->mCalls.push_back({"PlayBuffer", channel, bytes, length, ""});
    if (sMediaLog->failsNow("PlayBuffer", channel))
        return -1;
    return sMediaLog->mPassThrough ? __real_OVTV_MEDIA_PlayBuffer(channel, bytes, length) : 0;
}

int __wrap_OVTV_MEDIA_PlayFile(OVTV_CHANNEL channel, char const* path, int flags)
{
    if (sMediaLog == nullptr)
        return __real_OVTV_MEDIA_PlayFile(channel, path, flags);
    // A null path is logged as an empty string, since std::string cannot be built from null; the
    // platform still gets the original pointer.
    sMediaLog->mCalls.push_back({"PlayFile", channel, nullptr, 0, path != nullptr ? path : ""});
    if (sMediaLog->failsNow("PlayFile", channel))
        return -1;
    return sMediaLog->mPassThrough ? __real_OVTV_MEDIA_PlayFile(channel, path, flags) : 0;
}

// #NAME makes the recorded name from the same word as the function name, so Pause is logged and
// failed as "Pause".
#define VARNO_WRAP_CHANNEL_CALL(NAME)                                                                                \
    int __wrap_OVTV_MEDIA_##NAME(OVTV_CHANNEL channel)                                                             \
    {                                                                                                              \
        if (sMediaLog == nullptr)                                                                                  \
            return __real_OVTV_MEDIA_##NAME(channel);                                                              \
        sMediaLog->mCalls.push_back({#NAME, channel, nullptr, 0, ""});                                             \
        if (sMediaLog->failsNow(#NAME, channel))                                                                            \
            return -1;                                                                                             \
        return sMediaLog->mPassThrough ? __real_OVTV_MEDIA_##NAME(channel) : 0;                                    \
    }

VARNO_WRAP_CHANNEL_CALL(Pause)
VARNO_WRAP_CHANNEL_CALL(Resume)
VARNO_WRAP_CHANNEL_CALL(Stop)

} // extern "C"
