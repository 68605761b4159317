// File texture loading: decode or parse, convert, pad, upload, answer.
#include "engine/graphics/Texture2D.h"

#include "engine/core/Logger.h"
#include "engine/core/MemberCallback.h"
#include "engine/core/PropertyList.h"
#include "engine/core/StringHelper.h"
#include "engine/graphics/GraphicsGL.h"
#include "engine/graphics/ImageDecoder.h"
#include "engine/graphics/TextureFileHeaders.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace Tavrin {

namespace {

// Turns content files into GL textures or kept pixels. Loads and data requests both go through
// _readFile with two flags in the user data, one to upload and one to keep pixels, and both come
// back in _fileLoaded, which does what the flags ask. A load stores its callback in
// mLoadedCallback and a data request in mDataCallback before the read starts, so the answer finds
// them. Pixels kept by a data request are what setData later changes and uploads again.
char const PLACEHOLDER_NAME[] = "NO_TEX.png";
char const INIT_TEX_KEY[] = "init_tex";
char const KEEP_BUFFER_KEY[] = "keep_buffer";
// Marks the read of the placeholder itself, so a missing placeholder is not
// asked for again whatever name the file manager reports back.
char const PLACEHOLDER_KEY[] = "placeholder";

// Stands in when GL gives no limit (no current context): nothing can be
// uploaded then, and a data request's pixels stay of a sane size.
GLint const FALLBACK_MAX_TEXTURE_SIZE = 2048;

// The largest storage side the device takes; a picture that would round up
// past it is refused before its pixels exist.
unsigned maxTextureSide()
{
    GLint size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    return unsigned(size > 0 ? size : FALLBACK_MAX_TEXTURE_SIZE);
}

// A missing key reads as 0, so a flag that was not set counts as off.
int intValue(PropertyList const& list, char const* key)
{
    Property const* value = list.getValueForKey(key);
    return value != nullptr ? value->asInt() : 0;
}

// Truncates; a negative or oversized product (an odd alpha scale) clamps.
uint8_t toByte(float value)
{
    // Written as a negated test so that NaN also ends up as 0; converting NaN or an out-of-range
    // float to a byte is undefined.
    if (!(value > 0.0f))
        return 0;
    if (value >= 255.0f)
        return 255;
    return static_cast<uint8_t>(value);
}

void makeGrey(uint8_t* pixel)
{
    // The weights add up to 1, and the level is worked out before any channel is overwritten. Pure
    // red (255, 0, 0) gives 76.5, cut to 76. Alpha is left as it was.
    uint8_t const level = toByte((pixel[1] * 0.59f + pixel[0] * 0.3f) + pixel[2] * 0.11f);
    pixel[0] = pixel[1] = pixel[2] = level;
}

// The factor comes from factorAlpha (4444 clears its low bits first); the
// scaled alpha from the pixel's own alpha. Alpha 254 and 255 are never scaled.
void premultiply(uint8_t* pixel, uint8_t factorAlpha, float alphaScale)
{
    // Colour and alpha are scaled together so they stay in step. With red 200, alpha 128 and
    // alphaScale 0.5 the factor is 128 / 255 * 0.5, about 0.251, so red becomes 50 and alpha 64. A
    // scale of 1 or more changes nothing.
    float factor = factorAlpha / 255.0f;
    float alpha = pixel[3];
    if (alphaScale < 1.0f && pixel[3] <= 253) {
        factor *= alphaScale;
        alpha = pixel[3] * alphaScale;
    }
    pixel[0] = toByte(pixel[0] * factor);
    pixel[1] = toByte(pixel[1] * factor);
    pixel[2] = toByte(pixel[2] * factor);
    pixel[3] = toByte(alpha);
}

uint16_t pack(uint8_t const* p, TextureInMemoryColorspace colorspace)
{
    // Keeps the top bits of each channel, red highest. In 565, (255, 128, 0) becomes 31 << 11 | 32
    // << 5 = 0xFC00. In 5551 the single alpha bit needs more than 128, so 128 gives 0 and 129
    // gives 1.
    switch (colorspace) {
    case TIMC_RGB_565:
        return uint16_t(((p[0] >> 3) << 11) | ((p[1] >> 2) << 5) | (p[2] >> 3));
    case TIMC_RGBA_5551:
        return uint16_t(((p[0] >> 3) << 11) | ((p[1] >> 3) << 6) | ((p[2] >> 3) << 1) | (p[3] > 128 ? 1 : 0));
    // Handles 4444: (255, 128, 64, 32) becomes 0xF842. Blue is masked and not shifted because its
    // top four bits already sit in the right place. _fileLoaded does not pack 8888 pictures, so
    // they don't get here.
    default:
        return uint16_t(((p[0] >> 4) << 12) | ((p[1] >> 4) << 8) | (p[2] & 0xF0) | (p[3] >> 4));
    }
}

void uploadLevel0(int width, int height, TextureInMemoryColorspace colorspace, void const* pixels)
{
    // The starting values are those of 8888, and each 16-bit case changes what differs. GL ES
    // wants the internal format to equal the pixel format, so one variable serves for both. The
    // data goes to whatever texture is bound, so callers bind first.
    GLenum format = GL_RGBA;
    GLenum type = GL_UNSIGNED_BYTE;
    switch (colorspace) {
    case TIMC_RGB_565:
        format = GL_RGB;
        type = GL_UNSIGNED_SHORT_5_6_5;
        break;
    case TIMC_RGBA_5551:
        type = GL_UNSIGNED_SHORT_5_5_5_1;
        break;
    case TIMC_RGBA_4444:
        type = GL_UNSIGNED_SHORT_4_4_4_4;
        break;
    default:
        break;
    }
    // Rows are packed: a one-texel-wide 16-bit texture has 2-byte rows, which
    // the default 4-byte alignment would read past.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, format, width, height, 0, format, type, pixels);
}

// A load passes (1, 0) and a data request (0, 1). Asking for pixels therefore leaves the GL
// texture alone, and a plain load keeps no copy in memory.
PropertyList requestData(int initTex, int keepBuffer)
{
    PropertyList userData;
    userData.setValueForKey(INIT_TEX_KEY, Property(initTex));
    userData.setValueForKey(KEEP_BUFFER_KEY, Property(keepBuffer));
    return userData;
}

// The picture averaged over square blocks of a whole number of pixels, the
// smallest that brings both sides to at most maxSide; w and h become the new sides.
std::vector<uint8_t> shrunk(uint8_t const* pixels, int& w, int& h, int maxSide)
{
    int const longest = std::max(w, h);
    // Rounded up, so the longer side is sure to fit; maxSide must be above 0. For 1025 x 300 and a
    // limit of 512 the factor is 3 and the result 342 x 100.
    int const factor = (longest + maxSide - 1) / maxSide;
    int const sw = (w + factor - 1) / factor;
    int const sh = (h + factor - 1) / factor;
    std::vector<uint8_t> out(size_t(sw) * size_t(sh) * 4);
    for (int y = 0; y < sh; ++y) {
        // The last row and column of blocks may be cut off by the picture's edge. At width 1025
        // and factor 3, the last block covers just columns 1023 and 1024, and count below divides
        // by what was really summed.
        int const y1 = std::min(h, (y + 1) * factor);
        for (int x = 0; x < sw; ++x) {
            int const x1 = std::min(w, (x + 1) * factor);
            uint32_t sum[4] = {0, 0, 0, 0};
            uint32_t count = 0;
            for (int sy = y * factor; sy < y1; ++sy) {
                for (int sx = x * factor; sx < x1; ++sx) {
                    uint8_t const* p = pixels + (size_t(sy) * size_t(w) + size_t(sx)) * 4;
                    for (int c = 0; c < 4; ++c)
                        sum[c] += p[c];
                    ++count;
                }
            }
            uint8_t* q = out.data() + (size_t(y) * size_t(sw) + size_t(x)) * 4;
            // Adding half the count rounds to nearest: a sum of 10 over 4 pixels gives 3. The
            // count is at least 1, because each block starts inside the picture.
            for (int c = 0; c < 4; ++c)
                q[c] = uint8_t((sum[c] + count / 2) / count);
        }
    }
    // Changed after the loops, which still need the old width to find the source rows.
    w = sw;
    h = sh;
    return out;
}

} // namespace

