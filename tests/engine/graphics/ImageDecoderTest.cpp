/*
 * Feeds an image decoder PNG and JPEG files built in memory and checks what it accepts, what it
 * refuses and what state it is left in. Two helpers make the files from computed samples. One
 * decoder object takes many decode calls: a success replaces its pixels and size and clears the
 * reason, while a refusal must drop the earlier picture and give a reason. The tests cover
 * truncation at each length, the size limit taken after rounding up to a power of two, and reuse
 * after a failure.
 */
#include "engine/graphics/ImageDecoder.h"

#include "support/ImageFiles.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using Tavrin::ImageDecoder;
using TestSupport::Bytes;
using TestSupport::ImageFiles;

namespace {

// Sample i is i * 29 modulo 256, row by row: sample 1 is 29 and sample 9 is 261 - 256 = 5.
// RefusalDropsTheEarlierPicture relies on the 29.
ImageFiles::PngSpec greyPng(int width, int height, bool interlaced = false)
{
    ImageFiles::PngSpec spec;
    spec.width = width;
    spec.height = height;
    spec.colorType = ImageFiles::PNG_GREY;
    spec.interlaced = interlaced;
    for (int i = 0; i < width * height; ++i)
        spec.samples.push_back(uint16_t(i * 29 & 0xFF));
    return spec;
}

Bytes rgbJpeg(int width, int height, bool progressive)
{
    Bytes samples;
    for (int i = 0; i < width * height * 3; ++i)
        samples.push_back(uint8_t(i * 7));
    return ImageFiles::jpeg(width, height, 3, samples, 80, progressive);
}

// Decodes a copy of the first length bytes in a block of exactly that size,
// so a read past it is a read outside the block (which the address
// sanitizer reports).
bool decodePrefix(ImageDecoder& decoder, Bytes const& file, size_t length)
{
    // A length of 0 still gets one byte of storage, but the decoder is told the true length.
    std::unique_ptr<unsigned char[]> exact(new unsigned char[length > 0 ? length : 1]);
    std::copy(file.begin(), file.begin() + long(length), exact.get());
    return decoder.decode(exact.get(), length);
}

TEST(ImageDecoder, EveryCutShortFileIsRefusedWithAReason)
{
    struct Row {
        char const* what;
        Bytes file;
    };
    std::vector<Row> rows = {
        {"PNG", ImageFiles::png(greyPng(9, 7))},
        {"interlaced PNG", ImageFiles::png(greyPng(9, 7, true))},
        {"baseline JPEG", rgbJpeg(9, 7, false)},
        {"progressive JPEG", rgbJpeg(9, 7, true)},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_FALSE(row.file.empty());
        ImageDecoder decoder(64);
        // The whole file must decode first, so that each refusal below is due to the cut. It also
        // leaves a picture for the empty prefix to clear.
        ASSERT_TRUE(decodePrefix(decoder, row.file, row.file.size()));
        // The width reported is the picture's own 9, not the 16 it rounds up to.
        EXPECT_EQ(9, decoder.getWidth());
        for (size_t length = 0; length < row.file.size(); ++length) {
            SCOPED_TRACE(length);
            EXPECT_FALSE(decodePrefix(decoder, row.file, length));
            EXPECT_EQ(nullptr, decoder.getPixels());
            EXPECT_EQ(0, decoder.getWidth());
            EXPECT_EQ(0, decoder.getHeight());
            EXPECT_FALSE(decoder.getReason().empty());
        }
    }
}

TEST(ImageDecoder, SizeLimitAppliesToTheRoundedUpSize)
{
    struct Row {
        int width, height;
        bool accepted;
    };
    // 5 x 7 rounds up to 8 x 8 and just fits, while one side of 9 rounds to 16 and is enough for a
    // refusal.
    std::vector<Row> rows = {{8, 8, true}, {5, 7, true}, {1, 1, true}, {9, 1, false}, {1, 9, false}, {16, 16, false}};
    for (Row const& row : rows) {
        SCOPED_TRACE(testing::Message() << row.width << "x" << row.height);
        ImageDecoder decoder(8);
        Bytes const png = ImageFiles::png(greyPng(row.width, row.height));
        EXPECT_EQ(row.accepted, decoder.decode(png.data(), png.size()));
        if (!row.accepted) {
            // The reason quotes the size from the file, such as 9 x 1, not the rounded one.
            EXPECT_NE(std::string::npos, decoder.getReason().find(std::to_string(row.width) + " x "
                                                                  + std::to_string(row.height)))
                << decoder.getReason();
            EXPECT_NE(std::string::npos, decoder.getReason().find("at most 8 texels")) << decoder.getReason();
        }
        Bytes const jpeg = rgbJpeg(row.width, row.height, false);
        EXPECT_EQ(row.accepted, decoder.decode(jpeg.data(), jpeg.size()));
    }
}

TEST(ImageDecoder, ALimitThatIsNoPowerOfTwoRefusesWhatRoundsPastIt)
{
    // 8 is a power of two already and stays under 12; 10 is under 12 too but rounds up to 16.
    ImageDecoder decoder(12);
    Bytes const fits = ImageFiles::png(greyPng(8, 8));
    Bytes const roundsPast = ImageFiles::png(greyPng(10, 3));
    EXPECT_TRUE(decoder.decode(fits.data(), fits.size()));
    EXPECT_FALSE(decoder.decode(roundsPast.data(), roundsPast.size()));
}

TEST(ImageDecoder, RefusalDropsTheEarlierPicture)
{
    ImageDecoder decoder(64);
    Bytes const png = ImageFiles::png(greyPng(3, 2));
    ASSERT_TRUE(decoder.decode(png.data(), png.size()));
    EXPECT_EQ(3, decoder.getWidth());
    EXPECT_EQ(2, decoder.getHeight());
    EXPECT_TRUE(decoder.getReason().empty());
    // Grey 29 * 1 on the second pixel, opaque.
    std::vector<unsigned char> second(decoder.getPixels() + 4, decoder.getPixels() + 8);
    EXPECT_EQ((std::vector<unsigned char>{29, 29, 29, 255}), second);

    EXPECT_FALSE(decoder.decode(nullptr, 0));
    EXPECT_EQ(nullptr, decoder.getPixels());
    EXPECT_EQ(0, decoder.getWidth());
    EXPECT_EQ("the file is empty", decoder.getReason());

    // A success after a refusal clears the old reason.
    ASSERT_TRUE(decoder.decode(png.data(), png.size()));
    EXPECT_TRUE(decoder.getReason().empty());
}

} // namespace
