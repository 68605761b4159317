// Streams 16-bit mono PCM into a RIFF WAV file, so a headless run can keep
// what it played; the sizes in the header are filled in when it is closed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace Ovtv {

class WavWriter {
public:
    ~WavWriter();

    // False (with a diagnostic) when the file cannot be created.
    bool open(std::string const& path, int sampleRate);
    bool append(int16_t const* samples, size_t count);
    // Writes the final sizes; false when that fails. Closing a closed writer is true.
    bool close();

    bool isOpen() const { return mFile != nullptr; }
    uint32_t samplesWritten() const { return mSamples; }

private:
    bool _writeHeader();

    FILE* mFile = nullptr;
    std::string mPath;
    int mSampleRate = 0;
    uint32_t mSamples = 0;
};

} // namespace Ovtv
