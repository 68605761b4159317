// The platform layer's own diagnostics: every line goes to the engine's
// logger under the tag "OVTV", and problems also to the debug console.
#pragma once

#include "engine/core/Logger.h"

namespace Ovtv {

class PlatformLog {
public:
    // Warnings and above are also printed.
    static void print(Tavrin::Logger::Severity severity, char const* format, ...) __attribute__((format(printf, 2, 3)));
};

} // namespace Ovtv
