// The square root the fluid takes of squared distances: half the exponent by
// integer arithmetic on the float's bits; exact for powers of four and at most
// about 6 % high in between. Its inverse has one Newton step after the
// bit-pattern estimate.
#pragma once

#include <cstdint>
#include <cstring>

namespace Tavrin {

inline float fastSqrt(float square)
{
    int32_t bits;
    std::memcpy(&bits, &square, sizeof bits);
    bits = ((bits - 0x3F800000) >> 1) + 0x3F800000;
    float root;
    std::memcpy(&root, &bits, sizeof root);
    return root;
}

inline float fastInverseSqrt(float square)
{
    int32_t bits;
    std::memcpy(&bits, &square, sizeof bits);
    bits = 0x5F3759DF - (bits >> 1);
    float inverse;
    std::memcpy(&inverse, &bits, sizeof inverse);
    return inverse * (1.5f - 0.5f * square * inverse * inverse);
}

} // namespace Tavrin
