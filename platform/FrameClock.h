// The headless run's own time: every dispatch adds one frame of a fixed
// length, so a scripted run's frame N is the same moment of play however busy
// the machine is. The length is a fraction of milliseconds, so that a frame
// of 1000/30 ms adds up without drift.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Ovtv {

class FrameClock {
public:
    // At most this many milliseconds in the fraction's numerator and denominator.
    static const uint32_t LIMIT = 1000000;

    // 40 ms: the slow chip's longest level step (1/25 s), the one the clamp
    // gave a headless run's level frames while it read the wall clock (the
    // software rasteriser draws far slower than 25 frames a second), so the
    // levels keep the pace the end-to-end tests were tuned to.
    FrameClock() : FrameClock(40, 1) {}
    // False (the clock kept) unless 0 < numerator / denominator <= 1000 ms
    // with both at most LIMIT.
    bool setLength(uint32_t numerator, uint32_t denominator);

    uint32_t numerator() const { return mNumerator; }
    uint32_t denominator() const { return mDenominator; }

    // The clock after that many frames, rounded down to whole milliseconds.
    int64_t millisecondsAfter(uint64_t frames) const;
    // The samples at rate that the frame-th frame (from 1) holds: those whose
    // time falls in it, so any first N frames hold exactly the samples of
    // N lengths, rounded down.
    size_t samplesOfFrame(uint64_t frame, uint32_t rate) const;

private:
    FrameClock(uint32_t numerator, uint32_t denominator) : mNumerator(numerator), mDenominator(denominator) {}

    uint32_t mNumerator;
    uint32_t mDenominator;
};

} // namespace Ovtv
