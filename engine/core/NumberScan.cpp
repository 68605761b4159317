// strtoll/strtof parse exactly what %d and %f accept, but report overflow
// instead of leaving it undefined (long long: a long may be 32 bits).
#include "engine/core/NumberScan.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace Tavrin {

int NumberScan::readInts(char const* text, int* values, int count)
{
    if (text == nullptr || values == nullptr)
        return 0;
    char const* p = text;
    int read = 0;
    while (read < count) {
        char* end = nullptr;
        // Leading white space is skipped and parsing stops at the first character that does not
        // fit: "12 -7x" yields 12, then -7, then ends at the x with a count of 2.
        long long const v = std::strtoll(p, &end, 10);
        if (end == p)
            break;
        // Text too long even for long long comes back as LLONG_MAX or LLONG_MIN, so this same
        // clamp covers it.
        if (v > INT_MAX)
            values[read] = INT_MAX;
        else if (v < INT_MIN)
            values[read] = INT_MIN;
        else
            values[read] = static_cast<int>(v);
        ++read;
        p = end;
    }
    return read;
}

int NumberScan::readFloats(char const* text, float* values, int count)
{
    if (text == nullptr || values == nullptr)
        return 0;
    char const* p = text;
    int read = 0;
    while (read < count) {
        char* end = nullptr;
        float const v = std::strtof(p, &end);
        if (end == p)
            break;
        // There is no clamp here: a number too large for a float is stored as infinity.
        values[read++] = v;
        p = end;
    }
    return read;
}

bool NumberScan::readWholeNumber(std::string const& text, long long lowest, long long highest, long long& value)
{
    // strtoll would skip leading blanks.
    if (text.empty() || !(text[0] == '-' || text[0] == '+' || (text[0] >= '0' && text[0] <= '9')))
        return false;
    char const* start = text.c_str();
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
    // reject good text.
    errno = 0;
    long long const parsed = std::strtoll(start, &end, 10);
    if (end == start || *end != '\0' || errno == ERANGE || parsed < lowest || parsed > highest)
        return false;
    value = parsed;
    return true;
}

} // namespace Tavrin
