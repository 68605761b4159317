/*
 * Each diagnostic is formatted into a 1024-byte stack buffer, so longer text is cut at 1023
 * characters, then goes to the sink or to standard error.
 */
#include "platform/PlatformLog.h"

#include <cstdarg>
#include <cstdio>

namespace Ovtv {

namespace {

PlatformLog::Sink sSink = nullptr;

} // namespace

void PlatformLog::print(Severity severity, char const* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    if (sSink != nullptr)
        sSink(severity, text);
    else if (severity >= LOG_WARNING)
        fprintf(stderr, "ovtv: %s\n", text);
}

void PlatformLog::setSink(Sink sink)
{
    sSink = sink;
}

} // namespace Ovtv
