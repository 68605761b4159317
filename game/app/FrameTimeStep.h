// Turns the wall clock into the frame's time step: measured, limited while a
// level runs so the simulation never takes one huge step, fixed elsewhere.
#pragma once

#include <cstdint>

namespace Varno {

class FrameTimeStep {
public:
    // Milliseconds as the frame clock counts them: seconds x 1000 plus
    // microseconds / 1000 in 32-bit signed arithmetic (it wraps), widened
    // with its sign.
    static int64_t clockMilliseconds(int64_t seconds, int64_t microseconds);
    // The difference read as an unsigned 64-bit count of milliseconds, in
    // seconds: a clock that went backwards gives a very large step.
    static float measuredStep(int64_t now, int64_t previous);
    // The step the screens get. A puppet show keeps the measured time so its
    // sound and pictures stay together; a level is held between the chip's
    // limits; menus advance the same amount every frame.
    static float stepForState(float measured, bool inPuppetShow, bool levelOn, bool isQ17);

    static float const FAST_LEVEL_MIN;
    static float const FAST_LEVEL_MAX;
    static float const SLOW_LEVEL_MIN;
    static float const SLOW_LEVEL_MAX;
    static float const FAST_FIXED;
    static float const SLOW_FIXED;
};

} // namespace Varno
