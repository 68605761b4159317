// The engine's one diagnostic call. It writes nothing in the shipped game;
// an observer can be installed (tests do) to see which lines were raised.
#pragma once

namespace Tavrin {

class Logger {
public:
    // 0 to 5: 1 for routine traces, higher numbers for problems.
    typedef int Severity;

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
