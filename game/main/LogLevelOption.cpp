// Reading --log-level from the program's arguments.
#include "game/main/LogLevelOption.h"

#include "engine/core/Logger.h"
#include "platform/ovtv.h"

#include <cstring>

namespace Varno {

// Compares each argument with the option's prefix and hands the text after it to the logger's
// parser.
char const* const LogLevelOption::NAME = "--log-level=";

bool LogLevelOption::apply(int argc, char** argv)
{
    size_t const nameLength = std::strlen(NAME);
    bool ok = true;
    // Starts at 1 because argv[0] is by convention the program's name.
    for (int i = 1; i < argc; ++i) {
        if (argv[i] == nullptr || std::strncmp(argv[i], NAME, nameLength) != 0)
            continue;
        char const* value = argv[i] + nameLength;
        Tavrin::Logger::Severity severity = Tavrin::Logger::getConsoleSeverity();
        if (Tavrin::Logger::parseSeverity(value, severity)) {
            Tavrin::Logger::setConsoleSeverity(severity);
            continue;
        }
        // Printed whatever the level, since the level itself is what failed.
        OVTV_LOG_DBGPrint("main: %s needs detail, trace, notice, warning, error, fatal, silent or 0 to 6, got \"%s\"\n",
                          NAME, value);
        // A bad value does not end the scan: "--log-level=bogus --log-level=error" sets error and
        // still returns false.
        ok = false;
    }
    return ok;
}

} // namespace Varno
