// Reads a run of numbers from a text the way the scanf conversions "%d %d ..."
// and "%f %f ..." do, without their undefined behaviour on numbers that do not
// fit. Used by the colour and property parsers.
#pragma once

#include <string>

namespace Tavrin {

class NumberScan {
public:
    // Reads up to count decimal integers separated by optional white space,
    // stopping at the first text that is not one. Numbers beyond the int range
    // saturate at its ends. Slots not read are left as they were. Returns how
    // many were read.
    static int readInts(char const* text, int* values, int count);
    // The same for floats (decimal, exponent, hex, "inf" and "nan" forms).
    static int readFloats(char const* text, float* values, int count);
    // The whole text as one decimal integer in [lowest, highest]: an optional
    // sign and digits only, no blank before or after. value is set only then.
    static bool readWholeNumber(std::string const& text, long long lowest, long long highest, long long& value);
};

} // namespace Tavrin
