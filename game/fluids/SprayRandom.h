// The spray's own random numbers: a xorshift generator seeded once from the
// game's seeded random source, so that a run with the same seed sprays alike
// while the pair pass draws without a call into the C library.
#pragma once

#include <cstdint>
#include <cstdlib>

namespace Varno {

class SprayRandom {
public:
    // Takes one draw of std::rand, so the game's seed decides the sequence.
    void seedFromGame() { seed(uint32_t(std::rand())); }
    void seed(uint32_t value)
    {
        uint32_t const mixed = value * 2654435761u + 0x9E3779B9u;
        mState = mixed != 0u ? mixed : 1u;
    }

    // An integer 0..span - 1, each about equally likely; 0 for a span below 1.
    uint32_t below(uint32_t span)
    {
        return uint32_t((uint64_t(next()) * uint64_t(span)) >> 32);
    }
    // a + (a uniform step 0..10000) x step, the spread of the game's random values.
    float steps(float a, float step) { return a + float(below(10001u)) * step; }

private:
    uint32_t next()
    {
        // Zero is the one state xorshift never leaves, and seed never sets it.
        mState ^= mState << 13;
        mState ^= mState >> 17;
        mState ^= mState << 5;
        return mState;
    }

    uint32_t mState = 1u;
};

} // namespace Varno
