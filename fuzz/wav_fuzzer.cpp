// WAV music files as the headless and desktop backends read them.
#include "FuzzFileSource.h"

#include "platform/WavReader.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    std::string const path = Fuzz::FuzzFileSource::instance().writeFile("fuzz.wav", data, size);
    std::vector<int16_t> samples;
    Ovtv::WavReader::load(path, samples);
    return 0;
}
