// The silent logger: formats a line only when an observer listens.
#include "engine/core/Logger.h"

#include "platform/PlatformLog.h"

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

namespace {

static_assert(int(Ovtv::PlatformLog::LOG_DETAIL) == int(Logger::LOG_DETAIL) &&
                  int(Ovtv::PlatformLog::LOG_TRACE) == int(Logger::LOG_TRACE) &&
                  int(Ovtv::PlatformLog::LOG_NOTICE) == int(Logger::LOG_NOTICE) &&
                  int(Ovtv::PlatformLog::LOG_WARNING) == int(Logger::LOG_WARNING) &&
                  int(Ovtv::PlatformLog::LOG_ERROR) == int(Logger::LOG_ERROR) &&
                  int(Ovtv::PlatformLog::LOG_FATAL) == int(Logger::LOG_FATAL),
              "a platform line keeps its level");

void forwardPlatformLine(Ovtv::PlatformLog::Severity severity, char const* text)
{
    Logger::printf(Logger::TAG_PLATFORM, static_cast<Logger::Severity>(severity), "%s", text);
}

// Installed before main, so the platform's first line already reaches the logger.
bool const sPlatformSinkInstalled = (Ovtv::PlatformLog::setSink(&forwardPlatformLine), true);

} // namespace

} // namespace Tavrin