Texture2D::Texture2D(std::string const& fileName) : Texture2D(fileName, TextureSettings()) {}

Texture2D::Texture2D(std::string const& fileName, TextureSettings const& settings)
    : Texture(fileName, TT_TEXTURE2D, settings), mPlatformPolicy(FileManager::PLATFORM_TAGGED_FIRST),
      mSourceKind(SK_IMAGE)
{
}

// GL deletes in the current context, so the last reference to a loaded texture has to be dropped
// where that context is current.
Texture2D::~Texture2D() { _deleteGLTexture(); }

SharedPtr<Texture2D> createTexture2D(std::string const& fileName)
{
    return SharedPtr<Texture2D>(new Texture2D(fileName));
}

SharedPtr<Texture2D> createTexture2D(std::string const& fileName, TextureSettings settings)
{
    return SharedPtr<Texture2D>(new Texture2D(fileName, settings));
}

void Texture2D::loadFromFile(SharedPtr<Callback> loaded, FileManager::PlatformPolicy policy)
{
    mLoadedCallback = loaded;
    mPlatformPolicy = policy;
    // _fileLoaded can switch the kind to SK_RAW but does not switch it back, so each load starts
    // again from SK_IMAGE.
    mSourceKind = SK_IMAGE;
    initFromFileName();
}

