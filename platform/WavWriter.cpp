/*
 * Writes mono 16-bit samples to a WAV file whose length is unknown at the start. open writes a
 * header for zero samples, append adds data behind it and counts it in mSamples, and close goes
 * back to the start to write the header again with the final count. Until then the header's sizes
 * say the file is empty.
 */
#include "platform/WavWriter.h"

#include "platform/PlatformLog.h"

namespace Ovtv {

namespace {

void putU16(uint8_t* at, uint32_t value)
{
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

void putU32(uint8_t* at, uint32_t value)
{
    putU16(at, value);
    putU16(at + 2, value >> 16);
}

// The data chunk's size field is 32 bits; stop short of it.
const uint32_t MAX_SAMPLES = (0xFFFFFFFFu - 36u) / 2u;

} // namespace

WavWriter::~WavWriter() { close(); }

bool WavWriter::open(std::string const& path, int sampleRate)
{
    // A file still open is finished first; the result of that is not passed on.
    close();
    mFile = fopen(path.c_str(), "wb");
    if (mFile == nullptr) {
        PlatformLog::print(PlatformLog::LOG_ERROR, "cannot create the sound file %s", path.c_str());
        return false;
    }
    mPath = path;
    mSampleRate = sampleRate;
    mSamples = 0;
    if (!_writeHeader()) {
        fclose(mFile);
        mFile = nullptr;
        PlatformLog::print(PlatformLog::LOG_ERROR, "cannot write the sound file %s", path.c_str());
        return false;
    }
    return true;
}

bool WavWriter::append(int16_t const* samples, size_t count)
{
    if (mFile == nullptr)
        return false;
    // mSamples never exceeds MAX_SAMPLES, so the subtraction cannot wrap. Samples past the limit
    // are dropped and the call still returns true.
    if (count > MAX_SAMPLES - mSamples)
        count = MAX_SAMPLES - mSamples;
    uint8_t bytes[2];
    for (size_t i = 0; i < count; ++i) {
        // WAV data is little-endian whatever the machine.
        putU16(bytes, static_cast<uint16_t>(samples[i]));
        if (fwrite(bytes, 1, 2, mFile) != 2)
            return false;
        ++mSamples;
    }
    return true;
}

bool WavWriter::close()
{
    if (mFile == nullptr)
        return true;
    // The header has the same 44 bytes each time, so it replaces the first one without touching
    // the samples.
    bool ok = fseek(mFile, 0, SEEK_SET) == 0 && _writeHeader();
    // Runs even after a failed header, to release the file, and can itself fail on data still
    // buffered.
    if (fclose(mFile) != 0)
        ok = false;
    mFile = nullptr;
    if (!ok)
        PlatformLog::print(PlatformLog::LOG_ERROR, "cannot finish the sound file %s", mPath.c_str());
    return ok;
}

bool WavWriter::_writeHeader()
{
    uint8_t header[44] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
    uint32_t dataBytes = mSamples * 2;
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, plus the data. At MAX_SAMPLES
    // the sum is 4294967294, which still fits 32 bits.
    putU32(header + 4, 36 + dataBytes);
    putU32(header + 16, 16);
    putU16(header + 20, 1); // PCM
    putU16(header + 22, 1); // mono
    putU32(header + 24, static_cast<uint32_t>(mSampleRate));
    putU32(header + 28, static_cast<uint32_t>(mSampleRate) * 2);
    putU16(header + 32, 2);
    putU16(header + 34, 16);
    header[36] = 'd';
    header[37] = 'a';
    header[38] = 't';
    header[39] = 'a';
    putU32(header + 40, dataBytes);
    // Flushing brings a write error out here, so open can already report it.
    return fwrite(header, 1, sizeof(header), mFile) == sizeof(header) && fflush(mFile) == 0;
}

} // namespace Ovtv
