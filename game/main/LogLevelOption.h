// The program's --log-level=LEVEL option: which of the logger's lines reach
// standard error (warnings and worse when it is not given).
#pragma once

namespace Varno {

class LogLevelOption {
public:
    static char const* const NAME;

    // Sets the logger's console level from the last --log-level= among the
    // arguments (a level name or number, as Tavrin::Logger::parseSeverity
    // reads them); other arguments are left to the platform. False, with a
    // line saying what is accepted, when a value is not a level.
    static bool apply(int argc, char** argv);
};

} // namespace Varno
