// The square root the fluid takes of squared distances: half the exponent by
// integer arithmetic on the float's bits; exact for powers of four and at most
// about 6 % high in between.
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

} // namespace Tavrin
