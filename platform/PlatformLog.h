// The platform layer's own diagnostics: every line goes to the engine's
// logger under the tag "OVTV", and problems also to the debug console.
#pragma once

namespace Ovtv {

class PlatformLog {
public:
    // Severity 0..5 as the engine's logger; 3 and above are also printed.
    static void print(int severity, char const* format, ...) __attribute__((format(printf, 2, 3)));
};

} // namespace Ovtv