void Texture2D::initFromFileName() { _readFile(requestData(1, 0), mFileName, mPlatformPolicy); }

void Texture2D::_readFile(PropertyList const& userData, std::string const& path, FileManager::PlatformPolicy policy)
{
    SharedPtr<Callback> callback = static_pointer_cast<Callback>(
        SharedPtr<MemberCallback<Texture2D>>(new MemberCallback<Texture2D>(this, &Texture2D::_fileLoaded)));
    FileManager::getInstancePtr()->readFile(path, callback, userData, policy);
}

void Texture2D::reload(SharedPtr<Callback> loaded, FileManager::PlatformPolicy policy)
{
    // The old texture goes before the read starts, so the name is -1 until the new upload, and
    // stays -1 if the reload fails.
    _deleteGLTexture();
    loadFromFile(loaded, policy);
}

void Texture2D::_getData(SharedPtr<Callback> callback)
{
    if (mSourceKind == SK_COMPRESSED) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "Texture '%s': compressed data has no pixels to give", mFileName.c_str());
        if (!callback.isNull()) {
            GetDataCallbackParameters parameters{this, ColorBuffer()};
            callback->invoke(&parameters);
        }
        return;
    }
    // Kept pixels are answered within this call, without a read. The receiver gets the same buffer
    // that mData holds, so later setData calls show through it.
    if (!mData.isNull()) {
        if (!callback.isNull()) {
            GetDataCallbackParameters parameters{this, mData};
            callback->invoke(&parameters);
        }
        return;
    }
    // Nothing is kept yet, so the file is read and decoded again. A null callback still starts the
    // read, which leaves an 8888 picture's pixels in mData for setData.
    mDataCallback = callback;
    _readFile(requestData(0, 1), mFileName, mPlatformPolicy);
}

void Texture2D::setData(ColorBuffer data)
{
    if (mSourceKind == SK_COMPRESSED) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "Texture '%s': compressed data cannot be replaced", mFileName.c_str());
        return;
    }
    // The size compared is that of the storage, padding included: a 100 x 60 picture keeps 128 x
    // 64 = 8192 colours. The pixels must have been kept by an earlier data request.
    if (mData.isNull() || data.isNull() || data->size() != mData->size()) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "Texture '%s': new pixels refused, they do not match the kept ones",
                       mFileName.c_str());
        return;
    }
    std::copy(data->begin(), data->end(), mData->begin());
    _uploadKeptPixels();
}

