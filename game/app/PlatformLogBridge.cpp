// The two directions between the platform's log and the engine's logger.
#include "game/app/PlatformLogBridge.h"

#include "engine/core/Logger.h"
#include "platform/PlatformLog.h"
#include "platform/ovtv.h"

namespace {

// forwardPlatformLine casts a severity by its number, so both enums must agree value for value.
// Renumbering either one stops the build here instead of shifting levels in the log.
static_assert(int(Ovtv::PlatformLog::LOG_DETAIL) == int(Tavrin::Logger::LOG_DETAIL) &&
                  int(Ovtv::PlatformLog::LOG_TRACE) == int(Tavrin::Logger::LOG_TRACE) &&
                  int(Ovtv::PlatformLog::LOG_NOTICE) == int(Tavrin::Logger::LOG_NOTICE) &&
                  int(Ovtv::PlatformLog::LOG_WARNING) == int(Tavrin::Logger::LOG_WARNING) &&
                  int(Ovtv::PlatformLog::LOG_ERROR) == int(Tavrin::Logger::LOG_ERROR) &&
                  int(Ovtv::PlatformLog::LOG_FATAL) == int(Tavrin::Logger::LOG_FATAL),
              "a platform line keeps its level");

void forwardPlatformLine(Ovtv::PlatformLog::Severity severity, char const* text)
{
    // The line goes in as an argument, not as the format, so a percent sign in it is printed as it
    // stands.
    Tavrin::Logger::printf(Tavrin::Logger::TAG_PLATFORM, static_cast<Tavrin::Logger::Severity>(severity), "%s", text);
}

void writeToDebugPrint(char const* line)
{
    OVTV_LOG_DBGPrint("%s", line);
}

} // namespace

namespace Varno {

void PlatformLogBridge::install()
{
    // Platform lines go into the logger here; the next call sends the logger's console lines out
    // through the debug print.
    Ovtv::PlatformLog::setSink(&forwardPlatformLine);
    Tavrin::Logger::setConsoleWriter(&writeToDebugPrint);
}

} // namespace Varno
