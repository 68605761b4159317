// The logger: a line is formatted only when the console or an observer takes it.
#include "engine/core/Logger.h"

#include <cstdarg>
#include <cstdio>
#include <strings.h>

namespace Tavrin {

char const* const Logger::TAG_ENGINE = "Tavrin";
char const* const Logger::TAG_GAME = "HVQ";
char const* const Logger::TAG_PLATFORM = "OVTV";

int Logger::mMinimalSeverityToLog = 0;
Logger::Observer* Logger::sObserver = nullptr;
Logger::Severity Logger::sConsoleSeverity = Logger::LOG_WARNING;
Logger::ConsoleWriter Logger::sConsoleWriter = nullptr;

namespace {

// parseSeverity casts an index in this table to Severity, so the names must stay in the order of
// the enum values.
char const* const SEVERITY_NAMES[] = {"detail", "trace", "notice", "warning", "error", "fatal", "silent"};
int const SEVERITY_COUNT = int(sizeof(SEVERITY_NAMES) / sizeof(SEVERITY_NAMES[0]));

} // namespace

void Logger::printf(char const* tag, Severity severity, char const* format, ...)
{
    // The threshold limits the console alone; an observer gets lines of every severity. A
    // threshold of LOG_SILENT shuts the console off completely.
    bool const toConsole = severity >= sConsoleSeverity && sConsoleSeverity < LOG_SILENT;
    if ((sObserver == nullptr && !toConsole) || format == nullptr)
        return;
    char line[1024];
    va_list args;
    va_start(args, format);
    // Longer text is cut to 1023 characters plus the terminator.
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    if (tag == nullptr)
        tag = "";
    if (sObserver != nullptr)
        sObserver->logLine(tag, severity, line);
    if (!toConsole)
        return;
    // Lines raised with their own break keep just that one.
    size_t length = 0;
    while (line[length] != '\0')
        ++length;
    // This runs after the observer call, so the observer still sees the line with its own breaks.
    while (length > 0 && line[length - 1] == '\n')
        line[--length] = '\0';
    char console[1100];
    std::snprintf(console, sizeof(console), "[%s] %s: %s\n", tag, severityName(severity), line);
    if (sConsoleWriter != nullptr)
        sConsoleWriter(console);
    else
        std::fputs(console, stderr);
}

void Logger::setObserver(Observer* observer)
{
    // Only the pointer is kept: the observer must outlive its registration, and null ends it.
    sObserver = observer;
}

void Logger::setConsoleSeverity(Severity severity)
{
    sConsoleSeverity = severity;
}

Logger::Severity Logger::getConsoleSeverity()
{
    return sConsoleSeverity;
}

void Logger::setConsoleWriter(ConsoleWriter writer)
{
    sConsoleWriter = writer;
}

// Accepts a severity name in any letter case or a single digit: "Warning" and "3" both give level
// 3, while "7" and "12" are rejected. On false, severity keeps its old value, so a caller can
// preset a default.
bool Logger::parseSeverity(char const* text, Severity& severity)
{
    if (text == nullptr || text[0] == '\0')
        return false;
    for (int level = 0; level < SEVERITY_COUNT; ++level) {
        if (strcasecmp(text, SEVERITY_NAMES[level]) == 0) {
            severity = Severity(level);
            return true;
        }
    }
    if (text[0] >= '0' && text[0] < char('0' + SEVERITY_COUNT) && text[1] == '\0') {
        severity = Severity(text[0] - '0');
        return true;
    }
    return false;
}

char const* Logger::severityName(int severity)
{
    // The range check lets a number outside the table be printed as "unknown" instead of reading
    // past its end.
    return severity >= 0 && severity < SEVERITY_COUNT ? SEVERITY_NAMES[severity] : "unknown";
}

} // namespace Tavrin