void Texture2D::setData(ColorBuffer data, int srcX, int srcY, int dstX, int dstY, int copyWidth, int rows,
                        int srcRowLength)
{
    if (mSourceKind == SK_COMPRESSED) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "Texture '%s': compressed data cannot be replaced", mFileName.c_str());
        return;
    }
    if (mData.isNull() || data.isNull()) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "Texture '%s': no kept pixels to copy into", mFileName.c_str());
        return;
    }
    // With no rows to copy, the kept pixels are still uploaded as they are.
    if (rows > 0) {
        // Every row is checked before anything is copied: no half-done copy.
        int64_t const firstSource = int64_t(srcX) + int64_t(srcY) * srcRowLength;
        // Row starts move by a fixed step, so checking the first and last row covers those
        // between. A negative srcRowLength walks the source upwards, hence the min and max below.
        // With mWidth 128, three rows of 20 at (10, 5) start at 650 and 906 and end before 926.
        int64_t const lastSource = int64_t(srcX) + int64_t(srcY + rows - 1) * srcRowLength;
        int64_t const firstTarget = int64_t(dstX) + int64_t(dstY) * mWidth;
        int64_t const lastTarget = int64_t(dstX) + int64_t(dstY + rows - 1) * mWidth;
        bool const fits = copyWidth >= 0 && std::min(firstSource, lastSource) >= 0 && firstTarget >= 0
                          && lastTarget >= 0 && std::max(firstSource, lastSource) + copyWidth <= int64_t(data->size())
                          && std::max(firstTarget, lastTarget) + copyWidth <= int64_t(mData->size());
        if (!fits) {
            Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "Texture '%s': rectangle outside the pixels, nothing copied",
                           mFileName.c_str());
            return;
        }
        for (int r = 0; r < rows; ++r) {
            auto from = data->begin() + (firstSource + int64_t(r) * srcRowLength);
            std::copy(from, from + copyWidth, mData->begin() + (firstTarget + int64_t(r) * mWidth));
        }
    }
    _uploadKeptPixels();
}

void Texture2D::_uploadKeptPixels()
{
    // Without a GL texture the change stays in mData alone.
    if (mGLName == -1 || mData.isNull())
        return;
    // glTexImage2D reads width times height texels whatever the buffer holds, so a shorter one
    // would be read past its end. The sizes can part when the texture is loaded again at another
    // size after its pixels were kept.
    if (int64_t(mData->size()) != int64_t(mWidth) * mHeight) {
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "Texture '%s': kept pixels do not fill the texture, not uploaded",
                       mFileName.c_str());
        return;
    }
    GraphicsGL::bindTexture(static_cast<unsigned>(mGLName));
    // Pixels are kept for 8888 pictures, so the format is fixed. The colours are passed as raw
    // bytes, so Color must stay four bytes in the order red, green, blue, alpha.
    uploadLevel0(mWidth, mHeight, TIMC_RGBA_8888, mData->data());
}

void Texture2D::_applySettings()
{
    _applySettingsToGLTexture();
}

Texture2D::ColorBuffer Texture2D::bufferFromImageData(unsigned char* data, int width, int height)
{
    // A zero or negative side gives an empty buffer, not a null one. Otherwise data must hold
    // width * height * 4 bytes.
    size_t const count = width > 0 && height > 0 ? size_t(width) * size_t(height) : 0;
    ColorBuffer buffer(new std::vector<Color>(count));
    for (size_t i = 0; i < count; ++i) {
        unsigned char const* p = data + i * 4;
        (*buffer)[i] = Color(p[0], p[1], p[2], p[3]);
    }
    return buffer;
}

void Texture2D::_answerData(ColorBuffer data)
{
    // Taken out first: each request is answered once, and the receiver may ask again.
    SharedPtr<Callback> callback = mDataCallback;
    mDataCallback = SharedPtr<Callback>();
    if (callback.isNull())
        return;
    GetDataCallbackParameters parameters{this, data};
    callback->invoke(&parameters);
}

void Texture2D::_loadFailed(bool initTex, bool keepRequested)
{
    if (initTex && !mLoadedCallback.isNull()) {
        // A local copy, so the receiver gets a string it may change without renaming the texture.
        std::string name = mFileName;
        mLoadedCallback->invoke(&name);
    }
    if (keepRequested)
        _answerData(ColorBuffer());
}

