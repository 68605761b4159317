// The engine's one diagnostic call. Warnings and worse reach the console
// (standard error, or the writer the program installs) with their tag and
// severity; an observer can be installed (tests do) to see every line raised.
#pragma once

namespace Tavrin {

class Logger {
public:
    // The numbers are the ones callers have always passed, so each name keeps its level.
    enum Severity : int {
        LOG_DETAIL = 0,  // listings asked for by hand (cached textures, frame grids)
        LOG_TRACE = 1,   // routine steps
        LOG_NOTICE = 2,  // an entry skipped or a request that waits; the rest goes on
        LOG_WARNING = 3, // a problem met with a fallback
        LOG_ERROR = 4,   // an operation that failed
        LOG_FATAL = 5,   // the subsystem cannot go on
        LOG_SILENT = 6,  // as a console level only: nothing reaches the console
    };

    // The tags lines are raised under: the engine, the game, and the platform layer.
    static char const* const TAG_ENGINE;
    static char const* const TAG_GAME;
    static char const* const TAG_PLATFORM;

    // Receives every formatted line while installed.
    class Observer {
    public:
        virtual ~Observer() {}
        virtual void logLine(char const* tag, Severity severity, char const* text) = 0;
    };

    // Takes one console line, "[TAG] severity: text" and a line break.
    typedef void (*ConsoleWriter)(char const* line);

    // The format's arguments are read only when the line reaches the console or an observer.
    static void printf(char const* tag, Severity severity, char const* format, ...)
        __attribute__((format(printf, 3, 4)));

    // Null removes the observer.
    static void setObserver(Observer* observer);

    // Lines at or above this severity reach the console; LOG_WARNING at start.
    static void setConsoleSeverity(Severity severity);
    static Severity getConsoleSeverity();
    // Null puts standard error back.
    static void setConsoleWriter(ConsoleWriter writer);

    // "detail", "trace", "notice", "warning", "error", "fatal", "silent" (any
    // case) or the number 0 to 6; false, leaving severity as it was, for
    // anything else.
    static bool parseSeverity(char const* text, Severity& severity);
    // The lower-case name of a severity; "unknown" outside 0 to 6.
    static char const* severityName(int severity);

    // Set by the game's start-up, read by nothing.
    static int mMinimalSeverityToLog;

private:
    static Observer* sObserver;
    static Severity sConsoleSeverity;
    static ConsoleWriter sConsoleWriter;
};

} // namespace Tavrin
