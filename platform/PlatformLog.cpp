#include "platform/PlatformLog.h"

#include "engine/core/Logger.h"

#include <cstdarg>
#include <cstdio>

namespace Ovtv {

void PlatformLog::print(int severity, char const* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    Tavrin::Logger::printf("OVTV", severity, "%s", text);
    if (severity >= 3)
        fprintf(stderr, "ovtv: %s\n", text);
}

} // namespace Ovtv
