/*
 * Writes samples through the writer and then checks the file's raw bytes, header field by header
 * field and sample by sample. The numbers are put together by small helpers here, so the check
 * doesn't rest on the WAV reader. The file is read after the close, when the header must hold the
 * final sizes.
 */
#include "platform/WavWriter.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using Ovtv::WavWriter;

namespace {

std::vector<uint8_t> readFile(std::string const& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// The top byte is widened before its shift, since from 128 upwards it would not fit a signed int.
uint32_t u32(std::vector<uint8_t> const& bytes, size_t at)
{
    return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (static_cast<uint32_t>(bytes[at + 3]) << 24);
}

uint32_t u16(std::vector<uint8_t> const& bytes, size_t at) { return bytes[at] | (bytes[at + 1] << 8); }

TEST(WavWriter, HeaderDescribesSixteenBitMonoAndTheLengthWritten)
{
    // Zero gives a bare 44-byte header, one makes the first append empty, and 267 splits unevenly
    // into 133 and 134.
    for (size_t count : {size_t(0), size_t(1), size_t(267), size_t(16000)}) {
        TestSupport::TempDir dir;
        WavWriter writer;
        ASSERT_TRUE(writer.open(dir.file("out.wav"), 16000));
        std::vector<int16_t> samples(count);
        // Starts at -5000 and wraps round the 16-bit range in the longest run, so both signs are
        // written.
        for (size_t i = 0; i < count; ++i)
            samples[i] = static_cast<int16_t>(i * 37 - 5000);
        // In two parts: the sizes must cover both.
        writer.append(samples.data(), count / 2);
        writer.append(samples.data() + count / 2, count - count / 2);
        EXPECT_EQ(count, writer.samplesWritten());
        ASSERT_TRUE(writer.close());

        std::vector<uint8_t> bytes = readFile(dir.file("out.wav"));
        ASSERT_EQ(44 + 2 * count, bytes.size());
        EXPECT_EQ("RIFF", std::string(bytes.begin(), bytes.begin() + 4));
        // This size leaves out the tag and itself, 8 bytes: 44 - 8 = 36, plus the samples. For 267
        // samples it is 570.
        EXPECT_EQ(36 + 2 * count, u32(bytes, 4));
        EXPECT_EQ("WAVEfmt ", std::string(bytes.begin() + 8, bytes.begin() + 16));
        EXPECT_EQ(16u, u32(bytes, 16));
        EXPECT_EQ(1u, u16(bytes, 20));      // PCM
        EXPECT_EQ(1u, u16(bytes, 22));      // mono
        EXPECT_EQ(16000u, u32(bytes, 24));  // sample rate
        EXPECT_EQ(32000u, u32(bytes, 28));  // bytes per second
        EXPECT_EQ(2u, u16(bytes, 32));      // block align
        EXPECT_EQ(16u, u16(bytes, 34));     // bits
        EXPECT_EQ("data", std::string(bytes.begin() + 36, bytes.begin() + 40));
        EXPECT_EQ(2 * count, u32(bytes, 40));
        for (size_t i = 0; i < count; ++i)
            ASSERT_EQ(samples[i], static_cast<int16_t>(u16(bytes, 44 + 2 * i))) << i;
    }
}

TEST(WavWriter, FailsOnAnUnwritablePathAndIgnoresSamplesWhenClosed)
{
    TestSupport::TempDir dir;
    WavWriter writer;
    EXPECT_FALSE(writer.open(dir.file("missing/out.wav"), 16000));
    int16_t sample = 1;
    // After a failed open the append reports failure, but the close succeeds because there is
    // nothing to finish.
    EXPECT_FALSE(writer.append(&sample, 1));
    EXPECT_TRUE(writer.close());
}

} // namespace
