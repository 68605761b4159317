// The platform layer's own diagnostics. The layer sits below the engine, so
// it hands each line to a sink installed from above (the program routes them
// into the engine's logger at start-up); without a sink, problems go to
// standard error.
#pragma once

namespace Ovtv {

class PlatformLog {
public:
    // The engine logger's numbers, so a line keeps its level on the way up.
    enum Severity : int {
        LOG_DETAIL = 0,
        LOG_TRACE = 1,
        LOG_NOTICE = 2,
        LOG_WARNING = 3,
        LOG_ERROR = 4,
        LOG_FATAL = 5,
    };

    // Receives every formatted line while installed.
    typedef void (*Sink)(Severity severity, char const* text);

    // To the sink; with none, warnings and above are printed.
    static void print(Severity severity, char const* format, ...) __attribute__((format(printf, 2, 3)));

    // Null removes the sink.
    static void setSink(Sink sink);
};

} // namespace Ovtv
