// The headless backend's scripted input.
#include "platform/EventScript.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Copies the bytes by length, zeros included, into a string that a fresh script object parses on
// each run.
extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    Ovtv::EventScript script;
    script.parse(std::string(reinterpret_cast<char const*>(data), size));
    return 0;
}
