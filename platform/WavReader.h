// Reads a music track: a RIFF WAV file of 16-bit PCM at 16 kHz, mono or
// stereo (mixed down to mono).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Ovtv {

class WavReader {
public:
    // False (with a diagnostic) when the file is missing or not in that format.
    static bool load(std::string const& path, std::vector<int16_t>& samples);
    static bool decode(std::vector<uint8_t> const& bytes, std::vector<int16_t>& samples,
                       std::string& problem);
};

} // namespace Ovtv
