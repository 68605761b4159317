/*
 * Encodes generated pictures as PNG and decodes them again, so the writer is judged by the pixels
 * that come back and not by its bytes. One helper makes the picture and another decodes and
 * compares, whether the bytes come straight from memory or from a saved file. Bad input must give
 * an empty result or false.
 */
#include "platform/PngWriter.h"
#include "support/ImageFiles.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using Ovtv::PngWriter;

namespace {

// Each channel follows its own formula, so swapped channels, rows or columns would show. Pixel (2,
// 1) is 80, 50, 9, 195; in wide pictures the casts wrap, so red at x = 7 is 280 - 256 = 24.
std::vector<uint8_t> testPicture(int width, int height)
{
    std::vector<uint8_t> rgba;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            rgba.insert(rgba.end(), {static_cast<uint8_t>(40 * x), static_cast<uint8_t>(50 * y),
                                     static_cast<uint8_t>(x * y + 7), static_cast<uint8_t>(255 - 30 * x)});
    return rgba;
}

void expectDecodesTo(std::vector<uint8_t> const& png, int width, int height, std::vector<uint8_t> const& rgba)
{
    TestSupport::RgbaImage const decoded = TestSupport::ImageFiles::readPng(png);
    EXPECT_EQ(width, decoded.width);
    EXPECT_EQ(height, decoded.height);
    EXPECT_EQ(rgba, decoded.rgba);
}

TEST(PngWriter, EncodedPicturesDecodeToTheSamePixels)
{
    // The last is the game's own frame.
    std::vector<std::pair<int, int>> sizes = {{1, 1}, {3, 5}, {5, 3}, {64, 2}, {1280, 720}};
    // 3x5 and 5x3 would catch a width and height that were exchanged.
    for (auto const& size : sizes) {
        std::vector<uint8_t> rgba = testPicture(size.first, size.second);
        SCOPED_TRACE(testing::Message() << size.first << "x" << size.second);
        expectDecodesTo(PngWriter::encode(size.first, size.second, rgba.data()), size.first, size.second, rgba);
    }
}

TEST(PngWriter, SavedFileHoldsThePicture)
{
    TestSupport::TempDir dir;
    std::vector<uint8_t> rgba = testPicture(3, 5);
    std::string path = dir.file("frame.png");
    ASSERT_TRUE(PngWriter::save(path, 3, 5, rgba.data()));
    std::ifstream file(path, std::ios::binary);
    std::vector<uint8_t> png((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    expectDecodesTo(png, 3, 5, rgba);
}

TEST(PngWriter, RefusesBadSizesAndUnwritablePaths)
{
    std::vector<uint8_t> rgba = testPicture(2, 2);
    EXPECT_TRUE(PngWriter::encode(0, 2, rgba.data()).empty());
    EXPECT_TRUE(PngWriter::encode(2, -1, rgba.data()).empty());
    EXPECT_TRUE(PngWriter::encode(2, 2, nullptr).empty());
    TestSupport::TempDir dir;
    // The picture is good here, so the missing folders are what makes the save fail.
    EXPECT_FALSE(PngWriter::save(dir.file("no/such/folder/frame.png"), 2, 2, rgba.data()));
}

} // namespace
