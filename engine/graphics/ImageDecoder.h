// Turns a PNG or JPEG file held in memory into 8-bit RGBA pixels, the top row
// first, for file textures; a file it cannot take is refused with a reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace Tavrin {

class ImageDecoder {
public:
    // Pictures whose width or height, rounded up to a power of two, exceeds
    // maxSide are refused before their pixels are allocated.
    explicit ImageDecoder(unsigned maxSide);

    // Reads exactly length bytes from bytes and never beyond. On success the
    // picture replaces any earlier one; on failure the picture is empty and
    // getReason() says why.
    bool decode(unsigned char const* bytes, size_t length);

    int getWidth() const { return mWidth; }
    int getHeight() const { return mHeight; }
    // width * height * 4 bytes, R G B A, rows from the top of the picture.
    unsigned char* getPixels() const { return mPixels.get(); }
    std::string const& getReason() const { return mReason; }

private:
    bool decodePng(unsigned char const* bytes, size_t length);
    bool decodeJpeg(unsigned char const* bytes, size_t length);
    // False, with the reason, when the size is zero or too large for the device.
    bool acceptSize(unsigned long width, unsigned long height);
    bool allocate();
    void refuse(std::string const& reason);

    // malloc'd, so a failed allocation is a refusal rather than an exception.
    struct FreeBlock {
        void operator()(void* block) const;
    };

    unsigned mMaxSide;
    int mWidth = 0;
    int mHeight = 0;
    std::unique_ptr<unsigned char, FreeBlock> mPixels;
    std::string mReason;
};

} // namespace Tavrin
