// The frame clock and the time-step table per chip family and game state.
#include "game/app/FrameTimeStep.h"

namespace Varno {

// Seconds per frame written as rates, so each MIN carries the higher rate. Level steps stay
// between about 18.2 and 22.2 ms on the faster chips, and between 28.6 and 40 ms on the slower.
float const FrameTimeStep::FAST_LEVEL_MIN = 1.0f / 55.0f;
float const FrameTimeStep::FAST_LEVEL_MAX = 1.0f / 45.0f;
float const FrameTimeStep::SLOW_LEVEL_MIN = 1.0f / 35.0f;
float const FrameTimeStep::SLOW_LEVEL_MAX = 1.0f / 25.0f;
float const FrameTimeStep::FAST_FIXED = 1.0f / 105.0f;
float const FrameTimeStep::SLOW_FIXED = 1.0f / 55.0f;

int64_t FrameTimeStep::clockMilliseconds(int64_t seconds, int64_t microseconds)
{
    // Unsigned arithmetic wraps where signed arithmetic would be undefined.
    uint32_t const wrapped = static_cast<uint32_t>(seconds) * 1000u + static_cast<uint32_t>(microseconds / 1000);
    // Going through int32_t turns the top bit into the sign: 2147484 seconds give 2147484000,
    // which comes out as -2147483296.
    return static_cast<int64_t>(static_cast<int32_t>(wrapped));
}

float FrameTimeStep::measuredStep(int64_t now, int64_t previous)
{
    uint64_t const elapsed = static_cast<uint64_t>(now) - static_cast<uint64_t>(previous);
    return static_cast<float>(elapsed) / 1000.0f;
}

float FrameTimeStep::stepForState(float measured, bool inPuppetShow, bool levelOn, bool isQ17)
{
    if (inPuppetShow)
        return measured;
    if (!levelOn)
        return isQ17 ? FAST_FIXED : SLOW_FIXED;
    float const lowest = isQ17 ? FAST_LEVEL_MIN : SLOW_LEVEL_MIN;
    float const highest = isQ17 ? FAST_LEVEL_MAX : SLOW_LEVEL_MAX;
    // The very large step from a clock that went backwards ends here as highest, while two equal
    // readings give 0 and are raised to lowest.
    if (measured > highest)
        return highest;
    if (measured < lowest)
        return lowest;
    return measured;
}

} // namespace Varno
