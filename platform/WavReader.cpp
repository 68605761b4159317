/*
 * Turns the bytes of a RIFF WAVE file into mono 16-bit samples. load reads the whole file into
 * memory and passes it to decode, which touches no file and hands back its reason for a refusal as
 * text, so that load can log it with the path. decode walks the chunks from byte 12, checks the
 * format chunk, and finishes at the first data chunk that follows it. Nothing is kept between
 * calls.
 */
#include "platform/WavReader.h"

#include "platform/PlatformLog.h"
#include "platform/ovtv.h"

#include <fstream>
#include <iterator>

namespace Ovtv {

namespace {

// Built low byte first, so the result does not depend on the machine's byte order: 0x80 0x3E gives
// 0x3E80, which is 16000.
uint32_t readU16(uint8_t const* at) { return at[0] | (at[1] << 8); }
uint32_t readU32(uint8_t const* at) { return readU16(at) | (readU16(at + 2) << 16); }

} // namespace

bool WavReader::load(std::string const& path, std::vector<int16_t>& samples)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        PlatformLog::print(PlatformLog::LOG_WARNING, "cannot open the music file %s", path.c_str());
        return false;
    }
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::string problem;
    if (!decode(bytes, samples, problem)) {
        PlatformLog::print(PlatformLog::LOG_WARNING, "music file %s not played: %s", path.c_str(), problem.c_str());
        return false;
    }
    return true;
}

bool WavReader::decode(std::vector<uint8_t> const& bytes, std::vector<int16_t>& samples, std::string& problem)
{
    // Emptied before the first check, so a refusal below leaves no old samples behind; when load
    // cannot open the file, samples stays untouched.
    samples.clear();
    if (bytes.size() < 12 || bytes[0] != 'R' || bytes[1] != 'I' || bytes[2] != 'F' || bytes[3] != 'F' ||
        bytes[8] != 'W' || bytes[9] != 'A' || bytes[10] != 'V' || bytes[11] != 'E') {
        problem = "not a RIFF WAVE file";
        return false;
    }
    int channels = 0;
    bool haveFormat = false;
    size_t at = 12;
    // Chunks may come in any order; sizes come from the file, so every step is bounded by its length.
    while (bytes.size() - at >= 8) {
        uint32_t size = readU32(&bytes[at + 4]);
        size_t body = at + 8;
        size_t available = bytes.size() - body;
        if (bytes[at] == 'f' && bytes[at + 1] == 'm' && bytes[at + 2] == 't' && bytes[at + 3] == ' ') {
            if (size < 16 || available < 16) {
                problem = "short format chunk";
                return false;
            }
            uint32_t format = readU16(&bytes[body]);
            channels = static_cast<int>(readU16(&bytes[body + 2]));
            uint32_t rate = readU32(&bytes[body + 4]);
            uint32_t bits = readU16(&bytes[body + 14]);
            if (format != 1 || bits != 16 || rate != OVTV_MEDIA_SAMPLE_RATE || channels < 1 || channels > 2) {
                problem = "needs 16-bit PCM at 16000 Hz, mono or stereo";
                return false;
            }
            haveFormat = true;
        } else if (bytes[at] == 'd' && bytes[at + 1] == 'a' && bytes[at + 2] == 't' && bytes[at + 3] == 'a') {
            if (!haveFormat) {
                problem = "data before format";
                return false;
            }
            // A data size beyond the file (a stream cut short) plays what is there.
            size_t length = size < available ? size : available;
            // The format check has limited channels to 1 or 2, so the division below is never by
            // zero. A trailing part of a frame is dropped: 10 bytes of stereo make 2 frames of 4
            // bytes.
            size_t frameBytes = static_cast<size_t>(channels) * 2;
            size_t frames = length / frameBytes;
            samples.resize(frames);
            for (size_t i = 0; i < frames; ++i) {
                uint8_t const* frame = &bytes[body + i * frameBytes];
                int32_t sum = 0;
                for (int c = 0; c < channels; ++c)
                    sum += static_cast<int16_t>(readU16(frame + 2 * c));
                // Two samples can sum to 65534, hence the 32-bit sum; their mean fits 16 bits
                // again. Division rounds toward zero, so -1 and -2 give -1.
                samples[i] = static_cast<int16_t>(sum / channels);
            }
            return true;
        }
        // Chunks are padded to an even length.
        size_t step = static_cast<size_t>(size) + (size & 1u);
        if (step > available)
            break;
        // step is at most available, so at never passes the end and the subtraction in the loop
        // condition cannot wrap.
        at = body + step;
    }
    problem = haveFormat ? "no data chunk" : "no format chunk";
    return false;
}

} // namespace Ovtv
