#include "platform/FrameClock.h"

namespace Ovtv {

namespace {

// Frames x numerator x rate can pass 64 bits.
__extension__ typedef unsigned __int128 Wide;

} // namespace

bool FrameClock::setLength(uint32_t numerator, uint32_t denominator)
{
    if (numerator == 0 || denominator == 0 || numerator > LIMIT || denominator > LIMIT
        || numerator > 1000ull * denominator)
        return false;
    mNumerator = numerator;
    mDenominator = denominator;
    return true;
}

int64_t FrameClock::millisecondsAfter(uint64_t frames) const
{
    return static_cast<int64_t>(static_cast<Wide>(frames) * mNumerator / mDenominator);
}

size_t FrameClock::samplesOfFrame(uint64_t frame, uint32_t rate) const
{
    if (frame == 0)
        return 0;
    // Whole samples up to the end of the frame, less those up to its start.
    Wide const perFrame = static_cast<Wide>(mNumerator) * rate;
    Wide const divisor = static_cast<Wide>(mDenominator) * 1000;
    return static_cast<size_t>(frame * perFrame / divisor - (frame - 1) * perFrame / divisor);
}

} // namespace Ovtv