// Takes over record->buffer: each path that received one deletes it and sets the pointer to null.
// A data request passes through the same decoding and pixel work as a load but skips the upload,
// so the GL name, sizes and corners stay as they were.
void Texture2D::_fileLoaded(void* parameters)
{
    FileManager::ReadFileCallbackParameters* record = static_cast<FileManager::ReadFileCallbackParameters*>(parameters);
    PropertyList userData;
    if (record->userData != nullptr)
        userData = *record->userData;
    bool const initTex = intValue(userData, INIT_TEX_KEY) == 1;
    bool const keepRequested = intValue(userData, KEEP_BUFFER_KEY) == 1;

    // 1. A missing file is replaced by the placeholder from the same folder.
    if (record->buffer == nullptr) {
        // Ends the chain: a missing placeholder, or a texture that names the placeholder itself,
        // would otherwise ask for the same file again and again.
        bool const isPlaceholder =
            mFileName.find(PLACEHOLDER_NAME) != std::string::npos || intValue(userData, PLACEHOLDER_KEY) == 1;
        if (isPlaceholder) {
            Logger::printf(Logger::TAG_ENGINE, Logger::LOG_ERROR, "Texture '%s': neither the file nor its placeholder was found",
                           mFileName.c_str());
            _loadFailed(initTex, keepRequested);
            return;
        }
        Logger::printf(Logger::TAG_ENGINE, Logger::LOG_WARNING, "Texture '%s' not found, loading the placeholder", mFileName.c_str());
        // The mark joins the flags already in the list, so the second read finishes the original
        // request. mFileName is unchanged, and the callbacks still report the name that was asked
        // for.
        userData.setValueForKey(PLACEHOLDER_KEY, Property(1));
        _readFile(userData, StringHelper::getPath(mFileName) + PLACEHOLDER_NAME, FileManager::PLATFORM_TAGGED_FIRST);
        return;
    }

    // 2. and 3.
    if (StringHelper::getExtension(record->path) == ".tavtex")
        mSourceKind = SK_RAW;
    // Pixels can be kept when they are still four bytes each in RGBA order. 16-bit pictures have
    // been packed by step 7, and raw files are not kept in any format.
    bool const keep = keepRequested && mSettings.colorspace == TIMC_RGBA_8888 && mSourceKind == SK_IMAGE;

    // 4. The picture, w by h.
    int w = 0;
    int h = 0;
    // The decoder and the vectors declared out here own the memory that pixels may point into, so
    // they have to live until the upload and the copy in step 7.
    ImageDecoder decoder(maxTextureSide());
    unsigned char* decoded = nullptr;
    std::vector<uint8_t> small;
    void const* pixels = nullptr;
    if (mSourceKind == SK_IMAGE) {
        bool const ok = decoder.decode(reinterpret_cast<unsigned char const*>(record->buffer), record->length);
        // The encoded bytes are of no use after decoding, whether it worked or not. With the
        // pointer null, the delete at the end does nothing.
        delete[] record->buffer;
        record->buffer = nullptr;
        if (!ok) {
            Logger::printf(Logger::TAG_ENGINE, Logger::LOG_ERROR, "Texture '%s' does not decode: %s", mFileName.c_str(),
                           decoder.getReason().c_str());
            _loadFailed(initTex, keepRequested);
            return;
        }
        decoded = decoder.getPixels();
        w = decoder.getWidth();
        h = decoder.getHeight();
        // The limit applies to the picture, not to its padded storage: 1200 x 1200 with maxSide
        // 600 becomes 600 x 600 and is stored as 1024 x 1024. w and h change here, so the content
        // size is the shrunken one.
        if (mSettings.maxSide > 0 && std::max(w, h) > mSettings.maxSide) {
            small = shrunk(decoded, w, h, mSettings.maxSide);
            decoded = small.data();
        }
    } else {
        TextureInMemoryColorspace fileColorspace = TIMC_RGBA_8888;
        // loadTAVT returns a pointer into the file buffer, so unlike the encoded picture above,
        // this buffer must stay until the upload is done.
        if (mSourceKind == SK_RAW)
            pixels = loadTAVT(reinterpret_cast<unsigned char*>(record->buffer), record->length, w, h, fileColorspace);
        if (pixels == nullptr) {
            delete[] record->buffer;
            record->buffer = nullptr;
            Logger::printf(Logger::TAG_ENGINE, Logger::LOG_ERROR, "Texture '%s' has no usable pixels", mFileName.c_str());
            _loadFailed(initTex, keepRequested);
            return;
        }
        // Needed for an upload alone; a data request for a raw file is answered with empty pixels
        // anyway. Pictures were measured against the device limit by the decoder.
        if (initTex && !textureStorageFits(unsigned(w), unsigned(h))) {
            delete[] record->buffer;
            record->buffer = nullptr;
            Logger::printf(Logger::TAG_ENGINE, Logger::LOG_ERROR, "Texture '%s' of %d x %d is larger than GL can hold", mFileName.c_str(), w, h);
            _loadFailed(initTex, keepRequested);
            return;
        }
        // Raw texels go up as stored, and the upload takes its format from the settings, so the
        // file's own format has to win.
        if (fileColorspace != mSettings.colorspace) {
            mSettings.colorspace = fileColorspace;
            mSettings.needsReload = true;
        }
    }

    // A 100 x 60 picture gets 128 x 64 storage. For a raw file the texels must already be laid out
    // at the padded size, which loadTAVT checks against the file's length.
    int const W = int(nextPowerOfTwo(unsigned(w)));
    int const H = int(nextPowerOfTwo(unsigned(h)));
    std::vector<uint8_t> padded;
    std::vector<uint16_t> packed;

    // 5. Pixel work on decoded pictures only; raw files go up as stored.
    if (mSourceKind == SK_IMAGE) {
        size_t const count = size_t(w) * size_t(h);
        // Grey comes before premultiplying, so the weights work on full colours and not on ones
        // already scaled and cut to whole bytes.
        if (mSettings.greyscale) {
            for (size_t i = 0; i < count; ++i)
                makeGrey(decoded + i * 4);
        }
        if (mSettings.colorspace == TIMC_RGBA_8888) {
            if (mSettings.premultiplyAlpha) {
                for (size_t i = 0; i < count; ++i)
                    premultiply(decoded + i * 4, decoded[i * 4 + 3], mSettings.alphaScale);
            }
            pixels = decoded;
            if (w != W || h != H) {
                // Zeros make the padding transparent black. The rows are copied one by one because
                // they are w texels long in the source and W in the storage; when both sides are
                // already powers of two, the decoded pixels go up directly.
                padded.assign(size_t(W) * size_t(H) * 4, 0);
                for (int y = 0; y < h; ++y)
                    std::copy(decoded + size_t(y) * w * 4, decoded + size_t(y + 1) * w * 4,
                              padded.begin() + size_t(y) * W * 4);
                pixels = padded.data();
            }
        } else {
            packed.assign(size_t(W) * size_t(H), 0);
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    uint8_t* p = decoded + (size_t(y) * w + x) * 4;
                    if (mSettings.premultiplyAlpha) {
                        // 4444 keeps just the top four alpha bits, so the colour is scaled by that
                        // cut value: alpha 159 (0x9F) gives a factor from 144 (0x90).
                        uint8_t const factorAlpha = mSettings.colorspace == TIMC_RGBA_4444 ? (p[3] & 0xF0) : p[3];
                        premultiply(p, factorAlpha, mSettings.alphaScale);
                    }
                    packed[size_t(y) * W + x] = pack(p, mSettings.colorspace);
                }
            }
            pixels = packed.data();
        }
    }

    // 6. Upload and answer the load.
    if (initTex) {
        // Also covers a second loadFromFile without reload, which would otherwise lose the old
        // name and leave its texture in GL.
        _deleteGLTexture();
        GLuint name = 0;
        glGenTextures(1, &name);
        mGLName = int32_t(name);
        // Needs mGLName already set, since it binds the texture through that field.
        _applySettings();
        GraphicsGL::bindTexture(name);
        uploadLevel0(W, H, mSettings.colorspace, pixels);
        mContentSize = Vector2(float(w), float(h));
        mWidth = W;
        mHeight = H;
        // The corner where the picture ends inside the padding: 100 x 60 in 128 x 64 gives
        // (0.78125, 0.9375). All fields are set before the callback, so the receiver sees a
        // finished texture.
        mMaxUV = Vector2(float(w) / float(W), float(h) / float(H));
        if (!mLoadedCallback.isNull()) {
            std::string fileName = mFileName;
            mLoadedCallback->invoke(&fileName);
        }
    }

    // 7. Keep the pixels for a data request.
    if (keep) {
        // Copied at W by H, padding included, which is the size _uploadKeptPixels expects. mData
        // is set before the answer, so the receiver can call setData at once.
        mData = bufferFromImageData(static_cast<unsigned char*>(const_cast<void*>(pixels)), W, H);
        _answerData(mData);
    } else if (keepRequested) {
        _answerData(ColorBuffer());
    }

    // 8. The decoder's pixels go with the decoder.
    delete[] record->buffer;
    record->buffer = nullptr;
}

} // namespace Tavrin
