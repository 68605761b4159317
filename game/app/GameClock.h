// The game's one way to the time: the frame loop's milliseconds, the
// calendar's "now" and the random seed, all from the platform, so that a
// headless run can fix them.
#pragma once

#include <cstdint>
#include <ctime>

namespace Varno {

class GameClock {
public:
    // Milliseconds as the frame loop measures its steps.
    static int64_t frameMilliseconds();
    // Seconds since the epoch: today's date, the dated levels, the Monday rule.
    static std::time_t calendarNow();
    static unsigned randomSeed();
};

} // namespace Varno
