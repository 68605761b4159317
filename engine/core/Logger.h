// The engine's one diagnostic call. It writes nothing in the shipped game;
// an observer can be installed (tests do) to see which lines were raised.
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

    static void printf(char const* tag, Severity severity, char const* format, ...)
        __attribute__((format(printf, 3, 4)));

    // Null removes the observer. The format's arguments are read only while one is set.
    static void setObserver(Observer* observer);

    // Set by the game's start-up, read by nothing.
    static int mMinimalSeverityToLog;

private:
    static Observer* sObserver;
};

} // namespace Tavrin
