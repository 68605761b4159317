#include "platform/FrameClock.h"

namespace Ovtv {

namespace {

// The low 64 bits of floor(a * b / c) for c below 2^32, though a * b can pass
// 64 bits, with 64-bit arithmetic only (32-bit processors have nothing wider):
// a = qa c + ra and b = qb c + rb give a b / c = qa b + ra qb + ra rb / c,
// where ra rb < c^2 fits, and the wrapped sums keep the low bits exact.
uint64_t productQuotient(uint64_t a, uint64_t b, uint64_t c)
{
    uint64_t const qa = a / c;
    uint64_t const ra = a % c;
    uint64_t const qb = b / c;
    uint64_t const rb = b % c;
    return qa * b + ra * qb + ra * rb / c;
}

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
    return static_cast<int64_t>(productQuotient(frames, mNumerator, mDenominator));
}

size_t FrameClock::samplesOfFrame(uint64_t frame, uint32_t rate) const
{
    if (frame == 0)
        return 0;
    // Whole samples up to the end of the frame, less those up to its start;
    // the difference is small, so the low bits of both give it exactly.
    uint64_t const perFrame = static_cast<uint64_t>(mNumerator) * rate;
    uint64_t const divisor = static_cast<uint64_t>(mDenominator) * 1000;
    return static_cast<size_t>(productQuotient(frame, perFrame, divisor)
                               - productQuotient(frame - 1, perFrame, divisor));
}

} // namespace Ovtv
