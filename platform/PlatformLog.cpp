#include "platform/PlatformLog.h"

#include "engine/core/Logger.h"

#include <cstdarg>
#include <cstdio>

namespace Ovtv {

void PlatformLog::print(Tavrin::Logger::Severity severity, char const* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    Tavrin::Logger::printf(Tavrin::Logger::TAG_PLATFORM, severity, "%s", text);
    if (severity >= Tavrin::Logger::LOG_WARNING)
        fprintf(stderr, "ovtv: %s\n", text);
}

} // namespace Ovtv
