// The program's --developer option: the main menu shows its developer
// buttons (the animation test, the achievement test and the debug menu).
#pragma once

namespace Varno {

class DeveloperOption {
public:
    static char const* const NAME;

    // Sets GameSettings::developerEntries when the option is among the
    // arguments; the platform ignores it.
    static void apply(int argc, char** argv);
};

} // namespace Varno
