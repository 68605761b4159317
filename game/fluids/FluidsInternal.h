// What several parts of the fluid share: the refraction grid's size, the
// random draws of the decor and the four-lane vectors of the step's passes.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace Varno {
namespace detail {

// Four floats or ints worked at once, as GCC's vector types, so the same code
// builds for the television's processor.
typedef float Floats4 __attribute__((vector_size(16)));
typedef int32_t Ints4 __attribute__((vector_size(16)));

int const REFRACTION_COLUMNS = 16;
int const REFRACTION_ROWS = 25;

// a + (rand() mod 10001) steps of size, as the game draws its random values.
inline float randomSteps(float a, float step)
{
    return a + float(std::rand() % 10001) * step;
}

// The entry at a random position first..last of a kind's texture list, -1 when
// that position is not in the list.
inline int32_t pickTexture(std::vector<int32_t> const& list, int32_t first, int32_t last)
{
    int32_t const span = last >= first ? last - first + 1 : 1;
    int32_t const position = first + std::rand() % span;
    if (position < 0 || size_t(position) >= list.size())
        return -1;
    return list[size_t(position)];
}

} // namespace detail
} // namespace Varno
