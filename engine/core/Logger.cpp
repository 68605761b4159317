// The silent logger: formats a line only when an observer listens.
#include "engine/core/Logger.h"

#include <cstdarg>
#include <cstdio>

namespace Tavrin {

char const* const Logger::TAG_ENGINE = "Tavrin";
char const* const Logger::TAG_GAME = "HVQ";
char const* const Logger::TAG_PLATFORM = "OVTV";

int Logger::mMinimalSeverityToLog = 0;
Logger::Observer* Logger::sObserver = nullptr;

void Logger::printf(char const* tag, Severity severity, char const* format, ...)
{
    if (sObserver == nullptr || format == nullptr)
        return;
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    sObserver->logLine(tag ? tag : "", severity, line);
}

void Logger::setObserver(Observer* observer)
{
    sObserver = observer;
}

} // namespace Tavrin
