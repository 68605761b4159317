// Reading --developer from the program's arguments.
#include "game/main/DeveloperOption.h"

#include "game/app/GameSettings.h"

#include <cstring>

namespace Varno {

// Turns a command-line argument into the developer switch. It skips the program name, needs an
// exact match and never clears the flag.
char const* const DeveloperOption::NAME = "--developer";

void DeveloperOption::apply(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (argv[i] != nullptr && std::strcmp(argv[i], NAME) == 0)
            GameSettings::developerEntries = true;
    }
}

} // namespace Varno
