/*
 * Builds WAV files in memory, byte by byte, and checks what the decoder makes of them: mono 16-bit
 * samples, or a refusal with a description of the problem. Small helpers write the numbers and
 * tags, and one function lays out the whole file from them with the format fields left open to
 * each row. The last test goes through a path on disk instead.
 */
#include "platform/WavReader.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using Ovtv::WavReader;

namespace {

// Low byte first, as WAV files store numbers: 16000, which is 0x3E80, becomes 80 3E. Higher bits
// are dropped, which lets put32 pass its value on whole.
void put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v)
{
    put16(out, v);
    put16(out, v >> 16);
}

// Takes exactly four characters, so "fmt " needs its trailing space.
void putTag(std::vector<uint8_t>& out, char const* tag) { out.insert(out.end(), tag, tag + 4); }

// A WAV file with an optional extra chunk before the data; dataSize overrides the data chunk's size field.
std::vector<uint8_t> wav(int format, int channels, uint32_t rate, int bits, std::vector<int16_t> const& data,
                         bool extraChunk = false, int64_t dataSize = -1)
{
    std::vector<uint8_t> out;
    putTag(out, "RIFF");
    // The overall size stays 0 in each file, so the accepted rows also show that decoding doesn't
    // depend on it.
    put32(out, 0);
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    put32(out, 16);
    put16(out, format);
    put16(out, channels);
    put32(out, rate);
    put32(out, rate * channels * bits / 8);
    put16(out, channels * bits / 8);
    put16(out, bits);
    if (extraChunk) {
        putTag(out, "LIST");
        put32(out, 3); // odd: padded to 4
        // The zero is the padding, which the size of 3 leaves out. A reader that skipped just 3
        // bytes would look for the next tag one byte early.
        out.insert(out.end(), {'a', 'b', 'c', 0});
    }
    putTag(out, "data");
    put32(out, dataSize < 0 ? static_cast<uint32_t>(data.size() * 2) : static_cast<uint32_t>(dataSize));
    for (int16_t sample : data)
        put16(out, static_cast<uint16_t>(sample));
    return out;
}

TEST(WavReader, DecodesMonoAndMixesStereoDown)
{
    struct Row {
        std::vector<uint8_t> file;
        std::vector<int16_t> expected;
    };
    // Stereo pairs are averaged: 100 and 300 give 200. Two samples of -32768 need a sum wider than
    // 16 bits, and 5 with -6 gives 0, as the half is cut towards zero.
    std::vector<Row> rows = {
        {wav(1, 1, 16000, 16, {1, -2, 32767}), {1, -2, 32767}},
        {wav(1, 2, 16000, 16, {100, 300, -32768, -32768, 5, -6}), {200, -32768, 0}},
        {wav(1, 1, 16000, 16, {4, 5}, true), {4, 5}},
        {wav(1, 1, 16000, 16, {}), {}},
        // A data size past the end plays what the file holds.
        {wav(1, 1, 16000, 16, {8, 9}, false, 1000), {8, 9}},
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        std::vector<int16_t> samples;
        std::string problem;
        EXPECT_TRUE(WavReader::decode(rows[i].file, samples, problem)) << i << ": " << problem;
        EXPECT_EQ(rows[i].expected, samples) << i;
    }
}

TEST(WavReader, RefusesWhatItCannotPlay)
{
    std::vector<uint8_t> truncated = wav(1, 1, 16000, 16, {1});
    // The format chunk's body runs from byte 20 to byte 36, so the cut falls inside it.
    truncated.resize(30);
    std::vector<std::vector<uint8_t>> rows = {
        {},
        {'R', 'I', 'F', 'F'},
        wav(3, 1, 16000, 16, {1}),   // float
        wav(1, 1, 44100, 16, {1}),   // other rate
        wav(1, 1, 16000, 8, {1}),    // 8-bit
        wav(1, 6, 16000, 16, {1}),   // surround
        truncated,
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        std::vector<int16_t> samples;
        std::string problem;
        EXPECT_FALSE(WavReader::decode(rows[i], samples, problem)) << i;
        EXPECT_FALSE(problem.empty()) << i;
    }
}

TEST(WavReader, LoadReportsAMissingFile)
{
    TestSupport::TempDir dir;
    TestSupport::LogCapture log;
    std::vector<int16_t> samples;
    EXPECT_FALSE(WavReader::load(dir.file("track.wav"), samples));
    // There is no problem text to return here, so the log has to name the file.
    EXPECT_TRUE(log.contains("track.wav"));
}

} // namespace
