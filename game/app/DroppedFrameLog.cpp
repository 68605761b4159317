/*
 * Logs a failure the first time its type turns up and remembers that type in mReported, so later
 * ones of the same type return false silently, even with different text.
 */
#include "game/app/DroppedFrameLog.h"

#include "engine/core/Logger.h"

#include <algorithm>

namespace Varno {

using Tavrin::Logger;

bool DroppedFrameLog::report(std::type_index kind, char const* what)
{
    if (std::find(mReported.begin(), mReported.end(), kind) != mReported.end())
        return false;
    mReported.push_back(kind);
    Logger::printf(Logger::TAG_GAME, Logger::LOG_ERROR,
                   "run_nembo: a frame's drawing failed (%s); such frames are dropped and not reported again",
                   what ? what : "unknown failure");
    return true;
}

} // namespace Varno
